#include "parallel/parallel_for.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "progress/progress.h"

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

// Threads kept for the life of the program. A job is a range cut into
// chunks; the calling thread and the workers claim chunks until none is
// left. One word holds the job's generation, its next chunk and its chunk
// count, so a thread can only claim a chunk of the job it looked at.
class TPool {
 public:
  void Run(int count, int chunks, const std::function<void(int, int)>& fn) {
    std::unique_lock<std::mutex> dispatch(FDispatch, std::try_to_lock);
    if (!dispatch.owns_lock()) {  // another thread's job is running: this one runs alone
      fn(0, count);
      return;
    }
    Grow(static_cast<unsigned>(chunks - 1));
    FFn = &fn;
    FCount = count;
    FErrors.assign(static_cast<size_t>(chunks), nullptr);
    FFinished.store(0, std::memory_order_relaxed);
    const uint32_t generation = ++FGeneration;
    FState.store(Pack(generation, 0, static_cast<uint32_t>(chunks)), std::memory_order_release);
    {
      std::lock_guard<std::mutex> lock(FMutex);
    }
    FWake.notify_all();
    tInChunk = true;
    Work(generation);
    tInChunk = false;
    for (int i = 0; i < kSpinRounds && FFinished.load(std::memory_order_acquire) < chunks; ++i) CpuRelax();
    if (FFinished.load(std::memory_order_acquire) < chunks) {
      std::unique_lock<std::mutex> lock(FMutex);
      FDone.wait(lock, [&] { return FFinished.load(std::memory_order_acquire) >= chunks; });
    }
    for (const auto& e : FErrors) {
      if (e) std::rethrow_exception(e);
    }
  }

 private:
  static uint64_t Pack(uint32_t generation, uint32_t next, uint32_t chunks) {
    return (uint64_t(generation) << 32) | (uint64_t(next & 0xFFFF) << 16) | (chunks & 0xFFFF);
  }

  // Claims and runs chunks of the job of this generation while any is left.
  void Work(uint32_t generation) {
    uint64_t state = FState.load(std::memory_order_acquire);
    for (;;) {
      const uint32_t next = (state >> 16) & 0xFFFF, chunks = state & 0xFFFF;
      if (uint32_t(state >> 32) != generation || next >= chunks) return;
      if (!FState.compare_exchange_weak(state, state + (uint64_t(1) << 16), std::memory_order_acq_rel,
                                        std::memory_order_acquire))
        continue;
      // The job cannot change before this chunk is counted as finished.
      const int k = static_cast<int>(next);
      const int begin = static_cast<int>(int64_t(FCount) * k / chunks);
      const int end = static_cast<int>(int64_t(FCount) * (k + 1) / chunks);
      try {
        (*FFn)(begin, end);
      } catch (...) {
        FErrors[static_cast<size_t>(k)] = std::current_exception();
      }
      if (FFinished.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int>(chunks)) {
        std::lock_guard<std::mutex> lock(FMutex);
        FDone.notify_all();
      }
      state = FState.load(std::memory_order_acquire);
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
      Work(generation);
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
  return std::max(1u, std::thread::hardware_concurrency());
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
  Pool().Run(count, chunks, fn);
}

void ParallelForStoppable(int count, int minChunk, const std::function<void(int, int)>& fn) {
  if (!StopPointsAct() || tInChunk) {
    ParallelFor(count, minChunk, fn);
    return;
  }
  // Blocks large enough to keep every thread busy, small enough that a
  // block of heavy rows takes a fraction of the stop points' pace.
  const int block = std::max(64, std::max(minChunk, 1) * static_cast<int>(std::min(ParallelThreads(), 64u)) * 2);
  for (int b = 0; b < count; b += block) {
    StopPoint();
    const int e = std::min(count, b + block);
    ParallelFor(e - b, minChunk, [&](int x, int y) { fn(b + x, b + y); });
  }
}

}  // namespace qtx
