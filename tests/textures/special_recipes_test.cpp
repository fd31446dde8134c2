#include "textures/special_recipes.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "numerics/number_text.h"
#include "document/blend_modes.h"
#include "document/document.h"
#include "document/layers.h"
#include "engine/scrambled_picture.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "test_support.h"
#include "textures/preset_store.h"
#include "textures/shipped_pictures.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "engine/gradient_map.h"

namespace qtx {
namespace {

using test::SamePixels;
using test::TTempDir;

constexpr const char* kFire = "$FF000000$FF7A0A00$FFE23C00$FFFFB000$FFFFF7C0,$0000$09C4$1388$1D4C$2710";

bool IsFlat(const TBitmap32& b) {
  const size_t n = size_t(b.Width()) * b.Height();
  return std::all_of(b.Bits(), b.Bits() + n, [&](TColor32 c) { return c == b.Bits()[0]; });
}

int BlendIndexOf(const char* name) { return ViewBlendIndexByName(name); }

int CountAlpha(const TBitmap32& b, auto pred) {
  const size_t n = size_t(b.Width()) * b.Height();
  return static_cast<int>(std::count_if(b.Bits(), b.Bits() + n, [&](TColor32 c) { return pred(AlphaComponent(c)); }));
}

// The main generator after `steps` draws from `seed`.
uint32_t SeedAfter(uint32_t seed, int steps) {
  TRandomLcg g{seed};
  for (int i = 0; i < steps; ++i) g.Step();
  return g.Seed;
}

// A document window as the recipes see it; it also answers the colour map.
class TTestHost : public test::TTestTextureAndColorFormHost {
 public:
  TDocument* ActiveDocument() override { return Doc; }
  bool ToolDialogActive() override { return DialogOpen; }
  TCal* Engine() override { return &Cal(); }
  bool RenderToDocument() const override { return TextureState().GenerateIntoDocument; }
  bool SourceFromDocument() const override { return TextureState().GenerateIntoLayer; }

