/*
 * Builds three dialogs that ask for the size of a new image, a new size for an existing one, and
 * the margins to add around a canvas, along with the colour panel and percentage box they use. The
 * dialogs change no pixels: the caller hands in the old size, shows the window and reads the boxes
 * afterwards. A user's edit fires a widget signal, whose handler writes the linked boxes; the
 * counter FCodeSet is above zero during such writes, so their own signals are ignored and the
 * boxes do not chase each other. Each constructor ends by restoring the stored settings, each
 * destructor stores them, and each show event refreshes whatever depends on the current image.
 */
#include "document/forms/image_size_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>

#include "document/forms/color_button.h"
#include "document/forms/form_storage.h"
#include "numerics/numerics.h"
#include "services/forms/help_context.h"
#include "services/help_contexts.h"
#include "services/forms/spin_edit.h"

namespace qtx {

namespace {

// Holds the one replaceable chooser of the program. It is a function-local static, so it is built
// on first use, and it is returned by reference so that SetColorChooser can assign to it.
TColorChooser& Chooser() {
  static TColorChooser chooser;
  return chooser;
}

QSpinBox* NewSpin(QWidget* parent, const char* name, int lo, int hi, int value) {
  return new TSpinEdit(parent, name, lo, hi, value);
}

QLabel* NewLabel(QWidget* parent, const QString& text, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(name);
  return l;
}

// The " Actual Size " box of the resize and expand windows: width and height
// labels in pixels.
QGroupBox* ActualSizeBox(QWidget* parent, QLabel*& widthLabel, QLabel*& heightLabel) {
  auto* actual = new QGroupBox(" Actual Size ", parent);
  auto* ag = new QGridLayout(actual);
  // The labels belong to the box through their parent; the caller only gets pointers to them.
  // "200" is a placeholder until the real size is written.
  widthLabel = NewLabel(actual, "200", "ImageWidthLabel");
  heightLabel = NewLabel(actual, "200", "ImageHeightLabel");
  ag->addWidget(NewLabel(actual, "Width:"), 0, 0);
  ag->addWidget(widthLabel, 0, 1);
  ag->addWidget(NewLabel(actual, "pixels"), 0, 2);
  ag->addWidget(NewLabel(actual, "Height:"), 1, 0);
  ag->addWidget(heightLabel, 1, 1);
  ag->addWidget(NewLabel(actual, "pixels"), 1, 2);
  return actual;
}

// OK (default) and Cancel below a dialog's fields.
void AddButtons(QDialog* form, QVBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  ok = new QPushButton("OK", form);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  cancel = new QPushButton("Cancel", form);
  cancel->setObjectName("btnCancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  // Only Cancel is connected here. Each form connects OK itself, because the new image window has
  // to correct its sizes before it accepts.
  QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
}

// Rounds to a whole number and forces it into the box's range. The clamp works on 64 bits before
// the cast, so a large product cannot overflow an int. In a box running from 1 to 1000, 0.3 gives
// 1 and 1234.6 gives 1000.
int ClampToRange(const QSpinBox* box, double value) {
  return int(std::clamp<int64_t>(Round(value), box->minimum(), box->maximum()));
}

// A stored spin box value (or its maximum, at least 1); restoring it counts
// as a change made by code, so the linked boxes do not follow it.
void AddSpinBoxProperty(TFormStorage& storage, int& codeSet, const char* name, QSpinBox* box, bool max) {
  // The setter keeps a reference to codeSet and both lambdas keep the box pointer, so the form
  // that owns them must outlive the storage's use of them. Setting a maximum needs the counter
  // too: a maximum below the current value lowers that value and fires valueChanged.
  storage.AddInteger(
      name, [box, max] { return max ? box->maximum() : box->value(); },
      [&codeSet, box, max](int v) {
        ++codeSet;
        if (max)
          box->setMaximum(std::max(v, 1));
        else
          box->setValue(v);
        --codeSet;
      });
}

}  // namespace

// An installed chooser replaces the standard dialog completely. An empty result means no colour
// was chosen, and the callers here then leave their panel as it was.
std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) {
  if (Chooser()) return Chooser()(parent, initial);
  return ExecColorDialog(parent, initial);
}

// Applies to every later ChooseColor call in the program. Passing an empty chooser brings the
// standard dialog back.
void SetColorChooser(TColorChooser chooser) { Chooser() = std::move(chooser); }

// --- TColorPanel ---

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setAutoFillBackground(true);
  setMinimumSize(40, 22);
  // A plain frame takes no keyboard focus; without this the space bar and a label's mnemonic could
  // not reach the panel.
  setFocusPolicy(Qt::StrongFocus);
  SetColor(Qt::white);
}

