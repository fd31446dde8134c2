#include "effects/procedural_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/effect_conventions.h"
#include "effects/effects_fixtures.h"
#include "effects/noise.h"
#include "effects/texture_test_support.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "engine/gradient_string.h"

namespace qtx {
namespace {

using test::Pixels;
using test::Row;
using test::RunAborted;
using test::RunOn;
using test::SeedAfter;

using ProceduralTextures = test::TextureTest;

const std::vector<float> kCoefficients{1, 0, 0, 0};
constexpr float kRadians = static_cast<float>(std::numbers::pi / 180);

// ---------------------------------------------------------------- texture

// With Scale 1, Angle 0 and Stretch 1 every pixel sits on the noise lattice,
// where Noise2 (and so every octave of Turbulence2) is 0. Then F = Gain(0.5, g)
// = 0.5 for any g (its C is 0), Bias(0.5, 0.5) = 0.5, Bias(0.5, 0.25) = 0.5 /
// ((4 - 2) x 0.5 + 1) = 0.25, and the grey is Trunc(F x Amount x 255).
TEST_F(ProceduralTextures, TextureOnTheLatticeIsFlat) {
  struct TCase {
    float turbulence, amount, gain, bias;
    int grey;
  } cases[] = {
      {0, 1, 0.5f, 0.5f, 127},    // 127.5
      {100, 1, 0.8f, 0.5f, 127},  // the octaves 1 .. 64 all vanish too
      {0, 2, 0.5f, 0.5f, 255},    // 255.0
      {0, 1, 0.5f, 0.25f, 63},    // 63.75
  };
  for (const auto& c : cases) {
    TBitmap32 b = test::PatternBitmap(7, 5);
    TexturedFilter(b, 1, 1, 0, c.amount, c.turbulence, c.gain, c.bias);
    for (TColor32 p : Pixels(b)) ASSERT_EQ(p, Gray32(static_cast<uint8_t>(c.grey))) << c.turbulence << " " << c.bias;
  }
}

// At Scale 2 the pixels of even column and row stay on the lattice (127),
// the others read noise between the lattice points.
TEST_F(ProceduralTextures, TextureBetweenTheLatticePoints) {
  TBitmap32 b(9, 9);
  TexturedFilter(b, 2, 1, 0, 1, 0, 0.5f, 0.5f);
  int varied = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      if (x % 2 == 0 && y % 2 == 0) {
        EXPECT_EQ(b.Pixel(x, y), Gray32(127));
      }
      varied += b.Pixel(x, y) != Gray32(127);
    }
  EXPECT_GT(varied, 20);
  // A probe pixel against the formula over the noise primitive.
  const float F = Noise2(3 / 2.0f, 5 / 2.0f) * 0.5f + 0.5f;
  EXPECT_EQ(b.Pixel(3, 5), Gray32(static_cast<uint8_t>(TruncChannel(F * 255.0f))));
}

// ---------------------------------------------------------------- wood

// On the lattice with Turbulence 0 both noise terms vanish: F = 0.5 x Rings x
// 50 and R its fraction; F = R x (1 - SmoothStep(Gain, 1, R)), fibres add 0.
//  Rings 0.5, Gain 0.8: F = 12.5, R = 0.5, below the gain: 0.5 -> 127.
//  Rings 0.51 (a float just under): F = 12.7499998, R = 0.7499998 -> 191.
//  Rings 0.5, Gain 0.4: T = 0.1 / 0.6 = 1/6, SmoothStep = T^2 (3 - 2T) =
//  0.0740741, F = 0.5 x 0.9259259 = 0.462963 -> 118.0556 -> 118.
TEST_F(ProceduralTextures, WoodRingsOnTheLattice) {
  struct TCase {
    float rings, gain;
    int grey;
  } cases[] = {{0.5f, 0.8f, 127}, {0.51f, 0.8f, 191}, {0.5f, 0.4f, 118}};
  for (const auto& c : cases) {
    TBitmap32 b = test::PatternBitmap(6, 4);
    WoodFilter(b, 1, 1, 0, c.rings, 0, 0.2f, c.gain, true, false, "");
    for (TColor32 p : Pixels(b)) ASSERT_EQ(p, Gray32(static_cast<uint8_t>(c.grey))) << c.rings;
  }
}

// The gradient: red from 0 to 0.6 (strip columns 0..153), blue from 0.7
// (column 178) to 1. F = 0.5 reads column 128 (red), F = 0.75 column 192
// (blue). Transparent keeps each pixel's alpha.
TEST_F(ProceduralTextures, WoodColoursFromTheGradient) {
  const std::string gradient = "$FFFF0000$FFFF0000$FF0000FF$FF0000FF,$0000$1770$1B58$2710";
  const TBitmap32 input = test::PatternBitmap(5, 3);
  TBitmap32 b(input);
  WoodFilter(b, 1, 1, 0, 0.5f, 0, 0.2f, 0.8f, false, false, gradient);
  for (TColor32 p : Pixels(b)) ASSERT_EQ(p, 0xFFFF0000u);
  b = input;
  WoodFilter(b, 1, 1, 0, 0.51f, 0, 0.2f, 0.8f, false, true, gradient);
  for (size_t i = 0; i < Pixels(b).size(); ++i) ASSERT_EQ(Pixels(b)[i], (input.Bits()[i] & 0xFF000000u) | 0x0000FFu);
  EXPECT_EQ(GradientStrip(), nullptr);  // freed
}

// At exactly 90 or 270 degrees the fibre stretch is drawn once per row.
TEST_F(ProceduralTextures, WoodDrawsTheFibreStretchPerRowAtRightAngles) {
  const TBitmap32 input(8, 6);
  auto wood = [](float degrees) {
    return [degrees](TBitmap32& b) { WoodFilter(b, 30, 10, degrees * kRadians, 0.5f, 0.5f, 1, 0.8f, true, false, ""); };
  };
  for (float degrees : {90.0f, 270.0f, 0.0f, 89.0f}) {
    uint32_t after = 0;
    RunOn(input, 77, 0, wood(degrees), &after);
    const bool drawn = degrees == 90 || degrees == 270;
    EXPECT_EQ(after, drawn ? SeedAfter(77, 6) : 77u) << degrees;
    // The drawn stretch changes the fibres with the seed; 50 does not.
    const bool same = Pixels(RunOn(input, 78, 0, wood(degrees))) == Pixels(RunOn(input, 77, 0, wood(degrees)));
    EXPECT_EQ(same, !drawn) << degrees;
  }
}

// Tables missing at the start are built by the first pixel's noise, right
// after the first row's draw.
TEST_F(ProceduralTextures, WoodBuildsMissingTablesAfterTheFirstDraw) {
  ResetNoiseTables();
  TBitmap32 b(4, 3);
  FilterSeed() = 31;
  WoodFilter(b, 30, 10, 90 * kRadians, 0.5f, 0.5f, 1, 0.8f, true, false, "");
  const TPerlinTables built = PerlinTables();
  ResetNoiseTables();
  FilterSeed() = 31;
  RandomInt(50);
  PerlinNoise();
  EXPECT_EQ(built.Perm, PerlinTables().Perm);
  EXPECT_EQ(built.G2, PerlinTables().G2);
}

// ---------------------------------------------------------------- Brownian motion

// Kind 1 is Noise2, 0 on the lattice in every octave (371 and 529 move whole
// units, Lacunarity 2 doubles whole numbers): every pixel has one value, 0,
// strictly inside the sampled range of a signed noise, so the picture is one
// grey strictly between black and white. Kind 2 is |Noise2|: 0 lies at or
// below every sample, F <= 0 and the picture is black.
TEST_F(ProceduralTextures, BrownianMotionOnTheLattice) {
  auto run = [](uint8_t kind) {
    TBitmap32 b = test::PatternBitmap(6, 5);
    BrownianMotionFilter(b, kind, 1, 1, 0, 1, 0.5f, 0.5f, 1, 4, 2, 10, kCoefficients, true, false, "");
    return b;
  };
  const TBitmap32 signedNoise = run(1);
  const TColor32 first = signedNoise.Pixel(0, 0);
  for (TColor32 p : Pixels(signedNoise)) ASSERT_EQ(p, first);
  EXPECT_GT(RedComponent(first), 0);
  EXPECT_LT(RedComponent(first), 255);
  EXPECT_EQ(AlphaComponent(first), 255);
  for (TColor32 p : Pixels(run(2))) ASSERT_EQ(p, clBlack32);
}

// Octaves 0: every sum is 0, the range is empty and F is 0 (black; with a
// gradient, the strip at 0.05).
// Before any reseed NoiseOffset is 0: the cellular kind still varies from
// cell to cell along a row (scale 8, lacunarity 2: every octave's cells
// would repeat every 8 pixels).
TEST_F(ProceduralTextures, BrownianMotionCellularKindDoesNotRepeatAlongRowsAtOffsetZero) {
  NoiseOffset() = 0;
  TBitmap32 b(48, 6);
  BrownianMotionFilter(b, 5, 8, 1, 0, 1, 0.5f, 0.5f, 1, 3, 2, 10, kCoefficients, true, false, "");
  int same = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x + 8 < 48; ++x) same += b.Pixel(x, y) == b.Pixel(x + 8, y);
  EXPECT_LT(same, 6 * 40 / 2);
}

