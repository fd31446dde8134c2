#include "effects/plasma_effect.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qtx
