// Small helpers shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <vector>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "gr32/bitmap32.h"
#include "numerics/random.h"
#include "parallel/vector_level.h"

namespace qtx::test {

// Runs body() once at each vector level this machine runs, the plain loops
// first, with a trace naming the level; the machine's own level is restored
// afterwards. A vector form of a loop must give the plain form's pixels.
template <class Body>
void ForEachVectorLevel(Body body) {
  struct TRestore {
    ~TRestore() { SetVectorLevel(TVectorLevel::Avx512); }
  } restore;
  static const char* const kNames[] = {"plain", "AVX2", "AVX-512"};
  for (int level = 0; level <= int(MachineVectorLevel()); ++level) {
    SCOPED_TRACE(kNames[level]);
    SetVectorLevel(TVectorLevel(level));
    body();
  }
}

// A fresh folder under the system's temporary folder, removed afterwards.
// Named after the test and the running process, so that test programs of
// several checkouts running at once never share one.
class TTempDir {
 public:
  TTempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "qtx_test_" + std::to_string(ProcessId()) + "_";
    if (info) name += std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parametrised tests: "Cases/Suite", "Name/0"
    Path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return Path / name; }
  std::filesystem::path Path;

 private:
  static long ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
  }
};

// An environment variable set for the life of the object, then put back as
// it was (unset when it was not set).
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    FHad = std::getenv(name) != nullptr;
    setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (FHad)
      setenv(FName.c_str(), FOld.c_str(), 1);
    else
      unsetenv(FName.c_str());
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string FName, FOld;
  bool FHad = false;
};

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that exists but that nobody, root included, can open for reading:
// a local socket (opening it fails with ENXIO).
inline void MakeSocketFile(const std::filesystem::path& p) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(p.string().size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Waits, on a thread without an event loop, until `done` holds (at once when
// it already does); false when it still does not after the bound, which is
// there to end a hang, not to time anything.
template <class F>
[[nodiscard]] bool WaitUntil(F&& done, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// Runs a read on a thread of its own and gives what it returns. A read still
// held on `pipe` (a named pipe without a writer) after `bound` is let go by
// a writer, and the case fails.
inline std::string ReadNotHeldBy(const std::filesystem::path& pipe, const std::function<std::string()>& read,
                                 std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  std::future<std::string> outcome = std::async(std::launch::async, read);
  if (outcome.wait_for(bound) != std::future_status::ready) {
    ADD_FAILURE() << "the reader waits on " << pipe;
    while (outcome.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
  }
  return outcome.get();
}

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A bitmap of fixed-seed noise, every byte (alpha included) varied.
inline TBitmap32 NoiseBitmap(int w, int h, uint32_t seed) {
  TBitmap32 b(w, h);
  TRandomLcg g{seed};
  for (int i = 0; i < w * h; ++i) b.Bits()[i] = g.Step();
  return b;
}

// Fills a bitmap with fixed-seed noise, keeping its size and drawing properties.
inline void FillNoise(TBitmap32& b, uint32_t seed) {
  TRandomLcg g{seed};
  for (int i = 0; i < b.Width() * b.Height(); ++i) b.Bits()[i] = g.Step();
}

// A w x h picture of the given pixels, row by row.
inline TBitmap32 FromPixels(int w, int h, const std::vector<TColor32>& px) {
  TBitmap32 b(w, h);
  std::copy(px.begin(), px.begin() + std::min<size_t>(px.size(), size_t(w) * size_t(h)), b.Bits());
  return b;
}

// The pixels of a bitmap, row by row.
inline std::vector<TColor32> PixelsOf(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height());
}

// A byte string from a list of byte values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

inline std::string Hex(TColor32 c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", c);
  return buf;
}

// Compares a whole bitmap with the expected pixels, row by row, and names the
// first differing pixel in hex.
inline ::testing::AssertionResult HasPixels(const TBitmap32& b, int w, int h, const std::vector<TColor32>& expected) {
  if (b.Width() != w || b.Height() != h)
    return ::testing::AssertionFailure() << "size " << b.Width() << "x" << b.Height() << ", expected " << w << "x" << h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (b.Pixel(x, y) != expected[static_cast<size_t>(y) * w + x])
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << Hex(b.Pixel(x, y))
                                             << ", expected " << Hex(expected[static_cast<size_t>(y) * w + x]);
  return ::testing::AssertionSuccess();
}

// The standard deviation of the pixels' intensities: 0 for a flat image.
inline double IntensitySpread(const TBitmap32& b) {
  double sum = 0, sum2 = 0;
  const int n = b.Width() * b.Height();
  for (int i = 0; i < n; ++i) {
    const double v = Intensity(b.Bits()[i]);
    sum += v;
    sum2 += v * v;
  }
  return std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
}

// How many pages of a bitmap's pixels the system holds (mincore): a page
// neither written nor read since the memory was mapped is not held. -1
// where the system cannot tell.
inline int64_t ResidentPixelPages(const TBitmap32& b) {
#if defined(__linux__)
  if (b.Empty()) return 0;
  const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(b.Bits()) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(b.Bits() + size_t(b.Width()) * size_t(b.Height()));
  std::vector<unsigned char> held((end - first + page - 1) / page);
  if (::mincore(reinterpret_cast<void*>(first), end - first, held.data()) != 0) return -1;
  return std::count_if(held.begin(), held.end(), [](unsigned char c) { return (c & 1) != 0; });
#else
  (void)b;
  return -1;
#endif
}

inline bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int i = 0; i < a.Width() * a.Height(); ++i) {
    if (a.Bits()[i] != b.Bits()[i]) return false;
  }
  return true;
}

// For EXPECT_EXIT: runs `work` with the address space limited to what the
// process holds now plus `headroom` bytes, writes the text of the exception
// it throws to stderr and ends the process with code 0 (1 when it threw
// nothing). A reader that refuses a claim before it allocates gives its own
// text; one that allocates first fails with another.
[[noreturn]] inline void RunWithinMemory(size_t headroom, const std::function<void()>& work) {
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlimit limit{rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + headroom, RLIM_INFINITY};
  if (pages <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
    std::fprintf(stderr, "the address space cannot be limited");
    std::_Exit(2);
  }
  try {
    work();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s", e.what());
    std::_Exit(0);
  }
  std::_Exit(1);
}

}  // namespace qtx::test
