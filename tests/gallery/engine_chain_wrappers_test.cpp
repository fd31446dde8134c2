// The engine-chain effects of the gallery: the exact engine calls each makes
// for its page's values, where they stop, and a few real runs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gallery/effect_wrappers.h"
#include "gallery_fakes.h"
#include "recording_calls.h"

namespace qtx {
namespace {

using test::Flat;
using test::TRecordingCalls;

using TNamedValues = std::vector<std::pair<std::string, int>>;
using TCalls = std::vector<std::string>;

const TCalls kOutline = {"GaussianBlur(0.44999999999999996)", "FindEdgesLaplace()", "GrayScale()", "Negative()",
                         "AntiAliasPicture(bmap, bmap)", "Sharpen()"};

TCalls Then(TCalls a, const TCalls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class EngineChains : public test::GalleryCoreTest {
 protected:
  EngineChains() { run.SourceBitmap = test::NoiseBitmap(100, 60, 5); }
  void Set(const TNamedValues& values) {
    for (const auto& [control, value] : values) model.Values.SetValue(control, value);
  }
  // Stage-edit mode over an original whose smaller side is `side`.
  void StageImage(int side) {
    model.StageEditMode = true;
    run.OriginalBitmap.SetSize(side + 300, side);
  }
  void Run(const std::string& effect) {
    const TEffectWrapper wrapper = EffectWrapperFor(effect);
    ASSERT_TRUE(wrapper) << effect;
    wrapper(g());
  }
};

TEST_F(EngineChains, EachEffectCallsItsEngineChainWithItsPageValues) {
  struct TCase {
    std::string effect;
    TNamedValues values;
    int stageSide;  // 0: plain mode
    TCalls calls;
  };
  const std::vector<TCase> cases = {
      {"Outline", {}, 0, kOutline},
      {"Outline", {{"Slider1", 100}}, 0,
       {"GaussianBlur(3)", "FindEdgesLaplace()", "GrayScale()", "Negative()", "AntiAliasPicture(bmap, bmap)",
        "Sharpen()"}},
      {"Drawing", {}, 0,
       Then(kOutline, {"MakeColorTransparent(bitmap 100x60, $FFFFFFFF, 0.4)", "AntiAliasPicture(Result, Result)"})},
      {"Drawing", {{"Slider3", 0}}, 0,
       Then(kOutline, {"MakeColorTransparent(bitmap 100x60, $FFFFFFFF, 0)", "AntiAliasPicture(Result, Result)"})},
      {"Painting 1", {}, 0,
       {"Spray(10)", "GaussianBlur(0.8999999999999999)", "Sharpen()", "AntiAliasPicture(bmap, bmap)"}},
      {"Painting 1", {{"Slider4", 100}, {"Slider5", 0}}, 0,
       {"Spray(20)", "GaussianBlur(0)", "Sharpen()", "AntiAliasPicture(bmap, bmap)"}},
      {"Gaussian Blur", {}, 0, {"GaussianBlur(5)"}},
      {"Gaussian Blur", {{"Slider6", 7}}, 0, {"GaussianBlur(0.7000000000000001)"}},
      // Cell sizes scale by min(width, height) / 2200 in stage-edit mode only;
      // halves round to even.
      {"Mosaic", {}, 0, {"Mosaic(10)"}},
      {"Mosaic", {}, 1100, {"Mosaic(5)"}},
      {"Mosaic", {{"Slider7", 5}}, 1100, {"Mosaic(2)"}},
      {"Mosaic", {{"Slider7", 15}}, 1100, {"Mosaic(8)"}},
      {"Mosaic", {{"Slider7", 2}}, 550, {"Mosaic(0)"}},
      {"Mosaic 2", {}, 0, {"Mosaic(20)"}},
      {"Mosaic 2", {{"Slider208", 150}}, 0, {"Mosaic(20)"}},
      {"Mosaic 2", {{"Slider208", 250}}, 0, {"Mosaic(20)"}},
      {"Mosaic 2", {{"Slider208", 350}}, 0, {"Mosaic(40)"}},
      {"Mosaic 2", {{"Slider207", 15}, {"Slider208", 1000}}, 1100, {"Mosaic(80)"}},
      {"Spray", {}, 0, {"Spray(15)"}},
      {"Spray", {}, 1100, {"Spray(8)"}},
      // Round(max(100, 60) x 0.65 x Amount / 100).
      {"Swizzle", {}, 0, {"Swizzle(6)"}},
      {"Swizzle", {{"Slider9", 30}}, 0, {"Swizzle(20)"}},
      {"Swizzle", {{"Slider9", 0}}, 0, {"Swizzle(0)"}},
      {"Swizzle", {{"Slider9", 100}}, 1100, {"Swizzle(65)"}},
      {"Color Emboss 2", {}, 0, {"ColorEmboss()"}},
      {"Edge Emboss 2", {}, 0, {"EdgeEmbossMore()"}},
      {"High Pass", {}, 0, {"HiPass()"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.effect + " " + std::to_string(c.calls.size()) + " / stage " + std::to_string(c.stageSide));
    model.Values = TGalleryValues();
    model.StageEditMode = false;
    run.OriginalBitmap.Delete();
    Set(c.values);
    if (c.stageSide) StageImage(c.stageSide);
    host.Steps = 0;
    run.ResultBitmap.Delete();
    TRecordingCalls rec(run);
    Run(c.effect);
    EXPECT_EQ(rec.Calls, c.calls);
    EXPECT_EQ(host.Steps, 2);
    // Every chain but "Drawing" hands the engine's bitmap on (the source, as
    // nothing ran); "Drawing" lays its ink over the source itself.
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap) || c.effect == "Drawing");
    EXPECT_EQ(run.ResultBitmap.Width(), 100);
  }
}

TEST_F(EngineChains, TheValuesReadBeforeTheStageValuesComeBackAreUsed) {
  EnterStageMode({test::Macro("Gaussian Blur", {{"Slider6", 20}})}, Flat(40, 20, 0xFF808080));
  model.Values.SetValue("Slider6", 70);
  TRecordingCalls rec(run);
  Run("Gaussian Blur");
  EXPECT_EQ(rec.Calls, TCalls{"GaussianBlur(7)"});
  EXPECT_EQ(model.Values.Value("Slider6"), 20);
}

TEST_F(EngineChains, TheKernelEffectsLeaveTheEngineInFastMode) {
  for (const char* effect : {"Color Emboss 2", "Edge Emboss 2", "High Pass"}) {
    SCOPED_TRACE(effect);
    cal.EndDrawLayers();
    ASSERT_FALSE(cal.FastMode());
    Run(effect);
    EXPECT_TRUE(cal.FastMode());
    EXPECT_EQ(run.ResultBitmap.Width(), 100);
    EXPECT_FALSE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
  }
  cal.EndDrawLayers();
}

// The recording fake that also stops the run after one routine was called.
class TStopAfter : public TRecordingCalls {
 public:
  TStopAfter(TGalleryRunState& run, std::string routine) : TRecordingCalls(run), FRun(run), FRoutine(std::move(routine)) {}
  bool Called(std::string_view routine, const std::vector<std::string>& args) override {
    const bool real = TRecordingCalls::Called(routine, args);
    if (routine == FRoutine) FRun.FilterAbort = true;
    return real;
  }