TEST_F(ProceduralTextures, BrownianMotionWithoutOctavesIsFlat) {
  TBitmap32 b = test::PatternBitmap(4, 4);
  BrownianMotionFilter(b, 1, 30, 1, 0, 1, 0.5f, 0.5f, 1, 0, 2, 10, kCoefficients, true, true, "");
  for (size_t i = 0; i < 16; ++i) ASSERT_EQ(Pixels(b)[i], test::PatternBitmap(4, 4).Bits()[i] & 0xFF000000u);
  BrownianMotionFilter(b, 1, 30, 1, 0, 1, 0.5f, 0.5f, 1, 0, 2, 10, kCoefficients, false, false,
                       "$FF336699$FF336699,$0000$2710");
  for (TColor32 p : Pixels(b)) ASSERT_EQ(p, 0xFF336699u);
}

// Probe pixels against the formula: F = (V - Min) / (Max - Min) over the
// sampling window, through Gain and Bias, times Amount.
TEST_F(ProceduralTextures, BrownianMotionProbe) {
  TBitmap32 b(20, 10);
  BrownianMotionFilter(b, 3, 7, 1.5f, 0.3f, 0.9f, 0.6f, 0.4f, 0.8f, 3.5f, 2.2f, 10, kCoefficients, true, false, "");
  const std::vector<float> e = MakeFractalExponents(0.8f, 2.2f, 3.5f);
  float lo = INFINITY, hi = -INFINITY;
  for (float sy = -100; sy <= 100; sy += 10.35173f)
    for (float sx = -100; sx <= 100; sx += 10.77139f) {
      const float v = FractalSum(3, sx, sy, 3.5f, 2.2f, e, 10, kCoefficients);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  for (auto [x, y] : {std::pair{13, 7}, std::pair{2, 9}}) {
    const float c = static_cast<float>(std::cos(double(0.3f))), s = static_cast<float>(std::sin(double(0.3f)));
    const float NX = (c * x + s * y) / 7, NY = (-s * x + c * y) / 7 * 1.5f;
    const float F = Bias(Gain((FractalSum(3, NX, NY, 3.5f, 2.2f, e, 10, kCoefficients) - lo) / (hi - lo), 0.6f), 0.4f) * 0.9f;
    EXPECT_EQ(b.Pixel(x, y), Gray32(static_cast<uint8_t>(TruncChannel(F * 255.0f)))) << x << "," << y;
  }
}

// The cellular kind reseeds the generator per cell: rows on several threads
// give the serial pixels and leave the generator where the serial walk would,
// at the last cell the last pixel checked.
TEST_F(ProceduralTextures, BrownianMotionCellularKindOnThreads) {
  const TBitmap32 input(37, 29);
  auto op = [](TBitmap32& b) {
    BrownianMotionFilter(b, 5, 9, 1, 0.2f, 1, 0.5f, 0.5f, 1, 2.5f, 2, 10, kCoefficients, true, false, "");
  };
  NoiseOffset() = 17;
  uint32_t serialSeed = 0, splitSeed = 0;
  const TBitmap32 serial = RunOn(input, 5, 1, op, &serialSeed);
  const TBitmap32 split = RunOn(input, 5, 5, op, &splitSeed);
  EXPECT_EQ(Pixels(serial), Pixels(split));
  EXPECT_EQ(serialSeed, splitSeed);
  // The last pixel's sum on the filters' generator ends at the same state.
  const float c = static_cast<float>(std::cos(double(0.2f))), s = static_cast<float>(std::sin(double(0.2f)));
  const float NX = (c * 36 + s * 28) / 9, NY = (-s * 36 + c * 28) / 9;
  FractalSum(5, NX, NY, 2.5f, 2, MakeFractalExponents(1, 2, 2.5f), 10, kCoefficients);
  EXPECT_EQ(FilterSeed(), serialSeed);
}

// ---------------------------------------------------------------- caustics

// Focus -0.1 makes Focus2 = 0: every ray lands where it starts, in its own
// pixel (SX in [X, X + 1)), except on the last column and row (TX < Width - 1).
// Each landing adds V = Round(Brightness / Samples), at least 1.
TEST_F(ProceduralTextures, CausticsRaysLandInTheirOwnPixelWithoutFocus) {
  struct TCase {
    int brightness, samples, added;
  } cases[] = {
      {20, 3, 21},  // V = Round(6.67) = 7, three rays
      {25, 10, 20}, // V = Round(2.5) = 2 (halves to even), ten rays
      {0, 4, 4},    // V = 0 held to 1
      {40, 1, 40},
  };
  for (const auto& c : cases) {
    TBitmap32 b = test::PatternBitmap(5, 4);
    CausticsFilter(b, 30, c.brightness, -0.1f, 0, 0, 0, c.samples, 0xFF102030u, false);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool lit = x < 4 && y < 3;
        const int a = lit ? c.added : 0;
        ASSERT_EQ(b.Pixel(x, y), Color32(static_cast<uint8_t>(std::min(0x10 + a, 255)), static_cast<uint8_t>(0x20 + a),
                                          static_cast<uint8_t>(0x30 + a), 255))
            << c.brightness << "/" << c.samples << " at " << x << "," << y;
      }
  }
}

