/*
 * Stores a grid of displacement vectors and reads it between cells, once in pure integer
 * arithmetic and once in floating point. The remap transformation scales a target position into
 * the grid, reads the vector there and adds it to the unscaled position to get the source
 * position.
 */
#include "gr32/vector_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qtx {

void TVectorMap::SetSize(int width, int height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  // One zero side empties both, so 5 x 0 is stored as 0 x 0.
  if (FWidth == 0 || FHeight == 0) FWidth = FHeight = 0;
  FVectors.assign(size_t(FWidth) * size_t(FHeight), TFixedVector{});
}

void TVectorMap::Clear() { std::fill(FVectors.begin(), FVectors.end(), TFixedVector{}); }

TFixedVector TVectorMap::FixedVector(TFixed x, TFixed y) const {
  if (Empty()) return {};
  // Integer cell and 16-bit fraction; floor division for negative positions.
  const int64_t xi = int64_t(x) >> 16, yi = int64_t(y) >> 16;
  // The mask matches the floor shift: x = -0.25 is -16384, giving cell -1 and fraction 49152
  // (0.75), and both neighbours then clamp to cell 0.
  const int64_t fx = int64_t(x) & 0xFFFF, fy = int64_t(y) & 0xFFFF;
  auto cell = [&](int64_t cx, int64_t cy) -> const TFixedVector& {
    return At(int(std::clamp<int64_t>(cx, 0, FWidth - 1)), int(std::clamp<int64_t>(cy, 0, FHeight - 1)));
  };
  const TFixedVector &a = cell(xi, yi), &b = cell(xi + 1, yi), &c = cell(xi, yi + 1), &d = cell(xi + 1, yi + 1);
  auto lerp2 = [&](int64_t va, int64_t vb, int64_t vc, int64_t vd) {
    const int64_t top = va * (65536 - fx) + vb * fx, bottom = vc * (65536 - fx) + vd * fx;
    // The weights of each axis sum to 65536, so the total is scaled by 2^32 and the shift restores
    // 16.16.
    return static_cast<TFixed>((top * (65536 - fy) + bottom * fy) >> 32);
  };
  return TFixedVector{lerp2(a.X, b.X, c.X, d.X), lerp2(a.Y, b.Y, c.Y, d.Y)};
}

void TVectorMap::FloatVector(double x, double y, double& vx, double& vy) const {
  vx = vy = 0;
  if (Empty() || !std::isfinite(x) || !std::isfinite(y)) return;
  x = std::clamp(x, 0.0, double(FWidth - 1));
  y = std::clamp(y, 0.0, double(FHeight - 1));
  // Clamping beforehand keeps these casts in range.
  const int xi = std::min(int(x), FWidth - 1), yi = std::min(int(y), FHeight - 1);
  const int xj = std::min(xi + 1, FWidth - 1), yj = std::min(yi + 1, FHeight - 1);
  const double fx = x - xi, fy = y - yi;
  const TFixedVector &a = At(xi, yi), &b = At(xj, yi), &c = At(xi, yj), &d = At(xj, yj);
  vx = ((a.X * (1 - fx) + b.X * fx) * (1 - fy) + (c.X * (1 - fx) + d.X * fx) * fy) / 65536.0;
  vy = ((a.Y * (1 - fx) + b.Y * fx) * (1 - fy) + (c.Y * (1 - fx) + d.Y * fx) * fy) / 65536.0;
}

bool TRemapTransformation::ReverseTransform(double x, double y, double& sx, double& sy) const {
  double mx = x, my = y;
  if (MappingRect.Width() > 0 && MappingRect.Height() > 0) {
    // With Left 100, width 200 and a map 50 wide, x = 150 reads at 12.5, midway between cells 12
    // and 13.
    mx = (x - MappingRect.Left) * FMap.Width() / MappingRect.Width();
    my = (y - MappingRect.Top) * FMap.Height() / MappingRect.Height();
  }
  double vx, vy;
  FMap.FloatVector(mx, my, vx, vy);
  sx = x + ScaleX * vx;
  sy = y + ScaleY * vy;
  return true;
}

}  // namespace qtx
