#include "effects/stroke_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "effects/effect_services.h"
#include "effects/effects_fixtures.h"
#include "effects/noise.h"
#include "engine/cal.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {
namespace {

using test::FlatBitmap;
using test::GreyBitmap;
using test::Pixels;
using test::Row;

// From FilterSeed 0 the draws RandomInt($7FFFFFFF) run
//   0, 67387906, 1849087502, 435039309, 586093958, ...
// (seed 1 -> 1 x $7FFFFFFF shr 32 = 0; seed 134775814 -> 134775814 / 2 - a
// hair = 67387906; and so on). From FilterSeed 1 they start at 67387906.

// A 5 x 5 ramp of greys 0, 10, 20, ... 240, row after row.
TBitmap32 Ramp5() {
  TBitmap32 b(5, 5);
  for (int i = 0; i < 25; ++i) b.Bits()[i] = Gray32(static_cast<uint8_t>(10 * i));
  return b;
}

TEST(SmearFilter, SquareAroundTheFirstPickedPoint) {
  // Count = Trunc(0.03 x 2 x 25 / 1) = 1. X = 0 mod 5 = 0, Y = 67387906 mod 5 = 1;
  // R = Distance + 1 = 1: columns -1..1 x rows 0..2, inside: x 0..1, y 0..2,
  // all painted with the ramp's grey at (0, 1), 50 (Mix 1).
  const TBitmap32 src = Ramp5();
  TBitmap32 dst(src);
  FilterSeed() = 0;
  SmearFilter(src, dst, 0, 0.03f, 0, SmearSquares, 1.0f, false);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(dst.Pixel(x, y), (x <= 1 && y <= 2) ? Gray32(50) : src.Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(FilterSeed(), 134775814u);  // two draws: seeds 1, then 134775814
  // Any other mix is MixColors(Mix, old, colour) on every channel, alpha too.
  const TBitmap32 pattern = test::PatternBitmap(5, 5);
  for (float mix : {0.3f, 0.77f}) {
    TBitmap32 mixed(pattern);
    FilterSeed() = 0;
    SmearFilter(pattern, mixed, 0, 0.03f, 0, SmearSquares, mix, false);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        const TColor32 want = (x <= 1 && y <= 2) ? MixColors(mix, pattern.Pixel(x, y), pattern.Pixel(0, 1)) : pattern.Pixel(x, y);
        EXPECT_EQ(mixed.Pixel(x, y), want) << mix << " " << x << "," << y;
      }
  }
}

TEST(SmearFilter, DiscKeepsThePixelsWithinTheRadius) {
  // Same point (0, 1), Distance 1: R = 2, Count = Trunc(0.06 x 50 / 2) = 1.
  // Inside the disc x^2 + (y - 1)^2 <= 4: x 0..2 on row 1, x 0..1 on rows 0
  // and 2, x 0 on row 3.
  const TBitmap32 src = Ramp5();
  TBitmap32 dst(src);
  FilterSeed() = 0;
  SmearFilter(src, dst, 0, 0.06f, 1, SmearCircles, 1.0f, false);
  auto inside = [](int x, int y) { return x * x + (y - 1) * (y - 1) <= 4; };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(dst.Pixel(x, y), inside(x, y) ? Gray32(50) : src.Pixel(x, y)) << x << "," << y;
}

TEST(SmearFilter, CrossMixesHalfwayAndItsCentreTwice) {
  // FilterSeed 1: X = 67387906 mod 5 = 1, Y = 1849087502 mod 5 = 2, Length =
  // 435039309 mod 2 = 1; Count = Trunc(0.05 x 50 / 2) = 1. Colour: grey 110
  // at (1, 2). Mix 0.5: Trunc(a + 0.5 (110 - a)): row 2 x 0 (100) -> 105,
  // x 2 (120) -> 115; column 1 y 1 (60) -> 85, y 3 (160) -> 135; the centre
  // (110) twice over itself stays 110.
  const TBitmap32 src = Ramp5();
  TBitmap32 dst(src);
  FilterSeed() = 1;
  SmearFilter(src, dst, 0, 0.05f, 1, SmearCrosses, 0.5f, false);
  TBitmap32 want(src);
  want.SetPixel(0, 2, Gray32(105));
  want.SetPixel(2, 2, Gray32(115));
  want.SetPixel(1, 1, Gray32(85));
  want.SetPixel(1, 3, Gray32(135));
  EXPECT_EQ(Pixels(dst), Pixels(want));
  // On white every mix starts from white: Trunc(255 + 0.5 (110 - 255)) = 182.
  FilterSeed() = 1;
  SmearFilter(src, dst, 0, 0.05f, 1, SmearCrosses, 0.5f, true);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool onCross = (y == 2 && x <= 2) || (x == 1 && y >= 1 && y <= 3);
      EXPECT_EQ(dst.Pixel(x, y), onCross ? Gray32(182) : clWhite32) << x << "," << y;
    }
}

