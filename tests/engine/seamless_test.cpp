#include "engine/seamless.h"

#include <gtest/gtest.h>

#include "engine/cal.h"
#include "engine_test_util.h"

namespace qtx::test {
namespace {

TEST(CrossFade, LinearRampRoundedHalfAwayFromZero) {
  const struct {
    int own, other, i, s, expected;
  } cases[] = {
      {40, 200, 0, 1, 40},                                          // a one-pixel band keeps own
      {40, 200, 0, 2, 40}, {40, 200, 1, 2, 200}, {0, 10, 1, 5, 3},  // 10 / 4 = 2.5 -> 3
      {10, 0, 1, 5, 7},                                             // -2.5 -> -3
      {0, 10, 2, 5, 5},    {0, 10, 4, 5, 10},
  };
  for (const auto& c : cases) {
    const TColor32 r = CrossFade(Gray32(c.own, 77), Gray32(c.other, 9), c.i, c.s);
    EXPECT_EQ(r, Gray32(static_cast<uint8_t>(c.expected), 77)) << c.own << "->" << c.other << " " << c.i << "/" << c.s;
  }
}

// Ramp 10 x on a 16 x 16 image, SeamlessEdge(4): bands of 4. Column 12 + c
// fades from itself to image column 3 - c over i = c, s = 4:
// c = 1: 130 + MulDiv(1, 20 - 130, 3) = 130 - 37 = 93; c = 2: 140 - 87 = 53; c = 3: 0.
TEST_F(EngineTest, SeamlessEdgeFadesTheRightAndBottomBands) {
  Cal.bmap = RampX(16, 16, 10);
  Cal.SeamlessEdge(4);
  const int expected[16] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 93, 53, 0};
  for (int x = 0; x < 16; ++x) EXPECT_EQ(Cal.bmap.Pixel(x, 5), Gray32(static_cast<uint8_t>(expected[x]))) << x;
  // Rows are all alike, so the vertical pass changes nothing here.
  EXPECT_EQ(Cal.bmap.Pixel(14, 15), Gray32(53));
}

TEST_F(EngineTest, SeamlessEdgeMakesEdgesMeet) {
  const TBitmap32 img = Noise(24, 20);
  Cal.bmap = img;
  Cal.SeamlessEdge(4);  // bands of 6 and 5
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 18; ++x) ASSERT_EQ(Cal.bmap.Pixel(x, y), img.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(Cal.bmap.Pixel(23, y) & 0xFFFFFF, img.Pixel(0, y) & 0xFFFFFF);
    EXPECT_EQ(AlphaComponent(Cal.bmap.Pixel(23, y)), AlphaComponent(img.Pixel(23, y)));
  }
  for (int x = 0; x < 24; ++x) EXPECT_EQ(Cal.bmap.Pixel(x, 19) & 0xFFFFFF, Cal.bmap.Pixel(x, 0) & 0xFFFFFF) << x;
}

TEST_F(EngineTest, SeamlessEdgeBandSizes) {
  // Amount 1: the whole image ramps from itself (column 0) to its mirror.
  Cal.bmap = GreyBitmap(3, 1, {0, 100, 200});
  Cal.SeamlessEdge(1);
  EXPECT_TRUE(SamePixels(Cal.bmap, GreyBitmap(3, 1, {0, 100, 0})));  // middle: 100 + MulDiv(1, 0, 2)
  // Amount above the size: bands of 0, nothing changes.
  const TBitmap32 img = Noise(5, 5);
  for (int amount : {6, -2}) {
    Cal.bmap = img;
    Cal.SeamlessEdge(amount);
    EXPECT_TRUE(SamePixels(Cal.bmap, img)) << amount;
  }
  // Ramp x on 100 wide: SeamlessEdgeEx(2.5) has bands of 40 (column 60 keeps
  // its own 60, column 61 = 61 + MulDiv(1, 38 - 61, 39) = 60); SeamlessEdge(2)
  // bands of 50 (column 60 = 60 + MulDiv(10, 39 - 60, 49) = 56).
  Cal.bmap = RampX(100, 1, 1);
  Cal.SeamlessEdgeEx(2.5f);
  EXPECT_EQ(Cal.bmap.Pixel(60, 0), Gray32(60));
  EXPECT_EQ(Cal.bmap.Pixel(61, 0), Gray32(60));
  Cal.bmap = RampX(100, 1, 1);
  Cal.SeamlessEdge(2);
  EXPECT_EQ(Cal.bmap.Pixel(49, 0), Gray32(49));
  EXPECT_EQ(Cal.bmap.Pixel(60, 0), Gray32(56));
  // Tiny and zero amounts stay within the image.
  Cal.bmap = RampX(10, 3, 5);
  Cal.SeamlessEdgeEx(0.001f);
  Cal.SeamlessEdgeEx(0);
  EXPECT_EQ(Cal.bmap.Width(), 10);
}

