#include "engine/gaussian_blur.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>

#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "parallel/vector_level.h"
#include "progress/progress.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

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

// Whether every pixel of the run has alpha 255.
QTX_VECTOR_CLONES bool OpaqueRun(const TColor32* p, int n) {
  TColor32 all = 0xFF000000u;
  for (int x = 0; x < n; ++x) all &= p[x];
  return all >= 0xFF000000u;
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

// sums[j] = the sum of w[k] x taps[j + k] over the taps k in kernel order
// (zero weights skipped), each product rounded to float and added in that
// order: blocks of 32 pixels keep their sums in registers over all taps,
// while the pixels go through the vector registers together.
QTX_VECTOR_CLONES void AddTapsF(const float* w, int taps, const float* line, float* sums, int n) {
  constexpr int kBlock = 32;
  int j0 = 0;
  for (; j0 + kBlock <= n; j0 += kBlock) {
    float acc[kBlock] = {};
    for (int k = 0; k < taps; ++k) {
      const float wk = w[k];
      if (wk == 0) continue;
      const float* tap = line + j0 + k;
      for (int j = 0; j < kBlock; ++j) acc[j] += wk * tap[j];
    }
    for (int j = 0; j < kBlock; ++j) sums[j0 + j] = acc[j];
  }
  for (int j = j0; j < n; ++j) {
    float acc = 0;
    for (int k = 0; k < taps; ++k)
      if (w[k] != 0) acc += w[k] * line[j + k];
    sums[j] = acc;
  }
}

// sums[m] = the sum of w[i] x rows[i][m] over i in order (from +0, each
// product rounded to float and added): the column taps of AddTapsF with the
// pixels of a row side by side. Blocks of 32 keep their sums in registers
// over all the rows.
QTX_VECTOR_CLONES void AddRows(const float* const* rows, const float* w, int taps, float* sums, int n) {
  constexpr int kBlock = 32;
  int m0 = 0;
  for (; m0 + kBlock <= n; m0 += kBlock) {
    float acc[kBlock] = {};
    for (int k = 0; k < taps; ++k) {
      const float wk = w[k];
      const float* r = rows[k] + m0;
      for (int j = 0; j < kBlock; ++j) acc[j] += wk * r[j];
    }
    for (int j = 0; j < kBlock; ++j) sums[m0 + j] = acc[j];
  }
  for (int m = m0; m < n; ++m) {
    float acc = 0;
    for (int k = 0; k < taps; ++k) acc += w[k] * rows[k][m];
    sums[m] = acc;
  }
}

// Four channel planes of rounded sums packed into pixels (alpha 255 when the
// alpha plane is not blurred).
QTX_VECTOR_CLONES void PackRounded(const float* sb, const float* sg, const float* sr, const float* sa, bool alpha,
                                   TColor32* out, int n) {
  auto rgb = [&](int j) {
    return (static_cast<uint32_t>(RoundToByte(sr[j])) << 16) | (static_cast<uint32_t>(RoundToByte(sg[j])) << 8) |
           static_cast<uint32_t>(RoundToByte(sb[j]));
  };
  if (!alpha) {
    for (int j = 0; j < n; ++j) out[j] = 0xFF000000u | rgb(j);
    return;
  }
  for (int j = 0; j < n; ++j) out[j] = (static_cast<uint32_t>(RoundToByte(sa[j])) << 24) | rgb(j);
}

// One channel (the byte at `shift`) of n pixels as floats.
QTX_VECTOR_CLONES void UnpackChannel(const TColor32* line, int shift, float* out, int n) {
  for (int j = 0; j < n; ++j) out[j] = static_cast<float>((line[j] >> shift) & 0xFF);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// AddTapsF in AVX2 registers: the same products and additions, in the same
// order for every pixel (a multiply, then an add: no fused step).
__attribute__((target("avx2"))) void AddTapsFAvx2(const float* w, int taps, const float* line, float* sums, int n) {
  int j0 = 0;
  for (; j0 + 32 <= n; j0 += 32) {
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int k = 0; k < taps; ++k) {
      if (w[k] == 0) continue;
      const __m256 wk = _mm256_set1_ps(w[k]);
      const float* t = line + j0 + k;
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(wk, _mm256_loadu_ps(t)));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(wk, _mm256_loadu_ps(t + 8)));
      a2 = _mm256_add_ps(a2, _mm256_mul_ps(wk, _mm256_loadu_ps(t + 16)));
      a3 = _mm256_add_ps(a3, _mm256_mul_ps(wk, _mm256_loadu_ps(t + 24)));
    }
    _mm256_storeu_ps(sums + j0, a0);
    _mm256_storeu_ps(sums + j0 + 8, a1);
    _mm256_storeu_ps(sums + j0 + 16, a2);
    _mm256_storeu_ps(sums + j0 + 24, a3);
  }
  if (j0 < n) AddTapsF(w, taps, line + j0, sums + j0, n - j0);
}

