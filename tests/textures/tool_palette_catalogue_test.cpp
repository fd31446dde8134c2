/*
 * Follows the palette's list of text lines from its source to the screen: loading the base list,
 * scanning folders for user tools, merging those into the list, searching it, and fetching the
 * pictures. A "gal" line opens a gallery, a "tlx" line a toolbox inside it, and "btn" lines belong
 * to the toolbox above them, so the order of lines carries the structure. The last field of a
 * merged built-in button is its picture cell, taken from its line number in the base list, which
 * ties merge, search and thumbnail sheet together.
 */
#include "palette/palette_catalogue.h"

#include <gtest/gtest.h>

#include "codecs/bmp_codec.h"
#include "codecs/jpeg_codec.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "test_support.h"
#include "textures/tool_file.h"
#include "textures/tool_palette_list.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;
using CatalogueLines = std::vector<std::string>;

// No file is made at this path; the merge tests need only the names and the order of the tools.
TUserTool CatalogueTool(const std::string& gallery, const std::string& toolbox, const std::string& name) {
  return TUserTool{"/x/" + gallery + "/" + toolbox + "/" + name + ".qvx", 1, gallery, toolbox, name};
}

TEST(PaletteCatalogue, TheBuiltInListIsTheShippedOneAndServesWhenTheFileIsMissing) {
  // The list compiled in and the one next to the program must stay equal line by line, so a change
  // to one has to be made in the other.
  const CatalogueLines shipped = ReadPaletteList(GetExeFolder() / kToolPaletteFile);
  EXPECT_EQ(BuiltInPaletteList(), shipped);
  test::TTempDir dir;
  EXPECT_EQ(LoadBasePaletteList(dir.Path), shipped);
  WriteFileAtomic(dir / "ToolPal.cfg", "gal,A\r\ntlx,B\r\nbtn,0000500001,x,x,-1\r\n");
  // A readable file wins over the built-in list, however short it is, and its CRLF line ends are
  // not part of the lines.
  EXPECT_EQ(LoadBasePaletteList(dir.Path), (CatalogueLines{"gal,A", "tlx,B", "btn,0000500001,x,x,-1"}));
  // A list that cannot be read counts as missing.
  fs::remove(dir / "ToolPal.cfg");
  // The name exists but cannot be opened as a file, so a check for existence alone would not lead
  // to the built-in list.
  test::MakeSocketFile(dir / "ToolPal.cfg");
  EXPECT_EQ(LoadBasePaletteList(dir.Path), shipped);
}

TEST(PaletteCatalogue, UserToolsMergeIntoTheirGalleryAndToolbox) {
  const CatalogueLines base = {"gal,Textures", "tlx,Mixable", "btn,0301042421,a,a,-1", "btn,0301042422,b,b,-1",
                               "tlx,Multicolor", "btn,0301042423,c,c,-1", "gal,Naturals", "tlx,Several",
                               "btn,0301042424,d,d,-1", "gal,Library"};
  const struct {
    const char* what;
    // A tool's code follows from its position here: the first gets -1000000000, the second
    // -1000000001. Its cell is -1, since the sheet has no picture for it.
    std::vector<TUserTool> tools;
    // The lines after the base list's changes, up to the blanks; a base
    // button keeps the sheet cell of its base line whatever was inserted
    // before it.
    CatalogueLines expected;
  } cases[] = {
      {"a tool of a built-in toolbox ends that toolbox",
       {CatalogueTool("Textures", "Mixable", "A")},
       {"gal,Textures", "tlx,Mixable", "btn,0301042421,a,a,2", "btn,0301042422,b,b,3", "btn,-1000000000,A,A,-1",
        "tlx,Multicolor", "btn,0301042423,c,c,5", "gal,Naturals", "tlx,Several", "btn,0301042424,d,d,8",
        "gal,Library"}},
      {"a new toolbox of a built-in gallery comes first, in any letter case",
       {CatalogueTool("textures", "Mine", "A"), CatalogueTool("textures", "Mine", "B")},
       {"gal,Textures", "tlx,Mine", "btn,-1000000000,A,A,-1", "btn,-1000000001,B,B,-1", "tlx,Mixable",
        "btn,0301042421,a,a,2", "btn,0301042422,b,b,3", "tlx,Multicolor", "btn,0301042423,c,c,5", "gal,Naturals",
        "tlx,Several", "btn,0301042424,d,d,8", "gal,Library"}},
      {"a gallery line without toolboxes receives them",
       {CatalogueTool("Library", "Misc", "A")},
       {"gal,Textures", "tlx,Mixable", "btn,0301042421,a,a,2", "btn,0301042422,b,b,3", "tlx,Multicolor",
        "btn,0301042423,c,c,5", "gal,Naturals", "tlx,Several", "btn,0301042424,d,d,8", "gal,Library", "tlx,Misc",
        "btn,-1000000000,A,A,-1"}},
      {"a new gallery is appended; two roots with the same names share one toolbox",
       {CatalogueTool("Mine", "Box", "A"), CatalogueTool("Mine", "Box", "B")},
       {"gal,Textures", "tlx,Mixable", "btn,0301042421,a,a,2", "btn,0301042422,b,b,3", "tlx,Multicolor",
        "btn,0301042423,c,c,5", "gal,Naturals", "tlx,Several", "btn,0301042424,d,d,8", "gal,Library", "gal,Mine",
        "tlx,Box", "btn,-1000000000,A,A,-1", "btn,-1000000001,B,B,-1"}},
      {"a toolbox is looked for in its own gallery only",
       {CatalogueTool("Textures", "Several", "A")},
       {"gal,Textures", "tlx,Several", "btn,-1000000000,A,A,-1", "tlx,Mixable", "btn,0301042421,a,a,2",
        "btn,0301042422,b,b,3", "tlx,Multicolor", "btn,0301042423,c,c,5", "gal,Naturals", "tlx,Several",
        "btn,0301042424,d,d,8", "gal,Library"}},
  };
  for (const auto& c : cases) {
    CatalogueLines expected = c.expected;
    // A merged list ends its tools with three lines of one blank each. They are added here once
    // instead of in each case.
    expected.insert(expected.end(), 3, " ");
    EXPECT_EQ(MergePaletteList(base, c.tools, {}), expected) << c.what;
  }
  // Search results follow the blanks.
  const CatalogueLines merged = MergePaletteList(base, {}, {"gal,Search Result", "tlx,Tools"});
  EXPECT_EQ(CatalogueLines(merged.end() - 5, merged.end()),
            (CatalogueLines{" ", " ", " ", "gal,Search Result", "tlx,Tools"}));
}

