// The 64-bit plug-in's entry without the system around it: the selectors
// on the host's filter record, its handles, the two passes over the tiles
// and the result codes. The exchange with the main program (save the
// image, start the launcher, wait, load the image back) comes in as a
// function, so the same code runs in the Windows module and in the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "plugins/plugin_api.h"
#include "tile_copier.h"

namespace qtx::plugin {

// The outcome of one exchange: piNoErr with the image replaced by the
// returned one, or an error code and, when the user should be told, a
// message (the host shows it through the record's errorString).
struct TExchangeOutcome {
  int16_t Result = piNoErr;
  std::string Message;
};
using TExchangeStep = std::function<TExchangeOutcome(TExchangeImage& image)>;

// One call of the entry: selector, the host's filter record (unused for
// About), its data cell and the result cell (either may be null). Any
// exception sets the result to -1. `about` runs for selector 0.
void RunFilterSelector(int16_t selector, PIFilterRecord* record, intptr_t* data, int16_t* result,
                       const TExchangeStep& exchange, const std::function<void()>& about);

// A message as the record's errorString carries it: a length byte and at
// most 255 bytes of text.
void StoreErrorString(unsigned char* errorString, const std::string& message);

}  // namespace qtx::plugin