 private:
  TGalleryRunState& FRun;
  std::string FRoutine;
};

TEST_F(EngineChains, AStopBetweenTwoOperationsEndsTheChainAndKeepsTheResult) {
  struct TCase {
    std::string effect, stopAfter;
    size_t callsMade;
    int steps;
  };
  const std::vector<TCase> cases = {
      {"Outline", "GaussianBlur", 1, 2},         {"Outline", "GrayScale", 3, 2},
      {"Outline", "Sharpen", 6, 2},              {"Drawing", "FindEdgesLaplace", 2, 2},
      {"Drawing", "Sharpen", 6, 2},              {"Drawing", "MakeColorTransparent", 7, 2},
      {"Painting 1", "Spray", 1, 2},             {"Painting 1", "AntiAliasPicture", 4, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.effect + " stopped after " + c.stopAfter);
    run.FilterAbort = false;
    run.ResultBitmap = Flat(3, 3, 0xFF123456);
    host.Steps = 0;
    TStopAfter rec(run, c.stopAfter);
    Run(c.effect);
    EXPECT_EQ(rec.Calls.size(), c.callsMade);
    EXPECT_EQ(host.Steps, c.steps);
    if (c.stopAfter == "MakeColorTransparent") {
      // The ink is already laid; only the final smoothing is left out.
      EXPECT_EQ(run.ResultBitmap.Width(), 100);
    } else {
      EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(3, 3, 0xFF123456)));
    }
  }
  // Stopped before its first operation, "Painting 1" makes no progress step.
  run.FilterAbort = true;
  host.Steps = 0;
  TRecordingCalls rec(run);
  Run("Painting 1");
  EXPECT_TRUE(rec.Calls.empty());
  EXPECT_EQ(host.Steps, 0);
}

