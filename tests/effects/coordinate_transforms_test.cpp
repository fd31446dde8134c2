#include "effects/coordinate_transforms.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/effect_conventions.h"
#include "effects/effects_fixtures.h"
#include "effects/noise.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::Pixels;
using test::Row;

constexpr float kPi = std::numbers::pi_v<float>;

// A ramp whose red is 10 x and green 10 y: a bilinear read at a position
// (sx, sy) between pixels gives red Trunc(10 sx) and green Trunc(10 sy), so
// the position each destination pixel read is visible in its colour.
TBitmap32 Ramp(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(static_cast<uint8_t>(10 * x), static_cast<uint8_t>(10 * y), 0));
  return b;
}

// What the ramp gives at a position inside it.
TColor32 RampAt(double sx, double sy) {
  return Color32(static_cast<uint8_t>(std::trunc(10 * sx)), static_cast<uint8_t>(std::trunc(10 * sy)), 0);
}

// Each channel within tol of the expected one.
::testing::AssertionResult Near(TColor32 got, TColor32 want, int tol) {
  for (int s = 0; s < 32; s += 8) {
    const int a = static_cast<int>((got >> s) & 0xFF), b = static_cast<int>((want >> s) & 0xFF);
    if (std::abs(a - b) > tol) return ::testing::AssertionFailure() << std::hex << "got " << got << " want " << want;
  }
  return ::testing::AssertionSuccess();
}

// Runs an entry routine on a fresh copy of src, as the gallery hands it over.
TBitmap32 RunOn(const TBitmap32& src, const std::function<void(const TBitmap32&, TBitmap32&)>& op) {
  TBitmap32 dst(src);
  op(src, dst);
  return dst;
}

class CoordinateTransforms : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTransformState();
    ResetNoiseTables();
    FilterSeed() = 12345;
  }
  void TearDown() override {
    SetProgress(nullptr);
    SetEffectHost(nullptr);
    SetParallelThreads(0);
  }
};

// ---------------------------------------------------------------- edge rules

TEST_F(CoordinateTransforms, EdgePixelRules) {
  const TBitmap32 src = Ramp(4, 3);
  struct TCase {
    int x, y;
    uint8_t edge;
    TColor32 want;
  } cases[] = {
      {1, 2, EdgeZero, src.Pixel(1, 2)},  // inside, every rule reads the pixel
      {1, 2, EdgeWrap, src.Pixel(1, 2)},
      {1, 2, EdgeClamp, src.Pixel(1, 2)},
      {4, 0, EdgeZero, 0},
      {-1, 0, EdgeWrap, src.Pixel(3, 0)},   // ModInt(-1, 4) = 3
      {-9, -4, EdgeWrap, src.Pixel(3, 2)},  // ModInt(-9, 4) = 3, ModInt(-4, 3) = 2
      {9, 7, EdgeWrap, src.Pixel(1, 1)},
      {9, -7, EdgeClamp, src.Pixel(3, 0)},
      {-2, 5, EdgeClamp, src.Pixel(0, 2)},
      {5, 1, 9, 0},  // an unknown rule reads like EdgeZero
  };
  for (const auto& c : cases)
    EXPECT_EQ(EdgePixel(src, c.x, c.y, c.edge), c.want) << c.x << "," << c.y << " rule " << int(c.edge);
}

// Shear with both angles 0 and X offset 0.5: SX = X + 0.5, SY = Y. Inside,
// each pixel is the truncated mean of itself and its right neighbour; in the
// last column (IX = W - 1, XW = 0.5) the right neighbour is the edge rule's:
// column 0 (wrap), the last column itself (clamp) or transparent black
// (zero, alpha included).
TEST_F(CoordinateTransforms, PositionsPastTheLastColumnUseTheEdgeRule) {
  TBitmap32 src = test::GreyBitmap(3, 2, {10, 20, 41, 100, 0, 201});
  src.SetPixel(2, 0, Color32(41, 41, 41, 201));
  auto mean = [](TColor32 a, TColor32 b) {
    TColor32 r = 0;
    for (int s = 0; s < 32; s += 8) r |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
    return r;
  };
  for (uint8_t edge : {EdgeZero, EdgeWrap, EdgeClamp}) {
    const TBitmap32 d = RunOn(src, [&](const TBitmap32& s, TBitmap32& t) { ShearFilter(s, t, edge, 0, 0, 0.5f, 0); });
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(d.Pixel(0, y), mean(src.Pixel(0, y), src.Pixel(1, y)));
      EXPECT_EQ(d.Pixel(1, y), mean(src.Pixel(1, y), src.Pixel(2, y)));
      const TColor32 right = edge == EdgeWrap ? src.Pixel(0, y) : edge == EdgeClamp ? src.Pixel(2, y) : 0;
      EXPECT_EQ(d.Pixel(2, y), mean(src.Pixel(2, y), right)) << "rule " << int(edge) << " row " << y;
    }
  }
  // The same below the last row: Y offset 0.5.
  const TBitmap32 d = RunOn(src, [&](const TBitmap32& s, TBitmap32& t) { ShearFilter(s, t, EdgeZero, 0, 0, 0, 0.5f); });
  EXPECT_EQ(d.Pixel(2, 1), mean(src.Pixel(2, 1), 0));
  EXPECT_EQ(d.Pixel(2, 0), mean(src.Pixel(2, 0), src.Pixel(2, 1)));
}

// ---------------------------------------------------------------- rotate and shear

TEST_F(CoordinateTransforms, RotateByZeroIsTheIdentity) {
  const TBitmap32 src = test::PatternBitmap(13, 7);
  for (uint8_t edge : {EdgeZero, EdgeWrap, EdgeClamp}) {
    const TBitmap32 d = RunOn(src, [&](const TBitmap32& s, TBitmap32& t) { RotateFilter(s, t, edge, 0); });
    EXPECT_EQ(Pixels(d), Pixels(src)) << "rule " << int(edge);
  }
}

