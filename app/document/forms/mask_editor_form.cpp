/*
 * Connects a modal dialog's widgets to a mask model: most handlers change the model and then call
 * ShowModel, which writes the picture, mask, colour and check marks back to the widgets. Pick mode
 * decides what the mouse does on the left view, either taking a colour on release or dragging both
 * views together. The range slider is usable only once picking or a chosen colour has made it
 * matter, and bringing in a mask from a file or the clipboard switches both off again.
 * EditLayerMask drives a whole session: it prepares the form, runs it and writes to the layer only
 * after OK, so until then edits stay in the model.
 */
#include "document/forms/mask_editor_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/forms/picture_dialogs.h"
#include "codecs/bmp_codec.h"
#include "document/forms/bitmap_view.h"
#include "document/forms/color_button.h"
#include "document/forms/form_storage.h"
#include "document/forms/slider_control.h"
#include "document/forms/tool_cursors.h"
#include "document/picture_helpers.h"
#include "gr32/qimage_view.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "tools/forms/slider_caption.h"
#include "tools/forms/tool_windows.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"

namespace qtx {

namespace {

// Side of both square views in pixels; Prepare also derives the fitting scale from it.
constexpr int kMaskViewSide = 221;
// Zooming in multiplies by this and zooming out divides by it, so one click each way returns to
// the starting scale.
constexpr double kMaskZoomStep = 1.08;

// The colour button opens its dialog on a double click.
class TMaskColorButton : public TColoredButton97 {
 public:
  using TColoredButton97::TColoredButton97;
  std::function<void()> OnDoubleClick;

 protected:
  // Replaces the base class handling of a double click; with no callback set the event is still
  // accepted and nothing else happens.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (OnDoubleClick) OnDoubleClick();
    e->accept();
  }
};

// Drawn in the palette's button text colour so that it stays readable on light and dark themes.
// The colour is read once, when the constructor asks for the icon.
QIcon PickerGlyph() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 1.5));
  p.drawLine(QPointF(3, 13), QPointF(10, 6));
  p.setBrush(p.pen().color());
  p.drawEllipse(QPointF(11.5, 4.5), 2.5, 2.5);
  return QIcon(pm);
}

}  // namespace

