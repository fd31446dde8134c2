// "Clipart Parameters" (TLoadClipartForm, code 996) and "Frame or Mask
// Parameters" (TLoadFrameForm, code 994): small tool windows that show the
// picture of a clipart or frame tool, let the user choose another one,
// generate it into the active document and add the choice to the tool
// palette. The frame dialog can also invert and turn its picture. Their
// state and rules live in TClipartDialogModel.
#pragma once

#include <QDialog>
#include <memory>

#include "textures/clipart_dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace qtx {

class TFormStorage;
class TPictureView;

class TLoadClipartForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLoadClipartForm(QWidget* parent = nullptr);
  ~TLoadClipartForm() override;

  TClipartDialogModel Model;

  QFrame* Panel1 = nullptr;
  TPictureView* Image = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* EditFileName = nullptr;
  QPushButton* btnLoad = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnClose = nullptr;

  // The picture dialog's filter.
  static QString PictureFilter();

  void FormShow();
  void FormActivate();
  void FormClose();
  void InitParameters();
  // Shows the model's picture in the view.
  void UpdateImage();

  void btnLoadClick();
  void btnOkClick();
  void btnAddClick();
  void btnCloseClick();

 protected:
  TLoadClipartForm(TClipartKind kind, QWidget* parent);
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;
  // The controls follow the model (file name, Add button, picture).
  void ShowModel();

  std::unique_ptr<TFormStorage> FStorage;
  bool FShowing = false;
};

class TLoadFrameForm : public TLoadClipartForm {
  Q_OBJECT

 public:
  explicit TLoadFrameForm(QWidget* parent = nullptr);

  QPushButton* btnInvert = nullptr;
  QPushButton* btnRotate = nullptr;

  void btnInvertClick();
  void btnRotateClick();
};

// The program's one dialog of each kind, created on first use.
TLoadClipartForm& LoadClipartForm();
TLoadFrameForm& LoadFrameForm();

}  // namespace qtx
