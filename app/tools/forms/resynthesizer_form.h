// "Resynthesizer" (TResynthesizerForm): a stay-on-top tool window, shown
// without waiting, that makes new texture from one of the open documents and
// writes it into the active document. The window holds the controls;
// TResynthesizerModel does the work.
#pragma once

#include <QDialog>
#include <memory>

#include "tools/resynthesizer_model.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;

namespace qtx {

class TFormStorage;
class TSlider;

class TResynthesizerForm : public QDialog {
  Q_OBJECT

 public:
  explicit TResynthesizerForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  ~TResynthesizerForm() override;

  TResynthesizerModel Model;
  // The window's engine (the model's).
  TResynthesizer& FResynth() { return Model.FResynth; }

  void btnOkClick();
  void btnCancelClick();

  QGroupBox* GroupInput = nullptr;
  QComboBox* ComboBox = nullptr;
  QGroupBox* GroupOutput = nullptr;
  QCheckBox* chckbxHTile = nullptr;
  QCheckBox* chckbxVTile = nullptr;
  QCheckBox* chckbxUseBorder = nullptr;
  QGroupBox* GroupPersonality = nullptr;
  QDoubleSpinBox* edtAutism = nullptr;
  TSlider* SliderAutism = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  // However the window goes (Generate, Cancel, Esc, its frame), the
  // program is unlocked and the placement kept.
  void hideEvent(QHideEvent* e) override;

 private:
  void FormShow();
  void SliderAutismChange();
  void edtAutismChange();

  bool FSyncing = false;
  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
