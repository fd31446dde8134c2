#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "engine/cal.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "test_support.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"
#include "engine/gradient_map.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Black to white: strip column x is grey x, so the map table is grey g for
// g = 1..254, grey 1 for 0 and grey 254 for 255.
constexpr const char* kGray = "$FF000000$FFFFFFFF,$0000$2710";
constexpr const char* kSepia = "$FF402000$FF402000,$0000$2710";
constexpr const char* kClearRed = "$00FF0000$00FF0000,$0000$2710";

// Pixels and their weighted grey (R x 61 + G x 174 + B x 21) shr 8.
constexpr TColor32 kGreen200 = Color32(0, 255, 0, 200);  // 173
constexpr TColor32 kWhite = Color32(255, 255, 255);      // 255
constexpr TColor32 kBlack7 = Color32(0, 0, 0, 7);        // 0
constexpr TColor32 kRed90 = Color32(255, 0, 0, 90);      // 60

const TColor32 kBtnFace = 0xFFF0F0F0u;

class TTestHost : public test::TTestColorFormHost {
 public:
  TDocument* Document = nullptr;
  TCal* Cal = nullptr;
  bool Render = true, FromDocument = true, ClipMode = false, Tiled = false;
  int TiledRedraws = 0;

  TDocument* ActiveDocument() override { return Document; }
  TCal* Engine() override { return Cal; }
  bool RenderToDocument() const override { return Render; }
  bool SourceFromDocument() const override { return FromDocument; }
  bool PicClipMode() const override { return ClipMode; }
  bool TiledViewShown() const override { return Tiled; }
  void ShowTiledView() override { ++TiledRedraws; }
};

class ColourFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.Path / "undo");
    doc = std::make_unique<TDocument>(dir.Path / "undo");
    params.GradientPresetList.Lines = {std::string("G0=") + kGray, std::string("Gray=") + kGray,
                                       std::string("Old photo=") + kSepia, std::string("Clear=") + kClearRed,
                                       "Bad=$FF00,$0"};
    SetParametersForm(&params);
    SetProgress(&progress);
    SetUserDataFolderOverride(dir.Path / "user");
    GradientClipboard().Clear();
    host.Document = doc.get();
    host.Cal = &cal;
    form.SetHost(&host);
    form.GradientEditor.SetGradient({0xFF336699u}, {0.5f});
  }
  void TearDown() override {
    SetParametersForm(nullptr);
    SetProgress(nullptr);
    SetUserDataFolderOverride({});
    GradientClipboard().Clear();
  }

  void SetBackground(int w, int h, const std::vector<TColor32>& pixels) {
    doc->Background.SetSize(w, h);
    std::copy(pixels.begin(), pixels.end(), doc->Background.Bits());
    doc->ImageWidth = w;
    doc->ImageHeight = h;
  }
  // The progress steps of one undo point of a document like this one (the
  // snapshot writer's own).
  int UndoPointSteps() {
    fs::create_directories(dir.Path / "twin");
    TDocument twin(dir.Path / "twin");
    twin.Background = doc->Background;
    TSilentProgress own;
    SetProgress(&own);
    {
      ModifyScope undoPoint(twin.UndoRedo());
    }
    SetProgress(&progress);
    return own.Steps;
  }
  // What the dialog does when it shows: the target saved and its grey read.
  void TakeTarget() {
    form.SavedTarget = doc->TargetBitmap();
    form.GreyMap.ReadFrom(form.SavedTarget, ctWeightedRGB);
  }

  test::TTempDir dir;
  TParametersFormState params;
  TSilentProgress progress;
  TTestHost host;
  TCal cal;
  TColorFormState form;
  std::unique_ptr<TDocument> doc;
};

// ---------------------------------------------------------------- document branch

TEST_F(ColourFormTest, PresetMapsTheBackgroundByWeightedGreyKeepingItsAlphaWithOneUndoPoint) {
  const std::vector<TColor32> before = {kGreen200, kWhite, kBlack7, kRed90};
  SetBackground(4, 1, before);
  const int snapshotSteps = UndoPointSteps();
  form.ApplyGradientPreset("Gray");
  EXPECT_TRUE(test::HasPixels(doc->Background, 4, 1,
                              {Gray32(173, 200), Gray32(254, 255), Gray32(1, 7), Gray32(60, 90)}));
  EXPECT_EQ(GradientToString(form.GradientEditor), kGray);
  EXPECT_EQ(progress.Steps, 5 + snapshotSteps);
  EXPECT_EQ(progress.Completions, 0);
  EXPECT_EQ(form.SavedTarget.Width(), 10);
  EXPECT_EQ(form.SavedTarget.Height(), 10);
  // One snapshot, of the picture before the map.
  EXPECT_EQ(doc->UndoRedo().Snapshots().size(), 1u);
  EXPECT_EQ(doc->UndoRedo().ModifyCount(), 0);
  doc->UndoRedo().Undo();
  EXPECT_TRUE(test::HasPixels(doc->Background, 4, 1, before));
}

