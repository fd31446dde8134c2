// The generator and gradient-page wrappers: the routine calls they make with
// the page's values, and a few real runs.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gallery/gallery_context.h"
#include "gallery_fakes.h"
#include "recording_calls.h"
#include "textures/texture_state.h"
#include "engine/gradient_map.h"

namespace qtx {
namespace {

using test::Flat;
using test::TRecordingCalls;

// The colours as ARGB stand before the comma, their positions after it in the same order.
constexpr const char* kTwoStops = "$FF000000$FFFFFFFF,$0000$2710";  // black to white
constexpr const char* kRedBlue = "$FFFF0000$FF0000FF,$0000$2710";

// One wrapper run: the control values to set on top of the current ones, and the calls the
// recorder must note, as text and in order.
struct TCallCase {
  const char* Effect;
  std::vector<std::pair<const char*, int>> Values;
  std::vector<std::string> Calls;
};

class GeneratorWrappers : public test::GalleryCoreTest {
 protected:
  GeneratorWrappers() {
    // The global pointer refers to a member of this fixture, so the destructor has to clear it.
    SetColorForm(&colorForm);
    run.SourceBitmap = Flat(8, 6, 0xFF406080);
    model.Values.SetGradient("GradientEditor1", kTwoStops);
    // Only this editor runs from red to blue, so the expected text of "Brownian Motion" shows that
    // it reads GradientEditor2 and not another.
    model.Values.SetGradient("GradientEditor2", kRedBlue);
    model.Values.SetGradient("GradientEditor3", kTwoStops);
    model.Values.SetGradient("GradientEditor4", kTwoStops);
  }
  ~GeneratorWrappers() override { SetColorForm(nullptr); }
  void Run(const std::string& effect) {
    const TEffectWrapper wrapper = EffectWrapperFor(effect);
    // ASSERT leaves only this function; the caller goes on, with the failure recorded.
    ASSERT_TRUE(wrapper) << effect;
    wrapper(g());
  }
  std::vector<std::string> Recorded(const TCallCase& c) {
    // The values stay set after the call, so a caller that runs several cases has to reset them
    // where they would interfere. The recorder stands in for the routines as long as `rec` lives,
    // so they are noted and not run.
    for (const auto& [name, value] : c.Values) model.Values.SetValue(name, value);
    TRecordingCalls rec(run);
    Run(c.Effect);
    return rec.Calls;
  }
  TColorFormState colorForm;
};

// Cell records: {Stretch Angle Amount Turbulence Gain Bias Power UseColor
// Weights AngleCoeff GradientCoeff Randomness Grid Edge Fade EdgeColour Fuzz
// Colour1..4 Transparent Gradient}.
const TCallCase kCases[] = {
    {"Crystallize",
     {},
     {"CellularFilter(Source, Result, 1, 20, {1 0 1 1 0.5 0.5 2 false [1 0 0 0] 0 0 0.4 0 0.35 false $FF000000 0 "
      "$00000000 $00000000 $00000000 $00000000 false \"\"})"}},
    {"Crystallize",
     {{"Slider66", 55}, {"Slider67", 90}, {"Slider68", 5}, {"Slider69", 100}, {"Slider70", 5}, {"CheckBox3", 1},
      {"cb5", 0x0000FF}},
     {"CellularFilter(Source, Result, 1, 55, {1 1.5707964 1 1 0.5 0.5 2 false [1 0 0 0] 0 0 0.05 4 1 true $FFFF0000 "
      "0 $00000000 $00000000 $00000000 $00000000 false \"\"})"}},
    {"Pointillize",
     {{"Slider126", 15}, {"CheckBox4", 1}, {"cb6", 0x00FF00}},
     {"CellularFilter(Source, Result, 2, 20, {1 0 1 1 0.5 0.5 1.5 false [1 0 0 0] 0 0 0.4 0 0.35 true $FF00FF00 "
      "0.35 $00000000 $00000000 $00000000 $00000000 false \"\"})"}},
    // "Stretch" 0 and "Amount" 1 and "Chaos" 0 at one end of their ranges ...
    {"Cellular",
     {{"Slider98", 0}, {"Slider99", 1}, {"Slider96", 0}},
     {"CellularFilter(Source, Result, 0, 20, {-0.99 0 1.09 2.5 0.5 0.5 2 true [1 0 0 0] 0 0 0.4 0 0 false "
      "$00000000 0 $FFFFFF00 $FFFF8040 $FF00FFFF $FF0000FF false \"\"})"}},
    // ... and at the other.
    {"Cellular",
     {{"Slider98", 100}, {"Slider99", 100}, {"Slider96", 24}, {"Slider127", 30}, {"Slider94", 180},
      {"Slider95", 100}, {"Slider97", 3}, {"CheckBox16", 1}, {"CheckBox17", 1}, {"Slider93", 77}},
     {"CellularFilter(Source, Result, 0, 77, {0.01 3.1415927 0.1 14.5 0.5 0.5 3 false [1 0 0 0] 0 0 1 2 0 false "
      "$00000000 0 $FFFFFF00 $FFFF8040 $FF00FFFF $FF0000FF true \"\"})"}},
    // "Cellular 2": power 2 whatever the slider, and the editor's gradient.
    {"Cellular 2",
     {{"Slider127", 30}},
     {"CellularFilter(Source, Result, 0, 20, {-0.99 0 1.09 2.5 0.5 0.5 2 true [1 0 0 0] 0 0 0.4 0 0 false "
      "$00000000 0 $FFFFFF00 $FFFF8040 $FF00FFFF $FF0000FF false \"$FF000000$FFFFFFFF,$0000$2710\"})"}},
    // "Octaves" 100 passes 4.
    {"Brownian Motion",
     {},
     {"BrownianMotionFilter(Result, 1, 30, -0.99, 0, 1, 0.5, 0.5, 1, 4, 2, 10, [1 0 0 0], false, false, "
      "\"$FFFF0000$FF0000FF,$0000$2710\")"}},
    {"Brownian Motion",
     {{"Slider104", 30}, {"Slider106", 5}, {"Slider100", 200}, {"Slider105", 50}, {"Slider101", 360},
      {"Slider102", 0}, {"Slider103", 150}, {"CheckBox18", 1}, {"CheckBox19", 1}},
     {"BrownianMotionFilter(Result, 5, 200, -0.49, 6.2831855, 1, 0.5, 0.5, 1.5, 1.2, 0, 10, [1 0 0 0], true, true, "
      "\"$FFFF0000$FF0000FF,$0000$2710\")"}},
    {"Texture",
     {{"Slider149", 180}, {"Slider150", 35}},
     {"TexturedFilter(Result, 20, -0.99, 3.1415927, 0.35, 100, 0.5, 0.5)"}},
    // The text's second argument (0.0) has no slot in the routine.
    {"Caustics",
     {{"Slider109", 25}, {"Slider111", 35}, {"Slider113", 4}, {"CheckBox20", 1}},
     {"CausticsFilter(Result, 30, 20, 1, 4, 0.25, 3.5, 10, $FF799EFF, true)"}},
    {"Brushed Metal",
     {{"CheckBox21", 1}},
     {"BrushedMetalFilter(Source, Result, 30, 0.8, $FF888888, 0.5, true)"}},
    {"Wood",
     {{"CheckBox22", 1}},
     {"WoodFilter(Result, 210, 0.1, 1.5707964, 0.5, 0.5, 0.2, 0.8, true, false, "
      "\"$FF000000$FFFFFFFF,$0000$2710\")"}},
    {"Colors Change", {}, {"ApplyGradientMap(Result)", "CopyAlphaChannel(Source, Result)"}},
};

TEST_F(GeneratorWrappers, PassThePageValuesInTheRoutinesOrder) {
  // The expected numbers show each page's conversions. Degrees become radians, 90 giving
  // 1.5707964. For "Cellular", Slider98 is v / 100 - 0.99, Slider99 is (110 - v) / 100 and
  // Slider96 is 2.5 + v / 2, so 24 gives 14.5. "Octaves" run at 4 for 100, so 30 gives 1.2.
  // Colours swap red and blue and become opaque: 0x0000FF turns into $FFFF0000.
  for (const TCallCase& c : kCases) {
    // Without this a case would inherit the sliders of the one before. The gradients are put back
    // after it because the expected texts contain them.
    model.Values.ResetToDesign();
    model.Values.SetGradient("GradientEditor1", kTwoStops);
    model.Values.SetGradient("GradientEditor2", kRedBlue);
    model.Values.SetGradient("GradientEditor3", kTwoStops);
    EXPECT_EQ(Recorded(c), c.Calls) << c.Effect;
  }
}

TEST_F(GeneratorWrappers, EveryWrapperCopiesTheSourceAndStepsTwice) {
  for (const char* effect : {"Crystallize", "Pointillize", "Cellular", "Cellular 2", "Brownian Motion", "Texture",
                             "Caustics", "Brushed Metal", "Wood", "Colors Change"}) {
    // A small black result of another size, so the match below proves that both the size and the
    // pixels were taken from the source.
    run.ResultBitmap = Flat(2, 2, 0xFF000000);
    // The host keeps counting through the loop, so only the difference belongs to this effect.
    const int steps = host.Steps;
    // With the routines only recorded, the result holds just what the wrapper itself put there.
    TRecordingCalls rec(run);
    Run(effect);
    EXPECT_EQ(host.Steps - steps, 2) << effect;
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap)) << effect;
  }
}

