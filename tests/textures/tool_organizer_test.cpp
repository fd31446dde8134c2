/*
 * Exercises the organizer's work on tool files and folders against a real file tree, then its menu
 * rules, its picture import, the folder tree beside it and the installing of library files. The
 * fixture points both the documents folder and the user data folder into one temporary folder, so
 * renames, moves and deletions stay inside it. Tests build their input with small tool files that
 * carry a real JPEG icon, call one operation, and then look at the disk as well as at the result.
 * Import and the palette's tree need no files and are tested without the fixture.
 */
#include "palette/organizer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "codecs/jpeg_codec.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "os/trash.h"
#include "palette/add_filter.h"
#include "palette/folder_tree.h"
#include "palette/palette_tree.h"
#include "services/app_flags.h"
#include "test_support.h"
#include "text/text_codec.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Documents and the trash in a temporary folder.
class OrganizerFolders : public ::testing::Test {
 protected:
  // Has to be declared before FData, whose value is built from this path: members are initialised
  // in the order they are declared. They are destroyed in reverse, so the folder outlives the
  // variable that names it.
  test::TTempDir dir;
  // The trash is under the user data folder: a temporary one.
  test::TScopedEnv FData{"XDG_DATA_HOME", (dir / "data").string()};
  void SetUp() override {
    // The override comes before the first use of OrganizerRoot(); otherwise the folder would be
    // created under the real documents folder.
    SetDocumentsFolderOverride(dir / "docs");
    fs::create_directories(OrganizerRoot());
  }
  void TearDown() override {
    // The override is not tied to the fixture object, so it is taken back here, before dir goes
    // away, and a later test cannot inherit it.
    SetDocumentsFolderOverride({});
  }
  // Writes a complete tool file, a 60 by 64 JPEG icon followed by ini text, at a path relative to
  // the organizer's root, and creates the folders on the way. Calling it again with the same path
  // puts back a tool that was deleted, which the trash test relies on.
  fs::path Tool(const std::string& relative) {
    const fs::path p = OrganizerRoot() / relative;
    fs::create_directories(p.parent_path());
    TBitmap32 icon(60, 64);
    icon.Clear(0xFF3366AA);
    test::WriteBytes(p, ComposeToolFile(EncodeJpeg(icon, 90), "[Info]\r\nTag=1001001\r\n"));
    return p;
  }
};

TEST_F(OrganizerFolders, FilesAreRenamedToToolNamesAndBadNamesAreRefused) {
  const fs::path group = Tool("Cat/Group/Rock.qvx").parent_path();
  std::string caption;
  ASSERT_TRUE(OrganizerRenameFile(group, "Rock.qvx", "Rock2", caption));
  EXPECT_EQ(caption, "Rock2.qvx");
  // The tool extension is enforced whatever is typed: "Rock2" gains .qvx, and the .txt of
  // "Rock3.txt" is replaced by it. The caption reports the name really given, so the next call has
  // to start from that one.
  ASSERT_TRUE(OrganizerRenameFile(group, "Rock2.qvx", "Rock3.txt", caption));
  EXPECT_EQ(caption, "Rock3.qvx");
  EXPECT_TRUE(fs::exists(group / "Rock3.qvx"));
  Tool("Cat/Group/Other.qvx");
  // Covers a parent reference, a path that climbs out, a plain separator, a control character, a
  // comma and an empty name. All must give the same message, and none may touch Rock3.qvx, which
  // is checked after the loop.
  for (const char* bad : {"..", "../../evil", "a/b", "ctl\x01", "a,b", ""}) {
    const TOrganizerResult r = OrganizerRenameFile(group, "Rock3.qvx", bad, caption);
    EXPECT_FALSE(r) << bad;
    EXPECT_EQ(r.Error, kInvalidFileNameMessage) << bad;
  }
  // "Other" turns into Other.qvx, which is taken. The refusal has to leave both files in place.
  EXPECT_FALSE(OrganizerRenameFile(group, "Rock3.qvx", "Other", caption));  // never overwrites
  EXPECT_TRUE(fs::exists(group / "Rock3.qvx"));
  EXPECT_TRUE(fs::exists(group / "Other.qvx"));
}

