// Every polling routine stopped mid-run leaves a valid image: the rows before
// the stop hold the finished result, the rest what they held on entry.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "effects/colour_filters.h"
#include "effects/effect_rows.h"
#include "effects/effects_fixtures.h"
#include "effects/smoothing.h"
#include "effects/tone.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {
namespace {

using test::Pixels;
using test::Row;

// A run on (Src, Dst); in-place routines ignore Src and work on Dst.
using TRun = std::function<void(TBitmap32& Src, TBitmap32& Dst)>;

struct TAbortCase {
  std::string name;
  TRun run;
};

const TBitmap32 kPattern = test::PatternBitmap(9, 6);

std::vector<TAbortCase> Cases() {
  return {
      {"Median", [](TBitmap32& s, TBitmap32& d) { MedianFilter(s, d); }},
      {"Kuwahara", [](TBitmap32& s, TBitmap32& d) { KuwaharaFilter(s, d, 2); }},
      {"SNN", [](TBitmap32& s, TBitmap32& d) { SNNFilter(s, d, 2); }},
      {"Quantize", [](TBitmap32& s, TBitmap32& d) { QuantizeColorsFilter(s, d, 5); }},
      {"MeanShift", [](TBitmap32& s, TBitmap32& d) { MeanShiftFilter(s, d, 3, 60, 10); }},
      {"MeanShiftYIQ", [](TBitmap32& s, TBitmap32& d) { MeanShiftYIQFilter(s, d, 2, 30); }},
      {"OilPainting2", [](TBitmap32& s, TBitmap32& d) { OilPainting2Filter(s, d, 2, 50); }},
      {"Noise", [](TBitmap32&, TBitmap32& d) { NoiseFilter(d, 40, Uniform, 0, 10); }},
      {"Gain", [](TBitmap32&, TBitmap32& d) { GainFilter(d, 0.75f, 0.25f); }},
      {"ChannelMix", [](TBitmap32&, TBitmap32& d) { ChannelMixFilter(d, 10, 20, 30, 200, 100, 50); }},
      {"Posterize", [](TBitmap32&, TBitmap32& d) { PosterizeFilter(d, 3); }},
      {"Tone", [](TBitmap32&, TBitmap32& d) { ToneFilter(d, 4); }},
      {"Threshold", [](TBitmap32&, TBitmap32& d) { ThresholdFilter(d, 100, 120, clRed32, clBlue32); }},
      {"Grayed", [](TBitmap32&, TBitmap32& d) { GrayedFilter(d); }},
      {"Solarize", [](TBitmap32&, TBitmap32& d) { SolarizeFilter(d); }},
      {"Stamp", [](TBitmap32&, TBitmap32& d) { StampFilter(d, 0, 0.5f, 0.2f, clRed32, clBlue32); }},
      {"Maximum", [](TBitmap32& s, TBitmap32& d) { MaximumFilter(s, d); }},
      {"Minimum", [](TBitmap32& s, TBitmap32& d) { MinimumFilter(s, d); }},
      {"Despeckle", [](TBitmap32& s, TBitmap32& d) { DespeckleFilter(s, d); }},
      {"Edge", [](TBitmap32& s, TBitmap32& d) { EdgeFilter(s, d, 1.5f); }},
      {"Halftone", [](TBitmap32& s, TBitmap32& d) { HalftoneFilter(s, d, test::GreyBitmap(2, 2, {0, 90, 180, 250}), 0.1f, false, false); }},
      {"Contour", [](TBitmap32& s, TBitmap32& d) { ContourFilter(s, d, 5, 1, 2, clRed32); }},
  };
}

TEST(EffectAbort, RowsBeforeTheStopAreDoneTheRestUntouched) {
  // Rows 0 and 1 pass their poll; the poll of row 2 reports the abort.
  for (const auto& c : Cases()) {
    TBitmap32 src(kPattern), full(kPattern), cut(kPattern);
    FilterSeed() = 5;
    c.run(src, full);
    TAbortAfterProgress abort(3);
    SetProgress(&abort);
    FilterSeed() = 5;
    c.run(src, cut);
    SetProgress(nullptr);
    ASSERT_EQ(cut.Width(), kPattern.Width()) << c.name;
    ASSERT_EQ(cut.Height(), kPattern.Height()) << c.name;
    for (int y = 0; y < 2; ++y) EXPECT_EQ(Row(cut, y), Row(full, y)) << c.name << " row " << y;
    for (int y = 2; y < kPattern.Height(); ++y) EXPECT_EQ(Row(cut, y), Row(kPattern, y)) << c.name << " row " << y;
    EXPECT_NE(Pixels(full), Pixels(kPattern)) << c.name << " changes nothing";
  }
}

// A large window makes a row long: in work that may stop half-way (a
// gallery run) the effect lets the program answer within the row, and a
// stop asked for there ends it at once.
TEST(EffectAbort, ALongRowStopsWithinItselfInWorkThatMayStop) {
  class TStopAfterTheRowsPoll : public TSilentProgress {
   public:
    mutable int Asked = 0;
    bool Aborted() const override { return ++Asked > 1; }
  } stopping;
  const TBitmap32 pattern = test::PatternBitmap(300, 4);
  TBitmap32 src(pattern), dst(pattern);
  SetProgress(&stopping);
  {
    TStoppableWork work;
    EXPECT_THROW(KuwaharaFilter(src, dst, 40), EAbort);
  }
  SetProgress(nullptr);
  EXPECT_EQ(Pixels(dst), Pixels(pattern));
}

// A row walk's first block is a row for each thread: rows of unknown weight
// (a few seconds' worth of a block of them) never come before the first poll
// after the start. Blocks then never cross a multiple of the block size the
// routine gave, and every row comes once, in order.
TEST(EffectAbort, ARowWalksFirstBlockIsARowForEachThread) {
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    SetParallelThreads(threads);
    std::vector<std::pair<int, int>> blocks;
    std::vector<int> serial;
    EXPECT_TRUE(ForEachRowBlockPolled(
        100, 16, [&](int y) { serial.push_back(y); }, [](int, int) {},
        [&](int y0, int y1) { blocks.emplace_back(y0, y1); }));
    SetParallelThreads(0);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front(), std::make_pair(0, int(threads)));
    int next = 0;
    for (const auto& [y0, y1] : blocks) {
      EXPECT_EQ(y0, next);
      EXPECT_GT(y1, y0);
      EXPECT_EQ((y1 - 1) / 16, y0 / 16) << y0 << ".." << y1;
      next = y1;
    }
    EXPECT_EQ(next, 100);
    ASSERT_EQ(serial.size(), 100u);
    for (int y = 0; y < 100; ++y) EXPECT_EQ(serial[size_t(y)], y);
  }
}

