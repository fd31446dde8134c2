/*
 * Drives a live correction from two sliders: the model gets their values on show and after each
 * change, and renders from them. FShowing marks one use of the window, from the first show event
 * until done, so that the model's FormShow runs once per use. OK settles the model before the
 * dialog closes, while other ways out are settled in done. The sliders are stored between runs
 * whichever way the dialog ends.
 */
#include "tools/forms/equalize_brightness_form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/forms/form_storage.h"
#include "document/forms/slider_control.h"
#include "tools/forms/slider_caption.h"
#include "tools/forms/tool_windows.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"

namespace qtx {

TEqualizeBrightnessForm::TEqualizeBrightnessForm(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("EqualizeBrightnessForm");
  setWindowTitle("Equalize Brightness");
  SetHelpContext(this, kHelpEqualizeBrightness);
  setWindowFlag(Qt::WindowStaysOnTopHint);

  SliderIntensity = MakeToolSlider(this, "SliderIntensity", 0, 100, 5, Model.SliderIntensity);
  SliderVariance = MakeToolSlider(this, "SliderVariance", 0, 100, 5, Model.SliderVariance);
  LabelIntensity = new TSliderCaption("&Correction Level : %", SliderIntensity, this);
  LabelVariance = new TSliderCaption("&Light Variance : %", SliderVariance, this);
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);

  // As in Deformation and Make Seamless: each caption on its slider, the
  // room a taller window has below them.
  for (TSlider* s : {SliderIntensity, SliderVariance}) {
    s->setFixedHeight(28);
    s->setMinimumWidth(220);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(LabelIntensity);
  main->addWidget(SliderIntensity);
  main->addWidget(LabelVariance);
  main->addWidget(SliderVariance);
  main->addStretch();
  main->addLayout(buttons);
  // It opens as tall as its controls need (a window never shown is 480
  // pixels high: the room went into bands between the rows).
  SetLeastSize(*this, sizeHint().expandedTo(QSize(280, 0)));

  for (TSlider* s : {SliderIntensity, SliderVariance})
    connect(s, &TKvoCustomSlider::OnChanged, this, [this, s] {
      s->update();
      SliderChanged();
    });
  // The buttons go to handlers of the form, not straight to accept and reject, so that the model
  // is settled first.
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  // Both sliders are kept between runs.
  FStorage = std::make_unique<TFormStorage>("TEqualizeBrightnessForm");
  for (TSlider* s : {SliderIntensity, SliderVariance})
    FStorage->AddInteger(s->objectName() + ".Value", [s] { return s->Value(); }, [s](int v) { s->SetValue(v); });
  FStorage->Restore();
}

// Covers a window destroyed while still open. After a normal close done has already called
// FormClose, so the model must bear a second call.
TEqualizeBrightnessForm::~TEqualizeBrightnessForm() { Model.FormClose(); }

void TEqualizeBrightnessForm::FormShow() {
  // The model was built before the stored slider values were restored, so it takes them over
  // before its own FormShow.
  Model.SliderIntensity = SliderIntensity->Value();
  Model.SliderVariance = SliderVariance->Value();
  LabelIntensity->UpdateCaption();
  LabelVariance->UpdateCaption();
  Model.FormShow();
}

void TEqualizeBrightnessForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Show events also come when a minimised window returns; the use already running goes on then.
  if (FShowing) return;
  FShowing = true;
  FormShow();
}

void TEqualizeBrightnessForm::SliderChanged() {
  Model.SliderIntensity = SliderIntensity->Value();
  Model.SliderVariance = SliderVariance->Value();
  Model.Preview();
}

void TEqualizeBrightnessForm::btnOkClick() {
  Model.btnOkClick();
  accept();
}

void TEqualizeBrightnessForm::btnCancelClick() {
  // The reject below leads to done, which calls the model's btnCancelClick again, so one press of
  // Cancel reaches it twice. Esc reaches it through done alone.
  Model.btnCancelClick();
  reject();
}

void TEqualizeBrightnessForm::done(int r) {
  // Esc and the close button arrive here without having passed btnCancelClick.
  if (r != QDialog::Accepted) Model.btnCancelClick();
  Model.FormClose();
  // Lets the next show begin a new use.
  FShowing = false;
  FStorage->Store();
  QDialog::done(r);
}

TEqualizeBrightnessForm& EqualizeBrightnessForm() {
  // A QPointer turns null when its dialog is destroyed, so no dangling pointer stays behind in the
  // static.
  static QPointer<TEqualizeBrightnessForm> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
