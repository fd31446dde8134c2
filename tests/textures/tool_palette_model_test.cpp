/*
 * Exercises the palette without a window: the tree built from the list, the page of buttons, the
 * drawing of a card, the model that joins them, and the geometry of the palette window. The model
 * asks a host what surrounds the palette and hands it the work of opening windows and generating
 * textures, so a recording host shows what a click led to. The current tool and the lock and busy
 * flags live in global texture and program state, which the fixture resets around each test. A
 * model gets its roots and host first, then FormCreate, the panel size and finally Init.
 */
#include "palette/tool_palette_model.h"

#include <gtest/gtest.h>

#include "os/folders.h"
#include "palette/organizer.h"
#include "services/app_flags.h"
#include "test_support.h"
#include "textures/texture_state.h"
#include "hosts/test_hosts.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;
using ModelLines = std::vector<std::string>;

// Names of the tree in order: galleries bare, toolboxes indented, with their lines.
std::vector<std::string> TreeOutline(const TPaletteTree& tree) {
  // Data is read for toolbox nodes alone; a gallery contributes just its text. The two numbers are
  // the first and last button line, so "Mixable 2-3" covers two buttons.
  std::vector<std::string> out;
  for (const TPaletteNode* n : tree.Nodes())
    out.push_back(n->IsToolbox() ? "  " + n->Text + " " + std::to_string(n->Data->Debut) + "-" +
                                       std::to_string(n->Data->Fin)
                                 : n->Text);
  return out;
}

TEST(PaletteTree, GalleriesAndToolboxesComeFromUnbrokenRuns) {
  const ModelLines lines = {
      "gal,Textures",           // 0
      "tlx,Mixable",            // 1
      "btn,0011001011,a,a,-1",  // 2
      "btn,0011001012,b,b,-1",  // 3
      ";btn,0011001013,c,c,-1", // 4: ends the run
      "btn,0011001014,d,d,-1",  // 5: in no toolbox
      "tlx,Empty",              // 6: a disabled line follows: no node
      ";btn,0011001015,e,e,-1", // 7
      "gal,Wallpaper",          // 8: a gallery line follows: no node
      "gal,Gradients",          // 9
      "tlx,Gradient 1",         // 10
      "btn,0000500500,g,g,-1",  // 11
  };
  TPaletteTree tree;
  tree.Build(lines);
  EXPECT_EQ(TreeOutline(tree), (ModelLines{"Textures", "  Mixable 2-3", "Gradients", "  Gradient 1 11-11"}));
  // The toolbox name comes first and its gallery second, and neither is compared by case.
  EXPECT_EQ(tree.FindToolboxNode("gradient 1", "GRADIENTS")->Text, "Gradient 1");
  EXPECT_EQ(tree.FindToolboxNode("Gradients", "Gradients"), nullptr);  // a gallery never matches
  EXPECT_EQ(tree.FindNodeFrom("Gradient 1", tree.First())->Parent->Text, "Gradients");
  // Num is the line of the toolbox itself, one before its first button here.
  EXPECT_EQ(tree.FindChildNode("mixable", tree.First())->Data->Num, 1);
}

// Node pointers must survive a rebuild while their names stay in the list, since the palette holds
// on to nodes between refreshes. The line range inside a kept node does change: C1 goes from 5 to
// 10 and back to 5.
TEST(PaletteTree, LaterBuildsKeepNodesPlaceNewGalleriesAndDropVanishedOnes) {
  TPaletteTree tree;
  tree.Build({"gal,A", "tlx,A1", "btn,1,x,x,-1", "gal,C", "tlx,C1", "btn,2,y,y,-1"});
  TPaletteNode* a1 = tree.FindToolboxNode("A1", "A");
  // Gallery B stands between A and C in the new list and must land there in the tree too, not at
  // its end.
  tree.Build({"gal,A", "tlx,A1", "btn,1,x,x,-1", "tlx,A2", "btn,3,z,z,-1", "gal,B", "tlx,B1", "btn,4,w,w,-1",
              "gal,C", "tlx,C1", "btn,2,y,y,-1"});
  EXPECT_EQ(tree.FindToolboxNode("A1", "A"), a1);  // the same node
  EXPECT_EQ(TreeOutline(tree), (ModelLines{"A", "  A1 2-2", "  A2 4-4", "B", "  B1 7-7", "C", "  C1 10-10"}));
  std::vector<std::string> deleted;
  // The handler is set just before the last build, so it records that build's removals alone. The
  // build drops A1, which means a1 must not be used from here on.
  tree.OnDelete = [&](TPaletteNode* n) { deleted.push_back(n->Text); };
  tree.Build({"gal,A", "tlx,A2", "btn,3,z,z,-1", "gal,C", "tlx,C1", "btn,2,y,y,-1"});
  EXPECT_EQ(TreeOutline(tree), (ModelLines{"A", "  A2 2-2", "C", "  C1 5-5"}));
  // Removal runs from the end of the tree backwards, and a child goes before its parent: B1, then
  // B, then A1. A handler can therefore still rely on the parent when a toolbox is reported.
  EXPECT_EQ(deleted, (ModelLines{"B1", "B", "A1"}));
  EXPECT_EQ(tree.FindToolboxNode("B1", "B"), nullptr);
}

