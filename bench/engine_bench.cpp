// Speed of the engine's heaviest operations on 1024^2 and 4096^2 images:
// the 3x3 kernels, the Gaussian blurs and the resizes. Each iteration works
// on a fresh copy of the same noise image (the copy is not timed).
#include <benchmark/benchmark.h>

#include "engine/gaussian_blur.h"
#include "engine/kernels.h"
#include "engine/resize.h"
#include "bench_support.h"
#include "run_once.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {
namespace {


// Runs op on a fresh copy of the noise image per iteration.
template <typename Op>
void RunOnCopy(benchmark::State& state, int side, Op op) {
  const TBitmap32& src = bench::NoiseImage(side);
  TBitmap32 work;
  for (auto _ : state) {
    state.PauseTiming();
    work.Assign(src);
    state.ResumeTiming();
    op(work);
    benchmark::DoNotOptimize(work.Bits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

const TFixedKernel* const kKernels[] = {&kernel3x3::Sharpen, &kernel3x3::SoftenMore, &kernel3x3::GaussianSoft};

// Args: side, kernel (0 Sharpen, 1 SoftenMore, 2 GaussianSoft).
void BM_Kernel3x3(benchmark::State& state) {
  const TFixedKernel& k = *kKernels[state.range(1)];
  TBitmap32 scratch;
  RunOnCopy(state, bench::RowSide(state.range(0)), [&](TBitmap32& b) { Adjust(k.Weights, k.Divisor, b, scratch); });
}
BENCHMARK(BM_Kernel3x3)->ArgsProduct({{1024, 4096}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// The engine's GaussianBlur. Args: side, radius.
void BM_GaussianBlur(benchmark::State& state) {
  const double r = static_cast<double>(state.range(1));
  RunOnCopy(state, bench::RowSide(state.range(0)), [&](TBitmap32& b) { SeparableGaussianBlur(b, r); });
}
BENCHMARK(BM_GaussianBlur)->ArgsProduct({{1024, 4096}, {2, 10, 50}})->Unit(benchmark::kMillisecond);

// The wide blur of the sketch filters (up to 99 taps a side). Args: side, radius.
void BM_GaussianBlurBitmap(benchmark::State& state) {
  const double r = static_cast<double>(state.range(1));
  RunOnCopy(state, bench::RowSide(state.range(0)), [&](TBitmap32& b) { GaussianBlurBitmap(b, r); });
}
BENCHMARK(BM_GaussianBlurBitmap)->ArgsProduct({{1024}, {2, 10, 50}})->Unit(benchmark::kMillisecond);

// Args: side, target percent (50 halves, 200 doubles).
void BM_SmoothResize(benchmark::State& state) {
  const int side = bench::RowSide(state.range(0)), to = side * static_cast<int>(state.range(1)) / 100;
  RunOnCopy(state, side, [&](TBitmap32& b) { SmoothResize(b, to, to); });
}
BENCHMARK(BM_SmoothResize)->ArgsProduct({{1024, 4096}, {50, 200}})->Unit(benchmark::kMillisecond);

void BM_NearestResize(benchmark::State& state) {
  const int side = bench::RowSide(state.range(0)), to = side * static_cast<int>(state.range(1)) / 100;
  TBitmap32 scratch;
  RunOnCopy(state, side, [&](TBitmap32& b) { NearestResize(b, scratch, to, to); });
}
BENCHMARK(BM_NearestResize)->ArgsProduct({{1024, 4096}, {50, 200}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