TEST_F(EngineTest, MakeSeamlessExCropsIntoPrima) {
  const TBitmap32 img = Noise(200, 200);
  const struct {
    bool fx, fy;
    int w, h;
  } cases[] = {{true, true, 150, 150}, {true, false, 150, 200}, {false, false, 200, 200}};
  for (const auto& c : cases) {
    Cal.bmap = img;
    const int steps = Steps.Steps;
    Cal.MakeSeamlessEx(50, 50, c.fx, c.fy);
    EXPECT_EQ(Cal.Prima.Width(), c.w);
    EXPECT_EQ(Cal.Prima.Height(), c.h);
    EXPECT_EQ(Cal.bmap.Width(), 200);
    EXPECT_EQ(Steps.Steps, steps + 1);
    for (int y = 0; y < c.h; y += 7)
      for (int x = 0; x < c.w; x += 7) ASSERT_EQ(Cal.Prima.Pixel(x, y), Cal.bmap.Pixel(x, y));
  }
  EXPECT_TRUE(SamePixels(Cal.bmap, img));  // no flags: unchanged
  EXPECT_EQ(Host.BusyOn, 0);
}

// Left band of n = 4 on a ramp 10 x, 12 wide: column c fades from the right
// band's column 8 + c (own, alpha from there) to its own colour 10 c.
TEST_F(EngineTest, MakeSeamlessExFadesTheLeftBand) {
  Cal.bmap = RampX(12, 2, 10);
  Cal.bmap.SetPixel(8, 0, Gray32(80, 5));
  Cal.MakeSeamlessEx(67, 0, true, true);  // Round(12 / (100 / 33.5)) = Round(4.02) = 4
  // c = 0: 80 (alpha 5); c = 1: 90 + MulDiv(1, 10 - 90, 3) = 63; c = 2: 100 - 53 = 47; c = 3: 30.
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Gray32(80, 5));
  const int expected[4] = {80, 63, 47, 30};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Cal.bmap.Pixel(c, 1), Gray32(static_cast<uint8_t>(expected[c]))) << c;
  EXPECT_EQ(Cal.Prima.Width(), 8);
  EXPECT_EQ(Cal.Prima.Height(), 2);
  // Amounts beyond the image leave at least one column.
  Cal.bmap = RampX(12, 2, 10);
  Cal.MakeSeamlessEx(1000, -50, true, true);
  EXPECT_EQ(Cal.Prima.Width(), 1);
  EXPECT_EQ(Cal.Prima.Height(), 2);
}

TEST_F(EngineTest, Seamless4SquareMirrorsIntoFour) {
  const TBitmap32 img = Noise(100, 60);
  Cal.bmap = img;
  Cal.Seamless4Square();
  ASSERT_EQ(Cal.bmap.Width(), 200);
  ASSERT_EQ(Cal.bmap.Height(), 120);
  EXPECT_EQ(Cal.bmap.Pixel(199, 119), img.Pixel(0, 0));
  EXPECT_EQ(Cal.bmap.Pixel(37, 21), img.Pixel(37, 21));
  EXPECT_EQ(Cal.bmap.Pixel(150, 30), img.Pixel(49, 30));
  EXPECT_EQ(Cal.bmap.Pixel(10, 100), img.Pixel(10, 19));
  EXPECT_EQ(Cal.tBufr.Width(), 10);
  EXPECT_EQ(Cal.tBufr.Height(), 10);
}

}  // namespace
}  // namespace qtx::test
