#include "engine/kernels.h"

#include <gtest/gtest.h>

#include "engine/cal.h"
#include "engine_test_util.h"

namespace qtx::test {
namespace {

using Op = void (TCal::*)();

struct NamedOp {
  const char* name;
  Op op;
  bool keepsFlat;  // weights sum to the divisor
};

const NamedOp kFixedKernelOps[] = {
    {"SoftenMore", &TCal::SoftenMore, true},
    {"SoftenLess", &TCal::SoftenLess, true},
    {"EdgeMore", &TCal::EdgeMore, true},
    {"EdgeLess", &TCal::EdgeLess, true},
    {"EdgeEmbossMore", &TCal::EdgeEmbossMore, true},
    {"ColorEmboss", &TCal::ColorEmboss, true},
    {"EdgeEmbossLess", &TCal::EdgeEmbossLess, true},
    {"HiPass", &TCal::HiPass, true},
    {"Sharpen", &TCal::Sharpen, true},
    {"SharpenMore", &TCal::SharpenMore, true},
    {"UnshapMask", &TCal::UnshapMask, true},
    {"Laplace", &TCal::Laplace, false},
    {"Blur", &TCal::Blur, true},
    {"FindEdges", &TCal::FindEdges, false},
    {"GaussianSoft", &TCal::GaussianSoft, true},
};

TEST_F(EngineTest, FlatImageUnderEveryFixedKernel) {
  const TColor32 flat = Color32(90, 160, 30, 200);
  for (const NamedOp& k : kFixedKernelOps) {
    Cal.bmap = Flat(4, 3, flat);
    (Cal.*k.op)();
    const TColor32 expected = k.keepsFlat ? flat : Color32(0, 0, 0, 200);
    EXPECT_TRUE(SamePixels(Cal.bmap, Flat(4, 3, expected))) << k.name;
  }
  TBitmap32 other = Flat(3, 3, flat);
  Cal.SoftenVeryLess(other);
  EXPECT_TRUE(SamePixels(other, Flat(3, 3, flat)));
}

TEST(Adjust, DivisionTruncatesAndClamps) {
  TBitmap32 scratch;
  const struct {
    int centre;
    uint16_t z;
    int value, expected;
  } cases[] = {
      {7, 2, 1, 3},      // 7 / 2 truncates to 3
      {-7, 2, 1, 0},     // -7 div 2 = -3, held to 0
      {7, 0, 1, 7},      // divisor 0 behaves as 1
      {3, 1, 100, 255},  // held to 255
      {1, 1, 77, 77},
  };
  for (const auto& c : cases) {
    TBitmap32 b = Flat(3, 3, clBlack32);
    b.SetPixel(1, 1, Gray32(static_cast<uint8_t>(c.value), 9));
    Adjust({0, 0, 0, 0, c.centre, 0, 0, 0, 0}, c.z, b, scratch);
    EXPECT_EQ(b.Pixel(1, 1), Gray32(static_cast<uint8_t>(c.expected), 9)) << c.centre << "/" << c.z;
  }
}

// A white pixel at (0, 0) of a 5 x 4 black image under SoftenMore (each of the
// eight neighbours weighs 2/16): 2 * 255 / 16 = 31 wherever the white pixel is
// a neighbour through the wrap-around frame. The frame's corner cells hold the
// image's own corners, so (0, 0) sees itself through the top-left corner cell
// and (4, 3) does not see it at all.
TEST_F(EngineTest, SoftenMoreWrapsAlongTheEdgesButNotAcrossCorners) {
  Cal.bmap = Flat(5, 4, clBlack32);
  Cal.bmap.SetPixel(0, 0, clWhite32);
  Cal.SoftenMore();
  const std::pair<int, int> lit[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {4, 0}, {0, 3}, {4, 1}, {1, 3}};
  TBitmap32 expected = Flat(5, 4, clBlack32);
  for (auto [x, y] : lit) expected.SetPixel(x, y, Gray32(31));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Cal.bmap.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
}

TEST(Adjust, OnePixelAndEmptyImages) {
  TBitmap32 scratch;
  TBitmap32 one = Flat(1, 1, Gray32(40));
  Adjust(kernel3x3::Sharpen.Weights, kernel3x3::Sharpen.Divisor, one, scratch);
  EXPECT_EQ(one.Pixel(0, 0), Gray32(40));  // every cell is the pixel itself
  TBitmap32 empty;
  Adjust(kernel3x3::Sharpen.Weights, 8, empty, scratch);
  EXPECT_TRUE(empty.Empty());
}

TEST(EdgeEmbossLess2, RingTurnsWithTheDirection) {
  const TKernel3x3 start{0, 100, 0, 100, 0, -200, 0, 100, 0};
  EXPECT_EQ(TurnedEmbossKernel(0), start);
  EXPECT_EQ(TurnedEmbossKernel(44), start);
  EXPECT_EQ(TurnedEmbossKernel(360), start);
  EXPECT_EQ(TurnedEmbossKernel(720), start);
  // One turn: each ring cell takes the next cell's value clockwise; -200 goes top-right.
  EXPECT_EQ(TurnedEmbossKernel(45), (TKernel3x3{100, 0, -200, 0, 0, 0, 100, 0, 100}));
  EXPECT_EQ(TurnedEmbossKernel(90), (TKernel3x3{0, -200, 0, 100, 0, 100, 0, 100, 0}));
}

TEST_F(EngineTest, EdgeEmbossLess2DivisorSetsTheFlatLevel) {
  const struct {
    uint16_t z;
    int expected;
  } cases[] = {{100, 80}, {50, 160}, {25, 255}, {0, 255}};
  for (const auto& c : cases) {
    Cal.bmap = Flat(3, 3, Gray32(80));
    Cal.EdgeEmbossLess2(c.z, 45);
    EXPECT_EQ(Cal.bmap.Pixel(1, 2), Gray32(static_cast<uint8_t>(c.expected))) << c.z;
  }
}

// Grey value 10 x + 40 y on 4 x 4; pixel q takes source(q + (2, 2)) +
// GrayValue div 2 - source(q).
TEST_F(EngineTest, EmBossShiftsByTwoAndWraps) {
  TBitmap32 ramp(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ramp.SetPixel(x, y, Gray32(static_cast<uint8_t>(10 * x + 40 * y), 99));
  struct Case {
    int gray, x, y, expected;
  };
  const Case cases[] = {
      {101, 0, 0, 150},  // p = (2, 2): 100 + 50 - 0
      {101, 3, 3, 0},    // p = (1, 1): 50 + 50 - 150, held to 0
      {-5, 0, 0, 98},    // -5 div 2 = -2
      {300, 1, 2, 90},   // p = (3, 0): 30 + 150 - 90
      {601, 1, 2, 240},  // 30 + 300 - 90
  };
  for (const Case& c : cases) {
    Cal.bmap = ramp;
    Cal.EmBoss(c.gray);
    EXPECT_EQ(Cal.bmap.Pixel(c.x, c.y), Gray32(static_cast<uint8_t>(c.expected), 99)) << c.gray << " at " << c.x;
  }
  Cal.bmap = Flat(1, 1, Gray32(200));
  Cal.EmBoss(90);
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), Gray32(45));  // a single pixel is its own partner
}

TEST_F(EngineTest, FindEdgesLaplaceKeepsTwoPixelBorder) {
  Cal.bmap = Flat(6, 5, Gray32(120));
  Cal.FindEdgesLaplace();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inner = x >= 2 && x <= 3 && y == 2;
      EXPECT_EQ(Cal.bmap.Pixel(x, y), Gray32(inner ? 0 : 120)) << x << "," << y;  // weights sum to 0
    }
}

