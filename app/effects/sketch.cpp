#include "effects/sketch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

#include "engine/effect_conventions.h"
#include "effects/effect_services.h"
#include "engine/gaussian_blur.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "parallel/vector_level.h"
#include "progress/progress.h"

namespace qtx {

void DesaturateBitmap(TBitmap32& Bitmap) {
  ForEachPixel(Bitmap, [](TColor32& c) {
    const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
    if (AlphaComponent(c) == 0 || (r == g && g == b)) return;
    const int v = ClampToByte(static_cast<int>(Round(0.299 * r + 0.587 * g + 0.114 * b)));
    c = WithRGB(c, v, v, v);
  });
}

void InvertBitmapColors(TBitmap32& Bitmap) {
  ForEachPixel(Bitmap, [](TColor32& c) { c = InvertColor(c); });
}

TColor32 ColorDodgePixel(TColor32 Blurred, TColor32 Base) {
  auto dodge = [](int a, int b) { return a < 255 ? std::min(255, b * 255 / (255 - a)) : b; };
  return WithRGB(Base, dodge(RedComponent(Blurred), RedComponent(Base)),
                 dodge(GreenComponent(Blurred), GreenComponent(Base)), dodge(BlueComponent(Blurred), BlueComponent(Base)));
}

void PencilSketchFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount) {
  if (Src.Empty()) return;
  Radius = ClampInt(Radius, 1, 20);
  TBitmap32 grey(Src);
  DesaturateBitmap(grey);
  TBitmap32 base(grey);
  InvertBitmapColors(grey);
  GaussianBlurBitmap(grey, Radius);
  const size_t n = static_cast<size_t>(base.Width()) * static_cast<size_t>(base.Height());
  for (size_t i = 0; i < n; ++i) base.Bits()[i] = ColorDodgePixel(grey.Bits()[i], base.Bits()[i]);
  Dst.SetSize(base.Width(), base.Height());
  std::copy(base.Bits(), base.Bits() + n, Dst.Bits());
  ApplyChannelGammas(Dst, Amount, 0, 0, 0);
  Dst.Changed();
}