// A quarter turn about the top-left corner: SX = X cos - Y sin = -Y and
// SY = Y cos + X sin = X, so with wrap-around pixel (X, Y) shows source pixel
// (-Y mod W, X mod H). The single-precision cosine of pi/2 is -4.4e-8, not 0,
// which can cost the last bit of a channel. With EdgeZero every row below the
// first reads left of column -1 and is transparent black.
TEST_F(CoordinateTransforms, QuarterTurnTilesTheRotatedSource) {
  const TBitmap32 src = test::PatternBitmap(5, 4);
  const TBitmap32 wrap = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { RotateFilter(s, t, EdgeWrap, kPi / 2); });
  const TBitmap32 zero = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { RotateFilter(s, t, EdgeZero, kPi / 2); });
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_TRUE(Near(wrap.Pixel(x, y), src.Pixel(ModInt(-y, 5), ModInt(x, 4)), 1)) << x << "," << y;
      if (y > 0) {
        EXPECT_EQ(zero.Pixel(x, y), 0u) << x << "," << y;
      }
    }
  EXPECT_EQ(TransformState().RotateSin, 1.0f);
}

// X angle pi/2 (sine exactly 1): SX = X + Y, so row Y is the source row moved
// left by Y pixels, wrapped. Y angle pi/2 and Y offset 1 move columns alike.
TEST_F(CoordinateTransforms, ShearMovesRowsByTheSineOfTheAngle) {
  const TBitmap32 src = test::PatternBitmap(6, 5);
  const TBitmap32 d =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { ShearFilter(s, t, EdgeWrap, kPi / 2, 0, 0, 0); });
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(d.Pixel(x, y), src.Pixel((x + y) % 6, y)) << x << "," << y;
  const TBitmap32 e =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { ShearFilter(s, t, EdgeWrap, 0, kPi / 2, 0, 1); });
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(e.Pixel(x, y), src.Pixel(x, (y + 1 + x) % 5)) << x << "," << y;
}

// ---------------------------------------------------------------- ripple

// Sawtooth: FX = ModFloat(Y / 4, 1) = 0, 1/4, 1/2, 3/4, so with amplitude 4
// row Y reads Y mod 4 pixels to its right. Triangle: Triangle(Y / 4) = 0,
// 1/2, 1, 1/2, so with amplitude 2 the shifts are 0, 1, 2, 1. The Y
// amplitude 0 leaves the rows where they are.
TEST_F(CoordinateTransforms, RippleSawtoothAndTriangleShiftRows) {
  const TBitmap32 src = test::PatternBitmap(7, 8);
  const TBitmap32 saw =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { RippleFilter(s, t, EdgeWrap, 4, 0, 4, 10, 1); });
  const TBitmap32 tri =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { RippleFilter(s, t, EdgeWrap, 2, 0, 4, 10, 2); });
  const int triShift[4] = {0, 1, 2, 1};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(saw.Pixel(x, y), src.Pixel((x + y % 4) % 7, y)) << x << "," << y;
      EXPECT_EQ(tri.Pixel(x, y), src.Pixel((x + triShift[y % 4]) % 7, y)) << x << "," << y;
    }
}

// Sine: the X amplitude 0 keeps the columns; SY = Y + 2 sin(X / 3), the
// column's own wave (the Y wavelength divides the column coordinate).
TEST_F(CoordinateTransforms, RippleSineMovesColumnsByTheirWave) {
  const TBitmap32 src = Ramp(12, 12);
  const TBitmap32 d =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { RippleFilter(s, t, EdgeClamp, 0, 2, 5, 3, 0); });
  for (int y = 2; y < 9; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_TRUE(Near(d.Pixel(x, y), RampAt(x, y + 2 * std::sin(x / 3.0)), 1)) << x << "," << y;
}

// Noise: Noise1 is 0 at whole numbers, so with wavelengths 1 nothing moves
// whatever the amplitudes.
TEST_F(CoordinateTransforms, RippleNoiseIsStillAtWholeWavelengths) {
  const TBitmap32 src = test::PatternBitmap(9, 6);
  const TBitmap32 d = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { RippleFilter(s, t, EdgeWrap, 7, 9, 1, 1, 3); });
  EXPECT_EQ(Pixels(d), Pixels(src));
  const TBitmap32 e =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { RippleFilter(s, t, EdgeWrap, 7, 9, 3.5f, 2.5f, 3); });
  EXPECT_NE(Pixels(e), Pixels(src));
}

// ---------------------------------------------------------------- kaleidoscope

// Centre at the top-left corner, Sides 0 and Radius 0: T = Triangle(0) + Angle
// = 0 for Angle 0, so every pixel reads the top row at its own distance R:
// (3, 4) and (4, 3) read (5, 0); (1, 1) reads between (1, 0) and (2, 0) at
// sqrt 2. Angle 2 only enters the triangle's argument, which Sides 0 zeroes.
TEST_F(CoordinateTransforms, KaleidoscopeWithoutSidesCollapsesOntoOneRay) {
  const TBitmap32 src = Ramp(8, 8);
  const TBitmap32 d =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { KaleidoscopeFilter(s, t, EdgeZero, 0, 0.7f, 0, 0, 0, 0); });
  EXPECT_EQ(d.Pixel(3, 4), src.Pixel(5, 0));
  EXPECT_EQ(d.Pixel(4, 3), src.Pixel(5, 0));
  EXPECT_EQ(d.Pixel(6, 0), src.Pixel(6, 0));
  EXPECT_EQ(d.Pixel(0, 2), src.Pixel(2, 0));
  EXPECT_EQ(d.Pixel(1, 1), RampAt(std::sqrt(2.0), 0));
  // Angle pi/2 turns the ray straight down: (3, 4) reads (0, 5).
  const TBitmap32 e =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { KaleidoscopeFilter(s, t, EdgeZero, kPi / 2, 0, 0, 0, 0, 0); });
  EXPECT_TRUE(Near(e.Pixel(3, 4), src.Pixel(0, 5), 1));
  EXPECT_TRUE(Near(e.Pixel(2, 0), src.Pixel(0, 2), 1));
}

