// "Image Warping": pushes, magnifies, shrinks, twirls or petal-shapes parts
// of a picture with a round brush. The window edits a displacement map; the
// view shows the source through it. The main window hands in the source
// (Src), shows the window modally and on OK takes the view's bitmap.
#pragma once

#include <QDialog>
#include <QScrollArea>
#include <QTimer>

#include "tools/image_warping.h"

class QButtonGroup;
class QLabel;
class QScrollBar;
class QPainter;
class QSlider;

namespace qtx {

class TFormStorage;

// The brush outline over the view: a circle of segments alternating black
// and white (alpha 0xA0) around the pointer.
class TBrushLayer {
 public:
  QPoint Center() const { return FCenter; }
  void SetCenter(QPoint c) { FCenter = c; }
  int Radius() const { return FRadius; }
  void SetRadius(int r) { FRadius = r; }
  void Paint(QPainter& p) const;

 private:
  QPoint FCenter;
  int FRadius = 50;
};

// The warped view at scale 1 with the brush outline. It paints no
// background: the area around it shows through (TWarpViewArea).
class TWarpView : public QWidget {
  Q_OBJECT
 public:
  explicit TWarpView(TImageWarp& warp, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  TBrushLayer BrushLayer;
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TImageWarp& FWarp;
};

// The control that holds the view: 8 x 8 squares cover all of it, grey at
// its top-left, whatever the picture's size and place; the view lies on
// them, centred while it is smaller than the control.
class TWarpViewArea : public QScrollArea {
  Q_OBJECT
 public:
  explicit TWarpViewArea(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TLiquifyForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLiquifyForm(QWidget* parent = nullptr);
  ~TLiquifyForm() override;

  TImageWarp Warp;
  // The source: set by the caller before it shows the window.
  TBitmap32& Src() { return FSrc; }
  // The result: the view's bitmap after OK.
  TBitmap32& DstImg() { return Warp.View; }

  QSlider *ScaleBar, *ParamBar, *RateBar, *SizeBar, *PressureBar, *FeatherBar, *PinchBar;
  QLabel *ParamLabel, *RateLabel;
  QButtonGroup* ToolGroup;
  QWidget* BrushMeshPreview;
  TWarpView* View;
  QTimer* UpdateTimer;

  // The brush maps rebuilt from the bars; the outline and preview follow.
  void UpdateBrush();
  // Remap scale from ScaleBar, the whole view again.
  void ScaleRemapper();
  void ToolGroupClick(int id);
  // File commands: messages for failures; false when nothing was done.
  bool OpenMesh(const QString& file);
  bool SaveMesh(const QString& file);
  void ResetMesh();
  bool OpenImage(const QString& file);
  bool SaveImage(const QString& file);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void DrawBrushMeshPreview(QPainter& p, QSize size);
  QPoint ImagePoint(QPoint viewPoint) const;
  // True when the left or the right button is held; the brush of the held
  // button (the left one first) becomes the current one.
  bool SetBrushMode(Qt::MouseButtons buttons);
  void RateChanged();

  TBitmap32 FSrc;
  TWarpViewArea* FViewArea;
  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
