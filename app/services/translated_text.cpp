/*
 * Looks up texts in the language table and fills in their arguments. A look-up hashes the key,
 * finds the lines with that hash in a sorted index and compares the keys themselves. The text
 * found, or else the English one, goes through AppendFilledText, with a cap on its length when it
 * came from the table. File type names and dialog filters take the same path. Views got from the
 * shared table point into its lines, so they last only until it changes.
 */
#include "services/translated_text.h"

#include <algorithm>

#include "numerics/number_text.h"
#include "text/text_codec.h"

namespace qtx {

TTranslationTable& TranslationTable() {
  static TTranslationTable table;
  return table;
}

namespace {

// The hash of a key as the index keeps it: its letters in upper case, the
// blanks around it left out.
uint64_t KeyHash(std::string_view key) {
  // Blanks and letter case are left out so that both kinds of look-up can use one index: "Key "
  // and "KEY" hash alike, and the comparison passed to Find decides what matches.
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : TrimBlanks(key)) {
    h ^= uint8_t(AsciiUpper(c));
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

TTranslationTable::TTranslationTable(std::vector<std::string> lines) : FLines(std::move(lines)) {
  // The index holds places, not views, so a copy of the table, with lines of its own, can share
  // it.
  auto index = std::make_shared<TIndex>();
  index->reserve(FLines.size());
  // Places are kept in 32 bits, so lines past UINT32_MAX are not indexed; neither are lines
  // without "=", and no look-up finds them.
  for (size_t i = 0; i < FLines.size() && i <= UINT32_MAX; ++i) {
    const size_t eq = FLines[i].find('=');
    if (eq != std::string::npos) index->emplace_back(KeyHash(std::string_view(FLines[i]).substr(0, eq)), uint32_t(i));
  }
  // Pairs sort by hash, then by place: the binary search in Find needs the first, and the rule
  // that a key's first line wins needs the second.
  std::sort(index->begin(), index->end());
  FIndex = std::move(index);
}

template <typename Match>
std::optional<std::string_view> TTranslationTable::Find(std::string_view key, Match match) const {
  if (!FIndex) return std::nullopt;
  // A line of the key hashes as the key does; other lines may share the
  // hash and are passed over.
  const uint64_t h = KeyHash(key);
  // Place 0 is the lowest a pair can hold, so the search starts at the first line with this hash.
  for (auto it = std::lower_bound(FIndex->begin(), FIndex->end(), std::pair<uint64_t, uint32_t>(h, 0));
       it != FIndex->end() && it->first == h; ++it) {
    const std::string_view line = FLines[it->second];
    const size_t eq = line.find('=');
    // Only the first "=" divides a line: "a=b=c" gives "b=c" for "a".
    if (match(line.substr(0, eq))) return line.substr(eq + 1);
  }
  return std::nullopt;
}

std::optional<std::string_view> TTranslationTable::Value(std::string_view key) const {
  // The line's key is compared with its blanks: "key =text" has the hash of "key" but is passed
  // over here, while TrimmedValue takes it.
  return Find(key, [key](std::string_view lineKey) { return SameText(lineKey, key); });
}

std::optional<std::string_view> TTranslationTable::TrimmedValue(std::string_view key) const {
  const std::optional<std::string_view> value =
      Find(key, [key](std::string_view lineKey) { return SameText(TrimBlanks(lineKey), key); });
  if (!value) return std::nullopt;
  return TrimBlanks(*value);
}

std::optional<std::string_view> TranslationOf(std::string_view key) { return TranslationTable().Value(key); }

bool AppendFilledText(std::string& out, std::string_view text, bool fromLanguageFile,
                      std::span<const std::string_view> arguments, size_t cap) {
  const auto put = [&](std::string_view part) {
    // Comparing with the room left avoids a sum that could overflow when `cap` is npos. A part
    // that just fits is taken whole; a longer one fills `out` to exactly `cap` bytes.
    if (out.size() > cap || part.size() > cap - out.size()) {
      if (out.size() < cap) out += part.substr(0, cap - out.size());
      return false;
    }
    out += part;
    return true;
  };
  size_t next = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t mark = text.find_first_of(fromLanguageFile ? "%\\" : "%", at);
    if (!put(text.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at))) return true;
    if (mark == std::string_view::npos) break;
    const std::string_view two = text.substr(mark, 2);
    if (two == "%s") {
      // With two arguments and three "%s" the indexes are 0, 1, 1; with no arguments each "%s"
      // becomes empty text.
      const std::string_view argument =
          arguments.empty() ? std::string_view() : arguments[std::min(next++, arguments.size() - 1)];
      if (!put(argument)) return true;
    } else if (two == "\\n") {
      if (!put("\n")) return true;
    } else {
      // A lone mark is copied and the scan goes on at the very next byte, so "%%s" gives "%" and
      // then the argument.
      if (!put(text.substr(mark, 1))) return true;
      at = mark + 1;
      continue;
    }
    at = mark + 2;
  }
  return false;
}

void MarkCutText(std::string& text) {
  while (!text.empty() && (uint8_t(text.back()) & 0xC0) == 0x80) text.pop_back();
  // The lead byte goes too, so a last character of several bytes is dropped even when it was
  // whole. The ellipsis comes on top of the cap.
  if (!text.empty() && uint8_t(text.back()) >= 0xC0) text.pop_back();
  text += "\u2026";
}

size_t FilledLength(std::string_view text, std::span<const std::string_view> arguments) {
  size_t length = text.size(), next = 0;
  // Each "%s" gives up its own two bytes: "Open %s?" with "a.bmp" makes 8 - 2 + 5 = 11.
  for (size_t at = text.find("%s"); at != std::string_view::npos; at = text.find("%s", at + 2))
    length = length - 2 + (arguments.empty() ? 0 : arguments[std::min(next++, arguments.size() - 1)].size());
  return length;
}

namespace {

std::string TranslatedTextOf(std::string_view key, std::string_view english,
                             std::span<const std::string_view> arguments) {
  const std::optional<std::string_view> translated = TranslationOf(key);
  // The program's own texts hold a few "%s" each; a language file's text
  // may hold any number, each filled with a whole argument: what it makes
  // is bounded by what the English text makes.
  const size_t cap = translated ? FilledLength(english, arguments) + kMaxTranslatedTextBytes : std::string::npos;
  std::string out;
  // A table line with nothing after its "=" still counts as translated and gives an empty text,
  // not the English one.
  if (AppendFilledText(out, translated.value_or(english), translated.has_value(), arguments, cap)) MarkCutText(out);
  return out;
}

}  // namespace

std::string TranslatedText(std::string_view key, std::string_view english, std::string_view argument) {
  const std::string_view arguments[] = {argument};
  return TranslatedTextOf(key, english, arguments);
}

std::string TranslatedText(std::string_view key, std::string_view english, const std::vector<std::string>& arguments) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return TranslatedTextOf(key, english, views);
}

