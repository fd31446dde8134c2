// Adjust Colors: the integer HSL model with hand-worked values (ties and
// wraps), the hue shift and its strip, the tone curve of the adjustment
// record, and the dialog's model on a document.
#include "tools/lut_adjust.h"

#include <gtest/gtest.h>

#include "document/document.h"
#include "effects/effect_services.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"

namespace qtx {
namespace {

TBitmap32 EveryByte() {
  TBitmap32 b(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - ((x + y) & 255))));
  return b;
}

TEST(IntegerHslValues, WorkedByHand) {
  const struct {
    TColor32 c;
    int h, s, l;
  } forward[] = {
      {Color32(255, 0, 0), 0, 255, 127},
      {Color32(255, 255, 0), 42, 255, 127},  // red and green tie: red's formula
      {Color32(0, 255, 255), 127, 255, 127},  // green and blue tie: green's
      {Color32(255, 0, 255), 213, 255, 127},  // red's negative hue gains 255
      {Color32(0, 0, 255), 170, 255, 127},
      {Color32(128, 128, 128), 0, 0, 128},
      {Color32(200, 100, 50), 14, 153, 125},
      {Color32(10, 20, 30), 148, 127, 20},  // -127.5 truncates toward zero
  };
  for (const auto& c : forward) {
    int h, s, l;
    RGBToHSLInt(c.c, h, s, l);
    EXPECT_EQ(h, c.h) << std::hex << c.c;
    EXPECT_EQ(s, c.s) << std::hex << c.c;
    EXPECT_EQ(l, c.l) << std::hex << c.c;
  }
  const struct {
    int h, s, l;
    TColor32 c;
  } back[] = {
      {0, 255, 127, Color32(253, 1, 1, 0)},  // the round trip of pure red is not exact
      {42, 255, 127, Color32(253, 249, 1, 0)},
      {77, 0, 77, Color32(77, 77, 77, 0)},  // grey
      {200, 255, 127, Color32(178, 1, 253, 0)},  // red's hue 285 wraps to 30
      {10, 128, 200, Color32(227, 185, 173, 0)},  // the light half: m2 = S + L - S x L shr 8 - 1
  };
  for (const auto& c : back) EXPECT_EQ(HSLToRGBInt(c.h, c.s, c.l), c.c) << c.h << " " << c.s << " " << c.l;
}

TEST(HueShift, NoTurnKeepsEveryPixelAndDstKeepsItsAlpha) {
  const TBitmap32 src = EveryByte();
  TBitmap32 dst(256, 256);
  dst.Clear(0x3C000000u);
  HueShift(src, dst, 0, 0, 0);
  for (int i = 0; i < 256 * 256; ++i) ASSERT_EQ(dst.Bits()[i], 0x3C000000u | (src.Bits()[i] & 0xFFFFFFu)) << i;
  TBitmap32 same = src;
  HueShift(same, same, 0, 0, 0);
  EXPECT_TRUE(test::SamePixels(same, src));
  TBitmap32 empty, untouched(3, 3);
  HueShift(empty, untouched, 90, 0, 0);
  EXPECT_EQ(untouched.Width(), 3);
}

