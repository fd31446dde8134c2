// The label over a tool dialog's slider: its design text ("&Range : %", the
// caption a language file translates) shows the slider's value ("&Range :
// 10 %") and follows every move and every change of language; a click on it
// focuses the slider.
#pragma once

#include <QLabel>

namespace qtx {

class TSlider;

class TSliderCaption : public QLabel {
  Q_OBJECT

 public:
  TSliderCaption(const QString& design, TSlider* slider, QWidget* parent = nullptr);
  // The caption rewritten from the design text and the slider's value.
  void UpdateCaption();
  TSlider* Slider() const { return FSlider; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  TSlider* FSlider;
};

// A slider of a tool dialog: range, step and starting value.
TSlider* MakeToolSlider(QWidget* parent, const char* name, int min, int max, int step, int value);

}  // namespace qtx
