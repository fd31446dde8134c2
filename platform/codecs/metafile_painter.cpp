/*
 * Draws metafile records with QPainter straight into the target bitmap's pixels. State calls
 * change FState, and drawing calls read it: Transform() joins the world, page and output mappings,
 * and shapes are built as paths in logical units that go through Draw to Paint, which clips, fills
 * and then strokes. Between BeginPath and EndPath, Draw collects the shapes in FPath instead, and
 * the fill and stroke path calls paint it once it is ended. Text, SetPixel, Bitmap and PatBlt do
 * not go through Draw, so they paint at once even while a path is open.
 */
#include "codecs/metafile_painter.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qtx {

namespace {

// Saved drawing states a metafile may stack up; deeper nesting is ignored.
constexpr size_t kMaxSavedStates = 4096;
// The largest font drawn, in pixels.
constexpr double kMaxFontPixels = 16384;
// The character height of the default font, in pixels.
constexpr double kDefaultFontPixels = 12;

// Raster operations of the bitmap and pattern records.
constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6, kSrcInvert = 0x00660046,
                   kNotSrcCopy = 0x00330008, kPatCopy = 0x00F00021, kBlackness = 0x00000042,
                   kWhiteness = 0x00FF0062;

bool IsFinite(const QTransform& t) {
  const double v[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
  return std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); });
}

// The linear part of a transform (no translation).
QTransform Linear(const QTransform& t) { return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0); }

// Numbers past 4 all become the diagonal cross, so an unknown hatch still gives a visible fill.
Qt::BrushStyle HatchStyle(uint32_t hatch) {
  switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
  }
}

}  // namespace

// FImage wraps the target's pixels without copying them, so the target must outlive the painter
// and must not be resized meanwhile. A negative objectCount gives an empty object table.
TMetafilePainter::TMetafilePainter(TBitmap32& target, const QTransform& output, double pixelsPerMm,
                                   int objectCount)
    : FTarget(target),
      FImage(reinterpret_cast<uchar*>(target.Bits()), target.Width(), target.Height(),
             static_cast<qsizetype>(target.Width()) * 4, QImage::Format_RGB32),
      FOutput(output),
      FPixelsPerMm(pixelsPerMm),
      FObjects(size_t(std::max(objectCount, 0))) {
  FPainter = std::make_unique<QPainter>(&FImage);
  // Shapes get hard pixel edges and scaled bitmaps take the nearest pixel; only text is smoothed.
  FPainter->setRenderHint(QPainter::Antialiasing, false);
  FPainter->setRenderHint(QPainter::TextAntialiasing, true);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Painting ends here, before any member is destroyed, because a QPainter must not be active on an
// image that is already gone.
TMetafilePainter::~TMetafilePainter() { FPainter->end(); }

// --- state ---

void TMetafilePainter::SetMapMode(uint32_t mode) {
  // A mode outside the known range leaves the former one in force.
  if (mode >= kMapText && mode <= kMapAnisotropic) FState.MapMode = mode;
}

void TMetafilePainter::SetWindowOrg(QPointF p) { FState.WindowOrg = p; }
void TMetafilePainter::SetViewportOrg(QPointF p) { FState.ViewportOrg = p; }
void TMetafilePainter::OffsetWindowOrg(QPointF d) { FState.WindowOrg += d; }
void TMetafilePainter::OffsetViewportOrg(QPointF d) { FState.ViewportOrg += d; }

void TMetafilePainter::SetWindowExt(QSizeF s) {
  // The window extent is a divisor in Transform, so a zero on either axis keeps the old extent for
  // both. Negative extents are accepted: they flip the axis.
  if (s.width() != 0 && s.height() != 0) FState.WindowExt = s;
}

void TMetafilePainter::SetViewportExt(QSizeF s) {
  if (s.width() != 0 && s.height() != 0) FState.ViewportExt = s;
}

void TMetafilePainter::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  // Going through SetWindowExt means that a numerator of 0 is ignored as well. An extent of 100
  // scaled by 3/2 becomes 150.
  SetWindowExt(QSizeF(FState.WindowExt.width() * xNum / xDenom, FState.WindowExt.height() * yNum / yDenom));
}

