#include "effects/effect_services.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/gaussian_blur.h"
#include "engine/cal.h"
#include "numerics/numerics.h"

namespace qtx {

// ---------------------------------------------------------------- integer helpers

void RGBToHSLInt(TColor32 C, int& H, int& S, int& L) {
  const int r = RedComponent(C), g = GreenComponent(C), b = BlueComponent(C);
  const int mx = std::max(r, std::max(g, b));
  const int mn = std::min(r, std::min(g, b));
  L = (mx + mn) >> 1;
  if (mx == mn) {
    H = 0;
    S = 0;
    return;
  }
  const int delta = mx - mn;
  S = L > 126 ? delta * 255 / (510 - mx - mn) : delta * 255 / (mx + mn);
  int d, base;
  if (r == mx) {
    d = g - b;
    base = 0;
  } else if (g == mx) {
    d = b - r;
    base = 510;
  } else {
    d = r - g;
    base = 1020;
  }
  H = (d * 65025 / (delta * 255) + base) / 6;
  if (H < 0) H += 255;
}

TColor32 HSLToRGBInt(int H, int S, int L) {
  if (S == 0) return Color32(static_cast<uint8_t>(ClampToByte(L)), static_cast<uint8_t>(ClampToByte(L)),
                             static_cast<uint8_t>(ClampToByte(L)), 0);
  const int m2 = L >= 128 ? S + L - ((S * L) >> 8) - 1 : (L * (S + 255)) >> 8;
  const int m1 = 2 * L - m2;
  auto v = [&](int x) {
    if (x > 255) x -= 255;
    else if (x < 0) x += 255;
    int c;
    if (6 * x <= 255) c = m1 + (((m2 - m1) * x * 6) >> 8);
    else if (2 * x <= 255) c = m2;
    else if (3 * x <= 511) c = m1 + (((m2 - m1) * (170 - x) * 6) >> 8);
    else c = m1;
    return static_cast<uint8_t>(ClampToByte(c));
  };
  return Color32(v(H + 85), v(H), v(H - 85), 0);
}

// ---------------------------------------------------------------- levels gammas

double GammaFromPercent(double v) { return v < 0 ? v / 100 + 1.01 : v / 10; }

namespace {
TChannelGammasRoutine gChannelGammas;
TCal* gEffectEngine = nullptr;
}  // namespace

void SetChannelGammasRoutine(TChannelGammasRoutine routine) { gChannelGammas = std::move(routine); }

void ApplyChannelGammas(TBitmap32& Bitmap, double V0, double V1, double V2, double V3) {
  if (Bitmap.Empty()) return;
  if (gChannelGammas)
    gChannelGammas(Bitmap, V0, V1, V2, V3);
  else
    StandInChannelGammas(Bitmap, V0, V1, V2, V3);
}

void StandInChannelGammas(TBitmap32& bitmap, double v0, double v1, double v2, double v3) {
  if (bitmap.Empty()) return;
  const double g0 = GammaFromPercent(v0);
  const double gc[3] = {GammaFromPercent(v1), GammaFromPercent(v2), GammaFromPercent(v3)};
  auto neutral = [](double g) { return g == 0 || g == 1 || !std::isfinite(g); };
  auto apply = [&](double v, double g) { return (neutral(g) || v <= 0) ? v : std::pow(v, 1.0 / g); };
  std::array<std::array<uint8_t, 256>, 3> lut{};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) {
      if (neutral(g0) && neutral(gc[c])) {
        lut[c][i] = static_cast<uint8_t>(i);
        continue;
      }
      const double x = apply(apply(i / 255.0, gc[c]), g0) * 255 + 0.5;
      lut[c][i] = static_cast<uint8_t>(Clamp<int64_t>(Round(x), 0, 255));
    }
  }
  TColor32* p = bitmap.Bits();
  const size_t n = static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height());
  for (size_t i = 0; i < n; ++i) {
    const TColor32 c = p[i];
    p[i] = (c & 0xFF000000u) | (TColor32(lut[0][RedComponent(c)]) << 16) | (TColor32(lut[1][GreenComponent(c)]) << 8) |
           lut[2][BlueComponent(c)];
  }
  bitmap.Changed();
}

// ---------------------------------------------------------------- the engine

void SetEffectEngine(TCal* engine) { gEffectEngine = engine; }
TCal* EffectEngine() { return gEffectEngine; }

void EngineGaussianBlur(TBitmap32& bitmap, double radius) {
  if (TCal* cal = gEffectEngine) {
    cal->bmap.Assign(bitmap);
    cal->GaussianBlur(radius);
    if (cal->bmap.Width() == bitmap.Width() && cal->bmap.Height() == bitmap.Height())
      std::copy(cal->bmap.Bits(), cal->bmap.Bits() + size_t(bitmap.Width()) * size_t(bitmap.Height()), bitmap.Bits());
    bitmap.Changed();
    return;
  }
  SeparableGaussianBlur(bitmap, radius == 0 ? 0.1 : radius);
}

}  // namespace qtx
