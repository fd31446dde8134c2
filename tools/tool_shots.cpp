// Pictures of the tool dialogs over a photo-like document: each dialog is
// opened on the landscape picture, a control is moved so that the live
// preview shows, and the dialog and the document's picture are saved as PNG.
//
// Usage: qtx_tool_shots <output folder>   (run it under xvfb-run)
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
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
#include "engine/engine_instance.h"
#include "numerics/random.h"
#include "textures/forms/light_direction_form.h"
#include "textures/forms/variations_form.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"
#include "textures/texture_parameters_state.h"
#include "textures/texture_recipes.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "textures/forms/clipart_forms.h"
#include "textures/forms/tool_organizer_form.h"
#include "textures/forms/tool_palette_form.h"
#include "codecs/jpeg_codec.h"
#include "textures/tool_file.h"
#include <QComboBox>
#include <QListWidget>
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "textures/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "tools/color_balance.h"
#include "tools/forms/change_form.h"
#include "tools/forms/color_balance_form.h"
#include "tools/forms/curves_form.h"
#include "tools/forms/levels_form.h"
#include "tools/forms/liquify_form.h"
#include "tools/forms/lut_form.h"
#include "tools/forms/colour_form.h"
#include "tools/forms/equalize_brightness_form.h"
#include "tools/forms/deform_form.h"
#include "tools/forms/tiling_forms.h"
#include "tools/forms/flare_fx_form.h"
#include "tools/forms/projective_form.h"
#include "tools/forms/sphere_form.h"
#include "tools/forms/render3d_form.h"
#include "tools/forms/resynthesizer_form.h"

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

void ShotRollForm(const fs::path& folder) {
  TShotDocument d;
  TRollForm form(nullptr, &d.Host);
  form.show();
  Settle(300);
  // The picture's edges meet in the middle.
  form.OffsetX->setValue(256);
  form.OffsetY->setValue(-150);
  Shot(form, d.Doc, folder, "scrolling");
  form.reject();
}

void ShotSpreadForm(const fs::path& folder) {
  TShotDocument d;
  TSpreadForm form(nullptr, &d.Host);
  form.show();
  Settle(300);
  form.OffsetX->setValue(3);
  form.OffsetY->setValue(2);
  Shot(form, d.Doc, folder, "spread");
  form.reject();
}

void ShotMakeSeamlessForm(const fs::path& folder) {
  TShotDocument d;
  TMakeSeamlessForm form(nullptr, &d.Host);
  form.show();
  Settle(300);
  form.CheckBox1->setChecked(true);
  Release(form.SliderX, 50);
  Shot(form, d.Doc, folder, "make_seamless");
  form.reject();
}

void ShotDeformForm(const fs::path& folder) {
  TShotDocument d;
  TDeformForm form(nullptr, &d.Host);
  form.show();
  Settle(300);  // the first preview runs on the dialog's timer
  Release(form.SliderSmooth, 60);
  Release(form.SliderTwist, 40);
  Shot(form, d.Doc, folder, "deformation");
  form.reject();
}

// "Flare FX": the flare in the upper right, larger and with a longer line.
void ShotFlareFXForm(const fs::path& folder) {
  TShotDocument d;
  TFlareFXForm form(nullptr, &d.Host);
  form.show();
  Settle(200);
  form.EditX->setValue(380);
  form.EditY->setValue(90);
  form.EditS->setValue(70);
  form.EditK->setValue(160);
  form.ShowFlareFX();
  Shot(form, d.Doc, folder, "flare_fx");
  form.reject();
}

// "Transforming Perspective": the quadrilateral pulled in at the top, the
// result after OK beside the dialog's picture.
void ShotPerspectiveForm(const fs::path& folder) {
  TShotDocument d;
  TProjectiveForm form;
  form.SrcBitmap() = d.Doc.Background;
  form.show();
  Settle(200);
  const int w = d.Doc.Background.Width(), h = d.Doc.Background.Height();
  form.Tool.Vertices = {TPoint{w / 5, h / 6}, TPoint{w * 4 / 5, h / 10}, TPoint{w, h}, TPoint{0, h * 9 / 10}};
  form.VerticesChanged();
  form.DoTransform();
  form.SpeedButton2->click();
  form.SpeedButton2->click();
  Shot(form, d.Doc, folder, "perspective");
  form.btnOk->click();
  Save(AsQImage(form.DstBitmap()).copy(), folder / "perspective_result.png");
}

