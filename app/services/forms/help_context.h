// Help contexts of the program's windows. Every form carries the number of
// its help topic (SetHelpContext, kept on the widget itself); F1 asks for the
// topic of the window that has the keyboard focus: the nearest widget up its
// parent chain that carries a number. A document window thus answers with the
// main window's number, a dialog with its own.
#pragma once

#include <QObject>
#include <functional>
#include "services/help_contexts.h"

class QWidget;

namespace qtx {

// The help command that shows the topic of a help context (its argument).
inline constexpr int kHelpCommandContext = 1;

void SetHelpContext(QWidget* form, int context);
// The form's own number; 0 when it carries none.
int HelpContext(const QWidget* form);
// The number of the widget or of its nearest parent that carries one; 0 when none does.
int HelpContextAt(const QWidget* widget);

// Catches F1 anywhere in the program (an application-wide event filter) and
// hands on the widget that received it. Unmodified F1 only; the key is then
// used up.
class THelpKeyFilter : public QObject {
 public:
  THelpKeyFilter(std::function<void(QWidget* focus)> onHelpKey, QObject* parent);
  ~THelpKeyFilter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(QWidget*)> FOnHelpKey;
};

}  // namespace qtx
