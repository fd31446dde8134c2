// Painting shared by the views of the transform tools.
#pragma once

class QPainter;
class QRect;
class QRectF;

namespace qtx {

// The transparency background: 8 x 8 squares, grey where (row div 8 +
// column div 8) is even and white elsewhere, over the area r (view pixels).
void PaintChecker(QPainter& p, const QRect& r);

// A one-pixel black frame around an image shown at r.
void PaintImageFrame(QPainter& p, const QRectF& r);

}  // namespace qtx
