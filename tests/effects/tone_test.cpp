/*
 * Runs halftone, contour, glint and brightness filters and their helper functions on small bitmaps
 * and compares the results with values worked out by hand. Most filters read a source and write a
 * separate result bitmap, while LinearAutoLevelFilter changes its bitmap in place. Several tests
 * reuse one result bitmap for consecutive calls, so the order of calls and the resets between them
 * matter. Expected values are exact, so a change in rounding or in how a tie is decided shows up
 * here.
 */
#include "effects/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/effects_fixtures.h"

namespace qtx {
namespace {

using test::FlatBitmap;
using test::GreyBitmap;
using test::Pixels;

TEST(HalftoneFilter, HardThresholdAgainstThePattern) {
  const TBitmap32 src = GreyBitmap(3, 1, {10, 128, 250});
  TBitmap32 dst(src);
  // Each pixel meets its own value as the threshold, 10 against 10 and so on, which pins the tie
  // to black.
  HalftoneFilter(src, dst, src, 0.0f, false, false);  // pattern = source: X >= High everywhere
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(3, 1, {0, 0, 0})));
  // A white pattern inverted is black: every channel above 0 turns white.
  const TBitmap32 white = FlatBitmap(1, 1, clWhite32);
  // The threshold is now 0: source 0 only equals it and stays black, while 1 is the smallest value
  // that exceeds it.
  const TBitmap32 src2 = GreyBitmap(3, 1, {0, 1, 200});
  HalftoneFilter(src2, dst, white, 0.0f, true, true);
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(3, 1, {0, 255, 255})));
}

TEST(HalftoneFilter, TiledPatternAndSoftStep) {
  // Pattern 2 x 1 of grey 50 and 150, source flat 100, softness 0.2 (d = 51).
  const TBitmap32 src = FlatBitmap(4, 1, Gray32(100, 60)), pattern = GreyBitmap(2, 1, {50, 150});
  TBitmap32 dst(src);
  HalftoneFilter(src, dst, pattern, 0.2f, false, true);
  // q = 50: t = (50 - 49) / 102, smooth step 0.000288, 1 - that x 255 rounds to 255;
  // q = 150: t = 101 / 102, step 0.99971, 0.0735 rounds to 0.
  EXPECT_EQ(Pixels(dst), (std::vector<TColor32>{Gray32(255, 60), Gray32(0, 60), Gray32(255, 60), Gray32(0, 60)}));
}

// Dst starts with pixels unlike the source's, so the check tells an untouched result from a copied
// source.
TEST(HalftoneFilter, EmptyPatternLeavesTheResult) {
  const TBitmap32 src = GreyBitmap(2, 1, {1, 2});
  TBitmap32 dst = GreyBitmap(2, 1, {7, 8});
  HalftoneFilter(src, dst, TBitmap32(), 0.1f, false, false);
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(2, 1, {7, 8})));
}

TEST(ContourFilter, EdgeBlendedTowardTheColour) {
  // In a 3 x 3 bitmap only (1, 1) has neighbours on all sides; the edge runs between columns 0 and
  // 1.
  const TBitmap32 src = GreyBitmap(3, 3, {0, 255, 255, 0, 255, 255, 0, 255, 255});
  TBitmap32 dst(src);
  ContourFilter(src, dst, 2, 0.1f, 0, Color32(255, 0, 0));
  // a = 0, c = 255, s = 0, t = 255: edge Round(0.1 x 510) = 51; white over red by 51.
  EXPECT_EQ(dst.Pixel(1, 1), Color32(255, 51, 51));
  // Borders keep their pixels.
  EXPECT_EQ(dst.Pixel(0, 1), Gray32(0));
  EXPECT_EQ(dst.Pixel(2, 1), Gray32(255));
}

