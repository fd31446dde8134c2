/*
 * Lets the user set JPEG and GIF options and compare the result with the original. The document is
 * flattened into FComposite, saved with the current options to a temporary file, loaded back and
 * shown beside the flattened picture. Option handlers update the form's state and then ask for a
 * new preview, which does nothing while the panel is hidden. FCodeSet is a counter raised while
 * code moves controls, so that guarded change signals are not taken for user input. A snapshot
 * taken when the form comes up is put back on a close that was not accepted.
 */
#include "document/forms/image_options_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <system_error>

#include "document/forms/picture_dialogs.h"
#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "document/document.h"
#include "document/forms/form_storage.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/slider_control.h"
#include "document/forms/tool_cursors.h"
#include "document/picture_helpers.h"
#include "gr32/qimage_view.h"
#include "numerics/numerics.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/forms/help_context.h"
#include "services/forms/language_controller.h"
#include "services/forms/modal_dialogs.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/spin_edit.h"

namespace qtx {

namespace {

// Side of each square view in pixels; InitPreview also derives its starting zoom from it.
constexpr int kViewSize = 221;

void PaintColourButton(QPushButton* b, const QColor& c) {
  b->setStyleSheet(QString("background-color: %1;").arg(c.name()));
}

QImage Checkerboard(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    // Shifting by 3 gives squares of 8 pixels, grey where both parities agree: (0, 0) is grey, (8,
    // 0) is white and (8, 8) is grey again.
    for (int x = 0; x < w; ++x) row[x] = ((x >> 3) & 1) == ((y >> 3) & 1) ? qRgb(0xB0, 0xB0, 0xB0) : qRgb(255, 255, 255);
  }
  return img;
}

}  // namespace

// --- TOptionsPreview ---

TOptionsPreview::TOptionsPreview(TImageOptionsForm* form, QWidget* parent) : QWidget(parent), FForm(form) {
  setFixedSize(kViewSize, kViewSize);
  setMouseTracking(true);
}

// Draws what the view shows into an image of its own, so that painting and colour picking use the
// same pixels.
QImage TOptionsPreview::Render() const {
  QImage img = Checkerboard(width(), height());
  if (Bitmap.Empty()) return img;
  QPainter p(&img);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QImage src = AsQImage(Bitmap);
  // Offset counts view pixels, not picture pixels. A 100 x 50 bitmap at Zoom 2 with Offset (10, 0)
  // is drawn at (-10, 0), 200 x 100 in size.
  const QRectF target(-Offset.x(), -Offset.y(), Bitmap.Width() * Zoom, Bitmap.Height() * Zoom);
  // Blended by the picture's alpha over the checkerboard.
  p.drawImage(target, src);
  return img;
}

// Reads the colour from the rendered view, so zoom and offset need not be undone. Beside the
// picture, or where it is transparent, the result is the checkerboard's colour. A position outside
// the view gives none, which can happen because Qt keeps sending the mouse to the pressed widget
// after the pointer has left it.
std::optional<QColor> TOptionsPreview::DisplayedColorAt(const QPoint& pos) const {
  if (!rect().contains(pos)) return std::nullopt;
  const QImage img = Render();
  return QColor(img.pixel(pos));
}

void TOptionsPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Render());
}

void TOptionsPreview::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // While picking, a click on the original is kept for the release, which takes the colour; the
  // optimized view can still be dragged.
  if (FForm->Picking() && this == FForm->ImgRGB) return;
  // The drag state lives in the form because a drag that starts in either view moves both.
  FForm->FDragging = true;
  FForm->FLastPos = e->pos();
  FForm->ImgRGB->setCursor(Qt::SizeAllCursor);
  FForm->ImgSav->setCursor(Qt::SizeAllCursor);
}

// Moves both views by the same step, so that they keep showing matching parts. A pointer going
// from x 50 to 60 lowers Offset.x by 10, which draws the picture 10 pixels further right, under
// the pointer. Storing the last position each time makes every step relative to the previous
// event.
void TOptionsPreview::mouseMoveEvent(QMouseEvent* e) {
  if (!FForm->FDragging) return;
  const QPoint d = e->pos() - FForm->FLastPos;
  FForm->FLastPos = e->pos();
  for (TOptionsPreview* v : {FForm->ImgRGB, FForm->ImgSav}) {
    v->Offset -= QPointF(d);
    v->update();
  }
}

