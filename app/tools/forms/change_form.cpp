/*
 * Builds two dialogs in code: one replaces a colour in the picture through a model, the other asks
 * for a fill colour and a transparency flag. In the first, controls are copied into Model.Settings
 * before the model works, and the colours and the undo caption are read back from it afterwards.
 * Each way of closing passes through an overridden done, which ends the model's run or stores the
 * form's values. One window of each kind is reached through a static pointer.
 */
#include "tools/forms/change_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/document.h"
#include "document/forms/color_button.h"
#include "document/forms/form_storage.h"
#include "document/forms/slider_control.h"
#include "document/forms/tool_cursors.h"
#include "gr32/qimage_view.h"
#include "services/forms/modal_dialogs.h"
#include "tools/forms/slider_caption.h"
#include "tools/forms/tool_windows.h"
#include "services/forms/help_context.h"
#include "services/forms/language_controller.h"

namespace qtx {

// ---------------------------------------------------------------- hue strip

THueStrip::THueStrip(QWidget* parent) : QWidget(parent), FBuffer(HueStripPicture()) {
  // The widget has exactly the picture's size, so mouse positions serve as picture positions
  // without scaling.
  setFixedSize(FBuffer.Width(), FBuffer.Height());
}

void THueStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), AsQImage(FBuffer));
}

void THueStrip::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  emit MouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}

// Sent whichever button is held; the form's handler drops moves that are not part of a drag.
void THueStrip::mouseMoveEvent(QMouseEvent* e) {
  emit MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void THueStrip::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  emit MouseUp(e->position().toPoint().x(), e->position().toPoint().y());
}

// ---------------------------------------------------------------- Replace Colors

