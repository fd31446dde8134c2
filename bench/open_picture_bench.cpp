// Opening a large 16-bit PNG (4000 x 3000, 16 bits a channel, noise, about
// 70 MB) into the main window: through the open dialog as File > Open does
// it (the dialog shown, the file clicked twice as a double click does, its
// preview read, the dialog confirmed and the document opened), and as a file
// named on the command line is opened. The picture is made at run time with
// ImageMagick's convert (skipped without it) in the temporary folder.
//
// Targets: File > Open costs at most 1.2 x the command line's open (the
// dialog's preview is the only extra reading and the open takes its
// picture), and the command line's open reads the file once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "run_once.h"
#include "document/forms/picture_dialogs.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "shell/forms/main_form.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = fs::temp_directory_path() / ("qtx_bench_open_" + std::to_string(::getpid()));
  return folder;
}

// The 16-bit picture, made once; empty when it cannot be made.
const fs::path& Picture16() {
  static const fs::path file = [] {
    const fs::path f = Folder() / "photo16.png";
    fs::create_directories(Folder());
    const std::string command = "convert -size 4000x3000 xc: +noise Random -depth 16 "
                                "-define png:compression-level=1 '" + f.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !fs::exists(f)) return fs::path();
    return f;
  }();
  return file;
}

// A fresh main window for each round, made outside the timing.
std::unique_ptr<qtx::TMainFormQTX> MainWindow() {
  qtx::SetDocumentsFolderOverride(Folder() / "docs");
  qtx::SetWorkFolderOverride(Folder() / "work");
  qtx::ResetProgramState();
  auto form = std::make_unique<qtx::TMainFormQTX>();
  form->show();
  QApplication::processEvents();
  return form;
}

void WaitForPreview(qtx::TOpenPictureDialog32& dialog) {
  QElapsedTimer waited;
  waited.start();
  while (dialog.PictureLabel->text() == "Picture:" && waited.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void BM_FileOpenThroughDialog(benchmark::State& state) {
  const fs::path file = Picture16();
  if (file.empty()) {
    state.SkipWithError("ImageMagick's convert is needed to make the 16-bit picture");
    return;
  }
  const QString path = QString::fromStdString(file.string());
  for (auto _ : state) {
    state.PauseTiming();
    auto form = MainWindow();
    state.ResumeTiming();
    qtx::TBitmap32 picture;
    {
      qtx::TOpenPictureDialog32 dialog(form.get());
      dialog.setDirectory(QString::fromStdString(file.parent_path().string()));
      dialog.show();
      // A double click: the first click selects the file, the second confirms it.
      emit dialog.currentChanged(path);
      QApplication::processEvents();
      WaitForPreview(dialog);
      emit dialog.currentChanged(path);
      QApplication::processEvents();
      dialog.TakePicture(path, picture);
    }
    const bool opened = form->OpenImage(file.string(), false, std::move(picture));
    QApplication::processEvents();
    if (!opened || form->Views().size() != 1) state.SkipWithError("the picture did not open");
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FileOpenThroughDialog)->Unit(benchmark::kMillisecond)->Iterations(qtx::bench::RowIterations(3));

void BM_OpenFromCommandLine(benchmark::State& state) {
  const fs::path file = Picture16();
  if (file.empty()) {
    state.SkipWithError("ImageMagick's convert is needed to make the 16-bit picture");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto form = MainWindow();
    state.ResumeTiming();
    const bool opened = form->OpenImage(file.string(), false);
    QApplication::processEvents();
    if (!opened || form->Views().size() != 1) state.SkipWithError("the picture did not open");
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenFromCommandLine)->Unit(benchmark::kMillisecond)->Iterations(qtx::bench::RowIterations(3));

// The preview alone: a new selection of the file in a shown dialog.
void BM_DialogPreview(benchmark::State& state) {
  const fs::path file = Picture16();
  if (file.empty()) {
    state.SkipWithError("ImageMagick's convert is needed to make the 16-bit picture");
    return;
  }
  const QString path = QString::fromStdString(file.string());
  for (auto _ : state) {
    qtx::TOpenPictureDialog32 dialog;
    dialog.show();
    dialog.DoSelectionChange(path);
    benchmark::DoNotOptimize(dialog.Picture().Width());
  }
}
BENCHMARK(BM_DialogPreview)->Unit(benchmark::kMillisecond)->Iterations(qtx::bench::RowIterations(3));

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
