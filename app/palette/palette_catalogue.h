// What the tool palette offers, without a window: the base list (the
// program's "ToolPal.cfg", or the copy built into the program), the user's
// tool files found under the three tool roots, the list they are merged
// into, the search over it with its history, the icons of tool files and the
// thumbnail sheet of the built-in buttons.
//
// User tools lie exactly two folders below a root: root/gallery/toolbox/
// name.qvx. Each becomes one button line "btn,-<1000000000 + index>,<base
// name>,<base name>,-1" whose index is its place in the scan order (root 1,
// 2, 3; within a root the scanner's order). The names of the gallery and
// toolbox folders and the base name (the file name up to its first ".")
// become fields of the palette list, so a name that cannot be one field (a
// comma, a double quote, a control character, a separator, "." or "..") is
// refused and its tool left out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// ---------------------------------------------------------------- the base list

// The list the program carries, used when "ToolPal.cfg" is missing or
// cannot be read.
const std::vector<std::string>& BuiltInPaletteList();
// "ToolPal.cfg" of the program folder when it exists and can be read, else
// the built-in list.
std::vector<std::string> LoadBasePaletteList(const std::filesystem::path& programFolder);

// ---------------------------------------------------------------- user tools

// The three roots, in scan order: the program's "Data/Tools", the user's "My
// Tools" (PersonalDataFolder) and the texture packs' "Data/TPTools".
std::vector<std::filesystem::path> UserToolRoots();

// No more tool files than this are taken from a scan: a page of buttons per
// file would make the palette unusable long before.
constexpr size_t kMaxUserTools = 5000;

struct TUserTool {
  std::string File;  // full path
  int Root = 0;      // 0, 1, 2
  std::string Gallery, Toolbox, BaseName;
};

struct TUserToolScan {
  std::vector<TUserTool> Tools;
  // Tools left out because a name cannot stand in the list.
  int Refused = 0;
  // The scan stopped at kMaxUserTools (or the given limit).
  bool Truncated = false;
};

// The base name of a tool file: its name up to the first ".".
std::string ToolBaseName(std::string_view fileName);
// Whether a folder or base name can become a field of the palette list.
bool IsPaletteName(std::string_view name);

// Scans the roots for "*.qvx" files two folders down. Missing roots give
// nothing. The walk lets the program answer the user after every entry and
// never descends below the toolbox folders.
TUserToolScan ScanUserTools(const std::vector<std::filesystem::path>& roots, size_t limit = kMaxUserTools);

// The button line of user tool `index`.
std::string UserToolLine(int index, const std::string& baseName);

// The palette list: the base list, the user tools merged into it (a tool of
// a known gallery and toolbox at the end of that toolbox's buttons, a new
// toolbox of a known gallery after the gallery line or the user toolbox
// placed before it, new galleries at the end), three lines of one blank,
// then the search results. Galleries and toolboxes are matched without
// regard to case; a toolbox is looked for only within its gallery.
std::vector<std::string> MergePaletteList(const std::vector<std::string>& base, const std::vector<TUserTool>& tools,
                                          const std::vector<std::string>& searchResults);

// ---------------------------------------------------------------- search

constexpr const char* kSearchGallery = "Search Result";
constexpr const char* kSearchToolbox = "Tools";
constexpr size_t kMaxSearchHistory = 29;

// Puts `text` first in the history unless it is there already (letter case
// ignored); the oldest entry goes beyond kMaxSearchHistory. False when the
// history was left as it was.
bool AddToSearchHistory(std::vector<std::string>& history, const std::string& text);

// The result lines of a search for `text` in the palette list: nothing
// without a match; otherwise "gal,Search Result", "tlx,Tools" and per match
// its button line + "," + gallery + "," + toolbox. A button matches when its
// name field (uncut) contains the text, ASCII letters compared without
// regard to case. The search stops at the line "gal,Search Result". The
// button lines are kept as they are: in the palette's merged list every
// built-in button carries its picture cell written out (MergePaletteList),
// so a result shows its button's thumbnail wherever it stands.
std::vector<std::string> SearchPaletteList(const std::vector<std::string>& list, const std::string& text);

// ---------------------------------------------------------------- pictures

// The icon at the start of a tool file (a JPEG, or a bitmap when the file
// starts with "BM6") into `bitmap`. False, with the bitmap unchanged, when
// the file cannot be read or holds no picture.
bool LoadToolIcon(TBitmap32& bitmap, const std::filesystem::path& fileName);

// The thumbnail sheet of the built-in buttons: 16 columns and (height div
// 64) rows of equal cells, numbered row by row.
class TThumbnailSheet {
 public:
  static constexpr int kColumns = 16;
  static constexpr int kRowHeight = 64;
  static constexpr const char* kFileName = "PicClip.jpg";

  // "PicClip.jpg" in the current folder when there is one, else the
  // program's own sheet (Data/PicClip.jpg beside the executable). False
  // when neither can be read (the sheet is then empty).
  bool Load(const std::filesystem::path& programFolder);
  void Assign(const TBitmap32& sheet) { FSheet.Assign(sheet); }

  int Rows() const { return FSheet.Height() / kRowHeight; }
  int Cells() const { return kColumns * Rows(); }
  int CellWidth() const { return FSheet.Width() / kColumns; }
  int CellHeight() const { return Rows() > 0 ? FSheet.Height() / Rows() : 0; }
  // Cell k into `cell`; false (cell untouched) outside 0 .. Cells() - 1.
  bool Cell(int k, TBitmap32& cell) const;
  const TBitmap32& Sheet() const { return FSheet; }

 private:
  TBitmap32 FSheet;
};

}  // namespace qtx