// Transparent keeps the pixels (alpha too) and holds each channel at 255.
TEST_F(ProceduralTextures, CausticsAddsOntoTheImage) {
  TBitmap32 b(3, 3);
  b.Clear(Color32(250, 10, 0, 77));
  CausticsFilter(b, 30, 40, -0.1f, 0, 0, 0, 2, clBlack32, true);
  EXPECT_EQ(b.Pixel(0, 0), Color32(255, 50, 40, 77));  // two rays of Round(40 / 2) = 20
  EXPECT_EQ(b.Pixel(2, 2), Color32(250, 10, 0, 77));
}

// With Dispersion 0.5 a red ray bends by 1 + 2 x 0.5 = 2 times the slope, a
// blue one by 1 times: the red landings are those of an undispersed run with
// twice the focus (Focus2 2 instead of 1), the blue ones those of Focus2 1.
TEST_F(ProceduralTextures, CausticsDispersionBendsRedTwiceAsFarAsBlue) {
  const TBitmap32 input(40, 30);
  auto run = [&](float focus, float dispersion) {
    return RunOn(input, 9, 0, [&](TBitmap32& b) { CausticsFilter(b, 6, 1, focus, 0, dispersion, 0.7f, 4, clBlack32, false); });
  };
  ASSERT_EQ(0.9f + 0.1f, 1.0f);  // Focus2 1 and 2 exactly
  ASSERT_EQ(1.9f + 0.1f, 2.0f);
  const TBitmap32 dispersed = run(0.9f, 0.5f), near = run(0.9f, 0), far = run(1.9f, 0);
  int lit = 0;
  for (size_t i = 0; i < Pixels(input).size(); ++i) {
    ASSERT_EQ(RedComponent(dispersed.Bits()[i]), RedComponent(far.Bits()[i]));
    ASSERT_EQ(BlueComponent(dispersed.Bits()[i]), BlueComponent(near.Bits()[i]));
    lit += RedComponent(far.Bits()[i]) != 0;
  }
  EXPECT_NE(Pixels(near), Pixels(far));
  EXPECT_GT(lit, 50);
}

