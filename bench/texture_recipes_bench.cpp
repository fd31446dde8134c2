// Speed of the P recipes: each family's first shipped preset (family x 10)
// drawn at 512^2 over one MAP (MAP340, a light one, so that the P chain
// dominates) on a fresh engine, from the same seed at every iteration. The
// preset reads and the MAP are part of the time, as they are of every
// generation. Family 44 runs the gallery alone and draws nothing here.
#include <benchmark/benchmark.h>

#include "run_once.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "textures/preset_store.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// Args: P family, texture side.
void BM_TextureRecipe(benchmark::State& state) {
  const int family = static_cast<int>(state.range(0)), side = bench::RowSide(state.range(1));
  const TPRecipe recipe = PRecipeFor(family);
  const std::string preset = std::to_string(family * 10);
  TPropertiesForm form;
  form.SetStore(GetExeFolder() / kPresetStoreFile, {});
  SetPropertiesForm(&form);
  TCal engine;
  SetCal(&engine);
  TTextureState& s = TextureState();
  s.TextureWidth = s.TextureHeight = side;
  s.GroupText = "340";
  s.MapFamily = 34;
  for (auto _ : state) {
    MainSeed() = 20261213;
    recipe(preset);
    engine.EndDrawLayers();
    benchmark::DoNotOptimize(engine.bmap.Bits());
  }
  state.SetLabel(preset);
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
  SetCal(nullptr);
  SetPropertiesForm(nullptr);
}
BENCHMARK(BM_TextureRecipe)
    ->ArgsProduct({{1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22,
                    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 40, 42, 43, 44},
                   {512}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
