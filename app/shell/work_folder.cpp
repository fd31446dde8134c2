/*
 * Empties a folder depth first: ClearFolderEntries calls itself on a sub-folder before removing
 * it, and ClearWorkFolder picks the folder and refuses a root.
 */
#include "shell/work_folder.h"

#include <system_error>

#include "os/folders.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

void ClearFolderEntries(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  while (!ec && it != end) {
    const fs::path path = it->path();
    // The entry's own kind: a link is a link, whatever it points to.
    const fs::file_status st = it->symlink_status(ec);
    if (!ec) {
      if (fs::is_directory(st)) {
        if (path.filename().string().rfind('.', 0) != 0) {
          ClearFolderEntries(path);
          // Fails when a dot folder was kept inside, and the folder then stays.
          fs::remove(path, ec);
        }
      } else {
        fs::remove(path, ec);
      }
    }
    // Overwrites ec, so a failed removal above does not end the loop; a failed advance does.
    it.increment(ec);
  }
}

}  // namespace

void ClearWorkFolder(const fs::path& Folder) {
  fs::path folder = Folder;
  if (folder.empty()) {
    try {
      folder = GetWorkFolder();
    } catch (const std::exception&) {
      return;
    }
  }
  if (folder.empty() || folder == folder.root_path()) return;
  ClearFolderEntries(folder);
}

}  // namespace qtx
