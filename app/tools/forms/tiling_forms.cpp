/*
 * Scrolling, Spread and Make Seamless work as thin shells over preview models. A change in a
 * control is copied into the model, the model runs under a busy cursor, and the captions or
 * enabled states are then read back from it. Handlers return while FLoading is set, and each
 * constructor clears it only after the stored settings are back. A show by the program starts the
 * first preview, and done() passes the outcome to the model, closes it and stores the settings.
 */
#include "tools/forms/tiling_forms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "document/forms/form_storage.h"
#include "document/forms/slider_control.h"
#include "services/forms/help_context.h"
#include "tools/forms/slider_caption.h"
#include "services/forms/qt_helpers.h"
#include "services/help_contexts.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

constexpr const char* kTiledHint = "Press F1 for Help, F11 for Full Screen Edit mode.";

// The hourglass for the length of a preview.

bool IsUndoKey(const QKeyEvent* e) {
  // The typed character is compared, so both "o" and Shift+O count. Ctrl+O and Alt+O do not, which
  // leaves Alt+O to the mnemonic in "Und&o".
  return (e->text() == "o" || e->text() == "O") && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Esc alone: over the tiled view it ends the view, else it cancels.
bool IsPlainEsc(const QKeyEvent* e) { return e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier; }

// The dialog stays the top window and takes the keyboard again after the
// tiled view came or went.
void KeepOnTop(QDialog& form) {
  // raise() changes only the stacking order. The other two calls bring the keyboard back, so that
  // the next F11 or Esc reaches the dialog's keyPressEvent.
  form.raise();
  form.activateWindow();
  form.setFocus();
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- spin edit

void TOffsetSpinEdit::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  // Arrows and function keys carry no text, and the empty test must come first because at(0) needs
  // a character. 0x7F is what Delete can send.
  if (t.isEmpty() || t.at(0).unicode() < 0x20 || t.at(0).unicode() == 0x7F) {
    TSpinEdit::keyPressEvent(e);  // editing keys, Backspace, Enter and Esc
    return;
  }
  if (IsUndoKey(e)) {
    // An ignored key event travels up the parents, through the group box to the dialog, whose
    // keyPressEvent runs btnUndoClick. The letter thus works while an offset box has the focus.
    e->ignore();  // the dialog's
    return;
  }
  // Accepting a dropped key ends it here, where ignoring it would hand it to the dialog. Typing
  // "-5" therefore passes on only the 5.
  const QChar c = t.at(0);
  if ((c >= '0' && c <= '9') || c == '.')
    TSpinEdit::keyPressEvent(e);
  else
    e->accept();  // dropped, the minus sign included
}

// ---------------------------------------------------------------- Scrolling and Spread

TTiledOffsetForm::TTiledOffsetForm(const TDesign& d, std::unique_ptr<TTiledPreviewModel> model, QWidget* parent)
    : QDialog(parent), FModel(std::move(model)) {
  setObjectName(d.ObjectName);
  setWindowTitle(d.Caption);
  // The flags are set before the first show, because changing them on a visible window hides it.
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetHelpContext(this, d.HelpContext);
  setToolTip(kTiledHint);

  GroupBox1 = new QGroupBox(d.Group, this);
  GroupBox1->setObjectName("GroupBox1");
  auto* grid = new QGridLayout(GroupBox1);
  // Entry i of each array belongs to row i. The arrays hold the addresses of the members, so pass
  // 0 fills OffsetX and LabelX, and pass 1 fills OffsetY and LabelY.
  TOffsetSpinEdit** edits[] = {&OffsetX, &OffsetY};
  QLabel** labels[] = {&LabelX, &LabelY};
  const char* names[] = {"OffsetX", "OffsetY"};
  const char* texts[] = {d.LabelX, d.LabelY};
  for (int i = 0; i < 2; ++i) {
    auto* edit = new TOffsetSpinEdit(GroupBox1);
    edit->setObjectName(names[i]);
    // The range goes in before the value: a spin box cuts a value to its current range, which
    // starts as 0 to 99.
    edit->setRange(d.Min, d.Max);
    edit->setValue(d.Value);
    edit->setMinimumWidth(80);
    auto* label = new QLabel(texts[i], GroupBox1);
    label->setBuddy(edit);
    grid->addWidget(label, i, 0);
    grid->addWidget(edit, i, 1);
    if (d.Unit) grid->addWidget(new QLabel(d.Unit, GroupBox1), i, 2);
    *edits[i] = edit;
    *labels[i] = label;
    connect(edit, &QSpinBox::valueChanged, this, [this] { RunChange(); });
  }
  grid->setColumnStretch(1, 1);

  btnOk = MakeButton(this, "btnOk", "OK");
  // With autoDefault off on the other two buttons, focusing them does not take the default role
  // away from OK.
  btnOk->setDefault(true);
  btnUndo = MakeButton(this, "btnUndo", "Und&o");
  KeepCaptionUntranslated(btnUndo);  // "Undo" or "Redo", in the language in use
  btnUndo->setAutoDefault(false);
  btnCancel = MakeButton(this, "btnCancel", "Cancel");
  btnCancel->setAutoDefault(false);
  // accept and reject both lead to done(), where the model learns the outcome, so no button calls
  // the model's OK or Cancel itself.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnUndo, &QPushButton::clicked, this, [this] { btnUndoClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnUndo);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addWidget(GroupBox1, 1);
  main->addLayout(buttons);

  // Both offsets are kept between runs.
  FStorage = std::make_unique<TFormStorage>(d.Section);
  // The storage keys are built from the object names, for example "OffsetX.Value", so renaming a
  // box would lose its kept value.
  for (TOffsetSpinEdit* e : {OffsetX, OffsetY})
    FStorage->AddInteger(e->objectName() + ".Value", [e] { return e->value(); }, [e](int v) { e->setValue(v); });
  // Restoring a different value fires valueChanged and so RunChange. FLoading is cleared only
  // afterwards, which keeps the model from running before the dialog shows; FormShow passes the
  // restored values on.
  FStorage->Restore();
  FLoading = false;
}

TTiledOffsetForm::~TTiledOffsetForm() = default;

void TTiledOffsetForm::ShowUndoCaption() { btnUndo->setText(QString::fromStdString(FModel->UndoCaption())); }

void TTiledOffsetForm::FormShow() {
  // Values restored in the constructor have not reached the model yet, so both are copied before
  // it starts.
  FModel->OffsetX = OffsetX->value();
  FModel->OffsetY = OffsetY->value();
  {
    TBusyCursor busy;
    FModel->FormShow();
  }
  ShowUndoCaption();
}

void TTiledOffsetForm::RunChange() {
  if (FLoading) return;
  FModel->OffsetX = OffsetX->value();
  FModel->OffsetY = OffsetY->value();
  {
    // The inner block limits the busy cursor to the model's call.
    TBusyCursor busy;
    FModel->RunChange();
  }
  ShowUndoCaption();
}

void TTiledOffsetForm::btnUndoClick() {
  {
    TBusyCursor busy;
    FModel->btnUndoClick();
  }
  ShowUndoCaption();
}

void TTiledOffsetForm::FullScreenKey() {
  FModel->ToggleTiledView();
  KeepOnTop(*this);
}

void TTiledOffsetForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. They must not start the model a second time.
  if (!e->spontaneous()) FormShow();
}

