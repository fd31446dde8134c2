/*
 * Hands out the installed engine when there is one, else its own, built on the first such call.
 */
#include "engine/engine_instance.h"

#include <memory>

#include "engine/cal.h"

namespace qtx {

namespace {
TCal* gInstalled = nullptr;
}  // namespace

TCal& Cal() {
  if (gInstalled) return *gInstalled;
  static std::unique_ptr<TCal> own = std::make_unique<TCal>();
  return *own;
}

void SetCal(TCal* engine) { gInstalled = engine; }

}  // namespace qtx
