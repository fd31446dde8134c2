// The single-routine wrappers: the routine calls they make with the page's
// values, their stop rules, and a few real runs.
#include <gtest/gtest.h>

#include <fstream>

#include "codecs/png_codec.h"
#include "gallery/gallery_context.h"
#include "gallery/texture_overlay_wrappers.h"
#include "gallery_fakes.h"
#include "recording_calls.h"

namespace qtx {
namespace {

using test::Flat;
using test::TRecordingCalls;

// One row of the call table: the effect to run, the page values that differ from the design, and
// the complete log the run must leave. Logs are compared whole, so order and number of calls count
// as much as the arguments.
struct TRoutineCallCase {
  const char* Effect;
  // Set in order on top of the design values; a control not named here keeps its design value.
  std::vector<std::pair<const char*, int>> Values;
  // An empty list demands that no routine is called at all.
  std::vector<std::string> Calls;
};

// Shares one run and one page model across the rows of a test. The flat 10 x 10 source also fixes
// the numbers that depend on picture size, such as the Glint length.
class SingleRoutineWrappers : public test::GalleryCoreTest {
 protected:
  SingleRoutineWrappers() { run.SourceBitmap = Flat(10, 10, 0xFF406080); }
  void Run(const std::string& effect) {
    // A failed ASSERT leaves only this function, not the calling test. An unknown effect name is
    // reported, the empty wrapper is never called, and a loop over effects goes on with the next
    // one.
    const TEffectWrapper wrapper = EffectWrapperFor(effect);
    ASSERT_TRUE(wrapper) << effect;
    wrapper(g());
  }
  // Resetting the values first keeps one row's settings out of the next. Only the page values are
  // reset here: whatever a test put into the run, such as the abort flag or the mask file, still
  // applies. The recorder is created before the wrapper runs, so it catches the calls from the
  // first one on.
  std::vector<std::string> Recorded(const TRoutineCallCase& c) {
    model.Values.ResetToDesign();
    for (const auto& [name, value] : c.Values) model.Values.SetValue(name, value);
    TRecordingCalls rec(run);
    Run(c.Effect);
    return rec.Calls;
  }
};

// These strings must stay above the table: namespace-scope objects of one file are initialised
// from top to bottom, and the table copies them. The bitmap is logged as 0x0 because nothing has
// been loaded into it.
const std::string kHalftone1 = "LoadImageByExtension(\"" + TextureFileName("Halftone1") + "\", bitmap 0x0)";
const std::string kHalftone7 = "LoadImageByExtension(\"" + TextureFileName("Halftone7") + "\", bitmap 0x0)";

const TRoutineCallCase kRoutineCases[] = {
    // The untouched source into the copy, and the copy in place.
    {"Painting 2", {}, {"KuwaharaFilter(Source, Result, 4)"}},
    {"Water Paint", {{"Slider82", 7}}, {"KuwaharaFilter(Result, Result, 7)"}},
    {"Trace Contour", {}, {"ContourFilter(Source, Result, 5, 1, 0, $FF000000)"}},
    {"Trace Contour",
     {{"Slider83", 30}, {"Slider84", 35}, {"Slider85", 12}, {"cb34", 0x0000FF}},
     {"ContourFilter(Source, Result, 30, 0.35, 2.4, $FFFF0000)"}},
    // 30 - "Paint Levels" levels; at 29 and 30 one and no level.
    {"Painting 3",
     {},
     {"ContourFilter(Source, Result, 4, 1, 0, $FFFFFFFF)", "KuwaharaFilter(bitmap 10x10, Result, 4)"}},
    {"Painting 3",
     {{"Slider125", 29}, {"Slider124", 9}},
     {"ContourFilter(Source, Result, 1, 1, 0, $FFFFFFFF)", "KuwaharaFilter(bitmap 10x10, Result, 9)"}},
    {"Painting 3",
     {{"Slider125", 30}},
     {"ContourFilter(Source, Result, 0, 1, 0, $FFFFFFFF)", "KuwaharaFilter(bitmap 10x10, Result, 4)"}},
    // The mask of the first item of the list, as the gallery starts.
    {"Halftone",
     {},
     {kHalftone1, "ResizeLayerLanczos(bitmap 0x0, 1, 1)", "HalftoneFilter(Source, Result, bitmap 0x0, 0.1, false, false)"}},
    {"Halftone",
     {{"cbh", 6}, {"Slider87", 50}, {"Slider86", 0}, {"CheckBox14", 1}, {"CheckBox15", 1}},
     {kHalftone7, "ResizeLayerLanczos(bitmap 0x0, 0.5, 0.5)", "HalftoneFilter(Source, Result, bitmap 0x0, 0, true, true)"}},
    // The length: Round(10 x 25 / 100) = Round(2.5), halves to even.
    {"Glint",
     {{"Slider90", 25}},
     {"GlintFilter(Source, Result, 0.95, 2, 0, 0.1, $FFFFFF00, $FFFF8040, $FF00FFFF, $FF0000FF)"}},
    {"Glint",
     {{"Slider90", 35}, {"Slider91", 35}, {"Slider88", 50}, {"Slider89", 100}, {"cb36e", 0x00FF00}},
     {"GlintFilter(Source, Result, 0.5, 4, 3.5, 1, $FFFFFF00, $FFFF8040, $FF00FFFF, $FF00FF00)"}},
    // Round(50 / 100 x 255) = 128; "Smoothen" checked passes False.
    {"Perlin Noise", {}, {"PerlinNoiseFilter(Result, 128, 0, false, false)"}},
    {"Perlin Noise",
     {{"Slider132", 30}, {"Slider133", 7}, {"CheckBox24", 1}, {"CheckBox25", 0}},
     {"PerlinNoiseFilter(Result, 76, 7, true, true)"}},
    {"Painting 4", {}, {"SNNFilter(Source, Result, 6)"}},
    {"Quantize Colors", {}, {"QuantizeColorsFilter(Source, Result, 5)"}},
    {"Quantize Colors", {{"Slider139", 7}}, {"QuantizeColorsFilter(Source, Result, 2.3333333)"}},
    {"Equalize Brightness", {}, {"EqualizeBrightnessFilter(Source, Result, 0.4, 0.8)"}},
    {"Levels Adjustment", {}, {"ApplyChannelGammas(Result, -30, 10, -10, 10)"}},
    {"Levels Adjustment",
     {{"Slider152", 0}, {"Slider153", -100}, {"Slider154", 100}, {"Slider155", 10}},
     {"ApplyChannelGammas(Result, 0, -100, 100, 10)"}},
    // Mode 1: the distance x 3 and 100 iterations; mode 2: the distance as it is.
    {"Mean Shift", {}, {"MeanShiftFilter(Result, Result, 8, 75, 100)"}},
    {"Mean Shift", {{"Slider165", 2}}, {"MeanShiftYIQFilter(Result, Result, 8, 25)"}},
    {"Plasma", {}, {"PlasmaFilter(Result)"}},
    {"Pencil Sketch", {}, {"PencilSketchFilter(Source, Result, 6, -70)"}},
    {"Unsharp Mask 2", {}, {"UnsharpMaskFilter(Result, 3, 1, 0)"}},
    {"Unsharp Mask 2",
     {{"Slider183", 7}, {"Slider184", 250}, {"Slider185", 255}},
     {"UnsharpMaskFilter(Result, 0.7, 250, 255)"}},
    {"Motion Blur", {{"Slider187", -90}}, {"MotionBlurFilter(Source, Result, 10, -90)"}},
    // Round(10 / 100 x 255) = Round(25.5) = 26.
    {"Oil Painting 2", {}, {"OilPainting2Filter(Source, Result, 5, 26)"}},
    {"Linear Auto Level", {{"Slider206", 15}}, {"LinearAutoLevelFilter(Result, 5, 1.5)"}},
};

TEST_F(SingleRoutineWrappers, PassThePageValuesInTheRoutinesOrder) {
  for (const TRoutineCallCase& c : kRoutineCases) EXPECT_EQ(Recorded(c), c.Calls) << c.Effect;
}

TEST_F(SingleRoutineWrappers, EveryWrapperCopiesTheSourceAndStepsTwice) {
  // This list is kept by hand, apart from the call table, so a new wrapper has to be added to
  // both.
  for (const char* effect :
       {"Painting 2", "Water Paint", "Trace Contour", "Painting 3", "Halftone", "Glint", "Perlin Noise", "Painting 4",
        "Quantize Colors", "Equalize Brightness", "Levels Adjustment", "Mean Shift", "Plasma", "Pencil Sketch",
        "Unsharp Mask 2", "Motion Blur", "Oil Painting 2", "Linear Auto Level"}) {
    // A result of another size and colour than the source, so that equality at the end can only
    // come from a copy made in this round.
    run.ResultBitmap = Flat(2, 2, 0xFF000000);
    // The host's counter runs on over the whole loop; only the difference belongs to this effect.
    const int steps = host.Steps;
    TRecordingCalls rec(run);
    Run(effect);
    EXPECT_EQ(host.Steps - steps, 2) << effect;
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap)) << effect;
  }
}

