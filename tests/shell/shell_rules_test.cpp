/*
 * Checks the shell's decision rules as plain functions, without creating a main window: command
 * line parsing, zoom steps, idle-time menu states, layer menus and start-up choices. The larger
 * tests run a table in which each row feeds an input struct, a document or an ini text to a rule
 * and compares the answer. Some idle results are optionals, where an empty value means that no
 * decision was made, which is not the same as false. The layer menu tests build a real TDocument
 * for each row and turn the returned flags into one string of short names, so the order of those
 * names matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ini/ini_file.h"
#include "shell/command_line.h"
#include "shell/idle_rules.h"
#include "shell/layer_menu_rules.h"
#include "shell/start_up_check.h"
#include "document/zoom.h"
#include "test_support.h"

namespace qtx {
namespace {

// The arguments are read as one text with a blank after each, and what follows the program file is
// kept. "C:\Program", "Files\qtx.exe", "sky.png" thus loses everything through qtx.exe and leaves
// sky.png. The extension counts in capitals too, as tool.EXE shows, but not in the middle of a
// folder name such as my.exe.files.
TEST(CommandLine, JoiningRule) {
  using V = std::vector<std::string>;
  struct Case {
    V args;
    std::string joined;
  } cases[] = {
      {V{"/home/u/My", "Pictures/sky.png"}, "/home/u/My Pictures/sky.png"},  // a split path made whole
      {V{"C:\\Prog\\qtx.exe", "sky.png"}, "sky.png"},                         // the program file is dropped
      {V{"sky.png", "tool.EXE"}, ""},                                         // a program file last: nothing
      {V{"/data/my.exe.files/a.png"}, "/data/my.exe.files/a.png"},            // .exe inside a folder name
      {V{"C:\\Program", "Files\\qtx.exe", "sky.png"}, "sky.png"},              // a split program path
      {V{}, ""},
      {V{"a", "", "b"}, "a  b"},  // an empty argument keeps its blank
  };
  // Trimming lets the table hold plain paths; the trailing blank itself is checked after the loop.
  for (const Case& c : cases) EXPECT_EQ(TrimRightBlanks(JoinCommandLine(c.args)), c.joined);
  EXPECT_EQ(JoinCommandLine({"x.png"}), "x.png ");  // the rule keeps the trailing blank
}

// Once a leading program file is dropped, the arguments open one by one if each names a file;
// otherwise they are joined into a single path. With a.png present and missing.png absent the
// result is the one text "/p/a.png /p/missing.png", not the good file alone. No arguments give an
// empty list, not a list holding an empty path.
TEST(CommandLine, SeveralFilesOpenEachWhenEachIsAFile) {
  using V = std::vector<std::string>;
  const std::set<std::string> files{"/p/a.png", "/p/b.qtx", "/home/u/My Pictures/sky.png"};
  // Takes the place of a disk lookup, so the rows need no real files.
  auto isFile = [&](const std::string& p) { return files.count(p) > 0; };
  struct Case {
    V args, opened;
  } cases[] = {
      {V{"/p/a.png", "/p/b.qtx"}, V{"/p/a.png", "/p/b.qtx"}},
      {V{"/usr/bin/qtx.exe", "/p/a.png", "/p/b.qtx"}, V{"/p/a.png", "/p/b.qtx"}},
      {V{"/home/u/My", "Pictures/sky.png"}, V{"/home/u/My Pictures/sky.png"}},  // split path: joined
      {V{"/p/a.png", "/p/missing.png"}, V{"/p/a.png /p/missing.png"}},          // not all files: as joined
      {V{"/p/a.png"}, V{"/p/a.png"}},
      {V{}, V{}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineFiles(c.args, isFile), c.opened);
}

// The offset can move the result: 150 gives index 10 with offset 0 but 9 with offset 1, while 100
// gives 9 with both. Values and indexes past the end are held at the last step, so 5000 maps to
// index 17 like 1600, and ZoomLevel(99) returns 1600.
TEST(Zoom, IndexOfValues) {
  struct Case {
    int value, offset, index;
  } cases[] = {{150, 0, 10}, {150, 1, 9}, {100, 1, 9}, {100, 0, 9}, {1, 0, 1}, {1600, 1, 17}, {5000, 0, 17}, {0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(ZoomIndexOf(c.value, c.offset), c.index) << c.value << "/" << c.offset;
  EXPECT_EQ(ZoomLevel(9), 100);
  EXPECT_EQ(ZoomLevel(0), 1);
  EXPECT_EQ(ZoomLevel(99), 1600);
}

TEST(IdleRules, NoDocumentHidesDocumentMenusAndKeepsTheHandOffTimer) {
  TIdleInput in;
  in.Foreground = TForegroundWindow::Other;
  in.ClipboardHasBitmap = true;
  const TIdleOutput out = IdleRules(in);
  // The timer keeps running here although another program is in front; with a document open the
  // same foreground stops it, as a row of the table below shows.
  EXPECT_TRUE(out.HandOffTimerEnabled);
  EXPECT_EQ(out.LayersMenuVisible, false);
  EXPECT_EQ(out.DocumentMenusVisible, false);
  EXPECT_EQ(out.FiltersMenuVisible, false);
  // An empty optional does not compare equal to false, so this also proves that the rule reached a
  // decision.
  EXPECT_EQ(out.SaveEnabled, false);
  EXPECT_EQ(out.UndoRedoEnabled, false);
  EXPECT_TRUE(out.HideWindowListAndPlugInBar);
  // Paste as a new image works without a document; as a new layer it stays as it is.
  EXPECT_EQ(out.PasteAsNewImageEnabled, true);
  EXPECT_EQ(out.PasteAsNewLayerEnabled, false);
}

TEST(IdleRules, Table) {
  struct Case {
    const char* what;
    TIdleInput in;
    bool layersMenu, makeSelection, cutCopy, pasteLayer, pasteImage, timer;
  };
  TIdleInput doc;
  doc.HasDocument = true;
  doc.ClipboardHasBitmap = true;
  // Changes a copy of the base input, so one row's setting cannot leak into the next.
  auto with = [&](auto change) {
    TIdleInput i = doc;
    change(i);
    return i;
  };
  // Rows differ from the plain document in one condition, so a changed column can be traced to it.
  // Make-selection mode blocks pasting as a layer but not as an image, while work in progress
  // blocks both.
  const Case cases[] = {
      {"plain document", doc, true, true, true, true, true, true},
      {"pending selection", with([](TIdleInput& i) { i.Selector = 2; }), false, false, true, true, true, true},
      {"make-selection mode", with([](TIdleInput& i) { i.MakeSelectMode = true; }), false, true, true, false, true, true},
      {"work in progress", with([](TIdleInput& i) { i.WorkInProgress = true; }), false, true, true, false, false, true},
      {"tiled view", with([](TIdleInput& i) { i.TiledViewShown = true; }), true, true, false, false, false, true},
      {"other program in front", with([](TIdleInput& i) { i.Foreground = TForegroundWindow::Other; }), true, true, true,
       true, true, false},
      {"generating in the background",
       with([](TIdleInput& i) {
         i.Foreground = TForegroundWindow::Other;
         // With the same foreground as the row above, this flag alone turns the timer back on.
         i.GeneratingTexture = true;
       }),
       true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TIdleOutput out = IdleRules(c.in);
    // An unset optional is replaced by the opposite of the expected value, so an entry left
    // undecided fails the row instead of passing by chance.
    EXPECT_EQ(out.LayersMenuVisible.value_or(!c.layersMenu), c.layersMenu);
    EXPECT_EQ(out.MakeSelectionEnabled.value_or(!c.makeSelection), c.makeSelection);
    EXPECT_EQ(out.CutCopyEnabled.value_or(!c.cutCopy), c.cutCopy);
    EXPECT_EQ(out.PasteAsNewLayerEnabled.value_or(!c.pasteLayer), c.pasteLayer);
    EXPECT_EQ(out.PasteAsNewImageEnabled.value_or(!c.pasteImage), c.pasteImage);
    EXPECT_EQ(out.HandOffTimerEnabled, c.timer);
    EXPECT_EQ(out.FiltersMenuVisible, false);  // the Filters menu stays hidden
  }
}

TEST(IdleRules, RevertNeedsAModifiedDocumentOnDisk) {
  TIdleInput in;
  in.ModifiedAndOnDisk = true;  // without a document it counts for nothing
  EXPECT_EQ(IdleRules(in).RevertEnabled, false);
  in.HasDocument = true;
  EXPECT_EQ(IdleRules(in).RevertEnabled, true);
  in.ModifiedAndOnDisk = false;
  EXPECT_EQ(IdleRules(in).RevertEnabled, false);
}

TEST(IdleRules, ExportToTheWebNeedsADocument) {
  TIdleInput in;
  EXPECT_EQ(IdleRules(in).ExportToWebEnabled, false);
  in.HasDocument = true;
  EXPECT_EQ(IdleRules(in).ExportToWebEnabled, true);
}

TEST(IdleRules, AFreeTransformHoldsThePaletteButtonsUnlessTheTextToolIsAtWork) {
  // All four combinations are listed: the tool bar is disabled in just one, work in progress
  // without the text tool focused.
  const struct {
    bool work, text, enabled;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    TIdleInput in;
    in.HasDocument = true;
    in.WorkInProgress = c.work;
    in.TextToolFocused = c.text;
    EXPECT_EQ(IdleRules(in).PaletteToolBarEnabled, c.enabled) << c.work << c.text;
  }
  TIdleInput early;
  early.ToolFormsCreated = false;  // before the texture windows exist the handler stops earlier
  // No value, rather than false: the tool bar gets no decision at all at this stage.
  EXPECT_FALSE(IdleRules(early).PaletteToolBarEnabled.has_value());
}

// MainClosing outranks the other requests. The same input, with a close request and pending files,
// yields no action while it is set and both actions once it is cleared. SaveEnabled stays empty,
// whereas the test without a document above gets a definite false.
TEST(IdleRules, ClosingMakesTheHandlerInert) {
  TIdleInput in;
  in.MainClosing = true;
  in.CloseRequested = true;
  in.PendingFiles = true;
  const TIdleOutput out = IdleRules(in);
  EXPECT_FALSE(out.CloseMainWindow);
  EXPECT_FALSE(out.OpenNextPendingFile);
  EXPECT_FALSE(out.SaveEnabled.has_value());
  in.MainClosing = false;
  EXPECT_TRUE(IdleRules(in).CloseMainWindow);
  EXPECT_TRUE(IdleRules(in).OpenNextPendingFile);
}


// ------------------------------------------------------------- Layers menu

// The entries a state enables, by short names, for readable expectations.
std::string Names(std::initializer_list<std::pair<bool, const char*>> entries) {
  // Names are joined by single blanks in the order of the list, so an expected string must follow
  // that order; with no flag on the result is empty.
  std::string out;
  for (const auto& [on, name] : entries) {
    if (on) out += out.empty() ? name : std::string(" ") + name;
  }
  return out;
}

std::string Enabled(const TLayersMenuState& s) {
  return Names({{s.NewBitmapLayer, "new"},
                {s.MaskAlpha, "mask"},
                {s.SaveLayerAs, "save"},
                {s.FlattenLayer, "flatten1"},
                {s.FlattenAll, "flattenAll"},
                {s.SelectLayer, "select"},
                {s.LayerName, "name"},
                {s.EditText, "text"}});
}

std::string Enabled(const TArrangeMenuState& s) {
  return Names({{s.BringToFront, "up"},
                {s.SendToBack, "down"},
                {s.Scaled, "scaled"},
                {s.ScaledChecked, "scaledChecked"},
                {s.Delete, "delete"},
                {s.ShowHide, "showHide"},
                {s.ShowHideHides, "says:hide"}});
}

class LayerMenuRulesTest : public ::testing::Test {
 protected:
  // A fresh 20 x 10 opaque document, changed by `setup`.
  TDocument& Doc(const std::function<void(TDocument&)>& setup) {
    // Each call replaces the previous document, so a reference returned earlier is no longer
    // valid. The setup runs last and can therefore alter the background as well as the layers.
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background.SetSize(20, 10);
    doc->Background.Clear(0xFF808080u);
    setup(*doc);
    return *doc;
  }
  static TMaskLayer* AddMask(TDocument& d) {
    // The mask has the size of the background made by Doc. Ownership passes to the document, and
    // the pointer returned is only a view of it.
    auto mask = std::make_unique<TMaskLayer>();
    mask->Bitmap.SetSize(20, 10);
    return static_cast<TMaskLayer*>(d.AddLayer(std::move(mask)));
  }
  // Declared before doc, so the document is destroyed before the folder object whose path it was
  // given.
  test::TTempDir dir;
  std::unique_ptr<TDocument> doc;
};

// The count is the layers plus one for the selection frame, which appears with the first selection
// and stays after deselecting. One bitmap layer therefore counts 1 + 1 = 2, selected or not. In
// these rows a count of 2 enables flattenAll and select even with nothing selected, and a count of
// 1 leaves just "new", unless the background is empty.
TEST_F(LayerMenuRulesTest, LayersMenuFollowsTheCollectionWithItsSelectionFrame) {
  struct Case {
    const char* what;
    std::function<void(TDocument&)> setup;
    const char* enabled;
    int count;
  };
  const auto none = [](TDocument&) {};
  const Case cases[] = {
      {"no layers", none, "new", 0},
      {"one layer, selected", [](TDocument& d) { d.NewBitmapLayer(4, 4); }, "new mask save flatten1 flattenAll select name text",
       2},
      {"one layer, deselected: the frame still counts",
       [](TDocument& d) {
         d.NewBitmapLayer(4, 4);
         d.SetSelection(nullptr);
       },
       "new flattenAll select", 2},
      {"every layer deleted after a selection: the frame alone",
       [](TDocument& d) {
         d.NewBitmapLayer(4, 4);
         d.SetSelection(nullptr);
         // Removes the one layer, so the count falls from 2 to 1, the frame that the earlier
         // selection left.
         d.DeleteLayer(0);
       },
       "new", 1},
      {"a round-trip document: its mask alone, never a selection", [](TDocument& d) { AddMask(d); }, "new", 1},
      {"mask and frame: only the background to choose",
       [](TDocument& d) {
         d.NewBitmapLayer(4, 4);
         AddMask(d);
         d.SetSelection(nullptr);
         // Index 0 is the bitmap layer, added before the mask. What remains is the mask and the
         // frame, 1 + 1 = 2.
         d.DeleteLayer(0);
       },
       "new flattenAll select", 2},
      {"a transparent background cannot take one layer alone",
       [](TDocument& d) {
         // Flattening a single layer is refused on this background, yet flattening all stays
         // enabled.
         d.Background.DrawMode = dmBlend;
         d.NewBitmapLayer(4, 4);
       },
       "new mask save flattenAll select name text", 2},
      {"a layer that may not be saved",
       [](TDocument& d) { d.NewBitmapLayer(4, 4)->NoSave = true; },
       "new mask flatten1 flattenAll select name text", 2},
      {"an empty background",
       [](TDocument& d) {
         // The layer stays, so the count is still 2, but an empty background disables every entry,
         // "new" included.
         d.NewBitmapLayer(4, 4);
         d.Background.SetSize(0, 0);
       },
       "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDocument& d = Doc(c.setup);
    EXPECT_EQ(CollectionCount(d), c.count);
    EXPECT_EQ(Enabled(LayersMenuRules(&d)), c.enabled);
  }
  EXPECT_EQ(Enabled(LayersMenuRules(nullptr)), "");
}

// A layer can move up or down only if there is a place for it in that direction, and a mask on top
// counts as a ceiling. The entry for showing and hiding reads "hide" for a visible layer and also
// when nothing is selected.
TEST_F(LayerMenuRulesTest, ArrangeFollowsTheSelectedLayersPlace) {
  struct Case {
    const char* what;
    std::function<void(TDocument&)> setup;
    const char* enabled;
  };
  // Three layers (index 0 at the bottom); the last made is selected.
  const auto three = [](TDocument& d) {
    for (int i = 0; i < 3; ++i) d.NewBitmapLayer(4, 4);
  };
  const Case cases[] = {
      {"nothing selected",
       [&](TDocument& d) {
         three(d);
         d.SetSelection(nullptr);
       },
       "says:hide"},
      {"the top layer", three, "down scaled scaledChecked delete showHide says:hide"},
      {"the middle layer",
       [&](TDocument& d) {
         three(d);
         d.SetSelection(d.Layer(1));
       },
       "up down scaled scaledChecked delete showHide says:hide"},
      {"the bottom layer, hidden and not scaled",
       [&](TDocument& d) {
         three(d);
         d.SetSelection(d.Layer(0));
         d.Layer(0)->Visible = false;
         // Scaled is still offered but loses its check mark, so "scaled" stays in the expected
         // string and "scaledChecked" goes.
         d.Layer(0)->Scaled = false;
       },
       "up scaled delete showHide"},
      {"the layer under the mask cannot pass it",
       [&](TDocument& d) {
         three(d);
         AddMask(d);
         // Layers 0 to 2 lie below the mask at index 3. Layer 2 has something above it, yet "up"
         // is missing, just as for a top layer.
         d.SetSelection(d.Layer(2));
       },
       "down scaled scaledChecked delete showHide says:hide"},
      {"one below it can go up",
       [&](TDocument& d) {
         three(d);
         AddMask(d);
         // Layer 1 can still trade places with layer 2 without reaching the mask.
         d.SetSelection(d.Layer(1));
       },
       "up down scaled scaledChecked delete showHide says:hide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Enabled(ArrangeMenuRules(&Doc(c.setup))), c.enabled);
  }
  EXPECT_EQ(Enabled(ArrangeMenuRules(nullptr)), "says:hide");
}

// ------------------------------------------------------------- start-up check

TEST(StartUpCheck, MaximisedOnlyWhenFlagsAndShowCommandBothSaySo) {
  struct Case {
    const char* text;
    bool maximized;
  } cases[] = {
      {"[TMainFormQTX]\nFlags=2\nShowCmd=3\n", true},
      {"[TMainFormQTX]\nFlags=0\nShowCmd=3\n", false},  // shown maximised, but not to be restored so
      {"[TMainFormQTX]\nFlags=2\nShowCmd=1\n", false},
      {"[TMainFormQTX]\nShowCmd=3\n", false},  // Flags missing: "0"
      {"[TMainFormQTX]\nFlags=2\n", false},    // ShowCmd missing: "1"
      {"[TMainFormQTX]\nFlags=02\nShowCmd=3\n", false},  // compared as texts
      {"[TOtherForm]\nFlags=2\nShowCmd=3\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    TMemIniFile ini;
    ini.SetText(c.text);
    EXPECT_EQ(PlacementAsksMaximized(ini, "TMainFormQTX"), c.maximized) << c.text;
  }
}

// The hand-off is recognised by the last part of the path, compared whole and with its letter
// case. A folder of that name does not count, nor does a file name with "My " in front of it.
// Either the flag in the program state or a pending command line that names such a file suppresses
// the welcome window.
TEST(StartUpCheck, NoWelcomeWhenStartedForTheHostEditor) {
  EXPECT_TRUE(IsHostEditorHandOff("/tmp/x/PhotoFiltre_Layer.png"));
  EXPECT_TRUE(IsHostEditorHandOff("PhotoFiltre_Layer.png"));
  EXPECT_FALSE(IsHostEditorHandOff("/tmp/x/photofiltre_layer.png"));  // the name exactly
  EXPECT_FALSE(IsHostEditorHandOff("/tmp/PhotoFiltre_Layer.png/sky.png"));
  EXPECT_FALSE(IsHostEditorHandOff("/tmp/My PhotoFiltre_Layer.png"));

  TProgramState st;
  EXPECT_TRUE(StartUpShowsWelcome(st));
  st.StartedByHostEditor = true;
  EXPECT_FALSE(StartUpShowsWelcome(st));
  // Named on a command line that the first activation has not opened yet
  // (a path with blanks arrives split).
  st = TProgramState();
  st.CommandLine = {"/home/u/My", "Pictures/PhotoFiltre_Layer.png"};
  st.CommandLineCount = 2;
  EXPECT_FALSE(StartUpShowsWelcome(st));
  // A count of zero makes the rule ignore the stored arguments, although they still name the
  // hand-off file.
  st.CommandLineCount = 0;  // used: it is what StartedByHostEditor says
  EXPECT_TRUE(StartUpShowsWelcome(st));
  // A pending command line does not suppress the welcome window by itself; an ordinary picture
  // leaves it on.
  st.CommandLine = {"/home/u/sky.png"};
  st.CommandLineCount = 1;
  EXPECT_TRUE(StartUpShowsWelcome(st));
}

}  // namespace
}  // namespace qtx
