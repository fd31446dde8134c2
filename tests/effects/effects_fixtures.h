// Small bitmaps the effect tests build their cases from.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx::test {

// A bitmap of grey levels, row after row, opaque.
inline TBitmap32 GreyBitmap(int w, int h, std::initializer_list<int> levels) {
  TBitmap32 b(w, h);
  int i = 0;
  for (int v : levels) b.Bits()[i++] = Gray32(static_cast<uint8_t>(v));
  return b;
}

inline TBitmap32 FlatBitmap(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// A busy pattern with every channel and alpha varying.
inline TBitmap32 PatternBitmap(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(static_cast<uint8_t>((x * 37 + y * 11) & 255), static_cast<uint8_t>((x * 5 + y * 53) & 255),
                               static_cast<uint8_t>((x * y * 7 + 3) & 255), static_cast<uint8_t>(200 + ((x + y) & 31))));
  return b;
}

inline std::vector<TColor32> Pixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height());
}

inline std::vector<TColor32> Row(const TBitmap32& b, int y) {
  return std::vector<TColor32>(b.ScanLine(y), b.ScanLine(y) + b.Width());
}

}  // namespace qtx::test