// Two draws per ray, pixel by pixel; missing tables are built after the
// first ray's two draws.
TEST_F(ProceduralTextures, CausticsDrawsTwicePerRay) {
  uint32_t after = 0;
  RunOn(TBitmap32(6, 5), 3, 0, [](TBitmap32& b) { CausticsFilter(b, 30, 20, 1, 2, 0.1f, 0, 7, clBlack32, false); }, &after);
  EXPECT_EQ(after, SeedAfter(3, 2 * 7 * 6 * 5));
  ResetNoiseTables();
  RunOn(TBitmap32(2, 2), 3, 0, [](TBitmap32& b) { CausticsFilter(b, 30, 20, 1, 0, 0, 0, 1, clBlack32, false); });
  const TPerlinTables built = PerlinTables();
  ResetNoiseTables();
  FilterSeed() = SeedAfter(3, 2);
  PerlinNoise();
  EXPECT_EQ(built.Perm, PerlinTables().Perm);
  EXPECT_EQ(built.G3, PerlinTables().G3);
}

TEST_F(ProceduralTextures, CausticsRowsOnThreadsAndAbort) {
  const TBitmap32 input = test::PatternBitmap(33, 41);
  auto op = [](TBitmap32& b) { CausticsFilter(b, 8, 20, 1, 1.5f, 0.3f, 2, 3, clBlack32, true); };
  uint32_t s1 = 0, s5 = 0;
  const TBitmap32 serial = RunOn(input, 12, 1, op, &s1);
  EXPECT_EQ(Pixels(serial), Pixels(RunOn(input, 12, 5, op, &s5)));
  EXPECT_EQ(s1, s5);
  // Stopped at the poll of row 20: the rays of rows 0..19 have landed (light
  // only adds, so nothing exceeds the full run), the draws of 20 rows made.
  uint32_t cut = 0;
  const TBitmap32 partial = RunAborted(input, 12, 21, op, &cut);
  EXPECT_EQ(cut, SeedAfter(12, 2 * 3 * 33 * 20));
  EXPECT_NE(Pixels(partial), Pixels(input));
  EXPECT_NE(Pixels(partial), Pixels(serial));
  for (size_t i = 0; i < Pixels(input).size(); ++i)
    for (int s : {0, 8, 16}) {
      ASSERT_LE((partial.Bits()[i] >> s) & 255, (serial.Bits()[i] >> s) & 255);
      ASSERT_GE((partial.Bits()[i] >> s) & 255, (input.Bits()[i] >> s) & 255);
    }
}

