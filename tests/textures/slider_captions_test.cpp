#include "textures/slider_captions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "textures/format_slider_caption.h"
#include "test_support.h"
#include "text/text_codec.h"

namespace qtx {
namespace {

// Captions made from a caption table written by the test.
TSliderCaptions WithTable(const std::string& bytes) {
  test::TTempDir dir;
  test::WriteBytes(dir / kCaptionTableFile, bytes);
  TSliderCaptions captions;
  captions.LoadCaptionTable(dir.Path);
  return captions;
}

TEST(SliderCaptions, CaptionListHoldsTheFiftyFiveEntries) {
  const TSliderCaptions captions;
  ASSERT_EQ(captions.ListString.size(), 55u);
  EXPECT_EQ(captions.ListString[0], "Wave peak");
  EXPECT_EQ(captions.ListString[19], "Blobs pitch");
  EXPECT_EQ(captions.ListString[43], "Colour Rotation");
  EXPECT_EQ(captions.ListString[51], "Variant");
  EXPECT_EQ(captions.ListString[52], "");
  EXPECT_EQ(captions.ListString[53], "");
  EXPECT_EQ(captions.ListString[54], " ");
}

TEST(SliderCaptions, WithoutATableEverySliderTakesTheFallback) {
  test::TTempDir dir;  // no presetstab.cfg in it
  TSliderCaptions captions;
  captions.LoadCaptionTable(dir.Path);
  EXPECT_TRUE(captions.CaptionTable.empty());
  captions.SelectCaptions("001", 1);
  EXPECT_EQ(captions.ParameterCaption("Label1", 0), "Modify parameter B1  : 0 %");
  EXPECT_EQ(captions.ParameterCaption("Label3", 0), "Modify parameter B3  : 0 %");
  EXPECT_EQ(captions.ParameterCaption("Label18", 20), "Modify parameter A9  : 20 %");
  EXPECT_EQ(captions.ParameterName(3), "Modify parameter B3 ");
  EXPECT_EQ(captions.ParameterName(10), "Modify parameter A1 ");
  for (int n = 1; n <= 18; ++n) {
    const std::string expected = std::string("Modify parameter ") + (n < 10 ? "B" : "A") +
                                 std::to_string(n < 10 ? n : n - 9) + "  : -7 %";
    EXPECT_EQ(captions.ParameterCaption("Label" + std::to_string(n), -7), expected);
  }
}

TEST(SliderCaptions, TheTextsExamples) {
  TSliderCaptions captions = WithTable("001=12\n002=\"13,left\"\n003=1\n");
  captions.SelectCaptions("001", 0);
  EXPECT_EQ(captions.ParameterCaption("Label1", 0), "Scroll : 0 %");
  captions.SelectCaptions("002", 0);
  EXPECT_EQ(captions.ParameterCaption("Label1", 0), "Horizontal scroll left : 0 %");
  captions.SelectCaptions("003", 0);
  EXPECT_EQ(captions.ParameterCaption("Label1", 25), "Wave peak : 25 %");
}

TEST(SliderCaptions, GradientSlidersAndUnknownLabels) {
  const TSliderCaptions captions;
  EXPECT_EQ(captions.ParameterCaption("Label19", 50), "Smoo&thness : 50 %");
  EXPECT_EQ(captions.ParameterCaption("Label20", 3), "&Stripes : 3");
  EXPECT_EQ(captions.ParameterCaption("Label21", 50), "&Intertwist : 50 %");
  EXPECT_EQ(captions.ParameterCaption("Label22", 100), "Color &Opacity : 100 %");
  for (const char* name : {"Label0", "Label23", "Label01", "label1", "LabelR1", "Label", ""})
    EXPECT_EQ(captions.ParameterCaption(name, 5), " : 5 %") << name;
}

TEST(SliderCaptions, ReliefAndLightLabels) {
  EXPECT_EQ(FormatSliderCaption(kLabelR1Text, -40), "R&elief : -40 %");
  EXPECT_EQ(FormatSliderCaption(kLabelR2Text, 60), "&Light : 60 %");
  EXPECT_EQ(FormatSliderCaption(kLabelR3Text, 135), "&Angle : 135\xC2\xB0");
  // The label is rewritten from its own text at every move.
  EXPECT_EQ(FormatSliderCaption(FormatSliderCaption(kLabelR1Text, -200), 0), "R&elief : 0 %");
  EXPECT_EQ(FormatSliderCaption(FormatSliderCaption(kLabelR3Text, 360), 45), "&Angle : 45\xC2\xB0");
}

// Item k of a row is slider k: what each item of one P row gives.
TEST(SliderCaptions, ItemsOfARow) {
  TSliderCaptions captions = WithTable(
      "007=1,,\" \",abc,0,56,-1,\"13,far left\",53\n"
      "008=13,left,\"12,\",\"13,a,b\",55,\",2\",\"  \",\"+12\"\n");
  struct TCase {
    const char* Family;
    int Slider;
    const char* Caption;
  };
  const TCase cases[] = {
      {"007", 1, "Wave peak"},
      {"007", 2, "Modify parameter B2 "},  // empty item
      {"007", 3, "Modify parameter B3 "},  // a single blank
      {"007", 4, "Modify parameter B4 "},  // not a number
      {"007", 5, "Modify parameter B5 "},  // below the list
      {"007", 6, "Modify parameter B6 "},  // past the list
      {"007", 7, "Modify parameter B7 "},
      {"007", 8, "Horizontal scroll far left"},
      {"007", 9, ""},                      // entry 53 is empty
      {"008", 1, "Horizontal scroll"},     // unquoted, "left" is the next slider's item
      {"008", 2, "Modify parameter B2 "},
      {"008", 3, "Scroll "},               // a comma with nothing after it still adds the blank
      {"008", 4, "Horizontal scroll a,b"}, // the suffix is all after the first comma
      {"008", 5, " "},                     // entry 55 is one blank
      {"008", 6, "Modify parameter B6 "},  // no number before the comma
      {"008", 7, "Modify parameter B7 "},
      {"008", 8, "Scroll"},
      {"008", 9, "Modify parameter B9 "},  // fewer items than sliders
  };
  for (const TCase& c : cases) {
    captions.SelectCaptions(c.Family, 0);
    EXPECT_EQ(captions.ParameterName(c.Slider), c.Caption) << c.Family << " slider " << c.Slider;
  }
}

TEST(SliderCaptions, MapSlidersReadTheMapFamilysEntry) {
  TSliderCaptions captions = WithTable("MAP1=28,29\nMAP12=30\nMAP01=1\n012=2\n");
  captions.SelectCaptions("012", 1);
  EXPECT_EQ(captions.ParameterName(1), "Wave height");
  EXPECT_EQ(captions.ParameterName(10), "Marble graininess");
  EXPECT_EQ(captions.ParameterName(11), "Marble scale");
  EXPECT_EQ(captions.ParameterName(12), "Modify parameter A3 ");
  EXPECT_EQ(captions.ParameterCaption("Label11", -100), "Marble scale : -100 %");
  captions.SelectCaptions("012", 12);
  EXPECT_EQ(captions.ParameterName(10), "Marble turbulence");
  // The family has three digits and the MAP number none of its own zeros.
  captions.SelectCaptions("12", 0);
  EXPECT_EQ(captions.ParameterName(1), "Modify parameter B1 ");
  EXPECT_EQ(captions.ParameterName(10), "Modify parameter A1 ");
}

TEST(SliderCaptions, ANewCodeDropsTheOldCodesCaptions) {
  TSliderCaptions captions = WithTable("001=1\nMAP1=2\n");
  captions.SelectCaptions("001", 1);
  EXPECT_EQ(captions.ParameterName(1), "Wave peak");
  captions.SelectCaptions("002", 2);
  EXPECT_TRUE(captions.PCaptions.empty());
  EXPECT_TRUE(captions.MapCaptions.empty());
  EXPECT_EQ(captions.ParameterName(1), "Modify parameter B1 ");
  EXPECT_EQ(captions.ParameterName(10), "Modify parameter A1 ");
}

TEST(SliderCaptions, LinesAndKeys) {
  // CR LF ends, blank lines, lines without '=', a key in other letter case,
  // a repeated key (the first counts), a key with blanks around it.
  TSliderCaptions captions = WithTable(
      "\r\njunk line\r\n; 004=9\r\nmap4=10\r\n004=11\r\n004=12\r\n 005=13\r\n006 =14\r\n=15\r\n");
  captions.SelectCaptions("004", 4);
  EXPECT_EQ(captions.ParameterName(1), "Vertical deformation");
  EXPECT_EQ(captions.ParameterName(10), "Horizontal deformation");
  captions.SelectCaptions("005", 0);
  EXPECT_EQ(captions.ParameterName(1), "Modify parameter B1 ");
  captions.SelectCaptions("006", 0);
  EXPECT_EQ(captions.ParameterName(1), "Modify parameter B1 ");
  EXPECT_EQ(captions.CaptionTableValue(""), "15");
}

TEST(SliderCaptions, TextEncodingsOfTheFile) {
  // A UTF-8 byte-order mark does not spoil the first key; UTF-16 text and
  // 8-bit text carry their suffixes into UTF-8 captions.
  TSliderCaptions utf8 = WithTable("\xEF\xBB\xBF" "001=\"13,\xC3\xA0 gauche\"\n");
  utf8.SelectCaptions("001", 0);
  EXPECT_EQ(utf8.ParameterName(1), "Horizontal scroll \xC3\xA0 gauche");

  TSliderCaptions utf16 = WithTable("\xFF\xFE" + Utf8ToUtf16LEBytes("001=\"13,\xC3\xA0 gauche\"\r\nMAP2=5\r\n"));
  utf16.SelectCaptions("001", 2);
  EXPECT_EQ(utf16.ParameterName(1), "Horizontal scroll \xC3\xA0 gauche");
  EXPECT_EQ(utf16.ParameterName(10), "Vertical wave peak");

  TSliderCaptions ansi = WithTable("001=\"13,\xE0 gauche\"\n");
  ansi.SelectCaptions("001", 0);
  EXPECT_EQ(ansi.ParameterName(1), "Horizontal scroll \xC3\xA0 gauche");
}

TEST(SliderCaptions, RefusedFileKeepsTheTable) {
  test::TTempDir dir;
  TSliderCaptions captions;
  captions.CaptionTable = {"001=1"};
  const auto expectRefused = [&](const char* what) {
    EXPECT_THROW(captions.LoadCaptionTable(dir.Path), EFileError) << what;
    EXPECT_EQ(captions.CaptionTable, std::vector<std::string>{"001=1"}) << what;
    std::filesystem::remove_all(dir / kCaptionTableFile);
  };
  std::filesystem::create_directory(dir / kCaptionTableFile);
  expectRefused("a folder");
  test::MakeSocketFile(dir / kCaptionTableFile);
  expectRefused("a socket");
  test::WriteBytes(dir / kCaptionTableFile, std::string(kCaptionTableMaxBytes + 1, '1'));
  expectRefused("too large");
  // The largest table read, and a missing one, are fine.
  test::WriteBytes(dir / kCaptionTableFile, "001=2" + std::string(kCaptionTableMaxBytes - 5, ' '));
  captions.LoadCaptionTable(dir.Path);
  captions.SelectCaptions("001", 0);
  EXPECT_EQ(captions.ParameterName(1), "Wave height");
  std::filesystem::remove(dir / kCaptionTableFile);
  captions.LoadCaptionTable(dir.Path);
  EXPECT_TRUE(captions.CaptionTable.empty());
}

TEST(SliderCaptions, ParseCaptionItem) {
  EXPECT_FALSE(ParseCaptionItem(""));
  EXPECT_FALSE(ParseCaptionItem(" "));
  EXPECT_FALSE(ParseCaptionItem("x"));
  EXPECT_FALSE(ParseCaptionItem("1.5"));
  EXPECT_FALSE(ParseCaptionItem("99999999999"));
  const auto plain = ParseCaptionItem("42");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Number, 42);
  EXPECT_EQ(plain->Suffix, "");
  const auto suffixed = ParseCaptionItem("13,left");
  ASSERT_TRUE(suffixed);
  EXPECT_EQ(suffixed->Number, 13);
  EXPECT_EQ(suffixed->Suffix, " left");
  const auto outside = ParseCaptionItem("56");  // the list decides what is in range
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->Number, 56);
}

}  // namespace
}  // namespace qtx