// Two sides round the centre (4, 4) of an 8 x 8 ramp: T = Triangle(atan2 / pi).
// Right of the centre atan2 = 0, T = 0: the pixel reads itself. Left of it
// atan2 = pi, Triangle(1) = 0: (2, 4) reads (6, 4), the mirror. Below it
// atan2 = pi/2, Triangle(1/2) = 1 and the angle 1 radian is used as it is:
// (4, 6) reads (4 + 2 cos 1, 4 + 2 sin 1).
TEST_F(CoordinateTransforms, KaleidoscopeFoldsRoundTheCentre) {
  const TBitmap32 src = Ramp(8, 8);
  const TBitmap32 d =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { KaleidoscopeFilter(s, t, EdgeZero, 0, 0, 0.5f, 0.5f, 2, 0); });
  EXPECT_EQ(d.Pixel(6, 4), src.Pixel(6, 4));
  EXPECT_EQ(d.Pixel(2, 4), src.Pixel(6, 4));
  EXPECT_EQ(d.Pixel(0, 4), 0u);  // the mirror (8, 4) lies outside: transparent with EdgeZero
  EXPECT_TRUE(Near(d.Pixel(4, 6), RampAt(4 + 2 * std::cos(1.0), 4 + 2 * std::sin(1.0)), 1));
  EXPECT_EQ(TransformState().KaleidoCentreXAbs, 4.0f);
  EXPECT_EQ(TransformState().KaleidoCentreYAbs, 4.0f);
}

// Radius 2 with Sides 0: T = 0 and C = 1, so R becomes 2 Triangle(R / 2) and
// the angles do not matter: distance 1 and 3 read (2, 0), distance 4 reads
// (0, 0), distance 2 reads (0, 0) too (Triangle(1) = 0).
TEST_F(CoordinateTransforms, KaleidoscopeRadiusFoldsTheDistance) {
  const TBitmap32 src = Ramp(8, 8);
  const TBitmap32 d =
      RunOn(src, [](const TBitmap32& s, TBitmap32& t) { KaleidoscopeFilter(s, t, EdgeZero, 1.0f, 0.5f, 0, 0, 0, 2); });
  EXPECT_EQ(d.Pixel(1, 0), src.Pixel(2, 0));
  EXPECT_EQ(d.Pixel(3, 0), src.Pixel(2, 0));
  EXPECT_EQ(d.Pixel(0, 3), src.Pixel(2, 0));
  EXPECT_EQ(d.Pixel(4, 0), src.Pixel(0, 0));
  EXPECT_EQ(d.Pixel(0, 2), src.Pixel(0, 0));
  EXPECT_EQ(d.Pixel(3, 4) /* R = 5: Triangle(2.5) = 1, R' = 2 */, src.Pixel(2, 0));
}

// ---------------------------------------------------------------- polar

// Inversion in a circle on an 8 x 8 ramp: centre (4, 4), CX^2 = CY^2 = 16.
// (0, 4): DX = -4, D2 = 16, SX = 4 - 4 = 0: the circle maps onto itself.
// (2, 2): D2 = 8, SX = SY = 4 + 16 (-2) / 8 = 0. (0, 0): D2 = 32, SX = SY = 2.
// (6, 4): SX = 4 + 16 x 2 / 4 = 12, held to column 7 by EdgeClamp.
// (3, 4): SX = 4 - 16 = -12, held to column 0; the centre (4, 4) has D2 = 0
// and keeps the position of (3, 4).
TEST_F(CoordinateTransforms, PolarInversionInACircle) {
  const TBitmap32 src = Ramp(8, 8);
  const TBitmap32 d = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { PolarFilter(s, t, EdgeClamp, 2); });
  EXPECT_EQ(d.Pixel(0, 4), src.Pixel(0, 4));
  EXPECT_EQ(d.Pixel(2, 2), src.Pixel(0, 0));
  EXPECT_EQ(d.Pixel(0, 0), src.Pixel(2, 2));
  EXPECT_EQ(d.Pixel(6, 4), src.Pixel(7, 4));
  EXPECT_EQ(d.Pixel(3, 4), src.Pixel(0, 4));
  EXPECT_EQ(d.Pixel(4, 4), d.Pixel(3, 4));
  const TTransformState& s = TransformState();
  EXPECT_EQ(s.PolarCentreX, 4.0f);
  EXPECT_EQ(s.PolarRadius, 4.0f);
}

// Rectangular to polar on an 8 x 8 ramp: centre (4, 4), radius 4, W - 1 = 7,
// SX = 7 - 7 / (2 pi) x T and SY = 8 R / 4.
// (4, 2): straight above, T = atan(0) = 0, R = 2: (7, 4).
// (6, 4): right, T = pi/2, R = 2: (7 - 7/4, 4) = (5.25, 4).
// (4, 6): below, T = pi - atan(0) = pi, R = 2: (3.5, 4).
// (2, 4): left, T = 3 pi/2, R = 2: (1.75, 4).
// (4, 4): the centre, T = pi/2, R = 0: (5.25, 0).
TEST_F(CoordinateTransforms, PolarRectangularToPolar) {
  const TBitmap32 src = Ramp(8, 8);
  const TBitmap32 d = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { PolarFilter(s, t, EdgeWrap, 0); });
  EXPECT_EQ(d.Pixel(4, 2), src.Pixel(7, 4));
  EXPECT_EQ(d.Pixel(6, 4), RampAt(5.25, 4));
  EXPECT_EQ(d.Pixel(4, 6), RampAt(3.5, 4));
  EXPECT_EQ(d.Pixel(2, 4), RampAt(1.75, 4));
  EXPECT_EQ(d.Pixel(4, 4), RampAt(5.25, 0));
}

