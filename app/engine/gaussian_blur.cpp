#include "engine/gaussian_blur.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <functional>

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

// ------------------------------------------------ the filter's loops, plain

// The working rows of the filter hold each channel as a plane of floats, the
// pixel values of a line (with the mirrored reach on both ends) or the
// rounded sums of the row pass. Every sum is the products w[k] x value,
// each rounded to float, added in tap order, starting from the first
// product (adding it to 0 would give the same float): the forms below for
// wider registers do the same operations in the same order, so that they
// give the same pixels.

// The channels (the bytes at 0, 8, 16 and 24 bits) of n pixels into the
// first `channels` planes; returns the pixels ANDed together.
QTX_VECTOR_CLONES TColor32 UnpackPlanes(const TColor32* p, int n, int channels, float* const* planes) {
  TColor32 all = 0xFFFFFFFFu;
  for (int j = 0; j < n; ++j) all &= p[j];
  for (int ch = 0; ch < channels; ++ch) {
    float* out = planes[ch];
    const int shift = 8 * ch;
    for (int j = 0; j < n; ++j) out[j] = static_cast<float>((p[j] >> shift) & 0xFF);
  }
  return all;
}

// The alpha bytes of n pixels as floats.
QTX_VECTOR_CLONES void UnpackAlpha(const TColor32* p, int n, float* out) {
  for (int j = 0; j < n; ++j) out[j] = static_cast<float>(p[j] >> 24);
}

// out[j] = the row sum of w[0 .. taps) over line[j ..], rounded to a byte
// value (kept as a float), for n pixels. Blocks of 32 pixels keep their
// sums over all taps while the pixels go through the vector registers
// together.
QTX_VECTOR_CLONES void RowSumsRounded(const float* w, int taps, const float* line, float* out, int n) {
  constexpr int kBlock = 32;
  int j0 = 0;
  for (; j0 + kBlock <= n; j0 += kBlock) {
    float acc[kBlock];
    for (int j = 0; j < kBlock; ++j) acc[j] = w[0] * line[j0 + j];
    for (int k = 1; k < taps; ++k) {
      const float wk = w[k];
      const float* t = line + j0 + k;
      for (int j = 0; j < kBlock; ++j) acc[j] += wk * t[j];
    }
    for (int j = 0; j < kBlock; ++j) out[j0 + j] = static_cast<float>(RoundToByte(acc[j]));
  }
  for (int j = j0; j < n; ++j) {
    float acc = w[0] * line[j];
    for (int k = 1; k < taps; ++k) acc += w[k] * line[j + k];
    out[j] = static_cast<float>(RoundToByte(acc));
  }
}

// The column sums of `Rows` output rows (one or four, one row apart)
// from rows of planes: output r sums w[i] x rows[r + i][...] over i in [0,
// taps), the channel planes of a row `stride` floats apart; the sums are
// rounded and packed into n pixels of out[r] (alpha 255 when only three
// channels are summed). The outputs share the rows they reach, each read
// once for all of them. Rows > 1 needs taps >= Rows.
template <int Rows>
inline void ColumnSums(const float* const* rows, const float* w, int taps, int channels, size_t stride,
                       TColor32* const* out, int n) {
  constexpr int kBlock = 16;
  for (int j0 = 0; j0 < n; j0 += kBlock) {
    float acc[Rows][4][kBlock];
    for (int k = 0; k < taps + Rows - 1; ++k)
      for (int ch = 0; ch < channels; ++ch) {
        const float* x = rows[k] + ch * stride + j0;
        for (int r = 0; r < Rows; ++r) {
          const int i = k - r;
          if (i < 0 || i >= taps) continue;
          float* a = acc[r][ch];
          const float wi = w[i];
          if (i == 0)
            for (int j = 0; j < kBlock; ++j) a[j] = wi * x[j];
          else
            for (int j = 0; j < kBlock; ++j) a[j] += wi * x[j];
        }
      }
    const int m = std::min(kBlock, n - j0);
    for (int r = 0; r < Rows; ++r) {
      TColor32* o = out[r] + j0;
      for (int j = 0; j < m; ++j) {
        const TColor32 a = channels == 4 ? static_cast<TColor32>(RoundToByte(acc[r][3][j])) << 24 : 0xFF000000u;
        o[j] = a | (static_cast<TColor32>(RoundToByte(acc[r][2][j])) << 16) |
               (static_cast<TColor32>(RoundToByte(acc[r][1][j])) << 8) |
               static_cast<TColor32>(RoundToByte(acc[r][0][j]));
      }
    }
  }
}

QTX_VECTOR_CLONES void ColumnSums1(const float* const* rows, const float* w, int taps, int channels, size_t stride,
                                   TColor32* const* out, int n) {
  ColumnSums<1>(rows, w, taps, channels, stride, out, n);
}

QTX_VECTOR_CLONES void ColumnSums4(const float* const* rows, const float* w, int taps, int channels, size_t stride,
                                   TColor32* const* out, int n) {
  ColumnSums<4>(rows, w, taps, channels, stride, out, n);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// ------------------------------------------------ AVX2 and AVX-512 forms

// RoundToByte of 8 or 16 sums, as floats: clamped below at 0 (a NaN too:
// max gives its second operand), rounded halves to even by the
// instruction's own mode (not the current one), held to 255.
__attribute__((target("avx2"))) inline __m256 RoundedBytes(__m256 v) {
  const __m256 c = _mm256_max_ps(v, _mm256_setzero_ps());
  return _mm256_min_ps(_mm256_round_ps(c, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC), _mm256_set1_ps(255.0f));
}

// (The zero-masking forms of AVX-512: the plain ones leave this compiler
// warning about their undefined pass-through operand.)
constexpr __mmask16 kAll16 = 0xFFFF;

__attribute__((target("avx512f"))) inline __m512 RoundedBytes(__m512 v) {
  const __m512 c = _mm512_maskz_max_ps(kAll16, v, _mm512_setzero_ps());
  return _mm512_maskz_min_ps(kAll16, _mm512_maskz_roundscale_ps(kAll16, c, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
                             _mm512_set1_ps(255.0f));
}

__attribute__((target("avx2"))) void RowSumsRoundedAvx2(const float* w, int taps, const float* line, float* out,
                                                        int n) {
  int j0 = 0;
  for (; j0 + 32 <= n; j0 += 32) {
    const float* t = line + j0;
    const __m256 w0 = _mm256_set1_ps(w[0]);
    __m256 a0 = _mm256_mul_ps(w0, _mm256_loadu_ps(t)), a1 = _mm256_mul_ps(w0, _mm256_loadu_ps(t + 8));
    __m256 a2 = _mm256_mul_ps(w0, _mm256_loadu_ps(t + 16)), a3 = _mm256_mul_ps(w0, _mm256_loadu_ps(t + 24));
    for (int k = 1; k < taps; ++k) {
      const __m256 wk = _mm256_set1_ps(w[k]);
      ++t;
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(wk, _mm256_loadu_ps(t)));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(wk, _mm256_loadu_ps(t + 8)));
      a2 = _mm256_add_ps(a2, _mm256_mul_ps(wk, _mm256_loadu_ps(t + 16)));
      a3 = _mm256_add_ps(a3, _mm256_mul_ps(wk, _mm256_loadu_ps(t + 24)));
    }
    _mm256_storeu_ps(out + j0, RoundedBytes(a0));
    _mm256_storeu_ps(out + j0 + 8, RoundedBytes(a1));
    _mm256_storeu_ps(out + j0 + 16, RoundedBytes(a2));
    _mm256_storeu_ps(out + j0 + 24, RoundedBytes(a3));
  }
  if (j0 < n) RowSumsRounded(w, taps, line + j0, out + j0, n - j0);
}

