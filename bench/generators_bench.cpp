// Speed of the engine's plasma, marble and noise generators on 1024^2 images.
// Each iteration starts from the same seed and a fresh copy of the same noise
// image (the copy is not timed).
#include <benchmark/benchmark.h>

#include "engine/cal.h"
#include "engine/generators.h"
#include "bench_support.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"
#include "engine/texture_parameters_state.h"

namespace qtx {
namespace {


// Times plasma, marble and noise generators, mostly as methods of a TCal engine working on its own
// bitmap. The helper opens one batch before the loop and closes it afterwards, and between
// iterations it restores the bitmap and the seed with the clock paused. MakePlasma is timed
// without an engine, on a plain integer map.
template <typename Op>
void RunOnEngine(benchmark::State& state, Op op) {
  TCal cal;
  cal.BeginDraw();  // batch mode: no publication into Prima
  for (auto _ : state) {
    state.PauseTiming();
    cal.bmap.Assign(bench::NoiseImage(1024));
    // Resetting the seed makes every iteration draw the same random sequence, so the iterations do
    // equal work.
    MainSeed() = 12345;
    state.ResumeTiming();
    op(cal);
    benchmark::DoNotOptimize(cal.bmap.Bits());
  }
  // Closes the batch opened by BeginDraw; it stands after the loop, so its cost is not timed.
  cal.EndDrawLayers();
  state.SetItemsProcessed(state.iterations() * int64_t(1024) * 1024);
}

void BM_MakePlasma(benchmark::State& state) {
  std::vector<int32_t> map(size_t(1024) * 1024);
  TPlasmaState st;
  // The stride equals the width of 1024 passed to MakePlasma, so rows lie in the map without gaps.
  st.PlasmaStride = 1024;
  for (auto _ : state) {
    // There is no picture to restore here, and a single store is too cheap to be worth pausing the
    // clock.
    MainSeed() = 12345;
    MakePlasma(map, 128, 1024, 1024, st);
    benchmark::DoNotOptimize(map.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(1024) * 1024);
}
BENCHMARK(BM_MakePlasma)->Unit(benchmark::kMillisecond);

void BM_DoPlasma(benchmark::State& state) {
  RunOnEngine(state, [](TCal& c) { c.DoPlasma(128); });
}
BENCHMARK(BM_DoPlasma)->Unit(benchmark::kMillisecond);

void BM_DoPlasmaColor(benchmark::State& state) {
  TParametersFormState params;
  // The engine is given the address of a local, so it is registered before the run and must be
  // cleared before this function returns, or the pointer would dangle.
  SetParametersForm(&params);
  RunOnEngine(state, [](TCal& c) { c.DoPlasmaColor(128, "none"); });
  SetParametersForm(nullptr);
}
BENCHMARK(BM_DoPlasmaColor)->Unit(benchmark::kMillisecond);

void BM_Marble(benchmark::State& state) {
  RunOnEngine(state, [](TCal& c) { c.Marble(100, 2.5f, 3); });
}
BENCHMARK(BM_Marble)->Unit(benchmark::kMillisecond);

void BM_MarblePlus(benchmark::State& state) {
  RunOnEngine(state, [](TCal& c) { c.MarblePlus(100, 0.0f, 0); });
}
BENCHMARK(BM_MarblePlus)->Unit(benchmark::kMillisecond);

void BM_FilterMarble(benchmark::State& state) {
  // The map is a separate bitmap made once outside the loop, and the lambda captures it by
  // reference, so its creation is not timed.
  TBitmap32 map = bench::NoiseImage(1024);
  RunOnEngine(state, [&](TCal& c) { c.FilterMarble(c.bmap, map, 100, 1.0f, 1, true); });
}
BENCHMARK(BM_FilterMarble)->Unit(benchmark::kMillisecond);

void BM_ColorNoise(benchmark::State& state) {
  RunOnEngine(state, [](TCal& c) { c.ColorNoise(40); });
}
BENCHMARK(BM_ColorNoise)->Unit(benchmark::kMillisecond);

void BM_Spray(benchmark::State& state) {
  RunOnEngine(state, [](TCal& c) { c.Spray(8); });
}
BENCHMARK(BM_Spray)->Unit(benchmark::kMillisecond);

void BM_Swizzle(benchmark::State& state) {
  RunOnEngine(state, [](TCal& c) { c.Swizzle(40); });
}
BENCHMARK(BM_Swizzle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