TEST_F(GeneratorWrappers, CrystallizeAndPointillizeScaleTheirCellsInStageModeCellularDoesNot) {
  // In this mode the scale comes from the original image's smaller side: 1100 / 2200 = 0.5, so 30
  // becomes 15 and 40 becomes 20. "Cellular" keeps its 50.
  model.StageEditMode = true;
  run.OriginalBitmap = Flat(1100, 4400, 0xFF000000);  // half of 2200 on the smaller side
  const TCallCase cases[] = {
      {"Crystallize", {{"Slider66", 30}}, {}},
      {"Pointillize", {{"Slider71", 40}}, {}},
      {"Cellular", {{"Slider93", 50}}, {}},
  };
  const char* sizes[] = {"15", "20", "50"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::vector<std::string> calls = Recorded(cases[i]);
    ASSERT_EQ(calls.size(), 1u);
    // Only the arguments before the cell record matter here. The first number tells the effects
    // apart: 1 for "Crystallize", 2 for "Pointillize", 0 for "Cellular".
    EXPECT_EQ(calls[0].substr(0, calls[0].find('{')),
              std::string("CellularFilter(Source, Result, ") + (i == 0 ? "1" : i == 1 ? "2" : "0") + ", " +
                  sizes[i] + ", ")
        << cases[i].Effect;
  }
}

