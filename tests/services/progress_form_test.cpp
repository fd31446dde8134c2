// The progress popup of a filter plug-in run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include "form_waits.h"
#include "services/forms/progress_form.h"

namespace qtx {
namespace {

// Counts the paint events of a widget.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  // Returning false lets the event go on to the bar, so counting does not keep it from painting.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

TEST(ProgressForm, DoProgressSetsTheBarAndRepaintsIt) {
  QWidget main;
  main.setGeometry(100, 100, 800, 600);
  TProgressForm form(&main);
  main.show();
  form.show();
  ASSERT_TRUE(test::WaitShown(&main));
  ASSERT_TRUE(test::WaitShown(&form));
  EXPECT_TRUE(form.isWindow());
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form.frameGeometry().center(), main.frameGeometry().center());

  struct Case {
    int done, total;
    // What the bar should hold afterwards. A done count outside the range is held to it: 15 of 10
    // gives 10, -2 of 10 gives 0. A total of 0 or -1 gives a range of 0 to 1 at value 0, since Qt
    // shows a busy indicator when minimum and maximum are both 0.
    int maximum, value;
  } cases[] = {
      {3, 10, 10, 3},  {10, 10, 10, 10}, {0, 250, 250, 0}, {15, 10, 10, 10},
      {-2, 10, 10, 0}, {0, 0, 1, 0},     {5, -1, 1, 0},
  };
  TPaintCounter counter;
  form.ProgressBar->installEventFilter(&counter);
  for (const Case& c : cases) {
    // No events are processed between this count and the check below, so the paint must happen
    // inside DoProgress; an update left in the queue would not count. The last case repeats the
    // range and value before it and must still repaint.
    const int paints = counter.Paints;
    form.DoProgress(c.done, c.total);
    EXPECT_EQ(form.ProgressBar->minimum(), 0) << c.done << "/" << c.total;
    EXPECT_EQ(form.ProgressBar->maximum(), c.maximum) << c.done << "/" << c.total;
    EXPECT_EQ(form.ProgressBar->value(), c.value) << c.done << "/" << c.total;
    EXPECT_GT(counter.Paints, paints) << "no repaint for " << c.done << "/" << c.total;
  }
}

}  // namespace
}  // namespace qtx
