#include "services/app_flags.h"

namespace qtx {

namespace {
TProgramState gState;
}

TProgramState& ProgramState() { return gState; }

void ResetProgramState() { gState = TProgramState{}; }

}  // namespace qtx
