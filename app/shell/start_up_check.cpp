/*
 * Answers separate start-up questions from the file system, an ini file or the program state, and
 * stores nothing itself.
 */
#include "shell/start_up_check.h"

#include <filesystem>

#include "ini/ini_file.h"
#include "os/folders.h"
#include "shell/command_line.h"

namespace qtx {

bool IsHostEditorHandOff(const std::string& path) {
  // Folders are ignored: "/tmp/PhotoFiltre_Layer.png" matches.
  return std::filesystem::path(path).filename() == kHostEditorHandOffName;
}

bool FilterLibraryInstalled() {
  // With an error code, exists does not throw on a file system error but answers false.
  std::error_code ec;
  return std::filesystem::exists(
      PersonalDataFolder() / "My Tools" / "Library" / "Misc" / "Abstract Art 01@Misc@Corvalin Team.qvx", ec);
}

bool PlacementAsksMaximized(const TMemIniFile& ini, std::string_view section) {
  return ini.ReadString(section, "Flags", "0") == "2" && ini.ReadString(section, "ShowCmd", "1") == "3";
}

bool StartUpShowsWelcome(const TProgramState& st) {
  if (st.StartedByHostEditor) return false;
  return !(st.CommandLineCount > 0 && IsHostEditorHandOff(TrimRightBlanks(JoinCommandLine(st.CommandLine))));
}

}  // namespace qtx
