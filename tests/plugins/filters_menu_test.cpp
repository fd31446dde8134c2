// The Filters menu, built from a plug-in folder and run on a document,
// headless. The program keeps the menu itself hidden; it is built all the same.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "document/document.h"
#include "plugins/forms/filters_menu.h"
#include "plugins/test_module_writer.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/progress_form.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;
using test::TTestModuleWriter;

// Fixture with a plug-in folder of its own, a 4 x 2 document and a menu in a window that is never
// shown. The folder mixes real native modules, which the tests run, with written Windows modules,
// which serve only as menu entries. Messages go into Errors instead of opening a box that would
// wait for a click.
class FiltersMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path native = fs::path(QTX_TEST_PLUGIN_DIR) / "native";
    fs::create_directories(Temp.Path / "Plug-Ins/tests");
    for (const char* f : {"invert_filter.8bf", "probe_filter.8bf"})
      fs::copy_file(native / f, Temp.Path / "Plug-Ins/tests" / f);
    TTestModuleWriter w;
    // The program's own plug-in is put in on purpose, so that a test can see it left out of the
    // menu.
    w.Resources.push_back({"PIPL", 0, 1, TTestModuleWriter::Description(kOwnPluginName, "Corvalin", "Main")});
    w.Resources.push_back({"PIPL", 0, 2, TTestModuleWriter::Description("Sharpen Edges", "Artistic", "Main")});
    test::WriteBytes(Temp.Path / "Plug-Ins/artistic.8bf", w.Write());
    // A second file with the category of the native filters, to show that categories are joined
    // across files.
    TTestModuleWriter more;
    more.Resources.push_back({"PIPL", 0, 1, TTestModuleWriter::Description("Zig", "QTX Tests", "Main")});
    test::WriteBytes(Temp.Path / "Plug-Ins/more.8bf", more.Write());

    fs::create_directories(Temp.Path / "work");
    Doc = std::make_unique<TDocument>(Temp.Path / "work");
    Doc->Background.SetSize(4, 2);
    // Opaque pixels with differing colours. The largest, 7 * 0x102030 = 0x70E150, stays within 24
    // bits and so never reaches the alpha byte.
    for (int i = 0; i < 8; ++i) Doc->Background.Bits()[i] = 0xFF000000u | uint32_t(i * 0x102030);
    Doc->ImageWidth = 4, Doc->ImageHeight = 2;
    Before = Doc->Background;
    Host.Doc = Doc.get();
    Filters = new TFiltersMenu(Window.menuBar()->addMenu("Filte&rs"), &Window, Host);
    // Without a delay the progress window is gone as soon as a run returns, and a test can check
    // that at once.
    Filters->ProgressHideDelay = 0;
    SetMessageHandlers(nullptr, [this](QWidget*, const QString& text, QMessageBox::Icon) { Errors << text; });
    // setenv copies the value, so the temporary path string may die after this line.
    setenv("QTX_PROBE_LOG", (Temp.Path / "probe.log").c_str(), 1);
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture and must be taken out before the fixture is
    // destroyed.
    SetMessageHandlers(nullptr, nullptr);
    unsetenv("QTX_PROBE");
    unsetenv("QTX_PROBE_LOG");
  }
  // The native modules lie one folder further down, so the tests also depend on subfolders being
  // searched.
  void Load() { Filters->LoadFromDir((Temp.Path / "Plug-Ins").string(), true); }
  // Searches the submenus too and gives null when nothing fits. The data check is needed because
  // miLastFilter takes over the caption of the last filter, so after a run of "Invert" the caption
  // alone would fit two actions.
  QAction* Item(const QString& caption) const {
    for (QAction* a : Filters->FilterMenu()->findChildren<QAction*>())
      if (a->text() == caption && a->data().isValid()) return a;
    return nullptr;
  }

  test::TTempDir Temp;
  std::unique_ptr<TDocument> Doc;
  TBitmap32 Before;
  test::TFakeToolHost Host;
  // Declared after Doc and Host, so the window is destroyed while both still exist.
  QMainWindow Window;
  TFiltersMenu* Filters = nullptr;
  QStringList Errors;
};

TEST_F(FiltersMenuTest, BuildsCategoriesOfFiltersAndLeavesOutTheProgramsOwnPlugin) {
  Load();
  const QList<QAction*> top = Filters->FilterMenu()->actions();
  ASSERT_EQ(top.size(), 4);  // "Last &Filter", the separator, two categories
  EXPECT_EQ(top[0], Filters->miLastFilter);
  EXPECT_EQ(top[0]->text(), "Last &Filter");
  EXPECT_EQ(top[0]->shortcut(), QKeySequence("Ctrl+F"));
  EXPECT_FALSE(top[0]->isEnabled());
  EXPECT_TRUE(top[1]->isSeparator());
  // The list: Artistic/Sharpen Edges, Corvalin/own, QTX Tests/Invert, .../Invert Inside Mask, .../Probe, .../Zig.
  EXPECT_EQ(top[2]->text(), "Artistic");
  EXPECT_EQ(top[2]->objectName(), "CategoryItem0");
  EXPECT_EQ(top[3]->text(), "QTX Tests");
  // Categories are numbered as they enter the menu. The one that holds only the program's own
  // plug-in gets no item and uses up no number.
  EXPECT_EQ(top[3]->objectName(), "CategoryItem1");
  QStringList tests;
  // The number in name and data is the place in the plug-in list, where the left-out entry still
  // counts; so the filters here start at 2.
  for (QAction* a : top[3]->menu()->actions()) tests << a->objectName() + "=" + a->text() + "#" + a->data().toString();
  // Two files of one category give one category item.
  EXPECT_EQ(tests, (QStringList{"FilterItem2=Invert#2", "FilterItem3=Invert Inside Mask#3", "FilterItem4=Probe#4",
                                "FilterItem5=Zig#5"}));
  EXPECT_EQ(Item(kOwnPluginName), nullptr);
}

