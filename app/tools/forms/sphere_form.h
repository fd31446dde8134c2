// "Spherize" (TSphereForm): wraps the image around a globe, the image taken
// as a longitude-latitude map; the visible hemisphere shows as a disc of the
// chosen radius. Dragging on the view turns the globe. The main window hands
// in the image (SrcBitmap), shows the window modally and on OK takes
// DstBitmap: the disc with a soft edge on a transparent square.
#pragma once

#include <QDialog>
#include "services/forms/spin_edit.h"
#include <memory>

#include "tools/sphere_transform.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qtx {

class TFormStorage;

// The radius box: its text as typed reaches the change handler, which sets
// a value past the upper end back to the end at once.
class TRadiusSpinEdit : public TSpinEdit {
  Q_OBJECT
 public:
  using TSpinEdit::TSpinEdit;
  QLineEdit* Edit() const { return lineEdit(); }
};

class TSphereForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSphereForm(QWidget* parent = nullptr);
  ~TSphereForm() override;

  TSphereTool Tool;

  // The image: set by the caller before it shows the window (its resampler
  // is the one the globe samples with).
  TBitmap32& SrcBitmap() { return Tool.Src; }
  // The result after OK.
  TBitmap32& DstBitmap() { return Tool.View; }

  QWidget* Dst = nullptr;  // the view
  TRadiusSpinEdit* RxSpinEdit = nullptr;
  QCheckBox* CheckBox1 = nullptr;       // "Fast Preview"
  QToolButton* SpeedButton1 = nullptr;  // zoom in
  QToolButton* SpeedButton2 = nullptr;  // zoom out
  QToolButton* SpeedButton3 = nullptr;  // 1:1
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // Renders the globe into the view.
  void DoTransform();
  // The radius box's text changed.
  void RxSpinEditChange(const QString& text);
  // Where the view's bitmap lies in the view at the current zoom.
  QRectF ImageRect() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void Zoom(double scale);

  std::unique_ptr<TFormStorage> FStorage;
  bool FShowing = false;
  bool FPumping = false;
  QString FLastRadiusText;
};

// The program's one dialog, created on first use.
TSphereForm& SphereForm();

}  // namespace qtx
