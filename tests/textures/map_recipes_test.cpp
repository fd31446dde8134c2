// The MAP recipes: the order and arguments of their engine calls, worked out
// by hand from known presets at W = 512, and the properties of their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "parallel/parallel_for.h"
#include "test_support.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

using Lines = std::vector<std::string>;

// Every MAP family with a recipe.
const int kFamilies[] = {1,  2,  3,  4,  5,  7,  9,  10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22,
                         23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 40, 42, 43};

std::filesystem::path ShippedStore() { return GetExeFolder() / kPresetStoreFile; }

// The first section of the shipped store for a family, e.g. "MAP190".
std::string ShippedSection(int family) { return "MAP" + std::to_string(family * 10); }

// Gives each test its own engine and parameter form and registers them through SetCal and
// SetPropertiesForm, where the recipes find them. A test fills the store, sets the size, runs a
// recipe by family number, then reads the trace of engine calls or the bitmaps in Engine: bmap is
// the working image, buf the finished MAP.
class MapRecipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureState();
    SetCal(&Engine);
    SetPropertiesForm(&Form);
  }
  void TearDown() override {
    // A recipe that throws would leave the trace pointing at the dead local vector in TraceOf, so
    // it is cleared here as well.
    SetMapRecipeTrace(nullptr);
    SetPropertiesForm(nullptr);
    SetCal(nullptr);
    ResetTextureState();
  }

  // A store of its own with the given INI text.
  void UseStore(const std::string& ini) {
    const auto file = Dir / "presets.cfg";
    test::WriteBytes(file, ini);
    Form.SetStore(file, {});
  }
  void UseShippedStore() { Form.SetStore(ShippedStore(), {}); }

  void Size(int w, int h) {
    // To be set before a recipe runs: the gradient's size and the products W·P both come from
    // here.
    TextureState().TextureWidth = w;
    TextureState().TextureHeight = h;
  }

  // The trace of one recipe run.
  Lines TraceOf(int family, const std::string& section) {
    Lines lines;
    SetMapRecipeTrace(&lines);
    MapRecipeFor(family)(section);
    SetMapRecipeTrace(nullptr);
    return lines;
  }

  // The MAP buffer of one run from a fixed seed.
  TBitmap32 Draw(int family, const std::string& section, uint32_t seed = 42) {
    // Seeding before the run makes random steps, such as the spray of family 31, repeatable.
    MainSeed() = seed;
    MapRecipeFor(family)(section);
    return Engine.buf;
  }

  test::TTempDir Dir;
  TCal Engine;
  TPropertiesForm Form;
};

// ---------------------------------------------------------------- the dispatch

TEST_F(MapRecipeTest, FamiliesWithoutARecipeHaveNone) {
  // Numbers in the gaps, past the end and below zero give a null pointer, not an exception, so a
  // caller has to test the result before calling it.
  for (int family : {0, 6, 8, 15, 36, 39, 41, 44, 45, 99, -1}) EXPECT_EQ(MapRecipeFor(family), nullptr) << family;
  for (int family : kFamilies) EXPECT_NE(MapRecipeFor(family), nullptr) << family;
  EXPECT_EQ(MapRecipeFor(19), &MapRecipe19);
  EXPECT_EQ(MapRecipeFor(43), &MapRecipe43);
}

// ---------------------------------------------------------------- the chains

TEST_F(MapRecipeTest, Family19ChainWithTheNotationsRounding) {
  // W = 512: 0.25 -> 128, 0.0001 -> 0, 0.5/512 -> 0.5 -> 0, 1.5/512 -> 2, 2.5/512 -> 2;
  // Single parameters are rounded to single precision (0.3 -> 0.300000011920929).
  UseStore(
      "[MAP190]\nP1=1.5\nP2=0.25\nP3=3\nP4=0.0001\nP5=2.5\nP6=0.0009765625\nP7=0.3\nP8=0.0029296875\n"
      "P9=0.0048828125\nCl1=255\nCl2=16711680\nGS=4\n");
  Size(512, 512);
  const std::string both = "SineWaveBoth(3, 0, 2.5, 0)", ud = "SineWaveUD(0.300000011920929, 2, true, true)";
  // Both 1.5 and 2.5 end at 2, which tells halves-to-even from rounding halves up; W = 512 makes
  // these products exact in binary.
  EXPECT_EQ(TraceOf(19, "MAP190"),
            (Lines{"ReadParams(MAP190)", "BeginDraw()", "DrawGradient(512, 512, 255, 16711680, 0, 4)",
                   "SineWaveUD(1.5, 128, true, true)", "RotateSeamless(45)", both, ud, "Rotate90()", both, ud,
                   "SineWaveLR(2, 2, true, true)", both, ud, "Negative()", "CopyToBuffer()"}));
}

