#include "effects/effect_services.h"

#include <algorithm>

#include "engine/gaussian_blur.h"
#include "engine/cal.h"
#include "effects/levels_tool.h"

namespace qtx {

// ---------------------------------------------------------------- levels gammas

double GammaFromPercent(double v) { return v < 0 ? v / 100 + 1.01 : v / 10; }

namespace {
TChannelGammasRoutine gChannelGammas;
TCal* gEffectEngine = nullptr;
}  // namespace

void SetChannelGammasRoutine(TChannelGammasRoutine routine) { gChannelGammas = std::move(routine); }

void ApplyChannelGammas(TBitmap32& Bitmap, double V0, double V1, double V2, double V3) {
  if (Bitmap.Width() <= 0 || Bitmap.Height() <= 0) return;
  if (gChannelGammas) {
    gChannelGammas(Bitmap, V0, V1, V2, V3);
    return;
  }
  // The gammas are single-precision values, as the sliders hand them over.
  // Every mapping reads the tool's unchanged copy with the gammas set so far,
  // so the last one is the copy mapped through all four.
  TQTXLevelsTool32 tool(Bitmap);
  const double values[4] = {V0, V1, V2, V3};
  for (int channel = 0; channel < 4; ++channel) {
    tool.f_channel = channel;
    tool.set_prty_Levels_Gamma(static_cast<float>(GammaFromPercent(static_cast<float>(values[channel]))));
    tool.QTX_levels_tool_map(Bitmap);
  }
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
