/*
 * Checks the noise and marble generators by rebuilding what they should produce and comparing cell
 * by cell or pixel by pixel. The plasma tests call MakePlasma directly; those on EngineTest put a
 * picture in Cal.bmap, run one operation and read the result back from it. Random operations draw
 * from the global MainSeed(), so a test sets it just before the call and replays the same seed on
 * a private TRandomLcg. The seed left afterwards is part of the contract too: it shows how many
 * numbers were drawn. Where an operation keeps step, cursor or repaint counts, those are compared
 * as well.
 */
#include "engine/generators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <new>

#include "engine/bitmap_helpers.h"
#include "engine/cal.h"
#include "engine_test_util.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"

namespace qtx::test {
namespace {

// The seed after n steps of the generator.
uint32_t Stepped(uint32_t seed, int64_t n) {
  // Works on a private generator, so MainSeed() stays as the tested call left it and can be
  // compared with the result.
  TRandomLcg g{seed};
  for (int64_t i = 0; i < n; ++i) g.Step();
  return g.Seed;
}

// The four plasma seeds Random(255) a seed gives, in drawing order.
std::array<int32_t, 4> Corners(uint32_t seed) {
  TRandomLcg g{seed};
  std::array<int32_t, 4> c{};
  // Drawing order is also placing order: in a 3 x 3 map the four values go to the corner, the top
  // middle, the left middle and the centre.
  for (auto& v : c) v = static_cast<int32_t>(g.Next(255));
  return c;
}

// The first seed from `start` on whose four plasma seeds are all set (not 0).
uint32_t SeedWithSetCorners(uint32_t start) {
  // A plasma cell of 0 reads as not yet computed, so a seed that draws a 0 would have that cell
  // recomputed and break the simple formulas the tests use.
  for (uint32_t s = start;; ++s) {
    const auto c = Corners(s);
    if (c[0] && c[1] && c[2] && c[3]) return s;
  }
}

// Each pixel carries its own position: red = x, green = y, opaque.
TBitmap32 Positions(int w, int h) {
  TBitmap32 b(w, h);
  // The casts keep positions distinct only up to 256 pixels a side; beyond that two pixels could
  // share a colour and hide a wrong source.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0));
  return b;
}

// Runs MakePlasma from a given seed with the stride equal to the width, so cell (x, y) is map[y *
// w + x]. MainSeed() is left where the drawing ended, and callers rely on that to count draws.
std::vector<int32_t> Plasma(uint32_t seed, int32_t smoothness, int w, int h) {
  MainSeed() = seed;
  TPlasmaState st;
  st.PlasmaStride = w;
  std::vector<int32_t> map(static_cast<size_t>(w) * h);
  MakePlasma(map, smoothness, w, h, st);
  return map;
}

// ---------------------------------------------------------------- numeric helpers

TEST(GeneratorHelpers, ClampByte) {
  // The 64-bit ends catch narrowing before the comparison: cut to 32 bits, INT64_MAX would become
  // -1 and come out as 0 instead of 255.
  const std::pair<int64_t, int32_t> cases[] = {{INT64_MIN, 0}, {-1, 0}, {0, 0},   {1, 1},
                                               {254, 254},     {255, 255}, {256, 255}, {INT64_MAX, 255}};
  for (auto [in, out] : cases) EXPECT_EQ(ClampByte(in), out) << in;
}

TEST(GeneratorHelpers, ClampFloat255) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, double> cases[] = {{-1, 0}, {0.25, 0.25}, {254.5, 254.5}, {255.5, 255}, {inf, 255}, {-inf, 0}};
  for (auto [in, out] : cases) EXPECT_EQ(ClampFloat255(in), out) << in;
  // NaN compares false with both limits, so a plain pair of comparisons would let it through; 0 is
  // the agreed result.
  EXPECT_EQ(ClampFloat255(std::nan("")), 0);
}

TEST(GeneratorHelpers, RotateLeft24) {
  // Bit 23 is added at bit 0 but also moves on to bit 24, so the result is not held to 24 bits.
  // The parameter and result are signed; the table is unsigned to keep the bit patterns readable.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0x00000001u, 0x00000002u},
      {0x00400000u, 0x00800000u},
      {0x00800000u, 0x01000001u},  // bit 23 re-enters at bit 0
      {0x80000000u, 0x00000001u},  // plain rotation of bit 31
      {0x40000000u, 0x80000000u},
      {0xFFFFFFFFu, 0x00000000u},  // the added 1 carries through every bit
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(static_cast<uint32_t>(RotateLeft24(static_cast<int32_t>(in))), out) << std::hex << in;
}

// ---------------------------------------------------------------- plasma

TEST(MakePlasma, ThreeByThreeIsTheFourSeedsMirrored) {
  for (uint32_t seed : {1u, 99u, 123456789u}) {
    const auto [a, b, c, d] = Corners(seed);
    const std::vector<int32_t> map = Plasma(seed, 100, 3, 3);
    // The first value fills the corners, the second the top and bottom middles, the third the left
    // and right middles, the fourth the centre. Smoothness has no effect here since no midpoint is
    // computed.
    EXPECT_EQ(map, (std::vector<int32_t>{a, b, a, c, d, c, a, b, a})) << seed;
    EXPECT_EQ(MainSeed(), Stepped(seed, 4));  // no rectangle is large enough to divide
  }
}

// With smoothness 1 the displacement draw can only be 0, which leaves pure averages. Halves round
// up: ends 10 and 13 give (10 + 13 + 1) >> 1 = 12. The centre averages the four midpoints already
// rounded, not the seeds.
TEST(MakePlasma, SmoothnessOneInterpolatesTheSeeds) {
  const uint32_t seed = SeedWithSetCorners(2024);
  const auto [a, b, c, d] = Corners(seed);
  const std::vector<int32_t> map = Plasma(seed, 1, 5, 5);
  const int32_t T = (a + b + 1) >> 1, R = (b + d + 1) >> 1, B = (c + d + 1) >> 1, L = (a + c + 1) >> 1;
  const int32_t C = (T + R + B + L + 2) >> 2;
  EXPECT_EQ(map, (std::vector<int32_t>{a, T, b, T, a,  //
                                       L, C, R, C, L,  //
                                       c, B, d, B, c,  //
                                       L, C, R, C, L,  //
                                       a, T, b, T, a}));
  // 4 seeds, then two draws for each of the 8 edge midpoints computed.
  EXPECT_EQ(MainSeed(), Stepped(seed, 20));
}

TEST(MakePlasma, DisplacementIsShiftedByTheLevelAndSigned) {
  const uint32_t seed = SeedWithSetCorners(77);
  const auto [a, b, c, d] = Corners(seed);
  // Skips the four draws spent on the seeds, so the next number is the one used for the first
  // midpoint.
  TRandomLcg g{Stepped(seed, 4)};
  // Level 1: top midpoint (1, 0), then the right one (2, 1).
  auto adjust = [&](int32_t e1, int32_t e2) {
    // The first draw gives the size, halved once for level 1 (0 to 31), and the second the sign. A
    // draw of 41 with a sign draw of 0 gives -20; between ends 10 and 13 that is 12 - 20 = -8,
    // held to 1 because 0 would mean an unset cell.
    int32_t disp = static_cast<int32_t>(g.Next(64) >> 1);
    if (g.Next(2) == 0) disp = -disp;
    return std::clamp(disp + ((e1 + e2 + 1) >> 1), 1, 255);
  };
  // Top has to be evaluated before right, since each call takes the next two numbers; declarators
  // in one declaration are evaluated from left to right.
  const int32_t top = adjust(a, b), right = adjust(b, d);
  const std::vector<int32_t> map = Plasma(seed, 64, 5, 5);
  EXPECT_EQ(map[1], top);
  EXPECT_EQ(map[2 + 5], right);
  EXPECT_EQ(MainSeed(), Stepped(seed, 20));
  (void)c;
}

TEST(MakePlasma, TilesWhenTheSeedsAreSet) {
  // Odd, even, wide, tall and minimal sizes, because halving a rectangle splits odd and even
  // lengths differently.
  const std::pair<int, int> sizes[] = {{64, 48}, {33, 17}, {100, 7}, {7, 100}, {2, 2}, {256, 256}};
  for (auto [w, h] : sizes)
    for (uint32_t start : {5u, 5000u, 0xDEADBEEFu}) {
      const uint32_t seed = SeedWithSetCorners(start);
      const std::vector<int32_t> map = Plasma(seed, 200, w, h);
      // Equal first and last columns, and below equal first and last rows, are what lets copies of
      // the map join without a visible edge.
      for (int y = 0; y < h; ++y) ASSERT_EQ(map[y * w], map[y * w + w - 1]) << w << "x" << h << " row " << y;
      for (int x = 0; x < w; ++x) ASSERT_EQ(map[x], map[(h - 1) * w + x]) << w << "x" << h << " column " << x;
      for (int32_t v : map) {
        // A 0 here would be a cell that was never filled in, as computed cells are held to at
        // least 1.
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 255);
      }
    }
}

