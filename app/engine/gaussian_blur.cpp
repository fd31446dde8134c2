#include "engine/gaussian_blur.h"

#include <algorithm>
#include <memory>
#include <cmath>

#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Index into a line of length n mirrored at both ends without repeating the
// end pixel (-1 -> 1, n -> n - 2), folded again for reaches beyond the line.
int MirrorIndex(int64_t i, int n) {
  if (n <= 1) return 0;
  const int64_t period = 2 * int64_t(n) - 2;
  int64_t m = i % period;
  if (m < 0) m += period;
  return static_cast<int>(m >= n ? period - m : m);
}

// The weights summed in double reach at least 1 (a hair above), so a flat
// line, whose sums are then at least its value, truncates to itself: the
// centre weight is raised by the few units in the last place needed.
void KeepFlatFlat(TBlurKernel& k) {
  for (int guard = 0; guard < 64; ++guard) {
    double sum = 0;
    for (float w : k.Weights) sum += w;
    if (sum >= 1.0 + 1e-9) return;
    float& centre = k.Weights[static_cast<size_t>(k.Size)];
    centre = std::nextafter(centre, 2.0f);
  }
}

}  // namespace

// ---------------------------------------------------------------- TgmGaussianFilter

std::vector<float> GaussianFilterWeights(float r) {
  if (!(r > 0)) return {1.0f};
  const float rr = std::min(r, static_cast<float>(TBitmap32::kMaxSide));
  const int c = static_cast<int>(Ceil(rr));
  const float sigma = rr / 3.0f;
  const float twoSigmaSq = 2.0f * sigma * sigma;
  const float norm = static_cast<float>(std::sqrt(2.0 * kPi * sigma));
  const float rSq = rr * rr;
  std::vector<float> w(static_cast<size_t>(2 * c + 1));
  float sum = 0;
  for (int j = -c; j <= c; ++j) {
    const float d = static_cast<float>(j) * static_cast<float>(j);
    const float v = d > rSq ? 0.0f : static_cast<float>(std::exp(static_cast<double>(-d / twoSigmaSq))) / norm;
    w[static_cast<size_t>(j + c)] = v;
    sum += v;
  }
  for (float& v : w) v /= sum;
  return w;
}

TgmGaussianFilter::TgmGaussianFilter(float ARadius) : FKernel(1, 1, {1.0f}) { SetRadius(ARadius); }

void TgmGaussianFilter::SetRadius(float r) {
  FRadius = r;
  const std::vector<float> w = GaussianFilterWeights(r);
  FKernel.SetKernelData(static_cast<int>(w.size()), 1, w);
}

namespace {

// sums[j] += w[k] x taps[j + k] for every tap k in kernel order (zero weights
// skipped) and every j < n: each pixel's additions keep the kernel order
// while the pixels go through the vector registers together. Segments of
// 512 pixels keep the sums in the first-level cache.
QTX_VECTOR_CLONES void AddTapsF(const float* w, int taps, const float* line, float* sums, int n) {
  constexpr int kSegment = 512;
  for (int j0 = 0; j0 < n; j0 += kSegment) {
    const int m = std::min(kSegment, n - j0);
    float* sum = sums + j0;
    for (int k = 0; k < taps; ++k) {
      const float wk = w[k];
      if (wk == 0) continue;
      const float* tap = line + j0 + k;
      for (int j = 0; j < m; ++j) sum[j] += wk * tap[j];
    }
  }
}

// Four channel planes of rounded sums packed into pixels (alpha 255 when the
// alpha plane is not blurred).
QTX_VECTOR_CLONES void PackRounded(const float* sb, const float* sg, const float* sr, const float* sa, bool alpha,
                                   TColor32* out, int n) {
  for (int j = 0; j < n; ++j) {
    const uint32_t a = alpha ? static_cast<uint32_t>(RoundToByte(sa[j])) : 255u;
    out[j] = (a << 24) | (static_cast<uint32_t>(RoundToByte(sr[j])) << 16) |
             (static_cast<uint32_t>(RoundToByte(sg[j])) << 8) | static_cast<uint32_t>(RoundToByte(sb[j]));
  }
}

}  // namespace