// Polar to rectangular on an 8 x 8 ramp: T = X / 8 x 2 pi, R = 4 (Y / 8).
// (0, 4): T = 0, T2 = 0, R = 2: NX = 0, NY = 2, (CX + NX, CY - NY) = (4, 2).
// (2, 4): T = pi/2, T2 = pi/2: NX = -2, NY = 0, (CX + NX, CY + NY) = (2, 4).
// (4, 4): T = pi, T2 = 0: NX = 0, NY = 2, (CX - NX, CY + NY) = (4, 6).
// (6, 4): T = 3 pi/2, T2 = pi/2: (CX - NX, CY - NY) = (6, 4).
// (0, 6): R = 3: (4, 1).
TEST_F(CoordinateTransforms, PolarPolarToRectangular) {
  const TBitmap32 src = Ramp(8, 8);
  const TBitmap32 d = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { PolarFilter(s, t, EdgeWrap, 1); });
  EXPECT_TRUE(Near(d.Pixel(0, 4), src.Pixel(4, 2), 1));
  EXPECT_TRUE(Near(d.Pixel(2, 4), src.Pixel(2, 4), 1));
  EXPECT_TRUE(Near(d.Pixel(4, 4), src.Pixel(4, 6), 1));
  EXPECT_TRUE(Near(d.Pixel(6, 4), src.Pixel(6, 4), 1));
  EXPECT_TRUE(Near(d.Pixel(0, 6), src.Pixel(4, 1), 1));
}

// ---------------------------------------------------------------- marble

// The tables: A = i x 2 pi / 256 x Turbulence; Sin[i] = -YScale sin A,
// Cos[i] = YScale cos A. With Turbulence 1 and YScale 3, entry 64 is a
// quarter turn (-3, 0) and entry 128 a half turn (0, -3).
TEST_F(CoordinateTransforms, MarbleTables) {
  const TBitmap32 src = test::PatternBitmap(4, 4);
  RunOn(src, [](const TBitmap32& s, TBitmap32& t) { MarbleFilter(s, t, EdgeWrap, 5, 3, 99, 1); });
  const TTransformState& st = TransformState();
  EXPECT_NEAR(st.MarbleSinTable[0], 0, 1e-6);
  EXPECT_NEAR(st.MarbleCosTable[0], 3, 1e-6);
  EXPECT_NEAR(st.MarbleSinTable[64], -3, 1e-5);
  EXPECT_NEAR(st.MarbleCosTable[64], 0, 1e-5);
  EXPECT_NEAR(st.MarbleSinTable[128], 0, 1e-5);
  EXPECT_NEAR(st.MarbleCosTable[128], -3, 1e-5);
  EXPECT_EQ(st.MarbleXScale, 5.0f);
}

// Scale 1 puts every noise coordinate on a whole number, where Noise2 is 0:
// I = Trunc(127 x 1) = 127 everywhere. Turbulence 0 makes every table entry
// (-0, YScale), so each pixel reads YScale rows further down.
TEST_F(CoordinateTransforms, MarbleAtWholeNoiseCoordinates) {
  const TBitmap32 src = test::PatternBitmap(6, 7);
  const TBitmap32 d = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { MarbleFilter(s, t, EdgeWrap, 1, 2, 0, 0); });
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(d.Pixel(x, y), src.Pixel(x, (y + 2) % 7)) << x << "," << y;
}

// Elsewhere each pixel moves by YScale in a noise-chosen direction: on a ramp
// the distance between a pixel and the position it read is YScale.
TEST_F(CoordinateTransforms, MarbleMovesEveryPixelByYScale) {
  const TBitmap32 src = Ramp(24, 24);
  const TBitmap32 d = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { MarbleFilter(s, t, EdgeZero, 7.3f, 3, 0, 2); });
  int moved = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 4; x < 20; ++x) {
      const double dx = RedComponent(d.Pixel(x, y)) / 10.0 - x, dy = GreenComponent(d.Pixel(x, y)) / 10.0 - y;
      EXPECT_NEAR(std::hypot(dx, dy), 3.0, 0.15) << x << "," << y;
      moved += std::fabs(dx) > 0.5;
    }
  EXPECT_GT(moved, 0);
}

// The noise tables are built on the first pixel, drawing from the filters'
// generator; a run stopped before its first row draws nothing.
TEST_F(CoordinateTransforms, MarbleBuildsTheNoiseTablesOnlyWhenItRuns) {
  const TBitmap32 src = test::PatternBitmap(5, 5);
  TAbortAfterProgress stop(0);
  SetProgress(&stop);
  RunOn(src, [](const TBitmap32& s, TBitmap32& t) { MarbleFilter(s, t, EdgeWrap, 3, 2, 0, 1); });
  SetProgress(nullptr);
  EXPECT_FALSE(PerlinTables().Ready);
  EXPECT_EQ(FilterSeed(), 12345u);
  RunOn(src, [](const TBitmap32& s, TBitmap32& t) { MarbleFilter(s, t, EdgeWrap, 3, 2, 0, 1); });
  EXPECT_TRUE(PerlinTables().Ready);
  const uint32_t after = FilterSeed();
  FilterSeed() = 12345;
  ResetNoiseTables();
  PerlinNoise();
  EXPECT_EQ(FilterSeed(), after);
}

// ---------------------------------------------------------------- glass

