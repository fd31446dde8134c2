// The gradient fill control without its window: a two-colour gradient in one
// of 24 shapes, built as a pattern bitmap that the control stretches over its
// area. The engine takes the pattern for 24 of its own gradient styles, so the
// pattern's size and content per style are part of the program's output.
//
// The control's style list is its own type, apart from the engine's
// TGradientStyle: engine style v in 8..31 is this list's style v - 7.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "gr32/bitmap32.h"

namespace qtx::gradient_fill {

// clang-format off
enum class TGradientStyle : uint8_t {
  gsCustom, gsRadialC, gsRadialT, gsRadialB, gsRadialL, gsRadialR, gsRadialTL, gsRadialTR, gsRadialBL,
  gsRadialBR, gsLinearH, gsLinearV, gsReflectedH, gsReflectedV, gsDiagonalLF, gsDiagonalLB, gsDiagonalRF,
  gsDiagonalRB, gsArrowL, gsArrowR, gsArrowU, gsArrowD, gsDiamond, gsButterfly, gsButterfly2,
};
// clang-format on
constexpr int kStyleCount = 25;

// Windows colour value, $00BBGGRR.
using TColor = int32_t;
constexpr TColor clBtnFaceRGB = 0xF0F0F0;  // the button-face colour as this system resolves it

// 256 colours of the gradient, index 0 the start.
using TGradientColors = std::array<TColor32, 256>;

// The colour table for a start and end colour (RGB, $00BBGGRR), shift and
// rotation (each -100..100, already clamped), as the pattern uses it.
TGradientColors MakeGradientColors(TColor begin, TColor end, int shift, int rotation);

class TGradient {
 public:
  TGradient();

  TColor ColorBegin() const { return fColorBegin; }
  TColor ColorEnd() const { return fColorEnd; }
  TGradientStyle Style() const { return fStyle; }
  int Shift() const { return fShift; }
  int Rotation() const { return fRotation; }
  bool Reverse() const { return fReverse; }
  void SetColorBegin(TColor v);
  void SetColorEnd(TColor v);
  void SetStyle(TGradientStyle v);
  void SetReverse(bool v);
  // Clamped to -100..100.
  void SetShift(int v);
  void SetRotation(int v);

  // The built pattern: opaque pixels (the control's pattern has no alpha).
  const TBitmap32& Pattern() const { return fPattern; }

  void BeginUpdate() { ++UpdateCount; }
  void EndUpdate();
  // Rebuild now.
  void InvalidatePattern() { UpdatePattern(); }
  // Rebuilds the pattern unless an update is open (then it runs at the
  // outermost EndUpdate).
  void UpdatePattern();
  // Whether the pattern may be painted (false while it is being rebuilt).
  bool Paintable() const { return !Dirty; }

  // gsCustom: the handler sizes and fills the pattern from the table. An
  // event of the control for its owner; no window of the program draws a
  // pattern of its own, so there gsCustom shows its two-colour checker.
  std::function<void(const TGradientColors& Colors, TBitmap32& Pattern)> OnCustom;
  // The pattern was rebuilt; the control repaints.
  std::function<void()> OnRepaint;

 private:
  TColor fColorBegin = 0xFFFFFF;
  TColor fColorEnd = clBtnFaceRGB;
  TGradientStyle fStyle = TGradientStyle::gsRadialC;
  int fShift = 0;
  int fRotation = 0;
  bool fReverse = false;
  TBitmap32 fPattern;
  int UpdateCount = 0;
  bool UpdatePended = false;
  bool Dirty = false;
};

// The pattern of a style (every pixel the table entry of its index), opaque.
void BuildGradientPattern(TGradientStyle style, const TGradientColors& colors, TBitmap32& pattern);

}  // namespace qtx::gradient_fill
