// A small picture view of the tool dialogs: one bitmap at a zoom, drawn
// pixel for pixel (nearest neighbour) over a backdrop, centred while it is
// smaller than the view and scrolled by dragging otherwise. The text tool's
// texture preview and the mask editor's two views use it.
#pragma once

#include <QColor>
#include <QFrame>
#include <functional>
#include <optional>

#include "gr32/bitmap32.h"

class QMouseEvent;

namespace qtx {

class TBitmapView : public QFrame {
  Q_OBJECT

 public:
  explicit TBitmapView(QWidget* parent = nullptr);

  // The picture shown (a copy) and drawn blended over the backdrop.
  void SetBitmap(const TBitmap32& bitmap);
  const TBitmap32& Bitmap() const { return FBitmap; }

  double Scale() const { return FScale; }
  void SetScale(double scale);
  // The backdrop: the 8-pixel checkerboard, or one colour.
  void SetChecker(bool on);
  void SetBackColor(const QColor& c);

  // Scrolls by a pointer movement of (dx, dy) view pixels.
  void ScrollBy(int dx, int dy);
  QPointF ScrollPosition() const { return FScroll; }
  // Where the picture's top-left corner lies in the view.
  QPointF ImageOrigin() const;
  // The colour the view shows at a point, zoom and backdrop included;
  // nothing outside the view.
  std::optional<TColor32> DisplayedColor(QPoint p);

  // Mouse events in view coordinates.
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void ClampScroll();

  TBitmap32 FBitmap;
  double FScale = 1.0;
  QPointF FScroll;  // view pixels of the zoomed picture hidden at the top-left
  bool FChecker = false;
  QColor FBackColor = QColor(128, 128, 128);
};

}  // namespace qtx
