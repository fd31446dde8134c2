/*
 * Looks up one path in a shared ini file; a standard exception while doing so gives the same empty
 * result as a missing entry.
 */
#include "shell/sister_program.h"

#include <exception>

#include "ini/ini_file.h"
#include "os/folders.h"

namespace qtx {

std::filesystem::path GetSharedIniPath() { return GetMyDocuments() / "Corvalin MS" / "Corvalin MS.ini"; }

std::string ReadSisterProgramPath() {
  try {
    const TMemIniFile ini(GetSharedIniPath());
    return ini.ReadString("Install", "VKD", "");
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace qtx