struct TLineCase {
  const char* name;
  float angle;
  std::vector<std::pair<int, int>> pixels;
};

TEST(SmearFilter, LinesRunThroughThePickedPoint) {
  // 13 x 11, FilterSeed 1: X = 67387906 mod 13 = 1, Y = 1849087502 mod 11 =
  // 9, Length = 435039309 mod 10 = 9; Count = Trunc(0.007 x 143) = 1.
  const std::vector<TLineCase> cases = {
      // DX = 9, DY = 0: (-8, 9) .. (10, 9).
      {"horizontal", 0.0f, {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}, {10, 9}}},
      // The single-precision 90° lies a hair above pi / 2: DX = Trunc(9 x
      // -4.4e-8) = 0 and DY = Trunc(9 x (1 - 2e-15)) = 8: (1, 1) .. (1, 17).
      {"vertical",
       static_cast<float>(std::numbers::pi / 2),
       {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}}},
      // DX = DY = Trunc(6.36) = 6: (-5, 3) .. (7, 15), |dy| = |dx| steps in y
      // with D = 12 > 0 at every step: the diagonal x = y - 8.
      {"diagonal", static_cast<float>(std::numbers::pi / 4), {{0, 8}, {1, 9}, {2, 10}}},
  };
  TBitmap32 src(13, 11);
  for (int i = 0; i < 13 * 11; ++i) src.Bits()[i] = Color32(static_cast<uint8_t>(i), 7, 200);
  for (const auto& c : cases) {
    TBitmap32 dst(src), want(src);
    for (auto [x, y] : c.pixels) want.SetPixel(x, y, src.Pixel(1, 9));
    FilterSeed() = 1;
    SmearFilter(src, dst, c.angle, 0.007f, 9, SmearLines, 1.0f, false);
    EXPECT_EQ(Pixels(dst), Pixels(want)) << c.name;
  }
}

// The plain midpoint walk, point by point, for comparison with the
// filter's clipped walk on lines that leave the bitmap.
void ReferenceLine(TBitmap32& b, int x0, int y0, int x1, int y1, TColor32 c) {
  auto plot = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < b.Width() && y < b.Height()) b.SetPixel(x, y, c);
  };
  const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int x = x0, y = y0;
  plot(x, y);
  if (ady < adx) {
    int D = 2 * ady - adx;
    for (int k = 0; k < adx; ++k) {
      if (D <= 0) {
        D += 2 * ady;
      } else {
        y += sy;
        D += 2 * (ady - adx);
      }
      x += sx;
      plot(x, y);
    }
  } else {
    int D = 2 * adx - ady;
    for (int k = 0; k < ady; ++k) {
      if (D <= 0) {
        D += 2 * adx;
      } else {
        x += sx;
        D += 2 * (adx - ady);
      }
      y += sy;
      plot(x, y);
    }
  }
}

