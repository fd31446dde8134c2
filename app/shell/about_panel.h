// The about box's scrolling credits panel: its background bands and its lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qtx {

// One horizontal band of the panel's background: rows Top .. Bottom - 1 in
// one colour (0xRRGGBB).
struct TPanelBand {
  int Top = 0;
  int Bottom = 0;
  uint32_t Color = 0;
};

// The panel's vertical gradient while it scrolls: grey $808080 at the top to
// silver $C0C0C0 at the bottom in 64 bands, fewer when the area is lower than
// 64 pixels (one per row), but at least 2. The bands cover 0 .. height
// without gaps, in order; the first has the top colour, the last the bottom
// colour, each channel stepping evenly between them.
std::vector<TPanelBand> PanelGradientBands(int height, uint32_t topColor = 0x808080, uint32_t bottomColor = 0xC0C0C0,
                                           int bands = 64);

// The panel's lines: the product name, then the credits.
const std::vector<std::string>& AboutCreditLines();

}  // namespace qtx
