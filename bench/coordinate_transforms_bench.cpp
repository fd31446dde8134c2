// Speed of the coordinate transforms on a noise image, at 1024^2 and (the
// slow ones) 4096^2, next to a plain copy of the same bytes. Each iteration
// works on a fresh copy of the source (the copy is not timed). The parameters
// are those the peer comparison (compare_transform_peers.sh) gives its peers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "bench_support.h"
#include "run_once.h"
#include "effects/coordinate_transforms.h"
#include "effects/noise.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {
namespace {

constexpr float kDegree = 3.14159265f / 180;

void Run(benchmark::State& state, const std::function<void(const TBitmap32&, TBitmap32&)>& op) {
  const int side = bench::RowSide(state.range(0));
  const TBitmap32& src = bench::NoiseImage(side);
  TBitmap32 dst;
  FilterSeed() = 99;
  ReseedPerlinNoise();
  for (auto _ : state) {
    state.PauseTiming();
    dst.Assign(src);
    state.ResumeTiming();
    op(src, dst);
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(side) * side * 4);
}

// The yardstick: the same bytes copied once.
void BM_TransformPlainCopy(benchmark::State& state) {
  Run(state, [](const TBitmap32& s, TBitmap32& d) {
    std::memcpy(d.Bits(), s.Bits(), size_t(s.Width()) * s.Height() * sizeof(TColor32));
  });
}

// A smooth height map for Glass and Refraction, so that the slopes stay
// within a few pixels.
const TBitmap32& SmoothMap(int side) {
  static std::map<int, TBitmap32> maps;
  TBitmap32& m = maps[side];
  if (m.Width() != side) {
    m.SetSize(side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const uint8_t v = static_cast<uint8_t>(128 + 120 * std::sin(x * 0.05) * std::cos(y * 0.03));
        m.SetPixel(x, y, Gray32(v));
      }
  }
  return m;
}

#define QTX_TRANSFORM_BENCH(name, ...)                                                                        \
  void BM_Transform##name(benchmark::State& state) {                                                          \
    Run(state, [&]([[maybe_unused]] const TBitmap32& src, [[maybe_unused]] TBitmap32& dst) { __VA_ARGS__; }); \
  }                                                                                                           \
  BENCHMARK(BM_Transform##name)->Arg(1024)->Unit(benchmark::kMillisecond)

#define QTX_SLOW_TRANSFORM_BENCH(name, ...) QTX_TRANSFORM_BENCH(name, __VA_ARGS__)->Arg(4096)

BENCHMARK(BM_TransformPlainCopy)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
QTX_SLOW_TRANSFORM_BENCH(Kaleidoscope, KaleidoscopeFilter(src, dst, EdgeWrap, 30 * kDegree, 0, 0.5f, 0.5f, 6, 0));
QTX_SLOW_TRANSFORM_BENCH(KaleidoRadius, KaleidoscopeFilter(src, dst, EdgeWrap, 30 * kDegree, 0, 0.5f, 0.5f, 6, 100));
QTX_SLOW_TRANSFORM_BENCH(Marble, MarbleFilter(src, dst, EdgeClamp, 20, 20, 0, 1));
QTX_SLOW_TRANSFORM_BENCH(PolarRectToPolar, PolarFilter(src, dst, EdgeWrap, 0));
QTX_TRANSFORM_BENCH(PolarPolarToRect, PolarFilter(src, dst, EdgeWrap, 1));
QTX_TRANSFORM_BENCH(PolarInversion, PolarFilter(src, dst, EdgeWrap, 2));
QTX_TRANSFORM_BENCH(RippleSine, RippleFilter(src, dst, EdgeClamp, 10, 10, 40, 40, 0));
QTX_TRANSFORM_BENCH(RippleNoise, RippleFilter(src, dst, EdgeClamp, 10, 10, 40, 40, 3));
QTX_TRANSFORM_BENCH(Rotate, RotateFilter(src, dst, EdgeWrap, 30 * kDegree));
QTX_TRANSFORM_BENCH(Shear, ShearFilter(src, dst, EdgeWrap, 17 * kDegree, 11 * kDegree, 0, 0));
QTX_TRANSFORM_BENCH(Glass, DisplaceFilter(src, dst, SmoothMap(src.Width()), EdgeClamp, 0.1f));
QTX_TRANSFORM_BENCH(Refraction, RefractionFilter(src, dst, SmoothMap(src.Width()), EdgeClamp, 0.01f));
QTX_TRANSFORM_BENCH(RefractionStretched, RefractionFilter(src, dst, SmoothMap(1000), EdgeClamp, 0.01f));
QTX_TRANSFORM_BENCH(RefractionInPlace, RefractionFilter(dst, dst, SmoothMap(src.Width()), EdgeClamp, 0.01f));

}  // namespace
}  // namespace qtx
