// Pictures of the adjustment dialogs for a look by eye: each dialog is opened
// over a document holding the landscape, a control is moved so that the
// preview shows, and the dialog and the document are written as PNG files.
//
//   qtx_tool_shots <output folder>
//
// Run it on a real display (xvfb-run) for the platform's own look.
#include <QApplication>
#include <QEventLoop>
#include <QSlider>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "document/document.h"
#include "document/forms/slider_control.h"
#include "gr32/qimage_view.h"
#include "landscape_picture.h"
#include "os/folders.h"
#include "tools/color_balance.h"
#include "tools/forms/color_balance_form.h"
#include "tools/forms/lut_form.h"
#include "tools/tool_session.h"

using namespace qtx;

namespace {

class TShotHost : public IToolHost {
 public:
  TDocument* Doc = nullptr;
  TDocument* ActiveDocument() override { return Doc; }
};

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void Save(const QImage& image, const std::filesystem::path& file) {
  if (!image.save(QString::fromStdString(file.string())))
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
  else
    std::printf("%s\n", file.string().c_str()), std::fflush(stdout);
}

// A document holding the landscape at twice its size.
void LoadLandscape(TDocument& doc) {
  const QImage big = AsQImage(tools::LandscapePicture()).scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  doc.Background.SetSize(big.width(), big.height());
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x) doc.Background.SetPixel(x, y, big.pixel(x, y));
  doc.ImageWidth = big.width();
  doc.ImageHeight = big.height();
}

void ShotDialogAndDocument(QDialog& dialog, TDocument& doc, const std::filesystem::path& folder, const char* name) {
  Settle(300);
  Save(dialog.grab().toImage(), folder / (std::string(name) + ".png"));
  TBitmap32 composite;
  doc.PaintTo(composite);
  Save(AsQImage(composite).copy(), folder / (std::string(name) + "_document.png"));
}

// "Color Balance": midtones towards red and blue, shadows towards cyan.
void ShotColorBalanceForm(const std::filesystem::path& folder) {
  ColorBalance() = TColorBalance();
  TDocument doc(GetWorkFolder());
  LoadLandscape(doc);
  TShotHost host;
  host.Doc = &doc;
  TColorBalanceForm form(nullptr, &host);
  form.show();
  Settle(200);
  form.trckbrCyanToRed->setValue(150);
  form.edtYellowToBlue->setValue(35);
  ShotDialogAndDocument(form, doc, folder, "color_balance");
  form.reject();
  ColorBalance() = TColorBalance();
}

// "Adjust Colors": more contrast and saturation, the hue turned by 60 degrees.
void ShotLutForm(const std::filesystem::path& folder) {
  TDocument doc(GetWorkFolder());
  LoadLandscape(doc);
  TShotHost host;
  host.Doc = &doc;
  TLutForm form(nullptr, &host);
  form.show();
  Settle(200);
  form.SliderContrast->SetValue(30);
  form.SliderSaturation->SetValue(40);
  form.SliderHue->SetValue(60);
  form.SliderChanged(form.SliderHue);
  ShotDialogAndDocument(form, doc, folder, "adjust_colors");
  form.reject();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_tool_shots <output folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  ShotColorBalanceForm(out);
  ShotLutForm(out);
  return 0;
}
