#include "progress/progress.h"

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

void PumpOrStop() {
  gCurrent->Pump();
  if (gCurrent->Aborted()) throw EAbort();
}

}  // namespace qtx
