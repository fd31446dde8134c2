// Waiting in form tests: the event loop runs until the condition a test
// needs holds. The bound is there to end a hang, not to time anything: it is
// generous enough that a busy machine never reaches it.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <utility>

#include "services/app_flags.h"

namespace qtx::test {

inline constexpr int kFormWaitMs = 30000;

// Runs the event loop until `done` holds (at once when it already does);
// false when it still does not after the bound.
template <class F>
[[nodiscard]] bool WaitFor(F&& done, int boundMs = kFormWaitMs) {
  return QTest::qWaitFor(std::forward<F>(done), boundMs);
}

// Until the window is on screen, then until the events its showing posted
// (layouts, first paints) have been handled.
[[nodiscard]] inline bool WaitShown(QWidget* w) {
  if (!QTest::qWaitForWindowExposed(w, kFormWaitMs)) return false;
  QApplication::processEvents();
  return true;
}

// Until the window is the active one.
[[nodiscard]] inline bool WaitActive(QWidget* w) {
  return WaitFor([w] { return w->isActiveWindow(); });
}

// The program's pauses that only let the user see a state (the progress
// bar's run to its end, the gallery's moment before its first run, a stage's
// status text in a Generate run) are off in the form tests; a test of one of
// them, or of what the user does during one, turns them on while it lives.
class TShowingPauses {
 public:
  TShowingPauses() : FWere(std::exchange(ProgramState().ShowingPauses, true)) {}
  ~TShowingPauses() { ProgramState().ShowingPauses = FWere; }
  TShowingPauses(const TShowingPauses&) = delete;
  TShowingPauses& operator=(const TShowingPauses&) = delete;

 private:
  bool FWere;
};

}  // namespace qtx::test
