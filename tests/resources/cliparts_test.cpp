// The cliparts and frames of the clipart and frame codes are shipped beside
// the executables, so the codes place them for real from a fresh build.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "test_support.h"
#include "textures/preset_store.h"
#include "textures/shipped_pictures.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// Tallies the pixels that satisfy the predicate by walking the bitmap as one contiguous run. Width
// is widened to size_t before the multiplication, so the end pointer is not computed in int.
int Count(const TBitmap32& b, auto pred) {
  return static_cast<int>(std::count_if(b.Bits(), b.Bits() + size_t(b.Width()) * b.Height(), pred));
}

TEST(ShippedCliparts, AreProtectedPicturesWithAClearGround) {
  for (std::string_view name : kShippedCliparts) {
    SCOPED_TRACE(name);
    // The no-save flag checked below is global, so each clipart starts from a reset state;
    // otherwise the flag raised by the previous one could pass for this one's.
    ResetTextureState();
    TBitmap32 clip;
    ASSERT_TRUE(LoadImageByExtension(ResolveClipartPath(std::string(name)), clip));
    EXPECT_TRUE(TextureState().NoSaveValue);  // a scrambled picture may not be saved as it is
    EXPECT_GE(std::min(clip.Width(), clip.Height()), 64);
    EXPECT_LE(std::max(clip.Width(), clip.Height()), 256);
    const int n = clip.Width() * clip.Height();
    for (auto [x, y] : {std::pair{0, 0}, {clip.Width() - 1, 0}, {0, clip.Height() - 1}})
      EXPECT_EQ(AlphaComponent(clip.Pixel(x, y)), 0) << x << "," << y;
    // At the smallest accepted size, 64 by 64, n is 4096, so more than 512 pixels must be fully
    // clear.
    EXPECT_GT(Count(clip, [](TColor32 c) { return AlphaComponent(c) == 0; }), n / 8);
    // (A drop and a bubble are see-through by nature.)
    EXPECT_GT(Count(clip, [](TColor32 c) { return AlphaComponent(c) >= 64; }), n / 8);
    // Shaded, not one flat colour.
    int darkest = 255, lightest = 0;
    // Only pixels with alpha 64 or more count, since colour hidden under a clear ground says
    // nothing about shading. If no pixel qualifies, the difference stays at 0 - 255 and the check
    // fails.
    for (int i = 0; i < n; ++i)
      if (AlphaComponent(clip.Bits()[i]) >= 64) {
        darkest = std::min(darkest, Intensity(clip.Bits()[i]));
        lightest = std::max(lightest, Intensity(clip.Bits()[i]));
      }
    EXPECT_GT(lightest - darkest, 40);
  }
  ResetTextureState();
}

TEST(ShippedFrames, AreGreyPicturesThatKeepAndCut) {
  for (std::string_view name : kShippedFrames) {
    SCOPED_TRACE(name);
    TBitmap32 frame;
    ASSERT_TRUE(LoadImageByExtension(ResolveTexturePath(std::string(name)), frame));
    EXPECT_GE(std::min(frame.Width(), frame.Height()), 256);
    const int n = frame.Width() * frame.Height();
    EXPECT_EQ(Count(frame, [](TColor32 c) { return RedComponent(c) != GreenComponent(c) || GreenComponent(c) != BlueComponent(c); }), 0);
    // White is what a frame keeps and black what it cuts. For 256 by 256, n is 65536: more than
    // 13107 near-white and more than 6553 near-black pixels are needed.
    EXPECT_GT(Count(frame, [](TColor32 c) { return Intensity(c) >= 245; }), n / 5);
    EXPECT_GT(Count(frame, [](TColor32 c) { return Intensity(c) <= 10; }), n / 10);
    // Black all round the border.
    EXPECT_LE(Intensity(frame.Pixel(0, 0)), 10);
    EXPECT_LE(Intensity(frame.Pixel(frame.Width() - 1, frame.Height() / 2)), 10);
  }
}

// Registers the fixture's own objects as the globals the recipes work through. TearDown
// unregisters them before the members are destroyed, so no global is left pointing at a dead
// object.
class ShippedPicturesInUse : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureState();
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    SetTextureGenerationHost(&host);
  }
  void TearDown() override {
    SetTextureGenerationHost(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    ResetTextureState();
  }
  // Each call overwrites the file and points the store at it again, so only the latest sections
  // apply. Call it before running a recipe.
  void Presets(const std::string& text) {
    WriteFileAtomic(dir / "presets.cfg", "[Default]\nP1=0\n\n" + text);
    store.SetStore(dir / "presets.cfg", {});
  }

  class THost : public test::TTestTextureGenerationHost {
   public:
    TDocument* ActiveDocument() override { return Doc; }
    // Not owned; null means that no document is active.
    TDocument* Doc = nullptr;
  };

  // Declared first and so destroyed last: the folder outlives the store that refers to a file in
  // it.
  test::TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  THost host;
};

TEST_F(ShippedPicturesInUse, TheScatterPlacesTheShippedCliparts) {
  std::string names;
  for (std::string_view n : kShippedCliparts) names += (names.empty() ? "" : ",") + std::string(n);
  Presets("[9]\nP1=40\nP2=2\nP5=2\nMap=" + names + "\n\n");
  TextureState().TextureWidth = TextureState().TextureHeight = 256;
  // A fixed seed makes the scatter, and so the coverage measured below, repeatable.
  MainSeed() = 5;
  TextureRecipe995("9");
  const TBitmap32& b = cal.Prima;
  ASSERT_EQ(b.Width(), 256);
  EXPECT_GT(Count(b, [](TColor32 c) { return AlphaComponent(c) == 255; }), 256 * 256 / 8);
  EXPECT_FALSE(TextureState().NoSaveValue);  // more than twelve cliparts make a new picture
}

TEST_F(ShippedPicturesInUse, EveryFrameCutsTheSelectedLayer) {
  for (std::string_view name : kShippedFrames) {
    SCOPED_TRACE(name);
    TDocument doc(dir.Path);
    doc.Background.SetSize(96, 96);
    doc.Background.Clear(0xFFFFFFFFu);
    TBitmapLayerPlus* layer = doc.NewBitmapLayer(-1, -1);
    // The layer starts fully opaque, so any transparency found afterwards comes from the frame.
    layer->Bitmap.Clear(0xFF3060A0u);
    host.Doc = &doc;
    Presets("[9]\nMap=" + std::string(name) + "\n\n");
    TextureRecipe994("9");
    // The same fractions as for the frame pictures themselves: of 9216 pixels, more than 1843 stay
    // opaque and more than 921 become almost clear.
    EXPECT_GT(Count(layer->Bitmap, [](TColor32 c) { return AlphaComponent(c) == 255; }), 96 * 96 / 5);
    EXPECT_GT(Count(layer->Bitmap, [](TColor32 c) { return AlphaComponent(c) <= 10; }), 96 * 96 / 10);
    // The document dies at the end of this pass, so the host must let go of it first.
    host.Doc = nullptr;
  }
}

}  // namespace
}  // namespace qtx
