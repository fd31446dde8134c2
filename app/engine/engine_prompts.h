// The two questions the engine's operations put to the user: a plain message
// (RotateSeamless on a non-square image) and an OK/Cancel confirmation
// (Circular on an image that is not 256 x 256). The main window installs
// handlers that show its dialogs; headless, messages are dropped and
// confirmations answered with OK, so the operations run.
#pragma once

#include <functional>
#include <string>

namespace qtx {

struct TEnginePrompts {
  std::function<void(const std::string& text)> ShowMessage;
  // A warning with the buttons OK and Cancel; true for OK.
  std::function<bool(const std::string& text)> ConfirmWarning;
};

// Installs the handlers (empty members fall back to the headless answers).
void SetEnginePrompts(TEnginePrompts prompts);

void EngineShowMessage(const std::string& text);
bool EngineConfirmWarning(const std::string& text);

}  // namespace qtx
