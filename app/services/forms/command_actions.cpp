#include "services/forms/command_actions.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QWidgetAction>

namespace qtx {

namespace {

// QObject::receivers is protected; a derived class may name it for any action.
struct TActionProbe : QAction {
  static int Receivers(const QAction& action, const char* signal) {
    return (action.*&TActionProbe::receivers)(signal);
  }
};

// Each menu and each tool bar that shows an action listens to its triggered
// signal itself; those receivers are no handlers.
int ShowingContainers(const QAction& action) {
  int n = 0;
  for (QObject* o : action.associatedObjects()) {
    if (qobject_cast<QMenu*>(o) || qobject_cast<QToolBar*>(o)) ++n;
  }
  return n;
}

void AddMenuActions(const QList<QAction*>& actions, std::vector<QAction*>& out) {
  for (QAction* a : actions) {
    if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) continue;
    out.push_back(a);
    if (QMenu* m = a->menu()) AddMenuActions(m->actions(), out);
  }
}

// The tool bars under `parent`, in the order of a search of every child
// below it, except the content of scrolled areas: documents and the layer
// palette's rows hold no command bars but as many widgets as a document has
// layers, and the commands are looked for at every idle moment.
void AddToolBars(const QObject& parent, std::vector<QToolBar*>& out) {
  for (QObject* child : parent.children()) {
    if (auto* bar = qobject_cast<QToolBar*>(child)) out.push_back(bar);
    if (!qobject_cast<QAbstractScrollArea*>(child)) AddToolBars(*child, out);
  }
}

}  // namespace

std::vector<QAction*> CommandActions(const QMainWindow& window) {
  std::vector<QAction*> out;
  if (window.menuWidget()) AddMenuActions(window.menuWidget()->actions(), out);
  std::vector<QToolBar*> bars;
  AddToolBars(window, bars);
  for (QToolBar* bar : bars) AddMenuActions(bar->actions(), out);
  return out;
}

bool HasHandler(const QAction& action) {
  return action.menu() != nullptr ||
         TActionProbe::Receivers(action, SIGNAL(triggered(bool))) > ShowingContainers(action) ||
         TActionProbe::Receivers(action, SIGNAL(toggled(bool))) > 0;
}

void DisableUnbuiltCommands(const QMainWindow& window) {
  for (QAction* a : CommandActions(window)) {
    if (a->isEnabled() && !HasHandler(*a)) a->setEnabled(false);
  }
}

}  // namespace qtx
