/*
 * Edits the limits for random gradients and shows the result as a ramp. ExecuteGradEditForm puts
 * the caller's gradient into the model and runs the one shared dialog modally; showing it calls
 * FormShow, which lets the model prepare and draws the ramp. "Random" copies the controls into the
 * model, has it generate and draws again. The caller's string is replaced after OK and stays as it
 * was otherwise.
 */
#include "tools/forms/grad_edit_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "document/forms/form_storage.h"
#include "gr32/qimage_view.h"
#include "services/forms/modal_dialogs.h"
#include "tools/forms/tool_windows.h"
#include "services/forms/spin_edit.h"

namespace qtx {

namespace {

QSpinBox* SpinBox(QWidget* parent, const char* name, int min, int max, int value) {
  return new TSpinEdit(parent, name, min, max, value);
}

}  // namespace

TGradEditForm::TGradEditForm(QWidget* parent) : QDialog(parent) {
  setObjectName("GradEditForm");
  setWindowTitle("Randomize Gradient");

  // The starting values are read from the model, so the defaults are kept in one place.
  Mini = SpinBox(this, "Mini", 2, 20, Model.Mini);
  Maxi = SpinBox(this, "Maxi", 2, 30, Model.Maxi);
  HM = SpinBox(this, "HM", 0, 100, Model.HM);
  HP = SpinBox(this, "HP", 0, 100, Model.HP);
  SM = SpinBox(this, "SM", 0, 100, Model.SM);
  SP = SpinBox(this, "SP", 0, 100, Model.SP);
  LM = SpinBox(this, "LM", 0, 100, Model.LM);
  LP = SpinBox(this, "LP", 0, 100, Model.LP);
  Hue = new QCheckBox("Preserve Hue", this);
  Hue->setObjectName("Hue");
  btnGenerate = new QPushButton("Random", this);
  btnGenerate->setObjectName("btnGenerate");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  GradientView = new QLabel(this);
  GradientView->setObjectName("GradientEditor");
  GradientView->setFixedSize(256, 24);
  GradientView->setScaledContents(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Minimum number of nodes:", this), 0, 0);
  grid->addWidget(Mini, 0, 1);
  grid->addWidget(new QLabel("Maximum number of nodes:", this), 1, 0);
  grid->addWidget(Maxi, 1, 1);
  const struct {
    const char* caption;
    QSpinBox* low;
    QSpinBox* high;
  } ranges[] = {{"Hue between", HM, HP}, {"Saturation between", SM, SP}, {"Luminance between", LM, LP}};
  // Rows 0 and 1 hold the node counts, the three ranges take rows 2 to 4, and "Preserve Hue" ends
  // up in row 5 across four columns.
  int row = 2;
  for (const auto& r : ranges) {
    grid->addWidget(new QLabel(r.caption, this), row, 0);
    grid->addWidget(r.low, row, 1);
    grid->addWidget(new QLabel("and", this), row, 2);
    grid->addWidget(r.high, row, 3);
    ++row;
  }
  grid->addWidget(Hue, row, 0, 1, 4);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnGenerate);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);

  auto* main = new QVBoxLayout(this);
  main->addWidget(GradientView);
  main->addLayout(grid);
  main->addLayout(buttons);

  // The signal toggled also fires when code sets the box, so restoring a stored tick updates the
  // range boxes too.
  connect(Hue, &QCheckBox::toggled, this, [this] { HueClick(); });
  connect(btnGenerate, &QPushButton::clicked, this, [this] { btnGenerateClick(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The ranges and "Preserve Hue" are kept between runs, the node counts not.
  FStorage = std::make_unique<TFormStorage>("TGradEditForm");
  for (QSpinBox* box : {HM, HP, LM, LP, SM, SP})
    FStorage->AddInteger(box->objectName() + ".Value", [box] { return box->value(); },
                         [box](int v) { box->setValue(v); });
  FStorage->AddBool("Hue.Checked", [this] { return Hue->isChecked(); }, [this](bool v) { Hue->setChecked(v); });
  FStorage->Restore(this);
  // A restored value equal to the box's present state emits no signal, so the range boxes are set
  // once by hand.
  HueClick();
}

// Stores here as well, for a window that is destroyed without done. The controls still exist at
// this point: the base class deletes them after this body.
TGradEditForm::~TGradEditForm() { FStorage->Store(this); }

void TGradEditForm::HueClick() {
  // Switched-off boxes keep their numbers, and btnGenerateClick still passes them on.
  for (QSpinBox* box : {HM, HP, SM, SP, LM, LP}) box->setEnabled(!Hue->isChecked());
}

void TGradEditForm::btnGenerateClick() {
  // The limits go over as typed: HM 80 with HP 20 reaches the model in just that order.
  Model.Mini = Mini->value();
  Model.Maxi = Maxi->value();
  Model.HM = HM->value();
  Model.HP = HP->value();
  Model.SM = SM->value();
  Model.SP = SP->value();
  Model.LM = LM->value();
  Model.LP = LP->value();
  Model.Hue = Hue->isChecked();
  Model.btnGenerateClick();
  ShowGradient();
}

void TGradEditForm::FormShow() {
  Model.FormShow();
  ShowGradient();
}

void TGradEditForm::showEvent(QShowEvent* e) {
  // Runs before the base class, so the ramp is in place when the window appears.
  FormShow();
  QDialog::showEvent(e);
}

void TGradEditForm::done(int r) {
  FStorage->Store(this);
  QDialog::done(r);
}

void TGradEditForm::ShowGradient() {
  TBitmap32 ramp(256, 24);
  Model.GradientEditor.DrawToBitmap(ramp, true);
  // The copy gives the pixmap pixels of its own, as ramp is freed on return.
  GradientView->setPixmap(QPixmap::fromImage(AsQImage(ramp).copy()));
}

TGradEditForm& GradEditForm() {
  static QPointer<TGradEditForm> form;
  return SingleToolWindow(form);
}

bool ExecuteGradEditForm(std::string& gradient) {
  TGradEditForm& form = GradEditForm();
  // Must come before ExecModal, because the show event inside it takes the editor's gradient as
  // the starting point. The form lives on between calls, so its last gradient would be shown
  // otherwise.
  form.Model.SetGradientText(gradient);
  // On any other result the caller's string is left untouched.
  if (ExecModal(form) != QDialog::Accepted) return false;
  gradient = form.Model.GradientText();
  return true;
}

}  // namespace qtx
