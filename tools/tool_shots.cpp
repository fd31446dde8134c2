// Pictures of the tool dialogs over a document holding the landscape (run
// under xvfb-run): tool_shots <folder>. Each dialog gets one function that
// opens it, moves a control so that the preview shows, and writes the
// dialog and the document as PNG files into the folder.
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <filesystem>

#include "document/document.h"
#include "gr32/qimage_view.h"
#include "landscape_picture.h"
#include "tools/forms/curves_form.h"
#include "tools/tool_session.h"

namespace {

using namespace qtx;

class TShotHost : public IToolHost {
 public:
  explicit TShotHost(TDocument* doc) : Doc(doc) {}
  TDocument* ActiveDocument() override { return Doc; }
  bool IsOpen(const TDocument* doc) override { return doc == Doc; }
  TDocument* Doc;
};

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void Drag(QWidget* w, QPoint from, QPoint to) {
  Mouse(w, QEvent::MouseButtonPress, from);
  Mouse(w, QEvent::MouseMove, to);
  Mouse(w, QEvent::MouseButtonRelease, to);
}

void SaveDocument(TDocument& doc, const QString& file) {
  AsQImage(doc.TargetBitmap()).convertToFormat(QImage::Format_RGB32).save(file);
}

void ShotCurves(const QString& folder) {
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "qtx_tool_shots_curves";
  std::filesystem::create_directories(work);
  {
    TDocument doc(work);
    doc.Background = tools::LandscapePicture();
    TShotHost host(&doc);
    TfrmQTXCurves form(nullptr, &host);
    form.show();
    QApplication::processEvents();
    // An S-curve on the value channel, a bend of the blue channel, then back
    // to the value channel with the mouse resting over the graph.
    Drag(form.img32Graph, {68, 190}, {68, 205});
    Drag(form.img32Graph, {190, 70}, {190, 50});
    form.cmbbxCurvesChannel->setCurrentIndex(3);
    emit form.cmbbxCurvesChannel->activated(3);
    Drag(form.img32Graph, {128, 128}, {128, 100});
    form.cmbbxCurvesChannel->setCurrentIndex(0);
    emit form.cmbbxCurvesChannel->activated(0);
    Mouse(form.img32Graph, QEvent::MouseMove, {150, 100});
    QApplication::processEvents();
    form.grab().save(folder + "/curves_dialog.png");
    SaveDocument(doc, folder + "/curves_document.png");
    form.reject();
  }
  std::filesystem::remove_all(work);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(folder);
  ShotCurves(folder);
  std::printf("written to %s\n", folder.toLocal8Bit().constData());
  return 0;
}