bool TgmGaussianFilter::Execute(const TBitmap32* ASourceBmp, TBitmap32* ADestBmp) const {
  if (!ASourceBmp || !ADestBmp || ASourceBmp->Empty()) return false;
  const int W = ASourceBmp->Width(), H = ASourceBmp->Height();
  const size_t count = static_cast<size_t>(W) * static_cast<size_t>(H);
  // Every element is written by the first pass: no need to clear it first.
  std::unique_ptr<TColor32[]> b(new TColor32[count]);
  const std::vector<float>& kw = FKernel.Data();
  const int h = FKernel.Width() / 2;

  // One pass: `lines` lines of length len from `in`, transposed into `out`.
  // Each line is blurred on its own, so lines can run on several threads.
  // A line's channels are unpacked once into floats with the mirrored reach
  // on both ends; then each weight in kernel order is added to the sums of
  // all pixels (the order of every pixel's additions stays the tap order,
  // and the loop over the pixels runs in vector registers). Zero weights are
  // skipped as before.
  const int channels = IsAlpha ? 4 : 3;
  auto pass = [&](const TColor32* in, TColor32* out, int len, int lines) {
    const size_t reach = static_cast<size_t>(len) + 2 * static_cast<size_t>(h);
    const int64_t work = int64_t(len) * FKernel.Width();
    // Lines are blurred in blocks of kBlock and written out together, so
    // that the transposed writes fill whole cache lines of `out`.
    constexpr int kBlock = 16;
    const int blocks = (lines + kBlock - 1) / kBlock;
    ParallelFor(blocks, static_cast<int>(std::max<int64_t>(1, 65536 / std::max<int64_t>(work * kBlock, 1))), [&](int firstBlock, int lastBlock) {
      std::vector<float> taps(reach * 4), sums(static_cast<size_t>(len) * 4);
      std::vector<TColor32> done(static_cast<size_t>(len) * kBlock);
      for (int blk = firstBlock; blk < lastBlock; ++blk) {
        const int first = blk * kBlock, last = std::min(lines, first + kBlock);
        for (int i = first; i < last; ++i) {
          const TColor32* line = in + static_cast<size_t>(i) * len;
          for (size_t m = 0; m < reach; ++m) {
            const int64_t at = static_cast<int64_t>(m) - h;
            const TColor32 c = line[at >= 0 && at < len ? at : MirrorIndex(at, len)];
            for (size_t ch = 0; ch < 4; ++ch) taps[ch * reach + m] = static_cast<float>((c >> (8 * ch)) & 0xFF);
          }
          std::fill(sums.begin(), sums.end(), 0.0f);
          for (int ch = 0; ch < channels; ++ch)
            AddTapsF(kw.data(), FKernel.Width(), taps.data() + static_cast<size_t>(ch) * reach,
                     sums.data() + static_cast<size_t>(ch) * len, len);
          const float* sb = sums.data();
          const float* sg = sb + len;
          const float* sr = sg + len;
          const float* sa = sr + len;
          PackRounded(sb, sg, sr, sa, IsAlpha, done.data() + static_cast<size_t>(i - first) * len, len);
        }
        const int n = last - first;
        for (int j = 0; j < len; ++j) {
          TColor32* o = out + static_cast<size_t>(j) * lines + first;
          for (int b = 0; b < n; ++b) o[b] = done[static_cast<size_t>(b) * len + j];
        }
      }
    });
  };
  // Rows from the source into the transposed buffer, then its rows (the
  // columns) back into the destination, which may be the source.
  pass(ASourceBmp->Bits(), b.get(), W, H);
  ADestBmp->SetSize(W, H);
  pass(b.get(), ADestBmp->Bits(), H, W);
  ADestBmp->Changed();
  return true;
}

// ---------------------------------------------------------------- trimmed kernels

TBlurKernel MakeBlurKernel(double radius, int maxSize) {
  TBlurKernel k;
  const double r = std::isnan(radius) ? 0.0 : std::fabs(radius);
  k.Size = maxSize;
  k.Weights.assign(static_cast<size_t>(2 * maxSize + 1), 0.0f);
  if (r == 0) {
    k.Size = 1;
    k.Weights = {0.0f, 1.0f, 0.0f};
    return k;
  }
  double sum = 0;
  for (int j = -maxSize; j <= maxSize; ++j) {
    const double t = j / r;
    const float w = static_cast<float>(std::exp(-t * t / 2));
    k.Weights[static_cast<size_t>(j + maxSize)] = w;
    sum += w;
  }
  for (float& w : k.Weights) w = static_cast<float>(w / sum);
  double tail = 0;
  while (tail < 1.0 / (2 * 255) && k.Size > 1) {
    tail += 2.0 * k.Weights[static_cast<size_t>(maxSize + k.Size)];
    --k.Size;
  }
  std::vector<float> trimmed(k.Weights.begin() + (maxSize - k.Size), k.Weights.begin() + (maxSize + k.Size + 1));
  sum = 0;
  for (float w : trimmed) sum += w;
  for (float& w : trimmed) w = static_cast<float>(w / sum);
  k.Weights = std::move(trimmed);
  KeepFlatFlat(k);
  return k;
}

