/*
 * Checks the smoothing filters on pictures small enough to work out by hand, with expected pixels
 * that pin down borders, ties and rounding. Two further tests compare filters with themselves: one
 * thread against five, and the vector levels against the plain loop. Thread count and vector level
 * are set outside the filter calls, so the same call can be repeated under another setting.
 */
#include "effects/smoothing.h"

#include "effects/colour_filters.h"
#include "effects/motion_blur.h"
#include "effects/tone.h"

#include <gtest/gtest.h>

#include <limits>

#include "effects/effects_fixtures.h"
#include "parallel/parallel_for.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::FlatBitmap;
using test::GreyBitmap;
using test::Pixels;

const std::initializer_list<int> kRamp3x3 = {10, 20, 30, 40, 50, 60, 70, 80, 90};

TEST(MedianFilter, OnePixelMeetsEightBlackCandidates) {
  const TBitmap32 white = FlatBitmap(1, 1, Color32(200, 100, 50, 90));
  TBitmap32 dst(white);
  // The eight places outside a 1 x 1 picture count as black. A black candidate is far from one
  // other only, the real pixel from all eight, so black wins. In the second case the distances are
  // all zero, since alpha does not count, and the tie goes to candidate 0 with its alpha of 90.
  MedianFilter(white, dst);
  EXPECT_EQ(dst.Pixel(0, 0), clBlack32);
  const TBitmap32 black = FlatBitmap(1, 1, Color32(0, 0, 0, 90));
  MedianFilter(black, dst);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(0, 0, 0, 90));  // the real pixel is candidate 0
}

TEST(MedianFilter, OutlierReplacedAndTiesGoToTheLowerIndex) {
  const TBitmap32 src = GreyBitmap(3, 3, {100, 100, 100, 100, 250, 100, 100, 100, 100});
  TBitmap32 dst(src);
  MedianFilter(src, dst);
  EXPECT_EQ(dst.Pixel(1, 1), Gray32(100));
  std::array<int, 9> same{};
  same.fill(7);
  EXPECT_EQ(VectorMedianIndex(same, same, same), 0);
  // The sums of absolute differences are 840 for the 0, 770 for a 10 and 960 for a 200. Indices 1
  // to 4 share the least, so 1 is taken.
  std::array<int, 9> r = {0, 10, 10, 10, 10, 200, 200, 200, 200};
  EXPECT_EQ(VectorMedianIndex(r, same, same), 1);
}

TEST(KuwaharaFilter, FirstQuadrantWinsTiesAndOutsideIsOuterColour) {
  // Every quadrant of the centre holds pure black and pure white: spread exactly 1 each.
  TBitmap32 src(3, 3);
  const TColor32 W = clWhite32, K = clBlack32;
  // The up-left quadrant is two whites and two blacks. The other three each hold a coloured pixel
  // and have a mean that is not grey, so a wrong choice on the tie would show.
  const TColor32 px[9] = {W, K, W, K, W, Color32(255, 0, 0), Color32(0, 0, 255), Color32(0, 255, 0), K};
  std::copy(px, px + 9, src.Bits());
  TBitmap32 dst(src);
  KuwaharaFilter(src, dst, 1);
  EXPECT_EQ(dst.Pixel(1, 1), Gray32(128));  // the first quadrant's mean, 127.5 to even
  // Corner of a ramp: the up-left quadrant (three outside, transparent black)
  // spreads least: 10 / 4 = 2.5 -> 2.
  const TBitmap32 ramp = GreyBitmap(3, 3, kRamp3x3);
  // The other three quadrants spread over 20, 40 and 40 levels, against 10 for this one.
  TBitmap32 out(ramp);
  KuwaharaFilter(ramp, out, 1);
  EXPECT_EQ(out.Pixel(0, 0), Gray32(2));
}

TEST(KuwaharaFilter, InPlaceReadsRewrittenPixels) {
  const TBitmap32 src = test::PatternBitmap(8, 8);
  TBitmap32 apart(src), inPlace(src);
  KuwaharaFilter(src, apart, 2);
  // Later windows take in pixels already replaced, so the normal result needs a separate
  // destination.
  KuwaharaFilter(inPlace, inPlace, 2);
  EXPECT_NE(Pixels(apart), Pixels(inPlace));
  EXPECT_EQ(apart.Pixel(0, 0), inPlace.Pixel(0, 0));  // the first pixel reads nothing rewritten
}