TEST(ContourFilter, FlatThinAndDegenerateLevelsCopyTheSource) {
  const TBitmap32 flat = FlatBitmap(4, 4, Gray32(77));
  TBitmap32 dst(flat);
  ContourFilter(flat, dst, 5, 1, 0, clRed32);
  EXPECT_EQ(Pixels(dst), Pixels(flat));
  // With two rows no pixel has neighbours both above and below, so there is no interior to
  // outline.
  const TBitmap32 thin = GreyBitmap(4, 2, {0, 255, 0, 255, 255, 0, 255, 0});
  dst = thin;
  ContourFilter(thin, dst, 5, 1, 0, clRed32);
  EXPECT_EQ(Pixels(dst), Pixels(thin));
  const TBitmap32 busy = test::PatternBitmap(6, 6);
  for (float levels : {1.0f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    dst = busy;
    ContourFilter(busy, dst, levels, 1, 0, clRed32);
    EXPECT_EQ(Pixels(dst), Pixels(busy)) << levels;
  }
}

// The switch lies between 127 and 128, as nearest-level rounding gives: 127 / 255 = 0.498 goes
// down, 128 / 255 = 0.502 goes up.
TEST(ContourLevelTable, TwoLevels) {
  const auto t = ContourLevelTable(2, 0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[127], 0);
  EXPECT_EQ(t[128], 255);
  EXPECT_EQ(t[255], 255);
}

TEST(GlintFilter, StarArmsFromTheProfiles) {
  TBitmap32 src = FlatBitmap(9, 9, Gray32(0));
  src.SetPixel(4, 4, clWhite32);
  TBitmap32 dst(src);
  GlintFilter(src, dst, 0.5f, 3, 0, 1.0f, clWhite32, clWhite32, clWhite32, clWhite32);
  // Straight profile: 3 white entries then 0; diagonal (Round(3 / 1.414) = 2): 2 white entries.
  auto white = [&](int x, int y) { return dst.Pixel(x, y) == clWhite32; };
  // The horizontal arm counts the centre as its first entry, so three white entries reach distance
  // 2 and distance 3 stays black.
  for (int k = 0; k <= 2; ++k) EXPECT_TRUE(white(4 + k, 4)) << k;
  EXPECT_FALSE(white(7, 4));
  for (int k = 1; k <= 2; ++k) EXPECT_TRUE(white(4 - k, 4)) << k;
  EXPECT_FALSE(white(1, 4));
  // The vertical arms spend their first entry at distance 1, so the same three entries reach one
  // pixel further than the horizontal ones.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_TRUE(white(4, 4 - k)) << k;
    EXPECT_TRUE(white(4, 4 + k)) << k;
  }
  for (int k = 1; k <= 2; ++k) {
    EXPECT_TRUE(white(4 + k, 4 + k));
    EXPECT_TRUE(white(4 - k, 4 - k));
    EXPECT_TRUE(white(4 + k, 4 - k));
    EXPECT_TRUE(white(4 - k, 4 + k));
  }
  // (7, 7) is diagonal distance 3, past the two white entries; (5, 6) lies on no arm.
  EXPECT_FALSE(white(7, 7));
  EXPECT_FALSE(white(5, 6));
}

TEST(GlintFilter, NoStarForLengthZeroOrFullThreshold) {
  const TBitmap32 src = test::PatternBitmap(8, 8);
  TBitmap32 dst(src);
  GlintFilter(src, dst, 0.1f, 0, 0, 1.0f, clWhite32, clWhite32, clWhite32, clWhite32);
  EXPECT_EQ(Pixels(dst), Pixels(src));
  GlintFilter(src, dst, 1.0f, 4, 0, 1.0f, clWhite32, clWhite32, clWhite32, clWhite32);
  EXPECT_EQ(Pixels(dst), Pixels(src));
}

