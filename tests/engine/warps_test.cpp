#include "engine/warps.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/cal.h"
#include "engine/engine_prompts.h"
#include "engine_test_util.h"

namespace qtx::test {
namespace {

// red = 5x, green = 20y: each pixel tells where it came from.
TBitmap32 WarpCoords(int w, int h, int sx = 5, int sy = 20) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(static_cast<uint8_t>(sx * x), static_cast<uint8_t>(sy * y), 0));
  return b;
}

int WrapMod(int a, int n) { return ((a % n) + n) % n; }

TBitmap32 Transposed(const TBitmap32& b) {
  TBitmap32 t(b.Height(), b.Width());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) t.SetPixel(y, x, b.Pixel(x, y));
  return t;
}

// SineWaveUD (10, 5): column x moves by Round(sin(x / 10) * 5) rows:
// 0 -> 0, 5 -> 2 (2.397), 16 -> 5 (4.998), 25 -> 3 (2.992), 35 -> -2 (-1.754).
const struct {
  int x, d;
} kShifts[] = {{0, 0}, {5, 2}, {16, 5}, {25, 3}, {35, -2}};

TEST_F(EngineTest, SineWaveUDWrapsColumns) {
  const TBitmap32 src = WarpCoords(40, 12);
  Cal.bmap = src;
  Cal.SineWaveUD(10, 5, false, true);
  for (const auto& c : kShifts)
    for (int y = 0; y < 12; ++y) ASSERT_EQ(Cal.bmap.Pixel(c.x, y), src.Pixel(c.x, WrapMod(y - c.d, 12))) << c.x << "," << y;
  EXPECT_EQ(Steps.Steps, 1);
}

TEST_F(EngineTest, SineWaveUDWithoutWrapRepeatsTheEdgeRows) {
  const TBitmap32 src = WarpCoords(40, 12);
  Cal.bmap = src;
  Cal.SineWaveUD(10, 5, false, false);
  for (const auto& c : kShifts)
    for (int y = 0; y < 12; ++y) {
      const int from = std::clamp(y - c.d, 0, 11);
      ASSERT_EQ(Cal.bmap.Pixel(c.x, y), src.Pixel(c.x, from)) << c.x << "," << y;
    }
}

TEST_F(EngineTest, SineWaveUDPeaksAndAmplitudeLimit) {
  // Four half-waves across 257 columns: no shift at 0, 64, 128, 192, 256; 5 at 32.
  const TBitmap32 src = Noise(257, 12);
  Cal.bmap = src;
  Cal.SineWaveUD(4, 5, true, true);
  for (int x : {0, 64, 128, 192, 256})
    for (int y = 0; y < 12; ++y) ASSERT_EQ(Cal.bmap.Pixel(x, y), src.Pixel(x, y)) << x;
  for (int y = 0; y < 12; ++y) ASSERT_EQ(Cal.bmap.Pixel(32, y), src.Pixel(32, WrapMod(y - 5, 12)));
  // A height beyond the image's is the image's.
  Cal.bmap = src;
  Cal.SineWaveUD(10, 1000, false, false);
  const TBitmap32 big = Cal.bmap;
  Cal.bmap = src;
  Cal.SineWaveUD(10, 12, false, false);
  EXPECT_TRUE(SamePixels(big, Cal.bmap));
}

TEST_F(EngineTest, SineWaveLRIsTheTransposedUD) {
  const TBitmap32 src = Noise(12, 40, 3);
  for (bool wrap : {true, false})
    for (bool peaks : {true, false}) {
      Cal.bmap = src;
      Cal.SineWaveLR(7, 4, peaks, wrap);
      const TBitmap32 lr = Cal.bmap;
      Cal.bmap = Transposed(src);
      Cal.SineWaveUD(7, 4, peaks, wrap);
      EXPECT_TRUE(SamePixels(lr, Transposed(Cal.bmap))) << wrap << peaks;
    }
}