TEST(SNNFilter, RadiusZeroCopiesAndOutliersAreOutvoted) {
  TBitmap32 src = test::PatternBitmap(5, 4);
  TBitmap32 dst(5, 4);
  SNNFilter(src, dst, 0);
  EXPECT_EQ(Pixels(dst), Pixels(src));
  EXPECT_EQ(src.WrapMode, wmMirror);
  TBitmap32 dot = GreyBitmap(3, 3, {200, 100, 100, 100, 100, 100, 100, 100, 100});
  dst = dot;
  // The corner 200 is paired with the 100 opposite, and the one nearer to the centre's 100 counts.
  // A plain mean would give 1000 / 9 = 111.
  SNNFilter(dot, dst, 1);
  EXPECT_EQ(dst.Pixel(1, 1), Gray32(100));
}

TEST(QuantizeColors, StepsOfTwoToTheExponent) {
  const TBitmap32 src = GreyBitmap(5, 1, {0, 31, 32, 63, 255});
  TBitmap32 dst(src);
  // The step is 2^5 = 32 and values are cut down to a multiple of it: 63 to 32, 255 to 224.
  // Exponent 0 makes the step 1, which changes nothing.
  QuantizeColorsFilter(src, dst, 5);
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(5, 1, {0, 0, 32, 32, 224})));
  QuantizeColorsFilter(src, dst, 0);
  EXPECT_EQ(Pixels(dst), Pixels(src));
  QuantizeColorsFilter(src, dst, std::numeric_limits<float>::infinity());  // no crash
}

TEST(MeanShift, NoIterationsWriteTheOwnColour) {
  const TBitmap32 src = test::PatternBitmap(6, 5);
  TBitmap32 dst(6, 5);
  MeanShiftFilter(src, dst, 8, 75, 0);
  EXPECT_EQ(Pixels(dst), Pixels(src));
}

TEST(MeanShift, FlatRegionConvergesToItsColour) {
  const TBitmap32 src = FlatBitmap(5, 5, Color32(10, 20, 30, 44));
  TBitmap32 dst(5, 5);
  MeanShiftFilter(src, dst, 2, 10, 100);
  EXPECT_EQ(Pixels(dst), Pixels(src));
}

TEST(MeanShiftYIQ, BackConversionIsNotQuiteTheInverse) {
  const TBitmap32 white = FlatBitmap(3, 3, clWhite32), blue = FlatBitmap(3, 3, Color32(0, 0, 255, 99));
  TBitmap32 dst(3, 3);
  // A flat picture gives the smoothing nothing to change, so the lost blue level comes from the
  // conversion there and back.
  MeanShiftYIQFilter(white, dst, 2, 25);
  EXPECT_EQ(Pixels(dst), Pixels(FlatBitmap(3, 3, Color32(255, 255, 254))));
  MeanShiftYIQFilter(blue, dst, 2, 25);
  EXPECT_EQ(Pixels(dst), Pixels(FlatBitmap(3, 3, Color32(0, 0, 254, 99))));
}

TEST(OilPainting2, IntensityZeroIsTheWindowMean) {
  const TBitmap32 src = GreyBitmap(3, 3, kRamp3x3);
  TBitmap32 dst(src);
  // At intensity 0 all pixels share one bin, so the whole window is averaged: 450 / 9 = 50 in the
  // centre, 120 / 4 = 30 in the corner.
  OilPainting2Filter(src, dst, 1, 0);
  EXPECT_EQ(dst.Pixel(1, 1), Gray32(50));
  EXPECT_EQ(dst.Pixel(0, 0), Gray32(30));  // 10, 20, 40, 50 inside
  TBitmap32 r0(src);
  // Radius 0 has to act as radius 1.
  OilPainting2Filter(src, r0, 0, 0);
  EXPECT_EQ(Pixels(r0), Pixels(dst));
  // Every level distinct at full intensity: the lowest bin, one pixel, wins.
  OilPainting2Filter(src, dst, 1, 255);
  EXPECT_EQ(dst.Pixel(1, 1), Gray32(10));
  EXPECT_EQ(IntensityLevels(128)[255], 128);
}