  TDocument* Doc = nullptr;
  bool DialogOpen = false;
};

class SpecialRecipes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureState();
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    SetParametersForm(&parameters);
    SetColorForm(&colorForm);
    parameters.GradientPresetList.Lines = {"G0=$FF000000$FFFFFFFF,$0000$2710", std::string("Fire=") + kFire};
    SetTextureGenerationHost(&host);
    colorForm.SetHost(&host);
    TTexturePrompts prompts;
    prompts.ShowError = [this](const std::string& t) { shown.push_back(t); };
    SetTexturePrompts(prompts);
    SetTexturePackFolder(dir.Path);
    TextureState().GroupText = "000";
    Size(48, 48);
    MainSeed() = 20240613;
  }
  void TearDown() override {
    SetTexturePackFolder({});
    SetTexturePrompts({});
    colorForm.SetHost(nullptr);
    SetTextureGenerationHost(nullptr);
    SetColorForm(nullptr);
    SetParametersForm(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    ClearBlendLayers();
    ResetTextureState();
  }

  // The texture size and the engine's result of a preview.
  void Size(int w, int h) {
    TextureState().TextureWidth = w;
    TextureState().TextureHeight = h;
    cal.Prima.SetSize(w, h);
  }
  // The store holds exactly these sections.
  void Presets(const std::string& text) {
    WriteFileAtomic(dir / "presets.cfg", "[Default]\nP1=0\n\n" + text);
    store.SetStore(dir / "presets.cfg", {});
  }
  // A document of w x h filled with `fill`, active in the host.
  TDocument& Document(int w, int h, TColor32 fill) {
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background.SetSize(w, h);
    doc->Background.Clear(fill);
    host.Doc = doc.get();
    return *doc;
  }
  // A picture file made by the test; returns its full path.
  std::string Picture(const std::string& name, const TBitmap32& picture) {
    const auto file = dir / name;
    std::filesystem::create_directories(file.parent_path());
    if (file.extension() == ".cvx")
      WriteFileAtomic(file, ScrambleCvx(EncodePng(picture)));
    else
      SaveBitmap32ToPng(file, picture);
    return file.string();
  }
  std::string Solid(const std::string& name, int w, int h, TColor32 c) {
    TBitmap32 b(w, h);
    b.Clear(c);
    return Picture(name, b);
  }
  // Runs a recipe from a fixed seed; returns the engine's result.
  TBitmap32 Run(const TTextureRecipe& recipe, const std::string& preset, uint32_t seed = 77) {
    MainSeed() = seed;
    recipe(preset);
    EXPECT_FALSE(cal.FastMode());
    EXPECT_EQ(BlendLayerCount(), 0);
    return cal.Prima;
  }

  TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  TParametersFormState parameters;
  TColorFormState colorForm;
  TTestHost host;
  std::unique_ptr<TDocument> doc;
  std::vector<std::string> shown;
};


// ---------------------------------------------------------------- jitter and registration

TEST(JitterValue, OneDrawInTheRangeAroundItsValue) {
  const struct {
    double x, lowest, highest;
  } cases[] = {{0.16, 0.185, 0.34}, {0.65, 0.15, 0.795}, {2.3, 1.8, 4.095}, {0, 0.5, 0.5}};
  for (const auto& c : cases) {
    MainSeed() = 1;
    JitterValue(c.x);
    EXPECT_EQ(MainSeed(), SeedAfter(1, 1)) << c.x;  // exactly one draw
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 20000; ++i) {
      const double v = JitterValue(c.x);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_NEAR(lo, c.lowest, 1e-12) << c.x;
    EXPECT_NEAR(hi, c.highest, 1e-12) << c.x;
  }
}

TEST(SpecialTextureCodes, EveryCodeHasItsRecipe) {
  RegisterSpecialTextureRecipes();
  for (int code : {400, 500, 550, 600, 700, 710, 800, 801, 810, 820, 821, 994, 995, 996, 997, 998, 999})
    EXPECT_TRUE(TextureRecipeFor(code)) << code;
  for (int code : {401, 802, 993}) EXPECT_FALSE(TextureRecipeFor(code)) << code;
}

// ---------------------------------------------------------------- drawn codes

const char* const kDrawnPresets =
    "[5]\nP1=0.1\nP2=3\nP3=2\nP4=3\nMap=Fire\nR1=0\n\n"
    "[6]\nP1=0.1\nP2=3\nP3=2\nP4=3\nMap=Fire\nR1=60\nR2=20\nR3=135\n\n"
    "[7]\nP1=0\nP2=0\nP3=1\nMap=Fire\nR1=0\n\n"
    "[8]\nP1=0.2\nP2=4\nP3=3\nP4=2\nCl1=255\nCl2=65280\nCl3=16711680\nCl4=65535\nR1=0\n\n"
    "[501]\nP1=0.05\nP2=2\nP3=1\nMap=G0\nR1=0\n\n";

TTextureRecipe Recipe(int code) {
  RegisterSpecialTextureRecipes();
  return TextureRecipeFor(code);
}

TEST_F(SpecialRecipes, DrawnCodesFillTheTextureAndRepeatFromAKeptSeed) {
  // Textures of these codes are square (the warps turn the picture).
  Presets(kDrawnPresets);
  Size(40, 40);
  const struct {
    int code;
    const char* preset;
    bool random;
  } cases[] = {{400, "5", true},  {400, "8", true},  {500, "5", true},  {500, "6", true},   {550, "5", false},
               {600, "6", true},  {700, "5", true},  {700, "6", true},  {710, "5", true},   {800, "5", true},
               {801, "6", true},  {810, "5", true},  {820, "5", true},  {821, "6", true},   {997, "6", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " preset " << c.preset);
    const TBitmap32 first = Run(Recipe(c.code), c.preset, 5);
    EXPECT_EQ(first.Width(), 40);
    EXPECT_EQ(first.Height(), 40);
    EXPECT_FALSE(IsFlat(first));
    EXPECT_EQ(CountAlpha(first, [](int a) { return a == 255; }), 40 * 40);
    EXPECT_TRUE(SamePixels(first, Run(Recipe(c.code), c.preset, 5)));
    if (c.random) {
      EXPECT_FALSE(SamePixels(first, Run(Recipe(c.code), c.preset, 6)));
    }
  }
}

TEST_F(SpecialRecipes, Code600IsCode500) {
  Presets(kDrawnPresets);
  for (const char* preset : {"5", "6", "7"}) EXPECT_TRUE(SamePixels(Run(TextureRecipe500, preset), Run(TextureRecipe600, preset)));
}

TEST_F(SpecialRecipes, TheWarpsDrawSixJittersAndNoMoreEvenWithoutPeaks) {
  // P1 = 0: no peaks and no height, yet the two warp pairs still draw their
  // three jitters each (P2 = 0 draws no marble).
  Presets(kDrawnPresets);
  const TBitmap32 b = Run(TextureRecipe500, "7", 99);
  EXPECT_EQ(MainSeed(), SeedAfter(99, 6));
  EXPECT_FALSE(IsFlat(b));
}

TEST_F(SpecialRecipes, Code700WithoutReliefKeepsItsFlattenedLayers) {
  // R1 = 0: the two code-500 layers flattened are the result, with no relief
  // step after them; R1 > 0 adds one relief over the flattened layers (and
  // one in each code-500 layer).
  Presets(kDrawnPresets);
  const auto steps = [&](const TTextureRecipe& r, const char* preset) {
    progress.Steps = 0;
    Run(r, preset);
    return progress.Steps;
  };
  EXPECT_EQ(steps(TextureRecipe700, "5"), 2 * steps(TextureRecipe500, "5"));
  progress.Steps = 0;
  cal.Relief(60, 20, 135);
  const int relief = progress.Steps;
  ASSERT_GT(relief, 0);
  EXPECT_EQ(steps(TextureRecipe700, "6"), 2 * steps(TextureRecipe500, "6") + relief);
  // The flattened alpha is kept, and the layers are opaque.
  const TBitmap32 b = Run(TextureRecipe700, "5");
  EXPECT_EQ(CountAlpha(b, [](int a) { return a == 255; }), 48 * 48);
}

TEST_F(SpecialRecipes, KeepingAlphaKeepsTheLayersOwnCoverage) {
  // Opaque layers stay opaque: the odd codes equal their even twins (they
  // used to come out fully transparent, the layer blend routines keeping the
  // alpha of the transparent ground).
  Presets(kDrawnPresets);
  for (const char* preset : {"5", "6"}) {
    EXPECT_TRUE(SamePixels(Run(Recipe(800), preset), Run(Recipe(801), preset))) << preset;
    EXPECT_TRUE(SamePixels(Run(Recipe(820), preset), Run(Recipe(821), preset))) << preset;
  }
  // Where no layer covers, the flattened texture stays transparent; without
  // KeepAlpha it is made opaque.
  for (bool keep : {true, false}) {
    cal.Prima.SetSize(4, 1);
    cal.Prima.Clear(0xFF204080u);
    cal.Prima.SetPixel(2, 0, 0x00204080u);
    cal.Prima.SetPixel(3, 0, 0x80204080u);
    AddBlendLayer();
    FillBlendLayer(100, BlendIndexOf("Normal"));
    cal.Prima.Clear(0);
    AddBlendLayer();
    FillBlendLayer(100, BlendIndexOf("Screen"));
    FlattenBlendLayers(keep);
    EXPECT_EQ(cal.Prima.Pixel(0, 0), 0xFF204080u) << keep;
    EXPECT_EQ(AlphaComponent(cal.Prima.Pixel(2, 0)), keep ? 0 : 255) << keep;
    EXPECT_EQ(AlphaComponent(cal.Prima.Pixel(3, 0)), keep ? 0x80 : 255) << keep;
  }
}

TEST_F(SpecialRecipes, Code710LaysItsPresetOverPreset501) {
  Presets(kDrawnPresets);
  const TBitmap32 a = Run(TextureRecipe710, "5");
  std::string other = kDrawnPresets;
  other.replace(other.find("[501]\nP1=0.05"), 13, "[501]\nP1=0.30");
  Presets(other);
  EXPECT_FALSE(SamePixels(a, Run(TextureRecipe710, "5")));
}


// ---------------------------------------------------------------- code 995, the clipart scatter

// A scatter preset: P1 count, P2 rotation, P3 angle, P4 wrap, P5 size mode,
// P6 percent, P7 mask.
std::string Scatter(const std::string& map, double count, int wrap = 0, int mask = 0, int rotation = 0,
                    int sizeMode = 0, int percent = 100) {
  return "[9]\nP1=" + std::to_string(count) + "\nP2=" + std::to_string(rotation) + "\nP3=45\nP4=" +
         std::to_string(wrap) + "\nP5=" + std::to_string(sizeMode) + "\nP6=" + std::to_string(percent) +
         "\nP7=" + std::to_string(mask) + "\nMap=" + map + "\n\n";
}

// The first seed from `from` on whose first two draws of 0..n-1 pass `ok`.
uint32_t SeedWhere(uint32_t from, int n, const std::function<bool(int, int)>& ok) {
  for (uint32_t seed = from;; ++seed) {
    TRandomLcg g{seed};
    const int x = static_cast<int>(g.Next(uint32_t(n))), y = static_cast<int>(g.Next(uint32_t(n)));
    if (ok(x, y)) return seed;
  }
}

TEST_F(SpecialRecipes, TheScatterPlacesOneToAThousandCliparts) {
  // Three draws a pass (place and clipart) without rotation or random size.
  const std::string clip = Solid("c.png", 3, 3, 0xFF0000FFu);
  const struct {
    double count;
    int passes;
  } cases[] = {{0, 1}, {1, 1}, {12, 12}, {2000, 1000}};
  for (const auto& c : cases) {
    Presets(Scatter(clip, c.count));
    Run(TextureRecipe995, "9", 3);
    EXPECT_EQ(MainSeed(), SeedAfter(3, 3 * c.passes)) << c.count;
    EXPECT_LE(CurrentSetting().P1, 1000) << c.count;
  }
  // Cliparts over a transparent ground.
  Presets(Scatter(clip, 5));
  const TBitmap32 b = Run(TextureRecipe995, "9");
  EXPECT_GT(CountAlpha(b, [](int a) { return a == 255; }), 0);
  EXPECT_GT(CountAlpha(b, [](int a) { return a == 0; }), 0);
  EXPECT_EQ(b.Pixel(0, 0) & 0xFFFFFFu, b.Pixel(0, 0) >> 24 ? 0x0000FFu : 0x9FD0FFu);
}

TEST_F(SpecialRecipes, MoreThanTwelveProtectedClipartsMayBeSaved) {
  const std::string clip = Solid("c.cvx", 3, 3, 0xFFFF0000u);
  for (const auto& [count, noSave] : std::vector<std::pair<int, bool>>{{12, true}, {13, false}}) {
    Presets(Scatter(clip, count));
    TextureState().NoSaveValue = false;
    Run(TextureRecipe995, "9");
    EXPECT_EQ(TextureState().NoSaveValue, noSave) << count;
  }
}

TEST_F(SpecialRecipes, AClipartListSplitsAtCommasUnlessItHoldsABlank) {
  const std::string red = Solid("red.png", 2, 2, 0xFFFF0000u), green = Solid("green.png", 2, 2, 0xFF00FF00u);
  Presets(Scatter(red + "," + green + ",", 60));
  const TBitmap32 both = Run(TextureRecipe995, "9");
  EXPECT_TRUE(shown.empty());
  const auto has = [](const TBitmap32& b, TColor32 c) {
    return std::find(b.Bits(), b.Bits() + size_t(b.Width()) * b.Height(), c) != b.Bits() + size_t(b.Width()) * b.Height();
  };
  EXPECT_TRUE(has(both, 0xFFFF0000u));
  EXPECT_TRUE(has(both, 0xFF00FF00u));
  // A name with a blank is one file, commas and all.
  const std::string odd = Solid("blue, and more.png", 2, 2, 0xFF0000FFu);
  Presets(Scatter(odd, 20));
  const TBitmap32 one = Run(TextureRecipe995, "9");
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(has(one, 0xFF0000FFu));
  // The parameters dialog's list is comma text: its names with a blank are
  // double-quoted.
  const std::string spaced = Solid("green leaf.png", 2, 2, 0xFF00FF00u);
  for (const std::string& map : {JoinCommaText({spaced}), JoinCommaText({red, spaced})}) {
    SCOPED_TRACE(map);
    Presets(Scatter(map, 60));
    const TBitmap32 listed = Run(TextureRecipe995, "9");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(has(listed, 0xFF00FF00u));
  }
}

TEST_F(SpecialRecipes, AMissingClipartStopsTheScatterBeforeItDraws) {
  const std::string red = Solid("red.png", 2, 2, 0xFFFF0000u);
  Presets(Scatter(red + "," + (dir / "gone.png").string(), 10));
  cal.Prima.Clear(0xFF123456u);
  MainSeed() = 8;
  EXPECT_THROW(TextureRecipe995("9"), EAbort);
  EXPECT_EQ(shown, std::vector<std::string>{"This Texture use a file '" + (dir / "gone.png").string() +
                                            "'.\n\rThis file is not found."});
  EXPECT_EQ(cal.Prima.Pixel(5, 5), 0xFF123456u);
  EXPECT_FALSE(cal.FastMode());
  EXPECT_EQ(MainSeed(), 8u);
}

TEST_F(SpecialRecipes, AnEmptyClipartListGivesAnEmptyTextureOfItsSize) {
  Presets(Scatter("", 10));
  cal.bmap.SetSize(10, 10);
  cal.bmap.Clear(0xFF112233u);
  const TBitmap32 b = Run(TextureRecipe995, "9");
  EXPECT_EQ(b.Width(), 48);
  EXPECT_EQ(b.Height(), 48);
  EXPECT_EQ(b.Pixel(20, 20), 0xFF000000u);
}

TEST_F(SpecialRecipes, MaskedClipartsLandWhereTheLayerIsClearAndLieOverIt) {
  // The selected layer: its left half clear, its right half opaque red.
  TDocument& d = Document(48, 48, 0xFFFFFFFFu);
  TBitmapLayerPlus* layer = d.NewBitmapLayer(-1, -1);
  layer->Bitmap.Clear(0);
  layer->Bitmap.FillRectS(24, 0, 48, 48, 0xFFFF0000u);
  const std::string blue = Solid("blue.png", 4, 4, 0xFF0000FFu);
  Presets(Scatter(blue, 40, 0, 18));
  const TBitmap32 b = Run(TextureRecipe995, "9");
  int clips = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      if (b.Pixel(x, y) == 0xFF0000FFu) {
        ++clips;
        // The centre of a 4 x 4 clip lies left of column 24.
        EXPECT_LT(x, 27) << x << "," << y;
      } else if (x >= 24) {
        EXPECT_EQ(b.Pixel(x, y), 0xFFFF0000u) << x << "," << y;
      }
    }
  EXPECT_GT(clips, 16);
}

