#include "shell/start_up_check.h"

#include <filesystem>

#include "ini/ini_file.h"
#include "shell/command_line.h"

namespace qtx {

bool IsHostEditorHandOff(const std::string& path) {
  return std::filesystem::path(path).filename() == kHostEditorHandOffName;
}

bool PlacementAsksMaximized(const TMemIniFile& ini, std::string_view section) {
  return ini.ReadString(section, "Flags", "0") == "2" && ini.ReadString(section, "ShowCmd", "1") == "3";
}

bool StartUpShowsWelcome(const TProgramState& st) {
  if (st.StartedByHostEditor) return false;
  return !(st.CommandLineCount > 0 && IsHostEditorHandOff(TrimRightBlanks(JoinCommandLine(st.CommandLine))));
}

}  // namespace qtx
