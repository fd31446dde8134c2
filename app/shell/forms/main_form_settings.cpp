// The main window's stored settings.
#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>

#include "document/forms/layer_palette_form.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/form_placement.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"

namespace qtx {

namespace {

// Loads the main window's settings from the ini file at start and writes them back later, using
// the same section and key names in both directions. Values pass between the ini object and
// ProgramState, the window list bar, the recent files, the layer palette and the form's placement.
// Both methods finish with UpdateFile, so an exception on the way skips that call; RestoreSettings
// reports it, StoreSettings stays silent.
constexpr const char* kSection = main_form::kMainFormSection;
constexpr const char* kMruSection = "TMainFormQTX.MRUManager";

}  // namespace

using main_form::kMruCapacity;

void TMainFormQTX::RestoreSettings() {
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    // The program folder, for the launcher and the 64-bit plug-in.
    ini.WriteString("QTX", "Install", GetExeFolder().string());
    const int64_t budgetMB = ini.ReadInteger("QTX", "PictureMemoryMB", int(kDefaultPictureMemoryBudget >> 20));
    // The setting is in megabytes and the budget in bytes. The 64-bit type matters: 4096 becomes
    // 4294967296, too large for 32 bits. A stored 5 is raised to 16, giving 16777216.
    ProgramState().PictureMemoryBudget = std::clamp<int64_t>(budgetMB, 16, int64_t(1) << 20) << 20;
    const int showCmd = ini.ReadInteger(kSection, "ShowCmd", 1);
    // Replaced in the ini object before ReadFormPlacement is handed that same object and section
    // below.
    if (showCmd == 2 || showCmd == 6) ini.WriteInteger(kSection, "ShowCmd", 1);
    // Only the low byte counts: 256 reads as false, 257 as true.
    ProgramState().FlagToolBarWindow = (ini.ReadInteger(kSection, "FlagToolBarWindow", 1) & 0xFF) != 0;
    mnWindowList->setChecked(ProgramState().FlagToolBarWindow);
    ToolBarWindow->setVisible(ProgramState().FlagToolBarWindow);
    if (ini.ReadString(kSection, "ToolBarWindowParent", "ControlBar2") == "nil") {
      // A floating window list comes back floating, centred, at its stored size.
      const int h = std::max(24, StrToIntDef(ini.ReadString(kSection, "ToolBarWindow_Height", "24"), 24));
      const int w = std::max(180, StrToIntDef(ini.ReadString(kSection, "ToolBarWindow_Width", "180"), 180));
      const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
      ToolBarWindow->setFloating(true);
      // On a 1920 by 1080 screen, a 180 by 24 bar lands at 870, 528.
      ToolBarWindow->setGeometry(screen.width() / 2 - w / 2, screen.height() / 2 - h / 2, w, h);
    }
    FRecent.clear();
    for (int i = 0; i < kMruCapacity; ++i) {
      const std::string item = ini.ReadString(kMruSection, "Item_" + std::to_string(i), "");
      // Empty or absent entries are skipped, so a gap in the numbering closes up: Item_0 and
      // Item_2 become the first two files.
      if (!item.empty()) FRecent.push_back(item);
    }
    RebuildRecentMenu();
    ReadFormPlacement(this, ini, kSection, false);  // the start-up check maximises (Timer4Timer)
    LayerPaletteDock->LayerPaletteDocking = ini.ReadBool(kSection, "LayerPaletteDocking_Checked", false);
    LayerPaletteDock->RestorePlace(ini);
    FShowLayerPalette = ini.ReadBool(kSection, "ShowLayerPalette_Checked", true);
    OpenBox_InitialDir = QString::fromStdString(ini.ReadString(kSection, "OpenBox_InitialDir", ""));
    RestoreAppearance(ini);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
}

void TMainFormQTX::StoreSettings() {
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    ini.WriteInteger(kSection, "FlagToolBarWindow", ProgramState().FlagToolBarWindow ? 1 : 0);
    ini.WriteString(kSection, "ToolBarWindowParent", ToolBarWindow->isFloating() ? "nil" : "ControlBar2");
    // Size is written only while floating, so a docked bar's dimensions do not replace the last
    // floating ones.
    if (ToolBarWindow->isFloating()) {
      ini.WriteInteger(kSection, "ToolBarWindow_Height", ToolBarWindow->height());
      ini.WriteInteger(kSection, "ToolBarWindow_Width", ToolBarWindow->width());
    }
    // Cleared first, because a list that shrank from five files to three would otherwise leave
    // Item_3 and Item_4 behind to be read at the next start.
    ini.EraseSection(kMruSection);
    for (size_t i = 0; i < FRecent.size(); ++i) ini.WriteString(kMruSection, "Item_" + std::to_string(i), FRecent[i]);
    WriteFormPlacement(this, ini, kSection);
    ini.WriteBool(kSection, "LayerPaletteDocking_Checked", LayerPaletteDock->LayerPaletteDocking);
    LayerPaletteDock->StorePlace(ini);
    // The menu item's check, which only the palette's own close clears: a
    // palette hidden for a while (behind the full-screen tiled view) comes
    // back at the next start.
    ini.WriteBool(kSection, "ShowLayerPalette_Checked", mnLayerPalette->isChecked());
    ini.WriteString(kSection, "OpenBox_InitialDir", OpenBox_InitialDir.toStdString());
    SaveSelectedFilter(ini);
    StoreAppearance(ini);
    ini.UpdateFile();
  } catch (const std::exception&) {
    // Settings that cannot be written are not worth keeping the program open for.
  }
}

}  // namespace qtx
