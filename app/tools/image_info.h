// The adjustment record of brightness, contrast, gamma, levels, output range,
// channel offsets and saturation, and its application to a bitmap. The
// adjustment dialog fills the shared record; the texture generator sets its
// own gamma on it.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

struct TImageInfo {
  int32_t Brightness = 0;  // -100..100, hundredths of the full scale added after the curve
  int32_t Contrast = 0;    // -100..100, around the middle
  int32_t Gamma = 0;       // -100..100: exponent 10^(Gamma / 200)
  int32_t Low = 0;         // input black point
  int32_t Mid = 127;       // input middle point
  int32_t High = 255;      // input white point
  int32_t RangeLow = 0;    // output range
  int32_t RangeHigh = 255;
  int32_t Red = 0, Green = 0, Blue = 0;  // -100..100, offsets of each channel's input
  int32_t Saturation = 0;  // factor Saturation / 100 + 1
  int32_t Hue = 0;         // -180..180 degrees (applied by the hue shift, not here)

  bool operator==(const TImageInfo&) const = default;
};

// The record the adjustment dialog and the texture recipes fill before applying it.
TImageInfo& SharedImageInfo();
// SharedImageInfo back to the neutral values.
void ResetImageInfo();

// Src through Info (all but Hue) into Dst (Dst may be Src; it takes Src's
// size); alpha is carried over. An empty Src only makes Dst 10 x 10. The
// neutral record leaves every pixel as it was.
void AdjustBitmapByImageInfo(TBitmap32& Dst, const TBitmap32& Src, const TImageInfo& Info);

}  // namespace qtx
