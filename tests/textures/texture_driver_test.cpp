#include "textures/texture_driver.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "codecs/png_codec.h"
#include "document/blend_modes.h"
#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "test_support.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

using test::TTempDir;

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  return std::equal(a.Bits(), a.Bits() + size_t(a.Width()) * a.Height(), b.Bits());
}

bool IsFlat(const TBitmap32& b) {
  const size_t n = size_t(b.Width()) * b.Height();
  return std::all_of(b.Bits(), b.Bits() + n, [&](TColor32 c) { return c == b.Bits()[0]; });
}

// A document window as the driver sees it.
class TTestHost : public test::TTestTextureGenerationHost {
 public:
  TDocument* ActiveDocument() override { return Doc; }
  int OpacityPercent() override { return Opacity; }
  int BlendModeIndex() override { return Blend; }
  void DocumentChanged(TDocument&, bool layersAdded) override {
    ++Changes;
    LayersAdded = layersAdded;
  }
  void SetPreviewTimer(int ms) override { Timer.push_back(ms); }

  TDocument* Doc = nullptr;
  int Opacity = 100;
  int Blend = 0;
  int Changes = 0;
  bool LayersAdded = false;
  std::vector<int> Timer;
};

// The smallest P recipe there is: its preset, the MAP, the end of the drawing.
void MinimalRecipe(const std::string& section) {
  PropertiesForm().ReadParams(section);
  DrawTextureMap(CurrentSetting().Map);
  Cal().EndDraw();
}

class TextureDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureState();
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    WriteFileAtomic(dir / "presets.cfg",
                    "[Default]\nP1=0\n\n[1]\nMap=MAP\n\n[2]\nP1=1\n\n"
                    "[MAP340]\nP1=0.25\nCl1=255\nCl2=16776960\nGS=1\n\n"
                    "[MAP310]\nP1=2\nP2=0.25\nP3=1\nP4=1\nP5=40\nP6=2\nP7=0.25\nP8=2\nP9=0.5\nCl1=8421376\nCl2=65535\n");
    store.SetStore(dir / "presets.cfg", dir / "user" / "presets.cfg");
    std::filesystem::create_directories(dir / "user");
    SetTextureGenerationHost(&host);
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background.SetSize(300, 200);
    doc->Background.Clear(0xFF204060u);
    host.Doc = doc.get();
    RegisterTextureRecipe(1, MinimalRecipe);
  }
  void TearDown() override {
    for (int f : {1, 2, 43, 44, 995}) RegisterTextureRecipe(f, {});
    SetTextureGenerationHost(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    ResetTextureState();
    ProgramState().GeneratingTexture = false;
  }
  void Generate(int32_t code) {
    TextureState().CurrentTextureCode = code;
    GenerateTexture();
  }

  TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  TTestHost host;
  std::unique_ptr<TDocument> doc;
};

TEST_F(TextureDriver, ATextureGoesIntoANewSquareLayerThatUndoTakesAway) {
  Generate(340001001);  // MAP 34 from MAP340 under the minimal recipe with preset "1"
  ASSERT_EQ(doc->LayerCount(), 1);
  TBitmapLayerPlus* l = doc->SelectedBitmapLayer();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Bitmap.Width(), 300);
  EXPECT_EQ(l->Bitmap.Height(), 300);
  EXPECT_EQ(TextureWidth(), 300);
  EXPECT_EQ(TextureHeight(), 300);
  EXPECT_FALSE(IsFlat(l->Bitmap));
  EXPECT_EQ(l->Bitmap.DrawMode, dmCustom);
  EXPECT_TRUE(TextureState().NewLayerCreated);
  EXPECT_TRUE(host.LayersAdded);
  EXPECT_FALSE(TextureState().GenerationRunning);
  EXPECT_FALSE(cal.FastMode());
  EXPECT_TRUE(doc->UndoRedo().Modified());
  doc->UndoRedo().Undo();
  EXPECT_EQ(doc->LayerCount(), 0);
}

