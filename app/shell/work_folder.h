// The cleanup of the work folder, the home of every temporary file.
#pragma once

#include <filesystem>

namespace qtx {

// Empties a folder (an empty path: the work folder, GetWorkFolder). Each
// entry is handled in the order the file system lists it: a sub-folder whose
// name does not begin with "." is emptied the same way and then removed; any
// other entry that is no folder is deleted. A symbolic link is deleted as a
// link and never followed, so nothing outside the folder is touched. Every
// failure (a file in use, a folder that cannot be removed) is passed over and
// the next entry follows. A folder that is missing, or a file-system root,
// is left alone.
void ClearWorkFolder(const std::filesystem::path& Folder = {});

}  // namespace qtx
