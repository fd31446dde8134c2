// The navigator behind the document window's overview button and the
// full-screen tiled view, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include "document/forms/full_form.h"
#include "document/forms/global_view_form.h"
#include "document/forms/view_form.h"
#include "document/navigator_model.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "test_support.h"

namespace qtx {
namespace {

// A 420 x 320 document window on an 800 x 400 noise picture at 100 %, with
// the navigator given; the window is the main window here.
class NavigatorFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    view = std::make_unique<TView>(dir.Path);
    TDocument& d = view->Doc();
    d.Background = test::NoiseBitmap(800, 400, 5);
    for (int i = 0; i < 800 * 400; ++i) d.Background.Bits()[i] |= 0xFF000000u;
    d.FileName = "noise.png";
    view->SetCaption();
    navigator = std::make_unique<TGlobalView>(view.get());
    view->SetGlobalView(navigator.get());
    view->setGeometry(200, 150, 420, 320);
    view->show();
    view->ViewDraw();
    ASSERT_TRUE(test::WaitShown(view.get()));
  }
  void Send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* b = view->GlobalViewButton;
    const QPointF local = b->mapFromGlobal(QPointF(global));
    QMouseEvent e(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(b, &e);
  }
  // The composite's pixel where the navigator's bitmap shows no rectangle.
  TColor32 Plain(int x, int y) const { return view->Doc().Background.Pixel(x, y); }

  test::TTempDir dir;
  std::unique_ptr<TView> view;
  std::unique_ptr<TGlobalView> navigator;
};

