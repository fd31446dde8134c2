#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include "document/forms/rulers.h"
#include "document/forms/view_form.h"
#include "form_waits.h"
#include "test_support.h"

namespace qtx {
namespace {

// A document window of its own (no main window) with a 200 x 100 image.
class RulersViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<TView>(dir.Path);
    view->Doc().Background.SetSize(200, 100);
    view->Doc().Background.Clear(0xFF808080u);
    view->resize(400, 300);
    view->show();
    view->SetScale(100);
    ASSERT_TRUE(test::WaitShown(view.get()));
  }
  void MoveTo(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), view->ImageView->viewport()->mapToGlobal(QPointF(p)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->ImageView->viewport(), &e);
  }
  static QRgb RulerPixel(const TCustomRuler* r, int x, int y) { return r->Picture().pixel(x, y) & 0xFFFFFFu; }

  test::TTempDir dir;
  std::unique_ptr<TView> view;
};

TEST_F(RulersViewTest, HiddenUntilShownThenFramingTheImageView) {
  EXPECT_FALSE(view->RulersVisible());
  EXPECT_TRUE(view->HorizRuler1->isHidden());
  EXPECT_TRUE(view->VertRuler1->isHidden());
  const QPoint before = view->ImageView->mapTo(view.get(), QPoint(0, 0));
  view->SetRulersVisible(true);
  QApplication::processEvents();
  EXPECT_TRUE(view->RulersVisible());
  EXPECT_EQ(view->HorizRuler1->height(), 20);
  EXPECT_EQ(view->VertRuler1->width(), 20);
  // The image view moved right and down by the rulers' thickness; the
  // horizontal ruler's origin (after its corner) and the vertical ruler's
  // top are the image view's left and top.
  EXPECT_EQ(view->ImageView->mapTo(view.get(), QPoint(0, 0)), before + QPoint(20, 20));
  EXPECT_EQ(view->HorizRuler1->mapTo(view.get(), QPoint(view->HorizRuler1->Canto, 0)).x(),
            view->ImageView->mapTo(view.get(), QPoint(0, 0)).x());
  EXPECT_EQ(view->VertRuler1->mapTo(view.get(), QPoint(0, 0)).y(), view->ImageView->mapTo(view.get(), QPoint(0, 0)).y());
  view->SetRulersVisible(false);
  EXPECT_FALSE(view->RulersVisible());
}

TEST_F(RulersViewTest, ScalesFollowTheImageOriginAndTheZoom) {
  view->SetRulersVisible(true);
  QApplication::processEvents();
  const QPoint o = view->ImageView->ImageOrigin();
  THorizRuler* h = view->HorizRuler1;
  TVertRuler* v = view->VertRuler1;
  EXPECT_EQ(h->FscalaOffsetOriginal, o.x());
  EXPECT_EQ(h->ScalaOffset(), o.x() + 20);
  EXPECT_EQ(v->ScalaOffset(), o.y());
  EXPECT_EQ(h->Unidade, "px");
  EXPECT_EQ(h->DPI, 300);
  EXPECT_FLOAT_EQ(v->scalaimg32, 1.0f);
  // The major line of index 0 crosses each ruler at the image's edge; the
  // corner box ends in a line at column 19.
  EXPECT_EQ(RulerPixel(h, 20 + o.x(), 2), 0x000000u);
  EXPECT_EQ(RulerPixel(h, 20 + o.x() + 1, 2), 0xFFFFFFu);
  EXPECT_EQ(RulerPixel(v, 2, o.y()), 0x000000u);
  EXPECT_EQ(RulerPixel(h, 19, 5), 0x000000u);

  // Zoomed in until the image scrolls: the offsets are the scroll shift.
  view->SetScale(400);
  QApplication::processEvents();
  EXPECT_FLOAT_EQ(v->scalaimg32, 4.0f);
  view->ImageView->horizontalScrollBar()->setValue(130);
  view->ImageView->verticalScrollBar()->setValue(40);
  QApplication::processEvents();
  EXPECT_EQ(h->FscalaOffsetOriginal, -130);
  EXPECT_EQ(v->ScalaOffset(), -40);
}

TEST_F(RulersViewTest, TheMarkerFollowsThePointerAndErasesItself) {
  view->SetRulersVisible(true);
  QApplication::processEvents();
  THorizRuler* h = view->HorizRuler1;
  TVertRuler* v = view->VertRuler1;
  // A row of the vertical ruler and a column of the horizontal one away from
  // any mark: white face, so the not-xor blue line shows blue.
  const QImage vBefore = v->Picture().copy();
  const QImage hBefore = h->Picture().copy();
  MoveTo(QPoint(33, 41));
  EXPECT_TRUE(v->PositionShowing());
  EXPECT_EQ(v->FOldShowPosition, 41);
  EXPECT_EQ(h->FOldShowPosition, 33);
  int blueColumn = 0;
  for (int y = 0; y < h->height(); ++y) blueColumn += RulerPixel(h, 33 + 20, y) == 0x0000FFu;
  EXPECT_GT(blueColumn, 0);
  int blueRow = 0;
  for (int x = 0; x < v->width(); ++x) blueRow += RulerPixel(v, x, 41) == 0x0000FFu;
  EXPECT_GT(blueRow, 0);
  // Another x only: the horizontal marker moves, the vertical ruler stays as it was.
  const QImage vShown = v->Picture().copy();
  MoveTo(QPoint(34, 41));
  EXPECT_EQ(v->Picture(), vShown);
  for (int y = 0; y < h->height(); ++y) EXPECT_EQ(h->Picture().pixel(33 + 20, y), hBefore.pixel(33 + 20, y)) << y;
  // A redraw of the scale hides the marker.
  v->DrawScale();
  EXPECT_FALSE(v->PositionShowing());
  EXPECT_EQ(v->Picture(), vBefore);
}

TEST(Rulers, NewRulersBeforeTheWindowSetsThemUp) {
  // The horizontal ruler is created with zoom 0 (no labels) and its origin
  // at the corner; the vertical one at zoom 1, labels still off (no DPI).
  THorizRuler h;
  TVertRuler v;
  EXPECT_EQ(h.ScalaOffset(), 20);
  EXPECT_EQ(h.FscalaOffsetOriginal, 0);
  EXPECT_FLOAT_EQ(h.scalaimg32, 0.0f);
  EXPECT_FLOAT_EQ(v.scalaimg32, 1.0f);
  EXPECT_EQ(v.ScalaOffset(), 100);
  EXPECT_EQ(v.ScalaFactor(), 2);
  EXPECT_EQ(v.TextUnit(), "mm");
  EXPECT_EQ(v.ScalaEdgePos(), plLeft);
  EXPECT_EQ(h.ScalaEdgePos(), plTop);
  h.SetScalaOffset(7);
  EXPECT_EQ(h.FscalaOffsetOriginal, 7);
  EXPECT_EQ(h.ScalaOffset(), 27);
}

}  // namespace
}  // namespace qtx
