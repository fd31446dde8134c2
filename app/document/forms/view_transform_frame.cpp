// The free-transform frame on the document window: drawn over the picture
// (outline, handles, pivot) and driven by the mouse. The frame works in image
// coordinates; the window converts the pointer at its zoom.
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "document/forms/view_form.h"

namespace qtx {

namespace {

// The handles' half size and the pick radius, in view pixels.
constexpr double kTransformHandle = 3;
constexpr double kTransformPick = 5;

Qt::CursorShape TransformFrameCursor(TExtRubberBandLayer::THit hit) {
  using H = TExtRubberBandLayer::THit;
  switch (hit) {
    case H::Move: return Qt::SizeAllCursor;
    case H::Rotate: return Qt::CrossCursor;
    case H::Pivot: return Qt::PointingHandCursor;
    case H::Left: case H::Right: return Qt::SizeHorCursor;
    case H::Top: case H::Bottom: return Qt::SizeVerCursor;
    case H::TopLeft: case H::BottomRight: return Qt::SizeFDiagCursor;
    case H::TopRight: case H::BottomLeft: return Qt::SizeBDiagCursor;
    case H::None: break;
  }
  return Qt::ArrowCursor;
}

// A point of the view in image (bitmap) coordinates at the document's zoom.
TFloatPoint ViewToBitmapPoint(const TImageView& view, QPointF p) {
  const QPointF q = view.ViewToImageF(p);
  return TFloatPoint{q.x(), q.y()};
}

}  // namespace

// Corners go through toView first and everything is drawn in view pixels, so handles and line
// widths keep their size whatever the zoom. rboShowHandles without rboShowFrame draws nothing.
void PaintTransformFrame(QPainter& p, const TExtRubberBandLayer& frame,
                         const std::function<QPointF(double, double)>& toView) {
  if (!frame.Visible || !(frame.Options & rboShowFrame)) return;
  const auto c = frame.Corners();
  QPointF q[4];
  for (int i = 0; i < 4; ++i) q[i] = toView(c[size_t(i)].X, c[size_t(i)].Y);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  // Solid white goes down first and the black dashes over it, so white shows in the gaps and the
  // outline stands out on dark and light pictures alike.
  p.setPen(QPen(Qt::white, 1));
  p.drawPolygon(q, 4);
  p.setPen(QPen(Qt::black, 1, Qt::DashLine));
  p.drawPolygon(q, 4);
  if (frame.Options & rboShowHandles) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const double s = kTransformHandle;
    for (int i = 0; i < 4; ++i) {
      // One pass draws the handle at corner i and the one halfway to the next corner; the modulo
      // pairs corner 3 with corner 0 for the last edge. A half size of 3 makes a square 6 wide.
      const QPointF a = q[i], b = q[(i + 1) % 4];
      if (frame.Options & rboAllowCornerResize) p.drawRect(QRectF(a.x() - s, a.y() - s, 2 * s, 2 * s));
      if (frame.Options & rboAllowEdgeResize) {
        const QPointF m = (a + b) / 2;
        p.drawRect(QRectF(m.x() - s, m.y() - s, 2 * s, 2 * s));
      }
    }
    if (frame.Options & rboAllowPivotMove) {
      // The pivot: a ring with a cross.
      const TFloatPoint pv = frame.PivotInImage();
      const QPointF o = toView(pv.X, pv.Y);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::white, 3));
      p.drawEllipse(o, 4.5, 4.5);
      p.setPen(QPen(Qt::black, 1));
      p.drawEllipse(o, 4.5, 4.5);
      p.drawLine(o - QPointF(7, 0), o + QPointF(7, 0));
      p.drawLine(o - QPointF(0, 7), o + QPointF(0, 7));
    }
  }
  p.restore();
}

bool TView::TransformFrameMouseDown(QMouseEvent* e) {
  TExtRubberBandLayer* frame = FDocument->ERBLayer.get();
  if (!frame || !frame->Visible || !(frame->Options & rboShowHandles)) return false;
  // Other buttons count as taken but start no drag, and so does a left press that hits nothing.
  if (e->button() != Qt::LeftButton) return true;
  const TFloatPoint p = ViewToBitmapPoint(*ImageView, e->position());
  // HitTest works in image pixels, so the radius is divided by the zoom: at a scale of 2 it is 2.5
  // image pixels, still 5 in the view. The lower bound keeps the division finite at a scale of 0.
  const double pick = kTransformPick / std::max(ImageView->Scale(), 1e-3);
  const auto hit = frame->HitTest(p, pick);
  if (hit != TExtRubberBandLayer::THit::None) frame->BeginDrag(hit, p);
  return true;
}

bool TView::TransformFrameMouseMove(QMouseEvent* e) {
  TExtRubberBandLayer* frame = FDocument->ERBLayer.get();
  if (!frame || !frame->Visible || !(frame->Options & rboShowHandles)) return false;
  const TFloatPoint p = ViewToBitmapPoint(*ImageView, e->position());
  // A drag needs both a begun hit and the left button still down; otherwise the move just updates
  // the hover cursor.
  if (frame->Dragging() != TExtRubberBandLayer::THit::None && (e->buttons() & Qt::LeftButton)) {
    frame->DragTo(p, e->modifiers() & Qt::ShiftModifier);
    ViewDraw();
    return true;
  }
  const double pick = kTransformPick / std::max(ImageView->Scale(), 1e-3);
  ImageView->viewport()->setCursor(TransformFrameCursor(frame->HitTest(p, pick)));
  return true;
}

// Asks only whether a frame exists, unlike press and move, so a drag still ends when the frame or
// its handles were hidden during it. Releasing any button ends it.
bool TView::TransformFrameMouseUp(QMouseEvent*) {
  TExtRubberBandLayer* frame = FDocument->ERBLayer.get();
  if (!frame) return false;
  frame->EndDrag();
  return true;
}

}  // namespace qtx
