// The language table's constants ("key=value" lines of the language in use)
// and the texts the program looks up there. Every layer of the program shows
// its messages through TranslatedText; the language manager fills the table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qtx {

// Translation constants of the language in use: "key=value" lines, empty for
// the built-in language.
using TTranslationTable = std::vector<std::string>;

// The program's table of the language in use; empty for the default
// language. The main window keeps it in step with the language.
TTranslationTable& TranslationTable();

// The text of constant `key` in the current language, `english` when the
// table has none; every "%s" of the text is replaced by `argument` in turn.
std::string TranslatedText(std::string_view key, std::string_view english, std::string_view argument = {});

}  // namespace qtx
