// Modal dialogs of the program. File dialogs run through here so that tests
// can answer them.
#pragma once

#include <QString>
#include <functional>

class QFileDialog;

namespace qtx {

// Answers a file dialog instead of the user: sets its folder, file and
// filter as a user would and returns the dialog's result.
using TFileDialogHandler = std::function<int(QFileDialog& dialog)>;

// Runs a file dialog modally, or through the installed handler.
int ExecFileDialog(QFileDialog& dialog);
// Runs a file dialog; the first chosen file, or an empty text when cancelled.
QString ChosenFile(QFileDialog& dialog);
// Installs a handler (an empty one restores the default); for tests.
void SetFileDialogHandler(TFileDialogHandler handler);

}  // namespace qtx
