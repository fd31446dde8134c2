/*
 * Does the arithmetic that cuts the filter area into clipped tiles and sizes the host's buffer,
 * without state or host calls.
 */
#include "filter_tiles.h"

#include <algorithm>

namespace qtx::plugin {

TTileGrid TileGrid(const TPluginRect& filterRect, int32_t tileWidth, int32_t tileHeight) {
  const int64_t w = filterRect.Width(), h = filterRect.Height();
  if (w <= 0 || h <= 0 || tileWidth <= 0 || tileHeight <= 0) return {};
  // Rounds up, so a partial last tile counts: H = 600 with tileHeight 256 gives 855 / 256 = 3
  // rows.
  return {int32_t((tileHeight + h - 1) / tileHeight), int32_t((tileWidth + w - 1) / tileWidth)};
}

TPluginRect TileRect(const TPluginRect& filterRect, int32_t i, int32_t j, int32_t tileWidth, int32_t tileHeight) {
  // 64-bit sums: a tile beyond the area's edge must clip, not wrap round.
  const int64_t top = int64_t(filterRect.top) + int64_t(i) * tileHeight;
  const int64_t left = int64_t(filterRect.left) + int64_t(j) * tileWidth;
  TPluginRect r;
  // With top 0, bottom 600 and tileHeight 256, row 2 runs from 512 to min(768, 600) = 600.
  r.top = int32_t(std::min<int64_t>(top, filterRect.bottom));
  r.left = int32_t(std::min<int64_t>(left, filterRect.right));
  r.bottom = int32_t(std::min<int64_t>(top + tileHeight, filterRect.bottom));
  r.right = int32_t(std::min<int64_t>(left + tileWidth, filterRect.right));
  return r;
}

int64_t LowerMaxSpace(int64_t maxSpace, const TPluginRect& filterRect, int32_t planes, bool haveMaskData) {
  const int64_t w = std::clamp<int64_t>(filterRect.Width(), 0, 256);
  const int64_t h = std::clamp<int64_t>(filterRect.Height(), 0, 256);
  // For 1000 by 100 pixels, 3 planes and a mask this is 256 * 100 * 2 * 4 = 204800.
  const int64_t wanted = w * h * 2 * (int64_t(planes) + (haveMaskData ? 1 : 0));
  return std::min(maxSpace, wanted);
}

}  // namespace qtx::plugin
