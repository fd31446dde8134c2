#include "effects/coordinate_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/effect_conventions.h"
#include "effects/effect_rows.h"
#include "effects/noise.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "parallel/vector_level.h"
#include "progress/progress.h"

namespace qtx {

namespace {

TTransformState gState;

constexpr float kPiF = std::numbers::pi_v<float>;
// Positions are held to +-2^30, so that a cell's right (lower) neighbour still
// fits in 32 bits; beyond 2^24 a float has no fraction anyway.
constexpr float kFar = 1073741824.0f;
constexpr int32_t kFarIndex = 1 << 30;

// The lattice cell (FloorInt) and fraction of one coordinate; v is a number.
inline void SplitPosition(float v, int32_t& i, float& w) {
  if (std::fabs(v) < kFar) {
    const float f = std::floor(v);
    i = static_cast<int32_t>(f);
    w = v - f;
  } else {
    i = v > 0 ? kFarIndex : -kFarIndex;
    w = 0;
  }
}

// Index of column (row) i of a side n under the edge rule; -1 reads as 0.
inline int EdgeIndex(int32_t i, int n, uint8_t edge) {
  if (i >= 0 && i < n) return i;
  switch (edge) {
    case EdgeWrap:
      // Within one tile of the source a step of n does it.
      if (i < 0 && i >= -n) return i + n;
      if (i >= n && i - n < n) return i - n;
      return ModInt(i, n);
    case EdgeClamp: return i < 0 ? 0 : n - 1;
    default: return -1;
  }
}

// Lanes of a run that the vector samplers take: both coordinates within
// +-2^22, where the lattice cell, its wrapped index and the fraction are
// exact in single precision (NaN and far positions go the scalar way).
constexpr float kVectorReach = 4194304.0f;
// How many runs ahead of the one sampled a walk asks for the source's pixels.
constexpr int kPrefetchRows = 4;

// The source pixels and edge rule the samplers read.
struct TSourceView {
  const TColor32* Bits;
  int W, H;
  uint8_t Edge;
  // Positions read a little later (or null): their taps are fetched into
  // the cache while this run is sampled, a lane for a lane.
  const float* AheadX;
  const float* AheadY;
  int AheadN;
};

#if defined(__x86_64__) && defined(__GNUC__)
int SampleRunAvx512(const TSourceView& v, const float* SX, const float* SY, TColor32* out, int n);
int SampleRunAvx2(const TSourceView& v, const float* SX, const float* SY, TColor32* out, int n);
#endif

// The source as TransformBitmap reads it: straight from the pixel array when
// all four neighbours lie inside, through the edge rule otherwise.
class TSourceReader {
 public:
  TSourceReader(const TBitmap32& src, uint8_t edge)
      : FBits(src.Bits()),
        FW(src.Width()),
        FH(src.Height()),
        FLastX(static_cast<float>(src.Width() - 1)),
        FLastY(static_cast<float>(src.Height() - 1)),
        FEdge(edge) {
    // The vector samplers index the pixels with 32-bit offsets.
    if (static_cast<int64_t>(FW) * FH < (int64_t(1) << 31)) FVector = UseAvx512() ? 2 : UseAvx2() ? 1 : 0;
  }

  TColor32 Sample(float SX, float SY) const {
    // 0 <= FloorInt(SX) < W - 1 and the same for rows (false for a NaN).
    if (SX >= 0 && SX < FLastX && SY >= 0 && SY < FLastY) {
      const int ix = static_cast<int>(SX), iy = static_cast<int>(SY);
      const TColor32* p = FBits + static_cast<size_t>(iy) * FW + ix;
      return BilinearInterpolate(SX - static_cast<float>(ix), SY - static_cast<float>(iy), p[0], p[1], p[FW],
                                 p[FW + 1]);
    }
    return SampleEdge(SX, SY);
  }

  // out[i] = Sample(SX[i], SY[i]) for i < n: lanes of 16 (8) pixels with
  // AVX-512 (AVX2), every tap through the edge rule without a branch.
  // AX, AY (an positions, or null) are the run sampled a little later: a
  // walk turned against the source reads new cache lines all along a run,
  // at places no prefetcher guesses, so they are asked for ahead.
  void SampleRun(const float* SX, const float* SY, TColor32* out, int n, const float* AX = nullptr,
                 const float* AY = nullptr, int an = 0) const {
    int done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    const TSourceView view{FBits, FW, FH, FEdge, AX, AY, AX && AY ? an : 0};
    if (FVector == 2) done = SampleRunAvx512(view, SX, SY, out, n);
    else if (FVector == 1) done = SampleRunAvx2(view, SX, SY, out, n);
    // Lanes the vectors left out (far or no positions) come back as 0 with
    // their position still there: sampled here one by one.
    for (int i = 0; i < done; ++i)
      if (!(std::fabs(SX[i]) < kVectorReach && std::fabs(SY[i]) < kVectorReach)) out[i] = Sample(SX[i], SY[i]);
#endif
    for (int i = done; i < n; ++i) out[i] = Sample(SX[i], SY[i]);
  }

 private:
  [[gnu::noinline]] TColor32 SampleEdge(float SX, float SY) const {
    if (std::isnan(SX) || std::isnan(SY)) return 0;  // no position: nothing to read
    int32_t ix, iy;
    float xw, yw;
    SplitPosition(SX, ix, xw);
    SplitPosition(SY, iy, yw);
    const int x0 = EdgeIndex(ix, FW, FEdge), x1 = EdgeIndex(ix + 1, FW, FEdge);
    const int y0 = EdgeIndex(iy, FH, FEdge), y1 = EdgeIndex(iy + 1, FH, FEdge);
    auto at = [&](int x, int y) { return x < 0 || y < 0 ? TColor32(0) : FBits[static_cast<size_t>(y) * FW + x]; };
    return BilinearInterpolate(xw, yw, at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1));
  }