// The colour is rebuilt from red, green and blue alone, so any alpha is dropped and the panel
// stays opaque. It is shown through the Window palette role, which is what autoFillBackground
// paints with.
void TColorPanel::SetColor(const QColor& c) {
  FColor = QColor(c.red(), c.green(), c.blue());
  QPalette p = palette();
  p.setColor(QPalette::Window, FColor);
  setPalette(p);
  update();
}

TColor32 TColorPanel::Color32() const {
  // The qtx:: prefix is needed: inside the class the plain name finds this method, which hides the
  // free function.
  return qtx::Color32(uint8_t(FColor.red()), uint8_t(FColor.green()), uint8_t(FColor.blue()));
}

void TColorPanel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit clicked();
}

// Qt delivers the second press of a quick pair as a double-click event instead of a press. Without
// this handler every second fast click would be lost.
void TColorPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit clicked();
}

void TColorPanel::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
    emit clicked();
    return;
  }
  // Other keys go to the base class, which leaves them unhandled, so Enter and Escape still reach
  // the dialog.
  QFrame::keyPressEvent(e);
}

void TColorPanel::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  // The focus rectangle sits two pixels inside the sunken frame, leaving the frame itself visible.
  option.rect = contentsRect().adjusted(2, 2, -2, -2);
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

// --- TPercentEdit ---

TPercentEdit::TPercentEdit(QWidget* parent) : TFloatSpinEdit(parent) {
  // The order matters: a spin box rounds its range and value to the decimals it has, and cuts a
  // value to the range it has at that moment.
  setDecimals(6);
  setRange(1, 16000);
  setValue(100);
  setSuffix(" %");
}

// Only the display is rounded; the value keeps its decimals for the size calculation. A value of
// 66.7 reads as 67, followed by the suffix.
QString TPercentEdit::textFromValue(double value) const { return QString::number(Round(value)); }

// --- TNewImageForm ---