void TMetafilePainter::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  SetViewportExt(QSizeF(FState.ViewportExt.width() * xNum / xDenom, FState.ViewportExt.height() * yNum / yDenom));
}

void TMetafilePainter::SetWorldTransform(const QTransform& t) {
  // A matrix that cannot be inverted, or has a NaN or infinite coefficient, is dropped and the
  // former world transform stays.
  if (IsFinite(t) && t.isInvertible()) FState.World = t;
}

void TMetafilePainter::ModifyWorldTransform(const QTransform& t, uint32_t mode) {
  QTransform result;
  switch (mode) {
    // The result stays the identity here, so mode 1 resets the world transform and ignores t.
    case 1: break;
    // QTransform applies the left operand first: mode 2 puts t before the current world transform,
    // mode 3 after it.
    case 2: result = t * FState.World; break;
    case 3: result = FState.World * t; break;
    default: return;
  }
  SetWorldTransform(result);
}

void TMetafilePainter::SaveDC() {
  // The copy takes in the selected pen, brush and font, the clip and the current position, but
  // neither the object table nor the path being collected.
  if (FSaved.size() < kMaxSavedStates) FSaved.push_back(FState);
}

// A negative number counts back from the newest saved state, a positive one counts from the
// oldest, starting at 1. With three states saved, -1 restores index 2 and leaves two, while 1
// restores index 0 and leaves none: the restored state and those saved after it are dropped. A
// number that matches no saved state changes nothing.
void TMetafilePainter::RestoreDC(int relative) {
  int64_t index;
  if (relative < 0) {
    index = int64_t(FSaved.size()) + relative;
  } else if (relative > 0) {
    index = int64_t(relative) - 1;
  } else {
    return;
  }
  if (index < 0 || index >= int64_t(FSaved.size())) return;
  FState = FSaved[size_t(index)];
  FSaved.resize(size_t(index));
}

// Maps a logical rectangle to whole device pixels. Under a rotation the result is the bounding box
// of the turned rectangle. Edges are rounded to the nearest pixel: 9.6 to 20.4 covers pixels 10 to
// 19. An empty region is returned when nothing is left or there is no usable transform.
QRegion TMetafilePainter::ClipRegionOf(const QRectF& logical) const {
  const std::optional<QTransform> t = Transform();
  if (!t) return QRegion();
  // Clamped to just around the picture, so that the pixel edges are ints.
  const QRectF bounds(-2, -2, FImage.width() + 4, FImage.height() + 4);
  const QRectF r = t->mapRect(logical.normalized()).intersected(bounds);
  if (r.isEmpty()) return QRegion();
  const int left = int(std::lround(r.left())), top = int(std::lround(r.top()));
  const int right = int(std::lround(r.right())), bottom = int(std::lround(r.bottom()));
  if (right <= left || bottom <= top) return QRegion();
  return QRegion(left, top, right - left, bottom - top);
}

void TMetafilePainter::IntersectClipRect(const QRectF& r) {
  // Without this test the empty region returned for an unusable transform would clip away all
  // later drawing.
  if (!Transform()) return;
  // No clip stands for the whole image, so the first clip record starts from the image's
  // rectangle.
  const QRegion current = FState.Clip ? *FState.Clip : QRegion(FImage.rect());
  FState.Clip = current.intersected(ClipRegionOf(r));
}

void TMetafilePainter::ExcludeClipRect(const QRectF& r) {
  if (!Transform()) return;
  const QRegion current = FState.Clip ? *FState.Clip : QRegion(FImage.rect());
  FState.Clip = current.subtracted(ClipRegionOf(r));
}

