// The relief pictures of the texture folder: the overlays' textures, the
// Glass effect's displacement maps and the Halftone effect's screens are
// shipped beside the executables as grey pictures that tile without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gallery/texture_overlay_wrappers.h"
#include "test_support.h"
#include "textures/texture_driver.h"

namespace qtx {
namespace {

// The mean step between two neighbouring columns (rows): the largest inside
// the picture, and the one across its wrap-around edge. A seam is a step
// across the edge beyond any step inside.
struct TSeams {
  double insideX = 0, insideY = 0, acrossX = 0, acrossY = 0;
};

TSeams Seams(const TBitmap32& b) {
  const int w = b.Width(), h = b.Height();
  auto grey = [&](int x, int y) { return static_cast<double>(b.Pixel(x, y) & 0xFF); };
  TSeams s;
  for (int x = 0; x < w; ++x) {
    double step = 0;
    for (int y = 0; y < h; ++y) step += std::abs(grey((x + 1) % w, y) - grey(x, y));
    (x + 1 < w ? s.insideX : s.acrossX) = std::max(x + 1 < w ? s.insideX : 0.0, step / h);
  }
  for (int y = 0; y < h; ++y) {
    double step = 0;
    for (int x = 0; x < w; ++x) step += std::abs(grey(x, (y + 1) % h) - grey(x, y));
    (y + 1 < h ? s.insideY : s.acrossY) = std::max(y + 1 < h ? s.insideY : 0.0, step / w);
  }
  return s;
}

std::vector<std::string> Names(const char* stem, int first, int last, const char* format) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, format, stem, i);
    names.push_back(name);
  }
  return names;
}

TEST(TextureReliefs, AreGreyTileablePicturesOfTheTextureFolder) {
  std::vector<std::string> names;
  for (const TNamedTexture& t : kNamedTextures) names.emplace_back(t.File);
  for (const std::string& n : Names("Glass", 2, 22, "%s%03d")) names.push_back(n);
  uintmax_t bytes = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The Glass effect finds its maps by name through TextureFileName.
    const std::string file = name.rfind("Glass", 0) == 0 ? TextureFileName(name) : ResolveTexturePath(name);
    TBitmap32 b;
    ASSERT_TRUE(LoadImageByExtension(file, b));
    bytes += std::filesystem::file_size(file);
    EXPECT_GE(std::min(b.Width(), b.Height()), 256);
    EXPECT_LE(std::max(b.Width(), b.Height()), 512);
    for (int i = 0; i < b.Width() * b.Height(); i += 97) {
      const TColor32 c = b.Bits()[i];
      ASSERT_EQ(RedComponent(c), BlueComponent(c));
      ASSERT_EQ(GreenComponent(c), BlueComponent(c));
    }
    EXPECT_GT(test::IntensitySpread(b), 20.0);
    // No seam: the step across the wrap-around edge is like the steps inside.
    const TSeams s = Seams(b);
    EXPECT_LT(s.acrossX, 1.2 * s.insideX + 4) << s.insideX;
    EXPECT_LT(s.acrossY, 1.2 * s.insideY + 4) << s.insideY;
  }
  EXPECT_LT(bytes, 6u << 20);
}

TEST(TextureReliefs, HalftoneScreensSpreadTheirCellOverTheGreyRange) {
  for (int n = 1; n <= 24; ++n) {
    const std::string name = "Halftone" + std::to_string(n);
    SCOPED_TRACE(name);
    TBitmap32 b;
    ASSERT_TRUE(LoadImageByExtension(TextureFileName(name), b));
    EXPECT_GE(b.Width(), 8);
    EXPECT_LE(b.Width(), 128);
    // A threshold for every tone: dark and light pixels, and a middle near 128.
    std::vector<int> greys;
    for (int i = 0; i < b.Width() * b.Height(); ++i) greys.push_back(b.Bits()[i] & 0xFF);
    std::sort(greys.begin(), greys.end());
    EXPECT_LT(greys.front(), 40);
    EXPECT_GT(greys.back(), 215);
    EXPECT_NEAR(greys[greys.size() / 2], 128, 24);
  }
}

}  // namespace
}  // namespace qtx
