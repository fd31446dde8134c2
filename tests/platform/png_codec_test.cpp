#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::PixelsOf;
using test::Bytes;

namespace fs = std::filesystem;

// --- hand-built PNG files ---

void PutBE32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xFF));
}

// 16-bit samples, most significant byte first.
std::string Samples16(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) {
    s.push_back(char(v >> 8));
    s.push_back(char(v & 0xFF));
  }
  return s;
}

std::string Chunk(const char* type, const std::string& data) {
  std::string c;
  PutBE32(c, uint32_t(data.size()));
  c.append(type, 4);
  c += data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
  PutBE32(c, uint32_t(crc));
  return c;
}

std::string Deflate(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                     uLong(raw.size())),
            Z_OK);
  out.resize(size);
  return out;
}

struct PngFixture {
  uint32_t Width = 1, Height = 1;
  int BitDepth = 8, ColorType = 6;
  std::vector<std::string> Rows;  // packed samples of each row, no filter byte
  std::string Plte, Trns;
  bool Interlaced = false;
  int BytesPerPixel = 4;  // for Interlaced: whole bytes a pixel
};

// Unfiltered rows (filter byte 0); interlaced pictures are split into the
// seven Adam7 passes.
std::string BuildPng(const PngFixture& p) {
  std::string raw;
  if (!p.Interlaced) {
    for (const std::string& row : p.Rows) raw += '\0' + row;
  } else {
    static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};  // x0, y0, dx, dy
    for (const auto& ps : pass) {
      if (uint32_t(ps[0]) >= p.Width) continue;  // an empty pass has no rows at all
      for (uint32_t y = ps[1]; y < p.Height; y += ps[3]) {
        raw += '\0';
        for (uint32_t x = ps[0]; x < p.Width; x += ps[2]) raw += p.Rows[y].substr(x * p.BytesPerPixel, p.BytesPerPixel);
      }
    }
  }
  std::string ihdr;
  PutBE32(ihdr, p.Width);
  PutBE32(ihdr, p.Height);
  ihdr += Bytes({p.BitDepth, p.ColorType, 0, 0, p.Interlaced ? 1 : 0});
  std::string file = Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) + Chunk("IHDR", ihdr);
  if (!p.Plte.empty()) file += Chunk("PLTE", p.Plte);
  if (!p.Trns.empty()) file += Chunk("tRNS", p.Trns);
  return file + Chunk("IDAT", Deflate(raw)) + Chunk("IEND", "");
}

// Offset of the data of the first chunk of a type.
size_t ChunkData(const std::string& png, const char* type) {
  const size_t at = png.find(type, 8);
  EXPECT_NE(at, std::string::npos);
  return at + 4;
}

// --- writing ---

TEST(PngCodec, RoundTripKeepsEveryColourAndAlphaByte) {
  TBitmap32 src(5, 3);
  const TColor32 pattern[] = {0x00000000, 0x00FF8040, 0x01020304, 0x7FABCDEF, 0x80FFFFFF,
                              0xFF000000, 0xFE123456, 0x40FF0000, 0xC000FF00, 0x200000FF};
  for (int i = 0; i < 15; ++i) src.Bits()[i] = pattern[i % 10] ^ (uint32_t(i) << 8);

  const std::string png = EncodePng(src);
  // IHDR: 8 bits, colour type 6, no interlacing.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
  EXPECT_EQ(png[28], 0);

  TBitmap32 dst(1, 1);
  dst.DrawMode = dmBlend;
  dst.MasterAlpha = 77;
  dst.OuterColor = 0x12345678;
  DecodePng(png, dst);
  ASSERT_EQ(dst.Width(), 5);
  ASSERT_EQ(dst.Height(), 3);
  EXPECT_EQ(PixelsOf(dst), PixelsOf(src));
  // The target keeps its own drawing properties.
  EXPECT_EQ(dst.DrawMode, dmBlend);
  EXPECT_EQ(dst.MasterAlpha, 77);
  EXPECT_EQ(dst.OuterColor, 0x12345678u);
}

TEST(PngCodec, OpaqueBitmapIsStillWrittenWithAlpha) {
  TBitmap32 src(2, 2);
  src.Clear(clRed32);
  const std::string png = EncodePng(src);
  EXPECT_EQ(png[25], 6);
  // The image data inflates to 2 rows of a filter byte and 2 x 4 bytes.
  uLongf rawSize = 100;
  std::string raw(rawSize, '\0');
  const size_t idat = ChunkData(png, "IDAT");
  const uint32_t idatLen = (uint8_t(png[idat - 8]) << 24) | (uint8_t(png[idat - 7]) << 16) |
                           (uint8_t(png[idat - 6]) << 8) | uint8_t(png[idat - 5]);
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                       reinterpret_cast<const Bytef*>(png.data() + idat), idatLen),
            Z_OK);
  ASSERT_EQ(rawSize, 18u);
  // Whatever the row filter, the alpha of the first pixel of the first row
  // (filter 0..4 with no row above and no pixel to the left) is stored as 255.
  EXPECT_EQ(uint8_t(raw[4]), 255);
}

