/*
 * Keeps a help number as a dynamic property on a window and looks it up from a widget through its
 * parents. Separately, an application-wide event filter turns a plain F1 press into a callback
 * with the widget that got the key.
 */
#include "services/forms/help_context.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace qtx {

namespace {
constexpr const char* kProperty = "HelpContext";
}  // namespace

void SetHelpContext(QWidget* form, int context) { form->setProperty(kProperty, context); }

int HelpContext(const QWidget* form) { return form ? form->property(kProperty).toInt() : 0; }

int HelpContextAt(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    // A stored 0 counts as no number, so the search goes on to the parent.
    if (const int context = HelpContext(w)) return context;
  }
  return 0;
}

THelpKeyFilter::THelpKeyFilter(std::function<void(QWidget*)> onHelpKey, QObject* parent)
    : QObject(parent), FOnHelpKey(std::move(onHelpKey)) {
  qApp->installEventFilter(this);
}

THelpKeyFilter::~THelpKeyFilter() {
  if (qApp) qApp->removeEventFilter(this);
}

bool THelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // Qt also sends key events to window objects that are not widgets; the type check keeps the cast
  // below valid.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
      if (FOnHelpKey) FOnHelpKey(static_cast<QWidget*>(watched));
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qtx
