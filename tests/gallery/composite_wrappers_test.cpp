#include "gallery/composite_wrappers.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "effects/brush_stroke_texture.h"
#include "engine/effect_conventions.h"
#include "gallery/gallery_controls.h"
#include "textures/stage_list.h"
#include "gallery_fakes.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "recording_calls.h"

namespace qtx {
namespace {

using test::Flat;

// ---------------------------------------------------------------- helpers

TEST(CompositeHelpers, BorderFromPercentRoundsHalvesToEven) {
  struct TCase {
    int w, h;
    float fraction;
    int border;
  } cases[] = {
      {10, 10, 0.25f, 2},   // 2.5 -> 2
      {14, 30, 0.25f, 4},   // 3.5 -> 4
      {30, 40, 0.05f, 2},   // the single 0.05 is a little above: 1.50000002 -> 2
      {10, 8, 0.2f, 2},     // the smaller side counts
      {10, 10, 0.0f, 0},
      {0, 0, 0.5f, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BorderFromPercent(TBitmap32(c.w, c.h), c.fraction), c.border) << c.w << "x" << c.h << " " << c.fraction;
}

TEST(CompositeHelpers, ClampAlphaToMaskLowersAlphaToTheMasksBlueOnly) {
  TBitmap32 mask(3, 1), bitmap(3, 1);
  mask.SetPixel(0, 0, 0xFF102040);  // blue 0x40 below alpha 0x80
  mask.SetPixel(1, 0, 0x00FFFF90);  // blue 0x90 above alpha 0x80
  mask.SetPixel(2, 0, 0xFFFFFF00);  // blue 0
  for (int x = 0; x < 3; ++x) bitmap.SetPixel(x, 0, 0x80ABCDEF);
  ClampAlphaToMask(mask, bitmap);
  EXPECT_TRUE(test::HasPixels(bitmap, 3, 1, {0x40ABCDEF, 0x80ABCDEF, 0x00ABCDEF}));

  // A smaller mask limits only the part it covers.
  TBitmap32 big(4, 2);
  big.Clear(0xFF000000);
  ClampAlphaToMask(Flat(2, 1, 0xFF000010), big);
  EXPECT_TRUE(test::HasPixels(big, 4, 2,
                              {0x10000000, 0x10000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                               0xFF000000}));
}

TEST(CompositeHelpers, BrushStylePackAndCode) {
  const std::pair<int, const char*> packs[] = {{-1, "TP22"}, {0, "TP22"}, {11, "TP22"}, {12, "TP23"},
                                               {23, "TP23"}, {24, "TP24"}, {38, "TP24"}};
  for (const auto& [index, pack] : packs) EXPECT_EQ(BrushStylePack(index), pack) << index;
  EXPECT_EQ(BrushStyleCode("Title;Inspired  by:;Painter;Code01"), "Code01");
  EXPECT_EQ(BrushStyleCode("A, b;c d; e ; Code 2 "), " Code 2 ");  // only ";" splits, blanks kept
  EXPECT_EQ(BrushStyleCode("A;b;c;Code;more"), "Code");
  EXPECT_EQ(BrushStyleCode("A;b;c"), "");
  for (size_t i = 0; i < BrushStrokeStyles().size(); ++i)
    EXPECT_EQ(BrushStyleCode(BrushStrokeStyles()[i]), BrushSetCodes()[i]);
}

// ---------------------------------------------------------------- the wrappers

// The effect routines' side of the gallery: the whole-image flag the warps
// read, and the errors they report.
class TStageHost : public test::TTestEffectHost {
 public:
  void ShowErrorMessage(const std::string& text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

class CompositeWrappers : public test::GalleryCoreTest {
 protected:
  CompositeWrappers() {
    SetEffectHost(&effectHost);
    FilterSeed() = 7;
    run.SourceBitmap = test::NoiseBitmap(40, 30, 5);
  }
  ~CompositeWrappers() override {
    SetEffectHost(nullptr);
    SetTexturePackFolder({});
  }
  void Run(const std::string& effect) {
    const TEffectWrapper wrapper = EffectWrapperFor(effect);
    ASSERT_TRUE(wrapper) << effect;
    wrapper(g());
  }
  // Texture packs installed under a folder of the test: their marker files.
  void InstallPacks(std::initializer_list<const char*> packs) {
    const std::filesystem::path folder = dir.Path / "packs" / "Data" / "TPTools";
    std::filesystem::create_directories(folder);
    for (const char* pack : packs) test::WriteBytes(folder / (std::string(pack) + ".cfg"), "[Info]\n");
    SetTexturePackFolder(dir.Path / "packs");
  }
  TStageHost effectHost;
};

std::string BrushCall(const char* code, const char* scale) {
  return std::string("BrushStrokeTextureFilter(Result, ") + scale + ", \"Frame2.cvx\", \"" +
         BrushFileList(code, 16) + "\")";
}

struct TRecordedCase {
  const char* Label;
  const char* Effect;
  std::vector<std::pair<std::string, int>> Values;
  std::vector<std::string> Calls;
  std::function<void(TGalleryRunState&)> Setup = nullptr;
};

// Each wrapper's routines with their arguments, in order, for the page's
// defaults and the edge cases of its values.
TEST_F(CompositeWrappers, CallTheirRoutinesWithTheMappedValues) {
  const std::string wpNoise =
      "PerlinNoiseFilter(bitmap 40x30, 204, 0, false, false)|GaussianBlur(1)|"
      "PerlinNoiseFilter(bmap, 128, 0, false, false)|WatercolorCombine(Result, bitmap 40x30, 0.7, ";
  const std::string wpTail = "MarbleFilter(Result, Result, 2, 0.55, 0.55, 0, 4)|" + wpNoise + "0.65)";
  auto split = [](const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find('|', from)) != std::string::npos; from = at + 1) out.push_back(text.substr(from, at - from));
    out.push_back(text.substr(from));
    return out;
  };
  auto join = [&](std::initializer_list<std::string> parts) {
    std::vector<std::string> out;
    for (const std::string& p : parts)
      for (std::string& s : split(p)) out.push_back(std::move(s));
    return out;
  };
  const std::string wpHead =
      "ThresholdFilter(Result, 255, 0, $FF000000, $FFFFFFFF)|ThresholdFilter(bitmap 40x30, 0, 0, $FF000000, $FFFFFFFF)|"
      "Negative()";
  const std::string painterly = "PainterlyFilter(Source, Result, {";
  const std::string paintTail = " false 100 $FFFFFFFF false})";
  const std::string chroma = "ResizeLayerLanczos(bmap, 1, 1)|EdgeEmbossLess2(200, 135)|";
  auto buffer = [](int n, int w, int h) {
    return [=](TGalleryRunState& r) { r.BufferBitmap(n) = test::NoiseBitmap(w, h, 9); };
  };

  const TRecordedCase cases[] = {
      // Watercolor Painting: thresholds and grain rounded halves to even, the
      // distortion held to 0.05 .. 0.99, edge mode 1 with "Clamp".
      {"watercolour defaults", "Watercolor Painting", {}, join({wpHead, wpTail})},
      {"watercolour rounding", "Watercolor Painting", {{"Slider128", 30}, {"Slider129", 10}, {"Slider130", 50}},
       join({"ThresholdFilter(Result, 26, 0, $FF000000, $FFFFFFFF)|"
             "ThresholdFilter(bitmap 40x30, 76, 0, $FF000000, $FFFFFFFF)|Negative()",
             "MarbleFilter(Result, Result, 2, 0.55, 0.55, 0, 4)|PerlinNoiseFilter(bitmap 40x30, 128, 0, false, false)|"
             "GaussianBlur(1)|PerlinNoiseFilter(bmap, 128, 0, false, false)|"
             "WatercolorCombine(Result, bitmap 40x30, 0.7, 0.65)"})},
      {"watercolour distortion high, clamp", "Watercolor Painting", {{"Slider134", 100}, {"CheckBox26", 1}},
       join({wpHead, "MarbleFilter(Result, Result, 1, 0.99, 0.99, 0, 4)", wpNoise + "0.65)"})},
      {"watercolour distortion low, opacity", "Watercolor Painting", {{"Slider134", 0}, {"Slider136", 100}},
       join({wpHead, "MarbleFilter(Result, Result, 2, 0.05, 0.05, 0, 4)", wpNoise + "0)"})},
      {"watercolour alteration 1", "Watercolor Painting", {{"RadioButton1", 0}, {"RadioButton2", 1}},
       join({wpHead, "PosterizeFilter(Result, 7)", wpTail})},
      {"watercolour alteration 2", "Watercolor Painting", {{"RadioButton1", 0}, {"RadioButton3", 1}},
       join({wpHead, "ToneFilter(Result, 7)", wpTail})},
      {"watercolour stopped", "Watercolor Painting", {},
       {"ThresholdFilter(Result, 255, 0, $FF000000, $FFFFFFFF)"}, [](TGalleryRunState& r) { r.FilterAbort = true; }},
      // Draw Edges: the level over 100, at least 0.02, times 10.
      {"edges default", "Draw Edges", {}, {"GaussianBlur(1.5)", "Negative()"}},
      {"edges at 2", "Draw Edges", {{"Slider135", 2}}, {"GaussianBlur(0.2)", "Negative()"}},
      {"edges at 0", "Draw Edges", {{"Slider135", 0}}, {"GaussianBlur(0.2)", "Negative()"}},
      {"edges at 3", "Draw Edges", {{"Slider135", 3}}, {"GaussianBlur(0.3)", "Negative()"}},
      // Art Fragmentation: the four gammas, the border blur (none at 0) of the
      // chosen picture, a buffer that is empty falling back to the result.
      {"fragments default", "Art Fragmentation", {},
       {"ApplyChannelGammas(Result, -30, 10, -10, 10)", "TgmGaussianFilter(80, Result, bitmap 0x0)"}},
      {"fragments no blur", "Art Fragmentation", {{"Slider162", 0}, {"Slider156", 0}, {"Slider159", -100}},
       {"ApplyChannelGammas(Result, 0, 10, -10, -100)"}},
      {"fragments buffer", "Art Fragmentation", {{"cbaf", 2}},
       {"ApplyChannelGammas(Result, -30, 10, -10, 10)", "TgmGaussianFilter(80, Buffer2, bitmap 0x0)"},
       buffer(2, 20, 10)},
      {"fragments empty buffer", "Art Fragmentation", {{"cbaf", 3}, {"Slider162", 150}},
       {"ApplyChannelGammas(Result, -30, 10, -10, 10)", "TgmGaussianFilter(150, Result, bitmap 0x0)"}},
      // Painterly: blur at least 0.01, the percentages scaled, opacity and
      // the RGB jitters rounded halves to even.
      {"painterly defaults", "Painterly", {}, {painterly + "0.5 1 1 100 16 4 5 255 0 0 0 0 0 0" + paintTail}},
      {"painterly values", "Painterly",
       {{"Slider166", 0}, {"Slider167", 25}, {"Slider168", 3}, {"Slider169", 250}, {"Slider170", 26},
        {"Slider171", 0}, {"Slider172", 7}, {"Slider173", 50}, {"Slider174", 10}, {"Slider175", 30},
        {"Slider176", 20}, {"Slider177", 10}, {"Slider178", 40}, {"Slider179", 100}, {"CheckBox33", 1},
        {"Slider180", 35}, {"cb60", 0x0000FF}, {"CheckBox36", 1}},
       {painterly + "0.01 2.5 0.3 250 26 0 7 128 0.1 0.2 0.4 76 26 255 true 35 $FFFF0000 true})"}},
      // Watercolor Frame: the seamless texture from the source or a buffer,
      // then per layer a random roll and a refraction by k.
      {"frame defaults", "Watercolor Frame", {{"Slider189", 1}},
       {"MakeSeamlessInto(bmap, bitmap 40x30, 20, 20)", "ROLL 40x30", "RefractionFilter(bmap, bmap, bitmap 40x30, 2, 0.02)"}},
      {"frame smooth", "Watercolor Frame", {{"Slider189", 2}, {"Slider191", 0}},
       {"MakeSeamlessInto(bmap, bitmap 40x30, 20, 20)", "ROLL 40x30", "RefractionFilter(bmap, bmap, bitmap 40x30, 2, 0)",
        "ROLL 40x30", "RefractionFilter(bmap, bmap, bitmap 40x30, 2, 0)"}},
      {"frame buffer", "Watercolor Frame", {{"Slider189", 1}, {"cbwf", 1}},
       {"MakeSeamlessInto(bmap, bitmap 16x12, 20, 20)", "ROLL 16x12", "RefractionFilter(bmap, bmap, bitmap 16x12, 2, 0.02)"},
       buffer(1, 16, 12)},
      {"frame empty buffer", "Watercolor Frame", {{"Slider189", 1}, {"cbwf", 3}},
       {"MakeSeamlessInto(bmap, bitmap 40x30, 20, 20)", "ROLL 40x30", "RefractionFilter(bmap, bmap, bitmap 40x30, 2, 0.02)"}},
      // Chroma From Texture: the texture scaled to the source, embossed by the
      // relief (skipped at 0, which then counts as 100), the coefficient from
      // the light tempered by a relief of at least 25.
      {"chroma defaults", "Chroma From Texture", {}, split(chroma + "MapChromaTexture(39, 0, 0, 0, 0, 0, 0, 1, false)")},
      {"chroma relief 0", "Chroma From Texture", {{"Slider193", 0}},
       {"ResizeLayerLanczos(bmap, 1, 1)", "MapChromaTexture(39, 0, 0, 0, 0, 0, 0, 1, false)"}},
      {"chroma relief 10 inverted", "Chroma From Texture", {{"Slider193", 10}, {"Slider194", 45}, {"CheckBox37", 1}},
       {"ResizeLayerLanczos(bmap, 1, 1)", "EdgeEmbossLess2(20, 45)", "Negative()",
        "MapChromaTexture(6, 0, 0, 0, 0, 0, 0, 1, false)"}},
      {"chroma colours", "Chroma From Texture",
       {{"Slider195", 50}, {"Slider196", 10}, {"Slider197", 20}, {"Slider198", 30}, {"Slider199", 30},
        {"Slider200", 50}, {"Slider201", 100}, {"Slider202", 150}, {"CheckBox38", 1}},
       split(chroma + "MapChromaTexture(22, 0.1, 0.2, 0.3, 76, 128, 255, 1.5, true)")},
      {"chroma buffer", "Chroma From Texture", {{"cbct", 1}},
       split("ResizeLayerLanczos(bmap, 2, 3)|EdgeEmbossLess2(200, 135)|MapChromaTexture(39, 0, 0, 0, 0, 0, 0, 1, false)"),
       buffer(1, 20, 10)},
      {"chroma empty buffer", "Chroma From Texture", {{"cbct", 2}},
       split(chroma + "MapChromaTexture(39, 0, 0, 0, 0, 0, 0, 1, false)")},
      // Brush Stroke Texture: the style's brush set from its item, the scale.
      {"brushes item 0", "Brush Stroke Texture", {}, {BrushCall("Postimp01", "1")}},
      {"brushes item 11", "Brush Stroke Texture", {{"cbbs", 11}, {"Slider192", 25}}, {BrushCall("Pastel01", "0.25")}},
      {"brushes item 12", "Brush Stroke Texture", {{"cbbs", 12}, {"Slider192", 200}}, {BrushCall("Postimp07", "2")}},
      {"brushes item 23", "Brush Stroke Texture", {{"cbbs", 23}}, {BrushCall("Tempera01", "1")}},
      {"brushes item 24", "Brush Stroke Texture", {{"cbbs", 24}}, {BrushCall("Postimp12", "1")}},
      {"brushes no selection", "Brush Stroke Texture", {{"cbbs", -1}}, {BrushCall("Postimp01", "1")}},
      {"brushes stopped", "Brush Stroke Texture", {}, {}, [](TGalleryRunState& r) { r.FilterAbort = true; }},
  };
  InstallPacks({"TP22", "TP23", "TP24"});
  const TBitmap32 source = run.SourceBitmap;
  for (const TRecordedCase& c : cases) {
    SCOPED_TRACE(c.Label);
    model.Values.ResetToDesign();
    for (const auto& [name, value] : c.Values) model.Values.SetValue(name, value);
    run.FilterAbort = false;
    for (TBitmap32& b : run.BufferBitmaps) b.Delete();
    run.SourceBitmap = source;
    if (c.Setup) c.Setup(run);
    FilterSeed() = 7;
    TRandomLcg rolls{7};
    test::TRecordingCalls rec(run);
    Run(c.Effect);
    // A roll's shift is Round(side / r) of the next two numbers of the
    // filters' generator, x first.
    std::vector<std::string> expected;
    for (const std::string& call : c.Calls) {
      if (call.rfind("ROLL ", 0) != 0) {
        expected.push_back(call);
        continue;
      }
      const int w = std::stoi(call.substr(5)), h = std::stoi(call.substr(call.find('x') + 1));
      const double r1 = rolls.NextFloat(), r2 = rolls.NextFloat();
      expected.push_back("RollEx(bitmap " + call.substr(5) + ", nil, " + std::to_string(Round(w / r1)) + ", " +
                         std::to_string(Round(h / r2)) + ")");
    }
    EXPECT_EQ(rec.Calls, expected);
  }
}

TEST_F(CompositeWrappers, WatercolourWarpsTheWholeImage) {
  test::TRecordingCalls rec(run);
  Run("Watercolor Painting");
  EXPECT_TRUE(effectHost.StageState().TransformWholeImage);
}

TEST_F(CompositeWrappers, ChromaLeavesTheEngineInBatchModeWithTheTextureAsItsMap) {
  test::TRecordingCalls rec(run);
  Run("Chroma From Texture");
  EXPECT_TRUE(cal.FastMode());
  EXPECT_TRUE(test::SamePixels(cal.tBufr, run.SourceBitmap));  // the recorder ran no routine
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
}

// The pack of the chosen style is what tools saved now need; a pack that is
// not installed shows its window and stops the run as the stop key does.
TEST_F(CompositeWrappers, BrushStrokesNeedTheStylesTexturePack) {
  struct TCase {
    int item;
    const char* pack;
    bool installed;
  } cases[] = {{11, "TP22", false}, {12, "TP23", true}, {23, "TP23", true}, {24, "TP24", false}, {-1, "TP22", false}};
  InstallPacks({"TP23"});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.item);
    model.Values.SetValue("cbbs", c.item);
    run.FilterAbort = run.StopRequested = false;
    host.Errors.clear();
    host.PackWindows.clear();
    TextureState().RequiredTexturePack.clear();
    CurrentTexturePack().clear();
    test::TRecordingCalls rec(run);
    Run("Brush Stroke Texture");
    EXPECT_EQ(TextureState().RequiredTexturePack, c.pack);
    EXPECT_EQ(CurrentTexturePack(), c.pack);
    EXPECT_EQ(rec.Of("BrushStrokeTextureFilter").size(), c.installed ? 1u : 0u);
    EXPECT_EQ(run.FilterAbort, !c.installed);
    EXPECT_EQ(run.StopRequested, !c.installed);
    // A missing pack shows its download page, no error box.
    EXPECT_TRUE(host.Errors.empty());
    EXPECT_EQ(host.PackWindows, c.installed ? std::vector<std::string>{} : std::vector<std::string>{c.pack});
    // Nothing was drawn: the result is the copy of the source.
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
  }
}

TEST_F(CompositeWrappers, TheMarkerFileLiesInTheTexturePackFolder) {
  SetTexturePackFolder(dir.Path / "packs");
  const std::filesystem::path marker = TexturePackMarkerFile("TP24");
  EXPECT_EQ(marker.filename(), "TP24.cfg");
  EXPECT_EQ(marker.parent_path().filename(), "TPTools");
  EXPECT_EQ(marker.parent_path().parent_path(), dir.Path / "packs" / "Data");
}

// ---------------------------------------------------------------- real pixels

// Art Fragmentation's frame on a flat picture without blur or gammas: the
// band between the border and the opposite border is clear inside and stroked
// at its inner edge; outside the band the (unblurred) picture stays.
TEST_F(CompositeWrappers, ArtFragmentationFramesTheBand) {
  constexpr TColor32 kFill = 0xFF336699, kStroke = 0xFF00FF00, kInverted = 0xFFCC9966;
  struct TCase {
    const char* label;
    int border, stroke;
    bool autoStroke;
    std::function<bool(int x, int y)> stroked;  // which pixels take the stroke
  } cases[] = {
      {"border 0, stroke 0: no stroke", 0, 0, false, [](int, int) { return false; }},
      {"border 0, stroke 1: row and column 0", 0, 1, false, [](int x, int y) { return x == 0 || y == 0; }},
      {"border 20%, stroke 1: a one-pixel ring", 20, 1, false,
       [](int x, int y) {
         return x >= 2 && x <= 8 && y >= 2 && y <= 6 && (x == 2 || x == 8 || y == 2 || y == 6);
       }},
      {"border 20%, stroke 2: a two-pixel ring", 20, 2, true,
       [](int x, int y) {
         return x >= 2 && x <= 8 && y >= 2 && y <= 6 && (x <= 3 || x >= 7 || y <= 3 || y >= 5);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    model.Values.ResetToDesign();
    for (const char* gamma : {"Slider156", "Slider157", "Slider158", "Slider159"}) model.Values.SetValue(gamma, 0);
    model.Values.SetValue("Slider162", 0);
    model.Values.SetValue("Slider160", c.border);
    model.Values.SetValue("Slider161", c.stroke);
    model.Values.SetValue("CheckBox30", c.autoStroke);
    model.Values.SetValue("cb57", 0x00FF00);
    run.SourceBitmap = Flat(10, 8, kFill);
    Run("Art Fragmentation");
    ASSERT_EQ(run.ResultBitmap.Width(), 10);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(test::Hex(run.ResultBitmap.Pixel(x, y)),
                  test::Hex(c.stroked(x, y) ? (c.autoStroke ? kInverted : kStroke) : kFill))
            << x << "," << y;
  }
}

// With no roughness the frame's rectangle is neither displaced nor ragged:
// white inside (X1, Y1)-(X2, Y2), black around it.
TEST_F(CompositeWrappers, WatercolorFrameWithoutRoughnessIsARectangle) {
  model.Values.SetValue("Slider191", 0);
  model.Values.SetValue("Slider189", 3);
  Run("Watercolor Frame");
  // W = 40, H = 30, width 4%: X1 = Round(1.6) = 2, Y1 = Round(1.2) = 1, X2 = 38, Y2 = 29.
  const TBitmap32& r = run.ResultBitmap;
  ASSERT_EQ(r.Width(), 40);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 2 && x < 38 && y >= 1 && y < 29;
      ASSERT_EQ(test::Hex(r.Pixel(x, y)), test::Hex(inside ? 0xFFFFFFFF : 0xFF000000)) << x << "," << y;
    }
}

// Drawn into the alpha channel, the frame becomes the picture's alpha and the
// stage canvas takes the paper colour.
TEST_F(CompositeWrappers, WatercolorFrameIntoTheAlphaChannel) {
  model.Values.SetValue("CheckBox34", 1);
  model.Values.SetValue("cb65", 0x0080FF);
  run.StageCanvas.Bitmap = Flat(40, 30, 0);
  Run("Watercolor Frame");
  const TBitmap32& r = run.ResultBitmap;
  ASSERT_EQ(r.Width(), 40);
  EXPECT_EQ(r.DrawMode, dmBlend);
  EXPECT_EQ(AlphaComponent(r.Pixel(0, 0)), 0);
  EXPECT_GT(AlphaComponent(r.Pixel(20, 15)), 128);
  int clear = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(r.Pixel(x, y) & 0xFFFFFF, run.SourceBitmap.Pixel(x, y) & 0xFFFFFF);
      clear += AlphaComponent(r.Pixel(x, y)) < 128;
    }
  EXPECT_GT(clear, 40 * 30 / 10);  // a frame, neither a hairline nor all of it
  EXPECT_LT(clear, 40 * 30 * 3 / 4);
  EXPECT_TRUE(test::SamePixels(run.StageCanvas.Bitmap, Flat(40, 30, 0xFFFF8000)));
}

// "Draw Edges" burns flat areas out to white and leaves the edges dark; the
// source's alpha stays.
TEST_F(CompositeWrappers, DrawEdgesDarkensOnlyTheEdges) {
  TBitmap32 source(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) source.SetPixel(x, y, (y == 0 ? 0x80000000 : 0xFF000000) | (x < 20 ? 0x646464 : 0xB4B4B4));
  run.SourceBitmap = source;
  model.Values.SetValue("Slider135", 30);
  Run("Draw Edges");
  const TBitmap32& r = run.ResultBitmap;
  ASSERT_EQ(r.Width(), 40);
  EXPECT_GT(Intensity(r.Pixel(3, 10)), 240);
  EXPECT_GT(Intensity(r.Pixel(36, 10)), 240);
  int darkest = 255;
  for (int x = 14; x < 26; ++x) darkest = std::min(darkest, int(Intensity(r.Pixel(x, 10))));
  EXPECT_LT(darkest, 220);  // along the edge
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(AlphaComponent(r.Pixel(x, y)), AlphaComponent(source.Pixel(x, y)));
}

// The painting keeps the picture's transparency and lays a white paper
// with the picture's alpha under it on the stage canvas.
TEST_F(CompositeWrappers, WatercolorPaintingPaintsWithinTheSourcesAlpha) {
  TBitmap32 source = test::NoiseBitmap(48, 40, 3);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 12; ++x) source.SetPixel(x, y, source.Pixel(x, y) & 0x00FFFFFF);
  run.SourceBitmap = source;
  run.StageCanvas.Bitmap = Flat(48, 40, 0xFF000000);
  Run("Watercolor Painting");
  const TBitmap32& r = run.ResultBitmap;
  ASSERT_EQ(r.Width(), 48);
  ASSERT_EQ(r.Height(), 40);
  EXPECT_FALSE(test::SamePixels(r, source));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) {
      const TColor32 base = run.StageCanvas.Bitmap.Pixel(x, y);
      ASSERT_EQ(base & 0xFFFFFF, 0xFFFFFFu);
      ASSERT_EQ(AlphaComponent(base), AlphaComponent(source.Pixel(x, y)));
    }
}