TChangeForm::TChangeForm(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("ChangeForm");
  setWindowTitle("Replace Colors");
  SetHelpContext(this, kHelpReplaceColors);
  setWindowFlag(Qt::WindowStaysOnTopHint);

  // The object names of these two buttons are also keys: ColorButtonClick and ColorButtonDblClick
  // pass them to the model as text, so renaming one here breaks the choice of colour.
  OriginalCl = new TColoredButton97(this);
  OriginalCl->setObjectName("OriginalCl");
  ChangeCl = new TColoredButton97(this);
  ChangeCl->setObjectName("ChangeCl");
  // A two-button group: exactly one of them is down.
  for (TColoredButton97* b : {OriginalCl, ChangeCl}) {
    b->setFixedSize(48, 24);
    b->SetColorWidth(48);
    b->SetColorHeight(24);
    b->SetGroupIndex(1);
    // The filter catches double clicks, for which the clicked connections below have no separate
    // signal.
    b->installEventFilter(this);
  }
  OriginalCl->SetDown(true);
  ShowButtonColors();

  ImageGrad = new THueStrip(this);
  ImageGrad->setObjectName("ImageGrad");
  ImageGrad->setToolTip("Hue selector");
  ImageGrad->setCursor(ScreenCursor(crToolColorPicker));

  // The sliders take their start values from the model, and their signals are connected only
  // further down, so building the window does not run SliderChanged. Saturation and lightness are
  // signed shifts around 0; range and blend level start at 0.
  SliderSaturation = MakeToolSlider(this, "SliderSaturation", -100, 100, 1, Model.Settings.Saturation);
  SliderLightness = MakeToolSlider(this, "SliderLightness", -100, 100, 1, Model.Settings.Lightness);
  SliderTolerance = MakeToolSlider(this, "SliderTolerance", 0, 100, 5, Model.Settings.Range);
  SliderAlpha = MakeToolSlider(this, "SliderAlpha", 0, 100, 5, Model.Settings.BlendLevel);
  LabelSaturation = new TSliderCaption("&Saturation : %", SliderSaturation, this);
  LabelLightness = new TSliderCaption("&Lightness : %", SliderLightness, this);
  LabelTolerance = new TSliderCaption("&Range : %", SliderTolerance, this);
  LabelAlpha = new TSliderCaption("&Blend level : %", SliderAlpha, this);

  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnUndo = new QPushButton("Und&o", this);
  KeepCaptionUntranslated(btnUndo);  // "Undo" or "Redo", in the language in use
  btnUndo->setObjectName("btnUndo");
  // Without autoDefault this button does not become the default when it gets the focus, so Enter
  // still means OK.
  btnUndo->setAutoDefault(false);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);

  auto* colours = new QHBoxLayout;
  colours->addWidget(new QLabel("Old color", this));
  colours->addWidget(OriginalCl);
  colours->addSpacing(16);
  colours->addWidget(new QLabel("New color", this));
  colours->addWidget(ChangeCl);
  colours->addStretch();

  auto* sliders = new QGridLayout;
  const std::pair<TSliderCaption*, TSlider*> rows[] = {{LabelSaturation, SliderSaturation},
                                                       {LabelLightness, SliderLightness},
                                                       {LabelTolerance, SliderTolerance},
                                                       {LabelAlpha, SliderAlpha}};
  int row = 0;
  // Each pair takes two grid rows, the caption above its slider: the first uses rows 0 and 1, the
  // fourth rows 6 and 7.
  for (const auto& [label, slider] : rows) {
    sliders->addWidget(label, row, 0);
    sliders->addWidget(slider, row + 1, 0);
    row += 2;
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnUndo);
  buttons->addWidget(btnCancel);

  auto* main = new QVBoxLayout(this);
  main->addLayout(colours);
  main->addWidget(ImageGrad, 0, Qt::AlignHCenter);
  main->addLayout(sliders);
  main->addLayout(buttons);

  connect(OriginalCl, &TColoredButton97::clicked, this, [this] { ColorButtonClick(OriginalCl); });
  connect(ChangeCl, &TColoredButton97::clicked, this, [this] { ColorButtonClick(ChangeCl); });
  connect(ImageGrad, &THueStrip::MouseDown, this, &TChangeForm::ImageGradMouseDown);
  connect(ImageGrad, &THueStrip::MouseMove, this, &TChangeForm::ImageGradMouseMove);
  connect(ImageGrad, &THueStrip::MouseUp, this, &TChangeForm::ImageGradMouseUp);
  for (TSlider* s : {SliderSaturation, SliderLightness, SliderTolerance, SliderAlpha})
    connect(s, &TKvoCustomSlider::OnChanged, this, [this, s] {
      s->update();
      SliderChanged();
    });
  connect(btnUndo, &QPushButton::clicked, this, [this] { btnUndoClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

// Ends the model's run for a window destroyed without passing through done; after a normal close
// this is a second FormClose.
TChangeForm::~TChangeForm() { Model.FormClose(); }

// Copies the sliders only. The two colours reach the model by other ways: SetButtonColor after the
// colour dialog, and the hue strip's handlers.
void TChangeForm::ReadControls() {
  Model.Settings.Saturation = SliderSaturation->Value();
  Model.Settings.Lightness = SliderLightness->Value();
  Model.Settings.Range = SliderTolerance->Value();
  Model.Settings.BlendLevel = SliderAlpha->Value();
}

// The model holds the colours and the buttons only mirror them, converted to the Win colour form
// that the buttons use.
void TChangeForm::ShowButtonColors() {
  OriginalCl->SetColor(WinColor(Model.Settings.OriginalColor));
  ChangeCl->SetColor(WinColor(Model.Settings.ChangeColor));
}

// The sliders are read first so that the model starts from what the window shows. The undo caption
// comes last because it depends on the model's state after the call.
void TChangeForm::FormShow() {
  ReadControls();
  for (TSliderCaption* l : {LabelSaturation, LabelLightness, LabelTolerance, LabelAlpha}) l->UpdateCaption();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Model.FormShow();
  QApplication::restoreOverrideCursor();
  btnUndo->setText(QString::fromStdString(Model.UndoCaption()));
}

void TChangeForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt can send further show events while the dialog is open, for instance when it is restored
  // after being minimised. The flag lets only the first one start the model, and done clears it
  // for the next opening.
  if (FShowing) return;
  FShowing = true;
  FormShow();
}

void TChangeForm::SliderChanged() {
  ReadControls();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Model.ApplyReplaceColors();
  QApplication::restoreOverrideCursor();
  btnUndo->setText(QString::fromStdString(Model.UndoCaption()));
}

void TChangeForm::ColorButtonClick(TColoredButton97* button) {
  Model.ActiveButton = button->objectName().toStdString();
}

// Cancelling the colour dialog changes nothing. Otherwise the button takes the colour first, the
// model gets it as read back from the button, and SliderChanged then applies the replacement with
// the current sliders.
void TChangeForm::ColorButtonDblClick(TColoredButton97* button) {
  const auto chosen = ExecColorDialog(this, QColorOfWin(button->Color()));
  if (!chosen) return;
  button->SetColor(WinColorOf(*chosen));
  Model.SetButtonColor(button->objectName().toStdString(), Color32FromWin(button->Color()));
  button->update();
  SliderChanged();
}

// Returning true consumes the double click, so the button itself does not see it. The first click
// of the pair has already reached the button in the usual way.
bool TChangeForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick && (watched == OriginalCl || watched == ChangeCl)) {
    ColorButtonDblClick(static_cast<TColoredButton97*>(watched));
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// Only the picked colour is passed on; which of the two it replaces is not decided here, so both
// buttons are refreshed.
void TChangeForm::ImageGradMouseDown(int X, int Y) {
  Model.HueMouseDown(ImageGrad->ColorAt(X, Y));
  ShowButtonColors();
  btnUndo->setText(QString::fromStdString(Model.UndoCaption()));
}

void TChangeForm::ImageGradMouseMove(int X, int Y) {
  // Moves count only between the model's mouse down and mouse up; a move with another button held
  // is ignored unless a drag is on.
  if (!Model.Dragging) return;
  Model.HueMouseMove(ImageGrad->ColorAt(X, Y));
  ShowButtonColors();
}

void TChangeForm::ImageGradMouseUp(int, int) { Model.HueMouseUp(); }

// The sliders are read before the model acts, so its settings match the window. The caption is
// then refreshed because the same button serves both Undo and Redo.
void TChangeForm::btnUndoClick() {
  ReadControls();
  Model.btnUndoClick();
  btnUndo->setText(QString::fromStdString(Model.UndoCaption()));
}

// The model must learn of the OK before accept, which runs done and with it the model's FormClose.
void TChangeForm::btnOkClick() {
  Model.btnOkClick();
  accept();
}

void TChangeForm::btnCancelClick() {
  Model.btnCancelClick();
  reject();
}

// Escape and the window's close button arrive here as a rejection, so they cancel just like the
// Cancel button, whose own handler has then told the model once already. The cancel must come
// before FormClose, which ends the model's run.
void TChangeForm::done(int r) {
  if (r != QDialog::Accepted) Model.btnCancelClick();
  Model.FormClose();
  FShowing = false;
  QDialog::done(r);
}

TChangeForm& ChangeForm() {
  // A QPointer turns null when its window is destroyed, so the static never keeps a dangling
  // address.
  static QPointer<TChangeForm> form;
  return SingleToolWindow(form);
}

// ---------------------------------------------------------------- Modify Fill Color

TColorModifyForm::TColorModifyForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ColorModifyForm");
  setWindowTitle("Modify Fill Color");
  SetHelpContext(this, kHelpModifyFillColor);

  PanelColor = new TColoredButton97(this);
  PanelColor->setObjectName("PanelColor");
  // White is the colour until Restore, at the end of the constructor, brings back a stored one.
  PanelColor->SetColor(0xFFFFFF);
  PanelColor->setFixedSize(64, 28);
  PanelColor->SetColorWidth(64);
  PanelColor->SetColorHeight(28);
  auto* label = new QLabel("&New color", this);
  label->setBuddy(PanelColor);
  CheckBox = new QCheckBox("&Make Transparent", this);
  CheckBox->setObjectName("CheckBox");
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);

  auto* colour = new QHBoxLayout;
  colour->addWidget(label);
  colour->addWidget(PanelColor);
  colour->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addLayout(colour);
  main->addWidget(CheckBox);
  main->addLayout(buttons);

  connect(PanelColor, &TColoredButton97::clicked, this, [this] { PanelColorClick(); });
  // The buttons close with the form's own result codes, since ExecuteModifyFillColor compares the
  // result with mrOk.
  connect(btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  // The colour and the check box are kept between runs.
  FStorage = std::make_unique<TFormStorage>("TColorModifyForm");
  // The mask keeps the 24 colour bits of a stored number: -1, with all its bits set, becomes
  // 0xFFFFFF.
  FStorage->AddInteger("PanelColor.Color", [this] { return PanelColor->Color(); },
                       [this](int v) { PanelColor->SetColor(v & 0xFFFFFF); });
  FStorage->AddBool("CheckBox.Checked", [this] { return CheckBox->isChecked(); },
                    [this](bool v) { CheckBox->setChecked(v); });
  // Restore comes after both values are registered and both controls exist, as the setters write
  // straight into them.
  FStorage->Restore();
}