TEST_F(MapRecipeTest, Family24Chain) {
  UseStore("[MAP240]\nP1=4\nP2=0.125\nP3=2\nP4=0.0625\nP5=6\nP6=0.03125\nP7=1\nP8=0.5\nCl1=0\nCl2=65280\nGS=1\n");
  Size(512, 512);
  const std::string lr = "SineWaveLR(4, 64, true, true)", both = "SineWaveBoth(2, 32, 6, 16)";
  // The products are whole numbers here, 64, 32, 16 and 256, so rounding plays no part and a
  // failure points to the order or the arguments.
  EXPECT_EQ(TraceOf(24, "MAP240"),
            (Lines{"ReadParams(MAP240)", "BeginDraw()", "DrawGradient(512, 512, 0, 65280, 0, 1)", "RotateSeamless(45)",
                   lr, "MirrorUD()", both, lr, "Rotate90()", lr, "MirrorUD()", both, "SineWaveUD(1, 256, true, true)",
                   lr, "CopyToBuffer()"}));
}

TEST_F(MapRecipeTest, IntegerParametersRoundHalvesToEven) {
  // Family 3: SeamlessEdge(P1), RotateAngle(P2) take Integers; W·P3 = 0.5 x 2 + ... rounds too.
  UseStore("[MAP30]\nP1=2.5\nP2=3.5\nP3=0.0029296875\nP4=0.0009765625\nCl1=0\nCl2=16777215\n");
  Size(512, 512);
  // W·P3 is 1.5 and W·P4 is 0.5, giving Swizzle(2) and Swizzle(0). With 2.5 to 2 and 3.5 to 4, the
  // four values rule out both truncation (2, 3, 1, 0) and rounding halves up (3, 4, 2, 1).
  EXPECT_EQ(TraceOf(3, "MAP30"),
            (Lines{"ReadParams(MAP30)", "BeginDraw()", "DrawGradient(512, 512, 0, 16777215, 0, 0)", "SeamlessEdge(2)",
                   "Lighten()", "Lighten()", "Lighten()", "Lighten()", "SoftenLess()", "RotateSeamless(45)",
                   "RotateAngle(4)", "Swizzle(2)", "Rotate90()", "Swizzle(0)", "Rotate90()", "CopyToBuffer()"}));
}

TEST_F(MapRecipeTest, BracketedGroupsRepeat) {
  // Family 11: [SineWaveBoth; SineWaveUD] x 4 between two seamless turns.
  UseStore("[MAP110]\nP1=2\nP2=0.0625\nP3=4\nP4=0.03125\nP5=6\nP6=0.125\nCl1=0\nCl2=16777215\n");
  Size(128, 128);
  const Lines lines = TraceOf(11, "MAP110");
  Lines expected{"ReadParams(MAP110)", "BeginDraw()", "DrawGradient(128, 128, 0, 16777215, 0, 0)",
                 "RotateSeamless(45)"};
  for (int i = 0; i < 4; ++i) {
    expected.push_back("SineWaveBoth(2, 8, 4, 4)");
    expected.push_back("SineWaveUD(6, 16, true, true)");
  }
  for (const char* s : {"RotateSeamless(45)", "MirrorLR()", "Seamless4Square()", "SmoothResize(bmap, 128, 128)",
                        "CopyToBuffer()"})
    expected.push_back(s);
  EXPECT_EQ(lines, expected);
}

TEST_F(MapRecipeTest, Family42IsThePlainGradient) {
  UseStore("[MAP420]\nCl1=255\nCl2=65280\nGS=2\n");
  Size(64, 64);
  EXPECT_EQ(TraceOf(42, "MAP420"),
            (Lines{"ReadParams(MAP420)", "BeginDraw()", "DrawGradient(64, 64, 255, 65280, 0, 2)", "CopyToBuffer()"}));
  // With no filter after the gradient, the result must equal the engine's stored gradient pixel
  // for pixel.
  EXPECT_TRUE(test::SamePixels(Engine.buf, Engine.GradBmp));
}

// ---------------------------------------------------------------- the hand-made recipes

