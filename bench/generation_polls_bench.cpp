// How often a palette generation into a 4000 x 3000 picture lets the user
// stop it: the longest stretch of processor time (of the generating thread)
// between two polls of the run, its start and its end counted as polls
// (what comes after the last poll can no longer be stopped), every step of
// the driver included: the undo point, the recipe, the copy into the layer,
// the firmer alpha of a scatter and the bar's completion. Counters:
// longest_gap_ms (aim: 250 at most) and polls. One iteration each: a run
// takes seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "bench_support.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The program's sink as the run sees it: a poll is a pump; the gap before
// each is measured.
class TPollGaps : public TSilentProgress {
 public:
  void Start() { FLast = ThreadCpuMs(); }
  void Pump() override {
    Stretch();
    TSilentProgress::Pump();
    FLast = ThreadCpuMs();
  }
  void Stretch() { Longest = std::max(Longest, ThreadCpuMs() - FLast); }
  double Longest = 0;

 private:
  double FLast = 0;
};

void Generation(benchmark::State& state, int32_t code) {
  TPollGaps gaps;
  bench::TTextureBenchSetup setup("qtx_generation_polls_bench", 4000, 3000, gaps);
  setup.ActiveDocument()->Background.Clear(0xFFFFFFFFu);
  for (auto _ : state) {
    TextureState().CurrentTextureCode = code;
    TextureState().KeepSeed = true;
    TextureState().SavedSeed = 1234;
    gaps.Start();
    GenerateTexture();
    gaps.Stretch();
  }
  state.counters["longest_gap_ms"] = gaps.Longest;
  state.counters["polls"] = gaps.Pumps;
}

// A scatter of cliparts (the palette's "Falling Leaves") and a numbered
// family (its "White Marble").
void BM_FallingLeaves4000x3000(benchmark::State& state) { Generation(state, 995850); }
BENCHMARK(BM_FallingLeaves4000x3000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WhiteMarble4000x3000(benchmark::State& state) { Generation(state, 313029291); }
BENCHMARK(BM_WhiteMarble4000x3000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qtx