TEST_F(EngineTest, SineWavesShowTheImageFirstEvenInABatch) {
  Cal.bmap = Noise(6, 6);
  const TBitmap32 before = Cal.bmap;
  TDrawBatch batch(Cal);
  Cal.SineWaveUD(3, 2, false, true);
  EXPECT_TRUE(SamePixels(Cal.Prima, before));
  EXPECT_FALSE(SamePixels(Cal.bmap, before));
}

TEST_F(EngineTest, SineWaveBoth) {
  const TBitmap32 src = Noise(20, 16, 9);
  Cal.bmap = src;
  Cal.SineWaveBoth(0, 0, 0, 0);
  EXPECT_TRUE(SamePixels(Cal.bmap, src));
  // gu = 19 / pi, gl = 15 / pi: column 10 moves rows by Round(3 sin(10 pi / 19)) = 3,
  // row 7 moves columns by Round(2 sin(7 pi / 15)) = 2: out (10, 7) = in (12, 10).
  const TBitmap32 coords = WarpCoords(20, 16, 10, 10);
  Cal.bmap = coords;
  Cal.SineWaveBoth(1, 3, 1, 2);
  EXPECT_EQ(Cal.bmap.Pixel(10, 7), coords.Pixel(12, 10));
  EXPECT_EQ(Cal.bmap.Pixel(0, 0), coords.Pixel(0, 0));
}

TEST_F(EngineTest, SineWaveBothRndDrawsTwicePerPixel) {
  const TBitmap32 src = Noise(9, 7, 2);
  MainSeed() = 12345;
  Cal.bmap = src;
  Cal.SineWaveBothRnd(2, 3, 1, 4);
  TRandomLcg ref{12345};
  for (int i = 0; i < 2 * 9 * 7; ++i) ref.Step();
  EXPECT_EQ(MainSeed(), ref.Seed);
  const TBitmap32 first = Cal.bmap;
  MainSeed() = 12345;
  Cal.bmap = src;
  Cal.SineWaveBothRnd(2, 3, 1, 4);
  EXPECT_TRUE(SamePixels(first, Cal.bmap));
  // Amplitudes up to twice the size (and negative ones) stay inside the image.
  for (int h : {7, 1000, -5, INT_MIN}) {
    Cal.bmap = src;
    Cal.SineWaveBothRnd(1, h, 1, h);
    EXPECT_EQ(Cal.bmap.Width(), 9);
  }
}

TEST_F(EngineTest, SineWavesDegenerateArguments) {
  for (auto [w, h] : {std::pair{1, 1}, {1, 4}, {4, 1}, {0, 0}}) {
    for (int len : {0, -3, 1000, INT_MIN, INT_MAX}) {
      Cal.bmap = Noise(w, h);
      Cal.SineWaveUD(0, len, true, false);
      Cal.SineWaveLR(-1e30f, len, true, true);
      Cal.SineWaveUD(1e30f, len, false, false);
      Cal.SineWaveBoth(0, len, 1e9f, len);
      EXPECT_EQ(Cal.bmap.Width(), w);
      EXPECT_EQ(Cal.bmap.Height(), h);
    }
  }
  // A negative amplitude turns the wave over.
  const TBitmap32 src = WarpCoords(40, 12);
  Cal.bmap = src;
  Cal.SineWaveUD(10, -5, false, true);
  for (int y = 0; y < 12; ++y) EXPECT_EQ(Cal.bmap.Pixel(16, y), src.Pixel(16, WrapMod(y + 5, 12)));
}

TEST_F(EngineTest, TwistWithAHugeAmountIsAQuarterTurn) {
  const TBitmap32 src = Noise(8, 8, 4);
  Cal.bmap = src;
  Cal.Twist(1000000);
  // The point right of the centre shows the one below it: out (x, y) = in (W-1-y, x).
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Cal.bmap.Pixel(x, y), src.Pixel(7 - y, x)) << x << "," << y;
  for (int amount : {0, -1, INT_MIN, 3}) {
    Cal.bmap = Noise(5, 3);
    Cal.Twist(amount);
    EXPECT_EQ(Cal.bmap.Width(), 5);
  }
}

