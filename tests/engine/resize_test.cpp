#include "engine/resize.h"

#include <gtest/gtest.h>

#include "engine/cal.h"
#include "engine_test_util.h"

namespace qtx::test {
namespace {

// 2 x 2 to 4 x 4: q = 4 / 1, so target 1 reads 0.25 and target 3 reads 0.75.
// Source grey 0, 100 / 200, 40; alpha 255 except 55 at (1, 1).
TEST(SmoothResize, BilinearWithTheStretchedMapping) {
  TBitmap32 b = GreyBitmap(2, 2, {0, 100, 200, 40});
  b.SetPixel(1, 1, Gray32(40, 55));
  SmoothResize(b, 4, 4);
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 4);
  EXPECT_EQ(b.Pixel(0, 0), Gray32(0));
  EXPECT_EQ(b.Pixel(1, 0), Gray32(25));  // 0.75 * 0 + 0.25 * 100
  EXPECT_EQ(b.Pixel(3, 0), Gray32(75));
  EXPECT_EQ(b.Pixel(0, 1), Gray32(50));  // 0.25 * 200
  // (1, 1): 0.1875 * 100 + 0.1875 * 200 + 0.0625 * 40 = 58.75; alpha 255 - 0.0625 * 200 = 242.5 -> 242
  EXPECT_EQ(b.Pixel(1, 1), Color32(59, 59, 59, 242));
  // (3, 3): 0.0625 * 0 + 0.1875 * 300 + 0.5625 * 40 = 78.75; alpha 142.5 rounds to even: 142
  EXPECT_EQ(b.Pixel(3, 3), Color32(79, 79, 79, 142));
}

TEST(SmoothResize, SameSizeIsNotTheIdentity) {
  // q = 3 / 2: column 1 reads 0.667, column 2 reads 1.333.
  TBitmap32 b = GreyBitmap(3, 1, {0, 90, 180});
  SmoothResize(b, 3, 1);
  EXPECT_TRUE(SamePixels(b, GreyBitmap(3, 1, {0, 60, 120})));
}

TEST(SmoothResize, DegenerateSizes) {
  TBitmap32 one = Flat(1, 1, Color32(1, 2, 3, 4));
  SmoothResize(one, 3, 2);  // a one-pixel source repeats
  EXPECT_TRUE(SamePixels(one, Flat(3, 2, Color32(1, 2, 3, 4))));
  TBitmap32 column = GreyBitmap(1, 3, {0, 100, 200});
  SmoothResize(column, 2, 3);  // rows: q = 3/2 as above; columns repeat
  EXPECT_TRUE(SamePixels(column, GreyBitmap(2, 3, {0, 0, 67, 67, 133, 133})));
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -1}}) {
    TBitmap32 b = Noise(4, 4);
    SmoothResize(b, w, h);
    EXPECT_TRUE(b.Empty());
  }
  TBitmap32 empty;
  SmoothResize(empty, 3, 3);
  EXPECT_TRUE(SamePixels(empty, Flat(3, 3, 0)));
}

TEST_F(EngineTest, ReSizeFast) {
  const TBitmap32 img = Noise(5, 4);
  Cal.bmap = img;
  Cal.ReSizeFast(5, 4);
  EXPECT_TRUE(SamePixels(Cal.bmap, img));
  Cal.bmap = GreyBitmap(2, 1, {10, 20});
  Cal.bmap.DrawMode = dmBlend;  // the transfer is opaque whatever the draw mode
  Cal.ReSizeFast(4, 2);
  EXPECT_TRUE(SamePixels(Cal.bmap, GreyBitmap(4, 2, {10, 10, 20, 20, 10, 10, 20, 20})));
  Cal.bmap = GreyBitmap(4, 1, {1, 2, 3, 4});
  Cal.ReSizeFast(2, 1);  // pixel centres: columns 1 and 3
  EXPECT_TRUE(SamePixels(Cal.bmap, GreyBitmap(2, 1, {2, 4})));
  Cal.ReSizeFast(0, 3);
  EXPECT_TRUE(Cal.bmap.Empty());
}

// One white pixel at (5, 5) of an opaque black 10 x 10 image. Box pass: the
// window (x..x+2, y..y+2) holds it for x, y in 3..5, giving 255 div 9 = 28,
// blended 253/255 over the pixel: 28 over black stays 28; over the white
// pixel itself (28 * 253 + 255 * 2) / 255 = 30. Sharpen (-1 .. 16 .. -1) / 8:
// (4, 4): (16*28 - 7*28 - 30) / 8 = 27; (5, 5): (16*30 - 3*28) / 8 = 49;
// (3, 3): (16*28 - 3*28) / 8 = 45; (2, 2): -28 / 8 -> 0.
TEST_F(EngineTest, AntiAliasPictureBoxThenSharpen) {
  TBitmap32 img = Flat(10, 10, clBlack32);
  img.SetPixel(5, 5, Color32(255, 255, 255, 200));
  img.SetPixel(0, 9, Color32(0, 0, 0, 17));
  Cal.AntiAliasPicture(img, &img);
  EXPECT_EQ(img.Pixel(4, 4), Gray32(27));
  EXPECT_EQ(img.Pixel(5, 5), Gray32(49, 200));  // alpha kept exactly
  EXPECT_EQ(img.Pixel(3, 3), Gray32(45));
  EXPECT_EQ(img.Pixel(2, 2), Gray32(0));
  EXPECT_EQ(img.Pixel(0, 9), Gray32(0, 17));
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, AntiAliasPictureInPlaceForms) {
  TBitmap32 a = Noise(9, 7), b = a, c = a, d(2, 2);
  Cal.AntiAliasPicture(a, &a);
  Cal.AntiAliasPicture(b, nullptr);
  EXPECT_TRUE(SamePixels(a, b));
  Cal.AntiAliasPicture(c, &d);  // a target of another size takes the source's
  EXPECT_EQ(d.Width(), 9);
  EXPECT_EQ(d.Height(), 7);
  for (int i = 0; i < 63; ++i) EXPECT_EQ(AlphaComponent(d.Bits()[i]), AlphaComponent(a.Bits()[i]));
  TBitmap32 one = Flat(1, 1, Gray32(90, 3)), empty;
  Cal.AntiAliasPicture(one, nullptr);
  EXPECT_EQ(one.Pixel(0, 0), Gray32(90, 3));  // a flat image stays flat
  Cal.AntiAliasPicture(empty, nullptr);
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace qtx::test
