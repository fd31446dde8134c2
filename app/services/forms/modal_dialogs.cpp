#include "services/forms/modal_dialogs.h"

#include <QFileDialog>

namespace qtx {

namespace {
TFileDialogHandler gFileDialog;
}  // namespace

int ExecFileDialog(QFileDialog& dialog) { return gFileDialog ? gFileDialog(dialog) : dialog.exec(); }

QString ChosenFile(QFileDialog& dialog) {
  if (ExecFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void SetFileDialogHandler(TFileDialogHandler handler) { gFileDialog = std::move(handler); }

}  // namespace qtx
