/*
 * Pins exact pixel results of the colour filters on tiny bitmaps whose values can be worked out by
 * hand. The table builders are checked entry by entry, then the filters that rewrite one bitmap in
 * place, then the window filters that read a source and write a separate destination. Many cases
 * use an unusual alpha, because the filters must change colour and keep the pixel's own alpha. The
 * noise tests share the global FilterSeed: they set it before the call and replay the same draws
 * on a local TRandomLcg, so the number and order of draws matter as much as the pixels.
 */
#include "effects/colour_filters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/effects_fixtures.h"
#include "numerics/random.h"

namespace qtx {
namespace {

using test::FlatBitmap;
using test::GreyBitmap;
using test::Pixels;

TEST(PosterizeTable, TwoLevelsAndSix) {
  // Level counts below 2 behave as 2: i x 2 div 256 is 0 up to 127 and 1 from 128, scaled to 0 or
  // 255.
  for (int levels : {2, 1, 0, -5}) {
    const auto t = PosterizeTable(levels);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i < 128 ? 0 : 255) << levels << " " << i;
  }
  const auto t6 = PosterizeTable(6);
  EXPECT_EQ(t6[255], 255);
  // 42 x 6 = 252 is still in band 0, while 43 x 6 = 258 reaches band 1, which is 255 div 5 = 51.
  EXPECT_EQ(t6[42], 0);
  EXPECT_EQ(t6[43], 51);
  EXPECT_EQ(t6[128], 153);  // 768 div 256 = 3; 765 div 5
}

TEST(ToneTable, MultiplesOfTheStepAtOrBelow) {
  const auto t = ToneTable(6);  // step 42
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[41], 0);
  EXPECT_EQ(t[42], 42);
  EXPECT_EQ(t[125], 84);
  EXPECT_EQ(t[255], 252);
  // More levels than values: the finest step is 1, the table the identity.
  const auto fine = ToneTable(100000);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(fine[i], i);
}

TEST(SolarizeTable, AVWithOneLessInTheLowerMiddle) {
  const auto t = SolarizeTable();
  for (int i = 0; i < 256; ++i) {
    // The lower middle runs one under the absolute value, so 127 gives 0 where the formula alone
    // would give 1; 128 gives 1.
    const int expected = (i >= 64 && i <= 127) ? 254 - 2 * i : std::abs(255 - 2 * i);
    EXPECT_EQ(t[i], expected) << i;
  }
}

TEST(ToneFilter, SaturationSnapsToTheTableWithinBounds) {
  // (200, 100, 50): H 14, S 153, L 125; S -> 126; HSL back (186, 104, 64); posterized.
  TBitmap32 b = FlatBitmap(1, 1, Color32(200, 100, 50, 77));
  ToneFilter(b, 6);
  // The table for 6 takes 186 to 168, 104 to 84 and 64 to 42, the multiples of 42 at or below.
  EXPECT_EQ(b.Pixel(0, 0), Color32(168, 84, 42, 77));
  // Greys have hue 0: only posterized.
  TBitmap32 g = FlatBitmap(1, 1, Gray32(100));
  ToneFilter(g, 6);
  EXPECT_EQ(g.Pixel(0, 0), Gray32(84));
}

TEST(ThresholdFilter, SumsAgainstThreeTimesTheBounds) {
  TBitmap32 b(3, 1);
  b.SetPixel(0, 0, Color32(128, 128, 127, 10));  // 383
  b.SetPixel(1, 0, Color32(128, 128, 128, 20));  // 384
  b.SetPixel(2, 0, Color32(128, 128, 129, 30));  // 385
  // With both bounds at 128 the limit is 384 on either side, so a sum of exactly 384 belongs to
  // neither colour and the pixel stays.
  ThresholdFilter(b, 128, 128, Color32(1, 2, 3), Color32(4, 5, 6));
  EXPECT_EQ(b.Pixel(0, 0), Color32(1, 2, 3, 10));
  EXPECT_EQ(b.Pixel(1, 0), Color32(128, 128, 128, 20));
  EXPECT_EQ(b.Pixel(2, 0), Color32(4, 5, 6, 30));
}

TEST(PointFilters, GrayedSolarizeChannelMixGain) {
  TBitmap32 b = GreyBitmap(2, 1, {0, 255});
  GrayedFilter(b);
  EXPECT_EQ(b.Pixel(0, 0), Gray32(127));
  EXPECT_EQ(b.Pixel(1, 0), Gray32(255));

  TBitmap32 s = GreyBitmap(3, 1, {0, 127, 255});
  SolarizeFilter(s);
  EXPECT_EQ(Pixels(s), (std::vector<TColor32>{Gray32(255), Gray32(0), Gray32(255)}));

  TBitmap32 m = FlatBitmap(1, 1, Color32(10, 20, 30, 99));
  // With the last three arguments at 0 nothing is mixed in, so the next call on m still starts
  // from (10, 20, 30).
  ChannelMixFilter(m, 128, 128, 128, 0, 0, 0);
  EXPECT_EQ(m.Pixel(0, 0), Color32(10, 20, 30, 99));
  // All of green into red; red's blue/red mix half into green.
  ChannelMixFilter(m, 255, 0, 0, 255, 0, 0);
  EXPECT_EQ(m.Pixel(0, 0), Color32(20, 20, 30, 99));
  TBitmap32 m2 = FlatBitmap(1, 1, Color32(100, 0, 0));
  ChannelMixFilter(m2, 0, 0, 255, 0, 0, 255);  // blue := red
  EXPECT_EQ(m2.Pixel(0, 0), Color32(100, 0, 100));

  const auto g = GainTable(0.75f, 0.25f);
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[255], 255);
  for (int i = 1; i < 256; ++i) EXPECT_GE(g[i], g[i - 1]);
}

