#include "services/forms/message_box.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "services/forms/modal_dialogs.h"
#include "services/message_texts.h"
#include "services/version.h"

namespace qtx {

namespace {
TQuestionHandler gQuestion;
TMessageHandler gMessage;

QString Title() { return QString::fromUtf8(kApplicationTitle); }

// What a box shows: the text in the language in use, whichever part of the
// program made it.
QString Shown(const QString& text) { return QString::fromStdString(TranslatedMessage(text.toStdString())); }

// A box shows at most this much of its text; a longer one (a damaged file
// whose name repeats a message over and over) is shown cut, and whole in the
// box's details, which scroll: the box and its buttons stay on the screen.
constexpr int kBoxTextChars = 1500;
constexpr int kBoxTextLines = 24;

void FitText(QMessageBox& box) {
  const QString text = box.text();
  qsizetype cut = text.size() > kBoxTextChars ? kBoxTextChars : -1;
  for (qsizetype i = 0, lines = 0; i < text.size() && (cut < 0 || i < cut); ++i)
    if (text[i] == u'\n' && ++lines == kBoxTextLines) cut = i;
  if (cut < 0) return;
  if (text[cut - 1].isHighSurrogate()) --cut;
  box.setText(text.left(cut) + QStringLiteral("\u2026"));
  box.setDetailedText(text);
}

// Runs a box. The keyboard goes back to the tool window that raised it (the
// texture parameters window, although the user last clicked the palette),
// else to the window that had it; the document window and the control that
// had the focus before get it back too: closing a box must not leave
// another document active.
int RunBox(QMessageBox& box, QWidget* parent) {
  FitText(box);
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  QWidget* owner = parent ? parent->window() : active.data();
  QWidget* raiser = owner && owner->isVisible() && !qobject_cast<QMainWindow*>(owner) ? owner : nullptr;
  const QPointer<QMdiArea> area = owner ? owner->findChild<QMdiArea*>() : nullptr;
  const QPointer<QMdiSubWindow> document = area ? area->currentSubWindow() : nullptr;
  const int result = ExecModal(box, raiser);
  if (area && document && area->subWindowList().contains(document) && area->currentSubWindow() != document)
    area->setActiveSubWindow(document);
  if (focus && focus->isVisible()) focus->setFocus();
  return result;
}
}  // namespace

QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton) {
  if (gQuestion) return gQuestion(parent, Shown(text), buttons, icon);
  QMessageBox box(icon, Title(), Shown(text), buttons, parent);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(RunBox(box, parent));
}

void ShowError(QWidget* parent, const QString& text) {
  if (gMessage) return gMessage(parent, Shown(text), QMessageBox::Critical);
  QMessageBox box(QMessageBox::Critical, Title(), Shown(text), QMessageBox::Ok, parent);
  RunBox(box, parent);
}

void ShowMessage(QWidget* parent, const QString& text) {
  if (gMessage) return gMessage(parent, Shown(text), QMessageBox::Information);
  QMessageBox box(QMessageBox::Information, Title(), Shown(text), QMessageBox::Ok, parent);
  RunBox(box, parent);
}

void ShowSelectableMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
  if (gMessage) return gMessage(parent, Shown(text), icon);
  QMessageBox box(icon, Title(), Shown(text), QMessageBox::Ok, parent);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  RunBox(box, parent);
}

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon) {
  if (gMessage) return gMessage(parent, Shown(text), icon);
  QMessageBox box(icon, Shown(caption), Shown(text), QMessageBox::Ok, parent);
  RunBox(box, parent);
}

void SetMessageHandlers(TQuestionHandler question, TMessageHandler message) {
  gQuestion = std::move(question);
  gMessage = std::move(message);
}

}  // namespace qtx
