// "Equalize Brightness" (TEqualizeBrightnessForm): evens out uneven lighting
// of the target, live; Cancel steps the document's undo store back.
#pragma once

#include <QDialog>
#include <memory>

#include "tools/equalize_brightness.h"

class QPushButton;

namespace qtx {

class TFormStorage;
class TSlider;
class TSliderCaption;

class TEqualizeBrightnessForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEqualizeBrightnessForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  ~TEqualizeBrightnessForm() override;

  TEqualizeBrightnessModel Model;

  TSlider* SliderIntensity = nullptr;
  TSlider* SliderVariance = nullptr;
  TSliderCaption* LabelIntensity = nullptr;
  TSliderCaption* LabelVariance = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  void FormShow();
  // A slider released: the effect runs again from the saved copy.
  void SliderChanged();
  void btnOkClick();
  void btnCancelClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  std::unique_ptr<TFormStorage> FStorage;
  bool FShowing = false;
};

// The program's one dialog, created on first use.
TEqualizeBrightnessForm& EqualizeBrightnessForm();

}  // namespace qtx
