/*
 * Remaps pixel colours by brightness: screening against a pattern, tracing boundaries between grey
 * levels, adding star-shaped highlights and evening out or stretching tone. The filters that take
 * Src and Dst first call BeginGalleryEffect, return early on bitmaps they cannot use, gather what
 * they need from Src (grey plane, mask or mean), then write Dst row by row and finish with
 * Dst.Changed(). Gathering comes before writing because Src and Dst may be one bitmap. The auto
 * level step works in place instead, reading the whole bitmap into histograms before it changes a
 * pixel. The small colour helpers at the top are shared by the filters below them.
 */
#include "effects/tone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/effect_conventions.h"
#include "effects/effect_rows.h"
#include "effects/effect_services.h"
#include "effects/noise.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {


}  // namespace

int GreyAverage(TColor32 c) {
  return static_cast<int>(Round((RedComponent(c) + GreenComponent(c) + BlueComponent(c)) / 3.0));
}

// h is F's share out of 255 and l is what remains, scaled by B's own alpha. With both opaque and M
// = 128, h = 128 and l = 127, so a channel of 200 over 100 gives (25600 + 12700) / 255, about
// 150.2. With a translucent B the two shares can sum to less than 255, which darkens the result.
TColor32 BlendColorOver(TColor32 F, TColor32 B, uint8_t M) {
  const int64_t h = Round(AlphaComponent(F) * M / 255.0);
  const int64_t l = Round((255 - h) * AlphaComponent(B) / 255.0);
  auto ch = [&](int s) {
    return ToChannel((static_cast<double>((F >> s) & 0xFF) * h + static_cast<double>((B >> s) & 0xFF) * l) / 255.0);
  };
  return WithRGB(B, ch(16), ch(8), ch(0));
}

TColor32 AddColorsClamped(TColor32 A, TColor32 B) {
  return WithRGB(A, ClampChannel(RedComponent(A) + RedComponent(B)), ClampChannel(GreenComponent(A) + GreenComponent(B)),
                 ClampChannel(BlueComponent(A) + BlueComponent(B)));
}

// ---------------------------------------------------------------- halftone

void HalftoneFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Pattern, float Smoothness, bool Invert,
                    bool Grey) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst) || Pattern.Empty()) return;
  // Only the in-place case pays for a full copy; otherwise this is an empty bitmap and S refers to
  // Src itself.
  const TBitmap32 copy = &Src == &Dst ? Src : TBitmap32();
  const TBitmap32& S = &Src == &Dst ? copy : Src;
  const float d = Smoothness * 255.0f;
  const int w = S.Width(), pw = Pattern.Width(), ph = Pattern.Height();
  // The ramp runs from source - d to source + d along the pattern value: source 128 with
  // Smoothness 0.1 puts its ends at 102.5 and 153.5. Subtracting from 1 turns it over, so low
  // pattern values come out white.
  auto level = [d](float source, float pattern) {
    return static_cast<int>(Clamp<int64_t>(Round((1.0f - SmoothStep(source - d, source + d, pattern)) * 255.0f), 0, 255));
  };
  // A row writes only its own line of Dst, so rows may run in any order. The remainders tile the
  // pattern from the top-left corner, and the Empty test above keeps them from dividing by zero.
  ForEachRowPolledParallel(S.Height(), [&](int y) {
    const TColor32* s = S.ScanLine(y);
    const TColor32* prow = Pattern.ScanLine(y % ph);
    TColor32* o = Dst.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const TColor32 e = s[x];
      TColor32 p = prow[x % pw];
      if (Invert) p = InvertColor(p);
      if (Grey) {
        const int v = level(static_cast<float>(GreyAverage(e)), static_cast<float>(GreyAverage(p)));
        o[x] = WithRGB(e, v, v, v);
      } else {
        o[x] = WithRGB(e, level(RedComponent(e), RedComponent(p)), level(GreenComponent(e), GreenComponent(p)),
                       level(BlueComponent(e), BlueComponent(p)));
      }
    }
  });
  Dst.Changed();
}

// ---------------------------------------------------------------- contour

