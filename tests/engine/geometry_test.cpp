#include "engine/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/cal.h"
#include "engine/engine_prompts.h"
#include "engine/warps.h"
#include "engine_test_util.h"
#include "parallel/parallel_for.h"

namespace qtx::test {
namespace {

// Each pixel says where it came from: red = x, green = y.
TBitmap32 Coords(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0));
  return b;
}

int Mod(int a, int n) { return ((a % n) + n) % n; }

TEST(WrappedBilinear, TiledTapsAndRounding) {
  const TBitmap32 row = GreyBitmap(4, 1, {0, 100, 200, 40});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double sx;
    int expected;
  } cases[] = {
      {0, 0},       {1, 100},   {0.5, 50}, {3.5, 20},   // last column and the first one
      {-0.5, 20},   {7.25, 30},                         // wraps: 3.5 and 3.25
      {-1e-7, 0},   {-4.0, 0},  {1.75, 175},            // a tiny negative is the far edge's last tap
      {nan, 0},     {1e300, 0},                         // not usable: reads position 0 (1e300 is a multiple of 4)
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrappedBilinear(row, c.sx, 0), Gray32(static_cast<uint8_t>(c.expected))) << c.sx;
  // Halves round to even.
  EXPECT_EQ(WrappedBilinear(GreyBitmap(2, 1, {1, 2}), 0.5, 0), Gray32(2));
  EXPECT_EQ(WrappedBilinear(GreyBitmap(2, 1, {2, 3}), 0.5, 0), Gray32(2));
  // Rows wrap alike; alpha is sampled too.
  const TBitmap32 col = GreyBitmap(1, 2, {0, 200}, 100);
  EXPECT_EQ(WrappedBilinear(col, 0, 1.5), Gray32(100, 100));
}

TEST(RollEx, ShiftsWithWrapAround) {
  const TBitmap32 src = Coords(7, 5);
  TBitmap32 dst;
  RollEx(const_cast<TBitmap32&>(src), &dst, 2, -1);
  ASSERT_EQ(dst.Width(), 7);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(dst.Pixel(x, y), src.Pixel(Mod(x - 2, 7), Mod(y + 1, 5))) << x << "," << y;
  // In place with the same shift plus whole sizes.
  TBitmap32 a = Noise(9, 6), b = a;
  RollEx(a, nullptr, 10, -5);
  RollEx(b, &b, 9 + 10, -5 - 6);
  EXPECT_TRUE(SamePixels(a, b));
  // Extreme shifts end and still wrap by the remainder.
  TBitmap32 c = Coords(7, 5);
  RollEx(c, nullptr, INT_MIN, INT_MAX);
  EXPECT_EQ(c.Pixel(0, 0), src.Pixel(Mod(-(INT_MIN % 7), 7), Mod(-(INT_MAX % 5), 5)));
  TBitmap32 empty;
  RollEx(empty, nullptr, 3, 3);
  EXPECT_TRUE(empty.Empty());
}

TEST_F(EngineTest, ScrollMovesLeftRightUpDown) {
  const TBitmap32 src = Coords(8, 6);
  const struct {
    int amount;
    bool vertical;
    int dx, dy;  // out(x, y) = in(x + dx, y + dy), wrapped
  } cases[] = {
      {0, false, 1, 0},  {-3, false, -3, 0}, {2, false, 2, 0}, {8 * 1000 + 3, false, 3, 0},
      {1, true, 0, 1},   {-2, true, 0, -2},  {0, true, 0, 1},  {INT_MIN, true, 0, INT_MIN % 6},
  };
  int steps = 0;
  for (const auto& c : cases) {
    Cal.bmap = src;
    if (c.vertical)
      Cal.ScrollUD(c.amount);
    else
      Cal.ScrollLR(c.amount);
    ++steps;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(Cal.bmap.Pixel(x, y), src.Pixel(Mod(x + c.dx, 8), Mod(y + c.dy, 6))) << c.amount;
  }
  EXPECT_EQ(Steps.Steps, steps);
  EXPECT_TRUE(SamePixels(Cal.Prima, Cal.bmap));
}

TEST_F(EngineTest, MirrorsMakeEveryPixelOpaque) {
  const TBitmap32 src = Noise(5, 4);
  Cal.bmap = src;
  Cal.MirrorLR();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(Cal.bmap.Pixel(x, y), SetAlpha(src.Pixel(4 - x, y), 255));
  Cal.MirrorLR();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Cal.bmap.Bits()[i], SetAlpha(src.Bits()[i], 255));
  Cal.bmap = src;
  Cal.MirrorUD();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(Cal.bmap.Pixel(x, y), SetAlpha(src.Pixel(x, 3 - y), 255));
  EXPECT_EQ(Host.BusyOn, 0);  // no cursor
  EXPECT_EQ(Steps.Steps, 3);
}

