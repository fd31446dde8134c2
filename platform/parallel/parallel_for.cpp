#include "parallel/parallel_for.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "progress/progress.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace qtx {

namespace {

std::atomic<unsigned> gThreads{0};

// Set on the pool's threads, and on a calling thread while it runs chunks:
// a ParallelFor inside a chunk runs inline.
thread_local bool tInChunk = false;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Rounds of CpuRelax a thread waits for the next job (or the last chunk)
// before it sleeps: a row walk hands out its blocks back to back, and
// waking a sleeping thread costs far more than a short spin.
constexpr int kSpinRounds = 4000;

// A polled job's calling thread polls after its first chunk, then once this
// much has passed since the last poll: often enough for the user, seldom
// enough that holding the workers for it costs little.
constexpr std::chrono::milliseconds kPollPace{100};

// Threads kept for the life of the program. A job is a range cut into
// chunks (as many as the threads, or many more that the threads take as they
// come free); the calling thread and the workers claim chunks until none is
// left. One word holds the job's generation, its next chunk and its chunk
// count, so a thread can only claim a chunk of the job it looked at.
class TPool {
 public:
  // Runs the job of `chunks` chunks on the calling thread and at most
  // `threads` - 1 workers. With a poll, the calling thread runs chunk 0 and
  // polls between its chunks (see ParallelForPolled).
  void Run(int count, int chunks, unsigned threads, const std::function<void(int, int)>& fn,
           const std::function<void()>* poll) {
    std::unique_lock<std::mutex> dispatch(FDispatch, std::try_to_lock);
    if (!dispatch.owns_lock()) {  // another thread's job is running: this one runs alone
      RunAlone(count, chunks, fn, poll);
      return;
    }
    const unsigned workers = std::min(threads, static_cast<unsigned>(chunks)) - 1;
    Grow(workers);
    FFn = &fn;
    FCount = count;
    FErrors.assign(static_cast<size_t>(chunks), nullptr);
    FFinished.store(0, std::memory_order_relaxed);
    const uint32_t generation = ++FGeneration;
    FSeats.store((uint64_t(generation) << 32) | workers, std::memory_order_relaxed);
    // With a poll, chunk 0 is the calling thread's before anyone can claim it.
    FState.store(Pack(generation, poll ? 1 : 0, static_cast<uint32_t>(chunks)), std::memory_order_release);
    {
      std::lock_guard<std::mutex> lock(FMutex);
    }
    FWake.notify_all();
    std::exception_ptr pollError;
    tInChunk = true;
    if (!poll) {
      Work(generation);
    } else {
      // A poll after chunk 0 whatever the others have taken meanwhile, then
      // one after a further chunk of this thread's once kPollPace has passed
      // since the last, while a chunk is left to claim. It never polls on a
      // chunk it has claimed: the poll waits for the workers' chunks, and a
      // chunk of theirs may be waiting on that one (a thread held up on a
      // loaded machine between its claim and its poll).
      RunChunk(0, static_cast<uint32_t>(chunks));
      auto last = std::chrono::steady_clock::now();
      HeldPoll(*poll, pollError, generation);
      for (int k; !pollError && (k = Claim(generation)) >= 0;) {
        RunChunk(k, static_cast<uint32_t>(chunks));
        if (std::chrono::steady_clock::now() - last >= kPollPace && Unclaimed(generation)) {
          if (!HeldPoll(*poll, pollError, generation)) break;
          last = std::chrono::steady_clock::now();
        }
      }
    }
    tInChunk = false;
    for (int i = 0; i < kSpinRounds && FFinished.load(std::memory_order_acquire) < chunks; ++i) CpuRelax();
    if (FFinished.load(std::memory_order_acquire) < chunks) {
      std::unique_lock<std::mutex> lock(FMutex);
      FDone.wait(lock, [&] { return FFinished.load(std::memory_order_acquire) >= chunks; });
    }
    for (const auto& e : FErrors) {
      if (e) std::rethrow_exception(e);
    }
    if (pollError) std::rethrow_exception(pollError);
  }

