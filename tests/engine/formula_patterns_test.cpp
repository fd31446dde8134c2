#include "engine/formula_patterns.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "effects/effect_conventions.h"
#include "engine/cal.h"
#include "engine_test_util.h"

namespace qtx::test {
namespace {

// A synthetic strip: column i is (i, 255 - i, 7), every row alike.
std::unique_ptr<TBitmap32> ColumnStrip() {
  auto s = std::make_unique<TBitmap32>(kGradientStripWidth, kGradientStripHeight);
  for (int y = 0; y < kGradientStripHeight; ++y)
    for (int x = 0; x < kGradientStripWidth; ++x)
      s->SetPixel(x, y, Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x), 7));
  return s;
}
TColor32 Column(int i) { return Color32(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7); }

TEST(FractacColor, RunsBackAndForthAlongTheStrip) {
  TGradientStripScope strip(ColumnStrip());
  const struct {
    int index;
    TColor32 expected;
  } cases[] = {
      {0, Column(1)},     {1, Column(1)},     {255, Column(254)}, {256, Column(254)}, {300, Column(210)},
      {510, Column(1)},   {600, Column(90)},  {765, Column(255 - 1)}, {1020, Column(1)},
      {65535, 0xFF000000u}, {65534, Column(254)},  // 65534 = 128 * 510 + 254
  };
  for (const auto& c : cases) EXPECT_EQ(FractacColor(static_cast<uint16_t>(c.index)), c.expected) << c.index;
}

TEST(FractacColor, NoStripGivesZero) { EXPECT_EQ(FractacColor(5), 0u); }

TEST(FractacWalk, ResetAndFirstRing) {
  TFractac f;
  f.R = 77;
  f.ColorIndex = 9;
  ResetFractac(f);
  EXPECT_EQ(f.R, 2);
  EXPECT_EQ(f.ColorIndex, 1u);
  EXPECT_EQ(f.Cx, 1024);
  EXPECT_EQ(f.Cy, 1024);
  // Radius 1: one diagonal step per quadrant, back at the start.
  std::vector<int> moves;
  RingMoves(1, [&](int m) { moves.push_back(m); });
  EXPECT_EQ(moves, (std::vector<int>{2, 4, 6, 8}));
  // The first ring starts at (1022, 1024), goes up first and comes back.
  std::vector<std::pair<int, int>> points;
  int32_t x = f.Cx - f.R, y = f.Cy;
  EXPECT_EQ(x, 1022);
  RingMoves(f.R, [&](int m) {
    ApplyRingMove(m, x, y);
    points.emplace_back(x, y);
  });
  EXPECT_EQ(points.front(), (std::pair{1022, 1023}));
  EXPECT_EQ(points.back(), (std::pair{1022, 1024}));
}

TEST(FractacWalk, RingsCloseAndStayNearTheirRadius) {
  for (int r : {0, 1, 2, 3, 7, 50, 1448}) {
    int32_t x = -r, y = 0;
    double worst = 0;
    int count = 0;
    RingMoves(r, [&](int m) {
      ASSERT_GE(m, 1);
      ASSERT_LE(m, 8);
      ApplyRingMove(m, x, y);
      worst = std::max(worst, std::fabs(std::hypot(x, y) - r));
      ++count;
    });
    EXPECT_EQ(x, -r) << r;
    EXPECT_EQ(y, 0) << r;
    EXPECT_LT(worst, 1.0) << r;
    if (r == 0) {
      EXPECT_EQ(count, 0);
    }
  }
}

