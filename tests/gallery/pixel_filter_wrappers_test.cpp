// The pixel filters and distortions of the gallery: which routine each
// wrapper calls with which arguments (recorded, the routines not run), and a
// few runs of the real routines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gallery/texture_overlay_wrappers.h"
#include "textures/texture_driver.h"
#include "gallery_fakes.h"
#include "recording_calls.h"

namespace qtx {
namespace {

using test::TRecordingCalls;
using TValues = std::vector<std::pair<const char*, int>>;
using TCalls = std::vector<std::string>;

constexpr TColor32 kGrey = 0xFF808080;

// The effects of the group.
const std::vector<const char*> kGroup = {"Grain", "Gain", "Channels Mixer", "Posterize", "Tones Change",
                                         "Threshold", "Stamp", "Maximum", "Median", "Minimum", "Despeckle",
                                         "Hatching", "Crosshatch", "Squared", "Circle", "Oil Paint", "Kaleido scope",
                                         "Marble", "Polar", "Ripple", "Rotate", "Shear", "Glowing Edges", "Glass",
                                         "Refraction"};

class PixelFilterWrappers : public test::GalleryCoreTest {
 protected:
  PixelFilterWrappers() { Prepare(); }

  // Fresh controls at their design values and run bitmaps of distinct sizes
  // (the recorded calls name the gallery's bitmaps, and a temporary by its
  // size): Source 8 x 6, Expanded 10 x 8, Original 8 x 6 (1100 x 1300 in
  // stage-edit mode, so that stage values scale by one half), buffers empty.
  void Prepare(bool stageEdit = false) {
    model.Values.ResetToDesign();
    model.StageEditMode = stageEdit;
    run.SourceBitmap = test::Flat(8, 6, kGrey);
    run.ExpandedSource = test::Flat(10, 8, kGrey);
    run.OriginalBitmap = stageEdit ? test::Flat(1100, 1300, kGrey) : test::Flat(8, 6, kGrey);
    run.ResultBitmap.SetSize(0, 0);
    for (int n = 1; n <= 3; ++n) run.BufferBitmap(n).SetSize(0, 0);
    run.GlassTextureFile.clear();
  }
  void Set(const TValues& values) {
    for (const auto& [name, value] : values) model.Values.SetValue(name, value);
  }
  // Runs an effect through the dispatch table.
  void Run(const std::string& effect) {
    const TEffectWrapper wrapper = EffectWrapperFor(effect);
    ASSERT_TRUE(wrapper) << effect;
    wrapper(g());
  }
  TCalls Recorded(const std::string& effect) {
    TRecordingCalls rec(run);
    Run(effect);
    return rec.Calls;
  }
};

// ---------------------------------------------------------------- arguments

struct TCase {
  const char* effect;
  TValues values;
  TCalls calls;
};

const std::vector<TCase>& ArgumentCases() {
  static const std::vector<TCase> cases = {
      // colour and tone: "Uniform" passes 1, "Gaussian" 0; the amount x 5
      {"Grain", {}, {"NoiseFilter(Result, 50, 1, 0, 10)"}},
      {"Grain", {{"Slider10", 100}, {"RadioGroup1", 1}, {"CheckBox1", 1}}, {"NoiseFilter(Result, 500, 0, 1, 10)"}},
      // gain and bias held within 0.1 .. 0.9; a soft blur after
      {"Gain", {}, {"GainFilter(Result, 0.75, 0.25)", "SoftenVeryLess(Result)"}},
      {"Gain", {{"Slider11", 0}, {"Slider18", 5}}, {"GainFilter(Result, 0.1, 0.1)", "SoftenVeryLess(Result)"}},
      {"Gain", {{"Slider11", 100}, {"Slider18", 100}}, {"GainFilter(Result, 0.9, 0.9)", "SoftenVeryLess(Result)"}},
      {"Channels Mixer",
       {{"Slider12", 1}, {"Slider13", 2}, {"Slider14", 3}, {"Slider15", 4}, {"Slider16", 5}, {"Slider17", 6}},
       {"ChannelMixFilter(Result, 1, 3, 5, 2, 4, 6)"}},
      {"Posterize", {{"Slider19", 7}}, {"PosterizeFilter(Result, 7)"}},
      {"Tones Change", {{"Slider137", 3}}, {"ToneFilter(Result, 3)"}},
      // a colour button is its colour (BGR) with alpha 255
      {"Threshold",
       {{"Slider20", 10}, {"Slider21", 255}, {"cb1", 0x0000FF}},
       {"ThresholdFilter(Result, 10, 255, $FFFF0000, $FFFFFFFF)"}},
      {"Stamp", {}, {"StampFilter(Result, 0.4, 0.5, 0.2, $FF000000, $FFFFFFFF)"}},
      // repeat rows: Amount + 1 passes, each from a copy of the result
      {"Maximum", {{"Slider25", 0}}, {"MaximumFilter(bitmap 8x6, Result)"}},
      {"Median", {{"Slider188", 0}}, {"MedianFilter(bitmap 8x6, Result)"}},
      {"Median", {{"Slider188", 3}}, TCalls(4, "MedianFilter(bitmap 8x6, Result)")},
      {"Minimum", {}, TCalls(4, "MinimumFilter(bitmap 8x6, Result)")},
      {"Despeckle", {{"Slider27", 2}}, TCalls(3, "DespeckleFilter(bitmap 8x6, Result)")},
      // smear strokes: angle in radians, length rounded, shape, no white background
      {"Hatching", {}, {"SmearFilter(Source, Result, 0.7853982, 0.5, 9, 1, 0.5, false)"}},
      {"Hatching", {{"Slider31", 90}}, {"SmearFilter(Source, Result, 1.5707964, 0.5, 9, 1, 0.5, false)"}},
      {"Crosshatch",
       {{"Slider32", 30}, {"Slider33", 7}, {"Slider34", 80}},
       {"SmearFilter(Source, Result, 0, 0.3, 7, 0, 0.8, false)"}},
      {"Squared", {}, {"SmearFilter(Source, Result, 0, 0.5, 9, 3, 0.5, false)"}},
      {"Circle",
       {{"Slider39", 4}},
       {"SmearFilter(Source, Result, 0, 0.5, 4, 2, 0.5, false)", "AntiAliasPicture(Result, Result)"}},
      // levels Round(x / 100 x 255), halves to even: 127.5 -> 128, 76.5 -> 76
      {"Oil Paint", {}, {"OilFilter(Source, Result, 3, 255)"}},
      {"Oil Paint", {{"Slider41", 5}, {"Slider42", 50}}, {"OilFilter(Source, Result, 5, 128)"}},
      {"Oil Paint", {{"Slider42", 30}}, {"OilFilter(Source, Result, 3, 76)"}},
      // distortions: a ticked "Clamped to the edges." wraps (1); unticked it
      // is transparent (0) or clamped (2) as the effect says
      {"Kaleido scope", {}, {"KaleidoscopeFilter(Expanded, Result, 1, 0, 0, 0.5, 0.5, 6, 0)"}},
      {"Kaleido scope",
       {{"CheckBox8", 0}, {"Slider43", 30}, {"Slider44", 70}, {"Slider45", -90}, {"Slider46", 45}, {"Slider47", 20},
        {"Slider48", 3}},
       {"KaleidoscopeFilter(Expanded, Result, 0, -1.5707964, 0.7853982, 0.3, 0.7, 3, 20)"}},
      {"Marble", {}, {"MarbleFilter(Expanded, Result, 1, 20, 20, 0, 1)"}},
      {"Marble", {{"CheckBox9", 0}, {"Slider50", 7}}, {"MarbleFilter(Expanded, Result, 2, 20, 20, 0, 7)"}},
      {"Polar", {}, {"PolarFilter(Source, Result, 1, 0)"}},
      {"Polar", {{"CheckBox10", 0}, {"Slider51", 3}}, {"PolarFilter(Source, Result, 0, 2)"}},
      {"Ripple", {}, {"RippleFilter(Expanded, Result, 1, 10, 10, 10, 10, 0)"}},
      {"Ripple",
       {{"CheckBox11", 0}, {"Slider52", 20}, {"Slider53", 30}, {"Slider54", 40}, {"Slider55", 50}, {"Slider56", 4}},
       {"RippleFilter(Expanded, Result, 2, 20, 40, 30, 50, 3)"}},
      {"Rotate", {}, {"RotateFilter(Source, Result, 1, 0.7853982)"}},
      // offsets: result width x percent / 100 (8 x 10 / 100, 6 x 50 / 100)
      {"Shear", {}, {"ShearFilter(Source, Result, 1, 0.7853982, 0.7853982, 0.8, 0.6)"}},
      {"Shear",
       {{"Slider58", 90}, {"Slider59", 0}, {"Slider60", 25}, {"Slider61", 50}},
       {"ShearFilter(Source, Result, 1, 1.5707964, 0, 2, 3)"}},
      {"Glowing Edges", {}, {"EdgeFilter(Source, Result, 1)"}},
      {"Glowing Edges", {{"Slider62", 250}}, {"EdgeFilter(Source, Result, 2.5)"}},
      // Glass from the picture itself: blurred by Smoothness / 100 x 10
      {"Glass", {}, {"GaussianBlur(0.5)", "DisplaceFilter(Expanded, Result, bitmap 10x8, 1, 0.1)"}},
      {"Glass",
       {{"CheckBox2", 1}, {"CheckBox12", 0}, {"Slider63", 100}, {"Slider64", 0}, {"Slider65", 200}},
       {"Negative()", "GaussianBlur(0)", "DisplaceFilter(Expanded, Result, bitmap 10x8, 2, 1)"}},
      // an empty buffer gives the expanded source, scaled by "Scaling"
      {"Glass",
       {{"cbg", 1}, {"Slider65", 150}},
       {"ResizeLayerLanczos(bitmap 10x8, 1.5, 1.5)", "GaussianBlur(0.5)",
        "DisplaceFilter(Expanded, Result, bitmap 10x8, 1, 0.1)"}},
      // Refraction: the height from the picture, or a buffer (the source
      // when it is empty), or none when the box has no selection
      {"Refraction", {}, {"RefractionFilter(Source, Result, bitmap 8x6, 1, 1)"}},
      {"Refraction",
       {{"cbr", 2}, {"CheckBox28", 1}, {"CheckBox29", 0}, {"Slider146", 250}},
       {"Negative()", "RefractionFilter(Source, Result, bitmap 8x6, 2, 2.5)"}},
      {"Refraction", {{"cbr", -1}}, {"RefractionFilter(Source, Result, bitmap 0x0, 1, 1)"}},
  };
  return cases;
}

TEST_F(PixelFilterWrappers, PassTheirPageValuesToTheirRoutines) {
  for (const TCase& c : ArgumentCases()) {
    SCOPED_TRACE(c.effect + (c.values.empty() ? std::string(" (design values)") : std::string()));
    Prepare();
    Set(c.values);
    host.Steps = 0;
    EXPECT_EQ(Recorded(c.effect), c.calls);
    // Every wrapper steps the bar twice before its routine; the repeat rows
    // once more per pass.
    EXPECT_GE(host.Steps, 2);
  }
}

TEST_F(PixelFilterWrappers, RepeatRowsMakeAmountPlusOnePassesWithAStepEach) {
  for (int amount : {0, 3, 10}) {
    Prepare();
    Set({{"Slider188", amount}});
    host.Steps = 0;
    EXPECT_EQ(Recorded("Median").size(), size_t(amount + 1));
    EXPECT_EQ(host.Steps, 2 + amount + 1);
  }
}

TEST_F(PixelFilterWrappers, EveryEffectOfTheGroupHasARow) {
  for (const char* name : kGroup) EXPECT_TRUE(EffectWrapperFor(name)) << name;
}

// ---------------------------------------------------------------- stage-edit mode

TEST_F(PixelFilterWrappers, InStageEditModeInputsAndScaledValuesFollowTheStage) {
  // The original is 1100 x 1300: ScaleStageValue halves (1100 / 2200),
  // ScaleStageValueFine multiplies by 5 (1100 / 220).
  const std::vector<TCase> cases = {
      // the geometric transforms read the original, not the previous stage
      {"Kaleido scope", {}, {"KaleidoscopeFilter(Original, Result, 1, 0, 0, 0.5, 0.5, 6, 0)"}},
      {"Polar", {}, {"PolarFilter(Original, Result, 1, 0)"}},
      {"Rotate", {}, {"RotateFilter(Original, Result, 1, 0.7853982)"}},
      {"Shear", {}, {"ShearFilter(Original, Result, 1, 0.7853982, 0.7853982, 0.8, 0.6)"}},
      // Marble, Ripple and Glass read the expanded source, values scaled
      {"Marble", {}, {"MarbleFilter(Expanded, Result, 1, 10, 10, 0, 1)"}},
      {"Ripple",
       {{"Slider52", 20}, {"Slider53", 30}, {"Slider54", 45}, {"Slider55", 50}},
       {"RippleFilter(Expanded, Result, 1, 10, 22.5, 15, 25, 0)"}},
      {"Glass", {}, {"GaussianBlur(0.5)", "DisplaceFilter(Expanded, Result, bitmap 10x8, 1, 0.1)"}},
      // lengths rounded with halves to even: 9 / 2 = 4.5 -> 4, 11 / 2 = 5.5 -> 6
      {"Hatching", {}, {"SmearFilter(Source, Result, 0.7853982, 0.5, 4, 1, 0.5, false)"}},
      {"Circle",
       {{"Slider39", 11}},
       {"SmearFilter(Source, Result, 0, 0.5, 6, 2, 0.5, false)", "AntiAliasPicture(Result, Result)"}},
      {"Glowing Edges", {{"Slider62", 30}}, {"EdgeFilter(Source, Result, 1.5)"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.effect);
    Prepare(true);
    Set(c.values);
    EXPECT_EQ(Recorded(c.effect), c.calls);
  }
}

TEST_F(PixelFilterWrappers, TheDistortionsStartFromTheStageInputOrTheExpandedSource) {
  // The copy ResultBitmap starts as: the stage's input (8 x 6) in stage-edit
  // mode, the expanded source (10 x 8) otherwise, for the effects that may
  // need more room; the source for the others.
  struct TStart {
    const char* effect;
    int widthOutside, widthInStage;
  };
  for (const TStart& s : {TStart{"Kaleido scope", 10, 8}, TStart{"Marble", 10, 8}, TStart{"Ripple", 10, 8},
                          TStart{"Glass", 10, 8}, TStart{"Polar", 8, 8}, TStart{"Rotate", 8, 8},
                          TStart{"Refraction", 8, 8}}) {
    SCOPED_TRACE(s.effect);
    for (bool stage : {false, true}) {
      Prepare(stage);
      Recorded(s.effect);
      EXPECT_EQ(run.ResultBitmap.Width(), stage ? s.widthInStage : s.widthOutside);
    }
  }
}

TEST_F(PixelFilterWrappers, GlowingEdgesOnAnImageOf2200PixelsScalesBy10) {
  Prepare(true);
  run.OriginalBitmap.SetSize(2200, 2300);
  EXPECT_EQ(Recorded("Glowing Edges"), TCalls{"EdgeFilter(Source, Result, 10)"});
}

TEST_F(PixelFilterWrappers, GrainReadsItsValuesBeforeTheStageRefreshesThem) {
  // The focused stage holds Slider10 = 20; the page shows 10 when the run
  // starts: the amount comes from the page (10 x 5), and the page then shows
  // the stage's value.
  EnterStageMode({test::Macro("Grain", {{"Slider10", 20}})}, test::Flat(4, 4, kGrey));
  run.SourceBitmap = test::Flat(4, 4, kGrey);
  model.Values.SetValue("Slider10", 10);
  EXPECT_EQ(Recorded("Grain"), TCalls{"NoiseFilter(Result, 50, 1, 0, 10)"});
  EXPECT_EQ(model.Values.Value("Slider10"), 20);
}

// ---------------------------------------------------------------- Glass and Refraction sources

TEST_F(PixelFilterWrappers, GlassTakesItsTextureFromTheChosenSource) {
  const TBitmap32 buffer = test::Flat(4, 3, kGrey);
  const std::string glass = TextureFileName("Glass002");
  struct TSource {
    const char* what;
    int item;
    int buffer;  // the buffer filled first (0: none)
    std::string file;
    TCalls calls;
  };
  const std::vector<TSource> sources = {
      {"the picture", 0, 1, "", {"GaussianBlur(0.5)", "DisplaceFilter(Expanded, Result, bitmap 10x8, 1, 0.1)"}},
      {"a filled buffer", 2, 2, "",
       {"ResizeLayerLanczos(bitmap 4x3, 1, 1)", "GaussianBlur(0.5)",
        "DisplaceFilter(Expanded, Result, bitmap 4x3, 1, 0.1)"}},
      {"the other buffer", 2, 1, "",
       {"ResizeLayerLanczos(bitmap 10x8, 1, 1)", "GaussianBlur(0.5)",
        "DisplaceFilter(Expanded, Result, bitmap 10x8, 1, 0.1)"}},
      {"a named texture", 3, 0, "",
       {"LoadImageByExtension(\"" + glass + "\", bitmap 0x0)", "ResizeLayerLanczos(bitmap 0x0, 1, 1)",
        "GaussianBlur(0.5)", "DisplaceFilter(Expanded, Result, bitmap 0x0, 1, 0.1)"}},
      {"the page's own file", -1, 0, "/pictures/glass.png",
       {"LoadImageByExtension(\"/pictures/glass.png\", bitmap 0x0)", "ResizeLayerLanczos(bitmap 0x0, 1, 1)",
        "GaussianBlur(0.5)", "DisplaceFilter(Expanded, Result, bitmap 0x0, 1, 0.1)"}},
  };
  for (const TSource& s : sources) {
    SCOPED_TRACE(s.what);
    Prepare();
    if (s.buffer) run.BufferBitmap(s.buffer) = buffer;
    run.GlassTextureFile = s.file;
    Set({{"cbg", s.item}});
    EXPECT_EQ(Recorded("Glass"), s.calls);
  }
}

TEST(TextureFileName, NamesAJpegOfTheTextureFolder) {
  const std::string file = TextureFileName("Glass007");
  EXPECT_EQ(file, ResolveTexturePath("Glass007.jpg"));
  EXPECT_EQ(TextureFileName("Puzzle.png"), ResolveTexturePath("Puzzle.jpg"));
}

TEST_F(PixelFilterWrappers, RefractionTakesItsHeightFromTheNamedBuffer) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    Prepare();
    for (int b = 1; b <= 3; ++b) run.BufferBitmap(b) = test::Flat(b, b + 1, kGrey);
    Set({{"cbr", n}});
    const std::string map = "bitmap " + std::to_string(n) + "x" + std::to_string(n + 1);
    EXPECT_EQ(Recorded("Refraction"), TCalls{"RefractionFilter(Source, Result, " + map + ", 1, 1)"});
  }
}

// ---------------------------------------------------------------- real pixels

// A picture with detail everywhere and no transparent pixel.
TBitmap32 OpaqueNoise(int w, int h, uint32_t seed) {
  TBitmap32 b = test::NoiseBitmap(w, h, seed);
  for (int i = 0; i < w * h; ++i) b.Bits()[i] |= 0xFF000000u;
  return b;
}

class PixelFilterPixels : public PixelFilterWrappers {
 protected:
  void UsePicture(const TBitmap32& picture) {
    Prepare();
    run.SourceBitmap = picture;
    run.ExpandedSource = picture;
    run.OriginalBitmap = picture;
  }
};

TEST_F(PixelFilterPixels, EveryEffectChangesAPictureAndKeepsItsSize) {
  for (const char* name : kGroup) {
    SCOPED_TRACE(name);
    UsePicture(OpaqueNoise(24, 18, 5));
    Run(name);
    ASSERT_EQ(run.ResultBitmap.Width(), 24);
    ASSERT_EQ(run.ResultBitmap.Height(), 18);
    EXPECT_FALSE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
  }
}

TEST_F(PixelFilterPixels, KaleidoscopeFillsTheAreaFromOutsideByWrappingOrLeavesItTransparent) {
  // Six wedges about the centre: the corners fold onto points beyond the
  // picture's sides.
  auto transparentPixels = [&](bool clamped) {
    UsePicture(OpaqueNoise(40, 30, 9));
    Set({{"CheckBox8", clamped ? 1 : 0}});
    Run("Kaleido scope");
    int count = 0;
    for (int i = 0; i < 40 * 30; ++i) count += (run.ResultBitmap.Bits()[i] >> 24) == 0;
    return count;
  };
  EXPECT_EQ(transparentPixels(true), 0);
  EXPECT_GT(transparentPixels(false), 0);
}

TEST_F(PixelFilterPixels, GlassDisplacesThePictureByItsOwnGreyOrAnEmptyBuffersStandIn) {
  const TBitmap32 picture = OpaqueNoise(32, 32, 3);
  TBitmap32 fromPicture;
  for (int item : {0, 1}) {  // "Image Source"; "From Buffer#1" with an empty buffer
    SCOPED_TRACE(item);
    UsePicture(picture);
    Set({{"cbg", item}, {"Slider63", 60}});
    Run("Glass");
    EXPECT_FALSE(test::SamePixels(run.ResultBitmap, picture));
    if (item == 0)
      fromPicture = run.ResultBitmap;
    else
      EXPECT_TRUE(test::SamePixels(run.ResultBitmap, fromPicture));
  }
}

TEST_F(PixelFilterPixels, AGlassTextureThatCannotBeLoadedLeavesTheCopy) {
  const std::string corrupt = (dir.Path / "broken.jpg").string();
  std::ofstream(corrupt, std::ios::binary) << "not a picture";
  for (const std::string& file : {(dir.Path / "missing.png").string(), corrupt}) {
    SCOPED_TRACE(file);
    UsePicture(OpaqueNoise(16, 12, 4));
    run.GlassTextureFile = file;
    Set({{"cbg", -1}, {"Slider63", 100}});
    host.Errors.clear();
    Run("Glass");
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
  }
  // The unreadable file is reported once (the missing one by the loader).
  EXPECT_EQ(host.Errors.size(), 1u);
}

TEST_F(PixelFilterPixels, RefractionWithoutAHeightSourceLeavesTheCopy) {
  UsePicture(OpaqueNoise(16, 12, 6));
  Set({{"cbr", -1}, {"Slider146", 250}});
  Run("Refraction");
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
}

TEST_F(PixelFilterPixels, ThresholdGivesOnlyTheTwoColours) {
  // Both thresholds 100: every pixel but those of sum exactly 300 takes one
  // of the two colours, its alpha kept.
  UsePicture(OpaqueNoise(16, 12, 7));
  Set({{"Slider20", 100}, {"Slider21", 100}, {"cb1", 0x0000FF}, {"cb2", 0xFF0000}});
  Run("Threshold");
  int low = 0, high = 0, others = 0;
  for (int i = 0; i < 16 * 12; ++i) {
    const TColor32 c = run.ResultBitmap.Bits()[i];
    const TColor32 s = run.SourceBitmap.Bits()[i];
    if (((s >> 16) & 0xFF) + ((s >> 8) & 0xFF) + (s & 0xFF) == 300) continue;
    low += c == 0xFFFF0000u;
    high += c == 0xFF0000FFu;
    others += c != 0xFFFF0000u && c != 0xFF0000FFu;
  }
  EXPECT_GT(low, 0);
  EXPECT_GT(high, 0);
  EXPECT_EQ(others, 0);
}

}  // namespace
}  // namespace qtx