TEST_F(SpecialRecipes, AMaskSmallerThanTheTextureIsReadWithinItsOwnEdges) {
  // A transformed layer draws at the size of its source picture while its
  // own bitmap (the mask) may be smaller: places beyond it read its edge.
  TDocument& d = Document(48, 48, 0xFFFFFFFFu);
  TBitmapLayerPlus* layer = d.NewBitmapLayer(20, 20);
  layer->Bitmap.Clear(0);
  Presets(Scatter(Solid("c.png", 4, 4, 0xFF0000FFu), 30, 0, 18));
  const TBitmap32 b = Run(TextureRecipe995, "9", 3);
  EXPECT_EQ(MainSeed(), SeedAfter(3, 3 * 30));  // no place turned down
  EXPECT_EQ(b.Width(), 20);  // the layer's content under the cliparts
}

TEST_F(SpecialRecipes, AMaskWithNoRoomLeftStillLetsTheScatterEnd) {
  // A 64 x 64 clip on a 48 x 48 texture is tested at the far corner, which
  // the layer covers; only its first column is clear (enough to keep the
  // layer as the mask). Every place is turned down; the scatter gives up
  // after a bounded number of tries and the layer keeps its content.
  TDocument& d = Document(48, 48, 0xFFFFFFFFu);
  TBitmapLayerPlus* layer = d.NewBitmapLayer(-1, -1);
  layer->Bitmap.Clear(0xFF00FF00u);
  layer->Bitmap.FillRectS(0, 0, 1, 48, 0);
  const std::string big = Solid("big.png", 64, 64, 0xFF0000FFu);
  Presets(Scatter(big, 5, 0, 18));
  const TBitmap32 b = Run(TextureRecipe995, "9", 11);
  EXPECT_EQ(MainSeed(), SeedAfter(11, 3 * 10000));
  EXPECT_TRUE(SamePixels(b, layer->Bitmap));
}

