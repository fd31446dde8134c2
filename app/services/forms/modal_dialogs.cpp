#include "services/forms/modal_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "os/folders.h"
#include "services/forms/form_placement.h"
#include "services/forms/run_gate.h"

namespace qtx {

bool StaysOnTop(const QWidget& window) { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

namespace {
TFileDialogHandler gFileDialog;

// A window of the program other than `except` that stays on top and is
// shown: the active one when it is such a window, else the first found.
QWidget* ShownStayOnTopWindow(const QWidget& except) {
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The program's own windows, not its menus and tips.
    const Qt::WindowType type = w->windowType();
    if (w != &except && w->isVisible() && StaysOnTop(*w) &&
        (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool)) {
      if (w->isActiveWindow()) return w;
      if (!found) found = w;
    }
  }
  return found;
}
}  // namespace

QWidget* OpenerWindow(const QWidget& except) {
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->window() != &except) return modal->window();
  if (QWidget* active = QApplication::activeWindow(); active && active->window() != &except) return active->window();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &except && w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
  return nullptr;
}

bool StayOnTopWindowShown(const QWidget& except) { return ShownStayOnTopWindow(except) != nullptr; }

bool BlockedByModal(const QWidget& window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  QWindow* modalWindow = modal->window()->windowHandle();
  QWindow* handle = window.window()->windowHandle();
  if (!modalWindow || !handle) return false;
  if (handle == modalWindow || modalWindow->isAncestorOf(handle, QWindow::IncludeTransients)) return false;
  if (modal->windowModality() == Qt::WindowModal) return handle->isAncestorOf(modalWindow, QWindow::IncludeTransients);
  return true;
}

namespace {
// The window's window-system window, made when it has none yet (also when
// a change of its flags let the old one go and kept only its handle: the
// window made at the next showing would take its parent's window as its
// owner again); the widgets of its parent's window stay as they are (winId()
// alone would give each of them a window-system window of its own).
QWindow* WindowHandleOf(QWidget& window) {
  if (!window.windowHandle() || !window.testAttribute(Qt::WA_WState_Created)) {
    const bool siblings = !QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    window.winId();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, !siblings);
  }
  return window.windowHandle();
}
}  // namespace

void SetWindowOwner(QWidget& window, QWidget* owner) {
  QWindow* handle = WindowHandleOf(window);
  QWindow* ownerHandle = owner && owner != &window ? WindowHandleOf(*owner->window()) : nullptr;
  if (!handle || handle->transientParent() == ownerHandle) return;
  // The window system reads the owner when the window is mapped.
  const bool shown = window.isVisible();
  if (shown) window.hide();
  handle->setTransientParent(ownerHandle);
  if (shown) window.show();
}

