// The filter library window's twelve sample pictures are shipped in the
// program folder's Img folder as scrambled pictures, and each loads as a
// 480 x 360 picture with shading and fine detail to preview a filter on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "os/folders.h"
#include "test_support.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

TEST(ShippedSamplePictures, LoadAsDetailedPicturesOfTheirSize) {
  std::vector<TBitmap32> loaded;
  for (int n = 0; n < 12; ++n) {
    const std::filesystem::path file = GetExeFolder() / "Img" / (std::to_string(n) + ".cvx");
    SCOPED_TRACE(file.string());
    ASSERT_TRUE(std::filesystem::exists(file));
    ResetTextureState();
    TBitmap32 picture;
    ASSERT_TRUE(LoadImageByExtension(file.string(), picture));
    EXPECT_TRUE(TextureState().NoSaveValue);  // a scrambled picture may not be saved as it is
    ASSERT_EQ(picture.Width(), 480);
    ASSERT_EQ(picture.Height(), 360);
    // Shaded from dark to light, in many colours, with fine detail: the mean
    // step between neighbours is well above a smooth gradient's.
    std::set<TColor32> colours;
    int darkest = 255, lightest = 0;
    long steps = 0, seeThrough = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 480; ++x) {
        const TColor32 c = picture.Pixel(x, y);
        seeThrough += AlphaComponent(c) != 255;
        colours.insert(c);
        darkest = std::min(darkest, Intensity(c));
        lightest = std::max(lightest, Intensity(c));
        if (x > 0) steps += std::abs(Intensity(c) - Intensity(picture.Pixel(x - 1, y)));
      }
    EXPECT_EQ(seeThrough, 0);
    EXPECT_GT(lightest - darkest, 120);
    EXPECT_GT(colours.size(), 5000u);
    EXPECT_GT(static_cast<double>(steps) / (479 * 360), 1.0);
    for (const TBitmap32& earlier : loaded) EXPECT_NE(earlier.Pixel(240, 180), picture.Pixel(240, 180));
    loaded.push_back(std::move(picture));
  }
  ResetTextureState();
}

}  // namespace
}  // namespace qtx
