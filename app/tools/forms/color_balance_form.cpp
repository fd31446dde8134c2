/*
 * Keeps two views of the same three shifts in step: track bars counting 0 to 200 and spin edits
 * counting -100 to 100, both fed from Model. A user's move of either control goes to Model, and
 * the handler writes the matching number into the other control. FUpdating is set around such
 * writes, because setValue() and setChecked() emit the same signals as the user's hand. Showing
 * the window loads the controls first and then starts the model's session; done() ends that
 * session whichever way the dialog closes.
 */
#include "tools/forms/color_balance_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>
#include <vector>

#include "document/forms/form_storage.h"
#include "services/forms/help_context.h"
#include "services/help_contexts.h"

namespace qtx {

// These limits are the track bars' 0 to 200 less 100, so each value of the edit has exactly one
// slider position.
TBalanceSpinEdit::TBalanceSpinEdit(QWidget* parent) : TSpinEdit(parent) { setRange(-100, 100); }

QString TBalanceSpinEdit::textFromValue(int value) const {
  return QString::fromStdString(TColorBalanceModel::EditText(value));
}

TColorBalanceForm::TColorBalanceForm(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("ColorBalanceForm");
  setWindowTitle("Color Balance");
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetHelpContext(this, kHelpColorBalance);

  grpbxColorBalance = new QGroupBox(" Color Balance: ", this);
  grpbxColorBalance->setObjectName("grpbxColorBalance");
  auto* levels = new QHBoxLayout;
  levels->addWidget(new QLabel("Color Levels:", grpbxColorBalance));
  // The position in this table is the axis number that the handlers receive. It has to agree with
  // the axis numbers that TrackBar() and Edit() tell apart, or a slider would move another axis's
  // edit.
  const struct {
    const char* edit;
    const char* track;
    const char* low;
    const char* high;
    QColor tint;
  } axes[] = {{"edtCyanToRed", "trckbrCyanToRed", "Cyan", "Red", QColor(255, 210, 210)},
              {"edtMagentaToGreen", "trckbrMagentaToGreen", "Magenta", "Green", QColor(210, 255, 210)},
              {"edtYellowToBlue", "trckbrYellowToBlue", "Yellow", "Blue", QColor(210, 220, 255)}};
  // Addresses of the named fields, in the table's order, let one loop fill them. A field is set
  // before its signals are connected, as the handlers look the controls up through these fields.
  TBalanceSpinEdit** edits[] = {&edtCyanToRed, &edtMagentaToGreen, &edtYellowToBlue};
  QSlider** tracks[] = {&trckbrCyanToRed, &trckbrMagentaToGreen, &trckbrYellowToBlue};
  auto* sliders = new QGridLayout;
  for (int axis = 0; axis < 3; ++axis) {
    const auto& a = axes[axis];
    auto* edit = new TBalanceSpinEdit(grpbxColorBalance);
    edit->setObjectName(a.edit);
    edit->setValue(0);
    edit->setMinimumWidth(64);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, a.tint);
    p.setColor(QPalette::Text, Qt::black);
    edit->setPalette(p);
    levels->addWidget(edit);
    auto* track = new QSlider(Qt::Horizontal, grpbxColorBalance);
    track->setObjectName(a.track);
    track->setRange(0, 200);
    // The middle of the track is no shift: 100 - 100 = 0, the value given to the edit above. Both
    // are set before the connections below, so building the form reports no change.
    track->setValue(100);
    track->setTickPosition(QSlider::NoTicks);
    auto* low = new QLabel(a.low, grpbxColorBalance);
    auto* high = new QLabel(a.high, grpbxColorBalance);
    low->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliders->addWidget(low, axis, 0);
    sliders->addWidget(track, axis, 1);
    sliders->addWidget(high, axis, 2);
    *edits[axis] = edit;
    *tracks[axis] = track;
    // The axis is captured by value, since the loop variable is gone by the time a signal arrives.
    connect(track, &QSlider::valueChanged, this, [this, axis] { ChangeColorBalance(axis); });
    connect(edit, &QSpinBox::valueChanged, this, [this, axis] { ChangeColorEdit(axis); });
  }
  levels->addStretch();
  // Tab goes along the row of values, then down the track bars.
  const std::vector<QWidget*> tabs = {edtCyanToRed,    edtMagentaToGreen,    edtYellowToBlue,
                                      trckbrCyanToRed, trckbrMagentaToGreen, trckbrYellowToBlue};
  for (size_t k = 1; k < tabs.size(); ++k) QWidget::setTabOrder(tabs[k - 1], tabs[k]);
  sliders->setColumnStretch(1, 1);
  sliders->setColumnMinimumWidth(0, 60);
  sliders->setColumnMinimumWidth(2, 44);
  auto* balanceBox = new QVBoxLayout(grpbxColorBalance);
  balanceBox->addLayout(levels);
  balanceBox->addLayout(sliders);

