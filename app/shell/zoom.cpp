/*
 * Maps between zoom steps and percentages by a clamped lookup and a linear search that relies on
 * ascending entries.
 */
#include "shell/zoom.h"

#include <algorithm>

namespace qtx {

int ZoomLevel(int index) { return ZoomLevels[size_t(std::clamp(index, 1, int(ZoomLevels.size())) - 1)]; }

uint8_t ZoomIndexOf(int value, int offset) {
  for (int i = 1; i <= int(ZoomLevels.size()); ++i) {
    const int level = ZoomLevels[size_t(i - 1)];
    // For 60 the first greater entry is 67, step 7: offset 0 gives 7, offset 1 gives 6 (50).
    if (level > value) return static_cast<uint8_t>(i - offset);
    if (level == value) return static_cast<uint8_t>(i);
  }
  return static_cast<uint8_t>(ZoomLevels.size());
}

}  // namespace qtx
