// Plasma effect: three layers of fixed-point gradient-noise turbulence, each
// tinted with a random bright colour and inverted, multiplied together. Every
// random choice comes from the filters' generator, in a fixed order, so the
// seed decides the picture. The result is opaque and ignores the old pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// The noise tables of one run, built from the filters' generator.
struct TPlasmaTables {
  static constexpr int B = 256;
  std::vector<int32_t> P;                 // permutation, 2B + 2 entries
  std::vector<int32_t> GX, GY;            // 2-D gradients scaled by 1024 (truncated)
  void Build();                           // draws as a run does
  int32_t Noise(int32_t x, int32_t y) const;  // fixed point, 10 fractional bits
  int32_t Turbulence(int32_t x, int32_t y, int octaves) const;
};

// Draws the layer's random parameters (octaves, scales, offsets) and fills
// `values` (W x H) with grey turbulence 0x00tttttt.
void PlasmaFillTurbulence(const TPlasmaTables& tables, std::vector<uint32_t>& values, int W, int H);
// Tints the low byte of each value through a ramp to Color (0: a random
// colour with R + G + B > 550).
void PlasmaColorize(std::vector<uint32_t>& values, uint32_t Color);
// Each channel (255 - c)^2 div 256.
void PlasmaInvertSquare(std::vector<uint32_t>& values);
// Each channel of A := min(255, B x (A x 3 div 2 + 127) div 256).
void PlasmaCombine(std::vector<uint32_t>& A, const std::vector<uint32_t>& B);

// Fills Bitmap (size unchanged); an empty bitmap is left alone.
void PlasmaFilter(TBitmap32& Bitmap);

}  // namespace qtx
