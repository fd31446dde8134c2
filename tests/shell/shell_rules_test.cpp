#include <gtest/gtest.h>

#include "shell/command_line.h"
#include "shell/idle_rules.h"
#include "shell/zoom.h"

namespace qtx {
namespace {

TEST(CommandLine, JoiningRule) {
  using V = std::vector<std::string>;
  struct Case {
    V args;
    std::string joined;
  } cases[] = {
      {V{"/home/u/My", "Pictures/sky.png"}, "/home/u/My Pictures/sky.png"},  // a split path made whole
      {V{"C:\\Prog\\qtx.exe", "sky.png"}, "sky.png"},                         // the program file is dropped
      {V{"sky.png", "tool.EXE"}, ""},                                         // a program file last: nothing
      {V{"/data/my.exe.files/a.png"}, ""},                                    // .exe inside a folder name
      {V{}, ""},
      {V{"a", "", "b"}, "a  b"},  // an empty argument keeps its blank
  };
  for (const Case& c : cases) EXPECT_EQ(TrimRightBlanks(JoinCommandLine(c.args)), c.joined);
  EXPECT_EQ(JoinCommandLine({"x.png"}), "x.png ");  // the rule keeps the trailing blank
}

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
  EXPECT_TRUE(out.HandOffTimerEnabled);
  EXPECT_EQ(out.LayersMenuVisible, false);
  EXPECT_EQ(out.DocumentMenusVisible, false);
  EXPECT_EQ(out.FiltersMenuVisible, false);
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
  auto with = [&](auto change) {
    TIdleInput i = doc;
    change(i);
    return i;
  };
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
         i.GeneratingTexture = true;
       }),
       true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TIdleOutput out = IdleRules(c.in);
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

}  // namespace
}  // namespace qtx
