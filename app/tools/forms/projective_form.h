// "Transforming Perspective" (TProjectiveForm): the user drags the corners of
// a quadrilateral over the source on the left; the right-hand view shows the
// region inside it rectified onto a rectangle. The main window hands in the
// source (SrcBitmap), shows the window modally and on OK takes DstBitmap,
// whose size is that of the output rectangle. The last quadrilateral is kept
// in the settings file and comes back on the next showing.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "tools/projective_tool.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qtx {

class TFormStorage;

class TProjectiveForm : public QDialog {
  Q_OBJECT

 public:
  explicit TProjectiveForm(QWidget* parent = nullptr);
  ~TProjectiveForm() override;

  TProjectiveTool Tool;

  // The source: set by the caller before it shows the window.
  TBitmap32& SrcBitmap() { return FSrcBitmap; }
  // The result after OK (before: cleared, the source's size).
  TBitmap32& DstBitmap() { return FDstBitmap; }

  // The source with the quadrilateral, and the rectified output.
  QWidget* Src = nullptr;
  QWidget* Dst = nullptr;
  QLabel* LabelConvex = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // zoom in
  QToolButton* SpeedButton2 = nullptr;  // zoom out
  QToolButton* SpeedButton3 = nullptr;  // 1:1
  QCheckBox* CheckBoxAutoSize = nullptr;
  QCheckBox* CheckBoxDoTransform = nullptr;
  QPushButton* ButtonReset = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  // Hidden: the vertex text and the output rectangle's text.
  QLineEdit* EditVertices = nullptr;
  QLineEdit* EditRect = nullptr;

  // Renders the rectified image and shows it.
  void DoTransform();
  // The vertices on the source's corners, then a render.
  void ButtonResetClick();
  // The vertices changed: their text, the convexity label and the views.
  void VerticesChanged();
  // Where the source's pixel (0, 0) lies in each view at the current zoom.
  QPointF SrcOrigin() const;
  QPointF DstOrigin() const;
  // The source view's shift (where its image lies) for the vertex picking.
  void UpdateShift();

  // The values the settings file keeps: "Flag" (a quadrilateral was kept)
  // and the eight vertex coordinates, encoded with "HarborMistPeak".
  bool StoredFlag = false;
  std::array<int, 8> StoredVertices{};

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void done(int r) override;

 private:
  void Zoom(double scale);
  // At showing: the zoom that shows the whole source in its view (never
  // above 1:1).
  void FitZoom();

  TBitmap32 FSrcBitmap, FDstBitmap;
  std::unique_ptr<TFormStorage> FStorage;
  bool FShowing = false;
};

// The program's one dialog, created on first use.
TProjectiveForm& ProjectiveForm();

}  // namespace qtx
