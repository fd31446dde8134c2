#include "textures/forms/parameters_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "document/forms/color_button.h"
#include "document/forms/form_storage.h"
#include "document/forms/gradient_editor_widget.h"
#include "document/forms/rgb_panel_widget.h"
#include "document/forms/slider_control.h"
#include "services/forms/run_gate.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "textures/forms/add_form.h"
#include "textures/forms/light_direction_form.h"
#include "textures/forms/picture_view.h"
#include "tools/forms/grad_edit_form.h"
#include "engine/cal.h"
#include "gr32/qimage_view.h"
#include "os/folders.h"
#include "codecs/picture_loader.h"
#include "services/forms/help_context.h"
#include "services/forms/language_controller.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/spin_edit.h"

namespace qtx {

namespace {

constexpr int kModeImageSize = 44;

// A Mode button's two pictures: the picture itself, and marked with a
// two-pixel red frame for the chosen style.
std::pair<QPixmap, QPixmap> ModePictures(QImage picture) {
  if (picture.isNull()) {
    picture = QImage(kModeImageSize, kModeImageSize, QImage::Format_ARGB32);
    picture.fill(Qt::white);
  }
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  QImage marked = picture;
  for (int y = 0; y < marked.height(); ++y)
    for (int x = 0; x < marked.width(); ++x)
      if (x < 2 || y < 2 || x >= marked.width() - 2 || y >= marked.height() - 2) marked.setPixel(x, y, 0xFFFF0000u);
  return {QPixmap::fromImage(picture), QPixmap::fromImage(marked)};
}

QIcon ModeIcon(const std::pair<QPixmap, QPixmap>& pictures) {
  QIcon icon(pictures.first);
  icon.addPixmap(pictures.second, QIcon::Normal, QIcon::On);
  return icon;
}

// A picture drawn to the Mode buttons' size. A large one (a document as
// the image source) is first taken down to four times that size by
// sampling: a smooth scale of a whole large picture takes a quarter second.
QImage ModeSized(const TBitmap32& picture) {
  QImage image = AsQImage(picture);
  constexpr int kSampled = 4 * kModeImageSize;
  if (image.width() > kSampled || image.height() > kSampled)
    image = image.scaled(std::min(image.width(), kSampled), std::min(image.height(), kSampled), Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
  return image.scaled(kModeImageSize, kModeImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The Mode bar's pictures: each gradient style drawn black to white, the
// last one the texture folder's "Gradient.jpg" (the style that loads a
// picture; the engine puts the loaded picture there while the dialog is
// open). Drawn once.
const std::array<std::pair<QPixmap, QPixmap>, 43>& ModeImages() {
  static const std::array<std::pair<QPixmap, QPixmap>, 43> images = [] {
    std::array<std::pair<QPixmap, QPixmap>, 43> out;
    TCal cal;
    for (size_t i = 0; i < out.size(); ++i) {
      QImage picture;
      if (i == 42) {
        TBitmap32 file;
        try {
          LoadPictureFile(GetExeFolder() / "Data" / "Textures" / "Gradient.jpg", file);
          picture = ModeSized(file);
        } catch (const std::exception&) {
        }
      } else {
        cal.DrawGradient(kModeImageSize, kModeImageSize, 0x000000, 0xFFFFFF, 0,
                         TCal::SetGradientStyle(kModeStyles[i]));
        picture = AsQImage(cal.GradBmp).copy();
      }
      out[i] = ModePictures(picture);
    }
    return out;
  }();
  return images;
}

}  // namespace

// The form's side of the host: its own window and the event loop of a pick;
// everything else goes on to the program.
class TParametersForm::THost : public IParametersDialogHost {
 public:
  THost(TParametersForm& form, IParametersProgramHost& program) : F(form), P(program) {}
  bool OpenPicture(std::string& fileName) override { return P.OpenPicture(fileName); }
  bool OpenCliparts(std::vector<std::string>& files) override { return P.OpenCliparts(files); }
  void ShowMessagePanel(const std::string& text) override { P.ShowMessagePanel(text); }
  void ShowInformation(const std::string& text) override { P.ShowInformation(text); }
  // The pick runs the program's events; the tool palette's click changes the
  // code and Esc (here or in the main window) or a close request ends it.
  void WaitUntil(const std::function<bool()>& done) override {
    F.UpdateControls();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    poll.start();
    if (!done()) loop.exec();
  }
  bool CloseDialog() override {
    F.close();
    return true;
  }
  bool ShowDialog() override {
    F.show();
    F.raise();
    return true;
  }
  bool VariationsFocused() override { return P.VariationsFocused(); }
  void SetVariationsFocused(bool v) override { P.SetVariationsFocused(v); }
  void EnableVariations(bool v) override { P.EnableVariations(v); }
  void GiveKeyboardToVariations() override { P.GiveKeyboardToVariations(); }
  void ShowVariations(uint32_t centreSeed) override { P.ShowVariations(centreSeed); }
  void SetRecolorEnabled(bool v) override { P.SetRecolorEnabled(v); }
  void SetMainMenuShown(bool v) override { P.SetMainMenuShown(v); }
  bool TakeImageSource() override { return P.TakeImageSource(); }
  bool ImageSourceActive() override { return P.ImageSourceActive(); }
  void SetImageSourceActive(bool active) override { P.SetImageSourceActive(active); }
  bool GalleryFocused() override { return P.GalleryFocused(); }
  void ClearShortcutKey() override { P.ClearShortcutKey(); }
  void Engage() override { P.Engage(); }
  void KeepTopmost() override { F.raise(); }
  void PreviewAgainAfterInput() override {
    AfterHeldInput(&F, [form = &F] {
      if (form->isVisible() && !form->FModel.TimerRunning) form->Timer1->start();
    });
  }
  bool RandomizeGradient(std::string& gradient) override { return ExecuteGradEditForm(gradient); }
  void EditTextureFilter() override { P.EditTextureFilter(); }
  void SetFilterAbort(bool v) override { P.SetFilterAbort(v); }

 private:
  TParametersForm& F;
  IParametersProgramHost& P;
};

namespace {

// A page's rows, in a box that scrolls them vertically: the box fills
// `page`; the rows go into the widget answered.
QWidget* PageRows(QWidget* page, QScrollArea*& box, const QString& boxName, const QString& rowsName) {
  auto* outer = new QVBoxLayout(page);
  box = new QScrollArea(page);
  box->setObjectName(boxName);
  box->setWidgetResizable(true);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes from row to row (the box scrolls to the control that takes the
  // keyboard); the box itself is no stop.
  box->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(box);
  auto* rows = new QWidget;
  rows->setObjectName(rowsName);
  box->setWidget(rows);
  return rows;
}

TSlider* NewSlider(QWidget* parent, const QString& name, int min, int max, int step = 1) {
  auto* s = new TSlider(parent);
  s->setObjectName(name);
  s->BeginLoading();
  s->SetMinValue(min);
  s->SetMaxValue(max);
  s->SetIncrement(step);
  s->SetValue(0);
  s->EndLoading();
  s->setFocusPolicy(Qt::StrongFocus);
  return s;
}

void SetSliderValue(TSlider* s, int v) {
  if (s->Value() != v) s->SetValue(v);
}


}  // namespace

TParametersForm::TParametersForm(IParametersProgramHost& program, QWidget* parent)
    : QDialog(parent), FHost(std::make_unique<THost>(*this, program)) {
  setObjectName("ParametersForm");
  setWindowTitle(Q(FModel.WindowCaption()));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  FModel.SetHost(FHost.get());
  FModel.FormCreate(GetExeFolder(), GetUserDataFolder());

  auto* root = new QHBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  root->addWidget(PageControl, 1);
  BuildGeneralPage();
  BuildAdjustmentPage();
  BuildClipartPage();
  BuildButtons();
  root->addWidget(findChild<QWidget*>("RightColumn"));
  // The page's own controls come first in Tab's order, the page tabs last:
  // the window opens with the keyboard on the page shown, not on its tabs.
  QWidget* last = nullptr;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus) last = w;
  if (last && last != PageControl->tabBar()) setTabOrder(last, PageControl->tabBar());

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] {
    ReadControls();
    FModel.Timer1Timer();
  });
  FModel.OnPreview = [this] { UpdatePreview(); };
  // The title and the slider captions are built here, from the language's
  // texts (see changeEvent).
  KeepCaptionUntranslated(this);
  for (QLabel* l : Labels) KeepCaptionUntranslated(l);
  for (QLabel* l : {LabelR1, LabelR2, LabelR3, LabelGS}) KeepCaptionUntranslated(l);
  UpdateControls();
  // The window is made at its laid-out size: a window system may map it at
  // the size it had when it was made, before the layout's size is asked for.
  // It comes back where it was last; its size stays that of its contents.
  FormPlacement1 = std::make_unique<TFormStorage>("TParametersForm");
  FormPlacement1->Restore(this);
  resize(sizeHint());
}

TParametersForm::~TParametersForm() {
  if (FPlaced) FormPlacement1->Store(this);
  FModel.SetHost(nullptr);
}

void TParametersForm::BuildButtons() {
  auto* col = new QWidget(this);
  col->setObjectName("RightColumn");
  col->setFixedWidth(104);
  auto* v = new QVBoxLayout(col);
  v->setContentsMargins(0, 0, 0, 0);
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(tr(text), col);
    b->setObjectName(name);
    v->addWidget(b);
    return b;
  };
  Preview = button("Preview", "&Random");
  Preview->setToolTip("Refresh preview");
  Image = new QLabel(col);
  Image->setObjectName("Image");
  Image->setFixedSize(100, 100);
  Image->setAlignment(Qt::AlignCenter);
  Image->setStyleSheet("background: white");
  Image->setToolTip("Double-click to generate");
  Image->installEventFilter(this);
  v->addWidget(Image);
  AutoPreview = button("AutoPreview", "Auto&Preview");
  AutoPreview->setCheckable(true);
  Variation = button("Variation", "&Variation");
  btnOk = button("btnOk", "&Generate");
  btnClose = button("btnClose", "&Close");
  Help = button("Help", "&Help");
  btnAdd = button("btnAdd", "&Add...");
  btnAdd->setToolTip("Save this texture and add to the ToolPalette");
  v->addStretch(1);
  btnOk->setAutoDefault(false);
  connect(Preview, &QPushButton::clicked, this, [this] {
    ReadControls();
    FModel.PreviewClick();
  });
  connect(AutoPreview, &QPushButton::toggled, this, [this](bool on) { FModel.SetAutoPreview(on); });
  connect(Variation, &QPushButton::clicked, this, [this] { FModel.VariationClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] {
    ReadControls();
    setEnabled(false);
    FModel.btnOkClick();
    setEnabled(true);
  });
  connect(btnClose, &QPushButton::clicked, this, [this] { FModel.btnCloseClick(); });
  connect(Help, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
}

void TParametersForm::btnAddClick() {
  ReadControls();
  TAddForm& add = AddForm();
  if (FModel.FlagClipart && !FModel.Controls.FileList.empty()) {
    // The records keep Windows path texts: either separator ends the folder.
    std::string name = FModel.Controls.FileList.front();
    name = name.substr(name.find_last_of("/\\") + 1);
    add.EditName->setText(Q(name.substr(0, name.find_last_of('.'))));
  }
  if (!FModel.Preview.Empty()) add.Image->SetPicture(FModel.Preview);
  ExecModal(add);
  FHost->ClearShortcutKey();
}

void TParametersForm::HelpClick() {
  SetHelpContext(this, FModel.Controls.HelpContext);
  // The program's help key handler answers F1 with the focused window's topic.
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(Help, &f1);
}

void TParametersForm::ClDblClick(TColoredButton97* button) {
  if (!button->isEnabled()) return;
  const std::optional<QColor> chosen = ExecColorDialog(this, QColorOfWin(button->Color()));
  if (!chosen) return;
  ReadControls();
  FModel.ClDblClick(button->objectName().toStdString(), button->isEnabled(), WinColorOf(*chosen));
  UpdateControls();
}

void TParametersForm::GradientEditorDblClick() {
  const TGradientEditorModel& e = ParametersForm().GradientEditor;
  const int i = e.SelectedIndex();
  if (i < 0 || i >= e.GetColorsNumber()) return;
  const std::optional<QColor> chosen = ExecColorDialog(this, QColorOfWin(WinColor(e.SelectedColor())));
  if (!chosen) return;
  ReadControls();
  FModel.GradientEditorDblClick(WinColorOf(*chosen));
  UpdateControls();
}

void TParametersForm::SetDirectionClick() {
  WireLightDirection();
  TLightDirection& light = LightDirection();
  light.move(SetDirection->mapToGlobal(QPoint(0, SetDirection->height())));
  light.show();
  light.raise();
}

void TParametersForm::WireLightDirection() {
  TLightDirectionModel& light = LightDirection().Model;
  const QPointer<TParametersForm> self(this);
  light.AutoPreview = [self] { return self && self->AutoPreview->isChecked(); };
  light.RefreshPreview = [self] {
    if (!self || !self->isVisible()) return;
    self->ReadControls();
    TextureState().KeepSeed = true;
    self->FModel.SetVariations();
  };
}

bool TParametersForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick) {
    if (auto* b = qobject_cast<TColoredButton97*>(watched)) {
      ClDblClick(b);
      return true;
    }
    // A double click on the preview generates, as "&Generate".
    if (watched == Image && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      if (btnOk->isEnabled()) btnOk->click();
      return true;
    }
  }
  // Key preview: any key stops a running preview before the focused control
  // (or the dialog itself) takes it.
  if (e->type() == QEvent::KeyPress && isVisible()) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) FHost->SetFilterAbort(true);
  }
  return QDialog::eventFilter(watched, e);
}