TEST_F(EngineTest, GaussianBlurZeroIsRadiusOneTenth) {
  Cal.bmap = Noise(9, 7);
  TBitmap32 reference = Cal.bmap;
  Cal.GaussianBlur(0.1);
  reference.Assign(Cal.bmap);
  Cal.bmap = Noise(9, 7);
  Cal.GaussianBlur(0);
  EXPECT_TRUE(SamePixels(Cal.bmap, reference));
}

// A flat grey 200 image: the grey map is 200 (55 once negated), sharpening and
// embossing with z = 100 keep it flat, and MapTexture(10) multiplies each
// channel by sin(map / 255): 200 * sin(200/255) = 141.2, 200 * sin(55/255) = 42.8.
TEST_F(EngineTest, ReliefModulatesByTheEmbossedGreyMap) {
  const TBitmap32 shownBefore = Noise(2, 2);
  for (auto [gray, expected] : {std::pair{100, 141}, std::pair{-100, 43}}) {
    Cal.imBuffer = shownBefore;
    Cal.bmap = Flat(4, 4, Gray32(200, 180));
    Cal.Relief(gray, 10, 0);
    EXPECT_TRUE(SamePixels(Cal.bmap, Flat(4, 4, Gray32(static_cast<uint8_t>(expected), 180)))) << gray;
    EXPECT_TRUE(SamePixels(Cal.imBuffer, shownBefore));  // the buffer view is put back
    EXPECT_TRUE(Cal.PasteBuffertoImageEnabled);
    EXPECT_EQ(Cal.buf.Pixel(0, 0), Gray32(static_cast<uint8_t>(gray > 0 ? 200 : 55), 180));
  }
  const TBitmap32 before = Cal.bmap;
  const int steps = Steps.Steps;
  Cal.Relief(0, 10, 0);
  EXPECT_TRUE(SamePixels(Cal.bmap, before));
  EXPECT_EQ(Steps.Steps, steps);
}

}  // namespace
}  // namespace qtx::test