TEST(SmearFilter, LongLinesMatchTheMidpointWalk) {
  // Many strokes at many angles, most of them reaching far outside: Mix 1
  // paints each in its picked colour, later strokes over earlier ones.
  const TBitmap32 src = test::PatternBitmap(23, 17);
  for (float angle : {0.1f, 0.5f, 1.0f, 1.4f, 2.0f, 2.7f, 3.3f, 4.0f, 5.5f}) {
    TBitmap32 dst(src), want(src);
    FilterSeed() = 77;
    SmearFilter(src, dst, angle, 0.05f, 60, SmearLines, 1.0f, false);
    TRandomLcg g{77};
    const int count = static_cast<int>(0.05f * 2.0 * 23 * 17 / 2);
    for (int i = 0; i < count; ++i) {
      const int X = static_cast<int>(g.Next(0x7FFFFFFF) % 23), Y = static_cast<int>(g.Next(0x7FFFFFFF) % 17);
      const int L = static_cast<int>(g.Next(0x7FFFFFFF) % 61);
      const int DX = static_cast<int>(std::trunc(L * std::cos(static_cast<double>(angle))));
      const int DY = static_cast<int>(std::trunc(L * std::sin(static_cast<double>(angle))));
      ReferenceLine(want, X - DX, Y - DY, X + DX, Y + DY, src.Pixel(X, Y));
    }
    EXPECT_EQ(Pixels(dst), Pixels(want)) << angle;
  }
}

TEST(SmearFilter, SidesThatAreMultiplesOfEightNeverPickTheirLastColumnOrRow) {
  // Length-0 lines paint just their picked pixel; a density of 4 makes 1024
  // picks over the 15 x 15 pickable area, which hit nearly every pixel of it.
  const TBitmap32 src = FlatBitmap(16, 16, clBlack32);
  TBitmap32 dst(src);
  FilterSeed() = 3;
  SmearFilter(src, dst, 0.3f, 4.0f, 0, SmearLines, 1.0f, true);
  int painted = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (x == 15 || y == 15)
        EXPECT_EQ(dst.Pixel(x, y), clWhite32) << x << "," << y;
      else
        painted += dst.Pixel(x, y) == clBlack32;
    }
  EXPECT_GT(painted, 210);
}

TEST(SmearFilter, DensityAndMixExtremes) {
  const TBitmap32 src = test::PatternBitmap(9, 7);
  for (uint8_t shape : {SmearCrosses, SmearLines, SmearCircles, SmearSquares}) {
    TBitmap32 dst(src);
    SmearFilter(src, dst, 0.5f, 0, 4, shape, 0.5f, false);
    EXPECT_EQ(Pixels(dst), Pixels(src)) << "density 0, shape " << int(shape);
    SmearFilter(src, dst, 0.5f, 0, 4, shape, 0.5f, true);
    EXPECT_EQ(Pixels(dst), Pixels(FlatBitmap(9, 7, clWhite32))) << "density 0 on white, shape " << int(shape);
    dst = src;
    SmearFilter(src, dst, 0.5f, 0.8f, 4, shape, 0, false);
    EXPECT_EQ(Pixels(dst), Pixels(src)) << "mix 0, shape " << int(shape);
    // Mix 1: every pixel is a source colour, alpha included, and some moved.
    dst = src;
    SmearFilter(src, dst, 0.5f, 0.8f, 4, shape, 1, false);
    const auto all = Pixels(src);
    int moved = 0;
    for (int i = 0; i < 63; ++i) {
      EXPECT_NE(std::find(all.begin(), all.end(), dst.Bits()[i]), all.end()) << i;
      moved += dst.Bits()[i] != src.Bits()[i];
    }
    EXPECT_GT(moved, 5) << int(shape);
  }
}

TEST(SmearFilter, AbortStopsBeforeTheShapeWhosePollReportsIt) {
  // 8 x 5 crosses: a poll before shapes 0, 8, 16. Aborting at the second poll
  // leaves exactly the first 8 shapes, as a run with Trunc(0.2 x 2 x 40 / 2) = 8.
  const TBitmap32 src = test::PatternBitmap(8, 5);
  TBitmap32 eight(src), cut(src);
  FilterSeed() = 11;
  SmearFilter(src, eight, 0, 0.2f, 1, SmearCrosses, 0.5f, false);
  TAbortAfterProgress abort(2);
  SetProgress(&abort);
  FilterSeed() = 11;
  SmearFilter(src, cut, 0, 0.5f, 1, SmearCrosses, 0.5f, false);
  SetProgress(nullptr);
  EXPECT_EQ(Pixels(cut), Pixels(eight));
  EXPECT_EQ(abort.Pumps, 2);
  TAbortAfterProgress at0(1);
  SetProgress(&at0);
  SmearFilter(src, cut, 0, 0.5f, 1, SmearCrosses, 0.5f, true);
  SetProgress(nullptr);
  EXPECT_EQ(Pixels(cut), Pixels(FlatBitmap(8, 5, clWhite32)));
}