TEST(EqualizeBrightness, RunningOffsetAndCorrection) {
  const TBitmap32 src = GreyBitmap(2, 1, {100, 50});  // mean of the sampled pixel (0, 0): 100
  TBitmap32 dst(src);
  EqualizeBrightnessFilter(src, dst, 1.0f, 1.0f);  // the row keeps its first offset, 0
  EXPECT_EQ(Pixels(dst), Pixels(src));
  // Pixel 1 now gets its own offset, 100 - 50 = 50, which lifts it to 100; at strength 0.5 below
  // it gets half of that, 75.
  EqualizeBrightnessFilter(src, dst, 1.0f, 0.0f);  // the offset follows each pixel
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(2, 1, {100, 100})));
  EqualizeBrightnessFilter(src, dst, 0.5f, 0.0f);
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(2, 1, {100, 75})));
  EqualizeBrightnessFilter(src, dst, 0.0f, 0.3f);
  EXPECT_EQ(Pixels(dst), Pixels(src));
}

TEST(EqualizeBrightness, OffsetHeldSoNoChannelLeavesTheRange) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, Gray32(200));
  // The same held offset goes to all three channels, so their differences survive: 250, 10, 10
  // becomes 255, 15, 15.
  src.SetPixel(1, 0, Color32(250, 10, 10));  // offset 200 - 90 = 110 held to 255 - 250 = 5
  TBitmap32 dst(src);
  EqualizeBrightnessFilter(src, dst, 1.0f, 0.0f);
  EXPECT_EQ(dst.Pixel(1, 0), Color32(255, 15, 15));
}

TEST(LinearAutoLevel, ClipsStretchAndNeutralCases) {
  TBitmap32 ramp(100, 1);
  for (int i = 0; i < 100; ++i) ramp.SetPixel(i, 0, Gray32(static_cast<uint8_t>(i), 40));
  TBitmap32 b(ramp);
  // Without clipping the ramp stays at 0..99 and is not stretched to 255, so the next call still
  // starts from the original ramp.
  LinearAutoLevelFilter(b, 0, 0);
  EXPECT_EQ(Pixels(b), Pixels(ramp));
  // The ramp has one pixel per grey, so 10 percent is ten pixels at each end: 0..9 and 90..99.
  // Grey 50 becomes Round(41 / 81 x 255) = 129.
  LinearAutoLevelFilter(b, 10, 10);  // black point 9, white point 90
  EXPECT_EQ(b.Pixel(9, 0), Gray32(0, 40));
  EXPECT_EQ(b.Pixel(10, 0), Gray32(3, 40));  // Round(1 / 81 x 255) = 3
  EXPECT_EQ(b.Pixel(50, 0), Gray32(129, 40));
  EXPECT_EQ(b.Pixel(90, 0), Gray32(255, 40));
  // A single colour leaves no span between black and white point to stretch, and the bitmap must
  // come back unchanged.
  TBitmap32 one = FlatBitmap(3, 3, Color32(10, 20, 30));
  LinearAutoLevelFilter(one, 5, 5);
  EXPECT_EQ(Pixels(one), Pixels(FlatBitmap(3, 3, Color32(10, 20, 30))));
}

TEST(ToneHelpers, BlendOverAndAddClamped) {
  // The mean is rounded, not truncated: 4 / 3 gives 1 and 5 / 3 gives 2.
  EXPECT_EQ(GreyAverage(Color32(1, 1, 2)), 1);
  EXPECT_EQ(GreyAverage(Color32(1, 2, 2)), 2);
  // At full weight the first colour replaces the second's channels, but the alpha of the second,
  // 200, remains.
  EXPECT_EQ(BlendColorOver(Color32(100, 100, 100, 255), Color32(0, 0, 0, 200), 255), Color32(100, 100, 100, 200));
  // Red 200 + 100 is held at 255; alpha is not summed but stays the first colour's 7.
  EXPECT_EQ(AddColorsClamped(Color32(200, 10, 0, 7), Color32(100, 10, 5, 99)), Color32(255, 20, 5, 7));
}

}  // namespace
}  // namespace qtx