// The page count is buttons per row times rows: 500 x 330 gives 5 x 3 = 15 and 263 x 530 gives 3 x
// 4 = 12. A height of 530 is five times the card height of 106, yet four rows result, so part of
// the height is not available to cards. A panel too small for a card, such as 40 x 40, still gets
// one button, which keeps both counts above zero.
TEST(PalettePage, ButtonsPerPageFollowThePanel) {
  const struct {
    int w, h, line, page;
  } cases[] = {{500, 330, 5, 15}, {98, 106, 1, 1}, {40, 40, 1, 1}, {99, 107, 1, 1}, {263, 530, 3, 12}};
  for (const auto& c : cases) {
    const TPageLayout l = ButtonsPerPage(c.w, c.h);
    EXPECT_EQ(l.NumBtnLine, c.line) << c.w << "x" << c.h;
    EXPECT_EQ(l.NumBtn, c.page) << c.w << "x" << c.h;
  }
}

TEST(PalettePage, ScrollingPagesRowByRowAndHidesWhenAllFit) {
  TToolboxPage page;
  page.SetPanelSize(500, 330);  // 5 a row, 15 a page
  page.Retarget(10, 16);        // 7 buttons
  page.ScrollTo(0);
  EXPECT_FALSE(page.Scroll.Visible);
  // The maximum is the button count less a page, plus a row less one: 7 - 15 + 5 - 1 = -4. It may
  // be negative, and the bar is then hidden.
  EXPECT_EQ(page.Scroll.Maximum, -4);
  ModelLines lines(60, "btn,0011001011,n,h,-1");
  page.Fill(lines);
  EXPECT_TRUE(page.Buttons[6].Visible);
  EXPECT_EQ(page.Buttons[6].Picture, 16);  // -1: the line itself
  EXPECT_FALSE(page.Buttons[7].Visible);
  // Slots past the last button are cleared as well as hidden, so no code of an earlier toolbox
  // stays behind in their Tag.
  EXPECT_EQ(page.Buttons[14].Tag, 0);

  page.Retarget(10, 49);  // 40 buttons
  page.ScrollTo(13);
  EXPECT_TRUE(page.Scroll.Visible);
  // By the same rule as above, 40 - 15 + 5 - 1 = 29. The last full page starts at 40 - 15 = 25, so
  // the positions 25 to 29 all stand for that last row.
  EXPECT_EQ(page.Scroll.Maximum, 29);
  EXPECT_EQ(page.State.ToolBoxPosition, 10);
  page.Fill(lines);
  EXPECT_EQ(page.Buttons[0].Line, 20);
  EXPECT_EQ(page.Buttons[14].Line, 34);
  // A release near the end snaps to it.
  page.ScrollTo(26);
  // Position 26 already shows the last page; letting go moves the thumb on to the maximum, so that
  // it rests at the end of the bar.
  page.ScrollReleased();
  EXPECT_EQ(page.Scroll.Position, 29);
  page.ScrollToLine(47);
  EXPECT_EQ(page.State.ToolBoxPosition, 25);
}

// The toolbox in between has three buttons and no selection, so position 10 and code 123 can come
// from the saved state alone. The scroll bar has to follow the restored position, or the next
// scroll would start from the wrong row.
TEST(PalettePage, AToolboxGetsItsPositionAndSelectionBack) {
  TToolboxPage page;
  page.SetPanelSize(500, 330);
  page.Retarget(10, 49);
  page.ScrollTo(10);
  page.State.BtnClick = 123;
  const TPageState a = page.Save();
  page.Retarget(60, 62);
  page.State.BtnClick = -1;
  page.ScrollTo(0);
  page.Restore(a);
  EXPECT_EQ(page.State.ToolBoxPosition, 10);
  EXPECT_EQ(page.Scroll.Position, 10);
  EXPECT_EQ(page.State.BtnClick, 123);
}

