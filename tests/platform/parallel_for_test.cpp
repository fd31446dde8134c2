// The split of ParallelFor: every item exactly once, chunks in order of
// their ranges, calls from inside a chunk and from several threads at once,
// and errors carried back to the caller.
#include "parallel/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qtx {
namespace {

// Each item of [0, count) marked by the chunk that ran it.
std::vector<int> Split(int count, int minChunk) {
  std::vector<int> owner(static_cast<size_t>(count), -1);
  std::atomic<int> calls{0};
  ParallelFor(count, minChunk, [&](int b, int e) {
    const int me = calls.fetch_add(1);
    for (int i = b; i < e; ++i) {
      EXPECT_EQ(owner[static_cast<size_t>(i)], -1) << i;
      owner[static_cast<size_t>(i)] = me;
    }
  });
  return owner;
}

TEST(ParallelFor, EveryItemOnceInWholeRanges) {
  for (unsigned threads : {1u, 3u, 5u, 0u}) {
    SetParallelThreads(threads);
    for (int count : {0, 1, 7, 64, 1000}) {
      for (int minChunk : {1, 8, 5000}) {
        const std::vector<int> owner = Split(count, minChunk);
        for (int i = 0; i < count; ++i) ASSERT_GE(owner[static_cast<size_t>(i)], 0) << count << " " << i;
        // Each chunk is one run of items.
        for (int i = 1; i < count; ++i) {
          if (owner[static_cast<size_t>(i)] == owner[static_cast<size_t>(i - 1)]) continue;
          for (int k = 0; k < i - 1; ++k) ASSERT_NE(owner[static_cast<size_t>(k)], owner[static_cast<size_t>(i)]);
        }
      }
    }
  }
  SetParallelThreads(0);
}

TEST(ParallelFor, CallsFromInsideAChunkAndFromOtherThreads) {
  SetParallelThreads(4);
  std::atomic<long> sum{0};
  auto nested = [&] {
    ParallelFor(16, 1, [&](int b, int e) {
      for (int i = b; i < e; ++i)
        ParallelFor(100, 1, [&](int bb, int ee) {
          for (int k = bb; k < ee; ++k) sum += k;
        });
    });
  };
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t) callers.emplace_back(nested);
  nested();
  for (auto& t : callers) t.join();
  EXPECT_EQ(sum.load(), 4L * 16 * 4950);
  SetParallelThreads(0);
}

TEST(ParallelFor, ErrorsReachTheCallerAfterAllChunks) {
  SetParallelThreads(4);
  std::atomic<int> done{0};
  EXPECT_THROW(ParallelFor(40, 1,
                           [&](int b, int e) {
                             done += e - b;
                             if (b == 0) throw std::runtime_error("first chunk");
                           }),
               std::runtime_error);
  EXPECT_EQ(done.load(), 40);
  // The pool still works afterwards.
  EXPECT_EQ(Split(100, 1).size(), 100u);
  SetParallelThreads(0);
}

}  // namespace
}  // namespace qtx