  const TColor32* FBits;
  int FW, FH;
  float FLastX, FLastY;
  uint8_t FEdge;
  int FVector = 0;  // 2: AVX-512, 1: AVX2, 0: one pixel at a time
};

#if defined(__x86_64__) && defined(__GNUC__)
// The vector samplers: per lane what TSourceReader::Sample computes, for
// positions within kVectorReach (other lanes give 0 and are sampled again).
// The cell is floor(position), the fraction position - cell (as both ways
// of Sample take them); each of the four taps goes through the edge rule
// (a tap inside is its own index under every rule), then the same single
// precision products and sums as BilinearInterpolate, without contraction.

// All lanes: the masked forms, which need no undefined register to start.
constexpr __mmask16 kAll16 = 0xFFFF;

__attribute__((target("avx512f"))) inline __m512 Magnitude(__m512 v) {
  return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(v), _mm512_set1_epi32(0x7FFFFFFF)));
}

__attribute__((target("avx512f"))) inline __m512i EdgeIndices(__m512i i, int n, uint8_t edge, __mmask16& valid) {
  const __m512i nv = _mm512_set1_epi32(n);
  valid = 0xFFFF;
  switch (edge) {
    case EdgeWrap: {
      // i mod n through a float quotient, off by at most one cell here.
      const __m512 q = _mm512_maskz_roundscale_ps(kAll16, _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(kAll16, i), _mm512_set1_ps(1.0f / n)),
                                            _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
      __m512i r = _mm512_sub_epi32(i, _mm512_mullo_epi32(_mm512_maskz_cvttps_epi32(kAll16, q), nv));
      r = _mm512_mask_add_epi32(r, _mm512_cmplt_epi32_mask(r, _mm512_setzero_si512()), r, nv);
      return _mm512_mask_sub_epi32(r, _mm512_cmpge_epi32_mask(r, nv), r, nv);
    }
    case EdgeClamp:
      return _mm512_maskz_min_epi32(kAll16, _mm512_maskz_max_epi32(kAll16, i, _mm512_setzero_si512()),
                                    _mm512_set1_epi32(n - 1));
    default:
      valid = _mm512_cmpge_epi32_mask(i, _mm512_setzero_si512()) & _mm512_cmplt_epi32_mask(i, nv);
      return i;
  }
}

__attribute__((target("avx512f"))) inline __m512 Channel(__m512i c, int s) {
  return _mm512_maskz_cvtepi32_ps(kAll16, _mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, c, s), _mm512_set1_epi32(0xFF)));
}

// Asks for the cache lines of the upper taps of 16 positions, and of the
// row below them.
__attribute__((target("avx512f"))) inline void PrefetchTaps(const TSourceView& v, __m512 sx, __m512 sy) {
  const __m512 reach = _mm512_set1_ps(kVectorReach);
  const __mmask16 near =
      _mm512_cmp_ps_mask(Magnitude(sx), reach, _CMP_LT_OQ) & _mm512_cmp_ps_mask(Magnitude(sy), reach, _CMP_LT_OQ);
  const __m512i ix = _mm512_maskz_cvttps_epi32(kAll16, _mm512_maskz_roundscale_ps(near, sx, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
  const __m512i iy = _mm512_maskz_cvttps_epi32(kAll16, _mm512_maskz_roundscale_ps(near, sy, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
  __mmask16 vx, vy;
  const __m512i x = EdgeIndices(ix, v.W, v.Edge, vx), y = EdgeIndices(iy, v.H, v.Edge, vy);
  const __m512i w = _mm512_set1_epi32(v.W);
  const __m512i up = _mm512_maskz_add_epi32(near & vx & vy, _mm512_mullo_epi32(y, w), x);
  const __m512i down = _mm512_mask_add_epi32(up, _mm512_cmplt_epi32_mask(y, _mm512_set1_epi32(v.H - 1)), up, w);
  // One request per run of lanes in one cache line (16 pixels apart).
  int32_t at[32];
  int n = 0;
  for (const __m512i taps : {up, down}) {
    const __m512i line = _mm512_maskz_srai_epi32(kAll16, taps, 4);
    const __mmask16 first = _mm512_cmpneq_epi32_mask(line, _mm512_maskz_alignr_epi32(kAll16, line, _mm512_set1_epi32(-1), 15));
    _mm512_mask_compressstoreu_epi32(at + n, first, taps);
    n += __builtin_popcount(first);
  }
  for (int k = 0; k < n; ++k) _mm_prefetch(reinterpret_cast<const char*>(v.Bits + at[k]), _MM_HINT_T0);
}

__attribute__((target("avx512f"))) int SampleRunAvx512(const TSourceView& v, const float* SX, const float* SY,
                                                       TColor32* out, int n) {
  const __m512 reach = _mm512_set1_ps(kVectorReach), one = _mm512_set1_ps(1.0f);
  const __m512i w = _mm512_set1_epi32(v.W), oneI = _mm512_set1_epi32(1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    if (i + 16 <= v.AheadN) PrefetchTaps(v, _mm512_loadu_ps(v.AheadX + i), _mm512_loadu_ps(v.AheadY + i));
    const __m512 sx = _mm512_loadu_ps(SX + i), sy = _mm512_loadu_ps(SY + i);
    const __mmask16 near = _mm512_cmp_ps_mask(Magnitude(sx), reach, _CMP_LT_OQ) &
                           _mm512_cmp_ps_mask(Magnitude(sy), reach, _CMP_LT_OQ);
    const __m512 fx = _mm512_maskz_roundscale_ps(near, sx, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 fy = _mm512_maskz_roundscale_ps(near, sy, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 xw = _mm512_sub_ps(sx, fx), yw = _mm512_sub_ps(sy, fy);
    const __m512i ix = _mm512_maskz_cvttps_epi32(kAll16, fx), iy = _mm512_maskz_cvttps_epi32(kAll16, fy);
    __mmask16 vx0, vx1, vy0, vy1;
    const __m512i x0 = EdgeIndices(ix, v.W, v.Edge, vx0), x1 = EdgeIndices(_mm512_add_epi32(ix, oneI), v.W, v.Edge, vx1);
    const __m512i r0 = _mm512_mullo_epi32(EdgeIndices(iy, v.H, v.Edge, vy0), w);
    const __m512i r1 = _mm512_mullo_epi32(EdgeIndices(_mm512_add_epi32(iy, oneI), v.H, v.Edge, vy1), w);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i nw = _mm512_mask_i32gather_epi32(zero, near & vx0 & vy0, _mm512_add_epi32(r0, x0), v.Bits, 4);
    const __m512i ne = _mm512_mask_i32gather_epi32(zero, near & vx1 & vy0, _mm512_add_epi32(r0, x1), v.Bits, 4);
    const __m512i sw = _mm512_mask_i32gather_epi32(zero, near & vx0 & vy1, _mm512_add_epi32(r1, x0), v.Bits, 4);
    const __m512i se = _mm512_mask_i32gather_epi32(zero, near & vx1 & vy1, _mm512_add_epi32(r1, x1), v.Bits, 4);
    const __m512 xw1 = _mm512_sub_ps(one, xw), yw1 = _mm512_sub_ps(one, yw);
    __m512i c = zero;
    for (int s = 0; s < 32; s += 8) {
      const __m512 a = _mm512_add_ps(_mm512_mul_ps(xw1, Channel(nw, s)), _mm512_mul_ps(xw, Channel(ne, s)));
      const __m512 b = _mm512_add_ps(_mm512_mul_ps(xw1, Channel(sw, s)), _mm512_mul_ps(xw, Channel(se, s)));
      __m512 t = _mm512_add_ps(_mm512_mul_ps(yw1, a), _mm512_mul_ps(yw, b));
      t = _mm512_maskz_min_ps(kAll16, _mm512_maskz_max_ps(kAll16, t, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
      c = _mm512_or_si512(c, _mm512_maskz_slli_epi32(kAll16, _mm512_maskz_cvttps_epi32(kAll16, t), s));
    }
    _mm512_storeu_si512(out + i, _mm512_maskz_mov_epi32(near, c));
  }
  return i;
}

__attribute__((target("avx2"))) inline __m256i EdgeIndices(__m256i i, int n, uint8_t edge, __m256i& valid) {
  const __m256i nv = _mm256_set1_epi32(n), zero = _mm256_setzero_si256();
  valid = _mm256_set1_epi32(-1);
  switch (edge) {
    case EdgeWrap: {
      const __m256 q = _mm256_floor_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(i), _mm256_set1_ps(1.0f / n)));
      __m256i r = _mm256_sub_epi32(i, _mm256_mullo_epi32(_mm256_cvttps_epi32(q), nv));
      r = _mm256_add_epi32(r, _mm256_and_si256(_mm256_cmpgt_epi32(zero, r), nv));
      return _mm256_sub_epi32(r, _mm256_andnot_si256(_mm256_cmpgt_epi32(nv, r), nv));
    }
    case EdgeClamp: return _mm256_min_epi32(_mm256_max_epi32(i, zero), _mm256_set1_epi32(n - 1));
    default:
      valid = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, i), _mm256_cmpgt_epi32(nv, i));
      return i;
  }
}

__attribute__((target("avx2"))) inline __m256 Channel(__m256i c, int s) {
  return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(c, s), _mm256_set1_epi32(0xFF)));
}

// The pixels at row + col where mask is set, 0 elsewhere.
__attribute__((target("avx2"))) inline __m256i Tap(const int* bits, __m256i row, __m256i col, __m256i mask) {
  return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), bits, _mm256_add_epi32(row, col), mask, 4);
}