TEST_F(SingleRoutineWrappers, AStopSkipsTheSecondPassAndTheRoutinesThatCheckFirst) {
  // Painting 3 still makes its first call and drops only the second; the other two make none.
  const TRoutineCallCase cases[] = {
      {"Painting 3", {}, {"ContourFilter(Source, Result, 4, 1, 0, $FFFFFFFF)"}},
      {"Oil Painting 2", {}, {}},
      {"Linear Auto Level", {}, {}},
  };
  for (const TRoutineCallCase& c : cases) {
    // Set for each row, so no row relies on the flag surviving the run before it.
    run.FilterAbort = true;
    EXPECT_EQ(Recorded(c), c.Calls) << c.Effect;
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap)) << c.Effect;
  }
}

// The length follows the shorter side of the full image: 200 x 25 / 100 = 50. The longer side
// would give 75 and the 10 x 10 preview 2.
TEST_F(SingleRoutineWrappers, GlintMeasuresTheFullImageInStageMode) {
  model.StageEditMode = true;
  run.OriginalBitmap = Flat(300, 200, 0xFF000000);  // the preview (Source, 10 x 10) is smaller
  const std::vector<std::string> calls = Recorded({"Glint", {{"Slider90", 25}}, {}});
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "GlintFilter(Source, Result, 0.95, 50, 0, 0.1, $FFFFFF00, $FFFF8040, $FF00FFFF, $FF0000FF)"}));
}

