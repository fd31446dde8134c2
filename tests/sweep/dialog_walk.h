// The dialog walk: every window of the program is brought up the way a user
// brings it up (or, for the few a user reaches only deep inside another
// window, made by its own class) and looked at as a user sees it. Each window
// goes through a list of checks; a check answers what is wrong with the
// window, one text per fault.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QRadioButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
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
#include "services/forms/language_controller.h"
#include "services/forms/spin_edit.h"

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

// Check: every number box of the window is the program's own, so that a
// value typed into any of them is taken by the same rules.
inline std::vector<std::string> ForeignNumberBoxes(QWidget& window) {
  std::vector<std::string> faults;
  for (QAbstractSpinBox* b : window.findChildren<QAbstractSpinBox*>()) {
    if (b->window() != &window || qobject_cast<TSpinEdit*>(b) || qobject_cast<TFloatSpinEdit*>(b)) continue;
    faults.push_back("number box " + b->objectName().toStdString() + " is a " + b->metaObject()->className());
  }
  return faults;
}

// A box a user types into: a number box, a line edit of its own (not the one
// inside a number box or a list) or an editable list.
inline bool IsTypingBox(const QWidget* w) {
  if (qobject_cast<const QAbstractSpinBox*>(w)) return true;
  if (const auto* list = qobject_cast<const QComboBox*>(w)) return list->isEditable();
  if (const auto* edit = qobject_cast<const QLineEdit*>(w))
    return !edit->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) &&
           !qobject_cast<const QComboBox*>(w->parentWidget());
  return false;
}

// The controls of the window that Tab reaches, in Tab's order.
inline std::vector<QWidget*> TabStops(QWidget& window) {
  std::vector<QWidget*> stops;
  for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
    if (w->window() == &window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy())
      stops.push_back(w);
  return stops;
}

// A control as a failure names it.
inline std::string ControlName(const QWidget* w) {
  if (!w) return "nothing";
  return w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString();
}

// Where the keyboard must be as the window opens: on the first box Tab
// reaches that the user types into (a text editor's page included), else on
// the first control Tab reaches, or the default button where that control
// is a button.
inline std::vector<std::string> KeyboardNotOnFirstBox(QWidget& window) {
  const auto* dialog = qobject_cast<QDialog*>(&window);
  if (!dialog || window.testAttribute(Qt::WA_ShowWithoutActivating)) return {};
  const std::vector<QWidget*> stops = TabStops(window);
  if (stops.empty()) return {};
  const auto typing = [](const QWidget* w) {
    if (IsTypingBox(w)) return true;
    if (const auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->isReadOnly();
    return false;
  };
  const QWidget* expected = nullptr;
  for (QWidget* w : stops)
    if (!expected && typing(w)) expected = w;
  if (!expected) {
    expected = stops.front();
    if (qobject_cast<QPushButton*>(stops.front()))
      for (QWidget* w : stops)
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->isDefault() && expected == stops.front()) expected = b;
  }
  if (window.focusWidget() == expected) return {};
  return {"opens with the keyboard on " + ControlName(window.focusWidget()) + ", not on " + ControlName(expected)};
}

// Check: Tab visits the window's boxes in the order they stand (left to
// right along a row, then the rows from the top down): no box that Tab
// reaches right after another control stands above it, or left of it in
// its row; and from a box with another box beside it, on its right, Tab
// goes to that box (three values in a row are typed one after the other).
inline std::vector<std::string> BoxesOutOfTabOrder(QWidget& window) {
  struct TStop {
    QWidget* W;
    QRect R;
    bool Box;
  };
  std::vector<TStop> chain;
  for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
    if (w->window() != &window || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
        w->focusProxy())
      continue;
    chain.push_back({w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size()), IsTypingBox(w)});
  }
  const auto name = [](const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString();
  };
  const auto sameRow = [](const QRect& a, const QRect& b) { return b.top() <= a.bottom() && a.top() <= b.bottom(); };
  std::vector<std::string> faults;
  const auto standsBefore = [&sameRow](const QRect& b, const QRect& a) {
    return (sameRow(a, b) && b.center().x() < a.center().x()) || (!sameRow(a, b) && b.bottom() < a.top());
  };
  const TStop* lastBox = nullptr;
  for (size_t i = 0; i < chain.size(); ++i) {
    const TStop& b = chain[i];
    if (!b.Box) continue;
    // Neither the control Tab comes from nor the box before stands after it.
    for (const TStop* a : std::initializer_list<const TStop*>{i > 0 ? &chain[i - 1] : nullptr, lastBox}) {
      if (a && standsBefore(b.R, a->R)) {
        faults.push_back("Tab goes from " + name(a->W) + " to " + name(b.W) + ", which stands before it");
        break;
      }
    }
    lastBox = &b;
    // The nearest box on its right in its row.
    const TStop* beside = nullptr;
    for (const TStop& o : chain)
      if (o.Box && &o != &b && sameRow(b.R, o.R) && o.R.left() > b.R.right() &&
          (!beside || o.R.left() < beside->R.left()))
        beside = &o;
    if (beside && i + 1 < chain.size() && chain[i + 1].W != beside->W)
      faults.push_back("Tab goes from " + name(b.W) + " to " + name(chain[i + 1].W) + ", not to " +
                       name(beside->W) + " beside it");
  }
  return faults;
}

