#include "services/forms/box_focus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTextEdit>
#include <cstdint>
#include <utility>

#include "services/forms/form_placement.h"
#include "services/forms/run_gate.h"

namespace qtx {

namespace {

// A box the user types a value or a text into.
bool IsValueBox(const QWidget* w) {
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
  if (const auto* list = qobject_cast<const QComboBox*>(w)) return list->isEditable();
  if (const auto* edit = qobject_cast<const QLineEdit*>(w))
    return !edit->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) &&
           !qobject_cast<const QComboBox*>(w->parentWidget());
  if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(w)) return !text->isReadOnly();
  return false;
}

// The controls of `area` that Tab reaches, in Tab's order.
template <class TFound>
QWidget* FirstInTabOrder(QWidget& area, TFound found) {
  QWidget* window = area.window();
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (w->window() != window || (&area != window && !area.isAncestorOf(w))) continue;
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
    if (found(w)) return w;
  }
  return nullptr;
}

// The whole text of a box, selected: typing replaces it.
void SelectWholeText(QWidget* w) {
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
    if (!spin->isReadOnly()) spin->selectAll();  // the number, not its prefix or suffix
  } else if (auto* list = qobject_cast<QComboBox*>(w)) {
    if (QLineEdit* edit = list->lineEdit()) edit->selectAll();
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (!edit->isReadOnly()) edit->selectAll();
  }
}

// ---------------------------------------------------------------- shortcuts

// Whether a control of `window` answers the key as its own: an action or
// short-cut of the window, or the mnemonic of one of its controls.
bool OwnKey(const QWidget& window, const QKeySequence& key) {
  for (const QAction* a : window.findChildren<QAction*>())
    if (a->isEnabled() && a->shortcuts().contains(key)) return true;
  for (const QShortcut* s : window.findChildren<QShortcut*>())
    if (s->isEnabled() && s->keys().contains(key)) return true;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (w->window() != &window || !w->isVisible() || !w->isEnabled()) continue;
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
      if (b->shortcut() == key) return true;
    } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
      if (l->buddy()) text = l->text();
    } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
      text = g->title();
    } else if (const auto* t = qobject_cast<const QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (t->isTabEnabled(i) && QKeySequence::mnemonic(t->tabText(i)) == key) return true;
    }
    if (!text.isEmpty() && QKeySequence::mnemonic(text) == key) return true;
  }
  return false;
}

// Whether the key is a short-cut of `window` that acts while it is not the
// active window: a command with the window's context, or the mnemonic of a
// title of its menu bar.
bool WindowKey(const QWidget& window, const QKeySequence& key) {
  for (const QAction* a : window.findChildren<QAction*>())
    if (a->isEnabled() && a->shortcutContext() == Qt::WindowShortcut && a->shortcuts().contains(key)) return true;
  for (const QShortcut* s : window.findChildren<QShortcut*>())
    if (s->isEnabled() && s->context() == Qt::WindowShortcut && s->keys().contains(key)) return true;
  for (const QMenuBar* bar : window.findChildren<QMenuBar*>()) {
    if (bar->window() != &window || !bar->isVisible()) continue;
    for (const QAction* title : bar->actions())
      if (title->isVisible() && title->isEnabled() && QKeySequence::mnemonic(title->text()) == key) return true;
  }
  return false;
}

// The window whose shortcuts a window passes on (PassShortcutsOn): a child
// of the passing window, so that it goes with it.
class TShortcutOwner final : public QObject {
 public:
  explicit TShortcutOwner(QWidget& window) : QObject(&window) { setObjectName("qtx_shortcut_owner"); }
  QPointer<QWidget> Owner;
};

TShortcutOwner* ShortcutOwnerOf(const QWidget& window) {
  return window.findChild<TShortcutOwner*>("qtx_shortcut_owner", Qt::FindDirectChildrenOnly);
}

// Runs the command of `owner` that answers `key` while `owner` is the active
// window: an action or short-cut of the window's, or the title of a menu of
// its menu bar, which opens. False when none does.
bool RunOwnerShortcut(QWidget& owner, const QKeySequence& key) {
  for (QAction* a : owner.findChildren<QAction*>())
    if (a->isEnabled() && a->isVisible() && a->shortcutContext() == Qt::WindowShortcut && a->shortcuts().contains(key)) {
      a->trigger();
      return true;
    }
  for (QShortcut* s : owner.findChildren<QShortcut*>())
    if (s->isEnabled() && s->context() == Qt::WindowShortcut && s->keys().contains(key)) {
      emit s->activated();
      return true;
    }
  for (QMenuBar* bar : owner.findChildren<QMenuBar*>()) {
    if (bar->window() != &owner || !bar->isVisible() || !bar->isEnabled()) continue;
    for (QAction* title : bar->actions())
      if (title->isVisible() && title->isEnabled() && title->menu() && QKeySequence::mnemonic(title->text()) == key) {
        bar->setActiveAction(title);
        return true;
      }
  }
  return false;
}