__attribute__((target("avx512f"))) void RowSumsRoundedAvx512(const float* w, int taps, const float* line,
                                                             float* out, int n) {
  int j0 = 0;
  for (; j0 + 64 <= n; j0 += 64) {
    const float* t = line + j0;
    const __m512 w0 = _mm512_set1_ps(w[0]);
    __m512 a0 = _mm512_mul_ps(w0, _mm512_loadu_ps(t)), a1 = _mm512_mul_ps(w0, _mm512_loadu_ps(t + 16));
    __m512 a2 = _mm512_mul_ps(w0, _mm512_loadu_ps(t + 32)), a3 = _mm512_mul_ps(w0, _mm512_loadu_ps(t + 48));
    for (int k = 1; k < taps; ++k) {
      const __m512 wk = _mm512_set1_ps(w[k]);
      ++t;
      a0 = _mm512_add_ps(a0, _mm512_mul_ps(wk, _mm512_loadu_ps(t)));
      a1 = _mm512_add_ps(a1, _mm512_mul_ps(wk, _mm512_loadu_ps(t + 16)));
      a2 = _mm512_add_ps(a2, _mm512_mul_ps(wk, _mm512_loadu_ps(t + 32)));
      a3 = _mm512_add_ps(a3, _mm512_mul_ps(wk, _mm512_loadu_ps(t + 48)));
    }
    _mm512_storeu_ps(out + j0, RoundedBytes(a0));
    _mm512_storeu_ps(out + j0 + 16, RoundedBytes(a1));
    _mm512_storeu_ps(out + j0 + 32, RoundedBytes(a2));
    _mm512_storeu_ps(out + j0 + 48, RoundedBytes(a3));
  }
  for (; j0 + 16 <= n; j0 += 16) {
    const float* t = line + j0;
    __m512 a = _mm512_mul_ps(_mm512_set1_ps(w[0]), _mm512_loadu_ps(t));
    for (int k = 1; k < taps; ++k) a = _mm512_add_ps(a, _mm512_mul_ps(_mm512_set1_ps(w[k]), _mm512_loadu_ps(t + k)));
    _mm512_storeu_ps(out + j0, RoundedBytes(a));
  }
  if (j0 < n) RowSumsRounded(w, taps, line + j0, out + j0, n - j0);
}

__attribute__((target("avx512f"))) TColor32 UnpackPlanesAvx512(const TColor32* p, int n, int channels,
                                                                float* const* planes) {
  const __m512i mask = _mm512_set1_epi32(0xFF);
  __m512i all = _mm512_set1_epi32(-1);
  int j = 0;
  for (; j + 16 <= n; j += 16) {
    const __m512i v = _mm512_loadu_si512(p + j);
    all = _mm512_and_si512(all, v);
    _mm512_storeu_ps(planes[0] + j, _mm512_maskz_cvtepi32_ps(kAll16, _mm512_and_si512(v, mask)));
    _mm512_storeu_ps(planes[1] + j,
                     _mm512_maskz_cvtepi32_ps(kAll16, _mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, v, 8), mask)));
    _mm512_storeu_ps(planes[2] + j,
                     _mm512_maskz_cvtepi32_ps(kAll16, _mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, v, 16), mask)));
    if (channels == 4) _mm512_storeu_ps(planes[3] + j, _mm512_maskz_cvtepi32_ps(kAll16, _mm512_maskz_srli_epi32(kAll16, v, 24)));
  }
  alignas(64) TColor32 lanes[16];
  _mm512_store_si512(lanes, all);
  TColor32 rest = 0xFFFFFFFFu;
  for (const TColor32 lane : lanes) rest &= lane;
  if (j < n) {
    float* const tail[4] = {planes[0] + j, planes[1] + j, planes[2] + j, channels == 4 ? planes[3] + j : nullptr};
    rest &= UnpackPlanes(p + j, n - j, channels, tail);
  }
  return rest;
}

// Packs the rounded sums of one block: alpha 255 when three channels.
template <int C>
__attribute__((target("avx2"))) inline __m256i PackBlock(const __m256* acc) {
  __m256i c = C == 4 ? _mm256_slli_epi32(_mm256_cvttps_epi32(RoundedBytes(acc[3])), 24)
                     : _mm256_set1_epi32(int32_t(0xFF000000u));
  c = _mm256_or_si256(c, _mm256_slli_epi32(_mm256_cvttps_epi32(RoundedBytes(acc[2])), 16));
  c = _mm256_or_si256(c, _mm256_slli_epi32(_mm256_cvttps_epi32(RoundedBytes(acc[1])), 8));
  return _mm256_or_si256(c, _mm256_cvttps_epi32(RoundedBytes(acc[0])));
}

__attribute__((target("avx512f"))) inline __m512i RoundedInts(__m512 v) {
  return _mm512_maskz_cvttps_epi32(kAll16, RoundedBytes(v));
}

template <int C>
__attribute__((target("avx512f"))) inline __m512i PackBlock(const __m512* acc) {
  __m512i c = C == 4 ? _mm512_maskz_slli_epi32(kAll16, RoundedInts(acc[3]), 24) : _mm512_set1_epi32(int32_t(0xFF000000u));
  c = _mm512_or_si512(c, _mm512_maskz_slli_epi32(kAll16, RoundedInts(acc[2]), 16));
  c = _mm512_or_si512(c, _mm512_maskz_slli_epi32(kAll16, RoundedInts(acc[1]), 8));
  return _mm512_or_si512(c, RoundedInts(acc[0]));
}

// ColumnSums eight pixels to a register: C channels, Rows outputs. The
// first Rows rows start the outputs (output r with row r), the rows every
// output reaches follow, then the last outputs' own rows. Weight i is read
// from w[16 i .. 16 i + 16), sixteen copies of it (no shuffle to spread
// it over a register).
template <int Rows, int C>
__attribute__((target("avx2"))) void ColumnSumsAvx2T(const float* const* rows, const float* w, int taps,
                                                     size_t stride, TColor32* const* out, int n) {
  for (int j0 = 0; j0 < n; j0 += 8) {
    __m256 a[Rows][C], x[C];
#pragma GCC unroll 4
    for (int k = 0; k < Rows; ++k) {
      for (int ch = 0; ch < C; ++ch) x[ch] = _mm256_loadu_ps(rows[k] + ch * stride + j0);
#pragma GCC unroll 4
      for (int r = 0; r <= k; ++r) {
        const __m256 wi = _mm256_load_ps(w + 16 * (k - r));
        for (int ch = 0; ch < C; ++ch)
          a[r][ch] = r == k ? _mm256_mul_ps(wi, x[ch]) : _mm256_add_ps(a[r][ch], _mm256_mul_ps(wi, x[ch]));
      }
    }
    for (int k = Rows; k < taps; ++k) {
      for (int ch = 0; ch < C; ++ch) x[ch] = _mm256_loadu_ps(rows[k] + ch * stride + j0);
#pragma GCC unroll 4
      for (int r = 0; r < Rows; ++r) {
        const __m256 wi = _mm256_load_ps(w + 16 * (k - r));
        for (int ch = 0; ch < C; ++ch) a[r][ch] = _mm256_add_ps(a[r][ch], _mm256_mul_ps(wi, x[ch]));
      }
    }
#pragma GCC unroll 4
    for (int e = 0; e < Rows - 1; ++e) {
      for (int ch = 0; ch < C; ++ch) x[ch] = _mm256_loadu_ps(rows[taps + e] + ch * stride + j0);
#pragma GCC unroll 4
      for (int r = e + 1; r < Rows; ++r) {
        const __m256 wi = _mm256_load_ps(w + 16 * (taps + e - r));
        for (int ch = 0; ch < C; ++ch) a[r][ch] = _mm256_add_ps(a[r][ch], _mm256_mul_ps(wi, x[ch]));
      }
    }
    const int m = std::min(8, n - j0);
    const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(m), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int r = 0; r < Rows; ++r)
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out[r] + j0), keep, PackBlock<C>(a[r]));
  }
}