std::array<uint8_t, 256> ContourLevelTable(float Levels, float Offset) {
  std::array<uint8_t, 256> t{};
  const float n = Levels;
  // Offset shifts the band limits by off grey levels and is taken off again from the result. With
  // Levels 4 and Offset 0 the bands start at 0, 64, 128 and 192 and map to 0, 85, 170 and 255.
  // With Offset 0.5, off is 32, so the second band starts at 32 and maps to 85 - 32 = 53.
  const int64_t off = Round(static_cast<double>(Offset) * 256.0 / n);
  for (int i = 0; i < 256; ++i) {
    const double step = std::floor(static_cast<double>(n) * static_cast<double>(i + off) / 256.0);
    t[i] = static_cast<uint8_t>(ToChannel(step * 255.0 / (n - 1) - static_cast<double>(off)));
  }
  return t;
}

void ContourFilter(const TBitmap32& Src, TBitmap32& Dst, float Levels, float Scale, float Offset, TColor32 Colour) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst)) return;
  // The negated comparison also catches NaN. Levels of 1 would make the table divide by n - 1 = 0,
  // and an infinite value would turn its entries into NaN.
  if (!(Levels > 1) || !std::isfinite(Levels)) return;  // no level table: no contour
  const auto T = ContourLevelTable(Levels, Offset);
  const int w = Src.Width(), h = Src.Height();
  // The grey rows the tracer holds, all at once: rows may then run in any order.
  std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(GreyAverage(Src.Bits()[i]));
  const TBitmap32 copy = &Src == &Dst ? Src : TBitmap32();
  const TBitmap32& S = &Src == &Dst ? copy : Src;
  ForEachRowPolledParallel(h, [&](int y) {
    const uint8_t* prev = y > 0 ? &grey[static_cast<size_t>(y - 1) * w] : nullptr;
    const uint8_t* cur = &grey[static_cast<size_t>(y) * w];
    const TColor32* s = S.ScanLine(y);
    TColor32* o = Dst.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      int edge = 0;
      // The outermost rows and columns keep edge 0 and pass through unchanged. This test also
      // guards prev, which is null on row 0.
      if (y > 0 && y < h - 1 && x > 0 && x < w - 1) {
        const int a = prev[x - 1], c = prev[x], sv = cur[x - 1], tv = cur[x];
        // An edge needs the 2 x 2 block ending at this pixel to span more than one table value,
        // but its strength comes from the raw greys. With Levels 4 and Offset 0, greys 60, 60
        // above 70, 70 cross the limit at 64 and sum to 20, so Scale 2 gives 40; the same
        // difference inside one band gives nothing.
        if (!(T[a] == T[c] && T[a] == T[sv] && T[a] == T[tv])) {
          const double sum = std::abs(a - c) + std::abs(a - sv) + std::abs(c - tv) + std::abs(sv - tv);
          edge = static_cast<int>(Clamp<int64_t>(Round(static_cast<double>(Scale) * sum), INT32_MIN, 255));
        }
      }
      const TColor32 P = s[x];
      o[x] = (edge == 0 || AlphaComponent(P) == 0) ? P : BlendColorOver(P, Colour, static_cast<uint8_t>(ClampChannel(edge)));
    }
  });
  Dst.Changed();
}

// ---------------------------------------------------------------- glint