void TTiledOffsetForm::keyPressEvent(QKeyEvent* e) {
  if (IsUndoKey(e)) {
    btnUndoClick();
    return;
  }
  if (e->key() == Qt::Key_F11 && e->modifiers() == Qt::NoModifier) {
    FullScreenKey();
    return;
  }
  // EndTiledView acts as well as tests, so the key is checked first. When it returns false, Esc
  // goes on to QDialog and cancels; with a tiled view open, the first Esc ends the view and the
  // second closes the dialog.
  if (IsPlainEsc(e) && FModel->EndTiledView()) {
    KeepOnTop(*this);
    return;
  }
  QDialog::keyPressEvent(e);
}

// OK, Cancel, Esc and the window's frame all arrive here. The model is told to keep or cancel
// before FormClose.
void TTiledOffsetForm::done(int r) {
  if (r == QDialog::Accepted)
    FModel->btnOkClick();
  else
    FModel->btnCancelClick();
  FModel->FormClose();
  ShowUndoCaption();
  FStorage->Store();
  QDialog::done(r);
}

// The braces fill the design by position, and several neighbours are strings, so two swapped
// entries would still compile.
TRollForm::TRollForm(QWidget* parent, IToolHost* host)
    : TTiledOffsetForm({"RollForm", "Scrolling", kHelpScrolling, " Scroll Image ", "Offset &X:", "Offset &Y:", "pixels",
                        TRollModel::kMinOffset, TRollModel::kMaxOffset, 0, "TRollForm"},
                       std::make_unique<TRollModel>(host), parent) {}