// ---------------------------------------------------------------- real runs

TEST_F(GeneratorWrappers, CausticsKeepThePicturesTransparency) {
  // The alpha x * 16 + y is different for every pixel and ends at 15 * 16 + 11 = 251, so it fits a
  // byte and a shifted or flattened alpha would show.
  TBitmap32 src(16, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) src.SetPixel(x, y, Color32(90, 120, 200, static_cast<uint8_t>(x * 16 + y)));
  run.SourceBitmap = src;
  model.Values.SetValue("CheckBox20", 0);
  Run("Caustics");
  // Alpha alone would also survive a run that drew nothing, so at least one colour has to differ.
  bool changed = false;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(AlphaComponent(run.ResultBitmap.Pixel(x, y)), AlphaComponent(src.Pixel(x, y)));
      changed |= (run.ResultBitmap.Pixel(x, y) & 0xFFFFFF) != (src.Pixel(x, y) & 0xFFFFFF);
    }
  EXPECT_TRUE(changed);
}

TEST_F(GeneratorWrappers, CausticsOfTheTextureFamilyStartFromOpaqueBlack) {
  run.SourceBitmap = Flat(16, 12, 0x00FFFFFF);  // transparent white
  // This global decides what the wrapper starts from: with "043" it is opaque black, where
  // otherwise it would be a copy of the source.
  TextureState().FamilyText = "043";
  model.Values.SetValue("CheckBox20", 1);  // the routine draws over the picture as it is
  model.Values.SetValue("Slider108", 0);   // with hardly any light
  TRecordingCalls rec(run);  // the routine itself does not run
  Run("Caustics");
  // Neither the source's white nor its zero alpha may come through.
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(16, 12, 0xFF000000)));
}

TEST_F(GeneratorWrappers, ColorsChangeMapsGreyLevelsThroughTheGradientAndKeepsAlpha) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, Color32(0, 0, 0, 100));
  src.SetPixel(1, 0, Color32(255, 255, 255, 200));
  run.SourceBitmap = src;
  // Level 0 falls on the first stop and 255 on the last. Both stops are opaque, so alphas of 100
  // and 200 in the result can only come from the source. The bounds of 240 and 15 leave room for
  // small differences in the mapping.
  model.Values.SetGradient("GradientEditor4", kRedBlue);
  Run("Colors Change");
  const TColor32 dark = run.ResultBitmap.Pixel(0, 0), light = run.ResultBitmap.Pixel(1, 0);
  EXPECT_EQ(AlphaComponent(dark), 100);
  EXPECT_EQ(AlphaComponent(light), 200);
  EXPECT_GT(RedComponent(dark), 240);  // the gradient's red end
  EXPECT_LT(BlueComponent(dark), 15);
  EXPECT_GT(BlueComponent(light), 240);  // its blue end
  EXPECT_LT(RedComponent(light), 15);
}

TEST_F(GeneratorWrappers, WoodAndCellularDrawAPattern) {
  // These runs use the real routines, with no recorder in place.
  for (const char* effect : {"Wood", "Cellular 2", "Crystallize", "Brownian Motion"}) {
    TBitmap32 src(32, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) src.SetPixel(x, y, Color32(x * 8, y * 10, 128));
    run.SourceBitmap = src;
    Run(effect);
    ASSERT_EQ(run.ResultBitmap.Width(), 32) << effect;
    std::set<TColor32> colours;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) colours.insert(run.ResultBitmap.Pixel(x, y));
    // The source already has far more than two colours, so this only rules out a flat result; the
    // comparison below rules out an untouched copy.
    EXPECT_GT(colours.size(), 2u) << effect;
    EXPECT_FALSE(test::SamePixels(run.ResultBitmap, src)) << effect;
  }
}

}  // namespace
}  // namespace qtx
