#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "engine/scrambled_picture.h"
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

TEST(ScrambledPicture, BytesWorkedOutFromTheKeyRule) {
  // Each byte read gives (byte XOR high byte of the key); the key then becomes
  // (key + byte read) x multiplier + addend, modulo 65536.
  struct Case {
    TCvxKey key;
    std::vector<uint8_t> scrambled, plain;
  } cases[] = {
      // Key 0x0100, multiplier 3, addend 1:
      //   01 ^ 01 = 00, key (0x0100 + 0x01) x 3 + 1 = 0x0304;
      //   03 ^ 03 = 00, key (0x0304 + 0x03) x 3 + 1 = 0x0916;
      //   09 ^ 09 = 00, key (0x0916 + 0x09) x 3 + 1 = 0x1B5E;
      //   5A ^ 1B = 41.
      {TCvxKey{0x0100, 3, 1}, {0x01, 0x03, 0x09, 0x5A}, {0x00, 0x00, 0x00, 0x41}},
      // The program's key (0x6C3D, 0x4E6B, 0x2F19) on the PNG signature:
      //   E5 ^ 6C = 89, key (0x6C3D + 0xE5) x 0x4E6B + 0x2F19 = 0x216E284F -> 0x284F;
      //   78 ^ 28 = 50, key (0x284F + 0x78) x 0x4E6B + 0x2F19 -> 0xDC46;
      //   92 ^ DC = 4E, then keys 0x4D61, 0x24D2, 0x1E02, 0x764B, 0x8F96 the same way.
      {kCvxKey,
       {0xE5, 0x78, 0x92, 0x0A, 0x29, 0x14, 0x6C, 0x85},
       {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}},
  };
  auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  for (const Case& c : cases) {
    EXPECT_EQ(DescrambleCvx(text(c.scrambled), c.key), text(c.plain));
    EXPECT_EQ(ScrambleCvx(text(c.plain), c.key), text(c.scrambled));
  }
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

TEST(ScrambledPicture, BrushPicturesDrawTheirWipeFromTheFiltersGenerator) {
  test::TTempDir dir;
  test::WriteBytes(dir / "brush.cvx", ScrambleCvx(EncodePng(test::NoiseBitmap(3, 3, 9))));
  TRandomLcg expected{31};
  for (int i = 0; i < 500; ++i) expected.Next(255);
  MainSeed() = 12;
  FilterSeed() = 31;
  TBitmap32 loaded;
  LoadCvxToBitmap32(dir / "brush.cvx", loaded, FilterGenerator);
  EXPECT_EQ(FilterSeed(), expected.Seed);
  EXPECT_EQ(MainSeed(), 12u);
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