TEST_F(MapRecipeTest, Family12OddWidthDropsTheRemainderAndCropsSixteenEachSide) {
  UseStore("[MAP120]\nP1=2\nP2=0.1\nP3=3\nP4=0.05\nCl1=255\nCl2=16776960\nGS=0\n");
  Size(101, 101);
  // W·P2 = 10.1 -> 10, W·P4 = 5.05 -> 5.
  const std::string both = "SineWaveBoth(2, 10, 3, 5)";
  // Half of 101 is taken as 50. T, the squeezed half, is drawn at columns 0 to 49, mirrored to 51
  // to 100, and drawn at the left again after ColorRotate, so the left copy escapes the colour
  // change and column 50 comes from the stretched image. The crop runs from column 16 to 101 - 16
  // = 85, and the 69 columns left are stretched back to 101.
  EXPECT_EQ(TraceOf(12, "MAP120"),
            (Lines{"ReadParams(MAP120)", "BeginDraw()", "DrawGradient(101, 101, 255, 16776960, 0, 0)", "Rotate90()",
                   "SmoothResize(bmap, 50, 101)", "Copy(T, bmap)", "SmoothResize(bmap, 101, 101)", "Draw(bmap, T, 0, 0)",
                   "MirrorLR()", "ColorRotate(8)", "Draw(bmap, T, 0, 0)", both, both, both, "ScrollLR(50)",
                   "Crop(16, 0, 85, 101)", "SmoothResize(bmap, 101, 101)", "CopyToBuffer()"}));
  EXPECT_EQ(Engine.buf.Width(), 101);
  EXPECT_EQ(Engine.buf.Height(), 101);
}

TEST_F(MapRecipeTest, Family13MergesTwoGradientsWithoutPastingThem) {
  UseStore("[MAP130]\nP1=0.125\nP2=4\nP3=0.0625\nCl1=255\nCl2=65280\nCl3=16711680\nCl4=0\nGS=6\n");
  Size(256, 256);
  // Gradrawn is off while the second and third gradients are drawn, so they reach the image
  // through MergeGradient alone. GS = 6 goes to the first; the others have the fixed styles 4 and
  // 5. Swizzle gets 256 x 0.125 = 32 and SineWaveUD 256 x 0.0625 = 16.
  EXPECT_EQ(TraceOf(13, "MAP130"),
            (Lines{"ReadParams(MAP130)", "BeginDraw()", "DrawGradient(256, 256, 255, 65280, 0, 6)",
                   "SetGradrawn(false)", "DrawGradient(256, 256, 255, 65280, 0, 4)", "MergeGradient(50)",
                   "DrawGradient(256, 256, 16711680, 0, 0, 5)", "MergeGradient(25)", "SetGradrawn(true)",
                   "Swizzle(32)", "Negative()", "SineWaveUD(4, 16, true, true)", "CopyToBuffer()"}));
  EXPECT_TRUE(Engine.Gradrawn);
}

TEST_F(MapRecipeTest, Family30PutsTheImageBesideItsMirror) {
  UseStore("[MAP300]\nP1=0.25\nP2=0.75\nCl1=255\nCl2=65280\nGS=2\n");
  Size(128, 128);
  // W·P1 = 128 x 0.25 = 32, but FishEye takes P2 as the plain fraction. The canvas is widened to
  // 256 and T drawn at the left; MirrorLR carries it to the right half, and the second drawing
  // fills the left, before the pair is squeezed back to 128.
  EXPECT_EQ(TraceOf(30, "MAP300"),
            (Lines{"ReadParams(MAP300)", "BeginDraw()", "DrawGradient(128, 128, 255, 65280, 0, 2)", "Swizzle(32)",
                   "FishEye(0.75)", "Copy(T, bmap)", "SmoothResize(bmap, 256, 128)", "Draw(bmap, T, 0, 0)",
                   "MirrorLR()", "Draw(bmap, T, 0, 0)", "SmoothResize(bmap, 128, 128)", "CopyToBuffer()"}));
  EXPECT_EQ(Engine.buf.Width(), 128);
}