void TParametersForm::BuildGeneralPage() {
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  QWidget* panel = PageRows(TabSheet2, PanelBox, "PanelBox", "Panel");
  auto* v = new QVBoxLayout(panel);
  // Where the user scrolls the page is kept with the other controls.
  connect(PanelBox->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (!FSyncing && FModel.Controls.RangeBarEnabled) FModel.Controls.RangePosition = value;
  });

  // Colours: A (the MAP part) and B (the P part).
  auto* colours = new QGridLayout;
  for (int k = 0; k < 4; ++k) {
    MapCl[k] = new TColoredButton97(panel);
    MapCl[k]->setObjectName(QString("MapCl%1").arg(k + 1));
    LabelMapCl[k] = new QLabel(QString("Color A%1").arg(k + 1), panel);
    PCl[k] = new TColoredButton97(panel);
    PCl[k]->setObjectName(QString("PCl%1").arg(k + 1));
    LabelPCl[k] = new QLabel(QString("Color B%1").arg(k + 1), panel);
    colours->addWidget(MapCl[k], 0, k);
    colours->addWidget(LabelMapCl[k], 1, k);
    colours->addWidget(PCl[k], 2, k);
    colours->addWidget(LabelPCl[k], 3, k);
    for (TColoredButton97* b : {MapCl[k], PCl[k]}) {
      b->setFixedSize(40, 40);
      b->SetColorWidth(40);
      b->SetColorHeight(40);
      // One group: the button that takes the colours panel's colour is down.
      b->SetGroupIndex(1);
      b->installEventFilter(this);
      connect(b, &TColoredButton97::clicked, this, [this, b] { FModel.ClClick(b->objectName().toStdString(), b->isEnabled()); });
    }
  }
  MapCl[0]->SetDown(true);  // "MapCl1" takes picked colours at first
  Swap = new QToolButton(panel);
  Swap->setObjectName("Swap");
  Swap->setText("<>");
  Swap->setToolTip("Swap the colors");
  ResetColorsMap = new QToolButton(panel);
  ResetColorsMap->setObjectName("ResetColorsMap");
  ResetColorsMap->setText("R");
  ResetColorsMap->setToolTip("Reset to the default colors");
  ResetColors = new QToolButton(panel);
  ResetColors->setObjectName("ResetColors");
  ResetColors->setText("R");
  ResetColors->setToolTip("Reset to the default colors");
  colours->addWidget(Swap, 0, 4);
  colours->addWidget(ResetColorsMap, 1, 4);
  colours->addWidget(ResetColors, 2, 4);
  v->addLayout(colours);
  connect(Swap, &QToolButton::clicked, this, [this] {
    ReadControls();
    FModel.SwapClick();
    UpdateControls();
  });
  connect(ResetColorsMap, &QToolButton::clicked, this, [this] {
    ReadControls();
    FModel.ResetColorsMapClick();
    UpdateControls();
  });
  connect(ResetColors, &QToolButton::clicked, this, [this] {
    ReadControls();
    FModel.ResetColorsPClick();
    UpdateControls();
  });

  // The gradient panel (gradient codes), over the colour buttons' place.
  PanelTex = new QWidget(panel);
  PanelTex->setObjectName("PanelTex");
  auto* tex = new QGridLayout(PanelTex);
  GradientEditor = new TGradientEditor(ParametersForm().GradientEditor, PanelTex);
  GradientEditor->setObjectName("GradientEditor");
  SliderSmooth = NewSlider(PanelTex, "SliderSmooth", 0, 100);
  SliderStripes = NewSlider(PanelTex, "SliderStripes", 1, 30, 2);
  SliderTwist = NewSlider(PanelTex, "SliderTwist", 0, 100);
  SliderTransparence = NewSlider(PanelTex, "SliderTransparence", 0, 100);
  TSlider* texSliders[4] = {SliderSmooth, SliderStripes, SliderTwist, SliderTransparence};
  for (int i = 0; i < 4; ++i) {
    Labels[size_t(18 + i)] = new QLabel(PanelTex);
    Labels[size_t(18 + i)]->setObjectName(QString("Label%1").arg(19 + i));
    tex->addWidget(Labels[size_t(18 + i)], (i / 2) * 2, i % 2);
    tex->addWidget(texSliders[i], (i / 2) * 2 + 1, i % 2);
    Labels[size_t(18 + i)]->setBuddy(texSliders[i]);  // the caption's "&" marks its access key
  }
  BtnGradient = new QToolButton(PanelTex);
  BtnGradient->setObjectName("BtnGradient");
  BtnGradient->setText("...");
  BtnGradient->setToolTip("Options...");
  BtnGradient->setPopupMode(QToolButton::InstantPopup);
  GradientPopupMenu = new QMenu(this);
  GradientPopupMenu->addAction("Copy Gradient", this, [this] { FModel.PopupCopyClick(); });
  PopupPasteGradient = GradientPopupMenu->addAction("Paste Gradient", this, [this] {
    ReadControls();
    FModel.PopupPasteClick();
    GradientEditor->update();
  });
  PopupPasteGradient->setEnabled(false);
  PopupEdit = GradientPopupMenu->addAction("Randomize", this, [this] {
    ReadControls();
    FModel.PopupEditClick();
    UpdateControls();
  });
  PopupEdit->setObjectName("PopupEdit");
  GradientPopupMenu->addAction("Load from ToolPalette", this, [this] {
    ReadControls();
    FModel.PopupLoadClick();
    UpdateControls();
  })->setToolTip(kHintLoadFromToolPalette);
  connect(GradientPopupMenu, &QMenu::aboutToShow, this,
          [this] { PopupPasteGradient->setEnabled(FModel.PasteEnabled()); });
  BtnGradient->setMenu(GradientPopupMenu);
  tex->addWidget(BtnGradient, 0, 2);
  tex->addWidget(GradientEditor, 4, 0, 1, 3);
  v->addWidget(PanelTex);
  connect(GradientEditor, &TGradientEditor::Changed, this, [this] {
    ReadControls();
    FModel.GradientEditorChange();
  });
  connect(GradientEditor, &TGradientEditor::DoubleClicked, this, [this] { GradientEditorDblClick(); });
  ParametersForm().GradientEditor.OnSelectionChange = [this] {
    FModel.GradientEditorSelectionChange();
    if (!FSyncing) UpdateControls();
  };

  auto* colorsBox = new QGroupBox(" Colors panel ", panel);
  colorsBox->setObjectName("GroupBox1");
  auto* cb = new QVBoxLayout(colorsBox);
  RGBPanel1 = new TRGBPanel(colorsBox);
  RGBPanel1->setObjectName("RGBPanel1");
  SetHuePickingField(*RGBPanel1);
  RGBPanel1->setMinimumHeight(40);
  cb->addWidget(RGBPanel1);
  v->addWidget(colorsBox);
  connect(RGBPanel1, &TRGBPanel::MouseDown, this, [this](int x, int y) {
    ReadControls();
    FModel.PickPanelColor(RGBPanel1->ColorAt(x, y), false);
    UpdateControls();
  });
  connect(RGBPanel1, &TRGBPanel::MouseMove, this, [this](int x, int y) {
    ReadControls();
    FModel.PickPanelColor(RGBPanel1->ColorAt(x, y), true);
    UpdateControls();
  });
  connect(RGBPanel1, &TRGBPanel::MouseUp, this, [this](int, int) { FModel.RGBPanel1MouseUp(); });

  auto* relief = new QGridLayout;
  SliderR1 = NewSlider(panel, "SliderR1", -200, 200);
  SliderR2 = NewSlider(panel, "SliderR2", 0, 100);
  SliderR2->setToolTip("Light intensity");
  SliderR3 = NewSlider(panel, "SliderR3", 0, 360, 45);
  SliderR3->setToolTip("Light direction");
  LabelR1 = new QLabel(panel);
  LabelR1->setObjectName("LabelR1");
  LabelR2 = new QLabel(panel);
  LabelR2->setObjectName("LabelR2");
  LabelR3 = new QLabel(panel);
  LabelR3->setObjectName("LabelR3");
  LabelR1->setBuddy(SliderR1);
  LabelR2->setBuddy(SliderR2);
  LabelR3->setBuddy(SliderR3);
  relief->addWidget(LabelR1, 0, 0);
  relief->addWidget(SliderR1, 1, 0);
  relief->addWidget(LabelR2, 0, 1);
  relief->addWidget(SliderR2, 1, 1);
  relief->addWidget(LabelR3, 2, 0);
  relief->addWidget(SliderR3, 3, 0);
  SetDirection = new QPushButton("...", panel);
  SetDirection->setObjectName("SetDirection");
  SetDirection->setToolTip("Light direction");
  SetDirection->hide();
  relief->addWidget(SetDirection, 3, 1, Qt::AlignLeft);
  connect(SetDirection, &QPushButton::clicked, this, [this] { SetDirectionClick(); });
  v->addLayout(relief);

  auto* mode = new QHBoxLayout;
  LabelGS = new QLabel(panel);
  LabelGS->setObjectName("LabelGS");
  SliderGS = NewSlider(panel, "SliderGS", 0, 42);
  LabelGS->setBuddy(SliderGS);
  BtnLoadGrad = new QToolButton(panel);
  BtnLoadGrad->setObjectName("BtnLoadGrad");
  BtnLoadGrad->setText("G");
  BtnLoadGrad->setToolTip("Load gradient from File");
  BtnLoadGrad->setPopupMode(QToolButton::InstantPopup);
  ToolBarPopupMenu = new QMenu(this);
  ToolBarPopupMenu->addAction("Load gradient from File", this, [this] {
    ReadControls();
    FModel.mnLoadClick();
    UpdateControls();
  });
  ToolBarPopupMenu->addAction("Load gradient from Image Source", this, [this] {
    ReadControls();
    FModel.mnImageSourceClick();
    UpdateControls();
  });
  BtnLoadGrad->setMenu(ToolBarPopupMenu);
  mode->addWidget(LabelGS);
  mode->addWidget(SliderGS, 1);
  mode->addWidget(BtnLoadGrad);
  v->addLayout(mode);

  ToolBar = new QWidget(panel);
  ToolBar->setObjectName("ToolBar");
  auto* grid = new QGridLayout(ToolBar);
  grid->setSpacing(1);
  for (int i = 0; i < 43; ++i) {
    auto* b = new QToolButton(ToolBar);
    b->setObjectName(QString("ToolButton%1").arg(i + 1));
    b->setIcon(ModeIcon(ModeImages()[size_t(i)]));
    b->setIconSize(QSize(kModeImageSize, kModeImageSize));
    b->setToolTip(QString("Mode %1").arg(i + 1));
    b->setCheckable(true);
    b->setFixedSize(kModeImageSize + 4, kModeImageSize + 4);
    grid->addWidget(b, i / 6, i % 6);
    ToolButtons[size_t(i)] = b;
    connect(b, &QToolButton::clicked, this, [this, i] {
      ReadControls();
      FModel.ToolButtonClick(i);
      UpdateControls();
    });
  }
  // A right click on the tool bar, its buttons included, offers the same
  // menu as the drop-down beside the Mode slider.
  ToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ToolBar, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ToolBarPopupMenu->popup(ToolBar->mapToGlobal(at)); });
  v->addWidget(ToolBar);
  v->addStretch(1);
  PageControl->addTab(TabSheet2, "General");

  for (TSlider* s : {SliderR1, SliderR2, SliderR3, SliderGS, SliderSmooth, SliderStripes, SliderTwist, SliderTransparence}) {
    connect(s, &TKvoCustomSlider::OnChange, this, [this](TKvoCustomSlider* sl) { SliderMoved(sl); });
    connect(s, &TKvoCustomSlider::OnChanged, this, [this](TKvoCustomSlider*) { SliderEnded(); });
  }
}