TEST_F(EngineTest, QuarterTurnClockwise) {
  // 3 x 2: a b c / d e f  ->  2 x 3: d a / e b / f c.
  TBitmap32 bmp = GreyBitmap(3, 2, {1, 2, 3, 4, 5, 6});
  Cal.Rot90(bmp);
  EXPECT_TRUE(SamePixels(bmp, GreyBitmap(2, 3, {4, 1, 5, 2, 6, 3})));
  EXPECT_EQ(Steps.Steps, 0);
  // Four turns are the identity.
  const TBitmap32 src = Noise(7, 4);
  Cal.bmap = src;
  for (int i = 0; i < 4; ++i) Cal.Rotate90();
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  EXPECT_EQ(Steps.Steps, 4);
}

TEST_F(EngineTest, RotateAngleQuarterTurnsAreExact) {
  const int W = 8;
  const TBitmap32 src = Noise(W, W, 21);
  Cal.bmap = src;
  Cal.RotateAngle(0);
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  // 90: out (x, y) = in (y, (W - x) mod W).
  Cal.RotateAngle(90);
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(Cal.bmap.Pixel(x, y), src.Pixel(y, (W - x) % W)) << x << "," << y;
  // -90 undoes it; four turns of 90 are the identity.
  Cal.RotateAngle(-90);
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  for (int i = 0; i < 4; ++i) Cal.RotateAngle(90);
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  // 90 equals the pixel quarter turn moved one column right (centre W/2).
  Cal.bmap = src;
  Cal.RotateAngle(90);
  TBitmap32 turned = src;
  Cal.Rot90(turned);
  RollEx(turned, nullptr, 1, 0);
  EXPECT_TRUE(SamePixels(Cal.bmap, turned));
  // 180 on an even size: out (x, y) = in ((W - x) mod W, (W - y) mod W).
  Cal.bmap = src;
  Cal.RotateAngle(180);
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(Cal.bmap.Pixel(x, y), src.Pixel((W - x) % W, (W - y) % W));
}

TEST_F(EngineTest, RotateAngleDegenerateSizes) {
  for (auto [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}, {0, 0}, {3, 0}}) {
    Cal.bmap = Noise(w, h);
    const TBitmap32 before = Cal.bmap;
    for (int angle : {0, 33, 90, -270, INT_MAX, INT_MIN}) Cal.RotateAngle(angle);
    EXPECT_EQ(Cal.bmap.Width(), before.Width());
    EXPECT_EQ(Cal.bmap.Height(), before.Height());
    if (w == 1 && h == 1) {
      EXPECT_TRUE(SamePixels(Cal.bmap, before));
    }
  }
}

// A smooth tileable grey picture: a few waves whose periods divide the size.
TBitmap32 SmoothTile(int W, uint32_t seed) {
  TRandomLcg g{seed};
  struct Wave {
    int fx, fy;
    double amp, phase;
  } waves[3];
  for (auto& w : waves) w = Wave{int(g.Next(3)) + 1, int(g.Next(3)), 20 + g.NextFloat() * 20, g.NextFloat() * 6.28};
  TBitmap32 b(W, W);
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) {
      double v = 128;
      for (const auto& w : waves) v += w.amp * std::cos(2 * M_PI * (w.fx * x + w.fy * y) / W + w.phase);
      b.SetPixel(x, y, Gray32(static_cast<uint8_t>(std::lround(v))));
    }
  return b;
}

// The largest step between neighbours inside the picture and across its seam.
struct TSeams {
  int inner = 0, seam = 0;
};
TSeams SeamSteps(const TBitmap32& b) {
  TSeams s;
  const int W = b.Width(), H = b.Height();
  auto d = [&](int x0, int y0, int x1, int y1) { return std::abs(RedComponent(b.Pixel(x0, y0)) - RedComponent(b.Pixel(x1, y1))); };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (x + 1 < W) s.inner = std::max(s.inner, d(x, y, x + 1, y));
      if (y + 1 < H) s.inner = std::max(s.inner, d(x, y, x, y + 1));
    }
  for (int y = 0; y < H; ++y) s.seam = std::max(s.seam, d(W - 1, y, 0, y));
  for (int x = 0; x < W; ++x) s.seam = std::max(s.seam, d(x, H - 1, x, 0));
  return s;
}

