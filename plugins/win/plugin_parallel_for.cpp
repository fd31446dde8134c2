// Row loops of the bitmap code run on the calling thread inside a plug-in
// module: the host owns the process, and the module starts no threads.
#include "parallel/parallel_for.h"

namespace qtx {

unsigned ParallelThreads() { return 1; }

void SetParallelThreads(unsigned) {}

void ParallelFor(int count, int, const std::function<void(int, int)>& fn) {
  if (count > 0) fn(0, count);
}

// (No work of a module stops half-way: the host's own loop polls.)
void ParallelForStoppable(int count, int minChunk, const std::function<void(int, int)>& fn) {
  ParallelFor(count, minChunk, fn);
}

}  // namespace qtx
