/*
 * Shows a document's picture scaled to the view, laid on a checkerboard, either as one image that
 * is centred or scrolled, or tiled from the view's corner. Changed and SetScale compose the
 * pictures for the rows the view reads. paintEvent then paints the backdrop, makes up the white
 * rows still lacking, draws the picture and puts frames and handles on top. Place supplies the
 * geometry to both paths, so what is composed and what is drawn agree. Mouse and wheel events go
 * out through callbacks, and Scrolled tells overlays that the image may have moved.
 */
#include "document/forms/image_view.h"

#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "gr32/qimage_view.h"
#include "numerics/numerics.h"
#include "services/app_flags.h"

namespace qtx {

namespace {

// One period of the checkerboard as a mask: opaque over the grey squares.
const QImage& GreySquares() {
  // Built on the first call and shared from then on.
  static const QImage mask = [] {
    QImage m(2 * kCheckerSquare, 2 * kCheckerSquare, QImage::Format_ARGB32_Premultiplied);
    // The square at the origin is opaque and the one beside it clear: x = kCheckerSquare, y = 0
    // gives 1 + 0, which is odd. Only the alpha matters, as the mask is used with DestinationIn.
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x)
        m.setPixel(x, y, (x / kCheckerSquare + y / kCheckerSquare) % 2 == 0 ? 0xFF000000u : 0u);
    return m;
  }();
  return mask;
}

// A scroll bar of the view's own size, whatever the style's.
class TViewScrollBar : public QScrollBar {
 public:
  TViewScrollBar(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent) {}
  // The scroll area lays its bars out by this hint, so only the thickness is replaced; the length
  // stays the style's.
  QSize sizeHint() const override {
    QSize s = QScrollBar::sizeHint();
    if (orientation() == Qt::Vertical)
      s.setWidth(kViewScrollBarSize);
    else
      s.setHeight(kViewScrollBarSize);
    return s;
  }
};

}  // namespace

void TMakeSelectLayer::Paint(QPainter& p) const {
  // The outline from the top-left corner round to it again, the stipple
  // running on from side to side, drawn into a clear bitmap laid over the view.
  const double left = std::floor(std::min(Location.Left, Location.Right));
  const double top = std::floor(std::min(Location.Top, Location.Bottom));
  // The extra pixel leaves room for an edge between two pixels: Left 10.3 and Right 20.6 give left
  // = 10, ceil(10.6) + 1 = 12 columns, enough for an edge at 10.6 that touches column 11.
  const int w = int(std::ceil(std::max(Location.Left, Location.Right) - left)) + 1;
  const int h = int(std::ceil(std::max(Location.Top, Location.Bottom) - top)) + 1;
  TBitmap32 buffer(w, h);
  buffer.Clear(0);
  buffer.SetStipple({0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u});
  buffer.StippleStep = 0.13f;
  // Location may be dragged in any direction, so l can exceed r; both are still at least 0 because
  // the smaller side was subtracted.
  const float l = float(Location.Left - left), t = float(Location.Top - top);
  const float r = float(Location.Right - left), b = float(Location.Bottom - top);
  buffer.MoveToF(l, t);
  buffer.LineToFSP(r, t);
  buffer.LineToFSP(r, b);
  buffer.LineToFSP(l, b);
  buffer.LineToFSP(l, t);
  p.drawImage(QPointF(left, top), AsQImage(buffer));
}

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("ImageView");
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBar(new TViewScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new TViewScrollBar(Qt::Horizontal, this));
  SetScrollBarsShown(false);
  // Qt no longer clears the viewport before painting, so paintEvent, or the OnPaintStage it calls,
  // has to cover all of it.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageView::SetScale(double scale) {
  // Written as a negation so that NaN becomes 1.0 too, along with zero and negative scales.
  if (!(scale > 0)) scale = 1.0;
  const bool recompose = FDocument && scale != FScale;
  FScale = scale;
  if (recompose) Compose();
  UpdateScrollRanges();
  viewport()->update();
}

// Nothing is composed here although tiling may read other rows: paintEvent makes up those that are
// lacking.
void TImageView::SetTiled(bool tiled) {
  FTiled = tiled;
  viewport()->update();
}

void TImageView::Compose() {
  if (FDocument) FPictures.Compose(*FDocument, FScale, Reads(Place()));
}