void GlintFilter(const TBitmap32& Src, TBitmap32& Dst, float Threshold, int Length, float MaskBlur, float Amount,
                 TColor32 Begin, TColor32 Mean1, TColor32 Mean2, TColor32 End) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const int W = Src.Width(), H = Src.Height();
  // Capping the arm at the longer side bounds the profile size, since a longer arm would be
  // clipped at the border anyway.
  const int L = std::clamp(Length, 0, std::max(W, H));
  // A diagonal step covers about 1.414 pixels, so fewer steps give the same reach: L = 100 becomes
  // 71.
  const int Ld = static_cast<int>(Round(L / 1.414));
  TGradientStripScope strip(Begin, Mean1, Mean2, End);
  // The extra last entry stays 0 and adds nothing. The horizontal arms index up to k = L and need
  // it, and a Length of 0 still leaves one entry for the centre pixel. GradientStripColor takes no
  // strip argument, so the profiles are built while strip is alive.
  auto profile = [&](int n) {
    std::vector<TColor32> p(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
      const TColor32 c = GradientStripColor(static_cast<float>(i) / static_cast<float>(n));
      p[static_cast<size_t>(i)] = WithRGB(c, ToChannel(RedComponent(c) * static_cast<double>(Amount)),
                                          ToChannel(GreenComponent(c) * static_cast<double>(Amount)),
                                          ToChannel(BlueComponent(c) * static_cast<double>(Amount)));
    }
    return p;
  };
  const std::vector<TColor32> straight = profile(L), diagonal = profile(Ld);

  TBitmap32 mask(W, H);
  // 765 is 3 x 255, so the channel sum is compared without dividing. Threshold 0.8 gives 612: a
  // sum of 615 passes and is stored as grey 205.
  const int64_t thr = Round(static_cast<double>(Threshold) * 765.0);
  // The mask is complete before Dst is touched, so stars never seed further stars when both
  // bitmaps are one. A false result leaves here with nothing drawn.
  if (!ForEachRowPolled(H, [&](int y) {
        const TColor32* s = Src.ScanLine(y);
        TColor32* m = mask.ScanLine(y);
        for (int x = 0; x < W; ++x) {
          const int sum = RedComponent(s[x]) + GreenComponent(s[x]) + BlueComponent(s[x]);
          m[x] = sum < thr ? 0xFF000000u : Gray32(static_cast<uint8_t>(GreyAverage(s[x])), 0);
        }
      }))
    return;
  if (MaskBlur != 0) EngineGaussianBlur(mask, MaskBlur);

  const float level = Threshold * 255.0f;
  auto add = [&](int x, int y, TColor32 c) {
    TColor32* p = Dst.PixelPtr(x, y);
    *p = AddColorsClamped(*p, c);
  };
  // Vertical and diagonal arms write into other rows and add to what is already there, so this
  // walk must not be made parallel. Overlapping stars accumulate up to the channel limit.
  ForEachRowPolled(H, [&](int y) {
    const TColor32* m = mask.ScanLine(y);
    for (int x = 0; x < W; ++x) {
      if (!(static_cast<float>(BlueComponent(m[x])) > level)) continue;
      for (int k = 0; k <= std::min(x + L, W - 1) - x; ++k) add(x + k, y, straight[static_cast<size_t>(k)]);
      for (int k = 1; k <= x - std::max(0, x - L); ++k) add(x - k, y, straight[static_cast<size_t>(k)]);
      for (int k = 1; k <= y - std::max(0, y - L); ++k) add(x, y - k, straight[static_cast<size_t>(k - 1)]);
      for (int k = 1; k <= std::min(y + L, H - 1) - y; ++k) add(x, y + k, straight[static_cast<size_t>(k - 1)]);
      // Each diagonal stops at whichever border it meets first, which keeps PixelPtr inside the
      // bitmap.
      const int right = std::min(x + Ld, W - 1) - x, left = x - std::max(0, x - Ld);
      const int down = std::min(y + Ld, H - 1) - y, up = y - std::max(0, y - Ld);
      for (int k = 1; k <= std::min(right, down); ++k) add(x + k, y + k, diagonal[static_cast<size_t>(k - 1)]);
      for (int k = 1; k <= std::min(left, up); ++k) add(x - k, y - k, diagonal[static_cast<size_t>(k - 1)]);
      for (int k = 1; k <= std::min(right, up); ++k) add(x + k, y - k, diagonal[static_cast<size_t>(k - 1)]);
      for (int k = 1; k <= std::min(left, down); ++k) add(x - k, y + k, diagonal[static_cast<size_t>(k - 1)]);
    }
  });
  Dst.Changed();
}

// ---------------------------------------------------------------- equalize brightness

