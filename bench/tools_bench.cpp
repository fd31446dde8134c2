// The resynthesizer filling outputs of growing size from one input texture
// (fixed seed): the time per output pixel should stay about the same. The
// fitted complexity printed at the end says how time grows with pixels.
// The colour balance of a 4096 x 4096 picture, with and without the
// lightness kept. Flare FX on a 4000 x 3000 picture, with the longest CPU
// time the render spends between two polls of the user.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>

#include "bench_support.h"
#include "run_once.h"
#include "parallel/parallel_for.h"
#include "tools/color_balance.h"
#include "tools/flare_fx.h"
#include "tools/resynthesizer.h"

namespace {

// A 96 x 96 texture of soft blobs and noise, the same every run.
qtx::TBitmap32 InputTexture() {
  qtx::TBitmap32 b(96, 96);
  uint32_t s = 7;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      s = s * 1664525u + 1013904223u;
      const double v = 0.5 + 0.25 * std::sin(x * 0.35) * std::cos(y * 0.27) + 0.15 * ((s >> 24) / 255.0 - 0.5);
      const auto g = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
      b.SetPixel(x, y, qtx::Color32(g, uint8_t(g * 3 / 4), uint8_t(255 - g)));
    }
  return b;
}

void BM_Resynthesize(benchmark::State& state) {
  const int side = qtx::bench::RowSide(state.range(0));
  const qtx::TBitmap32 input = InputTexture();
  for (auto _ : state) {
    qtx::TSeededResynthRandom random(1234);
    qtx::TResynthesizer r;
    r.SetRandom(&random);
    r.Corpus() = input;
    r.Data().SetSize(side, side);
    r.SetHorizTile(true);
    r.SetVertTile(true);
    qtx::TBitmap32 out;
    r.Run(out);
    benchmark::DoNotOptimize(out.Bits());
  }
  state.SetComplexityN(int64_t(side) * side);
  state.counters["us_per_pixel"] =
      benchmark::Counter(double(side) * side, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Resynthesize)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

// The midtones moved (30, -10, 20) in place, Preserve Luminosity off (0) or
// on (1), at 1 thread or at most 8. With the lightness kept the time should
// stay within a few passes of the memory limit (qtx_op bandwidth 4096).
void BM_ColorBalance(benchmark::State& state) {
  qtx::TBitmap32 b(qtx::bench::NoiseImage(4096));
  qtx::TColorBalance balance;
  balance.CyanRed[qtx::tmMidtones] = 30;
  balance.MagentaGreen[qtx::tmMidtones] = -10;
  balance.YellowBlue[qtx::tmMidtones] = 20;
  balance.PreserveLuminosity = state.range(0) != 0;
  balance.BuildLut();
  qtx::SetParallelThreads(static_cast<unsigned>(state.range(1)));
  for (auto _ : state) {
    balance.Apply(b, b);
    benchmark::DoNotOptimize(b.Bits());
  }
  qtx::SetParallelThreads(0);
}
BENCHMARK(BM_ColorBalance)
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->ArgNames({"preserve", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The process's CPU time in seconds.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// A silent sink that keeps the longest CPU time of the process between two
// polls (or between the start and the first poll, or the last poll and the
// end): what the user waits at most for a key or a close to act.
class TPollGapProgress : public qtx::TSilentProgress {
 public:
  void Start() { FLast = ProcessCpuSeconds(); }
  void Pump() override {
    TSilentProgress::Pump();
    Mark();
  }
  void Mark() {
    const double now = ProcessCpuSeconds();
    Longest = std::max(Longest, now - FLast);
    FLast = now;
  }
  double Longest = 0;

 private:
  double FLast = 0;
};

// The flare at (1200, 900), size and length 100 %, over a 4000 x 3000 picture
// of noise, from a kept copy into the picture as the dialog renders it, at 1
// thread or at most 8.
// longest_poll_gap_cpu_s: the longest CPU time between two polls (at 1
// thread, the time a key or a close waits; at most 0.25 s); pixel_hash: a
// 32-bit hash of the result, to compare builds by.
void BM_RenderFlare(benchmark::State& state) {
  qtx::TBitmap32 source(4000, 3000);
  {
    const qtx::TBitmap32& noise = qtx::bench::NoiseImage(4096);
    for (int y = 0; y < 3000; ++y) std::copy_n(noise.ScanLine(y), 4000, source.ScanLine(y));
  }
  qtx::TBitmap32 target(source);
  TPollGapProgress progress;
  qtx::SetProgress(&progress);
  qtx::SetParallelThreads(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    progress.Start();
    qtx::RenderFlare(source, target, 1200, 900, 100, 100);
    progress.Mark();
    benchmark::DoNotOptimize(target.Bits());
  }
  qtx::SetParallelThreads(0);
  qtx::SetProgress(nullptr);
  state.counters["polls"] = benchmark::Counter(progress.Pumps, benchmark::Counter::kAvgIterations);
  state.counters["longest_poll_gap_cpu_s"] = progress.Longest;
  uint32_t hash = 2166136261u;  // FNV-1a over the pixels
  for (size_t i = 0; i < size_t(4000) * 3000; ++i) hash = (hash ^ target.Bits()[i]) * 16777619u;
  state.counters["pixel_hash"] = double(hash);
  state.SetItemsProcessed(state.iterations() * int64_t(4000) * 3000);
}
BENCHMARK(BM_RenderFlare)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
