// How many iterations a row asks for. In a timed run a row takes the count
// or the least time it names; in a run of every row once (bench/run_once.sh
// sets QTX_BENCH_ONCE), which only shows that each row can run, one
// iteration is enough, whatever the row names.
#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace qtx::bench
