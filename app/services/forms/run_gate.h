// What the user does while long work runs on the GUI thread.
//
// Long work (a preview, a generation, a run of the gallery) pumps the window
// system's events so that the program repaints and the user can stop it. A
// key, a click or a close handled inside such a pump would act under the
// work: a window ended, a document changed or the language switched while
// the work still draws into them, and the work would then finish into what
// has gone. The gate holds that input back instead. While work runs, every
// key, mouse button, wheel turn, shortcut and window close that comes from
// the window system is held, and the first one that acts (a key that is not
// a modifier, a button pressed, a wheel turned, a close) asks the work to
// stop at its next poll. Once the outermost work has ended and the program
// is back in its event loop, what was held is delivered in the order it
// came, as if it had come just then: Esc closes a window as its Cancel,
// Alt+F4 and the frame's close box close it, a click lands where it was
// aimed. Mouse moves, paints and timers go on as usual.
//
// A window that the work itself opened (a question it asks) takes its input
// at once, and so does a control marked to act on the work itself. Esc aimed at the main window only stops the work.
// A window that a command opens once the work has ended (whose opening work
// ran before it showed) takes the keys held meanwhile: they were typed for
// it, right after the command, into the window that had the keyboard then.
// F4 is the stop key: the gate keeps whether it is held down (for the
// gallery's run to ask whether to stop), and it is no input of a window
// while work runs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QWindow>
#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QEvent;
class QWidget;
class QWindow;

namespace qtx {

class TRunGate final : public QObject {
 public:
  // `stop` asks the running work to stop; `main` is the program's main window.
  TRunGate(QWidget* main, std::function<void()> stop);
  ~TRunGate() override;
  TRunGate(const TRunGate&) = delete;
  TRunGate& operator=(const TRunGate&) = delete;

  // The outermost work begins: input is held from now on.
  void Arm();
  // The outermost work has ended: what was held is delivered once the
  // program is back in its event loop.
  void Disarm();
  bool Armed() const { return FArmed; }
  // Something the user did while the work ran is still to be delivered.
  bool Holding() const { return !FHeld.empty(); }
  // The user waits: what they did during the work is held, or is being
  // handed on now. (Nothing that only shows the work, such as the progress
  // bar's run to its end, should make them wait longer.) A button let go
  // alone does not count: the release of the click or double-click that
  // began the work asks nothing of it.
  bool UserWaits() const {
    return FDraining || FDelivering > 0 ||
           std::any_of(FHeld.begin(), FHeld.end(), [](const THeld& h) { return h.Acts; });
  }
  // What was held is being handed on now.
  bool Delivering() const { return FDelivering > 0; }
  // Keys the window system has handed to the program wait in its queue.
  bool KeysOnTheWay() const { return !FKeysOnTheWay.empty(); }
  // What the window system took from the user before it took what the
  // program has sent it so far (the last drawing too: what the screen
  // shows now) is read once this returns: `pump` handles the program's
  // events until a mark sent to the window system now has come back (two
  // seconds at most). With no window system to ask, it returns at once.
  void ReadInputUpToNow(const std::function<void()>& pump);

  // F4 is down: its presses and releases anywhere in the program (key
  // repeats left out); forgotten when the program loses the keyboard, whose
  // release it would not see.
  bool StopKeyDown() const { return FStopKeyDown; }

  // The window system asks to close `window` (the window manager's close:
  // Alt+F4, the frame's close box). True when the request is held, to be
  // carried out once the work has ended.
  bool WindowSystemClose(QWindow* window);

  // A window waits for the keyboard (AwaitKeyboard): what was held is
  // handed on once it has it.
  void BeginKeyboardWait() { ++FKeyboardWaits; }
  void EndKeyboardWait();
  // A window that a command opens is being shown (TInputBeforeShowing):
  // what the user does meanwhile is held for it.
  void BeginShowing() {
    ++FShowing;
    BeginKeyboardWait();
  }
  void EndShowing() {
    --FShowing;
    EndKeyboardWait();
  }

