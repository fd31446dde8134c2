// The main window's one-shot start-up check, shortly after it first shows.
#include <QTimer>

#include "ini/ini_file.h"
#include "services/app_flags.h"
#include "os/folders.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "shell/start_up_check.h"

namespace qtx {

namespace {

constexpr const char* kPlacementSection = main_form::kMainFormSection;

}  // namespace

void TMainFormQTX::InitStartUpCheck() {
  Timer4 = new QTimer(this);
  Timer4->setObjectName("Timer4");
  Timer4->setInterval(200);
  Timer4->setSingleShot(true);
  connect(Timer4, &QTimer::timeout, this, [this] { Timer4Timer(true); });
}

void TMainFormQTX::Timer4Timer(bool fired) {
  Timer4->stop();
  if (!fired) return;
  // The stored placement restores the window's size and place; a maximised
  // main window comes back here.
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    if (PlacementAsksMaximized(ini, kPlacementSection)) setWindowState(windowState() | Qt::WindowMaximized);
    ini.UpdateFile();
  } catch (const std::exception&) {
    // Start-up has reported a settings file it cannot use already.
  }
  if (ShowWelcomeWindow && StartUpShowsWelcome(ProgramState())) ShowWelcomeWindow();
}

}  // namespace qtx