int ExecModal(QDialog& dialog, QWidget* returnTo) {
  // The busy cursor is the top of the override stack: a normal one goes on
  // top while the dialog is open.
  struct TNormalCursor {
    const bool Busy = QApplication::overrideCursor() != nullptr;
    TNormalCursor() {
      if (Busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TNormalCursor() {
      if (Busy) QApplication::restoreOverrideCursor();
    }
  } normal;
  // The dialog opens above the window it comes from and above the program's
  // windows that stay on top, never behind one of them. It belongs to the
  // window it comes from (a dialog made without a parent, to the window it
  // was opened from), and while another dialog is modal, to that one: the
  // window system keeps a dialog above the window it belongs to and raises
  // the two together. While a window of the program stays on top, the
  // dialog stays on top too and belongs to a window that stays on top as
  // well (the one it comes from, else the active one, else one of them):
  // one that belonged to a plain window would stay behind the windows on
  // top as soon as one of them is raised, and raising it would raise only
  // its plain owner. Both are taken back once it has closed.
  const QPointer<QDialog> shown(&dialog);
  QWidget* const from = dialog.parentWidget() ? dialog.parentWidget()->window() : OpenerWindow(dialog);
  QWidget* owner = from;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->window() != &dialog) owner = modal->window();
  const bool onTop = !StaysOnTop(dialog) && (StayOnTopWindowShown(dialog) || (owner && StaysOnTop(*owner)));
  if (onTop) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (StaysOnTop(dialog) && (!owner || !StaysOnTop(*owner)))
    if (QWidget* top = ShownStayOnTopWindow(dialog)) owner = top;
  const QPointer<QWindow> formerOwner = WindowHandleOf(dialog) ? dialog.windowHandle()->transientParent() : nullptr;
  if (owner) SetWindowOwner(dialog, owner);
  const bool owned = dialog.windowHandle() && dialog.windowHandle()->transientParent() != formerOwner;
  // The keyboard goes back to the window that asked: the one given, else
  // the window the user was in (a dialog that another window keeps, such as
  // the layer name's, asked from the main window goes back there), else the
  // window it comes from.
  QWidget* active = QApplication::activeWindow();
  const QPointer<QWidget> asked(returnTo ? returnTo : active && active != &dialog ? active->window() : from);
  std::vector<QPointer<QWidget>> before;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) before.emplace_back(w);
  // Shown modal, as the run below shows it, and given the keyboard before
  // the user's input is handled: keys typed right after the command that
  // opens it reach it, not the window it blocks (which would drop them).
  const bool wasModal = dialog.testAttribute(Qt::WA_ShowModal);
  dialog.setAttribute(Qt::WA_ShowModal, true);
  dialog.setResult(0);
  {
    const TInputBeforeShowing typedAhead;
    dialog.show();
    if (shown && shown->isVisible()) AwaitKeyboard(dialog);
  }
  // (Ended meanwhile by the program: its result stands.)
  const int result = !shown ? int(QDialog::Rejected) : shown->isVisible() ? dialog.exec() : dialog.result();
  if (shown) shown->setAttribute(Qt::WA_ShowModal, wasModal);
  if (shown && !shown->isVisible()) {
    if (owned && shown->windowHandle()) shown->windowHandle()->setTransientParent(formerOwner);
    if (onTop) shown->setWindowFlag(Qt::WindowStaysOnTopHint, false);
  }
  // A window of the program that came up meanwhile to take the keyboard
  // (the welcome window behind a start-up error) has it next; else the
  // window that asked (a window system may hand it to the main window
  // instead, a tool window being left out).
  QWidget* next = asked;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &dialog && w->isVisible() && w->isEnabled() && TakesKeyboardAsShown(*w) &&
        std::find(before.begin(), before.end(), w) == before.end())
      next = w;
  if (next && next->isVisible() && next->isEnabled() && !QApplication::activeModalWidget()) next->activateWindow();
  return result;
}

int ExecFileDialog(QFileDialog& dialog) { return gFileDialog ? gFileDialog(dialog) : ExecModal(dialog); }

QString ChosenFile(QFileDialog& dialog) {
  if (ExecFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void SetFileDialogHandler(TFileDialogHandler handler) { gFileDialog = std::move(handler); }

namespace {
std::map<std::string, QString>& SavedFolders() {
  static std::map<std::string, QString> folders;
  return folders;
}
}  // namespace

QString UserDocumentsFolder() {
  const QString documents = QString::fromStdString(GetMyDocuments().string());
  return QFileInfo(documents).isDir() ? QFileInfo(documents).absoluteFilePath() : QDir::homePath();
}

QString UserFolderOf(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!file.has_parent_path() || !fs::is_directory(file.parent_path(), ec)) return {};
  const fs::path folder = fs::weakly_canonical(fs::absolute(file.parent_path(), ec), ec);
  const fs::path exe = GetExeFolder();  // ends with a separator
  const fs::path program = fs::weakly_canonical(exe.has_filename() ? exe : exe.parent_path(), ec);
  const fs::path inside = folder.lexically_relative(program);
  if (!inside.empty() && *inside.begin() != "..") return {};
  return QString::fromStdString(folder.string());
}

QString UserFilesFolder(const std::string& kind) {
  if (const auto it = SavedFolders().find(kind); it != SavedFolders().end() && QFileInfo(it->second).isDir())
    return it->second;
  const std::filesystem::path folder = PersonalDataFolder() / kind;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return QString::fromStdString(folder.string());
}

void UserFileSaved(const std::string& kind, const QString& file) {
  SavedFolders()[kind] = QFileInfo(file).absolutePath();
}

}  // namespace qtx
