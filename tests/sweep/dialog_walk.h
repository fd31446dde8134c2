// The dialog walk: every window of the program is brought up the way a user
// brings it up (or, for the few a user reaches only deep inside another
// window, made by its own class) and looked at as a user sees it. Each window
// goes through a list of checks; a check answers what is wrong with the
// window, one text per fault.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <typeinfo>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "form_waits.h"

namespace qtx::test {

// The class of a window as the program declares it (some declare no meta
// object of their own).
inline std::string ClassName(const QWidget& w) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status);
  std::string s = status == 0 && name ? name : typeid(w).name();
  std::free(name);
  return s;
}

// A window as a failure names it: class, object name and caption.
inline std::string WindowName(const QWidget& w) {
  std::string s = ClassName(w);
  if (!w.objectName().isEmpty()) s += " " + w.objectName().toStdString();
  return s + " \"" + w.windowTitle().toStdString() + "\"";
}

// The control `w` shows with its window: neither it nor a parent up to the
// window is hidden, but for the pages of a stack (the other tabs of a tab
// widget), which show when the user turns to them.
inline bool ShowsWithWindow(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
    if (!p->isHidden()) continue;
    if (!qobject_cast<const QStackedWidget*>(p->parentWidget())) return false;
  }
  return true;
}

// An "&" of a label's text that a buddy would take as the mnemonic: one
// before any character but a space or a second "&" ("&&" is a literal "&";
// in rich text, an entity such as "&amp;" is no mnemonic either).
inline bool HasMnemonicAmpersand(const QString& text, bool rich) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    const QChar next = text[i + 1];
    if (next == '&') {
      ++i;
      continue;
    }
    if (next.isSpace()) continue;
    if (rich) {
      const qsizetype semicolon = text.indexOf(';', i);
      if (semicolon > i + 1) {
        const QString name = text.mid(i + 1, semicolon - i - 1);
        bool entity = !name.isEmpty();
        for (QChar c : name) entity = entity && (c.isLetterOrNumber() || c == '#');
        if (entity) continue;
      }
    }
    return true;
  }
  return false;
}

// A label shows its mnemonic "&" as a literal character when it has no buddy
// to take it (rich text never takes one).
inline bool ShowsLiteralAmpersand(const QLabel& label) {
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
  if (!rich && label.buddy()) return false;
  return HasMnemonicAmpersand(label.text(), rich);
}

// Check: no label of the window shows an "&".
inline std::vector<std::string> LiteralAmpersandLabels(QWidget& window) {
  std::vector<std::string> faults;
  for (QLabel* l : window.findChildren<QLabel*>()) {
    if (l->window() != &window || !ShowsWithWindow(l, &window) || !ShowsLiteralAmpersand(*l)) continue;
    faults.push_back("label " + l->objectName().toStdString() + " \"" + l->text().toStdString() + "\" shows its \"&\"");
  }
  return faults;
}

// Check: the window is at least as large as its layout's minimum size, so
// that no control is cut off (a window without a layout: its controls lie
// inside it).
inline std::vector<std::string> ClippedContents(QWidget& window) {
  std::vector<std::string> faults;
  const QSize has = window.size();
  auto text = [](QSize s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); };
  if (QLayout* layout = window.layout()) {
    layout->activate();
    QSize need = layout->totalMinimumSize();
    if (layout->hasHeightForWidth())
      need.setHeight(std::max(need.height(), layout->totalMinimumHeightForWidth(has.width())));
    if (has.width() < need.width() || has.height() < need.height())
      faults.push_back("is " + text(has) + ", its layout needs at least " + text(need));
    return faults;
  }
  for (QObject* o : window.children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow() || c->isHidden() || window.rect().contains(c->geometry())) continue;
    faults.push_back("is " + text(has) + ", its control " + std::string(c->metaObject()->className()) + " " +
                     c->objectName().toStdString() + " reaches outside it");
  }
  return faults;
}

