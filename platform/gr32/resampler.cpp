/*
 * Works out, for one output position along one axis, which source pixels contribute and with what
 * weight. StretchTaps derives the position from a target index, PointTaps is given it; both then
 * choose a single, linear or kernel set of taps. Blended sets are gathered in double precision by
 * AddTap and turned into a normalized float run by Finish. Pixel centres lie at whole numbers, and
 * indices beyond the source range are folded onto its edge pixels.
 */
#include "gr32/resampler.h"

#include <cmath>

namespace qtx {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Sinc(double x) {
  // The limit at 0, where the quotient below would be 0 / 0.
  if (x == 0) return 1.0;
  x *= kPi;
  return std::sin(x) / x;
}

// Mitchell-Netravali cubic for parameters b and c.
double CubicBC(double x, double b, double c) {
  x = std::fabs(x);
  if (x < 1) {
    return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
  }
  if (x < 2) {
    return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
  }
  return 0;
}

// Adds weight w at source index j, folding indices past the edges onto the edge pixels.
void AddTap(std::vector<double>& acc, int& first, int j, double w, int srcFirst, int srcCount) {
  if (j < srcFirst) j = srcFirst;
  if (j > srcFirst + srcCount - 1) j = srcFirst + srcCount - 1;
  // The run is contiguous: acc[k] belongs to index first + k. The first tap fixes the start, and
  // later ones extend it with zeros at either end.
  if (acc.empty()) {
    first = j;
    acc.push_back(w);
    return;
  }
  if (j < first) {
    acc.insert(acc.begin(), static_cast<size_t>(first - j), 0.0);
    first = j;
  }
  size_t k = static_cast<size_t>(j - first);
  if (k >= acc.size()) acc.resize(k + 1, 0.0);
  acc[k] += w;
}

// Divides by the sum so that the weights add up to 1 and a flat area keeps its value, also where
// the kernel's samples do not sum to 1 themselves.
TTaps Finish(std::vector<double>& acc, int first) {
  double sum = 0;
  for (double w : acc) sum += w;
  TTaps t;
  t.First = first;
  t.Weights.reserve(acc.size());
  for (double w : acc) t.Weights.push_back(static_cast<float>(sum != 0 ? w / sum : 0.0));
  // Trim zero weights at both ends.
  while (t.Weights.size() > 1 && t.Weights.back() == 0.0f) t.Weights.pop_back();
  // Dropping leading zeros moves First by the same number, so each weight stays with its pixel;
  // one weight is kept even if it is zero.
  size_t lead = 0;
  while (lead + 1 < t.Weights.size() && t.Weights[lead] == 0.0f) ++lead;
  if (lead) {
    t.Weights.erase(t.Weights.begin(), t.Weights.begin() + static_cast<long>(lead));
    t.First += static_cast<int>(lead);
  }
  return t;
}

// Needs srcCount of at least 1, which both public functions check first.
TTaps SingleTap(int j, int srcFirst, int srcCount) {
  if (j < srcFirst) j = srcFirst;
  if (j > srcFirst + srcCount - 1) j = srcFirst + srcCount - 1;
  return TTaps{j, {1.0f}};
}

// Position 2.25 gives pixel 2 the weight 0.75 and pixel 3 the weight 0.25. At -0.25 in a range
// starting at 0 both taps fold onto pixel 0, with a total of 1.
TTaps LinearTaps(double pos, int srcFirst, int srcCount) {
  const double f0 = std::floor(pos);
  const double frac = pos - f0;
  const int j = static_cast<int>(f0);
  if (frac == 0) return SingleTap(j, srcFirst, srcCount);
  std::vector<double> acc;
  int first = 0;
  AddTap(acc, first, j, 1.0 - frac, srcFirst, srcCount);
  AddTap(acc, first, j + 1, frac, srcFirst, srcCount);
  return Finish(acc, first);
}

// Kernel taps around pos; scale < 1 widens the kernel by 1/scale.
TTaps KernelTaps(TKernelKind kernel, double pos, double scale, int srcFirst, int srcCount) {
  // Shrinking must cover more source pixels per target pixel. At scale 0.5 a radius of 2 becomes a
  // support of 4, so position 0.5 takes pixels -3 to 4 before folding.
  const double s = scale < 1.0 ? scale : 1.0;
  const double support = KernelRadius(kernel) / s;
  const int from = static_cast<int>(std::ceil(pos - support));
  const int to = static_cast<int>(std::floor(pos + support));
  std::vector<double> acc;
  int first = 0;
  double total = 0;
  for (int j = from; j <= to; ++j) {
    const double w = KernelValue(kernel, (j - pos) * s);
    if (w == 0) continue;
    AddTap(acc, first, j, w, srcFirst, srcCount);
    total += w;
  }
  // Falls back to the nearest pixel when no weight is left to normalize.
  if (acc.empty() || total == 0) return SingleTap(static_cast<int>(std::floor(pos + 0.5)), srcFirst, srcCount);
  return Finish(acc, first);
}

}  // namespace