// A 4 x 4 map, black but for map pixel (0, 0) of grey 22: G = 66 div 8 = 8.
// The 3 x 3 neighbourhoods wrap round the map, so (0, 0) is the left column
// of pixels in column 1 and the right column of those in column 3, for rows
// 3, 0 and 1: XMap = +8 there and -8. It is the row below of row 3 and the
// row above of row 1, for columns 3, 0 and 1: YMap = +8 and -8 there.
TEST_F(CoordinateTransforms, GlassMapsAreTheGreySlopes) {
  TBitmap32 map = test::FlatBitmap(4, 4, clBlack32);
  map.SetPixel(0, 0, Gray32(22));
  const TBitmap32 src = test::PatternBitmap(8, 4);
  const TBitmap32 d = RunOn(src, [&](const TBitmap32& s, TBitmap32& t) { DisplaceFilter(s, t, map, EdgeWrap, 0.25f); });
  const TTransformState& st = TransformState();
  const std::vector<int32_t> wantX = {0, 8, 0, -8,  //
                                      0, 8, 0, -8,  //
                                      0, 0, 0, 0,   //
                                      0, 8, 0, -8};
  const std::vector<int32_t> wantY = {0,  0,  0, 0,   //
                                      -8, -8, 0, -8,  //
                                      0,  0,  0, 0,   //
                                      8,  8,  0, 8};
  EXPECT_EQ(st.DisplaceXMap, wantX);
  EXPECT_EQ(st.DisplaceYMap, wantY);
  EXPECT_EQ(st.DisplaceMapWidth, 4);
  EXPECT_EQ(st.DisplaceMapHeight, 4);
  // Amount 1/4 turns a slope of 8 into 2 pixels; the map tiles the 8 x 4 image.
  EXPECT_EQ(d.Pixel(1, 0), src.Pixel(3, 0));  // XMap +8
  EXPECT_EQ(d.Pixel(3, 0), src.Pixel(1, 0));  // XMap -8
  EXPECT_EQ(d.Pixel(5, 0), src.Pixel(7, 0));  // map column 1 again
  EXPECT_EQ(d.Pixel(7, 1), src.Pixel(5, 3));  // XMap -8, YMap -8: (7 - 2, 1 - 2 + 4)
  EXPECT_EQ(d.Pixel(0, 3), src.Pixel(0, 1));  // YMap +8: row 5 wraps to 1
  EXPECT_EQ(d.Pixel(2, 2), src.Pixel(2, 2));  // no slope
}

TEST_F(CoordinateTransforms, GlassWithAUniformMapKeepsTheSource) {
  const TBitmap32 src = test::PatternBitmap(9, 6);
  const TBitmap32 map = test::FlatBitmap(5, 3, Gray32(180));
  const TBitmap32 d = RunOn(src, [&](const TBitmap32& s, TBitmap32& t) { DisplaceFilter(s, t, map, EdgeZero, 3); });
  EXPECT_EQ(Pixels(d), Pixels(src));
  EXPECT_EQ(TransformState().DisplaceXMap, std::vector<int32_t>(15, 0));
}

// ---------------------------------------------------------------- refraction

TEST_F(CoordinateTransforms, RefractionWithAmountZeroKeepsTheSource) {
  const TBitmap32 src = test::PatternBitmap(9, 6);
  const TBitmap32 d = RunOn(
      src, [&](const TBitmap32& s, TBitmap32& t) { RefractionFilter(s, t, test::PatternBitmap(9, 6), EdgeWrap, 0); });
  EXPECT_EQ(Pixels(d), Pixels(src));
}

// The heights are R + G + B; both axes move by Amount x height / 3. A map
// pixel of grey 2 with Amount 1 moves its pixel 2 along the diagonal, grey 0
// not at all.
TEST_F(CoordinateTransforms, RefractionMovesAlongTheDiagonal) {
  const TBitmap32 src = test::PatternBitmap(6, 6);
  TBitmap32 map = test::FlatBitmap(6, 6, clBlack32);
  map.SetPixel(1, 1, Gray32(2));
  map.SetPixel(5, 4, Gray32(1));
  const TBitmap32 d = RunOn(src, [&](const TBitmap32& s, TBitmap32& t) { RefractionFilter(s, t, map, EdgeWrap, 1); });
  EXPECT_EQ(TransformState().DisplaceXMap[1 * 6 + 1], 6);
  EXPECT_EQ(TransformState().DisplaceYMap[1 * 6 + 1], 6);
  EXPECT_EQ(d.Pixel(1, 1), src.Pixel(3, 3));
  EXPECT_EQ(d.Pixel(5, 4), src.Pixel(0, 5));  // (6, 5), column 6 wraps to 0
  EXPECT_EQ(d.Pixel(2, 2), src.Pixel(2, 2));
}

// The maps' fresh memory comes a slice at a time with a stop point before
// each: in work that may stop half-way (a gallery run) a stop asked for
// before the maps are made ends the effect there, the picture untouched.
TEST_F(CoordinateTransforms, RefractionStopsWhileItsMapsAreMade) {
  class TStopping : public TSilentProgress {
   public:
    bool Aborted() const override { return true; }
  } stopping;
  ResetTransformState();
  const TBitmap32 src = test::PatternBitmap(40, 30);
  const TBitmap32 map = test::FlatBitmap(40, 30, Gray32(1));
  TBitmap32 dst(src);
  SetProgress(&stopping);
  {
    TStoppableWork work;
    EXPECT_THROW(RefractionFilter(src, dst, map, EdgeWrap, 1), EAbort);
  }
  SetProgress(nullptr);
  EXPECT_LT(TransformState().DisplaceXMap.size(), size_t(40 * 30));
  EXPECT_EQ(Pixels(dst), Pixels(src));
}

