// The texture overlays: the texture picture each named effect reads, the
// emboss, tiling and lighting calls for the page's values, the buffer mixes,
// and real runs on the shipped pictures.
#include "gallery/texture_overlay_wrappers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "codecs/png_codec.h"
#include "gallery/effect_wrappers.h"
#include "gallery_fakes.h"
#include "os/folders.h"
#include "recording_calls.h"
#include "textures/texture_driver.h"

namespace qtx {
namespace {

using test::Flat;
using test::TRecordingCalls;

using TNamedValues = std::vector<std::pair<std::string, int>>;
using TCalls = std::vector<std::string>;

std::string TextureFolder() { return (GetExeFolder() / "Data" / "Textures").string(); }

// The load line of a picture of the texture folder.
std::string Load(const std::string& file) {
  return "LoadImageByExtension(\"" + TextureFolder() + "/" + file + "\", bmap)";
}

TEST(TextureOverlayHelpers, TextureFileNameIsThePictureOfTheTextureFolder) {
  const std::string folder = TextureFolder();
  EXPECT_EQ(TextureFileName("Halftone7"), folder + "/Halftone7.jpg");
  EXPECT_EQ(TextureFileName("Glass002.png"), folder + "/Glass002.jpg");
  EXPECT_EQ(TextureFileName("Frosted Glass.jpg"), folder + "/Frosted Glass.jpg");
  // A dot in a folder's name is no extension.
  EXPECT_EQ(TextureFileName("/tmp/my.folder/Bark"), "/tmp/my.folder/Bark.jpg");
}

TEST(TextureOverlayHelpers, FineGrainedIsASubstringTestOfTheFileName) {
  for (const char* name : {"emboss0002.jpg", "emboss006.jpg", "Glass007.jpg", "emboss012.jpg", "0002.jpg"})
    EXPECT_TRUE(IsFineGrainedTexture(name)) << name;
  for (const char* name : {"Lines.jpg", "Feathers.jpg", "Glass002.jpg", "emboss0002.png"})
    EXPECT_FALSE(IsFineGrainedTexture(name)) << name;
}

TEST(TextureOverlayHelpers, TheLightCoefficientFollowsIntensityAndRelief) {
  struct TCase {
    int intensity, relief, coeff;
  };
  for (const TCase& c : {TCase{50, 100, 22},  // 50 - 2500 / 450 = 44.4, / 2 = 22.2
                         TCase{50, 10, 14},   // the divisor takes 25: 27.7 / 2
                         TCase{50, 0, 14},
                         TCase{15, 10, 6},    // 13 / 2 = 6.5: halves to even
                         TCase{45, 25, 14},   // 27 / 2 = 13.5
                         TCase{75, 0, 12},    // 25 / 2 = 12.5
                         TCase{1, 100, 0},  TCase{100, 100, 39}, TCase{100, 25, 6}}) {
    EXPECT_EQ(TextureLightCoeff(c.intensity, c.relief), c.coeff) << c.intensity << " / " << c.relief;
  }
}

class TextureOverlays : public test::GalleryCoreTest {
 protected:
  TextureOverlays() {
    run.SourceBitmap = test::NoiseBitmap(128, 64, 5);
    // What the engine held before: a picture a missing texture leaves there.
    cal.bmap = Flat(64, 32, 0xFF808080);
  }
  void Run(const std::string& effect) {
    const TEffectWrapper wrapper = EffectWrapperFor(effect);
    ASSERT_TRUE(wrapper) << effect;
    wrapper(g());
  }
};

TEST_F(TextureOverlays, EachEffectEmbossesTilesAndLightsWithItsPageValues) {
  struct TCase {
    std::string effect;
    TNamedValues values;
    TCalls calls;
  };
  const std::string shrink = "ResizeLayerLanczos(bmap, 2, 2)";
  const std::vector<TCase> cases = {
      // "Size" 10: fine-grained textures in 4 x 4 copies, the others once.
      {"Brick", {},
       {Load("emboss0002.jpg"), shrink, "EdgeEmbossLess2(200, 135)", "Spread(bitmap 64x32, bmap, 4, 4, 0, 0)",
        "MapTexture2(22)"}},
      {"Feathers", {},
       {Load("Feathers.jpg"), shrink, "EdgeEmbossLess2(200, 135)", "Spread(bitmap 64x32, bmap, 1, 1, 0, 0)",
        "MapTexture2(22)"}},
      {"Brick", {{"Slider76", 1}},
       {Load("emboss0002.jpg"), shrink, "EdgeEmbossLess2(200, 135)", "Spread(bitmap 64x32, bmap, 40, 40, 0, 0)",
        "MapTexture2(22)"}},
      {"Feathers", {{"Slider76", 1}},
       {Load("Feathers.jpg"), shrink, "EdgeEmbossLess2(200, 135)", "Spread(bitmap 64x32, bmap, 10, 10, 0, 0)",
        "MapTexture2(22)"}},
      // "Lines.jpg" is not in the list although "Lines" is a word of other names.
      {"Lines 3", {{"Slider76", 8}},
       {Load("Lines.jpg"), shrink, "EdgeEmbossLess2(200, 135)", "Spread(bitmap 64x32, bmap, 3, 3, 0, 0)",
        "MapTexture2(22)"}},
      {"Grid", {{"Slider76", 8}},
       {Load("Glass007.jpg"), shrink, "EdgeEmbossLess2(200, 135)", "Spread(bitmap 64x32, bmap, 12, 12, 0, 0)",
        "MapTexture2(22)"}},
      // Relief, direction and intensity; Relief 0 passes 0 as the divisor.
      {"Rough 3", {{"Slider77", 10}, {"Slider78", 270}},
       {Load("Stucco 2.jpg"), shrink, "EdgeEmbossLess2(20, 270)", "Spread(bitmap 64x32, bmap, 1, 1, 0, 0)",
        "MapTexture2(14)"}},
      {"Snake Skin", {{"Slider77", 0}, {"Slider79", 75}},
       {Load("Snake Skin.jpg"), shrink, "EdgeEmbossLess2(0, 135)", "Spread(bitmap 64x32, bmap, 1, 1, 0, 0)",
        "MapTexture2(12)"}},
      {"Canvas 4", {{"CheckBox5", 1}, {"Slider79", 15}, {"Slider77", 10}},
       {Load("emboss012.jpg"), shrink, "EdgeEmbossLess2(20, 135)", "Negative()",
        "Spread(bitmap 64x32, bmap, 4, 4, 0, 0)", "MapTexture2(6)"}},
      // The buffer mixes read their own page; an empty buffer gives the source.
      {"Mix From Buffer#1", {},
       {"ResizeLayerLanczos(bmap, 1, 1)", "EdgeEmbossLess2(200, 135)", "Spread(bitmap 128x64, bmap, 1, 1, 0, 0)",
        "MapTexture2(22)"}},
      {"Mix From Buffer#3", {{"Slider140", 1}, {"Slider141", 50}, {"Slider142", 45}, {"Slider143", 100},
                             {"CheckBox27", 1}, {"Slider76", 5}},
       {"ResizeLayerLanczos(bmap, 1, 1)", "EdgeEmbossLess2(100, 45)", "Negative()",
        "Spread(bitmap 128x64, bmap, 10, 10, 0, 0)", "MapTexture2(28)"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.effect + " " + c.calls.back());
    model.Values = TGalleryValues();
    for (const auto& [control, value] : c.values) model.Values.SetValue(control, value);
    cal.bmap = Flat(64, 32, 0xFF808080);
    host.Steps = 0;
    TRecordingCalls rec(run);
    Run(c.effect);
    EXPECT_EQ(rec.Calls, c.calls);
    EXPECT_EQ(host.Steps, 2);
    EXPECT_TRUE(cal.FastMode());
    // The relief went to tBufr; the source lit (nothing ran) is the result.
    EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.SourceBitmap));
  }
}

TEST_F(TextureOverlays, AFullBufferIsStretchedToTheSource) {
  run.BufferBitmap(2) = Flat(32, 16, 0xFF404040);
  TRecordingCalls rec(run);
  Run("Mix From Buffer#2");
  EXPECT_EQ(rec.Of("ResizeLayerLanczos"), TCalls{"ResizeLayerLanczos(bmap, 4, 4)"});
  EXPECT_EQ(rec.Of("Spread"), TCalls{"Spread(bitmap 32x16, bmap, 1, 1, 0, 0)"});
}

TEST_F(TextureOverlays, ALoadedTextureFileServesEveryNamedTexture) {
  run.TextureFile = "/pictures/wood.png";
  for (const auto& [effect, tiles] : {std::pair{"Brick", 4}, std::pair{"Feathers", 1}}) {
    cal.bmap = Flat(64, 32, 0xFF808080);
    TRecordingCalls rec(run);
    Run(effect);
    EXPECT_EQ(rec.Calls.front(), "LoadImageByExtension(\"/pictures/wood.png\", bmap)");
    // The density still follows the effect's own picture.
    const std::string k = std::to_string(tiles);
    EXPECT_EQ(rec.Of("Spread"), TCalls{"Spread(bitmap 64x32, bmap, " + k + ", " + k + ", 0, 0)"});
  }
}

TEST_F(TextureOverlays, InStageEditModeTheTextureIsStretchedToTheWholeImage) {
  model.StageEditMode = true;
  run.OriginalBitmap.SetSize(256, 128);
  TRecordingCalls rec(run);
  Run("Bark");
  EXPECT_EQ(rec.Of("ResizeLayerLanczos"), TCalls{"ResizeLayerLanczos(bmap, 4, 4)"});
  // The buffer mixes always take the source's size.
  TRecordingCalls rec2(run);
  Run("Mix From Buffer#1");
  EXPECT_EQ(rec2.Of("ResizeLayerLanczos"), TCalls{"ResizeLayerLanczos(bmap, 1, 1)"});
}

// ---------------------------------------------------------------- real runs

class TextureOverlayRuns : public TextureOverlays {
 protected:
  // A picture of medium grey with a few shades, big enough for the reliefs.
  TextureOverlayRuns() {
    run.SourceBitmap = Flat(160, 120, 0xFF909090);
    for (int y = 0; y < 120; ++y) run.SourceBitmap.SetPixel(y, y, 0xFF6080A0);
  }
  // The errors the texture loader reports.
  std::vector<std::string> errors;
  void CatchErrors() {
    TTexturePrompts prompts;
    prompts.ShowError = [this](const std::string& text) { errors.push_back(text); };
    SetTexturePrompts(prompts);
  }
  ~TextureOverlayRuns() override { SetTexturePrompts({}); }
};

TEST_F(TextureOverlayRuns, EveryNamedTextureLaysItsReliefOverThePicture) {
  CatchErrors();
  for (const TNamedTexture& t : kNamedTextures) {
    SCOPED_TRACE(std::string(t.Effect));
    Run(std::string(t.Effect));
    ASSERT_EQ(run.ResultBitmap.Width(), 160);
    ASSERT_EQ(run.ResultBitmap.Height(), 120);
    // The flat grey became a relief of lights and shadows.
    EXPECT_GT(test::IntensitySpread(run.ResultBitmap), 3.0);
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TextureOverlayRuns, BrickChangesThePictureByItsReliefAndLight) {
  CatchErrors();
  Run("Brick");
  const TBitmap32 standard = run.ResultBitmap;
  EXPECT_FALSE(test::SamePixels(standard, run.SourceBitmap));
  EXPECT_GT(test::IntensitySpread(standard), 3.0);
  // Each control of the page changes the result.
  for (const auto& [control, value] :
       {std::pair{"Slider76", 5}, std::pair{"Slider77", 20}, std::pair{"Slider78", 315}, std::pair{"Slider79", 90},
        std::pair{"CheckBox5", 1}}) {
    SCOPED_TRACE(control);
    model.Values = TGalleryValues();
    model.Values.SetValue(control, value);
    Run("Brick");
    EXPECT_FALSE(test::SamePixels(run.ResultBitmap, standard));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(TextureOverlayRuns, AnEmptyBufferMixesThePictureWithItself) {
  run.SourceBitmap = test::NoiseBitmap(96, 64, 21);
  Run("Mix From Buffer#1");
  const TBitmap32 fromEmpty = run.ResultBitmap;
  EXPECT_FALSE(test::SamePixels(fromEmpty, run.SourceBitmap));
  run.BufferBitmap(1) = run.SourceBitmap;
  Run("Mix From Buffer#1");
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, fromEmpty));
}

TEST_F(TextureOverlayRuns, AMissingOrDamagedTextureIsReportedAndTheRunGoesOn) {
  CatchErrors();
  const std::string damaged = (dir / "damaged.jpg").string();
  test::WriteBytes(damaged, "\xFF\xD8\xFF\xE0 not a picture");
  for (const std::string& file : {(dir / "missing.jpg").string(), damaged}) {
    SCOPED_TRACE(file);
    errors.clear();
    host.Errors.clear();
    run.TextureFile = file;
    cal.bmap = Flat(64, 32, 0xFF808080);
    Run("Feathers");
    // A missing file is reported by the loader, a damaged one by the gallery.
    ASSERT_EQ(errors.size() + host.Errors.size(), 1u);
    // The engine's flat picture was the relief: the light is even.
    ASSERT_EQ(run.ResultBitmap.Width(), 160);
    EXPECT_EQ(run.ResultBitmap.Pixel(5, 50), run.ResultBitmap.Pixel(90, 20));
  }
}

TEST_F(TextureOverlayRuns, AStagePreviewCutsTheReliefToThePreviewPart) {
  // A texture file of the test: vertical stripes 8 pixels wide.
  TBitmap32 stripes(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) stripes.SetPixel(x, y, (x / 8) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  const std::string file = (dir / "stripes.png").string();
  SaveBitmap32ToPng(file, stripes);
  run.TextureFile = file;
  // An image of 600 x 400 whose preview shows its 150 x 100 top-left part.
  EnterStageMode({}, Flat(600, 400, 0xFF909090));
  run.PreviewSize = 300;
  run.PreviewRect = MakeRect(0, 0, 150, 100);
  run.PreviewWidth = 150;
  run.PreviewHeight = 100;
  run.PreviewCropped = true;
  run.SourceBitmap = Flat(150, 100, 0xFF909090);
  Run("Feathers");
  EXPECT_EQ(cal.tBufr.Width(), 150);
  EXPECT_EQ(cal.tBufr.Height(), 100);
  EXPECT_EQ(run.ResultBitmap.Width(), 150);
  // A Generate run keeps the relief of the whole image.
  run.GenerateRun = true;
  run.SourceBitmap = Flat(600, 400, 0xFF909090);
  Run("Feathers");
  EXPECT_EQ(cal.tBufr.Width(), 600);
  EXPECT_EQ(run.ResultBitmap.Width(), 600);
}

}  // namespace
}  // namespace qtx