// Must run before a drawing method sets its own transform: the clip is kept in device pixels, and
// QPainter would map it through whatever transform is active. It also undoes the narrower clip
// that Text may have left behind.
void TMetafilePainter::ApplyClip() {
  FPainter->resetTransform();
  if (FState.Clip) {
    FPainter->setClipRegion(*FState.Clip);
  } else {
    FPainter->setClipping(false);
  }
}

// Gives the mapping from logical units to bitmap pixels for the present state, or nothing if it
// cannot be used. It is worked out anew on each call, so changes of mode, origin or extent need no
// further step.
std::optional<QTransform> TMetafilePainter::Transform() const {
  const TState& s = FState;
  double sx = 1, sy = 1;
  const auto metric = [&](double mm) {
    sx = mm * FPixelsPerMm;
    sy = -sx;  // the metric modes count y upwards
  };
  switch (s.MapMode) {
    case kMapLoMetric: metric(0.1); break;
    case kMapHiMetric: metric(0.01); break;
    case kMapLoEnglish: metric(0.254); break;
    case kMapHiEnglish: metric(0.0254); break;
    case kMapTwips: metric(25.4 / 1440); break;
    case kMapIsotropic:
    case kMapAnisotropic: {
      sx = s.ViewportExt.width() / s.WindowExt.width();
      sy = s.ViewportExt.height() / s.WindowExt.height();
      // Both axes take the smaller scale, each keeping its own sign. A window of 200 by 100 on a
      // viewport of 100 by 100 gives 0.5 and 1, so both become 0.5.
      if (s.MapMode == kMapIsotropic) {
        const double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      break;
    }
    default: break;
  }
  // The offset makes the window origin land on the viewport origin. With window origin 10, scale 2
  // and viewport origin 5 it is 5 - 20 = -15, and x = 10 maps to 20 - 15 = 5.
  const QTransform page(sx, 0, 0, sy, s.ViewportOrg.x() - s.WindowOrg.x() * sx,
                        s.ViewportOrg.y() - s.WindowOrg.y() * sy);
  const QTransform t = s.World * page * FOutput;
  const double det = t.determinant();
  // Callers rely on this check: Paint inverts the linear part of the result without testing it
  // again.
  if (!IsFinite(t) || !std::isfinite(det) || det == 0) return std::nullopt;
  return t;
}

// --- objects ---

bool TMetafilePainter::IsFreeObject(int index) const {
  // An index outside the table counts as not free.
  return index >= 0 && index < int(FObjects.size()) && FObjects[size_t(index)].Kind == TMetafileObject::Empty;
}

void TMetafilePainter::PutObject(int index, TMetafileObject object) {
  if (index >= 0 && index < int(FObjects.size())) FObjects[size_t(index)] = std::move(object);
}

void TMetafilePainter::SelectObject(int index) {
  if (index < 0 || index >= int(FObjects.size())) return;
  // Selecting copies the value into FState, so replacing or deleting the slot later does not
  // change what is selected. An empty slot leaves the selection as it was.
  const TMetafileObject& o = FObjects[size_t(index)];
  switch (o.Kind) {
    case TMetafileObject::Pen: FState.Pen = o.PenValue; break;
    case TMetafileObject::Brush: FState.Brush = o.BrushValue; break;
    case TMetafileObject::Font: FState.Font = o.FontValue; break;
    default: break;
  }
}

void TMetafilePainter::SelectStockObject(uint32_t stock) {
  const auto brush = [&](TMetafileBrush::TKind kind, int grey) {
    // Starting from a fresh brush keeps the hatch or pattern image of the previous one from
    // carrying over; the pen below is reset for the same reason.
    FState.Brush = TMetafileBrush{};
    FState.Brush.Kind = kind;
    FState.Brush.Color = QColor(grey, grey, grey);
  };
  const auto pen = [&](bool null, int grey) {
    FState.Pen = TMetafilePen{};
    FState.Pen.Null = null;
    FState.Pen.Color = QColor(grey, grey, grey);
  };
  switch (stock) {
    case 0: brush(TMetafileBrush::Solid, 255); break;
    case 1: brush(TMetafileBrush::Solid, 192); break;
    case 2: brush(TMetafileBrush::Solid, 128); break;
    case 3: brush(TMetafileBrush::Solid, 64); break;
    case 4: brush(TMetafileBrush::Solid, 0); break;
    case 5: brush(TMetafileBrush::Null, 0); break;
    case 6: pen(false, 255); break;
    case 7: pen(false, 0); break;
    case 8: pen(true, 0); break;
    // All these stock fonts give the same default font.
    case 10: case 11: case 12: case 13: case 14: case 16: case 17: FState.Font = TMetafileFont{}; break;
    default: break;
  }
}

void TMetafilePainter::DeleteObject(int index) {
  // Only the slot is cleared; a pen, brush or font selected from it lives on in FState.
  if (index >= 0 && index < int(FObjects.size())) FObjects[size_t(index)] = TMetafileObject{};
}

// --- drawing ---

QPen TMetafilePainter::MakePen() const {
  const TMetafilePen& p = FState.Pen;
  // The line style is in the low four bits, and 5 means no line. The other bits are masked off, so
  // 0x10002 is drawn as style 2, dotted.
  if (p.Null || (p.Style & 0xF) == 5) return QPen(Qt::NoPen);
  QPen pen(p.Color);
  // The width is in logical units, since Paint strokes under the full transform: a width of 3 at
  // scale 2 comes out as 6 pixels.
  pen.setWidthF(p.Width > 0 ? p.Width : 0);  // 0: one pixel whatever the transform
  switch (p.Style & 0xF) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  pen.setCapStyle(p.Cap);
  pen.setJoinStyle(p.Join);
  return pen;
}

QBrush TMetafilePainter::MakeBrush() const {
  const TMetafileBrush& b = FState.Brush;
  switch (b.Kind) {
    case TMetafileBrush::Solid: return QBrush(b.Color);
    case TMetafileBrush::Hatched: return QBrush(b.Color, HatchStyle(b.Hatch));
    case TMetafileBrush::Pattern:
      // A pattern brush without an image fills nothing, and the outline is still drawn.
      if (!b.PatternImage.isNull()) return QBrush(b.PatternImage);
      return QBrush(Qt::NoBrush);
    default: return QBrush(Qt::NoBrush);
  }
}

// Takes a path in logical units and a transform already checked by Transform(). The fill comes
// first so that the outline lies on top of it.
void TMetafilePainter::Paint(const QPainterPath& path, bool fill, bool stroke, const QTransform& t) {
  ApplyClip();
  FPainter->setTransform(t);
  QPainterPath p = path;
  // The fill rule is set on a copy at painting time, so a collected path takes the mode in force
  // when it is painted, not when it was built.
  p.setFillRule(FState.Winding ? Qt::WindingFill : Qt::OddEvenFill);
  if (fill) {
    QBrush brush = MakeBrush();
    if (brush.style() != Qt::NoBrush) {
      // Hatches and patterns keep their pixel size whatever the mapping.
      if (brush.style() != Qt::SolidPattern) {
        // The inverse cancels the scaling and rotation the painter will apply: at scale 2 the
        // brush gets 0.5. The translation is left in effect, so the pattern stays anchored to the
        // logical origin.
        brush.setTransform(Linear(t).inverted());
        // A hatch brush paints only its lines, so in opaque mode the gaps need the background
        // colour laid down first.
        if (FState.Brush.Kind == TMetafileBrush::Hatched && FState.BkOpaque) FPainter->fillPath(p, FState.BkColor);
      }
      FPainter->fillPath(p, brush);
    }
  }
  if (stroke) {
    const QPen pen = MakePen();
    if (pen.style() != Qt::NoPen) FPainter->strokePath(p, pen);
  }
}

// While a path is open the fill and stroke flags are ignored; the call that later paints the path
// decides. The points are stored in logical units and mapped only then.
void TMetafilePainter::Draw(const QPainterPath& path, bool fill, bool stroke) {
  if (FPathOpen) {
    FPath.addPath(path);
    return;
  }
  if (const std::optional<QTransform> t = Transform()) Paint(path, fill, stroke, *t);
}

QPainterPath TMetafilePainter::PolyPath(const std::vector<QPointF>& points, bool close) const {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points[0]);
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  if (close) path.closeSubpath();
  return path;
}

