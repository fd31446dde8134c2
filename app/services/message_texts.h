// The texts of the program's message boxes that its parts build in English
// (errors of files and commands, questions), each with its key in the
// language table. The message boxes show every text through
// TranslatedMessage, so a box reads in the language in use whichever part
// of the program made its text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qtx {

struct TMessageText {
  const char* Key;
  const char* English;  // one line; each "%s" stands for a text of its own
};

// Every such text, in the order the language files list them.
const std::vector<TMessageText>& MessageTexts();

// `text` in the language in use: each of its lines that reads as one of the
// MessageTexts becomes that text of the language table, its "%s" parts (a
// name, a reason) put in the language in use too when they are messages
// themselves; any other line stays as it is. Line breaks stay as they are.
// What it makes is bounded by MaxTranslatedMessageBytes (and cut beyond),
// and made in time in proportion to the text's length.
std::string TranslatedMessage(std::string_view text);

}  // namespace qtx
