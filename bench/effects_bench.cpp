// Speed of every effect routine on a 1024^2 noise image. Each iteration works
// on fresh copies of the same image (the copies are not timed).
#include <benchmark/benchmark.h>

#include <functional>

#include "effects/colour_filters.h"
#include "effects/effect_blend_modes.h"
#include "effects/levels_tool.h"
#include "engine/gaussian_blur.h"
#include "effects/motion_blur.h"
#include "effects/noise.h"
#include "effects/plasma_effect.h"
#include "effects/sketch.h"
#include "effects/smoothing.h"
#include "effects/tone.h"
#include "bench_support.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {
namespace {

// Times effect filters, blend combiners, per-pixel noise functions and histogram and table passes.
// Most rows come from a macro that wraps one call in a benchmark function and hands it to Run,
// which supplies a writable source and lets bench::RunEffect drive the loop and provide the
// destination. Filters that work in place get the destination bitmap as their input too. The
// histogram and table row bypasses Run, because it needs a 4096 picture and keeps it across
// iterations.
constexpr int kSide = 1024;


// op(Src, Dst) on the noise image (Src may be written: the same-bitmap form).
template <typename Op>
void Run(benchmark::State& state, Op op) {
  // Made once, before the loop. The lambda below ignores the source that RunEffect passes, so op
  // reads this writable bitmap instead.
  TBitmap32 src(bench::NoiseImage(kSide));
  bench::RunEffect(state, src, [&](const TBitmap32&, TBitmap32& dst) { op(src, dst); });
}

// The body is variadic because braces do not shield commas from the preprocessor: an initializer
// such as {1, 0, 0, 0} arrives as several arguments and __VA_ARGS__ joins them again. Both bitmaps
// are maybe_unused since many bodies touch only dst, and the noise primitives touch neither. The
// name becomes part of a function name, so it must be unique in this namespace.
#define QTX_EFFECT_BENCH(name, ...)                                                                  \
  void BM_##name(benchmark::State& state) {                                                        \
    Run(state, [&]([[maybe_unused]] TBitmap32& src, [[maybe_unused]] TBitmap32& dst) { __VA_ARGS__; }); \
  }                                                                                                \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)

void BM_EffectBlendModes(benchmark::State& state) {
  // The combiner is looked up once, outside the timed loop, so the row measures the calls through
  // it and not the lookup.
  const TPixelCombineEvent combine = GetBlendModeCombiner(static_cast<int>(state.range(0)));
  Run(state, [&](TBitmap32& src, TBitmap32& dst) {
    const TColor32* f = src.Bits();
    TColor32* b = dst.Bits();
    // Stepping the source by 7 pairs each destination pixel with a pixel from elsewhere in the
    // noise. The pixel count is 2^20 and 7 is odd, so the index visits every source pixel exactly
    // once: i = 149797 gives 1048579, which wraps to 3.
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i) combine(f[(i * 7) % (size_t(kSide) * kSide)], b[i], 200);
  });
}
// DenseRange includes both ends, so this registers 37 rows, one for each mode number from 0 to 36.
BENCHMARK(BM_EffectBlendModes)->DenseRange(0, 36)->Unit(benchmark::kMillisecond);

