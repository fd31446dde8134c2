/*
 * Rebuilds a slider label from its design text, the new value and the unit found in that text.
 */
#include "textures/format_slider_caption.h"

#include "text/text_codec.h"

namespace qtx {

std::string FormatSliderCaption(std::string_view Caption, int Value) {
  const bool percent = Caption.find('%') != std::string_view::npos;
  const bool degrees = !percent && Caption.find("\xC2\xB0") != std::string_view::npos;
  std::u16string text = Utf8ToUtf16(Caption);
  const size_t colon = text.find(u':');
  // In "R&elief : -40 %" the colon is at 8, so erasing from 7 leaves "R&elief".
  if (colon != std::u16string::npos && colon >= 1) text.erase(colon - 1, 10);
  std::string out = Utf16ToUtf8(text) + " : " + std::to_string(Value);
  if (percent) out += " %";
  if (degrees) out += "\xC2\xB0";
  return out;
}

}  // namespace qtx