namespace {


// sums[i] += w[k] x taps[i + 2s - k] for every tap k in order and every i:
// the loop over the pixels is inner, so each pixel's additions keep the tap
// order while the pixels go through the vector registers together.
QTX_VECTOR_CLONES void AddTaps(const double* w, int taps, const double* plane, double* sums, int n) {
  for (int k = 0; k < taps; ++k) {
    const double wk = w[k];
    const double* p = plane + (taps - 1 - k);
    for (int i = 0; i < n; ++i) sums[i] += wk * p[i];
  }
}

// The same sums for a kernel whose weights mirror about the centre, adding
// each pair of mirrored taps before the multiplication. Only for kernels
// where every sum is exact (ExactSums): the order of the additions then
// cannot show.
QTX_VECTOR_CLONES void AddTapsPaired(const double* w, int taps, const double* plane, double* sums, int n) {
  const int s = taps / 2;
  for (int k = 0; k < s; ++k) {
    const double wk = w[k];
    const double* a = plane + (taps - 1 - k);
    const double* b = plane + k;
    for (int i = 0; i < n; ++i) sums[i] += wk * (a[i] + b[i]);
  }
  const double wc = w[s];
  const double* c = plane + s;
  for (int i = 0; i < n; ++i) sums[i] += wc * c[i];
}

// Four channel planes of sums packed into pixels, each channel truncated
// into 0..255 (TruncToRange(0, 255, x), written without branches).
QTX_VECTOR_CLONES void PackTruncated(const double* sr, const double* sg, const double* sb, const double* sa,
                                     TColor32* out, int n) {
  auto byte = [](double x) {
    double c = x >= 0.0 ? x : 0.0;  // a NaN compares false: 0
    c = c < 255.0 ? c : 255.0;
    return static_cast<TColor32>(static_cast<int32_t>(c));
  };
  for (int i = 0; i < n; ++i) out[i] = (byte(sa[i]) << 24) | (byte(sr[i]) << 16) | (byte(sg[i]) << 8) | byte(sb[i]);
}

// Whether every product and partial sum of the kernel over channel values
// 0..255 is exact in double precision: the weights are floats (24-bit
// significands), so a product with a sum of two values (9 bits) is exact,
// and all of them are multiples of the smallest weight's last bit 2^E; sums
// of at most 2^9 x the weights' total then need 9 - E bits, at most 53.
bool ExactSums(const std::vector<double>& w) {
  double total = 0;
  int smallest = 0;
  for (double x : w) {
    if (x < 0 || static_cast<double>(static_cast<float>(x)) != x) return false;
    if (x == 0) continue;
    int e;
    std::frexp(x, &e);
    smallest = std::min(smallest, e - 24);
    total += x;
  }
  return total <= 2.0 && 10 - smallest <= 53;
}

bool Mirrored(const std::vector<double>& w) {
  for (size_t k = 0; k < w.size() / 2; ++k)
    if (w[k] != w[w.size() - 1 - k]) return false;
  return true;
}

// One line blur. The line's channels are unpacked into doubles with Size
// copies of the end pixels on each side (the clamped reads of the text).
// In place, each position is written back before the next is computed (and
// the copies of pixel 0 follow it); otherwise every position reads the
// unblurred line.
class TLineBlur {
 public:
  TLineBlur(const TBlurKernel& k, bool inPlace) : FK(k), FInPlace(inPlace) {
    for (int t = -k.Size; t <= k.Size; ++t) FW.push_back(k.Weight(t));
    FPaired = Mirrored(FW) && ExactSums(FW);
  }

  void Run(TColor32* line, int n) {
    if (!FInPlace) return RunPlanar(line, n);
    const int s = FK.Size;
    FPad.assign(static_cast<size_t>(n + 2 * s) * 4, 0.0);
    auto put = [&](int at, TColor32 c) {
      double* p = FPad.data() + static_cast<size_t>(at) * 4;
      p[0] = (c >> 16) & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = c & 0xFF;
      p[3] = c >> 24;
    };
    for (int i = 0; i < n; ++i) put(i + s, line[i]);
    for (int e = 0; e < s; ++e) {
      put(e, line[0]);
      put(n + s + e, line[n - 1]);
    }
    const int taps = 2 * s + 1;
    for (int i = 0; i < n; ++i) {
      // Weight t (from -Size) applies to index i - t: walk the padded line downward.
      const double* p = FPad.data() + static_cast<size_t>(i + 2 * s) * 4;
      double sr = 0, sg = 0, sb = 0, sa = 0;
      for (int k = 0; k < taps; ++k, p -= 4) {
        const double w = FW[static_cast<size_t>(k)];
        sr += w * p[0];
        sg += w * p[1];
        sb += w * p[2];
        sa += w * p[3];
      }
      const TColor32 c = (TColor32(TruncToRange(0, 255, sa)) << 24) | (TColor32(TruncToRange(0, 255, sr)) << 16) |
                         (TColor32(TruncToRange(0, 255, sg)) << 8) | TColor32(TruncToRange(0, 255, sb));
      line[i] = c;
      if (FInPlace) {
        put(i + s, c);
        if (i == 0)
          for (int e = 0; e < s; ++e) put(e, c);
      }
    }
  }

