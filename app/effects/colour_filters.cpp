/*
 * Recolours the pixels of a bitmap, by three routes. The curve filters first build a 256-entry
 * table and then look up each channel in it, while the other in-place filters compute a colour per
 * pixel; both go through one serial row walk. The neighbourhood filters (maximum, minimum,
 * despeckle, edge) read one bitmap and write another with rows on several threads, so they take a
 * copy of the source when both are the same object. Out-of-range results are clamped before they
 * are narrowed to a channel.
 */
#include "effects/colour_filters.h"

#include <cmath>
#include <random>

#include "engine/effect_conventions.h"
#include "effects/effect_rows.h"
#include "effects/effect_services.h"
#include "effects/noise.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"
#include "numerics/random.h"

namespace qtx {

namespace {

// f(pixel) over every pixel of an in-place routine, polling at the start of each row.
template <typename F>
void ForEachPixelPolled(TBitmap32& bmp, F&& f) {
  // The rows run one after another here, which the grain relies on: its random draws follow pixel
  // order and its normal source is shared state without a lock.
  const int w = bmp.Width();
  ForEachRowPolled(bmp.Height(), [&](int y) {
    TColor32* p = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) f(p[x]);
  });
  bmp.Changed();
}

void ApplyTable(TBitmap32& bmp, const std::array<uint8_t, 256>& t) {
  ForEachPixelPolled(bmp, [&](TColor32& c) { c = WithRGB(c, t[RedComponent(c)], t[GreenComponent(c)], t[BlueComponent(c)]); });
}

// The general random source of the Gaussian grain (not the filters' generator).
double NormalDeviate() {
  // Both objects live from call to call; the engine is seeded once, from the system's random
  // device, so Gaussian grain does not repeat from one program run to the next.
  static std::mt19937 engine{std::random_device{}()};
  static std::normal_distribution<double> normal(0.0, 1.0);
  return normal(engine);
}

int OffsetOf(int Amount, int Distribution) {
  if (Distribution == Gaussian) return static_cast<int>(Clamp<int64_t>(Trunc(NormalDeviate() * Amount), -1024, 1024));
  return static_cast<int>(Clamp<int64_t>(Trunc((2 * RandomFloat() - 1) * Amount), -1024, 1024));
}

}  // namespace

void NoiseFilter(TBitmap32& Bitmap, int Amount, int Distribution, int Monochromatic, float Density) {
  BeginGalleryEffect();
  if (Bitmap.Empty()) return;
  ForEachPixelPolled(Bitmap, [&](TColor32& c) {
    const uint32_t draw = RandomInt(1);
    // The negated comparison also skips the pixel when Density is not a number. The draw above
    // comes first, so it is made for skipped pixels too.
    if (!(Density >= static_cast<float>(draw))) return;
    int o[3];
    if (Monochromatic) {
      o[0] = o[1] = o[2] = OffsetOf(Amount, Distribution);
    } else {
      for (int& v : o) v = OffsetOf(Amount, Distribution);
    }
    c = WithRGB(c, ClampChannel(RedComponent(c) + o[0]), ClampChannel(GreenComponent(c) + o[1]),
                ClampChannel(BlueComponent(c) + o[2]));
  });
}

std::array<uint8_t, 256> GainTable(float GainValue, float BiasValue) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const float v = Bias(Gain(static_cast<float>(i) / 255.0f, GainValue), BiasValue) * 255.0f;
    // Limiting to -1..256 before the cast keeps a huge value from wrapping in 32 bits, while still
    // leaving it outside the range for ClampChannel to saturate.
    t[i] = static_cast<uint8_t>(ClampChannel(static_cast<int32_t>(Clamp<int64_t>(Trunc(v), -1, 256))));
  }
  return t;
}

std::array<uint8_t, 256> PosterizeTable(int Levels) {
  // At least 2 levels, or the division by L - 1 would be by zero; 64 bits hold i * L for large
  // level counts.
  const int64_t L = std::max(Levels, 2);
  std::array<uint8_t, 256> t{};
  // i * L / 256 is the band number 0..L - 1, then spread over 0..255. With 4 levels, 100 falls in
  // band 1 and gives 255 / 3 = 85, and 255 falls in band 3 and gives 255.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(ClampChannel(int32_t((i * L / 256) * 255 / (L - 1))));
  return t;
}