TEST(PngCodec, CompressionLevelReachesTheZlibStream) {
  TBitmap32 src(8, 8);
  src.Clear(0x80406020);
  // The second zlib header byte carries the level class in its top two bits:
  // 0 for levels 0 and 1, 3 for levels 7 to 9.
  const struct {
    int Level;
    int Class;
  } cases[] = {{9, 3}, {1, 0}};
  for (const auto& c : cases) {
    const std::string png = EncodePng(src, c.Level);
    EXPECT_EQ(uint8_t(png[ChunkData(png, "IDAT") + 1]) >> 6, c.Class) << "level " << c.Level;
  }
  const std::string byDefault = EncodePng(src);
  EXPECT_EQ(uint8_t(byDefault[ChunkData(byDefault, "IDAT") + 1]) >> 6, 3);
}

TEST(PngCodec, EmptyBitmapCannotBeEncoded) {
  TBitmap32 empty;
  EXPECT_THROW(EncodePng(empty), EPictureError);
}

// --- reading every colour type ---

struct DecodeCase {
  const char* Name;
  PngFixture Fixture;
  std::vector<TColor32> Expected;  // row after row
};

TEST(PngCodec, DecodesEveryColourTypeWithItsTransparency) {
  auto fixture = [](uint32_t w, uint32_t h, int depth, int type, std::vector<std::string> rows,
                 std::string plte = {}, std::string trns = {}) {
    PngFixture p;
    p.Width = w;
    p.Height = h;
    p.BitDepth = depth;
    p.ColorType = type;
    p.Rows = std::move(rows);
    p.Plte = std::move(plte);
    p.Trns = std::move(trns);
    return p;
  };
  const std::vector<DecodeCase> cases = {
      {"grey 8", fixture(3, 1, 8, 0, {Bytes({0x00, 0x80, 0xFF})}), {Gray32(0), Gray32(0x80), Gray32(0xFF)}},
      {"grey 1", fixture(4, 1, 1, 0, {Bytes({0xA0})}), {Gray32(255), Gray32(0), Gray32(255), Gray32(0)}},
      // Samples 0..3 spread to 0, 85, 170, 255; the tRNS grey 2 is transparent.
      {"grey 2 + tRNS", fixture(4, 1, 2, 0, {Bytes({0x1B})}, {}, Bytes({0, 2})),
       {Gray32(0), Gray32(85), Gray32(170, 0), Gray32(255)}},
      {"grey 16", fixture(2, 1, 16, 0, {Samples16({0x0000, 0xFFFF})}), {Gray32(0), Gray32(255)}},
      {"grey + alpha", fixture(3, 1, 8, 4, {Bytes({0x40, 0x00, 0x80, 0x7F, 0xFF, 0xFF})}),
       {Gray32(0x40, 0), Gray32(0x80, 0x7F), Gray32(0xFF, 0xFF)}},
      // Only the exact tRNS colour is transparent, its colour is kept.
      {"rgb 8 + tRNS", fixture(3, 1, 8, 2, {Bytes({10, 20, 30, 10, 20, 31, 30, 20, 10})}, {}, Bytes({0, 10, 0, 20, 0, 30})),
       {Color32(10, 20, 30, 0), Color32(10, 20, 31), Color32(30, 20, 10)}},
      // 0x1234 and 0x1240 both scale to 0x12 but only the first is the tRNS
      // colour; 0x12FF * 255 / 65535 = 18.92 rounds to 0x13.
      {"rgb 16 + tRNS",
       fixture(3, 1, 16, 2, {Samples16({0x1234, 0x5678, 0x9ABC, 0x1240, 0x5678, 0x9ABC, 0xFFFF, 0x0000, 0x12FF})}, {},
            Samples16({0x1234, 0x5678, 0x9ABC})),
       {Color32(0x12, 0x56, 0x9A, 0), Color32(0x12, 0x56, 0x9A), Color32(0xFF, 0x00, 0x13)}},
      // 0x8000 * 255 / 65535 = 127.502 rounds to 128.
      {"rgba 16", fixture(1, 1, 16, 6, {Samples16({0xFFFF, 0x8000, 0x0000, 0x8000})}), {Color32(255, 128, 0, 128)}},
      {"rgba 8", fixture(2, 1, 8, 6, {Bytes({1, 2, 3, 4, 250, 251, 252, 0})}),
       {Color32(1, 2, 3, 4), Color32(250, 251, 252, 0)}},
      // tRNS holds alphas of entries 0 and 1; entry 2 is opaque.
      {"palette 8 + tRNS", fixture(4, 1, 8, 3, {Bytes({0, 1, 2, 1})}, Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255}), Bytes({0x00, 0x80})),
       {Color32(255, 0, 0, 0), Color32(0, 255, 0, 0x80), Color32(0, 0, 255), Color32(0, 255, 0, 0x80)}},
      {"palette 2", fixture(3, 1, 2, 3, {Bytes({0x90})}, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})),
       {Color32(7, 8, 9), Color32(4, 5, 6), Color32(1, 2, 3)}},
      {"two rows", fixture(1, 2, 8, 2, {Bytes({1, 2, 3}), Bytes({4, 5, 6})}), {Color32(1, 2, 3), Color32(4, 5, 6)}},
  };
  for (const DecodeCase& c : cases) {
    TBitmap32 bmp;
    ASSERT_NO_THROW(DecodePng(BuildPng(c.Fixture), bmp)) << c.Name;
    EXPECT_EQ(bmp.Width(), int(c.Fixture.Width)) << c.Name;
    EXPECT_EQ(bmp.Height(), int(c.Fixture.Height)) << c.Name;
    EXPECT_EQ(PixelsOf(bmp), c.Expected) << c.Name;
  }
}