TEST_F(CompositeWrappers, PainterlyKeepsTheSourcesTransparency) {
  TBitmap32 source = test::NoiseBitmap(32, 24, 4);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 8; ++x) source.SetPixel(x, y, source.Pixel(x, y) & 0x00FFFFFF);
  run.SourceBitmap = source;
  Run("Painterly");
  const TBitmap32& r = run.ResultBitmap;
  ASSERT_EQ(r.Width(), 32);
  EXPECT_FALSE(test::SamePixels(r, source));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_LE(AlphaComponent(r.Pixel(x, y)), AlphaComponent(source.Pixel(x, y))) << x << "," << y;
}

TEST_F(CompositeWrappers, ChromaFromTextureColoursThePicture) {
  model.Values.SetValue("Slider196", 50);
  model.Values.SetValue("Slider199", 60);
  model.Values.SetValue("CheckBox38", 1);
  Run("Chroma From Texture");
  ASSERT_EQ(run.ResultBitmap.Width(), 40);
  EXPECT_FALSE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
}

// The packs are shipped with the program: a fresh build paints brush strokes.
TEST_F(CompositeWrappers, BrushStrokesPaintFromTheShippedPacks) {
  run.SourceBitmap = Flat(64, 48, 0xFF808080);
  for (int item : {0, 12, 37}) {
    SCOPED_TRACE(item);
    model.Values.SetValue("cbbs", item);
    model.Values.SetValue("Slider192", 30);
    Run("Brush Stroke Texture");
    EXPECT_FALSE(run.FilterAbort);
    EXPECT_TRUE(host.Errors.empty());
    EXPECT_TRUE(effectHost.Errors.empty());
    EXPECT_GT(test::IntensitySpread(run.ResultBitmap), 8.0);
  }
}

}  // namespace
}  // namespace qtx
