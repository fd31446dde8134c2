// Speed of the shipped texture library: every button code of the tool
// palette's list generated at 512^2 through the driver, as a preview is (the
// document codes into a 512^2 document), each from its own fixed seed. After
// the runs the program prints how many codes there are, their median and the
// slowest ones, and every code over 200 ms. `--side` draws at another size
// (1024 checks that every code also generates at that size).
//
//   qtx_library_bench [google benchmark options] [--list ToolPal.cfg] [--store presets.cfg] [--side 512]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "run_once.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "texture_library.h"
#include "textures/preset_store.h"
#include "textures/tool_palette_list.h"

namespace {

using namespace qtx;

int kSide = 512;
constexpr uint32_t kSeed = 20261213;
constexpr double kSlowMs = 200, kTooSlowMs = 1000;

// Keeps the time of every run besides showing it.
class TCollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) Ms[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Ms;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string list = TakeOption(argc, argv, "--list", (GetExeFolder() / kToolPaletteFile).string());
  const std::string store = TakeOption(argc, argv, "--store", (GetExeFolder() / kPresetStoreFile).string());
  kSide = std::max(16, std::atoi(TakeOption(argc, argv, "--side", "512").c_str()));
  benchmark::Initialize(&argc, argv);
  const std::vector<TLibraryCode> codes = LibraryCodes(ReadPaletteList(list));
  TLibraryRenderer renderer(store, GetExeFolder());
  std::map<std::string, const TLibraryCode*> byName;
  for (const TLibraryCode& c : codes) {
    char name[64];
    std::snprintf(name, sizeof name, "Library/%010d", c.Code);
    byName[name] = &c;
    benchmark::RegisterBenchmark(name, [&renderer, code = c.Code](benchmark::State& state) {
      for (auto _ : state) {
        TBitmap32 picture = renderer.Render(code, kSide, CodeSeed(code, kSeed));
        benchmark::DoNotOptimize(picture.Bits());
      }
      state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    })->Unit(benchmark::kMillisecond)->MinTime(qtx::bench::RowMinTime(0.2));
  }
  TCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::vector<std::pair<double, std::string>> times;
  for (const auto& [name, ms] : reporter.Ms) times.emplace_back(ms, name);
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  auto describe = [&](const std::pair<double, std::string>& t) {
    const TLibraryCode* c = byName.count(t.second) ? byName[t.second] : nullptr;
    std::printf("  %8.1f ms  %s  %s (%s)\n", t.first, t.second.c_str(), c ? c->Name.c_str() : "",
                c ? c->Toolbox.c_str() : "");
  };
  const size_t n = times.size();
  const double median = n % 2 ? times[n / 2].first : (times[n / 2 - 1].first + times[n / 2].first) / 2;
  std::printf("\n%zu codes at %d x %d: median %.1f ms, slowest %.1f ms\n", n, kSide, kSide, median, times.back().first);
  std::printf("slowest:\n");
  for (size_t i = n; i > n - std::min<size_t>(n, 10); --i) describe(times[i - 1]);
  const auto slow = std::count_if(times.begin(), times.end(), [](const auto& t) { return t.first > kSlowMs; });
  std::printf("%td codes over %.0f ms, %td over %.0f ms:\n", slow, kSlowMs,
              std::count_if(times.begin(), times.end(), [](const auto& t) { return t.first > kTooSlowMs; }),
              kTooSlowMs);
  for (const auto& t : times)
    if (t.first > kSlowMs) describe(t);
  return 0;
}
