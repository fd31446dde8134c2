// Motion blur: each pixel the average of itself and Distance samples on
// each side along the direction Angle (whole degrees, -90..90; a positive
// angle rises to the right).
#pragma once

#include "gr32/bitmap32.h"

namespace qtx {

// cos a and |sin a| of a whole degree a = -90..90, rounded to 14 decimals.
double MotionBlurCos(int a);
double MotionBlurSin(int a);

// Nothing happens unless Src and Dst have one size; nothing is written
// unless -90 <= Angle <= 90. Samples are clamped into the image; each
// channel, alpha included, is the sum div (2 Distance + 1), capped at 255.
// A negative Distance counts as 0. No abort polling.
void MotionBlurFilter(const TBitmap32& Src, TBitmap32& Dst, int Distance, int Angle);

}  // namespace qtx
