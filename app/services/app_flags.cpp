#include "services/app_flags.h"

namespace qtx {

namespace {
TProgramState gState;
}

TProgramState& ProgramState() { return gState; }

// The showing pauses are the run's choice (a test program turns them off for
// all its tests), not state that one test leaves to the next.
void ResetProgramState() {
  const bool pauses = gState.ShowingPauses;
  gState = TProgramState{};
  gState.ShowingPauses = pauses;
}

}  // namespace qtx