TEST_F(SpecialRecipes, WrappingRollsAClipOverTheEdgeRoundToTheOtherSide) {
  // A 16-wide texture, an 8 x 8 clip placed at x >= 9 and y <= 7: it crosses
  // the right edge only. Without wrapping it is pushed inside (columns 8 to
  // 15); with wrapping it lies across the edge.
  Size(16, 16);
  const std::string clip = Solid("c.png", 8, 8, 0xFF0000FFu);
  const uint32_t seed = SeedWhere(1, 16, [](int x, int y) { return x >= 9 && y <= 7; });
  const auto columns = [](const TBitmap32& b) {
    std::vector<bool> used(16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (b.Pixel(x, y) == 0xFF0000FFu) used[size_t(x)] = true;
    return used;
  };
  Presets(Scatter(clip, 1));
  const std::vector<bool> inside = columns(Run(TextureRecipe995, "9", seed));
  for (int x = 0; x < 16; ++x) EXPECT_EQ(inside[size_t(x)], x >= 8) << x;
  Presets(Scatter(clip, 1, 18));
  const std::vector<bool> wrapped = columns(Run(TextureRecipe995, "9", seed));
  EXPECT_TRUE(wrapped[0]);
  EXPECT_TRUE(wrapped[15]);
  EXPECT_EQ(std::count(wrapped.begin(), wrapped.end(), true), 8);
  // A masked scatter without wrapping rolls such a clip by its own width on
  // odd passes (here a preview, which has no mask to test).
  TextureState().GenerateIntoDocument = false;
  Presets(Scatter(clip, 1, 0, 18));
  const std::vector<bool> rolled = columns(Run(TextureRecipe995, "9", seed));
  for (int x = 0; x < 16; ++x) EXPECT_EQ(rolled[size_t(x)], x < 8) << x;
}

TEST_F(SpecialRecipes, APreviewScalesClipartsToTheDocument) {
  // A 32 x 32 preview of a 64 x 64 document shows an 8 x 8 clip at half
  // size; with no document open, at its own size.
  TextureState().GenerateIntoDocument = false;
  Size(32, 32);
  const std::string clip = Solid("c.png", 8, 8, 0xFF0000FFu);
  const uint32_t seed = SeedWhere(1, 32, [](int x, int y) { return x <= 20 && y <= 20; });
  Presets(Scatter(clip, 1));
  const auto blue = [](const TBitmap32& b) {
    return static_cast<int>(std::count(b.Bits(), b.Bits() + size_t(b.Width()) * b.Height(), 0xFF0000FFu));
  };
  EXPECT_EQ(blue(Run(TextureRecipe995, "9", seed)), 64);
  Document(64, 64, 0xFFFFFFFFu);
  EXPECT_EQ(blue(Run(TextureRecipe995, "9", seed)), 16);
  EXPECT_GT(progress.Pumps, 0);
}

TEST_F(SpecialRecipes, RandomSizesAndTurnsDrawTheirNumbersInOrder) {
  // Each pass: place (2), clipart (1), size (1), angle (1).
  const std::string clip = Solid("c.png", 6, 4, 0xFF0000FFu);
  Presets(Scatter(clip, 7, 0, 0, 2, 2));
  const TBitmap32 a = Run(TextureRecipe995, "9", 21);
  EXPECT_EQ(MainSeed(), SeedAfter(21, 7 * 5));
  EXPECT_TRUE(SamePixels(a, Run(TextureRecipe995, "9", 21)));
  // A fixed angle and percent draw nothing more.
  Presets(Scatter(clip, 7, 0, 0, 1, 1, 150));
  Run(TextureRecipe995, "9", 21);
  EXPECT_EQ(MainSeed(), SeedAfter(21, 7 * 3));
}


TEST_F(SpecialRecipes, ANewLayerOverAPictureWithoutWhiteTakesTheDefaultMask) {
  // The generator has just made the layer and the image has no white to
  // leave clear: the shipped mask picture (bright centre, dark border) keeps
  // the cliparts to the border.
  Document(48, 48, 0xFF336699u).NewBitmapLayer(-1, -1);
  TextureState().NewLayerCreated = true;
  Presets(Scatter(Solid("c.png", 2, 2, 0xFF0000FFu), 60, 0, 18));
  const TBitmap32 b = Run(TextureRecipe995, "9");
  int border = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      if (b.Pixel(x, y) != 0xFF0000FFu) continue;
      EXPECT_FALSE(x >= 14 && x < 34 && y >= 14 && y < 34) << x << "," << y;
      ++border;
    }
  EXPECT_GT(border, 20);
  // The layer's own content is not put back under a new layer.
  EXPECT_EQ(AlphaComponent(b.Pixel(24, 24)), 0);
}

