/*
 * Checks gradient fills at two levels: the 256-entry colour table, and the pattern bitmap whose
 * pixels are looked up in it. MakeGradientColors applies shift and rotation to the table, and
 * BuildGradientPattern then picks an entry for each pixel according to the style. TGradient joins
 * the two and rebuilds its pattern when a property changes, unless an update block holds the
 * rebuild back.
 */
#include "engine/gradient_fill_model.h"

#include <gtest/gtest.h>

namespace qtx::gradient_fill {
namespace {

// TColor keeps red in its low byte, the reverse of TColor32, so kRed must come out as clRed32 and
// kBlue as clBlue32.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;

// With an even width the centre falls between columns 180 and 181, so both are white. The corner
// is 180 columns and 180 rows away: the root of 64800 is about 254.6, which rounds to the last
// entry, 255.
TEST(GradientFill, NewControlIsARadialFromWhiteToButtonFace) {
  TGradient g;
  ASSERT_EQ(g.Pattern().Width(), 362);
  ASSERT_EQ(g.Pattern().Height(), 362);
  EXPECT_EQ(g.Pattern().Pixel(180, 180), clWhite32);
  EXPECT_EQ(g.Pattern().Pixel(181, 181), clWhite32);  // the second centre
  EXPECT_EQ(g.Pattern().Pixel(0, 0), Color32(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(g.Pattern().Pixel(361, 361), Color32(0xF0, 0xF0, 0xF0));
}

TEST(GradientFill, UpdatesRebuildOnceAtTheOutermostEnd) {
  TGradient g;
  int builds = 0;
  // Attached after construction, so the first build is not counted.
  g.OnRepaint = [&] { ++builds; };
  g.BeginUpdate();
  g.BeginUpdate();
  g.SetColorBegin(kRed);
  g.SetColorEnd(kBlue);
  g.SetStyle(TGradientStyle::gsLinearV);
  g.SetRotation(10);
  g.EndUpdate();
  EXPECT_EQ(builds, 0);
  g.EndUpdate();
  EXPECT_EQ(builds, 1);
  // A block without any change must not trigger a rebuild.
  g.BeginUpdate();
  g.EndUpdate();
  EXPECT_EQ(builds, 1);
}

TEST(GradientFill, ShiftAndRotationTables) {
  // Shift 120 is held to 100: every entry the end colour; -100: the start colour.
  TGradientColors t = MakeGradientColors(kRed, kBlue, 100, 0);
  EXPECT_EQ(t[0], clBlue32);
  EXPECT_EQ(t[255], clBlue32);
  t = MakeGradientColors(kRed, kBlue, -100, 0);
  EXPECT_EQ(t[0], clRed32);
  EXPECT_EQ(t[255], clRed32);
  TGradient g;
  g.SetShift(120);
  EXPECT_EQ(g.Shift(), 100);
  // Rotation 50: R = 128, P = 127, S rising to E at 127 and back to S at 255.
  t = MakeGradientColors(kRed, kBlue, 0, 50);
  EXPECT_EQ(t[0], clRed32);
  EXPECT_EQ(t[127], clBlue32);
  EXPECT_EQ(t[255], clRed32);
  // Rotation 100 and -100: E to S.
  for (int r : {100, -100}) {
    t = MakeGradientColors(kRed, kBlue, 0, r);
    EXPECT_EQ(t[0], clBlue32) << r;
    EXPECT_EQ(t[255], clRed32) << r;
  }
  // No rotation: s + i x d div 255 per channel.
  t = MakeGradientColors(0x000000, 0xFFFFFF, 0, 0);
  EXPECT_EQ(t[100], Gray32(100));
}

struct TPatternCase {
  TGradientStyle style;
  int w, h;
  int x, y, index;  // a probe and the table index it must show
};

// GoogleTest finds this function by the parameter's type and names the failing style with it
// instead of dumping raw bytes.
void PrintTo(const TPatternCase& c, std::ostream* os) { *os << "style " << int(c.style); }

class GradientFillPattern : public ::testing::TestWithParam<TPatternCase> {};

// In a black-to-white table entry i is grey i, so a pixel's grey value is the index the pattern
// chose.
TEST_P(GradientFillPattern, SizeAndIndex) {
  const TPatternCase& c = GetParam();
  const TGradientColors t = MakeGradientColors(0x000000, 0xFFFFFF, 0, 0);  // entry i is grey i
  TBitmap32 p;
  BuildGradientPattern(c.style, t, p);
  EXPECT_EQ(p.Width(), c.w);
  EXPECT_EQ(p.Height(), c.h);
  EXPECT_EQ(p.Pixel(c.x, c.y), Gray32(static_cast<uint8_t>(c.index)));
}

using S = TGradientStyle;
// Each row gives style, width, height, probe x, probe y and index. For gsRadialBL the centre is
// (0, 180), so the probe (3, 176) lies 3 and 4 away: the root of 9 + 16 is 5. For gsReflectedV the
// second half counts up from column 256, so column 300 gives 44.
INSTANTIATE_TEST_SUITE_P(
    Styles, GradientFillPattern,
    ::testing::Values(TPatternCase{S::gsRadialC, 362, 362, 0, 180, 180}, TPatternCase{S::gsRadialT, 362, 181, 180, 100, 100},
                      TPatternCase{S::gsRadialB, 362, 181, 181, 180, 0}, TPatternCase{S::gsRadialL, 181, 362, 30, 180, 30},
                      TPatternCase{S::gsRadialR, 181, 362, 180, 181, 0}, TPatternCase{S::gsRadialTL, 181, 181, 180, 180, 255},
                      TPatternCase{S::gsRadialTR, 181, 181, 0, 0, 180}, TPatternCase{S::gsRadialBL, 181, 181, 3, 176, 5},
                      TPatternCase{S::gsRadialBR, 181, 181, 180, 180, 0}, TPatternCase{S::gsLinearH, 1, 256, 0, 77, 77},
                      TPatternCase{S::gsLinearV, 256, 1, 200, 0, 200}, TPatternCase{S::gsReflectedH, 1, 512, 0, 0, 255},
                      TPatternCase{S::gsReflectedV, 512, 1, 300, 0, 44}, TPatternCase{S::gsDiagonalLF, 128, 129, 0, 128, 255},
                      TPatternCase{S::gsDiagonalLB, 128, 129, 127, 128, 255}, TPatternCase{S::gsDiagonalRF, 256, 256, 255, 0, 255},
                      TPatternCase{S::gsDiagonalRB, 256, 256, 0, 0, 255}, TPatternCase{S::gsArrowL, 129, 256, 128, 127, 0},
                      TPatternCase{S::gsArrowR, 129, 256, 128, 255, 255}, TPatternCase{S::gsArrowU, 256, 129, 0, 0, 255},
                      TPatternCase{S::gsArrowD, 256, 129, 255, 128, 255}, TPatternCase{S::gsDiamond, 256, 256, 0, 0, 255},
                      TPatternCase{S::gsButterfly, 256, 256, 255, 0, 128}, TPatternCase{S::gsButterfly2, 256, 256, 0, 255, 127}));

TEST(GradientFill, CustomWithoutHandlerIsATwoByTwoChecker) {
  TGradient g;
  g.SetColorBegin(kRed);
  g.SetColorEnd(kBlue);
  g.SetShift(50);  // the checker uses the colours before the shift
  g.SetStyle(TGradientStyle::gsCustom);
  // Stops the test on a wrong width, before pixels are read from the bitmap.
  ASSERT_EQ(g.Pattern().Width(), 2);
  EXPECT_EQ(g.Pattern().Pixel(0, 0), clRed32);
  EXPECT_EQ(g.Pattern().Pixel(1, 1), clRed32);
  EXPECT_EQ(g.Pattern().Pixel(1, 0), clBlue32);
  EXPECT_TRUE(g.Paintable());
}

}  // namespace
}  // namespace qtx::gradient_fill