TEST_F(EngineTest, RotateSeamlessKeepsATileTileable) {
  for (uint32_t seed : {1u, 17u, 4242u}) {
    const TBitmap32 tile = SmoothTile(64, seed);
    Cal.bmap = tile;
    Cal.RotateSeamless(45);
    ASSERT_EQ(Cal.bmap.Width(), 64);
    ASSERT_EQ(Cal.bmap.Height(), 64);
    const TSeams s = SeamSteps(Cal.bmap);
    EXPECT_LE(s.seam, s.inner + 2) << seed;
    // The plain turn leaves seams: the test can tell the two apart.
    Cal.bmap = tile;
    Cal.RotateAngle(45);
    const TSeams plain = SeamSteps(Cal.bmap);
    EXPECT_GT(plain.seam, plain.inner + 2) << seed;
  }
}

TEST_F(EngineTest, RotateSeamlessFramesAndSizes) {
  Cal.bmap = Noise(256, 256);
  Cal.RotateSeamless(45);
  EXPECT_EQ(Cal.bmap.Width(), 256);
  EXPECT_EQ(Cal.bmap.Height(), 256);
  EXPECT_EQ(Steps.Steps, 2);  // its own and the nested RotateAngle
  EXPECT_EQ(SeamlessRotationTile(256, 45), 181);
  EXPECT_EQ(SeamlessRotationTile(256, -90), 256);
  EXPECT_EQ(SeamlessRotationTile(256, 180), 0);
}

TEST_F(EngineTest, RotateSeamlessRefusesANonSquareImage) {
  std::vector<std::string> messages;
  SetEnginePrompts({[&](const std::string& t) { messages.push_back(t); }, nullptr});
  Cal.bmap = Noise(256, 200);
  const TBitmap32 before = Cal.bmap;
  Cal.RotateSeamless(45);
  SetEnginePrompts({});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Image must be square.  Resize and try again.");
  EXPECT_TRUE(SamePixels(Cal.bmap, before));
  EXPECT_EQ(Steps.Steps, 0);
  EXPECT_FALSE(Host.Busy);
}

TEST_F(EngineTest, RotateSeamlessDegenerateAngles) {
  const TBitmap32 src = Noise(32, 32, 5);
  // Multiples of 180 give no tile: the image is turned as it is.
  Cal.bmap = src;
  Cal.RotateSeamless(0);
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  Cal.bmap = src;
  Cal.RotateSeamless(180);
  EXPECT_EQ(Cal.bmap.Pixel(3, 5), src.Pixel(32 - 3, 32 - 5));
  // Small angles (2N below W), huge angles and tiny images end with the size kept.
  for (int angle : {1, 5, -360, 720, INT_MAX, INT_MIN}) {
    Cal.bmap = src;
    Cal.RotateSeamless(angle);
    EXPECT_EQ(Cal.bmap.Width(), 32) << angle;
    EXPECT_EQ(Cal.bmap.Height(), 32) << angle;
  }
  for (int side : {0, 1, 2}) {
    Cal.bmap = Noise(side, side);
    Cal.RotateSeamless(45);
    EXPECT_EQ(Cal.bmap.Width(), side);
  }
}

TEST_F(EngineTest, CropEitherCornerOrder) {
  const TBitmap32 src = Coords(40, 20);
  Cal.bmap = src;
  Cal.Crop(16, 0, 40 - 16, 20);
  const TBitmap32 a = Cal.bmap;
  Cal.bmap = src;
  Cal.Crop(40 - 16, 20, 16, 0);
  EXPECT_TRUE(SamePixels(a, Cal.bmap));
  ASSERT_EQ(a.Width(), 8);
  EXPECT_EQ(a.Pixel(0, 0), src.Pixel(16, 0));
  EXPECT_EQ(a.Pixel(7, 19), src.Pixel(23, 19));
  // Outside the image: transparent black.
  Cal.bmap = src;
  Cal.Crop(-2, 18, 3, 22);
  ASSERT_EQ(Cal.bmap.Width(), 5);
  ASSERT_EQ(Cal.bmap.Height(), 4);
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), 0u);
  EXPECT_EQ(Cal.bmap.Pixel(2, 0), src.Pixel(0, 18));
  EXPECT_EQ(Cal.bmap.Pixel(4, 1), src.Pixel(2, 19));
  EXPECT_EQ(Cal.bmap.Pixel(4, 2), 0u);
  // Zero size, and a rectangle too large to hold (the image stays).
  Cal.Crop(3, 3, 3, 9);
  EXPECT_TRUE(Cal.bmap.Empty());
  Cal.bmap = src;
  EXPECT_THROW(Cal.Crop(INT_MIN, 0, INT_MAX, 1), EBitmapSizeError);
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  EXPECT_FALSE(Host.Busy);
}

