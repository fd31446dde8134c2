// Resizing and edge smoothing of the engine.
#pragma once

#include "gr32/bitmap32.h"

namespace qtx {

// Bilinear resize of abmp in place to NuWidth x NuHeight, all four channels,
// in single precision. Target row r reads source row r * (H - 1) / NuHeight
// (likewise for columns): the span from the first to the last source pixel
// is stretched over the whole target, so the last source row and column are
// reached only partly and the same size is not the identity. A source one
// pixel wide (or high) repeats that column (row). A target size that is not
// positive leaves abmp empty; an empty source gives a transparent target.
void SmoothResize(TBitmap32& abmp, int NuWidth, int NuHeight);

// Nearest-pixel resize of bmp to W x H through `scratch` (pixel centres map
// onto pixel centres; the same size keeps every pixel).
void NearestResize(TBitmap32& bmp, TBitmap32& scratch, int W, int H);

// Edge smoothing of Src into Dst (Dst may be Src; nullptr works in place).
// Src's alpha is set aside and Src made opaque; a 3 x 3 box average of each
// pixel and its neighbours to the right and below (edges repeat) is blended
// over Dst with weight 253/255; Dst is then sharpened with the wrap-around
// kernel -1 -1 -1 / -1 16 -1 / -1 -1 -1 / 8 (using `scratch`) and takes
// Src's original alpha back. A Dst of another size is first given Src's size.
void AntiAlias(TBitmap32& Src, TBitmap32* Dst, TBitmap32& scratch);

}  // namespace qtx