TEST(HueShift, TurnsTheHueByRoundedStepsAndMovesSaturationAndLightness) {
  const struct {
    int degrees, steps;
  } turns[] = {{180, 128}, {-180, -128}, {90, 64}, {1, 1}, {-1, -1}, {45, 32}, {135, 96}};  // 63.75 -> 64; 95.625 -> 96
  const TColor32 colours[] = {Color32(255, 0, 0), Color32(200, 100, 50), Color32(10, 20, 30), Color32(0, 255, 255),
                              Color32(90, 90, 90)};
  for (const auto& t : turns)
    for (TColor32 c : colours) {
      TBitmap32 src(1, 1), dst(1, 1);
      src.SetPixel(0, 0, c);
      dst.SetPixel(0, 0, 0x11000000u);
      HueShift(src, dst, t.degrees, 0, 0);
      int h, s, l;
      RGBToHSLInt(c, h, s, l);
      int turned = h + t.steps;
      if (turned > 255) turned -= 255;
      if (turned < 0) turned += 255;
      EXPECT_EQ(dst.Pixel(0, 0), 0x11000000u | HSLToRGBInt(turned, s, l)) << t.degrees << " " << std::hex << c;
    }
  // Saturation and lightness deltas are held to 0..255.
  TBitmap32 src(1, 1), dst;
  src.SetPixel(0, 0, Color32(200, 100, 50));
  HueShift(src, dst, 0, -300, 0);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(125, 125, 125, 0));  // a new Dst starts with alpha 0
  HueShift(src, dst, 0, 0, 400);
  EXPECT_EQ(dst.Pixel(0, 0) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(HueStrip, SpectrumRunsRedMagentaBlueCyanGreenYellowAndShiftsWithWrap) {
  const TBitmap32 spectrum = HueSpectrum(267, 10);
  ASSERT_EQ(spectrum.Width(), 267);
  const struct {
    int x, hue;
  } marks[] = {{0, 0}, {45, 212}, {89, 170}, {134, 127}, {178, 85}, {223, 42}};
  for (const auto& m : marks) {
    int h, s, l;
    RGBToHSLInt(spectrum.Pixel(m.x, 9), h, s, l);
    EXPECT_NEAR(h, m.hue, 2) << m.x;
    EXPECT_EQ(AlphaComponent(spectrum.Pixel(m.x, 0)), 255);
  }
  TBitmap32 ramp(10, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) ramp.SetPixel(x, y, TColor32(x));
  const struct {
    int hue, shift;
  } cases[] = {{0, 0}, {90, 2}, {-90, -2}, {36, 1}, {180, 5}, {-180, -5}, {54, 2}};  // Round(2.5) = 2, Round(1.5) = 2
  for (const auto& c : cases) {
    TBitmap32 strip;
    ShiftHueStrip(ramp, strip, c.hue);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(strip.Pixel(x, 1), TColor32(((x - c.shift) % 10 + 10) % 10)) << c.hue << " " << x;
  }
}

TEST(AdjustBitmapByImageInfo, ToneCurveLevelsRangeAndSaturation) {
  // One grey ramp through a record: the red channel's value at some inputs.
  TBitmap32 ramp(256, 1);
  for (int i = 0; i < 256; ++i) ramp.SetPixel(i, 0, Gray32(uint8_t(i), uint8_t(i)));
  const struct {
    TImageInfo info;
    std::vector<std::pair<int, int>> points;  // input -> output
  } cases[] = {
      {[] { TImageInfo i; i.Brightness = 20; return i; }(), {{0, 51}, {100, 151}, {200, 251}, {255, 255}}},
      {[] { TImageInfo i; i.Contrast = 50; return i; }(), {{0, 0}, {64, 33}, {127, 128}, {200, 237}}},
      {[] { TImageInfo i; i.Gamma = 100; return i; }(), {{0, 0}, {64, 3}, {127, 28}, {200, 119}, {255, 255}}},
      // Below Low gives 0 and above High 255 even with a narrower output range.
      {[] { TImageInfo i; i.Low = 50; i.High = 200; i.RangeLow = 100; i.RangeHigh = 150; return i; }(),
       {{40, 0}, {49, 0}, {50, 100}, {127, 128}, {200, 150}, {201, 255}}},
      {[] { TImageInfo i; i.Red = 20; return i; }(), {{0, 51}, {100, 151}, {203, 254}, {204, 255}}},
  };
  for (const auto& c : cases) {
    TBitmap32 out;
    AdjustBitmapByImageInfo(out, ramp, c.info);
    for (auto [in, want] : c.points) {
      EXPECT_EQ(RedComponent(out.Pixel(in, 0)), want) << in;
      EXPECT_EQ(AlphaComponent(out.Pixel(in, 0)), in);  // alpha carried over
    }
  }
  // Saturation -100: grey at the middle of the largest and smallest channel;
  // +100 doubles each channel's distance from it.
  TBitmap32 px(1, 1), out;
  px.SetPixel(0, 0, Color32(200, 100, 50, 9));
  TImageInfo sat;
  sat.Saturation = -100;
  AdjustBitmapByImageInfo(out, px, sat);
  EXPECT_EQ(out.Pixel(0, 0), Color32(125, 125, 125, 9));
  sat.Saturation = 100;
  AdjustBitmapByImageInfo(out, px, sat);
  EXPECT_EQ(out.Pixel(0, 0), Color32(255, 75, 0, 9));
  // The neutral record (any hue) keeps every pixel, also 127.
  const TBitmap32 every = EveryByte();
  TImageInfo neutral;
  neutral.Hue = 40;
  AdjustBitmapByImageInfo(out, every, neutral);
  EXPECT_TRUE(test::SamePixels(out, every));
}

// ---------------------------------------------------------------- the dialog's model

class LutModel : public ::testing::Test {
 protected:
  LutModel() : doc(dir.Path), host(&doc) { doc.Background = EveryByte(); }
  void TearDown() override { ResetImageInfo(); }
  test::TTempDir dir;
  TDocument doc;
  test::TFakeToolHost host;
};

TEST_F(LutModel, SlidersAtZeroKeepThePictureAndCancelRestores) {
  TLutModel m(&host);
  ASSERT_TRUE(m.FormShow());
  EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);  // its own undo point
  m.SliderChanged(0, 0, 0, 0, 0);
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));
  m.SliderChanged(30, -20, 10, 50, 90);
  EXPECT_FALSE(test::SamePixels(doc.Background, EveryByte()));
  EXPECT_EQ(SharedImageInfo().Hue, 90);
  EXPECT_EQ(SharedImageInfo().Mid, 127);  // the other fields keep their reset values
  m.SliderChanged(0, 0, 0, 0, 0);  // every slide starts from the kept copy
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));
  m.SliderChanged(0, 40, 0, 0, 0);
  m.btnCancelClick();
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));
  EXPECT_EQ(m.LutWorkBitmap().Width(), 10);  // copies freed
}