TEST_F(ColourFormTest, TheSelectedBitmapLayerIsMappedAndOldPhotoFindsItsPresetWhateverTheCase) {
  SetBackground(2, 1, {kWhite, kWhite});
  TBitmapLayerPlus* layer = doc->NewBitmapLayer(2, 1);
  ASSERT_EQ(doc->Selection(), layer);
  layer->Bitmap.SetPixel(0, 0, kGreen200);
  layer->Bitmap.SetPixel(1, 0, kBlack7);
  form.ApplyGradientPreset("Old Photo");
  EXPECT_TRUE(test::HasPixels(layer->Bitmap, 2, 1, {Color32(0x40, 0x20, 0x00, 200), Color32(0x40, 0x20, 0x00, 7)}));
  EXPECT_TRUE(test::HasPixels(doc->Background, 2, 1, {kWhite, kWhite}));
}

TEST_F(ColourFormTest, AMissingPresetMapsThroughTheGradientTheEditorHolds) {
  SetBackground(2, 1, {kGreen200, kBlack7});
  const int snapshotSteps = UndoPointSteps();
  form.ApplyGradientPreset("Nope");
  EXPECT_TRUE(test::HasPixels(doc->Background, 2, 1, {SetAlpha(0xFF336699u, 200), SetAlpha(0xFF336699u, 7)}));
  EXPECT_EQ(doc->UndoRedo().Snapshots().size(), 1u);
  EXPECT_EQ(progress.Steps, 5 + snapshotSteps);
}

TEST_F(ColourFormTest, AMalformedPresetIsRefusedBeforeAnythingChanges) {
  SetBackground(2, 1, {kGreen200, kBlack7});
  EXPECT_THROW(form.ApplyGradientPreset("bad"), EGradientStringError);
  EXPECT_TRUE(test::HasPixels(doc->Background, 2, 1, {kGreen200, kBlack7}));
  EXPECT_TRUE(doc->UndoRedo().Snapshots().empty());
  EXPECT_EQ(doc->UndoRedo().ModifyCount(), 0);
  EXPECT_EQ(progress.Steps, 0);
  EXPECT_EQ(GradientToString(form.GradientEditor), "$FF336699,$1388");
}

TEST_F(ColourFormTest, WithoutADocumentOrAnEngineNothingHappens) {
  host.Document = nullptr;
  form.ApplyGradientPreset("Gray");
  EXPECT_EQ(progress.Steps, 0);
  EXPECT_EQ(GradientToString(form.GradientEditor), "$FF336699,$1388");
  // The engine branch without an engine.
  host.Cal = nullptr;
  host.ClipMode = true;
  form.ApplyGradientPreset("Gray");
  EXPECT_EQ(progress.Steps, 0);
  EXPECT_EQ(GradientToString(form.GradientEditor), "$FF336699,$1388");
  // A program without a host has no document either.
  TColorFormState bare;
  bare.GradientEditor.SetGradient({0xFF336699u}, {0.5f});
  bare.ApplyGradientPreset("Gray");
  bare.RefreshGradientMap();
  EXPECT_EQ(GradientToString(bare.GradientEditor), "$FF336699,$1388");
}

TEST_F(ColourFormTest, TheTiledViewIsRedrawnAfterEachMapWhileItIsShown) {
  SetBackground(1, 1, {kWhite});
  form.ApplyGradientPreset("Gray");
  EXPECT_EQ(host.TiledRedraws, 0);
  host.Tiled = true;
  form.ApplyGradientPreset("Gray");
  EXPECT_EQ(host.TiledRedraws, 1);
}

// ---------------------------------------------------------------- off-screen rendering