void EqualizeBrightnessFilter(const TBitmap32& Src, TBitmap32& Dst, float CorrectionLevel, float LightVariance) {
  BeginGalleryEffect();
  if (Src.Empty() || Dst.Empty()) return;
  const int w = Src.Width(), h = Src.Height();
  float sum = 0;
  int count = 0;
  // The mean comes from every tenth pixel of every tenth row. Pixel (0, 0) is among them, so count
  // is at least 1.
  for (int y = 0; y < h; y += 10)
    for (int x = 0; x < w; x += 10) {
      const TColor32 c = Src.PixelS(x, y);
      sum += static_cast<float>((RedComponent(c) + GreenComponent(c) + BlueComponent(c)) / 3.0);
      ++count;
    }
  const float M = sum / static_cast<float>(count);
  const TBitmap32 copy = &Src == &Dst ? Src : TBitmap32();
  const TBitmap32& S = &Src == &Dst ? copy : Src;
  // Each row restarts its offset, so rows are independent.
  ParallelForStoppable(h, 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      float c = 0;
      for (int x = 0; x < w; ++x) {
        const TColor32 p = S.Pixel(x, y);
        const int R = RedComponent(p), G = GreenComponent(p), B = BlueComponent(p);
        const float g = M - static_cast<float>((R + G + B) / 3.0);
        if (x == 0) c = g;
        // The offset moves by 1 - LightVariance of the way to this pixel's own gap from the mean.
        // With M = 120, LightVariance 0.75 and greys 100 then 140, c starts at 20 and becomes 20 +
        // 0.25 x (-40) = 10.
        c = c + (1 - LightVariance) * (g - c);
        // These limits keep R, G and B in range under one common offset, and the limited c is what
        // the next pixel starts from. CorrectionLevel scales only the written value, not the
        // carried one.
        if (R + c > 255) c = static_cast<float>(255 - R);
        if (G + c > 255) c = static_cast<float>(255 - G);
        if (B + c > 255) c = static_cast<float>(255 - B);
        if (R + c < 0) c = static_cast<float>(-R);
        if (G + c < 0) c = static_cast<float>(-G);
        if (B + c < 0) c = static_cast<float>(-B);
        const double k = static_cast<double>(c) * CorrectionLevel;
        Dst.SetPixelS(x, y, WithRGB(p, ToChannel(R + k), ToChannel(G + k), ToChannel(B + k)));
      }
    }
  });
  Dst.Changed();
}

// ---------------------------------------------------------------- linear auto level

void LinearAutoLevelFilter(TBitmap32& Bitmap, float LowClip, float HighClip) {
  if (Bitmap.Empty()) return;
  const int64_t N = int64_t(Bitmap.Width()) * Bitmap.Height();
  std::array<std::array<int64_t, 256>, 3> hist{};
  ForEachPixel(Bitmap, [&](TColor32& c) {
    ++hist[0][RedComponent(c)];
    ++hist[1][GreenComponent(c)];
    ++hist[2][BlueComponent(c)];
  });
  // The clips are percentages of the pixel count: 0.5 on 10000 pixels gives 50, and black becomes
  // the first level where the running count reaches 50. A clip of 0 is met at once, giving black 0
  // or white 255 even when those levels are empty.
  const int64_t low = Round(static_cast<double>(N) * LowClip * 0.01);
  const int64_t high = Round(static_cast<double>(N) * HighClip * 0.01);
  int black[3], white[3];
  bool change = false;
  for (int c = 0; c < 3; ++c) {
    black[c] = 0;
    int64_t run = 0;
    for (int i = 0; i < 256; ++i) {
      run += hist[c][i];
      if (run >= low) {
        black[c] = i;
        break;
      }
    }
    white[c] = 0;
    run = 0;
    for (int i = 255; i >= 0; --i) {
      run += hist[c][i];
      if (run >= high) {
        white[c] = i;
        break;
      }
    }
    if (black[c] != white[c]) change = true;
  }
  if (!change) return;
  std::array<std::array<uint8_t, 256>, 3> t{};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) {
      // The order of these tests keeps the division valid, as the last branch runs only when black
      // < i < white. A channel with black equal to white splits into 0 and 255 instead. With black
      // 10 and white 210, level 110 maps to 127.5, rounded to 128.
      if (i <= black[c]) t[c][i] = 0;
      else if (i >= white[c]) t[c][i] = 255;
      else t[c][i] = static_cast<uint8_t>(std::min<int64_t>(255, Round(double(i - black[c]) / (white[c] - black[c]) * 255.0)));
    }
  ForEachPixel(Bitmap, [&](TColor32& c) { c = WithRGB(c, t[0][RedComponent(c)], t[1][GreenComponent(c)], t[2][BlueComponent(c)]); });
  Bitmap.Changed();
}

}  // namespace qtx
