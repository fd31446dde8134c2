// Speed of the texture parameters dialog's preview: one slider change of an
// open dialog (the edited records written as the working sections, the code
// composed, the texture drawn at the dialog's 96 x 96). The target is well
// under 150 ms per change for every family measured.
#include <benchmark/benchmark.h>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "textures/preset_store.h"
#include "textures/texture_parameters_model.h"
#include "textures/texture_parameters_state.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// Args: a shipped texture code (MAP 34, the family's first preset).
void BM_ParametersSliderPreview(benchmark::State& state) {
  const int32_t code = static_cast<int32_t>(state.range(0));
  const std::filesystem::path user = std::filesystem::temp_directory_path() / "qtx_parameters_bench";
  std::filesystem::create_directories(user);
  TPropertiesForm store;
  store.SetStore(GetExeFolder() / kPresetStoreFile, user / kPresetStoreFile);
  SetPropertiesForm(&store);
  TCal engine;
  SetCal(&engine);
  TSilentProgress progress;
  SetProgress(&progress);
  TParametersFormState shared;
  SetParametersForm(&shared);
  ResetTextureState();
  RegisterTextureRecipes();
  TParametersDialogModel model;
  model.FormCreate(GetExeFolder());
  TextureState().CurrentTextureCode = code;
  model.FormShow();
  model.FormActivate();
  int value = 0;
  for (auto _ : state) {
    value = value == 50 ? -50 : 50;
    model.Controls.SliderP[0] = value;
    model.Controls.SliderMAP[0] = value;
    model.SliderChanged();
    benchmark::DoNotOptimize(model.Preview.Bits());
  }
  model.FormClose();
  state.SetLabel(std::to_string(code));
  SetParametersForm(nullptr);
  SetProgress(nullptr);
  SetCal(nullptr);
  SetPropertiesForm(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(user, ec);
}
BENCHMARK(BM_ParametersSliderPreview)
    ->Arg(340001010)
    ->Arg(340005050)
    ->Arg(310020200)
    ->Arg(340030300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