TEST(PngCodec, DecodesInterlacedPictures) {
  // 5 x 5 RGB: every pixel distinct, (x, y) -> (40x, 40y, x + 5y).
  PngFixture p;
  p.Width = p.Height = 5;
  p.ColorType = 2;
  p.BytesPerPixel = 3;
  p.Interlaced = true;
  std::vector<TColor32> expected;
  for (int y = 0; y < 5; ++y) {
    std::string row;
    for (int x = 0; x < 5; ++x) {
      row += Bytes({40 * x, 40 * y, x + 5 * y});
      expected.push_back(Color32(40 * x, 40 * y, x + 5 * y));
    }
    p.Rows.push_back(row);
  }
  TBitmap32 bmp;
  DecodePng(BuildPng(p), bmp);
  EXPECT_EQ(PixelsOf(bmp), expected);
}

// --- damaged input ---

TEST(PngCodec, DamagedInputThrowsAndLeavesTheTargetAlone) {
  PngFixture good;
  good.Width = good.Height = 4;
  for (int y = 0; y < 4; ++y) good.Rows.push_back(std::string(16, char(0x11 * (y + 1))));
  const std::string base = BuildPng(good);
  const size_t idat = ChunkData(base, "IDAT");

  auto with = [&](auto change) {
    PngFixture p = good;
    change(p);
    return BuildPng(p);
  };
  std::string badCrc = base;
  badCrc[29] ^= 0x01;  // first CRC byte of IHDR
  // A correct chunk whose data is no deflate stream.
  const std::string notZlib = base.substr(0, idat - 8) + Chunk("IDAT", std::string(20, char(0xFF))) + Chunk("IEND", "");

  const struct {
    const char* Name;
    std::string Data;
    const char* Message;  // part of the error text
  } cases[] = {
      {"empty", "", "not a valid PNG"},
      {"garbage", "this is no picture at all, just words", "not a valid PNG"},
      {"signature only", base.substr(0, 8), "damaged"},
      {"cut in IHDR", base.substr(0, 20), "damaged"},
      {"cut after IHDR", base.substr(0, 33), "damaged"},
      {"cut in IDAT", base.substr(0, idat + 10), "damaged"},
      {"IHDR CRC wrong", badCrc, "damaged"},
      {"IDAT not deflate", notZlib, "damaged"},
      {"rows missing", with([](PngFixture& p) { p.Rows.resize(2); }), "damaged"},
      {"zero width", with([](PngFixture& p) { p.Width = 0; }), "damaged"},
      {"zero height", with([](PngFixture& p) { p.Height = 0; }), "damaged"},
      {"side too long", with([](PngFixture& p) { p.Width = TBitmap32::kMaxSide + 1; }), "too large"},
      {"too many pixels", with([](PngFixture& p) { p.Width = p.Height = 65536; }), "too large"},
      {"width 2^32-1", with([](PngFixture& p) { p.Width = 0xFFFFFFFFu; }), "too large"},
      {"bit depth 3", with([](PngFixture& p) { p.BitDepth = 3; }), "damaged"},
      {"colour type 5", with([](PngFixture& p) { p.ColorType = 5; }), "damaged"},
      {"palette missing", with([](PngFixture& p) { p.ColorType = 3; }), "damaged"},
  };
  for (const auto& c : cases) {
    TBitmap32 target(2, 2);
    target.Bits()[0] = 0x11223344;
    target.Bits()[3] = 0x55667788;
    const std::vector<TColor32> before = PixelsOf(target);
    try {
      DecodePng(c.Data, target);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EPictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.Name << ": wrong exception " << e.what();
    }
    EXPECT_EQ(target.Width(), 2) << c.Name;
    EXPECT_EQ(target.Height(), 2) << c.Name;
    EXPECT_EQ(PixelsOf(target), before) << c.Name;
  }
}

