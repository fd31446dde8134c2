/*
 * The label's text is built from two sources: the design text, kept as the label's caption
 * template, and the slider's current value. The constructor joins them once, and a slider change
 * or a changed template joins them again.
 */
#include "tools/forms/slider_caption.h"

#include <QEvent>

#include "document/forms/slider_control.h"
#include "services/forms/language_controller.h"
#include "textures/format_slider_caption.h"

namespace qtx {

TSliderCaption::TSliderCaption(const QString& design, TSlider* slider, QWidget* parent)
    : QLabel(parent), FSlider(slider) {
  // The template has to be stored before the first UpdateCaption below, which reads it back from
  // the label.
  SetCaptionTemplate(this, design);
  setBuddy(slider);
  connect(slider, &TKvoCustomSlider::OnChange, this, [this] { UpdateCaption(); });
  UpdateCaption();
}

void TSliderCaption::UpdateCaption() {
  setText(QString::fromStdString(FormatSliderCaption(CaptionTemplate(this).toStdString(), FSlider->Value())));
}

bool TSliderCaption::event(QEvent* e) {
  // QLabel handles the event first, so the rebuilt caption is the last text set.
  const bool done = QLabel::event(e);
  if (CaptionTemplateChanged(*e)) UpdateCaption();
  return done;
}

void TSliderCaption::mousePressEvent(QMouseEvent* e) {
  FSlider->setFocus(Qt::MouseFocusReason);
  QLabel::mousePressEvent(e);
}

TSlider* MakeToolSlider(QWidget* parent, const char* name, int min, int max, int step, int value) {
  auto* s = new TSlider(parent);
  s->setObjectName(name);
  s->BeginLoading();
  s->SetMinValue(min);
  s->SetMaxValue(max);
  s->SetIncrement(step);
  s->SetValue(value);
  s->EndLoading();
  s->setFocusPolicy(Qt::StrongFocus);
  return s;
}

}  // namespace qtx
