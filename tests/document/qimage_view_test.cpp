#include <gtest/gtest.h>

#include <QPainter>

#include "gr32/qimage_view.h"

namespace qtx {
namespace {

TEST(QImageView, WrapsTheBitmapWithoutACopy) {
  TBitmap32 b(4, 3);
  b.Clear(0x80402010u);
  QImage img = AsQImage(b);
  ASSERT_EQ(img.format(), QImage::Format_ARGB32);
  EXPECT_EQ(img.constBits(), reinterpret_cast<const uchar*>(b.Bits()));  // same memory
  EXPECT_EQ(img.pixel(1, 1), 0x80402010u);
  // Painting through the image changes the bitmap itself.
  {
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, 1, 1, QColor(255, 0, 0, 255));
  }
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_TRUE(AsQImage(TBitmap32()).isNull());
}

}  // namespace
}  // namespace qtx