// ---------------------------------------------------------------- brushed metal

// Shine 0 and Amount 0: every pixel is the colour's RGB at alpha 255.
TEST_F(ProceduralTextures, BrushedMetalPlainColour) {
  const TBitmap32 src = test::PatternBitmap(9, 4);
  TBitmap32 dst(src);
  BrushedMetalFilter(src, dst, 5, 0, Color32(10, 200, 30, 0x40), 0, false);
  for (TColor32 p : Pixels(dst)) ASSERT_EQ(p, Color32(10, 200, 30, 255));
  EXPECT_EQ(Pixels(src), Pixels(test::PatternBitmap(9, 4)));
}

// Width 4, colour grey 100, Shine 0.5, Amount 0: the arc adds
// Trunc(127.5 x sin(X / 4 x pi)) = 0, 90, 127, 90, so the row is
// 100, 190, 227, 190.
//  Radius 1 (and 0, which counts as 1), box of 3 around the row:
//   (190 + 100 + 190) div 3 = 160, (100 + 190 + 227) div 3 = 172,
//   (190 + 227 + 190) div 3 = 202, (227 + 190 + 100) div 3 = 172.
//  Radius 5, box of 11 over columns -5..5 taken modulo 4: column counts
//  3, 3, 2, 3: (300 + 570 + 454 + 570) div 11 = 172; then column 6 (2)
//  enters and -5 (3) leaves: 1931 div 11 = 175; then 2021 div 11 = 183 and
//  1931 div 11 = 175.
TEST_F(ProceduralTextures, BrushedMetalShineAndWrappedBox) {
  struct TCase {
    int radius;
    std::vector<int> row;
  } cases[] = {{1, {160, 172, 202, 172}}, {0, {160, 172, 202, 172}}, {-3, {160, 172, 202, 172}}, {5, {172, 175, 183, 175}}};
  for (const auto& c : cases) {
    const TBitmap32 src(4, 2);
    TBitmap32 dst(src);
    BrushedMetalFilter(src, dst, c.radius, 0, Gray32(100), 0.5f, true);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(dst.Pixel(x, y), Gray32(static_cast<uint8_t>(c.row[x]))) << c.radius;
  }
}

// One column: the box covers that pixel three times, so the output is the
// scratch pixel: each channel T + Trunc((2 x RandomFloat - 1) x 255 x
// Amount), held to 0..255, drawing red, green, blue in turn (one draw for all
// three when Monochrome).
TEST_F(ProceduralTextures, BrushedMetalDrawsRedGreenBlueInTurn) {
  const TColor32 colour = Color32(120, 60, 200, 0);
  for (bool mono : {false, true}) {
    const TBitmap32 src(1, 5);
    TBitmap32 dst(src);
    FilterSeed() = 4711;
    BrushedMetalFilter(src, dst, 1, 0.4f, colour, 0, mono);
    TRandomLcg g{4711};
    auto noise = [&] { return std::trunc((2 * g.NextFloat() - 1) * 255 * static_cast<double>(0.4f)); };
    for (int y = 0; y < 5; ++y) {
      double n[3];
      n[0] = noise();
      n[1] = mono ? n[0] : noise();
      n[2] = mono ? n[0] : noise();
      EXPECT_EQ(dst.Pixel(0, y), Color32(static_cast<uint8_t>(TruncChannel(120 + n[0])),
                                         static_cast<uint8_t>(TruncChannel(60 + n[1])),
                                         static_cast<uint8_t>(TruncChannel(200 + n[2])), 255))
          << mono << " row " << y;
    }
    EXPECT_EQ(FilterSeed(), g.Seed);
  }
}

// ---------------------------------------------------------------- Perlin noise

TEST(PerlinWorkingSize, SidesSnappedAndCapped) {
  struct TCase {
    int w, h, ww, wh;
  } cases[] = {
      {100, 80, 129, 129},        {1, 1, 129, 129},          {600, 600, 600, 600},       {1000, 999, 1000, 999},
      {2500, 1000, 2000, 800},    {1000, 2500, 800, 2000},   {1499, 1499, 1000, 1000},   {1500, 1200, 2000, 1600},
      {8600, 4300, 10000, 5000},  {9000, 9000, 10000, 10000}, {20000, 5000, 10000, 2500}, {50000, 500, 10000, 129},
      {200, 30000, 129, 10000},
  };
  for (const auto& c : cases) {
    int w = c.w, h = c.h;
    PerlinWorkingSize(w, h);
    EXPECT_EQ(w, c.ww) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.wh) << c.w << "x" << c.h;
  }
}