void TMetafilePainter::MoveTo(QPointF p) {
  FState.Position = p;
  if (FPathOpen) FPath.moveTo(p);
}

void TMetafilePainter::LineTo(QPointF p) { PolylineTo({p}); }

void TMetafilePainter::PolylineTo(const std::vector<QPointF>& points) {
  if (points.empty()) return;
  if (FPathOpen) {
    // A new figure is started only if the path does not already end at the current position, so
    // successive LineTo calls form one connected figure that can be joined and closed.
    if (FPath.elementCount() == 0 || FPath.currentPosition() != FState.Position) FPath.moveTo(FState.Position);
    for (const QPointF& p : points) FPath.lineTo(p);
  } else {
    QPainterPath path;
    path.moveTo(FState.Position);
    for (const QPointF& p : points) path.lineTo(p);
    Draw(path, false, true);
  }
  FState.Position = points.back();
}

void TMetafilePainter::Polyline(const std::vector<QPointF>& points) {
  if (points.size() >= 2) Draw(PolyPath(points, false), false, true);
}

void TMetafilePainter::PolyBezier(const std::vector<QPointF>& points) {
  if (points.size() < 4) return;
  QPainterPath path;
  path.moveTo(points[0]);
  // The first point is the start and each further three make a curve. Eight points give two curves
  // from the first seven; the leftover is ignored.
  for (size_t i = 1; i + 2 < points.size(); i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
  Draw(path, false, true);
}

void TMetafilePainter::PolyBezierTo(const std::vector<QPointF>& points) {
  if (points.size() < 3) return;
  QPainterPath local;
  // With a path open the curves go straight into FPath, which is why Draw is called below only for
  // the local path; otherwise they would be added twice.
  QPainterPath& path = FPathOpen ? FPath : local;
  if (path.elementCount() == 0 || path.currentPosition() != FState.Position) path.moveTo(FState.Position);
  size_t i = 0;
  for (; i + 2 < points.size(); i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
  // Here i is the first unused point, so i - 1 is the end of the last curve. With seven points i
  // stops at 6 and the position becomes points[5]. The size check above ensures at least one
  // curve.
  FState.Position = points[i - 1];
  if (!FPathOpen) Draw(local, false, true);
}

void TMetafilePainter::Polygon(const std::vector<QPointF>& points) {
  if (points.size() >= 2) Draw(PolyPath(points, true), true, true);
}

void TMetafilePainter::PolyPolygon(const std::vector<std::vector<QPointF>>& polygons) {
  // The polygons share one path so that the fill rule sees them together; filled one by one, an
  // inner polygon could not cut a hole in an outer one.
  QPainterPath path;
  for (const auto& polygon : polygons) {
    if (polygon.size() >= 2) path.addPath(PolyPath(polygon, true));
  }
  if (!path.isEmpty()) Draw(path, true, true);
}

void TMetafilePainter::PolyPolyline(const std::vector<std::vector<QPointF>>& polylines) {
  QPainterPath path;
  for (const auto& line : polylines) {
    if (line.size() >= 2) path.addPath(PolyPath(line, false));
  }
  if (!path.isEmpty()) Draw(path, false, true);
}

void TMetafilePainter::Rectangle(const QRectF& r) {
  QPainterPath path;
  path.addRect(r.normalized());
  Draw(path, true, true);
}

void TMetafilePainter::RoundRect(const QRectF& r, QSizeF corner) {
  const QRectF n = r.normalized();
  // The corner size is the full width and height of the corner's ellipse, hence the halving. The
  // radius is capped at half the side: a corner 30 wide on a rectangle 20 wide gives min(15, 10) =
  // 10.
  const double rx = std::min(std::fabs(corner.width()) / 2, n.width() / 2);
  const double ry = std::min(std::fabs(corner.height()) / 2, n.height() / 2);
  QPainterPath path;
  path.addRoundedRect(n, rx, ry);
  Draw(path, true, true);
}

void TMetafilePainter::Ellipse(const QRectF& r) {
  QPainterPath path;
  path.addEllipse(r.normalized());
  Draw(path, true, true);
}

void TMetafilePainter::Arc(const QRectF& box, QPointF start, QPointF end, TArcKind kind) {
  const QRectF b = box.normalized();
  // A flat box has a zero radius, which the angle calculation divides by.
  if (b.width() <= 0 || b.height() <= 0) return;
  const QPointF c = b.center();
  const double rx = b.width() / 2, ry = b.height() / 2;
  // Angles on the ellipse (as QPainterPath counts them), counter-clockwise on screen.
  const auto angle = [&](QPointF p) {
    // The points need not lie on the ellipse: only their direction from the centre counts, scaled
    // by the radii. In a box from (0, 0) to (200, 100), (200, 50) gives 0 degrees and (100, 0)
    // gives 90.
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
  };
  const double a1 = angle(start);
  double sweep = angle(end) - a1;
  // The arc runs counter-clockwise from start to end, so 90 to 0 sweeps 270 degrees. Equal angles
  // give the whole ellipse.
  if (sweep <= 0) sweep += 360;
  QPainterPath path;
  if (kind == Pie) {
    // Starting at the centre makes arcTo add the first radius, and closing adds the second. The
    // other kinds start on the arc itself, so closing a chord joins its two ends.
    path.moveTo(c);
  } else {
    path.arcMoveTo(b, a1);
  }
  path.arcTo(b, a1, sweep);
  if (kind != ArcOnly) path.closeSubpath();
  Draw(path, kind != ArcOnly, true);
}

void TMetafilePainter::SetPixel(QPointF p, QColor c) {
  const std::optional<QTransform> t = Transform();
  if (!t) return;
  const QPointF d = t->map(p);
  // Written as a negated test so that NaN coordinates fail it too, before they are converted to
  // int.
  if (!(d.x() >= 0 && d.y() >= 0 && d.x() < FImage.width() && d.y() < FImage.height())) return;
  ApplyClip();
  FPainter->fillRect(QRect(int(d.x()), int(d.y()), 1, 1), c);
}

void TMetafilePainter::Text(QPointF p, const QString& text, const std::vector<double>& dx, uint32_t options,
                            const std::optional<QRectF>& rect) {
  // Fonts need the application's font database.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const std::optional<QTransform> t = Transform();
  if (!t) return;
  const TMetafileFont& font = FState.Font;
  const bool updatePosition = (FState.TextAlign & 1) != 0;
  // With bit 0 of the alignment set, text starts at the current position and p is ignored.
  const QPointF ref = updatePosition ? FState.Position : p;

  ApplyClip();
  if ((options & 4) && rect) {
    const QRegion clip = ClipRegionOf(*rect);
    FPainter->setClipRegion(FState.Clip ? FState.Clip->intersected(clip) : clip);
  }
  // The rectangle is filled before the test for empty text, so a record without characters can
  // still paint its background.
  if ((options & 2) && rect) {
    FPainter->setTransform(*t);
    FPainter->fillRect(rect->normalized(), FState.BkColor);
  }
  if (text.isEmpty()) return;

  // Heights and advances in pixels: logical units scaled as the transform
  // scales the vertical and the horizontal axis.
  const QTransform lin = Linear(*t);
  // These are the lengths to which one logical unit grows along each axis, so they hold under
  // rotation as well: m11 = 0 and m12 = 2 give a scaleX of 2.
  const double scaleY = std::hypot(lin.m21(), lin.m22()), scaleX = std::hypot(lin.m11(), lin.m12());
  QFont f(font.Face.isEmpty() ? QStringLiteral("Sans Serif") : font.Face);
  f.setWeight(QFont::Weight(std::clamp(font.Weight <= 0 ? 400 : font.Weight, 1, 1000)));
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  double em = font.Height == 0 ? kDefaultFontPixels : std::fabs(font.Height) * scaleY;
  if (font.Height > 0) {
    // A cell height: the character height is what the font leaves of it.
    QFont probe(f);
    probe.setPixelSize(100);
    // If the probe font of 100 pixels has a cell 125 high, a wanted cell of 50 pixels gives an em
    // of 40. A negative height is already the character height and skips this step.
    em = em * 100 / QFontMetricsF(probe).height();
  }
  // Text under half a pixel high is dropped, and so is a NaN size, since the comparison is then
  // false.
  if (!(em >= 0.5)) return;
  f.setPixelSize(int(std::lround(std::min(em, kMaxFontPixels))));
  const QFontMetricsF metrics(f);

  // Where each character starts along the baseline, and the whole advance.
  const bool perCharacter = dx.size() == size_t(text.size()) &&
                            std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.isSurrogate(); });
  std::vector<double> starts;
  double advance = 0;
  if (perCharacter) {
    for (double d : dx) {
      starts.push_back(advance);
      // Advances of 10, 12 and 8 at a scaleX of 2 give starts of 0, 20 and 44 and a whole advance
      // of 60.
      advance += d * scaleX;
    }
  } else {
    advance = metrics.horizontalAdvance(text);
  }
  if (!std::isfinite(advance)) return;

  double x = 0, y = 0;
  // x and y are offsets in pixels from the reference point, along and across the baseline, so the
  // alignment turns with the text.
  switch (FState.TextAlign & 6) {
    case 2: x = -advance; break;
    case 6: x = -advance / 2; break;
    default: break;
  }
  switch (FState.TextAlign & 0x18) {
    case 0x18: break;                       // baseline
    case 0x08: y = -metrics.descent(); break;  // bottom
    default: y = metrics.ascent(); break;    // top
  }
  QTransform local;
  const QPointF anchor = t->map(ref);
  // Only the anchor goes through the full transform. The text is drawn in pixel units around it,
  // because the font size already includes the scale and would otherwise be scaled twice.
  local.translate(anchor.x(), anchor.y());
  // The escapement is in tenths of a degree, counter-clockwise, while QPainter turns clockwise for
  // positive angles: 900 becomes -90 and the text runs upwards.
  local.rotate(-font.Escapement / 10);
  FPainter->setTransform(local);
  // Skipped when option 2 is set, as that option supplies its own background rectangle.
  if (FState.BkOpaque && !(options & 2))
    FPainter->fillRect(QRectF(std::min(x, x + advance), y - metrics.ascent(), std::fabs(advance), metrics.height()),
                       FState.BkColor);
  FPainter->setFont(f);
  FPainter->setPen(FState.TextColor);
  if (perCharacter) {
    for (qsizetype i = 0; i < text.size(); ++i) FPainter->drawText(QPointF(x + starts[size_t(i)], y), QString(text[i]));
  } else {
    FPainter->drawText(QPointF(x, y), text);
  }
  // The pixel advance is turned back into logical units: 60 pixels at a scaleX of 2 move the
  // position by 30.
  if (updatePosition && scaleX > 0) FState.Position = ref + QPointF(advance / scaleX, 0);
}