// ---------------------------------------------------------------- oil

TEST(OilFilter, FullestBinWinsTiesToTheLowerBinAlphaFromTheLastPixel) {
  // Greys 10, 20, 200 in a row, Levels 2 (bins: below 128 -> 0, else 1),
  // Range 1. x 0: {10, 20} -> 15; x 1: bin 0 holds 10, 20 and beats 200 -> 15;
  // x 2: {20} against {200}, a tie -> the lower bin, 20. Alpha: the window's
  // last pixel: x 0 -> pixel 1, x 1 and 2 -> pixel 2.
  TBitmap32 src(3, 1);
  src.SetPixel(0, 0, Color32(10, 10, 10, 50));
  src.SetPixel(1, 0, Color32(20, 20, 20, 60));
  src.SetPixel(2, 0, Color32(200, 200, 200, 70));
  TBitmap32 dst(src);
  OilFilter(src, dst, 1, 2);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(15, 15, 15, 60));
  EXPECT_EQ(dst.Pixel(1, 0), Color32(15, 15, 15, 70));
  EXPECT_EQ(dst.Pixel(2, 0), Color32(20, 20, 20, 70));
}

// The bins hold whole pixels by their intensity (R + G + B) div 3, and the
// winning bin gives all three channels: next to an edge between a red and a
// green area the result is red or green, never a mix of one pixel's red with
// another's green. Here every red pixel differs from the others in green and
// every green one in red, so that a bin per channel would let each channel
// pick its own side.
TEST(OilFilter, OneBinForAllChannelsKeepsTheColoursOfThePicture) {
  TBitmap32 src(20, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 20; ++x)
      src.SetPixel(x, y, x < 10 ? Color32(200, uint8_t(40 + (x + 3 * y) % 9), 50) : Color32(uint8_t(30 + (x + 5 * y) % 11), 140, 60));
  TBitmap32 dst(src);
  OilFilter(src, dst, 3, 256);
  int mixed = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 20; ++x) {
      const TColor32 c = dst.Pixel(x, y);
      const bool red = RedComponent(c) == 200 && GreenComponent(c) < 50 && BlueComponent(c) == 50;
      const bool green = RedComponent(c) < 42 && GreenComponent(c) == 140 && BlueComponent(c) == 60;
      mixed += !red && !green;
    }
  EXPECT_EQ(mixed, 0);
  // Intensities near 98 (red side, bin 3 of 8 levels) and 78 (green side,
  // bin 2): the side with four of the window's seven columns wins.
  OilFilter(src, dst, 3, 8);
  EXPECT_EQ(RedComponent(dst.Pixel(9, 4)), 200);
  EXPECT_EQ(GreenComponent(dst.Pixel(10, 4)), 140);
}

TEST(OilFilter, OneLevelAveragesTheWindow) {
  // 3 x 3 ramp, Range 1: the centre averages all nine, 450 div 9 = 50; the
  // corner (0, 0) the four 10, 20, 40, 50 -> 120 div 4 = 30; (2, 0) the four
  // 20, 30, 50, 60 -> 40. Alpha: the centre's window ends at (2, 2).
  TBitmap32 src = GreyBitmap(3, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90});
  src.SetPixel(2, 2, Gray32(90, 33));
  TBitmap32 dst(src);
  OilFilter(src, dst, 1, 1);
  EXPECT_EQ(dst.Pixel(1, 1), Gray32(50, 33));
  EXPECT_EQ(dst.Pixel(0, 0), Gray32(30));
  EXPECT_EQ(dst.Pixel(2, 0), Gray32(40));
}

TEST(OilFilter, RangeZeroWithAllLevelsKeepsEveryPixel) {
  const TBitmap32 src = test::PatternBitmap(11, 7);
  TBitmap32 dst(src);
  OilFilter(src, dst, 0, 256);
  EXPECT_EQ(Pixels(dst), Pixels(src));
  OilFilter(src, dst, -4, 256);  // a negative range counts as 0
  EXPECT_EQ(Pixels(dst), Pixels(src));
}

