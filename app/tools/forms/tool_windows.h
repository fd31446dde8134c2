// The program's single tool windows (levels, colour dialog, replace colours,
// ...): each is made at its first use and all are deleted together when the
// main window goes, so that their placements and stored values are written
// then. Asked for again afterwards, a window is made anew.
#pragma once

#include <QPointer>
#include <QWidget>

namespace qtx {

void RegisterToolWindow(QWidget* window);
// Deletes every registered window that still exists, the last made first.
void DestroyToolWindows();

template <class T>
T& SingleToolWindow(QPointer<T>& slot) {
  if (!slot) {
    slot = new T;
    RegisterToolWindow(slot);
  }
  return *slot;
}

}  // namespace qtx