TNewImageForm::TNewImageForm(QWidget* parent) : QDialog(parent) {
  setObjectName("NewImageForm");
  setWindowTitle("New Image");
  SetHelpContext(this, kHelpNewImage);
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(" Image Size ", this);
  auto* grid = new QGridLayout(group);
  ImageWidth = NewSpin(group, "ImageWidth", 1, kImageSizeLimit, 600);
  ImageHeight = NewSpin(group, "ImageHeight", 1, kImageSizeLimit, 600);
  auto* lw = NewLabel(group, "&Width:");
  lw->setBuddy(ImageWidth);
  auto* lh = NewLabel(group, "&Height:");
  lh->setBuddy(ImageHeight);
  grid->addWidget(lw, 0, 0);
  grid->addWidget(ImageWidth, 0, 1);
  grid->addWidget(NewLabel(group, "pixels"), 0, 2);
  grid->addWidget(lh, 1, 0);
  grid->addWidget(ImageHeight, 1, 1);
  grid->addWidget(NewLabel(group, "pixels"), 1, 2);
  layout->addWidget(group);

  CheckBox = new QCheckBox("&Keep aspect ratio", this);
  CheckBox->setObjectName("CheckBox");
  CheckBox->setChecked(true);
  layout->addWidget(CheckBox);

  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(NewLabel(this, "Background Color:"));
  PanelColor = new TColorPanel(this);
  PanelColor->setObjectName("PanelColor");
  colourRow->addWidget(PanelColor);
  Button1 = new QPushButton("&Select", this);
  Button1->setObjectName("Button1");
  colourRow->addWidget(Button1);
  layout->addLayout(colourRow);
  AddButtons(this, layout, btnOK, btnCancel);

  // The handlers run only for changes made by the user. Writes from code raise FCodeSet first,
  // which stops width and height from setting each other in turn.
  connect(ImageWidth, &QSpinBox::valueChanged, this, [this] {
    if (!FCodeSet) ImageWidthChange();
  });
  connect(ImageHeight, &QSpinBox::valueChanged, this, [this] {
    if (!FCodeSet) ImageHeightChange();
  });
  // clicked, unlike toggled, does not fire when code sets the check mark, so restoring the stored
  // state does not run Verif.
  connect(CheckBox, &QCheckBox::clicked, this, &TNewImageForm::CheckBoxClick);
  connect(Button1, &QPushButton::clicked, this, &TNewImageForm::Button1Click);
  connect(PanelColor, &TColorPanel::clicked, this, &TNewImageForm::PanelColorClick);
  connect(btnOK, &QPushButton::clicked, this, &TNewImageForm::btnOKClick);
  // The text field inside a spin box is a child widget with mouse events of its own, so the filter
  // goes on both; on the box alone it would see just the arrow buttons and the frame.
  for (QSpinBox* box : {ImageWidth, ImageHeight}) {
    box->installEventFilter(this);
    if (QLineEdit* edit = box->findChild<QLineEdit*>()) edit->installEventFilter(this);
  }

  FStorage = std::make_unique<TFormStorage>("TNewImageForm");
  const auto intProp = [this](const char* name, QSpinBox* box, bool max) {
    AddSpinBoxProperty(*FStorage, FCodeSet, name, box, max);
  };
  // The maxima are registered ahead of the values, since a value set while a smaller maximum
  // stands is cut to that maximum.
  intProp("ImageHeight.MaxValue", ImageHeight, true);
  intProp("ImageWidth.MaxValue", ImageWidth, true);
  FStorage->AddBool("CheckBox.Checked", [this] { return CheckBox->isChecked(); },
                    [this](bool v) { CheckBox->setChecked(v); });
  intProp("ImageHeight.Value", ImageHeight, false);
  intProp("ImageWidth.Value", ImageWidth, false);
  FStorage->AddColor("PanelColor.Color", [this] { return PanelColor->Color(); },
                     [this](QColor c) { PanelColor->SetColor(c); });
  FStorage->Restore(this);
}

// The child widgets are still alive here, because the QWidget base destroys them after this body;
// the storage can therefore still read them.
TNewImageForm::~TNewImageForm() { FStorage->Store(this); }

// A counter rather than a flag, so that nested writes by code keep the handlers silent until the
// outermost one ends.
void TNewImageForm::SetByCode(QSpinBox* box, int value) {
  ++FCodeSet;
  box->setValue(value);
  --FCodeSet;
}

// Puts the full limit back at each show, whatever maximum was restored. The counter is raised
// because a changed maximum can change the value as well.
void TNewImageForm::FormShow() {
  ++FCodeSet;
  ImageWidth->setMaximum(kImageSizeLimit);
  ImageHeight->setMaximum(kImageSizeLimit);
  --FCodeSet;
}

// Makes the sizes acceptable. With the box ticked both sides take the larger one, so "aspect
// ratio" means a square here: 300 by 500 becomes 500 by 500. The spin boxes themselves allow 1,
// and the lower bound of 20 is enforced only here: 5 by 8 with the box ticked goes to 8 by 8 and
// then 20 by 20.
void TNewImageForm::Verif() {
  if (CheckBox->isChecked()) {
    const int m = std::max(ImageWidth->value(), ImageHeight->value());
    SetByCode(ImageWidth, m);
    SetByCode(ImageHeight, m);
  }
  for (QSpinBox* box : {ImageWidth, ImageHeight}) {
    if (box->value() < 20) SetByCode(box, 20);
    if (box->value() > box->maximum()) SetByCode(box, box->maximum());
  }
}

void TNewImageForm::ImageWidthChange() {
  if (CheckBox->isChecked()) SetByCode(ImageHeight, ImageWidth->value());
}

void TNewImageForm::ImageHeightChange() {
  if (CheckBox->isChecked()) SetByCode(ImageWidth, ImageHeight->value());
}

void TNewImageForm::CheckBoxClick() {
  if (CheckBox->isChecked()) Verif();
}

void TNewImageForm::Button1Click() {
  if (auto c = ChooseColor(this, PanelColor->Color())) PanelColor->SetColor(*c);
}

void TNewImageForm::PanelColorClick() { Button1Click(); }

