// The image-warping window: a stroke with the held button warps the view
// (never the source), the menu's mesh commands, and the result handed back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>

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

}  // namespace
}  // namespace qtx