// ColumnSumsAvx2T sixteen pixels to a register, where the processor has
// AVX-512.
template <int Rows, int C>
__attribute__((target("avx512f"))) void ColumnSumsAvx512T(const float* const* rows, const float* w, int taps,
                                                          size_t stride, TColor32* const* out, int n) {
  for (int j0 = 0; j0 < n; j0 += 16) {
    __m512 a[Rows][C], x[C];
#pragma GCC unroll 4
    for (int k = 0; k < Rows; ++k) {
      for (int ch = 0; ch < C; ++ch) x[ch] = _mm512_loadu_ps(rows[k] + ch * stride + j0);
#pragma GCC unroll 4
      for (int r = 0; r <= k; ++r) {
        const __m512 wi = _mm512_load_ps(w + 16 * (k - r));
        for (int ch = 0; ch < C; ++ch)
          a[r][ch] = r == k ? _mm512_mul_ps(wi, x[ch]) : _mm512_add_ps(a[r][ch], _mm512_mul_ps(wi, x[ch]));
      }
    }
    for (int k = Rows; k < taps; ++k) {
      for (int ch = 0; ch < C; ++ch) x[ch] = _mm512_loadu_ps(rows[k] + ch * stride + j0);
#pragma GCC unroll 4
      for (int r = 0; r < Rows; ++r) {
        const __m512 wi = _mm512_load_ps(w + 16 * (k - r));
        for (int ch = 0; ch < C; ++ch) a[r][ch] = _mm512_add_ps(a[r][ch], _mm512_mul_ps(wi, x[ch]));
      }
    }
#pragma GCC unroll 4
    for (int e = 0; e < Rows - 1; ++e) {
      for (int ch = 0; ch < C; ++ch) x[ch] = _mm512_loadu_ps(rows[taps + e] + ch * stride + j0);
#pragma GCC unroll 4
      for (int r = e + 1; r < Rows; ++r) {
        const __m512 wi = _mm512_load_ps(w + 16 * (taps + e - r));
        for (int ch = 0; ch < C; ++ch) a[r][ch] = _mm512_add_ps(a[r][ch], _mm512_mul_ps(wi, x[ch]));
      }
    }
    const __mmask16 keep = static_cast<__mmask16>(n - j0 >= 16 ? 0xFFFF : (1u << (n - j0)) - 1);
    for (int r = 0; r < Rows; ++r) _mm512_mask_storeu_epi32(out[r] + j0, keep, PackBlock<C>(a[r]));
  }
}
#endif

// The loops of the level in force.
struct TFilterLoops {
  using TColumns = void (*)(const float* const*, const float*, int, size_t, TColor32* const*, int);
  TColor32 (*Unpack)(const TColor32*, int, int, float* const*) = UnpackPlanes;
  void (*RowSums)(const float*, int, const float*, float*, int) = RowSumsRounded;
  TColumns Columns[2][2] = {};  // [one or four rows][three or four channels]
  bool Wide = false;            // Columns are set

  // `wide`: sixteen copies of each weight, for the vector forms.
  void ColumnSums(int rows, const float* const* from, const float* w, const float* wide, int taps, int channels,
                  size_t stride, TColor32* const* out, int n) const {
    if (Wide) return Columns[rows == 4][channels - 3](from, wide, taps, stride, out, n);
    (rows == 4 ? ColumnSums4 : ColumnSums1)(from, w, taps, channels, stride, out, n);
  }
};

TFilterLoops FilterLoops() {
  TFilterLoops l;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  if (UseAvx512()) {
    l.Unpack = UnpackPlanesAvx512;
    l.RowSums = RowSumsRoundedAvx512;
    l.Columns[0][0] = ColumnSumsAvx512T<1, 3>;
    l.Columns[0][1] = ColumnSumsAvx512T<1, 4>;
    l.Columns[1][0] = ColumnSumsAvx512T<4, 3>;
    l.Columns[1][1] = ColumnSumsAvx512T<4, 4>;
    l.Wide = true;
  } else if (UseAvx2()) {
    l.RowSums = RowSumsRoundedAvx2;
    l.Columns[0][0] = ColumnSumsAvx2T<1, 3>;
    l.Columns[0][1] = ColumnSumsAvx2T<1, 4>;
    l.Columns[1][0] = ColumnSumsAvx2T<4, 3>;
    l.Columns[1][1] = ColumnSumsAvx2T<4, 4>;
    l.Wide = true;
  }
#endif
  return l;
}

// ------------------------------------------------ one band of rows

// The filter over a band of output rows, top to bottom, in one pass: each
// source row the columns reach is blurred along the row once, into a ring
// of such rows (kept apart by their index modulo the ring's size, as the
// rows one output reaches are never further apart than that), and each
// output row is then summed down the ring's rows. Four output rows are
// summed together where none reaches over an edge. The band keeps its place
// and its ring between calls of Advance: run in pieces, it sums the same
// rows in the same groups as run at once.
class TFilterBand {
 public:
  struct TSetup {
    const TColor32* Source;  // rows of the source
    TColor32* Dest;
    int W, H;
    const float* Weights;  // the taps with a weight, first to last
    const float* WideWeights;  // each of them sixteen times
    int Taps;
    int First;  // offset of the first tap from the pixel (<= 0)
    int Reach;  // the furthest tap from the pixel
    bool Alpha;  // alpha is blurred (else 255)
    bool OpaqueStaysOpaque;  // the kernel keeps 255 at 255
    TFilterLoops Loops;
  };

  // Output rows [y0, y1). `outside`: where the band reads a row it does
  // not own (null: the source's own row).
  TFilterBand(const TSetup& s, int y0, int y1, std::function<const TColor32*(int)> outside)
      : S(s),
        FOutside(std::move(outside)),
        FY1(y1),
        FNext(y0),
        FStride((static_cast<size_t>(s.W) + 15) / 16 * 16),
        FLineStride(FStride + 2 * static_cast<size_t>(s.Reach) + 16),
        FRing(std::min(2 * s.Reach + 4, s.H)),
        FChannels(s.Alpha ? 4 : 3),
        FRows(static_cast<size_t>(FRing) * FChannels * FStride, true),
        FLine(static_cast<size_t>(FChannels) * FLineStride),
        FRowOf(static_cast<size_t>(FRing), -1),
        FHasAlpha(static_cast<size_t>(FRing), 0),
        FAlphaSet(static_cast<size_t>(FRing), 0) {
    for (int m = 0; m < s.Reach; ++m) {
      FLeft.push_back(MirrorIndex(int64_t(m) - s.Reach, s.W));
      FRight.push_back(MirrorIndex(int64_t(s.W) + m, s.W));
    }
  }

