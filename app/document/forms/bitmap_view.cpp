/*
 * Shows its own copy of one bitmap at a zoom. FScroll counts zoomed view pixels, and SetBitmap,
 * SetScale and ScrollBy pass it through ClampScroll before asking for a repaint. ImageOrigin turns
 * scale and scroll into the corner that both painting and zooming work from. Mouse events go to
 * the callbacks that are set.
 */
#include "document/forms/bitmap_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "gr32/qimage_view.h"
#include "tools/forms/view_painting.h"

namespace qtx {

TBitmapView::TBitmapView(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setMouseTracking(true);
}

void TBitmapView::SetBitmap(const TBitmap32& bitmap) {
  FBitmap.Assign(bitmap);
  ClampScroll();
  update();
}

void TBitmapView::SetScale(double scale) {
  // The negated test also catches NaN, which a plain `scale <= 0.001` would let through into the
  // scroll offset.
  if (!(scale > 0.001)) scale = 0.001;
  // The point at the view's centre stays where it is.
  const QPointF c(width() / 2.0, height() / 2.0);
  const QPointF image = (c - ImageOrigin()) / FScale;
  FScale = std::min(scale, 64.0);
  // With a view 200 wide and a picture 200 wide at scale 1, the centre shows image x 100; at scale
  // 2 the scroll becomes 100 * 2 - 100 = 100.
  FScroll = image * FScale - c;
  ClampScroll();
  update();
}

void TBitmapView::SetChecker(bool on) {
  FChecker = on;
  update();
}

void TBitmapView::SetBackColor(const QColor& c) {
  FBackColor = c;
  update();
}

void TBitmapView::ScrollBy(int dx, int dy) {
  FScroll -= QPointF(dx, dy);
  ClampScroll();
  update();
}

void TBitmapView::ClampScroll() {
  const double w = FBitmap.Width() * FScale, h = FBitmap.Height() * FScale;
  // std::clamp needs low <= high, so the upper bound stops at 0; a picture smaller than the view
  // gets offset 0.
  FScroll.setX(std::clamp(FScroll.x(), 0.0, std::max(0.0, w - width())));
  FScroll.setY(std::clamp(FScroll.y(), 0.0, std::max(0.0, h - height())));
}

QPointF TBitmapView::ImageOrigin() const {
  const double w = FBitmap.Width() * FScale, h = FBitmap.Height() * FScale;
  const double x = w <= width() ? (width() - w) / 2 : -FScroll.x();
  const double y = h <= height() ? (height() - h) / 2 : -FScroll.y();
  return QPointF(std::floor(x), std::floor(y));
}

std::optional<TColor32> TBitmapView::DisplayedColor(QPoint p) {
  if (!rect().contains(p)) return std::nullopt;
  // Renders through the widget's own painting, so the answer follows whatever paintEvent draws.
  const QImage shown = grab(QRect(p, QSize(1, 1))).toImage().convertToFormat(QImage::Format_ARGB32);
  if (shown.isNull()) return std::nullopt;
  return TColor32(shown.pixel(0, 0)) | 0xFF000000u;
}

void TBitmapView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect area = contentsRect();
  if (FChecker)
    PaintChecker(p, area);
  else
    p.fillRect(area, FBackColor);
  if (!FBitmap.Empty()) {
    p.setClipRect(area);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPointF o = ImageOrigin();
    p.drawImage(QRectF(o, QSizeF(FBitmap.Width() * FScale, FBitmap.Height() * FScale)), AsQImage(FBitmap));
  }
  p.setClipping(false);
  QFrame::paintEvent(e);
}

void TBitmapView::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(e);
}

void TBitmapView::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
}

void TBitmapView::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
}

}  // namespace qtx