// Stands in for a real font: a fixed width per character makes the expected line breaks and
// positions computable, and Draw records its calls instead of painting.
class PaletteCardText : public ICardText {
 public:
  int Width(const std::string& t) override { return int(t.size()) * 7; }  // 7 pixels a character
  void Draw(TBitmap32&, int x, int y, const std::string& t) override { Drawn.push_back({x, y, t}); }
  struct TDrawn {
    int x, y;
    std::string text;
  };
  std::vector<TDrawn> Drawn;
};

// A name that fits in 72 pixels stays on one line; otherwise it is split at the first blank, which
// stays at the head of the second line. Each line is then shortened by itself: seven letters and
// three dots make 70 pixels, and one more letter would make 77.
TEST(PaletteCard, NamesSplitAtTheirFirstBlankAndShortenWithDots) {
  PaletteCardText text;
  const struct {
    const char* name;
    const char* line1;
    const char* line2;
  } cases[] = {
      {"Wood 1", "Wood 1", ""},                       // 42 pixels
      {"Abstract Art 01", "Abstract", " Art 01"},     // 105 pixels: split
      {"Extraordinarily", "Extraor...", ""},          // one word: shortened to fit 72
      {"Tiny Extraordinarily", "Tiny", " Extrao..."},  // the second line too
  };
  for (const auto& c : cases) {
    const auto [l1, l2] = CardNameLines(c.name, text);
    EXPECT_EQ(l1, c.line1) << c.name;
    EXPECT_EQ(l2, c.line2) << c.name;
    EXPECT_LE(text.Width(l1), 72);
    EXPECT_LE(text.Width(l2), 72);
  }
}

TEST(PaletteCard, TheCardShowsThumbnailFramesAndSelection) {
  PaletteCardText text;
  // At 60 x 64 and placed at (10, 9), the thumbnail covers columns 10 to 69 and rows 9 to 72. The
  // frame is drawn afterwards and takes its outermost pixels, which is why column 10 shows the
  // shadow and column 11 the picture.
  TBitmap32 thumb(60, 64);
  thumb.Clear(0xFF00AA00);
  TBitmap32 card;
  const TCardColours colours;
  DrawToolCard(card, thumb, "Wood 1", false, TCardMode::Show, colours, text);
  EXPECT_EQ(card.Width(), 82);
  EXPECT_EQ(card.Height(), 106);
  EXPECT_EQ(card.Pixel(40, 40), 0xFF00AA00u);    // the thumbnail at (10, 9)
  EXPECT_EQ(card.Pixel(11, 10), 0xFF00AA00u);
  EXPECT_EQ(card.Pixel(10, 40), colours.Shadow);  // the frame's left edge over it
  EXPECT_EQ(card.Pixel(0, 0), colours.Background);
  EXPECT_EQ(card.Pixel(40, 90), colours.Face);   // the band
  // The empty second line of a short name is not drawn at all.
  ASSERT_EQ(text.Drawn.size(), 1u);
  // The text is centred: half the card width of 82 is 41, and half of the 42 pixels of "Wood 1" is
  // 21.
  EXPECT_EQ(text.Drawn[0].x, 41 - 21);
  EXPECT_EQ(text.Drawn[0].y, 75);
  // Selecting redraws over the picture: blue outline, light band, same thumbnail.
  DrawToolCard(card, thumb, "Wood 1", true, TCardMode::Select, colours, text);
  EXPECT_EQ(card.Pixel(40, 1), colours.Selection);
  EXPECT_EQ(card.Pixel(40, 90), colours.Band);
  EXPECT_EQ(card.Pixel(40, 40), 0xFF00AA00u);
  EXPECT_EQ(colours.Band, Color32(0xB3, 0xE2, 0xFF));
  // Light is the second colour with 60 taken from each channel: 0x40 - 60 = 4 and 0xFF - 60 =
  // 0xC3.
  EXPECT_EQ(CardColours(0xFFF0F0F0, 0xFF40FFFF, 0xFF808080).Light, Color32(4, 0xC3, 0xC3));
}

// ---------------------------------------------------------------- the palette model

