#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

#include "codecs/jpeg_codec.h"
#include "form_waits.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "test_support.h"
#include "tools/modal_test_support.h"
#include "textures/forms/add_filter_form.h"
#include "textures/forms/picture_view.h"
#include "textures/forms/tool_organizer_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Documents, settings and the trash in a temporary folder; tools carry a blue icon.
class PaletteWindows : public ::testing::Test {
 protected:
  test::TTempDir dir;
  // The trash is under the user data folder: a temporary one.
  test::TScopedEnv FData{"XDG_DATA_HOME", (dir / "data").string()};
  void SetUp() override {
    ResetTextureState();
    ResetProgramState();
    SetDocumentsFolderOverride(dir / "docs");
    fs::create_directories(OrganizerRoot());
  }
  void TearDown() override {
    SetDocumentsFolderOverride({});
    ResetTextureState();
  }
  fs::path Tool(const fs::path& file, TColor32 colour = 0xFF2040C0) {
    fs::create_directories(file.parent_path());
    TBitmap32 icon(60, 64);
    icon.Clear(colour);
    test::WriteBytes(file, ComposeToolFile(EncodeJpeg(icon, 90), "[Info]\r\nTag=1001001\r\n[Filter]\r\nAuthor=Ann\r\n"));
    return file;
  }
};

TEST_F(PaletteWindows, ThePaletteShowsTheShippedLibraryAndItsUserTools) {
  Tool(OrganizerRoot() / "Mine" / "Blues" / "Deep Sea.qvx");
  TToolPal palette;
  palette.Model().Roots = {OrganizerRoot()};
  palette.SetPinned(true);
  palette.resize(700, 520);
  palette.show();
  // The first show ends rolled up; the caption brings it back.
  EXPECT_TRUE(palette.RolledUp());
  EXPECT_EQ(palette.height(), kRolledUpHeight);
  palette.RollUp();
  ASSERT_FALSE(palette.RolledUp());
  EXPECT_EQ(palette.TreeNT1->topLevelItemCount(), 6);  // five shipped galleries with toolboxes, and Mine
  EXPECT_EQ(palette.TabControl1->tabText(0), "Mixable");
  ASSERT_FALSE(palette.Buttons.empty());
  const TPaletteButtonImage* first = palette.Buttons[0];
  EXPECT_TRUE(first->isVisibleTo(&palette));
  EXPECT_EQ(first->Card.Width(), kPaletteButtonWidth);
  EXPECT_EQ(first->Thumbnail.Width(), 60);  // its sheet cell
  EXPECT_EQ(first->objectName(), "IBtn1000");
  // A click selects, a right click keeps the selection and offers the menu.
  palette.ToolBoxClick(1, Qt::LeftButton, false, QPoint());
  EXPECT_EQ(TextureState().CurrentTextureCode, palette.Buttons[1]->property("Tag").toInt());
  EXPECT_EQ(palette.Buttons[1]->Card.Pixel(40, 90), palette.Colours().Band);
  // The user's tool has its own gallery and its icon from the file.
  palette.SetFilterFocus("Mine", "Blues", "Deep");
  EXPECT_EQ(palette.TabControl1->tabText(0), "Blues");
  EXPECT_EQ(RedComponent(palette.Buttons[0]->Thumbnail.Pixel(30, 30)) < 60, true);
  EXPECT_EQ(palette.Buttons[0]->toolTip(), "Deep Sea");
  // A search shows its gallery.
  palette.ComboBox->setEditText("blue");
  palette.btnFindClick();
  EXPECT_EQ(palette.TreeNT1->currentItem()->parent()->text(0), "Search Result");
  EXPECT_EQ(palette.ComboBox->count(), 1);
  EXPECT_EQ(palette.Buttons[0]->Thumbnail.Width(), 60);  // the found button's own cell
  // Unpinned, losing the focus rolls the palette up.
  palette.SetPinned(false);
  palette.FormDeactivate();
  EXPECT_TRUE(palette.RolledUp());
}