// The list index counts from 0, so 6 is Halftone7, and a valid index wins even while a mask file
// is set. Only -1 falls back to the file.
TEST_F(SingleRoutineWrappers, HalftoneKeepsTheChosenMaskFileUntilAnItemIsSelected) {
  run.HalftoneMaskFile = "/masks/dots.png";
  EXPECT_EQ(Recorded({"Halftone", {{"cbh", -1}}, {}}).front(),
            "LoadImageByExtension(\"/masks/dots.png\", bitmap 0x0)");
  EXPECT_EQ(Recorded({"Halftone", {{"cbh", 6}}, {}}).front(), kHalftone7);
  // No selection and no file: no mask, and the result stays the copy.
  run.HalftoneMaskFile.clear();
  // With nothing to load, the resize becomes the first entry of the log.
  EXPECT_EQ(Recorded({"Halftone", {{"cbh", -1}}, {}}).front(), "ResizeLayerLanczos(bitmap 0x0, 1, 1)");
}

// ---------------------------------------------------------------- real runs

TEST_F(SingleRoutineWrappers, HalftoneWithAMaskThatCannotBeLoadedLeavesTheCopy) {
  TBitmap32 src(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) src.SetPixel(x, y, Color32(x * 20, y * 20, 100));
  run.SourceBitmap = src;
  model.Values.SetValue("cbh", -1);
  // The empty string stands for a missing file: nothing is written in that round. The second round
  // leaves a file that exists but is no PNG.
  for (const char* content : {"", "not a picture"}) {
    run.HalftoneMaskFile = (dir / "mask.png").string();
    if (*content) {
      // The temporary stream is closed at the end of this statement, so the text is on disk before
      // the wrapper opens the file.
      std::ofstream(run.HalftoneMaskFile) << content;
    }
    Run("Halftone");
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, src)) << content;
  }
}

TEST_F(SingleRoutineWrappers, HalftoneThroughAMaskFileChangesThePicture) {
  // Sixteen different thresholds, from 0 to 15 x 16 = 240.
  TBitmap32 mask(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) mask.SetPixel(x, y, Gray32(static_cast<uint8_t>((x + 4 * y) * 16)));
  SaveBitmap32ToPng(dir / "mask.png", mask);
  TBitmap32 src(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) src.SetPixel(x, y, Gray32(static_cast<uint8_t>(x * 20)));
  run.SourceBitmap = src;
  run.HalftoneMaskFile = (dir / "mask.png").string();
  model.Values.SetValue("cbh", -1);
  // Passes 0 to the filter in place of the design's 0.1.
  model.Values.SetValue("Slider86", 0);
  Run("Halftone");
  int white = 0, black = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const int r = RedComponent(run.ResultBitmap.Pixel(x, y));
      // The brightest source column is 11 x 20 = 220, so each pixel at 255 is the filter's work.
      white += r == 255;
      black += r == 0;
    }
  EXPECT_GT(white, 10);
  EXPECT_GT(black, 10);
}

