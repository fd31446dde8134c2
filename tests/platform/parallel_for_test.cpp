#include "parallel/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qtx {
namespace {

class ParallelForTest : public ::testing::Test {
 protected:
  void TearDown() override { SetParallelThreads(0); }
};

// Every item is visited exactly once, whatever the count, chunk size and
// thread count, and each chunk holds at least minChunk items.
TEST_F(ParallelForTest, CoversTheRangeOnce) {
  for (unsigned threads : {1u, 2u, 3u, 8u, 13u}) {
    SetParallelThreads(threads);
    for (int count : {1, 2, 7, 64, 1000, 4097}) {
      for (int minChunk : {0, 1, 5, 100}) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
        std::atomic<int> smallest{count};
        ParallelFor(count, minChunk, [&](int b, int e) {
          for (int i = b; i < e; ++i) seen[static_cast<size_t>(i)]++;
          int s = smallest.load();
          while (e - b < s && !smallest.compare_exchange_weak(s, e - b)) {
          }
        });
        for (int i = 0; i < count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)].load(), 1) << count << " " << i;
        EXPECT_GE(smallest.load(), std::min(count, std::max(minChunk, 1)));
      }
    }
  }
}

TEST_F(ParallelForTest, UsesSeveralThreadsAndNoMoreThanAsked) {
  SetParallelThreads(4);
  std::atomic<int> calls{0};
  ParallelFor(400, 1, [&](int, int) { calls++; });
  EXPECT_EQ(calls.load(), 4);
  SetParallelThreads(1);
  calls = 0;
  const auto caller = std::this_thread::get_id();
  ParallelFor(400, 1, [&](int b, int e) {
    calls++;
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(e, 400);
  });
  EXPECT_EQ(calls.load(), 1);
}

// A chunk's exception reaches the caller, and the pool keeps working.
TEST_F(ParallelForTest, RethrowsAChunksException) {
  SetParallelThreads(4);
  EXPECT_THROW(ParallelFor(100, 1,
                           [](int b, int) {
                             if (b > 0) throw std::runtime_error("chunk");
                           }),
               std::runtime_error);
  std::atomic<int> sum{0};
  ParallelFor(100, 1, [&](int b, int e) { sum += e - b; });
  EXPECT_EQ(sum.load(), 100);
}

// Nested calls and calls from two threads at once finish and cover their ranges.
TEST_F(ParallelForTest, NestedAndConcurrentCallsFinish) {
  SetParallelThreads(4);
  std::atomic<int> inner{0};
  ParallelFor(8, 1, [&](int b, int e) {
    for (int i = b; i < e; ++i) ParallelFor(10, 1, [&](int b2, int e2) { inner += e2 - b2; });
  });
  EXPECT_EQ(inner.load(), 80);
  std::atomic<int> total{0};
  auto many = [&] {
    for (int r = 0; r < 200; ++r) ParallelFor(50, 1, [&](int b, int e) { total += e - b; });
  };
  std::thread other(many);
  many();
  other.join();
  EXPECT_EQ(total.load(), 2 * 200 * 50);
}

}  // namespace
}  // namespace qtx
