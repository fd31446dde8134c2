// The engine's pixel walks, written once: an operation passes its per-pixel
// function and the walker owns the loop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gr32/bitmap32.h"
#include "progress/progress.h"

namespace qtx {

// The pixel with new red, green and blue (each already 0..255) and its own alpha.
constexpr TColor32 WithRGB(TColor32 c, int r, int g, int b) {
  return (c & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

// A walk over a whole picture goes in pieces of this many pixels, with a
// stop point (progress/progress.h) before each: work that may stop half-way
// lets the program answer the user as it goes.
inline constexpr size_t kStopPointPixels = size_t(1) << 16;

// f(i) for i = 0 .. n - 1 in order, with a stop point before each piece.
template <typename F>
void ForEachIndexStoppable(size_t n, F&& f) {
  for (size_t i0 = 0; i0 < n; i0 += kStopPointPixels) {
    StopPoint();
    const size_t i1 = n - i0 < kStopPointPixels ? n : i0 + kStopPointPixels;
    for (size_t i = i0; i < i1; ++i) f(i);
  }
}

// v grown to n entries (the new ones 0), a piece at a time with a stop
// point before each: a large array's fresh memory costs the system time for
// every page it gives.
template <typename T>
void GrowZeroed(std::vector<T>& v, size_t n) {
  v.reserve(n);
  while (v.size() < n) {
    StopPoint();
    v.resize(std::min(n, v.size() + kStopPointPixels));
  }
}

// v := n zeros, a piece at a time as GrowZeroed.
template <typename T>
void AssignZeroed(std::vector<T>& v, size_t n) {
  v.clear();
  GrowZeroed(v, n);
}

// f(TColor32& pixel) for every pixel, row after row.
template <typename F>
void ForEachPixel(TBitmap32& bmp, F&& f) {
  TColor32* p = bmp.Bits();
  const size_t n = static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height());
  ForEachIndexStoppable(n, [&](size_t i) { f(p[i]); });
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
  ForEachIndexStoppable(done, [&](size_t j) { f(p[j], q[j]); });
  return done;
}

}  // namespace qtx