// ---------------------------------------------------------------- code 999, a picture over a MAP

TEST_F(SpecialRecipes, APictureOverTheImageMapIsMappedUnlessTheMapFellBackToGrey) {
  // "MAP0,TP/red.png": the MAP from section MAP0, the picture from the
  // texture-pack folder. Without relief, a MAP that fell back to grey leaves
  // the picture as it is; a real MAP modulates it.
  Picture("Data/Textures/red.png", [] {
    TBitmap32 b(4, 4);
    b.Clear(0xFFC00000u);
    return b;
  }());
  const std::string blue = Solid("blue.png", 4, 4, 0xFF0000FFu);
  for (const bool mapThere : {false, true}) {
    Presets("[MAP0]\nMap=" + (mapThere ? blue : (dir / "gone.png").string()) +
            "\n\n[9]\nP1=5\nMap=MAP0,TP/red.png\nR1=0\n\n");
    shown.clear();
    const TBitmap32 b = Run(TextureRecipe999, "9");
    EXPECT_EQ(b.Width(), 48);
    EXPECT_EQ(TextureState().ApplyMapTexture999, mapThere);
    EXPECT_EQ(shown.size(), mapThere ? 0u : 1u);
    EXPECT_EQ(b.Pixel(20, 20) == 0xFFC00000u, !mapThere);
  }
}