// The number of grid draws of a working size: level L has
// ((W - 1) shr L + 1) x ((H - 1) shr L + 1) cells.
uint64_t PerlinDraws(int W, int H) {
  uint64_t n = 0;
  for (int L = 0; L < 8; ++L) n += uint64_t(((W - 1) >> L) + 1) * uint64_t(((H - 1) >> L) + 1);
  return n;
}

// The grid values of 129 x 129 from seed s: level by level, cell column by
// cell column, RandomInt(32768) and 255.
struct TGrids {
  std::vector<std::vector<std::vector<int>>> g;  // [L][I][J]
  explicit TGrids(uint32_t seed) {
    TRandomLcg r{seed};
    for (int L = 0; L < 8; ++L) {
      const int n = (128 >> L) + 1;
      g.emplace_back(n, std::vector<int>(n));
      for (int I = 0; I < n; ++I)
        for (int J = 0; J < n; ++J) g[L][I][J] = static_cast<int>(r.Next(32768) & 255);
    }
  }
};

TEST_F(ProceduralTextures, PerlinModeOneShowsTheFirstGrid) {
  TBitmap32 b(129, 129);
  FilterSeed() = 99;
  PerlinNoiseFilter(b, 128, 1, false, false);
  const TGrids grids(99);
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 129; ++x) ASSERT_EQ(b.Pixel(x, y), Gray32(static_cast<uint8_t>(grids.g[0][x][y]))) << x << "," << y;
  EXPECT_EQ(FilterSeed(), SeedAfter(99, PerlinDraws(129, 129)));
  // Monochrome: 0 for draws below 16385, else 255.
  FilterSeed() = 99;
  PerlinNoiseFilter(b, 128, 1, true, false);
  TRandomLcg r{99};
  for (int x = 0; x < 129; ++x)
    for (int y = 0; y < 129; ++y) ASSERT_EQ(b.Pixel(x, y), r.Next(32768) < 16385 ? clBlack32 : clWhite32);
}

// 129 x 129: M = 128. Level 6 has N = 2 cells of C = 64 pixels per side, the
// rectangles 0..64 and 64..128 (pixel 64 belongs to the later one), and
// P = 64 x 64 = 4096. At (32, 32) each corner weighs 32 x 32: the value is
// a div 4 + b div 4 + c div 4 + d div 4 of the grid at (0,0), (1,0), (0,1),
// (1,1); at (64, 64) it is the corner (1,1) itself; at (96, 32) the cell
// (1, 0) is read at its middle. Without smoothing level 6 is the grid value
// of (x shr 6, y shr 6).
TEST_F(ProceduralTextures, PerlinSmoothsALevelBilinearly) {
  TBitmap32 b(129, 129);
  FilterSeed() = 5;
  PerlinNoiseFilter(b, 128, 7, false, false);
  const TGrids grids(5);
  const auto& g = grids.g[6];
  auto quarters = [&](int I, int J) { return g[I][J] / 4 + g[I + 1][J] / 4 + g[I][J + 1] / 4 + g[I + 1][J + 1] / 4; };
  EXPECT_EQ(b.Pixel(32, 32), Gray32(static_cast<uint8_t>(quarters(0, 0))));
  EXPECT_EQ(b.Pixel(96, 32), Gray32(static_cast<uint8_t>(quarters(1, 0))));
  EXPECT_EQ(b.Pixel(32, 96), Gray32(static_cast<uint8_t>(quarters(0, 1))));
  EXPECT_EQ(b.Pixel(64, 64), Gray32(static_cast<uint8_t>(g[1][1])));
  EXPECT_EQ(b.Pixel(128, 128), Gray32(static_cast<uint8_t>(g[2][2])));
  EXPECT_EQ(b.Pixel(0, 128), Gray32(static_cast<uint8_t>(g[0][2])));
  FilterSeed() = 5;
  PerlinNoiseFilter(b, 128, 7, false, true);
  for (int y = 0; y < 129; y += 7)
    for (int x = 0; x < 129; x += 5) ASSERT_EQ(b.Pixel(x, y), Gray32(static_cast<uint8_t>(g[x >> 6][y >> 6])));
}

// Mode 0 at (0, 0), a corner of every level's first cell: V := level 0, then
// V := (V x Grainess + level L x (255 - Grainess)) shr 8 for L = 1..7.
TEST_F(ProceduralTextures, PerlinModeZeroFoldsTheLevels) {
  for (int grainess : {0, 77, 255}) {
    TBitmap32 b(129, 129);
    FilterSeed() = 8;
    PerlinNoiseFilter(b, static_cast<uint8_t>(grainess), 0, false, false);
    const TGrids grids(8);
    int v = grids.g[0][0][0];
    for (int L = 1; L < 8; ++L) v = (v * grainess + grids.g[L][0][0] * (255 - grainess)) >> 8;
    EXPECT_EQ(b.Pixel(0, 0), Gray32(static_cast<uint8_t>(v))) << grainess;
  }
}