TEST_F(ColourFormTest, OffScreenTheDocumentsPictureIsMappedIntoTheEngineAndLetterBoxed) {
  host.Render = false;
  const std::vector<TColor32> before = {kGreen200, kWhite, kBlack7, kRed90,
                                        kRed90,    kBlack7, kWhite, kGreen200};
  SetBackground(4, 2, before);
  cal.Prima.SetSize(96, 96);
  cal.Prima.Clear(clRed32);
  form.ApplyGradientPreset("Gray");
  // The document keeps its picture and no undo point is taken.
  EXPECT_TRUE(test::HasPixels(doc->Background, 4, 2, before));
  EXPECT_TRUE(doc->UndoRedo().Snapshots().empty());
  // Five steps of the preset, one of the off-screen map.
  EXPECT_EQ(progress.Steps, 6);
  // bmap: the map with the gradient's alpha.
  EXPECT_TRUE(test::HasPixels(cal.bmap, 4, 2,
                              {Gray32(173), Gray32(254), Gray32(1), Gray32(60),
                               Gray32(60), Gray32(1), Gray32(254), Gray32(173)}));
  // 4 x 2 into 96 x 96: t = Round((96 - 96 / 2) / 2) = 24, so rows 24..71,
  // each source pixel a 24 x 24 block; the margins are the button face.
  for (int x : {0, 50, 95}) {
    EXPECT_EQ(cal.Prima.Pixel(x, 0), kBtnFace);
    EXPECT_EQ(cal.Prima.Pixel(x, 23), kBtnFace);
    EXPECT_EQ(cal.Prima.Pixel(x, 72), kBtnFace);
    EXPECT_EQ(cal.Prima.Pixel(x, 95), kBtnFace);
  }
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(cal.Prima.Pixel(24 * i + 12, 24 + 24 * j + 12), cal.bmap.Pixel(i, j)) << i << "," << j;
  EXPECT_EQ(cal.Prima.Pixel(0, 24), Gray32(173));
  EXPECT_EQ(cal.Prima.Pixel(95, 71), Gray32(173));
}

TEST_F(ColourFormTest, OffScreenTheMapIsBlendedOverTheButtonFaceByItsAlpha) {
  host.Render = false;
  SetBackground(2, 2, {kGreen200, kWhite, kBlack7, kRed90});
  cal.Prima.SetSize(96, 96);
  form.ApplyGradientPreset("Clear");
  EXPECT_EQ(cal.bmap.Pixel(0, 0), 0x00FF0000u);
  for (int y : {0, 48, 95})
    for (int x : {0, 48, 95}) EXPECT_EQ(cal.Prima.Pixel(x, y), kBtnFace);
}

TEST(GradientMapPreviewRect, MarginsFollowTheAspectOfA96PixelPreviewRoundedHalfToEven) {
  struct Case {
    int W, H, PW, PH;
    TRect expected;
  };
  const Case cases[] = {
      {2, 1, 96, 96, {0, 24, 96, 72}},    // (96 - 48) / 2
      {5, 4, 96, 96, {0, 10, 96, 86}},    // (96 - 76.8) / 2 = 9.6
      {32, 1, 96, 96, {0, 46, 96, 50}},   // (96 - 3) / 2 = 46.5 goes to the even 46
      {1, 2, 96, 96, {24, 0, 72, 96}},    // taller than wide: left and right margins
      {1, 32, 60, 80, {46, 0, 14, 80}},   // the margins do not scale with the result
      {3, 3, 60, 60, {0, 0, 60, 60}},     // square: no margins
      {0, 5, 96, 96, {0, 0, 0, 0}},       // nothing to draw
  };
  for (const Case& c : cases) {
    const TRect r = GradientMapPreviewRect(c.W, c.H, c.PW, c.PH);
    EXPECT_EQ(r.Left, c.expected.Left) << c.W << "x" << c.H;
    EXPECT_EQ(r.Top, c.expected.Top) << c.W << "x" << c.H;
    EXPECT_EQ(r.Right, c.expected.Right) << c.W << "x" << c.H;
    EXPECT_EQ(r.Bottom, c.expected.Bottom) << c.W << "x" << c.H;
  }
}

// ---------------------------------------------------------------- engine branch

