// Speed of the engine's rotations and warps on 1024^2 and 4096^2 images.
// Each iteration works on a fresh copy of the same noise image (the copy is
// not timed).
#include <benchmark/benchmark.h>

#include "engine/geometry.h"
#include "engine/warps.h"
#include "bench_support.h"
#include "run_once.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {
namespace {


// Times quarter turns, free rotations, waves and other warps, each called with a work bitmap and a
// scratch bitmap. The helper restores the work bitmap from the noise image with the clock paused,
// runs the operation and then takes the result from the work bitmap. The scratch bitmap lives
// outside the loop and is not reset, so an operation must not rely on what it holds at the start.
template <typename Op>
void RunOnCopy(benchmark::State& state, Op op) {
  // The side that is run comes from RowSide, not straight from the argument, and the pixel count
  // below uses the same value.
  const int side = bench::RowSide(state.range(0));
  const TBitmap32& src = bench::NoiseImage(side);
  TBitmap32 work, scratch;
  for (auto _ : state) {
    state.PauseTiming();
    // Needed in every iteration, because the operation leaves its result in work and the next one
    // would otherwise warp an already warped picture.
    work.Assign(src);
    state.ResumeTiming();
    op(work, scratch);
    benchmark::DoNotOptimize(work.Bits());
  }
  // Items are source pixels, which makes rates comparable between sizes: a side of 4096 has 16
  // times the pixels of 1024.
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

void BM_Rot90(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { QuarterTurn(b, s); });
}
BENCHMARK(BM_Rot90)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_RotateAngle(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { RotateWrapped(b, s, 33); });
}
BENCHMARK(BM_RotateAngle)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The whole seamless rotation by 45 degrees (shrink, tile, turn, window).
void BM_RotateSeamless(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) {
    // The side is read before the canvas step changes b, because both the tile computation and the
    // final window need the original value. The order of the calls matters: each one works on what
    // the previous one left in b.
    const int W = b.Width();
    const int N = SeamlessRotationTile(W, 45);
    SeamlessRotationCanvas(b, s, N);
    RotateWrapped(b, s, 45);
    SeamlessRotationWindow(b, s, W);
  });
}
BENCHMARK(BM_RotateSeamless)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_SineWaveUD(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { SineWaveColumns(b, s, 4, 40, true, false); });
}
BENCHMARK(BM_SineWaveUD)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_SineWaveBoth(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { SineWaveBothWays(b, s, 3, 20, 4, 30, false); });
}
BENCHMARK(BM_SineWaveBoth)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// Serial: two MainRandom draws per pixel.
void BM_SineWaveBothRnd(benchmark::State& state) {
  // Same settings as BM_SineWaveBoth except for the last flag, so the difference between the two
  // rows is the price of the random draws.
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { SineWaveBothWays(b, s, 3, 20, 4, 30, true); });
}
BENCHMARK(BM_SineWaveBothRnd)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_Twist(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { TwistWrapped(b, s, 200); });
}
BENCHMARK(BM_Twist)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_FishEye(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { FishEyeWrapped(b, s, 0.7f); });
}
BENCHMARK(BM_FishEye)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_Circular(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { CircularSpiral(b, s); });
}
BENCHMARK(BM_Circular)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_Astroid(benchmark::State& state) {
  RunOnCopy(state, [](TBitmap32& b, TBitmap32& s) { AstroidCurves(b, s, 3); });
}
BENCHMARK(BM_Astroid)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
