// Inputs shared by the benchmarks.
#pragma once

#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx::bench {

// An opaque side x side image of fixed-seed noise, made once per size.
inline const TBitmap32& NoiseImage(int side) {
  static TBitmap32 small, large;
  TBitmap32& b = side <= 1024 ? small : large;
  if (b.Width() != side) {
    b.SetSize(side, side);
    TRandomLcg g{4711};
    for (size_t i = 0; i < size_t(side) * side; ++i) b.Bits()[i] = g.Step() | 0xFF000000u;
  }
  return b;
}

}  // namespace qtx::bench
