#include "effects/motion_blur.h"

#include <gtest/gtest.h>

#include "effects/effects_fixtures.h"

namespace qtx {
namespace {

using test::GreyBitmap;
using test::Pixels;

// A 5 x 5 grey image whose every pixel differs: value 10 y + x.
TBitmap32 Numbered() {
  TBitmap32 b(5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) b.SetPixel(x, y, Gray32(static_cast<uint8_t>(10 * y + x)));
  return b;
}

int V(int x, int y) { return 10 * y + x; }

TEST(MotionBlur, DirectionTable) {
  EXPECT_EQ(MotionBlurCos(60), 0.5);
  EXPECT_EQ(MotionBlurSin(30), 0.5);
  EXPECT_EQ(MotionBlurCos(90), 0.0);
  EXPECT_EQ(MotionBlurCos(-90), 0.0);
  EXPECT_EQ(MotionBlurSin(-45), MotionBlurSin(45));
}

struct TRowCase {
  int angle, distance, x, y;
  std::vector<std::pair<int, int>> samples;  // besides the pixel itself
};

const TRowCase kCases[] = {
    {0, 1, 2, 2, {{3, 2}, {1, 2}}},
    {0, 2, 0, 2, {{1, 2}, {0, 2}, {2, 2}, {0, 2}}},  // clamped at the left edge
    {90, 2, 2, 2, {{2, 1}, {2, 3}, {2, 0}, {2, 4}}},
    {-90, 1, 2, 2, {{2, 1}, {2, 3}}},
    {45, 2, 2, 2, {{3, 1}, {1, 3}, {4, 0}, {0, 4}}},
    {-45, 2, 2, 2, {{1, 1}, {3, 3}, {0, 0}, {4, 4}}},
    // cos 30 and sin 30 = 0.5: DX = 1, 2 and DY = Round(0.5) = 0, 1 (halves to even).
    {30, 2, 2, 2, {{3, 2}, {1, 2}, {4, 1}, {0, 3}}},
    {-30, 2, 2, 2, {{1, 2}, {3, 2}, {0, 1}, {4, 3}}},
    // 60 degrees: the rows lead, DX = Round(0.5) = 0 and 1.
    {60, 2, 2, 2, {{2, 1}, {2, 3}, {3, 0}, {1, 4}}},
};

TEST(MotionBlur, SamplesAlongTheDirection) {
  const TBitmap32 src = Numbered();
  for (const auto& c : kCases) {
    TBitmap32 dst(src);
    MotionBlurFilter(src, dst, c.distance, c.angle);
    int sum = V(c.x, c.y);
    for (auto [sx, sy] : c.samples) sum += V(sx, sy);
    EXPECT_EQ(dst.Pixel(c.x, c.y), Gray32(static_cast<uint8_t>(sum / (2 * c.distance + 1))))
        << "angle " << c.angle << " distance " << c.distance;
  }
}

TEST(MotionBlur, AlphaIsAveragedToo) {
  TBitmap32 src(3, 1), dst(3, 1);
  src.SetPixel(0, 0, Color32(0, 0, 0, 0));
  src.SetPixel(1, 0, Color32(30, 60, 90, 255));
  src.SetPixel(2, 0, Color32(0, 0, 0, 255));
  MotionBlurFilter(src, dst, 1, 0);
  EXPECT_EQ(dst.Pixel(1, 0), Color32(10, 20, 30, 170));
}

TEST(MotionBlur, DistanceZeroCopiesAndBadArgumentsLeaveTheResult) {
  const TBitmap32 src = Numbered();
  TBitmap32 dst = GreyBitmap(5, 5, {});
  MotionBlurFilter(src, dst, 0, 17);
  EXPECT_EQ(Pixels(dst), Pixels(src));
  TBitmap32 kept = GreyBitmap(5, 5, {9, 9, 9});
  const auto before = Pixels(kept);
  MotionBlurFilter(src, kept, 3, 91);
  MotionBlurFilter(src, kept, 3, -91);
  EXPECT_EQ(Pixels(kept), before);
  TBitmap32 other(4, 5);
  MotionBlurFilter(src, other, 3, 0);
  EXPECT_EQ(Pixels(other), Pixels(TBitmap32(4, 5)));
  MotionBlurFilter(src, dst, -4, 0);  // no samples: a copy
  EXPECT_EQ(Pixels(dst), Pixels(src));
}

TEST(MotionBlur, HugeDistanceWeightsTheClampedEdges) {
  const TBitmap32 src = GreyBitmap(4, 1, {0, 30, 60, 90});
  TBitmap32 dst(src);
  MotionBlurFilter(src, dst, 1000, 0);
  // x = 0: itself 1001 times (left samples clamp), 30, 60, and 90 998 times, over 2001.
  EXPECT_EQ(dst.Pixel(0, 0), Gray32(static_cast<uint8_t>((30 + 60 + 998 * 90) / 2001)));
  MotionBlurFilter(src, dst, 1000, 10);  // a shallow line leaves a one-row image at once
  EXPECT_EQ(dst.Pixel(0, 0), Gray32(static_cast<uint8_t>((30 + 60 + 998 * 90) / 2001)));
}

}  // namespace
}  // namespace qtx
