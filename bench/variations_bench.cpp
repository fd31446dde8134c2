// Speed of the variations window's batch: the records of the nine tiles
// mutated and written, and the nine 96 x 96 tiles drawn, as opening the
// window or its Random command does. Aim: the whole batch well under 1 s,
// also with a progress bar that animates its completion as the main
// window's does (the batch completes it once, not once or twice per tile).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench_support.h"
#include "numerics/random.h"
#include "progress/progress.h"
#include "textures/texture_state.h"
#include "textures/variations.h"

namespace qtx {
namespace {

// The main window's bar: ten steps, and a completion that walks the rest of
// them with a 30 ms pause each.
class TAnimatedBar : public IProgress {
 public:
  void StepIt() override { FValue = FValue >= kMax ? 1 : FValue + 1; }
  void Complete() override {
    for (int i = FValue; i <= kMax; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    FValue = 0;
  }
  void Pump() override {}
  bool Aborted() const override { return false; }
  void BeginWork() override {}
  void EndWork() override {}

 private:
  static constexpr int kMax = 10;
  int FValue = 0;
};

// Args: a shipped texture code; 1 to report through the animated bar.
void BM_VariationsBatch(benchmark::State& state) {
  const int32_t code = static_cast<int32_t>(state.range(0));
  TSilentProgress silent;
  TAnimatedBar bar;
  IProgress& progress = state.range(1) ? static_cast<IProgress&>(bar) : silent;
  const bench::TTextureBenchSetup setup("qtx_variations_bench", 800, 600, progress);
  {
    TVariationsModel model;
    TextureState().CurrentTextureCode = code;
    model.FormShow();
    MainSeed() = 20240611u;
    model.FormActivate();
    // A batch that drew nothing would time nothing.
    for (int k = 1; k <= 9; ++k)
      if (model.Tag(k) == kNoVariationCode || model.Tile(k).Width() != kVariationPreviewSize)
        state.SkipWithError("the batch drew no tiles");
    for (auto _ : state) {
      model.btnRandomClick();
      benchmark::DoNotOptimize(model.Tile(9).Bits());
    }
    model.FormClose();
  }
  state.SetLabel(std::to_string(code) + (state.range(1) ? " animated bar" : ""));
}
BENCHMARK(BM_VariationsBatch)
    ->Args({301042421, 0})  // Copper Ovals
    ->Args({301042421, 1})
    ->Args({311042426, 0})  // Mocha Diamonds
    ->Args({105014141, 0})  // Peacock
    ->Args({810810, 0})     // Clouds
    ->Args({995854, 0})     // Gold Stars
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
