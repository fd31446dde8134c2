// Row walks of the effect routines that poll for an abort once per row.
#pragma once

#include <algorithm>

#include "effects/effect_conventions.h"
#include "parallel/parallel_for.h"

namespace qtx {

// f(y) for y = 0 .. rows - 1 on several threads, for rows whose output depends
// only on the inputs and their position (never on another row's output, never
// on a random draw). The abort is polled once per row, from the calling
// thread, for a block of rows before the block runs: on an abort the rows
// before the polled one are done, exactly as the serial walk leaves them.
// False when the run was aborted.
template <typename F>
bool ForEachRowPolledParallel(int rows, F&& f) {
  constexpr int kBlock = 64;
  for (int y0 = 0; y0 < rows; y0 += kBlock) {
    int y1 = std::min(rows, y0 + kBlock);
    bool aborted = false;
    for (int y = y0; y < y1; ++y) {
      if (PollAbort()) {
        y1 = y;
        aborted = true;
        break;
      }
    }
    if (y1 > y0)
      ParallelFor(y1 - y0, 1, [&](int b, int e) {
        for (int y = y0 + b; y < y0 + e; ++y) f(y);
      });
    if (aborted) return false;
  }
  return true;
}

}  // namespace qtx
