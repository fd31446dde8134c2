// The program's languages: the built-in English texts (language ID 1033, index
// 0) and one language per language file found in the program folder.
//
// Language file (".lng"): an INI-like UTF-8 text.
//
//   [$HEADER]
//   LangName=Français          the name shown in View > Language
//   LangID=1036                the language ID (decimal, not 1033)
//
//   [TMainFormQTX]             one section per window: its object name
//   mNew1.Caption=&Nouveau...  <component>.Caption: menu, button, label text
//   mNew1.Hint=Nouvelle image  <component>.Hint: the tool tip
//   TMainFormQTX.Caption=...   the window's own title (its own object name)
//
//   [$CONSTANTS]               name=value texts the program looks up by key:
//   SMsg_Error1=Le fichier %s n'existe pas   message texts (SMsg_...)
//   SFGaussian_Blur=Flou gaussien            effect names ("SF" + name, "_"
//                                            for blanks), read by the gallery
//
// Lines starting with ";" are comments. Names are compared without regard to
// case. A file without a valid header (no name, an ID outside 1..65535 or the
// built-in 1033, or an ID an earlier file took) is not registered.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ini/ini_file.h"
#include "services/translated_text.h"
#include "text/name_table.h"

namespace qtx {

inline constexpr int kDefaultLanguageID = 1033;
inline constexpr const char* kDefaultLanguageName = "English";

class TLanguageManager {
 public:
  TLanguageManager();
  // The texts point into the manager's own copy of the language file.
  TLanguageManager(const TLanguageManager&) = delete;
  TLanguageManager& operator=(const TLanguageManager&) = delete;

  // Registers the language files of `folder` whose names match `mask` ("*.lng";
  // only the "*" wild card), in name order; with `recursive` the subfolders
  // too. Earlier registrations are kept; a file already registered is skipped.
  // Only a file's header is read (its first lines, where it stands), so a
  // file too large to be read whole is still offered, and says so when it
  // is chosen. Unreadable or malformed files are skipped.
  void ScanForLangFiles(const std::filesystem::path& folder, std::string_view mask, bool recursive);
  // Forgets every language file and goes back to the default language.
  void Reset();

  int LanguageCount() const { return static_cast<int>(FLanguages.size()); }
  const std::string& LanguageNames(int index) const { return FLanguages.at(index).Name; }
  int LanguageIDs(int index) const { return FLanguages.at(index).ID; }
  // The language file of that index; empty for the default language.
  const std::filesystem::path& LanguageResources(int index) const { return FLanguages.at(index).File; }
  // -1 when no language has that ID.
  int IndexOfLanguageID(int id) const;

  int LanguageID() const { return FCurrentID; }
  // Switches the language: an unknown ID selects the default language. The
  // current language's file is read again; a file that can no longer be read
  // gives the default language, and LoadError says why. Every listener is
  // told, also when the ID stays the same.
  void SetLanguageID(int id);
  // Why the last SetLanguageID could not read its language's file (the
  // reader's message: "Cannot read "<file>": the file holds 122 MiB, more
  // than the 16 MiB a language file may hold"); empty when it could.
  const std::string& LoadError() const { return FLoadError; }

  // Text of `window`'s component property in the current language ("Caption"
  // or "Hint"), or nullptr when the language does not translate it.
  const std::string* Translation(std::string_view window, std::string_view component,
                                 std::string_view property) const;
  // The windows (sections) the current language translates.
  std::vector<std::string> TranslatedWindows() const;

  // Called after each SetLanguageID; AddListener returns a handle for RemoveListener.
  int AddListener(std::function<void()> listener);
  void RemoveListener(int handle);

 private:
  struct TLanguage {
    std::string Name;
    int ID = kDefaultLanguageID;
    std::filesystem::path File;
  };
  std::vector<TLanguage> FLanguages;
  int FCurrentID = kDefaultLanguageID;
  std::string FLoadError;
  // The current language's texts: the windows (sections) it translates and
  // their "component.property" names, each with its text; names are found
  // through the tables without regard to case, of a name given twice in a
  // window the last counts.
  // The names and texts are those of the file's text, kept as read.
  struct TText {
    uint32_t Window = 0;
    const std::string* Name = nullptr;
    const std::string* Text = nullptr;
  };
  TMemIniFile FFile;
  std::vector<std::string> FWindows;
  std::vector<TText> FTexts;
  TNameTable FWindowIndex;  // Index: the window
  TNameTable FTextIndex;    // Index: the text
  void ClearTexts();
  std::map<int, std::function<void()>> FListeners;
  int FNextListener = 1;
};

// The program's language manager.
TLanguageManager& LanguageManager();

// The most a language file may hold: the program's own holds well under
// 1 MiB; what a file's texts take once read (about four times the file)
// stays small.
inline constexpr uint64_t kMaxLanguageFileBytes = uint64_t(16) << 20;
TFileLimit LanguageFileLimit();

// The "$CONSTANTS" section of a language file as name=value lines; empty when
// the file has none. Throws EFileError when the file cannot be read, is
// longer than LanguageFileLimit (before it is read) or takes more memory
// than the system gives.
TTranslationTable ReadLanguageConstants(const std::filesystem::path& file);

// A language file's text from its parts (the generator and the tests write
// files through it): the header, then the windows in the order given, then
// the constants.
struct TLanguageFileText {
  std::string Name;
  int ID = 0;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> Windows;
  std::vector<std::pair<std::string, std::string>> Constants;
  std::string Render() const;
};

}  // namespace qtx