  bool Done() const { return FNext >= FY1; }

  // Goes on from where the band stands for about `rows` rows of work: a
  // row blurred along the row into the ring and an output row summed down
  // the ring count one each (a group of four output rows that it begins is
  // summed whole). The rows a group reaches are blurred along the row
  // before it is summed, some in one call and the rest in the next when
  // the work runs out between them: they lie in different slots of the
  // ring, so that none pushes out another.
  void Advance(int64_t rows) {
    const int first = S.First, last = S.First + S.Taps - 1, y1 = FY1;
    std::vector<const float*> from(static_cast<size_t>(S.Taps) + 3);
    std::vector<int> slots(static_cast<size_t>(S.Taps) + 3);
    int& y = FNext;
    while (y < y1 && rows > 0) {
      // Four rows together where their taps stay inside the picture.
      const int count = (y + 3 < y1 && y + first >= 0 && y + 3 + last < S.H && S.Taps >= 4) ? 4 : 1;
      const int reached = S.Taps + count - 1;
      bool alpha = false;
      for (int i = 0; i < reached; ++i) {
        const int r = MirrorIndex(int64_t(y) + first + i, S.H);
        if (FRowOf[static_cast<size_t>(r % FRing)] != r && rows-- <= 0) return;
        const int slot = Slot(r);
        slots[static_cast<size_t>(i)] = slot;
        alpha = alpha || FHasAlpha[static_cast<size_t>(slot)];
      }
      for (int i = 0; i < reached; ++i) {
        const int slot = slots[static_cast<size_t>(i)];
        if (alpha && !FAlphaSet[static_cast<size_t>(slot)]) {
          float* a = Plane(slot, 3);
          std::fill(a, a + FStride, 255.0f);
          FAlphaSet[static_cast<size_t>(slot)] = 1;
        }
        from[static_cast<size_t>(i)] = Plane(slot, 0);
      }
      TColor32* out[4];
      for (int r = 0; r < count; ++r) out[r] = S.Dest + static_cast<size_t>(y + r) * S.W;
      S.Loops.ColumnSums(count, from.data(), S.Weights, S.WideWeights, S.Taps, alpha ? 4 : 3, FStride, out, S.W);
      y += count;
      rows -= count;
    }
  }

 private:
  float* Plane(int slot, int ch) {
    return reinterpret_cast<float*>(FRows.data()) +
           (static_cast<size_t>(slot) * FChannels + static_cast<size_t>(ch)) * FStride;
  }

  // The ring's slot holding source row r blurred along the row, blurred now
  // if it is not there yet.
  int Slot(int r) {
    const int slot = r % FRing;
    if (FRowOf[static_cast<size_t>(slot)] == r) return slot;
    FRowOf[static_cast<size_t>(slot)] = r;
    const TColor32* row = FOutside ? FOutside(r) : nullptr;
    if (!row) row = S.Source + static_cast<size_t>(r) * S.W;
    // The row's channels with the mirrored reach on both ends.
    float* planes[4];
    for (int ch = 0; ch < FChannels; ++ch) planes[ch] = FLine.data() + static_cast<size_t>(ch) * FLineStride;
    float* at[4];
    for (int ch = 0; ch < FChannels; ++ch) at[ch] = planes[ch] + S.Reach;
    const TColor32 all = S.Loops.Unpack(row, S.W, 3, at);
    // An opaque row's alpha sums are all 255 when the kernel keeps 255:
    // its alpha plane is left out, and set to 255 only if an output row
    // that is not wholly opaque reaches it.
    const bool alpha = S.Alpha && !(S.OpaqueStaysOpaque && all >= 0xFF000000u);
    const int channels = alpha ? 4 : 3;
    if (alpha) UnpackAlpha(row, S.W, at[3]);
    for (int ch = 0; ch < channels; ++ch) {
      const int shift = 8 * ch;
      float* t = planes[ch];
      for (int m = 0; m < S.Reach; ++m) {
        t[m] = static_cast<float>((row[FLeft[static_cast<size_t>(m)]] >> shift) & 0xFF);
        t[S.Reach + S.W + m] = static_cast<float>((row[FRight[static_cast<size_t>(m)]] >> shift) & 0xFF);
      }
    }
    // The next row down is most often the next one blurred: its pixels are
    // fetched from memory while this one's sums are made.
    if (r + 1 < S.H) {
      const TColor32* next = S.Source + static_cast<size_t>(r + 1) * S.W;
      for (int x = 0; x < S.W; x += 16) __builtin_prefetch(next + x, 0, 3);
    }
    for (int ch = 0; ch < channels; ++ch)
      S.Loops.RowSums(S.Weights, S.Taps, planes[ch] + S.Reach + S.First, Plane(slot, ch), static_cast<int>(FStride));
    FHasAlpha[static_cast<size_t>(slot)] = alpha;
    FAlphaSet[static_cast<size_t>(slot)] = alpha;
    return slot;
  }

  const TSetup& S;
  std::function<const TColor32*(int)> FOutside;
  int FY1;    // the band's end
  int FNext;  // the next output row
  size_t FStride;      // floats from one channel plane of a ring row to the next
  size_t FLineStride;  // the same in the unpacked source row
  int FRing;
  int FChannels;
  // The ring's rows, floats in pixel memory whose pages come as the rows
  // are first written (the ring of a long kernel spans many megabytes,
  // filled a few rows at a time).
  TPixelBuffer FRows;
  static_assert(sizeof(float) == sizeof(TColor32));
  TLineFloats FLine;
  std::vector<int> FRowOf;
  std::vector<char> FHasAlpha, FAlphaSet;
  std::vector<int> FLeft, FRight;  // the mirrored pixels of the two reaches
};

}  // namespace

