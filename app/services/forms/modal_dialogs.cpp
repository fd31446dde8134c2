#include "services/forms/modal_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>

namespace qtx {

namespace {
TFileDialogHandler gFileDialog;
}  // namespace

int ExecModal(QDialog& dialog) {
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
  return dialog.exec();
}

int ExecFileDialog(QFileDialog& dialog) { return gFileDialog ? gFileDialog(dialog) : ExecModal(dialog); }

QString ChosenFile(QFileDialog& dialog) {
  if (ExecFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void SetFileDialogHandler(TFileDialogHandler handler) { gFileDialog = std::move(handler); }

}  // namespace qtx