TEST(MakePlasma, SameSeedSameMapOtherSeedOtherMap) {
  EXPECT_EQ(Plasma(31, 150, 40, 30), Plasma(31, 150, 40, 30));
  EXPECT_NE(Plasma(31, 150, 40, 30), Plasma(32, 150, 40, 30));
}

TEST(MakePlasma, ASeedOfZeroCountsAsUnset) {
  // A seed whose first plasma seed, cell (0, 0), is drawn as 0.
  uint32_t seed = 1;
  while (Corners(seed)[0] != 0) ++seed;
  const int32_t b = Corners(seed)[1];
  // 3 x 5: the first rectangle (0, 0)-(1, 2) is one cell wide, so its top
  // midpoint is (0, 0) itself, recomputed from (0, 0) and (1, 0).
  const std::vector<int32_t> map = Plasma(seed, 1, 3, 5);
  // The recomputed cell is held to 1 like other midpoints: b = 9 gives 5, while b = 0 gives 0 and
  // then 1.
  EXPECT_EQ(map[0], std::max((0 + b + 1) >> 1, 1));
}

TEST(MakePlasma, NegativeSizesCountByTheirSizeAndTheStateIsKept) {
  const uint32_t seed = SeedWithSetCorners(9);
  const std::vector<int32_t> positive = Plasma(seed, 30, 9, 6);
  MainSeed() = seed;
  TPlasmaState st;
  st.PlasmaStride = 9;
  std::vector<int32_t> map;  // grows to fit
  MakePlasma(map, 30, -9, -6, st);
  EXPECT_EQ(map, positive);
  // The state passed in keeps the smoothness of the last call, and the level is back at 0 once the
  // subdivision has unwound.
  EXPECT_EQ(st.PlasmaRange, 30);
  EXPECT_EQ(st.PlasmaLevel, 0);
}

