/*
 * Holds the state that effect routines share: the host they call, the current gradient strip and
 * an optional renderer for strips. All three are plain globals without locking. MakeGradientStrip
 * draws a strip, a TGradientStripScope makes it current for its own lifetime, and
 * GradientStripColor samples whichever strip is current.
 */
#include "effects/effect_conventions.h"

#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

namespace {

IEffectHost gNullEffectHost;
IEffectHost* gEffectHost = &gNullEffectHost;
TBitmap32* gGradientStrip = nullptr;
TGradientRampRenderer gRampRenderer;

}  // namespace

IEffectHost& EffectHost() { return *gEffectHost; }
// A null host selects the built-in one, so EffectHost always has an object to return. The host is
// not owned and must outlive its use here.
void SetEffectHost(IEffectHost* host) { gEffectHost = host ? host : &gNullEffectHost; }

void BeginGalleryEffect() { EffectHost().RefreshFilter(); }

bool FilterAbort() { return Progress().Aborted(); }

// Pumps before it reads the flag, whereas FilterAbort only reads it.
bool PollAbort() {
  Progress().Pump();
  return Progress().Aborted();
}

// ---------------------------------------------------------------- gradient strip

TBitmap32* GradientStrip() { return gGradientStrip; }

void SetGradientRampRenderer(TGradientRampRenderer renderer) { gRampRenderer = std::move(renderer); }

void DrawLinearRamp(const std::vector<TColor32>& colors, const std::vector<float>& stops, TBitmap32& target) {
  const int w = target.Width();
  if (target.Empty() || colors.empty()) return;
  const size_t n = std::min(colors.size(), stops.size());
  for (int x = 0; x < w; ++x) {
    const double pos = w > 1 ? static_cast<double>(x) / (w - 1) : 0.0;
    TColor32 c = colors[0];
    if (n > 0 && pos >= stops[n - 1]) {
      c = colors[n - 1];
    } else {
      for (size_t i = 0; i + 1 < n; ++i) {
        if (pos >= stops[i] && pos < stops[i + 1]) {
          const double span = static_cast<double>(stops[i + 1]) - stops[i];
          // At width 256, column 42 lies at 0.165; between the stops 0 and 0.33 that gives a
          // weight of 127 out of 255.
          const int weight = span > 0 ? static_cast<int>(Round((pos - stops[i]) / span * 255.0)) : 255;
          c = CombineReg(colors[i + 1], colors[i], weight);
          break;
        }
      }
    }
    for (int y = 0; y < target.Height(); ++y) target.SetPixel(x, y, c);
  }
  target.Changed();
}

std::unique_ptr<TBitmap32> MakeGradientStrip(TColor32 C1, TColor32 C2, TColor32 C3, TColor32 C4) {
  const std::vector<TColor32> colors{C1, C2, C3, C4};
  const std::vector<float> stops{0.0f, 0.33f, 0.66f, 1.0f};
  auto strip = std::make_unique<TBitmap32>(kGradientStripWidth, kGradientStripHeight);
  if (gRampRenderer)
    gRampRenderer(colors, stops, *strip);
  else
    DrawLinearRamp(colors, stops, *strip);
  return strip;
}

TGradientStripScope::TGradientStripScope(TColor32 C1, TColor32 C2, TColor32 C3, TColor32 C4)
    : TGradientStripScope(MakeGradientStrip(C1, C2, C3, C4)) {}

TGradientStripScope::TGradientStripScope(std::unique_ptr<TBitmap32> strip)
    : FStrip(std::move(strip)), FPrevious(gGradientStrip) {
  gGradientStrip = FStrip.get();
}

// This body runs before the member FStrip is released, so the global leaves the bitmap first.
// Nested scopes must end in reverse order, or a strip already gone could become current again.
TGradientStripScope::~TGradientStripScope() { gGradientStrip = FPrevious; }

TColor32 GradientStripColor(float X) {
  const TBitmap32* strip = gGradientStrip;
  if (!strip || strip->Width() < 1 || strip->Height() < 1) return 0;
  // X = 0.5 reads column 128; X = 1 gives 256 and is held to 255, or to the last column of a
  // narrower strip.
  const int64_t column = Clamp<int64_t>(Round(static_cast<double>(X) * 256.0), 0, std::min(255, strip->Width() - 1));
  const int row = std::min(2, strip->Height() - 1);
  return strip->Pixel(static_cast<int>(column), row);
}

TColor32 GradientStripColorClamped(float X) {
  if (!(X >= 0.05f)) X = 0.05f;  // NaN too
  if (X > 0.95f) X = 0.95f;
  return GradientStripColor(X);
}

}  // namespace qtx
