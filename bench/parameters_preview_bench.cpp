// Speed of the texture parameters dialog's preview: one slider change of an
// open dialog (the edited records written as the working sections, the code
// composed, the texture drawn at the dialog's 96 x 96). The target is well
// under 150 ms per change for every family measured.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "bench_support.h"
#include "engine/texture_parameters_state.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "textures/texture_parameters_model.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

uint64_t PixelHash(const TBitmap32& b) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < b.Width() * b.Height(); ++i) h = (h ^ b.Bits()[i]) * 1099511628211ull;
  return h;
}

// Args: a shipped texture code (MAP 34, the family's first preset).
void BM_ParametersSliderPreview(benchmark::State& state) {
  const int32_t code = static_cast<int32_t>(state.range(0));
  TSilentProgress progress;
  const bench::TTextureBenchSetup setup("qtx_parameters_bench", 256, 256, progress);
  TParametersFormState shared;
  SetParametersForm(&shared);
  TParametersDialogModel model;
  model.FormCreate(GetExeFolder());
  TextureState().CurrentTextureCode = code;
  model.FormShow();
  model.FormActivate();
  // Both slider positions must draw a preview of the dialog's size, and
  // different ones: otherwise the loop would time a change that draws nothing.
  std::array<uint64_t, 2> hashes{};
  for (int i = 0; i < 2; ++i) {
    model.Controls.SliderP.fill(i ? 50 : -50);
    model.Controls.SliderMAP.fill(i ? 50 : -50);
    model.Controls.Twist = i ? 80 : 20;
    if (!model.SetVariations() || model.Preview.Width() != kVariationPreviewSize ||
        model.Preview.Height() != kVariationPreviewSize) {
      state.SkipWithError("no preview was drawn");
      break;
    }
    hashes[size_t(i)] = PixelHash(model.Preview);
  }
  if (hashes[0] == hashes[1]) state.SkipWithError("the slider does not change the preview");
  int value = 0;
  for (auto _ : state) {
    value = value == 50 ? -50 : 50;
    model.Controls.SliderP.fill(value);
    model.Controls.SliderMAP.fill(value);
    model.Controls.Twist = value + 50;
    model.SliderChanged();
    benchmark::DoNotOptimize(model.Preview.Bits());
  }
  model.FormClose();
  state.SetLabel(std::to_string(code));
  SetParametersForm(nullptr);
}
BENCHMARK(BM_ParametersSliderPreview)
    ->Arg(340001010)
    ->Arg(340005050)
    ->Arg(310020200)
    ->Arg(340030300)
    ->Arg(500501)  // a gradient code: the Intertwist slider
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
