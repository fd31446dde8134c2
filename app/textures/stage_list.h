// The filter gallery's stage list: one text line per stage of the chain that
// the gallery runs (a macro, gallery_macro.h), in run order, and at most one
// make-seamless line ("MS=CheckBox7=1,Slider80=5"), kept last. User tools
// carry their stages and install them here; tool files store each line that
// holds no double quote wrapped in double quotes, so a line's name (the text
// before its first "=") may begin with one. Also the texture pack that the
// gallery's last run needs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

using TStageLines = std::vector<std::string>;

// The program's one stage list.
TStageLines& StageList();

// The text before the first "=" (the whole line without one).
std::string_view StageLineName(std::string_view line);
// The name less its first double quote: how the stage editor names a line.
std::string StageName(std::string_view line);
// A make-seamless line: named "MS" or, quoted, "\"MS".
bool IsMakeSeamlessLine(std::string_view line);
// Index of the make-seamless line ("MS" first, then "\"MS"), -1 when none.
int FindMakeSeamlessLine(const TStageLines& lines);

inline constexpr std::string_view kMakeSeamlessName = "MS";

// The make-seamless line of the option "Make Seamless." and its amount.
std::string MakeSeamlessLine(bool checked, int amount);

// Writes the make-seamless line of the option into the list: replaces the
// line found by FindMakeSeamlessLine or appends one.
void SetMSValue(TStageLines& lines, bool checked, int amount);

// The list as a text: its lines joined by line breaks (CR LF).
std::string StageListText(const TStageLines& lines);

// Longest stage list and stage line the program reads from outside.
inline constexpr size_t kMaxStageLines = 4096;
inline constexpr size_t kMaxStageLineLength = 65536;

// A stage list file (the stage list's undo snapshots): its lines as text
// (UTF-8, identical to the old 8-bit files for the names and numbers a
// stage list holds). Reading checks the sizes before it keeps anything and
// throws EFileError for a file that cannot be read or is out of bounds.
void SaveStageListFile(const std::filesystem::path& file, const TStageLines& lines);
TStageLines LoadStageListFile(const std::filesystem::path& file);

// "TP22", "TP23", "TP24" after a run of an effect that draws from a texture
// pack; empty otherwise (and at start).
std::string& CurrentTexturePack();

}  // namespace qtx