TImageView::TPlace TImageView::Place() const {
  const QSize s = ScaledImageSize();
  if (FTiled) return {QRect(QPoint(0, 0), s), true, viewport()->rect(), QPoint(0, 0)};
  const QRect target = ImageRect();
  const QPoint o = target.topLeft();
  // The checkerboard starts at the image's corner, but no further out than the view's: an image at
  // (-300, 40) gives (0, 40), so the squares stand still while a large image scrolls beneath them.
  return {target, false, target & viewport()->rect(), QPoint(std::max(0, o.x()), std::max(0, o.y()))};
}

std::vector<TRowSpan> TImageView::Reads(const TPlace& place) const {
  if (!FDocument || place.Area.isEmpty()) return {};
  return ViewReads(FDocument->Background.Height(), place.First.y(), place.First.height(), place.Tiled,
                   place.Area.top(), place.Area.bottom());
}

void TImageView::ForEachTarget(const QRect& first, bool tiled, const QRect& area,
                               const std::function<void(const QRect&)>& fn) const {
  if (!tiled) {
    fn(first);
    return;
  }
  // QRect's right and bottom are inclusive, hence <=: 300-pixel tiles in a view 800 wide start at
  // 0, 300 and 600. The step of at least 1 keeps the loops finite when a tiny scale rounds a side
  // to 0.
  for (int y = first.y(); y <= area.bottom(); y += std::max(1, first.height()))
    for (int x = first.x(); x <= area.right(); x += std::max(1, first.width())) fn(QRect(QPoint(x, y), first.size()));
}

void TImageView::DrawPicture(QPainter& p, const QRect& first, bool tiled, const QRect& area,
                             QPoint checkerOrigin) const {
  const QImage picture = AsQImage(FPictures.Picture());
  ForEachTarget(first, tiled, area, [&](const QRect& t) { p.drawImage(t, picture); });
  if (FPictures.White().Empty() || area.isEmpty()) return;
  // The picture built on grey everywhere, then the one built on white over
  // the white squares where it differs: the same as building it on the
  // view's checkerboard.
  const QRegion rows = WhiteRows(first, tiled, area);
  if (rows.isEmpty()) return;
  QImage white(area.size(), QImage::Format_ARGB32_Premultiplied);
  white.fill(Qt::transparent);
  QPainter g(&white);
  // Both pictures must be scaled with the same smoothing, or their edges would not line up.
  g.setRenderHints(p.renderHints());
  g.translate(-area.topLeft());
  // Set after the translation, since the rows are in view coordinates while this buffer starts at
  // the area's corner.
  g.setClipRegion(rows);
  const QImage whitePicture = AsQImage(FPictures.White());
  ForEachTarget(first, tiled, area, [&](const QRect& t) { g.drawImage(t, whitePicture); });
  g.setClipping(false);
  // The mask and its brush origin are counted in the buffer's own pixels.
  g.resetTransform();
  g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  // The grey squares' mask one square along covers the white squares.
  g.setBrushOrigin(checkerOrigin - area.topLeft() + QPoint(kCheckerSquare, 0));
  g.fillRect(white.rect(), QBrush(GreySquares()));
  g.end();
  p.drawImage(area.topLeft(), white);
}

QRegion TImageView::WhiteRows(const QRect& first, bool tiled, const QRect& area) const {
  const int height = FPictures.Picture().Height();
  QRegion region;
  // A height of 0 would never advance the loop below.
  if (first.height() <= 0) return region;
  // Tiles side by side read the same rows: one row of tiles after another.
  for (int top = first.y(); top <= (tiled ? area.bottom() : first.y()); top += first.height()) {
    const int from = std::max(area.top(), top), to = std::min(area.bottom(), top + first.height() - 1);
    int runStart = -1;
    // Goes one row past the end, where made stays false, to close a run that reaches the last row:
    // rows 12 to 20 are added at y = 21 with height 9.
    for (int y = from; y <= to + 1; ++y) {
      bool made = false;
      if (y <= to) {
        const TRowSpan reads = ViewRowReads(height, top, first.height(), y);
        made = FPictures.WhiteMade(reads.First, reads.Last);
      }
      if (made && runStart < 0) runStart = y;
      if (!made && runStart >= 0) {
        region += QRect(area.left(), runStart, area.width(), y - runStart);
        runStart = -1;
      }
    }
  }
  return region;
}

void TImageView::Changed() {
  Compose();
  UpdateScrollRanges();
  viewport()->update();
}

QSize TImageView::ScaledImageSize() const {
  // The invalid size (-1, -1) yields scroll ranges of 0 and counts as fitting in ImageOrigin.
  if (!FDocument) return QSize();
  return QSize(int(Round(FDocument->Background.Width() * FScale)), int(Round(FDocument->Background.Height() * FScale)));
}

