/*
 * Keeps weak pointers to the windows in creation order, so that one already closed and deleted
 * elsewhere reads as null and its delete does nothing.
 */
#include "tools/forms/tool_windows.h"

#include <vector>

namespace qtx {

namespace {

std::vector<QPointer<QWidget>>& Windows() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

}  // namespace

void RegisterToolWindow(QWidget* window) { Windows().emplace_back(window); }

void DestroyToolWindows() {
  std::vector<QPointer<QWidget>> windows;
  // The shared list is emptied before the deletions, so a window registered by a destructor cannot
  // disturb the loop.
  windows.swap(Windows());
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) delete it->data();
}

}  // namespace qtx