TEST_F(OrganizerFolders, FoldersAreMadeAndRenamedByTheirLastNameOnly) {
  const fs::path wood = OrganizerRoot() / "Woodland" / "Wood";
  fs::create_directories(wood);
  // Appending an empty part gives the path a trailing separator, so its last component is empty
  // and the rename has to look past it. The parent "Woodland" begins with the old name "Wood":
  // replacing that text in the whole path would damage the parent too.
  ASSERT_TRUE(OrganizerRenameFolder(wood / "", "Timber"));
  EXPECT_TRUE(fs::is_directory(OrganizerRoot() / "Woodland" / "Timber"));
  EXPECT_TRUE(OrganizerNewFolder(OrganizerRoot(), "New"));
  // A folder that already exists counts as a failure, not as a folder made.
  EXPECT_FALSE(OrganizerNewFolder(OrganizerRoot(), "New"));
  for (const char* bad : {"..", "a/b", "x\ty"}) {
    EXPECT_EQ(OrganizerNewFolder(OrganizerRoot(), bad).Error, kInvalidFileNameMessage) << bad;
    EXPECT_EQ(OrganizerRenameFolder(OrganizerRoot() / "New", bad).Error, kInvalidFileNameMessage) << bad;
  }
  EXPECT_FALSE(OrganizerRenameFolder(OrganizerRoot() / "New", "Woodland"));
}

TEST_F(OrganizerFolders, DeletedItemsGoToTheTrashWithTheirOrigin) {
  // Deletes one file, then the same path again together with its folder, and reads the result from
  // the trash's two halves: files holds the items, info holds a record of where each came from.
  const fs::path rock = Tool("Cat/Group/Rock.qvx");
  Tool("Cat/Group/Rock 2.qvx");
  ASSERT_TRUE(OrganizerDelete({rock}));
  EXPECT_FALSE(fs::exists(rock));
  const fs::path trash = dir / "data" / "Trash";
  EXPECT_EQ(TrashFolder(), trash);
  ASSERT_TRUE(fs::exists(trash / "files" / "Rock.qvx"));
  const std::string info = ReadFileBytes(trash / "info" / "Rock.qvx.trashinfo");
  // The beginning and the end of the recorded path are looked for separately, because the
  // temporary folder's name between them differs from run to run. Together they show that the path
  // is absolute and complete.
  EXPECT_NE(info.find("[Trash Info]\nPath=/"), std::string::npos);
  EXPECT_NE(info.find("/Cat/Group/Rock.qvx\n"), std::string::npos);
  EXPECT_NE(info.find("DeletionDate="), std::string::npos);
  // A second item of the same name gets a free one; a folder goes whole.
  Tool("Cat/Group/Rock.qvx");
  // The list holds a file and the folder around it, with the file first, so the file gets its own
  // place in the trash before Cat follows with what is left. The first Rock.qvx is still there,
  // hence the name Rock.qvx.2.
  ASSERT_TRUE(OrganizerDelete({rock, OrganizerRoot() / "Cat"}));
  EXPECT_TRUE(fs::exists(trash / "files" / "Rock.qvx.2"));
  EXPECT_TRUE(fs::exists(trash / "files" / "Cat" / "Group" / "Rock 2.qvx"));
  EXPECT_FALSE(fs::exists(OrganizerRoot() / "Cat"));
  EXPECT_FALSE(OrganizerDelete({OrganizerRoot() / "missing"}));
}