// Must reach as far as KernelValue is nonzero, since KernelTaps samples nothing beyond it.
double KernelRadius(TKernelKind kernel) {
  switch (kernel) {
    case TKernelKind::Box:
      return 0.5;
    case TKernelKind::Lanczos:
      return 3.0;
    case TKernelKind::Spline:
    case TKernelKind::Mitchell:
    case TKernelKind::Cubic:
      return 2.0;
  }
  return 1.0;
}

double KernelValue(TKernelKind kernel, double x) {
  switch (kernel) {
    case TKernelKind::Box:
      // Half open, so a pixel exactly on the border between two neighbouring boxes counts in one
      // of them.
      return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0;
    case TKernelKind::Spline:
      return CubicBC(x, 1.0, 0.0);
    case TKernelKind::Lanczos:
      return std::fabs(x) < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case TKernelKind::Mitchell:
      return CubicBC(x, 1.0 / 3.0, 1.0 / 3.0);
    case TKernelKind::Cubic:
      // With b = 0 the curve is 1 at 0 and 0 at 1, so an unscaled kernel on a pixel centre returns
      // that pixel unchanged; the two cases with b above 0 blur slightly.
      return CubicBC(x, 0.0, 0.5);
  }
  return 0.0;
}

TTaps StretchTaps(const TResampler& r, int i, int dstCount, int srcFirst, int srcCount) {
  if (srcCount <= 0 || dstCount <= 0) return TTaps{srcFirst, {1.0f}};
  // Equal counts also come here, where the formula gives j = i and the pixels are copied exactly.
  if (r.Kind == TResamplerKind::Nearest || dstCount == srcCount) {
    // floor((i + 0.5) * m / n) in integers.
    const int64_t j = ((2 * int64_t(i) + 1) * srcCount) / (2 * int64_t(dstCount));
    return SingleTap(srcFirst + static_cast<int>(j), srcFirst, srcCount);
  }
  const double scale = static_cast<double>(dstCount) / srcCount;
  // Maps target centre to source centre. From 4 pixels to 2, target 0 lands at 0.5 / 0.5 - 0.5 =
  // 0.5, midway between pixels 0 and 1.
  const double pos = srcFirst + (i + 0.5) / scale - 0.5;
  switch (r.Kind) {
    case TResamplerKind::Linear:
      return LinearTaps(pos, srcFirst, srcCount);
    case TResamplerKind::Draft:
      // Averages the covered pixels when shrinking; linear taps would read two pixels at most and
      // skip the others.
      if (scale < 1.0) return KernelTaps(TKernelKind::Box, pos, scale, srcFirst, srcCount);
      return LinearTaps(pos, srcFirst, srcCount);
    case TResamplerKind::Kernel:
      return KernelTaps(r.Kernel, pos, scale, srcFirst, srcCount);
    case TResamplerKind::Nearest:
      break;
  }
  return SingleTap(static_cast<int>(std::floor(pos + 0.5)), srcFirst, srcCount);
}

TTaps PointTaps(const TResampler& r, double pos, int srcFirst, int srcCount) {
  if (srcCount <= 0) return TTaps{srcFirst, {1.0f}};
  switch (r.Kind) {
    case TResamplerKind::Nearest:
      return SingleTap(static_cast<int>(std::floor(pos + 0.5)), srcFirst, srcCount);
    case TResamplerKind::Linear:
    case TResamplerKind::Draft:
      return LinearTaps(pos, srcFirst, srcCount);
    case TResamplerKind::Kernel:
      // A lone position carries no stretch ratio, so the kernel keeps its natural width.
      return KernelTaps(r.Kernel, pos, 1.0, srcFirst, srcCount);
  }
  return SingleTap(static_cast<int>(std::floor(pos + 0.5)), srcFirst, srcCount);
}

}  // namespace qtx