class PaletteTestHost : public test::TTestToolPaletteHost {
 public:
  TPaletteSurroundings S;
  int Beeps = 0, Generations = 0, Begins = 0, Ends = 0;
  std::vector<std::string> Calls;
  // Runs inside GenerateTexture, after the count has gone up, so a test can click again in the
  // middle of a generation or make it fail by throwing.
  std::function<void()> DuringGeneration;
  TPaletteSurroundings Surroundings() override { return S; }
  void Beep() override { ++Beeps; }
  void BeginPaletteGeneration() override { ++Begins; }
  void EndPaletteGeneration() override { ++Ends; }
  void GenerateTexture() override {
    ++Generations;
    if (DuringGeneration) DuringGeneration();
  }
  void ShowError(const std::string& t) override { Calls.push_back("error " + t); }
  void ShowVariations() override { Calls.push_back("variations"); }
  void RefreshVariations() override { Calls.push_back("refresh"); }
  void ShowColorMapDialog() override { Calls.push_back("colormap"); }
  void ShowClipartDialog() override { Calls.push_back("clipart"); }
  void ShowFrameDialog() override { Calls.push_back("frame"); }
  void OpenGalleryForTool(bool modal) override { Calls.push_back(modal ? "gallery modal" : "gallery"); }
  void ShowParameters() override { Calls.push_back("parameters"); }
  void ShowOrganizer() override {
    Calls.push_back("organizer");
    if (DuringOrganizer) DuringOrganizer();
  }
  // Runs while the model is waiting for the organizer, the moment at which tools and tree nodes
  // may disappear.
  std::function<void()> DuringOrganizer;
  TStoredPaletteSelection Stored;
  TStoredPaletteSelection StoredSelection() override { return Stored; }
};

class PaletteModel : public ::testing::Test {
 protected:
  test::TTempDir dir;
  PaletteTestHost host;
  TToolPaletteModel model;
  void SetUp() override {
    ResetTextureState();
    ResetProgramState();
    WriteFileAtomic(dir / "ToolPal.cfg",
                    "gal,Textures\ntlx,Editable 1\nbtn,0010001001,\"Wood 1\",\"Wood 1\",-1\n"
                    "btn,0010001002,FBM107 Blue,FBM107 Blue,-1\nbtn,0000996001,Clip,Clip,-1\n"
                    "tlx,Other\nbtn,0010002003,\"Old Wood 2\",\"Old Wood 2\",-1\n"
                    "gal,Effects\ntlx,Colors Change\nbtn,0000998959,Navy Map,Navy Map,-1\n");
    fs::create_directories(dir / "roots");
    model.Roots = {dir / "roots"};
    model.SetHost(&host);
    model.FormCreate(dir.Path);
    model.Page.SetPanelSize(500, 330);
    // Init comes last because it opens a toolbox and selects a button, which needs the list, the
    // host's stored selection and the page size.
    model.Init();
  }
  // Some tests leave the tool lock set or the current code changed; without the reset this would
  // leak into whichever test runs next.
  void TearDown() override {
    ResetTextureState();
    ResetProgramState();
  }
  int32_t Code() const { return TextureState().CurrentTextureCode; }
};

// With nothing stored, the default is the second button of Editable 1, not the first one on the
// page.
TEST_F(PaletteModel, TheFirstInitOpensTheDefaultToolboxAndSelectsItsButton) {
  ASSERT_NE(model.OpenToolbox(), nullptr);
  EXPECT_EQ(model.OpenToolbox()->Text, "Editable 1");
  EXPECT_EQ(model.Tabs(), (ModelLines{"Editable 1", "Other"}));
  EXPECT_EQ(model.Page.State.BtnClick, 10001002);
  EXPECT_EQ(Code(), 10001002);
  EXPECT_EQ(TextureState().CurrentToolName, "FBM107 Blue");
}

TEST_F(PaletteModel, TheStoredSelectionIsRestoredOnTheFirstInitOnly) {
  // The fixture's model has already had its first Init with nothing stored, so a fresh model is
  // needed to see the stored selection used.
  TToolPaletteModel other;
  other.Roots = model.Roots;
  host.Stored = {"Textures", "Other", "Old Wood.qvx"};
  other.SetHost(&host);
  other.FormCreate(dir.Path);
  other.Page.SetPanelSize(500, 330);
  other.Init();
  EXPECT_EQ(other.OpenToolbox()->Text, "Other");
  EXPECT_EQ(other.Page.State.BtnClick, 10002003);
  // The stored name matches the button "Old Wood 2" although it has an extension and lacks the
  // number. The current tool name keeps the stored spelling rather than the button's.
  EXPECT_EQ(TextureState().CurrentToolName, "Old Wood.qvx");
  other.SetFilterFocus("Effects", "Colors Change", "Navy");
  // A refresh after the user has moved on must stay with the toolbox now open and not return to
  // the stored one.
  other.UpDateToolPal();
  EXPECT_EQ(other.OpenToolbox()->Text, "Colors Change");
}

