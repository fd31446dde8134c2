// Modal dialogs of the program. Each runs through here so that it shows the
// normal mouse cursor even when it opens in the middle of long work (which
// shows the busy cursor), and so that tests can answer the file dialogs.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QFileDialog;

namespace qtx {

// Runs the dialog modally and returns its result.
int ExecModal(QDialog& dialog);

// Answers a file dialog instead of the user: sets its folder, file and
// filter as a user would and returns the dialog's result.
using TFileDialogHandler = std::function<int(QFileDialog& dialog)>;

// Runs a file dialog with ExecModal, or through the installed handler.
int ExecFileDialog(QFileDialog& dialog);
// Runs a file dialog; the first chosen file, or an empty text when cancelled.
QString ChosenFile(QFileDialog& dialog);
// Installs a handler (an empty one restores the default); for tests.
void SetFileDialogHandler(TFileDialogHandler handler);

}  // namespace qtx
