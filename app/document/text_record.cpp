// The text layer's stored record and text field: what the container keeps
// of a text layer (kept apart from the drawing so that the container's
// readers need nothing of the renderer).
#include <algorithm>
#include <climits>
#include <cstdint>

#include "document/text_layer.h"
#include "numerics/number_text.h"

namespace qtx {

// ---------------------------------------------------------------- the record

std::string TTextParams::ToDataFont() const {
  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  auto i = [](int v) { return IntToStr(v); };
  // The order is the format: FromDataFont reads these 21 items by index, so an item added or moved
  // here must be added or moved there too. The "0" fills index 6, which the reader skips.
  return JoinCommaText({FontName, i(FontSize), b(Bold), b(Italic), b(Underline), b(StrikeOut), "0",
                        i(TextAlignment), i(ShadowDirX), i(ShadowDirY), i(FontColor), b(Border), i(BorderColor),
                        b(Shadow), i(XOffset), i(YOffset), i(SoftEdge), i(ShadowColor), i(ShadowSize),
                        i(Transparency), b(Textured)});
}

std::optional<TTextParams> TTextParams::FromDataFont(std::string_view dataFont) {
  const std::vector<std::string> items = SplitCommaText(dataFont);
  // A shorter record is refused whole, which also keeps the index reads below in bounds; items
  // past the twenty-first are ignored.
  if (items.size() < 21) return std::nullopt;
  bool ok = true;
  // A number outside its range is held to it, so that no stored record can
  // ask for a giant font, offset or blur.
  auto num = [&](int index, int lo, int hi) {
    const auto v = TryStrToInt(items[size_t(index)]);
    if (!v) {
      ok = false;
      // Only a filler, since ok already refuses the record. A readable number out of range is no
      // error: a transparency of 250 loads as 100.
      return lo;
    }
    return std::clamp(int(*v), lo, hi);
  };
  auto flag = [&](int index) {
    const auto v = TryStrToInt(items[size_t(index)]);
    if (!v) ok = false;
    return v && *v != 0;
  };
  // The full int range, so the clamp changes no colour and only unreadable text fails.
  auto colour = [&](int index) { return num(index, INT32_MIN, INT32_MAX); };
  TTextParams p;
  p.FontName = items[0];
  p.FontSize = num(1, kTextMinFontSize, kTextMaxFontSize);
  p.Bold = flag(2);
  p.Italic = flag(3);
  p.Underline = flag(4);
  p.StrikeOut = flag(5);
  p.TextAlignment = num(7, 0, 2);
  p.ShadowDirX = num(8, -1, 1);
  p.ShadowDirY = num(9, -1, 1);
  p.FontColor = colour(10);
  p.Border = flag(11);
  p.BorderColor = colour(12);
  p.Shadow = flag(13);
  p.XOffset = num(14, 0, kTextMaxOffset);
  p.YOffset = num(15, 0, kTextMaxOffset);
  p.SoftEdge = num(16, 0, kTextMaxSoftEdge);
  p.ShadowColor = colour(17);
  p.ShadowSize = num(18, kTextMinShadowSize, kTextMaxShadowSize);
  p.Transparency = num(19, 0, 100);
  p.Textured = flag(20);
  // Tested once after the last field, so the caller gets a complete set of settings or nothing.
  if (!ok) return std::nullopt;
  return p;
}

std::string TextFieldOfLines(const std::vector<std::string>& lines) {
  return lines.empty() ? std::string() : JoinCommaText(lines);
}

std::vector<std::string> LinesOfTextField(std::string_view field) { return SplitCommaText(field); }

size_t TextFieldLineCount(std::string_view field) { return CommaTextCount(field); }

std::vector<std::string> LinesOfText(std::string_view text) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find_first_of("\r\n", p);
    if (e == std::string_view::npos) e = text.size();
    lines.emplace_back(text.substr(p, e - p));
    // CR followed by LF is one break: in "a", CR, LF, "b" e moves from 1 to 2 and the next line
    // starts at 3. A break at the very end adds no empty line after it, and empty text gives no
    // lines.
    if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ++e;
    p = e + 1;
  }
  return lines;
}

std::string TextOfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Breaks go between lines, so the last line gets none.
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace qtx
