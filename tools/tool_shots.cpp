// Pictures of the adjustment tool dialogs for a look by eye: each dialog
// opened over a document holding the landscape, a control moved so that the
// preview shows, then the dialog and the document's picture written as PNG.
//
//   qtx_tool_shots <output folder>
//
// Run it on a real display (xvfb-run) for the platform's own look.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QWindow>
#include <QElapsedTimer>
#include <cstdio>
#include <filesystem>

#include "document/document.h"
#include "gr32/qimage_view.h"
#include "landscape_picture.h"
#include "os/folders.h"
#include "tools/forms/levels_form.h"
#include "tools/tool_session.h"

using namespace qtx;

namespace {

class TShotHost : public IToolHost {
 public:
  TDocument* Doc = nullptr;
  TDocument* ActiveDocument() override { return Doc; }
  bool IsOpen(const TDocument* doc) override { return doc == Doc; }
};

bool SaveWidget(QWidget& w, const std::filesystem::path& file) {
  return w.grab().save(QString::fromStdString(file.string()), "PNG");
}

bool SaveDocument(const TDocument& doc, const std::filesystem::path& file) {
  TBitmap32 picture;
  doc.PaintTo(picture);
  return AsQImage(picture).save(QString::fromStdString(file.string()), "PNG");
}

// "Levels": the red channel with its input range narrowed and a darker
// gamma, on the logarithmic histogram.
bool ShotLevels(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "undo");
  TDocument doc(folder / "undo");
  doc.Background = tools::LandscapePicture();
  TShotHost host;
  host.Doc = &doc;
  TfrmQTXLevelsTool f(nullptr, &host);
  if (!f.ShowLevels()) return false;
  // Until the window is on the screen (at most a few seconds).
  QElapsedTimer wait;
  wait.start();
  while (!f.windowHandle() || !f.windowHandle()->isExposed()) {
    if (wait.elapsed() > 5000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  f.cmbbxChannel->setCurrentIndex(1);
  f.updwnLevelsLowInput->setValue(40);
  f.updwnLevelsHighInput->setValue(210);
  for (int i = 0; i < 4; ++i) f.updwnLevelsGamma->Down->click();
  f.updwnLevelsHighOutput->setValue(230);
  f.spdbtnLogarithmicHistogram->click();
  QApplication::processEvents();
  const bool ok = SaveWidget(f, folder / "levels_dialog.png") && SaveDocument(doc, folder / "levels_document.png");
  f.btbtnCancel->click();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_tool_shots <output folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // The dialogs keep their placement in a settings file of their own here.
  SetDocumentsFolderOverride(folder / "settings");
  SetWorkFolderOverride(folder / "work");
  int failed = 0;
  if (!ShotLevels(folder)) {
    std::fprintf(stderr, "Levels: no picture\n");
    ++failed;
  }
  return failed == 0 ? 0 : 1;
}