void TMetafilePainter::Bitmap(const QRectF& dest, TBitmap32& picture, const QRectF& src, uint32_t rop) {
  QPainter::CompositionMode mode;
  switch (rop) {
    case kSrcCopy: mode = QPainter::CompositionMode_Source; break;
    case kSrcAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
    case kSrcPaint: mode = QPainter::RasterOp_SourceOrDestination; break;
    case kSrcInvert: mode = QPainter::RasterOp_SourceXorDestination; break;
    case kNotSrcCopy: mode = QPainter::RasterOp_NotSource; break;
    // Other raster operations are skipped and the target stays as it is.
    default: return;
  }
  const std::optional<QTransform> t = Transform();
  if (!t || picture.Empty() || src.width() == 0 || src.height() == 0 || dest.width() == 0 || dest.height() == 0)
    return;
  // The picture's pixels to logical units: src onto dest.
  const double sx = dest.width() / src.width(), sy = dest.height() / src.height();
  // A negative extent mirrors the picture: a source 10 wide onto x = 100 with width -20 gives a
  // scale of -2, so column 0 lands at 100 and the right edge at 80.
  const QTransform m(sx, 0, 0, sy, dest.x() - src.x() * sx, dest.y() - src.y() * sy);
  const QTransform full = m * *t;
  if (!IsFinite(full) || !full.isInvertible()) return;
  // Only the part that lies inside the picture is drawn. The mapping still comes from the whole
  // source rectangle, so that part keeps its proper place and scale.
  const QRectF part = src.normalized().intersected(QRectF(0, 0, picture.Width(), picture.Height()));
  if (part.isEmpty()) return;
  // The graphics interface copies colours and ignores alpha.
  picture.ResetAlpha(255);
  const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                     static_cast<qsizetype>(picture.Width()) * 4, QImage::Format_RGB32);
  ApplyClip();
  FPainter->setTransform(full);
  FPainter->setCompositionMode(mode);
  FPainter->drawImage(part, image, part);
  // The painter is shared by all drawing calls, so a mode left set would change how later shapes
  // and text are combined with the target.
  FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TMetafilePainter::PatBlt(const QRectF& dest, uint32_t rop) {
  const std::optional<QTransform> t = Transform();
  if (!t) return;
  QPainterPath path;
  path.addRect(dest.normalized());
  switch (rop) {
    case kPatCopy:
      // Paint is called directly, not through Draw, so the fill does not become part of an open
      // path.
      Paint(path, true, false, *t);
      break;
    case kBlackness:
    case kWhiteness:
      ApplyClip();
      FPainter->setTransform(*t);
      FPainter->fillPath(path, rop == kBlackness ? Qt::black : Qt::white);
      break;
    default:
      break;
  }
}

