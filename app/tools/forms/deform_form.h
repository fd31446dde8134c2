// "Deformation" (TDeformForm): a fixed chain of engine warps over the
// picture, with "&Smoothness" and "&Intertwist". The first preview waits for
// the dialog's 50 ms timer, so that the dialog is painted before the chain
// runs; every released slider runs it again. OK keeps the result as one undo
// step; Cancel and Esc put the picture back.
#pragma once

#include <QDialog>
#include <memory>

#include "tools/deform_model.h"

class QPushButton;
class QTimer;

namespace qtx {

class TFormStorage;
class TSlider;
class TSliderCaption;

class TDeformForm : public QDialog {
  Q_OBJECT

 public:
  // host nullptr: the program's host (ToolHost()).
  explicit TDeformForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  ~TDeformForm() override;

  TDeformModel Model;

  TSlider* SliderSmooth = nullptr;
  TSlider* SliderTwist = nullptr;
  TSliderCaption* Label1 = nullptr;
  TSliderCaption* Label2 = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QTimer* Timer1 = nullptr;

  void FormShow();
  void Timer1Timer();
  // A slider released: the chain runs again from the saved copy.
  void SliderChanged();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void PreviewAgainAfterInput();

  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
