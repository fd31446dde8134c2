// The launcher's system side on Linux and other POSIX systems.
#pragma once

#include <sys/types.h>

#include <vector>

#include "launcher_core.h"

namespace qtx {

class TPosixLauncherSystem : public ILauncherSystem {
 public:
  ~TPosixLauncherSystem() override;
  // The main program listens on its single-instance socket.
  bool MainProgramRunning() override;
  // posix_spawn in a session of its own, so the program outlives the
  // launcher; the parameter is the program's one argument.
  bool StartProgram(const std::filesystem::path& program, const std::string& parameter, std::string& error) override;
  // The modification time in nanoseconds.
  std::optional<int64_t> FileWriteTime(const std::filesystem::path& file) override;
  void Pause(int ms) override;

 private:
  // Started programs that may have ended (a second copy hands its path to the
  // running one and ends): collected so that none is left a zombie.
  void Reap();
  std::vector<pid_t> FChildren;
};

}  // namespace qtx
