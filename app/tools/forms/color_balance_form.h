// "Color Balance" (TColorBalanceForm): three sliders with spin edits for the
// cyan-red, magenta-green and yellow-blue shifts of one tonal range at a
// time, the range, and "&Preserve Luminosity". Every change shows at once in
// the document; OK keeps it, any other close restores the picture. The
// settings are the program-wide balance and stay for the next use.
#pragma once

#include <QDialog>
#include <memory>
#include "services/forms/spin_edit.h"

#include "tools/color_balance_model.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;

namespace qtx {

class TFormStorage;

// A spin edit that shows a "+" in front of values above 0.
class TBalanceSpinEdit : public TSpinEdit {
 public:
  explicit TBalanceSpinEdit(QWidget* parent = nullptr);

 protected:
  QString textFromValue(int value) const override;
};

class TColorBalanceForm : public QDialog {
  Q_OBJECT

 public:
  // host nullptr: the program's host (ToolHost()).
  explicit TColorBalanceForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  // The placement is written back.
  ~TColorBalanceForm() override;

  TColorBalanceModel Model;

  QGroupBox* grpbxColorBalance = nullptr;
  TBalanceSpinEdit* edtCyanToRed = nullptr;
  TBalanceSpinEdit* edtMagentaToGreen = nullptr;
  TBalanceSpinEdit* edtYellowToBlue = nullptr;
  QSlider* trckbrCyanToRed = nullptr;
  QSlider* trckbrMagentaToGreen = nullptr;
  QSlider* trckbrYellowToBlue = nullptr;
  QGroupBox* grpbxToneBalance = nullptr;
  QRadioButton* rdbtnShadows = nullptr;
  QRadioButton* rdbtnMidtones = nullptr;
  QRadioButton* rdbtnHighlights = nullptr;
  QCheckBox* chckbxPreserveLuminosity = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnReset = nullptr;

  void FormShow();
  // A track bar of an axis moved.
  void ChangeColorBalance(int axis);
  // A spin edit of an axis changed.
  void ChangeColorEdit(int axis);
  void ChangeTransferMode();
  void chckbxPreserveLuminosityClick();
  void btnResetClick();

 protected:
  void showEvent(QShowEvent* e) override;
  // OK keeps the document's result; Cancel, Esc and the frame's close button restore it.
  void done(int r) override;

 private:
  QSlider* TrackBar(int axis) const;
  TBalanceSpinEdit* Edit(int axis) const;
  // The track bars and edits show the current range's settings.
  void ShowSettings();
  bool FUpdating = false;
  // The window's placement in the settings file.
  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
