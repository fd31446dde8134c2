#include "tools/color_balance.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "parallel/vector_level.h"

namespace qtx {

namespace {

double Ramp(int i) { return 1.075 - 1.0 / (i / 16.0 + 1.0); }

double Hump(int i) {
  const double t = (i - 127) / 127.0;
  return 0.667 * (1.0 - t * t);
}

TColorTransfer MakeColorTransfer() {
  TColorTransfer t;
  for (int i = 0; i < 256; ++i) {
    const size_t k = static_cast<size_t>(i);
    t.ShadowRaise[k] = Hump(i);
    t.ShadowLower[k] = Ramp(255 - i);
    t.MidtoneRaise[k] = Hump(i);
    t.MidtoneLower[k] = Hump(i);
    t.HighlightRaise[k] = Ramp(i);
    t.HighlightLower[k] = Hump(i);
  }
  return t;
}

// One channel's table: i through the three ranges' steps in turn.
void BuildChannel(const std::array<int, 3>& settings, std::array<uint8_t, 256>& lookup) {
  const TColorTransfer& transfer = ColorTransfer();
  for (int i = 0; i < 256; ++i) {
    int v = i;
    for (int range = tmShadows; range <= tmHighlights; ++range) {
      const int setting = settings[static_cast<size_t>(range)];
      const double weight = transfer.Table(range, setting)[static_cast<size_t>(v)];
      v = ClampColorByte(v + static_cast<int>(Round(setting * weight)));
    }
    lookup[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
  }
}

// One channel of the HLS model at hue h (degrees, brought into 0..360 once).
float HlsChannel(float m1, float m2, float h) {
  if (h > 360.0f)
    h -= 360.0f;
  else if (h < 0.0f)
    h += 360.0f;
  if (h < 60.0f) return m1 + (m2 - m1) * h / 60.0f;
  if (h < 180.0f) return m2;
  if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
  return m1;
}

int HlsByte(float x) { return ClampColorByte(static_cast<int>(Round(static_cast<double>(x * 255.0f)))); }

// ---------------------------------------------------------------- lightness kept
//
// The round trip ColorToHLSInt -> ClampSaturation -> HLSIntToColor with the
// lightness replaced, as one straight run of the same single-precision steps:
// every sum, product and quotient is the one the two wrappers compute, in the
// same order, so every form below gives their pixels bit for bit. What the
// wrappers decide by branches is chosen here by selects:
// - a grey balanced colour (largest = smallest) has hue 0 and saturation
//   ClampSaturation(0) = 1;
// - the hue's three cases differ only in the difference divided and the
//   degrees added; a negative hue (red largest) gains 360;
// - of the three channels' hues (H + 120 held to 0..360, H, H - 120 held to
//   0..360) at most one falls on a slope, [0, 60) or [180, 240), the others
//   are m2 below 180 and m1 above: the sextant H div 60 says which channel
//   takes which of m1, m2 and the one slope value of the pixel (the tables
//   below);
// - (mx + mn) / 2 is (mx + mn) x 0.5, the same value; the rounding of
//   Round(x) (halves to even) is the instruction's own round to nearest.

// The sextant k = H div 60 of a hue H of 0..360 (6 for 360, taken as 5).
// On its slope a channel has t degrees, H - 60k when rising and 60(k + 1) - H
// when falling: t = H x kSlopeSign[k] + kSlopeBase[k], whole numbers, exact.
// Where a channel's hue sits on a sextant's edge the wrappers may take its
// flat part, m1, where this takes the slope at t = 0: m1 + 0 = m1, the same.
constexpr float kSlopeSign[8] = {1, -1, 1, -1, 1, -1, -1, 0};
constexpr float kSlopeBase[8] = {0, 120, -120, 240, -240, 360, 360, 0};
// The three values of a pixel as bytes m1 | m2 << 8 | slope << 16: the
// shift that brings each channel's own byte down, by sextant.
constexpr int32_t kRedShift[8] = {8, 16, 0, 0, 16, 8, 8, 0};
constexpr int32_t kGreenShift[8] = {16, 8, 8, 16, 0, 0, 0, 0};
constexpr int32_t kBlueShift[8] = {0, 0, 16, 8, 8, 16, 16, 0};
// H div 60 for whole H of 0..360, by a product and a shift.
constexpr int32_t kSextantScale = 1093;
constexpr int kSextantShift = 16;

// The plain form of one pixel: balanced's hue and saturation, source's
// lightness, balanced's alpha.
TColor32 KeepLightnessPixel(TColor32 source, TColor32 balanced) {
  const float r = RedComponent(balanced) / 255.0f, g = GreenComponent(balanced) / 255.0f,
              b = BlueComponent(balanced) / 255.0f;
  const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  const float sum = mx + mn, d = mx - mn;
  const bool grey = mx == mn;
  const float s = d / ((sum * 0.5f) <= 0.5f ? sum : 2.0f - mx - mn);
  const bool redMax = r == mx, greenMax = !redMax && g == mx;
  const float num = redMax ? g - b : (greenMax ? b - r : r - g);
  float h = num * 60.0f / d + (redMax ? 0.0f : (greenMax ? 120.0f : 240.0f));
  h = h < 0.0f ? h + 360.0f : h;
  const float hue = grey ? 0.0f : static_cast<float>(Round(static_cast<double>(h)));
  const int satInt = ClampSaturation(static_cast<int>(Round(static_cast<double>(s * 255.0f))));
  const float sat = grey ? 1.0f : static_cast<float>(satInt);

  const float l = ColorLightness(source) / 255.0f, sf = sat / 255.0f;
  const float m2 = l <= 0.5f ? l * (1.0f + sf) : l + sf - l * sf;
  const float m1 = 2.0f * l - m2;
  const int k = (static_cast<int>(hue) * kSextantScale) >> kSextantShift;
  const float t = hue * kSlopeSign[k] + kSlopeBase[k];
  const float slope = m1 + (m2 - m1) * t / 60.0f;
  const uint32_t bytes = uint32_t(RoundToByte(m1 * 255.0f)) | uint32_t(RoundToByte(m2 * 255.0f)) << 8 |
                         uint32_t(RoundToByte(slope * 255.0f)) << 16;
  return (balanced & 0xFF000000u) | ((bytes >> kRedShift[k]) & 0xFF) << 16 | ((bytes >> kGreenShift[k]) & 0xFF) << 8 |
         ((bytes >> kBlueShift[k]) & 0xFF);
}

void KeepLightnessPlain(const TColor32* source, const TColor32* balanced, TColor32* dst, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = KeepLightnessPixel(source[i], balanced[i]);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Named apart: this file may share a compilation unit with other vector loops.
namespace keep_lightness {

// (The zero-masking forms of AVX-512 where the plain ones leave this compiler
// warning about their undefined pass-through operand.)
constexpr __mmask16 kAll16 = 0xFFFF;
constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// k / 255 for a whole k of 0..255 without a division: 1/255 split into a
// float and the float nearest its remainder, k times both summed by one
// fused multiply-add. In binary k / 255 is k's eight bits repeated, so it lies
// at least 2^-9 of a unit in the last place away from any halfway point
// between floats: far beyond the split's error, and the one rounding lands
// where the division's does.
constexpr float kOver255 = 1.0f / 255.0f;
constexpr float kOver255Rest = static_cast<float>(1.0 / 255.0 - static_cast<double>(kOver255));

#define QTX_TARGET_AVX512 __attribute__((target("avx512f")))

QTX_TARGET_AVX512 inline __m512 Over255(__m512 k) {
  return _mm512_fmadd_ps(k, _mm512_set1_ps(kOver255), _mm512_mul_ps(k, _mm512_set1_ps(kOver255Rest)));
}

// One channel of c, divided by 255.
QTX_TARGET_AVX512 inline __m512 ChannelOf(__m512i c, int shift) {
  return Over255(_mm512_maskz_cvtepi32_ps(
      kAll16, _mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, c, unsigned(shift)), _mm512_set1_epi32(0xFF))));
}

QTX_TARGET_AVX512 inline __m512i ChannelByte(__m512 v, __m512 k255) {
  const __m512 x = _mm512_maskz_roundscale_ps(kAll16, _mm512_mul_ps(v, k255), kNearest);
  return _mm512_maskz_cvttps_epi32(
      kAll16, _mm512_maskz_min_ps(kAll16, _mm512_maskz_max_ps(kAll16, x, _mm512_setzero_ps()), k255));
}

QTX_TARGET_AVX512 void KeepLightnessAvx512(const TColor32* source, const TColor32* balanced, TColor32* dst,
                                           size_t count) {
  const __m512 k255 = _mm512_set1_ps(255.0f), k360 = _mm512_set1_ps(360.0f), k120 = _mm512_set1_ps(120.0f);
  const __m512 k60 = _mm512_set1_ps(60.0f), k240 = _mm512_set1_ps(240.0f);
  const __m512 half = _mm512_set1_ps(0.5f), one = _mm512_set1_ps(1.0f), two = _mm512_set1_ps(2.0f);
  const __m512i low = _mm512_set1_epi32(0xFF), sextantScale = _mm512_set1_epi32(kSextantScale);
  const __m512 slopeSign = _mm512_maskz_loadu_ps(0xFF, kSlopeSign);
  const __m512 slopeBase = _mm512_maskz_loadu_ps(0xFF, kSlopeBase);
  const __m512i redShift = _mm512_maskz_loadu_epi32(0xFF, kRedShift);
  const __m512i greenShift = _mm512_maskz_loadu_epi32(0xFF, kGreenShift);
  const __m512i blueShift = _mm512_maskz_loadu_epi32(0xFF, kBlueShift);
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512i bal = _mm512_loadu_si512(balanced + i), src = _mm512_loadu_si512(source + i);
    // The balanced colour's hue and saturation.
    const __m512 r = ChannelOf(bal, 16), g = ChannelOf(bal, 8), b = ChannelOf(bal, 0);
    const __m512 mx = _mm512_maskz_max_ps(kAll16, r, _mm512_maskz_max_ps(kAll16, g, b));
    const __m512 mn = _mm512_maskz_min_ps(kAll16, r, _mm512_maskz_min_ps(kAll16, g, b));
    const __m512 sum = _mm512_add_ps(mx, mn), d = _mm512_sub_ps(mx, mn);
    const __mmask16 grey = _mm512_cmp_ps_mask(mx, mn, _CMP_EQ_OQ);
    const __mmask16 dark = _mm512_cmp_ps_mask(_mm512_mul_ps(sum, half), half, _CMP_LE_OQ);
    const __m512 s = _mm512_div_ps(d, _mm512_mask_blend_ps(dark, _mm512_sub_ps(_mm512_sub_ps(two, mx), mn), sum));
    const __mmask16 redMax = _mm512_cmp_ps_mask(r, mx, _CMP_EQ_OQ);
    const __mmask16 greenMax = _mm512_mask_cmp_ps_mask(__mmask16(~redMax), g, mx, _CMP_EQ_OQ);
    __m512 num = _mm512_sub_ps(r, g), off = k240;
    num = _mm512_mask_blend_ps(greenMax, num, _mm512_sub_ps(b, r));
    off = _mm512_mask_blend_ps(greenMax, off, k120);
    num = _mm512_mask_blend_ps(redMax, num, _mm512_sub_ps(g, b));
    off = _mm512_mask_blend_ps(redMax, off, _mm512_setzero_ps());
    __m512 h = _mm512_add_ps(_mm512_div_ps(_mm512_mul_ps(num, k60), d), off);
    h = _mm512_mask_add_ps(h, _mm512_cmp_ps_mask(h, _mm512_setzero_ps(), _CMP_LT_OQ), h, k360);
    const __m512 hue = _mm512_maskz_roundscale_ps(__mmask16(~grey), h, kNearest);
    __m512 sat = _mm512_maskz_roundscale_ps(kAll16, _mm512_mul_ps(s, k255), kNearest);
    sat = _mm512_maskz_min_ps(kAll16, _mm512_maskz_max_ps(kAll16, sat, one), k255);
    sat = _mm512_mask_blend_ps(grey, sat, one);

    // The source's lightness: (largest + smallest) div 2 of its bytes.
    const __m512i sr = _mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, src, 16), low);
    const __m512i sg = _mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, src, 8), low);
    const __m512i sb = _mm512_and_si512(src, low);
    const __m512i lsum = _mm512_add_epi32(_mm512_maskz_max_epi32(kAll16, sr, _mm512_maskz_max_epi32(kAll16, sg, sb)),
                                          _mm512_maskz_min_epi32(kAll16, sr, _mm512_maskz_min_epi32(kAll16, sg, sb)));
    const __m512 l = Over255(_mm512_maskz_cvtepi32_ps(kAll16, _mm512_maskz_srli_epi32(kAll16, lsum, 1)));
    const __m512 sf = Over255(sat);
    const __mmask16 lower = _mm512_cmp_ps_mask(l, half, _CMP_LE_OQ);
    const __m512 m2 = _mm512_mask_blend_ps(lower, _mm512_sub_ps(_mm512_add_ps(l, sf), _mm512_mul_ps(l, sf)),
                                           _mm512_mul_ps(l, _mm512_add_ps(one, sf)));
    const __m512 m1 = _mm512_sub_ps(_mm512_mul_ps(two, l), m2);

    // The sextant picks the slope's degrees and each channel's byte.
    const __m512i k = _mm512_maskz_srli_epi32(
        kAll16, _mm512_mullo_epi32(_mm512_maskz_cvttps_epi32(kAll16, hue), sextantScale), kSextantShift);
    const __m512 t = _mm512_add_ps(_mm512_mul_ps(hue, _mm512_maskz_permutexvar_ps(kAll16, k, slopeSign)),
                                   _mm512_maskz_permutexvar_ps(kAll16, k, slopeBase));
    const __m512 slope = _mm512_add_ps(m1, _mm512_div_ps(_mm512_mul_ps(_mm512_sub_ps(m2, m1), t), k60));
    const __m512i bytes = _mm512_or_si512(
        _mm512_or_si512(ChannelByte(m1, k255), _mm512_maskz_slli_epi32(kAll16, ChannelByte(m2, k255), 8)),
        _mm512_maskz_slli_epi32(kAll16, ChannelByte(slope, k255), 16));
    __m512i out = _mm512_and_si512(bal, _mm512_set1_epi32(int32_t(0xFF000000u)));
    const __m512i* const shifts[3] = {&redShift, &greenShift, &blueShift};
    for (int c = 0; c < 3; ++c) {
      const __m512i shift = _mm512_maskz_permutexvar_epi32(kAll16, k, *shifts[c]);
      const __m512i v = _mm512_and_si512(_mm512_maskz_srlv_epi32(kAll16, bytes, shift), low);
      out = _mm512_or_si512(out, _mm512_maskz_slli_epi32(kAll16, v, unsigned(16 - 8 * c)));
    }
    _mm512_storeu_si512(dst + i, out);
  }
  KeepLightnessPlain(source + i, balanced + i, dst + i, count - i);
}

