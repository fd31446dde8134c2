/*
 * Checks the two ways a copied layer keeps what a plain clipboard picture loses, and the emptying
 * of the work folder. The alpha block carries each pixel's alpha as bytes beside the picture. The
 * other properties stay in the program's shared clipboard state: storing fills it from the copied
 * layer, and applying hands it to the pasted layer or resets it, depending on the
 * ClipboardHasAlpha flag.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "document/blend_modes.h"
#include "document/layers.h"
#include "os/folders.h"
#include "shell/layer_clipboard.h"
#include "shell/work_folder.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

TEST(LayerClipboard, AlphaBlockHoldsTheCountThenEachPixelsAlpha) {
  // Alpha is the top byte of each pixel, so 0x01112233 gives 0x01. The count of 3 x 2 = 6 pixels
  // comes first as four bytes, lowest first: 6, 0, 0, 0.
  const TBitmap32 b =
      test::FromPixels(3, 2, {0x01112233u, 0x80000000u, 0xFFFFFFFFu, 0x00ABCDEFu, 0x7F000000u, 0x10101010u});
  EXPECT_EQ(EncodeAlphaBlock(b), test::Bytes({6, 0, 0, 0, 0x01, 0x80, 0xFF, 0x00, 0x7F, 0x10}));
  TBitmap32 opaque = b;
  // With the alpha reset first, the match below can only come from the block.
  opaque.ResetAlpha();
  ASSERT_TRUE(ApplyAlphaBlock(opaque, EncodeAlphaBlock(b)));
  EXPECT_TRUE(test::SamePixels(opaque, b));
  EXPECT_EQ(EncodeAlphaBlock(TBitmap32()), test::Bytes({0, 0, 0, 0}));
}

// A block written for another size, or one shorter than its count, is
// refused and leaves the picture as it came.
TEST(LayerClipboard, AlphaBlockOfAnotherSizeIsRefused) {
  const std::string alphas = test::Bytes({1, 2, 3, 4, 5, 6});
  // The picture has 6 pixels. The counts are 5, 7 with seven alphas to match, all bits set, and 6
  // + 0x01000000, which a reader of the low byte alone would accept. Then come the right count
  // with five alphas, a count cut to three bytes, and an empty block.
  for (const std::string& block : {
           test::Bytes({5, 0, 0, 0}) + alphas,
           test::Bytes({7, 0, 0, 0}) + alphas + test::Bytes({7}),
           test::Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + alphas,
           test::Bytes({6, 0, 0, 1}) + alphas,
           test::Bytes({6, 0, 0, 0}) + alphas.substr(0, 5),
           test::Bytes({6, 0, 0}),
           std::string(),
       }) {
    SCOPED_TRACE(block.size());
    TBitmap32 b = test::NoiseBitmap(3, 2, 5);
    const TBitmap32 before = b;
    EXPECT_FALSE(ApplyAlphaBlock(b, block));
    EXPECT_TRUE(test::SamePixels(before, b));
  }
  TBitmap32 b = test::NoiseBitmap(3, 2, 5);
  // Bytes after the counted alphas are ignored, so only a block that is too short is refused.
  EXPECT_TRUE(ApplyAlphaBlock(b, test::Bytes({6, 0, 0, 0}) + alphas + "trailing"));
  // Pixel (2, 1) is the last, index 1 * 3 + 2 = 5, and takes the sixth alpha.
  EXPECT_EQ(b.Pixel(2, 1) >> 24, 6u);
}

// The copied properties and the flag are shared by the whole process, so they are reset around
// each test to keep one test's copy out of the next.
class LayerClipboardProps : public ::testing::Test {
 protected:
  void SetUp() override { ResetLayerProperties(); }
  void TearDown() override {
    ResetLayerProperties();
    ClipboardState().ClipboardHasAlpha = false;
  }
  // A text layer at 40 % in "Screen" mode with a free transform.
  static void MakeRichLayer(TBitmapLayerPlus& l) {
    l.Bitmap.MasterAlpha = 102;
    l.Bitmap.OnPixelCombine = GetViewBlendCombiner(ViewBlendIndexByName("Screen"));
    l.DataTransform = "15,1,2,3,4,1.5,1.5,0,0";
    l.SrcBitmap = std::make_unique<TBitmap32>(test::NoiseBitmap(4, 3, 1));
    l.DataFont = "font data";
    l.Text = "Hello";
    l.Texture = std::make_unique<TBitmap32>(test::NoiseBitmap(2, 2, 2));
  }
};

TEST_F(LayerClipboardProps, APasteOfThisProgramsPictureTakesTheCopiedProperties) {
  TBitmapLayerPlus source;
  MakeRichLayer(source);
  StoreLayerProperties(source);
  // The copies are the layer's own: a later change of the layer stays out.
  source.SrcBitmap->Clear(0);
  source.Texture->Clear(0);
  // Set by hand, as no real clipboard is involved here; it marks the picture as this program's
  // own.
  ClipboardState().ClipboardHasAlpha = true;
  TBitmapLayerPlus pasted;
  ApplyLayerProperties(pasted);
  EXPECT_EQ(pasted.Bitmap.MasterAlpha, 102);
  EXPECT_EQ(ViewBlendIndexOf(pasted.Bitmap.OnPixelCombine), ViewBlendIndexByName("Screen"));
  EXPECT_EQ(pasted.DataTransform, "15,1,2,3,4,1.5,1.5,0,0");
  ASSERT_TRUE(pasted.SrcBitmap && pasted.Texture);
  // The same size and seed give the same noise again, so the expected picture needs no copy of the
  // cleared source.
  EXPECT_TRUE(test::SamePixels(*pasted.SrcBitmap, test::NoiseBitmap(4, 3, 1)));
  EXPECT_EQ(pasted.DataFont, "font data");
  EXPECT_EQ(pasted.Text, "Hello");
  EXPECT_TRUE(test::SamePixels(*pasted.Texture, test::NoiseBitmap(2, 2, 2)));
}

TEST_F(LayerClipboardProps, AnotherProgramsPictureResetsTheCopiedProperties) {
  TBitmapLayerPlus source;
  MakeRichLayer(source);
  StoreLayerProperties(source);
  ClipboardState().ClipboardHasAlpha = false;
  TBitmapLayerPlus pasted;
  // A value that is neither the stored 102 nor the default 255, so either one written to the layer
  // would show.
  pasted.Bitmap.MasterAlpha = 77;
  ApplyLayerProperties(pasted);
  EXPECT_EQ(pasted.Bitmap.MasterAlpha, 77);
  EXPECT_TRUE(pasted.DataTransform.empty());
  EXPECT_FALSE(pasted.SrcBitmap);
  const TCopiedLayer& c = ClipboardState().CopiedLayer;
  EXPECT_EQ(c.MasterAlpha, 255);
  // The reset state is full opacity with the first blend mode in the list.
  EXPECT_EQ(c.PixelCombine, GetViewBlendCombiner(0));
  EXPECT_TRUE(c.DataTransform.empty() && c.DataFont.empty() && c.Text.empty());
  EXPECT_TRUE(c.SrcBitmapCopy.Empty() && c.TextureCopy.Empty());
}

// A plain layer leaves no transform or text behind from an earlier copy.
TEST_F(LayerClipboardProps, APlainLayerStoresNoTransformOrText) {
  TBitmapLayerPlus rich, plain;
  // The full layer is stored first, so that any field the second store fails to overwrite still
  // holds its data.
  MakeRichLayer(rich);
  StoreLayerProperties(rich);
  plain.SrcBitmap = std::make_unique<TBitmap32>(3, 3);  // no transform data: not kept
  StoreLayerProperties(plain);
  const TCopiedLayer& c = ClipboardState().CopiedLayer;
  EXPECT_EQ(c.MasterAlpha, 255);
  EXPECT_TRUE(c.DataTransform.empty() && c.DataFont.empty() && c.Text.empty());
  EXPECT_TRUE(c.SrcBitmapCopy.Empty() && c.TextureCopy.Empty());
}

// The cleanup removes files and sub-folders with their files, deletes links
// as links (their targets outside stay), and leaves dot-folders alone.
TEST(WorkFolderCleanup, EmptiesTheFolderAndNeverReachesOutside) {
  test::TTempDir dir;
  const fs::path work = dir / "work", outside = dir / "outside";
  fs::create_directories(work / "sub" / "deeper");
  fs::create_directories(work / ".kept");
  fs::create_directories(outside / "inner");
  test::WriteBytes(work / "a.tmp", "a");
  test::WriteBytes(work / "sub" / "b.tmp", "b");
  test::WriteBytes(work / "sub" / "deeper" / "c.tmp", "c");
  test::WriteBytes(work / ".kept" / "d.tmp", "d");
  test::WriteBytes(outside / "keep.txt", "k");
  test::WriteBytes(outside / "inner" / "keep2.txt", "k");
  // Following this link while deleting would empty the outside folder, including inner, which is
  // why both files there are read back below.
  fs::create_directory_symlink(outside, work / "dirlink");
  fs::create_symlink(outside / "keep.txt", work / "filelink");
  // The target does not exist, so a check that follows the link would report nothing there and
  // leave the link behind.
  fs::create_symlink(dir / "missing", work / "dangling");

  ClearWorkFolder(work);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{".kept"});
  EXPECT_TRUE(fs::exists(work / ".kept" / "d.tmp"));
  EXPECT_EQ(test::ReadBytes(outside / "keep.txt"), "k");
  EXPECT_EQ(test::ReadBytes(outside / "inner" / "keep2.txt"), "k");

  // A missing folder is no error; an empty name is the work folder.
  EXPECT_NO_THROW(ClearWorkFolder(dir / "absent"));
  // With the override in place, the call without an argument clears this test's folder and not the
  // real work folder.
  SetWorkFolderOverride(work);
  test::WriteBytes(work / "e.tmp", "e");
  ClearWorkFolder();
  SetWorkFolderOverride({});
  EXPECT_FALSE(fs::exists(work / "e.tmp"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

}  // namespace
}  // namespace qtx