TEST_F(TextureDriver, ACodesWholeCallChainFollowsItsDigits) {
  // 0340001001: MAP recipe 34 from section MAP340 at the image's larger
  // side, under the P recipe of family 1 with preset "1".
  std::vector<std::string> trace;
  SetMapRecipeTrace(&trace);
  Generate(340001001);
  SetMapRecipeTrace(nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"ReadParams(MAP340)", "BeginDraw()",
                                             "DrawGradient(300, 300, 255, 16776960, 0, 1)", "RotateSeamless(45)",
                                             "Swizzle(75)", "Lighten()", "SoftenLess()", "Brighten()",
                                             "CopyToBuffer()"}));
}

TEST_F(TextureDriver, TheLayerTakesTheToolBarsOpacityAndBlendMode) {
  host.Opacity = 40;
  host.Blend = 1;  // Multiply
  Generate(340001001);
  TBitmapLayerPlus* l = doc->SelectedBitmapLayer();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Bitmap.MasterAlpha, 102);  // Round(0.4 x 255)
  EXPECT_EQ(l->Bitmap.OnPixelCombine, GetViewBlendCombiner(1));
}

TEST_F(TextureDriver, ASelectedLayerIsReusedAndTakesTheTexturesOwnSize) {
  TBitmapLayerPlus* l = doc->NewBitmapLayer(40, 30);
  Generate(340001001);
  EXPECT_EQ(doc->LayerCount(), 1);
  EXPECT_EQ(l->Bitmap.Width(), 300);
  EXPECT_EQ(l->Bitmap.Height(), 300);
  EXPECT_FALSE(TextureState().NewLayerCreated);
}

TEST_F(TextureDriver, Code995DrawsAtTheSelectedLayersSize) {
  int w = 0, h = 0;
  RegisterTextureRecipe(995, [&](const std::string&) {
    w = TextureWidth();
    h = TextureHeight();
  });
  doc->NewBitmapLayer(120, 80);
  Generate(995000);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);
}

TEST_F(TextureDriver, Family44MakesNoLayerAndFamily43Does) {
  int runs = 0;
  RegisterTextureRecipe(44, [&](const std::string&) { ++runs; });
  RegisterTextureRecipe(43, [&](const std::string&) { ++runs; });
  Generate(44001);
  EXPECT_EQ(doc->LayerCount(), 0);
  Generate(43001);
  EXPECT_EQ(doc->LayerCount(), 1);
  EXPECT_EQ(runs, 2);
  // The gallery's preview timer runs during both, at 1 s for a small picture.
  EXPECT_EQ(host.Timer, (std::vector<int>{1000, 0, 0, 1000, 0, 0}));
}

