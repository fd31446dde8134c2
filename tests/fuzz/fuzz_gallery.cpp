// The filter gallery's readers of outside text: the gallery list
// (presetsfilter.cfg), gallery macros (stage lines of tool files, the stage
// clipboard) and stage list files. A macro that is read writes back to a
// macro that reads to the same values; a refused one changes nothing.
#include "fuzz_targets.h"
#include "gallery/gallery_list.h"
#include "gallery/gallery_macro.h"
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
    parsed = ParseMacro(input, list);
  } catch (const EMacroError&) {
    try {
      MacroToFilter(input, list, values, seeds, false);
    } catch (const EMacroError&) {
    }
    Expect(values == TGalleryValues());
    return;
  }
  ApplyMacro(parsed, values, seeds, false);
  if (parsed.Effect == kMakeSeamlessName) return;
  const std::string again = FilterToMacro(values, list, parsed.Effect, parsed.Effect, parsed.Variant.value_or(0));
  TGalleryValues read;
  MacroToFilter(again, list, read, seeds, false);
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

}  // namespace qtx::fuzz