TEST(FractacFormula, IndexFromTheValue) {
  TFractac f;
  f.R = 4;
  f.Zoom = 1;
  f.Stripes = 3;
  // Formula 4 at (1, 0): atan(sin(-1) / cos(1.25)) * 4 = -4.849; |v| * 3 = 14.547.
  FormulaIndex(f, 4, 1, 0);
  EXPECT_EQ(f.ColorIndex, 14u);
  // Formula 11 at (100, 200), R = 10: atan(sin(0.209) / cos(0.189)) * 10 + 10 = 12.08.
  f.R = 10;
  f.Stripes = 2;
  FormulaIndex(f, 11, 100, 200);
  EXPECT_EQ(f.ColorIndex, 24u);
  // Formula 2 at (7, 2), R = 3, z = 0.5: g = Round(2) = 2; atan(sin 1 / cos 3.5) * 2 + 2 = 0.536.
  f.R = 3;
  f.Zoom = 0.5f;
  f.Stripes = 10;
  FormulaIndex(f, 2, 7, 2);
  EXPECT_EQ(f.ColorIndex, 5u);
  // Other formula numbers leave the index alone.
  for (int n : {0, 13, -1, INT_MAX}) {
    FormulaIndex(f, n, 7, 2);
    EXPECT_EQ(f.ColorIndex, 5u) << n;
  }
  EXPECT_DOUBLE_EQ(FormulaValue(2, 0, 0, 2, 1.0f), 3.0);  // g = 3: atan(0) * 3 + 3
}

TEST(FractacFormula, LargeValuesCapAtBlack) {
  // Formula 2 at (0, 0) is g: R = 7000, z = 1 gives g = 7001; with S = 10, 70010 -> 65535.
  TFractac f;
  f.R = 7000;
  f.Zoom = 1;
  f.Stripes = 10;
  FormulaIndex(f, 2, 0, 0);
  EXPECT_EQ(f.ColorIndex, 65535u);
  TGradientStripScope strip(ColumnStrip());
  EXPECT_EQ(FractacColor(static_cast<uint16_t>(f.ColorIndex)), 0xFF000000u);
}

TEST(FractacFormula, EveryFormulaIsFiniteOnTheCanvas) {
  TFractac f;
  f.Stripes = 10;
  for (float z : {0.25f, 1.0f, 6.0f})
    for (int n = 1; n <= 12; ++n)
      for (int r : {2, 100, 1448})
        for (auto [x, y] : {std::pair{0, 0}, {2048, 2048}, {1024, 0}, {7, 1999}}) {
          f.R = r;
          f.Zoom = z;
          FormulaIndex(f, n, x, y);
          EXPECT_LE(f.ColorIndex, 65535u);
        }
}

TEST(FractacRender, NextRingRadius) {
  const struct {
    int R;
    float scale;
    int expected;
  } cases[] = {
      {2, 4.0f, 6}, {2, 1.0f, 3}, {2, 1.5f, 4},  // Round(3.5) = 4
      {3, 1.5f, 4},                              // Round(4.5) = 4
      {2, 0.5f, 3}, {2, 0.25f, 3}, {1000, 0.01f, 1001},  // never stays put
  };
  for (const auto& c : cases) EXPECT_EQ(NextRingRadius(c.R, c.scale), c.expected) << c.R << " " << c.scale;
}

TEST(FractacRender, FillBlackFromRight) {
  TBitmap32 b(3, 2);
  b.SetPixel(0, 0, clBlack32);
  b.SetPixel(1, 0, clBlack32);
  b.SetPixel(2, 0, clRed32);
  b.SetPixel(0, 1, Color32(1, 1, 1));  // grey (77 + 151 + 28) >> 8 = 1
  b.SetPixel(1, 1, 0);
  b.SetPixel(2, 1, clBlue32);  // grey 28 * 255 >> 8 = 27
  FillBlackFromRight(b);
  EXPECT_EQ(b.Pixel(0, 0), clBlack32);
  EXPECT_EQ(b.Pixel(1, 0), clRed32);
  EXPECT_EQ(b.Pixel(2, 0), clRed32);  // the last of a row looks at the next row's first: not black
  EXPECT_EQ(b.Pixel(0, 1), Color32(1, 1, 1));
  EXPECT_EQ(b.Pixel(1, 1), clBlue32);
  EXPECT_EQ(b.Pixel(2, 1), clBlue32);
  TBitmap32 row = Flat(4, 1, clBlack32);
  row.SetPixel(3, 0, clWhite32);
  FillBlackFromRight(row);
  EXPECT_EQ(row.Pixel(1, 0), clBlack32);  // one pixel only
  EXPECT_EQ(row.Pixel(2, 0), clWhite32);
}

