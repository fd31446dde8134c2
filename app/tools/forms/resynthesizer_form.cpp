/*
 * Collects the settings for a texture synthesis run in a non-modal tool window and has the model
 * carry it out. Check boxes write to FResynth() on each click, while slider and number box show
 * one value and are kept in step under FSyncing. Showing the window calls Model.FormShow() and
 * refills the source list; hiding it calls Model.FormClose() and stores the placement. Generate
 * passes on the chosen list index, and the window closes whatever the outcome.
 */
#include "tools/forms/resynthesizer_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QHideEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

#include "document/forms/form_storage.h"
#include "document/forms/slider_control.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "tools/forms/slider_caption.h"
#include "services/help_contexts.h"
#include "services/forms/spin_edit.h"
#include "progress/progress.h"

namespace qtx {

TResynthesizerForm::TResynthesizerForm(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("ResynthesizerForm");
  setWindowTitle("Resynthesizer");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  SetHelpContext(this, kHelpResynthesizer);

  GroupInput = new QGroupBox(" Input ", this);
  GroupInput->setObjectName("GroupInput");
  ComboBox = new QComboBox(GroupInput);
  ComboBox->setObjectName("ComboBox");
  // A drop-down list: the source is one of the open documents it offers
  // (their names typed pick them), never a text that names none.
  ComboBox->setMinimumWidth(200);
  auto* inputRow = new QHBoxLayout(GroupInput);
  auto* source = new QLabel("Texture source : ", GroupInput);
  source->setBuddy(ComboBox);
  inputRow->addWidget(source);
  inputRow->addWidget(ComboBox, 1);

  GroupOutput = new QGroupBox(" Output: ", this);
  GroupOutput->setObjectName("GroupOutput");
  chckbxHTile = new QCheckBox("Make horizontally tileable", GroupOutput);
  chckbxHTile->setObjectName("chckbxHTile");
  chckbxVTile = new QCheckBox("Make vertically tileable", GroupOutput);
  chckbxVTile->setObjectName("chckbxVTile");
  chckbxUseBorder = new QCheckBox("Fit output to bordering pixels", GroupOutput);
  chckbxUseBorder->setObjectName("chckbxUseBorder");
  chckbxUseBorder->setToolTip("Do not change border pixels.");
  auto* outputColumn = new QVBoxLayout(GroupOutput);
  for (QCheckBox* c : {chckbxHTile, chckbxVTile, chckbxUseBorder}) {
    c->setChecked(true);
    outputColumn->addWidget(c);
  }

  GroupPersonality = new QGroupBox(" Personality ", this);
  GroupPersonality->setObjectName("GroupPersonality");
  edtAutism = new TFloatSpinEdit(GroupPersonality);
  edtAutism->setObjectName("edtAutism");
  edtAutism->setRange(0.01, 1.0);
  edtAutism->setSingleStep(0.01);
  edtAutism->setDecimals(2);
  edtAutism->setValue(0.12);
  SliderAutism = MakeToolSlider(GroupPersonality, "SliderAutism", 0, 100, 5, TResynthesizerModel::kSliderStart);
  SliderAutism->setMinimumWidth(200);
  auto* personality = new QGridLayout(GroupPersonality);
  auto* sensitivity = new QLabel("Sensitivity to outliers : ", GroupPersonality);
  sensitivity->setBuddy(edtAutism);
  personality->addWidget(sensitivity, 0, 0);
  personality->addWidget(edtAutism, 0, 1);
  personality->addWidget(SliderAutism, 1, 0, 1, 2);
  personality->setColumnStretch(0, 1);

  btnOk = new QPushButton("Generate", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);

  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupInput);
  main->addWidget(GroupOutput);
  main->addWidget(GroupPersonality);
  main->addLayout(buttons);