TEST(MakePlasma, DegenerateSizesEnd) {
  for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {1, 9}, {9, 1}, {0, 5}, {2, 1}}) {
    MainSeed() = 3;
    TPlasmaState st;
    st.PlasmaStride = w;
    std::vector<int32_t> map;
    MakePlasma(map, INT_MAX, w, h, st);
    // The map starts empty, so its size shows that MakePlasma made room for the cells itself. The
    // cast makes the product unsigned 64-bit on common desktop targets.
    EXPECT_EQ(map.size(), size_t(w) * h);
    // Only the upper limit is checked: in maps this small a seed drawn as 0 can remain.
    for (int32_t v : map) EXPECT_LE(v, 255);
  }
  // A 1 x 1 map: all four seeds land on the one cell; the last one stays.
  EXPECT_EQ(Plasma(8, 1, 1, 1), std::vector<int32_t>{Corners(8)[3]});
  // A stride that does not match the width stays inside the array.
  MainSeed() = 3;
  TPlasmaState st;
  // Taken literally, these strides would address cells before or far beyond the 256 in the map.
  // Nothing is compared; the call just has to return without touching memory outside the array.
  for (int32_t stride : {-7, 0, 1000}) {
    st.PlasmaStride = stride;
    std::vector<int32_t> map(16 * 16);
    MakePlasma(map, 50, 16, 16, st);
  }
  // Sizes no map can hold are the out-of-memory error, not an endless run.
  st.PlasmaStride = 1;
  std::vector<int32_t> none;
  // The magnitude of INT_MIN, 2^31, does not fit in an int, and the two sides ask for 2^62 cells.
  // The expected type is std::bad_alloc, not the std::length_error a vector's own resize may
  // raise.
  EXPECT_THROW(MakePlasma(none, 1, INT_MIN, INT_MIN, st), std::bad_alloc);
}

// ---------------------------------------------------------------- grey and coloured plasma

TEST_F(EngineTest, DoPlasmaPaintsTheCellsInGreyKeepingAlpha) {
  const uint32_t seed = 4242;
  const auto [a, b, c, d] = Corners(seed);
  Cal.bmap = Flat(3, 3, Color32(9, 200, 30, 77));
  MainSeed() = seed;
  Cal.DoPlasma(0);  // 0 counts as 1
  const int32_t expected[] = {a, b, a, c, d, c, a, b, a};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Cal.bmap.Bits()[i], Gray32(static_cast<uint8_t>(expected[i]), 77)) << i;
  EXPECT_EQ(MainSeed(), Stepped(seed, 4));
  EXPECT_EQ(Steps.Steps, 1);
  EXPECT_EQ(Host.BusyOn, 1);
  // The finished picture must also be in Prima, not just in bmap.
  EXPECT_TRUE(SamePixels(Cal.Prima, Cal.bmap));
}

