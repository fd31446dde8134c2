// The language table's constants ("key=value" lines of the language in use)
// and the texts the program looks up there. Every layer of the program shows
// its messages through TranslatedText; the language manager fills the table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qtx {

// Translation constants of the language in use: "key=value" lines, empty for
// the built-in language. A line is looked up by its key (before its first
// "="; letters compared without regard to ASCII case), the first line of a
// key winning as a scan of the lines from the top would find it; an index of
// the keys made once with the table makes a look-up cost the same in a table
// of a million lines as in one of ten. Copies share the index.
class TTranslationTable {
 public:
  TTranslationTable() = default;
  TTranslationTable(std::vector<std::string> lines);
  TTranslationTable(std::initializer_list<std::string> lines) : TTranslationTable(std::vector<std::string>(lines)) {}

  const std::vector<std::string>& Lines() const { return FLines; }
  bool empty() const { return FLines.empty(); }
  size_t size() const { return FLines.size(); }
  std::vector<std::string>::const_iterator begin() const { return FLines.begin(); }
  std::vector<std::string>::const_iterator end() const { return FLines.end(); }
  void clear() { *this = TTranslationTable(); }
  bool operator==(const TTranslationTable& other) const { return FLines == other.FLines; }

  // The text after the "=" of the first line whose key is `key`.
  std::optional<std::string_view> Value(std::string_view key) const;
  // The same with blanks (and control characters) around the line's key and
  // its text left out: "key = text" gives "text" for "key".
  std::optional<std::string_view> TrimmedValue(std::string_view key) const;

 private:
  // Each line with a key: the hash of its key without the blanks around it,
  // then its place; sorted, so a key's lines stand together in line order.
  using TIndex = std::vector<std::pair<uint64_t, uint32_t>>;
  template <typename Match>
  std::optional<std::string_view> Find(std::string_view key, Match match) const;

  std::vector<std::string> FLines;
  std::shared_ptr<const TIndex> FIndex;
};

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
