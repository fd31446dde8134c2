// The commands of a main window as the user reaches them: the entries of its
// menus and the buttons of its tool bars. An entry whose feature is not built
// yet stays in place but disabled, so that nothing enabled does nothing.
#pragma once

#include <vector>

class QAction;
class QMainWindow;

namespace qtx {

// The actions of the window's menu bar (submenus and their entries included)
// and of its tool bars (those of the windows docked in it too, never one in
// scrolled content), without separators and embedded widgets.
std::vector<QAction*> CommandActions(const QMainWindow& window);
// Whether triggering the action does something: it opens a submenu, or a
// handler is connected to its triggered or toggled signal.
bool HasHandler(const QAction& action);
// Disables every command that has no handler.
void DisableUnbuiltCommands(const QMainWindow& window);

}  // namespace qtx
