#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/bmp_codec.h"
#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::PixelsOf;
using test::Bytes;

namespace fs = std::filesystem;

void Put(std::string& s, size_t at, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

std::string Patched(std::string s, size_t at, uint32_t v, int size = 4) {
  Put(s, at, v, size);
  return s;
}

// A BMP file: file header, an info header of headerSize bytes (fields beyond
// the 40-byte header left 0 except the masks), `extra` (masks of a 40-byte
// BI_BITFIELDS header, palette), then the pixel rows as given.
struct BmpFixture {
  uint32_t HeaderSize = 40;
  int32_t Width = 1, Height = 1;
  int Bpp = 24;
  uint32_t Compression = 0, ColorsUsed = 0;
  uint32_t Masks[4] = {0, 0, 0, 0};  // R, G, B, A for headers of 52 bytes and more
  std::string Extra, Pixels;
};

std::string BuildBmp(const BmpFixture& p) {
  std::string s(14 + p.HeaderSize, '\0');
  s[0] = 'B';
  s[1] = 'M';
  const uint32_t offset = 14 + p.HeaderSize + uint32_t(p.Extra.size());
  Put(s, 2, offset + uint32_t(p.Pixels.size()), 4);
  Put(s, 10, offset, 4);
  Put(s, 14, p.HeaderSize, 4);
  if (p.HeaderSize == 12) {
    Put(s, 18, uint32_t(p.Width), 2);
    Put(s, 20, uint32_t(p.Height), 2);
    Put(s, 22, 1, 2);
    Put(s, 24, uint32_t(p.Bpp), 2);
  } else {
    Put(s, 18, uint32_t(p.Width), 4);
    Put(s, 22, uint32_t(p.Height), 4);
    Put(s, 26, 1, 2);
    Put(s, 28, uint32_t(p.Bpp), 2);
    Put(s, 30, p.Compression, 4);
    Put(s, 46, p.ColorsUsed, 4);
    for (uint32_t i = 0; i < 4 && 40 + 4 * i < p.HeaderSize; ++i) Put(s, 14 + 40 + 4 * i, p.Masks[i], 4);
  }
  return s + p.Extra + p.Pixels;
}

// --- writing ---

TEST(BmpCodec, HeaderAndPixelBytesAreExact) {
  TBitmap32 src(3, 2);
  const TColor32 px[6] = {0x44112233, 0x00FFFFFF, 0xFF000000, 0x80102030, 0x01020304, 0xFFABCDEF};
  for (int i = 0; i < 6; ++i) src.Bits()[i] = px[i];
  const std::string expected = Bytes({
      'B', 'M', 78, 0, 0, 0,    // file size 54 + 4 * 3 * 2
      0, 0, 0, 0,               // reserved
      54, 0, 0, 0,              // pixel offset
      40, 0, 0, 0,              // info header size
      3, 0, 0, 0,               // width
      0xFE, 0xFF, 0xFF, 0xFF,   // height -2: top row first
      1, 0, 32, 0,              // planes, bits a pixel
      0, 0, 0, 0,               // no compression
      24, 0, 0, 0,              // image size
      0, 0, 0, 0, 0, 0, 0, 0,   // pixels per metre
      0, 0, 0, 0, 0, 0, 0, 0,   // colours used, important colours
      0x33, 0x22, 0x11, 0x44, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,  // top row, B G R A
      0x30, 0x20, 0x10, 0x80, 0x04, 0x03, 0x02, 0x01, 0xEF, 0xCD, 0xAB, 0xFF,  // bottom row
  });
  EXPECT_EQ(EncodeBmp32(src), expected);
  EXPECT_THROW(EncodeBmp32(TBitmap32()), EPictureError);
}

TEST(BmpCodec, RoundTripKeepsEveryColourAndAlphaByte) {
  TBitmap32 src(7, 5);
  for (int i = 0; i < 35; ++i) src.Bits()[i] = 0x9E3779B9u * uint32_t(i + 1);  // alphas all over 0..255
  src.Bits()[0] = 0x00FF8040;                                                    // transparent, colour kept
  TBitmap32 dst(1, 1);
  dst.DrawMode = dmTransparent;
  dst.MasterAlpha = 9;
  DecodeBmp(EncodeBmp32(src), dst);
  EXPECT_EQ(dst.Width(), 7);
  EXPECT_EQ(dst.Height(), 5);
  EXPECT_EQ(PixelsOf(dst), PixelsOf(src));
  EXPECT_EQ(dst.DrawMode, dmTransparent);
  EXPECT_EQ(dst.MasterAlpha, 9);
}

// --- reading ---

TEST(BmpCodec, ReadsTheCommonVariants) {
  auto fixture = [](uint32_t header, int32_t w, int32_t h, int bpp, std::string extra, std::string pixels,
                 uint32_t compression = 0, uint32_t colorsUsed = 0) {
    BmpFixture p;
    p.HeaderSize = header;
    p.Width = w;
    p.Height = h;
    p.Bpp = bpp;
    p.Extra = std::move(extra);
    p.Pixels = std::move(pixels);
    p.Compression = compression;
    p.ColorsUsed = colorsUsed;
    return p;
  };
  auto withMasks = [](BmpFixture p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    p.Masks[0] = r, p.Masks[1] = g, p.Masks[2] = b, p.Masks[3] = a;
    return p;
  };
  // 2 x 2, 24 bits: rows of 6 bytes padded to 8; stored bottom row first.
  const std::string rgb2x2 = Bytes({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,  // blue, white
                                    0, 0, 0xFF, 0, 0xFF, 0, 0, 0});      // red, green
  const TColor32 red = Color32(255, 0, 0), green = Color32(0, 255, 0), blue = Color32(0, 0, 255);
  const TColor32 white = Color32(255, 255, 255), black = Color32(0, 0, 0);
  const struct {
    const char* Name;
    BmpFixture Fixture;
    std::vector<TColor32> Expected;  // top row first
  } cases[] = {
      {"24 bottom-up", fixture(40, 2, 2, 24, "", rgb2x2), {red, green, blue, white}},
      {"24 top-down", fixture(40, 2, -2, 24, "", rgb2x2), {blue, white, red, green}},
      {"24 V4 header", fixture(108, 1, 1, 24, "", Bytes({0x33, 0x22, 0x11, 0})), {Color32(0x11, 0x22, 0x33)}},
      // Palette entries B, G, R, 0; index 7 lies past the 3 colours used.
      {"8 palette", fixture(40, 4, 1, 8, Bytes({0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0, 0x70, 0x80, 0x90, 0}),
                         Bytes({2, 0, 1, 7}), 0, 3),
       {Color32(0x90, 0x80, 0x70), Color32(0x30, 0x20, 0x10), Color32(0x60, 0x50, 0x40), black}},
      {"4 palette", fixture(40, 3, 1, 4, Bytes({0, 0, 0, 0, 255, 255, 255, 0}), Bytes({0x10, 0x10, 0, 0}), 0, 2),
       {white, black, white}},
      // 10 pixels: 2 bytes padded to 4; the 2 palette entries come from 2^1.
      {"1 palette", fixture(40, 10, 1, 1, Bytes({0, 0, 0, 0, 0, 0, 255, 0}), Bytes({0xB0, 0x40, 0, 0})),
       {red, black, red, red, black, black, black, black, black, red}},
      // Core header: 3-byte entries; only 2 of the 256 are stored before the pixels.
      {"core 8", fixture(12, 2, 1, 8, Bytes({1, 2, 3, 4, 5, 6}), Bytes({1, 0, 0, 0})),
       {Color32(6, 5, 4), Color32(3, 2, 1)}},
      {"core 24", fixture(12, 1, 2, 24, "", Bytes({1, 2, 3, 0, 4, 5, 6, 0})), {Color32(6, 5, 4), Color32(3, 2, 1)}},
      // 5-5-5: 16 of 31 is 131.6 -> 132; the top bit is ignored.
      {"16 555", fixture(40, 3, 1, 16, "", Bytes({0x00, 0x7C, 0x10, 0x00, 0xE0, 0x83, 0, 0})),
       {red, Color32(0, 0, 132), green}},
      // 5-6-5 masks after the header: green 32 of 63 is 129.5 -> 130, blue 1 of 31 is 8.2 -> 8.
      {"16 565", fixture(40, 3, 1, 16, Bytes({0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}),
                      Bytes({0x00, 0x04, 0x1F, 0xF8, 0x01, 0x00, 0, 0}), 3),
       {Color32(0, 130, 0), Color32(255, 0, 255), Color32(0, 0, 8)}},
      // 4-4-4-4 in a 56-byte header: alpha 8 of 15 is 136.
      {"16 4444 alpha", withMasks(fixture(56, 1, 1, 16, "", Bytes({0x00, 0x8F, 0, 0}), 3), 0x0F00, 0x00F0, 0x000F, 0xF000),
       {Color32(255, 0, 0, 136)}},
      {"32 alpha", fixture(40, 2, 1, 32, "", Bytes({1, 2, 3, 0x80, 4, 5, 6, 0})),
       {Color32(3, 2, 1, 0x80), Color32(6, 5, 4, 0)}},
      {"32 all alpha 0", fixture(40, 2, 1, 32, "", Bytes({1, 2, 3, 0, 4, 5, 6, 0})), {Color32(3, 2, 1), Color32(6, 5, 4)}},
      // Masks without alpha: the fourth byte means nothing.
      {"32 fields", fixture(40, 1, 1, 32, Bytes({0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}), Bytes({1, 2, 3, 0x80}), 3),
       {Color32(3, 2, 1)}},
      // V5 masks in R, G, B, A byte order; alpha 0 is kept with an alpha mask.
      {"32 V5 fields",
       withMasks(fixture(124, 2, 1, 32, "", Bytes({0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0x00}), 3), 0x000000FF,
                 0x0000FF00, 0x00FF0000, 0xFF000000),
       {Color32(0x11, 0x22, 0x33, 0x44), Color32(0xAA, 0xBB, 0xCC, 0)}},
  };
  for (const auto& c : cases) {
    TBitmap32 bmp;
    ASSERT_NO_THROW(DecodeBmp(BuildBmp(c.Fixture), bmp)) << c.Name;
    EXPECT_EQ(bmp.Width(), c.Fixture.Width) << c.Name;
    EXPECT_EQ(bmp.Height(), c.Fixture.Height < 0 ? -c.Fixture.Height : c.Fixture.Height) << c.Name;
    EXPECT_EQ(PixelsOf(bmp), c.Expected) << c.Name;
  }
}

// --- damaged input ---

TEST(BmpCodec, DamagedInputThrowsAndLeavesTheTargetAlone) {
  TBitmap32 two(2, 2);
  two.Clear(0xFF102030);
  const std::string base = EncodeBmp32(two);  // 70 bytes: 54 of headers, 16 of pixels
  ASSERT_EQ(base.size(), 70u);
  BmpFixture pal;
  pal.Width = 4;
  pal.Bpp = 8;
  pal.ColorsUsed = 3;
  pal.Extra = std::string(12, '\0');
  pal.Pixels = std::string(4, '\0');
  const std::string palette = BuildBmp(pal);  // palette at 54, pixels at 66

  const struct {
    const char* Name;
    std::string Data;
    const char* Message;
  } cases[] = {
      {"empty", "", "not a valid BMP"},
      {"garbage", "GIF89a and more bytes to make it long enough for a header", "not a valid BMP"},
      {"signature only", "BM", "damaged"},
      {"file header only", base.substr(0, 14), "damaged"},
      {"53 bytes", base.substr(0, 53), "damaged"},
      {"last row short", base.substr(0, 69), "damaged"},
      {"no pixels", base.substr(0, 54), "damaged"},
      {"offset past the end", Patched(base, 10, 1000), "past the end"},
      {"offset inside the header", Patched(base, 10, 20), "inside the header"},
      {"header size 20", Patched(base, 14, 20), "cannot read"},
      {"header size huge", Patched(base, 14, 0xFFFFFFF0u), "cannot read"},
      {"header past the end", Patched(base, 14, 124), "damaged"},
      {"width 0", Patched(base, 18, 0), "not a valid BMP"},
      {"width negative", Patched(base, 18, uint32_t(-2)), "not a valid BMP"},
      {"height 0", Patched(base, 22, 0), "not a valid BMP"},
      {"height most negative", Patched(base, 22, 0x80000000u), "too large"},
      {"side too long", Patched(base, 18, uint32_t(TBitmap32::kMaxSide + 1)), "too large"},
      {"too many pixels", Patched(Patched(base, 18, 65536), 22, 65536), "too large"},
      {"rows beyond the file", Patched(base, 22, 3), "damaged"},
      {"planes 2", Patched(base, 26, 2, 2), "not a valid BMP"},
      {"7 bits", Patched(base, 28, 7, 2), "not a valid BMP"},
      {"RLE8", Patched(Patched(base, 28, 8, 2), 30, 1), "run-length"},
      {"unknown compression", Patched(base, 30, 9), "not a valid BMP"},
      {"24 bits with masks", Patched(Patched(base, 28, 24, 2), 30, 3), "not a valid BMP"},
      {"masks missing", Patched(base, 30, 3), "damaged"},
      {"300 palette colours", Patched(palette, 46, 300), "not a valid BMP"},
      {"palette into the pixels", Patched(palette, 10, 62), "damaged"},
  };
  for (const auto& c : cases) {
    TBitmap32 target(1, 2);
    target.Bits()[0] = 0xDEADBEEF;
    target.Bits()[1] = 0x00C0FFEE;
    try {
      DecodeBmp(c.Data, target);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EPictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.Name << ": wrong exception " << e.what();
    }
    EXPECT_EQ(PixelsOf(target), (std::vector<TColor32>{0xDEADBEEF, 0x00C0FFEE})) << c.Name;
  }
}

TEST(BmpCodec, LoadReadsTheFileAndNamesItOnErrors) {
  const fs::path dir = fs::temp_directory_path() /
                       ("qtx_bmp_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  TBitmap32 src(2, 1);
  src.Bits()[0] = 0x80112233;
  src.Bits()[1] = 0xFF445566;
  WriteFileAtomic(dir / "good.bmp", EncodeBmp32(src));
  WriteFileAtomic(dir / "bad.bmp", "BM");
  TBitmap32 bmp;
  LoadBmpToBitmap32(dir / "good.bmp", bmp);
  EXPECT_EQ(PixelsOf(bmp), PixelsOf(src));
  try {
    LoadBmpToBitmap32(dir / "bad.bmp", bmp);
    ADD_FAILURE() << "no error";
  } catch (const EPictureError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.bmp\" is damaged"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadBmpToBitmap32(dir / "missing.bmp", bmp), EFileError);
  fs::remove_all(dir);
}

// Big files are read in bands of rows straight from the file: every band
// boundary, row order, palette and the all-zero alpha rule must come out as
// when the whole file is decoded in memory.
TEST(BmpCodec, FilesReadInBandsMatchTheInMemoryDecoding) {
  const fs::path dir = fs::temp_directory_path() /
                       ("qtx_bmp_bands_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  struct TCase {
    int Bpp;
    int32_t Height;  // negative: top-down
    std::string Extra;
  };
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += std::string{char(i), char(255 - i), char(i / 2), '\0'};
  // 3001 pixels a row: rows padded, and about 4 MiB bands of a few hundred rows.
  const int w = 3001, h = 1203;
  const TCase cases[] = {{24, h, ""}, {24, -h, ""}, {32, h, ""}, {8, h, palette}};
  for (const TCase& c : cases) {
    BmpFixture f;
    f.Width = w;
    f.Height = c.Height;
    f.Bpp = c.Bpp;
    f.Extra = c.Extra;
    const size_t stride = (size_t(w) * c.Bpp + 31) / 32 * 4;
    f.Pixels.resize(stride * h);
    uint32_t seed = 7;
    for (char& ch : f.Pixels) ch = char((seed = seed * 1103515245u + 12345u) >> 24);
    if (c.Bpp == 32)  // a fourth byte of 0 everywhere: read as opaque
      for (size_t i = 3; i < f.Pixels.size(); i += 4) f.Pixels[i] = 0;
    const std::string file = BuildBmp(f);
    WriteFileAtomic(dir / "big.bmp", file);
    TBitmap32 inMemory, fromFile;
    DecodeBmp(file, inMemory);
    LoadBmpToBitmap32(dir / "big.bmp", fromFile);
    EXPECT_EQ(PixelsOf(fromFile), PixelsOf(inMemory)) << c.Bpp << " bits, height " << c.Height;
    // Cut inside the last band: damaged, the target left alone.
    WriteFileAtomic(dir / "cut.bmp", std::string_view(file).substr(0, file.size() - stride * 2));
    TBitmap32 kept(3, 3);
    EXPECT_THROW(LoadBmpToBitmap32(dir / "cut.bmp", kept), EPictureError);
    EXPECT_EQ(kept.Width(), 3);
  }
  // Saving writes the very bytes of the in-memory encoding.
  TBitmap32 src(5, 3);
  for (int i = 0; i < 15; ++i) src.Bits()[i] = 0x01020304u * uint32_t(i + 1);
  SaveBitmap32ToBmp(dir / "saved.bmp", src);
  EXPECT_EQ(ReadFileBytes(dir / "saved.bmp"), EncodeBmp32(src));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qtx