// The window's histograms slide along each row; the result must equal the
// window counted afresh at every pixel, on any number of threads.
TEST(OilFilter, SlidingWindowEqualsAFreshCountOnAnyThreads) {
  const TBitmap32 src = test::PatternBitmap(37, 29);
  for (auto [range, levels] : {std::pair{1, 7}, {3, 64}, {5, 256}, {40, 13}}) {
    TBitmap32 want(src);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 37; ++x) {
        int count[256] = {}, total[3][256] = {};
        for (int yy = std::max(0, y - range); yy <= std::min(28, y + range); ++yy)
          for (int xx = std::max(0, x - range); xx <= std::min(36, x + range); ++xx) {
            const TColor32 c = src.Pixel(xx, yy);
            const int v[3] = {RedComponent(c), GreenComponent(c), BlueComponent(c)};
            const int bin = (v[0] + v[1] + v[2]) / 3 * levels / 256;
            ++count[bin];
            for (int ch = 0; ch < 3; ++ch) total[ch][bin] += v[ch];
          }
        int best = 0;
        for (int b = 1; b < levels; ++b)
          if (count[b] > count[best]) best = b;
        int out[3];
        for (int ch = 0; ch < 3; ++ch) out[ch] = total[ch][best] / count[best];
        const uint8_t a = AlphaComponent(src.Pixel(std::min(36, x + range), std::min(28, y + range)));
        want.SetPixel(x, y, Color32(out[0], out[1], out[2], a));
      }
    for (unsigned threads : {1u, 3u}) {
      SetParallelThreads(threads);
      TBitmap32 dst(src);
      OilFilter(src, dst, range, levels);
      EXPECT_EQ(Pixels(dst), Pixels(want)) << range << " " << levels << " on " << threads;
    }
    SetParallelThreads(0);
  }
}

TEST(OilFilter, AbortLeavesTheRowsBelowAsTheyWere) {
  const TBitmap32 src = test::PatternBitmap(9, 6);
  TBitmap32 full(src), cut(src);
  OilFilter(src, full, 2, 50);
  TAbortAfterProgress abort(3);
  SetProgress(&abort);
  OilFilter(src, cut, 2, 50);
  SetProgress(nullptr);
  for (int y = 0; y < 2; ++y) EXPECT_EQ(Row(cut, y), Row(full, y)) << y;
  for (int y = 2; y < 6; ++y) EXPECT_EQ(Row(cut, y), Row(src, y)) << y;
}

// ---------------------------------------------------------------- watercolour

struct TLightFoldCase {
  int L, M1;
  float lightness;
  int want;
};