// "Spherize": the globe turned and tilted by a drag, then the result.
void ShotSphereForm(const fs::path& folder) {
  TShotDocument d;
  TSphereForm form;
  form.SrcBitmap() = d.Doc.Background;
  form.show();
  Settle(200);
  form.RxSpinEdit->setValue(150);
  form.Tool.MouseDown(100, 100);
  form.Tool.MouseMove(140, 80, false);
  form.Tool.MouseUp();
  form.Dst->update();
  Shot(form, d.Doc, folder, "spherize");
  form.btnOk->click();
  Save(AsQImage(form.DstBitmap()).copy(), folder / "spherize_result.png");
}

// The landscape on the cube and on the torus (turned by a drag), and the
// snapshot "Create New Image" takes.
void ShotRender3DForm(const fs::path& folder) {
  TShotDocument d;
  TRender3DForm form;
  form.SetPreviewTexture(d.Doc.Background);
  form.ComboBox->setCurrentText("Box1");
  form.show();
  Settle(400);
  Save(form.grab().toImage(), folder / "preview_3d_box.png");
  form.ComboBox->setCurrentText("Torus");
  form.Model.MouseDown(TPreviewButton::Left, 100, 100);
  form.Model.MouseMove(140, 60);
  form.Model.MouseUp(TPreviewButton::Left);
  form.RequestFrame();
  Settle(400);
  Save(form.grab().toImage(), folder / "preview_3d_torus.png");
  form.btnOkClick();
  Save(AsQImage(form.PreviewSnapshot).copy(), folder / "preview_3d_snapshot.png");
}

// The texture windows draw into the document's program state, not into
// the landscape: the driver only needs a document to be open.
class TShotTextureHost : public ITextureGenerationHost {
 public:
  TDocument* Doc = nullptr;
  TDocument* ActiveDocument() override { return Doc; }
};

// "Variations": one batch around the shipped "Copper Ovals" tool, from a
// fixed seed, with the mutation level panel open.
void ShotVariations(const fs::path& folder) {
  TShotDocument d;
  TShotTextureHost host;
  host.Doc = &d.Doc;
  SetTextureGenerationHost(&host);
  PropertiesForm().SetStore(GetExeFolder() / kPresetStoreFile, folder / "work" / kPresetStoreFile);
  RegisterTextureRecipes();
  TextureState().CurrentTextureCode = 301042421;
  {
    TVariations w;
    w.Mutation->click();
    w.show();
    Settle(100);
    MainSeed() = 20240611u;
    w.FormActivate();
    w.ImageMouseDown(5);
    Shot(w, d.Doc, folder, "variations");
    w.btnClose->click();
  }
  SetTextureGenerationHost(nullptr);
}

// "Light direction": the slider at 135 degrees.
void ShotLightDirection(const fs::path& folder) {
  TShotDocument d;
  TLightDirection w;
  w.show();
  w.SliderR3->SetValue(135);
  Shot(w, d.Doc, folder, "light_direction");
  w.close();
}

// "Resynthesizer": a crop of the landscape as the texture source, a new
// document as the output; the window with its sensitivity moved, then the
// synthesised output.
void ShotResynthesizer(const fs::path& folder) {
  TShotDocument d;
  const TBitmap32 landscape = d.Doc.Background;
  d.Doc.Background.SetSize(128, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 128; ++x) d.Doc.Background.SetPixel(x, y, landscape.Pixel(200 + x, 220 + y));
  d.Doc.FileName = "landscape.png";
  struct THost : TShotHost {
    TDocument* Input = nullptr;
    bool IsOpen(const TDocument* doc) override { return doc == Doc || doc == Input; }
    std::vector<TDocument*> OpenDocuments() override { return {Doc, Input}; }
  } host;
  TDocument output(GetWorkFolder());
  output.FileName = "output.png";
  output.Background.SetSize(256, 192);
  output.Background.Clear(0xFF000000u);
  host.Doc = &output;
  host.Input = &d.Doc;
  TResynthesizerForm f(nullptr, &host);
  f.show();
  Settle(300);
  f.ComboBox->setCurrentIndex(f.ComboBox->findText("landscape.png"));
  f.SliderAutism->SetValue(25);
  Settle(250);
  Save(f.grab().toImage(), folder / "resynthesizer.png");
  Save(AsQImage(d.Doc.Background).copy(), folder / "resynthesizer_input.png");
  f.btnOk->click();
  Save(AsQImage(output.Background).copy(), folder / "resynthesizer_document.png");
}