// AddTapsFAvx2 sixteen pixels to a register, where the processor has AVX-512.
__attribute__((target("avx512f"))) void AddTapsFAvx512(const float* w, int taps, const float* line, float* sums,
                                                       int n) {
  int j0 = 0;
  for (; j0 + 64 <= n; j0 += 64) {
    __m512 a0 = _mm512_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int k = 0; k < taps; ++k) {
      if (w[k] == 0) continue;
      const __m512 wk = _mm512_set1_ps(w[k]);
      const float* t = line + j0 + k;
      a0 = _mm512_add_ps(a0, _mm512_mul_ps(wk, _mm512_loadu_ps(t)));
      a1 = _mm512_add_ps(a1, _mm512_mul_ps(wk, _mm512_loadu_ps(t + 16)));
      a2 = _mm512_add_ps(a2, _mm512_mul_ps(wk, _mm512_loadu_ps(t + 32)));
      a3 = _mm512_add_ps(a3, _mm512_mul_ps(wk, _mm512_loadu_ps(t + 48)));
    }
    _mm512_storeu_ps(sums + j0, a0);
    _mm512_storeu_ps(sums + j0 + 16, a1);
    _mm512_storeu_ps(sums + j0 + 32, a2);
    _mm512_storeu_ps(sums + j0 + 48, a3);
  }
  if (j0 < n) AddTapsFAvx2(w, taps, line + j0, sums + j0, n - j0);
}

// AddRows sixteen floats to a register, where the processor has AVX-512.
__attribute__((target("avx512f"))) void AddRowsAvx512(const float* const* rows, const float* w, int taps,
                                                      float* sums, int n) {
  int m0 = 0;
  for (; m0 + 64 <= n; m0 += 64) {
    __m512 a0 = _mm512_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int k = 0; k < taps; ++k) {
      const __m512 wk = _mm512_set1_ps(w[k]);
      const float* r = rows[k] + m0;
      a0 = _mm512_add_ps(a0, _mm512_mul_ps(wk, _mm512_loadu_ps(r)));
      a1 = _mm512_add_ps(a1, _mm512_mul_ps(wk, _mm512_loadu_ps(r + 16)));
      a2 = _mm512_add_ps(a2, _mm512_mul_ps(wk, _mm512_loadu_ps(r + 32)));
      a3 = _mm512_add_ps(a3, _mm512_mul_ps(wk, _mm512_loadu_ps(r + 48)));
    }
    _mm512_storeu_ps(sums + m0, a0);
    _mm512_storeu_ps(sums + m0 + 16, a1);
    _mm512_storeu_ps(sums + m0 + 32, a2);
    _mm512_storeu_ps(sums + m0 + 48, a3);
  }
  for (; m0 + 16 <= n; m0 += 16) {
    __m512 a = _mm512_setzero_ps();
    for (int k = 0; k < taps; ++k)
      a = _mm512_add_ps(a, _mm512_mul_ps(_mm512_set1_ps(w[k]), _mm512_loadu_ps(rows[k] + m0)));
    _mm512_storeu_ps(sums + m0, a);
  }
  for (int m = m0; m < n; ++m) {
    float acc = 0;
    for (int k = 0; k < taps; ++k) acc += w[k] * rows[k][m];
    sums[m] = acc;
  }
}

