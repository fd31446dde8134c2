// Windows whose design gives them a size: that size is their least one, and
// they grow until their controls fit, so that a larger font, a longer
// translation or another style never cuts their last row off.
#pragma once

#include <QSize>

class QWidget;

namespace qtx {

// Keeps `window` at least `least` large and at least as large as its layout
// needs (worked out again whenever the layout changes); it opens at the
// larger of the two, and the user may make it larger still. A zero width or
// height leaves that side to the layout alone. `fixedWidth`: the window's
// width is exactly the larger width (the user may change its height only).
// Calling it again replaces the least size.
void SetLeastSize(QWidget& window, QSize least, bool fixedWidth = false);

}  // namespace qtx
