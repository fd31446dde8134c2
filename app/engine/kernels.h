// Convolution kernels and relief of the engine.
//
// A 3x3 kernel is nine signed weights, row-major, top row first: weight 0
// applies to the neighbour up and left, weight 4 to the pixel itself. The
// weights apply as they stand (no flipping).
#pragma once

#include <array>
#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

using TKernel3x3 = std::array<int32_t, 9>;

struct TFixedKernel {
  TKernel3x3 Weights;
  uint16_t Divisor;
};

// The fixed kernels of the engine's operations of the same names.
namespace kernel3x3 {
inline constexpr TFixedKernel SoftenMore{{2, 2, 2, 2, 0, 2, 2, 2, 2}, 16};
inline constexpr TFixedKernel SoftenLess{{0, 1, 0, 1, 2, 1, 0, 1, 0}, 6};
inline constexpr TFixedKernel SoftenVeryLess{{0, 1, 0, 1, 6, 1, 0, 1, 0}, 10};
inline constexpr TFixedKernel EdgeMore{{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1};
inline constexpr TFixedKernel EdgeLess{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1};
inline constexpr TFixedKernel EdgeEmbossMore{{2, 0, 2, 0, 1, 0, 2, 0, -6}, 1};
inline constexpr TFixedKernel ColorEmboss{{-1, -1, 0, -1, 1, 1, 0, 1, 1}, 1};
inline constexpr TFixedKernel EdgeEmbossLess{{1, 0, 1, 0, 0, 0, 1, 0, -2}, 1};
inline constexpr TFixedKernel HiPass{{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1};
inline constexpr TFixedKernel Sharpen{{-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8};
inline constexpr TFixedKernel SharpenMore{{-1, -1, -1, -1, 12, -1, -1, -1, -1}, 4};
inline constexpr TFixedKernel UnshapMask{{-1, -2, -1, -2, 16, -2, -1, -2, -1}, 4};
inline constexpr TFixedKernel Laplace{{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1};
inline constexpr TFixedKernel Blur{{3, 3, 3, 3, 8, 3, 3, 3, 3}, 32};
inline constexpr TFixedKernel FindEdges{{1, 1, 1, 1, -2, 1, -1, -1, -1}, 1};
inline constexpr TFixedKernel GaussianSoft{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16};
}  // namespace kernel3x3

// The 5x5 edge finder of FindEdgesLaplace (divisor 1).
extern const std::array<int32_t, 25> kFindEdgesLaplace5x5;

// Applies K with divisor z (0 taken as 1) to bmp in place, wrapping around
// the edges: `scratch` becomes bmp framed by one pixel, the top row holding
// bmp's last row, the bottom row its first, the left column its last column
// and the right column its first; each corner cell holds bmp's own corner
// pixel on that side. Per colour channel the weighted sum over the 3x3 cells
// is divided by z truncating toward zero and held to 0..255; alpha is kept.
void Adjust(const TKernel3x3& K, uint16_t z, TBitmap32& bmp, TBitmap32& scratch);

// The turning kernel of EdgeEmbossLess2: 0 100 0 / 100 0 -200 / 0 100 0 with
// its ring of eight outer cells turned Direction div 45 times, each turn
// moving the values one cell counter-clockwise.
TKernel3x3 TurnedEmbossKernel(uint16_t Direction);

// Shift emboss: each colour channel of pixel q becomes source(q + (2, 2),
// wrapping) + GrayValue div 2 - source(q), held to 0..255; alpha kept.
// `scratch` holds the source copy.
void ShiftEmboss(TBitmap32& bmp, TBitmap32& scratch, int32_t GrayValue);

}  // namespace qtx
