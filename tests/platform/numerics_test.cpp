/*
 * Fixes the results of the basic number conversions and integer operations at the points where
 * they are easy to get wrong: halves, negative values, zero divisors, NaN, infinities and the
 * limits of the integer types. Most tests walk a table of inputs with expected results. One
 * instead compares the conversions with the standard library over a wide range of magnitudes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numerics/numerics.h"

namespace qtx {
namespace {

TEST(Numerics, RoundHalvesToEven) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
               {0.49999, 0}, {0.50001, 1}, {-0.50001, -1}, {254.5, 254}, {255.5, 256}, {1e10 + 0.5, 10000000000},
               {0.0, 0},   {-0.0, 0},  {7.0, 7}};
  for (const Case& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Numerics, TruncFloorCeilAndGuardedConversions) {
  EXPECT_EQ(Trunc(2.9), 2);
  EXPECT_EQ(Trunc(-2.9), -2);
  EXPECT_EQ(Floor(-2.1), -3);
  EXPECT_EQ(Ceil(-2.9), -2);
  // Conversions of NaN and infinities are defined, not undefined behaviour.
  EXPECT_EQ(Round(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Trunc(std::numeric_limits<double>::quiet_NaN()), 0);
  // Values beyond the range stop at its nearest limit, and NaN becomes 0. A plain cast would be
  // undefined for all of these.
  EXPECT_EQ(Round(std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Trunc(-std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::min());
  // Held to 32 bits for Integer arguments.
  EXPECT_EQ(RoundInt32(2.5), 2);
  EXPECT_EQ(RoundInt32(-3.5), -4);
  EXPECT_EQ(RoundInt32(5.12e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundInt32(-1e300), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

// The integer conversions agree with the library's rounding functions over
// every magnitude, on both sides of the range they convert directly.
TEST(Numerics, ConversionsAgreeWithTheLibraryFunctions) {
  // 0.49999999999999994 is the largest double below one half; adding 0.5 to it already gives 1.0,
  // so rounding by adding and flooring would fail. 4503599627370495.5 is 2^52 - 0.5, the last
  // magnitude that still has a half, and 4611686018427387904 is 2^62.
  std::vector<double> values = {-0.0, 0.49999999999999994, -0.49999999999999994, 4503599627370495.5,
                                -4503599627370495.5, 4611686018427387904.0, -4611686018427387904.0,
                                4611686018427387904.0 * 1.5, 9.2e18, -9.2e18};
  for (int e = -3; e <= 62; ++e)
    for (double f : {1.0, 1.25, 1.5, 1.75, 2.5, 0.9999999}) {
      values.push_back(std::ldexp(f, e));
      values.push_back(-std::ldexp(f, e));
    }
  for (double v : values) {
    // The casts below are undefined beyond the 64-bit range, which some values reach: 2.5 * 2^62
    // is about 1.15e19.
    if (std::fabs(v) >= 9.2e18) continue;  // beyond the reference's own conversion
    EXPECT_EQ(Trunc(v), static_cast<int64_t>(std::trunc(v))) << v;
    EXPECT_EQ(Floor(v), static_cast<int64_t>(std::floor(v))) << v;
    EXPECT_EQ(Ceil(v), static_cast<int64_t>(std::ceil(v))) << v;
    EXPECT_EQ(Round(v), static_cast<int64_t>(std::nearbyint(v))) << v;  // the default mode: halves to even
  }
}

// Truncates and holds the result to 0..255, so 254.999 stays 254. NaN gives 0.
TEST(Numerics, TruncChannel) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double in;
    int32_t out;
  } cases[] = {{-1e300, 0}, {-0.9, 0}, {0.9, 0}, {1.0, 1}, {127.99, 127}, {254.999, 254}, {255.0, 255},
               {1e300, 255}, {nan, 0},   {inf, 255}, {-inf, 0}};
  for (const Case& c : cases) EXPECT_EQ(TruncChannel(c.in), c.out) << c.in;
}

// Div drops the fraction and FloorDiv goes down, so -7 by 2 gives -3 and -4. Mod takes the sign of
// the dividend, which keeps a = Div * b + Mod. A zero divisor gives 0 in all three.
TEST(Numerics, DivModTruncateTowardZeroAndGuardZero) {
  struct Case {
    int a, b, div, mod, floorDiv;
  } cases[] = {{7, 2, 3, 1, 3},   {-7, 2, -3, -1, -4}, {7, -2, -3, 1, -4},
               {-7, -2, 3, -1, 3}, {6, 3, 2, 0, 2},     {5, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Div(c.a, c.b), c.div) << c.a << "/" << c.b;
    EXPECT_EQ(Mod(c.a, c.b), c.mod) << c.a << "%" << c.b;
    EXPECT_EQ(FloorDiv(c.a, c.b), c.floorDiv) << c.a << "/" << c.b;
  }
  // The true quotient, 2^31, is one more than an int can hold, and the built-in division would be
  // undefined. The result wraps back to the minimum.
  EXPECT_EQ(Div(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Mod(std::numeric_limits<int32_t>::min(), -1), 0);
}

// The shift rounds down, not toward zero: -257 / 256 is just below -1 and gives -2.
TEST(Numerics, ShrIsArithmetic) {
  EXPECT_EQ(Shr(-1, 8), -1);
  EXPECT_EQ(Shr(-256, 8), -1);
  EXPECT_EQ(Shr(-257, 8), -2);
  EXPECT_EQ(Shr(255, 8), 0);
  EXPECT_EQ(Shr(int64_t(-3), 1), -2);
}

// A zero divisor or a result that doesn't fit gives -1; 2^30 * 4 / 2 is 2^31, one too many. -1 can
// also be a real result, as -0.5 rounds to it, so a caller can't tell the two apart.
TEST(Numerics, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, out;
  } cases[] = {{1, 1, 2, 1},     {3, 1, 2, 2},     {-1, 1, 2, -1},    {-3, 1, 2, -2},
               {5, 3, 4, 4},     {100, 50, 100, 50}, {2, 3, 0, -1},   {1 << 30, 8, 1, -1},
               {1 << 30, 4, 2, -1}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
  EXPECT_EQ(MulDiv(7, 10, -4), -18);  // -17.5 away from zero
}

TEST(Numerics, ClampHelpers) {
  EXPECT_EQ(ClampChannel(-5), 0);
  EXPECT_EQ(ClampChannel(300), 255);
  EXPECT_EQ(ClampChannel(128), 128);
  // The limits come first and the value last, here and in TruncToRange.
  EXPECT_EQ(ClampIntRange(0, 10, 11), 10);
  EXPECT_EQ(ClampIntRange(0, 10, -1), 0);
  EXPECT_EQ(TruncToRange(0, 255, 255.0), 255);
  EXPECT_EQ(TruncToRange(0, 255, 254.9), 254);
  EXPECT_EQ(TruncToRange(0, 255, -0.5), 0);
  // NaN gives the lower limit in this case.
  EXPECT_EQ(TruncToRange(0, 255, std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace qtx