namespace {

// The unsharp mask's step along one row: p holds the row as it was and is
// rewritten, q the row blurred. `scaled` is Round(difference x Amount) for
// every difference -255 .. 255.
void UnsharpRow(const int* scaled, int t, const TColor32* q, TColor32* p, int w) {
  for (int x = 0; x < w; ++x) {
    const TColor32 px = p[x], qx = q[x];
    const int pr = (px >> 16) & 0xFF, pg = (px >> 8) & 0xFF, pb = px & 0xFF;
    const int dr = scaled[pr - static_cast<int>((qx >> 16) & 0xFF) + 255];
    const int dg = scaled[pg - static_cast<int>((qx >> 8) & 0xFF) + 255];
    const int db = scaled[pb - static_cast<int>(qx & 0xFF) + 255];
    if ((std::abs(dr) + std::abs(dg) + std::abs(db)) / 3 < t) continue;
    auto apply = [t](int v, int d) {
      const int dk = d > 0 ? std::max(0, d - t) : std::min(0, d + t);
      return ClampChannel(v + dk);
    };
    p[x] = WithRGB(px, apply(pr, dr), apply(pg, dg), apply(pb, db));
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
constexpr __mmask16 kAll16 = 0xFFFF;

// Round(d x amount) of 8 differences, as the table holds it: the same
// product in double, rounded to nearest with halves to even.
__attribute__((target("avx512f"))) inline __m256i ScaledDifferences8(__m256i v, __m512d amount) {
  const __m512d x = _mm512_maskz_mul_pd(0xFF, _mm512_maskz_cvtepi32_pd(0xFF, v), amount);
  return _mm512_maskz_cvttpd_epi32(0xFF,
                                   _mm512_maskz_roundscale_pd(0xFF, x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

// The same for 16.
__attribute__((target("avx512f"))) inline __m512i ScaledDifferences(__m512i d, __m512d amount) {
  const __m256i lo = ScaledDifferences8(_mm512_maskz_extracti64x4_epi64(0xF, d, 0), amount);
  const __m256i hi = ScaledDifferences8(_mm512_maskz_extracti64x4_epi64(0xF, d, 1), amount);
  return _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(lo), hi, 1);
}

// UnsharpRow sixteen pixels at a time, where the processor has AVX-512.
__attribute__((target("avx512f"))) void UnsharpRowAvx512(double amount, int t, const TColor32* q, TColor32* p,
                                                         int w) {
  const __m512d a = _mm512_set1_pd(amount);
  const __m512i byte = _mm512_set1_epi32(0xFF), zero = _mm512_setzero_si512();
  const __m512i tv = _mm512_set1_epi32(t), three = _mm512_set1_epi32(3 * t);
  for (int x = 0; x < w; x += 16) {
    const __mmask16 in = w - x >= 16 ? kAll16 : static_cast<__mmask16>((1u << (w - x)) - 1);
    const __m512i P = _mm512_maskz_loadu_epi32(in, p + x), Q = _mm512_maskz_loadu_epi32(in, q + x);
    // Red, green and blue.
    const __m512i v[3] = {_mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, P, 16), byte),
                          _mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, P, 8), byte), _mm512_and_si512(P, byte)};
    const __m512i u[3] = {_mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, Q, 16), byte),
                          _mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, Q, 8), byte), _mm512_and_si512(Q, byte)};
    __m512i d[3], r[3];
    for (int c = 0; c < 3; ++c) d[c] = ScaledDifferences(_mm512_sub_epi32(v[c], u[c]), a);
    const __m512i sum = _mm512_add_epi32(
        _mm512_add_epi32(_mm512_maskz_abs_epi32(kAll16, d[0]), _mm512_maskz_abs_epi32(kAll16, d[1])),
        _mm512_maskz_abs_epi32(kAll16, d[2]));
    // (sum / 3 < t) is (sum < 3 t) for sums and thresholds of 0 and more.
    const __mmask16 change = _mm512_mask_cmpge_epi32_mask(in, sum, three);
    for (int c = 0; c < 3; ++c) {
      // d > 0: max(0, d - t); else min(0, d + t); the other term is 0.
      const __m512i dk = _mm512_add_epi32(_mm512_maskz_max_epi32(kAll16, zero, _mm512_sub_epi32(d[c], tv)),
                                          _mm512_maskz_min_epi32(kAll16, zero, _mm512_add_epi32(d[c], tv)));
      r[c] = _mm512_maskz_min_epi32(kAll16, _mm512_maskz_max_epi32(kAll16, _mm512_add_epi32(v[c], dk), zero), byte);
    }
    __m512i out = _mm512_and_si512(P, _mm512_set1_epi32(int32_t(0xFF000000u)));
    out = _mm512_or_si512(out, _mm512_maskz_slli_epi32(kAll16, r[0], 16));
    out = _mm512_or_si512(out, _mm512_maskz_slli_epi32(kAll16, r[1], 8));
    out = _mm512_or_si512(out, r[2]);
    _mm512_mask_storeu_epi32(p + x, change, out);
  }
}
#endif

}  // namespace

void UnsharpMaskFilter(TBitmap32& Bitmap, double Amount, double Radius, uint8_t Threshold) {
  if (Bitmap.Empty()) return;
  // NaN takes the low bound, like any value below it.
  Amount = Amount > 5 ? 5 : (Amount >= 0.01 ? Amount : 0.01);
  Radius = Radius > 250 ? 250 : (Radius >= 0.1 ? Radius : 0.1);
  const int t = Threshold;
  // Round(difference x Amount) for every difference -255 .. 255.
  int scaled[511];
  for (int d = -255; d <= 255; ++d) scaled[d + 255] = static_cast<int>(Round(d * Amount));
  std::function<void(int, const TColor32*, TColor32*, int)> finish = [&](int, const TColor32* q, TColor32* p, int w) {
    UnsharpRow(scaled, t, q, p, w);
  };
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  if (UseAvx512())
    finish = [&](int, const TColor32* q, TColor32* p, int w) { UnsharpRowAvx512(Amount, t, q, p, w); };
#endif
  // The blur runs down the picture once, each blurred row applied to its
  // row at once. Between groups of rows the user is answered and a stop is
  // seen (the rows already done stay).
  GaussianBlurRows(Bitmap, Radius, 64, [] {
    Progress().Pump();
    return !FilterAbort();
  }, finish);
}

}  // namespace qtx
