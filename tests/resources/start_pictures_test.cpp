// The pictures of the texture folder that the engine reads by default are
// shipped beside the executables, so a fresh install draws them instead of
// leaving the gradient bitmap as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "codecs/picture_loader.h"
#include "engine/cal.h"
#include "engine/multi_stop_gradients.h"
#include "os/folders.h"
#include "engine/texture_parameters_state.h"

namespace qtx {
namespace {

TBitmap32 ShippedPicture(const char* name) {
  const auto file = GetExeFolder() / "Data" / "Textures" / name;
  TBitmap32 picture;
  EXPECT_NO_THROW(LoadPictureFile(file, picture)) << file;
  return picture;
}


int ChannelDistance(TColor32 a, TColor32 b) {
  return std::max({std::abs(int(RedComponent(a)) - int(RedComponent(b))),
                   std::abs(int(GreenComponent(a)) - int(GreenComponent(b))),
                   std::abs(int(BlueComponent(a)) - int(BlueComponent(b)))});
}

// `shown` is `picture` stretched over its whole size: every pixel opaque and
// close to the picture's pixel at the same relative place (the picture is
// smooth, so the exact sampling rule does not matter).
void ExpectStretchedFrom(const TBitmap32& shown, const TBitmap32& picture) {
  ASSERT_FALSE(shown.Empty());
  for (int y = 0; y < shown.Height(); ++y) {
    for (int x = 0; x < shown.Width(); ++x) {
      const int sx = std::min(picture.Width() - 1, (2 * x + 1) * picture.Width() / (2 * shown.Width()));
      const int sy = std::min(picture.Height() - 1, (2 * y + 1) * picture.Height() / (2 * shown.Height()));
      ASSERT_EQ(AlphaComponent(shown.Pixel(x, y)), 255) << x << "," << y;
      ASSERT_LE(ChannelDistance(shown.Pixel(x, y), picture.Pixel(sx, sy)), 8) << x << "," << y;
    }
  }
}

TEST(ShippedGradientPicture, IsALargeColourfulPicture) {
  const TBitmap32 picture = ShippedPicture("Gradient.jpg");
  ASSERT_GE(picture.Width(), 256);
  ASSERT_GE(picture.Height(), 256);
  // Opposite corners far apart in colour: a real gradient, not a flat fill.
  const int w = picture.Width() - 1, h = picture.Height() - 1;
  EXPECT_GE(ChannelDistance(picture.Pixel(0, 0), picture.Pixel(w, h)), 128);
  EXPECT_GE(ChannelDistance(picture.Pixel(w, 0), picture.Pixel(0, h)), 64);
}

TEST(ShippedGradientPicture, GradInitOnAFreshEngineDrawsIt) {
  const TBitmap32 picture = ShippedPicture("Gradient.jpg");
  ASSERT_FALSE(picture.Empty());
  TCal cal;
  const TBitmap32 before = cal.GradBmp;
  cal.GradInit();
  ASSERT_EQ(cal.GradBmp.Width(), before.Width());
  ASSERT_EQ(cal.GradBmp.Height(), before.Height());
  ExpectStretchedFrom(cal.GradBmp, picture);
}

// The picture gradient style with no picture chosen shows the shipped one.
TEST(ShippedGradientPicture, PictureStyleWithoutAPictureShowsIt) {
  const TBitmap32 picture = ShippedPicture("Gradient.jpg");
  ASSERT_FALSE(picture.Empty());
  TParametersFormState params;
  SetParametersForm(&params);
  TCal cal;
  EXPECT_FALSE(cal.GetFile());
  cal.DrawGradient(160, 120, 0x000000, 0xFFFFFF, 0, gsLoad);
  SetParametersForm(nullptr);
  ASSERT_EQ(cal.GradBmp.Width(), 160);
  ASSERT_EQ(cal.GradBmp.Height(), 120);
  ExpectStretchedFrom(cal.GradBmp, picture);
}

// The clipart scatter takes the frame's brightness as its mask and places
// cliparts only where it is at most 128: a dark border all round, a bright
// centre, and a soft fall-off between them.
TEST(ShippedFramePicture, BrightCentreDarkBorderSoftFallOff) {
  const TBitmap32 frame = ShippedPicture("Frame001.jpg");
  ASSERT_GE(frame.Width(), 256);
  ASSERT_GE(frame.Height(), 256);
  const int w = frame.Width(), h = frame.Height();
  EXPECT_GE(Intensity(frame.Pixel(w / 2, h / 2)), 250);
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}, {0, h / 2}})
    EXPECT_LE(Intensity(frame.Pixel(x, y)), 8) << x << "," << y;
  int dark = 0;
  for (int i = 0; i < w * h; ++i) dark += Intensity(frame.Bits()[i]) <= 128;
  EXPECT_GT(dark, w * h / 10);
  EXPECT_LT(dark, w * h / 2);
  // From the centre out to the edge the light only falls, through many levels.
  int previous = 255, levels = 0;
  for (int x = w / 2; x < w; ++x) {
    const int v = Intensity(frame.Pixel(x, h / 2));
    EXPECT_LE(v, previous + 3) << x;
    if (v < previous) ++levels;
    previous = std::min(previous, v);
  }
  EXPECT_GE(levels, 40);
}

}  // namespace
}  // namespace qtx
