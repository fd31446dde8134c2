// The tools' cursors: which numbers exist, and that each is a proper
// 32 x 32 black-and-white picture with its hot spot on the picture.
#include <gtest/gtest.h>

#include <QPixmap>
#include <cstdlib>
#include <set>

#include "document/forms/tool_cursors.h"

namespace qtx {
namespace {

TEST(ToolCursors, TheListHas125NumbersWithTheGapsLeftOut) {
  const auto& n = ToolCursorNumbers();
  ASSERT_EQ(n.size(), 125u);
  EXPECT_EQ(n.front(), 250);
  EXPECT_EQ(n.back(), 398);
  EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
  EXPECT_EQ(std::set<int>(n.begin(), n.end()).size(), n.size());
  for (int in : {250, 256, 258, 266, 268, 288, 290, 299, 301, 310, 313, 315, 326, 330, 333, 335, 337, 339, 341,
                 346, 347, 358, 362, 365, 367, 369, 371, 374, 380, 387, 389, 398})
    EXPECT_TRUE(IsToolCursorNumber(in)) << in;
  for (int out : {249, 257, 267, 289, 300, 311, 312, 314, 331, 332, 336, 340, 359, 360, 361, 366, 370, 372, 373,
                  375, 379, 388, 399, 10, 11})
    EXPECT_FALSE(IsToolCursorNumber(out)) << out;
}

// A proper cursor: 32 x 32, black and white only (enough of each), its hot
// spot on the picture and near some ink.
void ExpectCrispCursor(const QCursor& c, int n) {
  ASSERT_EQ(c.shape(), Qt::BitmapCursor) << n;
  ASSERT_EQ(c.pixmap().size(), QSize(32, 32)) << n;
  const QPoint hot = c.hotSpot();
  EXPECT_TRUE(hot.x() >= 0 && hot.x() < 32 && hot.y() >= 0 && hot.y() < 32) << n;

  const QImage img = c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  int black = 0, white = 0, other = 0, nearHot = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb p = img.pixel(x, y);
      if (qAlpha(p) == 0) continue;
      if (p == qRgb(0, 0, 0))
        ++black;
      else if (p == qRgb(255, 255, 255))
        ++white;
      else
        ++other;
      if (std::abs(x - hot.x()) <= 4 && std::abs(y - hot.y()) <= 4) ++nearHot;
    }
  EXPECT_EQ(other, 0) << n;
  EXPECT_GT(black, 3) << n;  // the smallest brush circle is tiny
  EXPECT_GT(white, 8) << n;
  EXPECT_GT(nearHot, 0) << n;
}

TEST(ToolCursors, EveryNumberIsACrispPictureWithItsHotSpotOnIt) {
  for (int n : ToolCursorNumbers()) {
    const QCursor c = ToolCursor(n);
    ExpectCrispCursor(c, n);
    EXPECT_EQ(c.hotSpot(), ToolCursorHotSpot(n)) << n;
  }
}

TEST(ToolCursors, BlackInkIsAlwaysOutlined) {
  // No black pixel touches a clear one: the white outline keeps every cursor
  // visible on dark backgrounds.
  for (int n : ToolCursorNumbers()) {
    const QImage img = ToolCursorPicture(n);
    ASSERT_EQ(img.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        if (img.pixel(x, y) != qRgb(0, 0, 0)) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx > 31 || ny > 31) continue;
            ASSERT_NE(qAlpha(img.pixel(nx, ny)), 0) << n << " at " << x << "," << y;
          }
      }
  }
}

TEST(ToolCursors, NumbersOutsideTheListShowTheArrow) {
  for (int n : {0, 10, 11, 257, 300, 399, 1000}) {
    EXPECT_EQ(ToolCursor(n).shape(), Qt::ArrowCursor) << n;
    EXPECT_FALSE(LoadGroupCursor(n, true).has_value()) << n;
    EXPECT_TRUE(ToolCursorPicture(n).isNull()) << n;
  }
}

TEST(ToolCursors, ASingleImageGroupGivesTheSameCursorEitherWay) {
  for (int n : {250, 326, 398}) {
    const auto first = LoadGroupCursor(n, false), second = LoadGroupCursor(n, true);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pixmap().toImage(), second->pixmap().toImage());
    EXPECT_EQ(first->hotSpot(), second->hotSpot());
  }
}

TEST(ToolCursors, ToolsThatWorkTogetherHaveDifferentPictures) {
  // Free transform: rotate, move, pivot; the grab hand open and closed; the
  // colour picker against a plain cross.
  const int groups[][3] = {{288, 294, 313}, {252, 253, 326}, {326, 255, 256}};
  for (const auto& g : groups) {
    EXPECT_NE(ToolCursorPicture(g[0]), ToolCursorPicture(g[1]));
    EXPECT_NE(ToolCursorPicture(g[1]), ToolCursorPicture(g[2]));
    EXPECT_NE(ToolCursorPicture(g[0]), ToolCursorPicture(g[2]));
  }
  // The picker's hot spot is its tip, in the bottom-left corner.
  const QPoint tip = ToolCursorHotSpot(crToolColorPicker);
  EXPECT_LT(tip.x(), 8);
  EXPECT_GT(tip.y(), 23);
  EXPECT_EQ(ToolCursorPicture(crToolColorPicker).pixel(tip), qRgb(0, 0, 0));
}

// The main window's crosses (10 and 11) are cursors of their own, centred on
// their middle pixel, unlike each other, the plain tool cross and the arrow;
// every other number shows what the tool list holds.
TEST(ToolCursors, TheScreenListHoldsTheTwoCrossesAndTheToolCursors) {
  for (int n : {crCross1, crCross2}) {
    const QCursor c = ScreenCursor(n);
    ExpectCrispCursor(c, n);
    EXPECT_EQ(c.hotSpot(), QPoint(15, 15)) << n;
    const QImage img = c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(img, ToolCursorPicture(255)) << n;
    // Both are still only numbers of the screen list, not tool cursors.
    EXPECT_FALSE(IsToolCursorNumber(n));
  }
  EXPECT_NE(ScreenCursor(crCross1).pixmap().toImage(), ScreenCursor(crCross2).pixmap().toImage());
  for (int n : {250, 326, 398}) {
    EXPECT_EQ(ScreenCursor(n).pixmap().toImage(), ToolCursor(n).pixmap().toImage()) << n;
    EXPECT_EQ(ScreenCursor(n).hotSpot(), ToolCursorHotSpot(n)) << n;
  }
  for (int n : {0, 9, 12, 257, 399}) EXPECT_EQ(ScreenCursor(n).shape(), Qt::ArrowCursor) << n;
}

}  // namespace
}  // namespace qtx
