// Start-up to a shown main window: building the main window with its menus,
// tool bars and cursors and showing it, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>

#include "os/folders.h"
#include "services/app_flags.h"
#include "shell/forms/main_form.h"

namespace {

void BM_StartupToShownWindow(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "qtx_bench_startup";
  std::filesystem::create_directories(dir);
  qtx::SetDocumentsFolderOverride(dir / "docs");
  qtx::SetWorkFolderOverride(dir / "work");
  for (auto _ : state) {
    qtx::ResetProgramState();
    auto form = std::make_unique<qtx::TMainFormQTX>();
    form->RestoreSettings();
    form->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.get());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
