// The filter run's walk over the host's filter area: tiles of the host's
// output tile size, row by row, each clipped to the area's bottom and right
// edges, and the buffer size the plug-in asks the host for.
#pragma once

#include <cstdint>

namespace qtx::plugin {

// A rectangle in the host's 32-bit coordinates.
struct TPluginRect {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const TPluginRect&) const = default;
};

struct TTileGrid {
  int32_t Rows = 0, Columns = 0;
  // Progress steps of a whole run: each tile once on the way out and once back.
  int64_t ProgressTotal() const { return 2 * int64_t(Rows) * Columns; }
};

// Tile rows = (tileHeight + H - 1) div tileHeight, columns likewise; an
// empty area has none. The tile sizes are positive (the caller refuses 0).
TTileGrid TileGrid(const TPluginRect& filterRect, int32_t tileWidth, int32_t tileHeight);

// Tile (row i, column j): top = filterRect.top + i * tileHeight, left =
// filterRect.left + j * tileWidth, bottom and right one tile further, each
// clipped to filterRect's bottom and right.
TPluginRect TileRect(const TPluginRect& filterRect, int32_t i, int32_t j, int32_t tileWidth, int32_t tileHeight);

// The buffer size asked for in Prepare: (min(W, 256) * min(H, 256)) * 2 *
// (planes + 1 with mask data, else planes), when that is below the host's
// maxSpace; otherwise maxSpace stays.
int64_t LowerMaxSpace(int64_t maxSpace, const TPluginRect& filterRect, int32_t planes, bool haveMaskData);

}  // namespace qtx::plugin