void TOptionsPreview::mouseReleaseEvent(QMouseEvent* e) {
  if (FForm->Picking() && this == FForm->ImgRGB) {
    FForm->PickAt(e->pos());
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  FForm->FDragging = false;
  // A drag in the optimized view can end while picking is on, so the original gets the picker
  // cursor back in that case.
  FForm->ImgRGB->setCursor(FForm->Picking() ? ScreenCursor(crToolColorPicker) : QCursor(Qt::ArrowCursor));
  FForm->ImgSav->unsetCursor();
}

// --- TImageOptionsForm ---

TImageOptionsForm::TImageOptionsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ImageOptionsForm");
  setWindowTitle("Optimize Image File");
  SetHelpContext(this, kHelpImageOptions);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  top->addWidget(PageControl, 1);

  PageControl->addTab(BuildJpegPage(), "JPEG");
  PageControl->addTab(BuildGifPage(), "GIF");
  PageControl->addTab(BuildPngPage(), "PNG");
  top->addLayout(BuildButtons());

  // Preview panel, hidden until asked for.
  layout->addWidget(BuildPreviewPanel());
  PanelPreview->hide();

  Timer1 = new QTimer(this);
  Timer1->setInterval(50);

  // Creation state.
  GifColorReduction = TGifColorReduction(std::max(ComboBoxGIF1->currentIndex(), 0));
  GifDitherMode = ComboBoxGIF2->currentIndex() < 0 ? TGifDitherMode::Diffusion
                                                   : TGifDitherMode(ComboBoxGIF2->currentIndex());
  // Stays -1 until SetTransparency stores a colour.
  GifTransparentColor = -1;
  // A number from 0 to 999 that goes into the temporary file names, so that two forms open at once
  // seldom share them. It is fixed for the form's life, which lets FormClose find the files again.
  FPreviewNumber = int(QRandomGenerator::global()->bounded(1000));
  btnColor->hide();
  SetClColor(FClColor);

  ConnectHandlers();
  AddStoredValues();
  FStorage->Restore(this);
}

QWidget* TImageOptionsForm::BuildJpegPage() {
  TabSheetJPEG = new QWidget;
  TabSheetJPEG->setObjectName("TabSheetJPEG");
  auto* jg = new QGridLayout(TabSheetJPEG);
  auto* quality = new QLabel("&Quality", TabSheetJPEG);
  SliderJPEG = new TSlider(TabSheetJPEG);
  SliderJPEG->setObjectName("SliderJPEG");
  SliderJPEG->SetMinValue(0);
  SliderJPEG->SetMaxValue(100);
  SliderJPEG->SetIncrement(5);
  SliderJPEG->SetValue(90);
  quality->setBuddy(SliderJPEG);
  EditJPEG = new TSpinEdit(TabSheetJPEG);
  EditJPEG->setObjectName("EditJPEG");
  EditJPEG->setRange(0, 100);
  EditJPEG->setValue(90);
  ComboBoxJPEG = new QComboBox(TabSheetJPEG);
  ComboBoxJPEG->setObjectName("ComboBoxJPEG");
  ComboBoxJPEG->addItems({"Low", "Medium", "High", "Maximum"});
  // Entry 3 is the band for 80 and above, so it agrees with the starting quality of 90. The
  // handlers that keep the three controls in step are not connected yet.
  ComboBoxJPEG->setCurrentIndex(3);
  CheckBox1 = new QCheckBox("Progressive Encoding", TabSheetJPEG);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox2 = new QCheckBox("Grayscale", TabSheetJPEG);
  CheckBox2->setObjectName("CheckBox2");
  auto* scale = new QHBoxLayout;
  scale->addWidget(new QLabel("   0", TabSheetJPEG));
  scale->addStretch();
  scale->addWidget(new QLabel("50", TabSheetJPEG));
  scale->addStretch();
  scale->addWidget(new QLabel("100 ", TabSheetJPEG));
  jg->addWidget(quality, 0, 0);
  jg->addWidget(EditJPEG, 0, 1);
  jg->addWidget(ComboBoxJPEG, 0, 2);
  jg->addWidget(SliderJPEG, 1, 0, 1, 3);
  // Tab goes along the quality row (the number, the preset), then to the
  // slider under it.
  QWidget::setTabOrder(EditJPEG, ComboBoxJPEG);
  QWidget::setTabOrder(ComboBoxJPEG, SliderJPEG);
  jg->addLayout(scale, 2, 0, 1, 3);
  jg->addWidget(CheckBox1, 3, 0, 1, 3);
  jg->addWidget(CheckBox2, 4, 0, 1, 3);
  return TabSheetJPEG;
}

