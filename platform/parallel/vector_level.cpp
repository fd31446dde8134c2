/*
 * Detects the processor's vector features once, on first use, and caps them with a ceiling that
 * can change at run time. The loops' questions go through the smaller of the two.
 */
#include "parallel/vector_level.h"

#include <algorithm>
#include <atomic>

namespace qtx {
namespace {

struct TMachine {
  TVectorLevel Level = TVectorLevel::Plain;
  bool Bw = false;
  bool Vbmi = false;
  TMachine() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2) Level = TVectorLevel::Avx2;
    // Asks for AVX2 as well, so that a higher level always includes the lower ones.
    if (avx2 && __builtin_cpu_supports("avx512f")) Level = TVectorLevel::Avx512;
    Bw = Level == TVectorLevel::Avx512 && __builtin_cpu_supports("avx512bw");
    Vbmi = Bw && __builtin_cpu_supports("avx512vbmi");
#endif
  }
};

const TMachine& Machine() {
  static const TMachine machine;
  return machine;
}

std::atomic<int> gCeiling{int(TVectorLevel::Avx512)};

// On an Avx512 machine with the ceiling at Avx2, min(2, 1) gives 1: UseAvx2 holds, and UseAvx512
// and both byte forms do not.
int Level() { return std::min(int(Machine().Level), gCeiling.load(std::memory_order_relaxed)); }

}  // namespace

TVectorLevel MachineVectorLevel() { return Machine().Level; }

void SetVectorLevel(TVectorLevel level) { gCeiling.store(int(level), std::memory_order_relaxed); }

bool UseAvx2() { return Level() >= int(TVectorLevel::Avx2); }
bool UseAvx512() { return Level() >= int(TVectorLevel::Avx512); }
bool UseAvx512Bw() { return UseAvx512() && Machine().Bw; }
bool UseAvx512Vbmi() { return UseAvx512() && Machine().Vbmi; }

}  // namespace qtx
