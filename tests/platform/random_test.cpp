#include <gtest/gtest.h>

#include "numerics/random.h"

namespace qtx {
namespace {

// Reference values of seed := seed * 134775813 + 1 (mod 2^32), worked out by hand.
TEST(Random, SeedSequenceFromZero) {
  TRandomLcg g{0};
  const uint32_t expected[] = {1u, 134775814u, 3698175007u, 870078620u, 1172187917u};
  for (uint32_t e : expected) EXPECT_EQ(g.Step(), e);
}

TEST(Random, RangesFromAKnownSeed) {
  FilterSeed() = 12345;
  const uint32_t expected[] = {38, 28, 7, 55, 63, 34};
  for (uint32_t e : expected) EXPECT_EQ(RandomInt(100), e);
}

TEST(Random, EdgeRanges) {
  // The first draw after seed 0 is 0 for any range (seed becomes 1).
  FilterSeed() = 0;
  EXPECT_EQ(RandomInt(0xFFFFFFFFu), 0u);
  // Range 0 gives 0 and still advances the seed.
  FilterSeed() = 0;
  EXPECT_EQ(RandomInt(0), 0u);
  EXPECT_EQ(FilterSeed(), 1u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomInt(1), 0u);
  // The float form is seed * 2^-32 of the new seed, so it stays below 1.
  TRandomLcg g;
  g.Seed = 0xFFFFFFFFu;
  const double v = g.NextFloat();
  EXPECT_LT(v, 1.0);
  EXPECT_DOUBLE_EQ(v, 4160191484.0 / 4294967296.0);
}

TEST(Random, MainAndFilterGeneratorsAreSeparate) {
  MainSeed() = 5;
  FilterSeed() = 5;
  const int32_t a = MainRandom(1000);
  RandomInt(1000);
  RandomInt(1000);
  MainSeed() = 5;
  EXPECT_EQ(MainRandom(1000), a);  // filter draws did not disturb the main sequence
  // MainRandom of 0, 1 or a negative range gives 0 but still draws.
  MainSeed() = 0;
  EXPECT_EQ(MainRandom(0), 0);
  EXPECT_EQ(MainRandom(-5), 0);
  EXPECT_EQ(MainSeed(), 134775814u);
}

TEST(Random, KeptSeedReproducesSequence) {
  MainRandomize();
  const uint32_t kept = MainSeed();
  std::vector<int32_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(MainRandom(360));
  MainSeed() = kept;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(MainRandom(360), first[i]);
  for (int32_t v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 360);
  }
}

}  // namespace
}  // namespace qtx
