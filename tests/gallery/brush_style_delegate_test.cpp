// The brush-stroke style items drawn into pictures on Qt's offscreen
// platform: the backgrounds of both themes, the selected look and the text.
#include "gallery/forms/brush_style_delegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include "gallery/gallery_controls.h"
#include "services/app_flags.h"

namespace qtx {
namespace {

constexpr int kWidth = 260;

// Pixels of a picture that differ from its background.
int InkPixels(const QImage& image, QRgb background) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != background;
  return ink;
}

// The item drawn alone on a picture of its own size (filled red first, so
// that an unfilled part shows).
QImage DrawItem(int index, TBrushStyleItemLook look, const QString& text) {
  QImage image(kWidth, kBrushStyleItemHeight, QImage::Format_RGB32);
  image.fill(Qt::red);
  QPainter painter(&image);
  DrawBrushStyleItem(painter, image.rect(), text, index, look, QApplication::font());
  return image;
}

TEST(BrushStyleDelegate, BackgroundsByThemeParityAndSelection) {
  struct TCase {
    int index;
    bool dropped, selected, dark;
    QRgb background;
    QRgb ink;  // the colour the text is drawn in
  } cases[] = {
      {0, true, false, false, qRgb(0xFF, 0xFF, 0xFF), qRgb(0, 0, 0)},
      {1, true, false, false, qRgb(0xEE, 0xF3, 0xF4), qRgb(0, 0, 0)},
      {1, false, false, false, qRgb(0xFF, 0xFF, 0xFF), qRgb(0, 0, 0)},
      {2, true, false, true, qRgb(0, 0, 0), qRgb(0xFF, 0xFF, 0xFF)},
      {3, true, false, true, qRgb(0x27, 0x27, 0x27), qRgb(0xFF, 0xFF, 0xFF)},
      {3, true, true, true, qRgb(0xC5, 0xD1, 0xF8), qRgb(0, 0, 0xFF)},
      {4, true, true, false, qRgb(0xC5, 0xD1, 0xF8), qRgb(0, 0, 0xFF)},
  };
  const QString item = QString::fromStdString(BrushStrokeStyles()[12]);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << (c.dropped ? " dropped" : "") << (c.selected ? " selected" : "")
                                    << (c.dark ? " dark" : ""));
    const QImage image = DrawItem(c.index, {c.dropped, c.selected, c.dark}, item);
    // The right end of each line is background: filled, no red left.
    EXPECT_EQ(image.pixel(kWidth - 2, 2), c.background);
    EXPECT_EQ(image.pixel(kWidth - 2, kBrushStyleItemHeight - 2), c.background);
    EXPECT_EQ(InkPixels(image, qRgb(255, 0, 0)), kWidth * kBrushStyleItemHeight);
    // Text was drawn, in its colour somewhere.
    EXPECT_GT(InkPixels(image, c.background), 200);
    bool inkFound = false;
    for (int y = 0; y < image.height() && !inkFound; ++y)
      for (int x = 0; x < image.width() && !inkFound; ++x) inkFound = image.pixel(x, y) == c.ink;
    EXPECT_TRUE(inkFound);
  }
}

// Each of the three lines sits in its own band: title from the top, the
// credit from 20 px, the painter from 40 px; the code is not shown.
TEST(BrushStyleDelegate, ThreeLinesInTheirBands) {
  const QRgb white = qRgb(255, 255, 255);
  auto bandInk = [&](const QImage& image, int top, int bottom) {
    return InkPixels(image.copy(0, top, kWidth, bottom - top), white);
  };
  const QImage full = DrawItem(0, {}, "Title;Inspired by:;Painter;CODE");
  const QImage titleOnly = DrawItem(0, {}, "Title");
  EXPECT_GT(bandInk(full, 0, 18), 20);
  EXPECT_GT(bandInk(full, 24, 38), 20);
  EXPECT_GT(bandInk(full, 44, 60), 20);
  EXPECT_EQ(bandInk(titleOnly, 24, kBrushStyleItemHeight), 0);
  // The fourth field adds nothing.
  EXPECT_EQ(full, DrawItem(0, {}, "Title;Inspired by:;Painter;OTHER"));
}

TEST(BrushStyleDelegate, TheComboListsSixItemsOf65Pixels) {
  DarkThemeActive() = false;
  QComboBox combo;
  for (const std::string& s : BrushStrokeStyles()) combo.addItem(QString::fromStdString(s));
  InstallBrushStyleDelegate(combo);
  EXPECT_EQ(combo.maxVisibleItems(), 6);
  auto* delegate = dynamic_cast<TBrushStyleDelegate*>(combo.itemDelegate());
  ASSERT_NE(delegate, nullptr);
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, kWidth, kBrushStyleItemHeight);
  option.font = QApplication::font();
  const QModelIndex odd = combo.model()->index(1, 0);
  EXPECT_EQ(delegate->sizeHint(option, odd).height(), 65);

  // An odd item of the open list on the light theme, then selected.
  QImage image(kWidth, kBrushStyleItemHeight, QImage::Format_RGB32);
  image.fill(Qt::red);
  {
    QPainter painter(&image);
    delegate->paint(&painter, option, odd);
  }
  EXPECT_EQ(image.pixel(kWidth - 2, 2), qRgb(0xEE, 0xF3, 0xF4));
  option.state |= QStyle::State_Selected;
  {
    QPainter painter(&image);
    delegate->paint(&painter, option, odd);
  }
  EXPECT_EQ(image.pixel(kWidth - 2, 2), qRgb(0xC5, 0xD1, 0xF8));
}

}  // namespace
}  // namespace qtx
