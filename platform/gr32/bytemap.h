// TByteMap: one byte per pixel (masks, grey maps), row after row, top row first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// Which part of a pixel a byte map reads or writes.
enum TConversionType : uint8_t {
  ctRed,
  ctGreen,
  ctBlue,
  ctAlpha,
  // Read: Intensity (61/174/21). Write: the byte into red, green and blue, alpha kept.
  ctUniformRGB,
  // Read: the same weighted grey as ctUniformRGB. Write: as ctUniformRGB.
  ctWeightedRGB,
};

class TByteMap {
 public:
  TByteMap() = default;
  TByteMap(int width, int height) { SetSize(width, height); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // A new size starts at 0; the same size keeps the bytes. Throws
  // EBitmapSizeError like TBitmap32.
  void SetSize(int width, int height);
  void Clear(uint8_t v = 0);

  uint8_t* Bits() { return FBits.data(); }
  const uint8_t* Bits() const { return FBits.data(); }
  uint8_t* ValPtr(int x, int y) { return FBits.data() + static_cast<size_t>(y) * FWidth + x; }
  uint8_t Value(int x, int y) const { return FBits[static_cast<size_t>(y) * FWidth + x]; }
  void SetValue(int x, int y, uint8_t v) { FBits[static_cast<size_t>(y) * FWidth + x] = v; }
  // 0 outside the map.
  uint8_t ValueS(int x, int y) const {
    return (x >= 0 && y >= 0 && x < FWidth && y < FHeight) ? Value(x, y) : 0;
  }

  // Sized to the bitmap, one byte per pixel by the conversion.
  void ReadFrom(const TBitmap32& source, TConversionType conversion);
  // The bitmap is sized to the map (its pixels kept when the size matches) and
  // the bytes written into the chosen part of each pixel.
  void WriteTo(TBitmap32& dest, TConversionType conversion) const;
  // The bitmap is sized to the map and each pixel becomes palette[byte].
  void WriteTo(TBitmap32& dest, const std::array<TColor32, 256>& palette) const;

 private:
  int FWidth = 0, FHeight = 0;
  std::vector<uint8_t> FBits;
};

}  // namespace qtx
