/*
 * Feeds two sliders to the model and decides when the model renders, keeps or reverts its result.
 * Showing the window starts Timer1, whose tick does the first render; later slider changes render
 * at once through SliderChanged. Both paths copy the sliders into the model first, and a run that
 * reports it was not finished is queued again through AfterHeldInput. Closing ends in done, which
 * stops the timer, settles the picture with the model and stores the sliders.
 */
#include "tools/forms/deform_form.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "document/forms/form_storage.h"
#include "document/forms/slider_control.h"
#include "services/forms/help_context.h"
#include "services/forms/run_gate.h"
#include "tools/forms/slider_caption.h"
#include "services/help_contexts.h"

namespace qtx {

TDeformForm::TDeformForm(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("DeformForm");
  setWindowTitle("Deformation");
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetHelpContext(this, kHelpDeformation);

  SliderSmooth = MakeToolSlider(this, "SliderSmooth", 0, 100, 5, Model.SliderSmooth);
  SliderTwist = MakeToolSlider(this, "SliderTwist", 0, 100, 5, Model.SliderTwist);
  Label1 = new TSliderCaption("&Smoothness : %", SliderSmooth, this);
  Label1->setObjectName("Label1");
  Label2 = new TSliderCaption("&Intertwist : %", SliderTwist, this);
  Label2->setObjectName("Label2");
  for (TSlider* s : {SliderSmooth, SliderTwist}) {
    s->setFixedHeight(28);
    s->setMinimumWidth(220);
    // The pointer s is captured by value, since the loop variable is gone when the signal fires.
    connect(s, &TKvoCustomSlider::OnChanged, this, [this, s] {
      s->update();
      SliderChanged();
    });
  }
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(TDeformModel::kTimerInterval);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  auto* left = new QVBoxLayout;
  left->addWidget(Label1);
  left->addWidget(SliderSmooth);
  left->addWidget(Label2);
  left->addWidget(SliderTwist);
  left->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addLayout(buttons);

  // Both sliders are kept between runs.
  FStorage = std::make_unique<TFormStorage>("TDeformForm");
  // The keys come from the object names, such as "SliderSmooth.Value", so renaming a control loses
  // its stored value.
  for (TSlider* s : {SliderSmooth, SliderTwist})
    FStorage->AddInteger(s->objectName() + ".Value", [s] { return s->Value(); }, [s](int v) { s->SetValue(v); });
  FStorage->Restore();
}

// Defined here, where TFormStorage is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
TDeformForm::~TDeformForm() = default;

void TDeformForm::FormShow() {
  // The captions were made before the stored values were restored.
  Label1->UpdateCaption();
  Label2->UpdateCaption();
  Model.FormShow();
  if (Model.Timer1Enabled()) Timer1->start();
}

void TDeformForm::Timer1Timer() {
  // Timer1 is a repeating timer; without this stop it would tick again after each interval.
  Timer1->stop();
  Model.SliderSmooth = SliderSmooth->Value();
  Model.SliderTwist = SliderTwist->Value();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool done = Model.Timer1Timer();
  QGuiApplication::restoreOverrideCursor();
  if (!done) PreviewAgainAfterInput();
}

// A preview the user's input stopped comes again once that input acted, if
// the window is still open (a close needs none) and still shows none.
void TDeformForm::PreviewAgainAfterInput() {
  AfterHeldInput(this, [this] {
    // (Not when the input itself previewed again: a slider moved.)
    if (isVisible() && Model.PreviewStopped()) Timer1->start();
  });
}

void TDeformForm::SliderChanged() {
  Model.SliderSmooth = SliderSmooth->Value();
  Model.SliderTwist = SliderTwist->Value();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool done = Model.SliderChanged();
  QGuiApplication::restoreOverrideCursor();
  if (!done) PreviewAgainAfterInput();
}

void TDeformForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance after minimising, and must not
  // begin a new session.
  if (!e->spontaneous()) FormShow();
}

void TDeformForm::done(int r) {
  // No tick may start a render once the result is being settled.
  Timer1->stop();
  // OK while the preview was stopped keeps the whole chain's result: it
  // runs once more first (stopped again, nothing is kept).
  if (r == QDialog::Accepted && Model.PreviewStopped()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Model.SliderChanged();
    QGuiApplication::restoreOverrideCursor();
  }
  // OK with a complete preview keeps it, also when the run above has just completed it. Cancel, or
  // an OK whose extra run was stopped too, takes the other branch.
  if (r == QDialog::Accepted && !Model.PreviewStopped())
    Model.btnOkClick();
  else
    Model.btnCancelClick();
  Model.FormClose();
  // The sliders are stored after Cancel as well.
  FStorage->Store();
  QDialog::done(r);
}

}  // namespace qtx