  // The job on the calling thread alone: chunk by chunk with the poll
  // between them, or in one call without a poll.
  static void RunAlone(int count, int chunks, const std::function<void(int, int)>& fn,
                       const std::function<void()>* poll) {
    if (!poll) {
      fn(0, count);
      return;
    }
    std::exception_ptr error;
    for (int k = 0; k < chunks; ++k) {
      if (k > 0) {
        try {
          (*poll)();
        } catch (...) {
          if (!error) throw;
          break;
        }
      }
      try {
        fn(ChunkBegin(count, k, chunks), ChunkBegin(count, k + 1, chunks));
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
    if (error) std::rethrow_exception(error);
  }

  static int ChunkBegin(int count, int k, int chunks) { return static_cast<int>(int64_t(count) * k / chunks); }

 private:
  static uint64_t Pack(uint32_t generation, uint32_t next, uint32_t chunks) {
    return (uint64_t(generation) << 32) | (uint64_t(next & 0xFFFF) << 16) | (chunks & 0xFFFF);
  }

  // The calling thread's poll, with the workers held: no chunk runs while it
  // lets the user act, so that what the poll lets through (a repaint of the
  // picture being written) sees the chunks done so far whole. When the poll
  // throws, its exception is kept, the job's chunks nobody has claimed are
  // dropped before the workers go on, and the answer is false.
  bool HeldPoll(const std::function<void()>& poll, std::exception_ptr& error, uint32_t generation) {
    FHeld.store(true);
    for (int i = 0; FBusy.load() > 0; ++i) {
      if (i < kSpinRounds)
        CpuRelax();
      else
        std::this_thread::yield();
    }
    try {
      poll();
    } catch (...) {
      error = std::current_exception();
      Drop(generation);
    }
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FHeld.store(false);
    }
    FWake.notify_all();
    return !error;
  }

  // A worker's next chunk, once no poll holds the workers: it counts as busy
  // from before it looks at the hold until the chunk has run (Busy).
  int ClaimUnheld(uint32_t generation) {
    for (;;) {
      FBusy.fetch_add(1);
      if (!FHeld.load()) {
        const int k = Claim(generation);
        if (k < 0) FBusy.fetch_sub(1);
        return k;
      }
      FBusy.fetch_sub(1);
      for (int i = 0; i < kSpinRounds && FHeld.load(); ++i) CpuRelax();
      if (FHeld.load()) {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return !FHeld.load(); });
      }
    }
  }

  // True while a chunk of the job of this generation is left to claim.
  bool Unclaimed(uint32_t generation) const {
    const uint64_t state = FState.load(std::memory_order_acquire);
    return uint32_t(state >> 32) == generation && ((state >> 16) & 0xFFFF) < (state & 0xFFFF);
  }

  // The next chunk of the job of this generation, now this thread's; -1 when
  // none is left.
  int Claim(uint32_t generation) {
    uint64_t state = FState.load(std::memory_order_acquire);
    for (;;) {
      const uint32_t next = (state >> 16) & 0xFFFF, chunks = state & 0xFFFF;
      if (uint32_t(state >> 32) != generation || next >= chunks) return -1;
      if (FState.compare_exchange_weak(state, state + (uint64_t(1) << 16), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        return static_cast<int>(next);
    }
  }

  // Runs a claimed chunk and counts it finished. The job cannot change before
  // the last chunk is counted.
  void RunChunk(int k, uint32_t chunks) {
    try {
      (*FFn)(ChunkBegin(FCount, k, static_cast<int>(chunks)), ChunkBegin(FCount, k + 1, static_cast<int>(chunks)));
    } catch (...) {
      FErrors[static_cast<size_t>(k)] = std::current_exception();
    }
    Finished(1, chunks);
  }

  void Finished(int n, uint32_t chunks) {
    if (FFinished.fetch_add(n, std::memory_order_acq_rel) + n == static_cast<int>(chunks)) {
      std::lock_guard<std::mutex> lock(FMutex);
      FDone.notify_all();
    }
  }

  // The job stops: every chunk nobody has claimed yet counts as finished
  // without running.
  void Drop(uint32_t generation) {
    uint64_t state = FState.load(std::memory_order_acquire);
    uint32_t dropped = 0;
    const uint32_t chunks = state & 0xFFFF;
    for (;;) {
      const uint32_t next = (state >> 16) & 0xFFFF;
      if (uint32_t(state >> 32) != generation || next >= chunks) break;
      if (FState.compare_exchange_weak(state, Pack(generation, chunks, chunks), std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
        dropped += chunks - next;
        break;
      }
    }
    if (dropped > 0) Finished(static_cast<int>(dropped), chunks);
  }

  // A job takes no more workers than it asked for (the pool may hold more
  // from an earlier job): true when this worker is one of them.
  bool TakeSeat(uint32_t generation) {
    uint64_t seats = FSeats.load(std::memory_order_acquire);
    while (uint32_t(seats >> 32) == generation && uint32_t(seats) > 0) {
      if (FSeats.compare_exchange_weak(seats, seats - 1, std::memory_order_acq_rel, std::memory_order_acquire))
        return true;
    }
    return false;
  }

  // Claims and runs chunks of the job of this generation while any is left
  // (a worker: between the calling thread's polls).
  void Work(uint32_t generation) {
    const uint32_t chunks = FState.load(std::memory_order_acquire) & 0xFFFF;
    for (int k; (k = Claim(generation)) >= 0;) RunChunk(k, chunks);
  }
  void WorkBetweenPolls(uint32_t generation) {
    const uint32_t chunks = FState.load(std::memory_order_acquire) & 0xFFFF;
    for (int k; (k = ClaimUnheld(generation)) >= 0;) {
      RunChunk(k, chunks);
      FBusy.fetch_sub(1);
    }
  }

  void Grow(unsigned workers) {
    while (FWorkerCount < workers) {
      std::thread([this] { WorkerLoop(); }).detach();
      ++FWorkerCount;
    }
  }

  void WorkerLoop() {
    tInChunk = true;
    uint32_t seen = 0;
    for (;;) {
      uint32_t generation = Generation();
      for (int i = 0; i < kSpinRounds && generation == seen; ++i) {
        CpuRelax();
        generation = Generation();
      }
      if (generation == seen) {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return Generation() != seen; });
        generation = Generation();
      }
      seen = generation;
      if (TakeSeat(generation)) WorkBetweenPolls(generation);
    }
  }

  uint32_t Generation() const { return uint32_t(FState.load(std::memory_order_acquire) >> 32); }

  std::mutex FDispatch;  // one job at a time
  std::mutex FMutex;
  std::condition_variable FWake, FDone;
  unsigned FWorkerCount = 0;
  uint32_t FGeneration = 0;
  std::atomic<uint64_t> FState{0};
  std::atomic<int> FFinished{0};
  std::atomic<uint64_t> FSeats{0};  // the job's generation and the workers it still takes
  // The calling thread polls: the workers wait (FHeld), and it waits until
  // none is in a chunk (FBusy).
  std::atomic<bool> FHeld{false};
  std::atomic<int> FBusy{0};
  const std::function<void(int, int)>* FFn = nullptr;
  int FCount = 0;
  std::vector<std::exception_ptr> FErrors;
};

// Never destroyed: its threads sleep until the program ends.
TPool& Pool() {
  static TPool* pool = new TPool;
  return *pool;
}

}  // namespace

