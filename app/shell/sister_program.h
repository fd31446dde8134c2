// Where the sister program is installed: its path is key VKD of section
// Install in the shared settings file "Corvalin MS/Corvalin MS.ini" of the
// user's documents folder.
#pragma once

#include <filesystem>
#include <string>

namespace qtx {

// The shared settings file of the sister program.
std::filesystem::path GetSharedIniPath();
// The sister program's path; empty when it is not installed (no file, no key,
// or a file that cannot be read).
std::string ReadSisterProgramPath();

}  // namespace qtx
