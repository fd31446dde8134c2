// Resamplers: how a bitmap is read at positions between its pixels when it is
// stretched or transformed. A bitmap carries one (nearest unless set); copies
// of the bitmap carry it along.
//
// Positions are in pixel-index space: integer coordinates are pixel centres.
// Stretching maps the centre of each target pixel to the source (target pixel
// i of n over a source span of m pixels reads at (i + 0.5) * m / n - 0.5), and
// reads past the source's edges repeat the edge pixels. All four channels are
// resampled alike (straight, not premultiplied alpha). Equal sizes copy 1:1.
//
// Kernels (standard definitions):
//  - box: 1 on [-0.5, 0.5);
//  - spline: the cubic B-spline, radius 2;
//  - Lanczos: sinc(x) sinc(x/3), radius 3;
//  - Mitchell: the Mitchell-Netravali cubic with B = C = 1/3, radius 2;
//  - cubic: the Catmull-Rom cubic, radius 2.
// On shrinking, kernels (and the draft resampler) widen by the shrink factor,
// so every source pixel counts; nearest and linear do not.
#pragma once

#include <cstdint>
#include <vector>

namespace qtx {

enum class TResamplerKind : uint8_t { Nearest, Linear, Draft, Kernel };
enum class TKernelKind : uint8_t { Box, Spline, Lanczos, Mitchell, Cubic };

struct TResampler {
  TResamplerKind Kind = TResamplerKind::Nearest;
  TKernelKind Kernel = TKernelKind::Box;  // for Kind == Kernel

  friend bool operator==(const TResampler&, const TResampler&) = default;
};

inline TResampler TNearestResampler() { return {TResamplerKind::Nearest, TKernelKind::Box}; }
inline TResampler TLinearResampler() { return {TResamplerKind::Linear, TKernelKind::Box}; }
// Box averaging on shrinking, linear on enlarging.
inline TResampler TDraftResampler() { return {TResamplerKind::Draft, TKernelKind::Box}; }
inline TResampler TKernelResampler(TKernelKind kernel) { return {TResamplerKind::Kernel, kernel}; }

// The kernel's value at distance x, and its radius.
double KernelValue(TKernelKind kernel, double x);
double KernelRadius(TKernelKind kernel);

// The source taps of one target position along one axis: weights sum to 1.
struct TTaps {
  int First = 0;               // index of the first source pixel
  std::vector<float> Weights;  // one per source pixel from First on
};

// Taps of target pixel i of dstCount over the source span [srcFirst,
// srcFirst + srcCount), for a stretch.
TTaps StretchTaps(const TResampler& r, int i, int dstCount, int srcFirst, int srcCount);
// Taps at source position pos (pixel-index space), for a transformation.
TTaps PointTaps(const TResampler& r, double pos, int srcFirst, int srcCount);

}  // namespace qtx