TEST_F(EngineTest, FishEyeMagnifiesTowardTheCentre) {
  // W = 100, Amount 0.5: rho = 50; 30 right of the centre reads 37.5 right of it,
  // between columns 87 (174) and 88 (176).
  const TBitmap32 src = RampX(100, 100, 2);
  Cal.bmap = src;
  Cal.FishEye(0.5f);
  EXPECT_EQ(Cal.bmap.Pixel(50, 50), src.Pixel(50, 50));
  EXPECT_EQ(Cal.bmap.Pixel(80, 50), Gray32(175));
  // 30 left reads 37.5 left: columns 12 (24) and 13 (26).
  EXPECT_EQ(Cal.bmap.Pixel(20, 50), Gray32(25));
}

TEST_F(EngineTest, FishEyeDegenerateAmounts) {
  // Amount 0.3 on 100: rho = 30 equals the distance of (80, 50) exactly; it grows
  // by 0.01 there and the pixel reads a far but finite point.
  for (float amount : {0.3f, 0.0f, -0.5f, 1e30f, 1e-30f}) {
    Cal.bmap = RampX(100, 100, 2);
    Cal.FishEye(amount);
    EXPECT_EQ(Cal.bmap.Width(), 100) << amount;
  }
  for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {0, 0}}) {
    Cal.bmap = Noise(w, h);
    Cal.FishEye(0.5f);
    EXPECT_EQ(Cal.bmap.Height(), h);
  }
}

TEST_F(EngineTest, CircularAsksFirstOnOtherSizes) {
  int asked = 0;
  bool answer = false;
  std::string question;
  SetEnginePrompts({nullptr, [&](const std::string& t) {
                      ++asked;
                      question = t;
                      return answer;
                    }});
  Cal.bmap = Noise(300, 300);
  Cal.Prima = Cal.bmap;
  const TBitmap32 before = Cal.bmap;
  Cal.Circular();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(question, "Circular only works correctly with a 256 x 256 image. OK?");
  EXPECT_TRUE(SamePixels(Cal.bmap, before));
  EXPECT_EQ(Steps.Steps, 0);
  answer = true;
  Cal.Circular();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Steps.Steps, 1);
  EXPECT_FALSE(SamePixels(Cal.bmap, before));
  // 256 x 256 runs without asking; the centre gets row 0's first pixels.
  Cal.bmap = Noise(256, 256);
  Cal.Prima = Cal.bmap;
  const TBitmap32 src = Cal.bmap;
  Cal.Circular();
  SetEnginePrompts({});
  EXPECT_EQ(asked, 2);
  // Arm 720 (the last) starts at the centre with source row 720 - 256 * 2; its
  // first few points round to the centre, each the next column of that row.
  bool fromRow = false;
  for (int c = 0; c < 20; ++c) fromRow |= Cal.bmap.Pixel(128, 128) == src.Pixel(c, 720 - 512);
  EXPECT_TRUE(fromRow);
}

TEST_F(EngineTest, AstroidOneDrawsCircles) {
  // Column 0 of row s gives the colour of the circle of radius s.
  TBitmap32 src(64, 64);
  src.Clear(clBlack32);
  for (int s = 0; s < 64; ++s) src.SetPixel(0, s, Color32(static_cast<uint8_t>(4 * s), 0, 255));
  Cal.bmap = src;
  Cal.Astroid(1);
  EXPECT_EQ(Cal.bmap.Pixel(32 + 10, 32), src.Pixel(0, 10));
  EXPECT_EQ(Cal.bmap.Pixel(32, 32 + 20), src.Pixel(0, 20));
  EXPECT_EQ(Cal.bmap.Pixel(32 - 5, 32), src.Pixel(0, 5));
  EXPECT_EQ(Steps.Steps, 1);
  for (int amount : {0, 3, -1, -7, INT_MAX}) {
    Cal.bmap = Noise(16, 16);
    Cal.Astroid(amount);
    EXPECT_EQ(Cal.bmap.Width(), 16) << amount;
  }
  Cal.bmap = Noise(1, 1);
  Cal.Astroid(1);
}

}  // namespace
}  // namespace qtx::test
