#include "services/forms/run_gate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "form_waits.h"

namespace qtx {
namespace {

// Text typed key by key as the window system brings it.
void TypeInto(QWindow* window, const QString& text) {
  for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

// A main window and a tool window with a box and two buttons; the gate
// between them and the user, with a count of the stops it asked for.
class RunGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = std::make_unique<QMainWindow>();
    main->setCentralWidget(new QLineEdit);
    main->resize(300, 200);
    main->show();
    ASSERT_TRUE(test::WaitShown(main.get()));
    gate = std::make_unique<TRunGate>(main.get(), [this] { ++stops; });
    tool = new QDialog(main.get(), Qt::Tool);
    auto* layout = new QVBoxLayout(tool);
    box = new QLineEdit(tool);
    ok = new QPushButton("OK", tool);
    cancel = new QPushButton("Cancel", tool);
    for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
      layout->addWidget(w);
    QObject::connect(ok, &QPushButton::clicked, tool, [this] { ++clicks; });
    QObject::connect(cancel, &QPushButton::clicked, tool, &QDialog::reject);
    tool->show();
    ASSERT_TRUE(test::WaitShown(tool));
    box->setFocus();
    ASSERT_TRUE(test::WaitFor([this] { return box->hasFocus(); }));
  }
  void TearDown() override {
    gate.reset();
    main.reset();
  }
  // What a run does: it lets the program answer meanwhile.
  void Pump() { QApplication::processEvents(); }
  // Once the gate has delivered what it held (and run what waits after it).
  bool Delivered() {
    bool after = false;
    gate->AfterHeldInput(tool, [&after] { after = true; });
    return test::WaitFor([&after] { return after; });
  }

