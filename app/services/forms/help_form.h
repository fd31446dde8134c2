// The help window: the program's help pages in a browser, with the contents
// and a search on the left and back, forward and contents buttons above.
// One help window serves the whole program; it has no owner window, so it
// stays beside the main window rather than above it. Closed (Esc, or the
// window system's close), it hands the input back to the window the user
// came to it from.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "services/help_file.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qtx {

class THelpForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Corvalin Pattern Loom Help File";

  explicit THelpForm(THelpFile help, QWidget* parent = nullptr);

  // Shows the page of a help context; without one the contents page is
  // shown and the answer is false.
  bool ShowContext(int context);
  // Shows the contents page.
  void ShowContents();
  // Shows a page of the help folder ("page.html" or "page.html#anchor");
  // false when there is no such page.
  bool ShowPage(const std::string& page);
  // Lists the pages holding the words of EditSearch.
  void btnSearchClick();
  // The page shown, with its anchor ("layers-palette.html", "files.html#qtx").
  std::string CurrentPage() const;
  const THelpFile& HelpFile() const { return FHelp; }

  QToolBar* ToolBar = nullptr;
  QAction* btnBack = nullptr;
  QAction* btnForward = nullptr;
  QAction* btnHome = nullptr;
  QSplitter* Splitter = nullptr;
  QTabWidget* NavigationTabs = nullptr;
  QTreeWidget* TreeContents = nullptr;
  QLineEdit* EditSearch = nullptr;
  QPushButton* btnSearch = nullptr;
  QListWidget* ListResults = nullptr;
  QTextBrowser* Browser = nullptr;

  QSize sizeHint() const override { return {960, 680}; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // Esc closes the help, as it closes the program's other windows.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void BuildContents();
  // The active window, when it is another one, is where the input goes back to.
  void NoteInputFrom();
  void OpenTopicItem(QTreeWidgetItem* item);
  // The contents entry of the page shown becomes the current one.
  void SelectContentsOf(const QString& page);

  THelpFile FHelp;
  QString FLastSearch;
  // The last window other than the help that had the input.
  QPointer<QWidget> FInputFrom;
};

}  // namespace qtx
