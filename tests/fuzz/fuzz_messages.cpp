// The message table: a language file (the input up to its first zero byte),
// read as the program reads one, and a message box's text (the rest) put in
// that language, its lines read as messages nested in messages however deep
// they go. Each message text filled with that text as its argument grows no
// more than its bound beyond what the English text makes; without a language
// a message box's text stays as it is; with one, the whole message grows no
// more than one text may.
#include <algorithm>

#include "fuzz_targets.h"
#include "ini/ini_file.h"
#include "services/language_manager.h"
#include "services/message_texts.h"
#include "services/translated_text.h"

namespace qtx::fuzz {

void FuzzMessages(std::string_view input) {
  const size_t zero = std::min(input.find('\0'), input.size());
  const std::string text(input.substr(std::min(zero + 1, input.size())));
  Expect(TranslatedMessage(text) == text);
  try {
    TranslationTable() = ReadLanguageConstants(Scratch().Write("language.lng", input.substr(0, zero)));
  } catch (const EFileError&) {
    return;
  }
  // The whole message, all its lines and every message inside them, grows
  // no more than one text of the language may.
  Expect(TranslatedMessage(text).size() <= MaxTranslatedMessageBytes(text.size()) + 3);
  for (const TMessageText& m : MessageTexts()) {
    const std::string_view english = m.English;
    size_t filled = english.size();
    for (size_t at = english.find("%s"); at != std::string_view::npos; at = english.find("%s", at + 2))
      filled = filled - 2 + text.size();
    Expect(TranslatedText(m.Key, m.English, text).size() <= filled + kMaxTranslatedTextBytes + 3);
  }
  TranslationTable().clear();
}

}  // namespace qtx::fuzz