TEST_F(SingleRoutineWrappers, Painting3AtOneOrNoLevelStillPaints) {
  TBitmap32 src(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) src.SetPixel(x, y, Color32((x * 37) & 255, (y * 53) & 255, ((x + y) * 29) & 255));
  run.SourceBitmap = src;
  // 30 - 29 and 30 - 30 hand the contour routine 1 and 0 levels, the lowest end of its range, here
  // with the real routines.
  for (int levels : {29, 30}) {
    model.Values.SetValue("Slider125", levels);
    Run("Painting 3");
    EXPECT_EQ(run.ResultBitmap.Width(), 16);
    EXPECT_FALSE(test::SamePixels(run.ResultBitmap, src)) << levels;  // the Kuwahara pass smoothed it
  }
}

// Levels Adjustment at 0 (no gamma) and 10 (gamma 1) leaves the picture as
// it is; -100 (gamma 0.01) pulls a channel down to black except near white.
TEST_F(SingleRoutineWrappers, LevelsAdjustmentNeutralAndExtremeGammas) {
  // Red, green and alpha each run through all 256 levels, so one row of pixels tests the whole
  // curve.
  TBitmap32 src(256, 1);
  for (int i = 0; i < 256; ++i) src.SetPixel(i, 0, Color32(i, 255 - i, i / 2, static_cast<uint8_t>(i)));
  run.SourceBitmap = src;
  for (int neutral : {0, 10}) {
    for (const char* s : {"Slider152", "Slider153", "Slider154", "Slider155"}) model.Values.SetValue(s, neutral);
    Run("Levels Adjustment");
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, src)) << neutral;
  }
  // The loop above left the other three sliders at 10, which is neutral, so only red may change.
  model.Values.SetValue("Slider153", -100);  // red only
  Run("Levels Adjustment");
  for (int i = 0; i < 256; ++i) {
    const TColor32 c = run.ResultBitmap.Pixel(i, 0);
    EXPECT_LE(RedComponent(c), i) << i;
    // x^100 x 255 + 0.5 rounded: a value above 0, however small, gives 1.
    if (i <= 200) {
      // At 100, (100/255)^100 x 255 is about 10^-38, which vanishes when added to 0.5, and the
      // half rounds to the even 0. At 200 about 7 x 10^-9 remains, enough to lift the sum above
      // the half and give 1.
      EXPECT_LE(RedComponent(c), i <= 100 ? 0 : 1) << i;
    }
    EXPECT_EQ(GreenComponent(c), 255 - i);
    EXPECT_EQ(AlphaComponent(c), i);
  }
  // Full level is a fixed point of any gamma, since 1^100 = 1.
  EXPECT_EQ(RedComponent(run.ResultBitmap.Pixel(255, 0)), 255);
}

TEST_F(SingleRoutineWrappers, SmoothingWrappersSmoothANoisyPicture) {
  TBitmap32 src(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) src.SetPixel(x, y, ((x * 7 + y * 13) % 5 < 2) ? 0xFF202020u : 0xFFE0E0E0u);
  run.SourceBitmap = src;
  // The variance of the red channel: mean of the squares minus square of the mean. Red is enough
  // because the source is pure grey.
  auto spread = [](const TBitmap32& b) {
    double sum = 0, sum2 = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const double v = RedComponent(b.Pixel(x, y));
        sum += v;
        sum2 += v * v;
      }
    const double n = b.Width() * b.Height();
    return sum2 / n - (sum / n) * (sum / n);
  };
  for (const char* effect : {"Painting 2", "Water Paint", "Motion Blur", "Oil Painting 2"}) {
    Run(effect);
    // Two fifths of the pixels are 32 and the rest 224, a variance of about 0.4 x 0.6 x 192^2 =
    // 8847. Each effect, at its design values, must bring that below roughly 7080.
    EXPECT_LT(spread(run.ResultBitmap), spread(src) * 0.8) << effect;
  }
}

}  // namespace
}  // namespace qtx
