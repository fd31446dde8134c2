/*
 * Mixes and composites single pixels in integer arithmetic, converts colours to and from HSL, and
 * runs two kinds of bulk loop: packing three-byte pixels and mapping channels through tables. Each
 * bulk entry point picks a vector or a plain routine at the time of the call. The vector routines
 * take whole blocks and hand the remaining pixels to the plain one, so both must give the same
 * bytes for the same input.
 */
#include "gr32/color32.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "numerics/numerics.h"
#include "parallel/vector_level.h"

namespace qtx {

// Works channel by channel, alpha included. With w = 128, x = 200 and y = 100 the sum is 25600 +
// 12700 + 127 = 38427, and dividing by 255 gives 150.
TColor32 CombineReg(TColor32 x, TColor32 y, int w) {
  // Weights outside 0..255 end here, so neither w nor 255 - w is negative in the loop.
  if (w <= 0) return y;
  if (w >= 255) return x;
  TColor32 r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int cx = (x >> shift) & 0xFF, cy = (y >> shift) & 0xFF;
    // k/255 is never exactly one half, so adding 127 rounds to the nearest.
    r |= TColor32((w * cx + (255 - w) * cy + 127) / 255) << shift;
  }
  return r;
}

// Alpha is computed apart from the colours because its foreground term is 255, not F's own alpha.
// Two pixels of alpha 128 give (32640 + 16256 + 127) / 255 = 192, while colours 200 over 100 give
// 150.
TColor32 BlendReg(TColor32 f, TColor32 b) {
  const int fa = AlphaComponent(f);
  if (fa == 0) return b;
  if (fa == 255) return f;
  const int ba = AlphaComponent(b);
  TColor32 r = TColor32((fa * 255 + ba * (255 - fa) + 127) / 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const int cf = (f >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    r |= TColor32((cf * fa + cb * (255 - fa) + 127) / 255) << shift;
  }
  return r;
}

// Keeps the weights scaled by 255 so that rounding happens once per channel. F weighs fa * 255, B
// weighs ba * (255 - fa), and their sum ra255 is the divisor. With both alphas 128 and colours 200
// over 100, ra255 is 48896, the alpha 192 and the colour 167: nearer to F than BlendReg's 150,
// since B counts by its alpha.
TColor32 MergeRegPartial(TColor32 f, TColor32 b) {
  const int fa = AlphaComponent(f);
  const int ba = AlphaComponent(b);
  if (ba == 255) {
    // Over an opaque pixel 255 times the resulting alpha is 255 x 255
    // whatever F's alpha: the same sums, divided by a constant.
    TColor32 r = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const int cf = (f >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      r |= TColor32((cf * fa * 255 + cb * 255 * (255 - fa) + 65025 / 2) / 65025) << shift;
    }
    return r;
  }
  // 255 times the resulting alpha.
  const int ra255 = fa * 255 + ba * (255 - fa);
  // Reached when both alphas are 0; the divisions by ra255 below need it to be positive.
  if (ra255 == 0) return 0;
  const int bw = ba * (255 - fa);
  TColor32 r = TColor32((ra255 + 127) / 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const int cf = (f >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    r |= TColor32((cf * fa * 255 + cb * bw + ra255 / 2) / ra255) << shift;
  }
  return r;
}

// Lightness is the midpoint of the largest and smallest channel; their distance d gives saturation
// and scales the hue. The float casts between steps are part of the result, so merging steps can
// change the last bits.
void RGBtoHSL(TColor32 c, float& h, float& s, float& l) {
  constexpr double kOne255th = 1.0 / 255.0;
  const float r = static_cast<float>(RedComponent(c) * kOne255th);
  const float g = static_cast<float>(GreenComponent(c) * kOne255th);
  const float b = static_cast<float>(BlueComponent(c) * kOne255th);
  const float mx = std::max(r, std::max(g, b));
  const float mn = std::min(r, std::min(g, b));
  l = static_cast<float>((static_cast<double>(mx) + mn) * 0.5);
  // A grey has no hue, and d would be 0 in the divisions below.
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  const float d = static_cast<float>(static_cast<double>(mx) - mn);
  // The divisor is the widest spread possible at this lightness, which shrinks towards both black
  // and white, so s stays within 0..1 up to rounding.
  if (l < 0.5f) {
    s = static_cast<float>(d / (static_cast<double>(mx) + mn));
  } else {
    s = static_cast<float>(d / (2.0 - mx - mn));
  }
  // Hue is first counted in sixths of the circle: red sits at 0, green at 2, blue at 4, and the
  // other two channels shift it by up to 1 either way. Pure blue gives 4, which becomes 0.667
  // below.
  if (r == mx) {
    h = static_cast<float>((static_cast<double>(g) - b) / d);
  } else if (g == mx) {
    h = static_cast<float>(2.0 + (static_cast<double>(b) - r) / d);
  } else {
    h = static_cast<float>(4.0 + (static_cast<double>(r) - g) / d);
  }
  h = static_cast<float>(h * (1.0 / 6.0));
  // Reds with more blue than green come out negative: magenta has -1 sixth, or -0.167, and wraps
  // to 0.833.
  if (h < 0) h = static_cast<float>(h + 1.0);
}

namespace {

// Level of one channel at a hue: it climbs from m1 to m2 over the first sixth, stays at m2 until
// one half, falls back by two thirds and rests at m1. Subtracting the floor wraps hues outside
// 0..1, so callers may pass h + 1/3 or h - 1/3 directly.
uint8_t HueLevel(float m1, float m2, double hue) {
  const double h = hue - std::floor(hue);
  double level;
  if (h < 1.0 / 6.0) {
    level = m1 + (static_cast<double>(m2) - m1) * h * 6.0;
  } else if (h < 0.5) {
    level = m2;
  } else if (h < 2.0 / 3.0) {
    level = m1 + (static_cast<double>(m2) - m1) * (2.0 / 3.0 - h) * 6.0;
  } else {
    level = m1;
  }
  return static_cast<uint8_t>(Clamp<int64_t>(Round(level * 255.0), 0, 255));
}

}  // namespace

// Finds the highest level m2 and the lowest m1, placed evenly around l, then reads the same curve
// three times, a third of the circle apart. For h = 0, s = 1, l = 0.5 they are 1 and 0: red is
// read at 1/3 and gives 255, green at 0 and blue at -1/3 give 0.
TColor32 HSLtoRGB(float h, float s, float l) {
  if (s == 0) {
    auto v = static_cast<uint8_t>(Clamp<int64_t>(Round(static_cast<double>(l) * 255.0), 0, 255));
    return Gray32(v);
  }
  const float m2 = l <= 0.5f ? static_cast<float>(static_cast<double>(l) * (1.0 + s))
                             : static_cast<float>(static_cast<double>(l) + s - static_cast<double>(l) * s);
  const float m1 = static_cast<float>(2.0 * l - m2);
  const float hr = static_cast<float>(h + 1.0 / 3.0);
  const float hb = static_cast<float>(h - 1.0 / 3.0);
  return Color32(HueLevel(m1, m2, hr), HueLevel(m1, m2, h), HueLevel(m1, m2, hb));
}

// ---------------------------------------------------------------- three-byte pixels

namespace {

// Green is the middle byte in both orders, so swapping the offsets 0 and 2 covers red first and
// blue first.
void UnpackPixels24Plain(const uint8_t* src, TColor32* dst, size_t count, bool redFirst) {
  const int r = redFirst ? 0 : 2, b = 2 - r;
  for (size_t i = 0; i < count; ++i, src += 3) dst[i] = Color32(src[r], src[1], src[b]);
}

void PackPixels24Plain(const TColor32* src, uint8_t* dst, size_t count, bool redFirst) {
  const int r = redFirst ? 0 : 2, b = 2 - r;
  for (size_t i = 0; i < count; ++i, dst += 3) {
    dst[r] = RedComponent(src[i]);
    dst[1] = GreenComponent(src[i]);
    dst[b] = BlueComponent(src[i]);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels a step, four in each half of a vector register.
__attribute__((target("avx2"))) void UnpackPixels24Avx2(const uint8_t* src, TColor32* dst, size_t count,
                                                         bool redFirst) {
  // Each entry names the source byte for one result byte, in memory order B, G, R, A. An entry of
  // -1 writes 0, which leaves the alpha byte free for the OR below.
  const __m128i order = redFirst ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                                 : _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i shuffle = _mm256_broadcastsi128_si256(order);
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  size_t i = 0;
  // Each half reads 16 bytes for its 12: stop while 4 spare bytes follow.
  for (; i + 10 <= count; i += 8) {
    const uint8_t* p = src + 3 * i;
    // The byte shuffle cannot cross the middle of the register, so the upper half is loaded
    // separately from pixel 4, at byte 12.
    const __m256i in = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_shuffle_epi8(in, shuffle), alpha));
  }
  // Takes up to 9 pixels: for a count of 17 one step runs, because a second would need 18.
  UnpackPixels24Plain(src + 3 * i, dst + i, count - i, redFirst);
}

__attribute__((target("avx2"))) void PackPixels24Avx2(const TColor32* src, uint8_t* dst, size_t count,
                                                       bool redFirst) {
  // Closes up the colour bytes of four pixels into the low 12 bytes of each half and drops alpha;
  // the -1 entries clear the other 4.
  const __m128i order = redFirst ? _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
                                 : _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i shuffle = _mm256_broadcastsi128_si256(order);
  // The two halves' 12 bytes side by side: 24 bytes at the bottom.
  const __m256i close = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i out = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(in, shuffle), close);
    uint8_t* p = dst + 3 * i;
    // Stores 16 and then 8 bytes, exactly the 24 of eight pixels, so nothing after the block is
    // overwritten and the loop can run up to the last full eight.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(out));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(out, 1));
  }
  PackPixels24Plain(src + i, dst + 3 * i, count - i, redFirst);
}

bool HasAvx2() { return UseAvx2(); }
#endif

}  // namespace

