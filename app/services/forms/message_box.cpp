#include "services/forms/message_box.h"

#include <QApplication>

#include "services/forms/modal_dialogs.h"

namespace qtx {

namespace {
TQuestionHandler gQuestion;
TMessageHandler gMessage;

QString Title() { return QApplication::applicationDisplayName(); }
}  // namespace

QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon) {
  if (gQuestion) return gQuestion(parent, text, buttons, icon);
  QMessageBox box(icon, Title(), text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(ExecModal(box));
}

void ShowError(QWidget* parent, const QString& text) {
  if (gMessage) return gMessage(parent, text, QMessageBox::Critical);
  QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok, parent);
  ExecModal(box);
}

void ShowMessage(QWidget* parent, const QString& text) {
  if (gMessage) return gMessage(parent, text, QMessageBox::Information);
  QMessageBox box(QMessageBox::Information, Title(), text, QMessageBox::Ok, parent);
  ExecModal(box);
}

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon) {
  if (gMessage) return gMessage(parent, text, icon);
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  ExecModal(box);
}

void SetMessageHandlers(TQuestionHandler question, TMessageHandler message) {
  gQuestion = std::move(question);
  gMessage = std::move(message);
}

}  // namespace qtx
