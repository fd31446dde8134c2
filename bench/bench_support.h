// Inputs shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/effect_conventions.h"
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

// Times op(Src, Dst) with Dst a fresh copy of Src and FilterSeed 99 at every
// iteration, as the gallery hands an effect its bitmaps.
template <typename Op>
void RunEffect(benchmark::State& state, const TBitmap32& src, Op op) {
  TBitmap32 dst;
  for (auto _ : state) {
    state.PauseTiming();
    dst.Assign(src);
    FilterSeed() = 99;
    state.ResumeTiming();
    op(src, dst);
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(src.Width()) * src.Height());
}

}  // namespace qtx::bench