void TParametersForm::BuildAdjustmentPage() {
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  QWidget* rows = PageRows(TabSheet1, PanelAdjustment, "PanelAdjustment", "PanelNul");
  PanelAdjustment->setFrameShape(QFrame::NoFrame);
  auto* grid = new QGridLayout(rows);
  for (int k = 0; k < 9; ++k) {
    for (int side = 0; side < 2; ++side) {
      auto* row = new QWidget(rows);
      row->setObjectName(side ? QString("PanelP%1").arg(k + 1) : QString("PanelMAP%1").arg(k + 1));
      auto* rv = new QVBoxLayout(row);
      rv->setContentsMargins(2, 0, 2, 0);
      const int label = side ? k : 9 + k;  // Label1..9 name the P sliders, Label10..18 the MAP ones
      auto* l = new QLabel(row);
      l->setObjectName(QString("Label%1").arg(label + 1));
      TSlider* s = NewSlider(row, side ? QString("SliderP%1").arg(k + 1) : QString("SliderMAP%1").arg(k + 1), -100, 100);
      l->setBuddy(s);
      rv->addWidget(l);
      rv->addWidget(s);
      grid->addWidget(row, k + 1, side);
      Labels[size_t(label)] = l;
      (side ? SliderP : SliderMAP)[size_t(k)] = s;
      (side ? PanelP : PanelMAP)[size_t(k)] = row;
      connect(s, &TKvoCustomSlider::OnChange, this, [this](TKvoCustomSlider* sl) { SliderMoved(sl); });
      connect(s, &TKvoCustomSlider::OnChanged, this, [this](TKvoCustomSlider*) { SliderEnded(); });
    }
  }
  auto popup = [this](bool p) {
    auto* m = new QMenu(this);
    m->addAction("Default", this, [this, p] {
      ReadControls();
      p ? FModel.PopupPDefaultClick() : FModel.PopupMapDefaultClick();
      UpdateControls();
    })->setToolTip("Reset to the default values");
    QAction* mix = m->addAction("Mix Two Textures", this, [this, p] {
      ReadControls();
      p ? FModel.PopupPMixClick() : FModel.PopupMapMixClick();
      UpdateControls();
    });
    mix->setToolTip(kHintMixTwoTextures);
    m->addAction("Load Buffer", this, [this, p] {
      ReadControls();
      p ? FModel.PopupPLoadClick() : FModel.PopupMapLoadClick();
      UpdateControls();
    });
    m->addAction("Clear Buffer", this, [this, p] {
      ReadControls();
      p ? FModel.PopupPClearClick() : FModel.PopupMapClearClick();
      UpdateControls();
    });
    connect(m, &QMenu::aboutToShow, this, [this, mix] { mix->setEnabled(FModel.MixEnabled()); });
    (p ? PopupPMix : PopupMapMix) = mix;
    return m;
  };
  MapPopupMenu = popup(false);
  PPopupMenu = popup(true);
  BtnMapMix = new QToolButton(rows);
  BtnMapMix->setObjectName("BtnMapMix");
  BtnPMix = new QToolButton(rows);
  BtnPMix->setObjectName("BtnPMix");
  for (auto [b, m] : {std::pair{BtnMapMix, MapPopupMenu}, std::pair{BtnPMix, PPopupMenu}}) {
    b->setText("...");
    b->setToolTip("Options...");
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMenu(m);
  }
  grid->addWidget(BtnMapMix, 0, 0, Qt::AlignRight);
  grid->addWidget(BtnPMix, 0, 1, Qt::AlignRight);
  PanelEdit = new QWidget(rows);
  PanelEdit->setObjectName("PanelEdit");
  auto* pe = new QHBoxLayout(PanelEdit);
  btnEdit = new QPushButton("Edit Parameters", PanelEdit);
  btnEdit->setObjectName("btnEdit");
  pe->addWidget(btnEdit);
  connect(btnEdit, &QPushButton::clicked, this, [this] {
    ReadControls();
    FModel.btnEditClick();
    UpdateControls();
  });
  grid->addWidget(PanelEdit, 1, 1);
  grid->setRowStretch(10, 1);
  PageControl->addTab(TabSheet1, "Adjustment");
}

