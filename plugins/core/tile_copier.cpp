/*
 * Copies one plane of one tile between the host's buffer and the 8-bit exchange image. CopyTileIn
 * and CopyTileOut both go through WalkTile, which applies the selection mask and turns tile
 * positions into image positions; ReadSample narrows to 8 bits on the way in and WriteSample
 * widens on the way out. Contains is asked before each At, so positions outside the image are
 * passed over.
 */
#include "tile_copier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qtx::plugin {

// Negative sizes become 0. Data is sized from the members, so they must be declared before it.
TExchangeImage::TExchangeImage(int32_t width, int32_t height, int32_t channels)
    : Width(std::max(width, 0)), Height(std::max(height, 0)), Channels(std::max(channels, 0)),
      Data(size_t(Width) * size_t(Height) * size_t(Channels), 0) {}

// Full scale is 32768 and larger samples are capped to it: 327680 / 1285 = 255. Values from
// Widen16 come back exactly: 128 widens to 16448, and 164480 / 1285 = 128.
uint8_t Narrow16(uint16_t sample) { return uint8_t(std::min<uint32_t>(sample, 32768) * 10 / 1285); }

uint16_t Widen16(uint8_t value) { return uint16_t((uint32_t(value) * 257 + 1) / 2); }

uint8_t Narrow32(float sample) {
  if (!(sample > 0.0f)) return 0;  // also NaN
  if (sample >= 1.0f) return 255;
  return uint8_t(std::lround(double(sample) * 255.0));
}

float Widen32(uint8_t value) { return float(value) / 255.0f; }

namespace {

int SampleBytes(TSampleDepth depth) { return int(depth) / 8; }

uint8_t ReadSample(const uint8_t* p, TSampleDepth depth) {
  switch (depth) {
    case TSampleDepth::Bits16: {
      uint16_t v;
      // memcpy, since a byte pointer need not be aligned for the wider type.
      std::memcpy(&v, p, 2);
      return Narrow16(v);
    }
    case TSampleDepth::Bits32: {
      float v;
      std::memcpy(&v, p, 4);
      return Narrow32(v);
    }
    default:
      return *p;
  }
}

void WriteSample(uint8_t* p, TSampleDepth depth, uint8_t value) {
  switch (depth) {
    case TSampleDepth::Bits16: {
      const uint16_t v = Widen16(value);
      std::memcpy(p, &v, 2);
      break;
    }
    case TSampleDepth::Bits32: {
      const float v = Widen32(value);
      std::memcpy(p, &v, 4);
      break;
    }
    default:
      *p = value;
  }
}

template <typename F>
void WalkTile(const TTileCopy& copy, F&& pixel) {
  const int32_t w = copy.tile.Width(), h = copy.tile.Height();
  const int bytes = SampleBytes(copy.depth);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = copy.host + ptrdiff_t(y) * copy.rowBytes;
    const uint8_t* maskRow = copy.mask ? copy.mask + ptrdiff_t(y) * copy.maskRowBytes : nullptr;
    for (int32_t x = 0; x < w; ++x) {
      // A skipped pixel leaves the target as it was; a mask byte above 0 counts as fully selected.
      if (maskRow && maskRow[x] == 0 && !copy.ignoreSelection) continue;
      pixel(int64_t(x) + copy.offsetX, int64_t(y) + copy.offsetY, row + ptrdiff_t(x) * bytes);
    }
  }
}

}  // namespace

void CopyTileIn(const TTileCopy& copy, TExchangeImage& image) {
  WalkTile(copy, [&](int64_t ix, int64_t iy, const uint8_t* sample) {
    if (image.Contains(ix, iy, copy.plane)) image.At(int32_t(ix), int32_t(iy), copy.plane) = ReadSample(sample, copy.depth);
  });
}

void CopyTileOut(const TTileCopy& copy, const TExchangeImage& image) {
  // Planes past the third are not written back, so the host's samples there stay.
  if (copy.plane < 0 || copy.plane > 2) return;
  WalkTile(copy, [&](int64_t ix, int64_t iy, uint8_t* sample) {
    if (image.Contains(ix, iy, copy.plane)) WriteSample(sample, copy.depth, image.At(int32_t(ix), int32_t(iy), copy.plane));
  });
}

}  // namespace qtx::plugin