TEST_F(OrganizerFolders, ToolsMoveBetweenGroupsWithoutOverwriting) {
  const fs::path a = Tool("Cat/A/Rock.qvx"), b = Tool("Cat/A/Moss.qvx");
  Tool("Cat/B/Moss.qvx");
  // Moss.qvx is already in B, so the move of both is refused although Rock.qvx alone would fit.
  // The targets must be checked before the first file moves, or a would be gone by the time b
  // fails.
  EXPECT_FALSE(OrganizerMove({a, b}, OrganizerRoot() / "Cat" / "B"));
  EXPECT_TRUE(fs::exists(a));  // nothing moved
  ASSERT_TRUE(OrganizerMove({a}, OrganizerRoot() / "Cat" / "B"));
  EXPECT_TRUE(fs::exists(OrganizerRoot() / "Cat/B/Rock.qvx"));
  EXPECT_FALSE(fs::exists(a));
}

TEST_F(OrganizerFolders, TheListShowsToolsAndBitmapsWhoseIconReads) {
  Tool("Cat/G/Rock.qvx");
  Tool("Cat/G/Moss.QVX");
  // The right extension is not enough: without a readable icon the file is left out of the list.
  // The uppercase .QVX above does count, and its caption keeps its case.
  test::WriteBytes(OrganizerRoot() / "Cat/G/broken.qvx", "no icon");
  test::WriteBytes(OrganizerRoot() / "Cat/G/notes.txt", "text");
  std::vector<std::string> captions;
  for (const TOrganizerItem& item : OrganizerListFolder(OrganizerRoot() / "Cat/G", 0xFFF0F0F0)) {
    captions.push_back(item.Caption);
    // The stored icon is 60 wide, but the listed one is 80.
    EXPECT_EQ(item.Icon.Width(), 80);
  }
  // Folders are read in no promised order, so the captions are sorted before the comparison.
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Moss.QVX", "Rock.qvx"}));
  // A wide picture fills the width and sits at the bottom.
  TBitmap32 wide(120, 60);
  wide.Clear(0xFF0000FF);
  // Scaled from 120 to 80 wide, the picture becomes 40 high. Standing at the bottom it covers row
  // 70, while row 20 above it still shows the background.
  const TBitmap32 icon = OrganizerIcon(wide, 0xFFF0F0F0);
  EXPECT_EQ(icon.Pixel(40, 70), 0xFF0000FFu);
  EXPECT_NE(icon.Pixel(40, 20), 0xFF0000FFu);
}