// The palette over the test's tool folders, pinned, shown and unrolled.
void ShowOpen(TToolPal& palette) {
  palette.Model().Roots = {OrganizerRoot()};
  palette.SetPinned(true);
  palette.resize(700, 520);
  palette.show();
  palette.RollUp();
  ASSERT_FALSE(palette.RolledUp());
}

// Enter in the search box searches. The box has the keyboard focus and hands
// the keys to its line itself, so the keys go to the box as the window
// system delivers them.
TEST_F(PaletteWindows, EnterInTheSearchBoxSearches) {
  TToolPal palette;
  ShowOpen(palette);
  QTest::keyClicks(palette.ComboBox, "blue");
  EXPECT_EQ(palette.ComboBox->currentText(), "blue");
  QTest::keyClick(palette.ComboBox, Qt::Key_Return);
  ASSERT_NE(palette.TreeNT1->currentItem(), nullptr);
  ASSERT_NE(palette.TreeNT1->currentItem()->parent(), nullptr);
  EXPECT_EQ(palette.TreeNT1->currentItem()->parent()->text(0), "Search Result");
  EXPECT_EQ(palette.Model().SearchHistory, std::vector<std::string>{"blue"});
}


// A search typed into the box and sent with Enter, as a user does: the box
// has the keyboard focus and hands the keys to its line itself.
void TypeSearch(TToolPal& palette, const QString& text) {
  palette.activateWindow();
  ASSERT_TRUE(test::WaitActive(&palette));
  palette.ComboBox->setFocus();
  ASSERT_TRUE(test::WaitFor([&palette] { return QApplication::focusWidget() == palette.ComboBox; }));
  QTest::keyClick(palette.ComboBox, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(palette.ComboBox, text);
  QTest::keyClick(palette.ComboBox, Qt::Key_Return);
}

// The tool names of the page's buttons that show.
std::vector<std::string> ShownButtons(const TToolPal& palette) {
  std::vector<std::string> names;
  for (const TPaletteButtonImage* b : palette.Buttons)
    if (b->isVisibleTo(&palette)) names.push_back(b->toolTip().toStdString());
  return names;
}

// A search that finds nothing closes the search's gallery and opens the
// default toolbox, or, as in the shipped list, which has no "Editable 1",
// the first toolbox of "Textures": its node chosen, its gallery's tabs and
// its buttons shown.
TEST_F(PaletteWindows, ASearchThatFindsNothingOpensTheFirstToolboxOfTextures) {
  TToolPal palette;
  ShowOpen(palette);
  TypeSearch(palette, "blue");
  ASSERT_NE(palette.TreeNT1->currentItem(), nullptr);
  ASSERT_NE(palette.TreeNT1->currentItem()->parent(), nullptr);
  ASSERT_EQ(palette.TreeNT1->currentItem()->parent()->text(0), "Search Result");
  TypeSearch(palette, "no such tool");
  for (int i = 0; i < palette.TreeNT1->topLevelItemCount(); ++i)
    EXPECT_NE(palette.TreeNT1->topLevelItem(i)->text(0), "Search Result");
  const QTreeWidgetItem* chosen = palette.TreeNT1->currentItem();
  ASSERT_NE(chosen, nullptr);
  ASSERT_NE(chosen->parent(), nullptr);
  EXPECT_EQ(chosen->parent()->text(0), "Textures");
  EXPECT_EQ(chosen->text(0), "Mixable");
  ASSERT_EQ(palette.TabControl1->count(), 3);
  EXPECT_EQ(palette.TabControl1->tabText(0), "Mixable");
  EXPECT_EQ(palette.TabControl1->currentIndex(), 0);
  const std::vector<std::string> shown = ShownButtons(palette);
  ASSERT_GT(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Copper Ovals");
  EXPECT_EQ(shown[1], "Amber Flames");
  EXPECT_EQ(palette.Model().SearchHistory, (std::vector<std::string>{"no such tool", "blue"}));
}

// What the user types is what is searched: the box offers its history in its
// list but never completes the typed text with an older search.
TEST_F(PaletteWindows, ATypedSearchIsSearchedAsTyped) {
  TToolPal palette;
  ShowOpen(palette);
  TypeSearch(palette, "cream flow granite");
  TypeSearch(palette, "cream flow");
  EXPECT_EQ(palette.ComboBox->currentText().toStdString(), "cream flow");
  EXPECT_EQ(palette.Model().SearchHistory, (std::vector<std::string>{"cream flow", "cream flow granite"}));
  ASSERT_NE(palette.TreeNT1->currentItem(), nullptr);
  ASSERT_NE(palette.TreeNT1->currentItem()->parent(), nullptr);
  EXPECT_EQ(palette.TreeNT1->currentItem()->parent()->text(0), "Search Result");
  EXPECT_EQ(ShownButtons(palette), std::vector<std::string>{"Cream Flow"});
}

// The page area holds one button at least; rolled up it holds nothing, and
// the minimum of the full palette is stored with its placement.
TEST_F(PaletteWindows, ThePaletteStoresThePageAreaMinimumWithItsPlacement) {
  {
    TToolPal first;
    first.Model().Roots = {OrganizerRoot()};
    EXPECT_EQ(first.PanelNul->minimumSize(), QSize(116, 145));
    first.PanelNul->setMinimumSize(198, 251);
    first.resize(700, 520);
    first.show();
    ASSERT_TRUE(first.RolledUp());
    EXPECT_EQ(first.PanelNul->minimumSize(), QSize(0, 0));
    // A click on the pin pins the palette; its Tag follows.
    first.RACaptionButton1->click();
    EXPECT_TRUE(first.Pinned());
    EXPECT_EQ(first.RACaptionButton1->property("Tag").toInt(), 1);
    first.RACaptionButton1->click();
    EXPECT_EQ(first.RACaptionButton1->property("Tag").toInt(), 0);
  }
  TToolPal second;
  second.Model().Roots = {OrganizerRoot()};
  second.show();
  ASSERT_TRUE(second.RolledUp());
  second.RollUp();
  EXPECT_EQ(second.PanelNul->minimumSize(), QSize(198, 251));
  EXPECT_EQ(second.findChild<QAction*>("PopupEngage"), second.mEngage);
}

// The keys as the user presses them: Alt+F opens the File menu, Esc closes
// it, and the next Esc closes the organizer (not spent on the menu bar).
TEST_F(PaletteWindows, EscAfterEscClosedTheOrganizersMenuClosesTheOrganizer) {
  TfmBrowser organizer;
  organizer.OnMessage = [](const std::string&) {};
  organizer.show();
  organizer.activateWindow();
  ASSERT_TRUE(test::WaitActive(&organizer));
  auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key(k), mods);
  };
  key(Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(test::WaitFor([&] { return organizer.FileMenu->isVisible(); }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(test::WaitFor([&] { return !organizer.FileMenu->isVisible(); }));
  EXPECT_TRUE(organizer.isVisible());
  key(Qt::Key_Escape);
  EXPECT_TRUE(test::WaitFor([&] { return !organizer.isVisible(); }, 2000));
}

// Rename asks for the name as every dialog of the program does: opened from
// the organizer, which stays on top as the palette opens it, the dialog
// belongs to the organizer and stays on top as well; the name typed there
// renames the tool.
TEST_F(PaletteWindows, RenameAsksForTheNameAboveTheOrganizer) {
  Tool(OrganizerRoot() / "Cat" / "A" / "Rock.qvx");
  TfmBrowser organizer;
  organizer.setWindowFlag(Qt::WindowStaysOnTopHint);
  organizer.OnMessage = [](const std::string&) {};
  organizer.show();
  ASSERT_TRUE(organizer.dtMain->SetDirectory(OrganizerRoot() / "Cat" / "A"));
  ASSERT_EQ(organizer.lvBrowse->count(), 1);
  organizer.lvBrowse->item(0)->setSelected(true);
  emit organizer.lvBrowse->itemPressed(organizer.lvBrowse->item(0));
  organizer.pomDirectoryPopup();
  ASSERT_TRUE(organizer.actRename->isEnabled());
  QWindow* owner = nullptr;
  bool onTop = false;
  ASSERT_TRUE(test::AnswerModal([&] { organizer.actRename->trigger(); }, [&](QDialog& d) {
    owner = d.windowHandle()->transientParent();
    onTop = d.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    static_cast<QInputDialog&>(d).setTextValue("Slate");
    return int(QDialog::Accepted);
  }));
  EXPECT_EQ(owner, organizer.windowHandle());
  EXPECT_TRUE(onTop);
  EXPECT_TRUE(fs::exists(OrganizerRoot() / "Cat" / "A" / "Slate.qvx"));
}

TEST_F(PaletteWindows, TheOrganizerRenamesDeletesAndMovesTools) {
  Tool(OrganizerRoot() / "Cat" / "A" / "Rock.qvx");
  Tool(OrganizerRoot() / "Cat" / "A" / "Moss.qvx");
  fs::create_directories(OrganizerRoot() / "Cat" / "B");
  TPaletteTree paletteTree;
  paletteTree.Build({"gal,Cat", "tlx,A", "btn,-1000000000,Rock,Rock,-1", "tlx,B", "btn,-1000000001,x,x,-1"});
  TfmBrowser organizer;
  organizer.PaletteTree = &paletteTree;
  organizer.OnMessage = [](const std::string&) {};
  organizer.show();
  ASSERT_TRUE(organizer.dtMain->SetDirectory(OrganizerRoot() / "Cat" / "A"));
  EXPECT_EQ(organizer.lvBrowse->count(), 2);
  organizer.actThumbnailSelectAll->trigger();
  EXPECT_EQ(organizer.lvBrowse->selectedItems().size(), 2);
  EXPECT_EQ(organizer.FullPath("Rock.qvx"), OrganizerRoot() / "Cat" / "A" / "Rock.qvx");
  auto select = [&](const QString& caption) {
    organizer.lvBrowse->clearSelection();
    for (int i = 0; i < organizer.lvBrowse->count(); ++i)
      if (organizer.lvBrowse->item(i)->text() == caption) organizer.lvBrowse->item(i)->setSelected(true);
    organizer.lvBrowse->setFocus();
  };
  // The list is active once an item is pressed.
  select("Rock.qvx");
  emit organizer.lvBrowse->itemPressed(organizer.lvBrowse->selectedItems().value(0));
  organizer.actRenameExecute("Granite.txt");
  EXPECT_TRUE(fs::exists(OrganizerRoot() / "Cat/A/Granite.qvx"));
  organizer.actRenameExecute("../escape");
  EXPECT_EQ(organizer.LastMessage, kInvalidFileNameMessage);
  ASSERT_TRUE(organizer.MoveSelectedTo(OrganizerRoot() / "Cat" / "B" / ""));
  EXPECT_TRUE(fs::exists(OrganizerRoot() / "Cat/B/Granite.qvx"));
  EXPECT_EQ(organizer.lvBrowse->count(), 1);
  select("Moss.qvx");
  organizer.actDeleteExecute();
  EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "files" / "Moss.qvx"));
  EXPECT_EQ(organizer.lvBrowse->count(), 0);
  // The emptied group left the palette's tree.
  EXPECT_EQ(paletteTree.FindToolboxNode("A", "Cat"), nullptr);
  EXPECT_NE(paletteTree.FindToolboxNode("B", "Cat"), nullptr);
  // New Folder refuses a name that leaves its folder.
  ASSERT_TRUE(organizer.dtMain->SetDirectory(OrganizerRoot() / "Cat"));
  auto newFolder = [&](const char* name) {
    EXPECT_TRUE(test::AnswerModal([&] { organizer.actDirectoryNewFolderExecute(); }, [name](QDialog& d) {
      static_cast<QInputDialog&>(d).setTextValue(name);
      return int(QDialog::Accepted);
    }));
  };
  newFolder("..");
  EXPECT_EQ(organizer.LastMessage, kInvalidFileNameMessage);
  newFolder("C");
  EXPECT_TRUE(fs::is_directory(OrganizerRoot() / "Cat" / "C"));
  // The move dialog takes groups only.
  TfmSelectDirectory select2;
  select2.DirectoryTree1->SetInitialDirectory(OrganizerRoot());
  ASSERT_TRUE(select2.DirectoryTree1->SetDirectory(OrganizerRoot() / "Cat"));
  EXPECT_FALSE(select2.DirectoryTree1Changing(select2.DirectoryTree1->SelectedNode()));
  ASSERT_TRUE(select2.DirectoryTree1->SetDirectory(OrganizerRoot() / "Cat" / "B"));
  EXPECT_TRUE(select2.DirectoryTree1Changing(select2.DirectoryTree1->SelectedNode()));
}

TEST_F(PaletteWindows, AddFilterInstallsALibraryToolAndRefusesACorruptOne) {
  const fs::path file = Tool(dir / "Sunset_Glow@Nature_FX@Team7.qvxl");
  TAddFilterForm form;
  std::vector<std::string> messages;
  SetMessageHandlers({}, [&](QWidget*, const QString& m, QMessageBox::Icon) { messages.push_back(m.toStdString()); });
  struct TRestore {
    ~TRestore() { SetMessageHandlers({}, {}); }
  } restore;
  form.FileName = file.string();
  ASSERT_TRUE(form.FormShow());
  EXPECT_EQ(form.Label1->text(), "Filter name : Sunset Glow");
  EXPECT_EQ(form.Label2->text(), "Filter group : Nature FX");
  EXPECT_EQ(form.Label3->text(), "Author : Ann");
  // The 60 x 64 icon is stretched over its whole control.
  const TBitmap32 icon = form.Image2->Displayed();
  ASSERT_EQ(icon.Width(), form.Image2->width());
  ASSERT_EQ(icon.Height(), form.Image2->height());
  ASSERT_GT(icon.Width(), 100);
  for (const QPoint p : {QPoint(0, 0), QPoint(icon.Width() - 1, 0), QPoint(0, icon.Height() - 1),
                         QPoint(icon.Width() - 1, icon.Height() - 1), QPoint(icon.Width() / 2, icon.Height() / 2)}) {
    const TColor32 c = icon.Pixel(p.x(), p.y());
    EXPECT_NEAR(int(RedComponent(c)), 0x20, 8) << p.x() << ", " << p.y() << ": " << std::hex << c;
    EXPECT_NEAR(int(GreenComponent(c)), 0x40, 8) << p.x() << ", " << p.y();
    EXPECT_NEAR(int(BlueComponent(c)), 0xC0, 8) << p.x() << ", " << p.y();
  }
  form.Button1Click();
  // The palette shows the installed tool, selected.
  const std::optional<TStoredPaletteSelection> shown = ToolPal().Model().SelectionToStore();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->SavToolBox, "Nature FX");
  EXPECT_EQ(shown->SavFilterName, "Sunset Glow");
  EXPECT_TRUE(fs::exists(OrganizerRoot() / "Library/Nature FX/Sunset Glow@Nature FX@Team7.qvx"));
  form.FileName = Tool(dir / "@Nature@Team.qvxl").string();
  EXPECT_FALSE(form.FormShow());
  EXPECT_TRUE(form.ErrorShown());
  EXPECT_EQ(messages, std::vector<std::string>{kAddFilterCorrupt});
  // A file past the size of a tool file: the message says so, with the size.
  const fs::path big = Tool(dir / "Big@Nature_FX@Team7.qvxl");
  fs::resize_file(big, uint64_t(40) << 20);
  messages.clear();
  form.FileName = big.string();
  EXPECT_FALSE(form.FormShow());
  EXPECT_EQ(messages, std::vector<std::string>{"An error is occurred. The process is aborted.\n\rCannot read \"" +
                                               big.string() +
                                               "\": the file holds 40 MiB, more than the 16 MiB a tool file may hold"});
}

}  // namespace
}  // namespace qtx
