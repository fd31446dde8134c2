// Speed of the pixel layer's hot paths on a document-sized image.
#include <benchmark/benchmark.h>

#include "gr32/bitmap32.h"
#include "gr32/transformation.h"
#include "numerics/random.h"

namespace qtx {
namespace {

TBitmap32 Noise(int w, int h) {
  TBitmap32 b(w, h);
  TRandomLcg g{12345};
  for (int i = 0; i < w * h; ++i) b.Bits()[i] = g.Step();
  return b;
}

void BM_DrawBlend(benchmark::State& state) {
  TBitmap32 src = Noise(1920, 1080), dst = Noise(1920, 1080);
  src.DrawMode = dmBlend;
  for (auto _ : state) dst.Draw(0, 0, src);
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_DrawBlend)->Unit(benchmark::kMillisecond);

void BM_Stretch(benchmark::State& state) {
  TBitmap32 src = Noise(1920, 1080);
  src.Resampler = state.range(0) == 0 ? TLinearResampler() : TKernelResampler(TKernelKind::Lanczos);
  TBitmap32 dst(1280, 720);
  for (auto _ : state) dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
  state.SetItemsProcessed(state.iterations() * 1280 * 720);
}
BENCHMARK(BM_Stretch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RotateAffine(benchmark::State& state) {
  TBitmap32 src = Noise(1024, 1024);
  src.Resampler = TLinearResampler();
  TBitmap32 dst(1024, 1024);
  TAffineTransformation t;
  t.SrcRect = {0, 0, 1024, 1024};
  t.Rotate(512, 512, 30);
  for (auto _ : state) Transform(dst, src, t);
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_RotateAffine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