// --- paths ---

void TMetafilePainter::BeginPath() {
  // Whatever an earlier path had collected and not painted is discarded.
  FPath = QPainterPath();
  FPathOpen = true;
}

// Only collecting stops; FPath keeps its figures for a later fill or stroke call.
void TMetafilePainter::EndPath() { FPathOpen = false; }

void TMetafilePainter::AbortPath() {
  FPath = QPainterPath();
  FPathOpen = false;
}

void TMetafilePainter::CloseFigure() {
  if (FPathOpen) FPath.closeSubpath();
}

void TMetafilePainter::FillPath() {
  // A path must be ended before it can be painted; until then the call does nothing and collecting
  // goes on.
  if (FPathOpen) return;
  if (const std::optional<QTransform> t = Transform()) Paint(FPath, true, false, *t);
  // The path is used up even if the transform was unusable and nothing was drawn, so it cannot be
  // painted a second time.
  FPath = QPainterPath();
}

void TMetafilePainter::StrokePath() {
  if (FPathOpen) return;
  if (const std::optional<QTransform> t = Transform()) Paint(FPath, false, true, *t);
  FPath = QPainterPath();
}

void TMetafilePainter::StrokeAndFillPath() {
  if (FPathOpen) return;
  // One Paint call does both, so the path survives the fill and its outline ends up on top.
  // FillPath followed by StrokePath would stroke nothing, as the first empties FPath.
  if (const std::optional<QTransform> t = Transform()) Paint(FPath, true, true, *t);
  FPath = QPainterPath();
}

}  // namespace qtx