bool TgmGaussianFilter::Execute(const TBitmap32* ASourceBmp, TBitmap32* ADestBmp) const {
  if (!ASourceBmp || !ADestBmp || ASourceBmp->Empty()) return false;
  const int W = ASourceBmp->Width(), H = ASourceBmp->Height();
  ADestBmp->SetSize(W, H);  // nothing changes when it is the source
  const TColor32* src = ASourceBmp->Bits();
  TColor32* dst = ADestBmp->Bits();

  // The taps with a weight: the kernel cut at the radius has zeros only at
  // its ends.
  const std::vector<float>& kw = FKernel.Data();
  const int h = FKernel.Width() / 2;
  int firstTap = 0, lastTap = static_cast<int>(kw.size()) - 1;
  while (firstTap < lastTap && kw[static_cast<size_t>(firstTap)] == 0) ++firstTap;
  while (lastTap > firstTap && kw[static_cast<size_t>(lastTap)] == 0) --lastTap;
  const std::vector<float> weights(kw.begin() + firstTap, kw.begin() + lastTap + 1);

  TFilterBand::TSetup setup;
  setup.Source = src;
  setup.Dest = dst;
  setup.W = W;
  setup.H = H;
  setup.Weights = weights.data();
  TLineFloats wide(weights.size() * 16);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = weights[i / 16];
  setup.WideWeights = wide.data();
  setup.Taps = static_cast<int>(weights.size());
  setup.First = firstTap - h;
  setup.Reach = std::max(h - firstTap, lastTap - h);
  setup.Alpha = IsAlpha;
  // Every alpha sum of an opaque line is the same sum of the weights times
  // 255, in the same order; where it rounds to 255, such a line's alpha
  // plane is left out and written as 255.
  float flat = 0;
  for (const float w : weights) flat += w * 255.0f;
  setup.OpaqueStaysOpaque = RoundToByte(flat) == 255;
  setup.Loops = FilterLoops();

  // Bands of rows, one for each thread, each at least four reaches high (so
  // that a band's reach beyond its ends lies in its neighbours only, the
  // mirrored reach at the picture's ends in the band itself).
  const int reach = setup.Reach;
  const int minBand = std::max(64, 4 * reach + 4);
  const int bands = std::clamp(H / minBand, 1, static_cast<int>(ParallelThreads()));
  auto bandStart = [&](int b) { return static_cast<int>(int64_t(H) * b / bands); };
  // Written in place, a band may overwrite rows that the band beside it
  // still has to read: the rows within a reach of each band's start are
  // kept aside first.
  std::vector<TColor32> kept;
  const bool inPlace = src == dst && bands > 1;
  if (inPlace) {
    kept.resize(static_cast<size_t>(bands - 1) * 2 * reach * static_cast<size_t>(W));
    for (int b = 1; b < bands; ++b)
      for (int i = 0; i < 2 * reach; ++i)
        std::copy_n(src + static_cast<size_t>(bandStart(b) - reach + i) * W, W,
                    kept.data() + (static_cast<size_t>(b - 1) * 2 * reach + i) * W);
  }
  std::vector<std::unique_ptr<TFilterBand>> band;
  for (int b = 0; b < bands; ++b) {
    const int y0 = bandStart(b), y1 = bandStart(b + 1);
    std::function<const TColor32*(int)> outside;
    if (inPlace)
      outside = [&, y0, y1, b](int r) -> const TColor32* {
        if (r >= y0 && r < y1) return nullptr;
        const int at = r < y0 ? b : b + 1;  // the start whose reach holds r
        const int i = r - (bandStart(at) - reach);
        return kept.data() + (static_cast<size_t>(at - 1) * 2 * reach + static_cast<size_t>(i)) * W;
      };
    band.push_back(std::make_unique<TFilterBand>(setup, y0, y1, std::move(outside)));
  }
  // In work that may stop half-way the bands advance together a few rows of
  // work at a time (some 16 million products of taps by pixels a band, a
  // few milliseconds), with a stop point before each step while every
  // thread is idle; a stop leaves the output rows not reached as they were.
  // The bands read each other's rows only from the copies kept above, so
  // the steps give the pixels of the blur run at once.
  int64_t step = int64_t(1) << 62;
  if (StopPointsAct()) step = std::max<int64_t>((int64_t(1) << 24) / (int64_t(setup.Taps + 8) * W), 4);
  for (bool more = true; more;) {
    StopPoint();
    ParallelFor(bands, 1, [&](int b0, int b1) {
      for (int b = b0; b < b1; ++b) band[static_cast<size_t>(b)]->Advance(step);
    });
    more = false;
    for (const auto& b : band) more = more || !b->Done();
  }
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
  // A group holds a strip for every thread: sixteen columns each, as a
  // thread's share of a group of rows is sixteen lines, so that the stops
  // come about as often in both passes.
  const int step = group > 0 ? std::max((group + kStrip - 1) / kStrip, static_cast<int>(ParallelThreads()))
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

// ------------------------------------------------ rows and columns in one pass

// With a kernel whose sums are exact (Mirrored and ExactSums), every sum of
// w x value over the taps is the same double whatever the order of its
// additions and whether products are fused: the blur then runs down the
// picture once. Each source row is blurred along the row when the first
// output row reaches it, its sums truncated to bytes (the values the rows
// pass leaves) into a ring of such rows, a plane per channel; each output
// row is then summed down the ring's rows. Rows of the ring are kept apart
// by their index modulo its size, as the rows one block of outputs reaches
// are never further apart than that.

// The channels of n pixels into the first `channels` planes of doubles
// (red, green, blue, alpha, as the line blur orders them; a null plane is
// left out). Returns the pixels ANDed together.
QTX_VECTOR_CLONES TColor32 UnpackDoubles(const TColor32* p, int n, int channels, double* const* planes) {
  constexpr int kShift[4] = {16, 8, 0, 24};
  TColor32 all = 0xFFFFFFFFu;
  for (int j = 0; j < n; ++j) all &= p[j];
  for (int ch = 0; ch < channels; ++ch) {
    double* out = planes[ch];
    if (!out) continue;
    const int shift = kShift[ch];
    for (int j = 0; j < n; ++j) out[j] = static_cast<double>((p[j] >> shift) & 0xFF);
  }
  return all;
}

// out[i] = the sum of w[k] x line[i + k] over k in [0, taps), truncated
// into 0..255, for n positions.
QTX_VECTOR_CLONES void RowBytes(const double* w, int taps, const double* line, uint8_t* out, int n) {
  constexpr int kBlock = 16;
  for (int i0 = 0; i0 < n; i0 += kBlock) {
    double acc[kBlock];
    const int m = std::min(kBlock, n - i0);
    for (int j = 0; j < kBlock; ++j) acc[j] = 0;
    for (int k = 0; k < taps; ++k) {
      const double wk = w[k];
      const double* t = line + i0 + k;
      for (int j = 0; j < kBlock; ++j) acc[j] += wk * t[j];
    }
    for (int j = 0; j < m; ++j) {
      double c = acc[j] >= 0.0 ? acc[j] : 0.0;
      c = c < 255.0 ? c : 255.0;
      out[i0 + j] = static_cast<uint8_t>(static_cast<int32_t>(c));
    }
  }
}

// The column sums of `rows` outputs (one row apart) over ring rows of
// bytes: output r sums w[i] x rows[r + i][...] over i in [0, taps), the
// channel planes of a ring row `plane` bytes apart; truncated and packed
// into n pixels of out[r] (alpha 255 when three channels).
QTX_VECTOR_CLONES void ColumnBytes(const uint8_t* const* from, size_t plane, const double* w, int taps, int channels,
                                   int rows, TColor32* const* out, int n) {
  constexpr int kBlock = 16;
  constexpr int kShift[4] = {16, 8, 0, 24};
  for (int r = 0; r < rows; ++r) {
    for (int j0 = 0; j0 < n; j0 += kBlock) {
      const int m = std::min(kBlock, n - j0);
      TColor32 px[kBlock];
      for (int j = 0; j < kBlock; ++j) px[j] = channels == 4 ? 0 : 0xFF000000u;
      for (int ch = 0; ch < channels; ++ch) {
        double acc[kBlock];
        for (int j = 0; j < kBlock; ++j) acc[j] = 0;
        for (int i = 0; i < taps; ++i) {
          const double wi = w[i];
          const uint8_t* x = from[r + i] + ch * plane + j0;
          for (int j = 0; j < kBlock; ++j) acc[j] += wi * static_cast<double>(x[j]);
        }
        for (int j = 0; j < kBlock; ++j) {
          double c = acc[j] >= 0.0 ? acc[j] : 0.0;
          c = c < 255.0 ? c : 255.0;
          px[j] |= static_cast<TColor32>(static_cast<int32_t>(c)) << kShift[ch];
        }
      }
      for (int j = 0; j < m; ++j) out[r][j0 + j] = px[j];
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target("avx512f"))) TColor32 UnpackDoublesAvx512(const TColor32* p, int n, int channels,
                                                                double* const* planes) {
  const __m256i mask = _mm256_set1_epi32(0xFF);
  __m256i all = _mm256_set1_epi32(-1);
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
    all = _mm256_and_si256(all, v);
    const __m256i c[4] = {_mm256_and_si256(_mm256_srli_epi32(v, 16), mask),
                          _mm256_and_si256(_mm256_srli_epi32(v, 8), mask), _mm256_and_si256(v, mask),
                          _mm256_srli_epi32(v, 24)};
    for (int ch = 0; ch < channels; ++ch)
      if (planes[ch]) _mm512_storeu_pd(planes[ch] + j, _mm512_maskz_cvtepi32_pd(0xFF, c[ch]));
  }
  alignas(32) TColor32 lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), all);
  TColor32 rest = 0xFFFFFFFFu;
  for (const TColor32 lane : lanes) rest &= lane;
  if (j < n) {
    double* tail[4] = {};
    for (int ch = 0; ch < channels; ++ch) tail[ch] = planes[ch] ? planes[ch] + j : nullptr;
    rest &= UnpackDoubles(p + j, n - j, channels, tail);
  }
  return rest;
}

