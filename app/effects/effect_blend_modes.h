// The 37 blend modes of the effects.
//
// Each mode is a pixel combiner (F over B in place, master alpha M) with the
// signature of a bitmap's custom draw mode. All of them share one mixing
// rule; a mode only says which blended value x each colour channel moves
// toward. These modes are separate from the document's layer blend modes:
// their own names, order and arithmetic.
#pragma once

#include <string>
#include <vector>

#include "gr32/color32.h"

namespace qtx {

constexpr int kEffectBlendModeCount = 37;

// The 37 mode names in index order ("Normal", "Multiply", ... "Blue").
std::vector<std::string> BlendModeNames();

// The combiner of mode `index` (0..36); nullptr (no combiner) for any other index.
TPixelCombineEvent GetBlendModeCombiner(int index);

// The square-root and cosine tables the modes read (built once, read only).
uint8_t BlendSqrtTable(int i);  // Round(sqrt(i)) held to 255, i = 0 .. 65535
int BlendCosineTable(int i);     // Round(64 - cos(i pi / 255) x 64), i = 0 .. 255

#define QTX_EFFECT_BLEND_MODES(X)                                                                               \
  X(Normal) X(Multiply) X(Screen) X(Overlay) X(SoftLight) X(HardLight) X(BrightLight) X(ColorDodge) X(ColorBurn) \
  X(Darken) X(Lighten) X(Difference) X(Negation) X(Exclusion) X(Hue) X(Saturation) X(Color) X(Luminosity)        \
  X(Average) X(InverseColorDodge) X(InverseColorBurn) X(SoftColorDodge) X(SoftColorBurn) X(Reflect) X(Glow)     \
  X(Freeze) X(Heat) X(Additive) X(Subtractive) X(Interpolation) X(Stamp) X(XOR) X(AND) X(OR) X(Red) X(Green)    \
  X(Blue)

// The combiners by name: BlendNormal, BlendMultiply, ... BlendBlue.
#define QTX_DECLARE_BLEND(name) void Blend##name(TColor32 F, TColor32& B, TColor32 M);
QTX_EFFECT_BLEND_MODES(QTX_DECLARE_BLEND)
#undef QTX_DECLARE_BLEND

}  // namespace qtx
