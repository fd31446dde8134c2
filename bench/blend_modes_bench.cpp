// The layer blend routines run once per pixel of every layer on each repaint.
#include <benchmark/benchmark.h>

#include "document/blend_modes.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {
namespace {

void BM_LayerBlendMode(benchmark::State& state) {
  const int w = 1920, h = 1080;
  TBitmap32 layer(w, h), back(w, h);
  TRandomLcg g{7};
  for (int i = 0; i < w * h; ++i) {
    layer.Bits()[i] = g.Step();
    back.Bits()[i] = g.Step() | 0xFF000000u;
  }
  layer.DrawMode = dmCustom;
  layer.MasterAlpha = 200;
  layer.OnPixelCombine = GetViewBlendCombiner(static_cast<int>(state.range(0)));
  for (auto _ : state) back.Draw(0, 0, layer);
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_LayerBlendMode)->DenseRange(0, kLayerBlendModeCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
