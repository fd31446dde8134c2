// Speed of the procedural and cellular texture effects at 1024^2 (the slow
// ones at 4096^2 too), next to a plain copy of the same bytes. Each iteration
// works on a fresh copy of the same noise image (the copy is not timed) with
// the gallery's default values where it has them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "bench_support.h"
#include "run_once.h"
#include "effects/cellular_textures.h"
#include "effects/noise.h"
#include "effects/procedural_textures.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {
namespace {

constexpr float kDegree = static_cast<float>(std::numbers::pi / 180);
const std::vector<float> kCoefficients{1, 0, 0, 0};
const char* const kGradient = "$FF1E0F05$FF8C5A2D$FFE6BE8C,$0000$1388$2710";

// op(Src, Dst) with Dst a fresh copy of Src per iteration, as the gallery hands them over.
void Run(benchmark::State& state, const std::function<void(TBitmap32&, TBitmap32&)>& op) {
  const int side = bench::RowSide(state.range(0));
  static bool tables = false;
  if (!tables) {
    FilterSeed() = 1234;
    ReseedPerlinNoise();
    tables = true;
  }
  TBitmap32 src(bench::NoiseImage(side));
  bench::RunEffect(state, src, [&](const TBitmap32&, TBitmap32& dst) { op(src, dst); });
}

#define QTX_TEXTURE_BENCH(name, ...)                                                                 \
  void BM_##name(benchmark::State& state) {                                                        \
    Run(state, [&]([[maybe_unused]] TBitmap32& src, [[maybe_unused]] TBitmap32& dst) { __VA_ARGS__; }); \
  }                                                                                                \
  BENCHMARK(BM_##name)

// The yardstick: the same bytes copied once.
QTX_TEXTURE_BENCH(PlainCopy, std::memcpy(dst.Bits(), src.Bits(), size_t(src.Width()) * src.Height() * 4))
    ->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

TCellularParameters Crystallize(int gridType) {
  TCellularParameters p;
  p.GridType = gridType;
  p.Randomness = 0.4f;
  p.EdgeThickness = 0.35f;
  p.EdgeColor = 0xFF000000u;
  return p;
}

TCellularParameters Pointillize() {
  TCellularParameters p = Crystallize(1);
  p.Fuzziness = 0.35f;
  return p;
}

TCellularParameters CellTexture() {
  TCellularParameters p;
  p.GridType = 0;
  p.Randomness = 0.5f;
  p.Turbulence = 2.5f;  // ("Chaos" 0 + 5) / 2
  p.Amount = 0.6f;
  p.UseColor = true;
  p.Color1 = 0xFF000000u;
  p.Color2 = 0xFF804020u;
  p.Color3 = 0xFFC08040u;
  p.Color4 = 0xFFFFFFFFu;
  return p;
}

QTX_TEXTURE_BENCH(BrownianMotion, BrownianMotionFilter(dst, static_cast<uint8_t>(state.range(1)), 30, 1, 0, 1, 0.5f, 0.5f,
                                                       1, 4, 2, 10, kCoefficients, false, false, kGradient))
    ->Args({1024, 1})->Args({1024, 3})->Args({1024, 4})->Args({1024, 5})->Unit(benchmark::kMillisecond);
QTX_TEXTURE_BENCH(Texture, TexturedFilter(dst, 20, 1, 0, 1, 100, 0.5f, 0.5f))
    ->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
QTX_TEXTURE_BENCH(Wood, WoodFilter(dst, 210, 0.1f, 90 * kDegree, 0.5f, 0.5f, 0.2f, 0.8f, false, false, kGradient))
    ->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
QTX_TEXTURE_BENCH(Caustics, CausticsFilter(dst, 30, 20, 1, static_cast<float>(state.range(1)), 0, 0, 10, 0xFF000040u, false))
    ->Args({1024, 0})->Args({1024, 2})->Unit(benchmark::kMillisecond);
QTX_TEXTURE_BENCH(BrushedMetal, BrushedMetalFilter(src, dst, 30, 0.8f, 0xFFA0A0A8u, 0.5f, state.range(1) != 0))
    ->Args({1024, 0})->Args({1024, 1})->Args({4096, 0})->Unit(benchmark::kMillisecond);
QTX_TEXTURE_BENCH(PerlinNoise, PerlinNoiseFilter(dst, 128, 0, false, false))
    ->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
QTX_TEXTURE_BENCH(Crystallize, CellularFilter(src, dst, 1, 20, Crystallize(static_cast<int>(state.range(1)))))
    ->Args({1024, 1})->Args({1024, 2})->Args({1024, 0})->Args({4096, 1})->Unit(benchmark::kMillisecond);
QTX_TEXTURE_BENCH(Pointillize, CellularFilter(src, dst, 2, 20, Pointillize()))
    ->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
QTX_TEXTURE_BENCH(CellTexture, CellularFilter(src, dst, 0, 20, CellTexture()))
    ->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