// Sizes typed without any mouse click have not been through Verif yet, so it has to run before the
// dialog closes and the caller reads them.
void TNewImageForm::btnOKClick() {
  Verif();
  accept();
}

TColor32 TNewImageForm::FillColor() const { return PanelColor->Color32(); }

void TNewImageForm::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

// Corrects the sizes when a mouse button is released or double-clicked on a size box, not at each
// keystroke, so typing 600 can pass through 6 without being raised to 20. The event is then
// handled as usual.
bool TNewImageForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) Verif();
  return QDialog::eventFilter(watched, e);
}

// --- TResizeForm ---

TResizeForm::TResizeForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("ResizeForm");
  setWindowTitle("Resize Image");
  SetHelpContext(this, kHelpResizeImage);
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(ActualSizeBox(this, ImageWidthLabel, ImageHeightLabel));

  auto* size = new QGroupBox(" New Size ", this);
  auto* sg = new QGridLayout(size);
  ImageWidth = NewSpin(size, "ImageWidth", 1, kImageSizeLimit, 200);
  ImageHeight = NewSpin(size, "ImageHeight", 1, kImageSizeLimit, 200);
  ImageWidthPer = new TPercentEdit(size);
  ImageWidthPer->setObjectName("ImageWidthPer");
  ImageHeightPer = new TPercentEdit(size);
  ImageHeightPer->setObjectName("ImageHeightPer");
  auto* lw = NewLabel(size, "&Width:");
  lw->setBuddy(ImageWidth);
  auto* lh = NewLabel(size, "&Height:");
  lh->setBuddy(ImageHeight);
  sg->addWidget(lw, 0, 0);
  sg->addWidget(ImageWidth, 0, 1);
  sg->addWidget(NewLabel(size, "pixels"), 0, 2);
  sg->addWidget(ImageWidthPer, 0, 3);
  sg->addWidget(lh, 1, 0);
  sg->addWidget(ImageHeight, 1, 1);
  sg->addWidget(NewLabel(size, "pixels"), 1, 2);
  sg->addWidget(ImageHeightPer, 1, 3);
  // Tab goes along the rows: width, its percentage, height, its percentage.
  QWidget::setTabOrder(ImageWidth, ImageWidthPer);
  QWidget::setTabOrder(ImageWidthPer, ImageHeight);
  QWidget::setTabOrder(ImageHeight, ImageHeightPer);
  layout->addWidget(size);

  CheckBox = new QCheckBox("&Keep aspect ratio", this);
  CheckBox->setObjectName("CheckBox");
  CheckBox->setChecked(true);
  layout->addWidget(CheckBox);

  auto* methodRow = new QHBoxLayout;
  ComboBox = new QComboBox(this);
  ComboBox->setObjectName("ComboBox");
  ComboBox->addItems({"Nearest", "Linear", "Smooth", "Anti-aliased"});
  ComboBox->setCurrentIndex(3);
  auto* lm = NewLabel(this, "&Resample Method:");
  lm->setBuddy(ComboBox);
  methodRow->addWidget(lm);
  methodRow->addWidget(ComboBox);
  layout->addLayout(methodRow);
  AddButtons(this, layout, btnOK, btnCancel);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

  connect(ImageWidth, &QSpinBox::valueChanged, this, [this] {
    if (!FCodeSet) ImageWidthChange();
  });
  connect(ImageHeight, &QSpinBox::valueChanged, this, [this] {
    if (!FCodeSet) ImageHeightChange();
  });
  connect(ImageWidthPer, &QDoubleSpinBox::valueChanged, this, [this] {
    if (!FCodeSet) ImageWidthPerChange();
  });
  connect(ImageHeightPer, &QDoubleSpinBox::valueChanged, this, [this] {
    if (!FCodeSet) ImageHeightPerChange();
  });
  connect(CheckBox, &QCheckBox::clicked, this, &TResizeForm::CheckBoxClick);
  connect(ComboBox, &QComboBox::currentIndexChanged, this, [this] {
    if (!FCodeSet) ComboBoxChange();
  });

  FStorage = std::make_unique<TFormStorage>("TResizeForm");
  const auto intProp = [this](const char* name, QSpinBox* box, bool max) {
    AddSpinBoxProperty(*FStorage, FCodeSet, name, box, max);
  };
  const auto perProp = [this](const char* name, TPercentEdit* box) {
    // The percentage is stored as a whole number. The counter keeps a restored percentage from
    // recalculating the pixel sizes, which are stored separately.
    FStorage->AddInteger(
        name, [box] { return int(Round(box->value())); },
        [this, box](int v) {
          ++FCodeSet;
          box->setValue(v);
          --FCodeSet;
        });
  };
  intProp("ImageWidth.MaxValue", ImageWidth, true);
  intProp("ImageHeight.MaxValue", ImageHeight, true);
  perProp("ImageHeightPer.Value", ImageHeightPer);
  perProp("ImageWidthPer.Value", ImageWidthPer);
  FStorage->AddBool("CheckBox.Checked", [this] { return CheckBox->isChecked(); },
                    [this](bool v) { CheckBox->setChecked(v); });
  intProp("ImageHeight.Value", ImageHeight, false);
  intProp("ImageWidth.Value", ImageWidth, false);
  FStorage->Restore(this);
}