std::array<uint8_t, 256> ToneTable(int Levels) {
  // More than 256 levels would make the step 0; the finest step is 1.
  const int step = std::max(256 / std::max(Levels, 2), 1);
  std::array<uint8_t, 256> t{};
  // Rounds i down to a multiple of step. With 4 levels the step is 64, so 100 becomes 128 - 64 =
  // 64 and 255 becomes 192: unlike posterize, the top band is not stretched to white.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(((i + step) / step) * step - step);
  return t;
}

std::array<uint8_t, 256> SolarizeTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const float X = static_cast<float>(i / 255.0);
    // A V-shaped curve: both 0 and 255 map to 255, and the middle greys fall to about 0.
    const float F = X > 0.5f ? static_cast<float>(2.0 * (X - 0.5)) : static_cast<float>(2.0 * (0.5 - X));
    t[i] = static_cast<uint8_t>(ClampChannel(static_cast<int32_t>(Trunc(255.0 * F))));
  }
  return t;
}

void GainFilter(TBitmap32& Bitmap, float GainValue, float BiasValue) {
  BeginGalleryEffect();
  ApplyTable(Bitmap, GainTable(GainValue, BiasValue));
}

void ChannelMixFilter(TBitmap32& Bitmap, int BlueGreen, int RedBlue, int GreenRed, int IntoRed, int IntoGreen,
                      int IntoBlue) {
  BeginGalleryEffect();
  // Blends first and second by share / 255, then lays that over the channel's own value by into /
  // 255. With into 128, share 255, first 200 and own 100 the result is (128 x 200 + 127 x 100) /
  // 255, rounded to 150. An into of 0 leaves the channel alone.
  auto mix = [](int into, int share, int first, int second, int own) {
    const double v = (into * (double(share) * first + double(255 - share) * second) / 255.0 + double(255 - into) * own) / 255.0;
    return ClampChannel(static_cast<int32_t>(Clamp<int64_t>(Round(v), -1, 256)));
  };
  ForEachPixelPolled(Bitmap, [&](TColor32& c) {
    const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
    c = WithRGB(c, mix(IntoRed, BlueGreen, g, b, r), mix(IntoGreen, RedBlue, b, r, g), mix(IntoBlue, GreenRed, r, g, b));
  });
}

void PosterizeFilter(TBitmap32& Bitmap, int Levels) {
  BeginGalleryEffect();
  ApplyTable(Bitmap, PosterizeTable(Levels));
}

void ToneFilter(TBitmap32& Bitmap, int Levels) {
  BeginGalleryEffect();
  const auto t = ToneTable(Levels);
  ForEachPixelPolled(Bitmap, [&](TColor32& c) {
    int H, S, L;
    RGBToHSLInt(c, H, S, L);
    // Saturation is stepped and held to 64..192 except at hue 0, where lifting a grey's saturation
    // of 0 to 64 would tint it. Colours whose hue is exactly 0 keep their saturation as well.
    if (H != 0) S = Clamp<int>(t[static_cast<size_t>(ClampToByte(S))], 64, 192);
    const TColor32 rgb = HSLToRGBInt(H, S, L);
    c = WithRGB(c, t[RedComponent(rgb)], t[GreenComponent(rgb)], t[BlueComponent(rgb)]);
  });
}

void ThresholdFilter(TBitmap32& Bitmap, uint8_t Low, uint8_t High, TColor32 LowColor, TColor32 HighColor) {
  BeginGalleryEffect();
  ForEachPixelPolled(Bitmap, [&](TColor32& c) {
    // Comparing the sum with three times each limit avoids a division. Both tests are strict: with
    // Low 100 a sum of 299 takes LowColor, while 300 is kept.
    const int sum = RedComponent(c) + GreenComponent(c) + BlueComponent(c);
    if (sum < 3 * Low)
      c = (c & 0xFF000000u) | (LowColor & 0x00FFFFFFu);
    else if (sum > 3 * High)
      c = (c & 0xFF000000u) | (HighColor & 0x00FFFFFFu);
  });
}