TRGBALoaderForm::TRGBALoaderForm(QWidget* parent) : QDialog(parent) {
  setObjectName("RGBALoaderForm");
  setWindowTitle("Edit Layer Mask for Transparency");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetHelpContext(this, kHelpMaskEditor);

  // Both views share the same three mouse handlers; each lambda captures its own view so that the
  // handler can tell the picture from the mask.
  auto makeView = [this](const char* name) {
    auto* v = new TBitmapView(this);
    v->setObjectName(name);
    v->setFixedSize(kMaskViewSide, kMaskViewSide);
    v->SetBackColor(palette().color(QPalette::Window));
    v->OnMouseDown = [this, v](QMouseEvent* e) { ImgRGBMouseDown(v, e); };
    v->OnMouseMove = [this, v](QMouseEvent* e) { ImgRGBMouseMove(v, e); };
    v->OnMouseUp = [this, v](QMouseEvent* e) { ImgRGBMouseUp(v, e); };
    return v;
  };
  ImgRGB = makeView("ImgRGB");
  ImgAlpha = makeView("ImgAlpha");

  auto makeButton = [this](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
  };
  SpeedButton1 = makeButton("SpeedButton1", "+", "Zoom In");
  SpeedButton2 = makeButton("SpeedButton2", "-", "Zoom Out");
  SpeedButton3 = makeButton("SpeedButton3", "1:1", "Scales 1:1");
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { ZoomClick(1); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { ZoomClick(2); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { ZoomClick(3); });

  // Both radio buttons are direct children of the dialog, so Qt makes them exclusive without a
  // button group.
  RadioBtnColor = new QRadioButton("&Color", this);
  RadioBtnColor->setObjectName("RadioBtnColor");
  RadioBtnColor->setToolTip("Select by Color");
  RadioBtnColor->setChecked(true);
  RadioBtnHue = new QRadioButton("&Hue", this);
  RadioBtnHue->setObjectName("RadioBtnHue");
  RadioBtnHue->setToolTip("Select by Hue");
  connect(RadioBtnColor, &QRadioButton::clicked, this, [this] { RadioBtnColorClick(); });
  connect(RadioBtnHue, &QRadioButton::clicked, this, [this] { RadioBtnHueClick(); });

  auto* cl = new TMaskColorButton(this);
  cl->setObjectName("Cl");
  cl->OnDoubleClick = [this] { ClDblClick(); };
  Cl = cl;

  btnColor = makeButton("btnColor", "Set Transparency", "Set Transparency");
  btnColor->setIcon(PickerGlyph());
  btnColor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnColor->setCheckable(true);
  // The clicked and triggered signals used here are not emitted by setChecked, so ShowModel can
  // set the check marks without running the handlers again.
  connect(btnColor, &QToolButton::clicked, this, [this] { btnColorClick(); });

  SliderRange = MakeToolSlider(this, "SliderRange", 0, 100, 5, 5);
  // The range means nothing until there is a colour to compare with; btnColorClick and ClDblClick
  // enable the slider.
  SliderRange->setEnabled(false);
  LabelRange = new TSliderCaption("&Range : %", SliderRange, this);
  // OnChange refreshes only the caption; the mask is recomputed on OnChanged.
  connect(SliderRange, &TKvoCustomSlider::OnChange, this, [this] { SliderRangeChange(); });
  connect(SliderRange, &TKvoCustomSlider::OnChanged, this, [this] { SliderChanged(); });

  PopupMenu = new QMenu(this);
  mnLoad = PopupMenu->addAction("&Load...");
  mnSave = PopupMenu->addAction("&Save...");
  mnClear = PopupMenu->addAction("Cle&ar");
  mnInvert = PopupMenu->addAction("&Invert");
  PopupMenu->addSeparator();
  mnSmooth = PopupMenu->addAction("Smooth &Edge");
  mnSmoothMore = PopupMenu->addAction("Smooth E&dge More ");
  mnSmooth->setCheckable(true);
  mnSmoothMore->setCheckable(true);
  PopupMenu->addSeparator();
  mnCopy = PopupMenu->addAction("&Copy");
  mnPaste = PopupMenu->addAction("&Paste");
  mnMerge = PopupMenu->addAction("&Merge");
  // The clipboard can change at any moment, so Paste and Merge are enabled or disabled each time
  // the menu is about to open.
  connect(PopupMenu, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
  connect(mnLoad, &QAction::triggered, this, [this] { mnLoadClick(); });
  connect(mnSave, &QAction::triggered, this, [this] { mnSaveClick(); });
  connect(mnClear, &QAction::triggered, this, [this] { mnClearClick(); });
  connect(mnInvert, &QAction::triggered, this, [this] { mnInvertClick(); });
  connect(mnSmooth, &QAction::triggered, this, [this] { mnSmoothClick(); });
  connect(mnSmoothMore, &QAction::triggered, this, [this] { mnSmoothMoreClick(); });
  connect(mnCopy, &QAction::triggered, this, [this] { mnCopyClick(); });
  connect(mnPaste, &QAction::triggered, this, [this] { mnPasteClick(); });
  connect(mnMerge, &QAction::triggered, this, [this] { mnMergeClick(); });
  RxSpeedButton1 = makeButton("RxSpeedButton1", "Mask", "More Options");
  RxSpeedButton1->setMenu(PopupMenu);
  RxSpeedButton1->setPopupMode(QToolButton::InstantPopup);

  Button3 = new QPushButton("OK", this);
  Button3->setObjectName("Button3");
  Button3->setDefault(true);
  Button4 = new QPushButton("Cancel", this);
  Button4->setObjectName("Button4");
  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

  auto* views = new QGridLayout;
  views->addWidget(new QLabel("Image Unmasked", this), 0, 0);
  views->addWidget(new QLabel("Transparency Mask (Alpha channel)", this), 0, 1);
  views->addWidget(ImgRGB, 1, 0);
  views->addWidget(ImgAlpha, 1, 1);
  auto* zoom = new QHBoxLayout;
  zoom->addWidget(SpeedButton1);
  zoom->addWidget(SpeedButton2);
  zoom->addWidget(SpeedButton3);
  zoom->addStretch();
  zoom->addWidget(RxSpeedButton1);
  auto* pick = new QHBoxLayout;
  pick->addWidget(btnColor);
  pick->addWidget(Cl);
  pick->addWidget(RadioBtnColor);
  pick->addWidget(RadioBtnHue);
  pick->addStretch();
  auto* range = new QHBoxLayout;
  range->addWidget(LabelRange);
  range->addWidget(SliderRange, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button3);
  buttons->addWidget(Button4);
  auto* main = new QVBoxLayout(this);
  main->addLayout(views);
  main->addLayout(zoom);
  main->addLayout(pick);
  main->addLayout(range);
  main->addLayout(buttons);
  // Ties the dialog to its layout's preferred size, so the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Restored last, when the widgets and the layout exist.
  FStorage = std::make_unique<TFormStorage>("TRGBALoaderForm");
  FStorage->Restore(this);
}

// Runs before the QWidget base destructor deletes the child widgets, so the form is still complete
// when it is stored.
TRGBALoaderForm::~TRGBALoaderForm() { FStorage->Store(this); }

void TRGBALoaderForm::Prepare(const TBitmap32& layerBitmap) {
  Model.Prepare(layerBitmap);
  const int side = std::max(1, std::max(layerBitmap.Width(), layerBitmap.Height()));
  const double scale = double(kMaskViewSide) / side / 1.04;
  ImgRGB->SetScale(scale);
  ImgAlpha->SetScale(scale);
  ShowModel();
}

void TRGBALoaderForm::ShowModel() {
  ImgRGB->SetBitmap(Model.Image);
  ImgAlpha->SetBitmap(Model.Mask);
  btnColor->setChecked(Model.PickMode);
  Cl->SetColor(WinColor(Model.PickedColor));
  // At most one of the two items is checked, since both compare the same value; any value other
  // than 1 or 2 clears both.
  mnSmooth->setChecked(Model.Smoothing == 1);
  mnSmoothMore->setChecked(Model.Smoothing == 2);
}

void TRGBALoaderForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored; only a showing by the program runs FormShow.
  if (!e->spontaneous()) FormShow();
}

void TRGBALoaderForm::FormShow() {
  // Picking, the colour and the last file stay from one showing to the next.
  btnColor->setChecked(Model.PickMode);
  LabelRange->UpdateCaption();
  ImgRGB->setCursor(Model.PickMode ? ScreenCursor(crToolColorPicker) : QCursor());
}

// Keeps the model's flag, the toggle and the left view's cursor in step. The slider is left to the
// callers, because ending pick mode does not always disable it.
void TRGBALoaderForm::SetPickMode(bool on) {
  Model.PickMode = on;
  btnColor->setChecked(on);
  ImgRGB->setCursor(on ? ScreenCursor(crToolColorPicker) : QCursor());
}

// Both views take the same step, so picture and mask stay at equal scales. From 1.0, zooming in
// gives 1.08 and zooming out about 0.926; any value other than 1 or 2 resets to 1.0.
void TRGBALoaderForm::ZoomClick(int which) {
  for (TBitmapView* v : {ImgRGB, ImgAlpha})
    v->SetScale(which == 1 ? v->Scale() * kMaskZoomStep : which == 2 ? v->Scale() / kMaskZoomStep : 1.0);
}

// The new state comes from the model, not from the button, which Qt has already toggled by the
// time clicked arrives. Switching picking off leaves the slider enabled, so the range of the
// colour already picked can still be adjusted.
void TRGBALoaderForm::btnColorClick() {
  const bool on = !Model.PickMode;
  SetPickMode(on);
  if (on) SliderRange->setEnabled(true);
}

// A second way to choose the colour, which works without pick mode. A cancelled dialog returns no
// colour and changes nothing.
void TRGBALoaderForm::ClDblClick() {
  const auto c = ExecColorDialog(this, QColorOfWin(Cl->Color()));
  if (!c) return;
  Cl->SetColor(WinColorOf(*c));
  SliderRange->setEnabled(true);
  Model.PickColor(Color32FromWin(WinColorOf(*c)));
  ShowModel();
}

// One handler serves both buttons, since it reads the state of the Hue button rather than which
// one was clicked.
void TRGBALoaderForm::RadioBtnColorClick() { RadioBtnHueClick(); }

void TRGBALoaderForm::RadioBtnHueClick() {
  // Must be set before SetTransparency, which takes no arguments and works from the model's own
  // settings.
  Model.HueRule = RadioBtnHue->isChecked();
  Model.SetTransparency();
  ShowModel();
}

void TRGBALoaderForm::SliderRangeChange() { LabelRange->UpdateCaption(); }

void TRGBALoaderForm::SliderChanged() {
  // The model needs the new range before the mask is recomputed from it.
  Model.Range = SliderRange->Value();
  SliderRange->update();
  Model.SetTransparency();
  ShowModel();
}

void TRGBALoaderForm::ImgRGBMouseDown(TBitmapView* view, QMouseEvent* e) {
  // In pick mode a press on the picture starts no drag, as the colour is taken on release. The
  // mask view can still be dragged.
  if (view == ImgRGB && Model.PickMode) return;
  if (e->button() != Qt::LeftButton) return;
  FDragPoint = e->pos();
  FDragging = true;
  ImgRGB->setCursor(Qt::SizeAllCursor);
  ImgAlpha->setCursor(Qt::SizeAllCursor);
}

void TRGBALoaderForm::ImgRGBMouseMove(TBitmapView* view, QMouseEvent* e) {
  if (view == ImgRGB && Model.PickMode) {
    ImgRGB->setCursor(ScreenCursor(crToolColorPicker));
    return;
  }
  if (!FDragging) return;
  const QPoint d = e->pos() - FDragPoint;
  // Moving the anchor makes each event scroll by the last step only: a press at (50, 50) and moves
  // to (60, 55) and (63, 55) scroll by (10, 5) and then (3, 0).
  FDragPoint = e->pos();
  ImgRGB->ScrollBy(d.x(), d.y());
  ImgAlpha->ScrollBy(d.x(), d.y());
}

void TRGBALoaderForm::ImgRGBMouseUp(TBitmapView* view, QMouseEvent* e) {
  if (view == ImgRGB && Model.PickMode) {
    const auto c = ImgRGB->DisplayedColor(e->pos());
    // No colour under the pointer leaves the model as it was.
    if (!c) return;
    Model.PickColor(*c);
    ShowModel();
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  FDragging = false;
  // A drag begun on the mask view also changed this cursor, so the one that fits the pick mode is
  // put back.
  ImgRGB->setCursor(Model.PickMode ? ScreenCursor(crToolColorPicker) : QCursor());
  ImgAlpha->setCursor(QCursor());
}

void TRGBALoaderForm::PopupMenuPopup() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  const bool image = data && data->hasImage();
  mnPaste->setEnabled(image);
  mnMerge->setEnabled(image);
}

bool TRGBALoaderForm::LoadMaskImage(const QString& file) {
  TBitmap32 picture;
  // The file is read into a local bitmap first, so a failed load returns before the model, the
  // pick mode or the slider is touched.
  try {
    bool noSave = false;
    picture = LoadPictureByExtension(file.toStdString(), false, noSave);
  } catch (const std::exception& ex) {
    ShowError(this, QString::fromUtf8(ex.what()));
    return false;
  }
  SetPickMode(false);
  SliderRange->setEnabled(false);
  // Remembered because ToggleSmoothing may have this file read again.
  Model.LastMaskFile = file.toStdString();
  Model.LoadPicture(picture);
  ShowModel();
  return true;
}

void TRGBALoaderForm::mnLoadClick() {
  TOpenPictureDialog32 dialog(this);
  dialog.setWindowTitle(Q(TranslatedText("SDialogLoadMask", "Load Mask")));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.SetFilter(
      "Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.qtx)|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.qtx|"
      "All files (*.*)|*");
  if (!dialog.Execute()) return;
  const QString chosen = dialog.FileName();
  // Lets the window repaint where the file dialog was before the load begins.
  QApplication::processEvents();
  LoadMaskImage(chosen);
}

void TRGBALoaderForm::mnSaveClick() {
  TSavePictureDialog32 dialog(this);
  dialog.setWindowTitle(Q(TranslatedText("SDialogSaveMask", "Save Mask")));
  dialog.SetFilter("Bitmaps (*.bmp)|*.bmp");
  // Written as a bitmap, whatever the typed extension.
  dialog.FinalFileName = [](const std::filesystem::path& chosen, int) {
    // The last extension is replaced: "mask.png" becomes "mask.BMP" and "a.b.png" becomes
    // "a.b.BMP".
    const QFileInfo info(QString::fromStdString(chosen.string()));
    return std::filesystem::path(info.dir().filePath(info.completeBaseName() + ".BMP").toStdString());
  };
  if (!dialog.Execute()) return;
  const QString file = QString::fromStdString(dialog.FinalFile().string());
  try {
    SaveBitmap32ToBmp(file.toStdString(), Model.Mask);
  } catch (const std::exception& ex) {
    ShowError(this, QString::fromUtf8(ex.what()));
  }
}

// Changes the mask in place; the picture, the pick mode and the slider stay as they are.
void TRGBALoaderForm::mnClearClick() {
  ClearMask(Model.Mask);
  ShowModel();
}

void TRGBALoaderForm::mnInvertClick() {
  InvertMask(Model.Mask);
  ShowModel();
}

void TRGBALoaderForm::mnSmoothClick() { ToggleSmoothing(1); }

void TRGBALoaderForm::mnSmoothMoreClick() { ToggleSmoothing(2); }

// Hands the model a callback with which it can read the last mask file again. ShowModel afterwards
// sets both check marks from the model, overriding the toggle Qt made on the clicked item.
void TRGBALoaderForm::ToggleSmoothing(int item) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Model.ToggleSmoothing(item, [this](TBitmap32& picture) {
    // A standard exception from the loader becomes a false result, so it cannot skip the call
    // below that restores the cursor. No message is shown.
    try {
      bool noSave = false;
      picture = LoadPictureByExtension(Model.LastMaskFile, false, noSave);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  });
  QApplication::restoreOverrideCursor();
  ShowModel();
}

// The deep copy gives the clipboard its own pixels, so later edits of the mask do not reach it.
void TRGBALoaderForm::mnCopyClick() { QApplication::clipboard()->setImage(AsQImage(Model.Mask).copy()); }

void TRGBALoaderForm::mnPasteClick() {
  const QImage image = QApplication::clipboard()->image();
  // Checked again although the menu disables the item, since the clipboard may have changed since
  // the menu opened.
  if (image.isNull()) return;
  SetPickMode(false);
  SliderRange->setEnabled(false);
  Model.LoadPicture(BitmapFromQImage(image));
  ShowModel();
}

// Takes the same steps as pasting, but passes the image to Merge instead of LoadPicture.
void TRGBALoaderForm::mnMergeClick() {
  const QImage image = QApplication::clipboard()->image();
  if (image.isNull()) return;
  SetPickMode(false);
  SliderRange->setEnabled(false);
  Model.Merge(BitmapFromQImage(image));
  ShowModel();
}

// The layer pointer is taken before the modal run and used after it, so the layer must stay alive
// while the dialog is open.
bool EditLayerMask(TRGBALoaderForm& form, TDocument& doc) {
  TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
  if (!layer) return false;
  form.Prepare(layer->Bitmap);
  if (ExecModal(form) != QDialog::Accepted || form.Model.Image.Empty()) return false;
  // Opened only after OK, so cancelling leaves no undo point, and before the layer is written. The
  // scope lasts until ApplyLayerMask has returned.
  ModifyScope undoPoint(doc.UndoRedo());
  return ApplyLayerMask(*layer, form.Model.Image, form.Model.Mask);
}

// The QPointer becomes null if the form is destroyed, so no dangling pointer is kept. While the
// form lives, its model carries settings such as the range from one use to the next.
TRGBALoaderForm& RGBALoaderForm() {
  static QPointer<TRGBALoaderForm> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
