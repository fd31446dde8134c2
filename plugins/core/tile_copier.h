// The exchange image of the 64-bit plug-in and the copier that moves one
// tile of one host plane into it ("in") and back ("out").
//
// The host hands one plane per request: one sample per pixel, rows
// rowBytes apart. Samples of 8, 16 or 32 bits per channel are narrowed to
// the image's 8 bits on the way in and widened back on the way out, so deep
// documents return intact up to the 8-bit precision of the exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter_tiles.h"

namespace qtx::plugin {

// 8 bits per sample, depth 1, planar like the CImg image it is saved from:
// channel c, row y, column x at (c * Height + y) * Width + x.
struct TExchangeImage {
  int32_t Width = 0, Height = 0, Channels = 0;
  std::vector<uint8_t> Data;

  TExchangeImage() = default;
  // Zero-filled.
  TExchangeImage(int32_t width, int32_t height, int32_t channels);
  bool Contains(int64_t x, int64_t y, int32_t c) const {
    return x >= 0 && y >= 0 && c >= 0 && x < Width && y < Height && c < Channels;
  }
  uint8_t& At(int32_t x, int32_t y, int32_t c) { return Data[(size_t(c) * Height + y) * Width + x]; }
  uint8_t At(int32_t x, int32_t y, int32_t c) const { return Data[(size_t(c) * Height + y) * Width + x]; }
};

enum class TSampleDepth { Bits8 = 8, Bits16 = 16, Bits32 = 32 };

// 16-bit samples run from 0 to 32768: value * 10 div 1285, above 32768 as
// 32768. Widening gives the smallest sample that narrows back to the byte.
uint8_t Narrow16(uint16_t sample);
uint16_t Widen16(uint8_t value);
// 32-bit samples are floats from 0 to 1: clamped, times 255, to the nearest
// byte (NaN counts as 0). Widening divides by 255.
uint8_t Narrow32(float sample);
float Widen32(uint8_t value);

// One tile of one plane. `host` points at the tile's first sample,
// `rowBytes` apart; `mask` (nullptr: none) at the tile's first mask byte,
// `maskRowBytes` apart. Tile pixel (x, y) is image pixel (x + offsetX,
// y + offsetY). A pixel whose mask byte is 0 is left alone unless
// ignoreSelection is set.
struct TTileCopy {
  uint8_t* host = nullptr;
  int32_t rowBytes = 0;
  const uint8_t* mask = nullptr;
  int32_t maskRowBytes = 0;
  TPluginRect tile;
  int32_t offsetX = 0, offsetY = 0;
  int32_t plane = 0;
  TSampleDepth depth = TSampleDepth::Bits8;
  bool ignoreSelection = false;
};

// "in": image(x + offsetX, y + offsetY, plane) = host sample. Pixels outside
// the image are skipped.
void CopyTileIn(const TTileCopy& copy, TExchangeImage& image);
// "out": for planes 0, 1 and 2 only, host sample = image value. Pixels
// outside the (returned) image are never read: the host keeps its data
// there, as it does in every other plane.
void CopyTileOut(const TTileCopy& copy, const TExchangeImage& image);

}  // namespace qtx::plugin
