// Driving a modal dialog in a test: `act` runs once the dialog is the
// active modal window and has the keyboard, as keys reach a window only then
// (polled, never after a fixed delay); the dialog's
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
    if (QApplication::activeModalWidget() != &dialog || !dialog.isVisible() ||
        QApplication::activeWindow() != &dialog)
      return;
    poll.stop();
    act();
  });
  poll.start();
  return ExecModal(dialog);
}

// Runs `trigger` (a user's command) and answers the modal dialog it brings up:
// `answer` fills it in as a user would and gives the result it ends with.
// False when no modal dialog came up.
inline bool AnswerModal(const std::function<void()>& trigger, const std::function<int(QDialog&)>& answer) {
  bool answered = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    poll.stop();
    answered = true;
    d->done(answer(*d));
  });
  poll.start();
  trigger();
  return answered;
}

}  // namespace qtx::test
