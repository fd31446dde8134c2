// "Spherize" on Qt's offscreen platform, opened modally: a drag on the view
// turns the globe (a quarter turn per radius) under the grab-hand cursors,
// the radius box renders the disc at its size and sets typing past its end
// back, OK gives the soft disc on a transparent square, the box and "Fast
// Preview" come back on the next run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "document/forms/tool_cursors.h"
#include "os/folders.h"
#include "services/forms/help_context.h"
#include "test_support.h"
#include "tools/modal_test_support.h"
#include "tools/forms/sphere_form.h"

namespace qtx {
namespace {

using test::RunModal;

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {}) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                held, mods);
  QApplication::sendEvent(w, &e);
}

bool ShowsCursor(QWidget* w, int number) {
  const QCursor c = ScreenCursor(number);
  return w->cursor().pixmap().toImage() == c.pixmap().toImage() && w->cursor().hotSpot() == c.hotSpot();
}

// Five bands of columns around the globe (red 0, 60 .. 240), rows darker
// toward the south.
TBitmap32 Map() {
  TBitmap32 b(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) b.SetPixel(x, y, Color32(uint8_t(x / 40 * 60), uint8_t(255 - y * 2), 90, 255));
  return b;
}

class SphereForm : public ::testing::Test {
 protected:
  void SetUp() override { SetDocumentsFolderOverride(dir.Path / "docs"); }
  void TearDown() override { SetDocumentsFolderOverride({}); }
  test::TTempDir dir;
};

TEST_F(SphereForm, Texts) {
  TSphereForm f;
  EXPECT_EQ(f.windowTitle(), "Spherize");
  EXPECT_EQ(HelpContext(&f), 1038);
  EXPECT_EQ(f.minimumSize(), QSize(500, 400));
  EXPECT_EQ(f.RxSpinEdit->minimum(), 10);
  EXPECT_EQ(f.RxSpinEdit->maximum(), 1600);
  EXPECT_EQ(f.RxSpinEdit->value(), 100);
  EXPECT_EQ(f.CheckBox1->text(), "Fast Preview");
  EXPECT_FALSE(f.CheckBox1->isChecked());
  bool radius = false;
  for (QLabel* l : f.findChildren<QLabel*>()) radius |= l->text() == "Radius : " && l->buddy() == f.RxSpinEdit;
  EXPECT_TRUE(radius);
  const struct {
    QAbstractButton* Button;
    const char* Text;
    const char* Hint;
  } buttons[] = {{f.SpeedButton1, "+", "Zoom In"}, {f.SpeedButton2, "-", "Zoom Out"},
                 {f.SpeedButton3, "1:1", "Scales 1:1"}, {f.btnOk, "OK", ""}, {f.btnCancel, "Cancel", ""}};
  for (const auto& b : buttons) {
    EXPECT_EQ(b.Button->text(), b.Text);
    EXPECT_EQ(b.Button->toolTip(), b.Hint) << b.Text;
  }
  EXPECT_TRUE(f.btnOk->isDefault());
  EXPECT_TRUE(ShowsCursor(f.Dst, 252));
}