TEST_F(PaletteModel, TabsSwitchToolboxesAndKeepTheirSelection) {
  model.TabControl1Change(1);
  EXPECT_EQ(model.OpenToolbox()->Text, "Other");
  // A toolbox opened for the first time has no selected button, even though one was selected in
  // the toolbox just left.
  EXPECT_EQ(model.Page.State.BtnClick, -1);
  ASSERT_EQ(model.ToolBoxClick(0, false, false), TToolPaletteModel::TClick::Selected);
  model.TabControl1Change(0);
  EXPECT_EQ(model.Page.State.BtnClick, 10001002);
  model.TabControl1Change(1);
  EXPECT_EQ(model.Page.State.BtnClick, 10002003);
  EXPECT_EQ(Code(), 10002003);
}

// A focused parameters window refuses clicks unless it is mixing, and the tool lock refuses them
// unless the text tool or the gallery has the focus. A refused click beeps once and leaves the
// current tool alone.
TEST_F(PaletteModel, ClicksAreRefusedWhileAnotherWindowHoldsThePalette) {
  const struct {
    const char* what;
    std::function<void(TPaletteSurroundings&)> set;
    bool refused;
  } cases[] = {
      {"nothing in the way", [](TPaletteSurroundings&) {}, false},
      {"variations focused", [](TPaletteSurroundings& s) { s.VariationsFocused = true; }, true},
      {"parameters focused", [](TPaletteSurroundings& s) { s.ParametersFocused = true; }, true},
      {"parameters mixing", [](TPaletteSurroundings& s) { s.ParametersFocused = s.ParametersMix = true; }, false},
      {"tool lock", [](TPaletteSurroundings&) { ProgramState().ToolLock = true; }, true},
      {"tool lock, text tool", [](TPaletteSurroundings& s) { ProgramState().ToolLock = s.TextToolFocused = true; }, false},
      {"tool lock, gallery", [](TPaletteSurroundings& s) { ProgramState().ToolLock = s.GalleryFocused = true; }, false},
      {"making a selection", [](TPaletteSurroundings& s) { s.MakeSelectMode = true; }, true},
  };
  for (const auto& c : cases) {
    // The surroundings and the lock are cleared before the click on button 1, because that click
    // must succeed to give each case the same starting tool. Otherwise the state of the previous
    // case would block it.
    host.S = {};
    ProgramState().ToolLock = false;
    model.ToolBoxClick(1, false, false);  // back to FBM107
    c.set(host.S);
    const int beeps = host.Beeps;
    const auto result = model.ToolBoxClick(0, false, false);
    EXPECT_EQ(result == TToolPaletteModel::TClick::Beeped, c.refused) << c.what;
    EXPECT_EQ(host.Beeps - beeps, c.refused ? 1 : 0) << c.what;
    EXPECT_EQ(Code(), c.refused ? 10001002 : 10001001) << c.what;
    // While mixing, the code changes to the clicked tool but the tool name is emptied.
    EXPECT_EQ(TextureState().CurrentToolName, c.refused ? "FBM107 Blue" : host.S.ParametersMix ? "" : "Wood 1")
        << c.what;
  }
}

// Both ways of starting a generation, the double click and the engage command, must be refused
// while one is running. Each refusal beeps, which makes two beeps for a single generation.
TEST_F(PaletteModel, ADoubleClickGeneratesOnceEvenWhenClickedAgainMeanwhile) {
  host.DuringGeneration = [&] {
    EXPECT_TRUE(ProgramState().PaletteGenerationBusy);
    EXPECT_EQ(model.ToolBoxClick(0, false, true), TToolPaletteModel::TClick::Beeped);
    model.PopupEngageClick();
  };
  EXPECT_EQ(model.ToolBoxClick(0, false, true), TToolPaletteModel::TClick::Generated);
  EXPECT_EQ(host.Generations, 1);
  EXPECT_EQ(host.Beeps, 2);
  EXPECT_EQ(host.Begins, 1);
  EXPECT_EQ(host.Ends, 1);
  EXPECT_FALSE(ProgramState().PaletteGenerationBusy);
  // An error ends the generation just as well.
  host.DuringGeneration = [] { throw std::runtime_error("broken recipe"); };
  // The exception is caught inside the model: its text goes to ShowError, and the end call still
  // balances the begin call. Without that, the busy flag would lock out later generations.
  model.PopupEngageClick();
  EXPECT_EQ(host.Ends, 2);
  EXPECT_FALSE(model.Generating());
  EXPECT_EQ(host.Calls.back(), "error broken recipe");
  // The parameters or the gallery window in front: the double click only selects.
  host.DuringGeneration = nullptr;
  host.S.GalleryFocused = true;
  EXPECT_EQ(model.ToolBoxClick(1, false, true), TToolPaletteModel::TClick::Selected);
  // Still two: the first one and the one that threw, which was counted before it failed.
  EXPECT_EQ(host.Generations, 2);
}