QWidget* TImageOptionsForm::BuildGifPage() {
  TabSheetGIF = new QWidget;
  TabSheetGIF->setObjectName("TabSheetGIF");
  auto* gg = new QGridLayout(TabSheetGIF);
  ComboBoxGIF1 = new QComboBox(TabSheetGIF);
  ComboBoxGIF1->setObjectName("ComboBoxGIF1");
  ComboBoxGIF1->addItems({"Optimized", "Web", "Halftone"});
  ComboBoxGIF2 = new QComboBox(TabSheetGIF);
  ComboBoxGIF2->setObjectName("ComboBoxGIF2");
  ComboBoxGIF2->addItems({"No Dither", "Diffusion", "Distort"});
  ComboBoxGIF2->setCurrentIndex(1);
  gg->addWidget(new QLabel("Palette", TabSheetGIF), 0, 0);
  gg->addWidget(ComboBoxGIF1, 0, 1);
  gg->addWidget(new QLabel("Dither Mode", TabSheetGIF), 1, 0);
  gg->addWidget(ComboBoxGIF2, 1, 1);
  auto* group = new QGroupBox(" Make Transparent ", TabSheetGIF);
  auto* tg = new QGridLayout(group);
  CheckTransparency = new QCheckBox("Transparency", group);
  CheckTransparency->setObjectName("CheckTransparency");
  Cl = new QPushButton(group);
  Cl->setObjectName("Cl");
  Cl->setFixedSize(40, 22);
  Cl2 = new QPushButton(group);
  Cl2->setObjectName("Cl2");
  Cl2->hide();
  EditMatte = new QLineEdit(group);
  EditMatte->setObjectName("EditMatte");
  // Only displays the colour; UpdateMatteText writes it from FClColor.
  EditMatte->setReadOnly(true);
  btnColor = new QPushButton("Set Transparency", group);
  btnColor->setObjectName("btnColor");
  btnColor->setCheckable(true);
  btnColor2 = new QPushButton("Set Transparency", group);
  btnColor2->setObjectName("btnColor2");
  tg->addWidget(CheckTransparency, 0, 0);
  tg->addWidget(Cl, 0, 1);
  tg->addWidget(new QLabel("Matte Color", group), 1, 0);
  tg->addWidget(EditMatte, 1, 1);
  // Both buttons share one grid cell and take turns: btnColor2 starts the picking, and btnColor,
  // shown pressed meanwhile, ends it.
  tg->addWidget(btnColor, 2, 0, 1, 2);
  tg->addWidget(btnColor2, 2, 0, 1, 2);
  gg->addWidget(group, 2, 0, 1, 2);
  return TabSheetGIF;
}

QWidget* TImageOptionsForm::BuildPngPage() {
  TabSheetPNG = new QWidget;
  TabSheetPNG->setObjectName("TabSheetPNG");
  auto* pl = new QVBoxLayout(TabSheetPNG);
  pl->addWidget(new QLabel("No option.", TabSheetPNG));
  return TabSheetPNG;
}

// OK, Cancel and the button that shows the preview.
QVBoxLayout* TImageOptionsForm::BuildButtons() {
  auto* buttons = new QVBoxLayout;
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnShowPreview = new QPushButton("\u25BC", this);
  btnShowPreview->setObjectName("btnShowPreview");
  btnShowPreview->setToolTip("Show Preview");
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  buttons->addWidget(btnShowPreview);
  return buttons;
}

// Creates the two views and their size labels. The views get the form itself as well as their
// parent widget, because they share its drag and picking state.
QWidget* TImageOptionsForm::BuildPreviewPanel() {
  PanelPreview = new QWidget(this);
  PanelPreview->setObjectName("PanelPreview");
  auto* pv = new QGridLayout(PanelPreview);
  ImgRGB = new TOptionsPreview(this, PanelPreview);
  ImgRGB->setObjectName("ImgRGB");
  ImgSav = new TOptionsPreview(this, PanelPreview);
  ImgSav->setObjectName("ImgSav");
  LabelRGB = new QLabel(PanelPreview);
  LabelRGB->setObjectName("LabelRGB");
  LabelSav = new QLabel(PanelPreview);
  LabelSav->setObjectName("LabelSav");
  LabelSav->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The sizes are written in the language in use as they are measured.
  KeepCaptionUntranslated(LabelRGB);
  KeepCaptionUntranslated(LabelSav);
  auto* original = new QLabel("Original", PanelPreview);
  original->setObjectName("LabelOriginal");
  auto* optimized = new QLabel("Optimized", PanelPreview);
  optimized->setObjectName("LabelOptimized");
  pv->addWidget(original, 0, 0);
  pv->addWidget(optimized, 0, 1);
  pv->addWidget(ImgRGB, 1, 0);
  pv->addWidget(ImgSav, 1, 1);
  pv->addWidget(LabelRGB, 2, 0);
  pv->addWidget(LabelSav, 2, 1);
  auto* zoom = new QHBoxLayout;
  btnZoomIn = new QPushButton("+", PanelPreview);
  btnZoomIn->setToolTip("Zoom In");
  btnZoom11 = new QPushButton("1:1", PanelPreview);
  btnZoom11->setToolTip("Scales 1:1");
  btnZoomOut = new QPushButton("-", PanelPreview);
  btnZoomOut->setToolTip("Zoom Out");
  btnHidePreview = new QPushButton("\u25B2", PanelPreview);
  btnHidePreview->setObjectName("btnHidePreview");
  btnHidePreview->setToolTip("Hide Preview");
  zoom->addWidget(btnZoomIn);
  zoom->addWidget(btnZoom11);
  zoom->addWidget(btnZoomOut);
  zoom->addStretch();
  zoom->addWidget(btnHidePreview);
  pv->addLayout(zoom, 3, 0, 1, 2);
  return PanelPreview;
}

