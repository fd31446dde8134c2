// The gallery list: which effects exist, their categories, the parameter page
// each one uses and whether it is a plain command, a gallery effect or an
// effect only the stage editor offers.
//
// The list is an INI text: "[Category]" lines open categories, "Name=Value"
// lines list effects (the INI rules of TMemIniFile: blanks, comments and lines
// before the first category are dropped, a category named twice is merged
// into its first appearance). A value is
//   -1          a plain command: a menu item, never in the gallery;
//   0 .. 999    the index of the effect's parameter page;
//   above 1000  an effect of the stage editor only, on page Value div 1000.
// A category whose name holds "/" is shown only in the stage editor's gallery
// (without its "/"); "Sharpen" is menu only; "xxxxxx" ends the list with an
// invisible, empty panel. The stage editor's gallery leaves out "Swizzle".
//
// The normalized text (each category's header, its entry lines, a blank line)
// numbers the icons: an effect's icon is the line of its first entry line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gr32/bitmap32.h"
#include "services/translated_text.h"

namespace qtx {

// A gallery list that cannot be used; the text names the line and the cause.
class EGalleryListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The gallery's parameter pages are numbered 0 .. kGalleryPageCount - 1.
inline constexpr int kGalleryPageCount = 71;

inline constexpr std::string_view kMenuOnlyCategory = "Sharpen";
inline constexpr std::string_view kEndCategory = "xxxxxx";
inline constexpr std::string_view kNotInStageGallery = "Swizzle";

struct TGalleryEntry {
  std::string Name;
  int Value = 0;
  // The parameter page, -1 for a plain command.
  int Page = -1;
  // The icon cell (the entry's first line in the normalized text).
  int Icon = 0;
  bool IsCommand() const { return Value == -1; }
  bool StageOnly() const { return Value >= 1000; }
};

struct TGalleryCategory {
  std::string Name;
  std::vector<TGalleryEntry> Entries;
  bool StageOnly() const { return Name.find('/') != std::string::npos; }
  bool MenuOnly() const { return Name == kMenuOnlyCategory; }
  bool IsEnd() const { return Name == kEndCategory; }
};

// The page a list value names: -1 for a command, Value div 1000 above 1000,
// else the value itself (1000 names no page).
int PageOfValue(int value);

// Display name of an effect, category or menu caption: S without its first
// "&" and without everything from its first "...", then the language table's
// value of "SF" + that text with blanks as "_" ("Anti-alias" as "Antialias"),
// when there is one.
std::string GetTranslation(std::string_view S, const TTranslationTable& table);

// An entry of the effects menu.
struct TEffectMenuItem {
  std::string Name;     // component name: "mnGaussianBlur3", "mnSharpen2"
  std::string Effect;   // the effect's own name
  std::string Suffix;   // "..." for an effect with a page, else empty
  bool SharpenCommand = false;  // runs the main window's mnEffectsClick, else nmApplyEffectsClick
};
struct TEffectMenuCategory {
  std::string Name;     // "mnModifyColors"
  std::string Category;
  std::vector<TEffectMenuItem> Items;
};

// One category as a gallery shows it: the entries listed in its panel.
struct TShownCategory {
  int Category = 0;              // index in Categories()
  std::vector<int> Entries;      // indices in that category's Entries
};

class TGalleryList {
 public:
  TGalleryList() = default;
  // Parses a list text (UTF-8, or file bytes with a byte-order mark).
  // Throws EGalleryListError for an entry without a name (or with control
  // characters in it) and for a value that is not an integer or names no
  // page of the gallery; nothing is kept of a text that fails.
  static TGalleryList Parse(std::string_view text);
  // The list the program carries in itself.
  static const TGalleryList& BuiltIn();

  const std::vector<TGalleryCategory>& Categories() const { return FCategories; }
  const std::string& NormalizedText() const { return FNormalizedText; }
  int LineCount() const { return FLineCount; }
  int EntryCount() const;

  // The first entry of that name in the whole list (letters in any case).
  const TGalleryEntry* Find(std::string_view effect) const;
  // Its value, or nothing when the list has no such entry.
  std::optional<int> ValueOf(std::string_view effect) const;

  // The categories of a gallery and the entries listed in them: the plain
  // gallery shows the categories without "/" (not "Sharpen") with their
  // entries of values 0 .. 999; the stage editor's gallery every category
  // but "Sharpen" with every entry that has a page, except "Swizzle".
  // "xxxxxx" is included (the window hides it).
  std::vector<TShownCategory> Shown(bool stageEditMode) const;
  // The effect combo box's entries: the display names of Shown() in order.
  std::vector<std::string> ComboItems(bool stageEditMode, const TTranslationTable& table) const;

  // The effects menu: every category but "xxxxxx" and those holding "/";
  // "Sharpen" lists all its entries, the others their entries below 1000.
  std::vector<TEffectMenuCategory> MenuItems() const;
  // The caption of a menu item: "&" + display name (or name) + suffix.
  static std::string MenuCaption(std::string_view name, std::string_view suffix, const TTranslationTable& table);

  // Component names of the effect pages (index = page): for the categories
  // without "/", every entry with a page names its page with its name less
  // blanks; the last entry wins. Pages no entry names are empty.
  std::vector<std::string> PageNames() const;

  // The effect's own name for a display name: the first effect or category of
  // the list whose display name equals S exactly; S itself when none does, or
  // when the table is empty.
  std::string GetUnTranslated(std::string_view S, const TTranslationTable& table) const;

 private:
  std::vector<TGalleryCategory> FCategories;
  std::string FNormalizedText;
  int FLineCount = 0;
};

// The list of a program folder: "presetsfilter.cfg" there when it exists,
// else the built-in list. A file that cannot be read or used leaves the
// built-in list in force and, in `error`, a text for the user that names the
// file, says what is wrong with it and that the built-in list is used.
TGalleryList LoadGalleryList(const std::string& programFolder, std::string* error);

// ---------------------------------------------------------------- icons

inline constexpr int kIconWidth = 64;
inline constexpr int kIconHeight = 42;

// The cells of an icon strip, top to bottom: height div 42 cells of 64 x 42
// (one cell for a strip shorter than 42 pixels), copied as they are.
std::vector<TBitmap32> IconCells(const TBitmap32& strip);

// ---------------------------------------------------------------- window geometry

// Width of the gallery window: 561 (plain) or 871 (stage-edit mode) at 96
// dots per inch or less, 628 or 938 above.
int GalleryWindowWidth(bool stageEditMode, int pixelsPerInch);
// The category scroll box: 281 wide (345 above 96 dots per inch); left edge
// 8 in plain mode, 318 in stage-edit mode.
int CategoryBoxWidth(int pixelsPerInch);
int CategoryBoxLeft(bool stageEditMode);
// Left edge of a category header's button: 216, or 280 above 96 dots per inch.
int HeaderButtonLeft(int pixelsPerInch);
// Horizontal icon spacing of the category lists: 78, or 96 above 96 dots per inch.
int ListIconSpacing(int pixelsPerInch);
inline constexpr int kListIconSpacingY = 88;
inline constexpr int kHeaderPanelHeight = 27;
// Height of a category's list panel for n effects: 90 per started row of three.
int ListPanelHeight(int effectCount);

// A slider label's caption after a change to `value`: the caption less the
// ten characters from one before its first ":", then " : " and the value,
// then " %", "°" or " px" when the caption held "%", "°" or "px".
std::string FormatGallerySliderCaption(std::string_view caption, int value);

}  // namespace qtx
