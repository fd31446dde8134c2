// Gaussian blurs of the effect routines and the engine.
//
// Three separable blurs (two one-dimensional passes, rows then columns):
//  - TgmGaussianFilter: kernel cut at the radius, mirrored edges, rounding;
//  - GaussianBlurBitmap: up to 99 taps each side, replicated edges,
//    truncation, each line blurred from an unchanged copy;
//  - SeparableGaussianBlur: up to 9 taps each side, the line rewritten as it
//    goes (so the result leans toward higher indexes).
// A flat image stays flat under all three, alpha included.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/convolution.h"
#include "gr32/bitmap32.h"

namespace qtx {

// ---------------------------------------------------------------- TgmGaussianFilter

// The weights of the filter's kernel for radius r: 2 Ceil(r) + 1 weights,
// zero beyond the radius, normalised to sum 1. A radius that is not above 0
// (or NaN) gives the single weight 1; radii above the largest bitmap side are
// taken as that side.
std::vector<float> GaussianFilterWeights(float r);

class TgmGaussianFilter {
 public:
  TgmGaussianFilter() : TgmGaussianFilter(2.0f) {}
  explicit TgmGaussianFilter(float ARadius);

  float Radius() const { return FRadius; }
  // Stores the radius and rebuilds the kernel from it.
  void SetRadius(float r);
  const TgmKernel& Kernel() const { return FKernel; }

  // The result's alpha is blurred too when set, else every pixel is opaque.
  bool IsAlpha = true;

  // Blurs ASourceBmp into ADestBmp (which takes its size); the two may be the
  // same bitmap. False, doing nothing, when either is missing or the source
  // is empty.
  bool Execute(const TBitmap32* ASourceBmp, TBitmap32* ADestBmp) const;

  std::string ToString() const { return "Blur/Gaussian Blur..."; }

 private:
  float FRadius = 0;
  TgmKernel FKernel;
};

// ---------------------------------------------------------------- trimmed kernels

// A trimmed Gaussian kernel: weights for -Size .. Size.
struct TBlurKernel {
  int Size = 1;
  std::vector<float> Weights;  // index k + Size
  float Weight(int k) const { return Weights[static_cast<size_t>(k + Size)]; }
};

// exp(-(j/r)^2 / 2) for j = -maxSize .. maxSize, normalised, then trimmed
// from the ends while the cut tail stays below 1/510 (leaving 1 .. maxSize -
// 1 taps each side) and normalised again. A radius of 0 (or NaN) gives the
// identity kernel; a negative radius the kernel of its magnitude.
TBlurKernel MakeBlurKernel(double radius, int maxSize);

// Blurs with MakeBlurKernel(radius, 100); edges replicate, sums are
// truncated. Pumps the progress sink before each group of output rows (50
// rows, or 16 for every thread when that is more).
void GaussianBlurBitmap(TBitmap32& bmp, double radius);

// GaussianBlurBitmap's blur of bmp, each blurred row handed to `finish`
// (row index, the blurred pixels, the row of bmp as it was, width), which
// writes that row of bmp; without `finish` the blurred rows are written.
// The rows go in groups of `group` (or 16 for every thread); before each,
// `before` runs on the calling thread, and a false from it stops: the rows
// done stay, the others are left as they were.
void GaussianBlurRows(TBitmap32& bmp, double radius, int group, const std::function<bool()>& before,
                      const std::function<void(int, const TColor32*, TColor32*, int)>& finish = {});

// Blurs with MakeBlurKernel(radius, 10), each line rewritten in place from
// index 0 upward; edges replicate, sums are truncated. No pumping.
void SeparableGaussianBlur(TBitmap32& bmp, double radius);

}  // namespace qtx