// Signals that setValue or setCurrentWidget also raise are guarded by FCodeSet. The check boxes
// and lists use clicked and activated instead, which Qt does not emit for setChecked or
// setCurrentIndex, so restoring values through those starts no preview.
void TImageOptionsForm::ConnectHandlers() {
  connect(SliderJPEG, &TSlider::OnChange, this, [this] {
    if (!FCodeSet) SliderJPEGChange();
  });
  connect(SliderJPEG, &TSlider::OnChanged, SliderJPEG, [this] { SliderJPEG->update(); });
  connect(ComboBoxJPEG, &QComboBox::activated, this, [this] { ComboBoxJPEGChange(); });
  connect(EditJPEG, &QSpinBox::valueChanged, this, [this] {
    if (!FCodeSet) EditJPEGChange();
  });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  connect(ComboBoxGIF1, &QComboBox::activated, this, [this] { ComboBoxGIF1Change(); });
  connect(ComboBoxGIF2, &QComboBox::activated, this, [this] { ComboBoxGIF2Change(); });
  connect(CheckTransparency, &QCheckBox::clicked, this, [this] { CheckTransparencyClick(); });
  connect(Cl, &QPushButton::clicked, this, &TImageOptionsForm::ClClick);
  connect(btnColor2, &QPushButton::clicked, this, &TImageOptionsForm::btnColor2Click);
  connect(btnColor, &QPushButton::clicked, this, &TImageOptionsForm::btnColorClick);
  connect(PageControl, &QTabWidget::currentChanged, this, [this] {
    if (!FCodeSet) PageControlChange();
  });
  connect(btnShowPreview, &QPushButton::clicked, this, &TImageOptionsForm::btnShowPreviewClick);
  connect(btnHidePreview, &QPushButton::clicked, this, &TImageOptionsForm::btnHidePreviewClick);
  connect(btnZoomIn, &QPushButton::clicked, this, &TImageOptionsForm::btnZoomInClick);
  connect(btnZoomOut, &QPushButton::clicked, this, &TImageOptionsForm::btnZoomOutClick);
  connect(btnZoom11, &QPushButton::clicked, this, &TImageOptionsForm::btnZoom11Click);
  connect(Timer1, &QTimer::timeout, this, &TImageOptionsForm::Timer1Timer);
  connect(btnOK, &QPushButton::clicked, this, &TImageOptionsForm::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TImageOptionsForm::btnCancelClick);
}

// The values kept in the settings file between runs.
void TImageOptionsForm::AddStoredValues() {
  FStorage = std::make_unique<TFormStorage>("TImageOptionsForm");
  FStorage->AddBool("CheckBox1.Checked", [this] { return CheckBox1->isChecked(); },
                    [this](bool v) { CheckBox1->setChecked(v); });
  FStorage->AddBool("CheckBox2.Checked", [this] { return CheckBox2->isChecked(); },
                    [this](bool v) { CheckBox2->setChecked(v); });
  // The spin box limits the value to 0 to 100 and the slider takes the limited one, so a stored
  // 150 gives 100 in both. The guard keeps the restore from starting the preview countdown, and
  // the call at the end brings the preset list into line.
  FStorage->AddInteger("EditJPEG.Value", [this] { return EditJPEG->value(); },
                       [this](int v) {
                         ++FCodeSet;
                         EditJPEG->setValue(v);
                         SliderJPEG->SetValue(EditJPEG->value());
                         --FCodeSet;
                         SliderJPEGChange();
                       });
  FStorage->AddColor("Cl.Color", [this] { return FClColor; }, [this](QColor c) { SetClColor(c); });
  FStorage->AddColor("Cl2.Color", [this] { return FCl2Color; }, [this](QColor c) { FCl2Color = c; });
  FStorage->AddBool("CheckTransparency.Checked", [this] { return CheckTransparency->isChecked(); },
                    [this](bool v) { CheckTransparency->setChecked(v); });
  // The page is stored by its object name, not its index. A name that fits none of the three pages
  // leaves the current page in front.
  FStorage->AddString("PageControl.ActivePage",
                      [this] { return PageControl->currentWidget() ? PageControl->currentWidget()->objectName() : QString(); },
                      [this](QString name) {
                        for (QWidget* page : {TabSheetJPEG, TabSheetGIF, TabSheetPNG}) {
                          if (page->objectName() != name) continue;
                          // Without the guard the page change would run PageControlChange, which
                          // processes events and asks for a preview, while the form is still being
                          // constructed.
                          ++FCodeSet;
                          PageControl->setCurrentWidget(page);
                          --FCodeSet;
                        }
                      });
  FStorage->AddString("SavePictureDialog.InitialDir", [this] { return SavePictureDialogInitialDir; },
                      [this](QString dir) { SavePictureDialogInitialDir = dir; });
}

