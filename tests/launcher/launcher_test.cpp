/*
 * Tests the launcher's argument joining, its settings lookup and the whole TLauncher run. The run
 * tests build a temporary install, hand TLauncher a system object and let RunLauncher drive it to
 * its end, then read End, Message and the recorded starts and pauses. A scripted system answers
 * the file queries from a list, so no real time passes. The POSIX tests use real shell scripts,
 * files and a socket instead, with short timings where a launcher runs.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "launcher_core.h"
#include "os/instance_socket.h"
#include "posix_launcher_system.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

// The system as a script: starts are recorded, the file's time is what the
// test says, pauses only add up.
class TLauncherScript : public ILauncherSystem {
 public:
  bool Running = false;
  bool StartWorks = true;
  std::vector<std::optional<int64_t>> Times;  // one per query; the last repeats
  std::vector<std::pair<std::string, std::string>> Starts;
  std::vector<int> Pauses;
  int Queries = 0;

  bool MainProgramRunning() override { return Running; }
  bool StartProgram(const fs::path& program, const std::string& parameter, std::string& error) override {
    // Recorded before the outcome is decided, so a failed start counts too; the "start fails" case
    // expects one.
    Starts.emplace_back(program.string(), parameter);
    if (!StartWorks) error = "no such program";
    return StartWorks;
  }
  std::optional<int64_t> FileWriteTime(const fs::path&) override {
    // Times needs at least one entry, because size() - 1 wraps around on an empty list. With {7,
    // 8} the queries read 7, 8, 8 and so on; a nullopt entry plays a missing file.
    const size_t i = std::min<size_t>(size_t(Queries++), Times.size() - 1);
    return Times[i];
  }
  void Pause(int ms) override { Pauses.push_back(ms); }
};

// A settings file naming an installed main program.
struct TLauncherInstall {
  // Must stay the first member: Settings and Program are initialised from it, in declaration
  // order.
  TTempDir Dir;
  fs::path Settings = Dir / "qtx.ini";
  fs::path Program = Dir / kMainProgramFile;
  TLauncherInstall() {
    // Appending an empty path adds the trailing separator to the folder.
    test::WriteBytes(Settings, "[QTX]\r\nInstall=" + (Dir.Path / "").string() + "\r\n");
    test::WriteBytes(Program, "#!/bin/sh\n");
  }
};

// The extension counts in upper case too (x.EXE), but only at the end of an argument:
// "my.exercises" holds ".exe" and is still kept as part of the path. A program file in last place
// leaves nothing to join, and trailing blanks are dropped.
TEST(LauncherJoin, ArgumentsAfterTheLastProgramFile) {
  const struct {
    std::vector<std::string> args;
    std::string joined;
  } cases[] = {
      {{}, ""},
      {{"C:\\Users\\A\\My", "Pictures\\temp.qtxx2"}, "C:\\Users\\A\\My Pictures\\temp.qtxx2"},
      {{"x.EXE", "C:\\a.qtxx2"}, "C:\\a.qtxx2"},
      {{"C:\\a.qtxx2", "y.exe"}, ""},
      {{"/home/a/my.exercises/temp.qtxx2"}, "/home/a/my.exercises/temp.qtxx2"},
      {{"a", "  "}, "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinArgumentsAfterExe(c.args), c.joined) << testing::PrintToString(c.args);
}

// The folder works with or without its closing slash. An empty value, a key in another section and
// a missing file all give an empty path.
TEST(LauncherSettings, ProgramPathFromInstall) {
  TTempDir dir;
  const struct {
    std::string text;
    std::string program;  // empty: none
  } cases[] = {
      {"[QTX]\r\nInstall=/opt/qtx/\r\n", std::string("/opt/qtx/") + kMainProgramFile},
      {"[QTX]\r\nInstall=/opt/qtx\r\n", std::string("/opt/qtx/") + kMainProgramFile},
      {"[QTX]\r\nInstall=\r\n", ""},
      {"[Other]\r\nInstall=/opt/qtx/\r\n", ""},
  };
  for (const auto& c : cases) {
    test::WriteBytes(dir / "qtx.ini", c.text);
    EXPECT_EQ(MainProgramPath(dir / "qtx.ini").string(), c.program) << c.text;
  }
  EXPECT_TRUE(MainProgramPath(dir / "missing.ini").empty());
  EXPECT_EQ(LauncherSettingsPath("/home/a/Documents"), fs::path("/home/a/Documents/Corvalin/qtx.ini"));
}

TEST(LauncherRun, StartsWithTheJoinedPathAndEndsWhenTheTimeChanges) {
  TLauncherInstall install;
  TLauncherScript sys;
  // Equal readings must keep the wait going; it can end as FileChanged only once the fourth query
  // returns 101.
  sys.Times = {100, 100, 100, 101};
  TLauncher launcher(sys, {"/tmp/My", "Pictures/temp.qtxx2"}, install.Settings);
  RunLauncher(launcher, sys);
  EXPECT_EQ(launcher.End(), TLauncherEnd::FileChanged);
  EXPECT_TRUE(launcher.Message().empty());
  ASSERT_EQ(sys.Starts.size(), 1u);
  EXPECT_EQ(sys.Starts[0].first, install.Program.string());
  EXPECT_EQ(sys.Starts[0].second, "/tmp/My Pictures/temp.qtxx2");
  // Pins the default timings: one pause of 1000 ms, then three of 2000 ms, 7000 ms in all.
  EXPECT_EQ(sys.Pauses, (std::vector<int>{1000, 2000, 2000, 2000}));
}

TEST(LauncherRun, RunningProgramIsStartedTwice) {
  TLauncherInstall install;
  TLauncherScript sys;
  sys.Running = true;
  sys.Times = {7, 8};
  TLauncher launcher(sys, {"/tmp/a.qtxx2"}, install.Settings);
  RunLauncher(launcher, sys);
  ASSERT_EQ(sys.Starts.size(), 2u);
  // When the program already runs, the first start carries no parameter and only the second passes
  // the path.
  EXPECT_EQ(sys.Starts[0].second, "");
  EXPECT_EQ(sys.Starts[1].second, "/tmp/a.qtxx2");
  EXPECT_EQ(sys.Pauses, (std::vector<int>{1000, 2000, 2000}));
  EXPECT_EQ(launcher.End(), TLauncherEnd::FileChanged);
}

// Every way the wait could hang ends with a message instead.
TEST(LauncherRun, EveryFailureEndsWithAMessage) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool installed, startWorks;
    std::vector<std::optional<int64_t>> times;
    TLauncherEnd end;
    // 0 where the launcher must give up before starting anything, 1 where a start was attempted.
    size_t starts;
  } cases[] = {
      {"no argument", {}, true, true, {5}, TLauncherEnd::NoPath, 0},
      {"program file last", {"/tmp/a.qtxx2", "y.exe"}, true, true, {5}, TLauncherEnd::NoPath, 0},
      {"file missing at start", {"/tmp/a.qtxx2"}, true, true, {std::nullopt}, TLauncherEnd::FileMissing, 0},
      {"not installed", {"/tmp/a.qtxx2"}, false, true, {5}, TLauncherEnd::NotInstalled, 0},
      {"start fails", {"/tmp/a.qtxx2"}, true, false, {5}, TLauncherEnd::StartFailed, 1},
      {"file vanishes", {"/tmp/a.qtxx2"}, true, true, {5, 5, std::nullopt}, TLauncherEnd::FileVanished, 1},
  };
  for (const auto& c : cases) {
    TLauncherInstall install;
    // The settings still name the folder, so NotInstalled has to come from the program file being
    // absent.
    if (!c.installed) fs::remove(install.Program);
    TLauncherScript sys;
    sys.StartWorks = c.startWorks;
    // The last entry repeats, so a closing nullopt keeps the file gone however often it is
    // queried. That separates a vanished file from a brief gap.
    sys.Times = c.times;
    TLauncher launcher(sys, c.args, install.Settings);
    RunLauncher(launcher, sys);
    EXPECT_EQ(launcher.State(), TLauncherState::Ended) << c.name;
    EXPECT_EQ(launcher.End(), c.end) << c.name;
    EXPECT_FALSE(launcher.Message().empty()) << c.name;
    EXPECT_EQ(sys.Starts.size(), c.starts) << c.name;
  }
}

TEST(LauncherRun, ABriefGapWhileTheFileIsReplacedIsNoEnd) {
  TLauncherInstall install;
  TLauncherScript sys;
  // Gaps of two readings and of one, with the unchanged time 5 between them, must be waited out;
  // only the 9 ends the run.
  sys.Times = {5, 5, std::nullopt, std::nullopt, 5, std::nullopt, 9};
  TLauncher launcher(sys, {"/tmp/a.qtxx2"}, install.Settings);
  RunLauncher(launcher, sys);
  EXPECT_EQ(launcher.End(), TLauncherEnd::FileChanged);
}

// The real system side with short polls: a program that cannot start and
// a file that vanishes both end the wait.
TEST(LauncherPosix, WaitEndsOnStartFailureAndVanishedFile) {
  // One temporary folder per test: the exchange file lives in the install's.
  TLauncherInstall broken;
  const fs::path exchange = broken.Dir / "temp.qtxx2";
  test::WriteBytes(exchange, "BM");
  // Replaces the default timings, whose pauses of 1000 and 2000 ms would be real waits here.
  const TLauncherTimings quick{1, 1, 5, 3};
  TPosixLauncherSystem sys;

  // The named program is no program (not executable).
  fs::permissions(broken.Program, fs::perms::owner_read | fs::perms::owner_write);
  // Both the exchange file and the program file exist, so the run gets past the earlier checks and
  // fails at the start itself.
  TLauncher failing(sys, {exchange.string()}, broken.Settings, quick);
  RunLauncher(failing, sys);
  EXPECT_EQ(failing.End(), TLauncherEnd::StartFailed);

  // A program that starts and ends at once; the file goes away meanwhile.
  test::WriteBytes(broken.Program, "#!/bin/sh\nrm -f \"$1\"\n");
  // The execute bit was taken away above; without it this run would end as StartFailed again.
  fs::permissions(broken.Program, fs::perms::owner_all);
  TLauncher vanishing(sys, {exchange.string()}, broken.Settings, quick);
  RunLauncher(vanishing, sys);
  EXPECT_EQ(vanishing.End(), TLauncherEnd::FileVanished);
  // Also shows that the script received the path as its first argument.
  EXPECT_FALSE(fs::exists(exchange));
}

TEST(LauncherPosix, TouchingTheFileEndsTheWait) {
  TLauncherInstall install;
  const fs::path exchange = install.Dir / "temp.qtxx2";
  test::WriteBytes(exchange, "BM");
  // Sets the date back before the launcher first reads it. Otherwise creation and touch could fall
  // within one tick of the file system's clock and look like no change.
  fs::last_write_time(exchange, fs::last_write_time(exchange) - std::chrono::hours(1));
  // The program's Cancel: the file's date is set to now.
  test::WriteBytes(install.Program, "#!/bin/sh\ntouch \"$1\"\n");
  fs::permissions(install.Program, fs::perms::owner_all);
  TPosixLauncherSystem sys;
  TLauncher launcher(sys, {exchange.string()}, install.Settings, {1, 1, 5, 1000});
  RunLauncher(launcher, sys);
  EXPECT_EQ(launcher.End(), TLauncherEnd::FileChanged);
}

TEST(LauncherPosix, RunningProgramIsSeenOnItsSocket) {
  TTempDir dir;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", dir.Path.c_str(), 1);
  TPosixLauncherSystem sys;
  // Nothing listens in the fresh folder yet.
  EXPECT_FALSE(sys.MainProgramRunning());
  const fs::path socketPath = MainInstanceSocketPath();
  EXPECT_EQ(socketPath.parent_path(), dir.Path);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  // bind creates the socket file, but clients can connect only after listen. The test itself
  // stands in for the main program.
  ASSERT_EQ(::listen(fd, 1), 0);
  EXPECT_TRUE(sys.MainProgramRunning());
  ::close(fd);
  // An unset variable differs from an empty one, so the old pointer is tested for null and the
  // value comes from the copy.
  if (old)
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace qtx