unsigned ParallelThreads() {
  const unsigned n = gThreads.load();
  if (n) return n;
  // The processors the program may run on: a program held to a few of the
  // machine's (a container, a test run on some cores) would otherwise run
  // as many threads as the machine has on those few, and its threads would
  // wait on each other's turns.
  static const unsigned available = [] {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
  }();
  return available;
}

void SetParallelThreads(unsigned n) { gThreads.store(n); }

void ParallelFor(int count, int minChunk, const std::function<void(int, int)>& fn) {
  if (count <= 0) return;
  // (A chunk's stop points wait: the program must not run between chunks
  // that other threads are computing, and one thread does as many.)
  TNoStopPoints held;
  const int chunks =
      std::clamp(count / std::max(minChunk, 1), 1, static_cast<int>(std::min(ParallelThreads(), 0xFFFFu)));
  if (chunks == 1 || tInChunk) {
    fn(0, count);
    return;
  }
  Pool().Run(count, chunks, ParallelThreads(), fn, nullptr);
}

void ParallelForPolled(int count, int grain, const std::function<void(int, int)>& fn,
                       const std::function<void()>& poll) {
  if (count <= 0) return;
  // (Its own poll is the loop's pace: the stop points of its sub-ranges
  // wait, as in ParallelFor.)
  TNoStopPoints held;
  grain = std::max(grain, 1);
  const int chunks = static_cast<int>(std::min<int64_t>((int64_t(count) + grain - 1) / grain, 0xFFFF));
  if (chunks == 1) {
    fn(0, count);
    return;
  }
  if (ParallelThreads() == 1 || tInChunk) {
    TPool::RunAlone(count, chunks, fn, &poll);
    return;
  }
  Pool().Run(count, chunks, ParallelThreads(), fn, &poll);
}

void ParallelForStoppable(int count, int minChunk, const std::function<void(int, int)>& fn) {
  if (!StopPointsAct() || tInChunk) {
    ParallelFor(count, minChunk, fn);
    return;
  }
  // Blocks large enough to keep every thread busy, small enough that a
  // block of heavy rows takes a fraction of the stop points' pace: at most
  // 16 rows a thread (on one thread a block of heavy rows is not spread),
  // and 64 rows from 4 threads on, as many as the threads share well.
  const unsigned threads = std::min(ParallelThreads(), 64u);
  const int block = std::max(16 * static_cast<int>(std::min(threads, 4u)),
                             std::max(minChunk, 1) * static_cast<int>(threads) * 2);
  for (int b = 0; b < count; b += block) {
    StopPoint();
    const int e = std::min(count, b + block);
    ParallelFor(e - b, minChunk, [&](int x, int y) { fn(b + x, b + y); });
  }
}

}  // namespace qtx
