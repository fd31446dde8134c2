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
  FLast = now;
  gCurrent->Pump();
  return gCurrent->Aborted();
}

void PumpOrStop() {
  gCurrent->Pump();
  if (gCurrent->Aborted()) throw EAbort();
}

}  // namespace qtx