// The child controls still exist here, since QWidget's destructor deletes them later, so the
// stored values can be read from them. FormClose then clears up for a form that is destroyed
// without having gone through done().
TImageOptionsForm::~TImageOptionsForm() {
  FStorage->Store(this);
  FormClose();
}

// Gathers the current options for the encoder. The transparent colour is passed along even when
// the check box is off; GifTransparent carries the check box separately.
TExportOptions TImageOptionsForm::ExportOptions() const {
  TExportOptions o;
  o.JpegQuality = SliderJPEG->Value();
  o.JpegProgressive = CheckBox1->isChecked();
  o.JpegGrayscale = CheckBox2->isChecked();
  o.GifColorReduction = GifColorReduction;
  o.GifDitherMode = GifDitherMode;
  o.GifTransparent = CheckTransparency->isChecked();
  o.GifTransparentColor = GifTransparentColor;
  return o;
}

// Keeps red, green and blue only, so the stored colour is opaque whatever alpha the given one had.
void TImageOptionsForm::SetClColor(const QColor& c) {
  FClColor = QColor(c.red(), c.green(), c.blue());
  PaintColourButton(Cl, FClColor);
}

// Leaves only the page for one file type. The extension includes its dot and may be in either
// case: ".jpeg" shows the JPEG page alone. Types other than GIF and JPEG, PNG among them, leave
// every tab hidden.
void TImageOptionsForm::ShowPagesFor(const QString& ext) {
  const QString e = ext.toUpper();
  // Hiding the current tab makes the tab widget choose another and signal it; the guard keeps that
  // from starting a preview.
  ++FCodeSet;
  for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabVisible(i, false);
  if (e == ".GIF") PageControl->setTabVisible(PageControl->indexOf(TabSheetGIF), true);
  if (e == ".JPG" || e == ".JPEG") PageControl->setTabVisible(PageControl->indexOf(TabSheetJPEG), true);
  if (e == ".GIF") PageControl->setCurrentWidget(TabSheetGIF);
  if (e == ".JPG" || e == ".JPEG") PageControl->setCurrentWidget(TabSheetJPEG);
  --FCodeSet;
  PageControl->update();
}

// Shows all three tabs and brings the one for the given extension to the front; with another
// extension the front page is not chosen here.
void TImageOptionsForm::ShowEveryPage(const QString& frontExt) {
  const QString e = frontExt.toUpper();
  ++FCodeSet;
  for (QWidget* page : {TabSheetJPEG, TabSheetGIF, TabSheetPNG})
    PageControl->setTabVisible(PageControl->indexOf(page), true);
  if (e == ".JPG" || e == ".JPEG") PageControl->setCurrentWidget(TabSheetJPEG);
  if (e == ".GIF") PageControl->setCurrentWidget(TabSheetGIF);
  if (e == ".PNG") PageControl->setCurrentWidget(TabSheetPNG);
  --FCodeSet;
  PageControl->update();
}

// Builds the name of the preview file: number 42 with ".gif" gives "~Tmp42.gif" in the work
// folder, or in the system's temporary folder when the work folder cannot be had.
std::filesystem::path TImageOptionsForm::PreviewFile(const QString& ext) const {
  std::filesystem::path folder;
  try {
    folder = GetWorkFolder();
  } catch (const std::exception&) {
    folder = std::filesystem::temp_directory_path();
  }
  return folder / ("~Tmp" + std::to_string(FPreviewNumber) + ext.toStdString());
}

// Asks whether the panel was hidden explicitly, not whether it is on screen, so the answer also
// holds while the form itself is not visible.
bool TImageOptionsForm::PreviewShown() const { return !PanelPreview->isHidden(); }

// The front page decides the file type; JPEG is also the answer when there is no current page.
QString TImageOptionsForm::SetFileExt() const {
  QWidget* page = PageControl->currentWidget();
  if (page == TabSheetGIF) return ".gif";
  if (page == TabSheetPNG) return ".png";
  return ".jpg";
}

// Renews FComposite from the document; without a document the old content stays.
void TImageOptionsForm::Flatten(bool keepAlpha) {
  if (FDocument) FlattenToBitmap(*FDocument, FComposite, keepAlpha, FLayerMode);
}

// "File Size : <size> K", in the language in use; "???" while it is not known.
static QString SizeCaption(const std::string& size) {
  return Q(TranslatedText("SImageOptionsFileSize", "File Size : %s K", size));
}

