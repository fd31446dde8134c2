#include "services/forms/box_focus.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "form_waits.h"

namespace qtx {
namespace {

// A click on a list box whose release the program handles late (it was
// held up past the double-click time between the press and the release)
// leaves the list open: the window system's times say the click was quick.
// A press the user held that long and let go closes the list, as it does in
// the toolkit.
TEST(ListBoxClick, AQuickClickLeavesTheListOpenHoweverLateItsReleaseIsHandled) {
  const int doubleClick = QApplication::doubleClickInterval();
  struct TCase {
    const char* What;
    int HeldMs;  // between the press and the release, by the window system's clock
    bool Open;
  };
  for (const TCase& c : {TCase{"a quick click", 1, true},
                         TCase{"a press held longer than a double click", doubleClick + 200, false}}) {
    SCOPED_TRACE(c.What);
    QWidget window;
    auto* box = new QComboBox(&window);
    box->addItems({"Cone", "Cube", "Sphere", "Torus"});
    (new QVBoxLayout(&window))->addWidget(box);
    window.resize(240, 80);
    window.show();
    ASSERT_TRUE(test::WaitShown(&window));
    const QPoint at = box->mapTo(&window, box->rect().center());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(test::WaitFor([box] { return box->view()->isVisible(); }));
    // The program is busy past the double-click time (its timers come due)
    // before it gets to the release.
    QElapsedTimer busy;
    busy.start();
    ASSERT_TRUE(test::WaitFor([&busy, doubleClick] { return busy.elapsed() > doubleClick + 100; }));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at, c.HeldMs);
    EXPECT_EQ(box->view()->isVisible(), c.Open);
    box->hidePopup();
  }
}

}  // namespace
}  // namespace qtx