TEST(Organizer, PropertiesAndMenusFollowTheSelection) {
  // The folder comes with its trailing slash and the file name follows it directly. The name loses
  // its extension in any letter case; the location keeps it as written.
  const TOrganizerProperties p = OrganizerPropertiesOf("/docs/My Tools/Cat/Group/", "Rock.QVX", "Cat", "Group");
  EXPECT_EQ(p.Name, "Rock");
  EXPECT_EQ(p.Location, "/docs/My Tools/Cat/Group/Rock.QVX");
  EXPECT_EQ(OrganizerPropertiesOf("/docs/My Tools/", "a.qvx", "", "My Tools").Category, "");

  using L = TFolderLevel;
  // Each row pairs a selection with the menu it must give; the empty braces of the first row stand
  // for a menu in its default state. The last two rows differ only in the number of selected
  // items: going from 0 to 2 turns on four more entries.
  const struct {
    TOrganizerMenuInput in;
    TOrganizerMenu out;
  } cases[] = {
      {{false, true, false, 0, L::Category, true}, {}},
      {{true, true, false, 0, L::None, false}, {false, false, false, false, false, false}},
      {{true, true, false, 0, L::Root, true}, {true, false, false, false, false, false}},
      {{true, true, false, 0, L::Category, true}, {true, true, true, true, false, false}},
      {{true, true, false, 0, L::Deeper, false}, {false, true, true, true, false, true}},
      {{true, false, true, 0, L::Deeper, false}, {false, false, false, false, false, true}},
      {{true, false, true, 2, L::Deeper, false}, {false, true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    const TOrganizerMenu m = OrganizerMenuState(c.in);
    // The six flags are compared as one vector, so a failure prints the whole menu at once, and
    // the streamed values help to tell which row it was.
    EXPECT_EQ(std::vector<bool>({m.NewFolder, m.Rename, m.Delete, m.Properties, m.MoveTo, m.Import}),
              std::vector<bool>({c.out.NewFolder, c.out.Rename, c.out.Delete, c.out.Properties, c.out.MoveTo,
                                 c.out.Import}))
        << int(c.in.Remembered) << " " << c.in.SelectedItems;
  }
}

TEST(Organizer, DeletedFoldersLeaveThePalettesTree) {
  TPaletteTree tree;
  tree.Build({"gal,Cat", "tlx,G1", "btn,1,a,a,-1", "tlx,G2", "btn,2,b,b,-1", "gal,Solo", "tlx,Only",
              "btn,3,c,c,-1"});
  // Names match in any letter case. Cat stays because G2 is still in it.
  OrganizerDeleteNodes(tree, "g1", "cat", false);
  EXPECT_EQ(tree.FindToolboxNode("G1", "Cat"), nullptr);
  EXPECT_NE(tree.FindToolboxNode("G2", "Cat"), nullptr);
  OrganizerDeleteNodes(tree, "Only", "Solo", false, true);  // a rename keeps the category
  EXPECT_NE(tree.FindChildNode("Solo", nullptr), nullptr);
  OrganizerDeleteNodes(tree, "G2", "Cat", false);  // its last group: the category goes
  EXPECT_EQ(tree.FindChildNode("Cat", nullptr), nullptr);
  // With the fourth argument true the first name is the category itself. Solo was left without a
  // group by the rename above, and its removal empties the tree.
  OrganizerDeleteNodes(tree, "SOLO", "My Tools", true);
  EXPECT_TRUE(tree.Empty());
}

TEST(Organizer, ImportWritesOneToolPerPictureAndPutsTheStateBack) {
  // Both states are global to the process, so they are reset first; the code set afterwards is the
  // value that must be back at the end.
  ResetTextureState();
  ResetProgramState();
  TextureState().CurrentTextureCode = 10001001;
  const fs::path program = "/opt/qtx";
  std::vector<std::string> calls;
  const int written = OrganizerImport(
      {"/opt/qtx/Data/Cliparts/Leaf01.cvx", "/media/Pack/TP22/Bark.jpg", "/home/u/Pictures/My Photo.png",
       "/home/u/Pictures/bad,name.png"},
      "Cat", "Group", program, [&](const std::string& picture, const std::string& name, const std::string& c,
                                   const std::string& g) {
        // These checks run inside the callback, while the import has its own values in place. The
        // same three fields are checked again after it returns.
        EXPECT_EQ(TextureState().CurrentTextureCode, 999000);
        EXPECT_FALSE(TextureState().GenerateIntoDocument);
        EXPECT_TRUE(ProgramState().ToolLock);
        calls.push_back(picture + "|" + name + "|" + c + "|" + g);
        // A failed picture is not counted but does not stop the run. Of the four pictures,
        // bad,name.png never gets here, three reach the callback and two count as written.
        return name != "Bark";
      });
  EXPECT_EQ(written, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"Leaf01.cvx|Leaf01|Cat|Group", "TP/Bark.jpg|Bark|Cat|Group",
                                             "/home/u/Pictures/My Photo.png|My Photo|Cat|Group"}));
  EXPECT_EQ(TextureState().CurrentTextureCode, 10001001);
  EXPECT_TRUE(TextureState().GenerateIntoDocument);
  EXPECT_FALSE(ProgramState().ToolLock);
  // An error on the way puts the state back as well.
  EXPECT_THROW(OrganizerImport({"/x/a.png"}, "C", "G", program,
                               [](const std::string&, const std::string&, const std::string&, const std::string&) -> bool {
                                 // The exception has to reach the caller, so the state must be
                                 // restored while the stack unwinds and not only at the normal
                                 // end.
                                 throw std::runtime_error("cannot render");
                               }),
               std::runtime_error);
  EXPECT_EQ(TextureState().CurrentTextureCode, 10001001);
  EXPECT_FALSE(ProgramState().ToolLock);
}

