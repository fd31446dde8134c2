// Edge-preserving smoothing and painting filters: vector median, Kuwahara,
// symmetric nearest neighbour, mean shift in RGB and in YIQ, an intensity
// histogram oil painting and a colour quantiser.
//
// Where Src and Dst are one bitmap the routines that allow it walk in row
// order and read the pixels they have already rewritten; that is part of
// their look ("Water Paint", "Mean Shift").
#pragma once

#include <array>
#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// Index 0..8 of the candidate whose summed RGB distance to all nine is
// smallest (the lower index on a tie).
int VectorMedianIndex(const std::array<int, 9>& R, const std::array<int, 9>& G, const std::array<int, 9>& B);

// 3 x 3 vector median; places outside the bitmap are opaque black candidates.
void MedianFilter(const TBitmap32& Src, TBitmap32& Dst);
// Mean of the (Size + 1)^2 quadrant with the smallest grey spread.
void KuwaharaFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t Size);
// Mean of the nearer of each pair of opposite pixels in the (2 Radius + 1)^2
// window. Sets Src's wrap mode to mirror.
void SNNFilter(TBitmap32& Src, TBitmap32& Dst, uint8_t Radius);
// Each channel Round(Floor(c / 2^Exponent) x 2^Exponent).
void QuantizeColorsFilter(const TBitmap32& Src, TBitmap32& Dst, float Exponent);
// Colour window measured from the starting pixel. Dst takes Src's size.
void MeanShiftFilter(const TBitmap32& Src, TBitmap32& Dst, float SpatialRadius, float ColorRadius, int Iterations);
// Colour window following the current mean, on a YIQ copy of Src.
void MeanShiftYIQFilter(const TBitmap32& Src, TBitmap32& Dst, int SpatialRadius, float ColorRadius);
// The level table: i x Intensity div 255.
std::array<uint8_t, 256> IntensityLevels(int Intensity);
// Mean colour of the most frequent intensity level of the window. Radius
// is held to 1..100; a Dst of another size is left alone.
void OilPainting2Filter(const TBitmap32& Src, TBitmap32& Dst, int Radius, int Intensity);

}  // namespace qtx
