// The windows whose caption carries no buttons: the navigator ("Global
// Viewer") and the organizer's "Select Directory where to move this file".
// A window manager gives a framed window its minimise, maximise and close
// boxes whatever the window asks for, so these ask for no frame and draw
// their own caption, by which the user drags them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <functional>
#include <memory>

#include "document/forms/global_view_form.h"
#include "form_waits.h"
#include "services/forms/own_caption.h"
#include "textures/forms/tool_organizer_form.h"

namespace qtx {
namespace {

void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

TEST(CaptionWithoutButtons, TheWindowsAskForNoFrameAndDrawTheirCaption) {
  const struct {
    const char* Title;
    std::function<std::unique_ptr<QWidget>()> Make;
    QSize Client;
  } rows[] = {
      {"Global Viewer", [] { return std::make_unique<TGlobalView>(); }, QSize(292, 169)},
      {"Select Directory where to move this file", [] { return std::make_unique<TfmSelectDirectory>(); },
       QSize(299, 307)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Title);
    std::unique_ptr<QWidget> w = row.Make();
    EXPECT_EQ(w->windowTitle(), row.Title);
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
    EXPECT_EQ(w->contentsRect().size(), row.Client);
    EXPECT_EQ(w->contentsRect().top(), kOwnCaptionHeight);
    w->move(100, 120);
    w->show();
    ASSERT_TRUE(test::WaitShown(w.get()));
    // The caption: the highlight colour along the top, inside the border.
    const QImage shot = w->grab().toImage();
    const QColor highlight = w->palette().color(w->isActiveWindow() ? QPalette::Active : QPalette::Inactive,
                                                QPalette::Highlight);
    EXPECT_EQ(QColor(shot.pixel(w->width() - 4, kOwnCaptionHeight / 2)), highlight);
    EXPECT_NE(QColor(shot.pixel(w->width() - 4, kOwnCaptionHeight + 2)), highlight);
    // Dragged by its caption, it follows the mouse.
    const QPoint start = w->pos();
    Mouse(*w, QEvent::MouseButtonPress, {40, 8}, Qt::LeftButton);
    Mouse(*w, QEvent::MouseMove, {70, 28}, Qt::LeftButton);
    Mouse(*w, QEvent::MouseButtonRelease, {70, 28}, Qt::NoButton);
    EXPECT_EQ(w->pos(), start + QPoint(30, 20));
  }
}

}  // namespace
}  // namespace qtx