TEST_F(EngineTest, DoPlasmaIsTheSeedsPlasma) {
  const uint32_t seed = SeedWithSetCorners(600);
  const std::vector<int32_t> map = Plasma(seed, 90, 5, 5);
  Cal.bmap = Flat(5, 5, clBlack32);
  MainSeed() = seed;
  Cal.DoPlasma(90);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(Cal.bmap.Bits()[i], Gray32(static_cast<uint8_t>(map[i]))) << i;
  EXPECT_EQ(MainSeed(), Stepped(seed, 20));
  // Another seed, another picture.
  const TBitmap32 first = Cal.bmap;
  MainSeed() = seed + 1;
  Cal.DoPlasma(90);
  EXPECT_FALSE(SamePixels(first, Cal.bmap));
}

// Registers a parameters form for the length of each test, since the coloured plasma takes its
// presets and working gradient from it. The pointer is cleared in TearDown, before Params is
// destroyed, so the engine is not left with a dangling form.
class PlasmaColorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetParametersForm(&Params);
  }
  void TearDown() override {
    SetParametersForm(nullptr);
    EngineTest::TearDown();
  }
  // The strip the operation reads: the working gradient at 256 x 5.
  TBitmap32 Strip() const {
    TBitmap32 s(256, 5);
    Params.GradientEditor.DrawToBitmap(s, false);
    return s;
  }
  TParametersFormState Params;
};

TEST_F(PlasmaColorTest, EachCellPicksItsStripColumn) {
  // The wanted preset is second in the list and is later asked for as "duo", so the lookup has to
  // go past the first line and ignore case.
  Params.GradientPresetList.Lines = {"G0=", "Duo=" + EncodeGradient({clRed32, clBlue32}, {0.0f, 1.0f})};
  const uint32_t seed = 17;
  Cal.bmap = Flat(32, 32, clBlack32);
  MainSeed() = seed;
  Cal.DoPlasma(5000);  // a rough plasma reaches both ends, 1 and 255
  const TBitmap32 grey = Cal.bmap;
  const uint32_t afterGrey = MainSeed();
  MainSeed() = seed;
  Cal.DoPlasmaColor(5000, "duo");
  EXPECT_EQ(MainSeed(), afterGrey);  // the same plasma, no other draws
  const TBitmap32 strip = Strip();
  // Guards the test itself: if both ends of the strip had one colour, a wrong column would go
  // unnoticed.
  ASSERT_NE(strip.Pixel(2, 2), strip.Pixel(254, 2));
  bool low = false, high = false;
  for (int i = 0; i < 32 * 32; ++i) {
    // In the grey picture the channels are equal, so blue alone gives back the plasma value of the
    // cell.
    const int v = BlueComponent(grey.Bits()[i]);
    low |= v < 2;
    high |= v > 254;
    // Columns are held to 2 to 254, so a cell of 1 reads column 2 and a cell of 255 reads column
    // 254; row 2 is the middle of the five.
    EXPECT_EQ(Cal.bmap.Bits()[i], strip.Pixel(std::clamp(v, 2, 254), 2)) << i;
  }
  // Without cells at both extremes the limits on the column would not have been exercised.
  EXPECT_TRUE(low && high);
  EXPECT_EQ(Steps.Steps, 2);
}

TEST_F(PlasmaColorTest, AMissingNameKeepsTheWorkingGradient) {
  Params.GradientEditor.SetGradient({Color32(0, 255, 0), clWhite32}, {0.0f, 1.0f});
  const TBitmap32 strip = Strip();
  // Starts fully transparent, while the expected pixels are the strip's whole colours: unlike the
  // grey plasma, this operation does not keep the picture's alpha.
  Cal.bmap = Flat(3, 3, 0);
  const uint32_t seed = 5;
  const auto [a, b, c, d] = Corners(seed);
  MainSeed() = seed;
  Cal.DoPlasmaColor(1, "NoSuchPreset");
  const int32_t cells[] = {a, b, a, c, d, c, a, b, a};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Cal.bmap.Bits()[i], strip.Pixel(std::clamp(cells[i], 2, 254), 2)) << i;
  EXPECT_EQ(MainSeed(), Stepped(seed, 4));
}

// ---------------------------------------------------------------- marble