// The gallery's families start the preview timer at 1 s, at 10 s when the
// texture is wider or taller than 4000 pixels, and stop it after the stages.
TEST_F(TextureDriver, GalleryFamiliesTakeTheLongPreviewIntervalOver4000Pixels) {
  RegisterTextureRecipe(44, [](const std::string&) {});
  const struct {
    int Width, Height, Interval;
  } cases[] = {{4000, 3, 1000}, {4001, 3, 10000}, {3, 4001, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    doc->Background.SetSize(c.Width, c.Height);
    host.Timer.clear();
    Generate(44001);
    EXPECT_EQ(host.Timer, (std::vector<int>{c.Interval, 0, 0}));
  }
}

TEST_F(TextureDriver, ATextureOverTheImageSourceGoesOverTheBackground) {
  TextureState().FromImageSource = true;
  Generate(340001001);
  EXPECT_EQ(doc->LayerCount(), 0);
  EXPECT_NE(doc->Background.Pixel(10, 10), 0xFF204060u);
}

TEST_F(TextureDriver, AKeptSeedGivesTheSamePixelsAtOneAndManyThreads) {
  // MAP 31 sprays random dots.
  TextureState().KeepSeed = true;
  TextureState().SavedSeed = 1234;
  const unsigned threads = ParallelThreads();
  SetParallelThreads(1);
  auto texture = [&] {
    Generate(310001001);
    TBitmap32 t;
    t.Assign(doc->SelectedBitmapLayer()->Bitmap);
    doc->UndoRedo().Undo();
    return t;
  };
  const TBitmap32 first = texture();
  SetParallelThreads(4);
  const TBitmap32 second = texture();
  SetParallelThreads(threads);
  EXPECT_TRUE(SamePixels(first, second));
  // Without a kept seed the spray differs.
  TextureState().KeepSeed = false;
  EXPECT_FALSE(SamePixels(first, texture()));
}

TEST_F(TextureDriver, AMapNumberWithoutARecipeDrawsNoMap) {
  cal.bmap.SetSize(300, 300);
  cal.bmap.Clear(0xFF112233u);
  RegisterTextureRecipe(2, [](const std::string& section) {
    PropertiesForm().ReadParams(section);
    Cal().BeginDraw();
    DrawTextureMap(CurrentSetting().Map);
    Cal().EndDraw();
  });
  Generate(60002002);  // group 060: MAP family 6 has no recipe
  ASSERT_NE(doc->SelectedBitmapLayer(), nullptr);
  EXPECT_EQ(doc->SelectedBitmapLayer()->Bitmap.Pixel(5, 5), 0xFF112233u);
}

TEST_F(TextureDriver, NothingHappensWithoutAUsableCodeOrInMakeSelectionMode) {
  const struct {
    int32_t code;
    TMode mode;
  } cases[] = {{899, tmSelect}, {0, tmSelect}, {340001001, tmMakeSelect}};
  for (const auto& c : cases) {
    doc->Mode = c.mode;
    Generate(c.code);
    EXPECT_EQ(doc->LayerCount(), 0) << c.code;
    EXPECT_FALSE(doc->UndoRedo().CanUndo()) << c.code;
    EXPECT_EQ(host.Changes, 0) << c.code;
  }
  // No document: nothing either.
  host.Doc = nullptr;
  doc->Mode = tmSelect;
  Generate(340001001);
  EXPECT_EQ(doc->LayerCount(), 0);
}

TEST_F(TextureDriver, AFailingRecipeLeavesNoHalfMadeLayerAndNoBatch) {
  RegisterTextureRecipe(2, [](const std::string&) {
    Cal().BeginDraw();
    throw std::runtime_error("recipe failed");
  });
  EXPECT_THROW(Generate(2002), std::runtime_error);
  EXPECT_EQ(doc->LayerCount(), 0);
  EXPECT_FALSE(cal.FastMode());
  EXPECT_FALSE(TextureState().GenerationRunning);
  EXPECT_FALSE(ProgramState().GeneratingTexture);
  EXPECT_GE(progress.Completions, 1);
}

TEST_F(TextureDriver, AStoppedGenerationPutsTheDocumentBackQuietly) {
  // An earlier change undone: its redo waits.
  {
    ModifyScope change(doc->UndoRedo());
    doc->Background.Clear(0xFF000000u);
  }
  doc->UndoRedo().Undo();
  doc->UndoRedo().SetModified(false);
  const std::vector<std::filesystem::path> history = doc->UndoRedo().Snapshots();
  // The user stops once the recipe has begun to draw; it sees the stop at
  // its next look. (However often the program answered before: the start's
  // long operations answer at a pace of their own.)
  bool reached = false;
  class TStopOnceDrawing : public TSilentProgress {
   public:
    explicit TStopOnceDrawing(const bool& drawing) : FDrawing(drawing) {}
    bool Aborted() const override { return FDrawing; }

   private:
    const bool& FDrawing;
  } stopping(reached);
  SetProgress(&stopping);
  RegisterTextureRecipe(2, [&reached](const std::string&) {
    Cal().BeginDraw();
    reached = true;
    PumpOrStop();
  });
  EXPECT_NO_THROW(Generate(2002));
  EXPECT_TRUE(reached);
  EXPECT_TRUE(TextureState().GenerationStopped);
  EXPECT_EQ(doc->LayerCount(), 0);
  EXPECT_EQ(doc->Background.Pixel(10, 10), 0xFF204060u);
  EXPECT_FALSE(cal.FastMode());
  EXPECT_FALSE(TextureState().GenerationRunning);
  // The history as it was: no new point, the redo still there, unmodified.
  EXPECT_EQ(doc->UndoRedo().Snapshots(), history);
  EXPECT_FALSE(doc->UndoRedo().Modified());
  EXPECT_TRUE(doc->UndoRedo().CanRedo());
  doc->UndoRedo().Redo();
  EXPECT_EQ(doc->Background.Pixel(10, 10), 0xFF000000u);
  SetProgress(&progress);
}

// The user acts while one of the recipe's long operations runs: it stops
// there, half-way, and the document is as it was.
TEST_F(TextureDriver, AGenerationStoppedInsideAnOperationPutsTheDocumentBack) {
  class TStopping : public TSilentProgress {
   public:
    bool Stop = false;
    bool Aborted() const override { return Stop; }
  } stopping;
  SetProgress(&stopping);
  bool began = false, ended = false;
  RegisterTextureRecipe(2, [&](const std::string&) {
    Cal().BeginDraw();
    Cal().bmap.SetSize(300, 300);
    began = true;
    stopping.Stop = true;  // a key comes as the blur begins
    Cal().GaussianBlur(6);
    ended = true;
  });
  EXPECT_NO_THROW(Generate(2002));
  EXPECT_TRUE(began);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(TextureState().GenerationStopped);
  EXPECT_EQ(doc->LayerCount(), 0);
  EXPECT_EQ(doc->Background.Pixel(10, 10), 0xFF204060u);
  EXPECT_FALSE(doc->UndoRedo().CanUndo());
  SetProgress(&progress);
}

// A sink that reports a stop from a given poll on (counted from 1), or, with
// no poll given, once the progress bar has begun to complete: the user acted
// while the bar ran to its end, the program's answer read at its next poll.
class TStopAt : public TSilentProgress {
 public:
  explicit TStopAt(int poll) : FPoll(poll) {}
  void Complete() override {
    TSilentProgress::Complete();
    if (FPoll == 0) FAsked = true;
  }
  void Pump() override {
    TSilentProgress::Pump();
    if (FPoll == 0 ? FAsked : Pumps >= FPoll) FStopped = true;
  }
  bool Aborted() const override { return FStopped; }

 private:
  int FPoll;
  bool FAsked = false;
  bool FStopped = false;
};

// A clipart scatter (code 995, whose result gets firmer alpha) stopped by the
// user at any poll of its run, the last one and the bar's completion
// included: the document and its history are as they were, and the run
// reports itself stopped. Without a stop the leaves are there. Into a layer
// of its own, the stop takes only that layer away: the document's other
// layers are the very ones it had (not loaded again from the undo point,
// which on a large picture takes longer than a stop may), its selection as
// it was. Into the background, the document's pixels come back.
TEST_F(TextureDriver, AGenerationStoppedAtAnyOfItsPollsLeavesTheDocumentAsItWas) {
  RegisterTextureRecipe(995, [](const std::string&) {
    TCal& c = Cal();
    c.BeginDraw();
    c.Prima.SetSize(TextureWidth(), TextureHeight());
    c.Prima.Clear(0x80A0C040u);
    PumpOrStop();
    c.EndDrawLayers();
  });
  doc->UndoRedo().SetModified(false);
  TSilentProgress counting;
  SetProgress(&counting);
  Generate(995000);
  ASSERT_EQ(doc->LayerCount(), 1);
  ASSERT_FALSE(TextureState().GenerationStopped);
  const int polls = counting.Pumps;
  ASSERT_GE(polls, 3);
  for (const bool intoLayer : {true, false}) {
    TextureState().GenerateIntoLayer = intoLayer;
    for (int poll = 0; poll <= polls; ++poll) {
      SCOPED_TRACE(std::string(intoLayer ? "into a layer, " : "into the background, ") +
                   (poll == 0 ? std::string("a stop while the bar completes") : "a stop at poll " + std::to_string(poll)));
      doc = std::make_unique<TDocument>(dir.Path);
      doc->Background.SetSize(300, 200);
      doc->Background.Clear(0xFF204060u);
      // A layer of the user's, not selected.
      TBitmapLayerPlus* own = doc->NewBitmapLayer(20, 20);
      own->Bitmap.Clear(0xFF102030u);
      doc->SetSelection(nullptr);
      const bool frame = doc->HasSelectionFrame();
      host.Doc = doc.get();
      TStopAt stopping(poll);
      SetProgress(&stopping);
      EXPECT_NO_THROW(Generate(995000));
      // The stop points answer at their own pace: a run may poll fewer times
      // than the first one did, and one that ended before its poll `poll` is
      // whole. The bar's completion and the recipe's own poll always come.
      if (poll > 1 && !TextureState().GenerationStopped) {
        EXPECT_EQ(doc->LayerCount(), intoLayer ? 2 : 1);
        continue;
      }
      EXPECT_TRUE(TextureState().GenerationStopped);
      ASSERT_EQ(doc->LayerCount(), 1);
      if (intoLayer) {
        EXPECT_EQ(doc->Layer(0), own);
        EXPECT_EQ(doc->Selection(), nullptr);
        EXPECT_EQ(doc->HasSelectionFrame(), frame);
      }
      EXPECT_EQ(doc->SelectedBitmapLayer(), nullptr);
      const auto* layer = dynamic_cast<const TBitmapLayerPlus*>(doc->Layer(0));
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->Bitmap.Pixel(5, 5), 0xFF102030u);
      EXPECT_EQ(doc->Background.Pixel(10, 10), 0xFF204060u);
      EXPECT_TRUE(doc->UndoRedo().Snapshots().empty());
      EXPECT_FALSE(doc->UndoRedo().Modified());
      EXPECT_FALSE(TextureState().GenerationRunning);
      EXPECT_FALSE(cal.FastMode());
    }
  }
  SetProgress(&progress);
}

