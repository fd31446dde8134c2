// "Randomize Gradient" (TGradEditForm): random multi-stop gradients for the
// colour dialog, the texture parameters form and the gallery. The window
// holds the controls; TGradEditModel does the work.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "tools/grad_edit_model.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qtx {

class TFormStorage;

class TGradEditForm : public QDialog {
  Q_OBJECT

 public:
  explicit TGradEditForm(QWidget* parent = nullptr);
  ~TGradEditForm() override;

  TGradEditModel Model;

  QSpinBox* Mini = nullptr;
  QSpinBox* Maxi = nullptr;
  QSpinBox* HM = nullptr;
  QSpinBox* HP = nullptr;
  QSpinBox* SM = nullptr;
  QSpinBox* SP = nullptr;
  QSpinBox* LM = nullptr;
  QSpinBox* LP = nullptr;
  QCheckBox* Hue = nullptr;
  QPushButton* btnGenerate = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  // The dialog's gradient as a ramp.
  QLabel* GradientView = nullptr;

  // "Preserve Hue" switches the six range boxes off.
  void HueClick();
  // "Random": a new gradient from the controls.
  void btnGenerateClick();
  // The caller's gradient (now in the model's editor) is kept as the snapshot
  // and shown.
  void FormShow();

 protected:
  void showEvent(QShowEvent* e) override;
  // The kept values are written each time the dialog closes.
  void done(int r) override;

 private:
  void ShowGradient();
  std::unique_ptr<TFormStorage> FStorage;
};

// The program's one dialog, created on first use.
TGradEditForm& GradEditForm();

// The callers' contract: `gradient` (a gradient string) into the dialog's
// editor, the dialog shown modally; on OK the dialog's gradient comes back in
// `gradient` and the result is true.
bool ExecuteGradEditForm(std::string& gradient);

}  // namespace qtx
