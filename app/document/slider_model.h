// The slider's behaviour without a window: value range, the mapping between
// values and thumb positions, the ruler strip, tick marks, keyboard steps and
// the mouse gestures (thumb drag, click-and-hold on the ruler).
//
// The Qt control (TKvoCustomSlider / TSlider, document/forms/slider_control.h)
// owns one model, feeds it the window's size and input, and paints what the
// model lays out. Every rounding here rounds halves to even (Round) and every
// integer division truncates toward zero (Div / Mod).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "gr32/bitmap32.h"
#include "gr32/geometry.h"

namespace qtx {

// A set of up to eight enumeration values, stored as one byte (bit n = value n).
template <typename E>
class TByteSet {
 public:
  constexpr TByteSet() = default;
  constexpr TByteSet(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }
  static constexpr TByteSet FromBits(uint8_t bits) {
    TByteSet s;
    s.FBits = bits;
    return s;
  }
  constexpr uint8_t Bits() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits >> static_cast<int>(e)) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(E e) { FBits = static_cast<uint8_t>(FBits | (1u << static_cast<int>(e))); }
  constexpr void Exclude(E e) { FBits = static_cast<uint8_t>(FBits & ~(1u << static_cast<int>(e))); }
  friend constexpr bool operator==(TByteSet a, TByteSet b) { return a.FBits == b.FBits; }

 private:
  uint8_t FBits = 0;
};

enum TSliderOrientation : uint8_t { soHorizontal, soVertical };
enum TSliderOption : uint8_t { soShowFocus, soShowPoints, soSmooth, soRulerOpaque, soThumbOpaque };
using TSliderOptions = TByteSet<TSliderOption>;
enum TSliderImage : uint8_t { siHThumb, siHRuler, siVThumb, siVRuler };
using TSliderImages = TByteSet<TSliderImage>;
using TSliderImageArray = std::array<TBitmap32, 4>;
enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum TJumpMode : uint8_t { jmNone, jmHome, jmEnd, jmNext, jmPrior };

// The keys the slider reacts to; the control maps its key codes onto these.
enum class TSliderKey : uint8_t { Other, Home, End, Left, Right, Up, Down };

// An Increment outside 1..(MaxValue - MinValue).
class ESliderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --- built-in looks ---
// Look 0 "VISTA", 1 "W95", 2 "AD", 3 "PSP", 4 "SV", 5 "SD", 6 "VISTAXP";
// any number above 6 is look 0.
inline constexpr int kSliderLookCount = 7;
const char* SliderLookName(uint8_t look);
// The picture of one slot of a look, drawn by the program. Thumbs hold the
// normal state in their left half and the pressed/disabled state in their
// right half; the bottom-left pixel carries the transparent colour.
TBitmap32 BuiltInSliderImage(uint8_t look, TSliderImage slot);

// One tick mark: a line from From up to, but not including, To.
struct TSliderTick {
  TPoint From, To;
  int Value = 0;
  bool Extreme = false;
};

class TSliderModel {
 public:
  TSliderModel();
  virtual ~TSliderModel();
  TSliderModel(const TSliderModel&) = delete;
  TSliderModel& operator=(const TSliderModel&) = delete;

  // --- what the model tells its control ---
  std::function<void()> OnChange;                 // the value changed
  std::function<void()> OnChanged;                // a user gesture ended
  std::function<void(const TRect&)> OnInvalidate;  // an empty rectangle: the whole control
  std::function<void(bool)> OnTrackTimer;         // start (true) or stop the 400 ms repeat
  // The mouse stays with the control while its button is held down: the
  // toolkit grabs it for the pressed widget, so the model asks nothing.

  // --- properties (defaults as constructed) ---
  int MinValue() const { return FMinValue; }    // 0
  int MaxValue() const { return FMaxValue; }    // 100
  int Increment() const { return FIncrement; }  // 10
  int Value() const { return FValue; }          // 0
  void SetMinValue(int v);
  void SetMaxValue(int v);
  // Throws ESliderError ("Value must be between 1 and <range>") outside
  // 1..(MaxValue - MinValue); while loading, values below 1 are ignored.
  void SetIncrement(int v);
  // Clamps to the range, places the thumb, fires OnChange when the value changed.
  void SetValue(int v);

  TSliderOrientation Orientation() const { return FOrientation; }
  // Outside loading, width and height are exchanged too.
  void SetOrientation(TSliderOrientation o);
  TSliderOptions Options() const { return FOptions; }
  void SetOptions(TSliderOptions o);
  int EdgeSize() const { return FEdgeSize; }
  // Taken only when twice the size is shorter than the ruler picture.
  void SetEdgeSize(int v);
  int NumThumbStates() const { return FNumThumbStates; }
  void SetNumThumbStates(int n);  // 1 or 2
  TBevelCut BevelStyle() const { return FBevelStyle; }
  void SetBevelStyle(TBevelCut b);
  int BevelWidth() const { return FBevelWidth; }
  uint8_t SilderLooks() const { return FSilderLooks; }
  // Reloads all four pictures from the look; user pictures are dropped.
  void SetSilderLooks(uint8_t look);