// Both repeats start at 1, where the scrolling offsets start at 0. The null unit leaves out the
// third grid column.
TSpreadForm::TSpreadForm(QWidget* parent, IToolHost* host)
    : TTiledOffsetForm({"SpreadForm", "Spread", kHelpSpread, " Spread Image ", "&Horizontal repeat:", "&Vertical repeat:",
                        nullptr, TSpreadModel::kMinRepeat, TSpreadModel::kMaxRepeat, 1, "TSpreadForm"},
                       std::make_unique<TSpreadModel>(host), parent) {}

// ---------------------------------------------------------------- Make Seamless

TMakeSeamlessForm::TMakeSeamlessForm(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("MakeSeamlessForm");
  setWindowTitle("Make Seamless");
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetHelpContext(this, kHelpMakeSeamless);
  setToolTip(kTiledHint);

  // The starting positions come from the model, so the two agree until stored values replace them.
  SliderX = MakeToolSlider(this, "SliderX", 0, 100, 5, Model.SliderX);
  SliderY = MakeToolSlider(this, "SliderY", 0, 100, 5, Model.SliderY);
  Label1 = new TSliderCaption("Horizontal Shift : %", SliderX, this);
  Label1->setObjectName("Label1");
  Label2 = new TSliderCaption("Vertical Shift : %", SliderY, this);
  Label2->setObjectName("Label2");
  for (TSlider* s : {SliderX, SliderY}) {
    s->setFixedHeight(28);
    s->setMinimumWidth(220);
  }

  RadioGroup = new QGroupBox(" Direction ", this);
  RadioGroup->setObjectName("RadioGroup");
  rbHorizontal = new QRadioButton("Horizontal", RadioGroup);
  rbVertical = new QRadioButton("Vertical", RadioGroup);
  rbBilateral = new QRadioButton("Bilateral", RadioGroup);
  rbHorizontal->setObjectName("rbHorizontal");
  rbVertical->setObjectName("rbVertical");
  rbBilateral->setObjectName("rbBilateral");
  // Checked before the toggled signals are connected, so the starting choice calls no handler.
  rbBilateral->setChecked(true);
  auto* directions = new QVBoxLayout(RadioGroup);
  for (QRadioButton* b : {rbHorizontal, rbVertical, rbBilateral}) {
    directions->addWidget(b);
    // Changing the direction toggles two buttons, one off and one on. Only the one going on
    // counts, which gives one preview per change.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) RadioGroupClick();
    });
  }

  CheckBox1 = new QCheckBox("Preserve size.", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox2 = new QCheckBox("Full Screen Edit mode.", this);
  CheckBox2->setObjectName("CheckBox2");
  // clicked, unlike toggled, is not sent by setChecked. Code can therefore restore or correct
  // these boxes without running a preview or switching the view again.
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { SliderChanged(); });
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { FullScreenEditClick(); });

  btnOk = MakeButton(this, "btnOk", "OK");
  btnOk->setDefault(true);
  btnCancel = MakeButton(this, "btnCancel", "Cancel");
  btnCancel->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The preview hangs on OnChanged, while the captions follow OnChange.
  for (TSlider* s : {SliderX, SliderY})
    connect(s, &TKvoCustomSlider::OnChanged, this, [this, s] {
      s->update();
      SliderChanged();
    });

  auto* left = new QVBoxLayout;
  left->addWidget(Label1);
  left->addWidget(SliderX);
  left->addWidget(Label2);
  left->addWidget(SliderY);
  auto* options = new QHBoxLayout;
  options->addWidget(RadioGroup);
  auto* checks = new QVBoxLayout;
  checks->addStretch();
  checks->addWidget(CheckBox1);
  checks->addWidget(CheckBox2);
  options->addLayout(checks, 1);
  left->addLayout(options);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addLayout(buttons);

  // "Preserve size.", the direction and both shifts are kept between runs;
  // putting them back runs nothing (the dialog has not been shown yet).
  FStorage = std::make_unique<TFormStorage>("TMakeSeamlessForm");
  FStorage->AddBool("CheckBox1.Checked", [this] { return CheckBox1->isChecked(); },
                    [this](bool v) { CheckBox1->setChecked(v); });
  FStorage->AddInteger("RadioGroup.ItemIndex", [this] { return ItemIndex(); }, [this](int v) { SetItemIndex(v); });
  for (TSlider* s : {SliderX, SliderY})
    FStorage->AddInteger(s->objectName() + ".Value", [s] { return s->Value(); }, [s](int v) { s->SetValue(v); });
  FStorage->Restore();
  FLoading = false;
  // The direction handler was held back during Restore, so the model gets the restored size option
  // and direction here. ShowEnabling must come after, since it asks the model; the shifts follow
  // in FormShow.
  Model.PreserveSize = CheckBox1->isChecked();
  Model.RadioGroupClick(ItemIndex());
  ShowEnabling();
}