// Walks windows: brings them up, checks each one once per class and name,
// and closes them again.
class TDialogWalker {
 public:
  using TCheck = std::function<std::vector<std::string>(QWidget&)>;
  struct TNamedCheck {
    std::string Name;
    TCheck Check;
  };

  explicit TDialogWalker(std::vector<TNamedCheck> checks) : FCheckList(std::move(checks)) {}

  // Windows the walk leaves open (the main window, the palettes it keeps);
  // the main window itself is no dialog and is never checked.
  std::set<const QWidget*> Keep;

  // What each check found: check name -> faults ("window (route): fault").
  std::map<std::string, std::vector<std::string>> Faults;
  // The window classes checked, each with the route it was first reached by.
  std::map<std::string, std::string> Reached;

  // Checks a window that is on screen.
  void Check(QWidget& window, const std::string& route) {
    if (!window.isWindow() || qobject_cast<QMainWindow*>(&window) || qobject_cast<QMenu*>(&window)) return;
    ++FCheckCount;
    const std::string key = WindowName(window);
    Reached.emplace(ClassName(window), route);
    if (!FCheckedNames.insert(key).second) return;
    for (const TNamedCheck& c : FCheckList)
      for (const std::string& fault : c.Check(window)) Faults[c.Name].push_back(key + " (" + route + "): " + fault);
  }

  // Shows a window that is hidden (not modally), checks it and closes it
  // again, as a user closes it (its own closing handlers run).
  void CheckHidden(QWidget& window, const std::string& route) {
    if (window.isVisible()) return Check(window, route);
    QPointer<QWidget> guard(&window);
    window.show();
    if (WaitShown(guard)) Check(*guard, route);
    else Faults["shown"].push_back(WindowName(window) + " (" + route + "): never came on screen");
    if (guard && guard->isVisible()) guard->close();
  }

  // Runs `open`, a user's command, and checks every window it brings up: a
  // modal one as it comes up (then `respond` may work in it before it is
  // closed; what it opens is checked too), a modeless one once it is on
  // screen (then closed). Waits, with the forms' bound, until one came up;
  // false when none did.
  bool Walk(const std::string& route, const std::function<void()>& open,
            const std::function<void(QWidget&)>& respond = {}) {
    std::set<const QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) before.insert(w);
    std::set<QWidget*> handled;
    int modal = 0;
    const int checksBefore = FCheckCount;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
      }
      QWidget* m = QApplication::activeModalWidget();
      if (!m || !m->isVisible() || handled.count(m)) return;
      handled.insert(m);
      ++modal;
      // The check and the answer run from the dialog's own event loop, so
      // that this poll goes on serving the dialogs they open in turn.
      QPointer<QWidget> guard(m);
      QTimer::singleShot(0, m, [this, guard, respond, route] {
        if (guard && WaitShown(guard)) Check(*guard, route);
        if (guard && respond) respond(*guard);
        if (!guard || !guard->isVisible()) return;
        if (auto* d = qobject_cast<QDialog*>(guard.data())) d->reject();
        else guard->close();
      });
    });
    poll.start();
    open();
    auto newWindows = [&] {
      std::vector<QWidget*> out;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !before.count(w) && !Keep.count(w) && !qobject_cast<QMenu*>(w) &&
            !(w->windowType() == Qt::ToolTip))
          out.push_back(w);
      return out;
    };
    const bool cameUp = WaitFor([&] { return modal > 0 || FCheckCount > checksBefore || !newWindows().empty(); });
    poll.stop();
    for (QWidget* w : newWindows()) {
      if (!WaitShown(w)) continue;
      Check(*w, route);
    }
    CloseAll();
    return cameUp;
  }

  // Closes every window the walk opened.
  void CloseAll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || Keep.count(w)) continue;
      w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  // A file dialog the program runs: shown (not modally), checked, closed.
  int FileDialog(QFileDialog& d, const std::string& route) {
    CheckHidden(d, route);
    return int(QDialog::Rejected);
  }

 private:
  std::vector<TNamedCheck> FCheckList;
  std::set<std::string> FCheckedNames;
  int FCheckCount = 0;
};

}  // namespace qtx::test
