#include "services/translated_text.h"

#include <algorithm>

#include "text/text_codec.h"

namespace qtx {

TTranslationTable& TranslationTable() {
  static TTranslationTable table;
  return table;
}

std::string TranslatedText(std::string_view key, std::string_view english, std::string_view argument) {
  return TranslatedText(key, english, std::vector<std::string>{std::string(argument)});
}

namespace {

// The argument that fills the `index`th "%s" of a text: the last one fills
// those beyond the list.
std::string_view ArgumentFor(const std::vector<std::string>& arguments, size_t index) {
  return arguments.empty() ? std::string_view() : std::string_view(arguments[std::min(index, arguments.size() - 1)]);
}

// The length of `text` with each "%s" filled.
size_t FilledLength(std::string_view text, const std::vector<std::string>& arguments) {
  size_t length = text.size(), next = 0;
  for (size_t at = text.find("%s"); at != std::string_view::npos; at = text.find("%s", at + 2))
    length = length - 2 + ArgumentFor(arguments, next++).size();
  return length;
}

}  // namespace

std::string TranslatedText(std::string_view key, std::string_view english, const std::vector<std::string>& arguments) {
  std::string_view text = english;
  bool translated = false;
  for (const std::string& line : TranslationTable()) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), key)) {
      text = std::string_view(line).substr(eq + 1);
      translated = true;
      break;
    }
  }
  // The program's own texts hold a few "%s" each; a language file's text
  // may hold any number, each filled with a whole argument: what it makes
  // is bounded by what the English text makes.
  const size_t bound = translated ? FilledLength(english, arguments) + kMaxTranslatedTextBytes : std::string::npos;
  std::string out;
  bool cut = false;
  const auto put = [&](std::string_view part) {
    if (part.size() > bound - out.size()) {
      part = part.substr(0, bound - out.size());
      cut = true;
    }
    out += part;
  };
  size_t next = 0;
  for (size_t at = 0; at < text.size() && !cut;) {
    // In a language file the two characters "\n" stand for a line break.
    const size_t mark = text.find_first_of(translated ? "%\\" : "%", at);
    put(text.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at));
    if (mark == std::string_view::npos) break;
    const std::string_view two = text.substr(mark, 2);
    if (two == "%s") {
      put(ArgumentFor(arguments, next++));
    } else if (two == "\\n") {
      put("\n");
    } else {
      put(text.substr(mark, 1));
      at = mark + 1;
      continue;
    }
    at = mark + 2;
  }
  if (cut) {
    // Cut between characters, and marked as cut.
    while (!out.empty() && (uint8_t(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && uint8_t(out.back()) >= 0xC0) out.pop_back();
    out += "\u2026";
  }
  return out;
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