class PaletteScan : public ::testing::Test {
 protected:
  test::TTempDir dir;
  // The default content is no picture, yet such files are accepted as tools: the scan goes by
  // place and name, not by what a file holds.
  void Touch(const fs::path& relative, const std::string& bytes = "x") {
    fs::create_directories((dir.Path / relative).parent_path());
    test::WriteBytes(dir.Path / relative, bytes);
  }
  // Leaves out the root and the path, so the same tool found under two roots gives two equal
  // entries.
  std::vector<std::string> Names(const TUserToolScan& scan) {
    std::vector<std::string> names;
    for (const TUserTool& t : scan.Tools) names.push_back(t.Gallery + "|" + t.Toolbox + "|" + t.BaseName);
    return names;
  }
};

TEST_F(PaletteScan, OnlyFilesTwoFoldersDownAreToolsAndRootsFollowEachOther) {
  Touch("r1/Library/Misc/A.qvx");
  Touch("r1/Library/B.qvx");             // in a gallery folder: ignored
  Touch("r1/C.qvx");                     // in the root: ignored
  Touch("r1/Library/Misc/Deep/D.qvx");   // below a toolbox: ignored
  // The base name ends at the first dot, so this becomes "moss" and not "moss.old".
  Touch("r1/Library/Misc/moss.old.qvx");
  Touch("r1/Library/Misc/notes.txt");
  Touch("r2/Library/Misc/A.qvx");
  // A missing root is passed over but keeps its number, which is why the tool from r2 reports root
  // 2. The tools of one root come before those of the next.
  const TUserToolScan scan = ScanUserTools({dir / "r1", dir / "missing", dir / "r2"});
  EXPECT_EQ(Names(scan), (std::vector<std::string>{"Library|Misc|A", "Library|Misc|moss", "Library|Misc|A"}));
  EXPECT_EQ(scan.Tools[2].Root, 2);
  // Files in the wrong place or with another extension are ignored, not refused; the count is for
  // tools whose names cannot be used.
  EXPECT_EQ(scan.Refused, 0);
  EXPECT_FALSE(scan.Truncated);
  EXPECT_EQ(UserToolLine(1, "moss"), "btn,-1000000001,moss,moss,-1");
}

