/*
 * Checks how the palette's text list is read, from a single line up to a whole file. Lines are
 * split into fields, classified by their first field and, for buttons, turned into records; the
 * toolbox scan then groups button lines by index. Those indexes are the link between the stages,
 * so a line that is not understood still has to hold its place in the list.
 */
#include "textures/tool_palette_list.h"

#include <gtest/gtest.h>

#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx {
namespace {

using V = std::vector<std::string>;

TEST(ToolPaletteList, EveryCommaSeparatesAFieldEvenInsideQuotes) {
  EXPECT_EQ(PaletteFields("btn,0011001011,\"Wood 1\",\"Wood 1\",-1"),
            (V{"btn", "0011001011", "\"Wood 1\"", "\"Wood 1\"", "-1"}));
  // Quotes do not protect a comma: "a,b" falls apart into two fields, each left with one quote.
  // The trailing comma adds an empty last field.
  EXPECT_EQ(PaletteFields("btn,,\"a,b\","), (V{"btn", "", "\"a", "b\"", ""}));
  // An empty line yields one empty field, not an empty vector.
  EXPECT_EQ(PaletteFields(""), V{""});
}

TEST(ToolPaletteList, ShownFieldsAreUnquotedCutAtTheirAtAndNeverEmpty) {
  const struct {
    const char* field;
    const char* shown;
  } cases[] = {
      {"\"Wood 1\"", "Wood 1"},
      {"Abstract Art 01@Misc@Corvalin Team", "Abstract Art 01"},
      {"\"Say \"\"hi\"\"\"", "Say \"hi\""},
      {"\"open", "\"open"},  // an unclosed quote stays as written
      {"", " "},
      {"@only", " "},
      {"0340019190@x", "0340019190"},
  };
  for (const auto& c : cases) EXPECT_EQ(PaletteFieldShown(c.field), c.shown) << c.field;
}

TEST(ToolPaletteList, KindsAreComparedExactly) {
  EXPECT_EQ(PaletteLineKind("gal,Textures"), TPaletteLineKind::Gallery);
  EXPECT_EQ(PaletteLineKind("tlx,Mixable"), TPaletteLineKind::Toolbox);
  EXPECT_EQ(PaletteLineKind("btn,1,a,a,-1"), TPaletteLineKind::Button);
  for (const char* other : {";btn,1,a,a,-1", "Btn,1,a,a,-1", " btn,1", "", "gallery,x"})
    EXPECT_EQ(PaletteLineKind(other), TPaletteLineKind::Other) << other;
}

// Leading zeros do not change the base: 0011001011 is read as decimal 11001011. Negative codes are
// accepted as well.
TEST(ToolPaletteList, AButtonNeedsFiveFieldsAndDecimalNumbers) {
  const V lines = {"btn,0011001011,\"Wood 1\",Hint,-1", "btn,-1000000003,Mine,Mine,12",  "btn,0011001011,a,a",
                   "btn,$10,a,a,-1",                    "btn,12x,a,a,-1",                ";btn,0011001011,a,a,-1",
                   "btn,99999999999,a,a,-1",            "btn,0011001011,,,5@cell"};
  const std::optional<TPaletteButton> wood = PaletteButtonAt(lines, 0);
  ASSERT_TRUE(wood);
  EXPECT_EQ(wood->Line, 0);
  EXPECT_EQ(wood->Code, 11001011);
  EXPECT_EQ(wood->Name, "Wood 1");
  EXPECT_EQ(wood->Hint, "Hint");
  EXPECT_EQ(wood->Picture, -1);
  ASSERT_TRUE(PaletteButtonAt(lines, 1));
  EXPECT_EQ(PaletteButtonAt(lines, 1)->Code, -1000000003);
  // Index 2 has four fields, 3 and 4 hold characters that are not decimal digits, 5 is disabled by
  // its semicolon, and 6 has a code too large for 32 bits. Index 8 is one past the eight lines and
  // -1 lies before them; both give no button instead of failing.
  for (int refused : {2, 3, 4, 5, 6, 8, -1}) EXPECT_FALSE(PaletteButtonAt(lines, refused)) << refused;
  // The empty name comes back as a blank, and the picture field is cut at its @ before it is read,
  // so 5@cell gives 5.
  const std::optional<TPaletteButton> blank = PaletteButtonAt(lines, 7);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->Name, " ");
  EXPECT_EQ(blank->Picture, 5);
}

TEST(ToolPaletteList, TheTreeTakesRunsOfButtonsUnderToolboxesUnderGalleries) {
  const V lines = {
      "gal,Textures",                 // 0
      "tlx,Mixable",                  // 1
      "btn,0011001011,a,a,-1",        // 2
      "btn,0011001012,b,b,-1",        // 3
      ";btn,0011001013,c,c,-1",       // 4: disabled, ends the run
      "btn,0011001014,d,d,-1",        // 5: in no toolbox
      "tlx,Empty",                    // 6: no button follows: no toolbox
      ";btn,0011001015,e,e,-1",       // 7
      "gal,Wallpaper",                // 8: no toolbox follows: no gallery
      "gal,Gradients",                // 9
      "tlx,Gradient 1",               // 10
      "btn,0000500500,g,g,-1",        // 11
      "",                             // 12
      "gal,textures",                 // 13: the first gallery again
      "tlx,MIXABLE",                  // 14: its toolbox again, with this run
      "btn,0011001016,f,f,-1",        // 15
  };
  // Repeated names are matched without regard to case. The second Mixable keeps the first one's
  // place and spelling but takes over its lines, so Num is 14 and the run is 15 to 15 instead of 2
  // to 3.
  const std::vector<TPaletteToolbox> boxes = PaletteToolboxes(lines);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Gallery, "Textures");
  EXPECT_EQ(boxes[0].Name, "Mixable");
  EXPECT_EQ(boxes[0].Num, 14);
  EXPECT_EQ(boxes[0].Debut, 15);
  EXPECT_EQ(boxes[0].Fin, 15);
  EXPECT_EQ(boxes[1].Gallery, "Gradients");
  EXPECT_EQ(boxes[1].Name, "Gradient 1");
  EXPECT_EQ(boxes[1].Debut, 11);
  EXPECT_EQ(boxes[1].Fin, 11);
  // The gallery lines are listed as written: Wallpaper appears without a toolbox, and the second
  // spelling of Textures stands by itself.
  EXPECT_EQ(PaletteGalleryLines(lines), (V{"Textures", "Wallpaper", "Gradients", "textures"}));
}

TEST(ToolPaletteList, AFileKeepsItsEmptyLinesSoThatIndexesHold) {
  test::TTempDir dir;
  WriteFileAtomic(dir / "ToolPal.cfg", "gal,A\r\ntlx,B\r\n\r\nbtn,1,x,x,-1\r\n");
  EXPECT_EQ(ReadPaletteList(dir / "ToolPal.cfg"), (V{"gal,A", "tlx,B", "", "btn,1,x,x,-1"}));
  EXPECT_THROW(ReadPaletteList(dir / "missing.cfg"), EFileError);
}

}  // namespace
}  // namespace qtx
