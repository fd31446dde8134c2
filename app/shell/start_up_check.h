// The one-shot check shortly after the main window first shows: whether the
// stored placement asks for a maximised main window, and whether the welcome
// window is wanted.
#pragma once

#include <string>
#include <string_view>

#include "services/app_flags.h"

namespace qtx {

class TMemIniFile;

// The layer file a host editor hands over (the file name compared exactly).
inline constexpr const char* kHostEditorHandOffName = "PhotoFiltre_Layer.png";
bool IsHostEditorHandOff(const std::string& path);

// The filter library's installer in the program folder, and whether its
// tools are in the user's tool folder.
#ifdef _WIN32
inline constexpr const char* kLibraryInstallerFile = "corvalin_library_Install.exe";
#else
inline constexpr const char* kLibraryInstallerFile = "corvalin_library_Install";
#endif
bool FilterLibraryInstalled();

// The main window's stored placement asks for a maximised window: its
// section holds Flags "2" and ShowCmd "3" (read as texts, "0" and "1" when
// missing).
bool PlacementAsksMaximized(const TMemIniFile& ini, std::string_view section);

// The welcome window shows unless the program was started for the host
// editor: its layer file has been opened, or it is the file named on the
// command line that the first activation has yet to open.
bool StartUpShowsWelcome(const TProgramState& st);

}  // namespace qtx