  // Runs `fn` once what the user did during the work has been delivered
  // (while `context` lives); with nothing held and no work running, as soon
  // as the program is back in its event loop.
  void AfterHeldInput(QObject* context, std::function<void()> fn);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct THeld {
    QPointer<QObject> Receiver;
    std::shared_ptr<QEvent> Event;
    bool Acts = false;
  };
  struct TAfter {
    QPointer<QObject> Context;
    std::function<void()> Fn;
  };

  class TWindowSystemMessages;
  bool Holds() const;
  void Hold(QObject* receiver, const QEvent& e, bool acts);
  void KeyboardTakenBy(QWidget& window);
  void KeyRead(uint32_t time);
  void KeyArrived(uint32_t time);
  void MarkCame(uint32_t mark) { FMarkCame = mark; }
  void Stop();
  void ScheduleDelivery();
  void Deliver();
  void DeliverOne(THeld held);

  QWidget* FMain;
  std::function<void()> FStop;
  QPointer<QWidget> FModalAtArm;
  std::deque<THeld> FHeld;
  std::vector<TAfter> FAfter;
  // Keys whose press only stopped the work: their release goes nowhere either.
  std::set<int> FEaten;
  bool FArmed = false;
  // The work has ended and what it held is not delivered yet.
  bool FDraining = false;
  int FDelivering = 0;  // held events being handed on
  int FKeyboardWaits = 0;
  int FShowing = 0;
  bool FStopKeyDown = false;
  // The times of the keys that the window system has handed to the program
  // and that have not reached a window of it yet (read together with
  // earlier input, they wait in the program's queue).
  std::deque<uint32_t> FKeysOnTheWay;
  // The marks of ReadInputUpToNow: the last one sent, the last one back.
  uint32_t FMarkSent = 0;
  uint32_t FMarkCame = 0;
  std::unique_ptr<TWindowSystemMessages> FMessages;
};

// A control that acts on the running work itself (the gallery's button that
// stops its Generate) takes its clicks and keys while work runs (`takes`),
// or waits like the others.
void TakesInputDuringWork(QWidget* control, bool takes);

// The window has just shown: the program handles everything but the user's
// input until the window system has given the window the keyboard (for two
// seconds at most), so that keys typed between the command that opened it
// and its showing reach it, in the box that has its keyboard, and not the
// window the command came from; what the gate holds is handed on after that
// too. A window that takes the keyboard as it shows waits so by itself: a
// modeless one as it shows, a modal one in ExecModal before its run.
void AwaitKeyboard(QWidget& window);

// A window just hidden stays on the screen until the window system has taken
// it off and the window under it has drawn that place anew (a screen with no
// compositing manager keeps no picture of the window under it). Begun as
// `gone` hides, Await then handles everything but the user's input until
// `under` has drawn there (until the window manager has taken the window's
// frame off and the redraw has come; two seconds after the hide at most), so
// that long work that follows a close (a Cancel that puts a large picture
// back) comes after the user has seen the window go.
class TUncoverWait final : public QObject {
 public:
  TUncoverWait(QWidget& gone, QWidget& under);
  ~TUncoverWait() override;
  void Await();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QPointer<QWindow> FWindow;
  uint32_t FFrame = 0;
  bool FExposed = false;
  QElapsedTimer FClock;
};

// A window that a command opens is about to show (for the life of the
// object, which ends once it has the keyboard): what the user does
// meanwhile is held for it, and the window takes the keys once it has the
// keyboard. Keys that the window system has already handed to the program
// (typed right after the command and read together with it) are taken in
// at once. Without it, keys handled while the window's opening work runs
// would reach the window it comes from, and keys handled once it shows
// would reach the window it blocks and be dropped there. Nothing is done
// while work runs (its gate holds everything already) or while held input
// is being handed on.
class TInputBeforeShowing {
 public:
  TInputBeforeShowing();
  ~TInputBeforeShowing();
  TInputBeforeShowing(const TInputBeforeShowing&) = delete;
  TInputBeforeShowing& operator=(const TInputBeforeShowing&) = delete;

 private:
  QPointer<TRunGate> FGate;
};

// The program's gate, once the main window has made it (else nullptr).
TRunGate* RunGate();
void SetRunGate(TRunGate* gate);
// `fn` once the input held during work has been delivered; without a gate,
// as soon as the program is back in its event loop.
void AfterHeldInput(QObject* context, std::function<void()> fn);

}  // namespace qtx