TEST_F(SpecialRecipes, AMissingPictureLeavesTheMapShown) {
  const std::string blue = Solid("blue.png", 4, 4, 0xFF0000FFu);
  Presets("[MAP0]\nMap=" + blue + "\n\n[9]\nP1=5\nMap=MAP0,nothing.png\nR1=0\n\n");
  const TBitmap32 b = Run(TextureRecipe999, "9");
  EXPECT_EQ(b.Pixel(20, 20), 0xFF0000FFu);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("nothing.png'.\n\rThis file is not found."), std::string::npos);
}

TEST_F(SpecialRecipes, APictureWithoutASectionUsesTheMapOfSection0) {
  // No comma: the whole Map is the picture, the MAP comes from section "0".
  const std::string red = Solid("red.png", 4, 4, 0xFFC00000u);
  Presets("[0]\nMap=" + Solid("blue.png", 4, 4, 0xFF0000FFu) + "\n\n[9]\nP1=5\nMap=" + red + "\nR1=0\n\n");
  const TBitmap32 b = Run(TextureRecipe999, "9");
  EXPECT_TRUE(TextureState().ApplyMapTexture999);
  EXPECT_TRUE(shown.empty());
  EXPECT_NE(b.Pixel(20, 20), 0xFFC00000u);
  EXPECT_EQ(AlphaComponent(b.Pixel(20, 20)), 255);
}

// ---------------------------------------------------------------- code 994, frame or mask

TEST_F(SpecialRecipes, AFrameOverAnImageWithoutLayersMasksItOverWhite) {
  TDocument& d = Document(40, 20, 0xFF336699u);
  TBitmap32 frame(8, 8);
  frame.Clear(0xFFFFFFFFu);
  frame.FillRectS(4, 0, 8, 8, 0xFF000000u);
  Presets("[9]\nMap=" + Picture("half.png", frame) + "\n\n");
  Run(TextureRecipe994, "9");
  EXPECT_EQ(d.LayerCount(), 0);
  EXPECT_EQ(d.Background.Pixel(5, 10), 0xFF336699u);   // white in the frame keeps the image
  EXPECT_EQ(d.Background.Pixel(35, 10), 0xFFFFFFFFu);  // black cuts it away
  EXPECT_TRUE(d.UndoRedo().CanUndo());
  d.UndoRedo().Undo();
  EXPECT_EQ(d.Background.Pixel(35, 10), 0xFF336699u);
}

TEST_F(SpecialRecipes, AFrameCapsTheSelectedLayersAlphaByItsBrightness) {
  TDocument& d = Document(4, 1, 0xFFFFFFFFu);
  TBitmapLayerPlus* layer = d.NewBitmapLayer(-1, -1);
  layer->Bitmap.Clear(0xFF102030u);
  layer->Bitmap.SetPixel(0, 0, 0x40102030u);
  TBitmap32 frame(4, 1);  // grey 200, 200, 100, 0
  frame.SetPixel(0, 0, Gray32(200));
  frame.SetPixel(1, 0, Gray32(200));
  frame.SetPixel(2, 0, Gray32(100));
  frame.SetPixel(3, 0, Gray32(0));
  Presets("[9]\nMap=" + Picture("grey.png", frame) + "\n\n");
  Run(TextureRecipe994, "9");
  ASSERT_EQ(d.LayerCount(), 1);
  EXPECT_EQ(layer->Bitmap.Pixel(0, 0), 0x40102030u);  // its own alpha is smaller
  EXPECT_EQ(layer->Bitmap.Pixel(1, 0), 0xC8102030u);
  EXPECT_EQ(layer->Bitmap.Pixel(2, 0), 0x64102030u);
  EXPECT_EQ(layer->Bitmap.Pixel(3, 0), 0x00102030u);
}

