// The 28 blend modes of document layers.
//
// A layer bitmap in custom draw mode is combined with the image below by one
// of these routines. Indexes 0 to 26 have display names (the blend box of the
// main window); index 27 has none and is reached only through a stored index.
// These are not the blend modes of the effect routines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gr32/color32.h"

namespace qtx {

constexpr int kLayerBlendModeCount = 28;
constexpr int kLayerBlendModeNameCount = 27;

// The 27 display names in index order.
std::vector<std::string> ViewBlendModeNames();
// The index of a display name ("Normal", "Color Burn", ...), or -1.
int ViewBlendIndexByName(std::string_view name);

// The routine of index 0..27; nullptr for any other index.
TPixelCombineEvent GetViewBlendCombiner(int index);
// The same map, used by the layer palette rows.
TPixelCombineEvent GetLayerBlendCombiner(int index);
// The index of a routine, or -1 for nullptr or any other routine.
int ViewBlendIndexOf(TPixelCombineEvent combiner);

// The lookup tables the routines read (built once, on first use).
// Entry i of the square-root table is the rounded square root of i.
uint8_t BlendSqrt(int i);

}  // namespace qtx
