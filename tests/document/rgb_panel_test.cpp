#include "document/rgb_panel.h"

#include <gtest/gtest.h>

namespace qtx {
namespace {

TEST(RGBPanelModel, PlainRampWeights) {
  // Entry i mixes ColorTo with weight i x 256 div N.
  TRGBPanelSettings s;
  struct Case {
    int n, i, w;
  };
  for (const Case c : {Case{256, 0, 0}, Case{256, 128, 128}, Case{256, 255, 255}, Case{100, 50, 128},
                       Case{100, 99, 253}, Case{3, 2, 170}}) {
    const TRGBPanelColors colors = BuildGradColors(s, c.n, 5);
    EXPECT_EQ(colors.GradColors[static_cast<size_t>(c.i)], CombineReg(s.ColorTo, s.ColorFrom, c.w)) << c.n << " " << c.i;
  }
  // gtVert runs down the field.
  s.GradType = gtVert;
  EXPECT_EQ(BuildGradColors(s, 5, 100).GradColors.size(), 100u);
}

TEST(RGBPanelModel, DefaultFieldHasARaisedTwoPixelRing) {
  TRGBPanelSettings s;
  TRGBPanelSettings flat = s;
  flat.BevelContrast = 0;
  TBitmap32 b(100, 20), plain(100, 20);
  PaintGradientBuffer(s, b);
  PaintGradientBuffer(flat, plain);
  EXPECT_EQ(plain.Pixel(0, 10), clBlack32);
  EXPECT_EQ(plain.Pixel(99, 10), CombineReg(clWhite32, clBlack32, 253));
  // Rings 0 and 1 lighten the top and left, darken the bottom and right;
  // the inside (ring 2 on) is untouched.
  EXPECT_GT(Intensity(b.Pixel(50, 0)), Intensity(plain.Pixel(50, 0)));
  EXPECT_GT(Intensity(b.Pixel(50, 1)), Intensity(plain.Pixel(50, 1)));
  EXPECT_LT(Intensity(b.Pixel(50, 19)), Intensity(plain.Pixel(50, 19)));
  EXPECT_LT(Intensity(b.Pixel(99, 10)), Intensity(plain.Pixel(99, 10)));
  EXPECT_EQ(b.Pixel(50, 2), plain.Pixel(50, 2));
  // A bevel wider than half the smaller side stops at that half.
  s.BevelSize = 50;
  TBitmap32 wide(100, 6);
  PaintGradientBuffer(s, wide);
  TBitmap32 wideFlat(100, 6);
  PaintGradientBuffer(flat, wideFlat);
  EXPECT_NE(wide.Pixel(50, 2), wideFlat.Pixel(50, 2));  // ring 2 of 3
}

TEST(RGBPanelModel, HueFieldFadesToBothColoursAtItsSides) {
  TRGBPanelSettings s;
  s.GradType = gtVertRGB;
  s.Saturation = 1.0f;
  s.BevelContrast = 0;
  s.ColorFrom = 0xFF0000FFu;  // blue
  s.ColorTo = clWhite32;
  TBitmap32 b(200, 10);
  PaintGradientBuffer(s, b);
  const TColor32 hue0 = 0xFFFF0000u;  // row 0: hue 0, red
  EXPECT_EQ(b.Pixel(0, 0), 0xFF0000FFu);  // ColorFrom at full strength
  EXPECT_EQ(b.Pixel(100, 0), hue0);       // alpha 0
  EXPECT_EQ(b.Pixel(199, 0), BlendReg(SetAlpha(clWhite32, 251), hue0));
  // Flipped, the hues run the other way round: row 1 of 10 is hue 0.9.
  s.FlipGradient = true;
  const TRGBPanelColors flipped = BuildGradColors(s, 200, 10);
  EXPECT_EQ(flipped.GradColors[0], hue0);
  EXPECT_EQ(flipped.GradColors[1], HSLtoRGB(0.9f, 1.0f, 0.5f));
}

}  // namespace
}  // namespace qtx
