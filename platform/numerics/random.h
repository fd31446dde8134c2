// The program's two random generators.
//
// Both take the same linear congruential step,
//   seed := seed * 134775813 + 1 (mod 2^32),
// and give (seed * range) >> 32 (64-bit product) or seed * 2^-32. The texture
// generator, the engine and the texture windows draw from MainSeed; the effect
// routines draw from FilterSeed. A kept seed reproduces the same pixels, so the
// order and number of draws is part of every operation that uses them.
#pragma once

#include <cstdint>

namespace qtx {

// One generator state and its step. The two program-wide generators below are
// instances; a routine that needs its own sequence can use one too.
struct TRandomLcg {
  uint32_t Seed = 0;

  uint32_t Step() {
    Seed = Seed * 134775813u + 1u;
    return Seed;
  }
  // 0 <= result < range (0 for range 0 or 1); always advances the seed.
  uint32_t Next(uint32_t range) {
    uint64_t s = Step();
    return static_cast<uint32_t>((s * range) >> 32);
  }
  // 0 <= result < 1.
  double NextFloat() { return static_cast<double>(Step()) * (1.0 / 4294967296.0); }
};

// A seed from the high-resolution clock (its low 32 bits).
uint32_t ClockSeed();

// --- main generator ---
extern TRandomLcg MainGenerator;

inline uint32_t& MainSeed() { return MainGenerator.Seed; }
// 0 <= result < n; 0 for n <= 1 (the seed still advances).
inline int32_t MainRandom(int32_t n) {
  uint32_t r = MainGenerator.Next(n > 0 ? static_cast<uint32_t>(n) : 0u);
  return static_cast<int32_t>(r);
}
inline double MainRandomFloat() { return MainGenerator.NextFloat(); }
inline void MainRandomize() { MainGenerator.Seed = ClockSeed(); }

// --- filters' generator ---
extern TRandomLcg FilterGenerator;

inline uint32_t& FilterSeed() { return FilterGenerator.Seed; }
inline void RandomizeSeed() { FilterGenerator.Seed = ClockSeed(); }
inline uint32_t RandomInt(uint32_t range) { return FilterGenerator.Next(range); }
inline double RandomFloat() { return FilterGenerator.NextFloat(); }

}  // namespace qtx