TResizeForm::~TResizeForm() { FStorage->Store(this); }

// For pixel boxes: the value is rounded and clamped first. The overload for percentage boxes
// passes its value on unrounded and leaves the range to the box.
void TResizeForm::SetByCode(QSpinBox* box, double value) {
  ++FCodeSet;
  box->setValue(ClampToRange(box, value));
  --FCodeSet;
}

void TResizeForm::SetByCode(QDoubleSpinBox* box, double value) {
  ++FCodeSet;
  box->setValue(value);
  --FCodeSet;
}

// The index follows the order of the entries in ComboBox. Any other index, including -1 for no
// selection, gives Lanczos just as "Anti-aliased" does.
TResampler TResizeForm::ResamplerForMethod(int index) {
  switch (index) {
    case 0: return TNearestResampler();
    case 1: return TLinearResampler();
    case 2: return TKernelResampler(TKernelKind::Spline);
    default: return TKernelResampler(TKernelKind::Lanczos);
  }
}

// OldImageWidth, OldImageHeight and TargetBitmap must be set before the window is shown, as
// everything here is derived from them. The restored sizes may belong to an image of another
// shape: with the box ticked, 400 by 400 for an 800 by 600 image becomes 400 by 300.
void TResizeForm::FormShow() {
  ++FCodeSet;
  ImageWidth->setMaximum(kImageSizeLimit);
  ImageHeight->setMaximum(kImageSizeLimit);
  --FCodeSet;
  ImageWidthLabel->setText(QString::number(OldImageWidth));
  ImageHeightLabel->setText(QString::number(OldImageHeight));
  Ratio = OldImageHeight != 0 ? float(OldImageWidth) / float(OldImageHeight) : 1.0f;
  // Both change handlers overwrite FWidthLast, so the side the user edited last is saved across
  // the two calls.
  const bool widthLast = FWidthLast;
  ImageWidthChange();
  ImageHeightChange();
  FWidthLast = widthLast;
  ComboBoxChange();
}

// Shows the pixel sizes as percentages of the old ones, cut to whole numbers: 200 of 300 pixels
// shows 66. As the write is made by code, the pixel size is not recalculated from the shortened
// figure and stays 200 instead of dropping to 198. An old size of 0 counts as 100 percent.
void TResizeForm::CalPercent() {
  const double w = OldImageWidth != 0 ? double(ImageWidth->value()) / OldImageWidth * 100 : 100;
  const double h = OldImageHeight != 0 ? double(ImageHeight->value()) / OldImageHeight * 100 : 100;
  SetByCode(ImageWidthPer, double(Trunc(w)));
  SetByCode(ImageHeightPer, double(Trunc(h)));
}

// Brings both sides to the old proportions, led by the side edited last. The second step
// recalculates the leading side from the rounded and clamped other one, so it may move: for 300 by
// 100 (ratio 3), a width of 200 gives a height of 67 and then a width of 201. It also pulls the
// leading side back when the other hits its limit.
void TResizeForm::Verif() {
  const double ratio = Ratio != 0 ? double(Ratio) : 1.0;
  if (FWidthLast) {
    SetByCode(ImageHeight, ImageWidth->value() / ratio);
    SetByCode(ImageWidth, ratio * ImageHeight->value());
  } else {
    SetByCode(ImageWidth, ratio * ImageHeight->value());
    SetByCode(ImageHeight, ImageWidth->value() / ratio);
  }
  CalPercent();
}

