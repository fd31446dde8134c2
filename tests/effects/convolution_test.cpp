/*
 * Checks an in-place 5 x 5 integer convolution and a kernel class that holds float weights. The
 * convolution tests pass 25 weights, a divisor and a bitmap, then compare the changed bitmap with
 * an earlier copy or with pixels worked out by hand. The kernel tests build TgmKernel from a
 * width, a height and a weight vector, covering rejected sizes first, then the origins and
 * range-checked reads of a valid kernel.
 */
#include "engine/convolution.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine_test_util.h"

namespace qtx::test {
namespace {

std::array<int32_t, 25> Identity5x5() {
  std::array<int32_t, 25> k{};
  // Index 12 is row 2, column 2 (2 * 5 + 2), the centre of the window.
  k[12] = 1;
  return k;
}

TEST(Convolve5x5, SizesAndBorders) {
  std::array<int32_t, 25> ones;
  ones.fill(1);
  TBitmap32 small = Noise(4, 4), smallCopy = small;
  Convolve5x5(ones, 1, small);
  EXPECT_TRUE(SamePixels(small, smallCopy));
  // 5 x 5: only the centre changes. Ramp 10 x with 99 in the centre: the window
  // sums 5 * (0 + 10 + 20 + 30 + 40) - 20 + 99 = 579; / 25 = 23.
  TBitmap32 five = RampX(5, 5, 10);
  five.SetPixel(2, 2, Gray32(99, 42));
  Convolve5x5(ones, 25, five);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      // The centre's 42 must come back unchanged while its 99 is averaged to 23.
      const TColor32 expected = (x == 2 && y == 2) ? Gray32(23, 42) : Gray32(static_cast<uint8_t>(10 * x));
      EXPECT_EQ(five.Pixel(x, y), expected) << x << "," << y;
    }
}

TEST(Convolve5x5, IdentityAndTruncation) {
  TBitmap32 img = Noise(8, 7), copy = img;
  Convolve5x5(Identity5x5(), 1, img);
  EXPECT_TRUE(SamePixels(img, copy));
  auto k = Identity5x5();
  k[12] = -3;
  TBitmap32 neg = Flat(5, 5, Gray32(10));
  Convolve5x5(k, 2, neg);  // -30 / 2, held to 0
  EXPECT_EQ(neg.Pixel(2, 2), Gray32(0));
  k[12] = 3;
  Convolve5x5(k, 0, copy);  // divisor 0 behaves as 1
  TBitmap32 seven = Flat(5, 5, Gray32(7));
  Convolve5x5(k, 2, seven);  // 21 / 2 truncates to 10
  EXPECT_EQ(seven.Pixel(2, 2), Gray32(10));
}

TEST(TgmKernel, ChecksInOrder) {
  const struct {
    int w, h;
    size_t n;
    const char* message;
  } cases[] = {
      {0, 0, 0, "Kenel width is less than or equal to zero."},
      {-1, 3, 9, "Kenel width is less than or equal to zero."},
      {3, 0, 9, "Kernel height is less than or equal to zero."},
      {3, 1, 2, "The length of the data array is less than the kernel size."},
  };
  for (const auto& c : cases) {
    try {
      // The first case has both sizes 0, so its message proves that width is tested before height.
      TgmKernel k(c.w, c.h, std::vector<float>(c.n, 1.0f));
      ADD_FAILURE() << "no throw for " << c.w << " x " << c.h;
    } catch (const std::runtime_error& e) {
      // The match is exact, so the spelling of each message is part of what is tested.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(TgmKernel, SizesOriginsAndData) {
  TgmKernel k(4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  EXPECT_EQ(k.Width(), 4);
  EXPECT_EQ(k.Height(), 3);
  EXPECT_EQ(k.KenelSize(), 12);
  // An even width has no middle column: for 4 the origin is the left one of the middle pair, (4 -
  // 1) / 2 = 1.
  EXPECT_EQ(k.XOrigin(), 1);
  EXPECT_EQ(k.YOrigin(), 1);
  EXPECT_EQ(k.GetKernelData(11), 11.0f);
  EXPECT_EQ(k.Data().size(), 12u);  // only width x height weights are kept
  EXPECT_THROW(k.GetKernelData(12), std::runtime_error);
  EXPECT_THROW(k.GetKernelData(-1), std::runtime_error);
  try {
    k.GetKernelData(40);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The index is out of the range");
  }
}

}  // namespace
}  // namespace qtx::test
