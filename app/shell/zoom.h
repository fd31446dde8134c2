// The zoom steps of the document windows.
#pragma once

#include <array>
#include <cstdint>

namespace qtx {

// 17 percentages, indexed from 1 (entry 9 is 100).
inline constexpr std::array<int, 17> ZoomLevels = {1, 5, 10, 25, 33, 50, 67, 75, 100,
                                                   200, 300, 400, 500, 600, 800, 1200, 1600};

// The zoom percentage of 1-based step `index` (held to the table).
int ZoomLevel(int index);

// Walks the table from step 1 up: at the first entry greater than value it
// gives that step minus offset (8-bit arithmetic), at an entry equal to value
// that step. Zoom in asks with offset 0, zoom out with offset 1. A value past
// the last entry gives the last step.
uint8_t ZoomIndexOf(int value, int offset);

}  // namespace qtx