// Marble's tables with a huge Turb: sin(i / Turb) ~ 0, cos ~ 1, so columns
// come from 0 and rows from |Round((y - H div 2 - 1) * Scale)| - 1, held to
// the image, whatever the plasma holds.
TEST_F(EngineTest, MarbleRowsFollowTheCosineTable) {
  // Worked rows for height 8: at scale 2, y = 0 gives |(0 - 5) * 2| - 1 = 9, held to 7, and y = 5
  // gives -1, held to 0. The absolute value makes scale -1 equal to scale 1.
  struct Case {
    float Scale;
    int Rows[8];
  } cases[] = {
      {1.0f, {4, 3, 2, 1, 0, 0, 0, 1}},
      {-1.0f, {4, 3, 2, 1, 0, 0, 0, 1}},
      {2.0f, {7, 7, 5, 3, 1, 0, 1, 3}},
  };
  const TBitmap32 src = Positions(6, 8);
  for (const Case& k : cases) {
    Cal.bmap = src;
    MainSeed() = 11;
    Cal.Marble(40, k.Scale, INT_MAX);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(Cal.bmap.Pixel(x, y), src.Pixel(0, k.Rows[y])) << k.Scale << " " << x << "," << y;
  }
  EXPECT_EQ(Steps.Steps, 3);
  // Two plasmas of 6 x 8 drawn, the maps freed.
  EXPECT_TRUE(Cal.xval.empty() && Cal.yval.empty());
  // Entry 0 is cos(0) times the scale, so it still shows the 2.0 of the last case.
  EXPECT_FLOAT_EQ(Cal.MarbleCos[0], 2.0f);
}

TEST_F(EngineTest, MarbleWithScaleZeroTakesTheTopLeftPixel) {
  const TBitmap32 src = Noise(40, 30, 8);
  Cal.bmap = src;
  MainSeed() = 1;
  // Scale 0 empties both tables, leaving source column 0 and row |0| - 1, held to 0. Turb is 0 as
  // well, so it must not be used as a divisor unchecked.
  Cal.Marble(0, 0.0f, 0);
  for (int i = 0; i < 40 * 30; ++i) ASSERT_EQ(Cal.bmap.Bits()[i], src.Pixel(0, 0)) << i;
}

TEST_F(EngineTest, MarbleDrawsTwoPlasmasAndRepeatsWithTheSeed) {
  const uint32_t seed = SeedWithSetCorners(300);
  // A 5 x 5 plasma draws 20 numbers: 4 seeds and 8 midpoints of 2 draws.
  const TBitmap32 src = Noise(5, 5, 2);
  Cal.bmap = src;
  MainSeed() = seed;
  Cal.Marble(100, 3.0f, 2);
  // Two plasmas of 20 draws each, one for each direction.
  EXPECT_EQ(MainSeed(), Stepped(seed, 40));

  const TBitmap32 big = Noise(64, 64, 3);
  TBitmap32 results[3];
  for (int i = 0; i < 3; ++i) {
    Cal.bmap = big;
    // Runs 0 and 1 share a seed and must agree; run 2 starts one higher and must differ.
    MainSeed() = i < 2 ? 1000u : 1001u;
    Cal.Marble(120, 1.5f, 3);
    results[i] = Cal.bmap;
  }
  EXPECT_TRUE(SamePixels(results[0], results[1]));
  EXPECT_FALSE(SamePixels(results[0], results[2]));
}

// MarblePlus moves each pixel's source right (down) by v * W / 4000 (v the
// plasma cell), wrapping. With W = H = 64 that is never a half.
TEST_F(EngineTest, MarblePlusShiftsByThePlasma) {
  const uint32_t seed = 31337;
  MainSeed() = seed;
  TPlasmaState st;
  st.PlasmaStride = 64;
  std::vector<int32_t> xs(64 * 64), ys(64 * 64);
  // The horizontal map is drawn first and the vertical one continues from the seed it leaves;
  // swapping the two calls would swap the shifts.
  MakePlasma(xs, 200, 64, 64, st);
  MakePlasma(ys, 200, 64, 64, st);
  const uint32_t after = MainSeed();

  const TBitmap32 src = Positions(64, 64);
  Cal.bmap = src;
  MainSeed() = seed;
  Cal.MarblePlus(200, 0.0f, 0);
  EXPECT_EQ(MainSeed(), after);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int i = x + 64 * y;
      // A cell of 200 shifts by 3.2, so x = 62 reads 65.2, rounded to 65 and wrapped to column 1.
      // The shift equals 2v / 125, whose odd divisor rules out halves, so lround agrees with any
      // round-to-nearest rule.
      const int sx = static_cast<int>(std::lround(x + xs[i] * 64 / 4000.0)) % 64;
      const int sy = static_cast<int>(std::lround(y + ys[i] * 64 / 4000.0)) % 64;
      ASSERT_EQ(Cal.bmap.Pixel(x, y), src.Pixel(sx, sy)) << x << "," << y;
    }
  EXPECT_EQ(Steps.Steps, 1);
  EXPECT_TRUE(Cal.xval.empty());
}