// The window follows from the number of the current code. The codes 1043001 and 10043001 differ by
// one digit yet lead to the gallery and the parameters. The expected "gallery" also shows that it
// is opened without being modal.
TEST_F(PaletteModel, ParametersOpenTheWindowOfTheToolsFamily) {
  const struct {
    int32_t code;
    const char* call;
  } cases[] = {
      {998959, "colormap"},       {996001, "clipart"},         {994001, "frame"},
      {10044001, "gallery"},      {1043001, "gallery"},        {10043001, "parameters"},
      {10001001, "parameters"},
  };
  for (const auto& c : cases) {
    host.Calls.clear();
    TextureState().CurrentTextureCode = c.code;
    model.PopupParametersClick();
    ASSERT_EQ(host.Calls.size(), 1u) << c.code;
    EXPECT_EQ(host.Calls[0], c.call) << c.code;
  }
  host.Calls.clear();
  // This code has no window to open, so the command does nothing and reports no error.
  TextureState().CurrentTextureCode = 899;
  model.PopupParametersClick();
  EXPECT_TRUE(host.Calls.empty());
  // Parameters that are already active are not opened again, whereas active variations are
  // refreshed in place.
  host.S.ParametersActive = true;
  TextureState().CurrentTextureCode = 10001001;
  model.PopupParametersClick();
  EXPECT_TRUE(host.Calls.empty());
  host.S.VariationsActive = true;
  model.PopupVariationsClick();
  host.S.VariationsActive = false;
  model.PopupVariationsClick();
  EXPECT_EQ(host.Calls, (ModelLines{"refresh", "variations"}));
}

TEST_F(PaletteModel, TheToolBarFollowsTheDocumentTheCodeAndTheDialogs) {
  host.S.DocumentActive = true;
  model.ToolPalToolBarInit(true);
  EXPECT_TRUE(model.Commands().btnEngage);
  EXPECT_TRUE(model.Commands().btnVariations);
  EXPECT_TRUE(model.Commands().btnParameters);
  // A clipart tool can still be applied but has no variations, so the two buttons must not be tied
  // together.
  model.ToolBoxClick(2, false, false);  // the clipart code
  model.ToolPalToolBarInit(true);
  EXPECT_TRUE(model.Commands().btnEngage);
  EXPECT_FALSE(model.Commands().btnVariations);
  TextureState().CurrentTextureCode = 899;
  model.ToolPalToolBarInit(true);
  EXPECT_FALSE(model.Commands().btnEngage || model.Commands().btnVariations || model.Commands().btnParameters);
  TextureState().CurrentTextureCode = 10001001;
  // A visible variations window blocks the palette even though the document is active and the code
  // is usable.
  host.S.VariationsVisible = true;
  model.ToolPalToolBarInit(true);
  EXPECT_FALSE(model.Commands().btnEngage);
  EXPECT_TRUE(model.PaletteBlocked());
  // This clears the variations flag together with the active document, so what now disables the
  // commands is the lack of a document.
  host.S = {};
  model.ToolPalToolBarInit(true);
  EXPECT_FALSE(model.Commands().btnEngage);
  EXPECT_FALSE(model.Commands().mEngage);
}

