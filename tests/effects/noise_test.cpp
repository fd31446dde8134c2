/*
 * Checks lattice noise, turbulence, impulse noise, cellular noise and fractal sums, and then the
 * small arithmetic and colour helpers beside them. The noise functions read shared tables and a
 * shared generator state, so a fixture rebuilds these from seed 0 before each of its tests.
 * Expected values come from closed forms, from replaying the generator draw by draw, or from a
 * plain search written out here. Many comparisons are exact, so the precision and order of the
 * arithmetic matter. The helper tests need no tables and run without the fixture.
 */
#include "effects/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "numerics/random.h"

namespace qtx {
namespace {

class NoiseTest : public ::testing::Test {
 protected:
  // The order matters: the tables are dropped first, then PerlinNoise rebuilds them from the seed
  // just set. With another seed the check on G1[0] would fail. The cellular tests set NoiseOffset
  // themselves.
  void SetUp() override {
    ResetNoiseTables();
    FilterSeed() = 0;
    PerlinNoise();
  }
  void TearDown() override { ResetNoiseTables(); }
};

TEST_F(NoiseTest, TablesRepeatAndHoldAPermutation) {
  const auto& t = PerlinTables();
  ASSERT_TRUE(t.Ready);
  std::vector<int> perm(t.Perm.begin(), t.Perm.begin() + 256);
  std::sort(perm.begin(), perm.end());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(perm[i], i);
  // The tables run on for 258 entries past the first 256, so indexes 512 and 513 repeat 0 and 1 by
  // way of 256 and 257.
  for (int i = 0; i < 258; ++i) {
    EXPECT_EQ(t.Perm[256 + i], t.Perm[i]);
    EXPECT_EQ(t.G1[256 + i], t.G1[i]);
    EXPECT_EQ(t.G2[256 + i], t.G2[i]);
    EXPECT_EQ(t.G3[256 + i], t.G3[i]);
  }
  for (int i = 0; i < 256; ++i) {
    EXPECT_NEAR(std::hypot(t.G2[i][0], t.G2[i][1]), 1.0, 1e-6);
    EXPECT_NEAR(std::sqrt(t.G3[i][0] * t.G3[i][0] + t.G3[i][1] * t.G3[i][1] + t.G3[i][2] * t.G3[i][2]), 1.0, 1e-6);
    EXPECT_GE(t.G1[i], -1.0f);
    EXPECT_LE(t.G1[i], 255.0f / 256.0f);
  }
  // From seed 0 the first draw is 0: G1[0] = (0 - 256) / 256.
  EXPECT_EQ(t.G1[0], -1.0f);
}

TEST_F(NoiseTest, ZeroAtLatticePoints) {
  for (float v : {0.0f, 1.0f, 7.0f, -3.0f, 250.0f}) {
    EXPECT_EQ(Noise1(v), 0.0f);
    EXPECT_EQ(Noise2(v, 2.0f), 0.0f);
    EXPECT_EQ(Noise3(v, 5.0f, -1.0f), 0.0f);
  }
  // Guards against a noise that is zero everywhere, which would pass the loop above.
  EXPECT_NE(Noise2(0.37f, 1.61f), 0.0f);
}

TEST_F(NoiseTest, TurbulenceOctaves) {
  const float x = 0.3f, y = 2.7f;
  // The last argument of Turbulence2 is a frequency limit, and the first octave counts whatever
  // the limit. At 4 the frequencies 1 and 2 are summed and 4 itself is left out; 0.5 and NaN leave
  // the first octave alone.
  EXPECT_EQ(Turbulence2(x, y, 0.5f), std::fabs(Noise2(x, y)));
  EXPECT_EQ(Turbulence2(x, y, 4.0f), std::fabs(Noise2(x, y)) + std::fabs(Noise2(2 * x, 2 * y)) / 2);
  EXPECT_EQ(Turbulence2(x, y, std::numeric_limits<float>::quiet_NaN()), std::fabs(Noise2(x, y)));
  // Turbulence3 takes a number of octaves instead, sums signed noise, shifts x and y, and leaves z
  // unscaled. With 2.5 octaves, frequencies 1 and 2 count in full and frequency 4 by half, on top
  // of its weight of 1/4.
  const float X = x + 371, Y = y + 529, z = 0.4f;
  const float two = Noise3(X, Y, z) + Noise3(2 * X, 2 * Y, z) / 2;
  EXPECT_FLOAT_EQ(Turbulence3(x, y, z, 2.5f), two + 0.5f * Noise3(4 * X, 4 * Y, z) / 4);
  EXPECT_EQ(Turbulence3(x, y, z, 0.0f), 0.0f);
  EXPECT_TRUE(std::isfinite(Turbulence3(x, y, z, 1e30f)));
}

TEST_F(NoiseTest, ImpulseTableIsReproducible) {
  InitImpulseTable(665);
  const auto first = ImpulseTable();
  const uint32_t seed = FilterSeed();
  InitImpulseTable(665);
  EXPECT_EQ(ImpulseTable(), first);
  EXPECT_EQ(FilterSeed(), seed);
  // Building the table takes exactly 1024 draws from the given seed and leaves the generator's
  // state in FilterSeed.
  TRandomLcg g{665};
  for (int i = 0; i < 1024; ++i) g.Step();
  EXPECT_EQ(seed, g.Seed);
  EXPECT_EQ(CatRomLookup(0), 1.0f);
  EXPECT_EQ(CatRomLookup(4), 0.0f);
  EXPECT_EQ(CatRomLookup(9), 0.0f);
}

TEST_F(NoiseTest, SparseNoiseBuildsTheDefaultImpulses) {
  // Holds only because SetUp dropped the tables and PerlinNoise does not build this one; the first
  // SparseNoise2 call does.
  ASSERT_FALSE(ImpulseTableBuilt());
  const float v = SparseNoise2(3.3f, 4.4f);
  EXPECT_TRUE(ImpulseTableBuilt());
  const auto built = ImpulseTable();
  InitImpulseTable(DefaultImpulseSeed);
  EXPECT_EQ(ImpulseTable(), built);
  EXPECT_EQ(SparseNoise2(3.3f, 4.4f), v);
}

TEST_F(NoiseTest, CellularDistanceIsReproducibleAndBounded) {
  NoiseOffset() = 17;
  const float a = CellularBasis(5.25f, 8.5f, {1, 0, 0, 0});
  EXPECT_EQ(CellularBasis(5.25f, 8.5f, {1, 0, 0, 0}), a);
  EXPECT_GE(a, 0.0f);
  // A point's own cell always holds feature points, so the nearest is at most the cell's diagonal
  // away, about 1.414.
  EXPECT_LE(a, 1.5f);
  EXPECT_EQ(CellularBasis(5.25f, 8.5f, {2, 0, 0, 0}), 2 * a);
  EXPECT_EQ(CellularBasis(5.25f, 8.5f, {}), 0.0f);
}

// The nearest feature point over the whole 3 x 3 block of cells, each cell
// seeded with Factor x CX + 23 x CY + 571, four points a cell.
double NearestInBlock(float X, float Y, uint32_t Factor) {
  // Truncation finds the cell only for coordinates that are not negative; the caller draws them
  // from 1 up to 61.
  const int32_t IX = static_cast<int32_t>(X), IY = static_cast<int32_t>(Y);
  const float FX = X - static_cast<float>(IX), FY = Y - static_cast<float>(IY);
  double nearest = 1e14;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      TRandomLcg g{Factor * static_cast<uint32_t>(IX + i) + 23u * static_cast<uint32_t>(IY + j) + 571u};
      for (int k = 0; k < 4; ++k) {
        // The x draw comes before the y draw, and the differences stay in float while the squares
        // are summed in double. The caller compares for equality, so changing either can break it.
        const float fx = static_cast<float>(g.NextFloat()), fy = static_cast<float>(g.NextFloat());
        const float dx = std::fabs(FX - static_cast<float>(i) - fx), dy = std::fabs(FY - static_cast<float>(j) - fy);
        nearest = std::min(nearest, std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
      }
    }
  return nearest;
}

// The cell seeds take NoiseOffset as the factor of the cell column. An
// offset of 0 (the value before the gallery's first reseed, and one draw in
// fifty of each reseed) would give every cell of a row the same points, the
// pattern repeating cell after cell: the column factor is then 571, the one
// the cellular effects use at that offset.
TEST_F(NoiseTest, CellularDistanceIsTheNearestPointOfTheBlockAndVariesAlongRows) {
  TRandomLcg g{9};
  for (int32_t offset : {0, 1, 17, 49}) {
    NoiseOffset() = offset;
    const uint32_t factor = offset == 0 ? 571u : static_cast<uint32_t>(offset);
    for (int n = 0; n < 200; ++n) {
      const float X = static_cast<float>(1 + g.NextFloat() * 60), Y = static_cast<float>(1 + g.NextFloat() * 60);
      EXPECT_EQ(CellularBasis(X, Y, {1, 0, 0, 0}), static_cast<float>(NearestInBlock(X, Y, factor)))
          << offset << " at " << X << ", " << Y;
    }
  }
  NoiseOffset() = 0;
  int repeats = 0;
  // Both points sit at the same place within neighbouring cells, and .375 and .625 are exact in
  // binary. If the cells of a row shared their points, all 40 pairs would be equal.
  for (int i = 0; i < 40; ++i) repeats += CellularBasis(10.375f + i, 7.625f, {1, 0, 0, 0}) ==
                                          CellularBasis(11.375f + i, 7.625f, {1, 0, 0, 0});
  EXPECT_LT(repeats, 10);
}

TEST_F(NoiseTest, FractalExponentsAndSums) {
  EXPECT_EQ(MakeFractalExponents(1, 2, 4), (std::vector<float>{1, 0.5f, 0.25f, 0.125f, 0.0625f}));
  EXPECT_TRUE(MakeFractalExponents(1, 2, -3).empty());
  // 4.5 octaves need a fifth exponent, e[4], for the partial octave. That octave has frequency 2^4
  // = 16 and counts by half, which is the difference checked below.
  const auto e = MakeFractalExponents(1, 2, 4.5f);
  const float whole = FractalSum(1, 0.3f, 0.6f, 4, 2, e, 10, {});
  const float half = FractalSum(1, 0.3f, 0.6f, 4.5f, 2, e, 10, {});
  EXPECT_NEAR(half - whole, 0.5f * Noise2(16 * (0.3f + 371), 16 * (0.6f + 529)) * e[4], 1e-5);
  EXPECT_EQ(FractalBasis(2, 0.3f, 0.6f, 10, {}), std::fabs(Noise2(0.3f, 0.6f)));
  EXPECT_EQ(FractalBasis(9, 0.3f, 0.6f, 10, {}), 0.0f);
  EXPECT_EQ(FractalSum(1, 0.3f, 0.6f, 9, 2, {}, 10, {}), 0.0f);  // no exponents to weigh by
}

TEST(NoiseHelpers, Values) {
  EXPECT_EQ(Triangle(0.25f), 0.5f);
  EXPECT_EQ(Triangle(0.75f), 0.5f);
  EXPECT_EQ(Triangle(1.0f), 0.0f);
  for (float a : {0.0f, 0.2f, 0.5f, 0.9f}) {
    EXPECT_FLOAT_EQ(Gain(a, 0.5f), a);
    EXPECT_FLOAT_EQ(Bias(a, 0.5f), a);
  }
  EXPECT_EQ(SmoothStep(1, 2, 2), 1.0f);
  EXPECT_EQ(SmoothStep(1, 2, 1), 0.0f);
  EXPECT_EQ(SmoothStep(1, 2, 1.5f), 0.5f);
  // -7 / 3 truncates to -2, leaving -7 + 6 = -1, and adding 3 gives 2. A divisor of 0 gives 0.
  EXPECT_EQ(ModInt(-7, 3), 2);
  EXPECT_EQ(ModInt(7, 0), 0);
  EXPECT_EQ(ModFloat(-0.25f, 1), 0.75f);
  EXPECT_EQ(FloorInt(-1.5f), -2);
  EXPECT_EQ(FloorInt(2.0f), 2);
  EXPECT_EQ(LerpChannel(0.5f, 10, 21), 15);
  EXPECT_EQ(MixColors(0, 0x11223344u, 0xAABBCCDDu), 0x11223344u);
  EXPECT_EQ(MixColors(1, 0x11223344u, 0xAABBCCDDu), 0xAABBCCDDu);
  // Alpha is the second colour's in both results: MinRGB also gives 77, not the smaller 9.
  EXPECT_EQ(MaxRGB(Color32(1, 200, 3, 9), Color32(100, 2, 3, 77)), Color32(100, 200, 3, 77));
  EXPECT_EQ(MinRGB(Color32(1, 200, 3, 9), Color32(100, 2, 3, 77)), Color32(1, 2, 3, 77));
  EXPECT_EQ(BilinearInterpolate(0.5f, 0, Color32(0, 0, 0, 0), Color32(100, 50, 20, 200), 0, 0), Color32(50, 25, 10, 100));
}

// ModInt is A - B x Trunc(A / B), plus B when negative, for every pair of
// 32-bit integers (the quotient truncated as a real number).
TEST(NoiseHelpers, ModIntAtTheEndsOfTheRange) {
  EXPECT_EQ(ModInt(5, -3), 2);    // 5 - (-3)(-1)
  EXPECT_EQ(ModInt(-5, -3), -5);  // -5 - (-3)(1) = -2, plus -3
  EXPECT_EQ(ModInt(INT32_MIN, 3), 1);
  EXPECT_EQ(ModInt(INT32_MAX, 1 << 18), (1 << 18) - 1);
  // The quotient 2^31 does not fit in 32 bits, so a plain int32 division would overflow here.
  EXPECT_EQ(ModInt(INT32_MIN, -1), 0);
  EXPECT_EQ(ModInt(-1, INT32_MAX), INT32_MAX - 1);
}

// Weights outside 0..1 give channels held to 0..255; a weight that is not a
// number gives 0.
TEST(NoiseHelpers, BilinearInterpolateHoldsChannels) {
  const TColor32 a = Color32(200, 100, 0, 255), b = Color32(0, 100, 200, 0);
  // Red is 2 x 200 - 0 = 400, held to 255; blue is 0 - 200, held to 0. Alpha is weighed and held
  // the same way.
  EXPECT_EQ(BilinearInterpolate(-1, 0, a, b, 0, 0), Color32(255, 100, 0, 255));  // 2a - b
  EXPECT_EQ(BilinearInterpolate(2, 0, a, b, 0, 0), Color32(0, 100, 255, 0));     // 2b - a
  EXPECT_EQ(BilinearInterpolate(std::numeric_limits<float>::quiet_NaN(), 0, a, b, a, b), 0u);
  // 1.5 and 3.5, truncated.
  EXPECT_EQ(BilinearInterpolate(0.5f, 0.5f, Gray32(1, 3), Gray32(2, 4), Gray32(1, 3), Gray32(2, 4)), Gray32(1, 3));
}

}  // namespace
}  // namespace qtx
