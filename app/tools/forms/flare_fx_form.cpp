#include "tools/forms/flare_fx_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "document/forms/form_storage.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "tools/forms/tool_windows.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/run_gate.h"
#include "services/help_contexts.h"
#include "services/forms/spin_edit.h"

namespace qtx {

namespace {

QSpinBox* FlareEdit(QWidget* parent, const char* name, const char* hint) {
  auto* e = new TSpinEdit(parent, name, 1, 1000, 100);
  e->setToolTip(hint);
  e->setMinimumWidth(80);
  return e;
}

// The hourglass while a render runs, the cursor before it back afterwards
// (also when the render throws).

}  // namespace

TFlareFXForm::TFlareFXForm(QWidget* parent, IToolHost* host)
    : QDialog(parent), Model(host ? *host : ToolHost()) {
  setObjectName("FlareFXForm");
  setWindowTitle("Flare FX");
  SetHelpContext(this, kHelpFlareFX);
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  EditX = FlareEdit(this, "EditX", "Horizontal position");
  EditY = FlareEdit(this, "EditY", "Vertical position");
  EditS = FlareEdit(this, "EditS", "Size of the flare");
  EditK = FlareEdit(this, "EditK", "Length of the flare");

  auto* grid = new QGridLayout;
  const struct {
    const char* Caption;
    QSpinBox* Edit;
    const char* Unit;
  } rows[] = {{"Horizontal", EditX, "pixels"}, {"Vertical", EditY, "pixels"}, {"Size", EditS, "%"}, {"Length", EditK, "%"}};
  int row = 0;
  for (const auto& r : rows) {
    auto* caption = new QLabel(r.Caption, this);
    caption->setBuddy(r.Edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(r.Edit, row, 1);
    grid->addWidget(new QLabel(r.Unit, this), row, 2);
    ++row;
  }

  btnOk = new QPushButton("OK", this);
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
  main->addLayout(grid);
  main->addLayout(buttons);
  SetLeastSize(*this, sizeHint());

  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  Timer->setInterval(500);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, [this] { ShowFlareFX(); });
  for (QSpinBox* e : {EditX, EditY, EditS, EditK})
    connect(e, &QSpinBox::valueChanged, this, [this] { EditChange(); });
  connect(btnOk, &QPushButton::clicked, this, [this] {
    // OK while the flare was stopped half-way keeps the whole flare.
    if (Model.PreviewStopped()) ShowFlareFX();
    if (!Model.PreviewStopped()) Model.OK();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The four values are kept between runs.
  FStorage = std::make_unique<TFormStorage>("TFlareFXForm");
  for (QSpinBox* e : {EditX, EditY, EditS, EditK})
    FStorage->AddInteger(e->objectName() + ".Value", [e] { return e->value(); }, [e](int v) { e->setValue(v); });
  FStorage->Restore();
  Timer->stop();  // restoring the values is no change of the user's
}

TFlareFXForm::~TFlareFXForm() { Model.Close(); }

void TFlareFXForm::EditChange() {
  Timer->stop();
  Timer->start();
}

void TFlareFXForm::ShowFlareFX() {
  Timer->stop();
  TBusyCursor busy;
  Model.EditX = EditX->value();
  Model.EditY = EditY->value();
  Model.EditS = EditS->value();
  Model.EditK = EditK->value();
  Model.ShowFlareFX();
  // Stopped by the user's input: once that has acted, the flare comes
  // again if the window is still open.
  if (Model.PreviewStopped())
    AfterHeldInput(this, [this] {
      if (isVisible() && Model.PreviewStopped()) ShowFlareFX();
    });
}

void TFlareFXForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (FShowing) return;
  FShowing = true;
  // A copy of the target, then the first render with the current values.
  Model.Show();
  ShowFlareFX();
}

void TFlareFXForm::done(int r) {
  Timer->stop();
  // OK sets Accepted; every other way out puts the copy back.
  Model.Close();
  FShowing = false;
  FStorage->Store();
  QDialog::done(r);
}

TFlareFXForm& FlareFXForm() {
  static QPointer<TFlareFXForm> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
