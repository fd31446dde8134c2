// The keyboard in the tool windows of the Image and Effects menus, each
// opened by its menu command as a user opens it, twice: the window has the
// keyboard once it is up, on its first box (the keyboard taken on by Tab
// before it ends is there again at the next opening), Esc cancels it and
// leaves the document as it was, and the window system's close (a window
// manager's Alt+F4) closes that window and nothing else: no question comes
// up, the main window stays, and its menus are back for the next command.
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>

#include "os/folders.h"
#include "sweep/command_sweep.h"
#include "sweep/dialog_walk.h"

namespace qtx::test {
namespace {

// The commands, by their object names; "Effects" stands for the first entry
// of the Effects menu that opens the filter gallery.
const char* const kToolWindowCommands[] = {
    // Image menu
    "mnResize", "mnExpand", "mnLevels", "mnCurves", "mnColorBalance", "mnColor", "mnRecolor", "mnColorExchange",
    "mnModifyColor", "mnEqualizeBrightness", "mnFlareFX", "mnResynthesizer", "mnScroll", "mnSpread",
    "mnMakeSeamless", "mnDeformation", "mnLiquify", "mnTransformingPerspective", "mnSpherize", "mn3DPreview",
    // Effects menu
    "Effects",
};

// How the user ends the window.
enum class TEnd { Escape, WindowClose };

// What happened to the window a command brought up.
struct TToolWindowRun {
  std::string Window;         // the window that came up (class, name, title)
  bool TookKeyboard = false;  // it became the active window
  std::string KeyboardFault;  // where the keyboard was as it came up, when wrong
  std::string KeyboardOn;     // the control that had the keyboard
  bool Gone = false;          // the key or the close took it off the screen
};

// The box that has the keyboard as the window opens, where the window has
// one to name (the first box the user types into).
const std::map<std::string, std::string>& FirstBoxes() {
  static const std::map<std::string, std::string> boxes = {
      {"mnLevels", "updwnLevelsLowInput"}, {"mnColorBalance", "edtCyanToRed"}, {"mnFlareFX", "EditX"},
      {"mnResynthesizer", "edtAutism"},
  };
  return boxes;
}

class ToolWindowKeys : public TCommandSweep, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    // What the program's start sets up for the tools (the gallery's effects
    // among them), the user's copies in the test's folder.
    SetUserDataFolderOverride(FUserData.Path);
    FTools.emplace();
    TCommandSweep::SetUp();
    Fresh();
  }
  void TearDown() override {
    TCommandSweep::TearDown();
    FTools.reset();
    SetUserDataFolderOverride({});
  }
  // The command of this case, with its menu opened as a user opens it.
  QAction* OpenCommand() {
    Settle();  // the idle pass enables the commands
    const std::string name = GetParam();
    QAction* command = nullptr;
    if (name == "Effects") {
      for (QAction* category : form->mnEffects->actions())
        for (QAction* a : category->menu() ? category->menu()->actions() : QList<QAction*>())
          if (!command && !a->isSeparator() && !a->data().toBool()) command = a;
    } else {
      command = NamedAction(name);
    }
    QMenu* menu = command ? MenuBarMenuOf(command) : nullptr;
    if (!menu) return nullptr;
    const std::string why = OpenMenuBarMenu(menu);
    EXPECT_EQ(why, "");
    return why.empty() && Reachable(command) ? command : nullptr;
  }

