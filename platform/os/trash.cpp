/*
 * Moves files and folders into the desktop trash by pairing each item with an info record of the
 * same name. The record is created first and serves as the claim on the name; the item is moved
 * only afterwards, and the record is taken back when the move fails. Nothing is kept between
 * calls, so the names already in the trash folder alone decide which name comes next.
 */
#include "os/trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

namespace qtx {

namespace fs = std::filesystem;

namespace {

// A path as the trash's info file keeps it: bytes outside the unreserved
// characters and "/" percent-encoded.
std::string EscapedPath(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : path) {
    // Bytes above 127 may be negative as plain char, which isalnum does not accept and which would
    // spoil the shifts below.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || std::strchr("-._~/", c)) {
      out += ch;
    } else {
      out += '%';
      // High half first: a space (0x20) becomes "%20", the byte 0xC3 becomes "%C3".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Creates info/<name>.trashinfo exclusively; false when the name is taken.
bool ClaimInfoFile(const fs::path& info, const std::string& body) {
  const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  const ssize_t written = ::write(fd, body.data(), body.size());
  ::close(fd);
  if (written != ssize_t(body.size())) {
    std::error_code ec;
    // A record cut short is removed, so that the name does not stay claimed by half an entry.
    fs::remove(info, ec);
    return false;
  }
  return true;
}

}  // namespace

fs::path TrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return fs::path(data) / "Trash";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "Trash";
}

bool MoveToTrash(const fs::path& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  const fs::path source = fs::absolute(path, ec).lexically_normal();
  // symlink_status looks at the link itself, so a link whose target is gone can still be trashed.
  if (ec || !fs::exists(fs::symlink_status(source, ec))) return fail("\"" + path.string() + "\" does not exist.");
  fs::path plain = source;
  // "/a/b/" has an empty last component; its parent "/a/b" gives the name "b". The root folder
  // still yields no name and is refused below.
  if (!plain.has_filename()) plain = plain.parent_path();
  const std::string name = plain.filename().string();
  if (name.empty()) return fail("\"" + path.string() + "\" cannot be moved to the trash.");
  const fs::path trash = TrashFolder();
  fs::create_directories(trash / "files", ec);
  fs::create_directories(trash / "info", ec);
  if (!fs::is_directory(trash / "files") || !fs::is_directory(trash / "info"))
    return fail("The trash folder \"" + trash.string() + "\" cannot be made.");
  const std::string body = "[Trash Info]\nPath=" + EscapedPath(plain.string()) + "\nDeletionDate=" + Now() + "\n";
  for (int n = 1; n < 10000; ++n) {
    // "a.txt" is tried as it is, then as "a.txt.2", "a.txt.3" and so on up to "a.txt.9999".
    const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
    const fs::path info = trash / "info" / (candidate + ".trashinfo");
    const fs::path target = trash / "files" / candidate;
    // Checked apart from the record because rename would replace a file that lies there without
    // one.
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    if (!ClaimInfoFile(info, body)) continue;
    fs::rename(plain, target, ec);
    if (ec == std::errc::cross_device_link) {
      // Another file system: copied, then removed from its place.
      ec.clear();
      fs::copy(plain, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
      // The original is removed only once the whole copy has succeeded.
      if (!ec) fs::remove_all(plain, ec);
    }
    if (ec) {
      std::error_code ignore;
      fs::remove(info, ignore);
      return fail("\"" + path.string() + "\" cannot be moved to the trash: " + ec.message() + ".");
    }
    return true;
  }
  return fail("The trash has no free name for \"" + name + "\".");
}

// When the result is less than paths.size(), it is also the index of the item that failed, the one
// `error` speaks of.
size_t MoveToTrash(const std::vector<fs::path>& paths, std::string* error) {
  size_t moved = 0;
  for (const fs::path& p : paths) {
    if (!MoveToTrash(p, error)) break;
    ++moved;
  }
  return moved;
}

}  // namespace qtx
