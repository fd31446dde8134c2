/*
 * Converts gradients to and from their text form. Encoding appends fixed-width hex fields, colours
 * before positions; decoding walks the text with one cursor and fills local arrays, which reach
 * the caller only after the checks have passed. The two editor functions wrap this pair, so a
 * malformed text throws before the editor is touched.
 */
#include "engine/gradient_string.h"

#include <cstdint>

#include "numerics/numerics.h"

namespace qtx {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, uint32_t v, int digits) {
  out += '$';
  // Highest digit first: 0x2710 with four digits is shifted by 12, 8, 4 and 0 and gives "$2710".
  for (int i = digits - 1; i >= 0; --i) out += kHex[(v >> (4 * i)) & 0xF];
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void Fail(std::string_view field) {
  throw EGradientStringError("'" + std::string(field) + "' is not a valid integer value");
}

// Reads "$" and `digits` hex digits at `pos`; advances past them.
uint32_t ReadField(std::string_view text, size_t& pos, int digits) {
  const size_t len = static_cast<size_t>(digits) + 1;
  const std::string_view field = text.substr(pos, len);
  // substr shortens the field at the end of the text, so the length test catches a cut field and
  // must come before field[0] is read.
  if (field.size() < len || field[0] != '$') Fail(field);
  uint32_t v = 0;
  for (size_t i = 1; i < len; ++i) {
    const int d = HexValue(field[i]);
    if (d < 0) Fail(field);
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  pos += len;
  return v;
}

}  // namespace

std::string EncodeGradient(const TArrayOfColor32& colors, const TArrayOfSingle& stops) {
  std::string text;
  text.reserve(colors.size() * 9 + stops.size() * 5 + 1);
  for (TColor32 c : colors) AppendHex(text, c, 8);
  text += ',';
  // A position of 0.5 becomes 5000 and is written "$1388"; 1.0 becomes 10000, "$2710".
  for (float s : stops) {
    // Positions outside what four digits hold are kept to them.
    const int64_t v = Clamp<int64_t>(Round(static_cast<double>(s) * 10000.0), 0, 0xFFFF);
    AppendHex(text, static_cast<uint32_t>(v), 4);
  }
  return text;
}

void DecodeGradient(std::string_view text, TArrayOfColor32& colors, TArrayOfSingle& stops) {
  TArrayOfColor32 c;
  TArrayOfSingle s;
  size_t pos = 0;
  while (pos < text.size() && text[pos] != ',') c.push_back(ReadField(text, pos, 8));
  // An empty text ends here as well. A second comma is caught later, by ReadField, because it is
  // not a "$".
  if (pos >= text.size()) throw EGradientStringError("gradient text without its ','");
  ++pos;
  while (pos < text.size()) s.push_back(static_cast<float>(ReadField(text, pos, 4) / 10000.0));
  // A text of just "," gets this far with both arrays empty, so equal counts alone would not
  // reject it.
  if (c.empty()) throw EGradientStringError("gradient text without stops");
  if (c.size() != s.size()) throw EGradientStringError("gradient text with unequal colour and position counts");
  colors = std::move(c);
  stops = std::move(s);
}

std::string GradientToString(const TGradientEditorModel& Editor) {
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  Editor.AquireGradient(colors, stops);
  return EncodeGradient(colors, stops);
}

void StringToGradient(std::string_view Text, TGradientEditorModel& Editor) {
  if (Text.empty()) return;
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  DecodeGradient(Text, colors, stops);
  Editor.SetGradient(colors, stops);
}

}  // namespace qtx
