// Formulas shared by the asset generators: smooth steps and value noise.
// Everything here is a pure function of its arguments, so a generator that
// uses only these (and fixed seeds) writes the same pixels on every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qtx::assets {

// 0 below e0, 1 above e1, a smooth S between (e1 < e0 runs the other way).
inline double SmoothStep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A number 0 .. 1 for a lattice point and a seed.
inline double Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return h * (1.0 / 4294967296.0);
}

// Smooth value noise, 0 .. 1.
inline double Noise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double u = SmoothStep(0, 1, x - fx), v = SmoothStep(0, 1, y - fy);
  const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed),
               d = Hash(ix + 1, iy + 1, seed);
  return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Fractal sum of octaves, 0 .. 1.
inline double Fbm(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise(x, y, seed + 101u * static_cast<uint32_t>(o));
    norm += amp;
    amp *= 0.5;
    x *= 2.03;
    y *= 2.03;
  }
  return sum / norm;
}

}  // namespace qtx::assets
