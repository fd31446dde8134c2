#include "engine/gradients.h"

#include <gtest/gtest.h>

#include "engine/multi_stop_gradients.h"
#include "engine_test_util.h"
#include "codecs/png_codec.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"
#include "engine/gradient_map.h"

namespace qtx {
namespace {

using test::EngineTest;

constexpr TColor kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

// A fresh engine with its own parameters dialog and colour dialog state.
class GradientTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetParametersForm(&Params);
    SetColorForm(&Colors);
  }
  void TearDown() override {
    SetParametersForm(nullptr);
    SetColorForm(nullptr);
    EngineTest::TearDown();
  }
  TParametersFormState Params;
  TColorFormState Colors;
};

TEST(SetGradientStyle, OrdinalsAndOutOfRange) {
  EXPECT_EQ(TCal::SetGradientStyle(0), gsHorizontal);
  EXPECT_EQ(TCal::SetGradientStyle(1), gsVertical);
  EXPECT_EQ(TCal::SetGradientStyle(8), gsRadialC);
  EXPECT_EQ(TCal::SetGradientStyle(53), gsFunc24);
  EXPECT_EQ(TCal::SetGradientStyle(54), gsLoad);
  EXPECT_EQ(TCal::SetGradientStyle(-1), gsVertical);
  EXPECT_EQ(TCal::SetGradientStyle(55), gsVertical);
}

// Every style but the picture style, black to white at 160 x 120: size kept,
// every pixel opaque, and probes worked out from each style's drawing rule.
struct TStyleProbe {
  int x, y;
  int grey;  // -1: not checked
};

class EveryGradientStyle : public GradientTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryGradientStyle, DrawsOpaqueAtTheRequestedSize) {
  const TGradientStyle style = TCal::SetGradientStyle(GetParam());
  Cal.DrawGradient(160, 120, kBlack, kWhite, 0, style);
  ASSERT_EQ(Cal.GradBmp.Width(), 160);
  ASSERT_EQ(Cal.GradBmp.Height(), 120);
  for (int i = 0; i < 160 * 120; ++i) ASSERT_EQ(AlphaComponent(Cal.GradBmp.Bits()[i]), 255) << i;
  EXPECT_TRUE(test::SamePixels(Cal.bmap, Cal.GradBmp));  // pasted (Gradrawn)
  EXPECT_TRUE(test::SamePixels(Cal.imGrad, Cal.GradBmp));

