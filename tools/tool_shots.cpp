// Pictures of the tool dialogs over a photo-like document: each dialog is
// opened on the landscape picture, a control is moved so that the live
// preview shows, and the dialog and the document's picture are saved as PNG.
//
// Usage: qtx_tool_shots <output folder>   (run it under xvfb-run)
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "document/document.h"
#include "document/forms/color_button.h"
#include "document/forms/gradient_editor_widget.h"
#include "document/forms/rgb_panel_widget.h"
#include "document/forms/slider_control.h"
#include "gr32/qimage_view.h"
#include "landscape_picture.h"
#include "os/folders.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "textures/forms/clipart_forms.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "textures/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "tools/color_balance.h"
#include "tools/forms/change_form.h"
#include "tools/forms/color_balance_form.h"
#include "tools/forms/curves_form.h"
#include "tools/forms/levels_form.h"
#include "tools/forms/lut_form.h"
#include "tools/forms/colour_form.h"
#include "tools/forms/equalize_brightness_form.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

class TShotHost : public IToolHost {
 public:
  TDocument* Doc = nullptr;
  TDocument* ActiveDocument() override { return Doc; }
  bool IsOpen(const TDocument* doc) override { return doc && doc == Doc; }
};

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void Save(const QImage& image, const fs::path& file) {
  if (!image.save(QString::fromStdString(file.string())))
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
  else
    std::printf("%s\n", file.string().c_str()), std::fflush(stdout);
}

// The dialog as it shows, and the document's picture behind it.
void Shot(QWidget& dialog, const TDocument& doc, const fs::path& folder, const std::string& name) {
  Settle(250);
  Save(dialog.grab().toImage(), folder / (name + ".png"));
  Save(AsQImage(doc.Background).copy(), folder / (name + "_document.png"));
}

// A document holding the landscape, enlarged to a photo's size.
struct TShotDocument {
  TShotDocument() : Doc(GetWorkFolder()) {
    const QImage big = AsQImage(tools::LandscapePicture())
                           .scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32);
    Doc.Background.SetSize(big.width(), big.height());
    for (int y = 0; y < big.height(); ++y)
      for (int x = 0; x < big.width(); ++x) Doc.Background.SetPixel(x, y, big.pixel(x, y));
    Doc.ImageWidth = big.width();
    Doc.ImageHeight = big.height();
    Host.Doc = &Doc;
  }
  TDocument Doc;
  TShotHost Host;
};

void Release(TSlider* s, int value) {
  s->SetValue(value);
  emit s->OnChanged(s);
}

void ShotColorForm(const fs::path& folder) {
  TShotDocument d;
  TColorForm form(nullptr, &d.Host);
  form.ComboBox->setCurrentIndex(form.ComboBox->findText("Old photo"));
  form.show();
  Settle(300);
  form.ComboBox->setCurrentIndex(form.ComboBox->findText("Fire1"));
  form.ComboBoxChange();
  form.Model.Editor().SetSelectedIndex(1);
  form.RGBPanel1MouseDown(form.RGBPanel1->width() * 2 / 3, form.RGBPanel1->height() / 2);
  form.RGBPanel1MouseUp(0, 0);
  Shot(form, d.Doc, folder, "colors_change");
  form.ComboBox->showPopup();
  Settle(300);
  if (QWidget* popup = QApplication::activePopupWidget())
    Save(popup->grab().toImage(), folder / "colors_change_presets.png");
  form.ComboBox->hidePopup();
  form.reject();
}

void ShotChangeForm(const fs::path& folder) {
  TShotDocument d;
  TChangeForm form(nullptr, &d.Host);
  form.show();
  Settle(300);
  // Sky blue becomes a warm orange.
  form.Model.Settings.OriginalColor = 0xFF4A90D0u;
  form.ChangeCl->click();
  form.ImageGradMouseDown(250, 10);
  form.ImageGradMouseUp(250, 10);
  Release(form.SliderTolerance, 30);
  Release(form.SliderAlpha, 60);
  Shot(form, d.Doc, folder, "replace_colors");
  form.reject();
}

void ShotColorModifyForm(const fs::path& folder) {
  TShotDocument d;
  TColorModifyForm form;
  form.PanelColor->SetWinColor(0x3366CC);
  form.show();
  Settle(300);
  Shot(form, d.Doc, folder, "modify_fill_color");
  form.reject();
}

void ShotEqualizeBrightnessForm(const fs::path& folder) {
  TShotDocument d;
  TEqualizeBrightnessForm form(nullptr, &d.Host);
  form.show();
  Settle(300);
  Release(form.SliderIntensity, 100);
  Release(form.SliderVariance, 50);
  Shot(form, d.Doc, folder, "equalize_brightness");
  form.reject();
}