// Eight sums truncated into 0..255 as int32 lanes.
__attribute__((target("avx512f"))) inline __m256i TruncatedInts(__m512d v) {
  const __m512d c = _mm512_maskz_min_pd(0xFF, _mm512_maskz_max_pd(0xFF, v, _mm512_setzero_pd()), _mm512_set1_pd(255.0));
  return _mm512_maskz_cvttpd_epi32(0xFF, c);
}

// RowBytes 64 positions at a time. The taps go eight at a time: the line's
// 8-value pieces they reach are read once and each tap's window made from
// two neighbouring pieces (valignq), sparing the loads that straddle cache
// lines. `out` and `line` hold n rounded up to 64 (plus the taps and 8)
// positions.
__attribute__((target("avx512f"))) void RowBytesAvx512(const double* w, int taps, const double* line, uint8_t* out,
                                                       int n) {
  const int chunks = taps / 8;
  for (int i0 = 0; i0 < n; i0 += 64) {
    __m512d a[8];
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) a[b] = _mm512_setzero_pd();
    for (int c = 0; c < chunks; ++c) {
      __m512i piece[9];
      const double* p = line + i0 + 8 * c;
#pragma GCC unroll 9
      for (int b = 0; b < 9; ++b) piece[b] = _mm512_castpd_si512(_mm512_loadu_pd(p + 8 * b));
      const double* wc = w + 8 * c;
#define QTX_TAP(q)                                                                                           \
  {                                                                                                          \
    const __m512d wk = _mm512_set1_pd(wc[q]);                                                                \
    for (int b = 0; b < 8; ++b)                                                                              \
      a[b] = _mm512_fmadd_pd(                                                                                \
          wk, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xFF, piece[b + 1], piece[b], q)), a[b]);        \
  }
      for (int b = 0; b < 8; ++b) a[b] = _mm512_fmadd_pd(_mm512_set1_pd(wc[0]), _mm512_castsi512_pd(piece[b]), a[b]);
      QTX_TAP(1) QTX_TAP(2) QTX_TAP(3) QTX_TAP(4) QTX_TAP(5) QTX_TAP(6) QTX_TAP(7)
#undef QTX_TAP
    }
    // The last taps, fewer than eight, read where they fall.
    for (int k = 8 * chunks; k < taps; ++k) {
      const __m512d wk = _mm512_set1_pd(w[k]);
      const double* p = line + i0 + k;
#pragma GCC unroll 8
      for (int b = 0; b < 8; ++b) a[b] = _mm512_fmadd_pd(wk, _mm512_loadu_pd(p + 8 * b), a[b]);
    }
#pragma GCC unroll 4
    for (int b = 0; b < 8; b += 2) {
      const __m512i v =
          _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(TruncatedInts(a[b])), TruncatedInts(a[b + 1]), 1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i0 + 8 * b), _mm512_maskz_cvtepi32_epi8(kAll16, v));
    }
  }
}

// ColumnBytes eight pixels to a register, R outputs and C channels at a
// time: each ring row is read once for all the outputs that reach it.
// Needs taps >= R.
template <int R, int C>
__attribute__((target("avx512f"))) void ColumnBytesAvx512T(const uint8_t* const* from, size_t plane, const double* w,
                                                           int taps, TColor32* const* out, int n) {
  for (int j0 = 0; j0 < n; j0 += 8) {
    __m512d a[R][C], x[C];
#define QTX_LOAD_ROW(i)                                                                                        \
  for (int ch = 0; ch < C; ++ch)                                                                               \
    x[ch] = _mm512_maskz_cvtepi32_pd(0xFF,                                                                                 \
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from[i] + ch * plane + j0))));
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r)
      for (int ch = 0; ch < C; ++ch) a[r][ch] = _mm512_setzero_pd();
#pragma GCC unroll 8
    for (int i = 0; i < R - 1; ++i) {
      QTX_LOAD_ROW(i)
#pragma GCC unroll 8
      for (int r = 0; r <= i; ++r) {
        const __m512d wi = _mm512_set1_pd(w[i - r]);
        for (int ch = 0; ch < C; ++ch) a[r][ch] = _mm512_fmadd_pd(wi, x[ch], a[r][ch]);
      }
    }
    for (int i = R - 1; i < taps; ++i) {
      QTX_LOAD_ROW(i)
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r) {
        const __m512d wi = _mm512_set1_pd(w[i - r]);
        for (int ch = 0; ch < C; ++ch) a[r][ch] = _mm512_fmadd_pd(wi, x[ch], a[r][ch]);
      }
    }
#pragma GCC unroll 8
    for (int e = 1; e < R; ++e) {
      QTX_LOAD_ROW(taps - 1 + e)
#pragma GCC unroll 8
      for (int r = e; r < R; ++r) {
        const __m512d wi = _mm512_set1_pd(w[taps - 1 + e - r]);
        for (int ch = 0; ch < C; ++ch) a[r][ch] = _mm512_fmadd_pd(wi, x[ch], a[r][ch]);
      }
    }
#undef QTX_LOAD_ROW
    const int m = std::min(8, n - j0);
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
      __m256i px = C == 4 ? _mm256_slli_epi32(TruncatedInts(a[r][3]), 24) : _mm256_set1_epi32(int32_t(0xFF000000u));
      px = _mm256_or_si256(px, _mm256_slli_epi32(TruncatedInts(a[r][0]), 16));
      px = _mm256_or_si256(px, _mm256_slli_epi32(TruncatedInts(a[r][1]), 8));
      px = _mm256_or_si256(px, TruncatedInts(a[r][2]));
      if (m == 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[r] + j0), px);
      } else {
        alignas(32) TColor32 tail[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(tail), px);
        std::copy_n(tail, m, out[r] + j0);
      }
    }
  }
}
#endif