void TResizeForm::ImageWidthChange() {
  FWidthLast = true;
  // Ratio is 0 when the old width is 0, and dividing by it must be avoided. Unlike Verif, the
  // width the user is typing is not adjusted in return.
  if (CheckBox->isChecked() && Ratio != 0) SetByCode(ImageHeight, ImageWidth->value() / double(Ratio));
  CalPercent();
}

void TResizeForm::ImageHeightChange() {
  FWidthLast = false;
  if (CheckBox->isChecked()) SetByCode(ImageWidth, double(Ratio) * ImageHeight->value());
  CalPercent();
}

// The pixels follow from the percentage and the old size. With the box ticked the other side gets
// the same percentage, not a size worked out from Ratio. CalPercent is deliberately absent from
// this path: for a 10 pixel image 33 percent gives 3 pixels, and recalculating would turn the
// typed 33 into 30.
void TResizeForm::ImageWidthPerChange() {
  FWidthLast = true;
  SetByCode(ImageWidth, ImageWidthPer->value() / 100 * OldImageWidth);
  if (CheckBox->isChecked()) {
    SetByCode(ImageHeightPer, ImageWidthPer->value());
    SetByCode(ImageHeight, ImageHeightPer->value() / 100 * OldImageHeight);
  }
}

void TResizeForm::ImageHeightPerChange() {
  FWidthLast = false;
  SetByCode(ImageHeight, ImageHeightPer->value() / 100 * OldImageHeight);
  if (CheckBox->isChecked()) {
    SetByCode(ImageWidthPer, ImageHeightPer->value());
    SetByCode(ImageWidth, ImageWidthPer->value() / 100 * OldImageWidth);
  }
}

void TResizeForm::CheckBoxClick() {
  if (CheckBox->isChecked()) Verif();
}

void TResizeForm::ComboBoxChange() {
  // The combo box can change before a bitmap is assigned; FormShow calls this again, so the chosen
  // method is applied then. With a bitmap, the new resampler takes effect at once and does not
  // wait for OK.
  if (!TargetBitmap) return;
  StretchFilter = ResamplerForMethod(ComboBox->currentIndex());
  TargetBitmap->Resampler = StretchFilter;
}

void TResizeForm::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

// --- TExpandForm ---

