// The transparency mask: tolerances, colour and hue rules, threshold,
// smoothing, merge, the editor's state rules and the layer's new alpha.
#include <gtest/gtest.h>

#include "document/mask_editor.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "progress/progress.h"
#include "test_support.h"

namespace qtx {
namespace {

// The colour tolerance grows as 250 times the slider fraction, so 5 gives 12.5, expected as 13.
// The expected V values match 128 times the fraction, rounded, but with a floor of 1: 10 gives
// 12.8, hence 13, and 0 still gives 1.
TEST(MaskEditorRules, TolerancesOfBothRules) {
  const struct {
    int slider, colourT, hueV, hueT;
  } cases[] = {{0, 0, 1, 0}, {5, 13, 6, 2}, {10, 25, 13, 7}, {50, 125, 64, 55}, {100, 250, 128, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider);
    const float x = float(c.slider) / 100.0f;
    EXPECT_EQ(MaskColorTolerance(x), c.colourT);
    EXPECT_EQ(MaskHueTolerance(x).V, c.hueV);
    EXPECT_EQ(MaskHueTolerance(x).T, c.hueT);
  }
}

TEST(MaskEditorRules, ColourRuleMarksPixelsWithinTheToleranceOnEveryChannel) {
  const TColor32 ref = Color32(100, 150, 200);
  // Pixel by pixel against ref: equal; 13 off on all three channels; 14 off on red alone; 13 off
  // on blue alone; black, up to 200 off. Slider 5 means a tolerance of 13, so a difference of 13
  // is still inside and 14 on a single channel is enough to fall outside.
  const TBitmap32 image = test::FromPixels(
      5, 1, {ref, Color32(113, 137, 213), Color32(114, 150, 200), Color32(100, 150, 187), Color32(0, 0, 0)});
  struct Case {
    int slider;
    std::vector<TColor32> mask;
  };
  const TColor32 B = clBlack32, W = clWhite32;
  const Case cases[] = {{0, {B, W, W, W, W}}, {5, {B, B, W, B, W}}, {100, {B, B, B, B, B}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    // BuildMaskFromColor reads the picture and writes the mask in the same bitmap, so each case
    // must start from a fresh copy.
    TBitmap32 mask = image;
    BuildMaskFromColor(mask, ref, float(c.slider) / 100.0f, false);
    EXPECT_TRUE(test::HasPixels(mask, 5, 1, c.mask));
  }
}

// Black marks a match. On a hue circle of 0 to 255, a component of 20 beside a red of 255 shifts
// the hue by about 3.3, so both reddish pixels lie within 7 of pure red, one of them across the
// wrap; green is 85 away.
TEST(MaskEditorRules, HueRuleClosesTheCircleAt255) {
  // Hues: pure red 0; a red leaning to blue near 255; green 85; a red
  // leaning to yellow a little above 0.
  const TBitmap32 image =
      test::FromPixels(4, 1, {Color32(255, 0, 0), Color32(255, 0, 20), Color32(0, 255, 0), Color32(255, 20, 0)});
  TBitmap32 mask = image;
  BuildMaskFromColor(mask, Color32(255, 0, 0), 0.10f, true);  // t = 7
  EXPECT_TRUE(test::HasPixels(mask, 4, 1, {clBlack32, clBlack32, clWhite32, clBlack32}));
  mask = image;
  // Here the hue rule differs from the colour rule: with tolerance 0 even the reference colour
  // itself stays white, whereas the colour rule at 0 still marks exact matches.
  BuildMaskFromColor(mask, Color32(255, 0, 0), 0.0f, true);  // t = 0: nothing
  EXPECT_TRUE(test::HasPixels(mask, 4, 1, {clWhite32, clWhite32, clWhite32, clWhite32}));
}

TEST(MaskEditorRules, ThresholdInvertClearAndGrey) {
  // The cut lies between grey 190 and 191. The third pixel is pure white with alpha 0xFE and is
  // still expected black, so alpha takes part in the comparison and a mask must be opaque to keep
  // its white.
  TBitmap32 m = test::FromPixels(4, 1, {Gray32(190), Gray32(191), 0xFEFFFFFFu, Gray32(255)});
  ThresholdMask(m);
  EXPECT_TRUE(test::HasPixels(m, 4, 1, {clBlack32, clWhite32, clBlack32, clWhite32}));
  // Inverting turns each colour channel c into 255 - c and keeps alpha: 200, 100, 0 become 55,
  // 155, 255 while the 7 stays.
  TBitmap32 g = test::FromPixels(2, 1, {Gray32(10), Color32(200, 100, 0, 7)});
  InvertMask(g);
  EXPECT_TRUE(test::HasPixels(g, 2, 1, {Gray32(245), Color32(55, 155, 255, 7)}));
  MakeGreyMask(g);
  // The weights 61, 174 and 21 add up to 256, so the shift by 8 normalises them and white stays
  // 255. Here the sum is 35680, which gives 139 after truncation.
  EXPECT_EQ(g.Pixel(1, 0), Gray32((55 * 61 + 155 * 174 + 255 * 21) >> 8));
  ClearMask(g);
  EXPECT_TRUE(test::HasPixels(g, 2, 1, {clWhite32, clWhite32}));
}

// Supplies the calculation engine and a silent progress object that the tests below run with. Both
// are registered through global setters as pointers to the fixture's own members, so TearDown must
// clear them before those members are destroyed.
class MaskEditorEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCal(&FCal);
    SetProgress(&FProgress);
  }
  void TearDown() override {
    SetCal(nullptr);
    SetProgress(nullptr);
  }
  // Left half black, right half white.
  static TBitmap32 HalfMask(int w, int h) {
    TBitmap32 m(w, h);
    m.Clear(clWhite32);
    m.FillRectS(0, 0, w / 2, h, clBlack32);
    return m;
  }
  TCal FCal;
  TSilentProgress FProgress;
};

TEST_F(MaskEditorEngine, SmoothingGivesAHardMaskWithASoftBorder) {
  // Both smoothing strengths must meet the same bounds, so one set of checks serves the two
  // functions.
  for (bool more : {false, true}) {
    SCOPED_TRACE(more);
    TBitmap32 m = HalfMask(20, 6);
    if (more)
      SmoothMaskEdgeMore(m);
    else
      SmoothMaskEdge(m);
    ASSERT_EQ(m.Width(), 20);
    // The border lies between columns 9 and 10. Columns 6 and 13 are the nearest ones required to
    // keep their pure value, which limits how far the smoothing may spread.
    for (int x : {4, 6}) EXPECT_EQ(RedComponent(m.Pixel(x, 3)), 0) << x;
    for (int x : {13, 15}) EXPECT_EQ(RedComponent(m.Pixel(x, 3)), 255) << x;
    int grey = 0;
    // Both 0 and 255 leave remainder 0 modulo 255, so this counts the pixels that are neither
    // black nor white.
    for (int x = 7; x < 13; ++x) grey += RedComponent(m.Pixel(x, 3)) % 255 != 0;
    EXPECT_GE(grey, 1);
    EXPECT_LE(grey, 4);
  }
}

TEST_F(MaskEditorEngine, MergeKeepsTheDarkerMask) {
  const TBitmap32 mask = test::FromPixels(3, 1, {Gray32(40), Gray32(128), Gray32(255)});
  TBitmap32 dark(3, 1);
  dark.Clear(Gray32(10));
  TBitmap32 m = mask;
  MergeMask(m, dark);
  EXPECT_TRUE(test::HasPixels(m, 3, 1, {Gray32(10), Gray32(10), Gray32(10)}));
  // The second mask differs in size from the first on purpose: the merge must cope with that and
  // leave the target at 3 x 1. White is the neutral value, since the darker of any grey and 255 is
  // the grey.
  TBitmap32 white(7, 2);
  white.Clear(clWhite32);
  m = mask;
  MergeMask(m, white);
  EXPECT_TRUE(test::SamePixels(m, mask));
}

TEST_F(MaskEditorEngine, TheEditorBuildsFromAColourOnlyOnceOneIsChosen) {
  TMaskEditorModel model;
  // Alpha differs in all three pixels because Prepare turns the layer's alpha into the starting
  // grey mask. The first and third colours differ by just 2 on green, which separates range 0 from
  // range 5 later on.
  TBitmap32 layer = test::FromPixels(3, 1, {Color32(10, 20, 30, 200), Color32(200, 0, 0, 50), Color32(10, 22, 30, 0)});
  model.Prepare(layer);
  EXPECT_TRUE(test::HasPixels(model.Mask, 3, 1, {Gray32(200), Gray32(50), Gray32(0)}));
  // No colour yet: range and rule changes do nothing.
  model.Range = 50;
  model.HueRule = true;
  model.SetTransparency();
  EXPECT_TRUE(test::HasPixels(model.Mask, 3, 1, {Gray32(200), Gray32(50), Gray32(0)}));
  model.HueRule = false;
  model.Range = 0;
  model.PickMode = true;
  // Picking stores the colour as opaque although alpha 0 is passed in, and rebuilds the mask at
  // once. The first pixel matches despite its alpha of 200, so the match ignores alpha.
  model.PickColor(Color32(10, 20, 30, 0));
  EXPECT_EQ(model.PickedColor, Color32(10, 20, 30));
  EXPECT_TRUE(test::HasPixels(model.Mask, 3, 1, {clBlack32, clWhite32, clWhite32}));
  model.Range = 5;
  model.SetTransparency();
  EXPECT_TRUE(test::HasPixels(model.Mask, 3, 1, {clBlack32, clWhite32, clBlack32}));
  EXPECT_TRUE(test::SamePixels(model.Image, layer));
  // A smoothing item checked, then unchecked: the plain mask from the colour.
  model.ToggleSmoothing(1);
  EXPECT_EQ(model.Smoothing, 1);
  // Toggling the item that is already on sets Smoothing back to 0 and rebuilds the mask from the
  // picked colour, so no trace of the smoothing remains.
  model.ToggleSmoothing(1);
  EXPECT_EQ(model.Smoothing, 0);
  EXPECT_TRUE(test::HasPixels(model.Mask, 3, 1, {clBlack32, clWhite32, clBlack32}));
  // A loaded picture ends picking; unchecking smoothing then reloads it.
  TBitmap32 picture(1, 1);
  picture.Clear(Gray32(90));
  model.LastMaskFile = "mask.png";
  // The 1 x 1 picture is stretched to the size of the layer, so its single grey fills all three
  // mask pixels.
  model.LoadPicture(picture);
  EXPECT_FALSE(model.PickMode);
  EXPECT_TRUE(test::HasPixels(model.Mask, 3, 1, {Gray32(90), Gray32(90), Gray32(90)}));
  model.ToggleSmoothing(2);
  int reloads = 0;
  // The picked colour is still stored at this point, yet the mask must come from the callback: a
  // loaded picture takes precedence as the source. The callback fills the bitmap and returns true
  // to report success.
  model.ToggleSmoothing(2, [&](TBitmap32& b) {
    ++reloads;
    b = picture;
    return true;
  });
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(test::HasPixels(model.Mask, 3, 1, {Gray32(90), Gray32(90), Gray32(90)}));
}

TEST_F(MaskEditorEngine, ApplyingGivesTheLayerTheMaskAsAlpha) {
  TBitmapLayerPlus layer;
  layer.Bitmap = test::NoiseBitmap(4, 2, 3);
  layer.Scaled = false;
  const TBitmap32 image = test::NoiseBitmap(4, 2, 4);
  const TBitmap32 mask = test::FromPixels(4, 2, {Gray32(0), Gray32(10), Gray32(128), Gray32(255), Color32(255, 0, 0),
                                                  Color32(0, 255, 0), Color32(0, 0, 255), clWhite32});
  ASSERT_TRUE(ApplyLayerMask(layer, image, mask));
  // Grey mask pixels pass their value on as alpha. Coloured ones go through the 61, 174, 21
  // weights: red gives 255 * 61 >> 8 = 60, green 173 and blue 20.
  const uint8_t alphas[8] = {0, 10, 128, 255, 60, 173, 20, 255};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(AlphaComponent(layer.Bitmap.Bits()[i]), alphas[i]) << i;
    // The colours come from the image argument and not from the layer's former pixels, which is
    // why the two noise bitmaps use different seeds.
    EXPECT_EQ(layer.Bitmap.Bits()[i] & 0xFFFFFFu, image.Bits()[i] & 0xFFFFFFu) << i;
  }
  EXPECT_TRUE(layer.Scaled);
  EXPECT_EQ(layer.Bitmap.DrawMode, dmCustom);
  // A smaller mask is stretched over the layer.
  TBitmap32 half(2, 1);
  // A uniform grey makes the result independent of how the stretch interpolates.
  half.Clear(Gray32(77));
  ASSERT_TRUE(ApplyLayerMask(layer, image, half));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AlphaComponent(layer.Bitmap.Bits()[i]), 77) << i;
  // An empty image changes nothing.
  const TBitmap32 kept = layer.Bitmap;
  // The call reports false and must leave the layer's existing pixels and alpha as they were.
  EXPECT_FALSE(ApplyLayerMask(layer, TBitmap32(), mask));
  EXPECT_TRUE(test::SamePixels(layer.Bitmap, kept));
}

}  // namespace
}  // namespace qtx
