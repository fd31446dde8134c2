// A window whose caption carries no buttons (no minimise, maximise or close
// box). A window manager may give every window it frames those buttons,
// whatever the window asks for, so such a window asks for no frame at all
// and draws a tool-window caption of its own along its top, with its title,
// and a one-pixel border around it. The user drags it by that caption. Its
// client area (its contents rectangle) lies inside: a layout set on the
// window, or a child placed from contentsRect(), lies below the caption.
#pragma once

#include <QSize>

class QWidget;

namespace qtx {

// Height of the caption drawn, border included.
constexpr int kOwnCaptionHeight = 19;

// Gives the window a caption of its own without buttons (call before it is
// first shown; it may stay on top or be modal as any other).
void UseCaptionWithoutButtons(QWidget& window);
// The window's size for a client area of `client`.
QSize SizeForClient(const QWidget& window, QSize client);

}  // namespace qtx
