// Number text of the program's files: '.' is always the decimal separator,
// whatever the locale, and there is no thousands separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

// The general format with up to 15 significant digits: the shortest fixed
// form ("0.5", "20", "135", "-0.0001"), or exponent form for very small or
// very large magnitudes ("1E-5", "1.5E20").
std::string FloatToStr(double v);

// Decimal integer text.
std::string IntToStr(int64_t v);

// Parses a number written with '.' (optional sign, digits, fraction and
// exponent; blanks around it allowed). Gives nothing for any other text.
std::optional<double> TryStrToFloat(std::string_view text);
double StrToFloatDef(std::string_view text, double def);

// Parses a 32-bit integer: decimal, or hexadecimal when it starts with "$" or
// "0x" (after an optional sign). Gives nothing when the text is not a number
// or does not fit in 32 bits.
std::optional<int32_t> TryStrToInt(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t def);

// Comma text of a string list. Items are separated by commas and, outside
// double quotes, by blanks (any character up to ' '); a double-quoted item
// may hold commas, blanks and doubled quotes and ends at its closing quote.
// A comma at the very end adds an empty item.
std::vector<std::string> SplitCommaText(std::string_view text);
// The number of items SplitCommaText gives, without making them.
size_t CommaTextCount(std::string_view text);
// Reads the double-quoted text that starts at text[p] (a quote): its
// characters up to the closing quote, two quotes inside standing for one,
// appended to `item`; p moves past the closing quote. False when the text
// ends before the quote is closed (p is then at the end).
bool ReadQuotedText(std::string_view text, size_t& p, std::string& item);
// The reverse: items are joined with ','; an item holding a comma, a double
// quote or a blank (any character up to ' ') is enclosed in double quotes
// with its quotes doubled, every other item (an empty one too) is written as
// it stands. A list of one empty item is written "".
std::string JoinCommaText(const std::vector<std::string>& items);

// Blanks (characters up to ' ') removed at both ends.
std::string_view TrimBlanks(std::string_view s);

}  // namespace qtx
