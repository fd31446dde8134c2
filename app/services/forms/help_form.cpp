/*
 * Shows local help pages in a text browser beside a contents tree and a word search. Context
 * numbers, tree entries, search results and the contents button lead to ShowPage, which checks the
 * page and sets the browser's source. The browser's sourceChanged signal then moves the tree's
 * selection, so links and the back and forward buttons keep the tree in step too. Tree and list
 * items carry their page name under kPageRole; an item without one is a heading or a notice.
 * FInputFrom follows the active window while the form lives and is used when it closes.
 */
#include "services/forms/help_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "services/forms/open_link.h"
#include "services/translated_text.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

constexpr int kPageRole = Qt::UserRole;

// Cuts the anchor off: "files.html#qtx" gives "files.html", and a name without '#' comes back
// whole.
QString PageFile(const QString& page) { return page.section('#', 0, 0); }

}  // namespace

THelpForm::THelpForm(THelpFile help, QWidget* parent) : QWidget(parent, Qt::Window), FHelp(std::move(help)) {
  setObjectName("HelpForm");
  setWindowTitle(kCaption);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar->setIconSize(QSize(18, 18));
  btnBack = ToolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "&Back");
  btnBack->setObjectName("btnBack");
  btnBack->setShortcut(QKeySequence::Back);
  btnForward = ToolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "&Forward");
  btnForward->setObjectName("btnForward");
  btnForward->setShortcut(QKeySequence::Forward);
  btnHome = ToolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), "&Contents");
  btnHome->setObjectName("btnHome");
  // There is no history yet; from here on the browser's backwardAvailable and forwardAvailable
  // signals switch the two buttons.
  btnBack->setEnabled(false);
  btnForward->setEnabled(false);

  TreeContents = new QTreeWidget(this);
  TreeContents->setObjectName("TreeContents");
  TreeContents->setHeaderHidden(true);
  TreeContents->setRootIsDecorated(true);

  auto* searchPage = new QWidget(this);
  EditSearch = new QLineEdit(searchPage);
  EditSearch->setObjectName("EditSearch");
  EditSearch->setPlaceholderText("Words to find");
  EditSearch->setClearButtonEnabled(true);
  btnSearch = new QPushButton("&Search", searchPage);
  btnSearch->setObjectName("btnSearch");
  auto* hint = new QLabel("Pages that hold every word:", searchPage);
  ListResults = new QListWidget(searchPage);
  ListResults->setObjectName("ListResults");
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(EditSearch, 1);
  searchRow->addWidget(btnSearch);
  auto* searchLayout = new QVBoxLayout(searchPage);
  searchLayout->setContentsMargins(4, 6, 4, 4);
  searchLayout->addLayout(searchRow);
  searchLayout->addWidget(hint);
  searchLayout->addWidget(ListResults, 1);

  NavigationTabs = new QTabWidget(this);
  NavigationTabs->setObjectName("NavigationTabs");
  NavigationTabs->addTab(TreeContents, "Contents");
  NavigationTabs->addTab(searchPage, "Search");

  Browser = new QTextBrowser(this);
  Browser->setObjectName("Browser");
  OpenOutsideLinksWithOpenLink(*Browser);
  // Lets the browser find what a page names by a relative path in the help folder.
  Browser->setSearchPaths({QString::fromStdString(FHelp.Folder().string())});

  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("Splitter");
  Splitter->addWidget(NavigationTabs);
  Splitter->addWidget(Browser);
  // Only the browser has a stretch factor, so it takes the extra width when the window grows.
  Splitter->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar);
  layout->addWidget(Splitter, 1);

  connect(btnBack, &QAction::triggered, Browser, &QTextBrowser::backward);
  connect(btnForward, &QAction::triggered, Browser, &QTextBrowser::forward);
  connect(btnHome, &QAction::triggered, this, &THelpForm::ShowContents);
  connect(Browser, &QTextBrowser::backwardAvailable, btnBack, &QAction::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, btnForward, &QAction::setEnabled);
  // fileName() leaves out both folder and anchor, which is the form SelectContentsOf compares
  // with.
  connect(Browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { SelectContentsOf(url.fileName()); });
  connect(TreeContents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OpenTopicItem(item); });
  connect(TreeContents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { OpenTopicItem(item); });
  connect(EditSearch, &QLineEdit::returnPressed, this, &THelpForm::btnSearchClick);
  connect(btnSearch, &QPushButton::clicked, this, &THelpForm::btnSearchClick);
  // Marks words from FLastSearch, not from the search box, whose text may have changed since the
  // results were listed.
  const auto openResult = [this](QListWidgetItem* item) {
    const QString page = item->data(kPageRole).toString();
    if (page.isEmpty()) return;
    ShowPage(page.toStdString());
    // The first of the words found is marked on the page.
    for (const std::string& word : HelpWords(FLastSearch.toStdString())) {
      // Each word is sought from the top of the page; one that is not found there leaves the turn
      // to the next.
      Browser->moveCursor(QTextCursor::Start);
      if (Browser->find(QString::fromStdString(word))) break;
    }
  };
  connect(ListResults, &QListWidget::itemClicked, this, openResult);
  connect(ListResults, &QListWidget::itemActivated, this, openResult);

  // Where the input goes back to when the help closes: the window the user
  // asked for it from, or the last one the user went to while it was open.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &THelpForm::NoteInputFrom);

  // The tree must be filled before its entries are measured below.
  BuildContents();
  resize(sizeHint());
  // The contents pane as wide as its longest entry (within reason).
  int contentsWidth = 0;
  for (QTreeWidgetItemIterator it(TreeContents); *it; ++it) {
    // Depth starts at 1 because top-level entries are indented too, for the expand arrow. A topic
    // inside a section has depth 2, so an indentation of 20 puts 40 pixels before it.
    int depth = 1;
    for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    contentsWidth = std::max(contentsWidth, depth * TreeContents->indentation() + TreeContents->iconSize().width() +
                                                TreeContents->fontMetrics().horizontalAdvance((*it)->text(0)));
  }
  contentsWidth += 2 * TreeContents->frameWidth() + TreeContents->verticalScrollBar()->sizeHint().width() + 40;  // item spacing, tab frame
  // A measured 180 becomes 240 and 500 becomes 420; a measured 300 stays, leaving 660 of the
  // initial 960 for the page.
  const int left = std::clamp(contentsWidth, 240, 420);
  Splitter->setSizes({left, width() - left});
  // No larger than the screen; the program's placement puts it over the
  // document area the first time and where it was left afterwards.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(size().boundedTo(screen->availableGeometry().size()));
}