void GrayedFilter(TBitmap32& Bitmap) {
  BeginGalleryEffect();
  ForEachPixelPolled(Bitmap, [](TColor32& c) {
    // Moves each channel halfway to white: 0 becomes 127 and 255 stays.
    c = WithRGB(c, (RedComponent(c) + 255) >> 1, (GreenComponent(c) + 255) >> 1, (BlueComponent(c) + 255) >> 1);
  });
}

void SolarizeFilter(TBitmap32& Bitmap) {
  BeginGalleryEffect();
  ApplyTable(Bitmap, SolarizeTable());
}

void StampFilter(TBitmap32& Bitmap, float Radius, float Threshold, float Softness, TColor32 Color1, TColor32 Color2) {
  BeginGalleryEffect();
  if (Bitmap.Empty()) return;
  EngineGaussianBlur(Bitmap, Radius);
  // 765 is 3 x 255, the largest channel sum. Threshold 0.5 with Softness 0.2 puts the transition
  // between 306 and 459.
  const float lower = (Threshold - Softness * 0.5f) * 765.0f;
  const float upper = (Threshold + Softness * 0.5f) * 765.0f;
  ForEachPixelPolled(Bitmap, [&](TColor32& c) {
    const float f = SmoothStep(lower, upper, static_cast<float>(RedComponent(c) + GreenComponent(c) + BlueComponent(c)));
    c = (c & 0xFF000000u) | (MixColors(f, Color1, Color2) & 0x00FFFFFFu);
  });
}

namespace {

// The 2 x 2 window fold of the maximum and minimum filters.
template <typename Fold>
void Window2x2Filter(const TBitmap32& SrcIn, TBitmap32& Dst, TColor32 start, Fold fold) {
  BeginGalleryEffect();
  if (SrcIn.Empty() || Dst.Empty()) return;
  // Working in place needs the copy, as each pixel reads the row above, which may already hold
  // folded results. Otherwise copy stays empty and Src refers to SrcIn directly.
  const TBitmap32 copy = &SrcIn == &Dst ? SrcIn : TBitmap32();
  const TBitmap32& Src = &SrcIn == &Dst ? copy : SrcIn;
  const int w = Dst.Width();
  // Tested against Src, whose size may differ from Dst's; a Dst pixel with its whole window
  // outside Src comes out as start.
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < Src.Width() && y < Src.Height(); };
  ForEachRowPolledParallel(Dst.Height(), [&](int y) {
    TColor32* d = Dst.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      TColor32 c = start;
      if (inside(x - 1, y - 1)) c = fold(Src.Pixel(x - 1, y - 1), c);
      if (inside(x, y - 1)) c = fold(Src.Pixel(x, y - 1), c);
      if (inside(x - 1, y)) c = fold(Src.Pixel(x - 1, y), c);
      if (inside(x, y)) c = fold(Src.Pixel(x, y), c);
      d[x] = c;
    }
  });
  Dst.Changed();
}

}  // namespace

// MaxRGB(A, B) keeps B's alpha, so the fold passes the window pixel as B: the
// pixel itself, last, gives the result its alpha.
void MaximumFilter(const TBitmap32& Src, TBitmap32& Dst) {
  Window2x2Filter(Src, Dst, 0xFF000000u, [](TColor32 p, TColor32 acc) { return MaxRGB(acc, p); });
}

void MinimumFilter(const TBitmap32& Src, TBitmap32& Dst) {
  // White is the neutral start for a minimum, as black is for a maximum.
  Window2x2Filter(Src, Dst, 0xFFFFFFFFu, [](TColor32 p, TColor32 acc) { return MinRGB(acc, p); });
}

