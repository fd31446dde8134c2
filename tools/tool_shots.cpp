// Pictures of the tool dialogs over a photo-like document: each dialog is
// opened on the landscape picture, a control is moved so that the live
// preview shows, and the dialog and the document's picture are saved as PNG.
//
// Usage: qtx_tool_shots <output folder> [name part]   (run it under xvfb-run)
//        qtx_tool_shots --help-pictures <help pictures folder>
// The second form makes every shot in a scratch folder and writes the ones
// the help pages show, reduced (help_pictures.h), into the help's folder.
#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QSpinBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "document/document.h"
#include "document/forms/color_button.h"
#include "document/forms/image_options_form.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/mask_editor_form.h"
#include "document/forms/text_form.h"
#include "document/mask_editor.h"
#include "document/forms/full_form.h"
#include "document/forms/global_view_form.h"
#include "document/forms/picture_dialogs.h"
#include "hosts/test_hosts.h"
#include "document/forms/view_form.h"
#include "codecs/png_codec.h"
#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>
#include "document/forms/gradient_fill_widget.h"
#include "document/forms/rulers.h"
#include "document/forms/view_form.h"
#include "document/forms/gradient_editor_widget.h"
#include "document/forms/rgb_panel_widget.h"
#include "document/forms/slider_control.h"
#include "gr32/qimage_view.h"
#include "shell/forms/download_news_form.h"
#include "help_pictures.h"
#include "landscape_picture.h"
#include "os/folders.h"
#include "engine/engine_instance.h"
#include "numerics/random.h"
#include "textures/forms/light_direction_form.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/variations_form.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/special_recipes.h"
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
#include "engine/texture_parameters_state.h"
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
#include <QAction>
#include <QMenu>
#include "shell/forms/about_form.h"
#include "shell/forms/download_form.h"
#include "services/forms/help_form.h"
#include "services/help_contexts.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/layer_palette_form.h"
#include "textures/forms/add_filter_form.h"
#include "textures/forms/add_form.h"
#include "textures/forms/picture_view.h"
#include "textures/forms/texture_pack_forms.h"
#include "textures/tool_file.h"
#include "codecs/bmp_codec.h"
#include "gallery/forms/library_form.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include "shell/forms/main_form.h"
#include "shell/forms/welcome_form.h"
#include "shell/forms/main_form.h"
#include <QMdiSubWindow>
#include <QToolBar>

