// The row loops that run on several threads must give the serial bytes
// whatever the split: each op runs on 1 thread and on 5, on sizes that cut
// into uneven chunks.
#include <gtest/gtest.h>

#include <functional>

#include "engine/gaussian_blur.h"
#include "engine/kernels.h"
#include "engine/resize.h"
#include "engine_test_util.h"
#include "parallel/parallel_for.h"

namespace qtx::test {
namespace {

TBitmap32 RunWithThreads(unsigned threads, const std::function<void(TBitmap32&)>& op) {
  SetParallelThreads(threads);
  TBitmap32 b = Noise(517, 389, 99);
  op(b);
  SetParallelThreads(0);
  return b;
}

TEST(Threads, SplitDoesNotShow) {
  TBitmap32 scratch;
  const std::pair<const char*, std::function<void(TBitmap32&)>> ops[] = {
      {"Adjust",
       [&](TBitmap32& b) { Adjust(kernel3x3::UnshapMask.Weights, kernel3x3::UnshapMask.Divisor, b, scratch); }},
      {"SeparableGaussianBlur", [](TBitmap32& b) { SeparableGaussianBlur(b, 3.3); }},
      {"GaussianBlurBitmap", [](TBitmap32& b) { GaussianBlurBitmap(b, 2.2); }},
      {"SmoothResize", [](TBitmap32& b) { SmoothResize(b, 333, 401); }},
  };
  for (const auto& [name, op] : ops) {
    const TBitmap32 serial = RunWithThreads(1, op);
    const TBitmap32 split = RunWithThreads(5, op);
    EXPECT_TRUE(SamePixels(serial, split)) << name;
  }
}

}  // namespace
}  // namespace qtx::test