TEST_F(PaletteScan, NamesThatCannotStandInTheListAreRefused) {
  Touch("r/Gal/Box/Good.qvx");
  Touch("r/Gal/Box/a,b.qvx");         // a comma would split the button line
  Touch("r/Gal/Box/\"q\".qvx");       // a quote
  Touch("r/Gal/Box/ctl\x01.qvx");     // a control character
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the B of "Box" would become part of the character.
  Touch("r/Gal/Bad\x02" "Box/X.qvx");
  Touch("r/G,al/Box/Y.qvx");
  Touch("r/Gal/Box/.qvx");            // no base name
  const TUserToolScan scan = ScanUserTools({dir / "r"});
  EXPECT_EQ(Names(scan), std::vector<std::string>{"Gal|Box|Good"});
  // Four are file names, with a comma, a quote, a control character and no base name; the other
  // two are good file names below a toolbox and a gallery that cannot be listed.
  EXPECT_EQ(scan.Refused, 6);
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a,b", "tab\there", "\"x\""})
    EXPECT_FALSE(IsPaletteName(bad)) << bad;
  // Blanks and at signs are allowed, as installed library tools have them in their names.
  EXPECT_TRUE(IsPaletteName("Abstract Art 01@Misc@Corvalin Team"));
}

TEST_F(PaletteScan, AHundredThousandFilesAreScannedBoundedAndResponsive) {
  fs::create_directories(dir / "r/Gal/Box");
  for (int i = 0; i < 100000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "t%06d.qvx", i);
    std::ofstream(dir.Path / "r/Gal/Box" / name);
  }
  TSilentProgress progress;
  // The scan reports to this object through a global pointer. The object is local to the test, so
  // the pointer is cleared as soon as the scan is done.
  SetProgress(&progress);
  // Naming the folder twice offers 200,000 files, and the scan has to stop at its limit and say
  // so. The pump count shows that it kept the program responsive at least once per tool taken.
  const TUserToolScan scan = ScanUserTools({dir / "r", dir / "r"});
  SetProgress(nullptr);
  EXPECT_EQ(scan.Tools.size(), kMaxUserTools);
  EXPECT_TRUE(scan.Truncated);
  EXPECT_GE(progress.Pumps, int(kMaxUserTools));
  // The merge of that many tools stays a plain list.
  const CatalogueLines merged = MergePaletteList({"gal,Textures"}, scan.Tools, {});
  // One line of the base list, one gallery and one toolbox line shared by both roots, the tools,
  // and the three blank lines at the end.
  EXPECT_EQ(merged.size(), 1 + 2 + kMaxUserTools + 3);
}

TEST(PaletteCatalogue, SearchFindsNamesAndRemembersWhereTheyCameFrom) {
  const CatalogueLines list = {"gal,Naturals",
                               "tlx,Material",
                               "btn,0011001011,\"Wood 1\",\"Wood 1\",-1",
                               "btn,0011001012,Regal,Regal,-1",  // holds "gal," in its line
                               ";btn,0011001013,Wood 3,Wood 3,-1",
                               "tlx,Other",
                               "btn,0011001014,\"Old Wood 2\",x,-1",
                               "gal,Library",
                               "tlx,Misc",
                               "btn,-1000000000,Abstract Art 01@Misc@Team,x,-1",
                               "gal,Search Result",
                               "tlx,Tools",
                               "btn,0011001011,\"Wood 1\",\"Wood 1\",-1,Naturals,Material"};
  // Each hit gets its gallery and toolbox appended. Wood 1 appears once, because the old result at
  // the end is not searched, and Wood 3 is missing because its line is commented out.
  EXPECT_EQ(SearchPaletteList(list, "wood"),
            (CatalogueLines{"gal,Search Result", "tlx,Tools", "btn,0011001011,\"Wood 1\",\"Wood 1\",-1,Naturals,Material",
                            "btn,0011001014,\"Old Wood 2\",x,-1,Naturals,Other"}));
  EXPECT_EQ(SearchPaletteList(list, "@MISC"),
            (CatalogueLines{"gal,Search Result", "tlx,Tools",
                            "btn,-1000000000,Abstract Art 01@Misc@Team,x,-1,Library,Misc"}));
  // Lines are told apart by how they begin. If "gal," were looked for anywhere, this button would
  // be taken for a gallery and later hits would lose Naturals.
  EXPECT_EQ(SearchPaletteList(list, "regal"),
            (CatalogueLines{"gal,Search Result", "tlx,Tools", "btn,0011001012,Regal,Regal,-1,Naturals,Material"}));
  // In the palette the list is the merged one, whose built-in buttons carry
  // their picture cells: the results keep them.
  EXPECT_EQ(SearchPaletteList(MergePaletteList(list, {}, {}), "old wood"),
            (CatalogueLines{"gal,Search Result", "tlx,Tools", "btn,0011001014,\"Old Wood 2\",x,6,Naturals,Other"}));
  // Without a hit the result is empty, with no gallery and toolbox lines of its own; an empty
  // search text counts as no hit.
  EXPECT_TRUE(SearchPaletteList(list, "granite").empty());
  EXPECT_TRUE(SearchPaletteList(list, "").empty());
  // A gallery or toolbox line without its comma names an empty one.
  EXPECT_EQ(SearchPaletteList({"gal", "tlx", "btn,1,Wood,Wood,-1"}, "wood"),
            (CatalogueLines{"gal,Search Result", "tlx,Tools", "btn,1,Wood,Wood,-1,,"}));
}

