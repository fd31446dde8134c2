#include "document/forms/image_view.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include "gr32/qimage_view.h"
#include "numerics/numerics.h"
#include "services/app_flags.h"

namespace qtx {

namespace {

// One period of the checkerboard as a mask: opaque over the grey squares.
const QImage& GreySquares() {
  static const QImage mask = [] {
    QImage m(2 * kCheckerSquare, 2 * kCheckerSquare, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x)
        m.setPixel(x, y, (x / kCheckerSquare + y / kCheckerSquare) % 2 == 0 ? 0xFF000000u : 0u);
    return m;
  }();
  return mask;
}

}  // namespace

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("ImageView");
  setFrameShape(QFrame::NoFrame);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageView::SetScale(double scale) {
  if (!(scale > 0)) scale = 1.0;
  const bool recompose = FDocument && scale != FScale;
  FScale = scale;
  if (recompose) Compose();
  UpdateScrollBars();
  viewport()->update();
}

void TImageView::SetTiled(bool tiled) {
  FTiled = tiled;
  UpdateScrollBars();
  viewport()->update();
}

void TImageView::Compose() {
  if (!FDocument) return;
  if (FDocument->Background.DrawMode == dmOpaque) {
    FDocument->PaintTo(FComposite, true, FScale);
    FCompositeWhite.Delete();
  } else {
    FDocument->PaintOver(FComposite, kCheckerGrey, FScale);
    FDocument->PaintOver(FCompositeWhite, kCheckerWhite, FScale);
  }
}

void TImageView::DrawPicture(QPainter& p, const std::function<void(QPainter&, const QImage&)>& draw,
                             const QRect& area, QPoint checkerOrigin) const {
  if (FCompositeWhite.Empty()) {
    draw(p, AsQImage(FComposite));
    return;
  }
  // The picture built on white everywhere, then the one built on grey over
  // the grey squares: the same as building it on the view's checkerboard.
  draw(p, AsQImage(FCompositeWhite));
  if (area.isEmpty()) return;
  QImage grey(area.size(), QImage::Format_ARGB32_Premultiplied);
  grey.fill(Qt::transparent);
  QPainter g(&grey);
  g.setRenderHints(p.renderHints());
  g.translate(-area.topLeft());
  draw(g, AsQImage(FComposite));
  g.resetTransform();
  g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  g.setBrushOrigin(checkerOrigin - area.topLeft());
  g.fillRect(grey.rect(), QBrush(GreySquares()));
  g.end();
  p.drawImage(area.topLeft(), grey);
}

void TImageView::Changed() {
  Compose();
  UpdateScrollBars();
  viewport()->update();
}

QSize TImageView::ScaledImageSize() const {
  if (!FDocument) return QSize();
  return QSize(int(Round(FDocument->Background.Width() * FScale)), int(Round(FDocument->Background.Height() * FScale)));
}

bool TImageView::UpdateScrollBars() {
  const QSize s = ScaledImageSize();
  const QSize v = viewport()->size();
  const bool fits = s.height() + 20 < height() && s.width() + 20 < width();
  const bool show = !fits && !FTiled;
  const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
  horizontalScrollBar()->setRange(0, show ? std::max(0, s.width() - v.width()) : 0);
  verticalScrollBar()->setRange(0, show ? std::max(0, s.height() - v.height()) : 0);
  horizontalScrollBar()->setPageStep(v.width());
  verticalScrollBar()->setPageStep(v.height());
  return show;
}

QPoint TImageView::ImageOrigin() const {
  const QSize s = ScaledImageSize();
  const QSize v = viewport()->size();
  const int x = s.width() <= v.width() ? int(Round((v.width() - s.width()) / 2.0)) : -horizontalScrollBar()->value();
  const int y = s.height() <= v.height() ? int(Round((v.height() - s.height()) / 2.0)) : -verticalScrollBar()->value();
  return QPoint(x, y);
}

QPoint TImageView::ViewToImage(QPoint p) const {
  const QPoint o = ImageOrigin();
  return QPoint(int(Round((p.x() - o.x()) / FScale)), int(Round((p.y() - o.y()) / FScale)));
}

QPointF TImageView::ViewToImageF(QPointF p) const {
  const QPoint o = ImageOrigin();
  return QPointF((p.x() - o.x()) / FScale, (p.y() - o.y()) / FScale);
}

QPointF TImageView::ImageToView(double x, double y) const {
  const QPoint o = ImageOrigin();
  return QPointF(o.x() + x * FScale, o.y() + y * FScale);
}

bool TImageView::viewportEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      if (OnMouseDown) OnMouseDown(static_cast<QMouseEvent*>(e));
      return true;
    case QEvent::MouseMove:
      if (OnMouseMove) OnMouseMove(static_cast<QMouseEvent*>(e));
      return true;
    case QEvent::MouseButtonRelease:
      if (OnMouseUp) OnMouseUp(static_cast<QMouseEvent*>(e));
      return true;
    case QEvent::Wheel:
      if (OnWheel) {
        OnWheel(static_cast<QWheelEvent*>(e)->angleDelta().y() > 0);
        return true;
      }
      break;
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void TImageView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
  emit Scrolled();  // the image may have moved: overlays follow
}

