/*
 * Computes the rows and colours of the credits panel's background bands and holds its lines, which
 * are made once and shared.
 */
#include "shell/about_panel.h"

#include <algorithm>

namespace qtx {

std::vector<TPanelBand> PanelGradientBands(int height, uint32_t topColor, uint32_t bottomColor, int bands) {
  height = std::max(height, 0);
  // At least two bands keep the divisor n - 1 above zero, even for height 0, where both bands are
  // empty.
  const int n = std::max(2, std::min(bands, height));
  std::vector<TPanelBand> r(n);
  auto channel = [&](int shift, int i) {
    const int a = int(topColor >> shift) & 0xFF, b = int(bottomColor >> shift) & 0xFF;
    // With the default colours and 64 bands, band 1 gets 128 + 64 * 1 / 63 = 129 and band 63 gets
    // 192.
    return uint32_t(a + (b - a) * i / (n - 1)) << shift;
  };
  for (int i = 0; i < n; ++i) {
    r[i].Top = int(int64_t(height) * i / n);
    r[i].Bottom = int(int64_t(height) * (i + 1) / n);
    r[i].Color = channel(16, i) | channel(8, i) | channel(0, i);
  }
  return r;
}

const std::vector<std::string>& AboutCreditLines() {
  static const std::vector<std::string> lines = {
      "Corvalin Pattern Loom",
      "",
      "Texture generation and image effects",
      "",
      "Design and programming",
      "The Corvalin team",
      "",
      "Textures, presets and pictures",
      "Made by the project's own generators",
      "",
      "Built with",
      "Qt, libpng, libjpeg, giflib, libtiff, zlib, libcurl",
      "",
      "Thanks to every user who sent",
      "a texture, a filter or an idea.",
  };
  return lines;
}

}  // namespace qtx