class TBoxFocus final : public QObject {
 public:
  explicit TBoxFocus(QObject* parent) : QObject(parent) { setObjectName("qtx_box_focus"); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
      case QEvent::Shortcut:
        // A button's key (Alt and its underlined letter) clicks it at once,
        // as Enter does, not after the moment a pressed button shows: the
        // command it gives has begun before the next key is handled, so
        // keys typed right after it reach the window it opens.
        if (auto* b = qobject_cast<QPushButton*>(w); b && !b->menu() && b->isEnabled() &&
                                                      !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
          b->click();
          return true;
        }
        break;
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) SelectWholeText(w);
        break;
      }
      case QEvent::ShowToParent:
        // Sent once the window's own showing is done (its pages and controls
        // set for this opening), before it takes the keyboard.
        if (w->isWindow() && TakesKeyboardAsShown(*w)) {
          GiveKeyboardToFirstBox(*w);
          if (!w->isModal()) AwaitKeyboard(*w);
        }
        break;
      case QEvent::MouseButtonPress:
        NoteListOpening(*w, *static_cast<QMouseEvent*>(e));
        break;
      case QEvent::MouseButtonRelease:
        return KeepListOpen(*w, *static_cast<QMouseEvent*>(e));
      case QEvent::ShortcutOverride:
        return KeepKeyInItsWindow(*w, *static_cast<QKeyEvent*>(e));
      case QEvent::KeyPress:
        return PassKeyOn(*w, *static_cast<QKeyEvent*>(e));
      default:
        break;
    }
    return false;
  }

 private:
  // A click on a list box opens its list, and the list stays open for the
  // user to choose from; a press held longer than a double click and let go
  // closes it again. The toolkit tells the two apart by the time it has
  // when it handles the release, so a program held up for a moment between
  // the press and the release (a busy machine, a costly redraw) took a
  // quick click for a long press and closed the list at once: the click
  // was lost. The window system's own times of the two tell what the user did.
  void NoteListOpening(QWidget& receiver, const QMouseEvent& press) {
    auto* box = qobject_cast<QComboBox*>(&receiver);
    if (!box || press.button() != Qt::LeftButton || box->view()->isVisible()) return;
    FListBox = box;
    FListPress = press.timestamp();
  }
  bool KeepListOpen(QWidget& receiver, const QMouseEvent& release) {
    if (!FListBox || release.button() != Qt::LeftButton) return false;
    const QPointer<QComboBox> box = std::exchange(FListBox, nullptr);
    QWidget* list = box->view();
    if (!list->isVisible() || receiver.window() != list->window()) return false;
    // (Times in milliseconds that wrap around.)
    const auto held = uint32_t(release.timestamp() - FListPress);
    return held < uint32_t(QApplication::doubleClickInterval());
  }

  // A tool window passes the window system's keys that it does not take on
  // to the window it belongs to, whose commands would act on them: a key
  // that is such a command and no control's of the window the user types
  // into stays there (its control gets it as a key).
  static bool KeepKeyInItsWindow(QWidget& receiver, QKeyEvent& key) {
    const QWidget* window = receiver.window();
    if (window->windowType() != Qt::Tool || !window->parentWidget()) return false;
    const QWidget* owner = window->parentWidget()->window();
    const QKeySequence pressed(key.keyCombination());
    if (owner == window || !WindowKey(*owner, pressed) || OwnKey(*window, pressed)) return false;
    key.accept();
    return true;
  }

  // A key pressed in a window that passes its owner's shortcuts on: the
  // owner's command runs, unless a value box of the window has the keyboard
  // or the window's own controls answer the key. Looked at as the key comes
  // to the control with the keyboard (not again as it goes on to its
  // parents).
  static bool PassKeyOn(QWidget& receiver, QKeyEvent& key) {
    QWidget* window = receiver.window();
    const TShortcutOwner* link = ShortcutOwnerOf(*window);
    if (!link || !link->Owner) return false;
    QWidget* owner = link->Owner->window();
    if (owner == window || !owner->isVisible() || !owner->isEnabled()) return false;
    QWidget* focus = window->focusWidget();
    if (focus ? &receiver != focus : &receiver != window) return false;
    for (QWidget* w = focus; w && w != window; w = w->parentWidget())
      if (IsValueBox(w)) return false;
    switch (key.key()) {
      case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
      case Qt::Key_unknown:
        return false;
      default:
        break;
    }
    const QKeySequence pressed(key.keyCombination());
    if (OwnKey(*window, pressed) || !RunOwnerShortcut(*owner, pressed)) return false;
    key.accept();
    return true;
  }

  QPointer<QComboBox> FListBox;  // the list box just pressed
  quint64 FListPress = 0;         // and when
};

}  // namespace

QWidget* FirstValueBox(QWidget& area) { return FirstInTabOrder(area, IsValueBox); }

void GiveKeyboardToFirstBox(QWidget& area) {
  QWidget* target = FirstValueBox(area);
  if (!target) {
    target = FirstInTabOrder(area, [](QWidget*) { return true; });
    // A button first: the default button, so that Enter keeps its meaning.
    if (qobject_cast<QPushButton*>(target))
      if (QWidget* fallback = FirstInTabOrder(area, [](QWidget* w) {
            auto* b = qobject_cast<QPushButton*>(w);
            return b && b->isDefault();
          }))
        target = fallback;
  }
  if (!target) return;
  if (target->hasFocus())
    SelectWholeText(target);
  else
    target->setFocus(Qt::OtherFocusReason);
}

void PassShortcutsOn(QWidget& window, QWidget* owner) {
  TShortcutOwner* link = ShortcutOwnerOf(window);
  if (!link) link = new TShortcutOwner(window);
  link->Owner = owner;
}

void InstallKeyboardRules() {
  QApplication* app = qApp;
  if (!app || app->findChild<TBoxFocus*>("qtx_box_focus", Qt::FindDirectChildrenOnly)) return;
  app->installEventFilter(new TBoxFocus(app));
}

}  // namespace qtx