TEST_F(SphereForm, DragTurnsTheGlobeAndOkGivesTheSquareDisc) {
  TSphereForm f;
  f.SrcBitmap() = Map();
  const int result = RunModal(f, [&] {
    const TBitmap32& view = f.DstBitmap();
    const int cx = view.Width() / 2, cy = view.Height() / 2;
    EXPECT_EQ(f.Tool.ST.CenterX(), cx);
    // Longitude pi: the middle column (third band) faces the viewer.
    EXPECT_EQ(RedComponent(view.Pixel(cx, cy)), 120);
    EXPECT_NEAR(f.Tool.ST.Longitude(), kSpherePi, 1e-6);

    const QPoint from(f.Dst->width() / 2, f.Dst->height() / 2);
    Mouse(f.Dst, QEvent::MouseButtonPress, from, Qt::LeftButton);
    EXPECT_TRUE(ShowsCursor(f.Dst, 253));
    // Half a radius to the right: an eighth of a turn back.
    Mouse(f.Dst, QEvent::MouseMove, from + QPoint(50, 0), Qt::LeftButton);
    EXPECT_NEAR(f.Tool.ST.Longitude(), kSpherePi - kSphereHalfPi / 2, 1e-5);
    // With Shift the globe stays.
    Mouse(f.Dst, QEvent::MouseMove, from + QPoint(90, 40), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_NEAR(f.Tool.ST.Longitude(), kSpherePi - kSphereHalfPi / 2, 1e-5);
    EXPECT_NEAR(f.Tool.ST.Lattitude(), 0, 1e-6);
    // Another half radius: a quarter turn in all, the second band in front.
    Mouse(f.Dst, QEvent::MouseMove, from + QPoint(140, 40), Qt::LeftButton);
    Mouse(f.Dst, QEvent::MouseButtonRelease, from + QPoint(140, 40), Qt::NoButton);
    EXPECT_TRUE(ShowsCursor(f.Dst, 252));
    EXPECT_NEAR(f.Tool.ST.Longitude(), kSphereHalfPi, 1e-5);
    EXPECT_EQ(RedComponent(view.Pixel(cx, cy)), 60);
    f.RxSpinEdit->setValue(60);
    EXPECT_EQ(f.Tool.ST.Ray(), 60);
    f.btnOk->click();
  });
  ASSERT_EQ(result, QDialog::Accepted);
  // Round(2 x 60 + 10) on both sides, the disc centred and opaque, the
  // corners transparent.
  const TBitmap32& disc = f.DstBitmap();
  ASSERT_EQ(disc.Width(), 130);
  ASSERT_EQ(disc.Height(), 130);
  EXPECT_EQ(AlphaComponent(disc.Pixel(65, 65)), 255);
  EXPECT_EQ(RedComponent(disc.Pixel(65, 65)), 60);
  for (TPoint p : {TPoint{0, 0}, TPoint{129, 0}, TPoint{0, 129}, TPoint{129, 129}})
    EXPECT_EQ(AlphaComponent(disc.Pixel(p.X, p.Y)), 0) << p.X << "," << p.Y;
}

TEST_F(SphereForm, RadiusBoxAndKeptSettings) {
  {
    TSphereForm f;
    f.SrcBitmap() = Map();
    RunModal(f, [&] {
      const struct {
        const char* Typed;
        const char* Shown;
        float Ray;
      } cases[] = {{"2000", "1600", 1600}, {"150", "150", 150}, {"40", "40", 40}};
      for (const auto& c : cases) {
        f.RxSpinEdit->Edit()->selectAll();
        QTest::keyClicks(f.RxSpinEdit, c.Typed);
        EXPECT_EQ(f.RxSpinEdit->text(), c.Shown) << c.Typed;
        EXPECT_EQ(f.Tool.ST.Ray(), c.Ray) << c.Typed;
        // The view holds the disc and a margin of 15 pixels each way.
        EXPECT_GE(f.DstBitmap().Width(), 2 * c.Ray + 30) << c.Typed;
      }
      f.CheckBox1->click();
      EXPECT_TRUE(f.Tool.FastPreview);
      QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(f.result(), QDialog::Rejected);
  }
  TSphereForm g;
  EXPECT_EQ(g.RxSpinEdit->value(), 40);
  EXPECT_EQ(g.Tool.ST.Ray(), 40);
  EXPECT_TRUE(g.CheckBox1->isChecked());
  EXPECT_TRUE(g.Tool.FastPreview);
}

// A render answers the input that waits before it draws. Keys that came
// after a radius past the end (waiting while the large disc is drawn: the
// whole text selected, then another radius) land in the box as it stays:
// the box shows them, and the globe has their radius.
TEST_F(SphereForm, KeysWaitingAsATooLargeRadiusRendersStayInTheBox) {
  TSphereForm f;
  f.SrcBitmap() = Map();
  RunModal(f, [&] {
    QLineEdit* box = f.RxSpinEdit->Edit();
    box->selectAll();
    QTest::keyClicks(f.RxSpinEdit, "200");
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
    for (const char c : {'5', '0'})
      QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier,
                                                     QString(QChar(c))));
    QTest::keyClick(f.RxSpinEdit, Qt::Key_0);
    QCoreApplication::sendPostedEvents(box);
    EXPECT_EQ(f.RxSpinEdit->text(), "50");
    EXPECT_EQ(f.Tool.ST.Ray(), 50);
    EXPECT_LT(f.DstBitmap().Width(), 2 * 1600);
    QTest::keyClick(&f, Qt::Key_Escape);
  });
}

}  // namespace
}  // namespace qtx
