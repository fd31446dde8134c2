// The tool palette's list: its galleries, the toolboxes of each gallery and
// the buttons of each toolbox, one text line each ("ToolPal.cfg" beside the
// program).
//
//   gal,<gallery name>
//   tlx,<toolbox name>
//   btn,<code>,<name>,<hint>,<picture>
//
// A line is split into fields at every comma, also inside double quotes. The
// first field is the kind, compared exactly; any other line (one that begins
// with ";", an empty one) is skipped by the tree and ends the run of buttons
// of a toolbox. A "gal" line makes a gallery only when a "tlx" line follows it
// directly, a "tlx" line a toolbox of the gallery above only when a "btn" line
// follows it directly; the toolbox holds the unbroken run of "btn" lines after
// it. A button's code is a ten-digit built-in texture code (leading zeros) or
// "-" and 1000000000 plus a user tool's index; its name and hint are shown
// unquoted when they begin with a double quote, cut at their first "@", and a
// single blank when empty; its picture is a cell of the thumbnail sheet, -1
// for the button's own line index. Lines are numbered from 0 in file order,
// empty lines included.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

constexpr const char* kToolPaletteFile = "ToolPal.cfg";

// The fields of a palette line: the texts between its commas.
std::vector<std::string> PaletteFields(std::string_view line);

// A name, hint, code or picture field as it is taken for display and for
// numbers: unquoted when it begins with a double quote (a doubled quote inside
// stands for one), cut at its first "@"; an empty text becomes " ".
std::string PaletteFieldShown(std::string_view field);

enum class TPaletteLineKind { Other, Gallery, Toolbox, Button };
TPaletteLineKind PaletteLineKind(std::string_view line);

// The fields of a button line.
struct TPaletteButton {
  int Line = 0;
  int32_t Code = 0;
  std::string Name;
  std::string Hint;
  int Picture = -1;
};
// The button of line `line`: nullopt when it is no "btn" line, has fewer than
// five fields, or its code or picture is no decimal integer of 32 bits.
std::optional<TPaletteButton> PaletteButtonAt(const std::vector<std::string>& lines, int line);

// A toolbox as the gallery tree holds it: the index of its "tlx" line and of
// its first and last button lines. A toolbox named again in the same gallery
// is the same node; it keeps the last run of buttons named so.
struct TPaletteToolbox {
  std::string Gallery;
  std::string Name;
  int Num = 0;
  int Debut = 0;
  int Fin = 0;
};
std::vector<TPaletteToolbox> PaletteToolboxes(const std::vector<std::string>& lines);

// The names of the "gal" lines, in order, whether or not they make a gallery.
std::vector<std::string> PaletteGalleryLines(const std::vector<std::string>& lines);

// The lines of a palette list file (8-bit, UTF-8 or UTF-16 text). Throws
// EFileError when it cannot be read.
std::vector<std::string> ReadPaletteList(const std::filesystem::path& file);

}  // namespace qtx