TEST_F(EngineTest, MarblePlusWithGritZeroDoesNothingAtAll) {
  const TBitmap32 src = Noise(16, 16);
  Cal.bmap = src;
  MainSeed() = 5;
  // Repaints are compared with the count so far, so earlier ones do not matter.
  const int repaints = Host.Repaints;
  Cal.MarblePlus(0, 3.0f, 4);
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  // The early exit comes before anything is drawn, so a later random operation gives the same
  // picture as if this call had not happened.
  EXPECT_EQ(MainSeed(), 5u);
  EXPECT_EQ(Steps.Steps, 0);
  EXPECT_EQ(Host.BusyOn, 0);
  EXPECT_EQ(Host.Repaints, repaints);
}

// FilterMarble shifts by the brightness of the map: v = grey * Grit / 100
// held to 255, shift Round(v * W / 4000). Left half of the map black (no
// shift), right half grey g.
TEST_F(EngineTest, FilterMarbleShiftsByTheMapsBrightness) {
  struct Case {
    int Grey, Grit;
    bool Wrap;
    int Shift;
  } cases[] = {
      {100, 100, true, 2},   // 100 * 64 / 4000 = 1.6
      {200, 100, true, 3},   // 3.2
      {200, 300, true, 4},   // 600 held to 255: 4.08
      {200, 100, false, 3},  // past the edge: the last column
      {255, -100, true, 0},  // negative brightness held to 0
  };
  const TBitmap32 src = Positions(64, 64);
  const int repaints = Host.Repaints;
  for (const Case& k : cases) {
    TBitmap32 map(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) map.SetPixel(x, y, x < 32 ? clBlack32 : Gray32(static_cast<uint8_t>(k.Grey)));
    TBitmap32 B = src;
    MainSeed() = 9;
    Cal.FilterMarble(B, map, k.Grit, 1.0f, 1, k.Wrap);
    EXPECT_EQ(MainSeed(), 9u);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const int s = x < 32 ? 0 : k.Shift;
        // With a shift of 3, x = 62 reads column 1 when wrapping and column 63 when not.
        const int sx = k.Wrap ? (x + s) % 64 : std::min(x + s, 63);
        const int sy = k.Wrap ? (y + s) % 64 : std::min(y + s, 63);
        ASSERT_EQ(B.Pixel(x, y), src.Pixel(sx, sy)) << k.Grey << "/" << k.Grit << " at " << x << "," << y;
      }
  }
  // Step only: no cursor, no display update; bmap untouched.
  EXPECT_EQ(Steps.Steps, 5);
  EXPECT_EQ(Host.BusyOn, 0);
  EXPECT_EQ(Host.Repaints, repaints);
  // The operation works on the bitmap handed in; Cal.bmap still has the fixture's width.
  EXPECT_EQ(Cal.bmap.Width(), 256);
  EXPECT_TRUE(Cal.xval.empty());
}

TEST_F(EngineTest, FilterMarbleStretchesTheMapAndSkipsGritZero) {
  const TBitmap32 src = Positions(40, 20);
  TBitmap32 B = src;
  Cal.FilterMarble(B, Flat(3, 2, Gray32(200)), 0, 1.0f, 1, true);
  EXPECT_TRUE(SamePixels(B, src));
  EXPECT_EQ(Steps.Steps, 0);
  // A flat 3 x 2 map over 40 x 20: every shift 200 * 40 / 4000 = 2 across
  // and 200 * 20 / 4000 = 1 down.
  Cal.FilterMarble(B, Flat(3, 2, Gray32(200)), 100, 1.0f, 1, true);
  // The call with grit 0 left B equal to src, so this result can be compared with src directly.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(B.Pixel(x, y), src.Pixel((x + 2) % 40, (y + 1) % 20)) << x << "," << y;
}

// ---------------------------------------------------------------- colour noise