TEST(PaletteCatalogue, TheHistoryKeepsTwentyNineDistinctTextsNewestFirst) {
  std::vector<std::string> history;
  for (int i = 1; i <= 29; ++i) EXPECT_TRUE(AddToSearchHistory(history, "t" + std::to_string(i)));
  // Differs from "t5" only in case, so it is a duplicate: the call returns false and the length
  // stays the same.
  EXPECT_FALSE(AddToSearchHistory(history, "T5"));
  EXPECT_EQ(history.size(), 29u);
  EXPECT_TRUE(AddToSearchHistory(history, "t30"));
  EXPECT_EQ(history.size(), 29u);
  EXPECT_EQ(history.front(), "t30");
  EXPECT_EQ(history.back(), "t2");  // t1 dropped
}

TEST(PaletteCatalogue, ToolIconsComeFromTheJpegOrBitmapAtTheFileStart) {
  test::TTempDir dir;
  TBitmap32 picture(60, 64);
  picture.Clear(Color32(200, 40, 40));
  const std::string ini = "[Info]\r\nTag=1001001\r\n";
  test::WriteBytes(dir / "jpeg.qvx", ComposeToolFile(EncodeJpeg(picture, 90), ini));
  test::WriteBytes(dir / "bmp.qvx", ComposeToolFile(EncodeBmp32(picture), ini));
  // Here plain text follows the picture directly, so the decoder has to stop at the end of the
  // JPEG and ignore the rest.
  test::WriteBytes(dir / "old.qvx", EncodeJpeg(picture, 90) + "trailing text of an older tool");
  test::WriteBytes(dir / "garbage.qvx", "not a picture at all");
  test::MakeSocketFile(dir / "unreadable.qvx");
  for (const char* good : {"jpeg.qvx", "bmp.qvx", "old.qvx"}) {
    TBitmap32 icon;
    ASSERT_TRUE(LoadToolIcon(icon, dir / good)) << good;
    EXPECT_EQ(icon.Width(), 60);
    EXPECT_EQ(icon.Height(), 64);
    // JPEG changes colours slightly, so the red value may be off by up to 8.
    EXPECT_NEAR(RedComponent(icon.Pixel(30, 30)), 200, 8) << good;
  }
  for (const char* bad : {"garbage.qvx", "unreadable.qvx", "missing.qvx"}) {
    // Starts at 3 by 3 to show that a failed load leaves the caller's bitmap at its size.
    TBitmap32 icon(3, 3);
    EXPECT_FALSE(LoadToolIcon(icon, dir / bad)) << bad;
    EXPECT_EQ(icon.Width(), 3);
  }
}

TEST(PaletteCatalogue, TheSheetHasSixteenColumnsOfEqualCells) {
  // With 16 columns, 960 / 16 gives cells 60 wide, and 1216 / 64 gives 19 rows, so 304 cells in
  // all. Cell 37 is 2 * 16 + 5, and the marked pixel is at (1, 1) inside it.
  TBitmap32 sheet(960, 1216);
  sheet.Clear(0xFF000000);
  sheet.SetPixel(60 * 5 + 1, 64 * 2 + 1, 0xFF123456);  // cell 37 (row 2, column 5)
  TThumbnailSheet s;
  s.Assign(sheet);
  EXPECT_EQ(s.Rows(), 19);
  EXPECT_EQ(s.Cells(), 304);
  EXPECT_EQ(s.CellWidth(), 60);
  EXPECT_EQ(s.CellHeight(), 64);
  TBitmap32 cell;
  ASSERT_TRUE(s.Cell(37, cell));
  EXPECT_EQ(cell.Pixel(1, 1), 0xFF123456u);
  // Valid cells run from 0 to 303. The -1 that user tools carry has to be refused as well, not
  // read from outside the sheet.
  EXPECT_FALSE(s.Cell(304, cell));
  EXPECT_FALSE(s.Cell(-1, cell));
  // The shipped sheet holds a cell for every line of the shipped list.
  TThumbnailSheet shipped;
  ASSERT_TRUE(shipped.Load(GetExeFolder()));
  EXPECT_EQ(shipped.CellWidth(), 60);
  // Cells are numbered by line, and gallery and toolbox lines count too, so the sheet is measured
  // against the whole list and not only its buttons.
  EXPECT_GE(shipped.Cells(), int(BuiltInPaletteList().size()));
}

}  // namespace
}  // namespace qtx