TEST_F(ColourFormTest, TheThumbnailSheetMapsTheEnginesPictureAndLeavesTheDocumentAlone) {
  struct Case {
    bool clipMode, fromDocument, engineSource;
  };
  const Case cases[] = {{true, true, true}, {true, false, true}, {false, false, true}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "PicClipMode " << c.clipMode << ", SourceFromDocument " << c.fromDocument);
    host.Render = false;
    host.ClipMode = c.clipMode;
    host.FromDocument = c.fromDocument;
    SetBackground(2, 2, {kWhite, kWhite, kWhite, kWhite});
    cal.Prima.SetSize(60, 60);
    cal.Prima.Clear(Color32(0, 255, 0));
    cal.Prima.FillRectS(30, 0, 60, 60, Color32(255, 0, 0));
    progress.Steps = 0;
    form.ApplyGradientPreset("Gray");
    EXPECT_TRUE(test::HasPixels(doc->Background, 2, 2, {kWhite, kWhite, kWhite, kWhite}));
    EXPECT_TRUE(doc->UndoRedo().Snapshots().empty());
    EXPECT_EQ(form.SavedTarget.Width(), 10);
    if (c.engineSource) {
      // Prima (60 x 60, square: no margins) read, mapped and drawn back 1:1.
      EXPECT_EQ(progress.Steps, 1);
      EXPECT_EQ(cal.bmap.Width(), 60);
      EXPECT_EQ(cal.Prima.Pixel(0, 0), Gray32(173));
      EXPECT_EQ(cal.Prima.Pixel(29, 59), Gray32(173));
      EXPECT_EQ(cal.Prima.Pixel(30, 0), Gray32(60));
      EXPECT_EQ(cal.Prima.Pixel(59, 59), Gray32(60));
    } else {
      EXPECT_EQ(progress.Steps, 6);
      EXPECT_EQ(cal.bmap.Width(), 2);
      EXPECT_EQ(cal.bmap.Pixel(0, 0), Gray32(254));
    }
  }
}

// ---------------------------------------------------------------- the live map

TEST_F(ColourFormTest, EveryRefreshMapsTheSavedGreyAndGivesBackTheSavedAlpha) {
  SetBackground(3, 1, {kGreen200, kBlack7, kRed90});
  TakeTarget();
  form.GradientEditor.SetGradient({0xFF0000FFu}, {0.5f});
  form.RefreshGradientMap();
  EXPECT_TRUE(test::HasPixels(doc->Background, 3, 1,
                              {SetAlpha(0xFF0000FFu, 200), SetAlpha(0xFF0000FFu, 7), SetAlpha(0xFF0000FFu, 90)}));
  // The next edit maps the picture as it was, not the last result.
  form.GradientEditor.SetGradient({clBlack32, clWhite32}, {0.0f, 1.0f});
  form.RefreshGradientMap();
  EXPECT_TRUE(test::HasPixels(doc->Background, 3, 1, {Gray32(173, 200), Gray32(1, 7), Gray32(60, 90)}));
  EXPECT_EQ(form.GradientMapTable[0], Gray32(1));
  EXPECT_EQ(form.GradientMapTable[255], Gray32(254));
  EXPECT_EQ(progress.Steps, 0);
}

TEST_F(ColourFormTest, AGreyMapOfAnotherPictureNeverReplacesTheTarget) {
  SetBackground(2, 1, {kGreen200, kBlack7});
  form.SavedTarget.SetSize(3, 3);
  form.SavedTarget.Clear(clWhite32);
  form.GreyMap.ReadFrom(form.SavedTarget, ctWeightedRGB);
  host.Tiled = true;
  form.RefreshGradientMap();
  EXPECT_TRUE(test::HasPixels(doc->Background, 2, 1, {kGreen200, kBlack7}));
  EXPECT_EQ(host.TiledRedraws, 0);
}

// ---------------------------------------------------------------- the gradient clipboard

TEST_F(ColourFormTest, PasteStaysOffUntilAGradientIsCopiedAnywhere) {
  SetBackground(2, 1, {kGreen200, kBlack7});
  TakeTarget();
  EXPECT_FALSE(GradientClipboard().CanPaste());
  EXPECT_FALSE(form.PasteGradient());
  EXPECT_EQ(GradientToString(form.GradientEditor), "$FF336699,$1388");
  EXPECT_TRUE(test::HasPixels(doc->Background, 2, 1, {kGreen200, kBlack7}));
  // A copy in the texture parameters window is pasted here and mapped at once.
  params.GradientEditor.SetGradient({clBlack32, clWhite32}, {0.0f, 1.0f});
  GradientClipboard().Copy(params.GradientEditor);
  EXPECT_TRUE(GradientClipboard().CanPaste());
  EXPECT_TRUE(form.PasteGradient());
  EXPECT_EQ(GradientToString(form.GradientEditor), kGray);
  EXPECT_TRUE(test::HasPixels(doc->Background, 2, 1, {Gray32(173, 200), Gray32(1, 7)}));
  // And a copy here is what the others paste.
  form.GradientEditor.SetGradient({clRed32, clBlue32}, {0.25f, 0.75f});
  form.CopyGradient();
  EXPECT_EQ(GradientClipboard().Text(), "$FFFF0000$FF0000FF,$09C4$1D4C");
}

// ---------------------------------------------------------------- the custom gradient