TEST(NoiseFilter, AmountZeroChangesNothingButDraws) {
  for (int dist : {Gaussian, Uniform}) {
    for (int mono : {0, 1}) {
      TBitmap32 b = test::PatternBitmap(5, 3);
      const auto before = Pixels(b);
      FilterSeed() = 1234;
      NoiseFilter(b, 0, dist, mono, 10);
      EXPECT_EQ(Pixels(b), before);
      TRandomLcg expect{1234};
      // Even at amount 0 the generator must advance as usual: one draw per pixel, plus one for
      // uniform mono or three for uniform colour. Uniform colour on these 15 pixels therefore
      // takes 60 steps.
      const int perPixel = 1 + (dist == Uniform ? (mono ? 1 : 3) : 0);
      for (int i = 0; i < 15 * perPixel; ++i) expect.Step();
      EXPECT_EQ(FilterSeed(), expect.Seed) << dist << mono;
    }
  }
}

TEST(NoiseFilter, UniformOffsetsFollowTheSeed) {
  TBitmap32 b = FlatBitmap(1, 1, Color32(100, 100, 100, 50));
  FilterSeed() = 77;
  NoiseFilter(b, 40, Uniform, 0, 10);
  TRandomLcg g{77};
  // The pixel's first draw comes before the channel offsets; its value is not needed here, but
  // skipping it would shift the three that follow.
  g.Next(1);
  int expected[3];
  // Offsets are drawn in the order red, green, blue and truncated towards zero: a draw of 0.75
  // gives 0.5 x 40 = 20, so 120.
  for (int& e : expected) e = 100 + static_cast<int>(std::trunc((2 * g.NextFloat() - 1) * 40));
  EXPECT_EQ(b.Pixel(0, 0), Color32(expected[0], expected[1], expected[2], 50));
}

TEST(StampFilter, HardThresholdWithoutSoftness) {
  TBitmap32 dark = FlatBitmap(4, 4, Gray32(100, 90)), light = FlatBitmap(4, 4, Gray32(200, 90));
  // Grey 100 is 0.39 of full scale, below both 0.4 and 0.5, and 200 is 0.78, above both. The
  // alphas 4 and 253 of the two colours must not reach the result.
  StampFilter(dark, 0.4f, 0.5f, 0.0f, Color32(1, 2, 3, 4), Color32(250, 251, 252, 253));
  StampFilter(light, 0.4f, 0.5f, 0.0f, Color32(1, 2, 3, 4), Color32(250, 251, 252, 253));
  EXPECT_EQ(dark.Pixel(2, 2), Color32(1, 2, 3, 90));
  EXPECT_EQ(light.Pixel(2, 2), Color32(250, 251, 252, 90));
}

TEST(WindowFilters, MaximumAndMinimumSpreadRightAndDown) {
  TBitmap32 src = GreyBitmap(3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0}), dst(3, 3);
  MaximumFilter(src, dst);
  // Each pixel takes the maximum of itself and its left, upper and upper-left neighbours, so the
  // centre's 255 also reaches the three pixels to its right, below and diagonally below.
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(3, 3, {0, 0, 0, 0, 255, 255, 0, 255, 255})));
  TBitmap32 inv = GreyBitmap(3, 3, {255, 255, 255, 255, 0, 255, 255, 255, 255});
  MinimumFilter(inv, dst);
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(3, 3, {255, 255, 255, 255, 0, 0, 255, 0, 0})));
}

TEST(WindowFilters, MaximumKeepsThePixelsOwnAlpha) {
  TBitmap32 src(2, 1), dst(2, 1);
  src.SetPixel(0, 0, Color32(200, 0, 0, 10));
  src.SetPixel(1, 0, Color32(0, 0, 9, 20));
  MaximumFilter(src, dst);
  // The maximum is taken per channel, so red comes from the left pixel and blue from the pixel
  // itself.
  EXPECT_EQ(dst.Pixel(1, 0), Color32(200, 0, 9, 20));
}

TEST(DespeckleFilter, ConstantStaysAndAnIsolatedPixelLosesEight) {
  TBitmap32 flat = FlatBitmap(4, 3, Color32(9, 99, 199, 50)), dst(4, 3);
  DespeckleFilter(flat, dst);
  EXPECT_EQ(Pixels(dst), Pixels(flat));
  TBitmap32 dot = GreyBitmap(3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0});
  // dst was 4 x 3 until here; the assignment gives it dot's 3 x 3 size.
  dst = dot;
  DespeckleFilter(dot, dst);
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(3, 3, {0, 0, 0, 0, 247, 0, 0, 0, 0})));
}

TEST(EdgeFilter, SobelOverOnePointEight) {
  TBitmap32 flat = FlatBitmap(3, 3, Gray32(90, 33)), dst(3, 3);
  EdgeFilter(flat, dst, 1.0f);
  EXPECT_EQ(Pixels(dst), Pixels(FlatBitmap(3, 3, Gray32(0, 33))));
  // Columns 0, 0, 10: the centre's horizontal sum is 40, 40 / 1.8 = 22.2.
  TBitmap32 step = GreyBitmap(3, 3, {0, 0, 10, 0, 0, 10, 0, 0, 10});
  EdgeFilter(step, dst, 1.0f);
  EXPECT_EQ(dst.Pixel(1, 1), Gray32(22));
  // The right column repeats itself outside: (10 - 0) x 4 at x = 2 as well.
  EXPECT_EQ(dst.Pixel(2, 1), Gray32(22));
  EdgeFilter(step, dst, 0.5f);
  // The last argument scales the result: 40 / 1.8 x 0.5 = 11.1, stored as 11.
  EXPECT_EQ(dst.Pixel(1, 1), Gray32(11));
}

}  // namespace
}  // namespace qtx
