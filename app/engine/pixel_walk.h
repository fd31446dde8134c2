// The engine's pixel walks, written once: an operation passes its per-pixel
// function and the walker owns the loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// The pixel with new red, green and blue (each already 0..255) and its own alpha.
constexpr TColor32 WithRGB(TColor32 c, int r, int g, int b) {
  return (c & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

// f(TColor32& pixel) for every pixel, row after row.
template <typename F>
void ForEachPixel(TBitmap32& bmp, F&& f) {
  TColor32* p = bmp.Bits();
  const size_t n = static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height());
  for (size_t i = 0; i < n; ++i) f(p[i]);
}

// f(TColor32& pixel, TColor32 mapPixel) for every pixel j of bmp, paired with
// the pixel of `map` at row j / Wm and column j % Wm (Wm = the map's width):
// both are read in the same linear order. The walk stops at the first pixel
// whose partner lies beyond the map (an empty map stops it at once). Returns
// the number of pixels done.
template <typename F>
size_t ForEachPairedPixel(TBitmap32& bmp, const TBitmap32& map, F&& f) {
  const size_t n = static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height());
  const size_t m = static_cast<size_t>(map.Width()) * static_cast<size_t>(map.Height());
  const size_t done = n < m ? n : m;
  TColor32* p = bmp.Bits();
  const TColor32* q = map.Bits();
  for (size_t j = 0; j < done; ++j) f(p[j], q[j]);
  return done;
}

}  // namespace qtx