TEST_F(ColourFormTest, TheCustomGradientGoesToTheUsersCopyAndTheShippedFileStaysAsItWas) {
  const fs::path program = dir.Path / "program";
  const fs::path user = dir.Path / "user";
  fs::create_directories(program);
  const std::string shipped = std::string("G0=") + kGray + "\r\nGray=" + kGray + "\r\n";
  test::WriteBytes(program / kGradientPresetFile, shipped);
  params.LoadGradientPresets(program, user);
  ASSERT_EQ(params.GradientPresetList.Count(), 2);

  form.GradientEditor.SetGradient({clRed32, clGreen32}, {0.0f, 1.0f});
  form.SaveCustomGradient();
  form.GradientEditor.SetGradient({clBlue32, clGreen32}, {0.0f, 1.0f});
  form.SaveCustomGradient();

  EXPECT_EQ(test::ReadBytes(program / kGradientPresetFile), shipped);
  // The whole list, "Custom" appended once as the last line, nothing else left in the folder.
  EXPECT_EQ(test::ReadBytes(user / kGradientPresetFile),
            shipped + "Custom=$FF0000FF$FF00FF00,$0000$2710\r\n");
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(user)) ++files;
  EXPECT_EQ(files, 1);

  // The next start reads the user's copy, so choosing "Custom" finds it.
  TParametersFormState next;
  next.LoadGradientPresets(program, user);
  EXPECT_EQ(next.GradientPresetList.Values("Custom"), "$FF0000FF$FF00FF00,$0000$2710");
  // Without a copy of the user's the shipped file is read.
  TParametersFormState other;
  other.LoadGradientPresets(program, dir.Path / "nobody");
  EXPECT_EQ(other.GradientPresetList.Count(), 2);
}

TEST_F(ColourFormTest, AFailedSaveRaisesTheFileErrorAndLeavesTheFilesAsTheyWere) {
  const fs::path user = dir.Path / "user";
  fs::create_directories(user / kGradientPresetFile);  // a folder where the file belongs
  form.GradientEditor.SetGradient({clRed32, clGreen32}, {0.0f, 1.0f});
  EXPECT_THROW(form.SaveCustomGradient(), EFileError);
  EXPECT_TRUE(fs::is_directory(user / kGradientPresetFile));
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(user)) ++files;
  EXPECT_EQ(files, 1);
}

// A user's copy the program could not read gives way to the program's list
// for the run; saving "Custom" then writes that list, and the user's own
// file is kept aside, never written over. The trouble is told once.
TEST_F(ColourFormTest, AUsersCopyThatCannotBeReadIsKeptAsideWhenCustomIsSaved) {
  const fs::path program = dir.Path / "program";
  const fs::path user = dir.Path / "user";
  fs::create_directories(program);
  fs::create_directories(user);
  const std::string shipped = std::string("G0=") + kGray + "\r\nGray=" + kGray + "\r\n";
  test::WriteBytes(program / kGradientPresetFile, shipped);
  const std::string own = "G0=" + std::string(kMaxTextLineBytes + 1, '$') + "\r\nMine=" + kSepia + "\r\n";
  test::WriteBytes(user / kGradientPresetFile, own);

  const std::string message = params.LoadGradientPresets(program, user);
  EXPECT_NE(message.find("cannot be read"), std::string::npos) << message;
  EXPECT_EQ(params.GradientPresetList.Count(), 2);
  EXPECT_EQ(params.RefusedUserCopy, user / kGradientPresetFile);
  // The window's own load meets the same trouble: nothing more to tell.
  EXPECT_EQ(params.LoadGradientPresets(program, user), "");

  form.GradientEditor.SetGradient({clRed32, clGreen32}, {0.0f, 1.0f});
  const std::string note = form.SaveCustomGradient();
  const fs::path aside = user / (std::string(kGradientPresetFile) + ".unreadable");
  EXPECT_NE(note.find(aside.string()), std::string::npos) << note;
  EXPECT_EQ(test::ReadBytes(aside), own);
  EXPECT_EQ(test::ReadBytes(user / kGradientPresetFile), shipped + "Custom=$FFFF0000$FF00FF00,$0000$2710\r\n");
  // The copy now written is the user's: a second save writes over it alone.
  EXPECT_EQ(form.SaveCustomGradient(), "");
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(user)) ++files;
  EXPECT_EQ(files, 2);
  EXPECT_EQ(test::ReadBytes(aside), own);
}

TEST(UserDataFolder, IsTheProgramsFolderUnderTheUsersDataFolderAndIsCreated) {
  test::TTempDir dir;
  fs::path folder;
  {
    test::TScopedEnv data("XDG_DATA_HOME", dir.Path.string());
    folder = GetUserDataFolder();
  }
  EXPECT_EQ(folder, dir.Path / "qtx" / "");
  EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace qtx