// A text a user reads in a window, with where it is shown: the window's
// class and name, the path of the control in it (its name, or its class and
// place among its unnamed brothers of that class) and which of its texts.
struct TShownText {
  std::string Where;
  QString Text;
};

// A control's place in its window, the same in every run of the program.
inline std::string ControlPath(const QObject* o, const QWidget& window) {
  std::string path;
  for (; o && o != &window; o = o->parent()) {
    std::string step = o->objectName().toStdString();
    if (step.empty() || step.rfind("qt_", 0) == 0) {
      int place = 0;
      if (const QObject* p = o->parent())
        for (const QObject* brother : p->children()) {
          if (brother == o) break;
          if (brother->metaObject() == o->metaObject()) ++place;
        }
      step = std::string(o->metaObject()->className()) + "#" + std::to_string(place) +
             (step.empty() ? "" : "(" + step + ")");
    }
    path = step + (path.empty() ? "" : "/" + path);
  }
  return path;
}

// The texts a user reads in `window`: its title; the text of each shown
// label, button and group box; each tab's text; the items of its drop-down
// lists and the rows of its lists; the hints (tool tip and status text) of
// its shown controls; and the entries of its menus (pop-up menus and the
// menus of its buttons), with their hints. Controls whose caption the
// program keeps as built (names, addresses, numbers) give only their hints. The main window's own menus and bars are not a dialog's.
inline std::vector<TShownText> ShownTexts(QWidget& window) {
  std::vector<TShownText> r;
  const std::string base = ClassName(window) + " " + window.objectName().toStdString();
  auto add = [&](const QObject* o, const std::string& which, const QString& text) {
    // A folder's path (the file dialogs' list of folders) is no text of a language.
    if (text.trimmed().isEmpty() || QDir::isAbsolutePath(text)) return;
    r.push_back({base + " " + ControlPath(o, window) + " " + which, text});
  };
  auto addHints = [&](const QObject* o, const QString& tip, const QString& status) {
    add(o, "hint", tip);
    if (status != tip) add(o, "status", status);
  };
  if (!CaptionKeptUntranslated(&window)) add(&window, "title", window.windowTitle());
  addHints(&window, window.toolTip(), window.statusTip());
  for (QWidget* w : window.findChildren<QWidget*>()) {
    // A menu is a window of its own: it belongs to the window of the control
    // it opens from.
    const QWidget* owner = w;
    while (owner && qobject_cast<const QMenu*>(owner)) owner = owner->parentWidget();
    if (!owner || owner->window() != &window) continue;
    if (auto* m = qobject_cast<QMenu*>(w)) {
      // A menu shows when the user opens it: its entries count.
      add(m, "title", m->title());
      for (QAction* a : m->actions()) {
        if (a->isSeparator()) continue;
        const std::string place = "entry " + std::to_string(m->actions().indexOf(a));
        if (!CaptionKeptUntranslated(a)) add(m, place, a->text());
        // The tool tip of an entry is its own text unless the program gives one.
        QString tip = a->toolTip();
        if (tip == QString(a->text()).remove('&')) tip.clear();
        add(m, place + " hint", tip);
        if (a->statusTip() != tip) add(m, place + " status", a->statusTip());
      }
      continue;
    }
    if (!ShowsWithWindow(w, &window)) continue;
    QString caption;
    if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) caption = g->title();
    if (CaptionKeptUntranslated(w)) {
      // A name the program shows as it is, whose tool tip may show it whole.
      if (w->toolTip() != caption) addHints(w, w->toolTip(), w->statusTip());
      continue;
    }
    add(w, qobject_cast<QGroupBox*>(w) ? "title" : "text", caption);
    // A drop-down list shows its items when the user opens it; a list its rows.
    if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable())
      for (int i = 0; i < c->count(); ++i) add(c, "item " + std::to_string(i), c->itemText(i));
    if (auto* l = qobject_cast<QListWidget*>(w))
      for (int i = 0; i < l->count(); ++i) add(l, "row " + std::to_string(i), l->item(i)->text());
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) {
        if (!t->isTabVisible(i)) continue;
        add(t, "tab " + std::to_string(i), t->tabText(i));
        add(t, "tab hint " + std::to_string(i), t->tabToolTip(i));
      }
    addHints(w, w->toolTip(), w->statusTip());
  }
  return r;
}