void TParametersForm::BuildClipartPage() {
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName("TabSheet3");
  auto* v = new QVBoxLayout(TabSheet3);
  auto* files = new QGroupBox(" Cliparts files list ", TabSheet3);
  auto* fv = new QVBoxLayout(files);
  FileListBox = new QPlainTextEdit(files);
  FileListBox->setObjectName("FileListBox");
  FileListBox->setReadOnly(true);
  FileListBox->setLineWrapMode(QPlainTextEdit::NoWrap);
  btnLoad = new QPushButton("Load cliparts files list", files);
  btnLoad->setObjectName("btnLoad");
  btnLoad->setToolTip("Load cliparts files");
  fv->addWidget(FileListBox);
  fv->addWidget(btnLoad);
  v->addWidget(files);
  connect(btnLoad, &QPushButton::clicked, this, [this] {
    ReadControls();
    FModel.btnLoadClick();
    UpdateControls();
  });

  auto* amount = new QHBoxLayout;
  amount->addWidget(new QLabel("Amount : ", TabSheet3));
  NumberEdit = new TSpinEdit(TabSheet3, "NumberEdit", 1, 1000, 1);
  amount->addWidget(NumberEdit);
  v->addLayout(amount);

  auto radioGroup = [&](const char* title, QStringList items, QButtonGroup*& group, TSpinEdit** edit, int lo, int hi,
                        const char* editName, const char* hint) {
    auto* box = new QGroupBox(title, TabSheet3);
    auto* h = new QHBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
      auto* r = new QRadioButton(items[i], box);
      group->addButton(r, i);
      h->addWidget(r);
      if (i == 1 && edit) {
        *edit = new TSpinEdit(box, editName, lo, hi, 0);
        (*edit)->setToolTip(hint);
        h->addWidget(*edit);
      }
    }
    v->addWidget(box);
    connect(group, &QButtonGroup::idClicked, this, [this] {
      ReadControls();
      // The box a choice enables takes the keyboard at once, also while the
      // preview that follows is drawn (keys typed meanwhile go on).
      FModel.ClipartChoiceEnabling();
      UpdateControls();
      FModel.ClipartChoiceChanged();
      UpdateControls();
    });
  };
  radioGroup(" Rotation ", {"None", "Set : ", "Random"}, Rotation, &AngleEdit, -360, 360, "AngleEdit",
             "Angle value of the rotation in degrees.");
  radioGroup(" Size ", {"Fixed", "Set : ", "Random"}, Size, &SizeEdit, 25, 200, "SizeEdit", "Size value in percentage.");
  radioGroup(" Draw Mode ", {"No border", "Make seamless"}, DrawMode, nullptr, 0, 0, "", "");
  DrawModeCB = new QCheckBox("Framed", TabSheet3);
  DrawModeCB->setObjectName("DrawModeCB");
  v->addWidget(DrawModeCB);
  v->addStretch(1);
  connect(DrawModeCB, &QCheckBox::clicked, this, [this] {
    ReadControls();
    FModel.ClipartChoiceChanged();
  });
  for (TSpinEdit* s : {NumberEdit, AngleEdit, SizeEdit})
    connect(s, &QSpinBox::valueChanged, this, [this] {
      if (FSyncing) return;
      ReadControls();
      FModel.ClipartSpinChanged();
      Timer1->start();
    });
  PageControl->addTab(TabSheet3, "General");
}

