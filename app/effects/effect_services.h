// What the effect routines need of the adjustment tools and the engine.
//
// The levels tool, the integer HSL helpers of the colour library and the
// engine's Gaussian blur live in other subsystems; the effects reach them
// only through the few calls below. The channel gammas go through the levels
// tool (a test may replace that mapping). The engine blur goes
// through the engine the gallery installs, or runs the same blur headless.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "gr32/bitmap32.h"

namespace qtx {

class TCal;

// ---------------------------------------------------------------- integer helpers

// Value held to Low .. High.
constexpr int ClampInt(int Value, int Low, int High) { return Value < Low ? Low : (Value > High ? High : Value); }
// Value held to 0 .. 255.
constexpr int ClampToByte(int Value) { return ClampInt(Value, 0, 255); }

namespace detail {

// a when c holds, else b, without a branch.
constexpr int Pick(bool c, int a, int b) { return b ^ ((a ^ b) & -static_cast<int>(c)); }

// n div d for 0 <= n < 2^16 and 0 <= d <= 510, and 0 for d = 0, through a
// single-precision quotient: n and d are exact floats, and a quotient q that
// is no integer keeps a distance of at least 1 / d from the next one, more
// than the rounding of a float moves it (q x 2^-24, as (q + 1) x d < 2^24),
// so that truncating the rounded quotient gives the exact one. Loops over
// pixels run it in vector registers.
constexpr int HslDiv(int n, int d) {
  return static_cast<int>(static_cast<float>(n) / static_cast<float>(d > 1 ? d : 1));
}
// x div 6 truncated toward zero, for |x| < 2^16, the same way.
constexpr int HslDiv6(int x) { return static_cast<int>(static_cast<float>(x) / 6.0f); }

// The weight t of the ramp between m1 (t 0) and m2 (t 256) that a channel
// takes at hue x (wrapped once into 0 .. 255): 6x up to a sixth, then 256 up
// to a half, then 6 (170 - x) up to two thirds, then 0. The channel is m1 +
// ((m2 - m1) x t) shr 8.
constexpr int HueWeight(int x) {
  x = Pick(x > 255, x - 255, Pick(x < 0, x + 255, x));
  return Pick(6 * x <= 255, x * 6, Pick(2 * x <= 255, 256, Pick(3 * x <= 511, (170 - x) * 6, 0)));
}

}  // namespace detail

// Hue, saturation and lightness 0..255 of a colour's red, green and blue
// (alpha ignored), integer arithmetic truncating toward zero:
// L = (max + min) shr 1; S = delta x 255 div (max + min), or div (510 - max
// - min) when L > 126; H = (d x 65025 div (delta x 255) + base) div 6 with d
// and base by the largest channel (red first, then green), plus 255 when
// negative; a grey gives H = S = 0. Pixel loops meet colours in no
// predictable order, so the choices are made with masks, not branches.
inline void RGBToHSLInt(TColor32 C, int& H, int& S, int& L) {
  const int r = RedComponent(C), g = GreenComponent(C), b = BlueComponent(C);
  const int mx = detail::Pick(r < g, g, r), mx3 = detail::Pick(mx < b, b, mx);
  const int mn = detail::Pick(g < r, g, r), mn3 = detail::Pick(b < mn, b, mn);
  const int delta = mx3 - mn3;  // 0 for a grey, whose quotients below are then 0
  const int sum = mx3 + mn3;
  L = sum >> 1;
  S = detail::HslDiv(delta * 255, detail::Pick(L > 126, 510 - sum, sum));
  const bool redMax = r == mx3, greenMax = !redMax && g == mx3;
  const int d = detail::Pick(redMax, g - b, detail::Pick(greenMax, b - r, r - g));
  const int base = detail::Pick(redMax, 0, detail::Pick(greenMax, 510, 1020));
  // d x 65025 div (delta x 255) is d x 255 div delta, truncated toward zero.
  const int sign = d >> 31;  // -1 for a negative d, else 0
  const int q = detail::HslDiv(((d ^ sign) - sign) * 255, delta);
  H = detail::HslDiv6(((q ^ sign) - sign) + base);
  H += 255 & (H >> 31);
}

// The colour of H, S, L (0..255) with alpha 0. S = 0 gives the grey L.
inline TColor32 HSLToRGBInt(int H, int S, int L) {
  // A grey has m1 = m2 = L, so that every channel is L.
  const int m2 = detail::Pick(S == 0, L, detail::Pick(L >= 128, S + L - ((S * L) >> 8) - 1, (L * (S + 255)) >> 8));
  const int m1 = 2 * L - m2;
  auto v = [&](int t) { return static_cast<TColor32>(ClampToByte(m1 + (((m2 - m1) * t) >> 8))); };
  return (v(detail::HueWeight(H + 85)) << 16) | (v(detail::HueWeight(H)) << 8) | v(detail::HueWeight(H - 85));
}

// ---------------------------------------------------------------- levels gammas

// Levels gamma of a percentage slider: v / 100 + 1.01 below 0, v / 10
// otherwise; 0 means "no gamma".
double GammaFromPercent(double v);

// Remaps a bitmap through the levels tool (effects/levels_tool.h): one tool on
// the bitmap, and for channel 0 (value), 1 (red), 2 (green), 3 (blue) in this
// order its gamma set to GammaFromPercent of V0..V3 (single precision) and the
// tool's copy mapped into the bitmap. Gammas 0 and 1 leave a channel as it is;
// alpha is kept. A bitmap with zero width or height is left alone.
using TChannelGammasRoutine = std::function<void(TBitmap32& bitmap, double v0, double v1, double v2, double v3)>;
void ApplyChannelGammas(TBitmap32& Bitmap, double V0, double V1, double V2, double V3);
// A test may put another mapping in its place; empty restores the levels tool.
void SetChannelGammasRoutine(TChannelGammasRoutine routine);

// ---------------------------------------------------------------- the engine

// The engine whose working image the effects blur masks in (nullptr: none;
// the caller keeps ownership).
void SetEffectEngine(TCal* engine);
TCal* EffectEngine();

// The engine's GaussianBlur(radius) applied to a bitmap: with an engine
// installed the bitmap goes through its working image (which keeps the
// blurred copy, with the engine's frame); without one the same blur runs
// headless. A radius of 0 is taken as 0.1.
void EngineGaussianBlur(TBitmap32& bitmap, double radius);

}  // namespace qtx