// Pencil sketch and unsharp mask
QTX_EFFECT_BENCH(PencilSketch, PencilSketchFilter(src, dst, 6, -70));
QTX_EFFECT_BENCH(UnsharpMask, UnsharpMaskFilter(dst, 3, 5, 0));
// Smoothing and painting
QTX_EFFECT_BENCH(Median, MedianFilter(src, dst));
QTX_EFFECT_BENCH(Kuwahara, KuwaharaFilter(src, dst, 4));
// Same setting as the row above, but with one bitmap as both input and output, so the two rows
// show what working in place costs.
QTX_EFFECT_BENCH(KuwaharaInPlace, KuwaharaFilter(dst, dst, 4));
QTX_EFFECT_BENCH(SNN, SNNFilter(src, dst, 6));
QTX_EFFECT_BENCH(QuantizeColors, QuantizeColorsFilter(src, dst, 5));
QTX_EFFECT_BENCH(MeanShift, MeanShiftFilter(dst, dst, 4, 75, 100));
QTX_EFFECT_BENCH(MeanShiftYIQ, MeanShiftYIQFilter(dst, dst, 4, 25));
QTX_EFFECT_BENCH(OilPainting2, OilPainting2Filter(src, dst, 5, 26));
// Tone and detail
QTX_EFFECT_BENCH(Halftone, HalftoneFilter(src, dst, bench::NoiseImage(kSide), 0.1f, false, false));
QTX_EFFECT_BENCH(Contour, ContourFilter(src, dst, 5, 1, 0, clRed32));
QTX_EFFECT_BENCH(Glint, GlintFilter(src, dst, 0.95f, 51, 0, 0.1f, clWhite32, clRed32, clBlue32, clWhite32));
QTX_EFFECT_BENCH(EqualizeBrightness, EqualizeBrightnessFilter(src, dst, 0.4f, 0.8f));
QTX_EFFECT_BENCH(LinearAutoLevel, LinearAutoLevelFilter(dst, 5, 5));
// Noise primitives (one value per pixel)
QTX_EFFECT_BENCH(Turbulence2, {
  float s = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) s += Turbulence2(x * 0.01f, y * 0.01f, 8);
  benchmark::DoNotOptimize(s);
});
QTX_EFFECT_BENCH(SparseNoise2, {
  float s = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) s += SparseNoise2(x * 0.05f, y * 0.05f);
  benchmark::DoNotOptimize(s);
});
QTX_EFFECT_BENCH(CellularBasis, {
  float s = 0;
  const std::vector<float> c{1, 0, 0, 0};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) s += CellularBasis(x * 0.05f, y * 0.05f, c);
  benchmark::DoNotOptimize(s);
});
// Pixel colour filters
QTX_EFFECT_BENCH(Grain, NoiseFilter(dst, 50, Uniform, 0, 10));
QTX_EFFECT_BENCH(Gain, GainFilter(dst, 0.75f, 0.25f));
QTX_EFFECT_BENCH(ChannelMix, ChannelMixFilter(dst, 128, 128, 128, 128, 128, 128));
QTX_EFFECT_BENCH(Posterize, PosterizeFilter(dst, 6));
QTX_EFFECT_BENCH(Tone, ToneFilter(dst, 6));
QTX_EFFECT_BENCH(Threshold, ThresholdFilter(dst, 128, 128, clBlack32, clWhite32));
QTX_EFFECT_BENCH(Grayed, GrayedFilter(dst));
QTX_EFFECT_BENCH(Solarize, SolarizeFilter(dst));
QTX_EFFECT_BENCH(Stamp, StampFilter(dst, 0.4f, 0.5f, 0.2f, clBlack32, clWhite32));
QTX_EFFECT_BENCH(Maximum, MaximumFilter(src, dst));
QTX_EFFECT_BENCH(Minimum, MinimumFilter(src, dst));
QTX_EFFECT_BENCH(Despeckle, DespeckleFilter(src, dst));
QTX_EFFECT_BENCH(Edge, EdgeFilter(src, dst, 1));
// Motion blur and plasma
QTX_EFFECT_BENCH(MotionBlur10, MotionBlurFilter(src, dst, 10, 30));
// Only the third argument differs from the row above, 50 against 10, so the pair shows how the
// time grows with it.
QTX_EFFECT_BENCH(MotionBlur50, MotionBlurFilter(src, dst, 50, 30));
QTX_EFFECT_BENCH(Plasma, PlasmaFilter(dst));
// The blurs the comparison script sets against ImageMagick.
QTX_EFFECT_BENCH(GaussianBlurBitmap5, GaussianBlurBitmap(dst, 5));

// The levels histogram of a 4096 x 4096 picture (0), the curves tool's
// count of its value channel (2), and the tools' tables applied to it in
// place (1); all threads unless QTX_THREADS holds them.
void BM_HistogramAndTables(benchmark::State& state) {
  // Built before the loop and kept through it, so neither making the picture nor copying it is
  // timed.
  TBitmap32 b(bench::NoiseImage(4096));
  TQTXLut lut;
  lut.nchannels = 3;
  lut.luts.assign(3, {});
  // The inverting table undoes itself: 10 becomes 245, and 245 becomes 10 again. Repeated use in
  // place therefore does not drive the picture towards a flat colour.
  for (int i = 0; i < 256; ++i) lut.luts[0][size_t(i)] = lut.luts[1][size_t(i)] = lut.luts[2][size_t(i)] = uint8_t(255 - i);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      // A new histogram in each iteration keeps counts from piling up; its construction and
      // release are part of the measured time.
      TQTXHistogram32 histogram;
      histogram.QTX_histogram_calculate(b);
      benchmark::DoNotOptimize(histogram.f_values.data());
    } else if (state.range(0) == 2) {
      TQTXHistogram32 histogram;
      histogram.CountChannel(b, 0);
      benchmark::DoNotOptimize(histogram.f_values.data());
    } else {
      ApplyLut(lut, b, b);
    }
  }
}
// Wall-clock time is used because the default processor time covers only the benchmark's own
// thread and would miss work done by others.
BENCHMARK(BM_HistogramAndTables)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qtx
