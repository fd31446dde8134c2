// Splits a range of independent rows over the machine's cores.
//
// Only for work whose result cannot depend on the split: each row's output
// depends on its inputs and position alone (no shared random draws, no
// running sums across rows). Small ranges run on the calling thread.
#pragma once

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace qtx {

// The number of threads ParallelFor uses at most (the cores, or 1 when set so).
unsigned ParallelThreads();
// Tests use 1 to get the serial order, or another count to check that the
// split does not show. 0 restores the default.
void SetParallelThreads(unsigned n);

// Calls fn(begin, end) on disjoint sub-ranges covering [0, count); each
// chunk holds at least minChunk items. Returns when all are done; an
// exception of a chunk is thrown again here. The chunks run on a pool of
// threads kept for the life of the program (starting threads per call costs
// more than many a pixel loop); a ParallelFor called from inside a chunk, or
// from another thread while one runs, runs on its calling thread.
void ParallelFor(int count, int minChunk, const std::function<void(int, int)>& fn);

// ParallelFor for work that may be given up half-way (progress/progress.h):
// while its stop points act, the range goes in blocks, each block over the
// threads as ParallelFor splits it, with a stop point before each block,
// when every thread is idle. Elsewhere it is ParallelFor itself.
void ParallelForStoppable(int count, int minChunk, const std::function<void(int, int)>& fn);

// Calls fn(begin, end) on consecutive sub-ranges of [0, count) of at most
// `grain` items (at least 1 each), which the threads take one at a time as
// they come free, so that a thread held up (by a costly part of the range, or
// by a core that another program has) holds up no other. The calling thread
// runs the first sub-range itself and calls poll() after it, then after a
// further sub-range of its own once 100 ms have passed since the last poll,
// while a sub-range is left that no thread has taken (never holding one it
// has taken but not run); on one thread it polls between any two sub-ranges
// (never before the first or after the last). While poll runs no sub-range runs: the other threads
// finish the ones they hold and wait, so that what the poll lets happen (a
// repaint) sees the sub-ranges done so far whole. When poll throws, no
// sub-range starts any more; once those running have ended the exception is
// thrown here (after the exception of a sub-range, when one threw). A range
// of one sub-range is one call of fn and no poll. As ParallelFor, it runs on
// its calling thread alone when called from inside a chunk or while another
// thread's call runs.
void ParallelForPolled(int count, int grain, const std::function<void(int, int)>& fn,
                       const std::function<void()>& poll);

}  // namespace qtx
