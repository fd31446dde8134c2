// Speed of the MAP recipes: each family's first shipped preset ("MAP" +
// family x 10) drawn at 512^2 and 1024^2 on a fresh engine, from the same
// seed at every iteration. The preset read is part of the time, as it is of
// every generation.
#include <benchmark/benchmark.h>

#include "run_once.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// Args: MAP family, texture side.
void BM_MapRecipe(benchmark::State& state) {
  const int family = static_cast<int>(state.range(0)), side = bench::RowSide(state.range(1));
  const TMapRecipe recipe = MapRecipeFor(family);
  const std::string section = "MAP" + std::to_string(family * 10);
  TPropertiesForm form;
  form.SetStore(GetExeFolder() / kPresetStoreFile, {});
  SetPropertiesForm(&form);
  TCal engine;
  SetCal(&engine);
  TextureState().TextureWidth = TextureState().TextureHeight = side;
  for (auto _ : state) {
    MainSeed() = 20261213;
    recipe(section);
    engine.EndDrawLayers();
    benchmark::DoNotOptimize(engine.buf.Bits());
  }
  state.SetLabel(section);
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
  SetCal(nullptr);
  SetPropertiesForm(nullptr);
}
BENCHMARK(BM_MapRecipe)
    ->ArgsProduct({{1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22,
                    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 40, 42, 43},
                   {512, 1024}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
