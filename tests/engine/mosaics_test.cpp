#include "engine/mosaics.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/cal.h"
#include "engine_test_util.h"

namespace qtx::test {
namespace {

TEST_F(EngineTest, MosaicCellsTakeTheirCentrePixel) {
  const TBitmap32 src = Noise(5, 5, 11);
  Cal.bmap = src;
  Cal.Mosaic(2);
  auto expectCell = [&](int x0, int y0, int x1, int y1, int sx, int sy) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) EXPECT_EQ(Cal.bmap.Pixel(x, y), src.Pixel(sx, sy)) << x << "," << y;
  };
  expectCell(0, 0, 2, 2, 1, 1);
  expectCell(2, 0, 4, 2, 3, 1);
  expectCell(0, 2, 2, 4, 1, 3);
  expectCell(2, 2, 4, 4, 3, 3);
  expectCell(4, 0, 5, 2, 4, 1);  // the partial column
  expectCell(4, 2, 5, 4, 4, 3);
  expectCell(0, 4, 2, 5, 1, 4);  // the partial row
  expectCell(2, 4, 4, 5, 3, 4);
  expectCell(4, 4, 5, 5, 4, 4);  // the corner keeps itself
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, MosaicsBelowTwoDoNothingAtAll) {
  const TBitmap32 src = Noise(8, 8);
  Cal.bmap = src;
  for (int a : {1, 0, -3, INT_MIN}) {
    Cal.Mosaic(a);
    Cal.CircleMosaic(a);
  }
  Cal.CircleMosaic(5);  // more than half the width
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  EXPECT_EQ(Steps.Steps, 0);
  EXPECT_EQ(Host.BusyOn, 0);
  // Cells larger than the image: one colour from the last column.
  Cal.Mosaic(INT_MAX);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(Cal.bmap.Bits()[i], src.Pixel(7, 7));
}

TEST_F(EngineTest, CircleMosaicDrawsDiscsOverTheImage) {
  const TBitmap32 src = Noise(10, 8, 3);
  Cal.bmap = src;
  Cal.CircleMosaic(4);
  // Cell (0, 0): disc in (0, 0, 4, 4) of the colour at (2, 2); its corner is a gap.
  EXPECT_EQ(Cal.bmap.Pixel(2, 2), SetAlpha(src.Pixel(2, 2), 255));
  EXPECT_EQ(Cal.bmap.Pixel(1, 0), SetAlpha(src.Pixel(2, 2), 255));
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), src.Pixel(0, 0));
  // The partial column: disc in (6, 0, 10, 4) with the colour at (9, 2).
  EXPECT_EQ(Cal.bmap.Pixel(8, 2), SetAlpha(src.Pixel(9, 2), 255));
  EXPECT_EQ(Cal.bmap.Pixel(9, 0), src.Pixel(9, 0));
  // Second band (rows 4..7), cell 1: disc in (4, 4, 8, 8), colour at (6, 6).
  EXPECT_EQ(Cal.bmap.Pixel(5, 5), SetAlpha(src.Pixel(6, 6), 255));
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, ConcRectsDrawsATunnel) {
  // Red border, blue inside.
  TBitmap32 src = Flat(8, 8, clRed32);
  src.FillRectS(1, 1, 7, 7, clBlue32);
  Cal.bmap = src;
  Cal.ConcRects(1);
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), clRed32);
  EXPECT_EQ(Cal.bmap.Pixel(1, 1), clRed32);  // the border of a smaller copy
  EXPECT_EQ(Cal.bmap.Pixel(4, 4), clBlue32);
  EXPECT_EQ(Steps.Steps, 1);
  // A negative step counts by its size.
  Cal.bmap = src;
  Cal.ConcRects(2);
  const TBitmap32 two = Cal.bmap;
  Cal.bmap = src;
  Cal.ConcRects(-2);
  EXPECT_TRUE(SamePixels(two, Cal.bmap));
  // Narrower than 2 (Amount + 1): nothing drawn, the frame still runs.
  const TBitmap32 small = Noise(5, 5);
  Cal.bmap = small;
  Cal.ConcRects(2);
  EXPECT_TRUE(SamePixels(Cal.bmap, small));
  EXPECT_EQ(Steps.Steps, 4);
  for (auto [w, h] : {std::pair{40, 3}, {3, 40}, {1, 1}, {0, 0}}) {
    Cal.bmap = Noise(w, h);
    Cal.ConcRects(INT_MIN);
    Cal.ConcRects(0);
    EXPECT_EQ(Cal.bmap.Width(), w);
  }
}