// The loops of the level in force.
struct TFusedLoops {
  using TColumns = void (*)(const uint8_t* const*, size_t, const double*, int, TColor32* const*, int);
  TColor32 (*Unpack)(const TColor32*, int, int, double* const*) = UnpackDoubles;
  void (*Row)(const double*, int, const double*, uint8_t*, int) = RowBytes;
  // [one, four or eight rows][three or four channels], when Wide. Eight
  // rows of four channels go as twice four (the registers hold no more
  // sums); a block of rows needs as many taps.
  TColumns Columns[3][2] = {};
  bool Wide = false;

  void ColumnSums(const uint8_t* const* from, size_t plane, const double* w, int taps, int channels, int rows,
                  TColor32* const* out, int n) const {
    if (!Wide) return ColumnBytes(from, plane, w, taps, channels, rows, out, n);
    const int c = channels - 3;
    if (rows == 8 && taps >= 8 && channels == 3) return Columns[2][c](from, plane, w, taps, out, n);
    const int block = rows >= 4 && taps >= 4 ? 4 : 1;
    for (int r = 0; r < rows; r += block) Columns[block == 4][c](from + r, plane, w, taps, out + r, n);
  }
};

TFusedLoops FusedLoops() {
  TFusedLoops l;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  if (UseAvx512()) {
    l.Unpack = UnpackDoublesAvx512;
    l.Row = RowBytesAvx512;
    l.Columns[0][0] = ColumnBytesAvx512T<1, 3>;
    l.Columns[0][1] = ColumnBytesAvx512T<1, 4>;
    l.Columns[1][0] = ColumnBytesAvx512T<4, 3>;
    l.Columns[1][1] = ColumnBytesAvx512T<4, 4>;
    l.Columns[2][0] = ColumnBytesAvx512T<8, 3>;
    l.Wide = true;
  }
#endif
  return l;
}

using TRowFinish = std::function<void(int, const TColor32*, TColor32*, int)>;

struct TFusedSetup {
  TBitmap32* Bmp;
  int W, H;
  int S;                        // the kernel's reach
  std::vector<double> Weights;  // the taps, first to last
  TFusedLoops Loops;
  const TRowFinish* Finish;  // null: the blurred rows are written
};

// One band of output rows [y0, y1), run a group of rows at a time. Its
// working memory is a part of one scratch picture for all bands (huge pages
// and touched at once: a fresh 4 KiB page costs a fault apiece).
//
// The bands write in place: a band reads the rows within the reach above
// its start only while it starts, before the band above writes there (the
// bands are taller than the reach and a group of rows); the rows within
// the reach below its end, which the band below rewrites from its first
// group, from the copy that band makes of them before its first write.
class TFusedBand {
 public:
  static constexpr int kRows = 8;

  // The bytes of working memory one band of width w needs.
  static size_t Bytes(const TFusedSetup& s) {
    size_t plane, lineStride;
    Sizes(s, plane, lineStride);
    const size_t taps = 2 * static_cast<size_t>(s.S) + 1;
    const size_t ring = (taps + kRows - 1) * 4 * plane;
    const size_t line = 4 * lineStride * sizeof(double);
    const size_t pixels = (static_cast<size_t>(s.S) + kRows) * static_cast<size_t>(s.W) * sizeof(TColor32);
    return Round64(ring) + Round64(line) + Round64(pixels) + 64;
  }

  TFusedBand(const TFusedSetup& s, int y0, int y1, uint8_t* memory)
      : S(s), FY0(y0), FY1(y1), FNext(y0) {
    Sizes(s, FPlane, FLineStride);
    const int taps = 2 * s.S + 1;
    FRing = taps + kRows - 1;
    uint8_t* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(memory) + 63) & ~uintptr_t(63));
    FRingRows = at;
    at += Round64(static_cast<size_t>(FRing) * 4 * FPlane);
    FLine = reinterpret_cast<double*>(at);
    at += Round64(4 * FLineStride * sizeof(double));
    FHead = reinterpret_cast<TColor32*>(at);
    FOut = FHead + static_cast<size_t>(s.S) * s.W;
    FRowOf.assign(static_cast<size_t>(FRing), -1);
    FHasAlpha.assign(static_cast<size_t>(FRing), 0);
    FAlphaSet.assign(static_cast<size_t>(FRing), 0);
    FFrom.resize(static_cast<size_t>(taps + kRows - 1));
    FSlots.resize(static_cast<size_t>(taps + kRows - 1));
  }

  void SetBelow(const TFusedBand* below) { FBelow = below; }

  // Output rows up to `end` (held to the band).
  void RunTo(int end) {
    end = std::min(end, FY1);
    const int s = S.S, taps = 2 * s + 1;
    if (FNext == FY0 && FY0 > 0)  // the rows the band above reads, kept before any write
      std::copy_n(S.Bmp->ScanLine(FY0), static_cast<size_t>(std::min(s, FY1 - FY0)) * S.W, FHead);
    while (FNext < end) {
      const int y = FNext;
      const int count = y + kRows <= end ? kRows : 1;
      bool alpha = false;
      for (int i = 0; i < taps + count - 1; ++i) {
        const int slot = Ring(std::clamp(y - s + i, 0, S.H - 1));
        FSlots[static_cast<size_t>(i)] = slot;
        alpha = alpha || FHasAlpha[static_cast<size_t>(slot)];
        FFrom[static_cast<size_t>(i)] = FRingRows + static_cast<size_t>(slot) * 4 * FPlane;
      }
      // Where any row the block reaches is not opaque, alpha is summed, the
      // opaque rows' alpha being 255 (their row sums: 255 x weights of at
      // least 1, truncated).
      if (alpha)
        for (int i = 0; i < taps + count - 1; ++i) {
          const int slot = FSlots[static_cast<size_t>(i)];
          if (FAlphaSet[static_cast<size_t>(slot)]) continue;
          std::fill_n(FRingRows + (static_cast<size_t>(slot) * 4 + 3) * FPlane, FPlane, uint8_t(255));
          FAlphaSet[static_cast<size_t>(slot)] = 1;
        }
      TColor32* out[kRows];
      for (int r = 0; r < count; ++r)
        out[r] = S.Finish ? FOut + static_cast<size_t>(r) * S.W : S.Bmp->ScanLine(y + r);
      S.Loops.ColumnSums(FFrom.data(), FPlane, S.Weights.data(), taps, alpha ? 4 : 3, count, out, S.W);
      if (S.Finish)
        for (int r = 0; r < count; ++r) (*S.Finish)(y + r, out[r], S.Bmp->ScanLine(y + r), S.W);
      FNext += count;
    }
  }

 private:
  static size_t Round64(size_t n) { return (n + 63) / 64 * 64; }

  static void Sizes(const TFusedSetup& s, size_t& plane, size_t& lineStride) {
    // Planes a cache line more than a multiple of 64 bytes apart: the rows
    // the column sums read together then fall into different sets of the
    // cache (4096 bytes apart, all would share one).
    plane = (static_cast<size_t>(s.W) + 63) / 64 * 64 + 64;
    lineStride = (plane + 2 * static_cast<size_t>(s.S) + 64 + 7) / 8 * 8;
  }

  const TColor32* Source(int r) const {
    if (r >= FY1 && FBelow) return FBelow->FHead + static_cast<size_t>(r - FY1) * S.W;
    return S.Bmp->ScanLine(r);
  }

  // The ring slot holding source row r blurred along the row. An opaque
  // row's alpha plane is left out (and set to 255 only if a block that
  // sums alpha reaches it).
  int Ring(int r) {
    const int slot = r % FRing;
    if (FRowOf[static_cast<size_t>(slot)] == r) return slot;
    FRowOf[static_cast<size_t>(slot)] = r;
    uint8_t* at = FRingRows + static_cast<size_t>(slot) * 4 * FPlane;
    const TColor32* row = Source(r);
    const int s = S.S, w = S.W;
    double* planes[4];
    double* mid[4];
    for (int ch = 0; ch < 4; ++ch) {
      planes[ch] = FLine + static_cast<size_t>(ch) * FLineStride;
      mid[ch] = planes[ch] + s;
    }
    const bool alpha = S.Loops.Unpack(row, w, 3, mid) < 0xFF000000u;
    if (alpha) {
      double* const alphaOnly[4] = {nullptr, nullptr, nullptr, mid[3]};
      S.Loops.Unpack(row, w, 4, alphaOnly);
    }
    const int channels = alpha ? 4 : 3;
    // The ends repeated over the reach.
    for (int ch = 0; ch < channels; ++ch) {
      std::fill(planes[ch], planes[ch] + s, planes[ch][s]);
      std::fill(planes[ch] + s + w, planes[ch] + 2 * s + w, planes[ch][s + w - 1]);
    }
    for (int ch = 0; ch < channels; ++ch)
      S.Loops.Row(S.Weights.data(), 2 * s + 1, planes[ch], at + static_cast<size_t>(ch) * FPlane, w);
    FHasAlpha[static_cast<size_t>(slot)] = alpha;
    FAlphaSet[static_cast<size_t>(slot)] = alpha;
    return slot;
  }

  const TFusedSetup& S;
  int FY0, FY1, FNext;
  const TFusedBand* FBelow = nullptr;
  size_t FPlane = 0, FLineStride = 0;
  int FRing = 0;
  uint8_t* FRingRows;
  double* FLine;
  TColor32* FHead;  // the band's first rows as they were
  TColor32* FOut;   // blurred rows for Finish
  std::vector<int> FRowOf, FSlots;
  std::vector<char> FHasAlpha, FAlphaSet;
  std::vector<const uint8_t*> FFrom;
};