  // Runs the command and, from inside the window it brings up (a modal one
  // holds its own event loop), waits with the forms' bound until that window
  // is the active one, then ends it with `end` and waits, with the same
  // bound, until it is gone. A window still up then is closed, so that
  // nothing is left waiting.
  TToolWindowRun Run(QAction& command, TEnd end) {
    TToolWindowRun run;
    std::set<const QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) before.insert(w);
    QPointer<QWidget> window;
    enum { kComingUp, kTakingKeyboard, kGoing, kDone } stage = kComingUp;
    QElapsedTimer clock;
    clock.start();
    auto next = [&](auto to) {
      stage = to;
      clock.restart();
    };
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const bool late = clock.elapsed() > kFormWaitMs;
      switch (stage) {
        case kComingUp:
          for (QWidget* w : QApplication::topLevelWidgets())
            if (!window && w->isVisible() && !before.count(w) && qobject_cast<QDialog*>(w)) window = w;
          if (window) {
            run.Window = WidgetName(window);
            next(kTakingKeyboard);
          } else if (late) {
            next(kDone);
          }
          return;
        case kTakingKeyboard: {
          if (!window) return next(kDone);
          run.TookKeyboard = QApplication::activeWindow() == window;
          QWidget* focus = QApplication::focusWidget();
          const bool focused = focus && focus->window() == window;
          if ((!run.TookKeyboard || !focused) && !late) return;
          const std::vector<std::string> faults = KeyboardNotOnFirstBox(*window);
          run.KeyboardFault = faults.empty() ? "" : faults.front();
          run.KeyboardOn = ControlName(focus);
          // The user takes the keyboard on before the window ends: where it
          // is then is not where the next opening starts.
          if (focused) QTest::keyClick(focus, Qt::Key_Tab);
          next(kGoing);
          // What the window said as it came up is not the user's doing.
          FMessages.clear();
          if (end == TEnd::Escape) {
            // As the keyboard sends it: to the widget with the focus, else
            // to the active window.
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            QTest::keyClick(to ? to : form.get(), Qt::Key_Escape);
          } else {
            QCloseEvent close;
            QApplication::sendEvent(window->windowHandle(), &close);
          }
          return;
        }
        case kGoing:
          run.Gone = !window || !window->isVisible();
          if (!run.Gone && !late) return;
          if (!run.Gone) {
            if (auto* d = qobject_cast<QDialog*>(window.data())) d->reject();
            else window->close();
          }
          next(kDone);
          return;
        case kDone:
          return;
      }
    });
    poll.start();
    QTimer::singleShot(0, &command, [&command] { command.trigger(); });
    EXPECT_TRUE(WaitFor([&] { return stage == kDone && !QApplication::activeModalWidget(); }, 4 * kFormWaitMs));
    Settle();
    return run;
  }

  void Check(TEnd end, const char* how, const char* opening) {
    const uint64_t document = DocumentFingerprint(*form->ActiveView());
    QAction* command = OpenCommand();
    ASSERT_NE(command, nullptr) << GetParam() << " cannot be reached";
    const TToolWindowRun run = Run(*command, end);
    ASSERT_FALSE(run.Window.empty()) << GetParam() << ": no window came up";
    EXPECT_TRUE(run.TookKeyboard) << run.Window << " does not have the keyboard";
    EXPECT_EQ(run.KeyboardFault, "") << run.Window << ", " << opening;
    if (const auto box = FirstBoxes().find(GetParam()); box != FirstBoxes().end()) {
      EXPECT_EQ(run.KeyboardOn, box->second) << run.Window << ", " << opening;
    }
    EXPECT_TRUE(run.Gone) << run.Window << " is still up after " << how;
    EXPECT_TRUE(form->isVisible()) << how << " in " << run.Window << " closed the main window";
    EXPECT_TRUE(form->menuBar()->isVisible() && form->menuBar()->isEnabled())
        << "the menus are not back after " << how << " in " << run.Window;
    EXPECT_TRUE(FMessages.empty()) << how << " in " << run.Window << " brought up: " << FMessages.front();
    ASSERT_NE(form->ActiveView(), nullptr);
    EXPECT_EQ(DocumentFingerprint(*form->ActiveView()), document) << how << " in " << run.Window
                                                                  << " changed the document";
  }

  TTempDir FUserData;
  std::optional<TProgramTools> FTools;
};

TEST_P(ToolWindowKeys, TheWindowHasTheKeyboardEscCancelsItAndItsCloseClosesItAlone) {
  Check(TEnd::Escape, "Esc", "first opening");
  // Opened again: closed by the window system, as Alt+F4 does.
  Check(TEnd::WindowClose, "the window's close", "second opening");
}

INSTANTIATE_TEST_SUITE_P(ImageAndEffectsMenus, ToolWindowKeys, ::testing::ValuesIn(kToolWindowCommands),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace qtx::test