TEST_F(EngineTest, ColorNoiseAddsCenteredDrawsPerChannel) {
  // Values near 0 and 255 make the noise run over both limits; blue gets the opposite value, so
  // one pixel can meet both.
  const int greys[] = {0, 3, 128, 252, 255};
  TBitmap32 src(5, 1);
  for (int i = 0; i < 5; ++i) src.Bits()[i] = Color32(static_cast<uint8_t>(greys[i]), 40, static_cast<uint8_t>(255 - greys[i]), 0);
  Cal.bmap = src;
  const uint32_t seed = 271828;
  MainSeed() = seed;
  Cal.ColorNoise(10);
  TRandomLcg g{seed};
  // Draws of 0 to 9 less 5 give -5 to 4, so the noise leans slightly dark. A channel of 252 with
  // draw 9 reaches 256 and is held to 255.
  auto noisy = [&](int c) { return std::clamp(c + static_cast<int>(g.Next(10)) - 5, 0, 255); };
  for (int i = 0; i < 5; ++i) {
    const TColor32 s = src.Bits()[i];
    // Separate declarators fix the order red, green, blue. Written as arguments of one call, the
    // draws could happen in another order.
    const int r = noisy(RedComponent(s)), gr = noisy(GreenComponent(s)), b = noisy(BlueComponent(s));
    EXPECT_EQ(Cal.bmap.Bits()[i], Color32(r, gr, b, 255)) << i;
  }
  EXPECT_EQ(MainSeed(), Stepped(seed, 15));
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, ColorNoiseOfOneOnlyMakesOpaque) {
  const TBitmap32 src = Noise(7, 5, 4);
  // For amount 1 the draw and the half subtracted are both 0. Amount 0 must behave alike, still
  // taking three numbers a pixel, so the seed moves on by the same count.
  for (int amount : {1, 0}) {
    Cal.bmap = src;
    MainSeed() = 77;
    Cal.ColorNoise(amount);
    for (int i = 0; i < 35; ++i) EXPECT_EQ(Cal.bmap.Bits()[i], SetAlpha(src.Bits()[i], 255));
    EXPECT_EQ(MainSeed(), Stepped(77, 3 * 35));
  }
}

TEST_F(EngineTest, ColorNoiseSameSeedSamePixels) {
  TBitmap32 r[3];
  for (int i = 0; i < 3; ++i) {
    Cal.bmap = Flat(20, 20, Gray32(128));
    MainSeed() = i < 2 ? 50u : 51u;
    Cal.ColorNoise(60);
    r[i] = Cal.bmap;
  }
  EXPECT_TRUE(SamePixels(r[0], r[1]));
  EXPECT_FALSE(SamePixels(r[0], r[2]));
}

// ---------------------------------------------------------------- spray

TEST_F(EngineTest, SprayOfZeroAndOneKeepsTheImageButDraws) {
  const TBitmap32 src = Noise(9, 4, 6);
  for (int amount : {0, 1, -20, INT_MIN}) {
    Cal.bmap = src;
    MainSeed() = 12;
    Cal.Spray(amount);
    EXPECT_TRUE(SamePixels(Cal.bmap, src)) << amount;
    // Each of the 36 pixels takes three numbers even when it cannot move, so the seed afterwards
    // depends on the size of the picture, not on the amount.
    EXPECT_EQ(MainSeed(), Stepped(12, 3 * 36)) << amount;
  }
}

TEST_F(EngineTest, SprayTwoTakesZeroOrOneToTheRightAndBelow) {
  const TBitmap32 src = Positions(12, 10);
  Cal.bmap = src;
  const uint32_t seed = 8080;
  MainSeed() = seed;
  Cal.Spray(2);
  TRandomLcg g{seed};
  int moved = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      // The first draw is the reach r, and the next two depend on it. With r = 0 both offsets are
      // 0, yet Next(0) still advances the seed; with r = 1 each offset is 1 less a draw of 0 or 1.
      const int r = static_cast<int>(g.Next(2));
      const int sx = x + r - static_cast<int>(g.Next(2 * r));
      const int sy = y + r - static_cast<int>(g.Next(2 * r));
      ASSERT_TRUE(sx - x == 0 || sx - x == 1);
      ASSERT_TRUE(sy - y == 0 || sy - y == 1);
      // If either coordinate leaves the picture, the pixel keeps its own colour; the other offset
      // is dropped too. Offsets are never negative here, so the left and top edges need no check.
      const bool inside = sx < 12 && sy < 10;
      EXPECT_EQ(Cal.bmap.Pixel(x, y), src.Pixel(inside ? sx : x, inside ? sy : y)) << x << "," << y;
      moved += inside && (sx != x || sy != y);
    }
  // Makes sure some pixels really came from elsewhere; otherwise an operation that does nothing
  // could pass.
  EXPECT_GT(moved, 0);
  EXPECT_EQ(MainSeed(), g.Seed);
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, SpraySameSeedSamePixels) {
  const TBitmap32 src = Noise(30, 30, 1);
  TBitmap32 r[3];
  for (int i = 0; i < 3; ++i) {
    Cal.bmap = src;
    MainSeed() = i < 2 ? 4u : 5u;
    Cal.Spray(6);
    r[i] = Cal.bmap;
  }
  EXPECT_TRUE(SamePixels(r[0], r[1]));
  EXPECT_FALSE(SamePixels(r[0], r[2]));
}

// ---------------------------------------------------------------- swizzle