__attribute__((target("avx2"))) int SampleRunAvx2(const TSourceView& v, const float* SX, const float* SY,
                                                     TColor32* out, int n) {
  const __m256 reach = _mm256_set1_ps(kVectorReach), one = _mm256_set1_ps(1.0f);
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  const __m256i w = _mm256_set1_epi32(v.W), oneI = _mm256_set1_epi32(1);
  const int* bits = reinterpret_cast<const int*>(v.Bits);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 sx = _mm256_loadu_ps(SX + i), sy = _mm256_loadu_ps(SY + i);
    const __m256i near = _mm256_castps_si256(_mm256_and_ps(_mm256_cmp_ps(_mm256_and_ps(sx, magnitude), reach, _CMP_LT_OQ),
                                                           _mm256_cmp_ps(_mm256_and_ps(sy, magnitude), reach, _CMP_LT_OQ)));
    const __m256 fx = _mm256_floor_ps(_mm256_and_ps(_mm256_castsi256_ps(near), sx));
    const __m256 fy = _mm256_floor_ps(_mm256_and_ps(_mm256_castsi256_ps(near), sy));
    const __m256 xw = _mm256_sub_ps(sx, fx), yw = _mm256_sub_ps(sy, fy);
    const __m256i ix = _mm256_cvttps_epi32(fx), iy = _mm256_cvttps_epi32(fy);
    __m256i vx0, vx1, vy0, vy1;
    const __m256i x0 = EdgeIndices(ix, v.W, v.Edge, vx0), x1 = EdgeIndices(_mm256_add_epi32(ix, oneI), v.W, v.Edge, vx1);
    const __m256i r0 = _mm256_mullo_epi32(EdgeIndices(iy, v.H, v.Edge, vy0), w);
    const __m256i r1 = _mm256_mullo_epi32(EdgeIndices(_mm256_add_epi32(iy, oneI), v.H, v.Edge, vy1), w);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i nw = Tap(bits, r0, x0, _mm256_and_si256(near, _mm256_and_si256(vx0, vy0)));
    const __m256i ne = Tap(bits, r0, x1, _mm256_and_si256(near, _mm256_and_si256(vx1, vy0)));
    const __m256i sw = Tap(bits, r1, x0, _mm256_and_si256(near, _mm256_and_si256(vx0, vy1)));
    const __m256i se = Tap(bits, r1, x1, _mm256_and_si256(near, _mm256_and_si256(vx1, vy1)));
    const __m256 xw1 = _mm256_sub_ps(one, xw), yw1 = _mm256_sub_ps(one, yw);
    __m256i c = zero;
    for (int s = 0; s < 32; s += 8) {
      const __m256 a = _mm256_add_ps(_mm256_mul_ps(xw1, Channel(nw, s)), _mm256_mul_ps(xw, Channel(ne, s)));
      const __m256 b = _mm256_add_ps(_mm256_mul_ps(xw1, Channel(sw, s)), _mm256_mul_ps(xw, Channel(se, s)));
      __m256 t = _mm256_add_ps(_mm256_mul_ps(yw1, a), _mm256_mul_ps(yw, b));
      t = _mm256_min_ps(_mm256_max_ps(t, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
      c = _mm256_or_si256(c, _mm256_slli_epi32(_mm256_cvttps_epi32(t), s));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(near, c));
  }
  return i;
}
#endif

// ---------------------------------------------------------------- inverse mappings
//
// Each mapping is called as Row(Y), then At(X, SX, SY) for X = X0, X0 + 1, ...
// of that row in order; At may leave (SX, SY) as they were. StartOfRow gives
// the position the serial walk carries into the row (only the inversion in a
// circle reads it).

struct TMapping {
  // True for a mapping whose At sets the source position from the pixel's
  // own position alone (nothing carried from the pixel before): its pixels
  // may be visited in any order.
  static constexpr bool kAnyOrder = false;
  void StartOfRow(int /*Y*/, float& SX, float& SY) const {
    SX = 0;
    SY = 0;
  }
};

struct TKaleidoscopeMapping : TMapping {
  float CX, CY, Angle, Angle2, Sides, Radius;
  float DY = 0;
  void Row(int Y) { DY = static_cast<float>(Y) - CY; }
  void At(int X, float& SX, float& SY) {
    const float DX = static_cast<float>(X) - CX;
    float R = std::sqrt(DX * DX + DY * DY);
    float T = std::atan2(DY, DX) - Angle - Angle2;
    T = Triangle(T / kPiF * Sides * 0.5f);
    if (Radius == 0) T = T + Angle;
    // With a radius T stays, so its cosine serves both steps.
    const float C = std::cos(T), S = std::sin(T);
    if (Radius != 0) {
      const float RC = Radius / C;
      R = RC * Triangle(R / RC);
    }
    SX = CX + R * C;
    SY = CY + R * S;
  }
};

struct TMarbleMapping : TMapping {
  float Scale;
  const float* SinTable;
  const float* CosTable;
  float FY = 0, NY = 0;
  void Row(int Y) {
    FY = static_cast<float>(Y);
    NY = FY / Scale;
  }
  void At(int X, float& SX, float& SY) {
    const float FX = static_cast<float>(X);
    const float n = 127 * (1 + Noise2(FX / Scale, NY));
    const int I = ClampChannel(static_cast<int32_t>(Clamp<int64_t>(Trunc(n), -1, 256)));
    SX = FX + SinTable[I];
    SY = FY + CosTable[I];
  }
};

// Rectangular to polar: the angle round the centre picks the source column
// (a full turn spans the width, right to left), the distance the row.
struct TPolarMapping : TMapping {
  float CX, CY, Radius, Height;
  float Width1, ColumnsPerRadian;  // W - 1 and (W - 1) / (2 pi)
  float FY = 0;
  void Row(int Y) { FY = static_cast<float>(Y); }
  void At(int X, float& SX, float& SY) {
    const float FX = static_cast<float>(X);
    float T = 0, R = 0;
    if (FX >= CX) {
      if (FY > CY) {
        T = kPiF - std::atan((FX - CX) / (FY - CY));
        R = std::sqrt((FX - CX) * (FX - CX) + (FY - CY) * (FY - CY));
      } else if (FY < CY) {
        T = std::atan((FX - CX) / (CY - FY));
        R = std::sqrt((FX - CX) * (FX - CX) + (FY - CY) * (FY - CY));
      } else {
        T = kPiF / 2;
        R = FX - CX;
      }
    } else {
      if (FY < CY) {
        T = 2 * kPiF - std::atan((CX - FX) / (CY - FY));
        R = std::sqrt((FX - CX) * (FX - CX) + (FY - CY) * (FY - CY));
      } else if (FY > CY) {
        T = kPiF + std::atan((CX - FX) / (FY - CY));
        R = std::sqrt((FX - CX) * (FX - CX) + (FY - CY) * (FY - CY));
      } else {
        T = 3 * kPiF / 2;
        R = CX - FX;
      }
    }
    SX = Width1 - ColumnsPerRadian * T;
    SY = Height * R / Radius;
  }
};

// Polar to rectangular: the column gives the angle, the row the distance.
// Both the angle's quadrant and its sine and cosine depend on the column
// only, so they are worked out once per column.
struct TDepolarColumn {
  float Sin, Cos;      // of the folded angle T2
  float XSign, YSign;  // the quadrant's signs of NX and NY
};

struct TDepolarMapping : TMapping {
  float CX, CY, Radius, Height;
  const TDepolarColumn* Columns;  // indexed by X - X0
  int X0;
  float R = 0;
  void Row(int Y) { R = Radius * (static_cast<float>(Y) / Height); }
  void At(int X, float& SX, float& SY) {
    const TDepolarColumn& c = Columns[X - X0];
    const float NX = -R * c.Sin;
    const float NY = R * c.Cos;
    SX = CX + c.XSign * NX;
    SY = CY + c.YSign * NY;
  }
};

TDepolarColumn DepolarColumn(int X, float Width) {
  const float T = static_cast<float>(X) / Width * 2 * kPiF;
  float T2;
  TDepolarColumn c{};
  if (T >= 3 * kPiF / 2) {
    T2 = 2 * kPiF - T;
    c.XSign = -1, c.YSign = -1;
  } else if (T >= kPiF) {
    T2 = T - kPiF;
    c.XSign = -1, c.YSign = 1;
  } else if (T >= kPiF / 2) {
    T2 = kPiF - T;
    c.XSign = 1, c.YSign = 1;
  } else {
    T2 = T;
    c.XSign = 1, c.YSign = -1;
  }
  c.Sin = std::sin(T2);
  c.Cos = std::cos(T2);
  return c;
}

// Inversion in a circle of radius CX (CY for rows) round the centre; the
// centre itself keeps the position of the pixel before it.
struct TInversionMapping : TMapping {
  float CX, CY, CX2, CY2;
  int X0, X1, Top;
  float DY = 0;
  void Row(int Y) { DY = static_cast<float>(Y) - CY; }
  void At(int X, float& SX, float& SY) {
    const float DX = static_cast<float>(X) - CX;
    const float D2 = DX * DX + DY * DY;
    if (D2 == 0) return;
    SX = CX + CX2 * DX / D2;
    SY = CY + CY2 * DY / D2;
  }
  // The serial walk's position on entering row Y: that of the last pixel
  // before it with a position of its own, or (0, 0) at the start of the area.
  void StartOfRow(int Y, float& SX, float& SY) const {
    SX = 0;
    SY = 0;
    for (int y = Y - 1; y >= Top; --y) {
      TInversionMapping m = *this;
      m.Row(y);
      for (int x = X1 - 1; x >= X0; --x) {
        float sx = NAN, sy = NAN;
        m.At(x, sx, sy);
        if (!std::isnan(sx) || !std::isnan(sy)) {
          SX = sx;
          SY = sy;
          return;
        }
      }
    }
  }
};

// The row shift depends on the row, the column shift on the column: the
// column's is worked out once per column.
struct TRippleMapping : TMapping {
  float XAmplitude, YAmplitude, XWavelength;
  uint8_t Wave;
  const float* ColumnWave;  // YAmplitude x the wave of column X, indexed by X - X0
  int X0;
  float FY = 0, Shift = 0;
  void Row(int Y) {
    FY = static_cast<float>(Y);
    Shift = XAmplitude * RippleWaveValue(Wave, FY / XWavelength);
  }
  void At(int X, float& SX, float& SY) {
    SX = static_cast<float>(X) + Shift;
    SY = FY + ColumnWave[X - X0];
  }
  static float RippleWaveValue(uint8_t wave, float n) {
    switch (wave) {
      case 0: return std::sin(n);
      case 1: return ModFloat(n, 1);
      case 2: return Triangle(n);
      default: return Noise1(n);
    }
  }
};

struct TRotateMapping : TMapping {
  static constexpr bool kAnyOrder = true;
  float Cos, Sin;
  float YSin = 0, YCos = 0;
  void Row(int Y) {
    YSin = static_cast<float>(Y) * Sin;
    YCos = static_cast<float>(Y) * Cos;
  }
  void At(int X, float& SX, float& SY) {
    SX = static_cast<float>(X) * Cos - YSin;
    SY = YCos + static_cast<float>(X) * Sin;
  }
};

struct TShearMapping : TMapping {
  static constexpr bool kAnyOrder = true;
  float XSin, YSin, XOffset, YOffset;
  float YShift = 0, YBase = 0;
  void Row(int Y) {
    YShift = static_cast<float>(Y) * XSin;
    YBase = static_cast<float>(Y) + YOffset;
  }
  void At(int X, float& SX, float& SY) {
    SX = static_cast<float>(X) + XOffset + YShift;
    SY = YBase + static_cast<float>(X) * YSin;
  }
};

// Glass: the map tiles the image.
struct TDisplaceMapping : TMapping {
  float Amount;
  const int32_t* XMap;
  const int32_t* YMap;
  int MapW, MapH, X0;
  const int32_t *RowX = nullptr, *RowY = nullptr;
  int Column = 0;
  float FY = 0;
  void Row(int Y) {
    FY = static_cast<float>(Y);
    const size_t base = static_cast<size_t>(Y % MapH) * MapW;
    RowX = XMap + base;
    RowY = YMap + base;
    Column = X0 % MapW;
  }
  void At(int X, float& SX, float& SY) {
    SX = static_cast<float>(X) + Amount * static_cast<float>(RowX[Column]);
    SY = FY + Amount * static_cast<float>(RowY[Column]);
    if (++Column == MapW) Column = 0;
  }
};

// Refraction: the map has the source's size; outside it nothing moves.
struct TRefractionMapping : TMapping {
  float Amount;
  const int32_t* Heights;
  int MapW, MapH;
  const int32_t* RowH = nullptr;
  float FY = 0;
  void Row(int Y) {
    FY = static_cast<float>(Y);
    RowH = Y < MapH ? Heights + static_cast<size_t>(Y) * MapW : nullptr;
  }
  void At(int X, float& SX, float& SY) {
    const float V = RowH && X < MapW ? static_cast<float>(RowH[X]) / 3 : 0.0f;
    SX = static_cast<float>(X) + Amount * V;
    SY = FY + Amount * V;
  }
};

// ---------------------------------------------------------------- the walk

// Runs `mapping` over the area rows, polling once per row. Rows run on
// several threads unless Dst is the source itself (then later rows read what
// earlier ones wrote, in the serial order). `prepare` runs once, after the
// first poll let the walk start (it may draw from the filters' generator, as
// the first pixel would).
template <typename M, typename P>
void Walk(const TBitmap32& Src, TBitmap32& Dst, const TRect& area, uint8_t edge, const M& mapping, P&& prepare) {
  const TSourceReader reader(Src, edge);
  const int X0 = area.Left, X1 = area.Right;
  auto row = [&](int y, float& SX, float& SY) {
    M m = mapping;
    const int Y = area.Top + y;
    m.Row(Y);
    TColor32* out = Dst.ScanLine(y);
    for (int X = X0; X < X1; ++X) {
      m.At(X, SX, SY);
      out[X - X0] = reader.Sample(SX, SY);
    }
  };
  if (&Src == &Dst) {
    float SX = 0, SY = 0;
    bool prepared = false;
    ForEachRowPolled(area.Height(), [&](int y) {
      if (!prepared) prepare();
      prepared = true;
      row(y, SX, SY);
    });
    return;
  }
  std::once_flag prepared;
  if constexpr (M::kAnyOrder) {
    // Columns in strips across each thread's rows: a turned or sheared walk
    // then reads a compact patch of the source, which stays in the cache,
    // where a whole row crosses the source's rows (and pages) every few
    // pixels. Every pixel is computed as the row walk computes it.
    constexpr int kStrip = 128, kAhead = kPrefetchRows;
    ForEachRowBlockPolled(
        area.Height(), 64, [](int) {},
        [&](int b, int e) {
          std::call_once(prepared, prepare);
          // The positions of a strip's row, slot r % (kAhead + 1) for the
          // r-th row of the thread's walk (rows of a strip, then the next
          // strip): each is computed kAhead rows before it is sampled.
          const int rows = e - b, strips = (X1 - X0 + kStrip - 1) / kStrip, total = rows * strips;
          float SX[kAhead + 1][kStrip], SY[kAhead + 1][kStrip];
          auto positions = [&](int r) {
            const int x0 = X0 + (r / rows) * kStrip, x1 = std::min(X1, x0 + kStrip);
            M m = mapping;
            m.Row(area.Top + b + r % rows);
            float* sx = SX[r % (kAhead + 1)];
            float* sy = SY[r % (kAhead + 1)];
            for (int X = x0; X < x1; ++X) m.At(X, sx[X - x0], sy[X - x0]);
            return x1 - x0;
          };
          int width[kAhead + 1];
          for (int r = 0; r < std::min(kAhead, total); ++r) width[r % (kAhead + 1)] = positions(r);
          for (int r = 0; r < total; ++r) {
            const int next = r + kAhead;
            if (next < total) width[next % (kAhead + 1)] = positions(next);
            const int k = r % (kAhead + 1), a = next % (kAhead + 1);
            const int x0 = X0 + (r / rows) * kStrip;
            reader.SampleRun(SX[k], SY[k], Dst.ScanLine(b + r % rows) + (x0 - X0), width[k],
                             next < total ? SX[a] : nullptr, next < total ? SY[a] : nullptr,
                             next < total ? width[a] : 0);
          }
        },
        [](int, int) {});
    return;
  }
  ForEachRowPolledParallel(area.Height(), [&](int y) {
    std::call_once(prepared, prepare);
    float SX, SY;
    mapping.StartOfRow(area.Top + y, SX, SY);
    row(y, SX, SY);
  });
}

template <typename M>
void Walk(const TBitmap32& Src, TBitmap32& Dst, const TRect& area, uint8_t edge, const M& mapping) {
  Walk(Src, Dst, area, edge, mapping, [] {});
}

void EnsurePerlinTables() {
  if (!PerlinTables().Ready) PerlinNoise();
}

bool RunMode(const TBitmap32& Src, TBitmap32& Dst, const TRect& area, int Mode) {
  const TTransformState& s = gState;
  const uint8_t edge = s.EdgeAction;
  switch (Mode) {
    case tmKaleidoscope: {
      TKaleidoscopeMapping m;
      m.CX = s.KaleidoCentreXAbs, m.CY = s.KaleidoCentreYAbs;
      m.Angle = s.KaleidoAngle, m.Angle2 = s.KaleidoAngle2;
      m.Sides = static_cast<float>(s.KaleidoSides), m.Radius = s.KaleidoRadius;
      Walk(Src, Dst, area, edge, m);
      return true;
    }
    case tmMarble: {
      TMarbleMapping m;
      m.Scale = s.MarbleXScale, m.SinTable = s.MarbleSinTable.data(), m.CosTable = s.MarbleCosTable.data();
      Walk(Src, Dst, area, edge, m, EnsurePerlinTables);
      return true;
    }
    case tmPolar: {
      const float CX = s.PolarCentreX, CY = s.PolarCentreY;
      switch (s.PolarMode) {
        case 0: {
          TPolarMapping m;
          m.CX = CX, m.CY = CY, m.Radius = s.PolarRadius, m.Height = s.PolarHeight;
          m.Width1 = s.PolarWidth - 1;
          m.ColumnsPerRadian = m.Width1 / (2 * kPiF);
          Walk(Src, Dst, area, edge, m);
          return true;
        }
        case 1: {
          std::vector<TDepolarColumn> columns(static_cast<size_t>(area.Width()));
          for (int X = area.Left; X < area.Right; ++X) columns[X - area.Left] = DepolarColumn(X, s.PolarWidth);
          TDepolarMapping m;
          m.CX = CX, m.CY = CY, m.Radius = s.PolarRadius, m.Height = s.PolarHeight;
          m.Columns = columns.data(), m.X0 = area.Left;
          Walk(Src, Dst, area, edge, m);
          return true;
        }
        case 2: {
          TInversionMapping m;
          m.CX = CX, m.CY = CY, m.CX2 = CX * CX, m.CY2 = CY * CY;
          m.X0 = area.Left, m.X1 = area.Right, m.Top = area.Top;
          Walk(Src, Dst, area, edge, m);
          return true;
        }
        default: return false;
      }
    }
    case tmRipple: {
      if (s.RippleWave > 3) return false;
      std::vector<float> columns(static_cast<size_t>(area.Width()));
      TRippleMapping m;
      m.XAmplitude = s.RippleXAmplitude, m.YAmplitude = s.RippleYAmplitude, m.XWavelength = s.RippleXWavelength;
      m.Wave = s.RippleWave, m.ColumnWave = columns.data(), m.X0 = area.Left;
      const float YAmplitude = s.RippleYAmplitude, YWavelength = s.RippleYWavelength;
      const uint8_t wave = s.RippleWave;
      Walk(Src, Dst, area, edge, m, [&] {
        for (int X = area.Left; X < area.Right; ++X)
          columns[X - area.Left] =
              YAmplitude * TRippleMapping::RippleWaveValue(wave, static_cast<float>(X) / YWavelength);
      });
      return true;
    }
    case tmRotate: {
      TRotateMapping m;
      m.Cos = s.RotateCos, m.Sin = s.RotateSin;
      Walk(Src, Dst, area, edge, m);
      return true;
    }
    case tmShear: {
      TShearMapping m;
      m.XSin = s.ShearXSin, m.YSin = s.ShearYSin, m.XOffset = s.ShearXOffset, m.YOffset = s.ShearYOffset;
      Walk(Src, Dst, area, edge, m);
      return true;
    }
    case tmDisplace: {
      const size_t n = static_cast<size_t>(std::max(s.DisplaceMapWidth, 0)) * std::max(s.DisplaceMapHeight, 0);
      if (n == 0 || s.DisplaceXMap.size() != n || s.DisplaceYMap.size() != n) return false;
      TDisplaceMapping m;
      m.Amount = s.DisplaceAmount, m.XMap = s.DisplaceXMap.data(), m.YMap = s.DisplaceYMap.data();
      m.MapW = s.DisplaceMapWidth, m.MapH = s.DisplaceMapHeight, m.X0 = area.Left;
      Walk(Src, Dst, area, edge, m);
      return true;
    }
    case tmRefraction: {
      const size_t n = static_cast<size_t>(std::max(s.DisplaceMapWidth, 0)) * std::max(s.DisplaceMapHeight, 0);
      if (n == 0 || s.DisplaceXMap.size() != n) return false;
      TRefractionMapping m;
      m.Amount = s.DisplaceAmount, m.Heights = s.DisplaceXMap.data();
      m.MapW = s.DisplaceMapWidth, m.MapH = s.DisplaceMapHeight;
      Walk(Src, Dst, area, edge, m);
      return true;
    }
    default: return false;
  }
}

// f(i) for i = 0 .. n - 1 in runs of `every` items, polling before each
// run; runs go to several threads (f must depend on i alone). False when
// the walk was aborted.
template <typename F>
bool ForEachPolledRun(size_t n, int every, F&& f) {
  const size_t step = static_cast<size_t>(std::max(every, 1));
  const int runs = static_cast<int>((n + step - 1) / step);
  return ForEachRowPolledParallel(runs, [&](int r) {
    const size_t i0 = static_cast<size_t>(r) * step, i1 = std::min(n, i0 + step);
    for (size_t i = i0; i < i1; ++i) f(i);
  });
}

// The maps of the transform state sized for a map of MW x MH pixels; their
// memory is kept from run to run.
void SizeMaps(int MW, int MH) {
  const size_t n = static_cast<size_t>(MW) * MH;
  // Fresh memory comes a slice at a time, a stop point before each (the
  // system clears every page it gives: 96 MB of maps on 4000 x 3000 held the
  // program for a quarter of a second).
  constexpr size_t kSlice = size_t(1) << 20;
  for (std::vector<int32_t>* map : {&gState.DisplaceXMap, &gState.DisplaceYMap}) {
    if (map->size() < n) map->reserve(n);
    while (map->size() < n) {
      StopPoint();
      map->resize(std::min(n, map->size() + kSlice));
    }
    map->resize(n);
  }
  gState.DisplaceMapWidth = MW;
  gState.DisplaceMapHeight = MH;
}

// The greys of Glass's map, kept from run to run like the maps.
std::vector<int32_t> gGrey;

// Glass: the grey (R + G + B) div 8 of every map pixel, then the slopes of
// its 3 x 3 neighbourhood (wrapping round the map): XMap is the left column's
// sum minus the right column's, YMap the lower row's sum minus the upper's.
bool MakeDisplaceMaps(const TBitmap32& Map, int pollEvery) {
  const int MW = Map.Width(), MH = Map.Height();
  SizeMaps(MW, MH);
  gGrey.resize(static_cast<size_t>(MW) * MH);
  int32_t* G = gGrey.data();
  const TColor32* bits = Map.Bits();
  const bool done = ForEachPolledRun(gGrey.size(), pollEvery, [&](size_t i) {
    const TColor32 c = bits[i];
    G[i] = static_cast<int32_t>((((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 8);
  });
  if (!done) return false;
  int32_t* XMap = gState.DisplaceXMap.data();
  int32_t* YMap = gState.DisplaceYMap.data();
  ParallelForStoppable(MH, 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const int32_t* up = G + static_cast<size_t>(y == 0 ? MH - 1 : y - 1) * MW;
      const int32_t* mid = G + static_cast<size_t>(y) * MW;
      const int32_t* down = G + static_cast<size_t>(y + 1 == MH ? 0 : y + 1) * MW;
      int32_t* xo = XMap + static_cast<size_t>(y) * MW;
      int32_t* yo = YMap + static_cast<size_t>(y) * MW;
      for (int x = 0; x < MW; ++x) {
        const int l = x == 0 ? MW - 1 : x - 1, r = x + 1 == MW ? 0 : x + 1;
        xo[x] = (up[l] + mid[l] + down[l]) - (up[r] + mid[r] + down[r]);
        yo[x] = (down[l] + down[x] + down[r]) - (up[l] + up[x] + up[r]);
      }
    }
  });
  return true;
}

// Refraction: R + G + B of every pixel of the map at the source's size, into
// both maps.
bool MakeHeightMaps(const TBitmap32& Map, int W, int H, int pollEvery) {
  const TBitmap32* heights = &Map;
  TBitmap32 stretched;
  if (Map.Width() != W || Map.Height() != H) {
    TBitmap32 how(Map);
    how.DrawMode = dmOpaque;
    how.Resampler = TKernelResampler(TKernelKind::Mitchell);
    stretched.SetSize(W, H);
    stretched.Draw(stretched.BoundsRect(), how.BoundsRect(), how);
    heights = &stretched;
  }
  SizeMaps(W, H);
  int32_t* XMap = gState.DisplaceXMap.data();
  int32_t* YMap = gState.DisplaceYMap.data();
  const TColor32* bits = heights->Bits();
  return ForEachPolledRun(gState.DisplaceXMap.size(), pollEvery, [&](size_t i) {
    const TColor32 c = bits[i];
    XMap[i] = YMap[i] = static_cast<int32_t>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
  });
}

}  // namespace

TTransformState& TransformState() { return gState; }
void ResetTransformState() { gState = TTransformState{}; }

TColor32 EdgePixel(const TBitmap32& Src, int X, int Y, uint8_t EdgeAction) {
  if (Src.Empty()) return 0;
  const int x = EdgeIndex(X, Src.Width(), EdgeAction), y = EdgeIndex(Y, Src.Height(), EdgeAction);
  return x < 0 || y < 0 ? 0 : Src.Pixel(x, y);
}

void TransformBitmap(const TBitmap32& Src, TBitmap32& Dst, int Mode) {
  BeginGalleryEffect();
  TStageState& stage = EffectHost().StageState();
  const bool preview =
      stage.StageEditMode && !stage.StageApplyRun && !stage.TransformWholeImage && Mode != tmRefraction;
  stage.TransformWholeImage = false;
  if (Src.Empty() || Dst.Empty()) return;
  TRect area = Dst.BoundsRect();
  const TBitmap32* source = &Src;
  TBitmap32 copy;
  if (preview) {
    const TRect r = IntersectRect(stage.StagePreviewRect, Src.BoundsRect());
    if (!r.IsEmpty()) {
      area = r;
      if (Dst.Width() != r.Width() || Dst.Height() != r.Height()) {
        if (&Src == &Dst) {
          copy = Src;
          source = &copy;
        }
        // The rows an abort leaves out show the source's pixels there.
        Dst.SetSize(r.Width(), r.Height());
        for (int y = 0; y < r.Height(); ++y)
          std::memcpy(Dst.ScanLine(y), source->PixelPtr(r.Left, r.Top + y), sizeof(TColor32) * r.Width());
      }
    }
  }
  if (RunMode(*source, Dst, area, Mode)) Dst.Changed();
}

void KaleidoscopeFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float Angle, float Angle2,
                        float CentreX, float CentreY, int32_t Sides, float Radius) {
  BeginGalleryEffect();
  TTransformState& s = gState;
  s.EdgeAction = EdgeAction;
  s.KaleidoAngle = Angle;
  s.KaleidoAngle2 = Angle2;
  s.KaleidoCentreX = CentreX;
  s.KaleidoCentreY = CentreY;
  s.KaleidoSides = Sides;
  s.KaleidoRadius = Radius;
  s.KaleidoCentreXAbs = static_cast<float>(Src.Width()) * CentreX;
  s.KaleidoCentreYAbs = static_cast<float>(Src.Height()) * CentreY;
  TransformBitmap(Src, Dst, tmKaleidoscope);
}

void MarbleFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XScale, float YScale,
                  float /*Amount*/, float Turbulence) {
  BeginGalleryEffect();
  TTransformState& s = gState;
  s.EdgeAction = EdgeAction;
  s.MarbleXScale = XScale;
  s.MarbleYScale = YScale;
  s.MarbleTurbulence = Turbulence;
  for (int i = 0; i < 256; ++i) {
    const float A = static_cast<float>(i) * 2 * kPiF / 256 * Turbulence;
    s.MarbleSinTable[i] = -YScale * std::sin(A);
    s.MarbleCosTable[i] = YScale * std::cos(A);
  }
  TransformBitmap(Src, Dst, tmMarble);
}

void PolarFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, uint8_t PolarMode) {
  BeginGalleryEffect();
  TTransformState& s = gState;
  s.EdgeAction = EdgeAction;
  s.PolarMode = PolarMode;
  s.PolarWidth = static_cast<float>(Src.Width());
  s.PolarHeight = static_cast<float>(Src.Height());
  s.PolarCentreX = s.PolarWidth / 2;
  s.PolarCentreY = s.PolarHeight / 2;
  s.PolarRadius = std::max(s.PolarCentreX, s.PolarCentreY);
  TransformBitmap(Src, Dst, tmPolar);
}

void RippleFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XAmplitude, float YAmplitude,
                  float XWavelength, float YWavelength, uint8_t Wave) {
  BeginGalleryEffect();
  TTransformState& s = gState;
  s.EdgeAction = EdgeAction;
  s.RippleXAmplitude = XAmplitude;
  s.RippleYAmplitude = YAmplitude;
  s.RippleXWavelength = XWavelength;
  s.RippleYWavelength = YWavelength;
  s.RippleWave = Wave;
  TransformBitmap(Src, Dst, tmRipple);
}

void RotateFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float Angle) {
  BeginGalleryEffect();
  TTransformState& s = gState;
  s.EdgeAction = EdgeAction;
  s.RotateCos = std::cos(Angle);
  s.RotateSin = std::sin(Angle);
  TransformBitmap(Src, Dst, tmRotate);
}

void ShearFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XAngle, float YAngle, float XOffset,
                 float YOffset) {
  BeginGalleryEffect();
  TTransformState& s = gState;
  s.EdgeAction = EdgeAction;
  s.ShearXSin = std::sin(XAngle);
  s.ShearYSin = std::sin(YAngle);
  s.ShearXOffset = XOffset;
  s.ShearYOffset = YOffset;
  TransformBitmap(Src, Dst, tmShear);
}

void DisplaceFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Map, uint8_t EdgeAction, float Amount) {
  BeginGalleryEffect();
  TTransformState& s = gState;
  s.EdgeAction = EdgeAction;
  s.DisplaceAmount = Amount;
  if (Src.Empty() || Dst.Empty() || Map.Empty()) return;
  if (!MakeDisplaceMaps(Map, Dst.Width())) return;
  TransformBitmap(Src, Dst, tmDisplace);
}

void RefractionFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Map, uint8_t EdgeAction, float Amount) {
  BeginGalleryEffect();
  TTransformState& s = gState;
  s.EdgeAction = EdgeAction;
  s.DisplaceAmount = Amount;
  if (Src.Empty() || Dst.Empty() || Map.Empty()) return;
  if (!MakeHeightMaps(Map, Src.Width(), Src.Height(), Dst.Width())) return;
  TransformBitmap(Src, Dst, tmRefraction);
}

}  // namespace qtx
