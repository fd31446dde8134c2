// Program-wide state of the main program: the flags and queues that the main
// window, the idle handler and the tools share. One instance lives for the
// whole run; tests reset it with ResetProgramState() (all but the choice of
// pauses, see ShowingPauses).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "codecs/picture_error.h"

namespace qtx {

// The status line's text when no hint is shown, in the default language.
inline constexpr const char* kIdleHintEnglish = "Press F1 for Help.";

struct TProgramState {
  // Paths handed over from outside, waiting to be opened (first is next).
  std::deque<std::string> PendingFiles;
  // The arguments of the command line (without the program) and their
  // number, which becomes 0 once the first activation has used them.
  std::vector<std::string> CommandLine;
  int CommandLineCount = 0;
  bool OpenExternalFileBusy = false;
  // The "Window list" bar is to be shown.
  bool FlagToolBarWindow = true;
  // The main window is closing: the idle handler does nothing.
  bool MainClosing = false;
  // The user chose to close the program; the idle handler closes the main window.
  bool CloseRequested = false;
  // A plug-in run, a tool run, a free transform or a hand-off is in progress.
  bool WorkInProgress = false;
  // The document window under free transform (it keeps the focus), or null.
  const void* ToolModeWindow = nullptr;
  // The file being opened is the host editor's hand-off image.
  bool StartedByHostEditor = false;
  // The dark style was chosen at start-up.
  bool DarkThemeActive = false;
  // A texture generation runs.
  bool GeneratingTexture = false;
  // A tool window (the levels window, the gallery) holds the program still:
  // the tool palette answers clicks with a beep.
  bool ToolLock = false;
  // A generation started from the tool palette runs (the main window is
  // disabled meanwhile); the texture-pack page lifts it while it is shown.
  bool PaletteGenerationBusy = false;
  // The full-screen tiled view is on screen.
  bool TiledViewShown = false;
  // Number of the next "Untitled-" image (wraps after 65535).
  uint16_t UntitledCount = 1;
  // The next new image is not added to the window list.
  bool SkipWindowList = false;
  // Running number of documents received from a host editor.
  int HostCount = 1;
  // Message panel text when no hint is shown.
  std::string IdleHintText = kIdleHintEnglish;
  // Client size of the MDI work area.
  int ClientAreaWidth = 0, ClientAreaHeight = 0;
  // Pictures whose pixels would take more are refused before they are read
  // (setting [QTX] PictureMemoryMB).
  int64_t PictureMemoryBudget = kDefaultPictureMemoryBudget;
  // The pauses that only let the user see a state: the progress bar's sweep
  // to its end after a command (30 ms a step), the filter gallery drawn
  // before its first run (300 ms) and, in a Generate run of a stage list, the
  // status text shown before each line (2 s a line). The form tests run
  // without them, but for the tests of the pauses themselves
  // (ResetProgramState keeps the choice).
  bool ShowingPauses = true;

  // --- downloads and web export ---
  // The options window is shown for "Export to the Web": a save keeps the
  // document's modified mark and the save dialog's options logic rests.
  bool ExportingToWeb = false;
  // The download-centre page for the installed packs, built from the last
  // download list read; the list's "Version" and "Promo" values.
  std::string DownloadCentreUrl;
  std::string DownloadListVersion;
  std::string DownloadListPromo;
};

TProgramState& ProgramState();
void ResetProgramState();

inline bool& DarkThemeActive() { return ProgramState().DarkThemeActive; }

}  // namespace qtx
