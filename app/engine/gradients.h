// The engine's two-colour gradient styles, as free functions the TCal
// methods (and the tests) use.
#pragma once

#include <array>
#include <cstdint>

#include "engine/cal.h"
#include "gr32/bitmap32.h"

namespace qtx {

// cosTab[i] = Round(cos(i pi / 255) x 127 + 128), i = 0..511.
std::array<uint8_t, 512> MakeCosTab();

// The grey value of a gsFunc style (gsFunc03 .. gsFunc24) at x, y in 0..255.
uint8_t GradientFunc(TGradientStyle style, int x, int y, const std::array<uint8_t, 512>& cosTab);

// The rotation the engine gives the gradient control for styles gsRadialC .. gsButterfly2.
int GradientControlRotation(TGradientStyle style);

// Styles 0..7 drawn over the whole of bmp from two TColor values.
void DrawBandedGradient(TBitmap32& bmp, TGradientStyle style, TColor begin, TColor end, int angle);

// a and b blended per channel (Round(g a + w b), held to 0..255) with amount
// percent of `top` (0 counts as 1); the alpha is `base`'s. `top` is read
// through a nearest stretch to base's size.
void MergeBitmaps(TBitmap32& base, const TBitmap32& top, int Amount, TBitmap32& scratch);

}  // namespace qtx