#define QTX_TARGET_AVX2 __attribute__((target("avx2,fma")))

QTX_TARGET_AVX2 inline __m256 Over255(__m256 k) {
  return _mm256_fmadd_ps(k, _mm256_set1_ps(kOver255), _mm256_mul_ps(k, _mm256_set1_ps(kOver255Rest)));
}

QTX_TARGET_AVX2 inline __m256 ChannelOf(__m256i c, int shift) {
  return Over255(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(c, shift), _mm256_set1_epi32(0xFF))));
}

QTX_TARGET_AVX2 inline __m256i ChannelByte(__m256 v, __m256 k255) {
  const __m256 x = _mm256_round_ps(_mm256_mul_ps(v, k255), kNearest);
  return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), k255));
}

// The AVX-512 form's steps on eight pixels; a select takes its second value
// where the mask is set.
QTX_TARGET_AVX2 void KeepLightnessAvx2(const TColor32* source, const TColor32* balanced, TColor32* dst,
                                       size_t count) {
  const __m256 k255 = _mm256_set1_ps(255.0f), k360 = _mm256_set1_ps(360.0f), k120 = _mm256_set1_ps(120.0f);
  const __m256 k60 = _mm256_set1_ps(60.0f), k240 = _mm256_set1_ps(240.0f);
  const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
  const __m256 zero = _mm256_setzero_ps();
  const __m256i low = _mm256_set1_epi32(0xFF), sextantScale = _mm256_set1_epi32(kSextantScale);
  const __m256 slopeSign = _mm256_loadu_ps(kSlopeSign), slopeBase = _mm256_loadu_ps(kSlopeBase);
  const __m256i redShift = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kRedShift));
  const __m256i greenShift = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kGreenShift));
  const __m256i blueShift = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kBlueShift));
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i bal = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(balanced + i));
    const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256 r = ChannelOf(bal, 16), g = ChannelOf(bal, 8), b = ChannelOf(bal, 0);
    const __m256 mx = _mm256_max_ps(r, _mm256_max_ps(g, b)), mn = _mm256_min_ps(r, _mm256_min_ps(g, b));
    const __m256 sum = _mm256_add_ps(mx, mn), d = _mm256_sub_ps(mx, mn);
    const __m256 grey = _mm256_cmp_ps(mx, mn, _CMP_EQ_OQ);
    const __m256 dark = _mm256_cmp_ps(_mm256_mul_ps(sum, half), half, _CMP_LE_OQ);
    const __m256 s = _mm256_div_ps(d, _mm256_blendv_ps(_mm256_sub_ps(_mm256_sub_ps(two, mx), mn), sum, dark));
    const __m256 redMax = _mm256_cmp_ps(r, mx, _CMP_EQ_OQ);
    const __m256 greenMax = _mm256_andnot_ps(redMax, _mm256_cmp_ps(g, mx, _CMP_EQ_OQ));
    __m256 num = _mm256_blendv_ps(_mm256_sub_ps(r, g), _mm256_sub_ps(b, r), greenMax);
    __m256 off = _mm256_blendv_ps(k240, k120, greenMax);
    num = _mm256_blendv_ps(num, _mm256_sub_ps(g, b), redMax);
    off = _mm256_blendv_ps(off, zero, redMax);
    __m256 h = _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(num, k60), d), off);
    h = _mm256_blendv_ps(h, _mm256_add_ps(h, k360), _mm256_cmp_ps(h, zero, _CMP_LT_OQ));
    const __m256 hue = _mm256_andnot_ps(grey, _mm256_round_ps(h, kNearest));
    __m256 sat = _mm256_round_ps(_mm256_mul_ps(s, k255), kNearest);
    sat = _mm256_blendv_ps(_mm256_min_ps(_mm256_max_ps(sat, one), k255), one, grey);

    const __m256i sr = _mm256_and_si256(_mm256_srli_epi32(src, 16), low);
    const __m256i sg = _mm256_and_si256(_mm256_srli_epi32(src, 8), low);
    const __m256i sb = _mm256_and_si256(src, low);
    const __m256i lsum = _mm256_add_epi32(_mm256_max_epi32(sr, _mm256_max_epi32(sg, sb)),
                                          _mm256_min_epi32(sr, _mm256_min_epi32(sg, sb)));
    const __m256 l = Over255(_mm256_cvtepi32_ps(_mm256_srli_epi32(lsum, 1)));
    const __m256 sf = Over255(sat);
    const __m256 m2 = _mm256_blendv_ps(_mm256_sub_ps(_mm256_add_ps(l, sf), _mm256_mul_ps(l, sf)),
                                       _mm256_mul_ps(l, _mm256_add_ps(one, sf)), _mm256_cmp_ps(l, half, _CMP_LE_OQ));
    const __m256 m1 = _mm256_sub_ps(_mm256_mul_ps(two, l), m2);

    const __m256i k = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_cvttps_epi32(hue), sextantScale), kSextantShift);
    const __m256 t = _mm256_add_ps(_mm256_mul_ps(hue, _mm256_permutevar8x32_ps(slopeSign, k)),
                                   _mm256_permutevar8x32_ps(slopeBase, k));
    const __m256 slope = _mm256_add_ps(m1, _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(m2, m1), t), k60));
    const __m256i bytes =
        _mm256_or_si256(_mm256_or_si256(ChannelByte(m1, k255), _mm256_slli_epi32(ChannelByte(m2, k255), 8)),
                        _mm256_slli_epi32(ChannelByte(slope, k255), 16));
    __m256i out = _mm256_and_si256(bal, _mm256_set1_epi32(int32_t(0xFF000000u)));
    const __m256i* const shifts[3] = {&redShift, &greenShift, &blueShift};
    for (int c = 0; c < 3; ++c) {
      const __m256i v = _mm256_and_si256(_mm256_srlv_epi32(bytes, _mm256_permutevar8x32_epi32(*shifts[c], k)), low);
      out = _mm256_or_si256(out, _mm256_slli_epi32(v, 16 - 8 * c));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  KeepLightnessPlain(source + i, balanced + i, dst + i, count - i);
}

