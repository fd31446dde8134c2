#include <gtest/gtest.h>

#include "codecs/png_codec.h"
#include "document/scrambled_picture.h"
#include "numerics/random.h"
#include "test_support.h"

namespace qtx {
namespace {

TEST(ScrambledPicture, KeyStepRoundTripsAndHidesThePicture) {
  const std::string plain = "\x89PNG\r\n\x1A\n and some more bytes \x00\xFF";
  const std::string scrambled = ScrambleCvx(plain);
  EXPECT_NE(scrambled, plain);
  EXPECT_EQ(DescrambleCvx(scrambled), plain);
  // The first byte is mixed with the high byte of the initial key only.
  EXPECT_EQ(static_cast<uint8_t>(scrambled[0]), static_cast<uint8_t>(0x89 ^ (kCvxKey.Initial >> 8)));
  // Another key does not read it back.
  EXPECT_NE(DescrambleCvx(scrambled, TCvxKey{1, 2, 3}), plain);
}

TEST(ScrambledPicture, LoadsInMemoryAndKeepsTheRandomSequence) {
  test::TTempDir dir;
  const TBitmap32 picture = test::NoiseBitmap(5, 4, 3);
  test::WriteBytes(dir / "clip.cvx", ScrambleCvx(EncodePng(picture)));

  TRandomLcg expected{777};
  for (int i = 0; i < 500; ++i) expected.Step();
  MainSeed() = 777;
  TBitmap32 loaded;
  LoadCvxToBitmap32(dir / "clip.cvx", loaded);
  EXPECT_TRUE(test::SamePixels(loaded, picture));
  EXPECT_EQ(MainSeed(), expected.Seed);  // the 500 draws of the wipe
  // Nothing was left in the folder but the picture itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), std::filesystem::directory_iterator()), 1);

  // A damaged picture fails before any draw.
  test::WriteBytes(dir / "bad.cvx", ScrambleCvx("not a picture"));
  MainSeed() = 777;
  EXPECT_ANY_THROW(LoadCvxToBitmap32(dir / "bad.cvx", loaded));
  EXPECT_EQ(MainSeed(), 777u);
  EXPECT_TRUE(test::SamePixels(loaded, picture));
}

TEST(ScrambledPicture, WipeWritesNoiseThenDeletes) {
  test::TTempDir dir;
  test::WriteBytes(dir / "tmp.png", "secret");
  MainSeed() = 5;
  WipeAndDeleteFile(dir / "tmp.png");
  EXPECT_FALSE(std::filesystem::exists(dir / "tmp.png"));
  TRandomLcg g{5};
  for (int i = 0; i < 500; ++i) g.Step();
  EXPECT_EQ(MainSeed(), g.Seed);
}

}  // namespace
}  // namespace qtx