// ---------------------------------------------------------------- sync

void TParametersForm::ReadControls() {
  TParametersControls& c = FModel.Controls;
  for (size_t k = 0; k < 9; ++k) {
    c.SliderP[k] = SliderP[k]->Value();
    c.SliderMAP[k] = SliderMAP[k]->Value();
  }
  for (size_t k = 0; k < 4; ++k) {
    c.PCl[k] = PCl[k]->Color();
    c.MapCl[k] = MapCl[k]->Color();
  }
  c.SliderR1 = SliderR1->Value();
  c.SliderR2 = SliderR2->Value();
  c.SliderR3 = SliderR3->Value();
  c.Mode = SliderGS->Value();
  c.Smooth = SliderSmooth->Value();
  c.Stripes = SliderStripes->Value();
  c.Twist = SliderTwist->Value();
  c.Transparence = SliderTransparence->Value();
  c.AutoPreview = AutoPreview->isChecked();
  c.Number = NumberEdit->value();
  c.Angle = AngleEdit->value();
  c.SizeValue = SizeEdit->value();
  c.Rotation = std::max(0, Rotation->checkedId());
  c.Size = std::max(0, Size->checkedId());
  c.DrawMode = std::max(0, DrawMode->checkedId());
  c.Framed = DrawModeCB->isChecked();
  // The page the user is on stays when the controls are shown again.
  c.ActivePage = PageControl->currentIndex() == 1   ? TParamPage::Adjustment
                 : PageControl->currentIndex() == 2 ? TParamPage::Clipart
                                                    : TParamPage::General;
  std::vector<std::string> files;
  for (const QString& line : FileListBox->toPlainText().split('\n', Qt::SkipEmptyParts)) files.push_back(line.toStdString());
  c.FileList = files;
}

