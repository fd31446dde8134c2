// Modal dialogs of the program. Each runs through here so that it shows the
// normal mouse cursor even when it opens in the middle of long work (which
// shows the busy cursor), and so that tests can answer the file dialogs.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

class QDialog;
class QFileDialog;
class QWidget;

namespace qtx {

// Runs the dialog modally and returns its result. It opens above the window
// it comes from (its parent's; for a dialog made without a parent, the
// window it was opened from) and belongs to it, or to the dialog that is
// modal when it opens; while a window of the program stays on top, it stays
// on top too and belongs to a window that stays on top, so that it never
// opens behind one of them nor falls behind one that is raised later.
// Closed, it hands the keyboard to a window of the program that came up
// meanwhile to take it, else to `returnTo`, else to the window that was
// active as it opened.
int ExecModal(QDialog& dialog, QWidget* returnTo = nullptr);

// The window stays on top of the others.
bool StaysOnTop(const QWidget& window);
// A modal dialog that is open now keeps the input of the window (of a window
// of the program), as the window system's input is kept from it. A window
// that belongs to the modal one (its child, or a window it owns, as the help
// asked for in a dialog) is not blocked by it.
bool BlockedByModal(const QWidget& window);
// The window something is opened from: the modal dialog on top, else the
// active window, else the program's main window (never `except` itself).
QWidget* OpenerWindow(const QWidget& except);
// A window of the program other than `except` that stays on top is shown
// (the tool palette, the texture parameters window).
bool StayOnTopWindowShown(const QWidget& except);
// The window belongs to `owner` (nullptr: to no window): the window system
// keeps it above its owner, and while the owner is a modal dialog it still
// takes input. A shown window is shown again for the window system to read it.
void SetWindowOwner(QWidget& window, QWidget* owner);

// Answers a file dialog instead of the user: sets its folder, file and
// filter as a user would and returns the dialog's result.
using TFileDialogHandler = std::function<int(QFileDialog& dialog)>;

// Runs a file dialog with ExecModal, or through the installed handler.
int ExecFileDialog(QFileDialog& dialog);
// Runs a file dialog; the first chosen file, or an empty text when cancelled.
QString ChosenFile(QFileDialog& dialog);
// Installs a handler (an empty one restores the default); for tests.
void SetFileDialogHandler(TFileDialogHandler handler);

// The folder a file dialog for the user's pictures and documents starts in
// when nothing else says where (no folder of the document, none used before):
// the user's documents folder, else the home folder.
QString UserDocumentsFolder();
// The folder of `file` when it is one of the user's, where a save dialog for
// it starts: it exists and lies outside the program's folder (whose shipped
// samples are opened but never written to). Empty otherwise.
QString UserFolderOf(const std::filesystem::path& file);

// The folder the file dialogs of one kind of the user's own files (levels,
// curves, meshes) start in: the folder the user last saved such a file in,
// else the user's folder for them, PersonalDataFolder() + `kind` (made when
// missing). The program's folder, which holds only what the program ships,
// is never offered.
QString UserFilesFolder(const std::string& kind);
// The user saved `file`, a file of that kind: its folder is where the next
// dialog for that kind starts.
void UserFileSaved(const std::string& kind, const QString& file);

}  // namespace qtx