TEST_F(PaletteModel, SearchShowsItsGalleryUntilASearchFindsNothing) {
  EXPECT_TRUE(model.btnFindClick("wood"));
  ASSERT_NE(model.OpenGallery(), nullptr);
  EXPECT_EQ(model.OpenGallery()->Text, "Search Result");
  EXPECT_EQ(model.Tabs(), ModelLines{"Tools"});
  ASSERT_EQ(model.SearchResults().size(), 4u);
  // The results show their buttons' own thumbnails (lines 2 and 6 of the
  // list), not the cells of the lines the results stand on.
  ASSERT_GE(model.Page.Buttons.size(), 2u);
  EXPECT_EQ(model.Page.Buttons[0].Picture, 2);
  EXPECT_EQ(model.Page.Buttons[1].Picture, 6);
  model.ToolBoxClick(1, false, false);  // Old Wood 2
  model.ToolPalPopupMenuPopup(true, true);
  EXPECT_TRUE(model.Commands().PopupFindVisible);
  EXPECT_EQ(model.Commands().PopupFindCaption, "Open containing group");
  // Leaves the search result for the toolbox the tool really belongs to and selects the same
  // button there.
  model.PopupFindClick();
  EXPECT_EQ(model.OpenToolbox()->Text, "Other");
  EXPECT_EQ(model.Page.State.BtnClick, 10002003);
  EXPECT_EQ(model.SearchHistory, ModelLines{"wood"});
  // The return value tells that a search was run, not that it found something: "granite" has no
  // match and still returns true and enters the history. An empty text returns false and leaves
  // the history as it was, newest first.
  EXPECT_TRUE(model.btnFindClick("granite"));
  EXPECT_EQ(model.Tree().FindChildNode("Search Result", nullptr), nullptr);
  EXPECT_EQ(model.OpenToolbox()->Text, "Editable 1");
  EXPECT_FALSE(model.btnFindClick(""));
  EXPECT_EQ(model.SearchHistory, (ModelLines{"granite", "wood"}));
}

// User tools get negative codes counting down from -1000000000 in the order the scan meets them. A
// code therefore belongs to a position in the scan and not to a file, and it can change when
// folders are added or removed.
TEST_F(PaletteModel, UserToolsJoinTheTreeAndTakeTheirIconFromTheirFile) {
  fs::create_directories(dir / "roots/Textures/Editable 1");
  fs::create_directories(dir / "roots/Library/Misc");
  test::WriteBytes(dir / "roots/Textures/Editable 1/Mine.qvx", "x");
  test::WriteBytes(dir / "roots/Library/Misc/Abstract Art 01@Misc@Team.qvx", "x");
  model.UpDateToolPal();
  EXPECT_EQ(TextureState().UserToolFiles.size(), 2u);
  ASSERT_NE(model.Tree().FindToolboxNode("Misc", "Library"), nullptr);
  // The scan met Library before Textures.
  model.SetFilterFocus("Textures", "Editable 1", "Mine.qvx");
  EXPECT_EQ(model.Page.State.BtnClick, -1000000001);
  model.SetFilterFocus("Library", "Misc", "Abstract");
  EXPECT_EQ(model.Page.State.BtnClick, -1000000000);
  // The button's name ends at the first @ of the file name, so the group and team parts are not
  // shown.
  EXPECT_EQ(model.Page.Buttons[0].Name, "Abstract Art 01");
  TBitmap32 icon;
  EXPECT_FALSE(model.ButtonThumbnail(model.Page.Buttons[0], icon));  // "x" is no picture
  // A toolbox emptied outside the program leaves the tree at the next refresh.
  fs::remove_all(dir / "roots/Library");
  model.UpDateToolPal();
  EXPECT_EQ(model.Tree().FindToolboxNode("Misc", "Library"), nullptr);
}

// What the palette shows once its view is gone: the default toolbox of a
// start, its node selected, its gallery's tabs up and its page drawn from its
// own lines, never a page of lines that belong to no toolbox.
void ExpectTheStartView(const TToolPaletteModel& model) {
  // A failed ASSERT leaves this helper alone and not the calling test. Here it guards the node
  // pointers that are dereferenced below.
  ASSERT_NE(model.OpenGallery(), nullptr);
  ASSERT_NE(model.OpenToolbox(), nullptr);
  EXPECT_EQ(model.OpenGallery()->Text, "Textures");
  EXPECT_EQ(model.OpenToolbox()->Text, "Editable 1");
  EXPECT_EQ(model.SelectedNode(), model.OpenToolbox());
  EXPECT_EQ(model.Tabs(), (ModelLines{"Editable 1", "Other"}));
  EXPECT_EQ(model.TabIndex(), 0);
  // The page must start on the first line of the open toolbox; comparing names alone would miss a
  // page still set to the lines of the deleted one.
  EXPECT_EQ(model.Page.State.Debut, model.OpenToolbox()->Data->Debut);
  EXPECT_EQ(model.Page.State.BtnClick, 10001002);
  EXPECT_EQ(TextureState().CurrentToolName, "FBM107 Blue");
}

