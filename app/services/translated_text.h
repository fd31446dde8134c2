// The language table's constants ("key=value" lines of the language in use)
// and the texts the program looks up there. Every layer of the program shows
// its messages through TranslatedText; the language manager fills the table.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qtx {

// Translation constants of the language in use: "key=value" lines, empty for
// the built-in language.
using TTranslationTable = std::vector<std::string>;

// The program's table of the language in use; empty for the default
// language. The main window keeps it in step with the language.
TTranslationTable& TranslationTable();

// How much longer a language file's text may make a message than the
// English text makes it of the same arguments: a text of the file may hold
// any number of "%s", each filled with a whole argument. What it would make
// beyond that is cut, and ends in an ellipsis ("…").
inline constexpr size_t kMaxTranslatedTextBytes = size_t(256) << 10;

// The text of constant `key` in the current language, `english` when the
// table has none; every "%s" of the text is replaced by `argument` in turn.
std::string TranslatedText(std::string_view key, std::string_view english, std::string_view argument = {});
// The same with an argument for each "%s" in turn (the last one fills those
// beyond the list).
std::string TranslatedText(std::string_view key, std::string_view english, const std::vector<std::string>& arguments);

// The names of the file types the file dialogs list ("Bitmaps", "JPEG Image
// File"), each with its key in the language table: (key, English name).
const std::vector<std::pair<const char*, const char*>>& FileTypeNames();
// A file type's name in the language in use; a name not in FileTypeNames
// is given back as it is.
std::string TranslatedFileType(std::string_view name);
// A file dialog's filter ("Bitmaps (*.bmp)|*.bmp|..." or "Bitmaps
// (*.bmp);;...") with each type's name in the language in use.
std::string TranslatedFileTypes(std::string_view filter);

}  // namespace qtx
