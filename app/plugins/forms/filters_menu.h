// The Filters menu and its filter runs: the category and filter items built
// from the plug-in list, "Last &Filter", the progress window of a run and
// the Esc key that stops one.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "plugins/filter_host.h"
#include "plugins/filter_runs.h"
#include "plugins/plugin_list.h"

class QAction;
class QMenu;
class QWidget;

namespace qtx {

class IToolHost;
class TProgressForm;

// Adds the category items (sub-menus) and their filter items to a menu,
// after the items it already holds. Each filter action carries its list
// index as data and calls onClick with itself when triggered.
void BuildFiltersMenu(QMenu* filterMenu, const std::vector<TFilterMenuCategory>& model,
                      const std::function<void(QAction*)>& onClick);

class TFiltersMenu : public QObject {
  Q_OBJECT

 public:
  // Puts the menu's fixed items into filterMenu: "Last &Filter" (Ctrl+F,
  // disabled until a run ends without error) and a separator. Runs work on
  // the host's active document; the progress window belongs to mainWindow,
  // which is disabled while a plug-in runs.
  TFiltersMenu(QMenu* filterMenu, QWidget* mainWindow, IToolHost& host);
  ~TFiltersMenu() override;

  // Loads the plug-in list from dir and builds the menu from it.
  void LoadFromDir(const std::string& dir, bool recurse);
  // A filter item was chosen: its caption becomes the last filter's.
  void MenuItemClick(QAction* sender);
  // "Last &Filter": the last filter again (its parameters dialog included).
  void miLastFilterClick();
  // Runs the filter at index of the list on the active document.
  void ExecFilter(int index, bool lastFilter);
  // The host's events.
  void FilterHostProgress(int done, int total);
  void FilterHostTestAbort(bool& abort);

  QMenu* FilterMenu() const { return FFilterMenu; }
  QAction* miLastFilter = nullptr;
  TProgressForm* ProgressForm = nullptr;
  TPSPluginList FPluginList;
  TPSFilterHost FilterHost;
  int FLastIndex = 0;
  QString LastFilterCaption;
  // Called before a run on the active document (the main window turns a
  // pending selection rectangle into a layer there).
  std::function<void()> BeforeRun;
  // How long the progress window stays after a run, in milliseconds.
  int ProgressHideDelay = 200;

 protected:
  // While a plug-in runs, user input is held back; Esc is noted.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMenu* FFilterMenu;
  QWidget* FMainWindow;
  IToolHost& FHost;
  bool FRunning = false;
  bool FEscPressed = false;
};

}  // namespace qtx