// Small and large pictures work at their working size and come back at their own.
TEST_F(ProceduralTextures, PerlinWorksAtItsWorkingSize) {
  struct TCase {
    int w, h, ww, wh;
  } cases[] = {{100, 80, 129, 129}, {1, 1, 129, 129}, {2500, 1000, 2000, 800}};
  for (const auto& c : cases) {
    TBitmap32 b = test::PatternBitmap(c.w, c.h);
    FilterSeed() = 1;
    PerlinNoiseFilter(b, 100, 0, false, false);
    EXPECT_EQ(b.Width(), c.w);
    EXPECT_EQ(b.Height(), c.h);
    EXPECT_EQ(FilterSeed(), SeedAfter(1, PerlinDraws(c.ww, c.wh))) << c.w;
    for (TColor32 p : Pixels(b)) ASSERT_EQ(p, Gray32(RedComponent(p)));
  }
}

// Aborted during the smoothing set-up (one poll per level 1..7) nothing
// changes; during the output the finished rows stay, at the working size and
// at another size alike.
TEST_F(ProceduralTextures, PerlinAbort) {
  auto op = [](TBitmap32& b) { PerlinNoiseFilter(b, 90, 0, false, false); };
  for (const TBitmap32& input : {test::PatternBitmap(129, 131), test::PatternBitmap(30, 20)}) {
    const TBitmap32 full = RunOn(input, 6, 0, op);
    EXPECT_EQ(Pixels(RunAborted(input, 6, 4, op)), Pixels(input));
    const TBitmap32 cut = RunAborted(input, 6, 7 + 3, op);  // rows 0 and 1
    ASSERT_EQ(cut.Width(), input.Width());
    for (int y = 0; y < input.Height(); ++y) ASSERT_EQ(Row(cut, y), Row(y < 2 ? full : input, y)) << y;
  }
}

// Another size reads the working picture by the nearest pixel: the result of
// 100 x 80 is the 129 x 129 result at the columns and rows
// floor((i + 0.5) x 129 / 100) and floor((i + 0.5) x 129 / 80).
TEST_F(ProceduralTextures, PerlinStretchesBackByTheNearestPixel) {
  TBitmap32 work(129, 129), small(100, 80);
  FilterSeed() = 3;
  PerlinNoiseFilter(work, 70, 0, false, false);
  FilterSeed() = 3;
  PerlinNoiseFilter(small, 70, 0, false, false);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(small.Pixel(x, y), work.Pixel((2 * x + 1) * 129 / 200, (2 * y + 1) * 129 / 160)) << x << "," << y;
}

// ---------------------------------------------------------------- all of them

struct TRoutine {
  const char* name;
  std::function<void(TBitmap32& src, TBitmap32& dst)> run;
};

std::vector<TRoutine> Routines() {
  return {
      {"Brownian1", [](TBitmap32&, TBitmap32& d) { BrownianMotionFilter(d, 1, 5, 1, 0.4f, 1, 0.5f, 0.5f, 1, 4, 2, 10, kCoefficients, false, false, "$FF000000$FFFFFFFF,$0000$2710"); }},
      {"Brownian4", [](TBitmap32&, TBitmap32& d) { BrownianMotionFilter(d, 4, 3, 1, 0.4f, 1, 0.5f, 0.5f, 1, 3, 2, 10, kCoefficients, true, true, ""); }},
      {"Brownian5", [](TBitmap32&, TBitmap32& d) { BrownianMotionFilter(d, 5, 3, 0.5f, 0, 1, 0.5f, 0.5f, 1, 2, 2, 10, kCoefficients, true, false, ""); }},
      {"Texture", [](TBitmap32&, TBitmap32& d) { TexturedFilter(d, 4, 0.5f, 0.7f, 1, 100, 0.5f, 0.5f); }},
      {"Wood", [](TBitmap32&, TBitmap32& d) { WoodFilter(d, 5, 10, 0.2f, 0.5f, 0.5f, 0.2f, 0.8f, false, false, "$FF000000$FFFFFFFF,$0000$2710"); }},
      {"Wood90", [](TBitmap32&, TBitmap32& d) { WoodFilter(d, 5, 10, 90 * kRadians, 0.5f, 0.5f, 0.2f, 0.8f, true, true, ""); }},
      {"BrushedMetal", [](TBitmap32& s, TBitmap32& d) { BrushedMetalFilter(s, d, 3, 0.8f, Color32(90, 100, 110), 0.5f, false); }},
      {"Perlin", [](TBitmap32&, TBitmap32& d) { PerlinNoiseFilter(d, 128, 0, false, false); }},
      {"PerlinRough", [](TBitmap32&, TBitmap32& d) { PerlinNoiseFilter(d, 128, 3, true, true); }},
  };
}