TEST_F(MapRecipeTest, Family31ClampsItsLoopsAndWritesTheClampBack) {
  UseStore(
      "[MAP310]\nP1=4\nP2=0.0625\nP3=25\nP4=-1\nP5=6\nP6=2\nP7=0.03125\nP8=4\nP9=0.0625\nCl1=255\nCl2=65280\n"
      "[MAP311]\nP1=4\nP2=0.0625\nP3=-1\nP4=2.5\nP5=6\nP6=2\nP7=0.03125\nP8=4\nP9=0.0625\nCl1=255\nCl2=65280\n");
  Size(512, 512);
  // P3 = 25 is held to 20 and the loop counts from 0 to P3 inclusive, hence 21 Brighten calls; P4
  // = -1 gives no turn at all.
  const Lines lines = TraceOf(31, "MAP310");
  Lines expected{"ReadParams(MAP310)", "BeginDraw()", "DrawGradient(512, 512, 255, 65280, 0, 0)", "Rotate90()",
                 "SineWaveLR(4, 32, true, true)", "RotateSeamless(45)", "CopyToBuffer()", "MirrorLR()",
                 "ColorRotate(8)", "MergeBuffer(50)", "HiPass()", "HiPass()"};
  for (int i = 0; i < 4; ++i) expected.push_back("GaussianSoft()");
  for (int i = 0; i < 21; ++i) expected.push_back("Brighten()");
  expected.push_back("FindEdges()");
  for (int i = 0; i < 9; ++i) expected.push_back("Lighten()");  // 6, no SoftenLess (P4 = -1), then 3
  for (const char* s : {"Spray(6)", "Copy(T, bmap)", "PasteBufferToImage()", "SineWaveBoth(2, 16, 4, 32)",
                        "CopyToBuffer()", "Draw(bmap, T, 0, 0)"})
    expected.push_back(s);
  EXPECT_EQ(lines, expected);
  // The clamp changes the current setting itself, not just the loop's bound; the negative P4 stays
  // as it was read.
  EXPECT_EQ(CurrentSetting().P3, 20.0);
  EXPECT_EQ(CurrentSetting().P4, -1.0);

  // P3 = -1 runs Brighten not at all; P4 = 2.5 rounds to 2: SoftenLess three times.
  const Lines other = TraceOf(31, "MAP311");
  EXPECT_EQ(std::count(other.begin(), other.end(), "Brighten()"), 0);
  EXPECT_EQ(std::count(other.begin(), other.end(), "SoftenLess()"), 3);
  EXPECT_EQ(CurrentSetting().P4, 2.5);
}

// The lines of family 40 for P1..P4 after the write-back, with the roll
// amounts and band edges given.
Lines Family40(const std::string& section, int p1, int p2, const std::string& edge3, const std::string& edge4,
               int x2, int y2, int x6, int y6) {
  const std::string cl = "255, 16711680, 255, 255";
  // One striped picture: a gradient running from the first colour to the second and back, with a
  // black and white layer over it. Passing edge twice puts two stops at one position, so black
  // turns to white there without a ramp.
  auto band = [&](int stripes, int style, int bandStripes, int bandStyle, const std::string& edge) {
    return Lines{"AddBlendLayer()",
                 "SetDrawGradient32(512, 512, " + std::to_string(stripes) + ", " + cl + ", 0, 0.5, 1, 1, " +
                     std::to_string(style) + ")",
                 "FillBlendLayer(100, 0)",
                 "AddBlendLayer()",
                 "SetDrawGradient32(512, 512, " + std::to_string(bandStripes) + ", 0, 0, 16777215, 16777215, 0, " +
                     edge + ", " + edge + ", 1, " + std::to_string(bandStyle) + ")",
                 "FillBlendLayer(100, 1)",
                 "FlattenBlendLayers(false)"};
  };
  // Prima holds the rolled picture for the lower layer, then is refilled from bmap with the
  // unrolled one for the upper layer, so each fill must come before the next copy.
  auto doubling = [](int dx, int dy) {
    return Lines{"RollEx(Prima, bmap, " + std::to_string(dx) + ", " + std::to_string(dy) + ")",
                 "AddBlendLayer()",
                 "FillBlendLayer(100, 0)",
                 "AddBlendLayer()",
                 "Copy(Prima, bmap)",
                 "FillBlendLayer(100, 12)",
                 "FlattenBlendLayers(false)"};
  };
  Lines l{"DisableGradientControls()", "ReadParams(" + section + ")", "BeginDraw()", "SetSize(Prima, 512, 512)",
          "ResetAlpha(Prima)"};
  auto add = [&](const Lines& more) { l.insert(l.end(), more.begin(), more.end()); };
  // The second half swaps the stripe counts and styles and reverses the doubling's roll. The first
  // half waits in T meanwhile, because the second reuses Prima; the last blend joins the two.
  add(band(p2, 1, p1, 0, edge3));
  add(doubling(-x2, y2));
  add({"RollEx(Prima, Prima, " + std::to_string(-x6) + ", " + std::to_string(-y6) + ")", "Copy(T, Prima)"});
  add(band(p1, 0, p2, 1, edge4));
  add(doubling(x2, -y2));
  add({"AddBlendLayer()", "FillBlendLayer(100, 0)", "Copy(Prima, T)", "AddBlendLayer()", "FillBlendLayer(100, 10)",
       "FlattenBlendLayers(false)", "Copy(bmap, Prima)", "CopyToBuffer()"});
  return l;
}