TEST(OrganizerFolderTree, FoldersAreReadLazilyAndAgainAfterACollapse) {
  test::TTempDir dir;
  fs::create_directories(dir / "root/A/B");
  fs::create_directories(dir / "root/C");
  fs::create_directories(dir / "root/.hidden/D");
  test::WriteBytes(dir / "root/file.qvx", "x");
  TFolderTreeModel tree;
  tree.SetCaption("My Tools");
  tree.SetInitialDirectory(dir / "root");
  TFolderNode* root = tree.Root();
  EXPECT_EQ(root->Text, "My Tools");
  // A placeholder marks a node whose folder has not been read yet, so it can be offered for
  // opening without its children being known.
  EXPECT_TRUE(root->Placeholder);
  // Asking is what reads the folder: the children exist only after this call. The hidden folder
  // and the plain file are left out.
  ASSERT_TRUE(tree.CanExpand(root));
  std::vector<std::string> names;
  for (auto& c : root->Children) names.push_back(c->Text);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
  TFolderNode* a = root->Children[0]->Text == "A" ? root->Children[0].get() : root->Children[1].get();
  EXPECT_TRUE(a->Placeholder);
  EXPECT_EQ(root->Image, 1);
  // A has not been opened yet, so the walk down to B has to read each level on its way. The root
  // is level 0, which puts B at level 2.
  ASSERT_TRUE(tree.SetDirectory(dir / "root/A/B"));
  EXPECT_EQ(tree.Directory(), dir / "root/A/B/");
  EXPECT_EQ(tree.Selected()->Level(), 2);
  // Made after the root was read, so it can only appear if collapsing discards the children and
  // the next opening reads the disk again. B was selected below the collapsed node, so the
  // selection moves up to the root.
  fs::create_directories(dir / "root/E");
  tree.Collapse(root);
  EXPECT_EQ(tree.Selected(), root);
  EXPECT_EQ(root->Image, 0);
  ASSERT_TRUE(tree.CanExpand(root));
  EXPECT_EQ(root->Children.size(), 3u);
  EXPECT_FALSE(tree.SetDirectory("/elsewhere/A"));
  // A start folder that cannot be read: the caption in brackets, nothing to open.
  tree.SetInitialDirectory(dir / "missing");
  EXPECT_EQ(tree.Root()->Text, "(My Tools)");
  EXPECT_FALSE(tree.CanExpand(tree.Root()));
}

class OrganizerAddFilter : public OrganizerFolders {
 protected:
  // An empty author leaves out the whole [Filter] section, which gives a file with a good icon but
  // no author to find.
  fs::path Library(const std::string& name, const std::string& author = "Jo Doe") {
    TBitmap32 icon(60, 64);
    icon.Clear(0xFF884422);
    std::string text = "[Info]\r\nTag=1043001\r\n";
    if (!author.empty()) text += "[Filter]\r\nAuthor=" + author + "\r\n";
    const fs::path p = dir / "downloads" / name;
    fs::create_directories(p.parent_path());
    test::WriteBytes(p, ComposeToolFile(EncodeJpeg(icon, 90), text));
    return p;
  }
};

