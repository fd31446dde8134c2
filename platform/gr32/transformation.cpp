/*
 * Warps bitmaps backwards: the renderer maps each candidate target pixel into the source, samples
 * there and combines the result into the target. The forward mapping only limits which target
 * pixels are visited. Affine and projective mappings both apply a 3 x 3 matrix to (x, y, 1) and
 * divide by the third component. Their inverses are built on demand in const calls and cached
 * beside the inputs they belong to.
 */
#include "gr32/transformation.h"

#include <algorithm>
#include <cmath>

#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

namespace {

using TMatrix = std::array<std::array<double, 3>, 3>;

TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
  TMatrix r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

// Adjugate over determinant; only an exactly zero or non-finite determinant is refused, leaving
// inv untouched. Scaling by 2 and 4 has determinant 8, so inv[0][0] = 4 / 8 = 0.5.
bool Invert(const TMatrix& m, TMatrix& inv) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (det == 0 || !std::isfinite(det)) return false;
  const double d = 1.0 / det;
  inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * d;
  inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * d;
  inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * d;
  inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * d;
  inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * d;
  inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * d;
  inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * d;
  inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * d;
  inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * d;
  return true;
}

// Read the outputs only after true: a zero w leaves them unset, while a quotient that overflows
// has already been stored when false is returned.
bool Apply(const TMatrix& m, double x, double y, double& ox, double& oy) {
  const double w = m[2][0] * x + m[2][1] * y + m[2][2];
  if (w == 0 || !std::isfinite(w)) return false;
  ox = (m[0][0] * x + m[0][1] * y + m[0][2]) / w;
  oy = (m[1][0] * x + m[1][1] * y + m[1][2]) / w;
  return std::isfinite(ox) && std::isfinite(oy);
}

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

// A turn or mirroring can make any corner the outermost, so all four are compared.
TFloatRect TTransformation::GetTransformedBounds() const {
  const TFloatRect& s = SrcRect;
  const TFloatPoint p[4] = {Transform(s.Left, s.Top), Transform(s.Right, s.Top), Transform(s.Right, s.Bottom),
                            Transform(s.Left, s.Bottom)};
  double l = p[0].X, t = p[0].Y, r = p[0].X, b = p[0].Y;
  for (const TFloatPoint& q : p) {
    l = std::min(l, q.X);
    t = std::min(t, q.Y);
    r = std::max(r, q.X);
    b = std::max(b, q.Y);
  }
  return TFloatRect{float(l), float(t), float(r), float(b)};
}

// ---------------------------------------------------------------- affine

void TAffineTransformation::Clear() { Matrix = TMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// The new step goes on the left and so acts after those already in Matrix: Scale(2, 2) then
// Translate(10, 0) takes x = 1 to 12, the other order to 22.
void TAffineTransformation::Apply(const TMatrix& step) { Matrix = Multiply(step, Matrix); }

void TAffineTransformation::Translate(double dx, double dy) { Apply(TMatrix{{{1, 0, dx}, {0, 1, dy}, {0, 0, 1}}}); }

void TAffineTransformation::Scale(double sx, double sy) { Apply(TMatrix{{{sx, 0, 0}, {0, sy, 0}, {0, 0, 1}}}); }

void TAffineTransformation::Rotate(double angleDegrees) {
  const double a = angleDegrees * kDegToRad;
  const double c = std::cos(a), s = std::sin(a);
  // The minus sign sits in the second row because y points down: at 90 degrees (1, 0) goes to (0,
  // -1), up on the screen.
  Apply(TMatrix{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}});
}

void TAffineTransformation::Rotate(double cx, double cy, double angleDegrees) {
  Translate(-cx, -cy);
  Rotate(angleDegrees);
  Translate(cx, cy);
}

void TAffineTransformation::Skew(double fx, double fy) { Apply(TMatrix{{{1, fx, 0}, {fy, 1, 0}, {0, 0, 1}}}); }

bool TAffineTransformation::ReverseTransform(double x, double y, double& sx, double& sy) const {
  // Matrix is public and may be edited directly, so the cached inverse is matched by value.
  if (FInverseOf != Matrix) {
    FInverseOf = Matrix;
    FInverseValid = Invert(Matrix, FInverse);
  }
  if (!FInverseValid) return false;
  return qtx::Apply(FInverse, x, y, sx, sy);
}

