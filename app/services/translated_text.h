// The language table's constants ("key=value" lines of the language in use)
// and the texts the program looks up there. Every layer of the program shows
// its messages through TranslatedText; the language manager fills the table.
#pragma once

#include <optional>
#include <span>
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
// The most a message box's text of `messageBytes` may make in a language of
// a file, all its lines and every message inside them together: twice its
// length (a language's words may be longer than the English ones), and what
// one text of the file may add. Beyond that it is cut, and ends in an
// ellipsis.
inline constexpr size_t MaxTranslatedMessageBytes(size_t messageBytes) {
  return 2 * messageBytes + kMaxTranslatedTextBytes;
}

// The text of constant `key` in the language table of the language in use;
// none when the table has none.
std::optional<std::string_view> TranslationOf(std::string_view key);

// Appends `text` to `out` with every "%s" replaced by the next argument (the
// last one fills those beyond the list) and, in a language file's text
// (`fromLanguageFile`), the two characters "\n" by a line break. Stops where
// `out` would grow past `cap` bytes (perhaps inside a character): true then.
bool AppendFilledText(std::string& out, std::string_view text, bool fromLanguageFile,
                      std::span<const std::string_view> arguments, size_t cap);
// Ends a text cut by AppendFilledText between characters, with an ellipsis.
void MarkCutText(std::string& text);
// The length of `text` with each "%s" filled as AppendFilledText fills it.
size_t FilledLength(std::string_view text, std::span<const std::string_view> arguments);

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