TEST_F(FiltersMenuTest, AMissingFolderGivesOnlyTheFixedItems) {
  Filters->LoadFromDir((Temp.Path / "no such folder").string(), true);
  // The two are the "Last Filter" item and the separator; a missing folder raises no error.
  EXPECT_EQ(Filters->FilterMenu()->actions().size(), 2);
}

TEST_F(FiltersMenuTest, AFilterRunChangesTheTargetWithOneUndoStepAndBecomesTheLastFilter) {
  Load();
  int shown = 0;
  // Counts how often the progress window is shown. Returning false lets each event go on to the
  // window, so watching does not change its behaviour.
  struct TShowCounter : QObject {
    int& Count;
    explicit TShowCounter(int& c) : Count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) ++Count;
      return false;
    }
  } counter(shown);
  Filters->ProgressForm->installEventFilter(&counter);

  Filters->MenuItemClick(Item("Invert"));
  EXPECT_TRUE(Errors.isEmpty());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Doc->Background.Bits()[i], Before.Bits()[i] ^ 0x00FFFFFFu);
  EXPECT_TRUE(Doc->UndoRedo().CanUndo());
  EXPECT_TRUE(Filters->miLastFilter->isEnabled());
  EXPECT_EQ(Filters->miLastFilter->text(), "Invert");
  // The list index of "Invert", the same 2 that its menu item carries as data.
  EXPECT_EQ(Filters->FLastIndex, 2);
  EXPECT_GE(Host.Repaints, 1);
  EXPECT_EQ(Host.PaletteUpdates, 1);
  EXPECT_EQ(Host.Completions, 1);
  // The run must leave the program usable: the flag is cleared and the window takes input again.
  EXPECT_FALSE(ProgramState().WorkInProgress);
  EXPECT_TRUE(Window.isEnabled());
  // A quick filter reports progress only as 0 and 1: no progress window.
  EXPECT_EQ(shown, 0);

  // "Last Filter" runs it again.
  Filters->miLastFilter->trigger();
  // Inverting twice gives the first picture back, since x ^ 0x00FFFFFF ^ 0x00FFFFFF is x.
  EXPECT_TRUE(test::SamePixels(Doc->Background, Before));
}

TEST_F(FiltersMenuTest, WithASelectedLayerTheLayerIsFiltered) {
  Load();
  TBitmapLayerPlus* layer = Doc->NewBitmapLayer(2, 2);
  layer->Bitmap.Clear(0xFF102030u);
  Filters->MenuItemClick(Item("Invert"));
  // 0xFF102030 with its colour bytes flipped: 10 becomes EF, 20 becomes DF and 30 becomes CF,
  // while alpha stays FF.
  EXPECT_EQ(layer->Bitmap.Pixel(1, 1), 0xFFEFDFCFu);
  EXPECT_TRUE(test::SamePixels(Doc->Background, Before));
}

TEST_F(FiltersMenuTest, APluginErrorIsShownAndLastFilterStaysAsItWas) {
  Load();
  // The plug-in returns -30100 at selector 4, so the run has already begun when it fails.
  setenv("QTX_PROBE", "order;fail=4:-30100", 1);
  Filters->MenuItemClick(Item("Probe"));
  EXPECT_EQ(Errors, QStringList{"The plug-in received an erroneous parameter block."});
  // No run has succeeded yet, so the item must stay disabled as it was after loading.
  EXPECT_FALSE(Filters->miLastFilter->isEnabled());
  EXPECT_TRUE(test::SamePixels(Doc->Background, Before));
  EXPECT_TRUE(Window.isEnabled());
  EXPECT_FALSE(ProgramState().WorkInProgress);
}

TEST_F(FiltersMenuTest, EscStopsTheRunRestoresTheImageAndHidesTheProgressWindow) {
  Load();
  setenv("QTX_PROBE", "progress", 1);
  // The plug-in inverts, reports 5 of 10 (the progress window shows) and
  // asks whether to stop: Esc waits in the queue.
  QCoreApplication::postEvent(&Window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  Filters->MenuItemClick(Item("Probe"));
  EXPECT_TRUE(Errors.isEmpty());
  // The plug-in had already inverted the pixels, so the stop has to bring the old ones back.
  EXPECT_TRUE(test::SamePixels(Doc->Background, Before));
  EXPECT_EQ(Filters->ProgressForm->lblProgress->text(), "Applying Filter [ Probe... ]");
  EXPECT_FALSE(Filters->ProgressForm->isVisible());
  // An aborted run counts as a run without error.
  EXPECT_TRUE(Filters->miLastFilter->isEnabled());

  // Without Esc the same filter finishes.
  Filters->MenuItemClick(Item("Probe"));
  // The scenario is still "progress"; the key press was used up by the first run, so this one
  // reaches its end.
  EXPECT_EQ(Doc->Background.Pixel(0, 0), Before.Pixel(0, 0) ^ 0x00FFFFFFu);
}

TEST_F(FiltersMenuTest, WithoutADocumentNothingRuns) {
  Load();
  // Taken away after loading, so the item exists and can be clicked; the click must end quietly,
  // without a message.
  Host.Doc = nullptr;
  Filters->MenuItemClick(Item("Invert"));
  EXPECT_FALSE(Filters->miLastFilter->isEnabled());
  EXPECT_TRUE(Errors.isEmpty());
}

}  // namespace
}  // namespace qtx
