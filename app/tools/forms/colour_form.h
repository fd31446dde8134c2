// "Colors Change" (TColorForm): recolours the active document's target live
// through a preset or edited gradient; Cancel restores the picture. The
// window holds the controls; TColorFormModel does the work.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <memory>

#include "tools/colour_form_model.h"

class QAction;
class QMenu;
class QPushButton;

namespace qtx {

class TFormStorage;
class TGradientEditor;
class TRGBPanel;

// The preset combo: tells when its list drops down.
class TPresetComboBox : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;
  void showPopup() override;

 signals:
  void DropDown();
};

class TColorForm : public QDialog {
  Q_OBJECT

 public:
  explicit TColorForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  ~TColorForm() override;

  TColorFormModel Model;

  TPresetComboBox* ComboBox = nullptr;
  TGradientEditor* GradientEditor = nullptr;
  TRGBPanel* RGBPanel1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* CopyGradient1 = nullptr;
  QAction* PasteGradient1 = nullptr;
  QAction* Randomize1 = nullptr;

  // The preset list with its thumbnails, once when the dialog is made.
  void MakeIcon();
  // Handlers.
  void FormShow();
  void ComboBoxChange();
  void ComboBoxDropDownOrKey();
  void GradientEditorChange();
  void GradientEditorChanging();
  void GradientEditorDblClick();
  void RGBPanel1MouseDown(int X, int Y);
  void RGBPanel1MouseMove(int X, int Y);
  void RGBPanel1MouseUp(int X, int Y);
  void PopupMenuPopup();
  void CopyGradientClick();
  void PasteGradientClick();
  void RandomizeClick();
  void btnOkClick();
  void btnCancelClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowComboItem();
  void SaveCustom();
  std::unique_ptr<TFormStorage> FStorage;
  bool FShowing = false;
};

// The program's one dialog, created on first use.
TColorForm& ColorFormWindow();

}  // namespace qtx
