/*
 * Replaces a window's frame with a painted caption and border by which the user can drag it.
 * UseCaptionWithoutButtons reserves the room through the contents margins and installs an event
 * filter that paints there and turns left presses on the caption into a move. SizeForClient reads
 * those same margins, so it gives the full size only after they are set.
 */
#include "services/forms/own_caption.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace qtx {

namespace {

// Draws the caption and the border, and moves the window by its caption.
class TOwnCaption : public QObject {
 public:
  // The window is the QObject parent, so it owns the filter and deletes it.
  explicit TOwnCaption(QWidget& window) : QObject(&window), FWindow(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != &FWindow) return false;
    switch (e->type()) {
      case QEvent::Paint:
        // This runs before the window's own paintEvent, which still follows because false is
        // returned.
        Paint();
        return false;
      case QEvent::WindowTitleChange:
      case QEvent::ActivationChange:
        FWindow.update(0, 0, FWindow.width(), kOwnCaptionHeight);
        return false;
      case QEvent::MouseButtonPress: {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton || m->position().y() >= kOwnCaptionHeight) return false;
        // The window system moves it where it can; else it follows the mouse.
        FDragging = !(FWindow.windowHandle() && FWindow.windowHandle()->startSystemMove());
        // A press at (110, 205) on a window at (100, 200) gives the grip (10, 5); moving the mouse
        // to (150, 255) then puts the window at (140, 250).
        FGrip = m->globalPosition().toPoint() - FWindow.pos();
        return true;
      }
      case QEvent::MouseMove: {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (!FDragging || !(m->buttons() & Qt::LeftButton)) return false;
        FWindow.move(m->globalPosition().toPoint() - FGrip);
        return true;
      }
      case QEvent::MouseButtonRelease:
        if (!FDragging) return false;
        FDragging = false;
        return true;
      default:
        return false;
    }
  }

 private:
  void Paint() {
    QPainter p(&FWindow);
    const QPalette& pal = FWindow.palette();
    const QRect all = FWindow.rect();
    p.setPen(pal.color(QPalette::Dark));
    // A one-pixel outline reaches one pixel past the rectangle's size, hence the -1 to keep it
    // inside the window.
    p.drawRect(all.adjusted(0, 0, -1, -1));
    const QRect caption(1, 1, all.width() - 2, kOwnCaptionHeight - 1);
    const bool active = FWindow.isActiveWindow();
    p.fillRect(caption, pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    QFont bold = FWindow.font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
    const QRect text = caption.adjusted(6, 0, -6, 0);
    QString title = FWindow.windowTitle();
    // windowTitle() still holds Qt's placeholder for the modified mark.
    title.remove(QStringLiteral("[*]"));
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(bold).elidedText(title, Qt::ElideRight, text.width()));
  }

  QWidget& FWindow;
  bool FDragging = false;
  QPoint FGrip;
};

}  // namespace

void UseCaptionWithoutButtons(QWidget& window) {
  Qt::WindowFlags flags = window.windowFlags() | Qt::FramelessWindowHint;
  flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
  window.setWindowFlags(flags);
  window.setContentsMargins(1, kOwnCaptionHeight, 1, 1);
  window.installEventFilter(new TOwnCaption(window));
}

// With the margins set above, a client of 200 by 100 gives 202 by 120.
QSize SizeForClient(const QWidget& window, QSize client) {
  const QMargins m = window.contentsMargins();
  return client.grownBy(m);
}

}  // namespace qtx
