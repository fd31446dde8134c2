// Runs the form tests inside one QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "services/app_flags.h"
#include "services/forms/box_focus.h"
#include "textures/texture_state.h"

namespace {

// Run whole or in part, every case starts from the program's first state, as
// it does in a process of its own, and not from the texture or the flags the
// one before left (a custom texture of the last case would be installed by
// this case's first idle turn, into a store it never set up).
class TFirstStateForEveryCase : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    qtx::ResetProgramState();
    qtx::ResetTextureState();
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program's main window sets it up.
  qtx::InstallKeyboardRules();
  // The pauses that only let the user see a state would hold every test that
  // runs a command; the tests of those pauses turn them on (TShowingPauses).
  qtx::ProgramState().ShowingPauses = false;
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFirstStateForEveryCase);
  return RUN_ALL_TESTS();
}