// Words a French user reads as they are: French writes them the same, and
// a French graphics program shows them so.
inline const std::set<QString>& SameInFrench() {
  static const std::set<QString> words = {
      // Terms of the trade French shares: the menus, tools and sliders that
      // carry them ("Image", "Zoom", "Mode : 3", "Gamma : 10 %").
      "OK", "Angle", "Auto", "Cascade", "Centre", "Chaos", "Cyan", "Description", "Direction", "Dispersion", "Fibres",
      "Gain", "Gamma", "Grain", "Image", "Magenta", "Maximum", "Minimum", "Mode", "Monochrome", "Octaves",
      "Options", "Palette", "pixels", "Puzzle", "Relief", "Rotation", "Saturation", "Source", "Texture",
      "Transparent", "Turbulence", "Zoom",
      // Names of blend modes, of formats and of colour presets French writes
      // alike ("Orange", "Pastels1", "Violet1").
      "Beige", "Diffusion", "Exclusion", "Interpolation", "Normal", "Orange", "Orient", "Pastels", "Phosphore",
      "Reptile", "Violet", "Web", "GIF", "JPEG", "PNG",
      // Sample pictures named by what they show, the program's own name.
      "Lions", "Roses", "Corvalin",
      // Single letters: the axes and short buttons whose French word starts
      // alike (H orizontal, I talique, N om, R \u00E9initialiser, X, Y).
      "H", "I", "N", "R", "X", "Y",
  };
  return words;
}

// True when each word of `text` (its runs of letters) is one French shares:
// "Angle 1 : 45\u00B0", "&Maximum...", "Centre X : 50 %".
inline bool SameInBothLanguages(const QString& text) {
  static const QRegularExpression word("[A-Za-z]+");
  bool any = false;
  for (auto it = word.globalMatch(QString(text).remove('&')); it.hasNext();) {
    any = true;
    if (!SameInFrench().count(it.next().captured())) return false;
  }
  return any;
}

// The texts the windows show in English, to be compared with what they show
// in another language: Record learns them in an English walk; StillEnglish
// answers, for a window in the other language, each text that is still its
// English text. Texts without a letter (numbers, signs) and the words of
// SameInFrench are the same in both.
class TEnglishTexts {
 public:
  std::vector<std::string> Record(QWidget& window) {
    for (const TShownText& t : ShownTexts(window)) FEnglish.emplace(t.Where, t.Text);
    return {};
  }
  std::vector<std::string> StillEnglish(QWidget& window) {
    std::vector<std::string> faults;
    for (const TShownText& t : ShownTexts(window)) {
      const auto it = FEnglish.find(t.Where);
      if (it == FEnglish.end() || it->second != t.Text) continue;
      if (!t.Text.contains(QRegularExpression("[A-Za-z]")) || SameInBothLanguages(t.Text)) continue;
      faults.push_back(t.Where + ": \"" + t.Text.toStdString() + "\"");
    }
    return faults;
  }
  size_t Count() const { return FEnglish.size(); }

 private:
  std::map<std::string, QString> FEnglish;
};

// Check: each shown label, check box and radio button is as wide as its
// text needs, so that no caption is cut off (a control placed by hand keeps
// the width it was given for its first text, which a longer text in another
// language needs more than). Push buttons are left out: the style gives them
// a least width of their own.
inline std::vector<std::string> CutTexts(QWidget& window) {
  std::vector<std::string> faults;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    // (The pages a window does not show have not been laid out.)
    if (w->window() != &window || !w->isVisible()) continue;
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) text = l->text();
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) text = static_cast<QAbstractButton*>(w)->text();
    if (text.trimmed().isEmpty()) continue;
    const int needs = w->sizeHint().width();
    if (w->width() + 1 < needs)
      faults.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
                       text.toStdString() + "\" is " + std::to_string(w->width()) + " wide, its text needs " +
                       std::to_string(needs));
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
  void AddCheck(TNamedCheck check) { FCheckList.push_back(std::move(check)); }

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