// ---------------------------------------------------------------- the ink of "Drawing"

// With the edge chain left out the drawing is the source itself, so the ink
// is every source pixel not within the tolerance of white, black and one
// pixel right of and below where it was; the result keeps the source's alpha.
TEST_F(EngineChains, DrawingInksWhatIsNotWhiteOnePixelOffAndKeepsTheSourceAlpha) {
  struct TCase {
    int softenPen;
    uint8_t grey;
    bool inked;
  };
  for (const TCase& c : {TCase{0, 255, false}, TCase{0, 254, true}, TCase{50, 200, false}, TCase{50, 100, true},
                         TCase{100, 100, false}}) {
    SCOPED_TRACE(std::to_string(c.softenPen) + " / " + std::to_string(c.grey));
    // White, half transparent at the right, with one grey pixel at (1, 1).
    TBitmap32 source(5, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) source.SetPixel(x, y, x >= 3 ? 0x80FFFFFFu : 0xFFFFFFFFu);
    source.SetPixel(1, 1, Gray32(c.grey));
    run.SourceBitmap = source;
    model.Values.SetValue("Slider3", c.softenPen);
    // Only the ink's own steps run for real.
    class TInkOnly : public TRecordingCalls {
     public:
      using TRecordingCalls::TRecordingCalls;
      bool Called(std::string_view routine, const std::vector<std::string>& args) override {
        TRecordingCalls::Called(routine, args);
        return routine == "MakeColorTransparent";
      }
    } rec(run);
    Run("Drawing");
    TBitmap32 expected = source;
    if (c.inked) expected.SetPixel(2, 2, 0xFF000000u);
    EXPECT_TRUE(test::HasPixels(run.ResultBitmap, 5, 4, test::PixelsOf(expected)));
  }
}

TEST_F(EngineChains, DrawingOfATransparentPictureStaysTransparent) {
  TBitmap32 source = test::NoiseBitmap(48, 32, 9);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) source.SetPixel(x, y, (source.Pixel(x, y) & 0xFFFFFF) | (x < 24 ? 0u : 0x60000000u));
  run.SourceBitmap = source;
  Run("Drawing");
  ASSERT_EQ(run.ResultBitmap.Width(), 48);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(run.ResultBitmap.Pixel(x, y) >> 24, source.Pixel(x, y) >> 24) << x << "," << y;
}

// ---------------------------------------------------------------- real runs

TEST_F(EngineChains, RealRunsChangeThePictureAsTheirNamesSay) {
  // A picture with a sharp edge: dark left, light right.
  TBitmap32 source(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) source.SetPixel(x, y, x < 32 ? 0xFF303030u : 0xFFD0D0D0u);
  run.SourceBitmap = source;
  const double spread = test::IntensitySpread(source);
  // A blur softens the edge: fewer pure tones, the same size.
  Run("Gaussian Blur");
  EXPECT_LT(test::IntensitySpread(run.ResultBitmap), spread);
  EXPECT_NE(run.ResultBitmap.Pixel(31, 20), source.Pixel(31, 20));
  // An outline is a light ground with a dark line along the edge.
  Run("Outline");
  EXPECT_GT(Intensity(run.ResultBitmap.Pixel(10, 20)), 200);
  int darkest = 255;
  for (int x = 28; x < 36; ++x) darkest = std::min(darkest, Intensity(run.ResultBitmap.Pixel(x, 20)));
  EXPECT_LT(darkest, 160);
  // A mosaic makes equal cells.
  model.Values.SetValue("Slider7", 8);
  run.SourceBitmap = test::NoiseBitmap(64, 48, 3);
  Run("Mosaic");
  EXPECT_EQ(run.ResultBitmap.Pixel(1, 1), run.ResultBitmap.Pixel(6, 6));
  EXPECT_FALSE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
}

}  // namespace
}  // namespace qtx
