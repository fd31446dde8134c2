// Speed of the pixel layer's hot paths on a document-sized image.
#include <benchmark/benchmark.h>

#include <vector>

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

// A new picture of 4000 x 3000 filled (as a crop or a decoder does), and a
// copy of one (as undo and redo do): fresh memory each time, first touched in
// the filling or copying loop.
void BM_NewPictureFilled(benchmark::State& state) {
  for (auto _ : state) {
    TBitmap32 b(4000, 3000);
    b.Clear(0xFF336699u);
    benchmark::DoNotOptimize(b.Bits());
  }
  state.SetBytesProcessed(state.iterations() * 4000 * 3000 * 4);
}
BENCHMARK(BM_NewPictureFilled)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureCopied(benchmark::State& state) {
  const TBitmap32 src = Noise(4000, 3000);
  for (auto _ : state) {
    TBitmap32 copy(src);
    benchmark::DoNotOptimize(copy.Bits());
  }
  state.SetBytesProcessed(state.iterations() * 4000 * 3000 * 4);
}
BENCHMARK(BM_PictureCopied)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three-byte rows unpacked into pixels and packed back, 4096 x 4096.
void BM_Pixels24(benchmark::State& state) {
  const size_t n = size_t(4096) * 4096;
  std::vector<uint8_t> bytes(n * 3, 0x5A);
  TBitmap32 b(4096, 4096);
  for (auto _ : state) {
    if (state.range(0) == 0)
      UnpackPixels24(bytes.data(), b.Bits(), n, true);
    else
      PackPixels24(b.Bits(), bytes.data(), n, true);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n) * 7);
}
BENCHMARK(BM_Pixels24)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Three lookup tables on a 4096 x 4096 picture in place, on one thread
// (memory speed: about one pass of reading and writing the picture).
void BM_MapPixelChannels(benchmark::State& state) {
  TBitmap32 b = Noise(4096, 4096);
  std::vector<uint8_t> table(256);
  for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(255 - i);
  const size_t n = size_t(4096) * 4096;
  for (auto _ : state) {
    MapPixelChannels(b.Bits(), b.Bits(), b.Bits(), n, table.data(), table.data(), table.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n) * 8);
}
BENCHMARK(BM_MapPixelChannels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
