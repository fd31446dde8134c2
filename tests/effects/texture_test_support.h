// Shared set-up of the texture effect tests: fresh noise tables, the silent
// progress, the default thread count, and the gallery's generator at a known
// state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "effects/noise.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx::test {

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNoiseTables();
    FilterSeed() = 2024;
    ReseedPerlinNoise();  // the gallery's start-up: tables ready
  }
  void TearDown() override {
    SetProgress(nullptr);
    SetParallelThreads(0);
    ResetNoiseTables();
  }
};

// The seed `steps` draws after `seed`.
inline uint32_t SeedAfter(uint32_t seed, uint64_t steps) {
  TRandomLcg g{seed};
  for (uint64_t k = 0; k < steps; ++k) g.Step();
  return g.Seed;
}

// One run of `op` on a copy of `input` with the filters' generator at `seed`
// and `threads` threads; the generator's state afterwards goes to `seedAfter`.
inline TBitmap32 RunOn(const TBitmap32& input, uint32_t seed, unsigned threads,
                       const std::function<void(TBitmap32&)>& op, uint32_t* seedAfter = nullptr) {
  TBitmap32 b(input);
  SetParallelThreads(threads);
  FilterSeed() = seed;
  op(b);
  if (seedAfter) *seedAfter = FilterSeed();
  SetParallelThreads(0);
  return b;
}

// The same run with an abort reported by poll number `stopAt` (1 for the first):
// routines that poll once per row then finish rows 0 .. stopAt - 2.
inline TBitmap32 RunAborted(const TBitmap32& input, uint32_t seed, int stopAt, const std::function<void(TBitmap32&)>& op,
                            uint32_t* seedAfter = nullptr) {
  TAbortAfterProgress abort(stopAt);
  SetProgress(&abort);
  TBitmap32 b = RunOn(input, seed, 0, op, seedAfter);
  SetProgress(nullptr);
  return b;
}

}  // namespace qtx::test