// Claims a file cannot back are refused before anything is allocated for
// them: each decode runs with 64 MiB of address space to spare.
TEST(PngCodec, ClaimsBeyondTheFileAreRefusedBeforeAllocating) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PngFixture small;
  small.Width = small.Height = 2;
  small.Rows = {std::string(8, '\x40'), std::string(8, '\x80')};
  const std::string good = BuildPng(small);
  const size_t idat = ChunkData(good, "IDAT") - 8;
  const size_t iend = ChunkData(good, "IEND") - 8;
  // A text chunk whose length field claims 2^31 - 1 bytes, and nothing after it.
  std::string hugeText;
  PutBE32(hugeText, 0x7FFFFFFFu);
  hugeText += "tEXtkey";

  PngFixture claim = small;
  claim.Width = claim.Height = 8000;  // 256 MB of pixels, within the budget
  std::string bigClaim = BuildPng(claim);
  bigClaim = bigClaim.substr(0, ChunkData(bigClaim, "IDAT") - 8) + good.substr(idat);

  const struct {
    const char* Name;
    std::string Data;
    const char* Message;
  } cases[] = {
      {"text chunk past the end", good.substr(0, idat) + hugeText, "a chunk of 2147483647 bytes runs past the end"},
      {"image data of two rows for 8000 x 8000 pixels", bigClaim,
       "claims 8000 x 8000 pixels, more than its 15 bytes of picture data can hold"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(test::RunWithinMemory(64 << 20, [&] { TBitmap32 t; DecodePng(c.Data, t); }),
                ::testing::ExitedWithCode(0), c.Message)
        << c.Name;
  }
  // The same text chunk after the image data is skipped unread: the picture comes.
  EXPECT_EXIT(test::RunWithinMemory(64 << 20,
                                    [&] {
                                      TBitmap32 t;
                                      DecodePng(good.substr(0, iend) + hugeText, t);
                                      if (t.Width() != 2) throw std::runtime_error("wrong picture");
                                    }),
              ::testing::ExitedWithCode(1), "");
}

TEST(PngCodec, ClaimBeyondTheDataIsATooLargeError) {
  PngFixture claim;
  claim.Width = claim.Height = 8000;
  claim.Rows = {std::string(4, '\0')};
  try {
    TBitmap32 t;
    DecodePng(BuildPng(claim), t);
    ADD_FAILURE() << "no error";
  } catch (const EPictureError& e) {
    EXPECT_EQ(e.Kind(), TPictureErrorKind::TooLarge) << e.what();
  }
}

// The data bound leaves room for the best compression deflate reaches: a
// 2048 x 2048 bilevel picture of one colour packs its 526 kB of rows into
// about half a kilobyte.
TEST(PngCodec, MostCompressiblePictureStillReads) {
  PngFixture p;
  p.Width = p.Height = 2048;
  p.BitDepth = 1;
  p.ColorType = 0;
  p.Rows.assign(2048, std::string(256, '\0'));
  const std::string png = BuildPng(p);
  ASSERT_LT(png.size(), 1000u);
  TBitmap32 t;
  DecodePng(png, t);
  EXPECT_EQ(t.Width(), 2048);
  EXPECT_EQ(t.Pixel(2047, 2047), clBlack32);
}

// --- files ---

class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qtx_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PngFileTest, SaveReplacesTheFileAndLoadReadsItBack) {
  const fs::path file = dir / "picture.png";
  WriteFileAtomic(file, "an older file");
  TBitmap32 src(3, 2);
  for (int i = 0; i < 6; ++i) src.Bits()[i] = 0x10203040u * uint32_t(i + 1);
  SaveBitmap32ToPng(file, src);
  EXPECT_EQ(ReadFileBytes(file), EncodePng(src, 9));
  TBitmap32 back;
  LoadPngToBitmap32(file, back);
  EXPECT_EQ(PixelsOf(back), PixelsOf(src));
  EXPECT_FALSE(fs::exists(dir / "picture.png.tmp~"));
}

TEST_F(PngFileTest, LoadErrorsNameTheFile) {
  TBitmap32 target;
  EXPECT_THROW(LoadPngToBitmap32(dir / "missing.png", target), EFileError);
  const fs::path bad = dir / "bad.png";
  WriteFileAtomic(bad, "GIF89a");
  try {
    LoadPngToBitmap32(bad, target);
    ADD_FAILURE() << "no error";
  } catch (const EPictureError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("bad.png"), std::string::npos) << text;
    EXPECT_NE(text.find("is not a valid PNG picture"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace qtx