void TImageOptionsForm::SetLabel(const std::filesystem::path& file) {
  // Size of the uncompressed picture at 4 bytes a pixel: 640 x 480 gives 1228800 bytes, shown as
  // 1200 K. Converting the width first makes the whole product a double, so large pictures do not
  // overflow an int.
  const double raw = double(ImgRGB->Bitmap.Width()) * ImgRGB->Bitmap.Height() * 4 / 1024;
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  LabelRGB->setText(Q(TranslatedText("SImageOptionsImageSize", "Image Size : %s K", std::to_string(Round(raw)))));
  // A file whose size cannot be read is shown as 0 K.
  LabelSav->setText(SizeCaption(std::to_string(Round(ec ? 0.0 : double(size) / 1024))));
}

// Saves the flattened picture with the current options and loads the file back, so the right view
// shows the real losses of the format and its label the real file size. This runs synchronously,
// hence the busy scope. It returns at once while the panel is hidden or no document is set.
void TImageOptionsForm::ShowPreview() {
  if (!PreviewShown() || !FDocument) return;
  TBusyScope busy;
  const QString ext = SetFileExt();
  const std::filesystem::path file = PreviewFile(ext);
  // Only PNG keeps the alpha channel; for JPEG and GIF the picture is flattened without it.
  Flatten(ext == ".png");
  ImgRGB->Bitmap = FComposite;
  SaveImage(FComposite, file, ExportOptions(), nullptr);
  // With no file there, the optimized view and both labels keep what they had.
  if (std::filesystem::exists(file)) {
    TBitmap32 loaded;
    if (ext == ".gif") {
      LoadGIF(file, loaded, false);
    } else if (ext == ".png") {
      LoadPngToBitmap32(file, loaded);
    } else {
      LoadJpegToBitmap32(file, loaded);
    }
    ImgSav->Bitmap = loaded;
    SetLabel(file);
  }
  ImgRGB->update();
  ImgSav->update();
}

void TImageOptionsForm::InitPreview() {
  if (!PreviewShown() || !FDocument) return;
  Flatten(false);
  ImgRGB->Bitmap = FComposite;
  // The 1 keeps the division below from dividing by zero for an empty picture.
  const int side = std::max({FComposite.Width(), FComposite.Height(), 1});
  // Fits the longer side into the view with a small margin: for 442 x 221 the zoom is 221 / 442 /
  // 1.04, about 0.48, so the picture is about 212 of the 221 pixels wide. Small pictures are
  // enlarged in the same way.
  const double z = double(kViewSize) / side / 1.04;
  ImgRGB->Zoom = ImgSav->Zoom = z;
  ImgRGB->update();
  ImgSav->update();
}

// Only the first call after the form comes up takes the snapshot. FormActivate runs again when the
// preview is opened, and a second snapshot would replace the values that Cancel has to bring back.
void TImageOptionsForm::SaveParam() {
  if (FSnapshot) return;
  FSnapshot = TSnapshot{SliderJPEG->Value(),         CheckBox1->isChecked(),      CheckBox2->isChecked(),
                        ComboBoxGIF1->currentIndex(), ComboBoxGIF2->currentIndex(), GifColorReduction,
                        GifDitherMode,                CheckTransparency->isChecked(), FClColor,
                        GifTransparentColor};
}

// Puts the snapshot back and uses it up, so a second call does nothing. Setting the lists by code
// does not run their handlers, which is why the reduction and dither values are restored
// separately.
void TImageOptionsForm::LoadParam() {
  if (!FSnapshot) return;
  const TSnapshot s = *FSnapshot;
  FSnapshot.reset();
  SetSliderByCode(s.Slider);
  CheckBox1->setChecked(s.Check1);
  CheckBox2->setChecked(s.Check2);
  ComboBoxGIF1->setCurrentIndex(s.Gif1);
  ComboBoxGIF2->setCurrentIndex(s.Gif2);
  GifColorReduction = s.Reduction;
  GifDitherMode = s.Dither;
  CheckTransparency->setChecked(s.Transparent);
  SetClColor(s.Colour);
  GifTransparentColor = s.TransparentColor;
  UpdateMatteText();
}

void TImageOptionsForm::UpdateMatteText() {
  // Two hexadecimal digits for each channel, padded with zeros: red 255, green 128, blue 0 gives
  // "#FF8000".
  EditMatte->setText(QString("#%1%2%3")
                         .arg(FClColor.red(), 2, 16, QChar('0'))
                         .arg(FClColor.green(), 2, 16, QChar('0'))
                         .arg(FClColor.blue(), 2, 16, QChar('0'))
                         .toUpper());
}

// Makes the current colour the GIF's transparent one, then updates the text and the preview. The
// colour has to be set through SetClColor before this call.
void TImageOptionsForm::SetTransparency() {
  GifTransparentColor = WinColor(Color32(uint8_t(FClColor.red()), uint8_t(FClColor.green()), uint8_t(FClColor.blue())));
  UpdateMatteText();
  ShowPreview();
}

