// The "Curves" window on Qt's offscreen platform: shown modally over a
// document, a drag on the graph shows the result in the document, OK keeps
// it as one undo step, Cancel and Esc put the picture back exactly.
#include "form_waits.h"
#include "tools/forms/curves_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "document/document.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"

namespace qtx {
namespace {

TBitmap32 Picture() {
  TBitmap32 b(32, 8);
  for (int i = 0; i < 256; ++i)
    b.Bits()[i] = 0xFF000000u | (TColor32(i) << 16) | (TColor32(255 - i) << 8) | TColor32((i * 5) & 255);
  return b;
}

void Mouse(QWidget* w, QEvent::Type type, int x, int y) {
  const QPointF at(x, y);
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Runs the window modally; `act` runs once it is up and must close it.
int RunModal(TfrmQTXCurves& form, const std::function<void()>& act) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    if (test::WaitFor([&] { return QApplication::activeModalWidget() == &form && form.isVisible(); }))
      act();
    ran = true;
    if (form.isVisible()) form.reject();  // never leave the loop hanging
  });
  const int r = form.exec();
  EXPECT_TRUE(ran);
  return r;
}

struct TFixture {
  test::TTempDir Dir;
  TDocument Doc{Dir.Path};
  test::TFakeToolHost Host{&Doc};
  TFixture() { Doc.Background = Picture(); }
};

TEST(CurvesForm, DragShowsTheResultOkKeepsItAsOneUndoStep) {
  TFixture f;
  TfrmQTXCurves form(nullptr, &f.Host);
  EXPECT_EQ(form.windowTitle(), "Curves");
  TBitmap32 shown;
  const int r = RunModal(form, [&] {
    EXPECT_EQ(form.cmbbxCurvesChannel->currentText(), "Value");
    EXPECT_TRUE(form.spdbtnSmoothCurve->isChecked());
    // Pull the middle of the value curve up: press at (128, 128), drag up.
    Mouse(form.img32Graph, QEvent::MouseButtonPress, 128, 128);
    Mouse(form.img32Graph, QEvent::MouseMove, 128, 60);
    EXPECT_EQ(form.lblXCoord->text(), "X: 128");
    EXPECT_EQ(form.lblYCoord->text(), "Y: 58");  // (60 - 3) / 250 x 255 = 58.1
    EXPECT_TRUE(test::SamePixels(f.Doc.Background, Picture()));  // shown on release
    Mouse(form.img32Graph, QEvent::MouseButtonRelease, 128, 60);
    EXPECT_FALSE(test::SamePixels(f.Doc.Background, Picture()));
    // Brighter: red 128 of pixel 128 went up.
    EXPECT_GT(RedComponent(f.Doc.Background.Bits()[128]), 128);
    shown = f.Doc.Background;
    QTest::mouseClick(form.btbtnOK, Qt::LeftButton);
  });
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_TRUE(test::SamePixels(f.Doc.Background, shown));
  EXPECT_GE(f.Host.Repaints, 1);
  f.Doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(f.Doc.Background, Picture()));
}

TEST(CurvesForm, CancelAndEscPutThePictureBack) {
  for (bool esc : {false, true}) {
    TFixture f;
    TfrmQTXCurves form(nullptr, &f.Host);
    const int r = RunModal(form, [&] {
      // Red channel, then a reset and a new point: each shows in the document.
      form.cmbbxCurvesChannel->setCurrentIndex(1);
      emit form.cmbbxCurvesChannel->activated(1);
      Mouse(form.img32Graph, QEvent::MouseButtonPress, 60, 30);
      Mouse(form.img32Graph, QEvent::MouseButtonRelease, 60, 30);
      EXPECT_FALSE(test::SamePixels(f.Doc.Background, Picture()));
      if (esc)
        QTest::keyClick(&form, Qt::Key_Escape);
      else
        QTest::mouseClick(form.btbtnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_TRUE(test::SamePixels(f.Doc.Background, Picture())) << esc;
  }
}

TEST(CurvesForm, EveryShowingStartsFresh) {
  TFixture f;
  TfrmQTXCurves form(nullptr, &f.Host);
  RunModal(form, [&] {
    form.cmbbxCurvesChannel->setCurrentIndex(2);
    emit form.cmbbxCurvesChannel->activated(2);
    QTest::mouseClick(form.spdbtnFreeCurve, Qt::LeftButton);
    EXPECT_EQ(form.Model.Tool().f_curves.curve_type[2], 1);
    QTest::mouseClick(form.spdbtnLogHistogram, Qt::LeftButton);
    form.reject();
  });
  RunModal(form, [&] {
    EXPECT_EQ(form.cmbbxCurvesChannel->currentIndex(), 0);
    EXPECT_TRUE(form.spdbtnSmoothCurve->isChecked());
    EXPECT_TRUE(form.spdbtnLinearHistogram->isChecked());
    EXPECT_EQ(form.Model.Tool().f_curves.curve_type[2], 0);
    QTest::keyClick(&form, Qt::Key_Return);  // Enter is OK
  });
  EXPECT_TRUE(test::SamePixels(f.Doc.Background, Picture()));  // OK without a change changes nothing
}

}  // namespace
}  // namespace qtx
