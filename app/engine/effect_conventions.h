// What every effect routine shares.
//
// Effect routines are free functions on 32-bit bitmaps, in one of two forms:
//  - two-bitmap: (Src, Dst, parameters...). Src is read only; Dst has Src's
//    size and, on entry, a copy of its pixels (the caller assigns Src to Dst
//    right before the call); pixels the routine does not reach keep that
//    copy. Where a routine allows it, Src and Dst may be one bitmap, and the
//    routine then reads pixels it has already rewritten;
//  - in place: (Bitmap, parameters...).
// Channels are computed in signed integers or floating point and saturated to
// 0..255 when stored; each pixel keeps its source alpha unless the routine
// says otherwise. A bitmap with zero width or height leaves the output as it
// is. Routines never report errors; they clamp their own parameters where
// they say so.
//
// A routine of the filter gallery calls BeginGalleryEffect once before its
// first pixel. In its main pixel loop it calls PollAbort at the start of each
// row (several passes: in each pass that says so) and, when that reports an
// abort, leaves at once: the rows already written stay, the rest keep their
// entry pixels, its own buffers (and a gradient strip it made) are freed.
// Routines never touch the progress bar and never clear the abort.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gr32/bitmap32.h"
#include "numerics/numerics.h"
#include "gr32/geometry.h"

namespace qtx {

// A channel from a computed value: rounded (halves to even) and saturated to 0..255.
inline int ToChannel(double v) { return ClampChannel(static_cast<int32_t>(Clamp<int64_t>(Round(v), -1, 256))); }

class TGradientEditorModel;

// ---------------------------------------------------------------- the gallery's side

// The stage editor's state as the coordinate transforms read it.
struct TStageState {
  // The stage editor is shown.
  bool StageEditMode = false;
  // The stage list runs for the document's result, not for the preview.
  bool StageApplyRun = false;
  // Asks the next transform for the whole image even in stage-edit mode; the
  // transform clears it.
  bool TransformWholeImage = false;
  // The part of the stage image the preview shows (right and bottom excluded).
  TRect StagePreviewRect;
};

// What the effect routines need of the filter gallery; the gallery installs
// its own. Left unset, nothing happens.
class IEffectHost {
 public:
  virtual ~IEffectHost() = default;
  // In the gallery's stage-edit mode, reloads the focused stage's values into
  // the effect's controls; otherwise nothing.
  virtual void RefreshFilter() = 0;
  // The stage editor's state (outside the gallery the host's own).
  virtual TStageState& StageState() = 0;
  // Whether the gallery runs the effect for the texture generator into a
  // document (the gallery's FilterRunForDocument); false in its own runs.
  virtual bool FilterRunForDocument() const = 0;
  // An error box with an OK button.
  virtual void ShowErrorMessage(const std::string& text) = 0;
};

IEffectHost& EffectHost();
// Installs a host (nullptr restores the one that does nothing); the caller keeps ownership.
void SetEffectHost(IEffectHost* host);

// The start-of-run call of a gallery routine.
void BeginGalleryEffect();

// The gallery's abort flag, as the routines read it (the progress sink's abort).
bool FilterAbort();

// Lets pending input run, then tells whether the run must stop.
bool PollAbort();

// f(y) for y = 0 .. rows - 1, polling before each row; false when the run was
// aborted (the rows before stay done).
template <typename F>
bool ForEachRowPolled(int rows, F&& f) {
  for (int y = 0; y < rows; ++y) {
    if (PollAbort()) return false;
    f(y);
  }
  return true;
}

// Whether a two-bitmap routine has work: neither bitmap empty and both of one size.
inline bool EffectBitmapsUsable(const TBitmap32& Src, const TBitmap32& Dst) {
  return !Src.Empty() && Src.Width() == Dst.Width() && Src.Height() == Dst.Height();
}

// ---------------------------------------------------------------- gradient strip

// The strip several routines look colours up in: 256 x 5 pixels, every row
// the same ramp, column 0 the start colour and column 255 the end colour.
constexpr int kGradientStripWidth = 256;
constexpr int kGradientStripHeight = 5;

// The current strip, nullptr when there is none.
TBitmap32* GradientStrip();

// A new 256 x 5 strip with the four stops C1..C4 at 0, 0.33, 0.66 and 1,
// drawn by the colour dialog's gradient editor (which then shows those
// stops): column 0 is C1 and column 255 is C4.
std::unique_ptr<TBitmap32> MakeGradientStrip(TColor32 C1, TColor32 C2, TColor32 C3, TColor32 C4);
// A new 256 x 5 strip with the editor's ramp drawn into it (checkers off).
std::unique_ptr<TBitmap32> DrawGradientStrip(const TGradientEditorModel& Editor);

// The current strip for the life of the scope: made from four colours, or
// one the routine drew itself. The strip held before comes back at the end,
// on every path (also an abort or an exception).
class TGradientStripScope {
 public:
  TGradientStripScope(TColor32 C1, TColor32 C2, TColor32 C3, TColor32 C4);
  explicit TGradientStripScope(std::unique_ptr<TBitmap32> strip);
  ~TGradientStripScope();
  TGradientStripScope(const TGradientStripScope&) = delete;
  TGradientStripScope& operator=(const TGradientStripScope&) = delete;

 private:
  std::unique_ptr<TBitmap32> FStrip;
  TBitmap32* FPrevious;
};

// The strip's pixel at row 2, column Round(X * 256) held to 0 .. 255; 0 when
// there is no strip.
TColor32 GradientStripColor(float X);
// X held to 0.05 .. 0.95 first.
TColor32 GradientStripColorClamped(float X);

}  // namespace qtx