  const TBitmap32& Image(TSliderImage slot) const { return FImages[slot]; }
  // A non-empty bitmap is copied into the slot and marked as the user's; null
  // or an empty bitmap brings back the look's own picture (and, outside
  // loading, turns the slot's opaque option off).
  void SetImage(TSliderImage slot, const TBitmap32* bmp);
  TSliderImages UserImages() const { return FUserImages; }

  // --- size and loading ---
  int ClientWidth() const { return FClientWidth; }    // 150
  int ClientHeight() const { return FClientHeight; }  // 40
  void SetClientSize(int w, int h);
  // While loading (a form being read or updated) range checks are relaxed,
  // resizes do not lay out and orientation changes keep the size. The end
  // of the outermost loading re-applies the user pictures and lays out.
  void BeginLoading() { ++FLoading; }
  void EndLoading();
  bool Loading() const { return FLoading > 0; }

  // --- layout ---
  // The client bounds, shrunk by the bevel width unless BevelStyle is bvNone.
  virtual TRect GetTrackRect() const;
  void LayoutElements();
  void BuildRuler(const TRect& r);
  const TBitmap32& Ruler() const { return FRuler; }
  int RulerWidth() const { return FRulerW; }
  int RulerHeight() const { return FRulerH; }
  TPoint RulerOrg() const { return FRulerOrg; }
  TRect ThumbRect() const { return FThumbRect; }
  // Top (horizontal) or left (vertical) edge is where tick marks start.
  TRect PointsRect() const { return FPointsRect; }
  int ThumbWidth() const;   // TW: one state of the thumb picture
  int ThumbHeight() const;  // TH
  int TravelLength() const;
  int OffsetFromValue(int v) const;
  int ValueFromOffset(int p) const;
  // Clamps p to the track, snaps it to a value's position (written back) and
  // gives the thumb's top-left point there.
  TPoint SnapThumbPosition(int& p) const;
  void MoveThumb(int p);
  void JumpThumb(TJumpMode mode);
  TJumpMode JumpModeAt(int x, int y) const;
  // The ruler strip's rectangle widened by 3 pixels across the track.
  TRect RulerHitRect() const;
  // Where the thumb is painted: its rectangle, or, for a paint into a foreign
  // device, the position of GetPaintValue.
  TPoint PaintThumbPoint(bool foreign) const;
  // Second thumb state: pressed, or disabled.
  bool ThumbSecondState(bool enabled) const { return FThumbDown || !enabled; }
  std::vector<TSliderTick> DefaultPoints(int step, int height, int extremeHeight) const;

  // --- input (left button only; the control filters) ---
  void MouseDown(int x, int y);  // not called for double clicks
  void MouseMove(bool leftDown, int x, int y);
  void MouseUp(int x, int y);
  // Only for keys pressed without modifiers; true when handled.
  bool KeyDown(TSliderKey key);
  // One step of ruler click-and-hold (also each repeat-timer tick).
  void TrackStep();
  void SetFocused(bool f);

  bool Focused() const { return FFocused; }
  bool Sliding() const { return FSliding; }
  bool Tracking() const { return FTracking; }
  bool TimerActive() const { return FTimerActive; }
  bool ThumbDown() const { return FThumbDown; }
  TJumpMode StartJump() const { return FStartJump; }

 protected:
  virtual bool CanChangeValue() const { return true; }
  virtual int GetPaintValue() const { return FValue; }
  virtual void SizeChanged() { LayoutElements(); }
  virtual void RangeUpdated() {}
  virtual void ThumbPress(int x, int y);
  virtual void ThumbDrag(int x, int y);
  virtual void ThumbRelease();
  virtual void DoChange();
  virtual void DoChanged();

  void ApplyRange(int newMin, int newMax);
  void StopTracking();
  void Invalidate(const TRect& r = TRect{});
  double RangeF() const;
  const TBitmap32& ThumbImage() const;
  const TBitmap32& RulerImage() const;

 private:
  void ImageChanged();

  TSliderImages FUserImages;
  TSliderImageArray FImages;
  int FEdgeSize = 2;
  TBitmap32 FRuler;
  int FRulerW = 0, FRulerH = 0;
  TPoint FRulerOrg;
  TRect FThumbRect;
  bool FThumbDown = false;
  int FNumThumbStates = 2;
  TRect FPointsRect;
  TSliderOrientation FOrientation = soHorizontal;
  TSliderOptions FOptions{soShowFocus, soShowPoints, soSmooth};
  TBevelCut FBevelStyle = bvNone;
  int FBevelWidth = 1;
  int FMinValue = 0, FMaxValue = 100, FIncrement = 10, FValue = 0;
  int FHit = 0;
  bool FFocused = false, FSliding = false, FTracking = false, FTimerActive = false;
  TPoint FMousePos;
  TJumpMode FStartJump = jmNone;
  uint8_t FSilderLooks = 0;

  int FClientWidth = 150, FClientHeight = 40;
  int FLoading = 0;
  bool FCreating = false;
};

// Raises the model's loading state for its lifetime.
class TSliderLoadingScope {
 public:
  explicit TSliderLoadingScope(TSliderModel& m) : FModel(m) { FModel.BeginLoading(); }
  ~TSliderLoadingScope() { FModel.EndLoading(); }
  TSliderLoadingScope(const TSliderLoadingScope&) = delete;
  TSliderLoadingScope& operator=(const TSliderLoadingScope&) = delete;

 private:
  TSliderModel& FModel;
};

}  // namespace qtx