TEST_F(SpecialRecipes, AMissingFrameOrClipartChangesNothing) {
  const struct {
    TTextureRecipe recipe;
    std::string map, shownFile, lead;
  } cases[] = {
      {TextureRecipe994, (dir / "gone.jpg").string(), (dir / "gone.jpg").string(), "This Frame use a file '"},
      {TextureRecipe994, "", ResolveTexturePath(""), "This Frame use a file '"},
      {TextureRecipe996, (dir / "gone.png").string(), (dir / "gone.png").string(), "This Clipart use a file '"},
      {TextureRecipe996, "", ResolveClipartPath(""), "This Clipart use a file '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lead + c.map);
    TDocument& d = Document(8, 8, 0xFF336699u);
    Presets("[9]\nMap=" + c.map + "\n\n");
    shown.clear();
    Run(c.recipe, "9");
    EXPECT_EQ(shown, std::vector<std::string>{c.lead + c.shownFile + "'.\n\rThis file is not found."});
    EXPECT_EQ(d.LayerCount(), 0);
    EXPECT_FALSE(d.UndoRedo().CanUndo());
    EXPECT_FALSE(d.UndoRedo().Modified());
  }
}

TEST_F(SpecialRecipes, DocumentCodesWaitWhileAToolDialogIsOpen) {
  TDocument& d = Document(8, 8, 0xFF336699u);
  Presets("[9]\nMap=" + Solid("c.png", 2, 2, 0xFF0000FFu) + "\n\n");
  host.DialogOpen = true;
  for (const auto& recipe : {TTextureRecipe(TextureRecipe994), TTextureRecipe(TextureRecipe996)}) Run(recipe, "9");
  EXPECT_EQ(d.LayerCount(), 0);
  EXPECT_EQ(d.Background.Pixel(4, 4), 0xFF336699u);
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(d.UndoRedo().CanUndo());
}

TEST_F(SpecialRecipes, DocumentCodesLeaveTheDocumentAloneInPreviews) {
  TDocument& d = Document(8, 8, 0xFF336699u);
  const std::string clip = Solid("c.png", 96, 48, 0xFF0000FFu);
  TextureState().GenerateIntoDocument = false;
  Size(32, 32);
  Presets("[9]\nMap=" + clip + "\n\n");
  for (const auto& recipe : {TTextureRecipe(TextureRecipe994), TTextureRecipe(TextureRecipe996)}) {
    const TBitmap32 b = Run(recipe, "9");
    // The picture fitted into the preview, its shape kept.
    EXPECT_EQ(b.Pixel(16, 16), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(16, 2), 0u);
  }
  EXPECT_EQ(d.LayerCount(), 0);
  EXPECT_EQ(d.Background.Pixel(4, 4), 0xFF336699u);
  EXPECT_FALSE(d.UndoRedo().CanUndo());
}

// ---------------------------------------------------------------- codes 996 and 998

TEST_F(SpecialRecipes, AClipartBecomesANewSelectedLayer) {
  TDocument& d = Document(20, 20, 0xFFFFFFFFu);
  const std::string clip = Solid("c.png", 6, 4, 0x800000FFu);
  Presets("[9]\nMap=" + clip + "\n\n");
  Run(TextureRecipe996, "9");
  ASSERT_EQ(d.LayerCount(), 1);
  TBitmapLayerPlus* l = d.SelectedBitmapLayer();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Bitmap.Width(), 6);
  EXPECT_EQ(l->Bitmap.Pixel(1, 1), 0x800000FFu);
  d.UndoRedo().Undo();
  EXPECT_EQ(d.LayerCount(), 0);
}

TEST_F(SpecialRecipes, AGradientMapRecoloursTheDocument) {
  TDocument& d = Document(8, 8, 0xFF808080u);
  Presets("[9]\nMap=Fire\n\n[10]\nMap=\n\n");
  Run(TextureRecipe998, "10");
  EXPECT_EQ(d.Background.Pixel(3, 3), 0xFF808080u);
  EXPECT_FALSE(d.UndoRedo().CanUndo());
  Run(TextureRecipe998, "9");
  const TColor32 c = d.Background.Pixel(3, 3);
  EXPECT_GT(RedComponent(c), BlueComponent(c) + 100);  // a fire colour
  EXPECT_EQ(AlphaComponent(c), 255);
  d.UndoRedo().Undo();
  EXPECT_EQ(d.Background.Pixel(3, 3), 0xFF808080u);
}


// ---------------------------------------------------------------- degenerate presets

TEST_F(SpecialRecipes, DegeneratePresetsFinish) {
  // Every field at zero, negative or huge, a missing gradient: each code
  // ends, out of batch mode, with a picture of the texture's size.
  const std::string clip = Solid("c.png", 5, 3, 0xFF0000FFu);
  const std::string fields[] = {
      "P1=0\nP2=0\nP3=0\nP4=0\nP5=0\nP6=0\nP7=0\nR1=0\nR2=0\nR3=0\n",
      "P1=-1E9\nP2=-1E9\nP3=-1E9\nP4=-1E9\nP5=-1E9\nP6=-1E9\nP7=-1E9\nR1=-1E9\nR2=-1E9\nR3=-1E9\nGS=54\n",
      "P1=1E9\nP2=1E9\nP3=1E9\nP4=1E9\nP5=1E9\nP6=1E9\nP7=18\nR1=1E9\nR2=1E9\nR3=1E9\nGS=53\n",
      "P1=1E300\nP2=3\nP3=1E300\nP4=18\nP5=1\nP6=1E300\nP7=1E300\nR1=1\nR2=1E30\nR3=-5\nCl1=-1\n",
  };
  Size(24, 24);
  TDocument& d = Document(24, 24, 0xFF808080u);
  d.NewBitmapLayer(-1, -1)->Bitmap.Clear(0xFF00FF00u);
  for (const std::string& f : fields)
    for (const char* map : {"Fire", "NoSuchGradient", ""}) {
      for (int code : {400, 500, 550, 600, 700, 710, 800, 801, 810, 820, 821, 997, 998}) {
        SCOPED_TRACE(testing::Message() << code << " " << map << "\n" << f);
        Presets("[9]\n" + f + "Map=" + map + "\n\n");
        const TBitmap32 b = Run(Recipe(code), "9");
        if (code != 998) {
          EXPECT_EQ(b.Width(), 24);
        }
      }
      SCOPED_TRACE(f);
      Presets("[9]\n" + f + "Map=" + clip + "\n\n");
      const TBitmap32 b = Run(Recipe(995), "9");
      EXPECT_EQ(b.Width(), 24);
    }
}