// The blur in one pass (see above), in bands of rows over the threads; the
// bands advance `group` rows (together) at a time, `before` running on the
// calling thread before each group, a false from it stopping the blur.
void FusedBlur(TBitmap32& bmp, const std::vector<double>& w, int group, const std::function<bool()>& before,
               const TRowFinish* finish) {
  TFusedSetup setup;
  setup.Bmp = &bmp;
  setup.W = bmp.Width();
  setup.H = bmp.Height();
  setup.S = static_cast<int>(w.size() / 2);
  setup.Weights = w;
  setup.Loops = FusedLoops();
  setup.Finish = finish;
  const int H = setup.H, s = setup.S;
  // Steps of whole blocks of output rows.
  auto stepFor = [&](int bands) {
    const int rows = std::max(16, (group + bands - 1) / bands);
    return (rows + TFusedBand::kRows - 1) / TFusedBand::kRows * TFusedBand::kRows;
  };
  // Each band at least four reaches high, so that the rows its start blurs
  // again along the row (its neighbour's too) stay few, and taller than a
  // reach and a group (see TFusedBand).
  int bands = std::clamp(H / std::max(64, 4 * s + 4), 1, static_cast<int>(ParallelThreads()));
  while (bands > 1 && H / bands < s + stepFor(bands) + TFusedBand::kRows) --bands;
  const int step = stepFor(bands);
  auto bandStart = [&](int b) { return static_cast<int>(int64_t(H) * b / bands); };
  const size_t perBand = TFusedBand::Bytes(setup);
  // From 1 MiB on, whole huge pages (a picture of 4 MiB and more): see
  // TFusedBand. Below, a small picture's blur takes what it needs.
  size_t bytes = perBand * bands;
  if (bytes >= (size_t(1) << 20)) bytes = std::max(bytes, size_t(4) << 20);
  const int scratchSide = 1024;
  TBitmap32 scratch(scratchSide, static_cast<int>((bytes / 4 + scratchSide - 1) / scratchSide));
  auto* memory = reinterpret_cast<uint8_t*>(scratch.Bits());
  std::vector<std::unique_ptr<TFusedBand>> band(static_cast<size_t>(bands));
  for (int b = 0; b < bands; ++b)
    band[static_cast<size_t>(b)] =
        std::make_unique<TFusedBand>(setup, bandStart(b), bandStart(b + 1), memory + perBand * b);
  for (int b = 0; b + 1 < bands; ++b) band[static_cast<size_t>(b)]->SetBelow(band[static_cast<size_t>(b + 1)].get());
  int tallest = 0;
  for (int b = 0; b < bands; ++b) tallest = std::max(tallest, bandStart(b + 1) - bandStart(b));
  for (int done = 0; done < tallest; done += step) {
    if (!before()) break;
    ParallelFor(bands, 1, [&](int b0, int b1) {
      for (int b = b0; b < b1; ++b) band[static_cast<size_t>(b)]->RunTo(bandStart(b) + done + step);
    });
  }
}

}  // namespace

void GaussianBlurRows(TBitmap32& bmp, double radius, int group, const std::function<bool()>& before,
                      const std::function<void(int, const TColor32*, TColor32*, int)>& finish) {
  if (bmp.Empty()) return;
  const TBlurKernel k = MakeBlurKernel(radius, 100);
  std::vector<double> w;
  for (int t = -k.Size; t <= k.Size; ++t) w.push_back(k.Weight(t));
  if (Mirrored(w) && ExactSums(w)) {
    FusedBlur(bmp, w, group, before, finish ? &finish : nullptr);
  } else if (!finish) {
    BlurRowsThenColumns(bmp, k, false, group, [&] { before(); });
  } else {
    // The blur into a copy, then the rows handed over.
    TBitmap32 blurred(bmp);
    BlurRowsThenColumns(blurred, k, false, group, [&] { before(); });
    const int h = bmp.Height(), width = bmp.Width();
    for (int y0 = 0; y0 < h; y0 += group) {
      if (!before()) break;
      ParallelFor(std::min(group, h - y0), 4, [&](int r0, int r1) {
        for (int y = y0 + r0; y < y0 + r1; ++y) finish(y, blurred.ScanLine(y), bmp.ScanLine(y), width);
      });
    }
  }
  bmp.Changed();
}

void GaussianBlurBitmap(TBitmap32& bmp, double radius) {
  GaussianBlurRows(bmp, radius, 50, [] {
    Progress().Pump();
    return true;
  });
}

void SeparableGaussianBlur(TBitmap32& bmp, double radius) {
  if (bmp.Empty()) return;
  const TBlurKernel k = MakeBlurKernel(radius, 10);
  // Work that may stop half-way goes in groups of lines, with a stop point
  // before each (the lines are independent: the pixels stay the same).
  BlurRowsThenColumns(bmp, k, true, StopPointsAct() ? 64 : 0, [] { StopPoint(); });
}

}  // namespace qtx
