// The tool-bar pictures shipped beside the executable: every name the
// program asks for gives both sizes, drawn on a transparent ground; names
// that are not pictures give an empty icon.
#include "services/forms/program_icons.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPixmap>

namespace qtx {
namespace {

TEST(ProgramIconsTest, EveryNameGivesBothSizesOnATransparentGround) {
  for (const char* name : kProgramIconNames) {
    SCOPED_TRACE(name);
    const QIcon icon = ProgramIcon(name);
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : kProgramIconSides) {
      SCOPED_TRACE(side);
      EXPECT_TRUE(sizes.contains(QSize(side, side)));
      const QImage img = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
      ASSERT_EQ(img.size(), QSize(side, side));
      // Clear corners, and a picture in between.
      EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
      EXPECT_EQ(qAlpha(img.pixel(side - 1, 0)), 0);
      int opaque = 0;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
      EXPECT_GT(opaque, side * side / 20);
    }
    // The second request is the kept icon.
    EXPECT_EQ(ProgramIcon(name).cacheKey(), icon.cacheKey());
  }
}

TEST(ProgramIconsTest, NamesThatAreNoPictureGiveAnEmptyIcon) {
  for (const char* name : {"no_such_icon", "", "../Icons/new", "new_24", "Data/Icons/new", "new.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ProgramIcon(name).isNull());
  }
  EXPECT_TRUE(ProgramIcon(nullptr).isNull());
  QAction action("Action");
  SetToolBarIcon(action, "no_such_icon");
  EXPECT_TRUE(action.icon().isNull());
  EXPECT_EQ(action.text(), "Action");
}

}  // namespace
}  // namespace qtx
