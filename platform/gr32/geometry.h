// Rectangles, points and 16.16 fixed-point numbers of the pixel layer.
// Rectangles include their left and top edge and exclude their right and
// bottom edge.
#pragma once

#include <algorithm>
#include <cstdint>

#include "numerics/numerics.h"

namespace qtx {

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect MakeRect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }

// The common part of two rectangles (empty when they do not meet).
inline TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) return TRect{};
  return r;
}

struct TFloatPoint {
  double X = 0, Y = 0;
  friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

// Single precision, as layer locations are kept and stored.
struct TFloatRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

// 16.16 fixed point: 65536 is 1.0.
using TFixed = int32_t;
constexpr TFixed FixedOne = 65536;
constexpr TFixed FixedHalf = 32768;
// Rounded half to even, held to the representable range (NaN gives 0).
inline TFixed Fixed(double v) {
  return static_cast<TFixed>(std::clamp<int64_t>(Round(v * 65536.0), INT32_MIN, INT32_MAX));
}
constexpr double FixedToFloat(TFixed v) { return v / 65536.0; }
// Product of two 16.16 numbers, rounded toward minus infinity.
constexpr TFixed FixedMul(TFixed a, TFixed b) {
  return static_cast<TFixed>((static_cast<int64_t>(a) * b) >> 16);
}

}  // namespace qtx
