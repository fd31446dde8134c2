#include "gallery/stage_layers.h"

#include <gtest/gtest.h>

#include "effects/effect_blend_modes.h"
#include "gallery_fakes.h"

namespace qtx {
namespace {

using test::Flat;
using test::Macro;
using test::TFakeEffect;
using test::TWrapperRow;

constexpr int kMultiply = 1;

// Stage runs over small flat pictures. The fake "Gaussian Blur" adds its
// Slider6 to the red channel, the fake "Mosaic" its Slider7.
class StageRuns : public test::GalleryCoreTest {
 protected:
  StageRuns() : blurRow("Gaussian Blur", blur.Wrapper()), mosaicRow("Mosaic", mosaic.Wrapper()) {}
  static std::string Blur(int red) { return Macro("Gaussian Blur", {{"Slider6", red}}); }
  static std::string Layer(const char* effect, int opacity, int blendMode) {
    return Macro(effect, {{"Slider92", opacity}, {"cbBlendMode1", blendMode}});
  }
  // A preview run of the list on a 4 x 2 picture of colour c; the picture it
  // ends with.
  TBitmap32 Preview(TStageLines list, TColor32 c) {
    EnterStageMode(std::move(list), Flat(4, 2, c));
    dispatcher.RunEffect();
    EXPECT_TRUE(test::SamePixels(run.PreviewBitmap, run.ResultBitmap));
    return run.ResultBitmap;
  }
  TFakeEffect blur{"Slider6", 2};
  TFakeEffect mosaic{"Slider7", 2};
  TWrapperRow blurRow;
  TWrapperRow mosaicRow;
};

TEST_F(StageRuns, EachStageRunsWithItsOwnValuesOnThePreviousOutput) {
  const TBitmap32 out = Preview({Blur(10), Macro("Mosaic", {{"Slider7", 20}}), "MS=CheckBox7=0,Slider80=5"},
                                0xFF000000);
  EXPECT_TRUE(test::SamePixels(out, Flat(4, 2, 0xFF1E0000)));
  EXPECT_EQ(blur.ValuesRead, (std::vector<int>{10}));
  EXPECT_EQ(mosaic.ValuesRead, (std::vector<int>{20}));
  // A preview run took one snapshot of the list and left no document work.
  EXPECT_EQ(editor.UndoStore()->Snapshots().size(), 1u);
  EXPECT_TRUE(host.PreviewTimer == std::vector<int>{0});
  EXPECT_EQ(run.StageCanvas.LayerCount(), 0);
  EXPECT_EQ(run.StageLayer, nullptr);
}

TEST_F(StageRuns, ASwitchedOffStagePassesItsInputOn) {
  std::string off = Macro("Mosaic", {{"Slider7", 20}});
  off.insert(0, "*");
  EXPECT_TRUE(test::SamePixels(Preview({Blur(10), off}, 0xFF000000), Flat(4, 2, 0xFF0A0000)));
  EXPECT_EQ(mosaic.Calls, 0);
}

TEST_F(StageRuns, AGenerateRunWaitsBeforeEveryLineAndShowsItsStage) {
  OpenDocument(4, 2, 0xFF000000);
  TakeSource();
  std::string off = Macro("Mosaic", {{"Slider7", 20}});
  off.insert(0, "*");
  TextureState().CurrentToolName = "Tool 7";
  EnterStageMode({Blur(10), off, Blur(5), "MS=CheckBox7=0,Slider80=5"}, doc->Background);
  dispatcher.btnGenerateClick();
  EXPECT_EQ(host.Waited, (std::vector<int>(4, kGenerateStageWait)));
  EXPECT_EQ(host.Panel.back(), "Ready");
  // The full picture went into the document; the run flags are back.
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF0F0000)));
  EXPECT_FALSE(run.GenerateRun);
  EXPECT_EQ(run.GenerateButtonCaption, "&Generate");
  EXPECT_EQ(host.PreviewTimer.front(), 1000);
}