TEST_F(EngineTest, CycloidMosaicColours) {
  Cal.bmap = Flat(11, 11, clBlack32);
  Cal.CycloidMosaic(2);
  EXPECT_TRUE(SamePixels(Cal.bmap, Flat(11, 11, clBlack32)));  // 5 div 6 = 0 curves
  EXPECT_EQ(Steps.Steps, 1);
  // One curve of 361 squares: red steps by 16 and carries into green from $80;
  // blue stays $F0.
  Cal.bmap = Flat(12, 12, 0);
  Cal.CycloidMosaic(2);
  int drawn = 0;
  for (int i = 0; i < 144; ++i) {
    const TColor32 c = Cal.bmap.Bits()[i];
    if (c == 0) continue;
    ++drawn;
    EXPECT_EQ(AlphaComponent(c), 255);
    EXPECT_EQ(BlueComponent(c), 0xF0);
    EXPECT_EQ(RedComponent(c) % 16, 0);
    EXPECT_GE(GreenComponent(c), 0x80);
    EXPECT_LE(GreenComponent(c), 0x96);
  }
  EXPECT_GT(drawn, 0);
  // The first square, at t = 0: (Round(7 - 1 + 6), 6) = (12, 6); its pixel (11, 5)
  // is drawn over later, but a huge half side still ends.
  Cal.bmap = Flat(12, 12, 0);
  Cal.CycloidMosaic(INT_MAX);
  EXPECT_EQ(Cal.bmap.Width(), 12);
}

TEST_F(EngineTest, GradientBarsOneBar) {
  // Begin $800000 = (0, 0, 128), end $FFFF00 = (0, 255, 255).
  Cal.bmap = Flat(10, 3, 0);
  Cal.GradientBars(1);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(Cal.bmap.Pixel(0, y), Color32(0, 0, 128));
    EXPECT_EQ(Cal.bmap.Pixel(5, y), Color32(0, 255, 255));
    // Column 1: d = Trunc(255 sin(pi / 10)) = 78; blue 128 + 78 * 127 div 255 = 166.
    EXPECT_EQ(Cal.bmap.Pixel(1, y), Color32(0, 78, 166));
  }
  // Two bars: the begin colour again at the middle.
  Cal.GradientBars(2);
  EXPECT_EQ(Cal.bmap.Pixel(5, 1), Color32(0, 0, 128));
  for (int n : {0, -1, INT_MIN, INT_MAX}) Cal.GradientBars(n);
  EXPECT_EQ(Cal.bmap.Width(), 10);
}