  grpbxToneBalance = new QGroupBox(" Tone Balance: ", this);
  grpbxToneBalance->setObjectName("grpbxToneBalance");
  rdbtnShadows = new QRadioButton("&Shadows", grpbxToneBalance);
  rdbtnShadows->setObjectName("rdbtnShadows");
  rdbtnMidtones = new QRadioButton("&Midtones", grpbxToneBalance);
  rdbtnMidtones->setObjectName("rdbtnMidtones");
  rdbtnMidtones->setChecked(true);
  rdbtnHighlights = new QRadioButton("&Highlights", grpbxToneBalance);
  rdbtnHighlights->setObjectName("rdbtnHighlights");
  chckbxPreserveLuminosity = new QCheckBox("&Preserve Luminosity", grpbxToneBalance);
  chckbxPreserveLuminosity->setObjectName("chckbxPreserveLuminosity");
  chckbxPreserveLuminosity->setChecked(true);
  auto* tone = new QVBoxLayout(grpbxToneBalance);
  auto* ranges = new QHBoxLayout;
  for (QRadioButton* b : {rdbtnShadows, rdbtnMidtones, rdbtnHighlights}) {
    ranges->addWidget(b);
    // A change of range toggles two buttons, the one released and the one pressed. Acting on the
    // pressed one alone gives a single ChangeTransferMode() per change.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) ChangeTransferMode();
    });
  }
  ranges->addStretch();
  tone->addLayout(ranges);
  tone->addWidget(chckbxPreserveLuminosity);
  // Unlike toggled, clicked is not emitted by setChecked(), so FormShow() can set the box without
  // reaching the model.
  connect(chckbxPreserveLuminosity, &QCheckBox::clicked, this, [this] { chckbxPreserveLuminosityClick(); });

  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnReset = new QPushButton("&Reset", this);
  btnReset->setObjectName("btnReset");
  btnReset->setToolTip("Reset all tones");
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addSpacing(8);
  buttons->addWidget(btnReset);
  buttons->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(grpbxColorBalance);
  left->addWidget(grpbxToneBalance);
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addLayout(buttons);
  resize(384, 280);
  FStorage = std::make_unique<TFormStorage>("TColorBalanceForm");
  // Runs after resize(), so a stored placement has the last word over the default size.
  FStorage->Restore(this);
}

// Stores once more for a form destroyed without passing through done(). The body stands here
// because the header only forward-declares TFormStorage, and unique_ptr needs the full type to
// delete it.
TColorBalanceForm::~TColorBalanceForm() { FStorage->Store(this); }

// An axis number that is neither of the two tested gives the cyan-red control; Edit() falls back
// the same way, so the pair stays matched.
QSlider* TColorBalanceForm::TrackBar(int axis) const {
  return axis == baMagentaGreen ? trckbrMagentaToGreen : (axis == baYellowBlue ? trckbrYellowToBlue : trckbrCyanToRed);
}

TBalanceSpinEdit* TColorBalanceForm::Edit(int axis) const {
  return axis == baMagentaGreen ? edtMagentaToGreen : (axis == baYellowBlue ? edtYellowToBlue : edtCyanToRed);
}

// The flag is cleared at the end, not put back to its earlier state. A caller that still needs its
// own changes ignored must set it again after this call.
void TColorBalanceForm::ShowSettings() {
  FUpdating = true;
  for (int axis = 0; axis < 3; ++axis) {
    TrackBar(axis)->setValue(Model.TrackPosition(axis));
    Edit(axis)->setValue(Model.Setting(axis));
  }
  FUpdating = false;
}

void TColorBalanceForm::FormShow() {
  // Without the flag, checking another range here would run ChangeTransferMode() as if the user
  // had chosen it.
  FUpdating = true;
  // A mode that is neither shadows nor highlights shows as Midtones.
  const int mode = Model.Balance().TransferMode;
  (mode == tmShadows ? rdbtnShadows : mode == tmHighlights ? rdbtnHighlights : rdbtnMidtones)->setChecked(true);
  chckbxPreserveLuminosity->setChecked(Model.Balance().PreserveLuminosity);
  FUpdating = false;
  ShowSettings();
  Model.FormShow();
}

// Dragging to 130 puts 30 in the edit and sends 130, the unshifted position, to the model. The
// flag keeps the edit's own signal from sending the same change a second time.
void TColorBalanceForm::ChangeColorBalance(int axis) {
  if (FUpdating) return;
  const int position = TrackBar(axis)->value();
  FUpdating = true;
  Edit(axis)->setValue(position - 100);
  FUpdating = false;
  Model.ChangeColorBalance(axis, position);
}

// The model answers with the value it holds, and the track bar follows that, not the typed one: a
// held value of 40 puts it at 140.
void TColorBalanceForm::ChangeColorEdit(int axis) {
  if (FUpdating) return;
  const int typed = Edit(axis)->value();
  const int held = Model.ChangeColorEdit(axis, typed);
  FUpdating = true;
  TrackBar(axis)->setValue(held + 100);
  // A value being typed is left as it is typed: setting it again would write
  // "+4" under the cursor before the next digit lands. The box shows the
  // sign once the typing ends, and a value held to the range at once.
  if (held != typed) Edit(axis)->setValue(held);
  FUpdating = false;
}

void TColorBalanceForm::ChangeTransferMode() {
  if (FUpdating) return;
  Model.ChangeTransferMode(rdbtnShadows->isChecked() ? tmShadows : rdbtnHighlights->isChecked() ? tmHighlights : tmMidtones);
  // The shifts belong to one range at a time, so the sliders and edits must be reloaded once the
  // model has switched.
  ShowSettings();
}

void TColorBalanceForm::chckbxPreserveLuminosityClick() {
  Model.ChangePreserveLuminosity(chckbxPreserveLuminosity->isChecked());
}

void TColorBalanceForm::btnResetClick() {
  Model.btnResetClick();
  ShowSettings();
}

void TColorBalanceForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimised window
  // returns, and must not start the session again.
  if (!e->spontaneous()) FormShow();
}

void TColorBalanceForm::done(int r) {
  // The acceptance has to reach the model before FormClose(), which runs for OK and Cancel alike
  // and is not told the result. The placement is stored while the window is still open.
  if (r == QDialog::Accepted) Model.btnOkClick();
  Model.FormClose();
  FStorage->Store(this);
  QDialog::done(r);
}

}  // namespace qtx
