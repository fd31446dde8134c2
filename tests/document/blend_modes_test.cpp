#include <gtest/gtest.h>

#include "document/blend_modes.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {
namespace {

// Runs mode `index` on one pixel and gives the new background.
TColor32 Blend(int index, TColor32 f, TColor32 b, TColor32 m = 255) {
  GetViewBlendCombiner(index)(f, b, m);
  return b;
}

TColor32 Grey(int v, int a = 255) { return Color32(v, v, v, a); }

TEST(LayerBlendModes, NamesAndIndexMaps) {
  const auto names = ViewBlendModeNames();
  ASSERT_EQ(names.size(), 27u);
  EXPECT_EQ(names.front(), "Normal");
  EXPECT_EQ(names[8], "Color Dodge");
  EXPECT_EQ(names[17], "Negation");
  EXPECT_EQ(names.back(), "Lightness");
  for (int i = 0; i < kLayerBlendModeCount; ++i) {
    ASSERT_NE(GetViewBlendCombiner(i), nullptr) << i;
    EXPECT_EQ(ViewBlendIndexOf(GetViewBlendCombiner(i)), i);
    EXPECT_EQ(GetLayerBlendCombiner(i), GetViewBlendCombiner(i));
  }
  EXPECT_EQ(GetViewBlendCombiner(-1), nullptr);
  EXPECT_EQ(GetViewBlendCombiner(28), nullptr);
  EXPECT_EQ(ViewBlendIndexOf(nullptr), -1);
  TPixelCombineEvent other = [](TColor32, TColor32&, TColor32) {};
  EXPECT_EQ(ViewBlendIndexOf(other), -1);
  for (int i = 0; i < kLayerBlendModeNameCount; ++i) EXPECT_EQ(ViewBlendIndexByName(names[size_t(i)]), i);
  EXPECT_EQ(ViewBlendIndexByName("Color Burn"), 9);
  EXPECT_EQ(ViewBlendIndexByName("color burn"), -1);
  EXPECT_EQ(ViewBlendIndexByName(""), -1);
}

// Mode values at full coverage for f = 200 over b = 100, worked out from each
// mode's formula (divisions round down).
TEST(LayerBlendModes, ModeValuesAtFullCoverage) {
  struct Case {
    int index;
    int x;
  } cases[] = {{0, 200},  {1, 78},   {2, 222},  {3, 156},  {4, 181},  {5, 134},  {6, 141},
               {7, 189},  {8, 255},  {9, 57},   {10, 200}, {11, 100}, {12, 255}, {13, 44},
               {14, 150}, {15, 100}, {16, 144}, {17, 210}, {18, 255}, {19, 225}, {20, 135},
               {27, 200}};
  for (const Case& c : cases) EXPECT_EQ(Blend(c.index, Grey(200), Grey(100)), Grey(c.x)) << "mode " << c.index;
}

TEST(LayerBlendModes, SingleChannelModesTouchOnlyTheirChannel) {
  const TColor32 f = Color32(10, 20, 30), b = Color32(200, 150, 100);
  EXPECT_EQ(Blend(21, f, b), Color32(10, 150, 100));
  EXPECT_EQ(Blend(22, f, b), Color32(200, 20, 100));
  EXPECT_EQ(Blend(23, f, b), Color32(200, 150, 30));
}

TEST(LayerBlendModes, OpaqueLayerAtFullOpacityCoversExactly) {
  EXPECT_EQ(Blend(0, clWhite32, clBlack32), clWhite32);
  // Glow shows its mode value too at full coverage...
  EXPECT_EQ(Blend(18, clWhite32, clWhite32), clWhite32);
  // ...and mixes with 255 - c below it: white over white at weight 127 gives 254.
  EXPECT_EQ(Blend(18, clWhite32, clWhite32, 128), Grey(254));
  // Below full coverage the weight is floor(Fa * m / 256): 255 * 254 / 256 = 253.
  EXPECT_EQ(Blend(0, clWhite32, clBlack32, 254), Grey(252, 255));
}

TEST(LayerBlendModes, MixingRoundsTowardMinusInfinity) {
  const TColor32 half = Grey(200, 128);  // weight 128 * 255 / 256 = 127
  EXPECT_EQ(Blend(0, half, Grey(100)), Grey(149));  // 100 + floor(100 * 127 / 256)
  EXPECT_EQ(Blend(0, Grey(100, 128), Grey(200)), Grey(150));  // 200 + floor(-100 * 127 / 256)
}

TEST(LayerBlendModes, EdgeCasesOfTheModeFormulas) {
  EXPECT_EQ(Blend(13, Grey(128), Grey(128)), Grey(0));    // Subtractive uses 256
  EXPECT_EQ(Blend(8, Grey(255), Grey(40)), Grey(255));    // Color Dodge, f = 255
  EXPECT_EQ(Blend(9, Grey(0), Grey(40)), Grey(0));        // Color Burn, f = 0
  EXPECT_EQ(Blend(19, Grey(90), Grey(0)), Grey(0));       // Heat, b = 0
  EXPECT_EQ(Blend(20, Grey(0), Grey(90)), Grey(0));       // Freeze, f = 0
  EXPECT_EQ(Blend(4, Grey(255), Grey(3)), Grey(255));     // Reflect, f = 255
  EXPECT_EQ(Blend(18, Grey(3), Grey(255)), Grey(255));    // Glow, b = 255
}

TEST(LayerBlendModes, HslModes) {
  // Hue over a grey background stays grey (the background has no saturation).
  const TColor32 hue = Blend(24, Color32(0, 0, 255), Grey(128));
  EXPECT_EQ(RedComponent(hue), GreenComponent(hue));
  EXPECT_EQ(GreenComponent(hue), BlueComponent(hue));
  // Saturation over grey takes hue 0 (red) with the layer's saturation: HSL
  // (0, 1, 128/255) gives red 255 and the other channels M1 = 2L - 1 -> 1.
  EXPECT_EQ(Blend(25, Color32(0, 0, 255), Grey(128)), Color32(255, 1, 1));
  // Lightness of white over a colour gives white.
  EXPECT_EQ(Blend(26, clWhite32, Color32(10, 200, 30)), clWhite32);
}

TEST(LayerBlendModes, TransparentLayerOrZeroMasterAlphaChangeNothing) {
  TRandomLcg g{99};
  for (int i = 0; i < kLayerBlendModeCount; ++i) {
    for (int k = 0; k < 20; ++k) {
      const TColor32 f = g.Step(), b = g.Step();
      EXPECT_EQ(Blend(i, f & 0x00FFFFFFu, b), b) << i;
      EXPECT_EQ(Blend(i, f, b, 0), b) << i;
      EXPECT_EQ(Blend(i, f, b, 0x100), b) << i;  // only the low 8 bits count
    }
  }
}

TEST(LayerBlendModes, BackgroundAlphaStaysAndHighMasterBitsAreIgnored) {
  TRandomLcg g{4};
  for (int i = 0; i < kLayerBlendModeCount; ++i) {
    for (int k = 0; k < 50; ++k) {
      const TColor32 f = g.Step(), b = g.Step();
      EXPECT_EQ(AlphaComponent(Blend(i, f, b, 200)), AlphaComponent(b)) << i;
      EXPECT_EQ(Blend(i, f, b, 0x1FF), Blend(i, f, b, 255)) << i;
    }
  }
}

TEST(LayerBlendModes, UnnamedModeEqualsNormal) {
  TRandomLcg g{27};
  for (int k = 0; k < 2000; ++k) {
    const TColor32 f = g.Step(), b = g.Step(), m = g.Step();
    EXPECT_EQ(Blend(27, f, b, m), Blend(0, f, b, m));
  }
}

TEST(LayerBlendModes, BitmapInCustomModeCallsTheRoutinePerPixel) {
  TBitmap32 layer(3, 2), back(3, 2);
  layer.Clear(Grey(200));
  back.Clear(Grey(100));
  layer.DrawMode = dmCustom;
  layer.OnPixelCombine = GetViewBlendCombiner(1);  // Multiply
  back.Draw(0, 0, layer);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.Pixel(x, y), Grey(78));
}

TEST(LayerBlendModes, SquareRootTable) {
  EXPECT_EQ(BlendSqrt(0), 0);
  EXPECT_EQ(BlendSqrt(2), 1);
  EXPECT_EQ(BlendSqrt(3), 2);
  EXPECT_EQ(BlendSqrt(65025), 255);
  EXPECT_EQ(BlendSqrt(65535), 255);
}

}  // namespace
}  // namespace qtx
