/*
 * Checks the pencil sketch, the unsharp mask and their colour helpers on small pictures, against
 * hand-worked pixels or against a second run that must agree. The gamma hook, the progress object
 * and the vector level are settings outside the filters' parameters, so a test sets them before
 * the call. The hook and the progress object refer to locals of their test and have to be cleared
 * before it ends.
 */
#include "effects/sketch.h"

#include <gtest/gtest.h>

#include <limits>

#include "effects/effect_services.h"
#include "effects/effects_fixtures.h"
#include "parallel/vector_level.h"
#include "progress/progress.h"

namespace qtx {
namespace {

using test::FlatBitmap;
using test::GreyBitmap;
using test::Pixels;

TEST(PencilSketch, Helpers) {
  TBitmap32 b(3, 1);
  b.SetPixel(0, 0, Color32(255, 0, 0, 90));   // Round(76.245) = 76
  b.SetPixel(1, 0, Color32(255, 0, 0, 0));    // transparent: kept
  b.SetPixel(2, 0, Color32(40, 40, 40, 90));  // grey: kept
  DesaturateBitmap(b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(76, 76, 76, 90));
  EXPECT_EQ(b.Pixel(1, 0), Color32(255, 0, 0, 0));
  EXPECT_EQ(b.Pixel(2, 0), Color32(40, 40, 40, 90));
  InvertBitmapColors(b);
  EXPECT_EQ(b.Pixel(0, 0), Color32(179, 179, 179, 90));
  // The second colour is the base and gives the alpha. Green: 50 x 255 / (255 - 155) = 127.5, cut
  // to 127. Red would divide by 255 - 255 = 0 and keeps the base's 77.
  EXPECT_EQ(ColorDodgePixel(Color32(255, 155, 0, 1), Color32(77, 50, 60, 222)), Color32(77, 127, 60, 222));
}

TEST(PencilSketch, BlackStaysBlackAndWhiteStaysWhite) {
  const TBitmap32 black = FlatBitmap(6, 6, clBlack32), white = FlatBitmap(6, 6, clWhite32);
  TBitmap32 dst(6, 6);
  PencilSketchFilter(black, dst, 6, -70);
  EXPECT_EQ(Pixels(dst), Pixels(black));
  PencilSketchFilter(white, dst, 6, 0);
  EXPECT_EQ(Pixels(dst), Pixels(white));
}

TEST(PencilSketch, RadiusIsHeldToOneToTwenty) {
  const TBitmap32 src = test::PatternBitmap(24, 24);
  TBitmap32 a(src), b(src);
  PencilSketchFilter(src, a, 0, -70);
  PencilSketchFilter(src, b, 1, -70);
  EXPECT_EQ(Pixels(a), Pixels(b));
  PencilSketchFilter(src, a, 25, 30);
  PencilSketchFilter(src, b, 20, 30);
  EXPECT_EQ(Pixels(a), Pixels(b));
}

TEST(PencilSketch, GammaComesFromTheLevelsHook) {
  // The hook gets the raw percentage, not the gamma of 0.31 made from it. The start value 99 shows
  // up a hook that is not called.
  double seen = 99;
  SetChannelGammasRoutine([&](TBitmap32&, double v0, double, double, double) { seen = v0; });
  TBitmap32 dst(2, 2);
  PencilSketchFilter(test::PatternBitmap(2, 2), dst, 3, -70);
  SetChannelGammasRoutine(nullptr);
  EXPECT_EQ(seen, -70);
  // Two scales meet here: 1.01 + p / 100 for the negative percentages, so that -100 still gives
  // 0.01 and not zero, and p / 10 for 30.
  EXPECT_NEAR(GammaFromPercent(-70), 0.31, 1e-12);
  EXPECT_NEAR(GammaFromPercent(-100), 0.01, 1e-12);
  EXPECT_DOUBLE_EQ(GammaFromPercent(30), 3.0);
}

TEST(PencilSketch, EmptySourceLeavesTheResult) {
  TBitmap32 dst = GreyBitmap(1, 1, {5});
  PencilSketchFilter(TBitmap32(), dst, 3, 0);
  EXPECT_EQ(dst.Pixel(0, 0), Gray32(5));
}

TEST(ChannelGammasStandIn, NeutralIsIdentityAndAGammaDarkens) {
  TBitmap32 b(256, 1);
  for (int i = 0; i < 256; ++i) b.SetPixel(i, 0, Gray32(static_cast<uint8_t>(i), 17));
  TBitmap32 c(b);
  ApplyChannelGammas(c, 0, 0, 10, 0);  // no gamma, and gamma 1.0
  EXPECT_EQ(Pixels(c), Pixels(b));
  ApplyChannelGammas(c, -50, 0, 0, 0);  // gamma 0.51: x = v^(1/0.51) x 255 + 0.5
  // The 0.5 is added ahead of a rounding, not a truncation: 128 gives 66.01, then 66.51, then 67.
  EXPECT_EQ(c.Pixel(128, 0), Gray32(67, 17));  // 66.51
  EXPECT_EQ(c.Pixel(0, 0), Gray32(0, 17));
  EXPECT_EQ(c.Pixel(255, 0), Gray32(255, 17));
}

TEST(UnsharpMask, SmallAmountRoundsDifferencesAway) {
  const TBitmap32 src = GreyBitmap(4, 1, {0, 0, 50, 50});
  for (double amount : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    TBitmap32 b(src);
    UnsharpMaskFilter(b, amount, 1, 0);
    EXPECT_EQ(Pixels(b), Pixels(src)) << amount;
  }
}

TEST(UnsharpMask, SharpensAnEdgeAndThresholdMovesTowardZero) {
  const TBitmap32 src = GreyBitmap(6, 1, {50, 50, 50, 200, 200, 200});
  TBitmap32 b(src);
  UnsharpMaskFilter(b, 1, 1, 0);
  EXPECT_LT(RedComponent(b.Pixel(2, 0)), 50);
  EXPECT_GT(RedComponent(b.Pixel(3, 0)), 200);
  EXPECT_EQ(b.Pixel(0, 0), src.Pixel(0, 0));
  // A threshold above every difference leaves everything.
  TBitmap32 t(src);
  UnsharpMaskFilter(t, 1, 1, 255);
  EXPECT_EQ(Pixels(t), Pixels(src));
}

TEST(UnsharpMask, ZeroRadiusIsTheSmallestRadius) {
  const TBitmap32 src = test::PatternBitmap(9, 7);
  TBitmap32 a(src), b(src);
  UnsharpMaskFilter(a, 2, 0, 3);
  UnsharpMaskFilter(b, 2, 0.1, 3);
  EXPECT_EQ(Pixels(a), Pixels(b));
}

// The vector forms round the scaled differences as the table does (halves
// to even: amounts 0.5, 1.5 and 2.5 meet them) and move them by the
// threshold alike, on widths that leave a partial register.
TEST(UnsharpMask, EveryVectorLevelGivesThePlainPixels) {
  // 37 = 2 x 16 + 5, so 512-bit registers of 16 four-byte pixels leave five over in a row.
  TBitmap32 src(37, 23);
  uint32_t s = 99;
  for (int i = 0; i < src.Width() * src.Height(); ++i) src.Bits()[i] = s = s * 1664525u + 1013904223u;
  // Half amounts turn odd differences into exact halves: 3 x 0.5 = 1.5 goes to 2, and 5 x 0.5 =
  // 2.5 goes to 2 as well.
  for (double amount : {0.5, 1.5, 2.5, 0.37, 5.0})
    for (int threshold : {0, 7}) {
      TBitmap32 plain(src);
      SetVectorLevel(TVectorLevel::Plain);
      UnsharpMaskFilter(plain, amount, 2, static_cast<uint8_t>(threshold));
      SetVectorLevel(TVectorLevel::Avx512);
      TBitmap32 wide(src);
      UnsharpMaskFilter(wide, amount, 2, static_cast<uint8_t>(threshold));
      EXPECT_EQ(Pixels(wide), Pixels(plain)) << amount << " " << threshold;
    }
}

TEST(UnsharpMask, AbortStopsBeforeTheNextPixel) {
  // Both rows hold the edge that plain sharpening changes, so unchanged pixels mean the abort came
  // before the first write.
  const TBitmap32 src = GreyBitmap(6, 2, {50, 50, 50, 200, 200, 200, 50, 50, 50, 200, 200, 200});
  TBitmap32 b(src);
  TAbortAfterProgress abort(0);
  SetProgress(&abort);
  UnsharpMaskFilter(b, 1, 1, 0);
  SetProgress(nullptr);
  EXPECT_EQ(Pixels(b), Pixels(src));
}

}  // namespace
}  // namespace qtx