// A map of another size is stretched to the source's first; a flat one stays
// flat, so a 2 x 3 map of grey 1 moves every pixel by (1, 1).
TEST_F(CoordinateTransforms, RefractionStretchesTheMapToTheSource) {
  const TBitmap32 src = test::PatternBitmap(7, 5);
  const TBitmap32 map = test::FlatBitmap(2, 3, Gray32(1));
  const TBitmap32 d = RunOn(src, [&](const TBitmap32& s, TBitmap32& t) { RefractionFilter(s, t, map, EdgeWrap, 1); });
  EXPECT_EQ(TransformState().DisplaceMapWidth, 7);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(d.Pixel(x, y), src.Pixel((x + 1) % 7, (y + 1) % 5)) << x << "," << y;
}

// In place, later rows read what earlier rows wrote: with every pixel moving
// by (1, 1), rows 0 .. H - 2 read the untouched row below, but the last row
// wraps to row 0, already rewritten: it shows the original row 1 moved by 2.
TEST_F(CoordinateTransforms, RefractionInPlaceReadsRewrittenRows) {
  const TBitmap32 orig = test::PatternBitmap(5, 4);
  TBitmap32 b(orig);
  RefractionFilter(b, b, test::FlatBitmap(5, 4, Gray32(1)), EdgeWrap, 1);
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 3; ++y) EXPECT_EQ(b.Pixel(x, y), orig.Pixel((x + 1) % 5, y + 1)) << x << "," << y;
    EXPECT_EQ(b.Pixel(x, 3), orig.Pixel((x + 2) % 5, 1)) << x;
  }
}

// ---------------------------------------------------------------- the stage editor's preview

class TStageHost : public test::TTestEffectHost {
 public:
  void RefreshFilter() override { ++Refreshes; }
  int Refreshes = 0;
};

// In stage-edit mode only the preview rectangle is computed, into a
// destination of its size: area pixel (Left, Top) goes to Dst (0, 0).
TEST_F(CoordinateTransforms, StagePreviewComputesOnlyThePreviewRectangle) {
  TStageHost host;
  SetEffectHost(&host);
  TStageState& stage = host.StageState();
  stage.StageEditMode = true;
  stage.StagePreviewRect = TRect{2, 1, 5, 3};
  const TBitmap32 src = test::PatternBitmap(7, 5);
  TBitmap32 d(src);
  ShearFilter(src, d, EdgeWrap, 0, 0, 1, 0);  // SX = X + 1
  ASSERT_EQ(d.Width(), 3);
  ASSERT_EQ(d.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(d.Pixel(x, y), src.Pixel(x + 3, y + 1)) << x << "," << y;
  EXPECT_EQ(host.Refreshes, 2);  // the entry routine's call and the engine's

  // The whole-image flag asks for one whole run and is cleared by it.
  stage.TransformWholeImage = true;
  TBitmap32 whole(src);
  ShearFilter(src, whole, EdgeWrap, 0, 0, 1, 0);
  EXPECT_EQ(whole.Width(), 7);
  EXPECT_EQ(whole.Pixel(6, 4), src.Pixel(0, 4));
  EXPECT_FALSE(stage.TransformWholeImage);

  // A stage-apply run and refraction compute the whole image too.
  stage.StageApplyRun = true;
  TBitmap32 applied(src);
  RotateFilter(src, applied, EdgeWrap, 0);
  EXPECT_EQ(Pixels(applied), Pixels(src));
  stage.StageApplyRun = false;
  TBitmap32 refracted(src);
  RefractionFilter(src, refracted, src, EdgeWrap, 0);
  EXPECT_EQ(Pixels(refracted), Pixels(src));

  // A preview wider than a strip of columns, off the left edge: each pixel is
  // the whole run's pixel under it.
  const TBitmap32 wide = test::PatternBitmap(300, 50);
  for (const auto& run : std::vector<std::function<void(const TBitmap32&, TBitmap32&)>>{
           [](const TBitmap32& s, TBitmap32& t) { RotateFilter(s, t, EdgeWrap, 0.7f); },
           [](const TBitmap32& s, TBitmap32& t) { ShearFilter(s, t, EdgeWrap, 0.3f, -0.2f, 2.5f, 1); }}) {
    stage.TransformWholeImage = true;
    const TBitmap32 all = RunOn(wide, run);
    stage.StagePreviewRect = TRect{5, 3, 290, 40};
    const TBitmap32 part = RunOn(wide, run);
    ASSERT_EQ(part.Width(), 285);
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) ASSERT_EQ(part.Pixel(x, y), all.Pixel(x + 5, y + 3)) << x << "," << y;
  }
  stage.StagePreviewRect = TRect{2, 1, 5, 3};

  // Marble in place on the preview works from a copy of the source.
  TBitmap32 inPlace(src);
  MarbleFilter(inPlace, inPlace, EdgeWrap, 1, 1, 0, 0);  // reads one row down
  ASSERT_EQ(inPlace.Width(), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(inPlace.Pixel(x, y), src.Pixel(x + 2, y + 2)) << x << "," << y;
}

// The centre of the inversion keeps the position of the pixel before it in
// the walk, also when it opens a row of the area: then that is the last
// pixel of the row above.
TEST_F(CoordinateTransforms, InversionCentreOpeningAPreviewRow) {
  TStageHost host;
  SetEffectHost(&host);
  host.StageState().StageEditMode = true;
  host.StageState().StagePreviewRect = TRect{4, 2, 8, 7};
  const TBitmap32 src = test::PatternBitmap(8, 8);
  TBitmap32 d(src);
  PolarFilter(src, d, EdgeClamp, 2);
  ASSERT_EQ(d.Width(), 4);
  EXPECT_EQ(d.Pixel(0, 2), d.Pixel(3, 1));  // area (4, 4) after area (7, 3)
}

// ---------------------------------------------------------------- abort, threads, odd arguments

struct TRoutine {
  std::string name;
  std::function<void(const TBitmap32&, TBitmap32&)> run;
  int mapRows;  // rows polled while building a map before the transform
};

std::vector<TRoutine> Routines() {
  static const TBitmap32 map = test::PatternBitmap(9, 6);
  return {
      {"Kaleidoscope",
       [](const TBitmap32& s, TBitmap32& d) { KaleidoscopeFilter(s, d, EdgeZero, 0.3f, 0.2f, 0.4f, 0.6f, 6, 40); }, 0},
      {"KaleidoscopeRadius0",
       [](const TBitmap32& s, TBitmap32& d) { KaleidoscopeFilter(s, d, EdgeWrap, 0.3f, 0.2f, 0.5f, 0.5f, 5, 0); }, 0},
      {"Marble", [](const TBitmap32& s, TBitmap32& d) { MarbleFilter(s, d, EdgeClamp, 3.7f, 2, 0, 3); }, 0},
      {"Polar0", [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, EdgeZero, 0); }, 0},
      {"Polar1", [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, EdgeWrap, 1); }, 0},
      {"Polar2", [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, EdgeWrap, 2); }, 0},
      {"RippleSine", [](const TBitmap32& s, TBitmap32& d) { RippleFilter(s, d, EdgeClamp, 3, 2, 4, 5, 0); }, 0},
      {"RippleNoise", [](const TBitmap32& s, TBitmap32& d) { RippleFilter(s, d, EdgeWrap, 3, 2, 4.5f, 5.5f, 3); }, 0},
      {"Rotate", [](const TBitmap32& s, TBitmap32& d) { RotateFilter(s, d, EdgeWrap, 0.7f); }, 0},
      {"Shear", [](const TBitmap32& s, TBitmap32& d) { ShearFilter(s, d, EdgeWrap, 0.3f, -0.2f, 2.5f, 1); }, 0},
      {"Glass", [](const TBitmap32& s, TBitmap32& d) { DisplaceFilter(s, d, map, EdgeWrap, 0.05f); }, 6},
      {"Refraction", [](const TBitmap32& s, TBitmap32& d) { RefractionFilter(s, d, map, EdgeClamp, 0.01f); }, 6},
  };
}

