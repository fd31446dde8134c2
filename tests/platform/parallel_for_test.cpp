#include "parallel/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "test_support.h"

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

// ------------------------------------------------------------ polled

// Every item once, in sub-ranges of at most `grain` items; on one thread the
// poll comes between any two of them and nowhere else, and a range of one
// sub-range is one call without a poll.
TEST_F(ParallelForTest, PolledCoversTheRangeInSubRangesWithPollsBetween) {
  for (unsigned threads : {1u, 2u, 5u, 0u}) {
    SetParallelThreads(threads);
    for (int count : {1, 7, 64, 1000, 4097}) {
      for (int grain : {0, 1, 3, 16, 5000}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " items, grain " << grain);
        std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
        std::atomic<int> calls{0}, largest{0};
        std::vector<int> order;  // on one thread: -1 for a poll, else the first item
        std::mutex orderMutex;
        int polls = 0;
        const auto caller = std::this_thread::get_id();
        ParallelForPolled(
            count, grain,
            [&](int b, int e) {
              calls++;
              for (int i = b; i < e; ++i) seen[static_cast<size_t>(i)]++;
              int l = largest.load();
              while (e - b > l && !largest.compare_exchange_weak(l, e - b)) {
              }
              std::lock_guard<std::mutex> lock(orderMutex);
              order.push_back(b);
            },
            [&] {
              EXPECT_EQ(std::this_thread::get_id(), caller);
              ++polls;
              std::lock_guard<std::mutex> lock(orderMutex);
              order.push_back(-1);
            });
        for (int i = 0; i < count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)].load(), 1) << i;
        const int subRanges = (count + std::max(grain, 1) - 1) / std::max(grain, 1);
        EXPECT_EQ(calls.load(), subRanges);
        EXPECT_LE(largest.load(), std::max(grain, 1));
        EXPECT_LE(polls, subRanges - 1);
        if (threads == 1) {
          EXPECT_EQ(polls, subRanges - 1);
          for (size_t k = 0; k < order.size(); ++k) ASSERT_EQ(order[k] == -1, k % 2 == 1) << k;
        }
      }
    }
  }
}

// A sub-range held up (until every other one has run) holds up no other
// thread: the calling thread's own first one, or the last one. While the
// calling thread polls, no sub-range runs: the others finish the ones they
// hold first and start none until the poll is over.
TEST_F(ParallelForTest, PolledThreadsGoOnPastAHeldUpSubRangeAndWaitWhileTheCallerPolls) {
  SetParallelThreads(4);
  const int count = 40;
  for (int held : {0, 39}) {
    SCOPED_TRACE(held);
    std::atomic<int> done{0}, running{0};
    std::atomic<bool> heldOk{true};
    int polls = 0, runningInPolls = 0;
    ParallelForPolled(
        count, 1,
        [&](int b, int e) {
          running++;
          if (b == held && !test::WaitUntil([&] { return done.load() == count - 1; })) heldOk = false;
          done += e - b;
          running--;
        },
        [&] {
          ++polls;
          // A sub-range that started now would show within this time.
          for (int i = 0; i < 200; ++i) {
            runningInPolls += running.load();
            std::this_thread::yield();
          }
        });
    EXPECT_EQ(done.load(), count);
    EXPECT_TRUE(heldOk.load());
    EXPECT_GE(polls, 1);
    EXPECT_EQ(runningInPolls, 0) << "sub-ranges ran while the caller polled";
  }
}

// Sub-ranges that take their time: no sub-range is ever seen running by a
// poll, however many polls come.
TEST_F(ParallelForTest, PolledNoSubRangeRunsDuringAnyPoll) {
  SetParallelThreads(4);
  std::atomic<int> running{0};
  int polls = 0, runningInPolls = 0;
  ParallelForPolled(
      400, 1,
      [&](int, int) {
        running++;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
        while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
        running--;
      },
      [&] {
        ++polls;
        runningInPolls += running.load();
      });
  EXPECT_GE(polls, 1);
  EXPECT_EQ(runningInPolls, 0);
}

// A poll that throws stops the run: those running end, the exception reaches
// the caller and no sub-range starts after it (on one thread, at the third
// poll: three sub-ranges ran; on several, at the first); the pool works on.
TEST_F(ParallelForTest, PolledStopsAtAPollThatThrows) {
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    SetParallelThreads(threads);
    const int stopAt = threads == 1 ? 3 : 1;
    std::atomic<int> running{0}, started{0}, startedAfterStop{0};
    std::atomic<bool> stopped{false};
    int polls = 0;
    EXPECT_THROW(ParallelForPolled(
                     1000, 1,
                     [&](int, int) {
                       running++;
                       started++;
                       if (stopped.load()) startedAfterStop++;
                       std::this_thread::yield();
                       running--;
                     },
                     [&] {
                       if (++polls == stopAt) {
                         stopped = true;
                         throw std::runtime_error("stop");
                       }
                     }),
                 std::runtime_error);
    EXPECT_EQ(polls, stopAt);
    EXPECT_EQ(running.load(), 0);
    EXPECT_EQ(startedAfterStop.load(), 0);
    if (threads == 1) {
      EXPECT_EQ(started.load(), 3);
    }
    std::atomic<int> sum{0};
    ParallelForPolled(100, 7, [&](int b, int e) { sum += e - b; }, [] {});
    EXPECT_EQ(sum.load(), 100);
  }
}

// No more threads take part than asked, also after the pool grew for more.
TEST_F(ParallelForTest, PolledUsesNoMoreThreadsThanAsked) {
  SetParallelThreads(8);
  ParallelFor(8, 1, [](int, int) {});
  SetParallelThreads(2);
  std::set<std::thread::id> ids;
  std::mutex m;
  ParallelForPolled(
      400, 1,
      [&](int, int) {
        std::lock_guard<std::mutex> lock(m);
        ids.insert(std::this_thread::get_id());
        std::this_thread::yield();
      },
      [] {});
  EXPECT_LE(ids.size(), 2u);
}

}  // namespace
}  // namespace qtx
