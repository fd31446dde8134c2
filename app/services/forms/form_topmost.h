// Shows a window above the program's other windows and keeps it there.
#pragma once

#include <QWidget>

namespace qtx {

// The window is shown, stays on top of the other windows and comes forward.
// (Changing the stay-on-top flag hides a shown window; it is shown again.)
inline void SetFormTopmost(QWidget& form) {
  if (!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  form.show();
  form.raise();
}

}  // namespace qtx