TMakeSeamlessForm::~TMakeSeamlessForm() = default;

int TMakeSeamlessForm::ItemIndex() const {
  return rbHorizontal->isChecked() ? 0 : rbVertical->isChecked() ? 1 : 2;
}

// An index other than 0 or 1 selects Bilateral, so an odd stored number such as 7 still gives a
// valid choice.
void TMakeSeamlessForm::SetItemIndex(int index) {
  (index == 0 ? rbHorizontal : index == 1 ? rbVertical : rbBilateral)->setChecked(true);
}

void TMakeSeamlessForm::ShowEnabling() {
  SliderX->setEnabled(Model.SliderXEnabled());
  Label1->setEnabled(Model.SliderXEnabled());
  SliderY->setEnabled(Model.SliderYEnabled());
  Label2->setEnabled(Model.SliderYEnabled());
  CheckBox1->setEnabled(Model.PreserveSizeEnabled());
}

void TMakeSeamlessForm::FormShow() {
  Label1->UpdateCaption();
  Label2->UpdateCaption();
  Model.SliderX = SliderX->Value();
  Model.SliderY = SliderY->Value();
  Model.PreserveSize = CheckBox1->isChecked();
  {
    TBusyCursor busy;
    Model.FormShow();
  }
  ShowEnabling();
}

// Serves both sliders and "Preserve size."; all three values are copied each time, whichever one
// changed.
void TMakeSeamlessForm::SliderChanged() {
  if (FLoading) return;
  Model.SliderX = SliderX->Value();
  Model.SliderY = SliderY->Value();
  Model.PreserveSize = CheckBox1->isChecked();
  TBusyCursor busy;
  Model.SliderChanged();
}

void TMakeSeamlessForm::RadioGroupClick() {
  if (FLoading) return;
  Model.SliderX = SliderX->Value();
  Model.SliderY = SliderY->Value();
  Model.PreserveSize = CheckBox1->isChecked();
  {
    TBusyCursor busy;
    Model.RadioGroupClick(ItemIndex());
  }
  // The new direction can change which controls apply, so the enabled states are read only after
  // the model has taken it.
  ShowEnabling();
}

void TMakeSeamlessForm::FullScreenEditClick() {
  Model.FullScreenEditClick();
  // F11 arrives here without a click on the box, so its tick is taken from the model's state after
  // the switch.
  CheckBox2->setChecked(Model.FullScreenEdit);
  KeepOnTop(*this);
}

void TMakeSeamlessForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

void TMakeSeamlessForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F11 && e->modifiers() == Qt::NoModifier) {
    FullScreenEditClick();
    return;
  }
  if (IsPlainEsc(e) && Model.EndTiledView()) {
    // Esc ended the view behind the box's back, so the tick is brought in line.
    CheckBox2->setChecked(Model.FullScreenEdit);
    KeepOnTop(*this);
    return;
  }
  QDialog::keyPressEvent(e);
}

void TMakeSeamlessForm::done(int r) {
  if (r == QDialog::Accepted)
    Model.btnOkClick();
  else
    Model.btnCancelClick();
  Model.FormClose();
  // Read after FormClose, so that the box shows the state the model was left in when the dialog is
  // next opened.
  CheckBox2->setChecked(Model.FullScreenEdit);
  FStorage->Store();
  QDialog::done(r);
}

}  // namespace qtx
