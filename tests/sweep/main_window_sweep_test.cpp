// Every command of the main window's menus and tool bars, tried with a
// document open.
#include "sweep/sweep_support.h"

namespace qtx::test {
namespace {

class MainWindowSweep : public TSweepFixture {};

TEST_F(MainWindowSweep, HelpCommandsShowSomething) {
  form->CreateNewImage(64, 48, 0xFF808080u);
  for (const TSweepRow& row : {TSweepRow{"mnAbout"}}) {
    QAction* a = form->findChild<QAction*>(row.Name);
    ASSERT_NE(a, nullptr) << row.Name;
    const TSweepOutcome o = Sweep([a] { a->trigger(); }, row.InertBecause == nullptr);
    EXPECT_TRUE(o.Any()) << row.Name << ":" << o.Describe();
    CloseModelessWindows();
  }
}

}  // namespace
}  // namespace qtx::test
