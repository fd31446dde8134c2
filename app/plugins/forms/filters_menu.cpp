/*
 * Fills the Filters menu from the plug-in list and drives a filter run from the click to the final
 * redraw. ExecFilter blocks until the host is done, and meanwhile the host calls back for
 * progress, changed output and abort tests. The output and abort callbacks process Qt events, so
 * FRunning and the application-wide event filter keep a second run and user input out. An Esc
 * press noted by the filter reaches the host at its next abort test.
 */
#include "plugins/forms/filters_menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QThread>

#include "document/document.h"
#include "services/forms/message_box.h"
#include "services/forms/progress_form.h"
#include "text/text_codec.h"
#include "document/tool_session.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

// Descriptions hold 8-bit text.
QString FromDescription(const std::string& text) { return QString::fromStdString(DecodeText(text).Text); }

}  // namespace

void BuildFiltersMenu(QMenu* filterMenu, const std::vector<TFilterMenuCategory>& model,
                      const std::function<void(QAction*)>& onClick) {
  for (const TFilterMenuCategory& category : model) {
    QMenu* item = filterMenu->addMenu(FromDescription(category.Caption));
    item->setObjectName(QString::fromStdString(category.Name));
    item->menuAction()->setObjectName(QString::fromStdString(category.Name));
    KeepCaptionUntranslated(item);  // the plug-ins' own names
    for (const TFilterMenuEntry& entry : category.Items) {
      QAction* action = item->addAction(FromDescription(entry.Caption));
      action->setObjectName(QString::fromStdString(entry.Name));
      KeepCaptionUntranslated(action);
      action->setData(entry.Tag);
      // The lambda holds its own copy of onClick, so the caller may pass a temporary, as
      // LoadFromDir does. The action is also the context object, which ends the connection with
      // it.
      QObject::connect(action, &QAction::triggered, action, [onClick, action] { onClick(action); });
    }
  }
}

TFiltersMenu::TFiltersMenu(QMenu* filterMenu, QWidget* mainWindow, IToolHost& host)
    : QObject(filterMenu), FFilterMenu(filterMenu), FMainWindow(mainWindow), FHost(host) {
  miLastFilter = new QAction("Last &Filter", filterMenu);
  miLastFilter->setObjectName("miLastFilter");
  miLastFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  miLastFilter->setEnabled(false);
  connect(miLastFilter, &QAction::triggered, this, [this] { miLastFilterClick(); });
  filterMenu->addAction(miLastFilter);
  filterMenu->addSeparator();
  ProgressForm = new TProgressForm(mainWindow);
  FilterHost.DisplayOutput = false;
  FilterHost.ForeColor = 0;
  FilterHost.BackColor = 0;
  FilterHost.ExecuteLastFilter = false;
  FilterHost.FilterCase = 3;
  FilterHost.OnProgress = [this](TPSFilterHost&, int done, int total) { FilterHostProgress(done, total); };
  FilterHost.OnTestAbort = [this](TPSFilterHost&, bool& abort) { FilterHostTestAbort(abort); };
  // winId() creates the native window if there is none yet, so the host has a handle before the
  // first run.
  if (mainWindow) FilterHost.SetHostHandle(intptr_t(mainWindow->window()->winId()));
}

TFiltersMenu::~TFiltersMenu() {
  if (FRunning) qApp->removeEventFilter(this);
  // Without a main window the progress window has no owner but this.
  if (!FMainWindow) delete ProgressForm;
}

void TFiltersMenu::LoadFromDir(const std::string& dir, bool recurse) {
  FPluginList.LoadFromDir(dir, recurse);
  BuildFiltersMenu(FFilterMenu, BuildFilterMenuModel(FPluginList), [this](QAction* a) { MenuItemClick(a); });
}

void TFiltersMenu::MenuItemClick(QAction* sender) {
  LastFilterCaption = sender->text();
  ExecFilter(sender->data().toInt(), false);
}

void TFiltersMenu::miLastFilterClick() { ExecFilter(FLastIndex, false); }

void TFiltersMenu::ExecFilter(int index, bool lastFilter) {
  TDocument* doc = FHost.ActiveDocument();
  TPIPLManager* manager = FPluginList.GetManager(index);
  // FRunning refuses a nested call, which could arrive while a callback processes events. Without
  // a document or a manager for the index, nothing is run.
  if (doc && manager && !FRunning) {
    if (BeforeRun) BeforeRun();
    bool ok = false;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set for each run because it captures this run's document, and cleared afterwards so that the
    // host keeps no pointer to it. Leaving out user input lets repaints through while keys wait
    // for the abort test.
    FilterHost.OnOutputChanged = [this, doc](const TRect&) {
      FHost.DocumentChanged(*doc);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    FRunning = true;
    FEscPressed = false;
    qApp->installEventFilter(this);
    if (FMainWindow) FMainWindow->setEnabled(false);
    try {
      RunFilterOnDocument(FilterHost, *manager, *doc, lastFilter);
      // An aborted run returns normally, so a filter stopped with Esc also becomes the last
      // filter; an exception leaves the menu item as it was.
      ok = true;
    } catch (const std::exception& e) {
      error = QString::fromStdString(e.what());
    }
    if (FMainWindow) FMainWindow->setEnabled(true);
    qApp->removeEventFilter(this);
    FRunning = false;
    FilterHost.OnOutputChanged = nullptr;
    QApplication::restoreOverrideCursor();
    if (ok) {
      miLastFilter->setText(LastFilterCaption);
      miLastFilter->setEnabled(true);
      FLastIndex = index;
    }
    FHost.DocumentChanged(*doc);
    FHost.UpdateLayerPalette();
    FHost.ProgressComplete();
    // Comes last, when the window accepts input again, the cursor is restored and the document has
    // been redrawn.
    if (!ok) ShowError(FMainWindow, error);
  }
  if (ProgressForm->isVisible()) {
    if (ProgressHideDelay > 0) QThread::msleep(ulong(ProgressHideDelay));
    ProgressForm->hide();
  }
}

void TFiltersMenu::FilterHostProgress(int done, int total) {
  // A filter that reports no more than step 1 never brings up the window. The label is repainted
  // at once because the plug-in holds the thread and a queued paint would wait.
  if (!ProgressForm->isVisible() && done > 1) {
    const TPIPLManager* manager = FilterHost.Manager();
    ProgressForm->lblProgress->setText(FromDescription(FilterProgressCaption(manager ? manager->Name() : "")));
    ProgressForm->show();
    ProgressForm->lblProgress->repaint();
    ProgressForm->activateWindow();
  }
  ProgressForm->DoProgress(done, total);
}

void TFiltersMenu::FilterHostTestAbort(bool& abort) {
  // Pending key presses reach the event filter, which keeps them from the
  // program and notes Esc.
  QCoreApplication::processEvents();
  // Stays true for the rest of the run once Esc is noted; ExecFilter resets it before the next
  // one.
  abort = FEscPressed;
  if (abort) ProgressForm->hide();
}

bool TFiltersMenu::eventFilter(QObject* watched, QEvent* event) {
  if (FRunning) {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) FEscPressed = true;
        return true;
      // Swallowing the shortcut events too keeps Ctrl+F and other menu keys from triggering
      // actions. Paint and timer events fall through to the default.
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qtx
