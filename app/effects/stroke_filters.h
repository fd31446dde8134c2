// Stroke and paint filters: scattered strokes of picked colours (hatching,
// crosshatch, squares, discs), the histogram oil paint, and the last step of
// the watercolour painting, which folds lightness and alpha by two noise maps.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// ---------------------------------------------------------------- smear

// The shapes SmearFilter scatters.
enum TSmearShape : uint8_t {
  SmearCrosses = 0,  // a horizontal and a vertical bar through the picked point
  SmearLines = 1,    // a straight stroke at Angle
  SmearCircles = 2,  // filled discs
  SmearSquares = 3,  // filled squares
};

// Scatters Trunc(Density x 2 x W x H / n) shapes (n = Distance + 1 for
// crosses, circles and squares, 2 for lines) at random points, each in the
// Src colour of its point, mixed over the pixels it covers as
// MixColors(Mix, old, colour), alpha too. Positions are draw mod W and draw
// mod H of RandomInt($7FFFFFFF) draws, a side that is a multiple of 8 less
// one (so the last column and row of such sizes are never picked). Crosses
// and lines draw a length of draw mod (Distance + 1) as well. With
// WhiteBackground, Dst starts opaque white and every mix is over white;
// otherwise Dst starts as a copy of Src and mixes are over Dst. Polls for an
// abort before every shape whose index is a multiple of the width. A
// negative Distance counts as 0 and one above 2^24 as 2^24; an unknown shape
// draws nothing.
void SmearFilter(const TBitmap32& Src, TBitmap32& Dst, float Angle, float Density, int Distance, uint8_t Shape,
                 float Mix, bool WhiteBackground);

// ---------------------------------------------------------------- oil

// Per pixel, over the (2 Range + 1)^2 window clipped to the bitmap: each
// pixel goes to the bin of its intensity i = (R + G + B) div 3, bin
// i x Levels div 256; red, green and blue become the means (integer
// division) of the fullest bin's pixels, the lowest bin on a tie. One bin for
// all three channels, so the colour is one the window holds (a bin per
// channel would mix the channels of pixels from both sides of an edge into
// colours the picture does not have). Alpha is that of the window's
// bottom-right pixel inside the bitmap. Range below 0 counts as 0; Levels is
// held to 1 .. 256. Polls once per row; when Src and Dst are one bitmap the
// filter reads an unchanged copy.
void OilFilter(const TBitmap32& Src, TBitmap32& Dst, int Range, int Levels);

// ---------------------------------------------------------------- watercolour

// The new lightness of the watercolour step: lightness L (0..255) folded by
// the noise value M1 (0..255) at strength Lightness. Lightness 0 keeps L.
uint8_t LightFold(int L, int M1, float Lightness);
// The new alpha: A raised by M2 x Opacity x L2 / 255 and folded back into
// 0..255. An alpha of 0 stays 0.
uint8_t AlphaFold(int A, int M2, float Opacity, int L2);

// Per pixel i: the lightness becomes LightFold by the grey of Map's pixel i,
// the alpha AlphaFold by the grey of the engine's working image's pixel i
// (through the integer HSL conversion). Map and the working image have the
// bitmap's size; a map of another size, or no engine, reads as black. Polls
// once per row; never calls the gallery's refresh.
void WatercolorCombine(TBitmap32& Bitmap, const TBitmap32& Map, float Lightness, float Opacity);

}  // namespace qtx
