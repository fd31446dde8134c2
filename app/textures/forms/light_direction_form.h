// "Light direction" (TLightDirection): a small tool window with one angle
// slider. The texture parameters dialog shows it under its light-direction
// button and closes it with itself; each move of the slider asks that dialog
// to refresh its preview (through Model.AutoPreview and Model.RefreshPreview,
// which the dialog sets).
#pragma once

#include <QDialog>

#include "textures/light_direction.h"

class QLabel;

namespace qtx {

class TSlider;

class TLightDirection : public QDialog {
  Q_OBJECT

 public:
  explicit TLightDirection(QWidget* parent = nullptr);

  TLightDirectionModel Model;

  TSlider* SliderR3 = nullptr;
  QLabel* LabelR3 = nullptr;

  void SliderR3Change();
  void SliderChanged();
  void LabelR3Click();
  void FormActivate();

 protected:
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

// The program's one window, created on first use.
TLightDirection& LightDirection();

}  // namespace qtx