TEST_F(OrganizerAddFilter, ALibraryFileShowsItsNamesAndInstallsAsAUserTool) {
  TLibraryFilter f;
  ASSERT_TRUE(ParseLibraryFilter(Library("Sunset_Glow@Nature_FX@Team7.qvxl"), f));
  // The parts of the file name between the at signs give filter and group, with underscores shown
  // as blanks. The author comes from the text inside the file, so it is "Jo Doe" and not "Team7".
  EXPECT_EQ(f.Filter, "Sunset Glow");
  EXPECT_EQ(f.Group, "Nature FX");
  EXPECT_EQ(f.Author, "Jo Doe");
  EXPECT_EQ(f.Icon.Width(), 60);
  const fs::path target = OrganizerRoot() / "Library" / "Nature FX" / "Sunset Glow@Nature FX@Team7.qvx";
  EXPECT_EQ(LibraryFilterTarget(f), target);
  int asked = 0;
  // The comma operator counts the question and then answers no. With no file at the target nothing
  // may be asked, so asked stays 0 and the answer has no effect.
  EXPECT_EQ(InstallLibraryFilter(f, [&](const std::string&) { return ++asked, false; }), TInstallFilter::Installed);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(f.FileName));
  EXPECT_TRUE(fs::exists(f.FileName));
  EXPECT_EQ(InstallLibraryFilter(f, [&](const std::string& q) { EXPECT_EQ(q, kAddFilterExists); return ++asked, false; }),
            TInstallFilter::Declined);
  EXPECT_EQ(InstallLibraryFilter(f, [&](const std::string&) { return ++asked, true; }), TInstallFilter::Installed);
  EXPECT_EQ(asked, 2);
  // The installed tool itself offered again stays in place.
  TLibraryFilter self = f;
  // Source and target are now the same file. Copying it onto itself could destroy it, so the
  // install must notice this and still report success.
  self.FileName = target;
  EXPECT_EQ(InstallLibraryFilter(self, [](const std::string&) { return true; }), TInstallFilter::Installed);
  EXPECT_TRUE(fs::exists(target));
}

// A library file larger than a tool file may be (made sparse: no byte is
// written) is refused before it is read, and the reason names its size.
TEST_F(OrganizerAddFilter, AFilePastTheToolFileLimitIsRefusedNamingItsSize) {
  const fs::path big = Library("Big@Nature_FX@Team7.qvxl");
  fs::resize_file(big, uint64_t(40) << 20);
  TLibraryFilter f;
  // Filled beforehand to show that a refusal replaces the text and that a later success empties
  // it.
  std::string unreadable = "left over";
  EXPECT_FALSE(ParseLibraryFilter(big, f, &unreadable));
  EXPECT_EQ(unreadable, "Cannot read \"" + big.string() + "\": the file holds 40 MiB, more than the 16 MiB a tool "
                        "file may hold");
  EXPECT_TRUE(ParseLibraryFilter(Library("Sunset_Glow@Nature_FX@Team7.qvxl"), f, &unreadable));
  EXPECT_EQ(unreadable, "");
}

TEST_F(OrganizerAddFilter, CorruptOrUnsafeLibraryFilesAreRefused) {
  TLibraryFilter f;
  // In turn: no filter name, only one at sign, a group that would climb out of the library folder,
  // and a group with a comma.
  for (const char* bad : {"@Nature@Team.qvxl", "OnlyOne@Sign.qvxl", "Up@..@Team.qvxl", "A@B,C@Team.qvxl"})
    EXPECT_FALSE(ParseLibraryFilter(Library(bad), f)) << bad;
  EXPECT_FALSE(ParseLibraryFilter(Library("No@Author@Here.qvxl", ""), f));
  test::WriteBytes(dir / "downloads" / "Bad@Icon@X.qvxl", "[Filter]\r\nAuthor=x");
  EXPECT_FALSE(ParseLibraryFilter(dir / "downloads" / "Bad@Icon@X.qvxl", f));
  EXPECT_TRUE(HasTwoAtSigns("a@b@c"));
  // There are two at signs here, but nothing stands before the first, and that is required too.
  EXPECT_FALSE(HasTwoAtSigns("@b@c"));
  EXPECT_EQ(UnderscoresToBlanks("a_b__c"), "a b  c");
  // The author may start at an odd offset and runs to the line's end.
  test::WriteBytes(dir / "odd.qvxl", "x" + Utf8ToUtf16LEBytes("Author=Ann\r\nX=1"));
  std::string author;
  // The single byte "x" makes the two-byte text begin at offset 1, where a search in steps of two
  // from 0 would miss it. The line end stops the value before "X=1".
  ASSERT_TRUE(ReadFilterAuthor(dir / "odd.qvxl", author));
  EXPECT_EQ(author, "Ann");
}

}  // namespace
}  // namespace qtx
