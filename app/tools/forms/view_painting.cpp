/*
 * Draws the checkered background and the thin frame directly with the caller's painter, keeping no
 * state.
 */
#include "tools/forms/view_painting.h"

#include <QPainter>

#include "document/document.h"

namespace qtx {

void PaintChecker(QPainter& p, const QRect& r) {
  // Squares are counted from the view's origin, not from r, so separately painted areas join up.
  // With top 13 the first row is 13 / 8 = 1, painted whole from y 8.
  for (int y = r.top() / kCheckerSquare; y * kCheckerSquare <= r.bottom(); ++y)
    for (int x = r.left() / kCheckerSquare; x * kCheckerSquare <= r.right(); ++x)
      p.fillRect(x * kCheckerSquare, y * kCheckerSquare, kCheckerSquare, kCheckerSquare,
                 QColor::fromRgba(((x + y) & 1) ? kCheckerWhite : kCheckerGrey));
}

void PaintImageFrame(QPainter& p, const QRectF& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  // A 10 x 10 image at 0,0 gets lines at -1 and 10, just outside its pixels.
  p.drawRect(r.adjusted(-1, -1, 0, 0));
  p.restore();
}

}  // namespace qtx