TEST(WatercolorCombine, LightFoldWorkedOut) {
  const std::vector<TLightFoldCase> cases = {
      // K = 1; D = Round((64 - 50) x 0.5 x 2 + 64) = 78; F = Round(100 / 1.5 + 78) = Round(144.67) = 145.
      {100, 100, 0.5f, 145},
      // D = Round(64 + 64) = 128; F = Round(133.33 + 128) = 261 -> 510 - 261 = 249.
      {200, 0, 0.5f, 249},
      // K = 16 / 32 + 0.1 = 0.6; D = Round(-63.5 x 2 + 64) = -63; F = Round(8 - 63 x 2 x 0.6) = Round(-67.6) = -68 -> 68.
      {16, 255, 1.0f, 68},
      // D = Round(64 x 4 + 64) = 320; F = Round(85 + 320 x 4) = 1365 -> 510 - 1365 = -855, low byte 169.
      {255, 0, 2.0f, 169},
      // Lightness 0: D = 64 and F = L, whatever M1.
      {0, 200, 0.0f, 0},
      {77, 3, 0.0f, 77},
      {255, 99, 0.0f, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(LightFold(c.L, c.M1, c.lightness), c.want) << c.L << " " << c.M1;
}

TEST(WatercolorCombine, AlphaFoldWorkedOut) {
  EXPECT_EQ(AlphaFold(200, 255, 1.0f, 255), 55);    // E = 455 -> 510 - 455
  EXPECT_EQ(AlphaFold(100, 128, 0.5f, 100), 125);   // E = Round(100 + 64 x 100 / 255) = Round(125.1)
  EXPECT_EQ(AlphaFold(0, 255, 1.0f, 255), 0);       // transparent stays transparent
  EXPECT_EQ(AlphaFold(30, 255, -1.0f, 255), 225);   // E = -225 -> 225
}

TEST(WatercolorCombine, PixelThroughBothMaps) {
  // Grey 100, alpha 200: H = S = 0, L = 100. Map grey 100 and Lightness 0.5
  // give L2 = 145 (above); the working image's grey 255 and Opacity 1 give
  // E = Round(200 + 255 x 145 / 255) = 345 -> 165. A transparent pixel keeps alpha 0.
  TCal cal;
  cal.bmap = FlatBitmap(2, 1, Gray32(255));
  SetEffectEngine(&cal);
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, Gray32(100, 200));
  b.SetPixel(1, 0, Gray32(100, 0));
  WatercolorCombine(b, FlatBitmap(2, 1, Gray32(100)), 0.5f, 1.0f);
  SetEffectEngine(nullptr);
  EXPECT_EQ(b.Pixel(0, 0), Gray32(145, 165));
  EXPECT_EQ(b.Pixel(1, 0), Gray32(145, 0));
}

TEST(WatercolorCombine, LightnessZeroKeepsLightnessUpToTheHslRoundTrip) {
  const TBitmap32 src = test::PatternBitmap(13, 9);
  TBitmap32 b(src);
  TCal cal;
  cal.bmap = FlatBitmap(13, 9, clBlack32);
  SetEffectEngine(&cal);
  WatercolorCombine(b, FlatBitmap(13, 9, clWhite32), 0.0f, 1.0f);
  SetEffectEngine(nullptr);
  for (int i = 0; i < 13 * 9; ++i) {
    int h, s, l;
    RGBToHSLInt(src.Bits()[i], h, s, l);
    const TColor32 round = HSLToRGBInt(h, s, l);
    EXPECT_EQ(b.Bits()[i] & 0xFFFFFFu, round & 0xFFFFFFu) << i;
    EXPECT_EQ(AlphaComponent(b.Bits()[i]), AlphaComponent(src.Bits()[i])) << i;  // M2 = 0
  }
}

// Random colours and alphas (a share of them 0) from a fixed seed.
TBitmap32 RandomBitmap(int w, int h, uint32_t seed) {
  TBitmap32 b(w, h);
  TRandomLcg g{seed};
  for (int i = 0; i < w * h; ++i) {
    TColor32 c = g.Step();
    if (i % 7 == 0) c &= 0x00FFFFFFu;
    if (i % 11 == 0) c = (c & 0xFF000000u) | (Gray32(static_cast<uint8_t>(c)) & 0xFFFFFFu);  // a grey: S = 0
    b.Bits()[i] = c;
  }
  return b;
}

// The watercolour step pixel by pixel, straight from its definition.
void ReferenceWatercolor(TBitmap32& b, const TBitmap32* map, const TBitmap32* work, float lightness, float opacity) {
  auto grey = [](const TBitmap32* m, int i) {
    if (!m) return 0;
    const TColor32 c = m->Bits()[i];
    return static_cast<int>(Round((RedComponent(c) + GreenComponent(c) + BlueComponent(c)) / 3.0));
  };
  for (int i = 0; i < b.Width() * b.Height(); ++i) {
    const TColor32 c = b.Bits()[i];
    int h, s, l;
    RGBToHSLInt(c, h, s, l);
    const int l2 = LightFold(l, grey(map, i), lightness);
    const TColor32 colour = HSLToRGBInt(h, s, l2);
    b.Bits()[i] = (colour & 0xFFFFFFu) | TColor32(AlphaFold(AlphaComponent(c), grey(work, i), opacity, l2)) << 24;
  }
}

TEST(WatercolorCombine, EqualsThePixelByPixelDefinitionOnAnyThreads) {
  const int w = 67, h = 45;
  const TBitmap32 src = RandomBitmap(w, h, 1), map = RandomBitmap(w, h, 2), work = RandomBitmap(w, h, 3);
  const TBitmap32 otherSize = RandomBitmap(w, h + 1, 4);
  const std::vector<std::pair<float, float>> settings = {{0.7f, 0.65f}, {0, 1},     {1, 0},      {0.33f, 1},
                                                         {2.5f, 3},     {-0.3f, -1}, {0.05f, 0.5f}};
  TCal cal;
  for (bool engine : {true, false}) {
    cal.bmap = engine ? work : otherSize;  // a working image of another size reads as black
    SetEffectEngine(&cal);
    for (const TBitmap32* m : {&map, &otherSize})
      for (const auto& [lightness, opacity] : settings) {
        TBitmap32 want(src);
        ReferenceWatercolor(want, m == &map ? m : nullptr, engine ? &work : nullptr, lightness, opacity);
        for (unsigned threads : {1u, 3u}) {
          SetParallelThreads(threads);
          TBitmap32 got(src);
          WatercolorCombine(got, *m, lightness, opacity);
          EXPECT_EQ(Pixels(got), Pixels(want)) << engine << " " << lightness << " " << opacity << " on " << threads;
        }
        SetParallelThreads(0);
      }
  }
  SetEffectEngine(nullptr);
}

TEST(WatercolorCombine, AbortLeavesTheRowsBelowAsTheyWere) {
  const TBitmap32 src = test::PatternBitmap(9, 6);
  TBitmap32 full(src), cut(src);
  const TBitmap32 map = test::PatternBitmap(9, 6);
  WatercolorCombine(full, map, 0.7f, 0.4f);
  TAbortAfterProgress abort(3);
  SetProgress(&abort);
  WatercolorCombine(cut, map, 0.7f, 0.4f);
  SetProgress(nullptr);
  for (int y = 0; y < 2; ++y) EXPECT_EQ(Row(cut, y), Row(full, y)) << y;
  for (int y = 2; y < 6; ++y) EXPECT_EQ(Row(cut, y), Row(src, y)) << y;
}

// ---------------------------------------------------------------- degenerate arguments

TEST(StrokeFilters, DegenerateArgumentsNeverCrashOrHang) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  TBitmap32 e1, e2;
  SmearFilter(e1, e2, 0, 1, 3, SmearLines, 1, false);
  OilFilter(e1, e2, 3, 100);
  WatercolorCombine(e2, e1, 1, 1);
  EXPECT_TRUE(e2.Empty());

  const TBitmap32 one = FlatBitmap(1, 1, Color32(9, 8, 7, 6));
  const TBitmap32 src = test::PatternBitmap(7, 5);
  for (const TBitmap32* s : {&one, &src}) {
    TBitmap32 d(*s);
    for (uint8_t shape : {uint8_t(SmearCrosses), uint8_t(SmearLines), uint8_t(SmearCircles), uint8_t(SmearSquares), uint8_t(9)}) {
      SmearFilter(*s, d, nan, 1, std::numeric_limits<int>::max(), shape, 0.5f, false);
      SmearFilter(*s, d, inf, nan, 5, shape, nan, true);
      SmearFilter(*s, d, 1, -inf, -7, shape, 2, false);
      SmearFilter(*s, d, 1e30f, 0.5f, 1 << 30, shape, 1, false);
    }
    SmearFilter(d, d, 0.4f, 1, 3, SmearCircles, 1, false);  // one bitmap as both
    OilFilter(*s, d, std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
    OilFilter(*s, d, std::numeric_limits<int>::min(), 100000);
    OilFilter(d, d, 2, 20);
    WatercolorCombine(d, one, nan, inf);
    WatercolorCombine(d, src, -1, -inf);  // Lightness -1 divides by zero
    WatercolorCombine(d, src, 1e30f, 1e30f);
    EXPECT_EQ(d.Width(), s->Width());
    EXPECT_EQ(d.Height(), s->Height());
  }
  // Sizes that differ leave Dst alone.
  TBitmap32 other = FlatBitmap(3, 3, clRed32);
  SmearFilter(src, other, 0, 1, 3, SmearLines, 1, true);
  OilFilter(src, other, 2, 30);
  EXPECT_EQ(Pixels(other), Pixels(FlatBitmap(3, 3, clRed32)));
}

}  // namespace
}  // namespace qtx