#undef QTX_TARGET_AVX512
#undef QTX_TARGET_AVX2
}  // namespace keep_lightness
#endif

}  // namespace

const TColorTransfer::TTable& TColorTransfer::Table(int range, int setting) const {
  const bool raise = setting > 0;
  switch (range) {
    case tmShadows: return raise ? ShadowRaise : ShadowLower;
    case tmHighlights: return raise ? HighlightRaise : HighlightLower;
    default: return raise ? MidtoneRaise : MidtoneLower;
  }
}

const TColorTransfer& ColorTransfer() {
  static const TColorTransfer transfer = MakeColorTransfer();
  return transfer;
}

int ColorLightness(TColor32 Color) {
  const int r = RedComponent(Color), g = GreenComponent(Color), b = BlueComponent(Color);
  return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

void ColorToHLSInt(TColor32 Color, int& H, int& L, int& S) {
  const float r = RedComponent(Color) / 255.0f, g = GreenComponent(Color) / 255.0f, b = BlueComponent(Color) / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const float l = (mx + mn) / 2.0f;
  float s = 0.0f, h = 0.0f;
  if (mx != mn) {
    const float d = mx - mn;
    s = l <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    if (r == mx)
      h = (g - b) * 60.0f / d;
    else if (g == mx)
      h = (b - r) * 60.0f / d + 120.0f;
    else
      h = (r - g) * 60.0f / d + 240.0f;
    if (h < 0.0f) h += 360.0f;
  }
  H = static_cast<int>(Round(h));
  L = static_cast<int>(Round(static_cast<double>(l * 255.0f)));
  S = static_cast<int>(Round(static_cast<double>(s * 255.0f)));
}

TColor32 HLSIntToColor(int A, int H, int L, int S) {
  const float h = static_cast<float>(H), l = L / 255.0f, s = S / 255.0f;
  const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  const int r = HlsByte(HlsChannel(m1, m2, h + 120.0f));
  const int g = HlsByte(HlsChannel(m1, m2, h));
  const int b = HlsByte(HlsChannel(m1, m2, h - 120.0f));
  return Color32(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                 static_cast<uint8_t>(A));
}

void KeepLightness(const TColor32* source, const TColor32* balanced, TColor32* dst, size_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (UseAvx512()) return keep_lightness::KeepLightnessAvx512(source, balanced, dst, count);
  if (UseAvx2()) return keep_lightness::KeepLightnessAvx2(source, balanced, dst, count);
#endif
  KeepLightnessPlain(source, balanced, dst, count);
}

std::array<int, 3>& TColorBalance::Axis(int axis) {
  return axis == baMagentaGreen ? MagentaGreen : (axis == baYellowBlue ? YellowBlue : CyanRed);
}

const std::array<int, 3>& TColorBalance::Axis(int axis) const {
  return axis == baMagentaGreen ? MagentaGreen : (axis == baYellowBlue ? YellowBlue : CyanRed);
}

bool TColorBalance::Neutral() const {
  for (int range = 0; range < 3; ++range) {
    const size_t k = static_cast<size_t>(range);
    if (CyanRed[k] != 0 || MagentaGreen[k] != 0 || YellowBlue[k] != 0) return false;
  }
  return true;
}

void TColorBalance::Reset() {
  CyanRed = {};
  MagentaGreen = {};
  YellowBlue = {};
  BuildLut();
}

void TColorBalance::BuildLut() {
  BuildChannel(CyanRed, RedLookup);
  BuildChannel(MagentaGreen, GreenLookup);
  BuildChannel(YellowBlue, BlueLookup);
}

void TColorBalance::Apply(const TBitmap32& Source, TBitmap32& Dest) const {
  if (&Dest != &Source) Dest.SetSize(Source.Width(), Source.Height());
  const int W = Source.Width();
  // Settings of 0 leave every colour as it is; the lightness round trip below
  // would otherwise move some of them by one.
  const bool neutral = Neutral();
  // Each pixel on its own: rows in parallel bands.
  ParallelForStoppable(Source.Height(), 32, [&](int y0, int y1) {
    const TColor32* s = Source.Bits() + size_t(y0) * size_t(W);
    TColor32* d = Dest.Bits() + size_t(y0) * size_t(W);
    const size_t n = size_t(y1 - y0) * size_t(W);
    if (!neutral && !PreserveLuminosity) {
      // The tables alone; each pixel keeps the alpha already in Dest.
      MapPixelChannels(s, d, d, n, RedLookup.data(), GreenLookup.data(), BlueLookup.data());
      return;
    }
    if (neutral) {
      for (size_t i = 0; i < n; ++i) d[i] = (d[i] & 0xFF000000u) | (s[i] & 0x00FFFFFFu);
      return;
    }
    // The tables into a short buffer (with Dest's alpha), then the lightness
    // of the source put back; a chunk is read whole before it is written, so
    // Dest may be Source.
    constexpr size_t kChunk = 2048;
    alignas(64) TColor32 balanced[kChunk];
    for (size_t i = 0; i < n; i += kChunk) {
      const size_t m = std::min(kChunk, n - i);
      MapPixelChannels(s + i, d + i, balanced, m, RedLookup.data(), GreenLookup.data(), BlueLookup.data());
      KeepLightness(s + i, balanced, d + i, m);
    }
  });
  Dest.Changed();
}

TColorBalance& ColorBalance() {
  static TColorBalance balance;
  return balance;
}

void ResetColorBalance() { ColorBalance().Reset(); }
void BuildColorBalanceLut() { ColorBalance().BuildLut(); }
void ApplyColorBalance(const TBitmap32& Source, TBitmap32& Dest) { ColorBalance().Apply(Source, Dest); }

}  // namespace qtx