// RoundToByte of 8 sums: clamped below at 0 (a NaN too), rounded halves to
// even by the instruction's own mode (not the current one), held to 255.
__attribute__((target("avx2"))) inline __m256i RoundToBytes8(const float* v) {
  const __m256 c = _mm256_max_ps(_mm256_loadu_ps(v), _mm256_setzero_ps());  // NaN: the second operand
  const __m256 r = _mm256_round_ps(c, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  return _mm256_cvttps_epi32(_mm256_min_ps(r, _mm256_set1_ps(255.0f)));
}

__attribute__((target("avx2"))) void PackRoundedAvx2(const float* sb, const float* sg, const float* sr,
                                                     const float* sa, bool alpha, TColor32* out, int n) {
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i a = alpha ? _mm256_slli_epi32(RoundToBytes8(sa + j), 24) : _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i rg = _mm256_or_si256(_mm256_slli_epi32(RoundToBytes8(sr + j), 16),
                                       _mm256_slli_epi32(RoundToBytes8(sg + j), 8));
    const __m256i c = _mm256_or_si256(_mm256_or_si256(a, rg), RoundToBytes8(sb + j));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), c);
  }
  if (j < n) PackRounded(sb + j, sg + j, sr + j, alpha ? sa + j : sa, alpha, out + j, n - j);
}

bool HasAvx2() { return UseAvx2(); }

using TAddTapsF = void (*)(const float*, int, const float*, float*, int);
TAddTapsF FloatAdder() {
  return UseAvx512() ? AddTapsFAvx512 : HasAvx2() ? AddTapsFAvx2 : AddTapsF;
}
using TAddRows = void (*)(const float* const*, const float*, int, float*, int);
TAddRows RowAdder() {
  return UseAvx512() ? AddRowsAvx512 : AddRows;
}
#else
constexpr bool HasAvx2() { return false; }
using TAddRows = void (*)(const float* const*, const float*, int, float*, int);
TAddRows RowAdder() { return AddRows; }
using TAddTapsF = void (*)(const float*, int, const float*, float*, int);
TAddTapsF FloatAdder() { return AddTapsF; }
void AddTapsFAvx2(const float* w, int taps, const float* line, float* sums, int n) { AddTapsF(w, taps, line, sums, n); }
void PackRoundedAvx2(const float* sb, const float* sg, const float* sr, const float* sa, bool alpha, TColor32* out,
                     int n) {
  PackRounded(sb, sg, sr, sa, alpha, out, n);
}
#endif

}  // namespace