void DespeckleFilter(const TBitmap32& Src, TBitmap32& Dst) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const TBitmap32 copy = &Src == &Dst ? Src : TBitmap32();
  const TBitmap32& S = &Src == &Dst ? copy : Src;
  const int w = S.Width(), h = S.Height();
  // Raises c for each neighbour above it, then lowers it for each one below. An isolated 10
  // between 20 and 20 becomes 12, while 10 between 5 and 20 goes to 11 and back to 10. A step is
  // taken only toward a neighbour's value, so c stays within 0..255 and needs no clamp.
  auto nudge = [](int c, int p, int q) {
    if (c < p) ++c;
    if (c < q) ++c;
    if (c > p) --c;
    if (c > q) --c;
    return c;
  };
  ForEachRowPolledParallel(h, [&](int y) {
    // Border rows have no vertical or diagonal pairs, so prev and next stay null and are read only
    // under yIn.
    const bool yIn = y > 0 && y < h - 1;
    const TColor32* prev = yIn ? S.ScanLine(y - 1) : nullptr;
    const TColor32* cur = S.ScanLine(y);
    const TColor32* next = yIn ? S.ScanLine(y + 1) : nullptr;
    TColor32* d = Dst.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const bool xIn = x > 0 && x < w - 1;
      int ch[3];
      for (int i = 0; i < 3; ++i) {
        const int s = 16 - 8 * i;
        auto at = [s](const TColor32* row, int xx) { return static_cast<int>((row[xx] >> s) & 0xFF); };
        int c = at(cur, x);
        // The pairs run in turn on the carried c (vertical, horizontal, two diagonals), so their
        // order affects the result; the neighbours themselves are always source values.
        if (yIn) c = nudge(c, at(prev, x), at(next, x));
        if (xIn) c = nudge(c, at(cur, x - 1), at(cur, x + 1));
        if (yIn && xIn) {
          c = nudge(c, at(prev, x - 1), at(next, x + 1));
          c = nudge(c, at(next, x - 1), at(prev, x + 1));
        }
        ch[i] = c;
      }
      d[x] = WithRGB(cur[x], ch[0], ch[1], ch[2]);
    }
  });
  Dst.Changed();
}

void EdgeFilter(const TBitmap32& Src, TBitmap32& Dst, float EdgeBrightness) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const TBitmap32 copy = &Src == &Dst ? Src : TBitmap32();
  const TBitmap32& S = &Src == &Dst ? copy : Src;
  static constexpr int kH[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
  static constexpr int kV[3][3] = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
  float wh[3][3], wv[3][3];
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      wh[j][k] = static_cast<float>(kH[j][k]) * EdgeBrightness;
      wv[j][k] = static_cast<float>(kV[j][k]) * EdgeBrightness;
    }
  const int w = S.Width(), h = S.Height();
  ForEachRowPolledParallel(h, [&](int y) {
    TColor32* d = Dst.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      int64_t sh[3] = {0, 0, 0}, sv[3] = {0, 0, 0};
      for (int j = 0; j < 3; ++j) {
        int yy = y + j - 1;
        // A neighbour beyond the border is replaced by the pixel's own row, and likewise its own
        // column below, so all nine weights still apply.
        if (yy < 0 || yy >= h) yy = y;
        const TColor32* row = S.ScanLine(yy);
        for (int k = 0; k < 3; ++k) {
          int xx = x + k - 1;
          if (xx < 0 || xx >= w) xx = x;
          const TColor32 p = row[xx];
          for (int i = 0; i < 3; ++i) {
            const float c = static_cast<float>((p >> (16 - 8 * i)) & 0xFF);
            // Each product is truncated before summing, so small ones vanish: weight 0.1 on
            // channel 9 adds 0.
            sh[i] += Trunc(wh[j][k] * c);
            sv[i] += Trunc(wv[j][k] * c);
          }
        }
      }
      int out[3];
      for (int i = 0; i < 3; ++i) {
        // With EdgeBrightness 1, a vertical edge from 0 on the left to 90 on the right gives sh =
        // 90 + 180 + 90 = 360 and sv = 0, hence 360 / 1.8 = 200.
        const double m = std::sqrt(double(sh[i]) * double(sh[i]) + double(sv[i]) * double(sv[i])) / 1.8;
        out[i] = ClampChannel(static_cast<int32_t>(Clamp<int64_t>(Trunc(m), -1, 256)));
      }
      d[x] = WithRGB(S.Pixel(x, y), out[0], out[1], out[2]);
    }
  });
  Dst.Changed();
}

}  // namespace qtx