// Rows 0 and 1 pass their poll, the poll of row 2 reports the abort: the
// finished rows hold the result, the rest the source. Glass and Refraction
// poll once per row while building their map first; stopped there, they
// leave every pixel as it was.
TEST_F(CoordinateTransforms, AbortLeavesTheRowsNotReached) {
  const TBitmap32 src = test::PatternBitmap(9, 6);
  for (const auto& r : Routines()) {
    FilterSeed() = 5;
    const TBitmap32 full = RunOn(src, r.run);
    ASSERT_NE(Pixels(full), Pixels(src)) << r.name << " changes nothing";
    TAbortAfterProgress stop(r.mapRows + 3);
    SetProgress(&stop);
    FilterSeed() = 5;
    const TBitmap32 cut = RunOn(src, r.run);
    SetProgress(nullptr);
    for (int y = 0; y < 2; ++y) EXPECT_EQ(Row(cut, y), Row(full, y)) << r.name << " row " << y;
    for (int y = 2; y < 6; ++y) EXPECT_EQ(Row(cut, y), Row(src, y)) << r.name << " row " << y;
    if (r.mapRows > 0) {
      TAbortAfterProgress early(2);
      SetProgress(&early);
      EXPECT_EQ(Pixels(RunOn(src, r.run)), Pixels(src)) << r.name;
      SetProgress(nullptr);
    }
  }
}

// The vector samplers read every edge rule as the pixel-by-pixel reader
// does, positions inside, just past the last column or row, tiles away, far
// off and not numbers included (runs of 16 and 8 lanes and their rests).
TEST_F(CoordinateTransforms, VectorFormsReadAsThePlainReader) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const TBitmap32 src = test::PatternBitmap(37, 29);
  const std::vector<std::function<void(const TBitmap32&, TBitmap32&)>> ops = {
      [](const TBitmap32& s, TBitmap32& d) { RotateFilter(s, d, EdgeWrap, 0.5235987756f); },
      [](const TBitmap32& s, TBitmap32& d) { RotateFilter(s, d, EdgeClamp, -2.1f); },
      [](const TBitmap32& s, TBitmap32& d) { RotateFilter(s, d, EdgeZero, 1.3f); },
      [](const TBitmap32& s, TBitmap32& d) { ShearFilter(s, d, EdgeWrap, 0.3f, -0.7f, -95.25f, 61.5f); },
      [](const TBitmap32& s, TBitmap32& d) { ShearFilter(s, d, EdgeClamp, 0.9f, 0.2f, 5e6f, -3.5f); },
      [](const TBitmap32& s, TBitmap32& d) { ShearFilter(s, d, 77, -0.4f, 0.1f, 8.5f, 2e9f); },
      [](const TBitmap32& s, TBitmap32& d) { ShearFilter(s, d, EdgeWrap, nan, 0.1f, 0, 0); },
  };
  std::vector<std::vector<TColor32>> plain;
  test::ForEachVectorLevel([&] {
    for (size_t i = 0; i < ops.size(); ++i) {
      const std::vector<TColor32> got = Pixels(RunOn(src, ops[i]));
      if (plain.size() <= i) plain.push_back(got);  // the plain level runs first
      EXPECT_EQ(got, plain[i]) << i;
    }
  });
}