TEST(FractacNumber, FromTheStyleOrdinal) {
  const struct {
    int value, formula;
  } cases[] = {{0, 1}, {11, 12}, {10, 11}, {13, 11}, {17, 12}, {12, 13}, {16, 17}, {-5, -4}, {INT_MAX, INT_MAX}};
  for (const auto& c : cases) EXPECT_EQ(FractacFormulaNumber(c.value), c.formula) << c.value;
}

class DrawFractacTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetFractacStripMaker([this](const std::string& map, TColor32 c0, TColor32 c1) {
      Maps.push_back(map);
      First = c0;
      Last = c1;
      return ColumnStrip();
    });
  }
  void TearDown() override {
    SetFractacStripMaker(nullptr);
    EngineTest::TearDown();
  }
  TBitmap32 Draw(int w, int h, int value, int stripes, int z) {
    Cal.DrawFractac(w, h, "", 0x0000FF, 0xFF0000, value, stripes, z);
    return Cal.GradBmp;
  }
  std::vector<std::string> Maps;
  TColor32 First = 0, Last = 0;
};

TEST_F(DrawFractacTest, FormulaOutsideTheTableGivesOneFlatColour) {
  const TBitmap32 g = Draw(100, 100, 12, 5, 100);
  ASSERT_EQ(g.Width(), 100);
  for (int i = 0; i < 100 * 100; ++i) ASSERT_EQ(g.Bits()[i] & 0xFFFFFF, Column(1) & 0xFFFFFF) << i;
  // Colours come through the strip maker as TColor values turned into pixels.
  EXPECT_EQ(First, clRed32);
  EXPECT_EQ(Last, clBlue32);
  EXPECT_EQ(Maps, (std::vector<std::string>{""}));
  // Pasted into the image, one progress step, shown in imGrad.
  EXPECT_TRUE(SamePixels(Cal.bmap, g));
  EXPECT_TRUE(SamePixels(Cal.imGrad, g));
  EXPECT_TRUE(Cal.PastetoImageEnabled);
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(DrawFractacTest, StyleOrdinalsAndClamps) {
  EXPECT_TRUE(SamePixels(Draw(100, 100, 13, 2, 100), Draw(100, 100, 10, 2, 100)));
  EXPECT_TRUE(SamePixels(Draw(100, 100, 17, 2, 100), Draw(100, 100, 11, 2, 100)));
  EXPECT_TRUE(SamePixels(Draw(100, 100, 3, 0, 100), Draw(100, 100, 3, 1, 100)));
  EXPECT_TRUE(SamePixels(Draw(100, 100, 3, 4, 1000), Draw(100, 100, 3, 4, 600)));
  EXPECT_FALSE(SamePixels(Draw(100, 100, 3, 4, 100), Draw(100, 100, 4, 4, 100)));
}

TEST_F(DrawFractacTest, SmallSizesAreDrawnAt100AndResampled) {
  Cal.Gradrawn = false;
  const TBitmap32 before = Cal.bmap;
  const TBitmap32 g = Draw(40, 30, 0, 3, 100);
  EXPECT_EQ(g.Width(), 40);
  EXPECT_EQ(g.Height(), 30);
  EXPECT_TRUE(SamePixels(Cal.bmap, before));  // not pasted
  for (auto [w, h] : {std::pair{0, 0}, {-5, 200}, {1, 1}}) {
    const TBitmap32 d = Draw(w, h, 5, 3, 100);
    EXPECT_EQ(d.Width(), std::max(w, 0));
  }
}

}  // namespace
}  // namespace qtx::test