TEST_F(EngineTest, ButtonizeBands) {
  // Pen $0000FF = red, brush $FF0000 = blue, image grey 100 at alpha 200.
  Cal.bmap = Flat(8, 8, Gray32(100, 200));
  Cal.Buttonize(3, 0x0000FF, 0xFF0000);
  const TBitmap32& b = Cal.bmap;
  // Middle rows: right band 100 -> red, left band blue -> 100; alpha kept.
  EXPECT_EQ(b.Pixel(5, 4), Gray32(100, 200));
  EXPECT_EQ(b.Pixel(6, 4), Color32(178, 50, 50, 200));  // 100 + MulDiv(1, 155, 2) = 178
  EXPECT_EQ(b.Pixel(7, 4), Color32(255, 0, 0, 200));
  EXPECT_EQ(b.Pixel(0, 4), Color32(0, 0, 255, 200));
  EXPECT_EQ(b.Pixel(1, 4), Color32(50, 50, 177, 200));  // 255 + MulDiv(1, -155, 2) = 177
  EXPECT_EQ(b.Pixel(2, 4), Gray32(100, 200));
  // Bottom row (t = 2): columns 1..6 pen, opaque; columns 0 and 7 keep the side bands.
  EXPECT_EQ(b.Pixel(1, 7), Color32(255, 0, 0));
  EXPECT_EQ(b.Pixel(6, 7), Color32(255, 0, 0));
  EXPECT_EQ(b.Pixel(7, 7), Color32(255, 0, 0, 200));
  EXPECT_EQ(b.Pixel(0, 7), Color32(0, 0, 255, 200));
  // Top row (t = 0): all brush, opaque; row 1 (t = 1): columns 1..6.
  EXPECT_EQ(b.Pixel(0, 0), Color32(0, 0, 255));
  EXPECT_EQ(b.Pixel(3, 1), Color32(50, 50, 177));
  EXPECT_EQ(b.Pixel(0, 1), Color32(0, 0, 255, 200));
  EXPECT_EQ(b.Pixel(7, 1), Color32(255, 0, 0, 200));
}

TEST_F(EngineTest, ButtonizeOnePixelAndWildBands) {
  Cal.bmap = Flat(4, 4, Gray32(100));
  Cal.Buttonize(0, 0x0000FF, 0xFF0000);  // 0 counts as 1: the outer colours themselves
  EXPECT_EQ(Cal.bmap.Pixel(3, 1), Color32(255, 0, 0));
  EXPECT_EQ(Cal.bmap.Pixel(0, 1), Color32(0, 0, 255));
  EXPECT_EQ(Cal.bmap.Pixel(1, 3), Color32(255, 0, 0));
  EXPECT_EQ(Cal.bmap.Pixel(1, 0), Color32(0, 0, 255));
  EXPECT_EQ(Cal.bmap.Pixel(1, 1), Gray32(100));
  for (int a : {-4, 100, INT_MAX, INT_MIN}) {
    Cal.bmap = Flat(4, 4, Gray32(100));
    Cal.Buttonize(a, 0x0000FF, 0xFF0000);
    EXPECT_EQ(Cal.bmap.Width(), 4);
  }
}

TEST_F(EngineTest, RainbowFourCorners) {
  Cal.bmap = Flat(512, 512, Gray32(17));
  Cal.Rainbow(256, 256);
  const TBitmap32& b = Cal.bmap;
  EXPECT_EQ(b.Pixel(0, 0), Color32(0, 0, 255));
  EXPECT_EQ(b.Pixel(255, 0), Color32(255, 0, 255));
  // Row 128: v = 32768; left (0, 127, 127), right (159, 40, 201); pixel 127 carries
  // L + 128 * (R - L) * 256 / 65536: (79, 83, 164).
  EXPECT_EQ(b.Pixel(127, 128), Color32(79, 83, 164));
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      if (x >= 256 || y >= 256) {
        ASSERT_EQ(b.Pixel(x, y), Gray32(17)) << x << "," << y;
      }
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, RainbowDegenerateSizes) {
  for (auto [w, h] : {std::pair{0, 0}, {-5, 10}, {10, -5}, {INT_MAX, INT_MAX}, {1, 1}, {70000, 3}}) {
    Cal.bmap = Flat(16, 16, Gray32(17));
    Cal.Rainbow(w, h);
    EXPECT_EQ(Cal.bmap.Width(), 16);
  }
  // Wider than 65536: no step along the row, every pixel the left colour.
  Cal.bmap = Flat(16, 1, 0);
  Cal.Rainbow(70000, 1);
  EXPECT_EQ(Cal.bmap.Pixel(15, 0), Color32(0, 0, 255));
}

}  // namespace
}  // namespace qtx::test