void THelpForm::NoteInputFrom() {
  // activeWindow() is null while another program is in front; the window noted before is then
  // kept.
  if (QWidget* active = QApplication::activeWindow(); active && active != this) FInputFrom = active;
}

void THelpForm::showEvent(QShowEvent* e) {
  // Notes the window that was active before the help was made, for which no focus change is
  // reported to this form.
  NoteInputFrom();
  QWidget::showEvent(e);
}

// FInputFrom is a QPointer, so a window destroyed in the meantime reads as null here and is passed
// over, as is a hidden or disabled one.
void THelpForm::closeEvent(QCloseEvent* e) {
  // The input goes back before the help leaves the screen, so that the
  // window system does not hand it to a window of its own choice meanwhile.
  // Not when the input is elsewhere already (the program closing the help).
  if (QApplication::activeWindow() == this && FInputFrom && FInputFrom->isVisible() && FInputFrom->isEnabled())
    FInputFrom->activateWindow();
  QWidget::closeEvent(e);
}

void THelpForm::keyPressEvent(QKeyEvent* e) {
  // The parts of the window leave Esc alone (the search box, the contents,
  // the page): it comes here.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    // Going through close() runs closeEvent, which hands the input back.
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

void THelpForm::BuildContents() {
  TreeContents->clear();
  auto* top = new QTreeWidgetItem(TreeContents, {QString::fromStdString(FHelp.PageTitle(FHelp.ContentsPage()))});
  top->setData(0, kPageRole, QString::fromStdString(FHelp.ContentsPage()));
  const QIcon pageIcon = style()->standardIcon(QStyle::SP_FileIcon);
  top->setIcon(0, pageIcon);
  const QIcon sectionIcon = style()->standardIcon(QStyle::SP_DirIcon);
  for (const THelpSection& section : FHelp.Contents()) {
    // Stays null for a section without a title, whose topics then go in at the top level of the
    // tree.
    QTreeWidgetItem* parent = nullptr;
    if (!section.Title.empty()) {
      parent = new QTreeWidgetItem(TreeContents, {QString::fromStdString(section.Title)});
      parent->setIcon(0, sectionIcon);
      // Enabled but not selectable: a heading can be clicked to fold it, yet never shows as the
      // selected page.
      parent->setFlags(Qt::ItemIsEnabled);
    }
    for (const THelpTopic& topic : section.Topics) {
      const QString title = QString::fromStdString(topic.Title);
      auto* item = parent ? new QTreeWidgetItem(parent, {title}) : new QTreeWidgetItem(TreeContents, {title});
      item->setToolTip(0, title);
      item->setData(0, kPageRole, QString::fromStdString(topic.Page));
      item->setIcon(0, pageIcon);
    }
  }
  TreeContents->expandAll();
}

void THelpForm::OpenTopicItem(QTreeWidgetItem* item) {
  if (!item) return;
  const QString page = item->data(0, kPageRole).toString();
  // Section headings carry no page, so opening one folds or unfolds it.
  if (page.isEmpty()) {
    item->setExpanded(!item->isExpanded());
    return;
  }
  ShowPage(page.toStdString());
}

void THelpForm::SelectContentsOf(const QString& page) {
  const QSignalBlocker block(TreeContents);
  for (QTreeWidgetItemIterator it(TreeContents); *it; ++it) {
    // Anchors are ignored, so when several entries point into one file, the first in tree order is
    // selected.
    if (PageFile((*it)->data(0, kPageRole).toString()) == page) {
      TreeContents->setCurrentItem(*it);
      return;
    }
  }
  // A page the contents do not list, reached by a link for example, leaves no entry selected.
  TreeContents->clearSelection();
}

bool THelpForm::ShowPage(const std::string& page) {
  // A name that IsHelpPage refuses is turned away before a path is built from it.
  if (!IsHelpPage(page)) return false;
  const QString text = QString::fromStdString(page);
  const fs::path file = FHelp.Folder() / PageFile(text).toStdString();
  // With an error code the check does not throw; a path that cannot be examined counts as no page.
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
  // The anchor is set apart from the path, because fromLocalFile would take '#' as part of the
  // file name. "files.html#qtx" opens files.html with the fragment "qtx".
  const QString anchor = text.section('#', 1);
  if (!anchor.isEmpty()) url.setFragment(anchor);
  Browser->setSource(url);
  return true;
}

void THelpForm::ShowContents() { ShowPage(FHelp.ContentsPage()); }

bool THelpForm::ShowContext(int context) {
  const std::string page = FHelp.PageOfContext(context);
  // A context whose page file is missing is treated like an unknown one: the contents page appears
  // and the answer is false.
  if (!page.empty() && ShowPage(page)) return true;
  ShowContents();
  return false;
}

std::string THelpForm::CurrentPage() const {
  const QUrl url = Browser->source();
  QString page = url.fileName();
  // Puts the name back into the form ShowPage takes; before a page has been shown the result is
  // empty.
  if (url.hasFragment()) page += "#" + url.fragment();
  return page.toStdString();
}

void THelpForm::btnSearchClick() {
  // Kept for openResult, which marks these words on the page it opens.
  FLastSearch = EditSearch->text();
  ListResults->clear();
  // Index 1 is the Search tab, the second one added in the constructor.
  NavigationTabs->setCurrentIndex(1);
  // Without a usable word the list stays empty, with no notice.
  if (HelpWords(FLastSearch.toStdString()).empty()) return;
  const std::vector<THelpTopic> found = FHelp.Search(FLastSearch.toStdString());
  for (const THelpTopic& topic : found) {
    auto* item = new QListWidgetItem(QString::fromStdString(topic.Title), ListResults);
    item->setData(kPageRole, QString::fromStdString(topic.Page));
  }
  if (found.empty()) {
    auto* none = new QListWidgetItem(QString::fromStdString(TranslatedText("SHelpNoTopics", "No topics found.")), ListResults);
    // The notice can be neither selected nor clicked.
    none->setFlags(Qt::NoItemFlags);
  } else {
    // Makes the first result current without opening it; a page opens on a click or activation.
    ListResults->setCurrentRow(0);
  }
}

}  // namespace qtx
