// The main window's one-shot start-up check, shortly after it first shows.
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <utility>

#include "ini/ini_file.h"
#include "services/app_flags.h"
#include "os/folders.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "shell/forms/welcome_form.h"
#include "services/forms/message_box.h"
#include "services/language_manager.h"
#include "shell/start_up_check.h"
#include "textures/forms/tool_palette_form.h"

namespace qtx {

namespace {

constexpr const char* kPlacementSection = main_form::kMainFormSection;
// The start-up check waits at most this many of its 200 ms turns (10 s) for
// the tool palette to be on the screen.
constexpr int kPaletteWaitTurns = 50;
// And at most this many turns of 50 ms (10 s) for the welcome window, before
// a library file's dialog closes it.
constexpr int kWelcomeWaitTurns = 200;
constexpr int kWelcomeWaitMs = 50;

bool OnScreen(const QWidget& w) { return w.windowHandle() && w.windowHandle()->isExposed(); }

}  // namespace

void TMainFormQTX::InitStartUpCheck() {
  LibraryInstaller = GetExeFolder() / kLibraryInstallerFile;
  Timer4 = new QTimer(this);
  Timer4->setObjectName("Timer4");
  Timer4->setInterval(200);
  Timer4->setSingleShot(true);
  connect(Timer4, &QTimer::timeout, this, [this] { Timer4Timer(true); });
}

void TMainFormQTX::Timer4Timer(bool fired) {
  Timer4->stop();
  if (!fired) return;
  // The palette, shown with the main window, may reach the screen later (a
  // busy window manager). The focus handed to it before would be given only
  // then, after the welcome window has come up, and the user's first key
  // (Esc on the welcome window) would go to the palette. The check waits for
  // it, so that the welcome window is the last to take the focus.
  if (ToolPal().isVisible() && !OnScreen(ToolPal()) && FStartUpWaits < kPaletteWaitTurns) {
    ++FStartUpWaits;
    Timer4->start();
    return;
  }
  // The stored placement restores the window's size and place; a maximised
  // main window comes back here.
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    if (PlacementAsksMaximized(ini, kPlacementSection)) setWindowState(windowState() | Qt::WindowMaximized);
    ini.UpdateFile();
  } catch (const std::exception&) {
    // Start-up has reported a settings file it cannot use already.
  }
  // Only a palette on screen takes the focus now: one still on its way (a
  // start-up error box holds it back) would take it whenever it arrives,
  // from the welcome window that has it by then.
  if (ToolPal().isVisible() && OnScreen(ToolPal())) ToolPal().activateWindow();
  // The filter library's tools: offered for installation when they are
  // missing and the installer is there to install them; a program that must
  // restart for them shows no welcome window.
  std::error_code ec;
  if (!FilterLibraryInstalled() && std::filesystem::exists(LibraryInstaller, ec)) {
    const QString install = QString::fromStdString(
        TranslatedText("SMsg_Library1", "The Corvalin Filter Library is not installed.") + "\n\r" +
        TranslatedText("SMsg_Library2", "Do you wish to install it?"));
    if (AskQuestion(this, install, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) == QMessageBox::Yes) {
      RunElevatedAndWait(LibraryInstaller.string(), GetExeFolder().string());
      const QString restart = QString::fromStdString(
          TranslatedText("SMsg_Restart1", "Corvalin Pattern Loom must be restarted.") + "\n\r" +
          TranslatedText("SMsg_Restart2", "Do you wish to close it?"));
      if (AskQuestion(this, restart, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) == QMessageBox::Yes) {
        ProgramState().CloseRequested = true;
        FStartUpChecked = true;
        return;
      }
    }
  }
  if (ShowWelcomeWindow && StartUpShowsWelcome(ProgramState())) ShowWelcomeWindow();
  // The library tool files of the command line now: each closes the welcome
  // window before its dialog shows.
  FStartUpChecked = true;
  OpenLibraryFilesAtStart(kWelcomeWaitTurns);
}

void TMainFormQTX::OpenLibraryFilesAtStart(int turns) {
  if (FLibraryFilesAtStart.empty()) return;
  if (WelcomeForm && WelcomeForm->isVisible() && !OnScreen(*WelcomeForm) && turns > 0) {
    QTimer::singleShot(kWelcomeWaitMs, this, [this, turns] { OpenLibraryFilesAtStart(turns - 1); });
    return;
  }
  OpenFilesInTurn(std::exchange(FLibraryFilesAtStart, {}));
}

bool TMainFormQTX::RunElevatedAndWait(const std::string& FileName, const std::string& Directory) {
  // The library goes into the user's own tool folder: no administrator
  // rights are needed here, the installer runs as the user.
  if (!main_form::StartAndWait(QString::fromStdString(FileName), {}, QString::fromStdString(Directory)))
    ShowMessage(this, QString::fromStdString(TranslatedText("SMsg_Start1", "Error starting %s", FileName)));
  return true;
}

}  // namespace qtx