// The getters read child widgets; these still exist here, because Qt deletes children in the base
// class destructor, after this body.
TColorModifyForm::~TColorModifyForm() { FStorage->Store(); }

TColor32 TColorModifyForm::FillColor() const { return Color32FromWin(PanelColor->Color()); }

bool TColorModifyForm::MakeTransparent() const { return CheckBox->isChecked(); }

void TColorModifyForm::PanelColorClick() {
  if (const auto chosen = ExecColorDialog(this, QColorOfWin(PanelColor->Color()))) PanelColor->SetColor(WinColorOf(*chosen));
}

// Escape and the window's close button come through reject; sending mrCancel gives them the same
// result as the Cancel button.
void TColorModifyForm::reject() { done(mrCancel); }

// Stores on each close, so a colour chosen and then cancelled is still remembered for the next
// run.
void TColorModifyForm::done(int r) {
  FStorage->Store();
  QDialog::done(r);
}

TColorModifyForm& ColorModifyForm() {
  static QPointer<TColorModifyForm> form;
  return SingleToolWindow(form);
}

// The undo bracket runs before the dialog opens, so it runs on a cancel too. The fill is made only
// after mrOk, with the values read from the closed form; false means that no fill was made.
bool ExecuteModifyFillColor(TDocument& doc, TColorModifyForm& form) {
  doc.UndoRedo().BeginModify();
  doc.UndoRedo().EndModify();
  if (ExecModal(form) != TColorModifyForm::mrOk) return false;
  ModifyFillColor(doc, form.FillColor(), form.MakeTransparent());
  return true;
}

}  // namespace qtx
