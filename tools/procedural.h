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

// Wraps a lattice coordinate into 0 .. period - 1.
inline int WrapLattice(int i, int period) {
  const int m = i % period;
  return m < 0 ? m + period : m;
}

// Smooth value noise, 0 .. 1, that repeats every px along x and py along y
// (x and y in lattice units): the pattern of a tile that joins itself.
inline double TileNoise(double x, double y, int px, int py, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double u = SmoothStep(0, 1, x - fx), v = SmoothStep(0, 1, y - fy);
  const int x0 = WrapLattice(ix, px), x1 = WrapLattice(ix + 1, px), y0 = WrapLattice(iy, py),
            y1 = WrapLattice(iy + 1, py);
  const double a = Hash(x0, y0, seed), b = Hash(x1, y0, seed), c = Hash(x0, y1, seed), d = Hash(x1, y1, seed);
  return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Fractal sum of tileable octaves over the unit square (u, v in 0 .. 1):
// the first octave has px x py lattice cells, each next one twice as many,
// so the sum repeats with the square. 0 .. 1.
inline double TileFbm(double u, double v, int px, int py, uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * TileNoise(u * px, v * py, px, py, seed + 101u * static_cast<uint32_t>(o));
    norm += amp;
    amp *= 0.5;
    px *= 2;
    py *= 2;
  }
  return sum / norm;
}

}  // namespace qtx::assets
