/*
 * Checks pixel blend modes against worked results. Two tables pair a mode number with a
 * foreground, a background and the expected colour; their loops fetch the combiner for that
 * number, let it overwrite a copy of the background and compare. The other tests cover partial
 * alpha, the zero-alpha limits that hold for every mode, the name list and lookup range, two
 * helper tables, and a bitmap drawn through a combiner.
 */
#include "effects/effect_blend_modes.h"

#include "gr32/bitmap32.h"

#include <gtest/gtest.h>

namespace qtx {
namespace {

// The mode number indexes both the combiner lookup and the name list, so renumbering either breaks
// these rows. In mode 1, 200 over 100 is 200 x 100 / 255 = 78.4, so x is 78; in mode 31, 0xF0 xor
// 0x3C is 0xCC.
struct TGreyCase {
  int mode;
  int f, b, x;  // foreground, background, expected blended value
};

// Opaque F over opaque B with full master alpha leaves exactly x.
const TGreyCase kGreyCases[] = {
    {0, 200, 50, 200},   {1, 200, 100, 78},   {1, 255, 77, 77},    {2, 200, 100, 222},  {3, 100, 200, 189},
    {3, 100, 50, 39},    {4, 100, 200, 190},  {5, 200, 100, 189},  {5, 100, 50, 39},    {6, 255, 255, 255},
    {6, 1, 2, 1},        {6, 100, 100, 100},  {7, 255, 0, 255},    {7, 155, 50, 127},   {7, 200, 200, 255},
    {8, 0, 200, 0},      {8, 200, 100, 58},   {8, 10, 100, 0},     {9, 200, 100, 100},  {10, 200, 100, 200},
    {11, 50, 200, 150},  {12, 200, 100, 210}, {13, 200, 100, 144}, {18, 201, 100, 150}, {19, 0, 255, 255},
    {19, 50, 155, 127},  {20, 200, 0, 0},     {20, 100, 200, 58},  {21, 200, 100, 185}, {21, 100, 50, 41},
    {21, 255, 0, 255},   {22, 100, 200, 185}, {22, 50, 100, 41},   {22, 0, 255, 255},   {23, 0, 200, 156},
    {23, 255, 3, 255},   {24, 200, 0, 156},   {24, 3, 255, 255},   {25, 0, 200, 0},     {25, 100, 200, 225},
    {26, 200, 0, 0},     {26, 200, 100, 225}, {27, 200, 100, 255}, {27, 100, 50, 150},  {28, 156, 100, 0},
    {28, 200, 100, 44},  {28, 100, 50, 0},    {29, 255, 255, 255}, {29, 127, 127, 128}, {29, 0, 0, 0},
    {30, 128, 0, 1},     {30, 255, 255, 255}, {30, 50, 50, 0},     {31, 0xF0, 0x3C, 0xCC}, {32, 0xF0, 0x3C, 0x30},
    {33, 0xF0, 0x3C, 0xFC},
};

TEST(EffectBlendModes, OpaqueGreyPairsGiveTheModesValue) {
  for (const auto& c : kGreyCases) {
    // The combiner writes its result into B, so each case needs a fresh background.
    TColor32 B = Gray32(static_cast<uint8_t>(c.b));
    GetBlendModeCombiner(c.mode)(Gray32(static_cast<uint8_t>(c.f)), B, 255);
    EXPECT_EQ(B, Gray32(static_cast<uint8_t>(c.x))) << BlendModeNames()[c.mode] << " f=" << c.f << " b=" << c.b;
  }
}

// Holds whole colours for the modes whose channels cannot be checked one grey level at a time.
struct TColourCase {
  int mode;
  TColor32 F, B, expected;
};

// Modes 34 to 36 take one channel from F and leave the other two of B. In the last row the low
// channels are 2 x 200 - 255 = 145.
const TColourCase kColourCases[] = {
    {34, Color32(10, 20, 30), Color32(100, 110, 120), Color32(10, 110, 120)},
    {35, Color32(10, 20, 30), Color32(100, 110, 120), Color32(100, 20, 120)},
    {36, Color32(10, 20, 30), Color32(100, 110, 120), Color32(100, 110, 30)},
    // Hue of a grey background has no saturation to carry: its own grey.
    {14, Color32(0, 255, 0), Gray32(100), Gray32(100)},
    // Saturation 0 from a grey foreground: lightness 0.5 of pure red, 127.5 rounded to even.
    {15, Gray32(200), Color32(255, 0, 0), Gray32(128)},
    {16, Gray32(200), Color32(255, 0, 0), Gray32(128)},
    // Hue and saturation of red at lightness 200/255: m2 = 1, m1 = 2L - 1.
    {17, Gray32(200), Color32(255, 0, 0), Color32(255, 145, 145)},
};

TEST(EffectBlendModes, ChannelAndHslModes) {
  for (const auto& c : kColourCases) {
    TColor32 B = c.B;
    GetBlendModeCombiner(c.mode)(c.F, B, 255);
    EXPECT_EQ(B, c.expected) << BlendModeNames()[c.mode];
  }
}

TEST(EffectBlendModes, MixingRuleWithPartialAlpha) {
  // fA = 255 x 100 / 255 = 100; rA = 100 + 200 - 78 = 222.
  TColor32 B = Gray32(50, 200);
  // The foreground's share of the result is fA / rA: 50 + (200 - 50) x 100 / 222 = 117.6, so 118.
  BlendNormal(Gray32(200), B, 100);
  EXPECT_EQ(B, Gray32(118, 222));
  B = Gray32(50, 200);
  // The blended value counts only as far as the background is opaque, and plain foreground fills
  // the rest: (200 x 39 + 55 x 200) / 255 is about 74, then 50 + (74 - 50) x 100 / 222 gives 61.
  BlendMultiply(Gray32(200), B, 100);  // x = 39
  EXPECT_EQ(B, Gray32(61, 222));
  // Half master alpha of white over opaque black.
  B = Gray32(0);
  BlendNormal(Gray32(255), B, 128);
  EXPECT_EQ(B, Gray32(128));
}

TEST(EffectBlendModes, NothingShowsWithoutForegroundAlpha) {
  for (int m = 0; m < kEffectBlendModeCount; ++m) {
    TColor32 B = Color32(1, 2, 3, 4);
    // Zero master alpha and zero foreground alpha must each leave B untouched, its own alpha of 4
    // included, so the second call can start from the same B.
    GetBlendModeCombiner(m)(Color32(200, 100, 50, 255), B, 0);
    EXPECT_EQ(B, Color32(1, 2, 3, 4));
    GetBlendModeCombiner(m)(Color32(200, 100, 50, 0), B, 255);
    EXPECT_EQ(B, Color32(1, 2, 3, 4));
  }
}

TEST(EffectBlendModes, TransparentBackgroundTakesTheForegroundColour) {
  for (int m = 0; m < kEffectBlendModeCount; ++m) {
    // With background alpha 0 the mode's blended value has no weight, so the result is F with its
    // own alpha in every mode.
    TColor32 B = Color32(200, 200, 200, 0);
    GetBlendModeCombiner(m)(Color32(10, 20, 30, 128), B, 255);
    EXPECT_EQ(B, Color32(10, 20, 30, 128)) << m;
  }
}

TEST(EffectBlendModes, OpaqueNormalIsACopyAndWhiteMultiplyKeepsTheBackground) {
  TColor32 B = Color32(9, 8, 7, 255);
  BlendNormal(Color32(1, 2, 3, 255), B, 255);
  EXPECT_EQ(B, Color32(1, 2, 3, 255));
  B = Color32(9, 80, 170, 255);
  // White is neutral here: 255 x b / 255 = b in each channel.
  BlendMultiply(clWhite32, B, 255);
  EXPECT_EQ(B, Color32(9, 80, 170, 255));
}

TEST(EffectBlendModes, NamesTablesAndCombinerLookup) {
  const auto names = BlendModeNames();
  ASSERT_EQ(names.size(), 37u);
  EXPECT_EQ(names[0], "Normal");
  EXPECT_EQ(names[19], "Inverse Color Dodge");
  EXPECT_EQ(names[29], "Interpolation");
  EXPECT_EQ(names[36], "Blue");
  // Numbers outside 0 to 36 give null, so a caller with an unchecked mode must test the result
  // before calling it.
  EXPECT_EQ(GetBlendModeCombiner(-1), nullptr);
  EXPECT_EQ(GetBlendModeCombiner(37), nullptr);
  EXPECT_EQ(GetBlendModeCombiner(1), &BlendMultiply);
  EXPECT_EQ(GetBlendModeCombiner(36), &BlendBlue);

  EXPECT_EQ(BlendSqrtTable(2), 1);
  EXPECT_EQ(BlendSqrtTable(65280), 255);
  EXPECT_EQ(BlendSqrtTable(65281), 255);  // 255.5 rounds to 256, held to 255
  EXPECT_EQ(BlendSqrtTable(65535), 255);
  // The samples fit 64 - 64 cos(pi i / 255), rounded: 0.49 at 10 gives 0 and 0.59 at 11 gives 1.
  // The grey cases of mode 29 are sums of two entries: 64 + 64 = 128 for 127 over 127, and 128 +
  // 128 held to 255.
  EXPECT_EQ(BlendCosineTable(0), 0);
  EXPECT_EQ(BlendCosineTable(10), 0);
  EXPECT_EQ(BlendCosineTable(11), 1);
  EXPECT_EQ(BlendCosineTable(17), 1);
  EXPECT_EQ(BlendCosineTable(18), 2);
  EXPECT_EQ(BlendCosineTable(127), 64);
  EXPECT_EQ(BlendCosineTable(255), 128);
  for (int i = 1; i < 256; ++i) EXPECT_GE(BlendCosineTable(i), BlendCosineTable(i - 1));
}

TEST(EffectBlendModes, DrawsThroughABitmapsCustomMode) {
  TBitmap32 layer(2, 1), target(2, 1);
  layer.Clear(Gray32(200));
  target.Clear(Gray32(100));
  // The bitmap calls OnPixelCombine only in this draw mode, and it is the source layer, not the
  // target, that carries both settings.
  layer.DrawMode = dmCustom;
  layer.OnPixelCombine = GetBlendModeCombiner(9);  // Darken
  target.Draw(0, 0, layer);
  EXPECT_EQ(target.Pixel(1, 0), Gray32(100));
}

}  // namespace
}  // namespace qtx