TFloatPoint TAffineTransformation::Transform(double x, double y) const {
  TFloatPoint p;
  qtx::Apply(Matrix, x, y, p.X, p.Y);
  return p;
}

// ---------------------------------------------------------------- projective

bool TProjectiveTransformation::Prepare() const {
  const std::array<double, 12> now{X0, Y0, X1, Y1, X2, Y2, X3, Y3,
                                   SrcRect.Left, SrcRect.Top, SrcRect.Right, SrcRect.Bottom};
  // Failure is cached too, so an unusable quadrilateral is not worked out again for every pixel.
  if (FPrepared && now == FPreparedFor) return FValid;
  FPrepared = true;
  FPreparedFor = now;
  FValid = false;
  // Unit square to the quadrilateral (the standard square-to-quad mapping).
  const double dx1 = X1 - X2, dx2 = X3 - X2, dy1 = Y1 - Y2, dy2 = Y3 - Y2;
  const double sx = X0 - X1 + X2 - X3, sy = Y0 - Y1 + Y2 - Y3;
  double g = 0, h = 0;
  // Both sums vanish for a parallelogram, which needs no perspective. Vertices (0, 0), (4, 0), (3,
  // 2), (1, 2) give sx = -2, den = -4, g = 0 and h = 1; the unit corner (1, 1) then lands at (6 /
  // 2, 4 / 2) = (3, 2).
  if (sx != 0 || sy != 0) {
    const double den = dx1 * dy2 - dx2 * dy1;
    if (den == 0) return FValid;
    g = (sx * dy2 - dx2 * sy) / den;
    h = (dx1 * sy - sx * dy1) / den;
  }
  const TMatrix quad{{{X1 - X0 + g * X1, X3 - X0 + h * X3, X0}, {Y1 - Y0 + g * Y1, Y3 - Y0 + h * Y3, Y0}, {g, h, 1}}};
  // Source rectangle to the unit square first.
  const double w = SrcRect.Right - SrcRect.Left, hgt = SrcRect.Bottom - SrcRect.Top;
  // The renderer's fallback to the whole bitmap does not reach here: a projective mapping needs
  // its own SrcRect.
  if (w == 0 || hgt == 0) return FValid;
  const TMatrix toUnit{{{1 / w, 0, -SrcRect.Left / w}, {0, 1 / hgt, -SrcRect.Top / hgt}, {0, 0, 1}}};
  FForward = Multiply(quad, toUnit);
  FValid = Invert(FForward, FInverse);
  return FValid;
}

bool TProjectiveTransformation::ReverseTransform(double x, double y, double& sx, double& sy) const {
  if (!Prepare()) return false;
  return qtx::Apply(FInverse, x, y, sx, sy);
}

TFloatPoint TProjectiveTransformation::Transform(double x, double y) const {
  TFloatPoint p;
  if (Prepare()) qtx::Apply(FForward, x, y, p.X, p.Y);
  return p;
}

// ---------------------------------------------------------------- rendering

TColor32 SampleAt(const TBitmap32& src, double x, double y, const TRect& area) {
  const TTaps tx = PointTaps(src.Resampler, x, area.Left, area.Width());
  const TTaps ty = PointTaps(src.Resampler, y, area.Top, area.Height());
  if (tx.Weights.size() == 1 && ty.Weights.size() == 1) return src.Pixel(tx.First, ty.First);
  float acc[4] = {0, 0, 0, 0};
  for (size_t j = 0; j < ty.Weights.size(); ++j) {
    const TColor32* row = src.ScanLine(ty.First + static_cast<int>(j));
    for (size_t i = 0; i < tx.Weights.size(); ++i) {
      const TColor32 c = row[tx.First + static_cast<int>(i)];
      const float w = ty.Weights[j] * tx.Weights[i];
      acc[0] += w * static_cast<float>(c & 0xFF);
      acc[1] += w * static_cast<float>((c >> 8) & 0xFF);
      acc[2] += w * static_cast<float>((c >> 16) & 0xFF);
      acc[3] += w * static_cast<float>(c >> 24);
    }
  }
  TColor32 r = 0;
  // Kernels with negative lobes, such as Lanczos, can leave the byte range; unclamped, a sum of
  // 262 would spill into the next channel.
  for (int k = 0; k < 4; ++k) r |= TColor32(Clamp<long>(std::lrint(double(acc[k])), 0L, 255L)) << (8 * k);
  return r;
}

