#include "engine/formula_patterns.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "engine/effect_conventions.h"
#include "engine/cal.h"
#include "engine_test_util.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"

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

// DrawFractac with the texture parameters' state of its own; the colours are
// red (Cl0) and blue (Cl1), given as TColor values.
class DrawFractacTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetParametersForm(&Params);
  }
  void TearDown() override {
    SetParametersForm(nullptr);
    EngineTest::TearDown();
  }
  TBitmap32 Draw(int w, int h, int value, int stripes, int z, const std::string& map = "") {
    Cal.DrawFractac(w, h, map, 0x0000FF, 0xFF0000, value, stripes, z);
    return Cal.GradBmp;
  }
  TArrayOfColor32 EditorColours() const {
    TArrayOfColor32 c;
    TArrayOfSingle s;
    Params.GradientEditor.AquireGradient(c, s);
    return c;
  }
  TParametersFormState Params;
};

TEST_F(DrawFractacTest, FormulaOutsideTheTableGivesOneFlatColour) {
  // Value 12 selects formula 13, which never changes the colour index 1: every
  // point reads strip column 1. The strip runs from red at column 0 to blue at
  // column 255; column 1 is (1 x 256) div 255 = 1 of blue over red: red
  // (254 x 255 + 127) div 255 = 254, blue (255 + 127) div 255 = 1.
  const TBitmap32 g = Draw(100, 100, 12, 5, 100);
  ASSERT_EQ(g.Width(), 100);
  for (int i = 0; i < 100 * 100; ++i) ASSERT_EQ(g.Bits()[i] & 0xFFFFFF, 0xFE0001u) << i;
  // With no Map the parameters dialog's editor shows the two colours.
  EXPECT_EQ(EditorColours(), (TArrayOfColor32{clRed32, clBlue32}));
  // Pasted into the image, one progress step, shown in imGrad.
  EXPECT_TRUE(SamePixels(Cal.bmap, g));
  EXPECT_TRUE(SamePixels(Cal.imGrad, g));
  EXPECT_TRUE(Cal.PastetoImageEnabled);
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(DrawFractacTest, CornersPastTheValueCapAreOpaqueBlack) {
  // Value 1 is formula 2, v = atan(sin(y / g) / cos(x / g)) g + g with
  // g = Round(R z + z); Z 600 gives z = 6 and Stripes 10 gives S = 10. A
  // 100-pixel bitmap has scale 20.48: corner pixel (0, 0) gathers only canvas
  // points with x, y < 20.48 (the sub-pixel set reaches one pixel), all at
  // least sqrt(2) x 1003.5 = 1419 from the centre (1024, 1024), on rings of
  // R >= 1418 (R = 2, 22, 42, ... 1442). There g >= 6 x 1418 + 6 = 8514, x / g
  // and y / g are below 0.003, so the arctangent is >= 0 and v >= g:
  // Trunc(v x 10) >= 85140 is capped at 65535, opaque black. Ring 1442 passes
  // (4.4, 4.4), so the rounded set covers the pixel fully. The 3 x 3 window
  // of the edge smoothing and its wrap-around sharpening read only corner
  // pixels, black as well. The far corner gathers x, y > 2007, again 1390 or
  // more from the centre (g >= 8340, x / g < 0.25): the same.
  const TBitmap32 g = Draw(100, 100, 1, 10, 600);
  EXPECT_EQ(g.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(g.Pixel(99, 99), 0xFF000000u);
  // Near the centre the rings are small and v is small: not black.
  EXPECT_NE(g.Pixel(50, 50) & 0xFFFFFF, 0u);
}

TEST_F(DrawFractacTest, MapNamesAGradientPreset) {
  Params.GradientPresetList.Lines = {"G0=", "Duo=" + EncodeGradient({clGreen32, clWhite32}, {0.0f, 1.0f}),
                                     "Broken=$FFFF0000,$00"};
  // Strip column 1 of green to white: 1 of white over green, (255 + 127) div 255 = 1 in red and blue.
  const TBitmap32 g = Draw(100, 100, 12, 5, 100, "duo");
  EXPECT_EQ(g.Pixel(37, 61) & 0xFFFFFF, 0x01FF01u);
  EXPECT_EQ(EditorColours(), (TArrayOfColor32{clGreen32, clWhite32}));
  // A name the list does not hold keeps the editor's gradient.
  EXPECT_EQ(Draw(100, 100, 12, 5, 100, "nothing").Pixel(37, 61) & 0xFFFFFF, 0x01FF01u);
  // A malformed preset fails before the gradient bitmap changes.
  const TBitmap32 before = Cal.GradBmp;
  EXPECT_THROW(Draw(120, 110, 12, 5, 100, "Broken"), EGradientStringError);
  EXPECT_TRUE(SamePixels(Cal.GradBmp, before));
  EXPECT_EQ(EditorColours(), (TArrayOfColor32{clGreen32, clWhite32}));
}

TEST(FractacPlot, OnePointAtScaleOne) {
  TParametersFormState params;
  SetParametersForm(&params);
  TGradientStripScope strip(MakeFractacStrip("", clRed32, clBlue32));
  SetParametersForm(nullptr);
  // Formula 2 at canvas point (0, 0) with R = 3, z = 1: g = Round(3 + 1) = 4,
  // v = atan(sin 0 / cos 0) x 4 + 4 = 4; S = 10 gives index 40, strip column
  // 40: (40 x 256) div 255 = 40 of blue over red, red (215 x 255 + 127) div 255 = 215,
  // blue (40 x 255 + 127) div 255 = 40. At scale 1 both sets land whole on pixel (0, 0).
  TFractac f;
  f.CanvasWidth = f.CanvasHeight = 8;
  f.Scale = 1;
  f.Formula = 2;
  f.R = 3;
  f.Zoom = 1;
  f.Stripes = 10;
  f.X = 1;
  f.Y = 0;
  TBitmap32 b(4, 4);
  b.Clear(0);
  PlotRingPoint(f, b, 7);  // left, to (0, 0)
  EXPECT_EQ(f.ColorIndex, 40u);
  EXPECT_EQ(b.Pixel(0, 0), Color32(215, 0, 40));
  EXPECT_EQ(b.Pixel(1, 0), 0u);
  EXPECT_EQ(b.Pixel(0, 1), 0u);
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