TEST_F(LutModel, HueOnlyChangesReuseTheWorkCopy) {
  TLutModel m(&host);
  ASSERT_TRUE(m.FormShow());
  m.SliderChanged(20, 0, 0, 0, 0);
  EXPECT_EQ(m.WorkBuilds(), 1);
  const TBitmap32 brightened = doc.Background;
  m.SliderChanged(20, 0, 0, 0, 60);
  m.SliderChanged(20, 0, 0, 0, -120);
  EXPECT_EQ(m.WorkBuilds(), 1);
  TBitmap32 want;
  want = brightened;
  HueShift(brightened, want, -120, 0, 0);
  EXPECT_TRUE(test::SamePixels(doc.Background, want));
  m.SliderChanged(20, 0, 0, 0, 0);  // back without the hue: the work copy itself
  EXPECT_TRUE(test::SamePixels(doc.Background, brightened));
  m.SliderChanged(25, 0, 0, 0, 0);
  EXPECT_EQ(m.WorkBuilds(), 2);
  m.FormClose();
}

TEST_F(LutModel, OkKeepsOneUndoStepAndTheSameSlideWorksOnTheNextOpening) {
  TLutModel m(&host);
  TBitmap32 first;
  for (int opening = 0; opening < 2; ++opening) {
    const TBitmap32 before = doc.Background;
    ASSERT_TRUE(m.FormShow());
    m.SliderChanged(0, 0, 0, -100, 0);  // the same slide both times
    EXPECT_FALSE(test::SamePixels(doc.Background, before)) << opening;
    EXPECT_EQ(RedComponent(doc.Background.Pixel(200, 50)), GreenComponent(doc.Background.Pixel(200, 50)));
    m.btnOkClick();
    m.FormClose();
    if (opening == 0) first = doc.Background;
  }
  EXPECT_EQ(doc.UndoRedo().UndoPos(), 1);
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, first));
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));
}

TEST_F(LutModel, WorksOnTheSelectedLayerAndNeedsADocument) {
  TBitmapLayerPlus* layer = doc.NewBitmapLayer(2, 2);
  layer->Bitmap.Clear(0x80C86432u);
  layer->Bitmap.DrawMode = dmBlend;
  TLutModel m(&host);
  ASSERT_TRUE(m.FormShow());
  m.SliderChanged(0, 0, 0, 100, 0);
  EXPECT_EQ(layer->Bitmap.Pixel(1, 1), Color32(255, 75, 0, 0x80));
  EXPECT_EQ(layer->Bitmap.DrawMode, dmBlend);
  EXPECT_TRUE(test::SamePixels(doc.Background, EveryByte()));
  m.FormClose();
  EXPECT_EQ(layer->Bitmap.Pixel(1, 1), 0x80C86432u);

  test::TFakeToolHost none(nullptr);
  TLutModel idle(&none);
  EXPECT_FALSE(idle.FormShow());
  idle.SliderChanged(10, 0, 0, 0, 30);  // harmless
  idle.FormClose();
}

}  // namespace
}  // namespace qtx
