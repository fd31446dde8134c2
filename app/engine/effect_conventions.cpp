/*
 * Links effect routines to the gallery's host, the progress sink's abort flag and the gradient
 * strip they look colours up in. The host pointer starts at a do-nothing object and returns to it
 * on nullptr, so callers need no null check. The current strip is a bare global pointer that a
 * scope object sets and restores.
 */
#include "engine/effect_conventions.h"

#include "numerics/numerics.h"
#include "progress/progress.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace {

// Effects run outside a gallery run (tools, benchmarks): no stage editor,
// no window for a message.
class TNullEffectHost final : public IEffectHost {
 public:
  void RefreshFilter() override {}
  TStageState& StageState() override { return FStageState; }
  bool FilterRunForDocument() const override { return false; }
  void ShowErrorMessage(const std::string&) override {}

 private:
  TStageState FStageState;
};

TNullEffectHost gNullEffectHost;
IEffectHost* gEffectHost = &gNullEffectHost;
TBitmap32* gGradientStrip = nullptr;

}  // namespace

IEffectHost& EffectHost() { return *gEffectHost; }
void SetEffectHost(IEffectHost* host) { gEffectHost = host ? host : &gNullEffectHost; }

void BeginGalleryEffect() { EffectHost().RefreshFilter(); }

bool FilterAbort() { return Progress().Aborted(); }

// Pumps before reading the flag, so an abort raised by the input just handled stops the run at
// this poll.
bool PollAbort() {
  Progress().Pump();
  return Progress().Aborted();
}

// ---------------------------------------------------------------- gradient strip

TBitmap32* GradientStrip() { return gGradientStrip; }

std::unique_ptr<TBitmap32> MakeGradientStrip(TColor32 C1, TColor32 C2, TColor32 C3, TColor32 C4) {
  TGradientEditorModel& editor = ColorForm().GradientEditor;
  editor.SetGradient({C1, C2, C3, C4}, {0.0f, 0.33f, 0.66f, 1.0f});
  return DrawGradientStrip(editor);
}

std::unique_ptr<TBitmap32> DrawGradientStrip(const TGradientEditorModel& Editor) {
  auto strip = std::make_unique<TBitmap32>(kGradientStripWidth, kGradientStripHeight);
  Editor.DrawToBitmap(*strip, false);
  return strip;
}

TGradientStripScope::TGradientStripScope(TColor32 C1, TColor32 C2, TColor32 C3, TColor32 C4)
    : TGradientStripScope(MakeGradientStrip(C1, C2, C3, C4)) {}

TGradientStripScope::TGradientStripScope(std::unique_ptr<TBitmap32> strip)
    : FStrip(std::move(strip)), FPrevious(gGradientStrip) {
  // The global borrows the strip this scope owns, so nested scopes must end in reverse order of
  // their creation.
  gGradientStrip = FStrip.get();
}

TGradientStripScope::~TGradientStripScope() { gGradientStrip = FPrevious; }

TColor32 GradientStripColor(float X) {
  const TBitmap32* strip = gGradientStrip;
  if (!strip || strip->Width() < 1 || strip->Height() < 1) return 0;
  // X = 0.5 reads column 128; X = 1 rounds to 256 and is held to 255, or to the last column of a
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