TEST_F(EngineTest, SwizzleIsTheWaveTheMirrorTileAndTheShrink) {
  const TBitmap32 src = Noise(24, 16, 21);
  TRecordingHost otherHost;
  // A second engine with its own host performs the stages by hand, so its cursor calls do not
  // enter the counts checked on Host.
  TCal manual{&otherHost};
  manual.bmap = src;
  manual.SineWaveUD(24.0f, 5, true, true);
  manual.Seamless4Square();
  TBitmap32 shrunk(24, 16);
  StretchCopy(shrunk, manual.bmap, shrunk.BoundsRect(), manual.bmap.BoundsRect());

  Cal.bmap = src;
  MainSeed() = 66;
  // Read after the manual run, so the difference covers Swizzle alone.
  const int before = Steps.Steps;
  Cal.Swizzle(5);
  EXPECT_TRUE(SamePixels(Cal.bmap, shrunk));
  EXPECT_TRUE(SamePixels(Cal.Prima, Cal.bmap));
  EXPECT_EQ(MainSeed(), 66u);  // no random draws
  EXPECT_EQ(Steps.Steps - before, 3);
  EXPECT_EQ(Host.BusyOn, 1);  // one cursor span around the nested frames
  EXPECT_FALSE(Host.Busy);
}

TEST_F(EngineTest, SwizzleOfColumnsFoldsTheRampIntoAMirror) {
  // Columns of one colour each: the wave moves nothing; the shrunk mirror
  // tile keeps every other column, going out and back.
  Cal.bmap = RampX(8, 6, 10);
  Cal.Swizzle(3);
  std::vector<int> row;
  for (int x = 0; x < 8; ++x) {
    row.push_back(BlueComponent(Cal.bmap.Pixel(x, 0)));
    for (int y = 1; y < 6; ++y) EXPECT_EQ(Cal.bmap.Pixel(x, y), Cal.bmap.Pixel(x, 0));
  }
  // The mirror tile runs 0 to 70 and back to 0 over 16 columns. Keeping columns 0, 2, 4 and so on
  // gives the first list, keeping 1, 3, 5 the second; which one appears depends on where the
  // shrink samples.
  const std::vector<int> even{0, 20, 40, 60, 70, 50, 30, 10}, odd{10, 30, 50, 70, 60, 40, 20, 0};
  EXPECT_TRUE(row == even || row == odd);
}

// ---------------------------------------------------------------- degenerate arguments

TEST_F(EngineTest, GeneratorsSurviveDegenerateArguments) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {7, 1}, {0, 0}, {2, 3}};
  // INT_MIN has no positive counterpart in an int, and INT_MAX overflows if doubled or increased,
  // so both expose careless arithmetic on the amount.
  const int amounts[] = {0, 1, -5, INT_MAX, INT_MIN};
  const float scales[] = {0.0f, -1.0f, 1e30f, std::numeric_limits<float>::infinity(), std::nanf("")};
  TParametersFormState params;
  SetParametersForm(&params);
  for (auto [w, h] : sizes) {
    for (int a : amounts) {
      // Each operation gets a new picture, so an extreme result does not become the input of the
      // next one.
      auto fresh = [&] { Cal.bmap = Noise(w, h, 5); };
      fresh();
      Cal.DoPlasma(a);
      fresh();
      Cal.DoPlasmaColor(a, "none");
      fresh();
      Cal.ColorNoise(a);
      fresh();
      Cal.Spray(a);
      fresh();
      Cal.Swizzle(a);
      EXPECT_EQ(Cal.bmap.Width(), w);
      EXPECT_EQ(Cal.bmap.Height(), h);
      for (float s : scales) {
        fresh();
        Cal.Marble(a, s, a);
        fresh();
        Cal.MarblePlus(a, s, a);
        EXPECT_EQ(Cal.bmap.Width(), w);
        TBitmap32 B = Noise(w, h, 2);
        Cal.FilterMarble(B, Noise(3, 3, 1), a, s, a, a > 0);
        // An empty map has no pixels to stretch; the call still has to return.
        Cal.FilterMarble(B, TBitmap32(), a, s, a, true);
      }
    }
  }
  // FilterMarble on the engine's own scratch bitmaps.
  Cal.tBufr = Noise(9, 9, 3);
  // Target and map are the same bitmap, and also one the engine uses as scratch, so the map must
  // not be overwritten or resized while it is still being read.
  Cal.FilterMarble(Cal.tBufr, Cal.tBufr, 100, 1.0f, 1, true);
  EXPECT_EQ(Cal.tBufr.Width(), 9);
  // The form is a local variable here, so the engine's pointer to it has to be cleared before the
  // test returns.
  SetParametersForm(nullptr);
}

}  // namespace
}  // namespace qtx::test
