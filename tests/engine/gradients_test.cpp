#include "engine/gradients.h"

#include <gtest/gtest.h>

#include "engine/multi_stop_gradients.h"
#include "engine_test_util.h"
#include "codecs/png_codec.h"
#include "textures/gradient_string.h"
#include "textures/texture_parameters_state.h"
#include "tools/gradient_map.h"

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
