#include "effects/plasma_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/effects_fixtures.h"
#include "numerics/random.h"

namespace qtx {
namespace {

using test::Pixels;

TEST(PlasmaEffect, OpaqueAndIndependentOfTheInput) {
  TBitmap32 a = test::PatternBitmap(23, 17), b(23, 17);
  FilterSeed() = 4242;
  PlasmaFilter(a);
  FilterSeed() = 4242;
  PlasmaFilter(b);
  EXPECT_EQ(Pixels(a), Pixels(b));
  for (TColor32 c : Pixels(a)) EXPECT_EQ(AlphaComponent(c), 255);
  FilterSeed() = 4243;
  PlasmaFilter(b);
  EXPECT_NE(Pixels(a), Pixels(b));
}

TEST(PlasmaEffect, TinyAndEmptyBitmaps) {
  TBitmap32 one(1, 1);
  PlasmaFilter(one);
  EXPECT_EQ(AlphaComponent(one.Pixel(0, 0)), 255);
  TBitmap32 none;
  const uint32_t seed = FilterSeed();
  PlasmaFilter(none);
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(FilterSeed(), seed);
}

TEST(PlasmaEffect, LayerArithmetic) {
  std::vector<uint32_t> zero(3, 0);
  PlasmaColorize(zero, 0x00FF8040u);
  EXPECT_EQ(zero[0], 0u);  // a layer of 0 octaves tints to black
  PlasmaInvertSquare(zero);
  EXPECT_EQ(zero[0], 0x00FEFEFEu);  // 255^2 div 256 = 254
  std::vector<uint32_t> ramp = {127, 64, 255};
  PlasmaColorize(ramp, 0x00FF8040u);
  EXPECT_EQ(ramp[0], 0x00FF8040u);  // entry 127 is the colour itself
  EXPECT_EQ(ramp[1], 0x00814120u);  // Round(c x 64 / 127): 128.504, 64.504, 32.25
  EXPECT_EQ(ramp[2], 0x00FFFF81u);  // capped at 255; Round(64 x 255 / 127) = 129
  std::vector<uint32_t> a = {0x00640000u}, b = {0x00C80000u};
  PlasmaCombine(a, b);
  EXPECT_EQ(a[0], 0x00D80000u);  // 200 x (150 + 127) div 256 = 216
}

TEST(PlasmaEffect, NoiseVanishesOnTheLattice) {
  FilterSeed() = 99;
  TPlasmaTables t;
  t.Build();
  for (int k : {0, 1, 5, -3})
    for (int m : {0, 2, -7}) EXPECT_EQ(t.Noise(k * 1024, m * 1024), 0);
  EXPECT_EQ(t.Turbulence(300, 700, 0), 0);
}

// Tables made by hand: P[k] = (k + 1) mod 256 over all 514 entries, and the
// gradient of entry k by k mod 4: (1024, 0), (0, 1024), (-1024, 0), (0, -1024).
TPlasmaTables HandMadeTables() {
  TPlasmaTables t;
  const int n = 2 * TPlasmaTables::B + 2;
  t.P.resize(n);
  t.GX.resize(n);
  t.GY.resize(n);
  const int gx[4] = {1024, 0, -1024, 0}, gy[4] = {0, 1024, 0, -1024};
  for (int k = 0; k < n; ++k) {
    t.P[k] = (k + 1) % 256;
    t.GX[k] = gx[k % 4];
    t.GY[k] = gy[k % 4];
  }
  return t;
}

TEST(PlasmaEffect, NoiseWorkedOutFromTheFixedPointRule) {
  const TPlasmaTables t = HandMadeTables();
  // (100, 300): cell (0, 0), rx0 = 100, rx1 = -924, ry0 = 300, ry1 = -724;
  // sx = 10000 x 2872 shr 20 = 27, sy = 90000 x 2472 shr 20 = 212.
  // Corners b00 = P[P[0] + 0] = 2 (-1024, 0), b10 = P[P[1] + 0] = 3 (0, -1024),
  // b01 = P[P[0] + 1] = 3, b11 = P[P[1] + 1] = 4 (1024, 0).
  // a = (-102400 x 1024 + 27 x (-307200 + 102400)) / 2^20 = -105.3 -> -105;
  // b = (741376 x 1024 + 27 x (-946176 - 741376)) / 2^20 = 680.5 -> 680;
  // noise = (-105 x 1024 + 212 x 785) / 1024 = 57.5 -> 57.
  EXPECT_EQ(t.Noise(100, 300), 57);
  // (3772, 5220): cell (3, 5), rx0 = 700, ry0 = 100, sx = 781, sy = 27; corners
  // P[P[3] + 5] = 10 (-1024, 0), P[P[4] + 5] = 11 (0, -1024), P[P[3] + 6] = 11, P[P[4] + 6] = 12 (1024, 0).
  // a = (-716800 x 1024 + 781 x 614400) / 2^20 = -242.4 -> -242;
  // b = (946176 x 1024 + 781 x (-1277952)) / 2^20 = -27.8 -> -27;
  // noise = (-242 x 1024 + 27 x 215) / 1024 = -236.3 -> -236 (toward zero).
  EXPECT_EQ(t.Noise(3772, 5220), -236);
  // (512, 512): sx = sy = 512; a = -512, b = (524288 x 1024 - 512 x 1048576) / 2^20 = 0;
  // noise = (-512 x 1024 + 512 x 512) / 1024 = -256.
  EXPECT_EQ(t.Noise(512, 512), -256);
  // (-100, 300): 2^30 - 100 lies in cell 255 at rx0 = 924 (sx = 996), rx1 = -100; i = P[255] = 0,
  // j = P[0] = 1: corners 1 (0, 1024), 2 (-1024, 0), 2, 3 (0, -1024).
  // a = (307200 x 1024 + 996 x (102400 - 307200)) / 2^20 = 105.5 -> 105;
  // b = (-946176 x 1024 + 996 x (741376 + 946176)) / 2^20 = 678.9 -> 678;
  // noise = (105 x 1024 + 212 x 573) / 1024 = 223.6 -> 223.
  EXPECT_EQ(t.Noise(-100, 300), 223);
  // Turbulence: |noise| div 1, 2, 4 at (100, 300), (200, 600), (400, 1200), where the
  // same rule gives 57, 98 and -303: 57, 57 + 49, 57 + 49 + 75.
  EXPECT_EQ(t.Turbulence(100, 300, 0), 0);
  EXPECT_EQ(t.Turbulence(100, 300, 1), 57);
  EXPECT_EQ(t.Turbulence(100, 300, 2), 106);
  EXPECT_EQ(t.Turbulence(100, 300, 3), 181);
}

TEST(PlasmaEffect, TablesDrawTheirGradientsInOrder) {
  // From FilterSeed 0 the seeds run 1, 134775814, 3698175007, ... Entry 0 takes
  // draw 1 for its one-dimensional gradient, then x from draw 2:
  // Trunc(0.0313799 x 512) = 16, (16 - 256) / 256 = -0.9375, and y from draw 3:
  // Trunc(0.8610485 x 512) = 440, 0.71875; length 1.181316, so
  // GX = Trunc(-812.65) = -812, GY = Trunc(623.03) = 623. Draws 4-6 are its
  // three-dimensional gradient; entry 1 takes draws 7-9: x from 0.1617955
  // (Trunc 82.8 = 82, -0.6796875), y from 0.3722384 (190, -0.2578125), length
  // 0.726940: GX = Trunc(-957.44) = -957, GY = Trunc(-363.17) = -363.
  FilterSeed() = 0;
  TPlasmaTables t;
  t.Build();
  ASSERT_EQ(t.P.size(), 514u);
  EXPECT_EQ(t.GX[0], -812);
  EXPECT_EQ(t.GY[0], 623);
  EXPECT_EQ(t.GX[1], -957);
  EXPECT_EQ(t.GY[1], -363);
  // 256 x (1 + 2 + 3) gradient draws and 256 exchanges.
  EXPECT_EQ(FilterSeed(), 3592902912u);
  // The first B + 2 entries repeat above B; P holds each of 0..255 once.
  for (int i = 0; i < TPlasmaTables::B + 2; ++i) {
    EXPECT_EQ(t.P[256 + i], t.P[i]) << i;
    EXPECT_EQ(t.GX[256 + i], t.GX[i]) << i;
    EXPECT_EQ(t.GY[256 + i], t.GY[i]) << i;
  }
  std::vector<int32_t> first(t.P.begin(), t.P.begin() + 256);
  std::sort(first.begin(), first.end());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(first[i], i);
}

TEST(PlasmaEffect, FillDrawsItsLayerThenWalksTheGrid) {
  // From FilterSeed 12 the five draws are 0.3765593, 0.9874023, 0.9594384,
  // 0.0466646, 0.0577191: octaves Round(3.01) = 3, x scale sqrt(1.4874023) = 1.21959,
  // y scale sqrt(1.4594384) = 1.20807, offsets 4.66646 and 5.77191.
  // x0 = Round(4778.4) = 4778, y0 = Round(5910.4) = 5910 and, on a 4 x 3 array,
  // dx = Round(1.21959 x 1024 / 4) = 312, dy = Round(1.20807 x 1024 / 3) = 412.
  // Value (0, 0): the noise at (4778, 5910), (9556, 11820), (19112, 23640) is -57,
  // -75, -280: 57 + 37 + 70 = 164, shr 2 = 41. Value (3, 2) at (5714, 6734): 215,
  // -106, -169: 215 + 53 + 42 = 310, shr 2 = 77.
  const TPlasmaTables t = HandMadeTables();
  FilterSeed() = 12;
  std::vector<uint32_t> values;
  PlasmaFillTurbulence(t, values, 4, 3);
  ASSERT_EQ(values.size(), 12u);
  EXPECT_EQ(values[0], 0x292929u);
  EXPECT_EQ(values[11], 0x4D4D4Du);
  EXPECT_EQ(FilterSeed(), 247901577u);  // five draws
}

TEST(PlasmaEffect, TintDrawsUntilTheColourIsBright) {
  // From FilterSeed 9: Round(0.282419 x 255) = 72, Round(0.498397 x 255) = 127,
  // Round(0.934841 x 255) = 238, 437 <= 550, drawn again: 213 (213.09), 220
  // (219.69), 126 (126.22), 559. Entry i is Round(c x i / 127) held to 255.
  FilterSeed() = 9;
  std::vector<uint32_t> v = {127, 0, 64, 200, 320};
  PlasmaColorize(v, 0);
  EXPECT_EQ(v[0], 0x00D5DC7Eu);  // the colour itself
  EXPECT_EQ(v[1], 0u);
  EXPECT_EQ(v[2], 0x006B6F3Fu);  // 107.3, 110.9, 63.496
  EXPECT_EQ(v[3], 0x00FFFFC6u);  // 335, 346 held; 198.4
  EXPECT_EQ(v[4], v[2]);         // only the low byte is read
  EXPECT_EQ(FilterSeed(), 2125949075u);  // six draws
}

TEST(PlasmaEffect, LayersWithoutOctavesGiveWhite) {
  // From FilterSeed 8066 the tables take draws 1-1792. Layer 1: draw 1793 is
  // 0.0319, Round(0.26) = 0 octaves; four more; its tint needs two tries (1798-1803).
  // Layer 2: draw 1804 is 0.062484, Round(0.49987) = 0; tint, fourteen tries.
  // Layer 3: draw 1851 is 0.0250, 0 octaves; tint, four tries, up to draw 1867.
  // Each layer is turbulence 0, tint entry 0 = black, inverted 255^2 div 256 = 254.
  // Combined: 254 x (254 x 3 div 2 + 127) div 256 = 504, held to 255; then
  // 254 x (382 + 127) div 256 = 505, 255: opaque white everywhere.
  TBitmap32 b = test::PatternBitmap(3, 2);
  FilterSeed() = 8066;
  PlasmaFilter(b);
  for (TColor32 c : Pixels(b)) EXPECT_EQ(c, 0xFFFFFFFFu);
  EXPECT_EQ(FilterSeed(), 3742194353u);  // after draw 1867
}

}  // namespace
}  // namespace qtx
