/*
 * Pins down how numbers and comma-separated lists are turned into text and back. The float tests
 * fix the written form, the strictness of parsing and the independence from the locale; the
 * integer test covers decimal and hexadecimal input. The comma text tests check splitting and
 * joining against tables first and then as inverses of each other. The cases share no state except
 * the process locale, which one test changes and puts back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "numerics/number_text.h"

namespace qtx {
namespace {

// Fifteen significant digits are kept, so 2/3 ends in a rounded 7. The plain form reaches down to
// 0.0001 and up to fifteen digits before the point; 1e-5 and 1e15 lie just past these limits and
// get an exponent, written with a capital E and no plus sign.
TEST(NumberText, FloatToStrGeneralFormat) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0.5, "0.5"},         {20, "20"},           {135, "135"},          {-0.25, "-0.25"},
               {0, "0"},             {1e-5, "1E-5"},       {0.0001, "0.0001"},    {1.5e20, "1.5E20"},
               {-2.5e-7, "-2.5E-7"}, {1e15, "1E15"},       {123456789012345.0, "123456789012345"},
               {0.1, "0.1"},         {1.0 / 3.0, "0.333333333333333"}, {2.0 / 3.0, "0.666666666666667"}};
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;
}

TEST(NumberText, FifteenDigitValuesRoundTrip) {
  for (double v : {0.1, 135.25, -98765.4321, 3.14159265358979, 1e-12, 6.02214076e23}) {
    const auto back = TryStrToFloat(FloatToStr(v));
    ASSERT_TRUE(back.has_value()) << v;
    // Compares the two texts, since fifteen digits don't identify every double exactly. The value
    // itself is only held to a relative error of 1e-14.
    EXPECT_EQ(FloatToStr(*back), FloatToStr(v));
    EXPECT_NEAR(*back, v, std::abs(v) * 1e-14);
  }
}

TEST(NumberText, DecimalSeparatorIsAlwaysDot) {
  // A locale with a decimal comma must not leak into file text.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because the next setlocale call may overwrite the string that the returned pointer
  // refers to.
  std::string saved = old ? old : "C";
  // Tries a second locale if the first is not installed. On a machine with neither, the two checks
  // are skipped and the test passes.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    EXPECT_EQ(FloatToStr(0.5), "0.5");
    EXPECT_EQ(TryStrToFloat("2.75").value_or(0), 2.75);
  }
  // The locale belongs to the whole process, so later tests would run with a decimal comma if it
  // were not restored.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Each fallback given to value_or differs from the expected number, so a refusal can't pass as a
// success.
TEST(NumberText, ParsesNumbersAndRefusesOtherText) {
  EXPECT_EQ(TryStrToFloat(" 20 ").value_or(-1), 20);
  EXPECT_EQ(TryStrToFloat("-1.5e3").value_or(0), -1500);
  EXPECT_EQ(TryStrToFloat(".5").value_or(0), 0.5);
  EXPECT_EQ(TryStrToFloat("+7").value_or(0), 7);
  // The whole text must be a finite decimal number. strtod would accept hexadecimal, nan and inf,
  // or stop early at "1,5"; here they are refused, as is 1e999, which overflows a double.
  for (const char* bad : {"", "abc", "1,5", "0x10", "1e", "nan", "inf", "1.2.3", "--1", "1e999"})
    EXPECT_FALSE(TryStrToFloat(bad).has_value()) << bad;
  EXPECT_EQ(StrToFloatDef("abc", 20), 20);
}

TEST(NumberText, IntegersDecimalOrHex) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"255", 255}, {"$FF", 255}, {"0xFF", 255}, {"0XfF", 255}, {"-12", -12},
               {"$FFFFFFFF", -1}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {" 7 ", 7}};
  // 99 is not among the expected values, so it can only mean a refusal. Hexadecimal text is read
  // as a 32-bit pattern, which makes $FFFFFFFF -1, while decimal text must fit the signed range:
  // 2147483648 is refused.
  for (const Case& c : cases) EXPECT_EQ(StrToIntDef(c.text, 99), c.value) << c.text;
  for (const char* bad : {"", "$", "0x", "12a", "2147483648", "$100000000", "1.5"})
    EXPECT_EQ(StrToIntDef(bad, 99), 99) << bad;
}

TEST(NumberText, CommaTextSplitsOnCommasAndBlanksOutsideQuotes) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    V items;
  } cases[] = {
      {"0,1,2,13", V{"0", "1", "2", "13"}},
      {"a b,c", V{"a", "b", "c"}},
      {"\"a b\",\"c,d\"", V{"a b", "c,d"}},
      {"\"say \"\"hi\"\"\"", V{"say \"hi\""}},
      {"a,,b", V{"a", "", "b"}},
      {"a,", V{"a", ""}},
      {"a, ", V{"a"}},  // the comma is not the last character
      {",a", V{"", "a"}},
      {",", V{"", ""}},
      {"\"\"", V{""}},
      {"  a  ,  b  ", V{"a", "b"}},
      {"\t\x01 a", V{"a"}},         // leading control characters are skipped
      {"a\x1F" "b", V{"a", "b"}},   // a control character separates like a blank
      {"\"a\"b", V{"a", "b"}},      // a quoted item ends at its closing quote
      {"\"a\" , b", V{"a", "b"}},
      {"\"open, end", V{"open, end"}},  // an unclosed quote runs to the end
      {std::string("a\0b", 3), V{"a", "b"}},
      {"", V{}},
      {"   ", V{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommaText(c.text), c.items) << c.text;
    // The count has to agree with the split for every odd input in the table, including unclosed
    // quotes and trailing commas.
    EXPECT_EQ(CommaTextCount(c.text), c.items.size()) << c.text;
  }
}

TEST(NumberText, CommaTextQuotesOnlyWhatNeedsIt) {
  using V = std::vector<std::string>;
  struct Case {
    V items;
    std::string text;
  } cases[] = {
      {V{"0", "1.5", "x"}, "0,1.5,x"},
      {V{"a", "", "b"}, "a,,b"},  // empty items are not quoted
      {V{"", ""}, ","},
      {V{"a", ""}, "a,"},
      {V{"", "a"}, ",a"},
      {V{""}, "\"\""},  // only a list of one empty item is written as two quotes
      {V{}, ""},
      {V{"with space"}, "\"with space\""},
      {V{"a,b"}, "\"a,b\""},
      {V{"quote\"d"}, "\"quote\"\"d\""},
      {V{"tab\there"}, "\"tab\there\""},
      {V{"\x01"}, "\"\x01\""},
      {V{"C:\\Tex\\x.png", "\xC3\xA9t\xC3\xA9"}, "C:\\Tex\\x.png,\xC3\xA9t\xC3\xA9"},  // bytes above the blank as they stand
  };
  for (const Case& c : cases) EXPECT_EQ(JoinCommaText(c.items), c.text) << c.text;
}

TEST(NumberText, CommaTextRoundTrips) {
  const std::vector<std::string> items = {"0", "12.5", "with space", "a,b", "quote\"d", "", "C:\\Tex\\x.png"};
  EXPECT_EQ(SplitCommaText(JoinCommaText(items)), items);
  EXPECT_EQ(JoinCommaText({"0", "1.5", "x"}), "0,1.5,x");
}

// The lists start at one item. An empty piece, blanks, quotes and a zero byte are included because
// each could be lost or merged if it were not quoted properly.
TEST(NumberText, CommaTextRoundTripsTrickyItems) {
  // Every list of up to three items drawn from awkward ones comes back as it was.
  const std::vector<std::string> pieces = {"",  "a",   " ",     ",",     "\"",   "\"\"", "a b", "x,",
                                           "\t", "\x01", "\"a\"", " lead", "end ", std::string(1, '\0')};
  size_t lists = 0;
  for (size_t n = 1; n <= 3; ++n) {
    // Works like an odometer: each entry is an index into pieces, and the first one turns fastest.
    std::vector<size_t> pick(n, 0);
    while (true) {
      std::vector<std::string> items;
      for (size_t k : pick) items.push_back(pieces[k]);
      const std::string text = JoinCommaText(items);
      ASSERT_EQ(SplitCommaText(text), items) << text;
      ++lists;
      // An index that reaches the end goes back to 0 and carries into the next one. When the carry
      // runs past the last index, all lists of this length have been tried.
      size_t i = 0;
      while (i < n && ++pick[i] == pieces.size()) pick[i++] = 0;
      if (i == n) break;
    }
  }
  // Guards the loop itself: 14 + 196 + 2744 = 2954 lists must have been checked.
  EXPECT_EQ(lists, 14u + 14u * 14u + 14u * 14u * 14u);
}

}  // namespace
}  // namespace qtx