const std::vector<std::pair<const char*, const char*>>& FileTypeNames() {
  static const std::vector<std::pair<const char*, const char*>> names = {
      {"SFileTypeAll", "All"},
      {"SFileTypeAllFiles", "All files"},
      {"SFileTypePictures", "Pictures"},
      {"SFileTypeCorvalinPicture", "Corvalin Picture"},
      {"SFileTypeCorvalinTool", "Corvalin Tool"},
      {"SFileTypeCorvalinFilter", "Corvalin Filter"},
      {"SFileTypeCorvalinClipart", "Corvalin Clipart"},
      {"SFileTypeBitmaps", "Bitmaps"},
      {"SFileTypePng", "Portable Network Graphics"},
      {"SFileTypeJng", "JPEG Network Graphics"},
      {"SFileTypeMng", "Multiple Network Graphics"},
      {"SFileTypeJpegFile", "JPEG Image File"},
      {"SFileTypeJpeg", "JPEG Image"},
      {"SFileTypeGif", "GIF Image"},
      {"SFileTypeTiffFile", "TIFF Image File"},
      {"SFileTypeTif", "TIF Image"},
      {"SFileTypeIcons", "Icons"},
      {"SFileTypeEnhancedMetafiles", "Enhanced Metafiles"},
      {"SFileTypeMetafiles", "Metafiles"},
      {"SFileTypeCurves", "Curves"},
      {"SFileTypeLevels", "Levels"},
      {"SFileTypeWarpingMesh", "Image Warping Mesh"},
  };
  return names;
}

std::string TranslatedFileType(std::string_view name) {
  for (const auto& [key, english] : FileTypeNames())
    if (name == english) return TranslatedText(key, english);
  return std::string(name);
}

std::string TranslatedFileTypes(std::string_view filter) {
  // Each entry of the list begins at the start, after "|" or after ";;";
  // its type's name runs up to " (" (the patterns' entries have none).
  std::string out;
  size_t at = 0;
  while (at <= filter.size()) {
    // Without a further separator `next` lies past the end, which stops the loop; a filter ending
    // in a separator gets one last, empty entry.
    size_t end = filter.size(), next = filter.size() + 1;
    const size_t bar = filter.find('|', at), semis = filter.find(";;", at);
    if (bar != std::string_view::npos && (semis == std::string_view::npos || bar < semis)) {
      end = bar;
      next = bar + 1;
    } else if (semis != std::string_view::npos) {
      end = semis;
      next = semis + 2;
    }
    const std::string_view entry = filter.substr(at, end - at);
    const size_t paren = entry.find(" (");
    out += paren == std::string_view::npos ? std::string(entry)
                                           : TranslatedFileType(entry.substr(0, paren)) + std::string(entry.substr(paren));
    if (end < filter.size()) out += filter.substr(end, next - end);
    at = next;
  }
  return out;
}

}  // namespace qtx