TEST(EffectAbort, GlintStopsWithItsMask) {
  TBitmap32 src(kPattern), dst(kPattern);
  TAbortAfterProgress abort(0);
  SetProgress(&abort);
  GlintFilter(src, dst, 0.2f, 3, 1, 1, clWhite32, clRed32, clBlue32, clWhite32);
  SetProgress(nullptr);
  EXPECT_EQ(Pixels(dst), Pixels(kPattern));
}

TEST(EffectDegenerate, EmptyBitmapsAndOddParametersNeverCrash) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& c : Cases()) {
    TBitmap32 e1, e2;
    c.run(e1, e2);
    EXPECT_TRUE(e2.Empty()) << c.name;
  }
  TBitmap32 s(kPattern), d(kPattern);
  StampFilter(d, nan, nan, nan, clRed32, clBlue32);
  StampFilter(d, -5, inf, -inf, clRed32, clBlue32);
  GainFilter(d, 0, 0);
  GainFilter(d, nan, inf);
  NoiseFilter(d, 1 << 30, Gaussian, 0, nan);
  NoiseFilter(d, -(1 << 30), Uniform, 1, 1);
  PosterizeFilter(d, std::numeric_limits<int>::max());
  ToneFilter(d, std::numeric_limits<int>::min());
  EdgeFilter(s, d, inf);
  EdgeFilter(s, d, nan);
  ContourFilter(s, d, inf, nan, nan, clRed32);
  ContourFilter(s, d, 3, inf, 1e30f, clRed32);
  HalftoneFilter(s, d, s, nan, true, false);
  GlintFilter(s, d, nan, -4, nan, nan, 0, 0, 0, 0);
  GlintFilter(s, d, 0, 1 << 30, 2, inf, clWhite32, clWhite32, clWhite32, clWhite32);
  EqualizeBrightnessFilter(s, d, nan, inf);
  LinearAutoLevelFilter(d, nan, -inf);
  LinearAutoLevelFilter(d, 200, 200);
  KuwaharaFilter(s, d, 255);
  SNNFilter(s, d, 30);
  MeanShiftFilter(s, d, nan, inf, 5);
  MeanShiftFilter(s, d, 1e9f, 10, 2);
  MeanShiftYIQFilter(s, d, -3, nan);
  OilPainting2Filter(s, d, 1 << 30, -7);
  QuantizeColorsFilter(s, d, -inf);
  QuantizeColorsFilter(s, d, nan);
  EXPECT_EQ(d.Width(), kPattern.Width());
  EXPECT_EQ(d.Height(), kPattern.Height());
}

}  // namespace
}  // namespace qtx