void UnpackPixels24(const uint8_t* src, TColor32* dst, size_t count, bool redFirst) {
#if defined(__x86_64__) && defined(__GNUC__)
  // The test must come before the call: the routine is compiled for AVX2 whatever the build's
  // baseline, and a processor without it would stop on an illegal instruction.
  if (HasAvx2()) return UnpackPixels24Avx2(src, dst, count, redFirst);
#endif
  UnpackPixels24Plain(src, dst, count, redFirst);
}

void PackPixels24(const TColor32* src, uint8_t* dst, size_t count, bool redFirst) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2()) return PackPixels24Avx2(src, dst, count, redFirst);
#endif
  PackPixels24Plain(src, dst, count, redFirst);
}

// ---------------------------------------------------------------- lookup tables

namespace {

// Both inputs of a pixel are read before its result is stored, which is what lets dst be the same
// array as src or alpha.
void MapPixelChannelsPlain(const TColor32* src, const TColor32* alpha, TColor32* dst, size_t count,
                           const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
  for (size_t i = 0; i < count; ++i) {
    const TColor32 c = src[i];
    dst[i] = (alpha[i] & 0xFF000000u) | (TColor32(red[RedComponent(c)]) << 16) |
             (TColor32(green[GreenComponent(c)]) << 8) | blue[BlueComponent(c)];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QTX_TARGET_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// A table of 256 bytes in four vector registers.
struct TByteTable {
  __m512i q[4];
};

QTX_TARGET_VBMI inline void LoadByteTable(const uint8_t* t, TByteTable& r) {
  for (int k = 0; k < 4; ++k) r.q[k] = _mm512_loadu_si512(t + 64 * k);
}

// Every byte of c looked up in t: two 128-entry permutations, chosen by the
// byte's top bit (high).
QTX_TARGET_VBMI inline __m512i MapBytes(const TByteTable& t, __m512i c, __mmask64 high) {
  // The permutation uses the low 7 bits of each byte as index. Byte 200 has its top bit set and
  // index 72, so it takes entry 8 of q[3], which is table entry 192 + 8 = 200.
  return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(t.q[0], c, t.q[1]),
                                _mm512_permutex2var_epi8(t.q[2], c, t.q[3]));
}

// Sixteen pixels a step: each table maps all 64 bytes at once, and masks
// keep each table's result at its own byte of every pixel.
QTX_TARGET_VBMI void MapPixelChannelsVbmi(const TColor32* src, const TColor32* alpha, TColor32* dst, size_t count,
                                          const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
  // One mask bit stands for one byte, and every fourth bit is the same channel. Blue is the lowest
  // byte of a pixel in memory, so the other masks are shifts of it.
  const __mmask64 atB = 0x1111111111111111ull, atG = atB << 1, atR = atB << 2, atA = atB << 3;
  size_t i = 0;
  if (std::memcmp(red, green, 256) == 0 && std::memcmp(red, blue, 256) == 0) {
    // One table for all three colours (a curve or levels on the value
    // channel): one lookup of all 64 bytes, the alpha bytes put back.
    TByteTable t;
    LoadByteTable(red, t);
    for (; i + 16 <= count; i += 16) {
      const __m512i c = _mm512_loadu_si512(src + i);
      const __m512i out = MapBytes(t, c, _mm512_movepi8_mask(c));
      // The alpha block is loaded before the store, so dst may be alpha here too.
      _mm512_storeu_si512(dst + i, _mm512_mask_mov_epi8(out, atA, _mm512_loadu_si512(alpha + i)));
    }
    return MapPixelChannelsPlain(src + i, alpha + i, dst + i, count - i, red, green, blue);
  }
  TByteTable tr, tg, tb;
  LoadByteTable(red, tr);
  LoadByteTable(green, tg);
  LoadByteTable(blue, tb);
  for (; i + 16 <= count; i += 16) {
    const __m512i c = _mm512_loadu_si512(src + i);
    const __mmask64 high = _mm512_movepi8_mask(c);
    // Starting from the alpha pixels leaves their top bytes in place; the three masked moves
    // replace the other bytes.
    __m512i out = _mm512_loadu_si512(alpha + i);
    out = _mm512_mask_mov_epi8(out, atB, MapBytes(tb, c, high));
    out = _mm512_mask_mov_epi8(out, atG, MapBytes(tg, c, high));
    out = _mm512_mask_mov_epi8(out, atR, MapBytes(tr, c, high));
    _mm512_storeu_si512(dst + i, out);
  }
  MapPixelChannelsPlain(src + i, alpha + i, dst + i, count - i, red, green, blue);
}

bool HasVbmi() { return UseAvx512Vbmi(); }
#endif

}  // namespace

void MapPixelChannels(const TColor32* src, const TColor32* alpha, TColor32* dst, size_t count, const uint8_t* red,
                      const uint8_t* green, const uint8_t* blue) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasVbmi()) return MapPixelChannelsVbmi(src, alpha, dst, count, red, green, blue);
#endif
  MapPixelChannelsPlain(src, alpha, dst, count, red, green, blue);
}

}  // namespace qtx
