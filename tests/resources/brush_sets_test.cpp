// The brush sets of the brush-stroke texture are shipped beside the
// executables, so the effect paints for real from a fresh build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "codecs/jpeg_codec.h"
#include "hosts/test_hosts.h"
#include "codecs/png_codec.h"
#include "engine/scrambled_picture.h"
#include "effects/brush_stroke_texture.h"
#include "engine/effect_conventions.h"
#include "ini/ini_file.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "test_support.h"

namespace qtx {
namespace {

std::filesystem::path ShippedBrush(const std::string& name) {
  return GetExeFolder() / "Data" / "Textures" / "BS" / name;
}

// Grey PNGs whose alpha is a dabbed outline: opaque in the middle, clear in
// the corners, so that the stamps blend into each other.
TEST(ShippedBrushSets, EverySetHasSixteenScrambledGreyBrushesWithOutlinesOfSeveralSizes) {
  int smallest = 1 << 20, largest = 0;
  for (std::string_view code : BrushSetCodes()) {
    for (int n = 1; n <= kBrushesPerSet; ++n) {
      const std::string name = std::string(code) + "-" + std::to_string(n) + ".cvx";
      const std::string plain = DescrambleCvx(ReadFileBytes(ShippedBrush(name)));
      ASSERT_GE(plain.size(), 2u) << name;
      ASSERT_EQ(plain.substr(0, 4), "\x89PNG") << name;  // a PNG inside
      TBitmap32 brush;
      ASSERT_NO_THROW(DecodePng(plain, brush)) << name;
      const int w = brush.Width(), h = brush.Height();
      EXPECT_GE(AlphaComponent(brush.Pixel(w / 2, h / 2)), 240) << name;
      EXPECT_LE(AlphaComponent(brush.Pixel(0, 0)), 16) << name;
      EXPECT_LE(AlphaComponent(brush.Pixel(w - 1, h - 1)), 16) << name;
      EXPECT_GE(std::min(brush.Width(), brush.Height()), 90) << name;
      EXPECT_LE(std::max(brush.Width(), brush.Height()), 280) << name;
      EXPECT_GT(test::IntensitySpread(brush), 8.0) << name;  // strokes, not a flat patch
      for (int i = 0; i < brush.Width() * brush.Height(); ++i) {
        const TColor32 c = brush.Bits()[i];
        ASSERT_TRUE(RedComponent(c) == GreenComponent(c) && GreenComponent(c) == BlueComponent(c)) << name;
      }
      smallest = std::min(smallest, brush.Width());
      largest = std::max(largest, brush.Width());
    }
  }
  EXPECT_GE(largest, 2 * smallest);
}

TEST(ShippedBrushSets, TheMaskIsLightInsideAndDarkAtTheRim) {
  TBitmap32 mask;
  LoadCvxToBitmap32(ShippedBrush(std::string(kBrushMaskFile)), mask);
  const int w = mask.Width(), h = mask.Height();
  ASSERT_GE(w, 64);
  EXPECT_GE(Intensity(mask.Pixel(w / 2, h / 2)), 250);
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}, {0, h / 2}})
    EXPECT_LE(Intensity(mask.Pixel(x, y)), 10) << x << "," << y;
}

class TRunHost : public test::TTestEffectHost {
 public:
  bool ForDocument = false;
  int Errors = 0;
  bool FilterRunForDocument() const override { return ForDocument; }
  void ShowErrorMessage(const std::string&) override { ++Errors; }
};

// Each style paints a textured, opaque canvas from the shipped pictures,
// every other style as the gallery runs it, the rest as the texture
// generator does.
TEST(ShippedBrushSets, EveryStylePaintsFromAFreshBuild) {
  TRunHost host;
  SetEffectHost(&host);
  for (size_t s = 0; s < BrushSetCodes().size(); ++s) {
    const std::string_view code = BrushSetCodes()[s];
    host.ForDocument = s % 2 == 1;
    TBitmap32 picture(96, 72);
    FilterSeed() = 17;
    BrushStrokeTextureFilter(picture, 0.4f, std::string(kBrushMaskFile), BrushFileList(code, kBrushesPerSet));
    ASSERT_EQ(host.Errors, 0) << code;
    for (int i = 0; i < 96 * 72; ++i) ASSERT_EQ(AlphaComponent(picture.Bits()[i]), 255) << code;
    EXPECT_GT(test::IntensitySpread(picture), 8.0) << code;
  }
  SetEffectHost(nullptr);
}

}  // namespace
}  // namespace qtx
