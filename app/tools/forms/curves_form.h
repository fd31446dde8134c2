// "Curves" (TfrmQTXCurves): the modal curves window. The user picks a
// channel, shapes its curve with the mouse on the 256 x 256 graph (smooth
// through control points, or freehand), sees the result in the document, and
// may save or open curves files. The window holds the controls; the work is
// done by TCurvesDialogModel, which also keeps the live preview of the
// active document (one undo point when the window shows; Cancel puts the
// picture back).
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "tools/curves_dialog_model.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace qtx {

// A bitmap shown 1:1 (alpha ignored); the graph also reports the mouse.
class TCurvesImage : public QWidget {
  Q_OBJECT

 public:
  TCurvesImage(const TBitmap32& bitmap, QWidget* parent);
  std::function<void(int x, int y)> OnMouseDown, OnMouseMove;
  std::function<void()> OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  const TBitmap32& FBitmap;
};

class TfrmQTXCurves : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmQTXCurves(QWidget* parent = nullptr, IToolHost* host = nullptr);

  TCurvesDialogModel Model;

  QComboBox* cmbbxCurvesChannel = nullptr;
  TCurvesImage* img32Graph = nullptr;
  TCurvesImage* img32XRange = nullptr;
  TCurvesImage* img32YRange = nullptr;
  QToolButton* spdbtnSmoothCurve = nullptr;
  QToolButton* spdbtnFreeCurve = nullptr;
  QToolButton* spdbtnLinearHistogram = nullptr;
  QToolButton* spdbtnLogHistogram = nullptr;
  QLabel* lblXCoord = nullptr;
  QLabel* lblYCoord = nullptr;
  QPushButton* btnCurvesResetAllChannels = nullptr;
  QPushButton* btnCurveChannelRest = nullptr;
  QPushButton* btbtnOK = nullptr;
  QPushButton* btbtnCancel = nullptr;
  QPushButton* btnLoad = nullptr;
  QPushButton* btnSave = nullptr;

  void btnSaveClick();
  void btnLoadClick();

 protected:
  void showEvent(QShowEvent* e) override;
  // OK keeps the preview; Cancel, Esc and the close button put the picture back.
  void done(int r) override;

 private:
  // The controls and the three images follow the model.
  void Refresh();
};

}  // namespace qtx
