/*
 * Starts the main program on a POSIX system, reads file times and sleeps on behalf of the launcher
 * core. Each successful spawn leaves a pid in FChildren; later starts, pauses and the destructor
 * go through that list without blocking. A child still running when the launcher ends is left to
 * run.
 */
#include "posix_launcher_system.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "os/instance_socket.h"

extern char** environ;

namespace qtx {

TPosixLauncherSystem::~TPosixLauncherSystem() { Reap(); }

bool TPosixLauncherSystem::MainProgramRunning() { return MainInstanceListening(); }

bool TPosixLauncherSystem::StartProgram(const std::filesystem::path& program, const std::string& parameter,
                                        std::string& error) {
  Reap();
  if (::access(program.c_str(), X_OK) != 0) {
    error = std::strerror(errno);
    return false;
  }
  std::string file = program.string();
  std::string arg = parameter;
  std::vector<char*> argv{file.data()};
  if (!arg.empty()) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
#ifdef POSIX_SPAWN_SETSID
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
#endif
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, file.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself and need not set errno, hence rc here where the
  // access check above reads errno.
  if (rc != 0) {
    error = std::strerror(rc);
    return false;
  }
  FChildren.push_back(pid);
  return true;
}

std::optional<int64_t> TPosixLauncherSystem::FileWriteTime(const std::filesystem::path& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void TPosixLauncherSystem::Pause(int ms) {
  Reap();
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
}

void TPosixLauncherSystem::Reap() {
  // With WNOHANG, waitpid gives 0 while the child still runs, so that pid stays listed; a
  // collected pid or -1 drops it.
  std::erase_if(FChildren, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace qtx