// Rows run on several threads; the split never shows. The image is tall
// enough for several row blocks, and the preview case puts the inversion's
// centre at the start of an area row.
TEST_F(CoordinateTransforms, ThreadsGiveTheSerialResult) {
  const TBitmap32 src = test::PatternBitmap(150, 203);
  for (const auto& r : Routines()) {
    SetParallelThreads(1);
    FilterSeed() = 5;
    const TBitmap32 serial = RunOn(src, r.run);
    SetParallelThreads(7);
    FilterSeed() = 5;
    const TBitmap32 threaded = RunOn(src, r.run);
    EXPECT_EQ(Pixels(threaded), Pixels(serial)) << r.name;
  }
  TStageHost host;
  SetEffectHost(&host);
  host.StageState().StageEditMode = true;
  host.StageState().StagePreviewRect = TRect{75, 30, 140, 190};
  SetParallelThreads(1);
  const TBitmap32 serial = RunOn(src, [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, EdgeZero, 2); });
  SetParallelThreads(7);
  const TBitmap32 threaded = RunOn(src, [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, EdgeZero, 2); });
  EXPECT_EQ(Pixels(threaded), Pixels(serial));
}

TEST_F(CoordinateTransforms, EmptyBitmapsAreLeftAlone) {
  for (const auto& r : Routines()) {
    TBitmap32 e1, e2;
    r.run(e1, e2);
    EXPECT_TRUE(e2.Empty()) << r.name;
    const TBitmap32 one = test::PatternBitmap(3, 3);
    TBitmap32 d(one);
    r.run(TBitmap32(), d);
    EXPECT_EQ(Pixels(d), Pixels(one)) << r.name;
  }
  const TBitmap32 src = test::PatternBitmap(4, 4);
  TBitmap32 d(src);
  DisplaceFilter(src, d, TBitmap32(), EdgeWrap, 1);
  RefractionFilter(src, d, TBitmap32(), EdgeWrap, 1);
  TransformBitmap(src, d, 6);  // not a mode
  TransformBitmap(src, d, -1);
  PolarFilter(src, d, EdgeWrap, 3);
  RippleFilter(src, d, EdgeWrap, 1, 1, 1, 1, 4);
  EXPECT_EQ(Pixels(d), Pixels(src));
}

// Zero divisors, infinities, NaN and huge values: no crash, no hang, the
// size kept; a position that is not a number reads as transparent black.
TEST_F(CoordinateTransforms, DegenerateArgumentsAreSafe) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  const TBitmap32 src = test::PatternBitmap(6, 5);
  const TBitmap32 single = test::PatternBitmap(1, 1);
  const TBitmap32 map = test::PatternBitmap(3, 2);
  const std::vector<std::function<void(const TBitmap32&, TBitmap32&)>> odd = {
      [](const TBitmap32& s, TBitmap32& d) {
        KaleidoscopeFilter(s, d, EdgeWrap, nan, inf, nan, -inf, INT32_MAX, 1e30f);
      },
      [](const TBitmap32& s, TBitmap32& d) {
        KaleidoscopeFilter(s, d, EdgeClamp, 1e20f, 0, 1e9f, -1e9f, INT32_MIN, -1e-30f);
      },
      [](const TBitmap32& s, TBitmap32& d) { MarbleFilter(s, d, EdgeWrap, 0, 1e30f, 0, inf); },
      [](const TBitmap32& s, TBitmap32& d) { MarbleFilter(s, d, EdgeClamp, -1e-30f, nan, 0, -5); },
      [](const TBitmap32& s, TBitmap32& d) { RippleFilter(s, d, EdgeWrap, 1e30f, -1e30f, 0, 0, 1); },
      [](const TBitmap32& s, TBitmap32& d) { RippleFilter(s, d, EdgeClamp, inf, nan, 1e-30f, -0.0f, 3); },
      [](const TBitmap32& s, TBitmap32& d) { RotateFilter(s, d, EdgeWrap, inf); },
      [](const TBitmap32& s, TBitmap32& d) { RotateFilter(s, d, EdgeWrap, 1e30f); },
      [](const TBitmap32& s, TBitmap32& d) { ShearFilter(s, d, EdgeZero, nan, 1e30f, -inf, 3e9f); },
      [](const TBitmap32& s, TBitmap32& d) { ShearFilter(s, d, EdgeWrap, 1, 1, 2.1e9f, -2.2e9f); },
      [&](const TBitmap32& s, TBitmap32& d) { DisplaceFilter(s, d, map, EdgeWrap, 1e38f); },
      [&](const TBitmap32& s, TBitmap32& d) { DisplaceFilter(s, d, map, EdgeClamp, nan); },
      [&](const TBitmap32& s, TBitmap32& d) { RefractionFilter(s, d, map, EdgeWrap, -inf); },
      [&](const TBitmap32& s, TBitmap32& d) { RefractionFilter(s, d, single, 200, 1e9f); },
      [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, 77, 0); },
  };
  for (const TBitmap32* s : {&src, &single}) {
    for (size_t i = 0; i < odd.size(); ++i) {
      TBitmap32 d(*s);
      odd[i](*s, d);
      EXPECT_EQ(d.Width(), s->Width()) << i;
      EXPECT_EQ(d.Height(), s->Height()) << i;
      TBitmap32 inPlace(*s);
      odd[i](inPlace, inPlace);
    }
  }
  // Wavelength 0: Y / 0 is infinite or not a number, and so is its sine.
  const TBitmap32 d = RunOn(src, [](const TBitmap32& s, TBitmap32& t) { RippleFilter(s, t, EdgeWrap, 1, 1, 0, 0, 0); });
  EXPECT_EQ(Pixels(d), std::vector<TColor32>(30, 0));
  // A destination of another size than the source is filled from the source's edge rule.
  TBitmap32 wide(9, 2);
  RotateFilter(src, wide, EdgeWrap, 0);
  EXPECT_EQ(wide.Pixel(7, 1), src.Pixel(1, 1));
  RefractionFilter(src, wide, map, EdgeWrap, 1);
}

}  // namespace
}  // namespace qtx
