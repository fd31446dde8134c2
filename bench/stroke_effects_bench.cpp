// Speed of the stroke and paint filters, the painterly strokes and the
// brush-stroke texture, next to a plain copy of the same bytes. Each
// iteration works on a fresh copy of the input (the copy is not timed).
// Sides of 1024, and 4096 for the filters that run on large pictures too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "bench_support.h"
#include "run_once.h"
#include "hosts/test_hosts.h"
#include "effects/brush_stroke_texture.h"
#include "engine/effect_conventions.h"
#include "effects/painterly.h"
#include "effects/stroke_filters.h"
#include "engine/cal.h"
#include "effects/effect_services.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {
namespace {

// A picture with soft shapes and a little grain, as a photograph has, so
// that the strokes follow edges instead of noise.
const TBitmap32& SceneImage(int side) {
  static TBitmap32 small, large;
  TBitmap32& b = side <= 1024 ? small : large;
  if (b.Width() != side) {
    b.SetSize(side, side);
    TRandomLcg g{99};
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const double u = 6.0 * x / side, v = 6.0 * y / side;
        const int n = static_cast<int>(g.Next(17)) - 8;
        auto ch = [&](double w) { return static_cast<uint8_t>(std::clamp(128 + 100 * w + n, 0.0, 255.0)); };
        b.SetPixel(x, y, Color32(ch(std::sin(u) * std::cos(v * 0.7)), ch(std::sin(u * 0.5 + v)), ch(std::cos(u + v * 0.3))));
      }
  }
  return b;
}

template <typename Op>
void Run(benchmark::State& state, const TBitmap32& src, Op op) {
  bench::RunEffect(state, src, op);
  state.SetBytesProcessed(state.iterations() * int64_t(src.Width()) * src.Height() * 4);
}

int Side(const benchmark::State& state) { return bench::RowSide(state.range(0)); }

// The yardstick: the same bytes copied once.
void BM_PlainCopy(benchmark::State& state) {
  Run(state, bench::NoiseImage(Side(state)), [](const TBitmap32& s, TBitmap32& d) {
    std::memcpy(d.Bits(), s.Bits(), size_t(s.Width()) * s.Height() * 4);
  });
}
BENCHMARK(BM_PlainCopy)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// Smear strokes with the gallery's defaults (density 0.5, length 9, mix 0.5).
void BM_SmearHatching(benchmark::State& state) {
  Run(state, bench::NoiseImage(Side(state)), [](const TBitmap32& s, TBitmap32& d) {
    SmearFilter(s, d, 0.785398f, 0.5f, 9, SmearLines, 0.5f, false);
  });
}
BENCHMARK(BM_SmearHatching)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_SmearCrosshatch(benchmark::State& state) {
  Run(state, bench::NoiseImage(Side(state)), [](const TBitmap32& s, TBitmap32& d) {
    SmearFilter(s, d, 0, 0.5f, 9, SmearCrosses, 0.5f, false);
  });
}
BENCHMARK(BM_SmearCrosshatch)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_SmearSquared(benchmark::State& state) {
  Run(state, bench::NoiseImage(Side(state)), [](const TBitmap32& s, TBitmap32& d) {
    SmearFilter(s, d, 0, 0.5f, 9, SmearSquares, 0.5f, false);
  });
}
BENCHMARK(BM_SmearSquared)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_SmearCircle(benchmark::State& state) {
  Run(state, bench::NoiseImage(Side(state)), [](const TBitmap32& s, TBitmap32& d) {
    SmearFilter(s, d, 0, 0.5f, 9, SmearCircles, 0.5f, false);
  });
}
BENCHMARK(BM_SmearCircle)->Arg(1024)->Unit(benchmark::kMillisecond);

// Oil paint: the gallery's default brush (3) and its widest (10), all 255 levels.
void BM_OilFilter(benchmark::State& state) {
  const int range = static_cast<int>(state.range(1));
  Run(state, bench::NoiseImage(Side(state)), [range](const TBitmap32& s, TBitmap32& d) { OilFilter(s, d, range, 255); });
}
BENCHMARK(BM_OilFilter)->Args({1024, 3})->Args({1024, 10})->Args({4096, 3})->Unit(benchmark::kMillisecond);

// The watercolour fold reads each pixel and both maps once.
void BM_WatercolorCombine(benchmark::State& state) {
  const int side = Side(state);
  static TCal cal;
  cal.bmap.Assign(bench::NoiseImage(side));
  SetEffectEngine(&cal);
  const TBitmap32& map = SceneImage(side);
  Run(state, bench::NoiseImage(side), [&map](const TBitmap32&, TBitmap32& d) { WatercolorCombine(d, map, 0.7f, 0.65f); });
  SetEffectEngine(nullptr);
}
BENCHMARK(BM_WatercolorCombine)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// Painterly strokes with the gallery's defaults.
void BM_Painterly(benchmark::State& state) {
  Run(state, SceneImage(Side(state)), [](const TBitmap32& s, TBitmap32& d) { PainterlyFilter(s, d, TPainterlyParams{}); });
}
BENCHMARK(BM_Painterly)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_PainterlyEdges(benchmark::State& state) {
  TPainterlyParams p;
  p.DrawEdges = true;
  p.EdgeThreshold = 30;
  p.BrushSize = 16;
  Run(state, SceneImage(Side(state)), [&p](const TBitmap32& s, TBitmap32& d) { PainterlyFilter(s, d, p); });
}
BENCHMARK(BM_PainterlyEdges)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The brush-stroke texture from the shipped brush set of the first style,
// as the gallery runs it and as the texture generator does.
class TBenchHost : public test::TTestEffectHost {
 public:
  bool ForDocument = false;
  bool FilterRunForDocument() const override { return ForDocument; }
};

void BM_BrushStrokeTexture(benchmark::State& state) {
  TBenchHost host;
  host.ForDocument = state.range(1) != 0;
  SetEffectHost(&host);
  const std::string brushes = BrushFileList(BrushSetCodes()[0], kBrushesPerSet);
  Run(state, bench::NoiseImage(Side(state)), [&brushes](const TBitmap32&, TBitmap32& d) {
    BrushStrokeTextureFilter(d, 1.0f, std::string(kBrushMaskFile), brushes);
  });
  SetEffectHost(nullptr);
}
BENCHMARK(BM_BrushStrokeTexture)
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Args({4096, 0})
    ->Args({4096, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qtx