// "Color Balance": midtones towards red and blue.
void ShotColorBalanceForm(const fs::path& folder) {
  ColorBalance() = TColorBalance();
  TShotDocument d;
  TColorBalanceForm form(nullptr, &d.Host);
  form.show();
  Settle(200);
  form.trckbrCyanToRed->setValue(150);
  form.edtYellowToBlue->setValue(35);
  Shot(form, d.Doc, folder, "color_balance");
  form.reject();
  ColorBalance() = TColorBalance();
}

// "Adjust Colors": more contrast and saturation, the hue turned by 60 degrees.
void ShotLutForm(const fs::path& folder) {
  TShotDocument d;
  TLutForm form(nullptr, &d.Host);
  form.show();
  Settle(200);
  form.SliderContrast->SetValue(30);
  form.SliderSaturation->SetValue(40);
  form.SliderHue->SetValue(60);
  form.SliderChanged(form.SliderHue);
  Shot(form, d.Doc, folder, "adjust_colors");
  form.reject();
}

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

// "Curves": an S-curve on the value channel and a bend of the blue channel.
void ShotCurves(const fs::path& folder) {
  TShotDocument d;
  TfrmQTXCurves form(nullptr, &d.Host);
  form.show();
  Settle(200);
  Drag(form.img32Graph, {68, 190}, {68, 205});
  Drag(form.img32Graph, {190, 70}, {190, 50});
  form.cmbbxCurvesChannel->setCurrentIndex(3);
  emit form.cmbbxCurvesChannel->activated(3);
  Drag(form.img32Graph, {128, 128}, {128, 100});
  form.cmbbxCurvesChannel->setCurrentIndex(0);
  emit form.cmbbxCurvesChannel->activated(0);
  Mouse(form.img32Graph, QEvent::MouseMove, {150, 100});
  Shot(form, d.Doc, folder, "curves");
  form.reject();
}

// "Levels": the red channel with its input range narrowed and a darker
// gamma, on the logarithmic histogram.
void ShotLevels(const fs::path& folder) {
  TShotDocument d;
  TfrmQTXLevelsTool f(nullptr, &d.Host);
  if (!f.ShowLevels()) return;
  Settle(300);
  f.cmbbxChannel->setCurrentIndex(1);
  f.updwnLevelsLowInput->setValue(40);
  f.updwnLevelsHighInput->setValue(210);
  for (int i = 0; i < 4; ++i) f.updwnLevelsGamma->Down->click();
  f.updwnLevelsHighOutput->setValue(230);
  f.spdbtnLogarithmicHistogram->click();
  Shot(f, d.Doc, folder, "levels");
  f.btbtnCancel->click();
}

// The clipart dialog showing a shipped clipart (a preset of its own in a
// store of the work folder), and the frame dialog with a turned frame.
void ShotLoadClipartForm(const fs::path& folder) {
  TCal cal;
  SetCal(&cal);
  TPropertiesForm store;
  SetPropertiesForm(&store);
  const fs::path presets = GetWorkFolder() / "shot_presets.cfg";
  WriteFileAtomic(presets, "[Default]\nP1=0\n\n[5]\nMap=Butterfly01.cvx\n\n[6]\nMap=Frame003.jpg\n\n");
  store.SetStore(presets, GetWorkFolder() / "shot_user.cfg");
  {
    TextureState().CurrentTextureCode = 996005;
    ValidateTextureCode();
    TLoadClipartForm form;
    form.show();
    Settle(250);
    Save(form.grab().toImage(), folder / "clipart_parameters.png");
  }
  {
    TextureState().CurrentTextureCode = 994006;
    ValidateTextureCode();
    TLoadFrameForm form;
    form.show();
    form.btnRotate->click();
    Settle(250);
    Save(form.grab().toImage(), folder / "frame_parameters.png");
    form.btnClose->click();
  }
  SetPropertiesForm(nullptr);
  SetCal(nullptr);
}

}  // namespace
}  // namespace qtx

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_tool_shots <output folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  // The dialogs keep their placement in a settings file of their own here.
  qtx::SetDocumentsFolderOverride(out / "settings");
  qtx::SetWorkFolderOverride(out / "work");
  qtx::TParametersFormState params;
  params.LoadGradientPresets(qtx::GetExeFolder());
  qtx::SetParametersForm(&params);
  qtx::ShotColorForm(out);
  qtx::ShotChangeForm(out);
  qtx::ShotColorModifyForm(out);
  qtx::ShotEqualizeBrightnessForm(out);
  qtx::ShotColorBalanceForm(out);
  qtx::ShotLutForm(out);
  qtx::ShotCurves(out);
  qtx::ShotLevels(out);
  qtx::ShotLoadClipartForm(out);
  qtx::SetParametersForm(nullptr);
  return 0;
}
