/*
 * Shows one angle slider with its caption laid over it and passes the slider's changes to a
 * TLightDirectionModel. OnChange asks the model for the new caption text, while OnChanged repaints
 * the slider and tells the model, whose callbacks are set by the parameters dialog. A click on the
 * caption gives the slider the keyboard.
 */
#include "textures/forms/light_direction_form.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "document/forms/slider_control.h"
#include "tools/forms/tool_windows.h"

namespace qtx {

namespace {
constexpr int kLightClientWidth = 169;
constexpr int kLightClientHeight = 45;
constexpr int kLabelHeight = 20;
}  // namespace

TLightDirection::TLightDirection(QWidget* parent) : QDialog(parent) {
  setObjectName("LightDirection");
  setWindowTitle("Light direction");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(false);
  setFixedSize(kLightClientWidth, kLightClientHeight);

  SliderR3 = new TSlider(this);
  SliderR3->setObjectName("SliderR3");
  SliderR3->SetMinValue(kLightAngleMin);
  SliderR3->SetMaxValue(kLightAngleMax);
  SliderR3->SetIncrement(kLightAngleStep);
  SliderR3->SetOptions(TSliderOptions{soShowFocus, soShowPoints});
  SliderR3->setGeometry(0, 0, kLightClientWidth, kLightClientHeight);
  SliderR3->setFocusPolicy(Qt::StrongFocus);

  // A child of the slider, lying over its lowest 20 of 45 pixels (from y = 25); the translucent
  // background lets the slider show through.
  LabelR3 = new QLabel("&Angle", SliderR3);
  LabelR3->setObjectName("LabelR3");
  LabelR3->setAlignment(Qt::AlignCenter);
  LabelR3->setAttribute(Qt::WA_TranslucentBackground);
  LabelR3->setGeometry(0, kLightClientHeight - kLabelHeight, kLightClientWidth, kLabelHeight);
  LabelR3->setBuddy(SliderR3);
  // QLabel has no clicked signal, so eventFilter watches for the mouse release instead.
  LabelR3->installEventFilter(this);

  // Connected after the range is set, so building the window calls neither handler and the caption
  // stays "Angle" until the first change.
  connect(SliderR3, &TKvoCustomSlider::OnChange, this, [this] { SliderR3Change(); });
  connect(SliderR3, &TKvoCustomSlider::OnChanged, this, [this] { SliderChanged(); });
}

void TLightDirection::SliderR3Change() {
  LabelR3->setText(QString::fromStdString(Model.SliderR3Change(SliderR3->Value())));
}

void TLightDirection::SliderChanged() {
  SliderR3->update();
  Model.SliderChanged();
}

void TLightDirection::LabelR3Click() { SliderR3->setFocus(Qt::MouseFocusReason); }

// The stays-on-top flag keeps the window over the parameters dialog; nothing
// has to be renewed when it is activated.
void TLightDirection::FormActivate() {}

bool TLightDirection::eventFilter(QObject* watched, QEvent* e) {
  if (watched == LabelR3 && e->type() == QEvent::MouseButtonRelease) {
    LabelR3Click();
    // Answering false lets the label still receive the release after the focus has moved.
    return false;
  }
  return QDialog::eventFilter(watched, e);
}

void TLightDirection::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // ActivationChange arrives both when the window gains and when it loses activation;
  // isActiveWindow keeps only the gain.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

TLightDirection& LightDirection() {
  // QPointer turns null by itself when the window is destroyed, so no stale address stays behind
  // in this static.
  static QPointer<TLightDirection> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