 private:
  // Every position from the unblurred line: the channels in planes, the taps
  // added a whole line at a time.
  void RunPlanar(TColor32* line, int n) {
    const int s = FK.Size, len = n + 2 * s, taps = 2 * s + 1;
    FPad.resize(static_cast<size_t>(len) * 4);
    FSums.assign(static_cast<size_t>(n) * 4, 0.0);
    double* planes[4];
    for (int ch = 0; ch < 4; ++ch) planes[ch] = FPad.data() + static_cast<size_t>(ch) * len;
    for (int m = 0; m < len; ++m) {
      const TColor32 c = line[std::clamp(m - s, 0, n - 1)];
      planes[0][m] = (c >> 16) & 0xFF;
      planes[1][m] = (c >> 8) & 0xFF;
      planes[2][m] = c & 0xFF;
      planes[3][m] = c >> 24;
    }
    for (int ch = 0; ch < 4; ++ch)
      (FPaired ? AddTapsPaired : AddTaps)(FW.data(), taps, planes[ch], FSums.data() + static_cast<size_t>(ch) * n, n);
    const double* sr = FSums.data();
    PackTruncated(sr, sr + n, sr + 2 * n, sr + 3 * n, line, n);
  }

  const TBlurKernel& FK;
  bool FInPlace;
  bool FPaired = false;
  std::vector<double> FW, FPad, FSums;
};

// Copies a w x h block of pixels into an h x w one (transposed), in tiles
// of 32 x 32, bands of tiles on several threads.
void Transpose(const TBitmap32& from, TBitmap32& to) {
  const int w = from.Width(), h = from.Height();
  to.SetSize(h, w);
  constexpr int kBlock = 32;
  const TColor32* src = from.Bits();
  TColor32* dst = to.Bits();
  ParallelFor((h + kBlock - 1) / kBlock, 1, [&](int b0, int b1) {
    for (int y0 = b0 * kBlock; y0 < std::min(b1 * kBlock, h); y0 += kBlock)
      for (int x0 = 0; x0 < w; x0 += kBlock) {
        const int y1 = std::min(y0 + kBlock, h), x1 = std::min(x0 + kBlock, w);
        for (int x = x0; x < x1; ++x) {
          TColor32* d = dst + static_cast<size_t>(x) * h;
          const TColor32* c = src + x;
          for (int y = y0; y < y1; ++y) d[y] = c[static_cast<size_t>(y) * w];
        }
      }
  });
}

// The lines of one pass, in groups of `group` (0: all at once); before each
// group the calling thread runs `beforeGroup`. Lines are independent, so a
// group may be split over several threads.
template <typename BeforeGroup>
void BlurLines(TBitmap32& lines, const TBlurKernel& k, bool inPlace, int group, BeforeGroup beforeGroup) {
  const int n = lines.Height();
  // A group holds at least 16 lines for every thread.
  const int step = group > 0 ? std::max(group, 16 * static_cast<int>(ParallelThreads())) : std::max(n, 1);
  for (int first = 0; first < n; first += step) {
    beforeGroup();
    ParallelFor(std::min(step, n - first), 16, [&](int a, int b) {
      TLineBlur blur(k, inPlace);
      for (int y = first + a; y < first + b; ++y) blur.Run(lines.ScanLine(y), lines.Width());
    });
  }
}

// Rows, then columns (as the rows of a transposed copy).
template <typename BeforeGroup>
void BlurRowsThenColumns(TBitmap32& bmp, const TBlurKernel& k, bool inPlace, int group, BeforeGroup beforeGroup) {
  BlurLines(bmp, k, inPlace, group, beforeGroup);
  TBitmap32 columns;
  Transpose(bmp, columns);
  BlurLines(columns, k, inPlace, group, beforeGroup);
  Transpose(columns, bmp);
  bmp.Changed();
}

}  // namespace

void GaussianBlurBitmap(TBitmap32& bmp, double radius) {
  if (bmp.Empty()) return;
  const TBlurKernel k = MakeBlurKernel(radius, 100);
  BlurRowsThenColumns(bmp, k, false, 50, [] { Progress().Pump(); });
}

void SeparableGaussianBlur(TBitmap32& bmp, double radius) {
  if (bmp.Empty()) return;
  const TBlurKernel k = MakeBlurKernel(radius, 10);
  BlurRowsThenColumns(bmp, k, true, 0, [] {});
}

}  // namespace qtx
