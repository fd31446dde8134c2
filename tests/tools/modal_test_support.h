// Driving a modal dialog in a test: `act` runs once the dialog is the
// active modal window (polled, never after a fixed delay); the dialog's
// modal result is returned. `act` must close the dialog (or arrange that).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "services/forms/modal_dialogs.h"

namespace qtx::test {

inline int RunModal(QDialog& dialog, const std::function<void()>& act) {
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &dialog || !dialog.isVisible()) return;
    poll.stop();
    act();
  });
  poll.start();
  return ExecModal(dialog);
}

}  // namespace qtx::test