// The alpha of a scatter's layer is made firmer (the soft edges of the
// cliparts): the curve of the image adjustment's gamma -80.
TEST_F(TextureDriver, AScattersLayerTakesFirmerAlpha) {
  RegisterTextureRecipe(995, [](const std::string&) {
    TCal& c = Cal();
    c.BeginDraw();
    c.Prima.SetSize(256, 1);
    for (int a = 0; a < 256; ++a) c.Prima.SetPixel(a, 0, TColor32(a) << 24 | 0x00306090u);
    c.EndDrawLayers();
  });
  doc->NewBitmapLayer(256, 1);
  Generate(995000);
  const TBitmapLayerPlus* l = doc->SelectedBitmapLayer();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->Bitmap.Width(), 256);
  std::string curve;
  for (int a : {0, 1, 16, 64, 128, 192, 254, 255}) curve += std::to_string(l->Bitmap.Pixel(a, 0) >> 24) + " ";
  EXPECT_EQ(curve, "0 28 85 147 194 228 255 255 ");
  EXPECT_EQ(l->Bitmap.Pixel(100, 0) & 0xFFFFFFu, 0x306090u);
}

TEST_F(TextureDriver, PreviewModeDrawsAtTheEnginesSizeAndLeavesTheDocument) {
  TextureState().GenerateIntoDocument = false;
  cal.Prima.SetSize(96, 96);
  Generate(340001001);
  EXPECT_EQ(TextureWidth(), 96);
  EXPECT_EQ(cal.Prima.Width(), 96);
  EXPECT_FALSE(IsFlat(cal.Prima));
  EXPECT_EQ(doc->LayerCount(), 0);
  EXPECT_FALSE(doc->UndoRedo().CanUndo());
}

