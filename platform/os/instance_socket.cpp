/*
 * Probes for a running main instance by connecting to its Unix socket, whose path is worked out
 * afresh from the environment on each call.
 */
#include "os/instance_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "os/folders.h"

namespace qtx {

namespace fs = std::filesystem;

fs::path MainInstanceSocketPath() {
  const std::string uid = std::to_string(::getuid());
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  if (runtime && *runtime && fs::is_directory(runtime, ec)) return fs::path(runtime) / ("qtx-pattern-loom-" + uid + ".sock");
  try {
    return GetWorkFolder() / "qtx.sock";
  } catch (const std::exception&) {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp && *tmp ? tmp : "/tmp") / ("qtx-pattern-loom-" + uid);
  }
}

bool MainInstanceListening() {
  const std::string path = MainInstanceSocketPath().string();
  sockaddr_un addr{};
  // The closing zero must fit too, so a path as long as sun_path is already refused and counts as
  // nobody listening.
  if (path.size() >= sizeof(addr.sun_path)) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket file left behind by an ended program refuses the connection, so the file's existence
  // alone does not give true.
  const bool listening = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
  ::close(fd);
  return listening;
}

}  // namespace qtx
