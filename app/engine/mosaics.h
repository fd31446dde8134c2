// Mosaic and pattern generators of the engine.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// Nested centred copies of the image, each A pixels smaller (A at least 1).
void ConcentricCopies(TBitmap32& bmp, TBitmap32& scratch, int A);

// Cells of A x A pixels (A at least 2) filled with the pixel at the cell's
// centre (A div 2 in); partial cells at the right and bottom edges take the
// last column's (row's) pixel.
void SquareMosaic(TBitmap32& bmp, TBitmap32& scratch, int A);

// The same grid with a filled disc per cell in the cell's colour; the gaps
// keep their pixels. Disc pixels are written opaque.
void DiscMosaic(TBitmap32& bmp, TBitmap32& scratch, int A);

// Fills the ellipse inscribed in (l, t, r, b) (right and bottom exclusive):
// the pixels whose centres lie inside it.
void FillEllipse(TBitmap32& bmp, int l, int t, int r, int b, TColor32 c);

// Squares of half side A along the epicycloids R = 7i, i = 1 .. (W div 2) div 6,
// coloured from a running counter that starts at $F08000.
void CycloidSquares(TBitmap32& bmp, int A);

// n sine-shaped bars from the begin colour (at their edges) to the end colour
// (at their middles); colours are Windows values $00BBGGRR.
void SineBars(TBitmap32& bmp, int n, int32_t BeginClr, int32_t EndClr);

// Four bevel bands of width A ramping from the image to the pen colour
// (right, bottom) and from the brush colour to the image (left, top). A band
// one pixel wide shows the pen (brush) colour itself.
void BevelBands(TBitmap32& bmp, int A, int32_t PenColor, int32_t BrushColor);

// The four-corner colour field of Width x Height in 16.16 fixed point, drawn
// at (0, 0) and clipped to the image.
void FourCornerField(TBitmap32& bmp, int Width, int Height);

}  // namespace qtx