void TImageView::scrollContentsBy(int, int) {
  viewport()->update();
  emit Scrolled();
}

void TImageView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), DarkThemeActive() ? QColor(0x45, 0x45, 0x45) : QColor(0xBF, 0xBF, 0xBF));
  if (!FDocument || FComposite.Empty()) return;
  const QSize s = ScaledImageSize();
  p.setRenderHint(QPainter::SmoothPixmapTransform, FDocument->Background.Resampler.Kind != TResamplerKind::Nearest);
  if (FTiled) {
    const QRect all = viewport()->rect();
    DrawPicture(p, [&](QPainter& q, const QImage& image) {
      for (int y = 0; y < all.height(); y += std::max(1, s.height()))
        for (int x = 0; x < all.width(); x += std::max(1, s.width())) q.drawImage(QRect(QPoint(x, y), s), image);
    }, all, QPoint(0, 0));
    return;
  }
  const QPoint o = ImageOrigin();
  const QRect target(o, s);
  // A sunken bevel around the image.
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawLine(target.left() - 1, target.top() - 1, target.right() + 1, target.top() - 1);
  p.drawLine(target.left() - 1, target.top() - 1, target.left() - 1, target.bottom() + 1);
  p.setPen(QColor(0xFF, 0xFF, 0xFF));
  p.drawLine(target.left() - 1, target.bottom() + 1, target.right() + 1, target.bottom() + 1);
  p.drawLine(target.right() + 1, target.top() - 1, target.right() + 1, target.bottom() + 1);
  DrawPicture(p, [&](QPainter& q, const QImage& image) { q.drawImage(target, image); }, target & viewport()->rect(),
              QPoint(std::max(0, o.x()), std::max(0, o.y())));

  p.setRenderHint(QPainter::Antialiasing, false);
  if (FrameRect) {
    // The selection frame: a dashed outline with eight handles.
    const QRectF f = *FrameRect;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(f);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(f);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const QPointF handles[8] = {f.topLeft(),    QPointF(f.center().x(), f.top()), f.topRight(),
                                QPointF(f.right(), f.center().y()), f.bottomRight(),
                                QPointF(f.center().x(), f.bottom()), f.bottomLeft(), QPointF(f.left(), f.center().y())};
    for (const QPointF& h : handles) p.drawRect(QRectF(h.x() - 3, h.y() - 3, 6, 6));
  }
  if (MakeSelectRect) {
    // The rectangle being drawn: white and black dashes.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(*MakeSelectRect);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(*MakeSelectRect);
  }
}

}  // namespace qtx
