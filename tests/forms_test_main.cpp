// Runs the form tests inside one QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "services/forms/box_focus.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program's main window sets it up.
  qtx::InstallKeyboardRules();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
