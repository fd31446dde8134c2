/*
 * Keeps one set of handlers in a function-local static and routes messages and confirmations
 * through it, testing for an empty handler before each call.
 */
#include "engine/engine_prompts.h"

#include <utility>

namespace qtx {

namespace {
TEnginePrompts& Prompts() {
  static TEnginePrompts prompts;
  return prompts;
}
}  // namespace

void SetEnginePrompts(TEnginePrompts prompts) { Prompts() = std::move(prompts); }

void EngineShowMessage(const std::string& text) {
  if (Prompts().ShowMessage) Prompts().ShowMessage(text);
}

bool EngineConfirmWarning(const std::string& text) {
  return Prompts().ConfirmWarning ? Prompts().ConfirmWarning(text) : true;
}

}  // namespace qtx
