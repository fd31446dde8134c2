#include "progress/progress.h"

namespace qtx {

namespace {
TSilentProgress gSilent;
IProgress* gCurrent = &gSilent;
}  // namespace

IProgress& Progress() { return *gCurrent; }

void SetProgress(IProgress* progress) { gCurrent = progress ? progress : &gSilent; }

void PumpOrStop() {
  gCurrent->Pump();
  if (gCurrent->Aborted()) throw EAbort();
}

}  // namespace qtx
