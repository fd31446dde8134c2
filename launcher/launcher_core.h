// The launcher (qtx_exe): the 64-bit filter plug-in starts it with the path
// of an exchange file. It finds the main program through the settings file
// that the main program writes at every start, starts it with the path, and
// ends as soon as the file's last-write time changes (the main program wrote
// the edited image back, or touched the file on Cancel).
//
// This is the whole behaviour without a window or a system call: the system
// side (start a program, read a file time, look for the running program)
// comes through ILauncherSystem, so the same core runs in the Windows
// program, in the Linux program and in the tests.
//
// Every wait ends: when there is no path, when the main program is not
// installed or cannot be started, when the file cannot be read at the start
// or vanishes while the launcher waits, the launcher ends with a message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qtx {

// The title of the main program's window, which tells that it runs.
inline constexpr const char* kMainProgramTitle = "Pattern Loom";
// The main program's file in the folder the settings name.
#ifdef _WIN32
inline constexpr const char* kMainProgramFile = "qtx.exe";
#else
inline constexpr const char* kMainProgramFile = "qtx";
#endif

// Message texts; line breaks are written as a line feed and a carriage return.
inline constexpr const char* kLauncherNoPathMessage = "Corvalin Plug-In: no image file was given.";
inline constexpr const char* kLauncherNotFoundMessage = "Corvalin Pattern Loom is not found.\n\rPlease, reinstall it.";

// What the launcher asks of the system.
class ILauncherSystem {
 public:
  virtual ~ILauncherSystem() = default;
  // True when the main program runs already.
  virtual bool MainProgramRunning() = 0;
  // Starts `program` with `parameter` as its one parameter text, passed on
  // unchanged (empty: no parameter). The launcher does not wait for it.
  // False, with the system's reason in `error`, when it could not start.
  virtual bool StartProgram(const std::filesystem::path& program, const std::string& parameter,
                            std::string& error) = 0;
  // The file's last-write time in the system's units; nothing when the
  // file cannot be queried (missing, no access, a bad path).
  virtual std::optional<int64_t> FileWriteTime(const std::filesystem::path& file) = 0;
  // Waits `ms` milliseconds (the pause between the two starts, the polling).
  virtual void Pause(int ms) = 0;
};

struct TLauncherTimings {
  int StartDelayMs = 1000;     // from showing to the start (Timer1)
  int RunningPauseMs = 2000;   // between the two starts when the program runs already
  int PollMs = 2000;           // the polling of the file time (Timer2)
  int LostPolls = 3;           // failed time queries in a row that end the wait
};

enum class TLauncherState { Shown, Polling, Ended };

enum class TLauncherEnd {
  None,          // still shown or polling
  FileChanged,   // the normal end: the main program is done with the file
  NoPath,        // no argument, or nothing left after the last program file
  NotInstalled,  // the settings name no program, or its file is missing
  StartFailed,   // the program could not be started
  FileMissing,   // the file's time cannot be read at the start
  FileVanished,  // the file's time could not be read for LostPolls polls in a row
};

// Paths from and to UTF-8 text (on Windows a narrow path text is in the
// system's code page, not UTF-8).
std::filesystem::path PathFromUtf8(const std::string& text);
std::string PathToUtf8(const std::filesystem::path& path);

// The arguments joined by the main program's command-line rule: each
// argument with a blank behind it, the text emptied after every argument
// that is a program file, trailing blanks removed.
std::string JoinArgumentsAfterExe(const std::vector<std::string>& args);

// The settings file: the documents folder, "Corvalin", "qtx.ini".
std::filesystem::path LauncherSettingsPath(const std::filesystem::path& documents);

// The main program named by the settings text (key Install of section QTX,
// the program folder with a trailing separator): that folder and
// kMainProgramFile. Empty when the key is missing or empty.
std::filesystem::path MainProgramPath(const std::filesystem::path& settingsFile);

class TLauncher {
 public:
  TLauncher(ILauncherSystem& system, std::vector<std::string> args, std::filesystem::path settingsFile,
            TLauncherTimings timings = {});

  // Once, StartDelayMs after the window shows: joins the arguments, reads
  // the file's time, finds the program and starts it (twice, with a pause,
  // when it runs already: first without a parameter, then with the path).
  // Then the launcher polls, or it has ended with a message.
  void Timer1Timer();
  // Every PollMs while polling: ends when the time differs from the stored
  // one, or when the time could not be read LostPolls times in a row.
  void Timer2Timer();

  TLauncherState State() const { return FState; }
  TLauncherEnd End() const { return FEnd; }
  // The text the user is shown when the launcher ends; empty for FileChanged.
  const std::string& Message() const { return FMessage; }
  const std::string& ExchangeFile() const { return FExchangeFile; }
  const std::filesystem::path& ProgramPath() const { return FProgramPath; }
  const TLauncherTimings& Timings() const { return FTimings; }

 private:
  void Finish(TLauncherEnd end, std::string message);

  ILauncherSystem& FSystem;
  std::vector<std::string> FArgs;
  std::filesystem::path FSettingsFile;
  TLauncherTimings FTimings;
  TLauncherState FState = TLauncherState::Shown;
  TLauncherEnd FEnd = TLauncherEnd::None;
  std::string FMessage;
  std::string FExchangeFile;
  std::filesystem::path FProgramPath;
  int64_t FWriteTime = 0;
  int FFailedPolls = 0;
};

// The whole run without a window: Timer1 after StartDelayMs, then Timer2
// every PollMs until the launcher ends. Returns the ended launcher's state
// through `launcher`.
void RunLauncher(TLauncher& launcher, ILauncherSystem& system);

}  // namespace qtx