void TParametersForm::UpdateControls() {
  const TParametersControls& c = FModel.Controls;
  FSyncing = true;
  for (size_t k = 0; k < 9; ++k) {
    SetSliderValue(SliderP[k], c.SliderP[k]);
    SetSliderValue(SliderMAP[k], c.SliderMAP[k]);
    SliderP[k]->setVisible(c.PVisible[k]);
    Labels[k]->setVisible(c.PVisible[k]);
    SliderMAP[k]->setVisible(c.MAPVisible[k]);
    Labels[9 + k]->setVisible(c.MAPVisible[k]);
    PanelP[k]->setVisible(c.RowVisible[k]);
    PanelMAP[k]->setVisible(c.RowVisible[k]);
  }
  PanelEdit->setVisible(c.PanelEditVisible);
  for (size_t k = 0; k < 4; ++k) {
    PCl[k]->SetColor(c.PCl[k]);
    PCl[k]->setEnabled(c.PClEnabled[k]);
    LabelPCl[k]->setEnabled(c.PClEnabled[k]);
    MapCl[k]->SetColor(c.MapCl[k]);
    MapCl[k]->setEnabled(c.MapClEnabled[k]);
    LabelMapCl[k]->setEnabled(c.MapClEnabled[k]);
    for (TColoredButton97* b : {MapCl[k], PCl[k]})
      if (b->objectName().toStdString() == FModel.SelectedColorButton) b->SetDown(true);
  }
  SetSliderValue(SliderR1, c.SliderR1);
  SetSliderValue(SliderR2, c.SliderR2);
  SetSliderValue(SliderR3, c.SliderR3);
  SliderR1->setEnabled(c.R1Enabled);
  LabelR1->setEnabled(c.R1Enabled);
  for (QWidget* w : {static_cast<QWidget*>(SliderR2), static_cast<QWidget*>(LabelR2), static_cast<QWidget*>(SliderR3),
                     static_cast<QWidget*>(LabelR3)})
    w->setEnabled(c.R2Enabled);
  SliderGS->SetMaxValue(c.ModeMax);
  SetSliderValue(SliderGS, c.Mode);
  SliderGS->setFixedWidth(c.ModeWidth - 60);
  SliderGS->setEnabled(c.ModeEnabled);
  LabelGS->setEnabled(c.ModeEnabled);
  ToolBar->setVisible(c.ToolBarVisible);
  ToolBar->setEnabled(c.ToolBarEnabled);
  for (int i = 0; i < 43; ++i) ToolButtons[size_t(i)]->setChecked(i == c.Mode);
  BtnLoadGrad->setEnabled(c.BtnLoadGradEnabled);
  PanelTex->setVisible(c.PanelTexVisible);
  for (size_t k = 0; k < 4; ++k) {
    MapCl[k]->setVisible(!c.PanelTexVisible);
    LabelMapCl[k]->setVisible(!c.PanelTexVisible);
    PCl[k]->setVisible(!c.PanelTexVisible);
    LabelPCl[k]->setVisible(!c.PanelTexVisible);
  }
  Swap->setVisible(!c.PanelTexVisible);
  ResetColorsMap->setVisible(!c.PanelTexVisible);
  ResetColors->setVisible(!c.PanelTexVisible);
  SliderStripes->SetMaxValue(c.StripesMax);
  SetSliderValue(SliderSmooth, c.Smooth);
  SetSliderValue(SliderStripes, c.Stripes);
  SetSliderValue(SliderTwist, c.Twist);
  SetSliderValue(SliderTransparence, c.Transparence);
  for (TSlider* s : {SliderSmooth, SliderStripes, SliderTwist}) s->setEnabled(c.GradientSlidersEnabled);

  QStringList lines;
  for (const std::string& f : c.FileList) lines << Q(f);
  FileListBox->setPlainText(lines.join('\n'));
  NumberEdit->ShowValue(c.Number);
  AngleEdit->ShowValue(c.Angle);
  AngleEdit->setEnabled(c.AngleEnabled);
  SizeEdit->ShowValue(c.SizeValue);
  SizeEdit->setEnabled(c.SizeEnabled);
  if (auto* b = Rotation->button(c.Rotation)) b->setChecked(true);
  if (auto* b = Size->button(c.Size)) b->setChecked(true);
  if (auto* b = DrawMode->button(c.DrawMode)) b->setChecked(true);
  DrawModeCB->setChecked(c.Framed);

  // A page not shown cannot be reached either: its tab is disabled as well,
  // so that no key (the arrows on the tabs, Ctrl+Tab) brings it up.
  const bool shown[] = {c.GeneralTabVisible, c.AdjustmentTabVisible, c.ClipartTabVisible};
  for (int i = 0; i < 3; ++i) {
    PageControl->setTabVisible(i, shown[i]);
    PageControl->setTabEnabled(i, shown[i]);
  }
  PageControl->setCurrentIndex(c.ActivePage == TParamPage::General ? 0 : c.ActivePage == TParamPage::Adjustment ? 1 : 2);
  AutoPreview->setChecked(c.AutoPreview);
  Variation->setEnabled(c.PickControlsEnabled);
  btnAdd->setEnabled(c.PickControlsEnabled && c.BtnAddEnabled);
  PageControl->setEnabled(c.PickControlsEnabled);
  setWindowTitle(Q(FModel.WindowCaption()));
  // F1 anywhere in the dialog answers with the topic of the code shown.
  SetHelpContext(this, c.HelpContext);
  UpdateCaptions();
  GradientEditor->update();
  // The pages scroll only vertically: each is as wide as its widest row of
  // the layout now shown.
  for (QScrollArea* box : {PanelBox, PanelAdjustment}) {
    QWidget* panel = box->widget();
    panel->layout()->activate();
    box->setMinimumWidth(panel->minimumSizeHint().width() + box->verticalScrollBar()->sizeHint().width() +
                         2 * box->frameWidth());
  }
  // The page comes back scrolled where it was left while scrolling was
  // possible; the bar's range follows the new rows only once the scroll
  // area has laid them out, so a place beyond it is taken again then.
  // A page that keeps no scrolled place (a gradient's) opens at its top.
  // The dialog grows to show all the rows of the Adjustment page and of a
  // General page that keeps no scrolled place; what the screen has no room
  // for (the placement keeps the dialog on it) the scroll bars still reach.
  ShowAllRows();
  const int scrolled = c.RangeBarEnabled ? int(c.RangePosition) : 0;
  PanelBox->verticalScrollBar()->setValue(scrolled);
  if (PanelBox->verticalScrollBar()->value() != scrolled) {
    QTimer::singleShot(0, this, [this, scrolled] {
      if (FModel.Controls.RangeBarEnabled && int(FModel.Controls.RangePosition) == scrolled)
        PanelBox->verticalScrollBar()->setValue(scrolled);
    });
  }
  ShowControlsOffByRecipe();
  FSyncing = false;
}