bool TgmGaussianFilter::Execute(const TBitmap32* ASourceBmp, TBitmap32* ADestBmp) const {
  if (!ASourceBmp || !ADestBmp || ASourceBmp->Empty()) return false;
  const int W = ASourceBmp->Width(), H = ASourceBmp->Height();
  const size_t count = static_cast<size_t>(W) * static_cast<size_t>(H);
  // The rows blurred; every element is written by the first pass, so there
  // is no need to clear it first.
  std::unique_ptr<TColor32[]> b(new TColor32[count]);
  const std::vector<float>& kw = FKernel.Data();
  const int taps = FKernel.Width(), h = taps / 2;
  const TAddTapsF addTaps = FloatAdder();
  const TAddRows addRows = RowAdder();
  const auto pack = HasAvx2() ? PackRoundedAvx2 : PackRounded;

  // Every alpha sum of an opaque line is the same sum of the weights times
  // 255, in the same order; where it rounds to 255, such a line's alpha
  // plane is left out and written as 255.
  float flat = 0;
  for (const float w : kw)
    if (w != 0) flat += w * 255.0f;
  const bool opaqueStaysOpaque = RoundToByte(flat) == 255;

  // Rows. Each row is blurred on its own, so rows can run on several
  // threads. A row's channels are unpacked once into floats with the
  // mirrored reach on both ends; then each weight in kernel order is added
  // to the sums of all pixels (the order of every pixel's additions is the
  // tap order, zero weights skipped, and the loop over the pixels runs in
  // vector registers).
  const TColor32* src = ASourceBmp->Bits();
  const size_t reach = static_cast<size_t>(W) + 2 * static_cast<size_t>(h);
  const int64_t rowWork = int64_t(W) * taps;
  std::atomic<bool> rowsOpaque{true};  // every row opaque, and so every blurred row
  ParallelFor(H, static_cast<int>(std::max<int64_t>(1, 65536 / std::max<int64_t>(rowWork, 1))), [&](int y0, int y1) {
    TLineFloats line(reach * 4), sums(static_cast<size_t>(W) * 4);
    for (int y = y0; y < y1; ++y) {
      const TColor32* row = src + static_cast<size_t>(y) * W;
      const bool alpha = IsAlpha && !(opaqueStaysOpaque && OpaqueRun(row, W));
      if (alpha) rowsOpaque.store(false, std::memory_order_relaxed);
      const int channels = alpha ? 4 : 3;
      for (size_t ch = 0; ch < static_cast<size_t>(channels); ++ch) {
        float* t = line.data() + ch * reach;
        const int shift = 8 * static_cast<int>(ch);
        for (int m = 0; m < h; ++m) t[m] = static_cast<float>((row[MirrorIndex(m - h, W)] >> shift) & 0xFF);
        UnpackChannel(row, shift, t + h, W);
        for (int m = 0; m < h; ++m)
          t[h + W + m] = static_cast<float>((row[MirrorIndex(int64_t(W) + m, W)] >> shift) & 0xFF);
        addTaps(kw.data(), taps, t, sums.data() + ch * static_cast<size_t>(W), W);
      }
      const float* sb = sums.data();
      pack(sb, sb + W, sb + 2 * W, sb + 3 * W, alpha, b.get() + static_cast<size_t>(y) * W, W);
    }
  });

  // Columns, straight down the rows: strips of columns, each row of a strip
  // unpacked once into a ring of the rows that the taps reach (kept apart
  // by their index modulo the ring's size, as a row's taps never reach
  // further apart than that), and each target row summed from the rows of
  // its taps, one tap after the other, over all the strip's channels at
  // once: every pixel gets the sums of the row pass, down its column.
  ADestBmp->SetSize(W, H);
  TColor32* dst = ADestBmp->Bits();
  const int ring = std::min(taps, H);
  const int threads = static_cast<int>(ParallelThreads());
  // A ring of at most about 32 KiB (kept in the first-level cache), at least
  // four strips for each thread,
  // strips of whole blocks of 16 pixels.
  int strip = static_cast<int>(std::min<int64_t>(32 * 1024 / (int64_t(ring) * 16), W / (4 * threads)));
  strip = std::max(16, strip / 16 * 16);
  const int strips = (W + strip - 1) / strip;
  // Columns of opaque rows leave their alpha out too. (Where some rows are
  // not opaque, columns that are get their alpha summed: the same 255.)
  const bool alpha = IsAlpha && !(opaqueStaysOpaque && rowsOpaque.load());
  std::vector<int> live;  // the taps with a weight
  for (int k = 0; k < taps; ++k)
    if (kw[static_cast<size_t>(k)] != 0) live.push_back(k);
  ParallelFor(strips, 1, [&](int s0, int s1) {
    TLineFloats rows(static_cast<size_t>(ring) * static_cast<size_t>(strip) * 4);
    TLineFloats sums(static_cast<size_t>(strip) * 4);
    std::vector<int> rowOf(static_cast<size_t>(ring));
    std::vector<const float*> planes(live.size());
    std::vector<float> weights(live.size());
    for (size_t i = 0; i < live.size(); ++i) weights[i] = kw[static_cast<size_t>(live[i])];
    for (int si = s0; si < s1; ++si) {
      const int x0 = si * strip, n = std::min(strip, W - x0);
      const int channels = alpha ? 4 : 3;
      std::fill(rowOf.begin(), rowOf.end(), -1);
      for (int y = 0; y < H; ++y) {
        for (size_t i = 0; i < live.size(); ++i) {
          const int r = MirrorIndex(int64_t(y) + live[i] - h, H);
          float* plane = rows.data() + static_cast<size_t>(r % ring) * static_cast<size_t>(n) * 4;
          if (rowOf[static_cast<size_t>(r % ring)] != r) {
            rowOf[static_cast<size_t>(r % ring)] = r;
            const TColor32* from = b.get() + static_cast<size_t>(r) * W + x0;
            for (int ch = 0; ch < channels; ++ch) UnpackChannel(from, 8 * ch, plane + static_cast<size_t>(ch) * n, n);
          }
          planes[i] = plane;
        }
        addRows(planes.data(), weights.data(), static_cast<int>(live.size()), sums.data(), channels * n);
        const float* sb = sums.data();
        pack(sb, sb + n, sb + 2 * n, sb + 3 * n, alpha, dst + static_cast<size_t>(y) * W + x0, n);
      }
    }
  });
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
// cannot show, nor can a fused multiply-add (each product is exact too).
// Blocks of 16 pixels keep their sums in registers over all taps.
QTX_VECTOR_CLONES void AddTapsPaired(const double* w, int taps, const double* plane, double* sums, int n) {
  const int s = taps / 2;
  const double wc = w[s];
  constexpr int kBlock = 16;
  int i0 = 0;
  for (; i0 + kBlock <= n; i0 += kBlock) {
    double acc[kBlock];
    const double* c = plane + s + i0;
    for (int j = 0; j < kBlock; ++j) acc[j] = wc * c[j];
    for (int k = 0; k < s; ++k) {
      const double wk = w[k];
      const double* a = plane + (taps - 1 - k) + i0;
      const double* b = plane + k + i0;
      for (int j = 0; j < kBlock; ++j) acc[j] += wk * (a[j] + b[j]);
    }
    for (int j = 0; j < kBlock; ++j) sums[i0 + j] = acc[j];
  }
  for (int i = i0; i < n; ++i) {
    double acc = wc * plane[s + i];
    for (int k = 0; k < s; ++k) acc += w[k] * (plane[taps - 1 - k + i] + plane[k + i]);
    sums[i] = acc;
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// AddTapsPaired with fused multiply-adds, for processors that have them.
__attribute__((target("avx2,fma"))) void AddTapsPairedFma(const double* w, int taps, const double* plane,
                                                           double* sums, int n) {
  const int s = taps / 2;
  const __m256d wc = _mm256_set1_pd(w[s]);
  int i0 = 0;
  for (; i0 + 16 <= n; i0 += 16) {
    const double* c = plane + s + i0;
    __m256d a0 = _mm256_mul_pd(wc, _mm256_loadu_pd(c)), a1 = _mm256_mul_pd(wc, _mm256_loadu_pd(c + 4));
    __m256d a2 = _mm256_mul_pd(wc, _mm256_loadu_pd(c + 8)), a3 = _mm256_mul_pd(wc, _mm256_loadu_pd(c + 12));
    for (int k = 0; k < s; ++k) {
      const __m256d wk = _mm256_set1_pd(w[k]);
      const double* a = plane + (taps - 1 - k) + i0;
      const double* b = plane + k + i0;
      a0 = _mm256_fmadd_pd(wk, _mm256_add_pd(_mm256_loadu_pd(a), _mm256_loadu_pd(b)), a0);
      a1 = _mm256_fmadd_pd(wk, _mm256_add_pd(_mm256_loadu_pd(a + 4), _mm256_loadu_pd(b + 4)), a1);
      a2 = _mm256_fmadd_pd(wk, _mm256_add_pd(_mm256_loadu_pd(a + 8), _mm256_loadu_pd(b + 8)), a2);
      a3 = _mm256_fmadd_pd(wk, _mm256_add_pd(_mm256_loadu_pd(a + 12), _mm256_loadu_pd(b + 12)), a3);
    }
    _mm256_storeu_pd(sums + i0, a0);
    _mm256_storeu_pd(sums + i0 + 4, a1);
    _mm256_storeu_pd(sums + i0 + 8, a2);
    _mm256_storeu_pd(sums + i0 + 12, a3);
  }
  if (i0 < n) AddTapsPaired(w, taps, plane + i0, sums + i0, n - i0);
}

// AddTapsPairedFma eight pixels to a register, where the processor has AVX-512.
__attribute__((target("avx512f"))) void AddTapsPairedAvx512(const double* w, int taps, const double* plane,
                                                            double* sums, int n) {
  const int s = taps / 2;
  const __m512d wc = _mm512_set1_pd(w[s]);
  int i0 = 0;
  for (; i0 + 32 <= n; i0 += 32) {
    const double* c = plane + s + i0;
    __m512d a0 = _mm512_mul_pd(wc, _mm512_loadu_pd(c)), a1 = _mm512_mul_pd(wc, _mm512_loadu_pd(c + 8));
    __m512d a2 = _mm512_mul_pd(wc, _mm512_loadu_pd(c + 16)), a3 = _mm512_mul_pd(wc, _mm512_loadu_pd(c + 24));
    for (int k = 0; k < s; ++k) {
      const __m512d wk = _mm512_set1_pd(w[k]);
      const double* a = plane + (taps - 1 - k) + i0;
      const double* b = plane + k + i0;
      a0 = _mm512_fmadd_pd(wk, _mm512_add_pd(_mm512_loadu_pd(a), _mm512_loadu_pd(b)), a0);
      a1 = _mm512_fmadd_pd(wk, _mm512_add_pd(_mm512_loadu_pd(a + 8), _mm512_loadu_pd(b + 8)), a1);
      a2 = _mm512_fmadd_pd(wk, _mm512_add_pd(_mm512_loadu_pd(a + 16), _mm512_loadu_pd(b + 16)), a2);
      a3 = _mm512_fmadd_pd(wk, _mm512_add_pd(_mm512_loadu_pd(a + 24), _mm512_loadu_pd(b + 24)), a3);
    }
    _mm512_storeu_pd(sums + i0, a0);
    _mm512_storeu_pd(sums + i0 + 8, a1);
    _mm512_storeu_pd(sums + i0 + 16, a2);
    _mm512_storeu_pd(sums + i0 + 24, a3);
  }
  if (i0 < n) AddTapsPairedFma(w, taps, plane + i0, sums + i0, n - i0);
}

using TAddTaps = void (*)(const double*, int, const double*, double*, int);
TAddTaps PairedAdder() {
  return UseAvx512() ? AddTapsPairedAvx512 : UseAvx2() ? AddTapsPairedFma : AddTapsPaired;
}
#else
using TAddTaps = void (*)(const double*, int, const double*, double*, int);
TAddTaps PairedAdder() { return AddTapsPaired; }
#endif

// Four channel planes of sums packed into pixels, each channel truncated
// into 0..255 (TruncToRange(0, 255, x), written without branches).
QTX_VECTOR_CLONES void PackTruncated(const double* sr, const double* sg, const double* sb, const double* sa,
                                     TColor32* out, int n) {
  auto byte = [](double x) {
    double c = x >= 0.0 ? x : 0.0;  // a NaN compares false: 0
    c = c < 255.0 ? c : 255.0;
    return static_cast<TColor32>(static_cast<int32_t>(c));
  };
  if (!sa) {
    for (int i = 0; i < n; ++i) out[i] = 0xFF000000u | (byte(sr[i]) << 16) | (byte(sg[i]) << 8) | byte(sb[i]);
    return;
  }
  for (int i = 0; i < n; ++i) out[i] = (byte(sa[i]) << 24) | (byte(sr[i]) << 16) | (byte(sg[i]) << 8) | byte(sb[i]);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// One channel of 8 sums as PackTruncated takes it: a NaN or a negative sum
// gives 0 (max returns its second operand for a NaN), held to 255, then
// truncated. (The zero-masking forms: the plain ones leave this compiler
// warning about their undefined pass-through operand.)
__attribute__((target("avx512f"))) inline __m256i TruncatedBytes8(const double* v) {
  const __m512d c = _mm512_maskz_max_pd(0xFF, _mm512_loadu_pd(v), _mm512_setzero_pd());
  return _mm512_maskz_cvttpd_epi32(0xFF, _mm512_maskz_min_pd(0xFF, c, _mm512_set1_pd(255.0)));
}

// PackTruncated eight pixels at a time, where the processor has AVX-512.
__attribute__((target("avx512f"))) void PackTruncatedAvx512(const double* sr, const double* sg, const double* sb,
                                                            const double* sa, TColor32* out, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i a = sa ? _mm256_slli_epi32(TruncatedBytes8(sa + i), 24) : _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i rg = _mm256_or_si256(_mm256_slli_epi32(TruncatedBytes8(sr + i), 16),
                                       _mm256_slli_epi32(TruncatedBytes8(sg + i), 8));
    const __m256i c = _mm256_or_si256(_mm256_or_si256(a, rg), TruncatedBytes8(sb + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), c);
  }
  if (i < n) PackTruncated(sr + i, sg + i, sb + i, sa ? sa + i : nullptr, out + i, n - i);
}

using TPackTruncated = void (*)(const double*, const double*, const double*, const double*, TColor32*, int);
TPackTruncated TruncatingPacker() {
  return UseAvx512() ? PackTruncatedAvx512 : PackTruncated;
}
#else
using TPackTruncated = void (*)(const double*, const double*, const double*, const double*, TColor32*, int);
TPackTruncated TruncatingPacker() { return PackTruncated; }
#endif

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
  // `opaque`: every pixel of the lines has alpha 255, which the blur keeps
  // (the weights sum to at least 1), so the alpha plane is left out.
  TLineBlur(const TBlurKernel& k, bool inPlace, bool opaque = false) : FK(k), FInPlace(inPlace), FOpaque(opaque) {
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
    const int channels = FOpaque ? 3 : 4;
    FPad.resize(static_cast<size_t>(len) * 4);
    FSums.resize(static_cast<size_t>(n) * 4);
    double* planes[4];
    for (int ch = 0; ch < 4; ++ch) planes[ch] = FPad.data() + static_cast<size_t>(ch) * len;
    auto put = [&](int m, TColor32 c) {
      planes[0][m] = (c >> 16) & 0xFF;
      planes[1][m] = (c >> 8) & 0xFF;
      planes[2][m] = c & 0xFF;
      planes[3][m] = c >> 24;
    };
    for (int m = 0; m < s; ++m) put(m, line[0]);
    for (int m = s; m < s + n; ++m) put(m, line[m - s]);
    for (int m = s + n; m < len; ++m) put(m, line[n - 1]);
    const TAddTaps add = FPaired ? PairedAdder() : nullptr;
    for (int ch = 0; ch < channels; ++ch) {
      double* sums = FSums.data() + static_cast<size_t>(ch) * n;
      if (add) {
        add(FW.data(), taps, planes[ch], sums, n);
      } else {
        std::fill(sums, sums + n, 0.0);
        AddTaps(FW.data(), taps, planes[ch], sums, n);
      }
    }
    const double* sr = FSums.data();
    TruncatingPacker()(sr, sr + n, sr + 2 * n, FOpaque ? nullptr : sr + 3 * n, line, n);
  }

  const TBlurKernel& FK;
  bool FInPlace;
  bool FOpaque;
  bool FPaired = false;
  std::vector<double> FW, FPad, FSums;
};

// Whether every pixel has alpha 255.
bool AllOpaque(const TBitmap32& bmp) {
  const int h = bmp.Height(), w = bmp.Width();
  std::atomic<bool> opaque{true};
  ParallelFor(h, std::max(1, 65536 / std::max(w, 1)), [&](int y0, int y1) {
    for (int y = y0; y < y1 && opaque.load(std::memory_order_relaxed); ++y) {
      const TColor32* p = bmp.ScanLine(y);
      if (!OpaqueRun(p, w)) opaque = false;
    }
  });
  return opaque;
}

// The lines of one pass, in groups of `group` (0: all at once); before each
// group the calling thread runs `beforeGroup`. Lines are independent, so a
// group may be split over several threads.
template <typename BeforeGroup>
void BlurLines(TBitmap32& lines, const TBlurKernel& k, bool inPlace, bool opaque, int group,
               BeforeGroup beforeGroup) {
  const int n = lines.Height();
  // A group holds at least 16 lines for every thread.
  const int step = group > 0 ? std::max(group, 16 * static_cast<int>(ParallelThreads())) : std::max(n, 1);
  for (int first = 0; first < n; first += step) {
    beforeGroup();
    ParallelFor(std::min(step, n - first), 16, [&](int a, int b) {
      TLineBlur blur(k, inPlace, opaque);
      for (int y = first + a; y < first + b; ++y) blur.Run(lines.ScanLine(y), lines.Width());
    });
  }
}

// Columns in strips of kStrip: each strip is copied into kStrip lines,
// blurred as lines and copied back, so no transposed copy of the whole
// bitmap is needed and the reads and writes of a row of a strip fill whole
// cache lines. Before each group of `group` columns (or more) the calling
// thread runs `beforeGroup`; the strips of a group may be split over
// several threads.
template <typename BeforeGroup>
void BlurColumns(TBitmap32& bmp, const TBlurKernel& k, bool inPlace, bool opaque, int group,
                 BeforeGroup beforeGroup) {
  constexpr int kStrip = 16;
  const int w = bmp.Width(), h = bmp.Height();
  const int strips = (w + kStrip - 1) / kStrip;
  // A group holds at least four strips for every thread.
  const int step = group > 0 ? std::max((group + kStrip - 1) / kStrip, 4 * static_cast<int>(ParallelThreads()))
                             : std::max(strips, 1);
  for (int first = 0; first < strips; first += step) {
    beforeGroup();
    ParallelFor(std::min(step, strips - first), 1, [&](int a, int b) {
      TLineBlur blur(k, inPlace, opaque);
      std::vector<TColor32> lines(static_cast<size_t>(kStrip) * static_cast<size_t>(h));
      for (int strip = first + a; strip < first + b; ++strip) {
        const int x0 = strip * kStrip, n = std::min(kStrip, w - x0);
        for (int y = 0; y < h; ++y) {
          const TColor32* row = bmp.ScanLine(y) + x0;
          for (int c = 0; c < n; ++c) lines[static_cast<size_t>(c) * h + static_cast<size_t>(y)] = row[c];
        }
        for (int c = 0; c < n; ++c) blur.Run(lines.data() + static_cast<size_t>(c) * h, h);
        for (int y = 0; y < h; ++y) {
          TColor32* row = bmp.ScanLine(y) + x0;
          for (int c = 0; c < n; ++c) row[c] = lines[static_cast<size_t>(c) * h + static_cast<size_t>(y)];
        }
      }
    });
  }
}

// Rows, then columns.
template <typename BeforeGroup>
void BlurRowsThenColumns(TBitmap32& bmp, const TBlurKernel& k, bool inPlace, int group, BeforeGroup beforeGroup) {
  // In place, alpha is blurred as before whatever it holds.
  const bool opaque = !inPlace && AllOpaque(bmp);
  BlurLines(bmp, k, inPlace, opaque, group, beforeGroup);
  BlurColumns(bmp, k, inPlace, opaque, group, beforeGroup);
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