  // clicked, unlike toggled, is not emitted by setChecked(), so the ticks set above do not reach
  // FResynth(); only clicks do.
  connect(chckbxHTile, &QCheckBox::clicked, this, [this] { FResynth().SetHorizTile(chckbxHTile->isChecked()); });
  connect(chckbxVTile, &QCheckBox::clicked, this, [this] { FResynth().SetVertTile(chckbxVTile->isChecked()); });
  connect(chckbxUseBorder, &QCheckBox::clicked, this,
          [this] { FResynth().SetUseBorder(chckbxUseBorder->isChecked()); });
  connect(SliderAutism, &TKvoCustomSlider::OnChange, this, [this] { SliderAutismChange(); });
  connect(edtAutism, &QDoubleSpinBox::valueChanged, this, [this] { edtAutismChange(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  // Only the placement is kept; the controls start afresh every run.
  FStorage = std::make_unique<TFormStorage>("TResynthesizerForm");
  FStorage->Restore(this);
}

// When the base destructor hides a visible window, this class's hideEvent is no longer reached, so
// its work is done here. After an ordinary hide both calls run a second time, so Model.FormClose()
// has to bear repeating.
TResynthesizerForm::~TResynthesizerForm() {
  FStorage->Store(this);
  Model.FormClose();
}

void TResynthesizerForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, such as a restore after minimising; refilling
  // the list then would discard the user's choice.
  if (!e->spontaneous()) FormShow();
}

// The model goes first, because the names and the preselected index are read from it afterwards.
// Entries keep the model's order, so a list index can go straight to Generate.
void TResynthesizerForm::FormShow() {
  Model.FormShow();
  ComboBox->clear();
  for (const std::string& name : Model.Names()) ComboBox->addItem(QString::fromStdString(name));
  ComboBox->setCurrentIndex(Model.ChosenAtShow());
}

void TResynthesizerForm::SliderAutismChange() {
  if (FSyncing) return;
  // Without the flag, setValue would come back through edtAutismChange and set the slider a second
  // time.
  FSyncing = true;
  edtAutism->setValue(Model.SliderChanged(SliderAutism->Value()));
  FSyncing = false;
}

// The reverse way: the number is turned into a slider position, and the model is given that
// position. The number stays as typed, even where neighbouring values share a position.
void TResynthesizerForm::edtAutismChange() {
  if (FSyncing) return;
  FSyncing = true;
  const int position = TResynthesizerModel::SliderPosition(edtAutism->value());
  // Has to be taken before SetValue, after which the two would agree.
  const bool moved = position != SliderAutism->Value();
  SliderAutism->SetValue(position);
  // The slider's own handler returns early under FSyncing, so the model is told here.
  if (moved) Model.SliderChanged(position);
  FSyncing = false;
}

void TResynthesizerForm::btnOkClick() {
  QApplication::processEvents();
  // Read after processEvents, so a selection change still waiting in the queue counts. It is -1
  // when the list has no selection.
  const int chosen = ComboBox->currentIndex();
  try {
    const TResynthOutcome outcome = Model.Generate(
        chosen,
        [this] {
          // Only Abort stops the run; any other answer lets it go on.
          return AskQuestion(this, QString::fromStdString(TResynthesizerModel::LargeOutputWarning()),
                             QMessageBox::Ok | QMessageBox::Abort, QMessageBox::Warning) != QMessageBox::Abort;
        },
        [this] {
          // The window goes as soon as the run is over, and the program
          // draws what lay under it before it tidies up after the run.
          hide();
          Progress().Pump();
        });
    // Only Failed brings up a message; other outcomes close the window silently.
    if (outcome == TResynthOutcome::Failed) ShowError(this, ResynthResultText(Model.Result()));
  } catch (const std::exception& e) {
    // Caught here because exceptions must not travel through Qt's event delivery.
    ShowError(this, QString::fromUtf8(e.what()));
  }
  // Reached after errors too, and also when the callback has already hidden the window.
  close();
}

void TResynthesizerForm::btnCancelClick() { close(); }

// Covers each way the window goes: Cancel, the close button, and hide() during a run, when
// Model.FormClose() is called while Generate is still on the stack. Minimising is spontaneous and
// does not end the session.
void TResynthesizerForm::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (e->spontaneous()) return;
  Model.FormClose();
  FStorage->Store(this);
}

}  // namespace qtx