// The status line of a Generate run names the effect of each stage it
// performs, nothing else: a switched-off stage and the make-seamless line
// (plain, or quoted as a tool file hands it in) show only the wait. One text
// per line of the list, between the run's own text and the idle text.
TEST_F(StageRuns, AGenerateRunNamesOnlyTheEffectsOfItsStages) {
  const std::string running = "Filter <Tool 7> is running. Maintain the F4 key pressed to stop the filter process.";
  const std::string blur = running + " Perform Stage : Gaussian Blur. Please, wait.";
  const std::string mosaic = running + " Perform Stage : Mosaic. Please, wait.";
  const std::string wait = running + " Please, wait.";
  std::string off = Macro("Mosaic", {{"Slider7", 20}});
  off.insert(0, "*");
  const auto quoted = [](const std::string& line) { return "\"" + line + "\""; };
  const struct {
    const char* Case;
    TStageLines Lines;
    std::vector<std::string> Shown;
  } cases[] = {
      {"plain lines", {Blur(10), off, Macro("Mosaic", {{"Slider7", 1}}), "MS=CheckBox7=0,Slider80=5"},
       {blur, wait, mosaic, wait}},
      {"as a tool file holds them",
       {quoted(Blur(10)), quoted(off), quoted("MS=CheckBox7=0,Slider80=5")},
       {blur, wait, wait}},
      {"the make-seamless line alone", {quoted("MS=CheckBox7=0,Slider80=7")}, {wait}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    OpenDocument(4, 2, 0xFF000000);
    TakeSource();
    TextureState().CurrentToolName = "Tool 7";
    EnterStageMode(c.Lines, doc->Background);
    host.Panel.clear();
    dispatcher.btnGenerateClick();
    std::vector<std::string> expected = {running};
    expected.insert(expected.end(), c.Shown.begin(), c.Shown.end());
    expected.push_back("Ready");
    EXPECT_EQ(host.Panel, expected);
  }
}

TEST_F(StageRuns, AGenerateRunOfStagesThatDoNothingGivesTheOriginal) {
  const TBitmap32 original = test::NoiseBitmap(5, 3, 11);
  TBitmap32 visible = original;  // no pixel fully transparent: its colour would not survive the merge
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) visible.SetPixel(x, y, visible.Pixel(x, y) | 0x01000000u);
  std::string off = Blur(10);
  off.insert(0, "*");
  const TWrapperRow noRow("Swizzle", {});  // a stage whose effect has no row
  EnterStageMode({off, Macro("Swizzle", {{"Slider9", 10}}), "MS=CheckBox7=0,Slider80=5"}, visible);
  run.GenerateRun = true;
  dispatcher.RunEffect();
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, visible));
  EXPECT_EQ(blur.Calls, 0);
}

TEST_F(StageRuns, ACroppedPreviewWorksOnThePreviewPart) {
  TBitmap32 original(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) original.SetPixel(x, y, 0xFF000000u | TColor32(y * 16 + x));
  EnterStageMode({Blur(10)}, original);
  run.PreviewCropped = true;
  run.PreviewRect = MakeRect(2, 1, 4, 3);
  run.PreviewWidth = 2;
  run.PreviewHeight = 2;
  TBitmap32 expandedSeen;
  blur.BeforeRows = [&](TGalleryContext& g) { expandedSeen = g.ExpandedSource(); };
  dispatcher.RunEffect();
  EXPECT_TRUE(test::HasPixels(run.ResultBitmap, 2, 2, {0xFF0A0012, 0xFF0A0013, 0xFF0A0022, 0xFF0A0023}));
  // The distortions' input: the original's size; the first stage's input is
  // the original's part, so around it lies the original itself.
  ASSERT_EQ(expandedSeen.Width(), 6);
  EXPECT_TRUE(test::SamePixels(expandedSeen, original));
}

// ---------------------------------------------------------------- layers and buffers

TEST_F(StageRuns, AnOpaqueNormalLayerReplacesWhatLiesBeneath) {
  // Over a half-transparent picture: with "Opacity" 100 and "Normal" the
  // earlier picture goes and the merge keeps the layer's own alpha (128);
  // otherwise the layer lies over it and the alphas add up.
  struct TCase {
    int opacity, blendMode;
    uint32_t alpha;
  };
  for (const TCase& c : {TCase{100, 0, 128}, TCase{99, 0, 191}, TCase{100, kMultiply, 192}}) {
    SCOPED_TRACE(std::to_string(c.opacity) + " / " + std::to_string(c.blendMode));
    const TBitmap32 out = Preview({Blur(10), Layer("From Image Source", c.opacity, c.blendMode)}, 0x80203040);
    EXPECT_EQ(out.Pixel(1, 1) >> 24, c.alpha);
    if (c.blendMode == 0) {
      EXPECT_EQ(out.Pixel(1, 1) & 0xFFFFFF, 0x2A3040u);
    }
  }
}

TEST_F(StageRuns, FromBufferBeforeItsCopyLaysTheStageInputOverItself) {
  // Grey 128 multiplied by itself: 128 x 128 / 255 = 64.
  EXPECT_TRUE(test::SamePixels(Preview({Layer("From Buffer#2", 100, kMultiply)}, 0xFF808080),
                               Flat(4, 2, 0xFF404040)));
}

TEST_F(StageRuns, FromBufferLaysTheCopiedPictureOverTheLaterOnes) {
  const TBitmap32 out = Preview({Blur(100), Macro("Copy to Buffer#1", {}), Macro("Mosaic", {{"Slider7", 50}}),
                                 Layer("From Buffer#1", 100, 0)},
                                0xFF000000);
  EXPECT_TRUE(test::SamePixels(out, Flat(4, 2, 0xFF640000)));
  EXPECT_FALSE(run.BufferBitmap(1).Empty());
  // The next run starts with empty buffers.
  bool emptyAtStart = false;
  blur.BeforeRows = [&](TGalleryContext& g) { emptyAtStart = g.BufferBitmap(1).Empty(); };
  Preview({Blur(1)}, 0xFF000000);
  EXPECT_TRUE(emptyAtStart);
}