void Transform(TBitmap32& dst, const TBitmap32& src, const TTransformation& t, const TRect& dstClip) {
  if (src.Empty() || dst.Empty()) return;
  TFloatRect sr = t.SrcRect;
  if (sr.Right <= sr.Left || sr.Bottom <= sr.Top) {
    sr = TFloatRect{0, 0, float(src.Width()), float(src.Height())};
  }
  // Source pixels inside the source rectangle.
  const TRect area = IntersectRect(TRect{static_cast<int>(std::ceil(sr.Left - 0.5)), static_cast<int>(std::ceil(sr.Top - 0.5)),
                                         static_cast<int>(std::ceil(sr.Right - 0.5)), static_cast<int>(std::ceil(sr.Bottom - 0.5))},
                                   src.BoundsRect());
  // A pixel counts when its middle, i + 0.5 in SrcRect's terms, lies inside: 1.2 to 3.7 gives
  // columns 1 to 3, while 1.6 to 2.4 holds no middle and ends here.
  if (area.IsEmpty()) return;
  // The target pixels that can take a sample lie inside the image of the
  // area's outline, half a pixel beyond its outer pixel centres. The bounds of
  // SrcRect's corners will not do: SrcRect may be empty, and an enlarged edge
  // pixel reaches past them.
  struct {
    double Left, Top, Right, Bottom;
  } b{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  const double xs[2] = {area.Left - 0.5, area.Right - 0.5}, ys[2] = {area.Top - 0.5, area.Bottom - 0.5};
  for (double cx : xs) {
    for (double cy : ys) {
      const TFloatPoint p = t.Transform(cx, cy);
      b.Left = std::min(b.Left, p.X);
      b.Top = std::min(b.Top, p.Y);
      b.Right = std::max(b.Right, p.X);
      b.Bottom = std::max(b.Bottom, p.Y);
    }
  }
  if (!std::isfinite(b.Left) || !std::isfinite(b.Top) || !std::isfinite(b.Right) || !std::isfinite(b.Bottom)) return;
  // Clamped first, since casting a double beyond the int range is undefined. The right edge is
  // exclusive, hence the + 1: a bound of 9.5 gives 11, so column 10 is still tested.
  TRect target = IntersectRect(
      TRect{static_cast<int>(Clamp<double>(std::floor(b.Left), -1e9, 1e9)),
            static_cast<int>(Clamp<double>(std::floor(b.Top), -1e9, 1e9)),
            static_cast<int>(Clamp<double>(std::ceil(b.Right) + 1, -1e9, 1e9)),
            static_cast<int>(Clamp<double>(std::ceil(b.Bottom) + 1, -1e9, 1e9))},
      dst.ClipRect());
  if (!dstClip.IsEmpty()) target = IntersectRect(target, dstClip);
  if (target.IsEmpty()) return;
  const TBitmap32* source = &src;
  TBitmap32 copy;
  // Drawn onto itself, a bitmap would be sampled where earlier pixels were already overwritten.
  if (&src == &dst) {
    copy.Assign(src);
    source = &copy;
  }
  // A position belongs to the source when its nearest pixel lies in the area.
  const double l = area.Left - 0.5, tp = area.Top - 0.5, r = area.Right - 0.5, bt = area.Bottom - 0.5;
  for (int y = target.Top; y < target.Bottom; ++y) {
    StopPoint();
    for (int x = target.Left; x < target.Right; ++x) {
      double sx, sy;
      if (!t.ReverseTransform(x, y, sx, sy)) continue;
      // The negated form also skips NaN positions. Upper bounds are exclusive: for columns 0 to 3,
      // -0.5 is in and 3.5 is out.
      if (!(sx >= l && sx < r && sy >= tp && sy < bt)) continue;
      const TColor32 c = SampleAt(*source, sx, sy, area);
      dst.CombineRun(x, y, &c, 1, src);
    }
  }
  dst.Changed();
}

}  // namespace qtx
