#include "parallel/parallel_for.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace qtx {

namespace {

std::atomic<unsigned> gThreads{0};

// Set on the pool's workers, and on a caller while it runs its chunks: a
// ParallelFor from inside a chunk runs on its own thread.
thread_local bool tInsideChunk = false;

// One ParallelFor's chunks, taken in turn by whoever is free.
struct TJob {
  const std::function<void(int)>* Chunk;
  int Chunks;
  std::atomic<int> Next{0};
  std::atomic<int> Pending;
  std::mutex Lock;
  std::condition_variable Done;

  TJob(const std::function<void(int)>* chunk, int chunks) : Chunk(chunk), Chunks(chunks), Pending(chunks) {}

  void RunChunks() {
    for (int k; (k = Next.fetch_add(1)) < Chunks;) {
      (*Chunk)(k);
      if (Pending.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> l(Lock);
        Done.notify_all();
      }
    }
  }
};

// Worker threads started once, for the machine's cores but one (the caller
// works too); starting threads for every call costs more than many a loop.
class TPool {
 public:
  static TPool& Instance() {
    static TPool pool;
    return pool;
  }

  // Runs chunk(k) for k = 0 .. chunks - 1 on the workers and the calling
  // thread; false (nothing run) while another thread's job holds the pool.
  bool Run(int chunks, const std::function<void(int)>& chunk) {
    std::unique_lock<std::mutex> busy(FBusy, std::try_to_lock);
    if (!busy.owns_lock() || FThreads.empty()) return false;
    auto job = std::make_shared<TJob>(&chunk, chunks);
    {
      std::lock_guard<std::mutex> l(FLock);
      FJob = job;
      ++FGeneration;
    }
    FWake.notify_all();
    tInsideChunk = true;
    job->RunChunks();
    tInsideChunk = false;
    std::unique_lock<std::mutex> l(job->Lock);
    job->Done.wait(l, [&] { return job->Pending.load() == 0; });
    return true;
  }

  ~TPool() {
    {
      std::lock_guard<std::mutex> l(FLock);
      FStop = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads) t.join();
  }

 private:
  TPool() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned k = 1; k < cores; ++k) FThreads.emplace_back([this] { Work(); });
  }

  void Work() {
    tInsideChunk = true;
    uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<TJob> job;
      {
        std::unique_lock<std::mutex> l(FLock);
        FWake.wait(l, [&] { return FStop || FGeneration != seen; });
        if (FStop) return;
        seen = FGeneration;
        job = FJob;
      }
      job->RunChunks();
    }
  }

  std::mutex FBusy;  // held by the caller of the running job
  std::mutex FLock;
  std::condition_variable FWake;
  std::shared_ptr<TJob> FJob;
  uint64_t FGeneration = 0;
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

}  // namespace

unsigned ParallelThreads() {
  const unsigned n = gThreads.load();
  if (n) return n;
  return std::max(1u, std::thread::hardware_concurrency());
}

void SetParallelThreads(unsigned n) { gThreads.store(n); }

void ParallelFor(int count, int minChunk, const std::function<void(int, int)>& fn) {
  if (count <= 0) return;
  const int chunks = std::clamp(count / std::max(minChunk, 1), 1, static_cast<int>(ParallelThreads()));
  if (chunks == 1) {
    fn(0, count);
    return;
  }
  std::vector<std::exception_ptr> errors(static_cast<size_t>(chunks));
  const std::function<void(int)> chunk = [&](int k) {
    const int begin = static_cast<int>(int64_t(count) * k / chunks);
    const int end = static_cast<int>(int64_t(count) * (k + 1) / chunks);
    try {
      fn(begin, end);
    } catch (...) {
      errors[static_cast<size_t>(k)] = std::current_exception();
    }
  };
  // Inside a chunk, or while another thread holds the pool, the chunks run
  // here in turn: the split never shows in the result.
  if (tInsideChunk || !TPool::Instance().Run(chunks, chunk))
    for (int k = 0; k < chunks; ++k) chunk(k);
  for (const auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace qtx
