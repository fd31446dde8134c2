/*
 * Finds the folders the program works with. Each getter takes the path set through its setter if
 * there is one, and otherwise derives a default from the environment, the home folder or the place
 * of the executable. Results pass through WithSeparator, so callers can append a file name
 * directly. The work, user data and settings lookups also create their folder and throw EFileError
 * when that fails; the others leave the disk unchanged.
 */
#include "os/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "ini/ini_file.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// An empty path means that nothing was set, so passing an empty path to a setter brings the
// default back.
fs::path gTexturePackFolder;
fs::path gDocumentsOverride;
fs::path gWorkOverride;
fs::path gUserDataOverride;
fs::path gHelpOverride;

// A path that ends in a separator has no filename part and is returned as it is; an empty path
// stays empty.
fs::path WithSeparator(fs::path p) {
  if (!p.empty() && !p.has_filename()) return p;
  return p / "";
}

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp");
}

// XDG_DOCUMENTS_DIR from the environment or from ~/.config/user-dirs.dirs.
fs::path XdgDocuments() {
  if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && *env) return env;
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  fs::path dirs = (cfg && *cfg ? fs::path(cfg) : HomeFolder() / ".config") / "user-dirs.dirs";
  std::istringstream in(ReadFileHead(dirs, 1 << 16));
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // The key must stand at the very start of the line, which also passes over lines commented out
    // with "#".
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With HOME=/home/u, the value "$HOME/Docs" becomes /home/u/Docs.
    if (v.rfind("$HOME", 0) == 0) v = HomeFolder().string() + v.substr(5);
    // A value that is not absolute is passed over and the search goes on, ending at Documents in
    // the home folder.
    if (!v.empty() && v[0] == '/') return v;
  }
  return HomeFolder() / "Documents";
}

void CreateFolder(const fs::path& folder, bool privateToUser) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories reports no error for a folder that already exists, so success is judged by
  // the folder being there.
  if (ec || !fs::is_directory(folder)) {
    throw EFileError("Cannot create the folder \"" + folder.string() + "\": " + ec.message());
  }
  // Applies to a folder that already existed as well, so its mode is set again on each call.
  if (privateToUser) ::chmod(folder.c_str(), 0700);
}

}  // namespace

void SetTexturePackFolder(const fs::path& folder) { gTexturePackFolder = folder; }
void SetDocumentsFolderOverride(const fs::path& folder) { gDocumentsOverride = folder; }

fs::path GetTexturePackFolder() {
  return gTexturePackFolder.empty() ? GetExeFolder() : WithSeparator(gTexturePackFolder);
}

fs::path NativePath(std::string_view windowsPathText) {
  std::string text(windowsPathText);
  for (char& ch : text)
    if (ch == '\\') ch = '/';
  return fs::path(text);
}
void SetWorkFolderOverride(const fs::path& folder) { gWorkOverride = folder; }
void SetUserDataFolderOverride(const fs::path& folder) { gUserDataOverride = folder; }
void SetHelpFolderOverride(const fs::path& folder) { gHelpOverride = folder; }

fs::path GetExeFolder() {
  std::error_code ec;
  // On Linux this link names the running executable; if it cannot be read, the current folder
  // stands in.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return WithSeparator(fs::current_path());
  return WithSeparator(exe.parent_path());
}

fs::path GetMyDocuments() {
  return WithSeparator(gDocumentsOverride.empty() ? XdgDocuments() : gDocumentsOverride);
}

fs::path GetWorkFolder() {
  fs::path folder = gWorkOverride;
  if (folder.empty()) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    folder = (cache && *cache ? fs::path(cache) : HomeFolder() / ".cache") / "qtx" / "Temp";
  }
  CreateFolder(folder, true);
  return WithSeparator(folder);
}

fs::path GetUserDataFolder() {
  fs::path folder = gUserDataOverride;
  if (folder.empty()) {
    const char* data = std::getenv("XDG_DATA_HOME");
    folder = (data && *data ? fs::path(data) : HomeFolder() / ".local" / "share") / "qtx";
  }
  CreateFolder(folder, false);
  return WithSeparator(folder);
}

// Only builds the path; DefaultSettingsIniPath creates the folder before it is used.
fs::path PersonalDataFolder() { return GetMyDocuments() / "Corvalin" / ""; }

fs::path DefaultSettingsIniPath() {
  const fs::path folder = PersonalDataFolder();
  CreateFolder(folder, false);
  return folder / "qtx.ini";
}

// Accepts a name only if it stays one component when joined to a folder, on Windows as well:
// "a/b", "a\b" and "c:" are all refused.
bool IsSinglePathComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the control
    // character test, so accented names need this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos) return false;
  }
  return true;
}

fs::path GetHelpFolder() { return WithSeparator(gHelpOverride.empty() ? GetExeFolder() / "help" : gHelpOverride); }

}  // namespace qtx