TEST(OilPainting2, OtherSizeLeftAlone) {
  const TBitmap32 src = GreyBitmap(3, 3, kRamp3x3);
  TBitmap32 dst = GreyBitmap(2, 2, {1, 2, 3, 4});
  OilPainting2Filter(src, dst, 2, 10);
  EXPECT_EQ(Pixels(dst), Pixels(GreyBitmap(2, 2, {1, 2, 3, 4})));
}

TEST(SmoothingThreads, SplitDoesNotShow) {
  const TBitmap32 src = test::PatternBitmap(37, 150);
  // The lambdas capture nothing, so they convert to one plain function pointer type and fit in one
  // list.
  for (auto run : std::vector<void (*)(const TBitmap32&, TBitmap32&)>{
           [](const TBitmap32& s, TBitmap32& d) { MedianFilter(s, d); },
           [](const TBitmap32& s, TBitmap32& d) { KuwaharaFilter(s, d, 3); },
           [](const TBitmap32& s, TBitmap32& d) { OilPainting2Filter(s, d, 2, 40); },
           [](const TBitmap32& s, TBitmap32& d) { MeanShiftYIQFilter(s, d, 3, 20); },
           [](const TBitmap32& s, TBitmap32& d) { EdgeFilter(s, d, 1.3f); },
           [](const TBitmap32& s, TBitmap32& d) { DespeckleFilter(s, d); },
           [](const TBitmap32& s, TBitmap32& d) { MaximumFilter(s, d); },
           [](const TBitmap32& s, TBitmap32& d) { ContourFilter(s, d, 4, 0.5f, 1, clRed32); },
           [](const TBitmap32& s, TBitmap32& d) { HalftoneFilter(s, d, test::GreyBitmap(3, 2, {9, 80, 160, 40, 250, 120}), 0.1f, false, true); },
           [](const TBitmap32& s, TBitmap32& d) { EqualizeBrightnessFilter(s, d, 0.4f, 0.8f); },
           [](const TBitmap32& s, TBitmap32& d) { MotionBlurFilter(s, d, 7, 33); }}) {
    TBitmap32 one(src), many(src);
    SetParallelThreads(1);
    run(src, one);
    SetParallelThreads(5);
    run(src, many);
    SetParallelThreads(0);
    EXPECT_EQ(Pixels(one), Pixels(many));
  }
}

}  // namespace
}  // namespace qtx

namespace qtx {
// The vector forms pick the pixels the plain loop picks at every width round
// their vector lengths (the last columns of a row fall to the one-pixel
// tail), on a picture full of near ties.
TEST(MedianFilter, VectorFormsPickThePlainPixelsAtEveryWidth) {
  for (int w = 3; w <= 70; ++w) {
    TBitmap32 src(w, 5);
    uint32_t s = 777u + static_cast<uint32_t>(w);
    for (int i = 0; i < w * 5; ++i) {
      s = s * 1664525u + 1013904223u;
      // The masks leave only small differences in the colour bytes, which makes the near ties,
      // while the 0x80 or 0x8000 splits the pixels into two clearly different groups. As i runs on
      // across rows, the groups form columns at even widths and a checkerboard at odd ones.
      src.Bits()[i] = (s >> 8 & 0xFF000000u) | (s >> 12 & 0x070F03u) | (i % 2 ? 0x80u : 0x8000u);
    }
    // Declared outside the lambda so that the first level's pixels stay as the reference for the
    // later ones.
    std::vector<TColor32> plain;
    test::ForEachVectorLevel([&] {
      TBitmap32 dst;
      dst.Assign(src);
      MedianFilter(src, dst);
      const std::vector<TColor32> got(dst.Bits(), dst.Bits() + w * 5);
      if (plain.empty()) plain = got;  // the plain level runs first
      EXPECT_EQ(got, plain) << "width " << w;
    });
  }
}
}  // namespace qtx