namespace qtx {
namespace {

namespace fs = std::filesystem;

class TShotHost : public test::TTestToolHost {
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
  form.PanelColor->SetColor(0x3366CC);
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
class TShotTextureHost : public test::TTestTextureGenerationHost {
 public:
  TDocument* Doc = nullptr;
  TDocument* ActiveDocument() override { return Doc; }
};

// "Variations": opened on the shipped "Copper Ovals" tool as the tool palette
// opens it (shown, not activated by hand), its batch drawn from a fixed seed,
// with the mutation level panel open and the fifth tile chosen; then that
// tile applied to the document.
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
    MainSeed() = 20240611u;
    w.show();
    // The first batch, bounded: a window that never draws is shot as it is.
    for (int i = 0; i < 100 && (w.Model.Tag(9) == kNoVariationCode || w.Model.VariationsBusy); ++i) Settle(50);
    w.ImageMouseDown(5);
    Shot(w, d.Doc, folder, "variations");
    w.btnEngage->click();
    Shot(w, d.Doc, folder, "variations_applied");
    if (const TBitmapLayerPlus* l = d.Doc.SelectedBitmapLayer())
      Save(AsQImage(l->Bitmap).copy(), folder / "variations_applied_layer.png");
    w.btnClose->click();
  }
  SetTextureGenerationHost(nullptr);
}

// "Texture parameters" for three layouts: a numbered family's sliders and
// colours (with a slider moved, so the preview follows), a gradient code's
// gradient editor and Mode bar, and a clipart code's file list.
void ShotParametersForm(const fs::path& folder) {
  TShotDocument d;
  TShotTextureHost host;
  host.Doc = &d.Doc;
  SetTextureGenerationHost(&host);
  PropertiesForm().SetStore(GetExeFolder() / kPresetStoreFile, folder / "work" / kPresetStoreFile);
  RegisterTextureRecipes();
  RegisterSpecialTextureRecipes();
  const struct {
    int32_t Code;
    const char* Name;
    int Page;  // the tab shown
  } shots[] = {
      {301042421, "parameters_adjustment", 1},  // "Copper Ovals", its Adjustment page
      {301042421, "parameters_general", 0},     // the same code's colours and relief
      {500501, "parameters_gradient", 0},       // "Cream Flow"
      {995850, "parameters_clipart", 2},        // "Falling Leaves"
  };
  test::TTestParametersProgramHost program;
  for (const auto& shot : shots) {
    TextureState().CurrentTextureCode = shot.Code;
    TParametersForm w(program);
    w.show();
    Settle(150);
    if (shot.Page < w.PageControl->count() && w.PageControl->isTabVisible(shot.Page))
      w.PageControl->setCurrentIndex(shot.Page);
    if (shot.Page == 1 && w.SliderP[0]) Release(w.SliderP[0], 60);
    w.Preview->click();
    Shot(w, d.Doc, folder, shot.Name);
    // The whole scrolled page, down to the Mode bar.
    if (shot.Page == 0 && w.PanelBox->isVisible())
      Save(w.PanelBox->widget()->grab().toImage(), folder / (std::string(shot.Name) + "_page.png"));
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
// The colour buttons: a group of coloured speed buttons (one held down), a
// raised one with a caption, and a colour button with its 10 x 10 palette
// dropped down (the palette is a window of its own: pasted under the panel).
void ShotColorButtons(const fs::path& folder) {
  QWidget panel;
  panel.setWindowTitle("Colour buttons");
  panel.resize(260, 60);
  const int colours[] = {0x0000FF, 0x00C000, 0xFF0000, 0x00FFFF};
  for (int i = 0; i < 4; ++i) {
    auto* b = new TColoredButton97(&panel);
    b->setGeometry(8 + 24 * i, 8, 22, 22);
    b->SetColor(colours[i]);
    b->SetGroupIndex(1);
    if (i == 1) b->SetDown(true);
  }
  auto* raised = new TColoredButton97(&panel);
  raised->setGeometry(110, 8, 70, 24);
  raised->SetFlat(false);
  raised->setText("Font");
  raised->SetColor(0x2060C0);
  auto* drop = new TColorButton97(&panel);
  drop->move(190, 8);
  drop->SetKind(cbkFillColor);
  drop->SetColorsCols(10);
  drop->SetColorsRows(10);
  std::vector<std::string> lines;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      const QColor q = r == 0 ? QColor::fromHsv(0, 0, 255 - c * 28) : QColor::fromHsv(c * 36, 255 - (r - 1) * 20, 255 - (r - 1) * 12);
      char name[16];
      std::snprintf(name, sizeof name, "$00%02X%02X%02X", q.blue(), q.green(), q.red());
      lines.push_back(std::string(name) + "=Colour " + std::to_string(r * 10 + c));
    }
  drop->SetColors(lines);
  drop->SetColor(WinColorOf(QColor::fromHsv(4 * 36, 255 - 40, 255 - 24)));
  panel.show();
  Settle(200);
  drop->DropDown();
  Settle(300);
  const QImage top = panel.grab().toImage();
  const QImage pop = drop->PopUp()->grab().toImage();
  QImage both(std::max(top.width(), 190 + pop.width()), top.height() + pop.height(), QImage::Format_RGB32);
  both.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter p(&both);
  p.drawImage(0, 0, top);
  p.drawImage(190, 8 + drop->height(), pop);
  p.end();
  Save(both, folder / "colour_buttons_dropdown.png");
  drop->CloseUp(false);
}

// The gradient editor with four stops (one selected), the gradient fill
// control in a few shapes and the colour field.
void ShotGradientControls(const fs::path& folder) {
  QWidget panel;
  panel.resize(300, 230);
  auto* editor = new TGradientEditor(&panel);
  editor->setGeometry(10, 10, 278, 40);
  editor->Model().SetGradient({0xFF1020A0u, 0xFFF0C020u, 0x80E02020u, 0xFFFFFFFFu}, {0.0f, 0.35f, 0.7f, 1.0f});
  editor->Model().SetSelectedIndex(1);
  const gradient_fill::TGradientStyle styles[] = {gradient_fill::TGradientStyle::gsRadialC,
                                                  gradient_fill::TGradientStyle::gsDiamond,
                                                  gradient_fill::TGradientStyle::gsArrowR,
                                                  gradient_fill::TGradientStyle::gsButterfly};
  for (int i = 0; i < 4; ++i) {
    auto* g = new TGradient(&panel);
    g->setGeometry(10 + 70 * i, 60, 64, 64);
    g->Model().BeginUpdate();
    g->Model().SetColorBegin(0x20C0FF);
    g->Model().SetColorEnd(0x602010);
    g->Model().SetStyle(styles[i]);
    g->Model().SetRotation(i * 20);
    g->Model().EndUpdate();
  }
  auto* field = new TRGBPanel(&panel);
  field->setGeometry(10, 134, 278, 40);
  field->SetGradType(gtHorzRGB);
  field->SetSaturation(1.0f);
  auto* plain = new TRGBPanel(&panel);
  plain->setGeometry(10, 182, 278, 36);
  plain->SetColorFrom(0xFF203080u);
  plain->SetColorTo(0xFFF0E0A0u);
  plain->SetBevelStyle(bsTransient);
  panel.show();
  Settle(300);
  Save(panel.grab().toImage(), folder / "gradient_controls.png");
}

// A document window with its rulers, zoomed to 150 %, the pointer over the image.
void ShotRulers(const fs::path& folder) {
  TView view(GetWorkFolder());
  const QImage big = AsQImage(tools::LandscapePicture())
                         .scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
  view.Doc().Background.SetSize(big.width(), big.height());
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x) view.Doc().Background.SetPixel(x, y, big.pixel(x, y));
  view.Doc().FileName = "landscape.png";
  view.resize(420, 320);
  view.show();
  view.SetRulersVisible(true);
  view.SetScale(150);
  view.ViewDraw();
  Settle(300);
  view.ImageView->horizontalScrollBar()->setValue(60);
  Settle(100);
  const QPointF at(140, 90);
  QMouseEvent move(QEvent::MouseMove, at, view.ImageView->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view.ImageView->viewport(), &move);
  Settle(200);
  Save(view.grab().toImage(), folder / "document_rulers.png");
}

// The text tool's window over a new text layer, the mask editor with a mask
// picked from the sky, and the document with both layers as it shows.
void ShotTextAndMask(const fs::path& folder) {
  TCal cal;
  SetCal(&cal);
  TShotDocument d;
  // A layer of the landscape's lower half whose sky-coloured pixels are
  // masked out.
  TBitmapLayerPlus* masked = d.Doc.NewBitmapLayer(d.Doc.ImageWidth / 2, d.Doc.ImageHeight / 2);
  masked->Bitmap.Draw(masked->Bitmap.BoundsRect(), d.Doc.Background.BoundsRect(), d.Doc.Background);
  masked->Location = TFloatRect{230, 170, 230 + d.Doc.ImageWidth / 2.0f, 170 + d.Doc.ImageHeight / 2.0f};
  {
    TRGBALoaderForm form;
    form.Prepare(masked->Bitmap);
    form.Model.Range = 30;
    form.SliderRange->SetValue(30);
    form.btnColor->click();
    form.Model.PickColor(masked->Bitmap.Pixel(masked->Bitmap.Width() / 2, 4));
    form.mnSmooth->trigger();
    form.ShowModel();
    form.show();
    Settle(250);
    Save(form.grab().toImage(), folder / "mask_editor.png");
    ApplyLayerMask(*masked, form.Model.Image, form.Model.Mask);
    form.hide();
  }
  TBitmapLayerPlus* text = d.Doc.NewBitmapLayer(10, 10);
  text->Location = TFloatRect{24, 24, 34, 34};
  TTextTool tool(&d.Host);
  TTextForm form(nullptr, &tool);
  form.show();
  form.SizeComboBox->setCurrentText("40");
  form.Button1->click();
  form.FontColor->SetColor(0x30D0FF);
  form.ShadowCheckBox->click();
  form.SoftEdgeEdit->setValue(3);
  form.TransparencyEdit->setValue(30);
  form.XOffsetEdit->setValue(6);
  form.YOffsetEdit->setValue(6);
  form.BorderCheckBox->click();
  form.Memo->setPlainText("Pattern Loom\nText layer");
  form.ReadControls();
  form.TimerTimer();
  Settle(250);
  Save(form.grab().toImage(), folder / "text_tool.png");
  form.btnOK->click();
  TBitmap32 shown;
  d.Doc.PaintTo(shown);
  Save(AsQImage(shown).copy(), folder / "text_and_mask_document.png");
  SetCal(nullptr);
}

// The screen's pixels over a rectangle (the windows as the user sees them).
QImage ScreenShot(const QRect& area) {
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// A document window on the landscape, scrolled, with the navigator held
// open beside it by a press on the overview button.
void ShotNavigator(const fs::path& folder) {
  TView view(GetWorkFolder());
  TShotDocument d;
  view.Doc().Background = d.Doc.Background;
  view.Doc().FileName = "landscape.png";
  view.SetCaption();
  TGlobalView navigator(&view);
  view.SetGlobalView(&navigator);
  view.setGeometry(40, 40, 360, 280);
  view.show();
  view.ViewDraw();
  Settle(200);
  view.ImageView->horizontalScrollBar()->setValue(90);
  view.ImageView->verticalScrollBar()->setValue(60);
  QWidget* b = view.GlobalViewButton;
  const QPoint press = b->mapToGlobal(QPoint(10, 10));
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(press), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(b, &down);
  Settle(300);
  Save(ScreenShot(view.frameGeometry().united(navigator.frameGeometry()).adjusted(-10, -10, 10, 10)),
       folder / "navigator.png");
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(press), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QApplication::sendEvent(b, &up);
}

// The main window in free transform: a layer of the landscape turned by 25
// degrees in its frame, with the handles, the pivot and the tool bar.
void ShotFreeTransform(const fs::path& folder) {
  TShotDocument d;
  TMainFormQTX form;
  form.resize(900, 680);
  form.show();
  TView* v = form.CreateNewImage(512, 384, 0xFF808080u);
  if (!v) return;
  v->Doc().Background.AssignPixels(d.Doc.Background);
  TBitmapLayerPlus* layer = v->Doc().NewBitmapLayer(200, 120);
  layer->Bitmap.Draw(layer->Bitmap.BoundsRect(), TRect{100, 80, 300, 200}, d.Doc.Background);
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 6; ++y) layer->Bitmap.SetPixel(x, y, 0xFFE03020u);  // a red top edge shows the turn
  layer->Location = TFloatRect{150, 120, 350, 240};
  if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->showMaximized();
  v->ViewDraw();
  form.InitLayerPalette(false);
  Settle(200);
  form.mnFreeTransformClick(true);
  form.EditAngle->setValue(25);
  Settle(300);
  Save(form.grab().toImage(), folder / "free_transform.png");
  form.tbbCancelClick();
  v->Doc().UndoRedo().SetModified(false);
}

// The layer palette on a document of three layers over a green ground: the
// clouds hidden by their eye, the sky selected.
void ShotLayerPalette(const fs::path& folder) {
  TView view(GetWorkFolder());
  TDocument& d = view.Doc();
  d.Background.SetSize(120, 80);
  d.Background.Clear(Color32(40, 120, 40));
  d.ImageWidth = 120;
  d.ImageHeight = 80;
  TBitmapLayerPlus* sky = d.NewBitmapLayer(-1, -1);
  sky->LayerName = "Sky";
  sky->Bitmap.FillRectS(0, 0, 120, 40, Color32(60, 120, 230));
  TBitmapLayerPlus* clouds = d.NewBitmapLayer(-1, -1);
  clouds->LayerName = "Clouds";
  clouds->Bitmap.FillRectS(10, 10, 70, 30, Color32(255, 255, 255, 200));
  TBitmapLayerPlus* text = d.NewBitmapLayer(-1, -1);
  text->LayerName = "Text";
  text->Bitmap.FillRectS(30, 50, 90, 70, clRed32);
  TLayerPaletteForm palette;
  palette.SetDocument(&view);
  palette.resize(274, 380);
  palette.show();
  // Clicked as a user does: the clouds' eye, then the sky's name.
  for (QWidget* w : std::initializer_list<QWidget*>{palette.PanelOfRow(2)->FEyeImage,
                                                    palette.PanelOfRow(1)->FLayerNameLabel})
    Mouse(w, QEvent::MouseButtonPress, w->rect().center());
  Settle(200);
  Save(palette.grab().toImage(), folder / "layer_palette.png");
}

// The editor's controls together in the program: a document with its
// rulers, a layer whose sky is masked out, a text layer being edited, the
// navigator held open by the overview button; the tool palette beside it.
void ShotEditorControls(const fs::path& folder) {
  TCal cal;
  SetCal(&cal);
  TShotDocument d;
  auto* form = new TMainFormQTX;
  form->ShowWelcomeWindow = nullptr;
  form->setGeometry(0, 0, 1000, 720);
  form->show();
  TView* v = form->CreateNewImage(d.Doc.ImageWidth, d.Doc.ImageHeight, 0xFF808080u);
  if (!v) return;
  TDocument& doc = v->Doc();
  doc.Background.AssignPixels(d.Doc.Background);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->setGeometry(10, 10, 560, 470);
  TBitmapLayerPlus* masked = doc.NewBitmapLayer(doc.ImageWidth / 2, doc.ImageHeight / 2);
  masked->Bitmap.Draw(masked->Bitmap.BoundsRect(), doc.Background.BoundsRect(), doc.Background);
  masked->Location = TFloatRect{250, 10, 250 + doc.ImageWidth / 2.0f, 10 + doc.ImageHeight / 2.0f};
  {
    TRGBALoaderForm mask;
    mask.Prepare(masked->Bitmap);
    mask.Model.Range = 30;
    mask.SliderRange->SetValue(30);
    mask.btnColor->click();
    mask.Model.PickColor(masked->Bitmap.Pixel(masked->Bitmap.Width() / 2, 4));
    mask.mnSmooth->trigger();
    mask.ShowModel();
    ApplyLayerMask(*masked, mask.Model.Image, mask.Model.Mask);
  }
  form->mnRuler->trigger();
  v->SetSelection(nullptr);
  form->AppEventsIdle();
  form->tbbTextLayer->trigger();
  TTextForm& text = TextForm();
  text.SizeComboBox->setCurrentText("36");
  text.FontColor->SetColor(0x30D0FF);
  text.ShadowCheckBox->click();
  text.Memo->setPlainText("Loom");
  text.ReadControls();
  text.TimerTimer();
  text.move(form->geometry().right() - text.width() - 10, 60);
  form->InitLayerPalette(false);
  v->ViewDraw();
  Settle(300);
  QWidget* b = v->GlobalViewButton;
  const QPoint press = b->mapToGlobal(QPoint(10, 10));
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(press), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(b, &down);
  Settle(300);
  Save(ScreenShot(QRect(0, 0, 1280, 760)), folder / "editor_controls.png");
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(press), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QApplication::sendEvent(b, &up);
  text.btnOK->click();

  // The tool palette beside the document, on a toolbox of thumbnails.
  TToolPal& palette = ToolPal();
  form->setGeometry(0, 0, 1270, 720);
  palette.setGeometry(590, 80, 600, 600);
  palette.show();
  if (palette.RolledUp()) palette.RollUp();
  palette.SetFilterFocus("Naturals", "Material", "");
  Settle(400);
  Save(ScreenShot(QRect(0, 0, 1280, 760)), folder / "palette_beside_document.png");
  palette.hide();
  for (TView* view : form->Views()) view->Doc().UndoRedo().SetModified(false);
  delete form;
  SetCal(nullptr);
}

// The full-screen tiled view of the landscape at 50 % with its tile border.
void ShotTiledView(const fs::path& folder) {
  TShotDocument d;
  TFullForm form;
  form.ShowTiledView(d.Doc);
  form.mnZoomOutClick();
  form.mnZoomOutClick();
  form.mnZoomOutClick();
  form.mnShowLineClick();
  Settle(300);
  Save(form.grab().toImage(), folder / "tiled_view.png");
  form.close();
}

// The open dialog in a folder of pictures with the landscape selected.
void ShotOpenPictureDialog(const fs::path& folder) {
  TShotDocument d;
  const fs::path pictures = GetWorkFolder() / "pictures";
  fs::create_directories(pictures);
  SaveBitmap32ToPng(pictures / "landscape.png", d.Doc.Background);
  TBitmap32 small(64, 48);
  small.Clear(0xFF4080C0u);
  SaveBitmap32ToPng(pictures / "blue.png", small);
  TOpenPictureDialog32 dialog;
  dialog.setWindowTitle("Open");
  dialog.setDirectory(QString::fromStdString(pictures.string()));
  dialog.resize(760, 420);
  dialog.show();
  Settle(500);
  // A click on the landscape's row, as the user picks it.
  if (auto* list = dialog.findChild<QAbstractItemView*>("treeView")) {
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
      const QModelIndex index = list->model()->index(row, 0, root);
      if (index.data().toString() != "landscape.png") continue;
      const QPoint at = list->visualRect(index).center();
      Mouse(list->viewport(), QEvent::MouseButtonPress, at);
      Mouse(list->viewport(), QEvent::MouseButtonRelease, at);
    }
  }
  Settle(500);
  Save(dialog.grab().toImage(), folder / "open_picture_dialog.png");
  dialog.reject();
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


// The about box, then its credits scrolling.
void ShotAbout(const fs::path& folder) {
  TAboutForm box;
  box.show();
  Settle(200);
  Save(box.grab().toImage(), folder / "about.png");
  box.AppIconDblClick();
  for (int i = 0; i < 120; ++i) box.SecretPanel1->Step();
  Settle(100);
  Save(box.grab().toImage(), folder / "about_credits.png");
  box.close();
}

// The filter library submission window: its setting page and its summary
// page with the before/after picture of a sample (the result inverted).
class TShotLibraryHost : public ILibraryHost {
 public:
  TBitmap32 Preview, Result;
  bool EffectChecked() override { return true; }
  const TBitmap32& PreviewPicture() override { return Preview; }
  const TBitmap32& ResultPicture() override { return Result; }
  void RenderSample(const TBitmap32&) override {}
  void StopRender() override {}
  void SaveToolSetting() override {}
  void ToolAdded(const std::string&, const std::string&) override {}
  std::string CurrentToolName() override { return "Warm Glow"; }
};

void ShotLibraryForm(const fs::path& folder) {
  TShotDocument d;
  TShotLibraryHost host;
  host.Preview.Assign(d.Doc.Background);
  host.Result.Assign(d.Doc.Background);
  for (int y = 0; y < host.Result.Height(); ++y)
    for (int x = 0; x < host.Result.Width(); ++x)
      host.Result.SetPixel(x, y, host.Result.Pixel(x, y) ^ 0x00FFFFFF);
  TLibraryForm form(host);
  form.ImageSource.Assign(d.Doc.Background);
  form.show();
  form.CheckBox2->setChecked(true);
  form.CheckBox2Click();
  form.Button2Click();
  form.AuthorEdit->setText("Ann Example");
  form.EmailEdit->setText("ann@example.org");
  form.SiteEdit->setText("https://ann.example.org");
  form.FilterNameEdit->setText("Warm Glow");
  form.Memo->setPlainText("A soft warm glow over the whole picture.");
  Settle(200);
  Save(form.grab().toImage(), folder / "library_form_setting.png");
  form.Button2Click();
  form.mnHalfClick();
  form.Image2Click();
  Settle(200);
  Save(form.grab().toImage(), folder / "library_form_summary.png");
  form.close();
}

// The welcome window, plain and with its "Download Center" spot lit.
void ShotWelcome(const fs::path& folder) {
  TWelcomeForm welcome(nullptr, GetExeFolder() / "Data" / "Welcome");
  welcome.show();
  Settle(200);
  Save(welcome.grab().toImage(), folder / "welcome.png");
  welcome.ImageMouseMove(1);
  Settle(300);
  Save(welcome.grab().toImage(), folder / "welcome_hover.png");
  welcome.close();
}

// The main window in French with a document, its File menu and the
// Customize submenu open.
void ShotMainFormSecondLanguage(const fs::path& folder) {
  auto* form = new TMainFormQTX;
  form->ShowWelcomeWindow = nullptr;
  form->resize(1100, 720);
  form->show();
  form->CreateNewImage(640, 400, 0xFF3A7385u);
  form->AppEventsIdle();
  for (QAction* item : form->smViewLanguage->actions())
    if (item->data().toInt() == 1036) item->trigger();
  Settle(300);
  Save(form->grab().toImage(), folder / "main_form_french.png");
  for (QMenu* menu : {form->FileMenu, form->mnEffects, form->mnView}) {
    menu->popup(form->mapToGlobal(QPoint(10, 30)));
    Settle(200);
    Save(menu->grab().toImage(), folder / ("main_form_french_" + menu->objectName().toStdString() + ".png"));
    if (menu == form->FileMenu) {
      form->mnCustomize->popup(form->mapToGlobal(QPoint(300, 30)));
      Settle(200);
      Save(form->mnCustomize->grab().toImage(), folder / "main_form_french_customize.png");
      form->mnCustomize->hide();
    }
    menu->hide();
  }
  for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
  for (QAction* item : form->smViewLanguage->actions())
    if (item->data().toInt() == 1033) item->trigger();
  delete form;
}

// The news window of the download list, as the download shows it.
void ShotDownloadNews(const fs::path& folder) {
  TDownloadv2Form form;
  form.Memo->appendPlainText("Pattern Loom 3.2 is available.");
  form.Memo->appendPlainText("Two new texture packs: Stones and Fabrics.");
  form.show();
  Settle(250);
  Save(form.grab().toImage(), folder / "download_news.png");
  form.reject();
}

// The options window as "Export to the Web" opens it: every page, OK as "Save As...".
void ShotExportToWeb(const fs::path& folder) {
  TShotDocument d;
  TImageOptionsForm form;
  form.SetDocument(&d.Doc);
  form.btnOK->setText("Save As...");
  form.btnOKModalResult = 0;
  for (QWidget* page : {form.TabSheetJPEG, form.TabSheetGIF, form.TabSheetPNG})
    form.PageControl->setTabVisible(form.PageControl->indexOf(page), true);
  form.PageControl->setCurrentWidget(form.TabSheetJPEG);
  form.show();
  Shot(form, d.Doc, folder, "export_to_the_web");
  form.SetDocument(nullptr);
  form.reject();
}


// A modal dialog opened by a command: grabbed once it shows, then cancelled.
void GrabWhenShown(QDialog* dialog, const fs::path& file) {
  QTimer::singleShot(400, dialog, [dialog, file] {
    Save(dialog->grab().toImage(), file);
    dialog->reject();
  });
}

// The windows of the main window that the help pages show: the main window
// with a layered document and the Layers Palette, its image-size dialogs and
// the layer name dialog opened by their commands, a picture sent by an image
// editor, and the small tool-palette and download dialogs.
void ShotHelpWindows(const fs::path& folder) {
  TCal cal;
  SetCal(&cal);
  TShotDocument d;
  auto* form = new TMainFormQTX;
  form->ShowWelcomeWindow = nullptr;
  form->setGeometry(0, 0, 1000, 680);
  form->show();
  TView* v = form->CreateNewImage(d.Doc.ImageWidth, d.Doc.ImageHeight, 0xFF808080u);
  if (!v) return;
  v->Doc().Background.AssignPixels(d.Doc.Background);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->setGeometry(10, 10, 560, 470);
  TBitmapLayerPlus* layer = v->Doc().NewBitmapLayer(160, 120);
  layer->Bitmap.Clear(0xC0F0C040u);
  layer->Location = TFloatRect{60, 60, 220, 180};
  layer->LayerName = "Sun";
  form->LayerPaletteDock->mnLayerPaletteClick();
  form->AppEventsIdle();
  v->ViewDraw();
  Settle(400);
  Save(form->grab().toImage(), folder / "main_window.png");
  if (form->LayerPaletteForm) Save(form->LayerPaletteForm->grab().toImage(), folder / "layers_palette.png");

  GrabWhenShown(form->NewImageForm, folder / "new_image.png");
  form->mNew1->trigger();
  GrabWhenShown(form->ResizeForm, folder / "resize_image.png");
  form->mnResizeClick();
  GrabWhenShown(form->ExpandForm, folder / "expand_canvas.png");
  form->mnExpandClick();
  GrabWhenShown(form->LayerPaletteForm->LayerNameForm(), folder / "new_layer_name.png");
  form->mnNewLayerClick(true);

  // A picture sent by an image editor: the Apply and Cancel bar shows.
  TBitmap32 sent = d.Doc.Background;
  const fs::path exchange = folder / "work" / "image.qtxx2";
  fs::create_directories(exchange.parent_path());
  SaveBitmap32ToBmp(exchange, sent);
  if (form->OpenImage(exchange.string(), false)) {
    form->AppEventsIdle();
    Settle(400);
    Save(form->grab().toImage(), folder / "host_editor.png");
  }
  for (TView* view : form->Views()) view->Doc().UndoRedo().SetModified(false);
  delete form;
  fs::remove(exchange);
  SetCal(nullptr);

  {
    TAddForm add;
    add.EditName->setText("Copper Ovals 2");
    add.EditCategory->setText("Textures");
    add.EditGroup->setText("My Tools");
    TBitmap32 icon(100, 100);
    icon.Draw(icon.BoundsRect(), TRect{0, 0, 300, 300}, d.Doc.Background);
    add.Image->SetPicture(icon);
    add.show();
    Settle(300);
    Save(add.grab().toImage(), folder / "add_to_palette.png");
  }
  {
    TBitmap32 icon(60, 64);
    icon.Draw(icon.BoundsRect(), TRect{100, 100, 220, 228}, d.Doc.Background);
    const fs::path tool = folder / "work" / "Sunset_Glow@Nature_FX@Ann.qvxl";
    std::ofstream(tool, std::ios::binary)
        << ComposeToolFile(EncodeJpeg(icon, 90), "[Info]\r\nTag=1001001\r\n[Filter]\r\nAuthor=Ann\r\n");
    TAddFilterForm add;
    add.FileName = tool.string();
    if (add.FormShow()) {
      add.show();
      Settle(300);
      Save(add.grab().toImage(), folder / "add_filter.png");
    }
  }
  {
    TDownloadForm download;
    download.show();
    Settle(300);
    Save(download.grab().toImage(), folder / "download_center.png");
  }
  {
    TLoadTPForm pack;
    pack.show();
    Settle(300);
    Save(pack.grab().toImage(), folder / "download_texture_pack.png");
  }
}


// The help window on the pages of a few windows, for a look at how they read.
void ShotHelpForm(const fs::path& folder) {
  THelpForm help(THelpFile(GetHelpFolder() / "contexts.ini"));
  help.resize(1000, 760);
  help.show();
  const std::pair<int, const char*> pages[] = {{kHelpLevels, "help_levels.png"},
                                               {kHelpEffectStages, "help_effect_stages.png"},
                                               {kHelpToolPalette, "help_tool_palette.png"},
                                               {kHelpGradient, "help_texture_parameters_gradient.png"}};
  for (const auto& [context, file] : pages) {
    help.ShowContext(context);
    Settle(300);
    Save(help.grab().toImage(), folder / file);
  }
}

// The shots the help pages show.
constexpr const char* kHelpPictures[] = {
    "main_window", "host_editor", "layers_palette", "new_image", "resize_image", "expand_canvas", "new_layer_name",
    "navigator", "export_to_the_web", "add_to_palette", "add_filter", "download_center", "download_texture_pack",
    "mask_editor", "text_tool", "adjust_colors", "colors_change", "replace_colors", "modify_fill_color",
    "equalize_brightness", "color_balance", "curves", "levels", "flare_fx", "resynthesizer", "scrolling", "spread",
    "make_seamless", "deformation", "image_warping", "perspective", "spherize", "preview_3d_box", "variations",
    "parameters_adjustment", "parameters_general", "parameters_gradient", "parameters_clipart", "clipart_parameters",
    "frame_parameters", "tool_palette", "tool_organizer", "about", "library_form_setting", "palette_beside_document",
    "gradient_controls",
};

}  // namespace
}  // namespace qtx

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2 || (std::string(argv[1]) == "--help-pictures" && argc < 3)) {
    std::fprintf(stderr,
                 "usage: qtx_tool_shots <output folder> [name part]\n"
                 "       qtx_tool_shots --help-pictures <help pictures folder>\n");
    return 2;
  }
  const bool helpPictures = std::string(argv[1]) == "--help-pictures";
  const std::filesystem::path helpFolder = helpPictures ? argv[2] : "";
  const std::filesystem::path out =
      helpPictures ? std::filesystem::temp_directory_path() / "qtx_help_shots" : std::filesystem::path(argv[1]);
  if (helpPictures) std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  // The dialogs keep their placement in a settings file of their own here.
  qtx::SetDocumentsFolderOverride(out / "settings");
  qtx::SetWorkFolderOverride(out / "work");
  qtx::TParametersFormState params;
  params.LoadGradientPresets(qtx::GetExeFolder());
  qtx::SetParametersForm(&params);
  // An optional second argument picks the pictures whose function name holds it.
  const std::string only = !helpPictures && argc > 2 ? argv[2] : "";
  const std::pair<const char*, void (*)(const std::filesystem::path&)> shots[] = {
      {"ShotColorForm", qtx::ShotColorForm},
      {"ShotChangeForm", qtx::ShotChangeForm},
      {"ShotColorModifyForm", qtx::ShotColorModifyForm},
      {"ShotEqualizeBrightnessForm", qtx::ShotEqualizeBrightnessForm},
      {"ShotColorBalanceForm", qtx::ShotColorBalanceForm},
      {"ShotLutForm", qtx::ShotLutForm},
      {"ShotCurves", qtx::ShotCurves},
      {"ShotLevels", qtx::ShotLevels},
      {"ShotRollForm", qtx::ShotRollForm},
      {"ShotSpreadForm", qtx::ShotSpreadForm},
      {"ShotMakeSeamlessForm", qtx::ShotMakeSeamlessForm},
      {"ShotDeformForm", qtx::ShotDeformForm},
      {"ShotFlareFXForm", qtx::ShotFlareFXForm},
      {"ShotPerspectiveForm", qtx::ShotPerspectiveForm},
      {"ShotSphereForm", qtx::ShotSphereForm},
      {"ShotRender3DForm", qtx::ShotRender3DForm},
      {"ShotVariations", qtx::ShotVariations},
      {"ShotParametersForm", qtx::ShotParametersForm},
      {"ShotLightDirection", qtx::ShotLightDirection},
      {"ShotResynthesizer", qtx::ShotResynthesizer},
      {"ShotLiquify", qtx::ShotLiquify},
      {"ShotLoadClipartForm", qtx::ShotLoadClipartForm},
      {"ShotColorButtons", qtx::ShotColorButtons},
      {"ShotGradientControls", qtx::ShotGradientControls},
      {"ShotRulers", qtx::ShotRulers},
      {"ShotTextAndMask", qtx::ShotTextAndMask},
      {"ShotNavigator", qtx::ShotNavigator},
      {"ShotTiledView", qtx::ShotTiledView},
      {"ShotOpenPictureDialog", qtx::ShotOpenPictureDialog},
      {"ShotToolPalette", qtx::ShotToolPalette},
      {"ShotLayerPalette", qtx::ShotLayerPalette},
      {"ShotEditorControls", qtx::ShotEditorControls},
      {"ShotAbout", qtx::ShotAbout},
      {"ShotLibraryForm", qtx::ShotLibraryForm},
      {"ShotWelcome", qtx::ShotWelcome},
      {"ShotMainFormSecondLanguage", qtx::ShotMainFormSecondLanguage},
      {"ShotDownloadNews", qtx::ShotDownloadNews},
      {"ShotExportToWeb", qtx::ShotExportToWeb},
      {"ShotFreeTransform", qtx::ShotFreeTransform},
      {"ShotHelpWindows", qtx::ShotHelpWindows},
      {"ShotHelpForm", qtx::ShotHelpForm},
  };
  for (const auto& [name, shot] : shots)
    if (only.empty() || std::string(name).find(only) != std::string::npos) shot(out);
  qtx::SetParametersForm(nullptr);
  if (!helpPictures) return 0;
  std::filesystem::create_directories(helpFolder);
  bool ok = true;
  for (const char* name : qtx::kHelpPictures)
    ok = qtx::tools::SaveHelpPicture(out / (std::string(name) + ".png"), helpFolder / (std::string(name) + ".png"),
                                     qtx::tools::kHelpPictureWidth) && ok;
  std::filesystem::remove_all(out);
  return ok ? 0 : 1;
}