void TParametersForm::ShowAllRows() {
  const TParametersControls& c = FModel.Controls;
  if (QLayout* l = layout()) l->activate();
  int hidden = 0;
  if (c.AdjustmentTabVisible) hidden = std::max(hidden, RowsHidden(*PanelAdjustment));
  if (c.GeneralTabVisible && !c.RangeBarEnabled) hidden = std::max(hidden, RowsHidden(*PanelBox));
  if (hidden > 0) resize(width(), height() + hidden);
}

int TParametersForm::RowsHidden(const QScrollArea& box) const {
  // Every page has the size of the one shown (the others are laid out only
  // when they come forward).
  const QMargins m = box.parentWidget()->layout()->contentsMargins();
  const int need = box.widget()->sizeHint().height() + 2 * box.frameWidth() + m.top() + m.bottom();
  return need - PageControl->currentWidget()->height();
}

void TParametersForm::ShowControlsOffByRecipe() {
  // A slider goes grey with its caption, which is one of its children.
  for (const std::string& name : ParametersForm().ControlsOffByRecipe)
    if (auto* w = findChild<QWidget*>(Q(name))) w->setEnabled(false);
}

void TParametersForm::UpdateCaptions() {
  for (int i = 0; i < 22; ++i) Labels[size_t(i)]->setText(Q(FModel.LabelCaption(i + 1)));
  LabelR1->setText(Q(FModel.ReliefCaption(1)));
  LabelR2->setText(Q(FModel.ReliefCaption(2)));
  LabelR3->setText(Q(FModel.ReliefCaption(3)));
  LabelGS->setText(Q(FModel.ModeCaption()));
}

