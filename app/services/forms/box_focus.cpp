#include "services/forms/box_focus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace qtx {

namespace {

class TBoxFocus final : public QObject {
 public:
  explicit TBoxFocus(QObject* parent) : QObject(parent) { setObjectName("qtx_box_focus"); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason) return false;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched)) {
      if (!spin->isReadOnly()) spin->selectAll();  // the number, not its prefix or suffix
    } else if (auto* list = qobject_cast<QComboBox*>(watched)) {
      if (QLineEdit* edit = list->lineEdit()) edit->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      if (!edit->isReadOnly()) edit->selectAll();
    }
    return false;
  }
};

}  // namespace

void SelectBoxTextOnKeyboardFocus() {
  QApplication* app = qApp;
  if (!app || app->findChild<TBoxFocus*>("qtx_box_focus", Qt::FindDirectChildrenOnly)) return;
  app->installEventFilter(new TBoxFocus(app));
}

}  // namespace qtx