  std::unique_ptr<QMainWindow> main;
  std::unique_ptr<TRunGate> gate;
  QDialog* tool = nullptr;
  QLineEdit* box = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  int stops = 0;
  int clicks = 0;
};

// Esc typed into a tool window while work runs: the work is asked to stop,
// the window stays while the work is on the stack, and takes the key (as
// its Cancel) once the work has ended.
TEST_F(RunGateTest, AKeyDuringWorkStopsItAndReachesItsWindowAfterIt) {
  gate->Arm();
  QTest::keyClick(tool->windowHandle(), Qt::Key_Escape);
  Pump();
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(tool->isVisible());
  gate->Disarm();
  EXPECT_TRUE(test::WaitFor([this] { return !tool->isVisible(); }));
  EXPECT_EQ(tool->result(), QDialog::Rejected);
}

// Typed text arrives whole and in order, after the work.
TEST_F(RunGateTest, KeysTypedDuringWorkArriveInOrderAfterIt) {
  gate->Arm();
  TypeInto(tool->windowHandle(), "1500");
  Pump();
  EXPECT_EQ(box->text(), "");
  EXPECT_GE(stops, 1);
  gate->Disarm();
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(box->text(), "1500");
}

// The window manager's close (Alt+F4, the frame's close box) waits as
// well; the program's own close of a window goes at once.
TEST_F(RunGateTest, AWindowClosedDuringWorkGoesOnceTheWorkHasEnded) {
  gate->Arm();
  EXPECT_TRUE(gate->WindowSystemClose(tool->windowHandle()));
  Pump();
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(tool->isVisible());
  gate->Disarm();
  EXPECT_TRUE(test::WaitFor([this] { return !tool->isVisible(); }));
  EXPECT_EQ(tool->result(), QDialog::Rejected);

  tool->show();
  ASSERT_TRUE(test::WaitShown(tool));
  gate->Arm();
  tool->close();
  EXPECT_FALSE(tool->isVisible());
  EXPECT_EQ(stops, 1);
  gate->Disarm();
  // Outside work the window manager's close goes through.
  tool->show();
  ASSERT_TRUE(test::WaitShown(tool));
  EXPECT_FALSE(gate->WindowSystemClose(tool->windowHandle()));
}

// A window that a modal dialog owns (the help asked for in it) takes what
// was held for it: closed while work ran, it goes once the work has ended,
// and keys typed into it reach it.
TEST_F(RunGateTest, AWindowOwnedByAModalDialogTakesItsHeldInput) {
  tool->setWindowModality(Qt::ApplicationModal);
  tool->hide();
  tool->show();
  ASSERT_TRUE(test::WaitShown(tool));
  ASSERT_EQ(QApplication::activeModalWidget(), tool);
  QWidget help;
  auto* field = new QLineEdit(&help);
  help.winId();
  help.windowHandle()->setTransientParent(tool->windowHandle());
  help.show();
  ASSERT_TRUE(test::WaitShown(&help));
  field->setFocus();

  gate->Arm();
  TypeInto(help.windowHandle(), "ab");
  Pump();
  gate->Disarm();
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(field->text(), "ab");

  gate->Arm();
  EXPECT_TRUE(gate->WindowSystemClose(help.windowHandle()));
  Pump();
  EXPECT_TRUE(help.isVisible());
  gate->Disarm();
  EXPECT_TRUE(test::WaitFor([&help] { return !help.isVisible(); }));
  // The dialog's own modality still keeps the main window's input from it.
  gate->Arm();
  QTest::keyClick(main->windowHandle(), Qt::Key_X);
  gate->Disarm();
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(static_cast<QLineEdit*>(main->centralWidget())->text(), "");
}

// A click lands where it was aimed, once; a button let go alone asks for
// no stop. The user is known to wait from the click until it has acted
// (what only shows the work's end does not hold them up meanwhile).
TEST_F(RunGateTest, AClickDuringWorkIsTakenOnceAfterIt) {
  bool waitedAtClick = false;
  QObject::connect(ok, &QPushButton::clicked, tool, [&] { waitedAtClick = gate->UserWaits(); });
  gate->Arm();
  EXPECT_FALSE(gate->UserWaits());
  QTest::mousePress(tool->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
  Pump();
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(gate->UserWaits());
  QTest::mouseRelease(tool->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
  Pump();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(clicks, 0);
  gate->Disarm();
  EXPECT_TRUE(gate->UserWaits());
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(waitedAtClick);
  EXPECT_FALSE(gate->UserWaits());
}

// The button pressed to begin the work is let go while it runs: the release
// waits for the end, but it neither stops the work nor keeps the user
// waiting (the work may still show its end at its own pace).
TEST_F(RunGateTest, TheReleaseOfTheClickThatBeganTheWorkAsksNothingOfIt) {
  QTest::mousePress(tool->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
  gate->Arm();
  QTest::mouseRelease(tool->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
  Pump();
  EXPECT_TRUE(gate->Holding());
  EXPECT_EQ(stops, 0);
  EXPECT_FALSE(gate->UserWaits());
  gate->Disarm();
  ASSERT_TRUE(Delivered());
  EXPECT_FALSE(gate->Holding());
  EXPECT_EQ(clicks, 1);
}

// A shortcut acts after the work, on the action it names.
TEST_F(RunGateTest, AShortcutDuringWorkActsAfterIt) {
  auto* action = new QAction(main.get());
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  main->addAction(action);
  int triggered = 0;
  QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
  main->activateWindow();
  ASSERT_TRUE(test::WaitActive(main.get()));
  gate->Arm();
  QTest::keyClick(main->windowHandle(), Qt::Key_E, Qt::ControlModifier);
  Pump();
  EXPECT_EQ(triggered, 0);
  EXPECT_EQ(stops, 1);
  gate->Disarm();
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(triggered, 1);
}

// Esc aimed at the main window only stops the work: nothing is left to
// come after it.
TEST_F(RunGateTest, EscInTheMainWindowOnlyStopsTheWork) {
  gate->Arm();
  QTest::keyClick(main->windowHandle(), Qt::Key_Escape);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(gate->Holding());
  gate->Disarm();
}

// A question the work asks takes its keys at once; what was typed before it
// waits for the end of the work.
TEST_F(RunGateTest, AQuestionTheWorkAsksTakesItsKeysAtOnce) {
  gate->Arm();
  QTest::keyClick(tool->windowHandle(), Qt::Key_A);
  QMessageBox question(QMessageBox::Question, "Pattern Loom", "Go on?", QMessageBox::Yes | QMessageBox::No);
  QTimer::singleShot(0, &question, [&question] {
    QTest::keyClick(question.windowHandle(), Qt::Key_Escape);
  });
  // A box that did not take the key is closed another way after a bound.
  QTimer::singleShot(test::kFormWaitMs, &question, [&question] { question.done(-1); });
  EXPECT_EQ(question.exec(), QMessageBox::No);
  EXPECT_EQ(box->text(), "");
  gate->Disarm();
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(box->text(), "a");
}

// Input that comes after the work has ended, before what it held has been
// handed on, comes after that input, not before it.
TEST_F(RunGateTest, InputAfterTheWorkWaitsBehindWhatTheWorkHeld) {
  gate->Arm();
  QTest::keyClick(tool->windowHandle(), Qt::Key_A);
  gate->Disarm();
  QTest::keyClick(tool->windowHandle(), Qt::Key_B);
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(box->text(), "ab");
}

// Input held while work ran waits again when new work begins before it was
// delivered, and asks that work to stop too.
TEST_F(RunGateTest, HeldInputWaitsForWorkThatBeginsBeforeItIsDelivered) {
  gate->Arm();
  QTest::keyClick(tool->windowHandle(), Qt::Key_B);
  gate->Disarm();
  gate->Arm();
  Pump();
  Pump();
  EXPECT_EQ(box->text(), "");
  EXPECT_EQ(stops, 2);
  gate->Disarm();
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(box->text(), "b");
}

// F4 is the stop key: the gate knows whether it is held down (key repeats
// left out), and while work runs it is nobody's input.
TEST_F(RunGateTest, TheStopKeyIsKnownWhileHeldAndIsNoInput) {
  // (qt_handleKeyEvent, QTest's own way in for a key from the window
  // system, is the one that can give a key repeat.)
  QWindow* w = tool->windowHandle();
  EXPECT_FALSE(gate->StopKeyDown());
  gate->Arm();
  qt_handleKeyEvent(w, QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
  EXPECT_TRUE(gate->StopKeyDown());
  qt_handleKeyEvent(w, QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier, QString(), true);
  EXPECT_TRUE(gate->StopKeyDown());
  qt_handleKeyEvent(w, QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier);
  EXPECT_FALSE(gate->StopKeyDown());
  EXPECT_EQ(stops, 0);
  EXPECT_FALSE(gate->Holding());
  gate->Disarm();
  // Outside work it is followed as well.
  qt_handleKeyEvent(w, QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
  EXPECT_TRUE(gate->StopKeyDown());
  qt_handleKeyEvent(w, QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier);
  EXPECT_FALSE(gate->StopKeyDown());
}

// A window that a command opens once the work has ended (its opening work
// ran before it showed: the work's keys were held for the window that had
// the keyboard) takes those keys: they were typed for it, right after the
// command. Modal or not, in its box that has the keyboard.
TEST_F(RunGateTest, KeysHeldForTheWindowACommandOpensReachIt) {
  auto* mainBox = static_cast<QLineEdit*>(main->centralWidget());
  for (const bool modal : {false, true}) {
    SCOPED_TRACE(modal ? "a modal window" : "a modeless window");
    QDialog opened(main.get());
    auto* first = new QLineEdit(&opened);
    (new QVBoxLayout(&opened))->addWidget(first);
    first->setFocus();
    if (modal) opened.setWindowModality(Qt::ApplicationModal);
    gate->Arm();
    TypeInto(main->windowHandle(), "40");
    Pump();
    gate->Disarm();
    opened.show();
    ASSERT_TRUE(Delivered());
    EXPECT_EQ(first->text(), "40");
    EXPECT_EQ(mainBox->text(), "");
    opened.hide();
  }
}

// Held input that holds a command which opens a window: the keys after the
// command reach that window while it is open.
TEST_F(RunGateTest, KeysHeldAfterACommandThatOpensAWindowReachIt) {
  auto* action = new QAction(main.get());
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  main->addAction(action);
  QString typed;
  QObject::connect(action, &QAction::triggered, [&typed, this] {
    QDialog opened(main.get());
    auto* first = new QLineEdit(&opened);
    (new QVBoxLayout(&opened))->addWidget(first);
    first->setFocus();
    // Looked at once what was held has been handed on, then closed.
    QTimer::singleShot(0, &opened, [&opened, first, &typed, this] {
      gate->AfterHeldInput(&opened, [&opened, first, &typed] {
        typed = first->text();
        opened.reject();
      });
    });
    QTimer::singleShot(test::kFormWaitMs, &opened, [&opened] { opened.done(-1); });
    opened.exec();
  });
  main->activateWindow();
  ASSERT_TRUE(test::WaitActive(main.get()));
  gate->Arm();
  QTest::keyClick(main->windowHandle(), Qt::Key_E, Qt::ControlModifier);
  TypeInto(main->windowHandle(), "40");
  Pump();
  gate->Disarm();
  ASSERT_TRUE(Delivered());
  EXPECT_EQ(typed, "40");
  EXPECT_EQ(static_cast<QLineEdit*>(main->centralWidget())->text(), "");
}

// Outside work nothing waits.
TEST_F(RunGateTest, OutsideWorkInputGoesStraightThrough) {
  TypeInto(tool->windowHandle(), "12");
  EXPECT_EQ(box->text(), "12");
  EXPECT_EQ(stops, 0);
}

}  // namespace
}  // namespace qtx