TExpandForm::TExpandForm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("ExpandForm");
  setWindowTitle("Expand Canvas");
  SetHelpContext(this, kHelpExpandCanvas);
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(ActualSizeBox(this, ImageWidthLabel, ImageHeightLabel));

  auto* size = new QGroupBox(" New Size ", this);
  auto* sg = new QGridLayout(size);
  ImageTop = NewSpin(size, "ImageTop", 0, 1000, 0);
  ImageBottom = NewSpin(size, "ImageBottom", 0, 1000, 0);
  ImageLeft = NewSpin(size, "ImageLeft", 0, 1000, 0);
  ImageRight = NewSpin(size, "ImageRight", 0, 1000, 0);
  // One table drives both the rows of the grid and, further down, the signal connections. The
  // sides fill rows 0 to 3, and row then carries on to 4 and 5 for the resulting width and height.
  const struct {
    const char* Caption;
    QSpinBox* Box;
  } sides[] = {{"&Top:", ImageTop}, {"&Bottom:", ImageBottom}, {"&Left:", ImageLeft}, {"&Right:", ImageRight}};
  int row = 0;
  for (const auto& s : sides) {
    auto* l = NewLabel(size, s.Caption);
    l->setBuddy(s.Box);
    sg->addWidget(l, row, 0);
    sg->addWidget(s.Box, row, 1);
    sg->addWidget(NewLabel(size, "pixels"), row, 2);
    ++row;
  }
  LabelW = NewLabel(size, "1200", "LabelW");
  LabelH = NewLabel(size, "1200", "LabelH");
  sg->addWidget(NewLabel(size, "Width:"), row, 0);
  sg->addWidget(LabelW, row, 1);
  sg->addWidget(NewLabel(size, "pixels"), row, 2);
  ++row;
  sg->addWidget(NewLabel(size, "Height:"), row, 0);
  sg->addWidget(LabelH, row, 1);
  sg->addWidget(NewLabel(size, "pixels"), row, 2);
  layout->addWidget(size);

  CheckBox = new QCheckBox("&Expand sides equally", this);
  CheckBox->setObjectName("CheckBox");
  CheckBox->setChecked(true);
  layout->addWidget(CheckBox);

  auto* colourRow = new QHBoxLayout;
  PanelColor = new TColorPanel(this);
  PanelColor->setObjectName("PanelColor");
  // The label's mnemonic takes the keyboard to the colour panel, where the
  // space bar opens the colour dialog.
  auto* colourLabel = NewLabel(this, "&Expand color:");
  colourLabel->setBuddy(PanelColor);
  colourRow->addWidget(colourLabel);
  colourRow->addWidget(PanelColor);
  layout->addLayout(colourRow);
  AddButtons(this, layout, btnOK, btnCancel);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

  for (const auto& s : sides) {
    // The lambda needs its own copy of the pointer, because the table is gone once the constructor
    // returns.
    QSpinBox* box = s.Box;
    connect(box, &QSpinBox::valueChanged, this, [this, box] {
      if (!FCodeSet) SideChange(box);
    });
  }
  connect(PanelColor, &TColorPanel::clicked, this, &TExpandForm::PanelColorClick);

  FStorage = std::make_unique<TFormStorage>("TExpandForm");
  FStorage->AddBool("CheckBox.Checked", [this] { return CheckBox->isChecked(); },
                    [this](bool v) { CheckBox->setChecked(v); });
  FStorage->AddColor("PanelColor.Color", [this] { return PanelColor->Color(); },
                     [this](QColor c) { PanelColor->SetColor(c); });
  const struct {
    const char* Name;
    QSpinBox* Box;
  } stored[] = {{"ImageBottom.Value", ImageBottom},
                {"ImageLeft.Value", ImageLeft},
                {"ImageRight.Value", ImageRight},
                {"ImageTop.Value", ImageTop}};
  for (const auto& s : stored) {
    QSpinBox* box = s.Box;
    FStorage->AddInteger(s.Name, [box] { return box->value(); },
                         [this, box](int v) {
                           // Without the counter, restoring one side while "Expand sides equally"
                           // is ticked would copy it over the other three.
                           ++FCodeSet;
                           box->setValue(v);
                           --FCodeSet;
                         });
  }
  FStorage->Restore(this);
}

TExpandForm::~TExpandForm() { FStorage->Store(this); }

// The labels are the only place where the old size is kept, and NewWidth and NewHeight read it
// back from their text. Call this before showing the window; the resulting size is refreshed by
// the show event, not here.
void TExpandForm::SetActualSize(int width, int height) {
  ImageWidthLabel->setText(QString::number(width));
  ImageHeightLabel->setText(QString::number(height));
}

// The old width plus both side margins: 640 with 10 on the left and 20 on the right gives 670.
// QString::number writes no group separators, so toInt can read the label back.
int TExpandForm::NewWidth() const {
  return ImageWidthLabel->text().toInt() + ImageLeft->value() + ImageRight->value();
}

int TExpandForm::NewHeight() const {
  return ImageHeightLabel->text().toInt() + ImageTop->value() + ImageBottom->value();
}

void TExpandForm::UpdateNewSize() {
  LabelW->setText(QString::number(NewWidth()));
  LabelH->setText(QString::number(NewHeight()));
}

void TExpandForm::FormShow() { UpdateNewSize(); }

// With the box ticked the changed side is copied to the other three under the counter, so they do
// not call this again and the totals are updated once, at the end. Ticking the box has no handler
// of its own: unequal sides stay as they are until one of them is next changed.
void TExpandForm::SideChange(QSpinBox* sender) {
  if (CheckBox->isChecked()) {
    ++FCodeSet;
    for (QSpinBox* box : {ImageTop, ImageBottom, ImageLeft, ImageRight})
      if (box != sender) box->setValue(sender->value());
    --FCodeSet;
  }
  UpdateNewSize();
}

void TExpandForm::PanelColorClick() {
  if (auto c = ChooseColor(this, PanelColor->Color())) PanelColor->SetColor(*c);
}

void TExpandForm::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

}  // namespace qtx