// Press, drag and release: the navigator opens over the press, held inside
// the main window's right and bottom edges, showing the whole picture with
// the visible area outlined; the drag scrolls the document and moves the
// outline; the release hides it and puts the pointer back.
TEST_F(NavigatorFormTest, DragOnTheOverviewButtonScrollsTheDocument) {
  ASSERT_TRUE(view->GlobalViewButton->isVisible());
  ASSERT_TRUE(view->GlobalViewButton->isEnabled());
  EXPECT_EQ(navigator->windowTitle(), QString("Global Viewer"));
  EXPECT_EQ(navigator->contentsRect().size(), QSize(292, 169));
  const QRect image = navigator->GlobalImage->geometry();
  EXPECT_EQ(image.translated(-navigator->contentsRect().topLeft()), QRect(6, 4, 281, 160));

  // Only the left button opens it.
  const QPoint press = view->GlobalViewButton->mapToGlobal(QPoint(10, 10));
  Send(QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton);
  EXPECT_FALSE(navigator->isVisible());

  Send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
  ASSERT_TRUE(navigator->isVisible());
  EXPECT_TRUE(view->NavigatorDragging());
  // The button sits in the window's bottom-right corner: centred on the
  // press the navigator would pass both edges, so it ends at them.
  const QRect main = view->frameGeometry();
  const QRect nav = navigator->frameGeometry();
  EXPECT_EQ(nav.x() + nav.width(), main.x() + main.width());
  EXPECT_EQ(nav.y() + nav.height(), main.y() + main.height());

  const TBitmap32& b = navigator->GlobalImage->Bitmap;
  ASSERT_EQ(b.Width(), 800);
  ASSERT_EQ(b.Height(), 400);
  const QPoint o = view->ImageView->ImageOrigin();
  const TRect visible =
      NavigatorVisibleArea(o.x(), o.y(), view->ImageViewClientWidth(), view->ImageViewClientHeight(), 100);
  EXPECT_EQ(visible.Left, view->ImageView->horizontalScrollBar()->value());
  const TNavigatorDrag drag =
      NavigatorPress(TRect{image.left(), image.top(), image.right() + 1, image.bottom() + 1}, 800, 400, visible,
                     view->ImageViewClientWidth(), view->ImageViewClientHeight(), 100);
  const int pen = NavigatorPenWidth(drag.Ratio);
  EXPECT_EQ(pen, 6);  // r = 800 / 281
  EXPECT_EQ(b.Pixel(visible.Left, visible.Top + 20), Plain(visible.Left, visible.Top + 20) ^ 0x00FFFF00u);
  EXPECT_EQ(b.Pixel(visible.Left + 20, visible.Top + 20), Plain(visible.Left + 20, visible.Top + 20));
  // The pointer is put at the visible area's centre.
  EXPECT_EQ(QCursor::pos(), navigator->mapToGlobal(QPoint(drag.Start.X, drag.Start.Y)));

  // A step of (10, 5) navigator pixels scrolls by (round(10 r), round(5 r)).
  const int h0 = view->ImageView->horizontalScrollBar()->value();
  const int v0 = view->ImageView->verticalScrollBar()->value();
  const QPoint start = navigator->mapToGlobal(QPoint(drag.Start.X, drag.Start.Y));
  Send(QEvent::MouseMove, start + QPoint(10, 5), Qt::NoButton, Qt::LeftButton);
  const TPoint step = NavigatorScroll(10, 5, drag.Ratio, 100);
  EXPECT_EQ(view->ImageView->horizontalScrollBar()->value(), h0 + step.X);
  EXPECT_EQ(view->ImageView->verticalScrollBar()->value(), std::min(v0 + step.Y, 400 - view->ImageViewClientHeight()));
  // The outline moved with it: its old left edge is plain again.
  EXPECT_EQ(b.Pixel(visible.Left, visible.Top + 20), Plain(visible.Left, visible.Top + 20));
  const int left = view->ImageView->horizontalScrollBar()->value();
  const int top = view->ImageView->verticalScrollBar()->value();
  EXPECT_EQ(b.Pixel(left, top + 20), Plain(left, top + 20) ^ 0x00FFFF00u);

  // Far outside the navigator the pointer is held at the confinement's edge.
  Send(QEvent::MouseMove, start + QPoint(5000, 0), Qt::NoButton, Qt::LeftButton);
  const QRect confine(navigator->mapToGlobal(QPoint(drag.Confine.Left, drag.Confine.Top)),
                      QSize(drag.Confine.Width(), drag.Confine.Height()));
  EXPECT_EQ(QCursor::pos().x(), confine.right());
  EXPECT_EQ(view->ImageView->horizontalScrollBar()->value(), view->ImageView->horizontalScrollBar()->maximum());

  Send(QEvent::MouseButtonRelease, QCursor::pos(), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(navigator->isVisible());
  EXPECT_FALSE(view->NavigatorDragging());
  EXPECT_EQ(QCursor::pos(), press);
  // Moves after the release scroll nothing.
  const int h1 = view->ImageView->horizontalScrollBar()->value();
  Send(QEvent::MouseMove, press - QPoint(50, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(view->ImageView->horizontalScrollBar()->value(), h1);
}

TEST_F(NavigatorFormTest, WithoutANavigatorTheButtonTakesNoClicks) {
  view->SetGlobalView(nullptr);
  EXPECT_FALSE(view->GlobalViewButton->isEnabled());
  const QPoint press = view->GlobalViewButton->mapToGlobal(QPoint(10, 10));
  Send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(view->NavigatorDragging());
}

// ---------------------------------------------------------------- tiled view

// A 40 x 30 document of distinct pixels and the full-screen view with the
// main window's context menu.
class FullFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background = test::NoiseBitmap(40, 30, 9);
    for (int i = 0; i < 40 * 30; ++i) doc->Background.Bits()[i] |= 0xFF000000u;
    menu = std::make_unique<QMenu>();
    for (const char* text : {"", "Zoom &In", "Zoom &Out", "&Actual Size (100%)", "Show/Hide Image Limit"}) {
      QAction* a = *text ? menu->addAction(text) : menu->addSeparator();
      a->setVisible(false);
      items << a;
    }
    form = std::make_unique<TFullForm>();
    form->SetPopupMenu(menu.get(), items);
  }
  void TearDown() override { form->close(); }
  std::vector<TColor32> Tile() const { return test::PixelsOf(form->Image->Bitmap); }

  test::TTempDir dir;
  std::unique_ptr<TDocument> doc;
  std::unique_ptr<QMenu> menu;
  QList<QAction*> items;
  std::unique_ptr<TFullForm> form;
};

TEST_F(FullFormTest, ShowTiledViewCoversTheScreenWithTheTileAndCloseClearsIt) {
  EXPECT_FALSE(items[1]->isVisible());
  form->ShowTiledView(*doc);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(ProgramState().TiledViewShown);
  EXPECT_EQ(form->geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_EQ(Tile(), test::PixelsOf(doc->Background));
  for (QAction* a : items) EXPECT_TRUE(a->isVisible());
  // The tile repeats from the corner, pixel for pixel at 100 %, twice as
  // large at 200 %.
  QApplication::processEvents();
  QImage shot = form->Image->grab().toImage();
  EXPECT_EQ(shot.pixel(40, 0), doc->Background.Pixel(0, 0));
  EXPECT_EQ(shot.pixel(45, 33), doc->Background.Pixel(5, 3));
  form->mnZoomInClick();
  shot = form->Image->grab().toImage();
  EXPECT_EQ(shot.pixel(81, 1), doc->Background.Pixel(0, 0));
  EXPECT_EQ(shot.pixel(11, 7), doc->Background.Pixel(5, 3));
  // Redrawn while shown: it stays shown, the picture follows the document.
  doc->Background.SetPixel(0, 0, 0xFF123456u);
  form->ShowTiledView(*doc);
  EXPECT_EQ(form->Image->Bitmap.Pixel(0, 0), 0xFF123456u);
  form->close();
  EXPECT_FALSE(ProgramState().TiledViewShown);
  EXPECT_EQ(form->Image->Bitmap.Width(), 10);
  EXPECT_EQ(form->Image->Bitmap.Height(), 10);
  for (QAction* a : items) EXPECT_FALSE(a->isVisible());
}

TEST_F(FullFormTest, ZoomStepsAlongTheTableAndStopsAtItsEnds) {
  form->ShowTiledView(*doc);
  EXPECT_EQ(form->FullZoom, 100);
  const struct {
    void (TFullForm::*command)();
    int zoom;
  } steps[] = {
      {&TFullForm::mnZoomInClick, 200},   {&TFullForm::mnZoomInClick, 300},  {&TFullForm::mn100p100Click, 100},
      {&TFullForm::mnZoomOutClick, 75},   {&TFullForm::mnZoomOutClick, 67},
  };
  for (const auto& s : steps) {
    (form.get()->*s.command)();
    EXPECT_EQ(form->FullZoom, s.zoom);
    EXPECT_DOUBLE_EQ(form->Image->Scale(), s.zoom / 100.0);
  }
  for (int i = 0; i < 20; ++i) form->mnZoomInClick();
  EXPECT_EQ(form->FullZoom, 1600);
  EXPECT_EQ(form->FullZoomStep, 17);
  for (int i = 0; i < 20; ++i) form->mnZoomOutClick();
  EXPECT_EQ(form->FullZoom, 1);
  EXPECT_EQ(form->FullZoomStep, 1);
}

// Show Image Limit twice restores the tile, also with a zoom change in
// between (the border is redrawn at the new zoom's width); the view shown
// again with the limit on draws it into the new tile.
TEST_F(FullFormTest, ImageLimitTogglesAndFollowsTheZoom) {
  form->ShowTiledView(*doc);
  const std::vector<TColor32> plain = Tile();
  form->mnShowLineClick();
  EXPECT_TRUE(form->ShowImageLimit);
  EXPECT_EQ(form->Image->Bitmap.Pixel(38, 0), doc->Background.Pixel(38, 0) ^ 0x00FFFFFFu);  // 2 wide at 100 %
  EXPECT_EQ(form->Image->Bitmap.Pixel(37, 0), doc->Background.Pixel(37, 0));
  form->mnZoomOutClick();  // 75 %: round(1.33) = 1, still 2 wide
  form->mnZoomOutClick();  // 67 %: round(1.49) = 1
  form->mnZoomOutClick();  // 50 %: 3 wide
  EXPECT_EQ(form->Image->Bitmap.Pixel(37, 0), doc->Background.Pixel(37, 0) ^ 0x00FFFFFFu);
  form->mnShowLineClick();
  EXPECT_EQ(Tile(), plain);
  form->mnShowLineClick();
  form->ShowTiledView(*doc);
  EXPECT_EQ(form->Image->Bitmap.Pixel(37, 0), doc->Background.Pixel(37, 0) ^ 0x00FFFFFFu);
  form->mnShowLineClick();
  EXPECT_EQ(Tile(), plain);
}

// Esc goes through the command that opened the view; without one the view
// just closes.
TEST_F(FullFormTest, EscapeClosesThroughTheOpeningCommand) {
  struct Case {
    bool wired, viewOnly;
    int viewCalls, editCalls;
    bool open;
  } cases[] = {{true, true, 1, 0, true}, {true, false, 0, 1, true}, {false, false, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewOnly);
    int view = 0, edit = 0;
    form->ViewOnlyMode = c.wired ? std::function<bool()>([&] { return c.viewOnly; }) : nullptr;
    form->OnViewTextureTiled = c.wired ? std::function<void()>([&] { ++view; }) : nullptr;
    form->OnEditTextureTiled = c.wired ? std::function<void()>([&] { ++edit; }) : nullptr;
    form->ShowTiledView(*doc);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &esc);
    EXPECT_EQ(view, c.viewCalls);
    EXPECT_EQ(edit, c.editCalls);
    EXPECT_EQ(form->isVisible(), c.open);
    form->close();
  }
}

}  // namespace
}  // namespace qtx