// ---------------------------------------------------------------- clip layers

TEST_F(SpecialRecipes, ClipLayersLieOverThePicturesOwnGround) {
  for (bool keep : {true, false}) {
    cal.Prima.SetSize(6, 4);
    cal.Prima.Clear(0x009FD0FFu);
    TBitmap32 clip(2, 2);
    clip.Clear(0xFFFF0000u);
    clip.SetPixel(1, 1, 0x80FF0000u);
    AddClipLayer(3, 1, clip);
    ASSERT_NE(CurrentBlendLayer(), nullptr);
    EXPECT_EQ(CurrentBlendLayer()->Location, (TFloatRect{3, 1, 5, 3}));
    FlattenClipLayers(keep);
    EXPECT_EQ(BlendLayerCount(), 0);
    EXPECT_EQ(cal.Prima.DrawMode, dmOpaque);
    EXPECT_EQ(cal.Prima.Pixel(3, 1), 0xFFFF0000u);
    // Over a clear ground: the clip as it is (made opaque without KeepAlpha).
    EXPECT_EQ(cal.Prima.Pixel(4, 2), keep ? 0x80FF0000u : 0xFFFF0000u);
    EXPECT_EQ(cal.Prima.Pixel(0, 0), keep ? 0x009FD0FFu : 0xFF9FD0FFu);
  }
}

TEST_F(SpecialRecipes, ScalingAClipLayerRoundsItsSides) {
  const struct {
    int w, h, percent, newW, newH;
  } cases[] = {{10, 7, 50, 5, 4}, {10, 7, 150, 15, 10}, {10, 7, 100, 10, 7}, {3, 3, 10, 0, 0}, {3, 3, -50, 0, 0}};
  for (const auto& c : cases) {
    TBitmapLayer layer;
    layer.Bitmap.SetSize(c.w, c.h);
    ScaleClipLayer(c.percent, layer);
    EXPECT_EQ(layer.Bitmap.Width(), c.newW) << c.percent;
    EXPECT_EQ(layer.Bitmap.Height(), c.newH) << c.percent;
  }
  // Previews scale by the nearest pixel, documents through a kernel.
  for (bool document : {false, true}) {
    TextureState().GenerateIntoDocument = document;
    TBitmapLayer layer;
    layer.Bitmap.SetSize(2, 1);
    layer.Bitmap.SetPixel(0, 0, 0xFFFF0000u);
    layer.Bitmap.SetPixel(1, 0, 0xFF0000FFu);
    ScaleClipLayer(300, layer);
    ASSERT_EQ(layer.Bitmap.Width(), 6);
    const bool sharp = layer.Bitmap.Pixel(2, 0) == 0xFFFF0000u && layer.Bitmap.Pixel(3, 0) == 0xFF0000FFu;
    EXPECT_EQ(sharp, !document);
  }
}

TEST_F(SpecialRecipes, TurningAClipLayerFitsTheTurnedBox) {
  const struct {
    int w, h;
    float angle;
    int newW, newH;
  } cases[] = {{10, 4, 0, 9, 3},  {10, 4, 90, 3, 9},  {10, 4, 270, 3, 9}, {10, 4, 180, 9, 3},
               {10, 4, 45, 8, 8}, {10, 4, -90, 3, 9}, {1, 5, 0, 0, 0},    {0, 0, 30, 0, 0}};
  TextureState().GenerateIntoDocument = false;
  for (const auto& c : cases) {
    TBitmapLayer layer;
    layer.Bitmap.SetSize(c.w, c.h);
    layer.Bitmap.Clear(0xFF808080u);
    RotateClipLayer(c.angle, layer);
    // (A one-pixel line turned along itself has no extent: no pixels.)
    const TBitmap32& b = layer.Bitmap;
    EXPECT_EQ(b.Empty() ? 0 : b.Width(), c.newW) << c.w << "x" << c.h << " by " << c.angle;
    EXPECT_EQ(b.Empty() ? 0 : b.Height(), c.newH) << c.w << "x" << c.h << " by " << c.angle;
  }
  // A quarter turn counter-clockwise: the top row ends on the left.
  TBitmapLayer layer;
  layer.Bitmap.SetSize(9, 5);
  layer.Bitmap.Clear(0xFF808080u);
  layer.Bitmap.FillRectS(0, 0, 9, 1, 0xFFFF0000u);
  RotateClipLayer(90, layer);
  ASSERT_EQ(layer.Bitmap.Width(), 4);
  ASSERT_EQ(layer.Bitmap.Height(), 8);
  EXPECT_EQ(layer.Bitmap.Pixel(0, 4), 0xFFFF0000u);
  EXPECT_NE(layer.Bitmap.Pixel(3, 4), 0xFFFF0000u);
  // Corners outside the turned picture stay clear.
  RotateClipLayer(45, layer);
  EXPECT_EQ(layer.Bitmap.Pixel(0, 0), 0u);
}

}  // namespace
}  // namespace qtx