TEST_F(MapRecipeTest, Family40RoundsAndClampsItsFieldsAndShiftsByTheTwoFormulas) {
  // P1 = 0.4 rounds to 0 and becomes 1; P3 = 0.6 becomes 0.45, so the shift
  // across divides by 4 - 1.8 = 2.2: 512 / 1 / 2.2 = 232.7 -> 233; down by
  // 4 + 8 x 0.25 = 6: 512 / 3 / 6 = 28.4 -> 28. The doubling rolls by
  // 512 / 1 / 2 = 256 and 512 / 3 / 2 = 85.3 -> 85.
  UseStore("[MAP400]\nP1=0.4\nP2=3\nP3=0.6\nP4=0.25\nCl1=255\nCl2=16711680\n");
  Size(512, 512);
  // The band edges are 0.5 + P3 and 0.5 + P4. The first shows 0.95 in single precision,
  // 0.949999988079071, while 0.75 is exact.
  EXPECT_EQ(TraceOf(40, "MAP400"), Family40("MAP400", 1, 3, "0.949999988079071", "0.75", 256, 85, 233, 28));
  const TSetting& s = CurrentSetting();
  EXPECT_EQ(s.P1, 1.0);
  EXPECT_EQ(s.P2, 3.0);
  EXPECT_EQ(s.P3, 0.45);
  EXPECT_EQ(s.P4, 0.25);
  EXPECT_TRUE(test::SamePixels(Engine.bmap, Engine.buf));
  EXPECT_GT(test::IntensitySpread(Engine.buf), 10);
  for (int i = 0; i < Engine.buf.Width() * Engine.buf.Height(); ++i) ASSERT_EQ(Engine.buf.Bits()[i] >> 24, 255u);
}

TEST_F(MapRecipeTest, Family40GuardsAZeroDivisorAndRollsBeyondThirtyTwoBits) {
  // P4 = -0.5: the divisor 4 + 8 x P4 is 0 and the shift down is left out.
  UseStore("[MAP400]\nP1=2\nP2=1\nP3=0\nP4=-0.5\nCl1=255\nCl2=16711680\n");
  Size(512, 512);
  // Across: 512 / 2 / 4 = 64; doubling 512 / 2 / 2 = 128 and 512 / 1 / 2 = 256.
  EXPECT_EQ(TraceOf(40, "MAP400"), Family40("MAP400", 2, 1, "0.5", "0", 128, 256, 64, 0));

  // P4 = -0.5 + 3 x 2^-42: the divisor is 3 x 2^-39, the shift down
  // 512 / (3 x 2^-39) = 2^48 / 3 = 0x555555555555.3 -> 0x555555555555, which
  // wraps to 0x155 = 341 rows: the same pixels as the full roll.
  UseStore("[MAP401]\nP1=2\nP2=1\nP3=0\nP4=-0.4999999999993179\nCl1=255\nCl2=16711680\n");
  // The decimal literal must be this exact double, since the shift divides by so small a number
  // that another value would roll by a different amount; the height of 512 keeps the low nine
  // bits, 0x155.
  ASSERT_EQ(-0.4999999999993179, -0.5 + 3 * std::ldexp(1.0, -42));
  EXPECT_EQ(TraceOf(40, "MAP401"), Family40("MAP401", 2, 1, "0.5", "6.82121026329696E-13", 128, 256, 64, 341));
}

TEST_F(MapRecipeTest, Family43PassesTheStyleOrdinalAsTheFormula) {
  UseStore("[MAP430]\nP1=150\nP2=3\nCl1=255\nCl2=16711680\nGS=17\n");
  Size(128, 128);
  // GS = 17 stands where the formula number goes, and P2 precedes P1 in the call; P1 = 150 is not
  // scaled by W.
  EXPECT_EQ(TraceOf(43, "MAP430"), (Lines{"ReadParams(MAP430)", "BeginDraw()",
                                          "DrawFractac(128, 128, \"\", 255, 16711680, 17, 3, 150)", "CopyToBuffer()"}));
  EXPECT_TRUE(test::SamePixels(Engine.bmap, Engine.buf));
}

