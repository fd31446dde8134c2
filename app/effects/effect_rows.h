// Row walks of the effect routines that poll for an abort once per row.
#pragma once

#include <algorithm>
#include <chrono>

#include "engine/effect_conventions.h"
#include "parallel/parallel_for.h"

namespace qtx {

// The rows 0 .. rows - 1 in blocks of `blockRows`, for routines whose rows may
// be computed on several threads once their random numbers are drawn. For each
// block, on the calling thread, every row is polled in turn and `serial(y)`
// runs right after the poll of row y (a routine draws its numbers here, in row
// order, into a buffer of its own); then `compute(b, e)` computes the rows
// [b, e) of the block on several threads (the output of a row may depend only
// on the inputs, its position and what `serial` drew); then `finish(y0, y1)`
// runs on the calling thread for the rows [y0, y1) just computed. On an abort
// the rows before the polled one are done, exactly as the serial walk leaves
// them, and false is returned.
//
// The polls of a block come before its rows: the program waits for a whole
// block at most. The first block is a row for each thread; a block grows
// (up to `blockRows`) while its rows show light and shrinks again when it
// took long, so that a block takes a few hundredths of a second. A block
// never crosses a multiple of `blockRows`, and the rows and their order are
// the same.
template <typename Serial, typename Compute, typename Finish>
bool ForEachRowBlockPolled(int rows, int blockRows, Serial&& serial, Compute&& compute, Finish&& finish) {
  blockRows = std::max(blockRows, 1);
  const int least = std::clamp(static_cast<int>(ParallelThreads()), 1, blockRows);
  constexpr auto kBlockTime = std::chrono::milliseconds(20);
  int size = least;
  for (int y0 = 0; y0 < rows;) {
    int y1 = std::min({rows, y0 + size, (y0 / blockRows + 1) * blockRows});
    bool aborted = false;
    for (int y = y0; y < y1; ++y) {
      if (PollAbort()) {
        y1 = y;
        aborted = true;
        break;
      }
      serial(y);
    }
    if (y1 > y0) {
      const auto start = std::chrono::steady_clock::now();
      ParallelFor(y1 - y0, 1, [&](int b, int e) { compute(y0 + b, y0 + e); });
      finish(y0, y1);
      const auto took = std::chrono::steady_clock::now() - start;
      if (took > kBlockTime)
        size = std::max(least, size / 2);
      else if (took < kBlockTime / 2 && y1 - y0 == size)
        size = std::min(blockRows, size * 2);
    }
    if (aborted) return false;
    y0 = y1;
  }
  return true;
}

// f(y) for y = 0 .. rows - 1 on several threads, for rows whose output depends
// only on the inputs and their position (never on another row's output, never
// on a random draw). The abort is polled once per row, from the calling
// thread, for a block of rows before the block runs: on an abort the rows
// before the polled one are done, exactly as the serial walk leaves them.
// False when the run was aborted.
template <typename F>
bool ForEachRowPolledParallel(int rows, F&& f) {
  return ForEachRowBlockPolled(
      rows, 64, [](int) {},
      [&](int b, int e) {
        for (int y = b; y < e; ++y) f(y);
      },
      [](int, int) {});
}

}  // namespace qtx
