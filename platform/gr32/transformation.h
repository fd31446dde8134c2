// Transformations of bitmaps: a transformation maps source positions to
// target positions; Transform walks the target pixels inside the transformed
// bounds, maps each back into the source and samples it there with the
// source's resampler. Positions are in pixel-index space (integer coordinates
// are pixel centres). A target pixel whose position maps outside the source
// rectangle keeps its value; the samples are combined into the target by the
// source's draw mode.
#pragma once

#include <array>

#include "gr32/bitmap32.h"
#include "gr32/geometry.h"

namespace qtx {

class TTransformation {
 public:
  virtual ~TTransformation() = default;

  // The part of the source that is transformed (the whole source bitmap when empty).
  TFloatRect SrcRect;

  // Source position of a target position; false when it has none.
  virtual bool ReverseTransform(double x, double y, double& sx, double& sy) const = 0;
  // Target position of a source position.
  virtual TFloatPoint Transform(double x, double y) const = 0;
  // Bounding box of the transformed source rectangle.
  virtual TFloatRect GetTransformedBounds() const;
};

// 3 x 3 matrix transformation built from steps applied in call order.
class TAffineTransformation : public TTransformation {
 public:
  TAffineTransformation() { Clear(); }

  // Back to the identity.
  void Clear();
  void Translate(double dx, double dy);
  void Scale(double sx, double sy);
  // A positive angle in degrees turns counter-clockwise as seen on the screen
  // (the y axis points down).
  void Rotate(double angleDegrees);
  void Rotate(double cx, double cy, double angleDegrees);
  // x += fx * y, y += fy * x.
  void Skew(double fx, double fy);

  bool ReverseTransform(double x, double y, double& sx, double& sy) const override;
  TFloatPoint Transform(double x, double y) const override;

  // Row-major matrix: x' = M[0][0] x + M[0][1] y + M[0][2], y' likewise.
  std::array<std::array<double, 3>, 3> Matrix;

 private:
  void Apply(const std::array<std::array<double, 3>, 3>& step);
  // The inverse, kept for the matrix it was computed from.
  mutable std::array<std::array<double, 3>, 3> FInverseOf{}, FInverse{};
  mutable bool FInverseValid = false;
};

// Maps the corners of SrcRect (top-left, top-right, bottom-right,
// bottom-left) onto the four vertices (X0, Y0) .. (X3, Y3).
class TProjectiveTransformation : public TTransformation {
 public:
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;

  // The vertices and SrcRect make a mapping both ways (a collapsed
  // quadrilateral or an empty rectangle does not).
  bool Valid() const { return Prepare(); }

  bool ReverseTransform(double x, double y, double& sx, double& sy) const override;
  TFloatPoint Transform(double x, double y) const override;

 private:
  // Forward and inverse matrices, rebuilt when the vertices or SrcRect change.
  bool Prepare() const;
  mutable std::array<double, 12> FPreparedFor{};
  mutable bool FPrepared = false, FValid = false;
  mutable std::array<std::array<double, 3>, 3> FForward{}, FInverse{};
};

// Renders src through t into dst (inside dst's clip rectangle, and inside
// dstClip when it is not empty).
void Transform(TBitmap32& dst, const TBitmap32& src, const TTransformation& t, const TRect& dstClip = TRect{});

// The source read at a position with its resampler (edges repeat).
TColor32 SampleAt(const TBitmap32& src, double x, double y, const TRect& area);

}  // namespace qtx