TEST_F(MapRecipeTest, WidthProductsBeyondThirtyTwoBitsHoldToTheRange) {
  // 512 x 1e10 lies far outside an int, so the product is held to the nearest limit instead of
  // wrapping. The lowest int is written as a subtraction because 2147483648 does not fit an int.
  Size(512, 512);
  EXPECT_EQ(ScaleToTextureWidth(0.25), 128);
  EXPECT_EQ(ScaleToTextureWidth(1e10), 2147483647);
  EXPECT_EQ(ScaleToTextureWidth(-1e10), -2147483647 - 1);
}

// ---------------------------------------------------------------- the pixels

TEST_F(MapRecipeTest, EveryFamilyDrawsAPatternAndLeavesTheEngineInBatchMode) {
  UseShippedStore();
  for (int side : {64, 256}) {
    Size(side, side);
    for (int family : kFamilies) {
      const TBitmap32 map = Draw(family, ShippedSection(family));
      // A missing section would fall back to Default, so this proves that the family's own preset
      // was found.
      EXPECT_EQ(Form.ShownSection(), ShippedSection(family)) << family;
      EXPECT_EQ(map.Width(), side) << family;
      EXPECT_EQ(map.Height(), side) << family;
      EXPECT_GT(test::IntensitySpread(map), 4.0) << "family " << family << " at " << side;
      // The recipes open the batch with BeginDraw and leave it open; ending it is the caller's
      // task, done below before the next family.
      EXPECT_TRUE(Engine.FastMode()) << family;
      EXPECT_TRUE(Engine.PasteBuffertoImageEnabled) << family;
      // Family 31 copies to the buffer before it draws its edge image back, so there the two must
      // differ.
      EXPECT_EQ(test::SamePixels(Engine.bmap, Engine.buf), family != 31) << family;
      EXPECT_TRUE(Engine.Gradrawn) << family;
      Engine.EndDraw();
    }
  }
}

TEST_F(MapRecipeTest, AMissingSectionDrawsWithDefault) {
  UseStore(
      "[Default]\nP1=4\nP2=0.0625\nP3=2\nP4=0.125\nP5=4\nP6=0.0625\nP7=2\nP8=0.03125\nP9=0.125\nCl1=255\n"
      "Cl2=16711680\nGS=2\n");
  Size(96, 96);
  for (int family : {19, 40}) {
    // TraceOf does not set the seed, so this comparison needs families whose pixels do not depend
    // on it.
    const TBitmap32 fromDefault = Draw(family, "Default");
    const Lines lines = TraceOf(family, "MAP199");
    EXPECT_EQ(Form.ShownSection(), "Default");
    EXPECT_TRUE(test::SamePixels(Engine.buf, fromDefault)) << family;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ReadParams(MAP199)"), lines.end());
  }
}

TEST_F(MapRecipeTest, TheSameSeedGivesTheSamePixels) {
  UseShippedStore();
  Size(96, 96);
  for (int family : kFamilies) {
    const TBitmap32 first = Draw(family, ShippedSection(family), 1234);
    const TBitmap32 again = Draw(family, ShippedSection(family), 1234);
    EXPECT_TRUE(test::SamePixels(first, again)) << family;
  }
  // Family 31 sprays from the main generator: another seed, another edge image.
  Draw(31, ShippedSection(31), 1);
  // The spray lands in bmap, not in buf: the old buffer is pasted over the image before the last
  // CopyToBuffer. Comparing what Draw returns would therefore miss the effect of the seed.
  const TBitmap32 edges1 = Engine.bmap;
  Draw(31, ShippedSection(31), 2);
  EXPECT_FALSE(test::SamePixels(edges1, Engine.bmap));
}

TEST_F(MapRecipeTest, TheThreadCountDoesNotShow) {
  UseShippedStore();
  // 203 = 5 x 40 + 3, so five threads cannot share the rows equally, and the odd width also
  // reaches the recipes that halve it.
  Size(203, 203);
  for (int family : kFamilies) {
    SetParallelThreads(1);
    const TBitmap32 serial = Draw(family, ShippedSection(family));
    const TBitmap32 serialImage = Engine.bmap;
    SetParallelThreads(5);
    const TBitmap32 split = Draw(family, ShippedSection(family));
    SetParallelThreads(0);
    EXPECT_TRUE(test::SamePixels(serial, split)) << family;
    EXPECT_TRUE(test::SamePixels(serialImage, Engine.bmap)) << family;
  }
}

}  // namespace
}  // namespace qtx
