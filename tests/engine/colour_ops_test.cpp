#include "engine/colour_ops.h"

#include <gtest/gtest.h>

#include "engine/cal.h"
#include "engine_test_util.h"

namespace qtx::test {
namespace {

// MapTexture(Coeff) multiplies each channel by Coeff/10 * sin(map / 255):
// Coeff 10 on a white map: 200 * sin(1) = 168.29.
TEST_F(EngineTest, MapTextureByTheBuffersGrey) {
  const struct {
    float coeff;
    TColor32 buffer;
    int expected;
  } cases[] = {
      {10, clWhite32, 168},   {10, clBlack32, 0}, {0, clWhite32, 0},  // 0 behaves as 0.001: 200 * 0.0001 * 0.84 = 0.017
      {20, Gray32(127), 191},                                         // 2 * 200 * sin(127/255) = 191.08
      {40, clWhite32, 255},                                           // held to 255
  };
  for (const auto& c : cases) {
    Cal.bmap = Flat(3, 2, Gray32(200, 50));
    Cal.CopyToBuffer();
    Cal.imBuffer.Clear(c.buffer);
    Cal.bmap = Flat(3, 2, Gray32(200, 50));
    Cal.MapTexture(c.coeff);
    EXPECT_TRUE(SamePixels(Cal.bmap, Flat(3, 2, Gray32(static_cast<uint8_t>(c.expected), 50)))) << c.coeff;
  }
}

TEST_F(EngineTest, MapTextureBlendsAHalfTransparentBufferOverTheScratch) {
  Cal.bmap = Flat(2, 2, Gray32(200));
  Cal.CopyToBuffer();
  Cal.imBuffer.Clear(0x80000000u);  // black at alpha 128
  // Over a white scratch of the same size: grey 127; 200 * sin(127/255) = 95.54.
  Cal.tBufr = Flat(2, 2, clWhite32);
  Cal.MapTexture(10);
  EXPECT_EQ(Cal.bmap.Pixel(1, 1), Gray32(96));
  // Over a scratch of another size (transparent black): the map is black.
  Cal.bmap = Flat(2, 2, Gray32(200));
  Cal.tBufr = Flat(5, 5, clWhite32);
  Cal.MapTexture(10);
  EXPECT_EQ(Cal.bmap.Pixel(1, 1), Gray32(0));
}

TEST_F(EngineTest, MapTexture2UsesTheScratchAsTheCallerLeftIt) {
  Cal.bmap = Flat(2, 1, Gray32(200));
  Cal.CopyToBuffer();  // a buffer of 200 that must not be used
  Cal.tBufr = GreyBitmap(2, 1, {0, 255});
  Cal.MapTexture2(10);
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Gray32(0));
  EXPECT_EQ(Cal.bmap.Pixel(1, 0), Gray32(168));
}

// Pixels pair in linear order; a map with fewer pixels ends the walk.
TEST(ModulateByMap, PairsLinearlyAndStopsWhereTheMapEnds) {
  const auto table = MakeMapTable(10);  // white: x 0.8415
  TBitmap32 img = Flat(2, 2, Gray32(200));
  ModulateByMap(img, GreyBitmap(3, 1, {255, 0, 255}), table);
  EXPECT_EQ(img.Pixel(0, 0), Gray32(168));
  EXPECT_EQ(img.Pixel(1, 0), Gray32(0));
  EXPECT_EQ(img.Pixel(0, 1), Gray32(168));  // pixel 2 pairs with map pixel (2, 0)
  EXPECT_EQ(img.Pixel(1, 1), Gray32(200));  // beyond the map: untouched
  TBitmap32 untouched = Flat(2, 2, Gray32(200));
  ModulateByMap(untouched, TBitmap32(), table);
  EXPECT_TRUE(SamePixels(untouched, Flat(2, 2, Gray32(200))));
}

// With k = sin(1) * amount - amount = -0.31706 for amount 2 on a white map:
// red moves by 10 * 0.5 * k = -1.585 (100 -> 98.41), lightness by 0.5 * k =
// -0.1585 (0.39216 -> 0.23363, 59.58 of 255).
TEST_F(EngineTest, MapChromaTextureJitters) {
  const struct {
    float r, v;
    bool flag;
    TColor32 expected;
  } cases[] = {
      {0, 0, false, Color32(100, 100, 100, 70)},  // no jitter: unchanged
      {10, 0, false, Color32(98, 100, 100, 70)},
      {10, 0, true, Color32(82, 84, 84, 70)},  // then x sin(1): 98 -> 82.46, 100 -> 84.15
      {0, 1, false, Color32(60, 60, 60, 70)},
  };
  for (const auto& c : cases) {
    Cal.bmap = Flat(2, 2, Gray32(100, 70));
    Cal.tBufr = Flat(2, 2, clWhite32);
    Cal.MapChromaTexture(10, 5, 0, c.v, c.r, 0, 0, 2, c.flag);  // hue jitter does nothing on grey
    EXPECT_TRUE(SamePixels(Cal.bmap, Flat(2, 2, c.expected))) << c.r << " " << c.v << " " << c.flag;
  }
}

TEST(ColorRotate, TurnsTheBitsOfTheColour) {
  const struct {
    TColor32 in;
    int turns;
    TColor32 out;
  } cases[] = {
      {Color32(255, 0, 0, 9), 8, Color32(0, 255, 0)},
      {Color32(0, 0, 128, 9), 1, Color32(1, 0, 0)},  // the top bit of B enters R
      {Color32(0, 0, 255), 8, Color32(255, 0, 0)},
      // From nine turns on the bits kept above bit 23 come back in at bit 0:
      // a pure 24-bit rotation would give (254, 1, 0).
      {Color32(0, 0, 255), 9, Color32(255, 1, 0)},
      {Color32(255, 0, 0), 9, Color32(0, 254, 1)},
      {Color32(10, 20, 30, 5), -3, Color32(10, 20, 30)},
      {Color32(10, 20, 30, 5), 0, Color32(10, 20, 30)},
  };
  for (const auto& c : cases) EXPECT_EQ(RotateColorBits(c.in, c.turns), c.out) << c.turns;
}

TEST_F(EngineTest, ColorRotateAmountZeroIsOneAndLongRunsMatchTheTurns) {
  Cal.bmap = Flat(2, 1, Color32(0, 0, 128, 3));
  Cal.ColorRotate(0);
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Color32(1, 0, 0));
  // Long runs go once per distinct colour; they must equal the turns done one by one.
  TBitmap32 img = Noise(16, 16);
  TBitmap32 expected = img;
  for (int i = 0; i < 256; ++i) expected.Bits()[i] = RotateColorBits(img.Bits()[i], 1000);
  RotateColors(img, 1000);
  EXPECT_TRUE(SamePixels(img, expected));
}

