// Tone and detail filters: halftone screen, contour tracer, glint stars,
// brightness equaliser and linear auto level.
#pragma once

#include <array>
#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// Round((R + G + B) / 3).
int GreyAverage(TColor32 c);
// F laid over B with weight M (alpha of the result: B's).
TColor32 BlendColorOver(TColor32 F, TColor32 B, uint8_t M);
// Per channel ClampChannel(A + B), alpha of A.
TColor32 AddColorsClamped(TColor32 A, TColor32 B);

// Each channel (or the grey average) white where the tiled pattern lies below
// the source by more than Smoothness x 255, black where it lies at or above
// it, a smooth step between. An empty pattern leaves Dst as it is.
void HalftoneFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Pattern, float Smoothness, bool Invert,
                    bool Grey);

// The level table of the contour tracer (Levels above 1).
std::array<uint8_t, 256> ContourLevelTable(float Levels, float Offset);
// Edges between grey levels drawn in Colour, weighted by Scale. Levels of 1
// or less (or NaN) have no level table: Dst keeps the copy of Src.
void ContourFilter(const TBitmap32& Src, TBitmap32& Dst, float Levels, float Scale, float Offset, TColor32 Colour);

// Stars of gradient colour added around the pixels brighter than Threshold.
void GlintFilter(const TBitmap32& Src, TBitmap32& Dst, float Threshold, int Length, float MaskBlur, float Amount,
                 TColor32 Begin, TColor32 Mean1, TColor32 Mean2, TColor32 End);

// Each row pulled toward the image's mean brightness by a running offset.
void EqualizeBrightnessFilter(const TBitmap32& Src, TBitmap32& Dst, float CorrectionLevel, float LightVariance);

// Channels stretched between the levels that clip LowClip and HighClip percent.
void LinearAutoLevelFilter(TBitmap32& Bitmap, float LowClip, float HighClip);

}  // namespace qtx
