// The filter gallery's readers of outside text: the gallery list
// (presetsfilter.cfg), gallery macros (stage lines of tool files, the stage
// clipboard), stage list files, the effect defaults file and the library's
// mail account in the settings file. A macro that is read writes back to a
// macro that reads to the same values; a refused one changes nothing.
#include <algorithm>

#include "fuzz_targets.h"
#include "gallery/gallery_list.h"
#include "gallery/gallery_macro.h"
#include "gallery/gallery_values.h"
#include "gallery/library_mail.h"
#include "textures/stage_list.h"
#include "ini/ini_file.h"

namespace qtx::fuzz {

void FuzzGalleryList(std::string_view input) {
  try {
    const TGalleryList list = TGalleryList::Parse(input);
    for (const TGalleryCategory& c : list.Categories())
      for (const TGalleryEntry& e : c.Entries) {
        Expect(e.IsCommand() || (e.Page >= 0 && e.Page < kGalleryPageCount));
        Expect(e.Icon >= 0 && e.Icon < list.LineCount());
      }
    list.Shown(true);
    list.MenuItems();
    list.PageNames();
  } catch (const EGalleryListError&) {
  }
}

void FuzzGalleryMacro(std::string_view input) {
  const TGalleryList& list = TGalleryList::BuiltIn();
  TGalleryValues values;
  TGallerySeeds seeds;
  TParsedMacro parsed;
  try {
    parsed = ParseMacro(input);
  } catch (const EMacroError&) {
    try {
      MacroToFilter(input, values, seeds, false);
    } catch (const EMacroError&) {
    }
    Expect(values == TGalleryValues());
    return;
  }
  ApplyMacro(parsed, values, seeds, false);
  // Only a page of the gallery writes the macro back.
  const TGalleryEntry* entry = list.Find(parsed.Effect);
  if (parsed.Effect == kMakeSeamlessName || !entry || entry->Name != parsed.Effect || entry->Page < 0) return;
  const std::string again = FilterToMacro(values, list, parsed.Effect, parsed.Effect, parsed.Variant.value_or(0));
  TGalleryValues read;
  MacroToFilter(again, read, seeds, false);
  Expect(FilterToMacro(read, list, parsed.Effect, parsed.Effect, parsed.Variant.value_or(0)) == again);
}

void FuzzStageList(std::string_view input) {
  try {
    const TStageLines lines = LoadStageListFile(Scratch().Write("stages.tmp", input));
    Expect(lines.size() <= kMaxStageLines);
    for (const std::string& line : lines) Expect(line.size() <= kMaxStageLineLength);
  } catch (const EFileError&) {
  }
}

// The effect defaults file (presetseffect.cfg): any text restores, with the
// values it does not give left as they were; a file that cannot be read
// changes nothing.
void FuzzEffectDefaults(std::string_view input) {
  TGalleryValues values;
  std::string error;
  if (!RestoreEffectDefaults(values, Scratch().Write(kEffectDefaultsFile, input), &error))
    Expect(values == TGalleryValues() && !error.empty());
}

// The library's account in the settings file, composed into a mail: typed
// text never adds a header line nor ends the headers early.
void FuzzLibraryAccount(std::string_view input) {
  TMemIniFile settings;
  settings.LoadFromBytes(input);
  const TLibraryAccount account = ReadLibraryAccount(settings);
  TLibraryMail mail;
  mail.From = account.User;
  mail.To = account.Recipient;
  mail.Subject = LibrarySubject(account.Host);
  mail.Date = account.Password;
  mail.Body = {account.CaFile, account.Password};
  const std::string text = ComposeLibraryMail(mail, "=_qtx_fuzz");
  const size_t headers = text.find("\r\n\r\n");
  Expect(headers != std::string::npos);
  // From, Reply-To, To, Date, Subject, X-Priority, MIME-Version, Content-Type.
  Expect(std::count(text.begin(), text.begin() + long(headers), '\n') == 7);
  Expect(std::count(text.begin(), text.begin() + long(headers), '\r') == 7);
}

}  // namespace qtx::fuzz