TEST_F(EngineTest, RasterFills) {
  const struct {
    void (TCal::*op)(TColor);
    TColor color;
    TColor32 in, out;
  } cases[] = {
      {&TCal::XORColor, 0x0000FF, Color32(255, 255, 255, 40), Color32(0, 255, 255)},  // white xor red: cyan
      {&TCal::NotXORColor, 0x0000FF, clWhite32, Color32(255, 0, 0)},
      {&TCal::MaskColor, 0x00FF00, Color32(30, 200, 90, 0), Color32(0, 200, 0)},
      {&TCal::MergeColor, 0x0000FF, Color32(0, 12, 0, 0), Color32(255, 12, 0)},
      {&TCal::XORColor, 0x102030, Color32(1, 2, 3), Color32(0x31, 0x22, 0x13)},
  };
  for (const auto& c : cases) {
    Cal.bmap = Flat(2, 2, c.in);
    (Cal.*c.op)(c.color);
    EXPECT_TRUE(SamePixels(Cal.bmap, Flat(2, 2, c.out))) << std::hex << c.in;
  }
}

TEST_F(EngineTest, BrightenLightenGrayScale) {
  Cal.bmap = GreyBitmap(5, 1, {0, 50, 100, 150, 250}, 33);
  Cal.Brighten();
  EXPECT_TRUE(SamePixels(Cal.bmap, GreyBitmap(5, 1, {0, 52, 103, 154, 255}, 33)));  // 4.5 rounds to 4
  Cal.bmap = GreyBitmap(2, 1, {128, 10}, 33);
  Cal.Lighten();
  EXPECT_TRUE(SamePixels(Cal.bmap, GreyBitmap(2, 1, {142, 16}, 33)));
  Cal.bmap = Flat(1, 1, Color32(100, 50, 200, 12));
  Cal.GrayScale();
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Gray32(81, 12));
}

TEST_F(EngineTest, NegativeTwiceRestores) {
  const TBitmap32 img = Noise(5, 3);
  Cal.bmap = img;
  Cal.Negative();
  EXPECT_EQ(Cal.bmap.Pixel(2, 2), img.Pixel(2, 2) ^ 0x00FFFFFFu);
  Cal.Negative();
  EXPECT_TRUE(SamePixels(Cal.bmap, img));
}

TEST_F(EngineTest, TintTakesTheColoursChannels) {
  Cal.bmap = Flat(1, 1, Color32(10, 200, 50, 128));
  Cal.Tint(0x0000FF);  // $00BBGGRR: red
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Color32(200, 0, 0, 128));
  Cal.bmap = Flat(1, 1, Color32(10, 200, 50, 128));
  Cal.Tint(0x7F0000);  // blue 127: 127 * 200 / 255 = 99.6
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Color32(0, 0, 100, 128));
}

TEST_F(EngineTest, ExchColorWindows) {
  const TColor from = 0x0A0AFA;  // R 250, G 10, B 10
  const TColor to = 0x030201;    // R 1, G 2, B 3
  const struct {
    TColor32 pixel;
    uint16_t tol;
    bool replaced;
  } cases[] = {
      {Color32(250, 10, 10, 7), 0, true}, {Color32(251, 10, 10), 0, false},
      {Color32(255, 0, 20, 7), 10, true},  // window 240..255, 0..20, 0..20
      {Color32(255, 0, 21), 10, false},   {Color32(0, 255, 128), 255, true},
      {Color32(239, 10, 10), 10, false},
  };
  for (const auto& c : cases) {
    Cal.bmap = Flat(1, 1, c.pixel);
    Cal.ExchColor(from, to, c.tol);
    const TColor32 expected = c.replaced ? Color32(1, 2, 3, AlphaComponent(c.pixel)) : c.pixel;
    EXPECT_EQ(Cal.bmap.Pixel(0, 0), expected) << std::hex << c.pixel << " tol " << std::dec << c.tol;
  }
}

}  // namespace
}  // namespace qtx::test
