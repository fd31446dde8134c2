/*
 * Drives the clipart and frame dialog models without showing a window, on a preset store, a work
 * folder and a document kept in a temporary folder. A case writes a preset with Tool, takes the
 * model through FormShow and FormActivate, and then calls Generate, Load, Invert or Rotate.
 * Results are read from the model, from working section "0" of the store, and from the document's
 * pixels and undo position. The models reach their surroundings through global hooks, which the
 * fixture points at its own members for the length of a case. The picture view and texture pack
 * functions need none of this and are tested on plain values.
 */
#include "textures/clipart_dialogs.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codecs/bmp_codec.h"
#include "codecs/png_codec.h"
#include "document/document.h"
#include "document/layers.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "test_support.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "textures/texture_pack_page.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

// Hands out the document a case is working on. Doc does not own it: the fixture's `doc` does, and
// Doc stays null until Document() has run.
class TClipHost : public test::TTestTextureGenerationHost {
 public:
  TDocument* ActiveDocument() override { return Doc; }
  TDocument* Doc = nullptr;
};

// A store, an engine, a document host and a picture folder of the test's own.
class ClipartDialogs : public ::testing::Test {
 protected:
  // The hooks take the addresses of fixture members, so each one set here needs its counterpart in
  // TearDown. The texture state is reset first, so that a code chosen by an earlier case does not
  // carry over.
  void SetUp() override {
    ResetTextureState();
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    SetParametersForm(&parameters);
    SetTextureGenerationHost(&host);
    TTexturePrompts prompts;
    // Messages are collected instead of shown, so a case can count them and search their text. The
    // lambda holds `this`, which is why TearDown replaces the prompts while the fixture still
    // exists.
    prompts.ShowError = [this](const std::string& t) { shown.push_back(t); };
    SetTexturePrompts(prompts);
    SetTexturePackFolder(dir.Path);
    SetWorkFolderOverride(dir / "work");
    RegisterSpecialTextureRecipes();
    cal.Prima.SetSize(32, 32);
  }
  // Takes the hooks back in the reverse order of SetUp. It runs before the members are destroyed,
  // so no hook is left pointing at a dead object.
  void TearDown() override {
    SetWorkFolderOverride({});
    SetTexturePackFolder({});
    SetTexturePrompts({});
    SetTextureGenerationHost(nullptr);
    SetParametersForm(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    ResetTextureState();
  }

  // The store holds preset 5 with this Map; the current code is `family` with preset 5.
  void Tool(int family, const std::string& map) {
    WriteFileAtomic(dir / "presets.cfg", "[Default]\nP1=0\n\n[5]\nP1=3\nMap=" + map + "\n\n");
    store.SetStore(dir / "presets.cfg", dir / "user.cfg");
    // Family and preset share one number: family 996 with preset 5 gives 996005. A failed
    // assertion below leaves this helper only; the calling case goes on.
    TextureState().CurrentTextureCode = family * 1000 + 5;
    ASSERT_TRUE(ValidateTextureCode());
  }
  std::string Picture(const fs::path& file, int w, int h, TColor32 c) {
    fs::create_directories(file.parent_path());
    TBitmap32 b(w, h);
    b.Clear(c);
    SaveBitmap32ToPng(file, b);
    return file.string();
  }
  TDocument& Document(int w, int h, TColor32 fill) {
    // A second call destroys the previous document, so a reference returned earlier must not be
    // used after it. The host is pointed at the new one in the same step.
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background.SetSize(w, h);
    doc->Background.Clear(fill);
    host.Doc = doc.get();
    return *doc;
  }
  // The working section "0" as the store holds it now.
  std::string WorkingMap() {
    // Reading the section overwrites CurrentSetting(). A case that changes CurrentSetting().Map
    // therefore has to call WriteParams("0") before it asks for the working map, or its change is
    // lost.
    store.ReadParams("0");
    return CurrentSetting().Map;
  }

  // Declared first and so destroyed last: the folder is removed after the store and the document
  // that were given paths in it.
  TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  // PrepareAdd leaves the preset to be added here, in SettingP and SettingMAP.
  TParametersFormState parameters;
  TClipHost host;
  std::unique_ptr<TDocument> doc;
  std::vector<std::string> shown;
};

TEST_F(ClipartDialogs, ATexturePackToolShowsItsFileNameAndIsLookedUpInThePacksFolderOfItsKind) {
  const struct {
    TClipartKind Kind;
    int Family;
    const char* Folder;
  } cases[] = {{TClipartKind::Clipart, 996, "Data/Cliparts"}, {TClipartKind::Frame, 994, "Data/Textures"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Family);
    // SetUp made `dir` the packs' folder, so the same Map "TP/star.png" has to lead to
    // Data/Cliparts for a clipart and to Data/Textures for a frame.
    const std::string file = Picture(dir / c.Folder / "star.png", 20, 10, 0xFF00FF00u);
    Tool(c.Family, "TP/star.png");
    TClipartDialogModel m(c.Kind);
    m.FormCreate();
    m.FormShow();
    EXPECT_EQ(m.ShownFileName(), "star.png");
    m.FormActivate();
    EXPECT_TRUE(m.FlagFocused);
    EXPECT_EQ(fs::path(m.ClipPicturePath), fs::path(file));
    EXPECT_EQ(m.Picture.Width(), 20);
    EXPECT_TRUE(shown.empty());
    // The record went to the working section; the code points at it.
    EXPECT_EQ(WorkingMap(), "TP/star.png");
    // The code drops from 996005 to 996000 (994005 to 994000 for the frame): the family stays and
    // the preset part becomes 0, the working section.
    EXPECT_EQ(TextureState().CurrentTextureCode, c.Family * 1000);
    EXPECT_EQ(TextureState().PresetText, "0");
  }
}

TEST_F(ClipartDialogs, AMissingOrBrokenPictureGivesAMessageAndAnEmptyView) {
  WriteFileAtomic(dir / "broken.png", "not a picture");
  const struct {
    TClipartKind Kind;
    std::string Map;
    const char* Message;
  } cases[] = {
      {TClipartKind::Clipart, (dir / "gone.png").string(), "This Clipart use a file '"},
      {TClipartKind::Frame, (dir / "gone.png").string(), "This Frame use a file '"},
      {TClipartKind::Clipart, (dir / "broken.png").string(), "broken.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    // `shown` belongs to the fixture and outlives a round of the loop; without clearing, the count
    // of one message would fail from the second round on.
    shown.clear();
    Tool(c.Kind == TClipartKind::Frame ? 994 : 996, c.Map);
    TClipartDialogModel m(c.Kind);
    m.FormShow();
    // The view gets a size beforehand, so that finding it empty afterwards proves FormActivate
    // cleared it and not merely that nothing was ever loaded.
    m.Picture.SetSize(5, 5);
    m.FormActivate();
    EXPECT_TRUE(m.Picture.Empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(c.Message), std::string::npos) << shown[0];
  }
}

TEST_F(ClipartDialogs, GenerateUsesTheRecordAsReadOrWritesTheLoadedPictureFirst) {
  const std::string first = Picture(dir / "a.png", 6, 6, 0xFFFF0000u);
  const std::string second = Picture(dir / "b.png", 6, 6, 0xFF0000FFu);
  TDocument& d = Document(12, 12, 0xFFFFFFFFu);
  Tool(996, first);
  TClipartDialogModel m(TClipartKind::Clipart);
  m.FormShow();
  m.FormActivate();
  // Something else writes the working section meanwhile; without Load the
  // dialog does not write it again.
  CurrentSetting().Map = "other.png";
  store.WriteParams("0");
  m.Generate();
  EXPECT_EQ(WorkingMap(), "other.png");
  m.Load(second);
  EXPECT_TRUE(m.ClipPictureChanged);
  // A picture loaded by its full path is shown with that path, whereas a "TP/" name is shown
  // without its prefix.
  EXPECT_EQ(m.ShownFileName(), second);
  CurrentSetting().Map = "other.png";  // again something else
  store.WriteParams("0");
  m.Generate();
  EXPECT_EQ(WorkingMap(), second);
  ASSERT_EQ(d.LayerCount(), 1);  // the first run named no file
  // Blue is the colour of b.png. Red would mean that the layer was still made from a.png, the
  // picture of the preset.
  EXPECT_EQ(d.SelectedBitmapLayer()->Bitmap.Pixel(3, 3), 0xFF0000FFu);
}

TEST_F(ClipartDialogs, GeneratingAFrameThreeTimesLeavesOneFrameOnTheDocument) {
  // The left half is white and the right half black. Spread over the 16 pixel wide document, x = 2
  // falls in the white half, where the background stays, and x = 14 in the black half, which turns
  // white.
  TBitmap32 frame(8, 8);
  frame.Clear(0xFFFFFFFFu);
  frame.FillRectS(4, 0, 8, 8, 0xFF000000u);
  SaveBitmap32ToPng(dir / "half.png", frame);
  TDocument& d = Document(16, 8, 0xFF336699u);
  // One change of the user's own before the dialog.
  d.UndoRedo().BeginModify();
  d.UndoRedo().EndModify();
  // Painted after the user's step is closed, so this is the colour the frame's own undo step has
  // to bring back.
  d.Background.Clear(0xFF102030u);
  Tool(994, (dir / "half.png").string());
  TClipartDialogModel m(TClipartKind::Frame);
  m.FormCreate();
  m.FormShow();
  m.FormActivate();
  for (int i = 0; i < 3; ++i) m.Generate();
  EXPECT_EQ(d.Background.Pixel(2, 4), 0xFF102030u);
  EXPECT_EQ(d.Background.Pixel(14, 4), 0xFFFFFFFFu);
  // Positions count from 0, so 1 means two steps. Each further Generate has to take back the frame
  // before it; if the three frames piled up, the position would be 3.
  EXPECT_EQ(d.UndoRedo().UndoPos(), 1);  // the user's step and one frame
  d.UndoRedo().Undo();
  EXPECT_EQ(d.Background.Pixel(14, 4), 0xFF102030u);
}

TEST_F(ClipartDialogs, ARegenerateNeverUndoesWhatTheFrameDidNotDo) {
  TDocument& d = Document(16, 8, 0xFF336699u);
  d.UndoRedo().BeginModify();
  d.UndoRedo().EndModify();
  d.Background.Clear(0xFF102030u);
  // The picture is missing: the run changes nothing, the next run must not
  // take back the user's own step.
  Tool(994, (dir / "gone.png").string());
  TClipartDialogModel m(TClipartKind::Frame);
  m.FormShow();
  m.FormActivate();
  m.Generate();
  m.Generate();
  // Position 0 is the user's single step. Had the second Generate undone a step without checking
  // that a frame had made it, that step would be gone.
  EXPECT_EQ(d.UndoRedo().UndoPos(), 0);
  EXPECT_EQ(d.Background.Pixel(0, 0), 0xFF102030u);

  // A frame, then a change of the user's: the frame is no longer the last
  // step and stays.
  TBitmap32 black(4, 4);
  black.Clear(0xFF000000u);
  SaveBitmap32ToPng(dir / "black.png", black);
  m.Load((dir / "black.png").string());
  m.Generate();
  EXPECT_EQ(d.UndoRedo().UndoPos(), 1);
  d.UndoRedo().BeginModify();
  d.UndoRedo().EndModify();
  m.Generate();
  // The user's first step is 0, the frame 1, the user's second step 2 and the new frame 3. If the
  // last Generate had first undone a step, the position would be 2.
  EXPECT_EQ(d.UndoRedo().UndoPos(), 3);
}

TEST_F(ClipartDialogs, InvertAndRotateAddUpInAFileOfTheWorkFolderWhichCloseDeletes) {
  TBitmap32 frame(4, 2);  // a white left column, the rest black
  frame.Clear(0xFF000000u);
  frame.VertLineS(0, 0, 1, 0xFFFFFFFFu);
  SaveBitmap32ToPng(dir / "f.png", frame);
  Tool(994, (dir / "f.png").string());
  TClipartDialogModel m(TClipartKind::Frame);
  m.FormCreate();
  m.FormShow();
  m.FormActivate();
  EXPECT_TRUE(m.AddEnabled);
  ASSERT_TRUE(m.Invert());
  // Map now names the temporary file, which FormClose deletes, so Add stays off until the dialog
  // is shown again.
  EXPECT_FALSE(m.AddEnabled);
  EXPECT_TRUE(m.ClipPictureChanged);
  const fs::path temp = GetWorkFolder() / kFrameTempFileName;
  EXPECT_EQ(m.FrameTempFile, temp);
  EXPECT_EQ(m.ClipSetting.Map, temp.string());
  EXPECT_EQ(WorkingMap(), temp.string());
  ASSERT_TRUE(m.Rotate());  // starts from the inverted picture
  // The changed picture is a BMP in the work folder, although the source was a PNG. The 4 x 2
  // picture comes back as 2 x 4 after the quarter turn.
  TBitmap32 saved;
  LoadBmpToBitmap32(temp, saved);
  ASSERT_EQ(saved.Width(), 2);
  ASSERT_EQ(saved.Height(), 4);
  // Turned clockwise: the left column became the top row, inverted: black.
  EXPECT_EQ(saved.Pixel(0, 0) & 0xFFFFFF, 0x000000u);
  // The bottom row was the right column, black before Invert and so white now. The masks leave
  // alpha out of both comparisons.
  EXPECT_EQ(saved.Pixel(1, 3) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(m.Picture.Width(), 2);
  EXPECT_GE(progress.Completions, 2);
  m.FormClose();
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_FALSE(m.FrameGenerated);
  m.FormShow();
  EXPECT_TRUE(m.AddEnabled);
}

TEST_F(ClipartDialogs, AddStoresPathsRelativeToThePictureFolderOrAsTexturePackNames) {
  // The case creates none of the pictures listed below, so PrepareAdd has to work from the text of
  // the path alone. For a texture pack the parent folder must be called exactly "Pack", with
  // either kind of slash, and the number after TP is dropped.
  const fs::path cliparts = GetExeFolder() / "Data" / "Cliparts";
  const fs::path textures = GetExeFolder() / "Data" / "Textures";
  const struct {
    TClipartKind Kind;
    std::string Path, Map, Name;
  } cases[] = {
      {TClipartKind::Clipart, (cliparts / "Animals" / "cat.png").string(), "Animals/cat.png", "cat"},
      {TClipartKind::Clipart, (cliparts / "dog.cvx").string(), "dog.cvx", "dog"},
      {TClipartKind::Frame, (textures / "Frames" / "oval.jpg").string(), "Frames/oval.jpg", "oval"},
      // A clipart path is not relative to the texture folder, nor the reverse.
      {TClipartKind::Frame, (cliparts / "dog.png").string(), (cliparts / "dog.png").string(), "dog"},
      {TClipartKind::Clipart, "/home/u/Pack/TP22/leaf.png", "TP/leaf.png", "leaf"},
      {TClipartKind::Clipart, "C:\\Stuff\\Pack\\TP23\\rose.png", "TP/rose.png", "rose"},
      {TClipartKind::Clipart, "TP/moon.png", "TP/moon.png", "moon"},
      {TClipartKind::Clipart, "/home/u/MyPack/TP22/x.png", "/home/u/MyPack/TP22/x.png", "x"},
      // Only a true prefix counts, not a folder of a similar name.
      {TClipartKind::Clipart, (GetExeFolder() / "Data" / "Cliparts2" / "a.png").string(),
       (GetExeFolder() / "Data" / "Cliparts2" / "a.png").string(), "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    TClipartDialogModel m(c.Kind);
    m.ClipSetting.Map = c.Path;
    m.ClipSetting.P1 = 7;
    // The result is the file name without folder or extension, offered as the preset's name. Both
    // settings receive the other fields, seen here by P1, but only SettingP carries the Map.
    EXPECT_EQ(m.PrepareAdd(), c.Name);
    EXPECT_EQ(parameters.SettingP.Map, c.Map);
    EXPECT_EQ(parameters.SettingP.P1, 7);
    EXPECT_EQ(parameters.SettingMAP.Map, "");
    EXPECT_EQ(parameters.SettingMAP.P1, 7);
  }
  // A relative Map stored this way resolves back under its folder.
  EXPECT_EQ(fs::path(ResolveClipartPath("Animals/cat.png")), cliparts / "Animals" / "cat.png");
}

TEST(PictureView, SmallPicturesSitCentredLargeOnesAreFittedWithTheirProportions) {
  TBitmap32 small(10, 4);
  small.Clear(0xFFFF0000u);
  EXPECT_EQ(PictureScaleFor(small, 100, 100), TPictureScale::Normal);
  TBitmap32 view = RenderPictureView(small, 100, 100, kClipartViewColor, TPictureScale::Normal);
  // The picture is centred: (100 - 10) / 2 = 45 and (100 - 4) / 2 = 48, so it covers columns 45 to
  // 54 and rows 48 to 51. The four pixels read are two opposite corners and the neighbours just
  // outside the first.
  EXPECT_EQ(view.Pixel(45, 48), 0xFFFF0000u);
  EXPECT_EQ(view.Pixel(54, 51), 0xFFFF0000u);
  EXPECT_EQ(view.Pixel(44, 48), kClipartViewColor);
  EXPECT_EQ(view.Pixel(45, 47), kClipartViewColor);

  TBitmap32 wide(400, 100);  // 4:1 becomes 100 x 25, rows 37..61
  wide.Clear(0x8000FF00u);  // half transparent: drawn by its alpha
  ASSERT_EQ(PictureScaleFor(wide, 100, 100), TPictureScale::Resize);
  view = RenderPictureView(wide, 100, 100, 0xFFFFFFFFu, TPictureScale::Resize);
  EXPECT_EQ(view.Pixel(0, 36), 0xFFFFFFFFu);
  EXPECT_EQ(view.Pixel(99, 62), 0xFFFFFFFFu);
  // Green at alpha 128 over white leaves red at 255 - 128 = 127 and green at 255. The view itself
  // stays opaque.
  const TColor32 mixed = view.Pixel(50, 50);
  EXPECT_EQ(AlphaComponent(mixed), 255);
  EXPECT_NEAR(int(RedComponent(mixed)), 127, 2);
  EXPECT_EQ(GreenComponent(mixed), 255);

  // One side too long is enough for fitting: the width of 1 would fit, the height of 200 does not.
  TBitmap32 tall(1, 200);
  EXPECT_EQ(PictureScaleFor(tall, 100, 100), TPictureScale::Resize);
  // An empty picture is accepted and gives a view filled with the background colour.
  EXPECT_EQ(RenderPictureView(TBitmap32(), 3, 3, 0xFF123456u, TPictureScale::Normal).Pixel(1, 1), 0xFF123456u);
}

// Stretched, a picture covers the whole view whatever its proportions, read
// with the view's resampler: the box kernel averages what it shrinks.
TEST(PictureView, AStretchedPictureCoversTheViewReadWithTheGivenResampler) {
  TBitmap32 two(2, 1);  // red | blue
  two.SetPixel(0, 0, 0xFFFF0000u);
  two.SetPixel(1, 0, 0xFF0000FFu);
  // Each source pixel becomes three columns, 0 to 2 red and 3 to 5 blue, with no mixed column
  // where they meet.
  const TBitmap32 big = RenderPictureView(two, 6, 4, 0xFFFFFFFFu, TPictureScale::Stretch,
                                          TKernelResampler(TKernelKind::Box));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(big.Pixel(x, y), x < 3 ? 0xFFFF0000u : 0xFF0000FFu) << x << ", " << y;

  TBitmap32 stripes(8, 8);  // black and white columns: each pair averages to grey
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) stripes.SetPixel(x, y, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  // Each view pixel averages a block 2 wide and 4 high, four black and four white pixels, which
  // gives 127.5. The green background would show as unequal red and green wherever the picture
  // failed to cover it.
  const TBitmap32 small = RenderPictureView(stripes, 4, 2, 0xFF00FF00u, TPictureScale::Stretch,
                                            TKernelResampler(TKernelKind::Box));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const TColor32 c = small.Pixel(x, y);
      EXPECT_NEAR(int(RedComponent(c)), 128, 1) << x << ", " << y;
      EXPECT_EQ(RedComponent(c), GreenComponent(c));
      EXPECT_EQ(AlphaComponent(c), 255);
    }
}

// Pack names are matched exactly, case included. An unknown or empty name gives index -1, and with
// it an empty caption and an empty address.
TEST(TexturePackPage, EachFreePackHasItsBannerCaptionAndAddress) {
  const struct {
    const char* Pack;
    int Index;
    const char* Caption;
  } cases[] = {
      {"TP22", 0, "Download and Install Free Texture Pack 22"},
      {"TP23", 1, "Download and Install Free Texture Pack 23"},
      {"TP24", 2, "Download and Install Free Texture Pack 24"},
      {"", -1, ""},
      {"TP25", -1, ""},
      {"tp22", -1, ""},
  };
  std::vector<std::string> urls;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pack);
    EXPECT_EQ(TexturePackIndex(c.Pack), c.Index);
    EXPECT_EQ(TexturePackButtonCaption(c.Pack), c.Caption);
    const std::string url = TexturePackDownloadUrl(c.Pack);
    EXPECT_EQ(url.empty(), c.Index < 0);
    if (!url.empty()) {
      EXPECT_EQ(url.rfind("https://", 0), 0u);
      // Compared with the addresses of the packs before it, so that two packs sharing one address
      // are caught.
      for (const auto& u : urls) EXPECT_NE(u, url);
      urls.push_back(url);
    }
  }
}

}  // namespace
}  // namespace qtx
