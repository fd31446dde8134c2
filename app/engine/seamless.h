// Seamless tiling of the engine.
//
// The band operations cross-fade a band of the image into other pixels: for a
// band of size s and position i across it, each colour channel becomes
// own + MulDiv(i, other - own, s - 1) (rounded half away from zero) and alpha
// is own's. Position 0 keeps own, position s - 1 takes other; a band of one
// pixel keeps own.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// The cross-fade of one pixel at position i of a band of size s.
TColor32 CrossFade(TColor32 own, TColor32 other, int i, int s);

// Fades the right band (n columns) into the mirrored left band, then the
// bottom band (k rows) into the mirrored top band, so the last column equals
// the first and the last row the first. Band sizes are held to the image.
void SeamlessBands(TBitmap32& bmp, TBitmap32& scratch, int n, int k);

// Fades the left band (n columns) from the right band's pixels into its own,
// then the top band (k rows) likewise from the bottom band; bands of 0 do
// nothing. Band sizes are held to the image.
void FadeOppositeBands(TBitmap32& bmp, int n, int k);

// The band sizes of MakeSeamlessEx: Round(W / (100 / (Amount / 2))) when the
// amount is not 0 and the flag is set, else 0, held to 0 .. W - 1 so that at
// least one column (row) remains.
int SeamlessCropBand(int size, int32_t amount, bool flag);

// bmp becomes 2W x 2H: itself at the top-left, mirrored left-right at the
// top-right, top-bottom at the bottom-left and both ways at the bottom-right.
void MirrorTile2x2(TBitmap32& bmp, TBitmap32& scratch);

}  // namespace qtx
