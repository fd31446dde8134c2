#include "launcher_core.h"

#include <utility>

#include "ini/ini_file.h"
#include "shell/command_line.h"

namespace qtx {

namespace fs = std::filesystem;

fs::path PathFromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string PathToUtf8(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string JoinArgumentsAfterExe(const std::vector<std::string>& args) {
  return TrimRightBlanks(JoinCommandLine(args));
}

fs::path LauncherSettingsPath(const fs::path& documents) { return documents / "Corvalin" / "qtx.ini"; }

fs::path MainProgramPath(const fs::path& settingsFile) {
  std::string install;
  try {
    install = TMemIniFile(settingsFile).ReadString("QTX", "Install", "");
  } catch (const EFileError&) {
    return {};
  }
  if (install.empty()) return {};
  // The folder is stored with its trailing separator; one is added when it
  // was lost, so the file name never glues onto the folder's name.
  return PathFromUtf8(install) / kMainProgramFile;
}

TLauncher::TLauncher(ILauncherSystem& system, std::vector<std::string> args, fs::path settingsFile,
                     TLauncherTimings timings)
    : FSystem(system), FArgs(std::move(args)), FSettingsFile(std::move(settingsFile)), FTimings(timings) {}

void TLauncher::Finish(TLauncherEnd end, std::string message) {
  FState = TLauncherState::Ended;
  FEnd = end;
  FMessage = std::move(message);
}

void TLauncher::Timer1Timer() {
  if (FState != TLauncherState::Shown) return;
  FExchangeFile = JoinArgumentsAfterExe(FArgs);
  if (FExchangeFile.empty()) return Finish(TLauncherEnd::NoPath, kLauncherNoPathMessage);

  // The time is read before the program starts, so a file that cannot be
  // watched starts nothing.
  const std::optional<int64_t> time = FSystem.FileWriteTime(PathFromUtf8(FExchangeFile));
  if (!time) {
    return Finish(TLauncherEnd::FileMissing, "Load Error : File \"" + FExchangeFile + "\" cannot be read.");
  }
  FWriteTime = *time;

  FProgramPath = MainProgramPath(FSettingsFile);
  std::error_code ec;
  if (FProgramPath.empty() || !fs::is_regular_file(FProgramPath, ec)) {
    return Finish(TLauncherEnd::NotInstalled, kLauncherNotFoundMessage);
  }

  std::string error;
  if (FSystem.MainProgramRunning()) {
    if (!FSystem.StartProgram(FProgramPath, "", error)) {
      return Finish(TLauncherEnd::StartFailed,
                    "Pattern Loom could not be started.\n\r" + PathToUtf8(FProgramPath) + " : " + error);
    }
    FSystem.Pause(FTimings.RunningPauseMs);
  }
  if (!FSystem.StartProgram(FProgramPath, FExchangeFile, error)) {
    return Finish(TLauncherEnd::StartFailed,
                  "Pattern Loom could not be started.\n\r" + PathToUtf8(FProgramPath) + " : " + error);
  }
  FFailedPolls = 0;
  FState = TLauncherState::Polling;
}

void TLauncher::Timer2Timer() {
  if (FState != TLauncherState::Polling) return;
  const std::optional<int64_t> time = FSystem.FileWriteTime(PathFromUtf8(FExchangeFile));
  if (!time) {
    // A file being replaced may be missing for a moment; one that stays
    // away is gone, and nobody will bring the edit back.
    if (++FFailedPolls >= FTimings.LostPolls) {
      Finish(TLauncherEnd::FileVanished,
             "The file \"" + FExchangeFile + "\" is no longer there.\n\rThe image is not brought back.");
    }
    return;
  }
  FFailedPolls = 0;
  if (*time != FWriteTime) Finish(TLauncherEnd::FileChanged, {});
}

void RunLauncher(TLauncher& launcher, ILauncherSystem& system) {
  system.Pause(launcher.Timings().StartDelayMs);
  launcher.Timer1Timer();
  while (launcher.State() == TLauncherState::Polling) {
    system.Pause(launcher.Timings().PollMs);
    launcher.Timer2Timer();
  }
}

}  // namespace qtx