// Applies the current colour after picking has ended or the form has come up. Flattening here
// renews FComposite even while the panel is hidden, when ShowPreview returns early. Either branch
// ends in ShowPreview, but the transparent colour changes only when the check box is on.
void TImageOptionsForm::MatteColor() {
  UpdateMatteText();
  Flatten(false);
  if (CheckTransparency->isChecked())
    SetTransparency();
  else
    ShowPreview();
}

void TImageOptionsForm::FormShow() {
  // With the start button showing, no picking is under way, so its partner in the same cell must
  // stay hidden.
  if (!btnColor2->isHidden()) btnColor->hide();
  ImgRGB->Bitmap.Delete();
  ImgSav->Bitmap.Delete();
  ImgRGB->update();
  ImgSav->update();
}

// Starts a session, both when the form is shown and when the preview panel is opened. The snapshot
// is taken before anything else changes, and the zoom is set before MatteColor encodes and shows
// the picture.
void TImageOptionsForm::FormActivate() {
  SaveParam();
  LabelRGB->clear();
  LabelSav->clear();
  InitPreview();
  SliderJPEGChange();
  ImgRGB->unsetCursor();
  MatteColor();
}

// Ends a session; it can run twice, from done() and from the destructor. The timer is stopped
// before the files are removed, so that a pending countdown cannot write a new one afterwards.
// Removing with an error code keeps a missing or locked file from throwing.
void TImageOptionsForm::FormClose() {
  FSnapshot.reset();
  Timer1->stop();
  FComposite.SetSize(10, 10);
  for (const char* ext : {".jpg", ".gif", ".png"}) {
    std::error_code ec;
    std::filesystem::remove(PreviewFile(ext), ec);
  }
}

// Moves the slider with its signal muted, then runs the handler once directly, so the number and
// the preset follow even if the slider already had this value.
void TImageOptionsForm::SetSliderByCode(int v) {
  ++FCodeSet;
  SliderJPEG->SetValue(v);
  --FCodeSet;
  SliderJPEGChange();
}

void TImageOptionsForm::SliderJPEGChange() {
  const int v = SliderJPEG->Value();
  ++FCodeSet;
  EditJPEG->setValue(v);
  // Bands of the quality presets: 29 is Low, 30 to 59 Medium, 60 to 79 High, and 80 or more
  // Maximum.
  ComboBoxJPEG->setCurrentIndex(v < 30 ? 0 : v < 60 ? 1 : v < 80 ? 2 : 3);
  --FCodeSet;
}

void TImageOptionsForm::ComboBoxJPEGChange() {
  // Each preset lies inside its own band in SliderJPEGChange, so the chosen entry stays selected:
  // 60 maps back to entry 2.
  static const int kPreset[4] = {10, 30, 60, 80};
  const int i = ComboBoxJPEG->currentIndex();
  if (i >= 0 && i < 4) SetSliderByCode(kPreset[i]);
}

// Delays the preview while a number is being typed. Each change sets the countdown back to 10
// ticks of 50 ms, so encoding starts about half a second after the last one; until then the file
// size is shown as unknown. The slider writes the number back under the guard, so this handler is
// not entered again.
void TImageOptionsForm::EditJPEGChange() {
  LabelSav->setText(SizeCaption("???"));
  SetSliderByCode(EditJPEG->value());
  FCountdown = 10;
  Timer1->start();
}

void TImageOptionsForm::Timer1Timer() {
  // From 10, nine ticks only count down; the tenth reaches 0, stops the timer and renders.
  if (--FCountdown > 0) return;
  Timer1->stop();
  FCountdown = 0;
  ShowPreview();
}

void TImageOptionsForm::ComboBoxGIF1Change() {
  GifColorReduction = TGifColorReduction(std::max(ComboBoxGIF1->currentIndex(), 0));
  ShowPreview();
}

void TImageOptionsForm::ComboBoxGIF2Change() {
  // No selection falls back to diffusion, as in the constructor; other indexes are cast directly
  // and rely on the list order.
  GifDitherMode = ComboBoxGIF2->currentIndex() < 0 ? TGifDitherMode::Diffusion
                                                   : TGifDitherMode(ComboBoxGIF2->currentIndex());
  ShowPreview();
}

void TImageOptionsForm::ClClick() {
  // A cancelled colour dialog returns nothing and leaves the colour and the preview as they are.
  if (auto c = ChooseColor(this, FClColor)) {
    SetClColor(*c);
    update();
    SetTransparency();
  }
}

// Starts picking and swaps the two buttons. From here the mouse handlers of the original view take
// a colour on release instead of dragging, until EndPicking.
void TImageOptionsForm::btnColor2Click() {
  btnColor2->hide();
  btnColor->show();
  btnColor->setChecked(true);
  FPicking = true;
  ImgRGB->setCursor(ScreenCursor(crToolColorPicker));
}