// The organizer deletes the one tool of a library gallery, and with it the
// gallery's node: the palette, refreshed as the organizer closes, opens as
// at a start. Opened on a gallery that stays, it shows that gallery again.
TEST_F(PaletteModel, AfterTheOrganizerDeletedTheGalleryShownThePaletteOpensAsAtAStart) {
  fs::create_directories(dir / "roots/Library/Misc");
  test::WriteBytes(dir / "roots/Library/Misc/Abstract Art 01@Misc@Team.qvx", "x");
  model.UpDateToolPal();
  model.SetFilterFocus("Library", "Misc", "Abstract");
  ASSERT_NE(model.OpenToolbox(), nullptr);
  ASSERT_EQ(model.OpenToolbox()->Text, "Misc");
  // The file and the node both go while btnOrganizeClick is still running, so the model comes back
  // to find the toolbox it had open gone.
  host.DuringOrganizer = [&] {
    fs::remove(dir / "roots/Library/Misc/Abstract Art 01@Misc@Team.qvx");
    OrganizerDeleteNodes(model.Tree(), "Misc", "Library", false, false);
  };
  model.btnOrganizeClick();
  EXPECT_EQ(model.Tree().FindChildNode("Library", nullptr), nullptr);
  ExpectTheStartView(model);

  model.SetFilterFocus("Effects", "Colors Change", "Navy");
  // Cleared so that the second visit changes nothing and tests the plain return to the same
  // gallery.
  host.DuringOrganizer = nullptr;
  model.btnOrganizeClick();
  ASSERT_NE(model.OpenToolbox(), nullptr);
  EXPECT_EQ(model.OpenToolbox()->Text, "Colors Change");
  EXPECT_EQ(model.SelectedNode(), model.OpenToolbox());
  EXPECT_EQ(model.Tabs(), ModelLines{"Colors Change"});
}

// A first start whose stored toolbox is no longer in the list opens the
// default view, under the default tool's name.
TEST_F(PaletteModel, AStoredSelectionThatIsGoneOpensTheDefaultView) {
  TToolPaletteModel other;
  other.Roots = model.Roots;
  // No Library folder exists in this test, so neither the gallery nor the toolbox can be found.
  host.Stored = {"Library", "Misc", "Abstract Art 01"};
  other.SetHost(&host);
  other.FormCreate(dir.Path);
  other.Page.SetPanelSize(500, 330);
  other.Init();
  ExpectTheStartView(other);
}

TEST(PaletteGeometry, TheStripKeepsItsEdgeAndTheSizeSnapsToWholeButtons) {
  // A palette 400 high at top 700, the work area ending at 1040.
  EXPECT_EQ(RolledUpBounds({300, 700, 600, 400}, 1920, 1040, false, 0), (TPaletteBounds{654, 1008, 246, 32}));
  // Ending at 500, this palette is inside the work area and the strip keeps its top of 100.
  EXPECT_EQ(RolledUpBounds({300, 100, 600, 400}, 1920, 1040, false, 0), (TPaletteBounds{654, 100, 246, 32}));
  // The right edge is limited to the screen, 1920 - 246 = 1674. With the flag set, 900 takes the
  // place of 1040 as the lower limit: 900 - 32 = 868.
  EXPECT_EQ(RolledUpBounds({1800, 700, 600, 400}, 1920, 1040, true, 900), (TPaletteBounds{1674, 868, 246, 32}));
  int w = 140 + 43 + 100 + 10, h = 500;
  SnapPaletteSize(w, h, 10, 30, 140, 75);  // f = 1, E = 48
  // The width shrinks from 293 to 267. The 125 equals the 43 of the starting width plus one card
  // of 82, so a single column remains.
  EXPECT_EQ(w, 140 + 2 + 125);
  // What is left of the height after the fixed parts, 75 + 48 + 2 = 125, must be whole rows of
  // 106.
  EXPECT_EQ((h - 75 - 48 - 2) % 106, 0);
  // The right edge would be at 2100, so the palette moves left to 1920 - 600 = 1320; its size and
  // top stay as they are.
  EXPECT_EQ(FitOnMonitor({1500, 100, 600, 400}, 1920, 1080), (TPaletteBounds{1320, 100, 600, 400}));
}

}  // namespace
}  // namespace qtx