// Rows computed on several threads give the serial bytes and leave the
// generator at the serial state, whatever the split.
TEST_F(ProceduralTextures, ThreadsDoNotShow) {
  const TBitmap32 input = test::PatternBitmap(131, 197);
  for (const auto& r : Routines()) {
    auto op = [&](TBitmap32& b) {
      TBitmap32 src(input);
      r.run(src, b);
    };
    uint32_t s1 = 0, s5 = 0;
    const TBitmap32 serial = RunOn(input, 21, 1, op, &s1);
    EXPECT_EQ(Pixels(serial), Pixels(RunOn(input, 21, 5, op, &s5))) << r.name;
    EXPECT_EQ(s1, s5) << r.name;
    EXPECT_NE(Pixels(serial), Pixels(input)) << r.name;
  }
}

// Stopped at the poll of row 2 (the Perlin noise polls 7 times first): rows 0
// and 1 hold the finished result, the rest what they held.
TEST_F(ProceduralTextures, AbortLeavesTheUntouchedRows) {
  const TBitmap32 input = test::PatternBitmap(131, 135);
  for (const auto& r : Routines()) {
    auto op = [&](TBitmap32& b) {
      TBitmap32 src(input);
      r.run(src, b);
    };
    const int before = std::string(r.name) == "Perlin" ? 7 : 0;
    const TBitmap32 full = RunOn(input, 21, 0, op);
    const TBitmap32 cut = RunAborted(input, 21, before + 3, op);
    for (int y = 0; y < input.Height(); ++y) ASSERT_EQ(Row(cut, y), Row(y < 2 ? full : input, y)) << r.name << " row " << y;
  }
}

TEST_F(ProceduralTextures, DegenerateArgumentsNeverCrash) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const auto& r : Routines()) {
    TBitmap32 e1, e2;
    r.run(e1, e2);
    EXPECT_TRUE(e2.Empty()) << r.name;
    TBitmap32 one = test::PatternBitmap(1, 1), other = one;
    r.run(other, one);
    EXPECT_EQ(one.Width(), 1) << r.name;
  }
  TBitmap32 s = test::PatternBitmap(6, 5), b = s;
  for (float scale : {0.0f, -3.0f, nan, inf, 1e-30f}) {
    for (uint8_t kind = 0; kind <= 6; ++kind)
      BrownianMotionFilter(b, kind, scale, nan, inf, nan, 0, 1, nan, 3, 0, 10, {}, false, true, "");
    TexturedFilter(b, scale, inf, nan, 1e30f, 1e30f, 0, 0);
    WoodFilter(b, scale, nan, 1e20f, inf, nan, nan, 1, false, false, "");
    CausticsFilter(b, scale, std::numeric_limits<int>::max(), inf, nan, inf, nan, std::numeric_limits<int>::max(), 0, false);
    CausticsFilter(b, scale, std::numeric_limits<int>::min(), nan, -1, nan, inf, -5, 0, true);
  }
  BrownianMotionFilter(b, 1, 10, 1, 0, 1, 0.5f, 0.5f, 1, 1e9f, 1, 10, kCoefficients, true, false, "");
  BrushedMetalFilter(s, b, std::numeric_limits<int>::max(), 1e30f, clWhite32, nan, false);
  BrushedMetalFilter(s, b, std::numeric_limits<int>::min(), nan, clWhite32, 1e30f, true);
  TBitmap32 other(3, 3);
  BrushedMetalFilter(s, other, 4, 1, clWhite32, 1, false);  // sizes differ: nothing
  EXPECT_EQ(Pixels(other), Pixels(TBitmap32(3, 3)));
  PerlinNoiseFilter(b, 255, 200, true, false);
  EXPECT_EQ(b.Width(), 6);
  EXPECT_EQ(b.Height(), 5);
}

// A malformed gradient string throws before any pixel changes.
TEST_F(ProceduralTextures, MalformedGradientChangesNothing) {
  const TBitmap32 input = test::PatternBitmap(4, 4);
  TBitmap32 b(input);
  EXPECT_THROW(WoodFilter(b, 5, 10, 0, 0.5f, 0.5f, 0.2f, 0.8f, false, false, "$FFGG0000,$0000"), EGradientStringError);
  EXPECT_THROW(BrownianMotionFilter(b, 1, 5, 1, 0, 1, 0.5f, 0.5f, 1, 4, 2, 10, kCoefficients, false, false, "$12,"),
               EGradientStringError);
  EXPECT_EQ(Pixels(b), Pixels(input));
  EXPECT_EQ(GradientStrip(), nullptr);
}

}  // namespace
}  // namespace qtx