  std::vector<TStyleProbe> probes;
  switch (style) {
    // Below 256 columns some bands are empty: column 0 is band 1's, column 80 band 129's.
    case gsHorizontal: probes = {{0, 60, 1}, {159, 60, 255}, {80, 0, 129}}; break;
    case gsVertical: probes = {{80, 0, 2}, {80, 119, 255}}; break;  // row 0 is band 2's
    case gsElliptic: probes = {{81, 61, 255}}; break;  // inside the last, smallest ellipse
    case gsRectangle: probes = {{0, 0, 2}, {80, 60, 255}}; break;  // the corner: rectangles 0..2 start at 0
    case gsVertCenter: probes = {{5, 0, 0}, {5, 119, 0}, {5, 59, 255}, {5, 60, 255}}; break;
    case gsHorizCenter: probes = {{0, 5, 0}, {159, 5, 0}, {79, 5, 255}, {80, 5, 255}}; break;
    case gsRadial1: probes = {{80, 0, 0}, {80, 119, 253}}; break;  // up: step 0; down: step 179 of 180
    case gsRadial2: probes = {{80, 0, 0}, {159, 60, 252}, {80, 119, 0}}; break;  // right: step 89 of 90
    case gsLinearV: probes = {{0, 60, 0}}; break;
    case gsDiagonalRF: probes = {{0, 0, 0}}; break;
    case gsDiagonalRB: probes = {{0, 0, 255}}; break;
    default: break;
  }
  for (const TStyleProbe& p : probes)
    EXPECT_EQ(Cal.GradBmp.Pixel(p.x, p.y), Gray32(static_cast<uint8_t>(p.grey))) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(AllButThePicture, EveryGradientStyle, ::testing::Range(0, 54));

// Pixels of every style but the picture, drawn from red to blue and worked
// out from each style's rule. g is the share of blue: the pixel is
// (255 - g, 0, g), because the begin and end channels are 255 and 0 (or 0
// and 255) and every rule below divides a difference of 255 symmetrically.
struct TStylePixel {
  TGradientStyle style;
  int w, h, x, y, g;
};
void PrintTo(const TStylePixel& p, std::ostream* os) {
  *os << "style " << int(p.style) << " at " << p.w << " x " << p.h << ", (" << p.x << ", " << p.y << ")";
}

class GradientStylePixels : public GradientTest, public ::testing::WithParamInterface<TStylePixel> {};

TEST_P(GradientStylePixels, RedToBlue) {
  const TStylePixel& p = GetParam();
  Cal.DrawGradient(p.w, p.h, kRed, kBlue, 0, p.style);
  ASSERT_EQ(Cal.GradBmp.Width(), p.w);
  ASSERT_EQ(Cal.GradBmp.Height(), p.h);
  EXPECT_EQ(Cal.GradBmp.Pixel(p.x, p.y), Color32(static_cast<uint8_t>(255 - p.g), 0, static_cast<uint8_t>(p.g)));
}

// Styles 0-7 at 160 x 120: step i of N is i x 255 div N.
const TStylePixel kBandedStylePixels[] = {
    // 256 bands of 160 x i div 256 columns: column 0 is band 1's ([0, 1)), column 80
    // band 129's ([80, 81); band 128 is [80, 80)), column 159 band 255's.
    {gsHorizontal, 160, 120, 0, 60, 1},
    {gsHorizontal, 160, 120, 80, 60, 129},
    {gsHorizontal, 160, 120, 159, 60, 255},
    // Rows 120 x i div 256: row 0 is band 2's ([0, 1)), row 60 band 130's ([60, 61)).
    {gsVertical, 160, 120, 80, 0, 2},
    {gsVertical, 160, 120, 80, 60, 130},
    {gsVertical, 160, 120, 80, 119, 255},
    // The 156th box shrinks to (80.8, 60.6, 83.2, 63.4): the last ellipse holds (81, 61).
    {gsElliptic, 160, 120, 81, 61, 255},
    // Rectangle i starts at Trunc((i + 1) x 80 / 255), Trunc((i + 1) x 60 / 255): the
    // corner is in rectangles 0..2; the last one is [80, 81) x [60, 61).
    {gsRectangle, 160, 120, 0, 0, 2},
    {gsRectangle, 160, 120, 80, 60, 255},
    // From 510 pixels across the first rectangle starts at column and row 1:
    // the outer ring takes the begin colour as well, not what the bitmap held.
    {gsRectangle, 600, 600, 0, 0, 0},
    {gsRectangle, 600, 600, 0, 300, 0},
    {gsRectangle, 600, 600, 300, 0, 0},
    // Rectangle 255 is empty there ([301, 300)); the centre lies in 254.
    {gsRectangle, 600, 600, 300, 300, 254},
    // n = 60: rows i and 119 - i in step i of 60; row 30: 30 x 255 div 60 = 127.
    {gsVertCenter, 160, 120, 5, 0, 0},
    {gsVertCenter, 160, 120, 5, 30, 127},
    {gsVertCenter, 160, 120, 5, 59, 255},
    {gsVertCenter, 160, 120, 5, 60, 255},
    {gsVertCenter, 160, 120, 5, 119, 0},
    // n = 80: column 40 is 40 x 255 div 80 = 127.
    {gsHorizCenter, 160, 120, 0, 5, 0},
    {gsHorizCenter, 160, 120, 40, 5, 127},
    {gsHorizCenter, 160, 120, 79, 5, 255},
    {gsHorizCenter, 160, 120, 159, 5, 0},
    // Straight up: the last wedge over angle 0 is k = 359, step 0; straight down the
    // wedges k = 179 and 180 both give step 179 of 180: 253.
    {gsRadial1, 160, 120, 80, 0, 0},
    {gsRadial1, 160, 120, 80, 119, 253},
    // Quarters of N = 90: right (90 degrees) step 89, 252; down (180) step 0.
    {gsRadial2, 160, 120, 80, 0, 0},
    {gsRadial2, 160, 120, 159, 60, 252},
    {gsRadial2, 160, 120, 80, 119, 0},
};
INSTANTIATE_TEST_SUITE_P(Banded, GradientStylePixels, ::testing::ValuesIn(kBandedStylePixels));

// Styles 8-31 drawn at the size of the control's pattern, so the stretch copies
// pixel for pixel (a 1-pixel side is stretched to 100, every pixel from the one).
// Table entry i of rotation 0 is i. Rotation 50: R = MulDiv(255, 50, 100) = 128,
// P = 127, i x 255 div 127 below 127, (255 - i) x 255 div 128 from 127 on.
// Rotation 25: R = 64, P = 191, i x 255 div 191 below 191, (255 - i) x 255 div 64 from 191 on.
// Two-centre distance on 362: 180 - v up to 180, v - 181 from 181.
const TStylePixel kControlStylePixels[] = {
    // Rotation 50. Index 0 at the centres; corners Round(sqrt(2) x 180) = 255 -> 0;
    // (180, 80): distance 100 -> 200; (181, 308): 127 -> 255; (361, 181): 180 -> 75 x 255 div 128 = 149.
    {gsRadialC, 362, 362, 180, 180, 0},
    {gsRadialC, 362, 362, 0, 0, 0},
    {gsRadialC, 362, 362, 180, 80, 200},
    {gsRadialC, 362, 362, 181, 308, 255},
    {gsRadialC, 362, 362, 361, 181, 149},
    {gsRadialT, 362, 181, 180, 0, 0},
    {gsRadialT, 362, 181, 0, 0, 180},
    {gsRadialT, 362, 181, 181, 100, 100},
    {gsRadialT, 362, 181, 361, 180, 255},
    {gsRadialB, 362, 181, 180, 180, 0},
    {gsRadialB, 362, 181, 0, 180, 180},
    {gsRadialB, 362, 181, 181, 80, 100},
    {gsRadialB, 362, 181, 0, 0, 255},
    {gsRadialL, 181, 362, 0, 180, 0},
    {gsRadialL, 181, 362, 0, 0, 180},
    {gsRadialL, 181, 362, 100, 181, 100},
    {gsRadialL, 181, 362, 180, 361, 255},
    {gsRadialR, 181, 362, 180, 180, 0},
    {gsRadialR, 181, 362, 180, 0, 180},
    {gsRadialR, 181, 362, 80, 181, 100},
    {gsRadialR, 181, 362, 0, 0, 255},
    // The corner radials: sqrt(30^2 + 40^2) = 50.
    {gsRadialTL, 181, 181, 0, 0, 0},
    {gsRadialTL, 181, 181, 30, 40, 50},
    {gsRadialTL, 181, 181, 180, 180, 255},
    {gsRadialTR, 181, 181, 180, 0, 0},
    {gsRadialTR, 181, 181, 150, 40, 50},
    {gsRadialTR, 181, 181, 0, 180, 255},
    {gsRadialBL, 181, 181, 0, 180, 0},
    {gsRadialBL, 181, 181, 30, 140, 50},
    {gsRadialBL, 181, 181, 180, 0, 255},
    {gsRadialBR, 181, 181, 180, 180, 0},
    {gsRadialBR, 181, 181, 150, 140, 50},
    {gsRadialBR, 181, 181, 0, 0, 255},
    // Rotation 25: 100 -> 25500 div 191 = 133; 191 -> 255; 223 -> 32 x 255 div 64 = 127; 255 -> 0.
    {gsLinearH, 100, 256, 50, 0, 0},
    {gsLinearH, 100, 256, 50, 100, 133},
    {gsLinearH, 100, 256, 0, 191, 255},
    {gsLinearH, 100, 256, 99, 223, 127},
    {gsLinearH, 100, 256, 50, 255, 0},
    {gsLinearV, 256, 100, 0, 50, 0},
    {gsLinearV, 256, 100, 100, 0, 133},
    {gsLinearV, 256, 100, 191, 99, 255},
    {gsLinearV, 256, 100, 223, 50, 127},
    // Rotation 50 on 255 - v, then v - 256: 255 -> 0, 127 -> 255, 0 -> 0, 44 -> 11220 div 127 = 88.
    {gsReflectedH, 100, 512, 0, 0, 0},
    {gsReflectedH, 100, 512, 50, 128, 255},
    {gsReflectedH, 100, 512, 50, 255, 0},
    {gsReflectedH, 100, 512, 50, 256, 0},
    {gsReflectedH, 100, 512, 99, 300, 88},
    {gsReflectedH, 100, 512, 50, 383, 255},
    {gsReflectedV, 512, 100, 0, 0, 0},
    {gsReflectedV, 512, 100, 128, 50, 255},
    {gsReflectedV, 512, 100, 300, 99, 88},
    {gsReflectedV, 512, 100, 511, 50, 0},
    // y - x + 127 and x + y on 128 x 129.
    {gsDiagonalLF, 128, 129, 0, 0, 127},
    {gsDiagonalLF, 128, 129, 127, 0, 0},
    {gsDiagonalLF, 128, 129, 0, 128, 255},
    {gsDiagonalLF, 128, 129, 60, 20, 87},
    {gsDiagonalLB, 128, 129, 0, 0, 0},
    {gsDiagonalLB, 128, 129, 127, 128, 255},
    {gsDiagonalLB, 128, 129, 60, 20, 80},
    // |x - y| and |x + y - 255|.
    {gsDiagonalRF, 256, 256, 0, 0, 0},
    {gsDiagonalRF, 256, 256, 255, 0, 255},
    {gsDiagonalRF, 256, 256, 30, 100, 70},
    {gsDiagonalRB, 256, 256, 0, 0, 255},
    {gsDiagonalRB, 256, 256, 255, 0, 0},
    {gsDiagonalRB, 256, 256, 100, 30, 125},
    // Arrows: the two halves meet at 127 / 128.
    {gsArrowL, 129, 256, 0, 0, 255},
    {gsArrowL, 129, 256, 10, 20, 225},
    {gsArrowL, 129, 256, 128, 127, 0},
    {gsArrowL, 129, 256, 128, 128, 0},
    {gsArrowL, 129, 256, 10, 200, 190},
    {gsArrowR, 129, 256, 0, 0, 127},
    {gsArrowR, 129, 256, 128, 0, 255},
    {gsArrowR, 129, 256, 0, 127, 0},
    {gsArrowR, 129, 256, 10, 200, 82},
    {gsArrowR, 129, 256, 128, 255, 255},
    {gsArrowU, 256, 129, 0, 0, 255},
    {gsArrowU, 256, 129, 127, 128, 0},
    {gsArrowU, 256, 129, 128, 128, 0},
    {gsArrowU, 256, 129, 200, 10, 190},
    {gsArrowD, 256, 129, 0, 0, 127},
    {gsArrowD, 256, 129, 0, 128, 255},
    {gsArrowD, 256, 129, 127, 0, 0},
    {gsArrowD, 256, 129, 200, 10, 82},
    // Diamond: 255 - x - y, x - y, y - x, x + y - 255 by quadrant.
    {gsDiamond, 256, 256, 0, 0, 255},
    {gsDiamond, 256, 256, 127, 127, 1},
    {gsDiamond, 256, 256, 128, 127, 1},
    {gsDiamond, 256, 256, 127, 128, 1},
    {gsDiamond, 256, 256, 128, 128, 1},
    {gsDiamond, 256, 256, 255, 255, 255},
    // Butterfly: x - y + 128, 383 - x - y, x + y - 128, y - x + 128 by quadrant.
    {gsButterfly, 256, 256, 0, 0, 128},
    {gsButterfly, 256, 256, 127, 0, 255},
    {gsButterfly, 256, 256, 0, 127, 1},
    {gsButterfly, 256, 256, 255, 127, 1},
    {gsButterfly, 256, 256, 0, 128, 0},
    {gsButterfly, 256, 256, 128, 128, 128},
    {gsButterfly, 256, 256, 128, 255, 255},
    // The same indexes at rotation 50: 128 -> 127 x 255 div 128 = 253, 255 -> 0,
    // 1 -> 2, 0 -> 0, 127 -> 255, 228 -> 27 x 255 div 128 = 53.
    {gsButterfly2, 256, 256, 0, 0, 253},
    {gsButterfly2, 256, 256, 127, 0, 0},
    {gsButterfly2, 256, 256, 0, 127, 2},
    {gsButterfly2, 256, 256, 0, 128, 0},
    {gsButterfly2, 256, 256, 0, 1, 255},
    {gsButterfly2, 256, 256, 100, 0, 53},
};
INSTANTIATE_TEST_SUITE_P(GradientControl, GradientStylePixels, ::testing::ValuesIn(kControlStylePixels));

// The function styles at 256 x 256: pixel (x, row) is f(x, 255 - row), then
// the colour map's entry: grey 1..254 its own strip column (column g of the
// red-to-blue strip is (255 - g, 0, g)), grey 0 column 1 and grey 255 column 254.
// cosTab[i] = Round(cos(i pi / 255) x 127 + 128): [4] 254.8 -> 255, [36] 242.7 -> 243,
// [64] 217.5 -> 218, [110] = [400] 155.2 -> 155, [127] 128.8 -> 129, [128] 127.2 -> 127,
// [191] 38.5 -> 38, [200] 29.1 -> 29, [254] = [256] 1.01 -> 1.
const TStylePixel kFunctionStylePixels[] = {
    {gsFunc03, 256, 256, 64, 200, 59},    // (64 + 55) div 2
    {gsFunc03, 256, 256, 200, 64, 195},   // (200 + 191) div 2
    {gsFunc04, 256, 256, 128, 128, 63},   // 128 x 127 div 256
    {gsFunc04, 256, 256, 200, 64, 149},   // 200 x 191 div 256
    {gsFunc05, 256, 256, 128, 128, 192},  // 255 - (127 x 128 shr 8)
    {gsFunc05, 256, 256, 64, 200, 106},   // 255 - (191 x 200 shr 8)
    {gsFunc06, 256, 256, 64, 200, 55},
    {gsFunc06, 256, 256, 200, 64, 191},
    {gsFunc07, 256, 256, 64, 200, 64},
    {gsFunc07, 256, 256, 200, 64, 200},
    {gsFunc08, 256, 256, 0, 0, 254},  // |0 - 255| = 255 reads column 254
    {gsFunc08, 256, 256, 64, 200, 9},
    {gsFunc09, 256, 256, 0, 0, 1},  // |255 - 0 - 255| = 0 reads column 1
    {gsFunc09, 256, 256, 64, 200, 136},
    {gsFunc10, 256, 256, 64, 200, 92},   // 64 + 55 - 3520 div 128
    {gsFunc10, 256, 256, 200, 64, 93},   // (200 + 191 - 38200 div 128) and 255
    {gsFunc11, 256, 256, 64, 200, 73},   // 255 x 55 div 192
    {gsFunc11, 256, 256, 0, 0, 254},     // 255 x 255 div 256
    {gsFunc12, 256, 256, 64, 200, 20},   // 64 x 64 div 201
    {gsFunc12, 256, 256, 255, 255, 254}, // 255 x 255 div 256
    {gsFunc13, 256, 256, 64, 200, 119},
    {gsFunc13, 256, 256, 200, 64, 254},  // 391 held to 255
    {gsFunc14, 256, 256, 200, 64, 135},  // 391 - 256
    {gsFunc14, 256, 256, 64, 200, 1},    // 0
    {gsFunc15, 256, 256, 200, 64, 67},   // cosTab[200] + cosTab[191] = 29 + 38
    {gsFunc15, 256, 256, 128, 128, 254}, // 127 + 129 held to 255
    {gsFunc16, 256, 256, 128, 128, 126}, // 128 + 254 - 256
    {gsFunc16, 256, 256, 0, 0, 254},     // 0 + 510 - 256
    {gsFunc17, 256, 256, 64, 200, 218},  // cosTab[64]
    {gsFunc17, 256, 256, 200, 64, 29},   // cosTab[200]
    {gsFunc18, 256, 256, 64, 200, 127},  // cosTab[128]
    {gsFunc18, 256, 256, 200, 64, 155},  // cosTab[400]
    {gsFunc19, 256, 256, 128, 128, 253}, // (255 - 1) x (255 - 1) div 255
    {gsFunc19, 256, 256, 64, 200, 50},   // (255 - 127) x (255 - 155) div 255
    {gsFunc20, 256, 256, 64, 200, 77},   // 127 x 155 div 255
    {gsFunc21, 256, 256, 128, 128, 254}, // 255 - cosTab[254]
    {gsFunc21, 256, 256, 64, 200, 100},  // 255 - cosTab[110]
    {gsFunc22, 256, 256, 64, 200, 243},  // cosTab[4 x 9]
    {gsFunc22, 256, 256, 128, 128, 254}, // cosTab[4] = 255
    {gsFunc23, 256, 256, 64, 200, 141},  // (127 + 155) div 2
    {gsFunc24, 256, 256, 64, 200, 119},  // 64 xor 55
    {gsFunc24, 256, 256, 0, 0, 254},     // 0 xor 255
};
INSTANTIATE_TEST_SUITE_P(Functions, GradientStylePixels, ::testing::ValuesIn(kFunctionStylePixels));

TEST_F(GradientTest, SmallSizesAreDrawnAt100AndResampled) {
  Cal.DrawGradient(64, 40, kRed, kBlue, 0, gsHorizontal);
  EXPECT_EQ(Cal.GradBmp.Width(), 64);
  EXPECT_EQ(Cal.GradBmp.Height(), 40);
  EXPECT_EQ(Steps.Steps, 0);  // no progress step of its own
}

TEST_F(GradientTest, HorizontalBandsFromRedToBlue) {
  Cal.DrawGradient(512, 100, kRed, kBlue, 0, gsHorizontal);
  EXPECT_EQ(Cal.GradBmp.Pixel(0, 50), clRed32);
  EXPECT_EQ(Cal.GradBmp.Pixel(1, 50), clRed32);
  EXPECT_NE(Cal.GradBmp.Pixel(2, 50), clRed32);
  EXPECT_EQ(Cal.GradBmp.Pixel(510, 50), clBlue32);
  EXPECT_EQ(Cal.GradBmp.Pixel(511, 50), clBlue32);
}

TEST_F(GradientTest, Radial1StartsAtItsAngle) {
  Cal.DrawGradient(160, 120, kBlack, kWhite, 90, gsRadial1);
  EXPECT_EQ(Cal.GradBmp.Pixel(159, 60), clBlack32);  // right of the centre
  EXPECT_EQ(Cal.GradBmp.Pixel(0, 60), Gray32(253));
}

TEST_F(GradientTest, Func24ShowsXorWithRowZeroAtTheTop) {
  // At 256 x 256 the grey pattern is copied 1:1, then mapped through the
  // colour dialog's table (entry 255 repeats 254, entry 0 repeats 1).
  Cal.DrawGradient(256, 256, kBlack, kWhite, 0, gsFunc24);
  EXPECT_EQ(Cal.GradBmp.Pixel(0, 0), Gray32(254));    // f(0, 255) = 255
  EXPECT_EQ(Cal.GradBmp.Pixel(5, 255), Gray32(5));    // f(5, 0)
  EXPECT_EQ(Cal.GradBmp.Pixel(12, 250), Gray32(12 ^ 5));
  EXPECT_EQ(Colors.GradientEditor.GetColorsNumber(), 2);  // the colour dialog now shows begin to end
}

TEST(GradientFunctions, FormulaTable) {
  const auto cosTab = MakeCosTab();
  EXPECT_EQ(cosTab[0], 255);
  EXPECT_EQ(cosTab[255], 1);
  EXPECT_EQ(cosTab[510], 255);
  struct TCase {
    TGradientStyle s;
    int x, y, v;
  };
  for (const TCase& c : {TCase{gsFunc03, 10, 21, 15}, TCase{gsFunc04, 255, 255, 254}, TCase{gsFunc05, 0, 0, 1},
                         TCase{gsFunc06, 30, 20, 20}, TCase{gsFunc07, 30, 20, 30}, TCase{gsFunc08, 20, 30, 10},
                         TCase{gsFunc09, 255, 255, 255}, TCase{gsFunc10, 200, 200, 88}, TCase{gsFunc11, 255, 1, 255},
                         TCase{gsFunc12, 16, 0, 1}, TCase{gsFunc13, 200, 200, 255}, TCase{gsFunc14, 200, 100, 44},
                         TCase{gsFunc16, 10, 100, 0}, TCase{gsFunc17, 255, 0, 1}, TCase{gsFunc21, 0, 0, 0},
                         TCase{gsFunc24, 12, 5, 9}})
    EXPECT_EQ(GradientFunc(c.s, c.x, c.y, cosTab), c.v) << int(c.s);
}

// ---------------------------------------------------------------- merges

TEST_F(GradientTest, MergeGradientHalfAndHalfRoundsToEvenAndKeepsAlpha) {
  Cal.Gradrawn = false;
  Cal.DrawGradient(100, 100, kRed, kRed, 0, gsHorizontal);
  Cal.bmap.SetSize(100, 100);
  Cal.bmap.Clear(Color32(0, 0, 255, 200));
  const int before = Steps.Steps;
  Cal.MergeGradient(50);
  EXPECT_EQ(Cal.bmap.Pixel(10, 10), Color32(128, 0, 128, 200));
  EXPECT_EQ(Steps.Steps, before + 1);
  EXPECT_TRUE(test::SamePixels(Cal.Prima, Cal.bmap));
}

TEST_F(GradientTest, MergesBeforeTheirSourceExistsDoNothing) {
  const TBitmap32 before = Cal.bmap;
  Cal.MergeGradient(50);
  Cal.MergeBuffer(50);
  EXPECT_TRUE(test::SamePixels(Cal.bmap, before));
  EXPECT_EQ(Steps.Steps, 0);
  EXPECT_EQ(Host.BusyOn, 0);
}

struct TMergeCase {
  int amount;
  TColor32 expected;
};
void PrintTo(const TMergeCase& c, std::ostream* os) { *os << "amount " << c.amount; }

class MergeBufferAmounts : public GradientTest, public ::testing::WithParamInterface<TMergeCase> {};

TEST_P(MergeBufferAmounts, RedBufferOverBlueImage) {
  Cal.bmap.SetSize(50, 50);
  Cal.bmap.Clear(clRed32);
  Cal.CopyToBuffer();
  Cal.bmap.Clear(clBlue32);
  Cal.MergeBuffer(GetParam().amount);
  EXPECT_EQ(Cal.bmap.Pixel(25, 25), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Amounts, MergeBufferAmounts,
                         ::testing::Values(TMergeCase{0, Color32(3, 0, 252)},   // 0 counts as 1
                                           TMergeCase{100, clRed32},
                                           TMergeCase{200, Color32(255, 0, 0)},  // held to 0..255
                                           TMergeCase{-100, Color32(0, 0, 255)}));

// ---------------------------------------------------------------- multi-stop

TEST_F(GradientTest, VerticalStripesTileExactly) {
  Cal.SetDrawGradient32(400, 100, 4, kBlack, kWhite, kWhite, kWhite, 0.0f, 1.0f, 1.0f, 1.0f, gsHorizontal);
  ASSERT_EQ(Cal.GradBmp.Width(), 400);
  EXPECT_EQ(Cal.GradBmp.Pixel(0, 50), clBlack32);
  EXPECT_EQ(Cal.GradBmp.Pixel(50, 50), Gray32(128));  // (50 x 256) div 100
  EXPECT_EQ(Cal.GradBmp.Pixel(99, 0), Gray32(253));
  for (int x = 0; x < 100; ++x)
    for (int k = 1; k < 4; ++k) ASSERT_EQ(Cal.GradBmp.Pixel(x + 100 * k, 99), Cal.GradBmp.Pixel(x, 0)) << x;
  EXPECT_TRUE(test::SamePixels(Cal.bmap, Cal.GradBmp));
}

TEST_F(GradientTest, StripesAreHeldToOneToThirty) {
  auto draw = [&](int stripes) {
    Cal.SetDrawGradient32(300, 100, stripes, kBlack, kWhite, kWhite, kWhite, 0.0f, 1.0f, 1.0f, 1.0f, gsHorizontal);
    return Cal.GradBmp;
  };
  EXPECT_TRUE(test::SamePixels(draw(0), draw(1)));
  EXPECT_TRUE(test::SamePixels(draw(45), draw(30)));
  const TBitmap32 thirty = draw(30);  // periods of 10 columns
  for (int x = 0; x < 300; x += 10) EXPECT_EQ(thirty.Pixel(x, 0), clBlack32) << x;
  EXPECT_EQ(thirty.Pixel(5, 0), Gray32(128));
}

TEST_F(GradientTest, UncoveredWidthIsResampled) {
  Cal.SetDrawGradient32(401, 100, 4, kBlack, kWhite, kWhite, kWhite, 0.0f, 1.0f, 1.0f, 1.0f, gsHorizontal);
  EXPECT_EQ(Cal.GradBmp.Width(), 401);
  EXPECT_EQ(Cal.GradBmp.Height(), 100);
  EXPECT_EQ(AlphaComponent(Cal.GradBmp.Pixel(400, 50)), 255);
}

TEST_F(GradientTest, PeriodsWrapBetweenTheLastAndTheFirstStop) {
  Cal.SetDrawGradient32(400, 100, 4, kRed, kBlue, kBlue, kBlue, 0.25f, 0.75f, 0.75f, 0.75f, gsHorizontal);
  EXPECT_EQ(Cal.GradBmp.Pixel(25, 10), clRed32);
  EXPECT_EQ(Cal.GradBmp.Pixel(75, 10), clBlue32);
  // Column 0 from the last stop placed at -25: ((1 - 25) x 256) div -50 = 122.
  EXPECT_EQ(Cal.GradBmp.Pixel(0, 10), CombineReg(clBlue32, clRed32, 122));
  // Column 99 towards the first stop of the next period: (24 x 256) div 50.
  EXPECT_EQ(Cal.GradBmp.Pixel(99, 10), CombineReg(clRed32, clBlue32, 122));
}

TEST_F(GradientTest, HorizontalStripesAndFrames) {
  Cal.SetDrawGradient32(100, 200, 2, kBlack, kWhite, kWhite, kWhite, 0.0f, 1.0f, 1.0f, 1.0f, gsVertical);
  EXPECT_EQ(Cal.GradBmp.Pixel(50, 0), clBlack32);
  EXPECT_EQ(Cal.GradBmp.Pixel(50, 100), clBlack32);
  EXPECT_EQ(Cal.GradBmp.Pixel(50, 50), Gray32(128));
  // Layout 4, one cell: ring j (j = 0..99) in weight (j x 256) div 100.
  Cal.SetDrawGradient32(200, 200, 1, kBlack, kWhite, kWhite, kWhite, 0.0f, 1.0f, 1.0f, 1.0f, gsVertCenter);
  EXPECT_EQ(Cal.GradBmp.Pixel(0, 0), clBlack32);
  EXPECT_EQ(Cal.GradBmp.Pixel(199, 120), clBlack32);
  EXPECT_EQ(Cal.GradBmp.Pixel(100, 100), Gray32(253));
}

TEST_F(GradientTest, DiagonalLayoutsAreSquareAndFilled) {
  for (TGradientStyle layout : {gsElliptic, gsRectangle, gsHorizCenter}) {  // layouts 2, 3, 5
    Cal.SetDrawGradient32(300, 200, 3, kRed, kBlue, kBlue, kBlue, 0.0f, 1.0f, 1.0f, 1.0f, layout);
    EXPECT_EQ(Cal.GradBmp.Width(), 200) << int(layout);
    EXPECT_EQ(Cal.GradBmp.Height(), 200) << int(layout);
    for (int i = 0; i < 200 * 200; ++i) {
      const TColor32 c = Cal.GradBmp.Bits()[i];
      ASSERT_EQ(GreenComponent(c), 0) << int(layout) << " " << i;  // red to blue only, no grey fill
      ASSERT_EQ(AlphaComponent(c), 255);
    }
  }
}

TEST_F(GradientTest, OtherLayoutsDrawNothing) {
  Cal.Gradrawn = false;
  Cal.GradBmp.SetSize(150, 150);
  Cal.GradBmp.Clear(clGreen32);
  Cal.SetDrawGradient32(150, 150, 3, kRed, kBlue, kBlue, kBlue, 0.0f, 1.0f, 1.0f, 1.0f, gsRadial2);
  EXPECT_EQ(Cal.GradBmp.Pixel(75, 75), clGreen32);
}

TEST(RotateInto, SizesToTheTurnedBoundsAndFillsTheRestGrey) {
  TBitmap32 src(11, 11);
  src.Clear(clRed32);
  TBitmap32 dst;
  RotateInto(src, dst, 45);
  EXPECT_EQ(dst.Width(), 14);  // Round(10 cos 45 + 10 sin 45)
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(dst.Pixel(7, 7), clRed32);
}

TEST_F(GradientTest, PresetsComeFromTheParametersDialogsList) {
  Params.GradientPresetList.Lines = {"G0=$FF000000$FFFFFFFF,$0000$2710", "Fire=$FFFF0000$FFFFFF00,$0000$2710",
                                     "Broken=$FFFF0000,$00"};
  Cal.DrawGradient32(200, 100, "fire", 1, gsHorizontal);
  EXPECT_EQ(Cal.GradBmp.Pixel(0, 0), clRed32);
  EXPECT_EQ(GradientToString(Params.GradientEditor), "$FFFF0000$FFFFFF00,$0000$2710");
  Cal.DrawGradient32(200, 100, "Unknown", 1, gsHorizontal);  // keeps the editor's gradient
  EXPECT_EQ(Cal.GradBmp.Pixel(0, 0), clRed32);
  EXPECT_THROW(Cal.DrawGradient32(200, 100, "Broken", 1, gsHorizontal), EGradientStringError);
}

// ---------------------------------------------------------------- picture style

class TSourceHost : public test::TRecordingHost {
 public:
  void GetImageSource(TBitmap32& source) override {
    source.SetSize(2, 1);
    source.SetPixel(0, 0, clRed32);
    source.SetPixel(1, 0, clBlue32);
  }
};

TEST_F(GradientTest, PictureStyleStretchesTheNamedPicture) {
  const auto file = std::filesystem::temp_directory_path() / "qtx_gradient_picture.png";
  TBitmap32 pic(2, 2);
  pic.SetPixel(0, 0, clRed32);
  pic.SetPixel(1, 0, clGreen32);
  pic.SetPixel(0, 1, clBlue32);
  pic.SetPixel(1, 1, clWhite32);
  SaveBitmap32ToPng(file, pic);
  Params.SettingMAP.Map = file.string();
  ASSERT_TRUE(Cal.GetFile());
  Cal.DrawGradient(120, 100, kBlack, kWhite, 0, gsLoad);
  EXPECT_EQ(Cal.GradBmp.Pixel(10, 10), clRed32);
  EXPECT_EQ(Cal.GradBmp.Pixel(110, 10), clGreen32);
  EXPECT_EQ(Cal.GradBmp.Pixel(10, 90), clBlue32);
  EXPECT_EQ(Cal.GradBmp.Pixel(110, 90), clWhite32);
  std::filesystem::remove(file);

  Params.SettingMAP.Map = "no such picture.png";
  EXPECT_FALSE(Cal.GetFile());
  Params.SettingMAP.Map.clear();
  EXPECT_FALSE(Cal.GetFile());
}

TEST_F(GradientTest, PictureStyleFromTheImageSource) {
  TSourceHost host;
  Cal.SetHost(&host);
  Params.SettingMAP.Map = kFromImageSource;
  Cal.DrawGradient(100, 100, kBlack, kWhite, 0, gsLoad);
  EXPECT_EQ(Cal.GradBmp.Pixel(10, 50), clRed32);
  EXPECT_EQ(Cal.GradBmp.Pixel(90, 50), clBlue32);
  Cal.SetHost(nullptr);
}

}  // namespace
}  // namespace qtx
