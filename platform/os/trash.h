// Deleting to the desktop's trash (the freedesktop.org trash of the user's
// data folder: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash), so
// that the user can bring a deleted file or folder back. Each item moves to
// Trash/files under a free name, and Trash/info records where it came from
// and when it went.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qtx {

// The trash folder (not created).
std::filesystem::path TrashFolder();

// Moves one file or folder into the trash. False, with the item left where
// it was and `error` saying why, when it cannot be moved.
bool MoveToTrash(const std::filesystem::path& path, std::string* error = nullptr);

// Moves several items; stops at the first that cannot be moved (the ones
// before it stay in the trash). Returns how many were moved.
size_t MoveToTrash(const std::vector<std::filesystem::path>& paths, std::string* error = nullptr);

}  // namespace qtx
