// Small bitmap helpers of the engine, shared by its operation families.
#pragma once

#include <array>
#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// Nearest-pixel rectangle copy with all four bytes; a rectangle with left >
// right (or top > bottom) mirrors, covering its first coordinate up to but
// not including its second.
void StretchCopy(TBitmap32& Dst, const TBitmap32& Src, const TRect& DstRect, const TRect& SrcRect);

// Dst sized like Src, every pixel grey g = (R*77 + G*151 + B*28) shr 8 with
// its alpha. Dst may be Src.
void GrayCopy(TBitmap32& Dst, const TBitmap32& Src);

// tobmp sized like frbmp, then frbmp drawn onto it at 0,0 with frbmp's own
// draw mode: an exact copy for an opaque source; a blend-mode source is
// blended over what tobmp held (over transparent black when the size changed).
void CopyMe(TBitmap32& tobmp, const TBitmap32& frbmp);

// Dst sized like Src; each pixel is Src's with alpha 255 - alpha.
void InvertAlpha(TBitmap32& Dst, const TBitmap32& Src);

// With m the largest of a pixel's R, G, B: R := Round(rd*m/255), G and B
// likewise; alpha kept. Results beyond 255 (tints above 255) are held to 255.
void TintBitmap(TBitmap32& bmp, uint16_t rd, uint16_t gr, uint16_t bl);

// Entry i = Round(255 * (i/255)^0.85).
std::array<int16_t, 256> MakeLiteRay();

}  // namespace qtx