TEST_F(TextureDriver, WithoutALayerTheTextureIsResampledIntoTheBackground) {
  TextureState().GenerateIntoLayer = false;
  Generate(340001001);
  EXPECT_EQ(doc->LayerCount(), 0);
  EXPECT_EQ(doc->Background.Width(), 300);
  EXPECT_EQ(doc->Background.Height(), 200);
  EXPECT_NE(doc->Background.Pixel(150, 100), 0xFF204060u);
}

TEST_F(TextureDriver, TheMapSectionFollowsTheGroupOrTheWorkingSections) {
  std::vector<std::string> trace;
  SetMapRecipeTrace(&trace);
  TextureState().GroupText = "340";
  TextureState().TextureWidth = TextureState().TextureHeight = 64;
  DrawTextureMap("");
  TextureState().VariationsActive = true;
  WriteFileAtomic(dir / "user" / "presets.cfg", "[MAP0]\nP1=0.5\nCl1=255\n");
  DrawTextureMap("");
  cal.EndDraw();
  SetMapRecipeTrace(nullptr);
  // MAP340's P1 = 0.25 gives a swizzle of 16 at 64 pixels; MAP0's 0.5 gives 32.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "Swizzle(16)"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "Swizzle(32)"), trace.end());
}

TEST_F(TextureDriver, TheImageMapStretchesItsPictureOrFallsBackToGrey) {
  TextureState().TextureWidth = TextureState().TextureHeight = 32;
  std::string shown;
  TTexturePrompts prompts;
  prompts.ShowError = [&](const std::string& t) { shown = t; };
  SetTexturePrompts(prompts);
  // A picture the section names by its full path.
  TBitmap32 pic(4, 4);
  pic.Clear(0xFFFF0000u);
  SaveBitmap32ToPng(dir / "red.png", pic);
  WriteFileAtomic(dir / "user" / "presets.cfg",
                  "[MAP1]\nMap=" + (dir / "red.png").string() + "\n\n[MAP2]\nMap=" + (dir / "none.png").string() + "\n");
  MapRecipe00("MAP1");
  EXPECT_EQ(cal.bmap.Width(), 32);
  EXPECT_EQ(cal.bmap.Pixel(16, 16), 0xFFFF0000u);
  EXPECT_TRUE(SamePixels(cal.buf, cal.bmap));
  EXPECT_TRUE(shown.empty());
  MapRecipe00("MAP2");
  EXPECT_EQ(cal.bmap.Pixel(16, 16), 0xFF979797u);
  EXPECT_EQ(shown, "This Texture use a file '" + (dir / "none.png").string() + "'.\n\rThis file is not found.");
  EXPECT_FALSE(TextureState().ApplyMapTexture999);
  cal.EndDraw();
  SetTexturePrompts({});
}

