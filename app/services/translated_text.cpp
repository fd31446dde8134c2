#include "services/translated_text.h"

#include "text/text_codec.h"

namespace qtx {

TTranslationTable& TranslationTable() {
  static TTranslationTable table;
  return table;
}

std::string TranslatedText(std::string_view key, std::string_view english, std::string_view argument) {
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
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + argument.size()))
    text.replace(at, 2, argument);
  return text;
}

}  // namespace qtx