void TParametersForm::SetGsLoadPicture(const TBitmap32& picture) {
  ToolButtons[42]->setIcon(ModeIcon(ModePictures(ModeSized(picture))));
}

void TParametersForm::UpdatePreview() {
  ShowControlsOffByRecipe();  // the preview's recipe may have greyed some out
  const TBitmap32& b = FModel.Preview;
  if (b.Empty()) return;
  QImage img(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.Width() * 4, QImage::Format_ARGB32);
  Image->setPixmap(QPixmap::fromImage(img.copy()));
}

void TParametersForm::SliderMoved(TKvoCustomSlider* slider) {
  if (FSyncing) return;
  ReadControls();
  if (slider == SliderR1)
    FModel.SliderR1Change();
  else if (slider == SliderTransparence)
    FModel.SliderTransparenceChange();
  else
    FModel.SliderValueChanged();
  UpdateCaptions();
  SliderR2->setEnabled(FModel.Controls.R2Enabled);
  SliderR3->setEnabled(FModel.Controls.R2Enabled);
  LabelR2->setEnabled(FModel.Controls.R2Enabled);
  LabelR3->setEnabled(FModel.Controls.R2Enabled);
  for (int i = 0; i < 43; ++i) ToolButtons[size_t(i)]->setChecked(i == FModel.Controls.Mode);
  GradientEditor->update();
}

void TParametersForm::SliderEnded() {
  if (FSyncing) return;
  ReadControls();
  FModel.SliderChanged();
}

// ---------------------------------------------------------------- window events

void TParametersForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The window system's own show event may come after the window was closed
  // again: the dialog is not on screen, and stays closed for the program
  // (its focus flag would hold the palette's buttons).
  if (!isVisible()) return;
  FPlaced = true;
  FClosing = false;
  qApp->installEventFilter(this);
  WireLightDirection();
  FModel.FormShow();
  UpdateControls();
  // Showing lets pending events run, and the idle pass closes the texture
  // windows when there is nothing for them to work on: a window closed
  // meanwhile stays closed for the program too.
  if (!isVisible()) return;
  FModel.FormActivate();
  if (!isVisible()) {
    FModel.FormClose();
    return;
  }
  UpdateControls();
  // A preset file that could not be read when the window was made: said
  // once, over the window, when it first shows.
  if (!FModel.PresetsMessage.empty()) {
    QTimer::singleShot(0, this, [this] {
      const QString text = QString::fromStdString(FModel.PresetsMessage);
      FModel.PresetsMessage.clear();
      if (!text.isEmpty()) ShowError(this, text);
    });
  }
}

void TParametersForm::closeEvent(QCloseEvent* e) {
  if (!FClosing) {
    FClosing = true;
    qApp->removeEventFilter(this);
    FModel.FormClose();
    // The light-direction window goes with the dialog.
    LightDirection().close();
    FormPlacement1->Store(this);
  }
  QDialog::closeEvent(e);
}

void TParametersForm::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // The title and the captions with their values, in the new language.
  if (e->type() == QEvent::LanguageChange) {
    setWindowTitle(Q(FModel.WindowCaption()));
    UpdateCaptions();
  }
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FModel.FormActivate();
}

void TParametersForm::keyPressEvent(QKeyEvent* e) {
  FHost->SetFilterAbort(true);
  if (e->key() == Qt::Key_Escape) {
    FModel.EscapeKey();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    btnOk->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace qtx
