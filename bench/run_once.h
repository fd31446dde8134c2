// How a row runs. In a timed run a row takes the iteration count, the least
// time and the picture size it names; in a run of every row once
// (bench/run_once.sh sets QTX_BENCH_ONCE), which only shows that each row can
// run its code, one iteration on a small picture is enough.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace qtx::bench {

inline bool RunningOnce() { return std::getenv("QTX_BENCH_ONCE") != nullptr; }

// `count` iterations; one in a run once.
inline benchmark::IterationCount RowIterations(benchmark::IterationCount count) {
  return RunningOnce() ? 1 : count;
}

// Iterations for at least `seconds`; in a run once, the first iteration
// (any time reaches a least time this short).
inline double RowMinTime(double seconds) { return RunningOnce() ? 1e-9 : seconds; }

// The side of a row's square picture; in a run once at most 256 pixels (the
// same code on a sixteenth of a 1024 x 1024 picture's pixels or fewer).
inline int RowSide(int64_t side) { return static_cast<int>(RunningOnce() ? std::min<int64_t>(side, 256) : side); }

}  // namespace qtx::bench
