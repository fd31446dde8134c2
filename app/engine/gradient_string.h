// The gradient string: the one text form of a multi-stop gradient, in preset
// files, tool files, effect macros and the gradient clipboards.
//
//   "$" + 8 hex digits per stop colour (AARRGGBB), one ",", then
//   "$" + 4 hex digits per stop position (position x 10000, rounded).
//
// Upper-case digits are written, either case is read. A text of n stops is
// 14 x n + 1 characters long; nothing else is allowed in it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/gradient_editor_model.h"

namespace qtx {

// A gradient string that cannot be read (the conversion error of the text).
class EGradientStringError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string EncodeGradient(const TArrayOfColor32& colors, const TArrayOfSingle& stops);
// Parses a whole gradient string into new arrays. Throws EGradientStringError
// for a character that is not a hex digit, a field cut short, a missing or
// doubled separator, text after the last field, no stops, or unequal counts
// of colours and positions.
void DecodeGradient(std::string_view text, TArrayOfColor32& colors, TArrayOfSingle& stops);

// The text of the editor's gradient; the editor is not changed.
std::string GradientToString(const TGradientEditorModel& Editor);
// Gives the editor the decoded gradient in one SetGradient. An empty text
// leaves the editor as it was; a malformed one throws and leaves it as it was.
void StringToGradient(std::string_view Text, TGradientEditorModel& Editor);

}  // namespace qtx
