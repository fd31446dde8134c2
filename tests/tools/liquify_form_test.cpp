// The image-warping window: a stroke with the held button warps the view
// (never the source), the menu's mesh commands, and the result handed back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>

#include "document/document.h"
#include "form_waits.h"
#include "os/folders.h"
#include "test_support.h"
#include "tools/forms/liquify_form.h"
#include "tools/modal_test_support.h"

namespace qtx {
namespace {

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(LiquifyForm, AStrokeWarpsTheViewAndResetMeshTakesItBack) {
  test::TTempDir dir;
  SetDocumentsFolderOverride(dir.Path / "docs");
  TLiquifyForm form;
  form.Src() = test::NoiseBitmap(120, 90, 5);
  const TBitmap32 source = form.Src();
  const int result = test::RunModal(form, [&] {
    form.SizeBar->setValue(41);
    Mouse(form.View, QEvent::MouseButtonPress, {40, 45}, Qt::LeftButton);
    for (int x = 45; x <= 80; x += 5) Mouse(form.View, QEvent::MouseMove, {x, 45}, Qt::LeftButton);
    Mouse(form.View, QEvent::MouseButtonRelease, {80, 45}, Qt::LeftButton);
    EXPECT_FALSE(test::SamePixels(form.DstImg(), source));
    EXPECT_TRUE(test::SamePixels(form.Warp.Src, source));  // the source never changes
    // Saved and read back, the mesh gives the same view.
    const TBitmap32 warped = form.DstImg();
    ASSERT_TRUE(form.SaveMesh(QString::fromStdString((dir / "stroke").string())));
    form.ResetMesh();
    EXPECT_TRUE(test::SamePixels(form.DstImg(), source));
    ASSERT_TRUE(form.OpenMesh(QString::fromStdString((dir / "stroke.msh").string())));
    EXPECT_TRUE(test::SamePixels(form.DstImg(), warped));
    form.accept();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(form.DstImg().Width(), 120);
  SetDocumentsFolderOverride({});
}

// The tool panel scrolls when the window is lower than the panel (a small
// screen, or a window the user made lower); OK and Cancel stay in sight at
// every height the window takes, down to its least one.
TEST(LiquifyForm, OkAndCancelStayInSightWhenThePanelScrolls) {
  TLiquifyForm form;
  form.Src() = test::NoiseBitmap(120, 90, 5);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* ok = form.findChild<QPushButton*>("btnOk");
  auto* cancel = form.findChild<QPushButton*>("btnCancel");
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  // As it opens on a 1600 x 1000 and on a 1024 x 640 screen (client heights
  // under openbox), and at its least height.
  for (const int height : {936, 569, form.minimumSizeHint().height()}) {
    SCOPED_TRACE("window height " + std::to_string(height));
    form.resize(900, height);
    QApplication::processEvents();
    ASSERT_LE(form.height(), std::max(height, form.minimumSizeHint().height()));
    for (QPushButton* b : {ok, cancel}) {
      EXPECT_TRUE(b->isVisible());
      EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << b->objectName().toStdString() << " is not wholly in sight";
      EXPECT_TRUE(form.rect().contains(QRect(b->mapTo(&form, QPoint(0, 0)), b->size())));
    }
  }
  form.close();
}

// The background of the view's control: 8 x 8 squares over all of it, grey
// at its top-left, also beside a picture smaller than the control and under
// the picture's clear pixels (in the control's own phase there).
TEST(LiquifyForm, TheCheckerboardCoversTheWholeControlFromItsTopLeft) {
  test::TTempDir dir;
  SetDocumentsFolderOverride(dir.Path / "docs");
  struct TRestore {
    ~TRestore() { SetDocumentsFolderOverride({}); }
  } restore;
  TLiquifyForm form;
  // A 101 x 77 picture: its left half opaque noise, its right half clear.
  TBitmap32 picture = test::NoiseBitmap(101, 77, 7);
  for (int y = 0; y < 77; ++y)
    for (int x = 0; x < 101; ++x) picture.SetPixel(x, y, x < 50 ? picture.Pixel(x, y) | 0xFF000000u : 0u);
  form.Src() = picture;
  form.show();
  ASSERT_TRUE(test::WaitShown(&form));
  form.View->BrushLayer.SetCenter(QPoint(-1000, -1000));  // the brush outline out of sight
  QWidget* control = form.View->parentWidget();  // the area the view lies in
  ASSERT_GT(control->width(), 101 + 16);
  ASSERT_GT(control->height(), 77 + 16);
  const QImage shown = control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shown.size(), control->size());
  const QPoint at = form.View->mapTo(control, QPoint(0, 0));  // the picture's place in the control
  ASSERT_GT(at.x(), 0);
  ASSERT_GT(at.y(), 0);
  const auto square = [](QPoint p) {
    return ((p.x() / kCheckerSquare + p.y() / kCheckerSquare) % 2 == 0) ? QRgb(kCheckerGrey) : QRgb(kCheckerWhite);
  };
  // Where the view's bitmap is opaque it shows; where it is clear, or beside
  // it, the squares in the control's own phase.
  const TBitmap32& view = form.DstImg();
  ASSERT_EQ(view.Width(), 101);
  int checked = 0, clear = 0;
  for (int y = 0; y < shown.height(); y += 3)
    for (int x = 0; x < shown.width(); x += 3) {
      const QPoint p(x, y), inView = p - at;
      const bool inside = inView.x() >= 0 && inView.x() < 101 && inView.y() >= 0 && inView.y() < 77;
      const TColor32 c = inside ? view.Pixel(inView.x(), inView.y()) : 0;
      if (AlphaComponent(c) != 0 && AlphaComponent(c) != 255) continue;
      const QRgb expected = AlphaComponent(c) == 255 ? QRgb(c) : square(p);
      if (shown.pixel(p) != expected) {
        ADD_FAILURE() << "at " << x << ", " << y << " (view " << inView.x() << ", " << inView.y() << "): " << std::hex
                      << shown.pixel(p) << " instead of " << expected;
        return;
      }
      ++checked;
      clear += inside && AlphaComponent(c) == 0;
    }
  EXPECT_GT(clear, 300);  // the picture's clear half was seen
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(shown.pixel(0, 0), QRgb(kCheckerGrey));
  EXPECT_EQ(shown.pixel(kCheckerSquare, 0), QRgb(kCheckerWhite));
  form.close();
}

}  // namespace
}  // namespace qtx
