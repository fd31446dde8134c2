/*
 * Defines the two program-wide generators, whose seeds stay 0 until set, and the clock seed.
 */
#include "numerics/random.h"

#include <chrono>

namespace qtx {

TRandomLcg MainGenerator;
TRandomLcg FilterGenerator;

uint32_t ClockSeed() {
  auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ticks));
}

}  // namespace qtx