// "Image Warping" mid-stroke: the Twirl tool held down over the house.
void ShotLiquify(const fs::path& folder) {
  TShotDocument d;
  TLiquifyForm form;
  form.Src() = d.Doc.Background;
  form.show();
  Settle(200);
  form.ToolGroup->button(2)->click();
  form.SizeBar->setValue(160);
  form.UpdateBrush();
  const QPoint at(140, 260);
  Mouse(form.View, QEvent::MouseButtonPress, at);
  for (int k = 0; k < 12; ++k) form.Warp.TimerTick();
  form.View->BrushLayer.SetCenter(at);
  form.View->update();
  Shot(form, d.Doc, folder, "image_warping");
  Mouse(form.View, QEvent::MouseButtonRelease, at);
  form.reject();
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


// The tool palette over the shipped library with a few user tools: a toolbox
// page of thumbnails with a selected button, a search result, and the
// organizer on the user's tools.
void ShotToolPalette(const fs::path& folder) {
  const fs::path tools = PersonalDataFolder() / "My Tools";
  const QColor colours[] = {QColor(40, 90, 160), QColor(160, 70, 40), QColor(60, 140, 70), QColor(150, 140, 40)};
  int k = 0;
  for (const char* name : {"Blue Lagoon", "Rust Plates", "Moss Garden", "Sand Dunes"}) {
    TBitmap32 icon(60, 64);
    icon.Clear(colours[k % 4].rgba());
    for (int y = 0; y < 64; y += 8) icon.FillRectS(0, y, 60, y + 3, Color32(255, 255, 255, 90 + 30 * k));
    const fs::path file = tools / (k < 2 ? "Textures" : "Naturals") / (k < 2 ? "My Blues" : "Mine") / (std::string(name) + ".qvx");
    fs::create_directories(file.parent_path());
    WriteFileAtomic(file, ComposeToolFile(EncodeJpeg(icon, 90), "[Info]\r\nTag=1001001\r\n"));
    ++k;
  }
  TToolPal palette;
  palette.Model().Roots = {tools};
  palette.SetPinned(true);
  palette.resize(760, 560);
  palette.move(40, 40);
  palette.show();
  if (palette.RolledUp()) palette.RollUp();
  palette.SetFilterFocus("Naturals", "Material", "");
  palette.ToolBoxClick(6, Qt::LeftButton, false, QPoint());
  Settle(300);
  Save(palette.grab().toImage(), folder / "tool_palette.png");
  palette.ComboBox->setEditText("waves");
  palette.btnFindClick();
  Settle(300);
  Save(palette.grab().toImage(), folder / "tool_palette_search.png");
  palette.SetFilterFocus("Textures", "My Blues", "");
  Settle(200);
  Save(palette.grab().toImage(), folder / "tool_palette_user_tools.png");
  palette.hide();

  TfmBrowser organizer;
  organizer.show();
  organizer.dtMain->SetDirectory(tools / "Textures" / "My Blues");
  organizer.lvBrowse->setCurrentRow(0);
  Settle(300);
  Save(organizer.grab().toImage(), folder / "tool_organizer.png");
  organizer.reject();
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
  qtx::ShotRollForm(out);
  qtx::ShotSpreadForm(out);
  qtx::ShotMakeSeamlessForm(out);
  qtx::ShotDeformForm(out);
  qtx::ShotFlareFXForm(out);
  qtx::ShotPerspectiveForm(out);
  qtx::ShotSphereForm(out);
  qtx::ShotRender3DForm(out);
  qtx::ShotVariations(out);
  qtx::ShotLightDirection(out);
  qtx::ShotResynthesizer(out);
  qtx::ShotLiquify(out);
  qtx::ShotLoadClipartForm(out);
  qtx::ShotToolPalette(out);
  qtx::SetParametersForm(nullptr);
  return 0;
}