void TImageOptionsForm::EndPicking() {
  FPicking = false;
  ImgRGB->unsetCursor();
  btnColor->setChecked(false);
  btnColor->hide();
  btnColor2->show();
}

void TImageOptionsForm::btnColorClick() {
  EndPicking();
  MatteColor();
}

// Picking belongs to the GIF page's buttons, so a page change ends it first.
void TImageOptionsForm::PageControlChange() {
  if (FPicking) {
    EndPicking();
    MatteColor();
  }
  LabelSav->setText(SizeCaption("???"));
  // Lets the new page and the unknown size appear before the encoding, which keeps this thread
  // busy until it is done.
  QApplication::processEvents();
  ShowPreview();
}

// Takes the displayed colour as the transparent one. Picking stays on afterwards, so further
// clicks can try other colours until the button or a page change ends it.
void TImageOptionsForm::PickAt(const QPoint& viewPos) {
  if (!FPicking) return;
  if (ImgRGB->Bitmap.Empty()) return;
  if (auto c = ImgRGB->DisplayedColorAt(viewPos)) {
    SetClColor(*c);
    SetTransparency();
  }
}

// The panel must be shown before FormActivate, because the preview methods do nothing while it is
// hidden. The old height is noted first for btnHidePreviewClick, and the window grows to at least
// 510 pixels.
void TImageOptionsForm::btnShowPreviewClick() {
  FHeightBeforePreview = height();
  btnShowPreview->hide();
  PanelPreview->show();
  resize(width(), std::max(height(), 510));
  FormActivate();
}

void TImageOptionsForm::btnHidePreviewClick() {
  btnShowPreview->show();
  PanelPreview->hide();
  if (FHeightBeforePreview > 0) resize(width(), FHeightBeforePreview);
  adjustSize();
}

// Each click scales both views by 8 percent: a 200 pixel wide picture at zoom 0.5 goes from 100 to
// 108 view pixels. Offset is left alone, and zooming out divides by the same factor, so one click
// each way cancels out.
void TImageOptionsForm::btnZoomInClick() {
  for (TOptionsPreview* v : {ImgRGB, ImgSav}) {
    v->Zoom *= 1.08;
    v->update();
  }
}

void TImageOptionsForm::btnZoomOutClick() {
  for (TOptionsPreview* v : {ImgRGB, ImgSav}) {
    v->Zoom /= 1.08;
    v->update();
  }
}

void TImageOptionsForm::btnZoom11Click() {
  for (TOptionsPreview* v : {ImgRGB, ImgSav}) {
    v->Zoom = 1;
    v->update();
  }
}

// Has two uses: with a result code set the form just closes with it; with 0 it asks for a file
// name and keeps the full path in SavePictureDialogFileName before accepting.
void TImageOptionsForm::btnOKClick() {
  if (btnOKModalResult != 0) {
    done(btnOKModalResult);
    return;
  }
  // The web export's "Save As...": the document's name with the page's
  // type; the window stays open when no name is chosen.
  if (!FDocument) return;
  const QString ext = SetFileExt();
  const char* filter = ext == ".gif"   ? "GIF Image (*.gif)|*.gif"
                       : ext == ".png" ? "Portable Network Graphics (*.png)|*.png"
                                       : "JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg";
  const std::filesystem::path current(FDocument->FileName);
  TSavePictureDialog32 dialog(this);
  dialog.setWindowTitle(Q(TranslatedText("SDialogSaveAs", "Save As")));
  dialog.SetFilter(filter);
  if (!SavePictureDialogInitialDir.isEmpty()) dialog.setDirectory(SavePictureDialogInitialDir);
  // Suggests the document's name with the page's type: "photo.bmp" on the PNG page becomes
  // "photo.png".
  dialog.selectFile(QString::fromStdString(current.stem().string()) + ext);
  // Written in the page's type, whatever the typed extension.
  dialog.FinalFileName = [ext](std::filesystem::path chosen, int) { return chosen.replace_extension(ext.toStdString()); };
  if (!dialog.Execute()) return;
  const std::filesystem::path chosen = dialog.FinalFile();
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(chosen, ec);
  // If the absolute path cannot be formed, the chosen one is used; in both cases "." and ".."
  // parts are resolved in the text alone.
  SavePictureDialogFileName = QString::fromStdString((ec ? chosen : full).lexically_normal().string());
  accept();
}

void TImageOptionsForm::btnCancelClick() { reject(); }

void TImageOptionsForm::done(int r) {
  // Every close but OK (Cancel, Esc, Alt+F4, the frame's close button) puts
  // the options back as they were when the window came up.
  if (r != Accepted) LoadParam();
  // Has to follow LoadParam, since it drops the snapshot that LoadParam reads.
  FormClose();
  QDialog::done(r);
}

// FormShow empties the views left from the last session before FormActivate takes the snapshot and
// fills them again.
void TImageOptionsForm::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
  FormActivate();
}

}  // namespace qtx