void TImageView::SetScrollBarsShown(bool shown) {
  FScrollBarsShown = shown;
  const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
  // Hidden bars get the range 0 to 0, which also pulls their values to 0, so a larger image is
  // then shown from its top-left corner.
  UpdateScrollRanges();
}

void TImageView::UpdateScrollRanges() {
  const QSize s = ScaledImageSize();
  const QSize v = viewport()->size();
  const bool show = FScrollBarsShown;
  // An image 1000 wide in a view of 800 scrolls from 0 to 200. Narrowing the range may move the
  // value and so trigger scrollContentsBy.
  horizontalScrollBar()->setRange(0, show ? std::max(0, s.width() - v.width()) : 0);
  verticalScrollBar()->setRange(0, show ? std::max(0, s.height() - v.height()) : 0);
  horizontalScrollBar()->setPageStep(v.width());
  verticalScrollBar()->setPageStep(v.height());
}

QPoint TImageView::ImageOrigin() const {
  // Where the backdrop puts the image: max(0, round(W/2 - sw/2)) with sw the
  // unrounded scaled width, likewise downwards; a larger image scrolls.
  const QSize s = ScaledImageSize();
  const QSize v = viewport()->size();
  const double sw = FDocument ? FDocument->Background.Width() * FScale : 0;
  const double sh = FDocument ? FDocument->Background.Height() * FScale : 0;
  // A view of 800 and a scaled width of 500.4 give 400 - 250.2 = 149.8, so x = 150. The lower
  // bound of 0 covers a width that fits only after rounding, such as 800.4.
  const int x = s.width() <= v.width() ? int(std::max<int64_t>(0, Round(v.width() / 2.0 - sw / 2)))
                                       : -horizontalScrollBar()->value();
  const int y = s.height() <= v.height() ? int(std::max<int64_t>(0, Round(v.height() / 2.0 - sh / 2)))
                                         : -verticalScrollBar()->value();
  return QPoint(x, y);
}

QPointF TImageView::ViewToImageF(QPointF p) const {
  // The document's zoom in per cent, as the main window's commands count.
  const double k = FDocument ? std::max(FDocument->Scale, 1) / 100.0 : FScale;
  const QPoint o = ImageOrigin();
  return QPointF((p.x() - o.x()) / k, (p.y() - o.y()) / k);
}

QPointF TImageView::ImageToView(double x, double y) const {
  const QPoint o = ImageOrigin();
  return QPointF(o.x() + x * FScale, o.y() + y * FScale);
}

// Press, move and release end here even without a callback, while a wheel turn without one falls
// through to the base class and scrolls.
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
  // Comes before the signal so that overlays read the new image position.
  UpdateScrollRanges();
  emit Scrolled();  // the image may have moved: overlays follow
}

void TImageView::scrollContentsBy(int, int) {
  // The whole viewport is redrawn, not shifted, because the checkerboard does not always move with
  // the image.
  viewport()->update();
  emit Scrolled();
}

void TImageView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  if (OnPaintStage)
    OnPaintStage(p);
  else
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
  if (!FDocument || FPictures.Picture().Empty()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform, FDocument->Background.Resampler.Kind != TResamplerKind::Nearest);
  // Kept for both steps below: DrawPicture lays down white only for rows that MakeWhite has
  // already made.
  const TPlace place = Place();
  // The rows of the picture over white that this drawing reads and the
  // window has not read before (it scrolled, it grew).
  FPictures.MakeWhite(*FDocument, Reads(place));
  DrawPicture(p, place.First, place.Tiled, place.Area, place.CheckerOrigin);
  // The frames belong to a single image, so a tiled view has none.
  if (FTiled) return;

  p.setRenderHint(QPainter::Antialiasing, false);
  if (FrameRect) {
    // The selection frame: a dashed outline with eight handles.
    const QRectF f = *FrameRect;
    // Solid white under black dashes keeps the outline visible on dark and light pictures alike.
    // FrameRect is in view coordinates and is drawn without conversion.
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
  if (MakeSelectLayer) MakeSelectLayer->Paint(p);
  // This layer's points are in image coordinates, unlike the two frames above, and pass through
  // ImageToView.
  if (FDocument->ERBLayer)
    PaintTransformFrame(p, *FDocument->ERBLayer, [this](double x, double y) { return ImageToView(x, y); });
}

}  // namespace qtx
