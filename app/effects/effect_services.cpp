#include "effects/effect_services.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/gaussian_blur.h"
#include "engine/cal.h"
#include "numerics/numerics.h"

namespace qtx {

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
