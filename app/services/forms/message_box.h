// The program's message boxes. Every question and error box goes through
// here, so tests can answer them without a window in the way, and each shows
// its text in the language in use (TranslatedMessage).
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

namespace qtx {

// Answers a question box; the default shows a modal QMessageBox.
using TQuestionHandler = std::function<QMessageBox::StandardButton(
    QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)>;
// Shows an error or information box; the default shows a modal QMessageBox.
using TMessageHandler = std::function<void(QWidget* parent, const QString& text, QMessageBox::Icon icon)>;

// With a default button, Enter answers that one (a question whose Yes loses
// something defaults to No).
QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon = QMessageBox::Question,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void ShowError(QWidget* parent, const QString& text);
void ShowMessage(QWidget* parent, const QString& text);
// A box whose text the user can select and copy (an address, a file name),
// with an OK button (an installed message handler receives the text and the
// icon).
void ShowSelectableMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon);
// A box with its own caption and an OK button (an installed message handler
// receives the text and the icon).
void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon);

// Installs handlers (empty ones restore the defaults); for tests.
void SetMessageHandlers(TQuestionHandler question, TMessageHandler message);

}  // namespace qtx
