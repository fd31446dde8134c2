// The value part of a slider's caption label: the program's dialogs show a
// slider's value in its label as "Name : value" with the unit the label's
// design text carries ("R&elief : %" becomes "R&elief : -40 %",
// "&Angle : °" becomes "&Angle : 135°").
#pragma once

#include <string>
#include <string_view>

namespace qtx {

// The unit is per cent when Caption holds '%', else degrees when it holds
// '°', else none. Ten characters (UTF-16 units, as the label's text counts
// them) are removed from the one before the first ':' on, which drops " : "
// and an old value of up to seven characters; a caption without ':', or with
// ':' as its first character, loses nothing. Then " : <Value>" follows, with
// " %" or "°" for the unit.
std::string FormatSliderCaption(std::string_view Caption, int Value);

}  // namespace qtx