TEST_F(EngineTest, SpreadTilesAndResamples) {
  const TBitmap32 src = Noise(8, 6);
  TBitmap32 dst(8, 6);
  Cal.Spread(src, dst, 2, 2, 0, 0);
  ASSERT_EQ(dst.Width(), 8);
  ASSERT_EQ(dst.Height(), 6);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(dst.Pixel(x, y), dst.Pixel(x + 4, y));
      EXPECT_EQ(dst.Pixel(x, y), dst.Pixel(x, y + 3));
      EXPECT_EQ(dst.Pixel(x, y), dst.Pixel(x + 4, y + 3));
    }
  // Counts below 1 count as 1: one cell of the source's own size.
  TBitmap32 d2(8, 6);
  Cal.Spread(src, d2, 0, -5, 0, 0);
  EXPECT_TRUE(SamePixels(d2, src));
  // Another target size resamples to it.
  TBitmap32 d3(5, 5);
  Cal.Spread(src, d3, 3, 1, 10, 7);
  EXPECT_EQ(d3.Width(), 10);
  EXPECT_EQ(d3.Height(), 7);
  // Huge counts of an empty cell end at once.
  TBitmap32 d4(4, 4);
  Cal.Spread(src, d4, INT_MAX, INT_MAX, 0, 0);
  EXPECT_EQ(d4.Width(), 4);
  EXPECT_EQ(Steps.Steps, 0);
}

TEST_F(EngineTest, MakeDeformationFromBrightness) {
  TBitmap32 map(2, 2);
  map.SetPixel(0, 0, Color32(30, 60, 90));   // 60
  map.SetPixel(1, 0, Color32(200, 200, 201));  // 200
  map.SetPixel(0, 1, Color32(1, 1, 2));      // 1
  map.SetPixel(1, 1, clWhite32);            // 255
  Cal.bmap.SetSize(3, 3);                    // stride 3
  const struct {
    int smoothness;
    std::vector<int32_t> expected;
  } cases[] = {
      {100, {60, 200, -1, 1, 255, -1, -1, -1, -1}},
      {200, {120, 255, -1, 2, 255, -1, -1, -1, -1}},
      {50, {30, 100, -1, 0, 128, -1, -1, -1, -1}},  // 0.5 -> 0, 127.5 -> 128
      {-100, {0, 0, -1, 0, 0, -1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> xr(9, -1), yr(9, -1);
    Cal.MakeDeformation(xr, yr, c.smoothness, map);
    EXPECT_EQ(xr, c.expected) << c.smoothness;
    EXPECT_EQ(yr, c.expected) << c.smoothness;
  }
  // Arrays shorter than the map: the rest is left out.
  std::vector<int32_t> xs(2, -1), ys(1, -1);
  Cal.MakeDeformation(xs, ys, 100, map);
  EXPECT_EQ(xs, (std::vector<int32_t>{60, 200}));
  EXPECT_EQ(ys, (std::vector<int32_t>{60}));
  EXPECT_EQ(Steps.Steps, 0);
}

// The rotations and warps that split rows over threads give the serial bytes.
TEST(GeometryThreads, SplitDoesNotShow) {
  TBitmap32 scratch;
  const std::pair<const char*, std::function<void(TBitmap32&)>> ops[] = {
      {"RotateWrapped", [&](TBitmap32& b) { RotateWrapped(b, scratch, 37); }},
      {"SineWaveColumns", [&](TBitmap32& b) { SineWaveColumns(b, scratch, 3, 20, true, false); }},
      {"SineWaveRows", [&](TBitmap32& b) { SineWaveRows(b, scratch, 5, 9, false, true); }},
      {"SineWaveBothWays", [&](TBitmap32& b) { SineWaveBothWays(b, scratch, 2, 7, 3, 5, false); }},
      {"TwistWrapped", [&](TBitmap32& b) { TwistWrapped(b, scratch, 40); }},
      // rho = 30 meets the distance of (80, 45) exactly, in the middle of the rows.
      {"FishEyeWrapped", [&](TBitmap32& b) { FishEyeWrapped(b, scratch, 0.3f); }},
  };
  for (const auto& [name, op] : ops) {
    TBitmap32 serial = Noise(100, 90, 99), split = serial;
    SetParallelThreads(1);
    op(serial);
    SetParallelThreads(5);
    op(split);
    SetParallelThreads(0);
    EXPECT_TRUE(SamePixels(serial, split)) << name;
  }
}

}  // namespace
}  // namespace qtx::test
