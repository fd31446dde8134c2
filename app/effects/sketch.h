// Pencil sketch and unsharp mask, both resting on GaussianBlurBitmap.
// The gallery's wrapper makes the start-of-run call for them.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// Every non-transparent, non-grey pixel becomes the grey
// Round(0.299 R + 0.587 G + 0.114 B) with its alpha.
void DesaturateBitmap(TBitmap32& Bitmap);
// Red, green and blue become 255 minus themselves; alpha kept.
void InvertBitmapColors(TBitmap32& Bitmap);
// Per colour channel: b x 255 div (255 - a) capped at 255 (b when a = 255);
// alpha of Base.
TColor32 ColorDodgePixel(TColor32 Blurred, TColor32 Base);

// Grey image colour-dodged by its blurred negative, then the levels gamma of
// Amount (ApplyChannelGammas). Radius is held to 1..20. Dst takes Src's size.
// Cannot be aborted.
void PencilSketchFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount);

// Sharpens by the difference from a blurred copy, moved toward zero by
// Threshold; pixels whose mean difference is below Threshold stay. Amount is
// held to 0.01..5, Radius to 0.1..250.
void UnsharpMaskFilter(TBitmap32& Bitmap, double Amount, double Radius, uint8_t Threshold);

}  // namespace qtx