TEST_F(TextureDriver, TexturePathsResolveUnderTheirFolders) {
  SetTexturePackFolder(dir / "packs");
  const auto exe = GetExeFolder();
  EXPECT_EQ(ResolveTexturePath("TP/wood.jpg"), (dir / "packs" / "Data" / "Textures" / "wood.jpg").string());
  EXPECT_EQ(ResolveTexturePath("a.png"), (exe / "Data" / "Textures" / "a.png").string());
  EXPECT_EQ(ResolveTexturePath("Data\\Other\\b.png"), "Data/Other/b.png");
  EXPECT_EQ(ResolveTexturePath("/abs/c.png"), "/abs/c.png");
  EXPECT_EQ(ResolveClipartPath("TP/x.png"), (dir / "packs" / "Data" / "Cliparts" / "x.png").string());
  EXPECT_EQ(ResolveClipartPath("x.png"), (exe / "Data" / "Cliparts" / "x.png").string());
  SetTexturePackFolder({});
}

TEST_F(TextureDriver, AMissingPictureIsReportedAndLeavesTheBitmap) {
  std::string shown;
  TTexturePrompts prompts;
  prompts.ShowError = [&](const std::string& t) { shown = t; };
  SetTexturePrompts(prompts);
  TBitmap32 b(3, 3);
  b.Clear(0xFF010203u);
  EXPECT_FALSE(LoadImageByExtension((dir / "gone.png").string(), b));
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Pixel(1, 1), 0xFF010203u);
  EXPECT_NE(shown.find("This file is not found."), std::string::npos);
  SetTexturePrompts({});
}

TEST_F(TextureDriver, BlendLayersFlattenInOrderOverTransparentBlack) {
  cal.Prima.SetSize(2, 1);
  cal.Prima.SetPixel(0, 0, 0xFF804020u);
  cal.Prima.SetPixel(1, 0, 0xFFFFFFFFu);
  AddBlendLayer();
  FillBlendLayer(100, 0);  // Normal: the image itself
  cal.Prima.Clear(0xFF808080u);
  AddBlendLayer();
  FillBlendLayer(100, 1);  // Multiply by mid grey
  EXPECT_EQ(BlendLayerCount(), 2);
  FlattenBlendLayers(false);
  EXPECT_EQ(BlendLayerCount(), 0);
  EXPECT_EQ(cal.Prima.Pixel(1, 0), 0xFF7F7F7Fu);  // the multiply routine: (a x b) shr 8
  EXPECT_EQ(cal.Prima.Pixel(0, 0) >> 24, 0xFFu);
  EXPECT_LT(cal.Prima.Pixel(0, 0) & 0xFF0000u, 0x800000u);
}

}  // namespace
}  // namespace qtx
