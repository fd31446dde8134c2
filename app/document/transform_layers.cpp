/*
 * Turns a layer's transform settings into a matrix, stores and reads them as comma text, paints
 * the transformed layer and lets a frame edit it by dragging. The painter and the frame build on
 * the same sequence of matrix steps, so the picture and its grips agree. A drag runs from HitTest
 * through BeginDrag, which records the starting settings, to repeated DragTo calls computed from
 * that record. A changed result goes to the child layer first and then to the OnChange handler.
 */
#include "document/transform_layers.h"

#include <cmath>
#include <vector>

#include "numerics/number_text.h"

namespace qtx {

namespace {

constexpr double kTransformPi = 3.14159265358979323846;

// Beyond these magnitudes a stored transform is taken for damaged data: no
// layer the program makes comes near them, and they keep the transformed
// bounds inside what a bitmap can hold.
constexpr double kTransformMaxValue = 1e7;
constexpr double kTransformMinScaling = 1e-6;

std::string TransformNumberText(float v) {
  if (v == 0) return "0";  // no "-0"
  return FloatToStr(static_cast<double>(v));
}

// The angle in degrees, within -180 (included) and 180 (excluded).
double TransformWrapDegrees(double a) {
  // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 350 becomes
  // -10 and 180 becomes -180.
  a = std::fmod(a, 360.0);
  if (a < -180) a += 360;
  if (a >= 180) a -= 360;
  return a;
}

// Moves the position so that the layer point `local` lands on `image`.
void TransformKeepPoint(TTransformParams& p, TFloatPoint local, TFloatPoint image) {
  // Position is added in the last matrix step, so shifting it moves the whole picture by the same
  // amount. Set the angle, scaling, skew and pivot in p before calling, because the correction is
  // measured with them.
  const TFloatPoint now = TransformMatrix(p).Transform(local.X, local.Y);
  p.Position.X = float(p.Position.X + (image.X - now.X));
  p.Position.Y = float(p.Position.Y + (image.Y - now.Y));
}

double TransformDistance(TFloatPoint a, TFloatPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// The steps of the layer's matrix, after the steps `t` holds already.
void AppendTransformSteps(TAffineTransformation& t, const TTransformParams& p) {
  // The order matters: with the pivot moved to the origin first, scaling, skew and rotation leave
  // it in place, and it ends at Position + PivotPoint. A pivot of (50, 50) with position (10, 0)
  // always lands on (60, 50).
  t.Translate(-double(p.PivotPoint.X), -double(p.PivotPoint.Y));
  t.Scale(p.Scaling.X, p.Scaling.Y);
  t.Skew(p.Skew.X, p.Skew.Y);
  t.Rotate(p.Angle);
  t.Translate(double(p.Position.X) + p.PivotPoint.X, double(p.Position.Y) + p.PivotPoint.Y);
}

}  // namespace

TAffineTransformation TransformMatrix(const TTransformParams& p) {
  TAffineTransformation t;
  AppendTransformSteps(t, p);
  return t;
}

std::string SaveTransformData(const TTransformParams& p) {
  // LoadTransformData reads these nine values back by index, so both orders must change together.
  const float values[9] = {p.Angle,        p.Position.X,  p.Position.Y, p.PivotPoint.X, p.PivotPoint.Y,
                           p.Scaling.X,    p.Scaling.Y,   p.Skew.X,     p.Skew.Y};
  std::vector<std::string> items;
  for (float v : values) items.push_back(TransformNumberText(v));
  return JoinCommaText(items);
}

std::optional<TTransformParams> LoadTransformData(const std::string& text) {
  const std::vector<std::string> items = SplitCommaText(text);
  if (items.size() != 9) return std::nullopt;
  float v[9];
  for (size_t i = 0; i < 9; ++i) {
    const std::optional<double> d = TryStrToFloat(items[i]);
    // Unlike the text record's numbers, a value out of range is not clamped but makes the whole
    // transform invalid.
    if (!d || !std::isfinite(*d) || std::abs(*d) > kTransformMaxValue) return std::nullopt;
    v[i] = static_cast<float>(*d);
  }
  // Only the magnitude counts, so a mirrored layer with scaling -1 loads. A scaling of 0 would
  // flatten the layer and leave the matrix without an inverse, which hit tests and resizing need.
  if (std::abs(v[5]) < kTransformMinScaling || std::abs(v[6]) < kTransformMinScaling) return std::nullopt;
  TTransformParams p;
  p.Angle = v[0];
  p.Position = {v[1], v[2]};
  p.PivotPoint = {v[3], v[4]};
  p.Scaling = {v[5], v[6]};
  p.Skew = {v[7], v[8]};
  return p;
}

TFloatRect TTransformationLayer::TransformedBounds() const {
  TAffineTransformation t = Matrix();
  t.SrcRect = TFloatRect{0, 0, float(SourceWidth()), float(SourceHeight())};
  return t.GetTransformedBounds();
}

void TExtBitmapLayer::PaintTo(TBitmap32& dst, int dx, int dy) const {
  if (Bitmap.Empty() || dst.Empty()) return;
  // Pixel centres: a source pixel's centre goes through the matrix, which
  // maps pixel edges, and lands on the target's pixel grid.
  TAffineTransformation t;
  t.Translate(0.5, 0.5);
  AppendTransformSteps(t, *this);
  // With default settings and dx = 3, source pixel 0 goes to 0.5 and then to exactly 3; without
  // the two half-pixel shifts a scaled or rotated picture would sit slightly off.
  t.Translate(dx - 0.5, dy - 0.5);
  Transform(dst, Bitmap, t);
}

// ---------------------------------------------------------------- the frame

void TExtRubberBandLayer::SyncChild() {
  if (ChildLayer) ChildLayer->Params() = Params();
}

void TExtRubberBandLayer::Changed() {
  // Before the handler runs, so that it finds the child layer already carrying the new settings.
  SyncChild();
  if (OnChange) OnChange();
}

std::array<TFloatPoint, 4> TExtRubberBandLayer::Corners() const {
  const TAffineTransformation m = Matrix();
  const double w = SourceWidth(), h = SourceHeight();
  // HitTest depends on this order, around the outline from the layer's top left: side i joins
  // corner i to corner i + 1.
  return {m.Transform(0, 0), m.Transform(w, 0), m.Transform(w, h), m.Transform(0, h)};
}

TFloatPoint TExtRubberBandLayer::PivotInImage() const {
  return TFloatPoint{double(Position.X) + PivotPoint.X, double(Position.Y) + PivotPoint.Y};
}

TExtRubberBandLayer::THit TExtRubberBandLayer::HitTest(TFloatPoint p, double tolerance) const {
  const auto c = Corners();
  // The first match wins where grips overlap: pivot, then corners, then edge midpoints, then the
  // inside, and rotation last.
  if ((Options & rboAllowPivotMove) && TransformDistance(p, PivotInImage()) <= tolerance) return THit::Pivot;
  if (Options & rboAllowCornerResize) {
    const THit corners[4] = {THit::TopLeft, THit::TopRight, THit::BottomRight, THit::BottomLeft};
    for (int i = 0; i < 4; ++i)
      if (TransformDistance(p, c[size_t(i)]) <= tolerance) return corners[i];
  }
  if (Options & rboAllowEdgeResize) {
    const THit edges[4] = {THit::Top, THit::Right, THit::Bottom, THit::Left};
    for (int i = 0; i < 4; ++i) {
      // The modulo closes the outline: for i = 3 the side runs from the bottom left corner back to
      // the top left one.
      const TFloatPoint a = c[size_t(i)], b = c[size_t((i + 1) % 4)];
      if (TransformDistance(p, TFloatPoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2}) <= tolerance) return edges[i];
    }
  }
  double lx = 0, ly = 0;
  const bool inside = Matrix().ReverseTransform(p.X, p.Y, lx, ly) && lx >= 0 && ly >= 0 && lx < SourceWidth() &&
                      ly < SourceHeight();
  // A point inside never reaches the rotation test, even when moving is not allowed.
  if (inside) return (Options & rboAllowMove) ? THit::Move : THit::None;
  if (Options & rboAllowRotation) {
    for (const TFloatPoint& q : c)
      if (TransformDistance(p, q) <= 4 * tolerance) return THit::Rotate;
  }
  return THit::None;
}

void TExtRubberBandLayer::BeginDrag(THit hit, TFloatPoint from) {
  FDrag = hit;
  FDragFrom = from;
  // DragTo works from this copy rather than the previous step's result, so rounding does not build
  // up during a drag.
  FDragStart = Params();
}

void TExtRubberBandLayer::DragTo(TFloatPoint to, bool keepRatio) {
  if (FDrag == THit::None) return;
  TTransformParams p = FDragStart;
  const TAffineTransformation m0 = TransformMatrix(FDragStart);
  const double w = SourceWidth(), h = SourceHeight();
  switch (FDrag) {
    case THit::None:
      return;
    case THit::Move:
      p.Position.X = float(FDragStart.Position.X + (to.X - FDragFrom.X));
      p.Position.Y = float(FDragStart.Position.Y + (to.Y - FDragFrom.Y));
      break;
    case THit::Rotate: {
      const TFloatPoint c{double(FDragStart.Position.X) + FDragStart.PivotPoint.X,
                          double(FDragStart.Position.Y) + FDragStart.PivotPoint.Y};
      // Counter-clockwise on screen is positive (the y axis points down).
      const double a0 = std::atan2(-(FDragFrom.Y - c.Y), FDragFrom.X - c.X);
      const double a1 = std::atan2(-(to.Y - c.Y), to.X - c.X);
      // Only the angle swept since the start is added, so the picture does not jump when grabbed:
      // from right of the pivot to straight above it adds 90 degrees. The wrap also absorbs the
      // full-turn jump of atan2 at 180.
      p.Angle = float(TransformWrapDegrees(FDragStart.Angle + (a1 - a0) * 180 / kTransformPi));
      break;
    }
    case THit::Pivot: {
      // The layer point under the pointer becomes the pivot; the picture stays.
      double lx = 0, ly = 0;
      if (!m0.ReverseTransform(to.X, to.Y, lx, ly)) return;
      p.PivotPoint = {float(lx), float(ly)};
      // A new pivot alone would shift a scaled or rotated picture. Scaling, skew and angle are
      // unchanged, so holding one point, the layer's origin, holds the rest.
      TransformKeepPoint(p, TFloatPoint{0, 0}, m0.Transform(0, 0));
      break;
    }
    default: {
      if (w <= 0 || h <= 0) return;
      double qx = 0, qy = 0;
      if (!m0.ReverseTransform(to.X, to.Y, qx, qy)) return;
      const bool left = FDrag == THit::Left || FDrag == THit::TopLeft || FDrag == THit::BottomLeft;
      const bool right = FDrag == THit::Right || FDrag == THit::TopRight || FDrag == THit::BottomRight;
      const bool top = FDrag == THit::Top || FDrag == THit::TopLeft || FDrag == THit::TopRight;
      const bool bottom = FDrag == THit::Bottom || FDrag == THit::BottomLeft || FDrag == THit::BottomRight;
      // The new extent in the layer's own coordinates, at least one image pixel.
      const double minX = 1.0 / std::max(std::abs(double(FDragStart.Scaling.X)), 1e-6);
      const double minY = 1.0 / std::max(std::abs(double(FDragStart.Scaling.Y)), 1e-6);
      double fx = 1, fy = 1;
      // The extent runs from the pointer to the opposite side: with w = 100 and qx = -20 it is
      // 120, so fx = 1.2. The minimum keeps a drag past that side from flipping the layer.
      if (left) fx = std::max(w - qx, minX) / w;
      if (right) fx = std::max(qx, minX) / w;
      if (top) fy = std::max(h - qy, minY) / h;
      if (bottom) fy = std::max(qy, minY) / h;
      if (keepRatio && (left || right) && (top || bottom)) {
        // The factor further from 1 wins: 1.5 and 0.9 both become 1.5. Edge grips ignore
        // keepRatio, as they set one factor only.
        const double k = std::abs(fx - 1) > std::abs(fy - 1) ? fx : fy;
        fx = fy = k;
      }
      p.Scaling = {float(FDragStart.Scaling.X * fx), float(FDragStart.Scaling.Y * fy)};
      // The opposite side (or corner) stays where it was.
      const TFloatPoint anchor{left ? w : 0, top ? h : 0};
      TransformKeepPoint(p, anchor, m0.Transform(anchor.X, anchor.Y));
      break;
    }
  }
  // A pointer move that leaves the settings equal triggers no child update and no OnChange.
  if (p == Params()) return;
  Params() = p;
  Changed();
}

}  // namespace qtx