TEST_F(StageRuns, TheStagesAfterALayerDrawIntoTheNewestLayer) {
  // Grey 128; layer 1 the picture at 100 %, layer 2 the picture at 25 %
  // (master alpha 64); the stage after them adds 100 to the red of layer 2:
  // red = 128 + 64 x 228 / 255 - 128 x 64 / 255 = 128 + 57 - 32 = 153.
  // (Drawn into layer 1 it would give 228 + 32 - 57 = 203.)
  const TBitmap32 out = Preview(
      {Layer("From Image Source", 100, 0), Layer("From Image Source", 25, 0), Blur(100)}, 0xFF808080);
  EXPECT_TRUE(test::SamePixels(out, Flat(4, 2, 0xFF998080)));
}

TEST_F(StageRuns, MergeAllFlattensForTheStagesAfterIt) {
  // The picture multiplied by itself (64), merged, then red + 100 on the
  // merged picture.
  const TBitmap32 out =
      Preview({Layer("From Image Source", 100, kMultiply), Macro("Merge All", {}), Blur(100)}, 0xFF808080);
  EXPECT_TRUE(test::SamePixels(out, Flat(4, 2, 0xFFA44040)));
}

// ---------------------------------------------------------------- the helpers alone

class StageCanvas : public test::GalleryCoreTest {};

TEST_F(StageCanvas, FlattenPaintsTheLayersOverTheBaseByTheirBlendModes) {
  // Opaque blue at master alpha 128 over opaque red, "Normal":
  // red 255 - 255 x 128 / 255 = 127, blue 128 x 255 / 255 = 128.
  run.StageCanvas.Bitmap = Flat(3, 2, 0xFFFF0000);
  run.StageCanvas.Bitmap.DrawMode = dmBlend;
  TStageLayer& layer = AddStageLayer(g());
  EXPECT_EQ(run.StageLayer, &layer);
  EXPECT_EQ(layer.Location, (TFloatRect{0, 0, 3, 2}));
  EXPECT_EQ(layer.Bitmap.DrawMode, dmCustom);
  layer.Bitmap.AssignPixels(Flat(3, 2, 0xFF0000FF));
  layer.Bitmap.MasterAlpha = 128;
  run.ResultBitmap = Flat(3, 2, 0xFFFFFFFF);
  FlattenStageCanvas(g(), true);
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(3, 2, 0xFF7F0080)));
  EXPECT_EQ(run.StageCanvas.LayerCount(), 0);
  EXPECT_EQ(run.StageLayer, nullptr);
}

TEST_F(StageCanvas, FlattenKeepsAlphaOrMakesTheResultOpaque) {
  run.StageCanvas.Bitmap = Flat(2, 2, 0x40102030);
  run.StageCanvas.Bitmap.DrawMode = dmBlend;
  run.ResultBitmap.SetSize(2, 2);
  FlattenStageCanvas(g(), true);
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(2, 2, 0x40102030)));
  FlattenStageCanvas(g(), false);
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(2, 2, 0xFF102030)));
}

TEST_F(StageCanvas, PreserveAlphaActsOnlyForAnOpaqueNormalLayer) {
  struct TCase {
    int opacity, blendMode;
    bool cleared;
  };
  for (const TCase& c : {TCase{100, 0, true}, TCase{99, 0, false}, TCase{100, 3, false}}) {
    run.StageCanvas.Bitmap = Flat(2, 2, 0xFF00FF00);
    AddStageLayer(g());
    model.Values.SetValue("Slider92", c.opacity);
    model.Values.SetValue("cbBlendMode1", c.blendMode);
    PreserveAlpha(g());
    EXPECT_EQ(run.StageCanvas.LayerCount() == 0, c.cleared);
    EXPECT_EQ(run.StageLayer == nullptr, c.cleared);
    EXPECT_EQ(run.StageCanvas.Bitmap.Pixel(0, 0), c.cleared ? 0u : 0xFF00FF00u);
    run.StageCanvas.ClearLayers();
    run.StageLayer = nullptr;
  }
}

TEST_F(StageCanvas, ALayerWithoutABlendModeBlendsNormally) {
  run.SourceBitmap = Flat(2, 2, 0xFF336699);
  run.StageCanvas.Bitmap.SetSize(2, 2);
  model.Values.SetValue("Slider92", 50);
  model.Values.SetValue("cbBlendMode1", -1);
  ExeFromImageSource(g());
  ASSERT_NE(run.StageLayer, nullptr);
  EXPECT_EQ(run.StageLayer->Bitmap.MasterAlpha, 128);  // Round(127.5), halves to even
  EXPECT_TRUE(run.StageLayer->Bitmap.OnPixelCombine);
  EXPECT_EQ(host.Steps, 2);
}

}  // namespace
}  // namespace qtx
