#include <gtest/gtest.h>

#include <QMdiArea>
#include <QProgressBar>

#include "shell/forms/main_form.h"

namespace qtx {
namespace {

TEST(MainForm, OpensWithTitleEmptyMdiAreaAndProgressBar) {
  TMainFormQTX form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QString("Pattern Loom"));
  ASSERT_NE(form.MDIArea, nullptr);
  EXPECT_TRUE(form.MDIArea->subWindowList().isEmpty());
  EXPECT_EQ(form.Progress->minimum(), 0);
  EXPECT_EQ(form.Progress->maximum(), 10);
  EXPECT_EQ(form.Progress->value(), 0);
  // The form is the program's progress sink while it lives.
  EXPECT_EQ(&qtx::Progress(), static_cast<IProgress*>(&form));
}

TEST(MainForm, ProgressStepsWrapAtMaximumAndCompleteResets) {
  TMainFormQTX form;
  for (int i = 1; i <= 10; ++i) {
    form.ProgressStepIt();
    EXPECT_EQ(form.Progress->value(), i);
  }
  form.ProgressStepIt();  // at the maximum the bar wraps first
  EXPECT_EQ(form.Progress->value(), 1);
  form.ProgressComplete();
  EXPECT_EQ(form.Progress->value(), 0);
}

TEST(MainForm, ProgressSinkFallsBackToSilentWhenTheFormCloses) {
  {
    TMainFormQTX form;
  }
  EXPECT_NE(dynamic_cast<TSilentProgress*>(&qtx::Progress()), nullptr);
}

}  // namespace
}  // namespace qtx
