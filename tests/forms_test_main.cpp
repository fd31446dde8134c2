// Runs the form tests inside one QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "services/app_flags.h"
#include "services/forms/box_focus.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program's main window sets it up.
  qtx::InstallKeyboardRules();
  // The pauses that only let the user see a state would hold every test that
  // runs a command; the tests of those pauses turn them on (TShowingPauses).
  qtx::ProgramState().ShowingPauses = false;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
