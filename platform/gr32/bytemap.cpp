/*
 * Turns 32-bit pixels into one byte each and back. Both directions size the target first and then
 * walk the two arrays with one running index, so they count on bitmap and map holding the same
 * pixels in the same row order without padding. The writers end with Changed on the bitmap.
 */
#include "gr32/bytemap.h"

#include <algorithm>
#include <new>
#include <string>

namespace qtx {

void TByteMap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // A map with one empty side is kept as 0 x 0, so 5 x 0 and 0 x 7 count as the same size in the
  // next test.
  if (width == 0 || height == 0) width = height = 0;
  if (width == FWidth && height == FHeight) return;
  if (width > TBitmap32::kMaxSide || height > TBitmap32::kMaxSide ||
      int64_t(width) * height > TBitmap32::kMaxPixels) {
    throw EBitmapSizeError("A map of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is too large.");
  }
  try {
    // The new array is built before anything is replaced, so a failed allocation leaves the old
    // size and bytes as they were.
    std::vector<uint8_t> bits(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    FBits.swap(bits);
  } catch (const std::bad_alloc&) {
    throw EBitmapSizeError("Not enough memory for a map of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels.");
  }
  FWidth = width;
  FHeight = height;
}

void TByteMap::Clear(uint8_t v) { std::fill(FBits.begin(), FBits.end(), v); }

void TByteMap::ReadFrom(const TBitmap32& source, TConversionType conversion) {
  SetSize(source.Width(), source.Height());
  const TColor32* p = source.Bits();
  for (size_t i = 0; i < FBits.size(); ++i) {
    const TColor32 c = p[i];
    uint8_t v = 0;
    switch (conversion) {
      case ctRed: v = RedComponent(c); break;
      case ctGreen: v = GreenComponent(c); break;
      case ctBlue: v = BlueComponent(c); break;
      case ctAlpha: v = AlphaComponent(c); break;
      case ctUniformRGB:
      case ctWeightedRGB: v = static_cast<uint8_t>(Intensity(c)); break;
    }
    FBits[i] = v;
  }
}

void TByteMap::WriteTo(TBitmap32& dest, TConversionType conversion) const {
  dest.SetSize(FWidth, FHeight);
  TColor32* p = dest.Bits();
  for (size_t i = 0; i < FBits.size(); ++i) {
    // Widened to unsigned 32 bits for the shifts below: a byte of 128 or more moved up by 24 as an
    // int would reach the sign bit.
    const TColor32 v = FBits[i];
    TColor32& c = p[i];
    switch (conversion) {
      case ctRed: c = (c & 0xFF00FFFFu) | (v << 16); break;
      case ctGreen: c = (c & 0xFFFF00FFu) | (v << 8); break;
      case ctBlue: c = (c & 0xFFFFFF00u) | v; break;
      case ctAlpha: c = (c & 0x00FFFFFFu) | (v << 24); break;
      case ctUniformRGB:
      case ctWeightedRGB: c = (c & 0xFF000000u) | (v << 16) | (v << 8) | v; break;
    }
  }
  dest.Changed();
}

void TByteMap::WriteTo(TBitmap32& dest, const std::array<TColor32, 256>& palette) const {
  dest.SetSize(FWidth, FHeight);
  TColor32* p = dest.Bits();
  for (size_t i = 0; i < FBits.size(); ++i) p[i] = palette[FBits[i]];
  dest.Changed();
}

}  // namespace qtx
