// A map of 16.16 fixed-point displacement vectors, one per pixel, and the
// transformation that samples a source through it: the target pixel p takes
// the source at p + scale x v(p), v interpolated between the cells. The map
// may have another size than the target: it is stretched over MappingRect.
#pragma once

#include <vector>

#include "gr32/geometry.h"
#include "gr32/transformation.h"

namespace qtx {

struct TFixedVector {
  TFixed X = 0, Y = 0;
  friend bool operator==(const TFixedVector&, const TFixedVector&) = default;
};

class TVectorMap {
 public:
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  // New size, every vector (0, 0). Negative sizes count as 0.
  void SetSize(int width, int height);
  void Clear();
  TFixedVector& At(int x, int y) { return FVectors[Index(x, y)]; }
  const TFixedVector& At(int x, int y) const { return FVectors[Index(x, y)]; }
  TFixedVector* Row(int y) { return FVectors.data() + Index(0, y); }
  // The vector at a fixed-point position, bilinear between the four cells
  // around it; positions beyond the edge take the edge cells. (0, 0) for an
  // empty map.
  TFixedVector FixedVector(TFixed x, TFixed y) const;
  // The same at a floating-point position.
  void FloatVector(double x, double y, double& vx, double& vy) const;

 private:
  size_t Index(int x, int y) const { return size_t(y) * size_t(FWidth) + size_t(x); }
  int FWidth = 0, FHeight = 0;
  std::vector<TFixedVector> FVectors;
};

class TRemapTransformation : public TTransformation {
 public:
  explicit TRemapTransformation(const TVectorMap& map) : FMap(map) {}
  // The target rectangle the map is stretched over (empty: the map's own size
  // from the origin).
  TFloatRect MappingRect;
  double ScaleX = 1, ScaleY = 1;

  bool ReverseTransform(double x, double y, double& sx, double& sy) const override;
  // The displacement is known only backwards: forwards is the identity, so
  // the bounds are those of the source rectangle.
  TFloatPoint Transform(double x, double y) const override { return TFloatPoint{float(x), float(y)}; }

 private:
  const TVectorMap& FMap;
};

}  // namespace qtx
