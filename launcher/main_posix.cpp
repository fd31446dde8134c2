// qtx_exe on Linux: the launcher without a window. It waits in the
// background and reports an end other than the normal one on the error
// output (and with exit status 1), so the waiting plug-in is never left
// waiting for ever.
#include <iostream>
#include <string>
#include <vector>

#include "launcher_core.h"
#include "os/folders.h"
#include "posix_launcher_system.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  qtx::TPosixLauncherSystem system;
  qtx::TLauncher launcher(system, std::move(args), qtx::LauncherSettingsPath(qtx::GetMyDocuments()));
  qtx::RunLauncher(launcher, system);
  if (launcher.End() == qtx::TLauncherEnd::FileChanged) return 0;
  std::string text = launcher.Message();
  for (size_t p; (p = text.find("\n\r")) != std::string::npos;) text.replace(p, 2, "\n");
  std::cerr << "qtx_exe: " << text << '\n';
  return 1;
}
