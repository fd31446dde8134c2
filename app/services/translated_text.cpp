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

std::string TranslatedText(std::string_view key, std::string_view english, const std::vector<std::string>& arguments) {
  std::string text(english);
  for (const std::string& line : TranslationTable()) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(line.substr(0, eq), key)) {
      text = line.substr(eq + 1);
      // In a language file the two characters "\n" stand for a line break.
      for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
      break;
    }
  }
  size_t next = 0;
  for (size_t at = text.find("%s"); at != std::string::npos;) {
    const std::string argument = arguments.empty() ? std::string() : arguments[std::min(next++, arguments.size() - 1)];
    text.replace(at, 2, argument);
    at = text.find("%s", at + argument.size());
  }
  return text;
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
