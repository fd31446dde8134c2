#include <gtest/gtest.h>

#include "text/text_codec.h"

namespace qtx {
namespace {

TEST(TextCodec, DecodesByByteOrderMark) {
  struct Case {
    std::string bytes;
    TTextEncoding encoding;
    std::string text;
  } cases[] = {
      {std::string("\xFF\xFE" "A\0\xE9\0", 6), TTextEncoding::Utf16LE, "A\xC3\xA9"},
      {std::string("\xFE\xFF\0A\0\xE9", 6), TTextEncoding::Utf16BE, "A\xC3\xA9"},
      {"\xEF\xBB\xBFp\xC3\xA9", TTextEncoding::Utf8, "p\xC3\xA9"},
      {"plain", TTextEncoding::Ansi, "plain"},
      // 8-bit text without a mark that is not UTF-8 is Windows-1252.
      {"caf\xE9 \x80", TTextEncoding::Ansi, "caf\xC3\xA9 \xE2\x82\xAC"},
      // Without a mark, valid UTF-8 is taken as such.
      {"caf\xC3\xA9", TTextEncoding::Utf8, "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    TDecodedText d = DecodeText(c.bytes);
    EXPECT_EQ(d.Encoding, c.encoding) << c.text;
    EXPECT_EQ(d.Text, c.text);
    // Bytes given up decode alike.
    std::string given = c.bytes;
    TDecodedText m = DecodeText(std::move(given));
    EXPECT_EQ(m.Encoding, c.encoding) << c.text;
    EXPECT_EQ(m.Text, c.text);
    EXPECT_EQ(m.HadBom, d.HadBom) << c.text;
  }
}

// Lead bytes that never start a UTF-8 sequence, whatever follows them.
TEST(TextCodec, ImpossibleLeadBytesAreNoUtf8) {
  const struct {
    std::string Bytes;
    const char* Ansi;  // the same bytes read as Windows-1252
  } cases[] = {
      {"\xF5\x80\x80", "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC"},
      {"\xFF\xBF\xBF", "\xC3\xBF\xC2\xBF\xC2\xBF"},
      {"\xF8\x88\x80\x80\x80", "\xC3\xB8\xCB\x86\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(IsValidUtf8(c.Bytes)) << c.Ansi;
    // An 8-bit settings file holding them is Windows-1252.
    const TDecodedText d = DecodeText("key=" + c.Bytes);
    EXPECT_EQ(d.Encoding, TTextEncoding::Ansi) << c.Ansi;
    EXPECT_EQ(d.Text, std::string("key=") + c.Ansi);
    // Inside UTF-8 text each of them is one replacement character.
    EXPECT_EQ(Utf8ToUtf16(c.Bytes), std::u16string(c.Bytes.size(), u'\xFFFD')) << c.Ansi;
  }
  // The largest lead bytes that do start sequences.
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xDF\xBF"));
}

TEST(TextCodec, BrokenInputBecomesReplacementCharacters) {
  // An odd trailing byte and an unpaired surrogate in UTF-16.
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE" "A\0B", 5)).Text, "A\xEF\xBF\xBD");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x00\xD8" "A\0", 6)).Text, "\xEF\xBF\xBD" "A");
}

TEST(TextCodec, EncodesWithMarks) {
  EXPECT_EQ(EncodeText("A\xC3\xA9", TTextEncoding::Utf16LE), std::string("\xFF\xFE" "A\0\xE9\0", 6));
  EXPECT_EQ(EncodeText("A", TTextEncoding::Utf16LE, false), std::string("A\0", 2));
  EXPECT_EQ(EncodeText("caf\xC3\xA9 \xE2\x82\xAC", TTextEncoding::Ansi), "caf\xE9 \x80");
  // What the code page cannot hold becomes '?'.
  EXPECT_EQ(EncodeText("\xE4\xB8\xAD", TTextEncoding::Ansi), "?");
}

TEST(TextCodec, Utf16RoundTripIncludingSupplementaryPlane) {
  const std::string text = "x\xF0\x9F\x98\x80y\xC3\xA9";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  EXPECT_EQ(Utf8ToUtf16(text).size(), 5u);  // the emoji is a surrogate pair
  EXPECT_EQ(Utf16LEBytesToUtf8(Utf8ToUtf16LEBytes(text)), text);
}

TEST(TextCodec, SameTextIgnoresAsciiCase) {
  EXPECT_TRUE(SameText("MAP13", "map13"));
  EXPECT_FALSE(SameText("MAP13", "MAP1"));
  EXPECT_EQ(UpperCase("abc.Exe"), "ABC.EXE");
}

TEST(TextCodec, SplitAtKeepsEmptyPiecesAndBlanks) {
  EXPECT_EQ(SplitAt("*.qvx;*.jpg", ';'), (std::vector<std::string>{"*.qvx", "*.jpg"}));
  EXPECT_EQ(SplitAt(" a;;b ;", ';'), (std::vector<std::string>{" a", "", "b ", ""}));
  EXPECT_EQ(SplitAt("", ','), std::vector<std::string>{""});
}

TEST(TextCodec, NonEmptyLinesOfLfAndCrLfText) {
  using V = std::vector<std::string>;
  EXPECT_EQ(NonEmptyLines(""), V{});
  EXPECT_EQ(NonEmptyLines("\r\n\n"), V{});
  EXPECT_EQ(NonEmptyLines("a=1\r\n\r\nb=2\nc\r"), (V{"a=1", "b=2", "c"}));
  EXPECT_EQ(NonEmptyLines(" \n\rx\r\r\n"), (V{" ", "\rx\r"}));  // only the CR before LF goes
}

TEST(TextCodec, EveryLineOfCrLfLfAndCrText) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines(""), V{});
  EXPECT_EQ(SplitLines("a"), V{"a"});
  EXPECT_EQ(SplitLines("a\r\n\r\nb\nc\rd"), (V{"a", "", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\n"), (V{"a", ""}));  // the last break ends a line, it starts none
  EXPECT_EQ(SplitLines("\n\r\n"), (V{"", ""}));
}

}  // namespace
}  // namespace qtx
