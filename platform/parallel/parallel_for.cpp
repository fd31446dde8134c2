#include "parallel/parallel_for.h"

#include <atomic>
#include <exception>

namespace qtx {

namespace {
std::atomic<unsigned> gThreads{0};
}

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
  std::vector<std::thread> workers;
  std::vector<std::exception_ptr> errors(static_cast<size_t>(chunks));
  workers.reserve(static_cast<size_t>(chunks - 1));
  auto run = [&](int k) {
    const int begin = static_cast<int>(int64_t(count) * k / chunks);
    const int end = static_cast<int>(int64_t(count) * (k + 1) / chunks);
    try {
      fn(begin, end);
    } catch (...) {
      errors[static_cast<size_t>(k)] = std::current_exception();
    }
  };
  for (int k = 1; k < chunks; ++k) workers.emplace_back(run, k);
  run(0);
  for (std::thread& t : workers) t.join();
  for (const auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace qtx
