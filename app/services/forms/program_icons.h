// The program's tool-bar pictures (Data/Icons/<name>_24.png and _48.png beside
// the executable, drawn by tools/toolbar_icons.cpp). ProgramIcon reads a
// picture's two sizes once and keeps them for the rest of the run.
#pragma once

#include <QIcon>
#include <array>

class QAction;

namespace qtx {

// Every picture the program's tool bars use, by file name.
inline constexpr std::array<const char*, 24> kProgramIconNames = {
    "new",   "open",     "save",   "cut",      "copy",     "paste_layer", "undo",       "redo",
    "text",  "zoom_in",  "zoom_out", "fit",    "apply",    "cancel",      "pivot",      "reset",
    "validate", "generate", "variations", "parameters", "organize", "find", "selection", "tool_palette"};

// The sizes each picture is drawn at (the small and the large tool-bar icons).
inline constexpr std::array<int, 2> kProgramIconSides = {24, 48};

// The named picture with the sizes found on disk; an empty icon when neither
// file is there or readable. Needs the GUI application.
QIcon ProgramIcon(const char* name);

// Gives a tool-bar action its picture; the menus that share the action keep
// showing their text alone. The bar then shows the picture, the text being the
// tool tip.
void SetToolBarIcon(QAction& action, const char* name);

}  // namespace qtx
