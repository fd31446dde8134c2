/*
 * Keeps the program's current progress sink and paces how often long work pumps it. The sink is
 * shared by the whole program, while the stop-point switch and its last pump time belong to each
 * thread.
 */
#include "progress/progress.h"

#include <chrono>

namespace qtx {

namespace {
TSilentProgress gSilent;
IProgress* gCurrent = &gSilent;
}  // namespace

IProgress& Progress() { return *gCurrent; }

void SetProgress(IProgress* progress) { gCurrent = progress ? progress : &gSilent; }

TCompleteOnceScope::TCompleteOnceScope() : FOuter(Progress()) { SetProgress(this); }

TCompleteOnceScope::~TCompleteOnceScope() {
  // The outer sink is put back before it completes the bar; scopes must therefore end in the
  // reverse order of their start.
  SetProgress(&FOuter);
  if (FHeld) FOuter.Complete();
}

namespace {
int64_t ClockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

TPacedPoll::TPacedPoll(int intervalMs) : FInterval(int64_t(intervalMs) * 1000000), FLast(ClockNow()) {}

bool TPacedPoll::Stop() {
  const int64_t now = ClockNow();
  if (now - FLast < FInterval) return false;
  // Taken before the pump, so the time spent in Pump counts towards the next interval.
  FLast = now;
  gCurrent->Pump();
  return gCurrent->Aborted();
}

void PumpOrStop() {
  gCurrent->Pump();
  if (gCurrent->Aborted()) throw EAbort();
}

namespace {
// Per thread: whether its stop points act, and when one pumped last.
thread_local bool tStopPoints = false;
thread_local int64_t tLastStopPump = 0;
}  // namespace

TStoppableWork::TStoppableWork() : FOuter(tStopPoints) {
  // A scope nested in an acting one keeps the running pace; restarting it would let many short
  // scopes put off the pump again and again.
  if (!FOuter) tLastStopPump = ClockNow();
  tStopPoints = true;
}

TStoppableWork::~TStoppableWork() { tStopPoints = FOuter; }

TNoStopPoints::TNoStopPoints() : FOuter(tStopPoints) { tStopPoints = false; }

TNoStopPoints::~TNoStopPoints() { tStopPoints = FOuter; }

bool StopPointsAct() { return tStopPoints; }

void StopPoint() {
  if (!StopPointsAct()) return;
  const int64_t now = ClockNow();
  if (now - tLastStopPump >= int64_t(kStopPointPace) * 1000000) {
    tLastStopPump = now;
    gCurrent->Pump();
  }
  // Read on each call, even when no pump was due.
  if (gCurrent->Aborted()) throw EAbort();
}

}  // namespace qtx
