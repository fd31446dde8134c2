/*
 * Tests the parts shared between the plug-in and the main program without running a host. Host
 * pixels are split into tiles, narrowed to bytes and copied into an exchange image, which travels
 * through a BMP file and comes back the same way; the tests follow each of those steps and feed
 * the BMP reader damaged files. The rest covers stored and replayed parameters, finding and
 * accepting the main program, and the hand-off in which data.cfg names a stream file holding image
 * and mask. File tests work in a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "codecs/bmp_codec.h"
#include "core/corvalin_exchange.h"
#include "core/exchange_bmp.h"
#include "core/filter_tiles.h"
#include "core/host_paths.h"
#include "core/plugin_parameters.h"
#include "core/tile_copier.h"
#include "document/exchange_stream.h"
#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx::plugin {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

TEST(PluginTiles, GridAndClippedTiles) {
  // Rectangles are top, left, bottom, right, while the tile size is width first. In the third case
  // the area is 195 high and 123 wide, so tiles 64 wide and 50 high give 4 rows and 2 columns, and
  // the last tile starts at 5 + 3 * 50 = 155 and 7 + 64 = 71.
  const struct {
    TPluginRect area;
    int32_t tw, th;
    int32_t rows, cols;
    TPluginRect last;  // the bottom-right tile
  } cases[] = {
      {{0, 0, 100, 100}, 64, 64, 2, 2, {64, 64, 100, 100}},
      {{10, 20, 74, 84}, 64, 64, 1, 1, {10, 20, 74, 84}},
      {{5, 7, 200, 130}, 64, 50, 4, 2, {155, 71, 200, 130}},
      {{0, 0, 1, 300}, 256, 256, 1, 2, {0, 256, 1, 300}},
  };
  for (const auto& c : cases) {
    const TTileGrid g = TileGrid(c.area, c.tw, c.th);
    EXPECT_EQ(g.Rows, c.rows);
    EXPECT_EQ(g.Columns, c.cols);
    // Progress counts two steps for each tile.
    EXPECT_EQ(g.ProgressTotal(), 2 * c.rows * c.cols);
    EXPECT_EQ(TileRect(c.area, g.Rows - 1, g.Columns - 1, c.tw, c.th), c.last);
    // The tiles cover the area exactly once.
    int64_t covered = 0;
    for (int i = 0; i < g.Rows; ++i)
      for (int j = 0; j < g.Columns; ++j) {
        const TPluginRect t = TileRect(c.area, i, j, c.tw, c.th);
        // No tile may be empty; otherwise a surplus row or column would add nothing to the sum
        // below and go unnoticed.
        EXPECT_GT(t.Width(), 0);
        EXPECT_GT(t.Height(), 0);
        covered += int64_t(t.Width()) * t.Height();
      }
    EXPECT_EQ(covered, int64_t(c.area.Width()) * c.area.Height());
  }
  // An area of no height has no rows, so a loop over the grid does nothing.
  EXPECT_EQ(TileGrid({0, 0, 0, 10}, 64, 64).Rows, 0);
}

TEST(PluginTiles, MaxSpace) {
  // The result is the smaller of the host's limit and the need of one tile, which is at most 256 x
  // 256 and no larger than the area. A mask counts as one more plane: 256 * 256 * 2 * 4 in the
  // second case. The last case keeps the host's 1000 because the need is greater.
  const struct {
    int64_t maxSpace;
    TPluginRect area;
    int32_t planes;
    bool mask;
    int64_t result;
  } cases[] = {
      {1 << 30, {0, 0, 1000, 1000}, 3, false, 256 * 256 * 2 * 3},
      {1 << 30, {0, 0, 1000, 1000}, 3, true, 256 * 256 * 2 * 4},
      {1 << 30, {0, 0, 10, 20}, 4, false, 20 * 10 * 2 * 4},
      {1000, {0, 0, 1000, 1000}, 3, false, 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(LowerMaxSpace(c.maxSpace, c.area, c.planes, c.mask), c.result);
}

TEST(PluginSamples, NarrowingAndWidening) {
  const struct {
    uint16_t sample;
    uint8_t byte;
  } deep[] = {{0, 0}, {128, 0}, {129, 1}, {16384, 127}, {32768, 255}, {65535, 255}};
  // Full scale is 32768, and the result is cut, not rounded: 128 * 255 / 32768 is just below 1 and
  // gives 0, 129 gives 1, and 16384 gives 127 from 127.5. Samples above full scale are held at
  // 255.
  for (const auto& c : deep) EXPECT_EQ(Narrow16(c.sample), c.byte) << c.sample;
  const struct {
    float sample;
    uint8_t byte;
  } floats[] = {{0.0f, 0}, {-1.0f, 0}, {0.5f, 128}, {1.0f, 255}, {7.0f, 255}, {std::nanf(""), 0}};
  // Floating-point samples are rounded, unlike the 16-bit ones: 0.5 * 255 = 127.5 gives 128.
  // Values outside 0 to 1 are clamped, and a NaN must become 0 because converting it straight to
  // an integer is undefined.
  for (const auto& c : floats) EXPECT_EQ(Narrow32(c.sample), c.byte) << c.sample;
  for (int b = 0; b < 256; ++b) {
    // A byte must survive widening and narrowing unchanged. As Narrow16 cuts, Widen16 has to round
    // up where needed: 1 must become at least 129, since 128 would come back as 0.
    EXPECT_EQ(Narrow16(Widen16(uint8_t(b))), b);
    EXPECT_EQ(Narrow32(Widen32(uint8_t(b))), b);
  }
  EXPECT_EQ(Widen16(255), 32768);
  EXPECT_EQ(Widen32(255), 1.0f);
}

// A host plane of one byte per pixel, rows padded to rowBytes.
struct TPluginHostPlane {
  int32_t Width, Height, RowBytes;
  std::vector<uint8_t> Bytes;
  // Padding is filled with 0xEE so that a copy running past the row's width shows up. With w = 3,
  // rowBytes = 8 and start = 10, row 0 holds 10, 11, 12 and then padding, and row 1 starts at byte
  // 8 with 13.
  TPluginHostPlane(int32_t w, int32_t h, int32_t rowBytes, uint8_t start)
      : Width(w), Height(h), RowBytes(rowBytes), Bytes(size_t(rowBytes) * h, 0xEE) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Bytes[size_t(y) * rowBytes + x] = uint8_t(start + y * w + x);
  }
};

TEST(PluginCopier, MaskRulesBothWays) {
  // A 3 x 2 tile placed at (1, 1) of a 5 x 4 image; mask 0 at tile (1, 0).
  const std::vector<uint8_t> mask = {255, 0, 255, 0, 255, 255, 255, 0};  // rows 4 bytes apart
  // The hole is copied when there is no mask or when the mask is to be ignored; only a mask in
  // force keeps it out.
  const struct {
    const uint8_t* mask;
    bool ignore;
    bool copiedHole;
  } cases[] = {{nullptr, false, true}, {mask.data(), false, false}, {mask.data(), true, true}};
  for (const auto& c : cases) {
    TPluginHostPlane host(3, 2, 8, 10);
    TExchangeImage image(5, 4, 4);
    // Fields in order: host pixels and their row bytes, mask and its row bytes, the tile, its
    // place in the image, the channel, the sample depth and whether to ignore the mask.
    TTileCopy copy{host.Bytes.data(), host.RowBytes, c.mask, 4, {0, 0, 2, 3}, 1, 1, 1, TSampleDepth::Bits8, c.ignore};
    CopyTileIn(copy, image);
    EXPECT_EQ(image.At(1, 1, 1), 10);
    // Tile pixel (2, 1) lands at (1 + 2, 1 + 1) and holds 10 + 1 * 3 + 2 = 15.
    EXPECT_EQ(image.At(3, 2, 1), 15);
    // With the mask in force the hole keeps the image's initial 0.
    EXPECT_EQ(image.At(2, 1, 1), c.copiedHole ? 11 : 0);
    EXPECT_EQ(image.At(1, 1, 0), 0);  // other channels untouched
    // Out: the edited image goes back, padding bytes stay.
    for (uint8_t& v : image.Data) v = uint8_t(v + 100);
    CopyTileOut(copy, image);
    EXPECT_EQ(host.Bytes[0], 110);
    // Going out, the same mask protects the host's pixel: 11 stays, where an unmasked copy would
    // write 11 + 100.
    EXPECT_EQ(host.Bytes[1], c.copiedHole ? 111 : 11);
    EXPECT_EQ(host.Bytes[3], 0xEE);
  }
}

TEST(PluginCopier, FourthPlaneKeptAndSmallImageNeverRead) {
  TPluginHostPlane host(4, 4, 4, 0);
  TExchangeImage small(2, 2, 3);
  std::fill(small.Data.begin(), small.Data.end(), 200);
  // The tile is 4 x 4 but the image only 2 x 2, so copying must stop at the image's edge rather
  // than read beyond its data.
  TTileCopy copy{host.Bytes.data(), host.RowBytes, nullptr, 0, {0, 0, 4, 4}, 0, 0, 0};
  CopyTileOut(copy, small);
  EXPECT_EQ(host.Bytes[0], 200);
  EXPECT_EQ(host.Bytes[1 * 4 + 1], 200);
  EXPECT_EQ(host.Bytes[2], 2);       // outside the returned image: kept
  EXPECT_EQ(host.Bytes[3 * 4], 12);  // likewise
  // The image has channels 0 to 2 only. Asking for plane 3 must leave the host's plane as it was,
  // so its first byte stays 0 instead of becoming 200.
  copy.plane = 3;
  TPluginHostPlane alpha(4, 4, 4, 0);
  copy.host = alpha.Bytes.data();
  CopyTileOut(copy, small);
  EXPECT_EQ(alpha.Bytes[0], 0);
}

TEST(PluginCopier, DeepSamplesGoBothWays) {
  std::vector<uint16_t> deep = {0, 32768, 16384, 1000};  // one row of 4, rowBytes 8
  TExchangeImage image(4, 1, 3);
  // Row bytes count bytes, not samples: four 16-bit samples take 8.
  TTileCopy copy{reinterpret_cast<uint8_t*>(deep.data()), 8, nullptr, 0, {0, 0, 1, 4}, 0, 0, 2, TSampleDepth::Bits16};
  CopyTileIn(copy, image);
  EXPECT_EQ(image.At(1, 0, 2), 255);
  EXPECT_EQ(image.At(2, 0, 2), 127);
  CopyTileOut(copy, image);
  EXPECT_EQ(deep[1], 32768);
  // Precision is lost on the way through 8 bits, so 1000 need not return exactly; it must only
  // narrow to the same byte, 7, as before.
  EXPECT_EQ(Narrow16(deep[3]), Narrow16(1000));
}

TEST(PluginParameters, StoredBytesAndScriptingKeys) {
  const TParameters defaults;
  EXPECT_EQ(defaults, (TParameters{50, 1, false}));
  const auto bytes = StoreParameters({-2, 3, true});
  // Three 16-bit values, low byte first: -2 is FE FF, 3 is 03 00 and the flag is 01 00. The layout
  // is pinned because stored settings have to stay readable.
  EXPECT_EQ(bytes, (std::array<uint8_t, 6>{0xFE, 0xFF, 3, 0, 1, 0}));
  EXPECT_EQ(LoadParameters(bytes), (TParameters{-2, 3, true}));
  const struct {
    int16_t disposition;
    const char* code;
  } moods[] = {{0, "moD0"}, {1, "moD1"}, {2, "moD2"}, {3, "moD3"}, {7, "moD1"}, {-1, "moD1"}};
  for (const auto& m : moods) {
    // FourCC takes an array of four characters and a terminator, which a pointer cannot supply, so
    // the array is spelled out here.
    const uint32_t code = FourCC({m.code[0], m.code[1], m.code[2], m.code[3], 0});
    // Dispositions outside 0 to 3 fall back to moD1, the default disposition.
    EXPECT_EQ(DispositionToEnum(m.disposition), code) << m.disposition;
  }
  EXPECT_EQ(EnumToDisposition(FourCC("moD2")), 2);
  EXPECT_EQ(EnumToDisposition(FourCC("xxxx")), 1);
  EXPECT_EQ(AmountToPercent(75.9), 75);
  // The percentage is cut to a whole number and held to the largest 16-bit value.
  EXPECT_EQ(AmountToPercent(1e9), 32767);

  TParameters p{50, 1, true};
  ApplyReplayed(p, {});
  // A replay that lacks the flag clears it; the earlier true must not carry over.
  EXPECT_FALSE(p.ignoreSelection);
  ApplyReplayed(p, {33.3, FourCC("moD3"), true});
  EXPECT_EQ(p, (TParameters{33, 3, true}));
}

uint32_t PluginLe32(const std::string& b, size_t at) {
  uint32_t v;
  // Copying avoids an unaligned read, as fields such as the one at offset 2 are not on a 4-byte
  // boundary. The bytes are taken in the machine's order, and at + 4 must not pass the end of b.
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(PluginExchangeBmp, HeaderRowsAndRoundTrip) {
  TTempDir dir;
  TExchangeImage image(3, 2, 4);
  // Each channel gets its own range, 1 to 6, 11 to 16, 21 to 26 and 31 to 36, so a swapped
  // channel, row or column cannot pass unnoticed.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) image.At(x, y, c) = uint8_t(10 * c + 3 * y + x + 1);
  const fs::path file = dir / "temp.qtxx2";
  SaveExchangeBmp(image, file);
  const std::string b = test::ReadBytes(file);
  const int rowBytes = 12;  // 3 pixels of 3 bytes, padded to 4
  // 54 is the 14-byte file header plus the 40-byte information header.
  ASSERT_EQ(b.size(), 54u + 2 * rowBytes);
  const struct {
    size_t at;
    int bytes;
    uint32_t value;
  } fields[] = {{2, 4, uint32_t(b.size())}, {10, 4, 54}, {14, 4, 40}, {18, 4, 3}, {22, 4, 2},
                {26, 2, 1},                 {28, 2, 24}, {30, 4, 0}};
  EXPECT_EQ(b.substr(0, 2), "BM");
  for (const auto& f : fields) {
    // Two-byte fields are read as four bytes, and the half belonging to the next field is masked
    // off.
    const uint32_t v = f.bytes == 4 ? PluginLe32(b, f.at) : (PluginLe32(b, f.at) & 0xFFFF);
    EXPECT_EQ(v, f.value) << "offset " << f.at;
  }
  // Bottom row first; blue (channel 2), green, red; zero padding.
  EXPECT_EQ(uint8_t(b[54]), image.At(0, 1, 2));
  EXPECT_EQ(uint8_t(b[55]), image.At(0, 1, 1));
  EXPECT_EQ(uint8_t(b[56]), image.At(0, 1, 0));
  EXPECT_EQ(b.substr(54 + 9, 3), std::string(3, '\0'));
  EXPECT_EQ(uint8_t(b[54 + rowBytes]), image.At(0, 0, 2));

  const TExchangeImage back = LoadExchangeBmp(file);
  // The fourth channel is not stored in a 24-bit file, so three come back.
  ASSERT_EQ(back.Channels, 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(back.At(x, y, c), image.At(x, y, c));
}

TEST(PluginExchangeBmp, ReadsTheMainProgramsBmpAndRefusesDamagedOnes) {
  TTempDir dir;
  TBitmap32 pic = test::FromPixels(2, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0});
  const fs::path file = dir / "back.qtxx2";
  test::WriteBytes(file, EncodeBmp32(pic));
  const TExchangeImage back = LoadExchangeBmp(file);
  ASSERT_EQ(back.Width, 2);
  // Channel 0 is red: pixel (1, 1) is the last one, 0xFFA0B0C0, whose red is 0xA0.
  EXPECT_EQ(back.At(1, 1, 0), 0xA0);
  EXPECT_EQ(back.At(1, 1, 1), 0xB0);
  EXPECT_EQ(back.At(1, 1, 2), 0xC0);
  EXPECT_EQ(back.At(0, 0, 0), 0x10);

  const std::string good = EncodeBmp32(pic);
  // Overwrites four bytes of a fresh copy, so each damaged file differs from the good one in a
  // single field.
  auto patched = [&](size_t at, uint32_t v) {
    std::string b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  // In turn: cut inside the headers, wrong signature, a width needing more bytes than the file
  // has, a width whose row size overflows 32 bits, no height, and a pixel offset past the end.
  const std::string damaged[] = {good.substr(0, 40), "XY" + good.substr(2), patched(18, 100000),
                                 patched(18, 0x7FFFFFFF), patched(22, 0), patched(10, 0xFFFFFF)};
  for (const std::string& d : damaged) {
    test::WriteBytes(file, d);
    EXPECT_THROW(LoadExchangeBmp(file), EExchangeFileError);
  }
  EXPECT_THROW(LoadExchangeBmp(dir / "missing.qtxx2"), EExchangeFileError);
  EXPECT_THROW(SaveExchangeBmp(TExchangeImage(2, 2, 4), dir / "no" / "folder.bmp"), EExchangeFileError);
}

// A named pipe in the exchange file's place, with nothing that writes to
// it, is refused at once, as a device is: the plug-in never waits on it.
TEST(PluginExchangeBmp, APipeInTheExchangeFilesPlaceIsRefusedWithoutWaiting) {
  TTempDir dir;
  const fs::path pipe = dir / "temp.qtxx2";
  // Opening a pipe for reading normally blocks until something opens it for writing, so the file's
  // type has to be found out without such an open.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  // The refusal is returned as text so that the exact message can be compared; "no error" marks a
  // load that wrongly succeeded.
  const std::string outcome = test::ReadNotHeldBy(pipe, [&]() -> std::string {
    try {
      LoadExchangeBmp(pipe);
      return "no error";
    } catch (const EExchangeFileError& e) {
      return e.what();
    }
  });
  EXPECT_EQ(outcome, "Cannot read \"" + pipe.string() + "\": it is a named pipe, not a file");
  // Refusing must not remove or replace what stands at the path.
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

// A 1 x 1 BMP of 8 bits whose header says `used` colours (0: all 256), with
// `entries` colours stored, the pixel naming colour 1.
std::string PalettedBmp(uint32_t used, uint32_t entries) {
  auto le = [](std::string& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  // The pixels follow the stored colours directly: 54 + 4 * 256 = 1078 for a full palette. The
  // one-pixel row takes 4 bytes with its padding.
  const uint32_t offset = 54 + 4 * entries;
  std::string b(offset + 4, '\0');
  b[0] = 'B';
  b[1] = 'M';
  le(b, 2, uint32_t(b.size()), 4);
  le(b, 10, offset, 4);
  le(b, 14, 40, 4);
  le(b, 18, 1, 4);
  le(b, 22, 1, 4);
  le(b, 26, 1, 2);
  le(b, 28, 8, 2);
  // The number of colours used stands at 0x2E in the BMP header. It is written separately from the
  // real number of entries so that the two can disagree.
  le(b, 0x2E, used, 4);
  // Colour 1 starts at 54 + 4 = 58. Without the check, a file with no entries would be written
  // past its end.
  if (entries > 1) le(b, 58, 0x00C08040, 4);  // colour 1: blue 0x40, green 0x80, red 0xC0
  b[offset] = 1;
  return b;
}

TEST(PluginExchangeBmp, APaletteIsReadWithinWhatItsDepthAllows) {
  TTempDir dir;
  const fs::path file = dir / "paletted.qtxx2";
  test::WriteBytes(file, PalettedBmp(256, 256));
  const TExchangeImage back = LoadExchangeBmp(file);
  ASSERT_EQ(back.Width, 1);
  EXPECT_EQ(back.At(0, 0, 0), 0xC0);
  EXPECT_EQ(back.At(0, 0, 1), 0x80);
  EXPECT_EQ(back.At(0, 0, 2), 0x40);
  test::WriteBytes(file, PalettedBmp(0, 256));  // 0: as many as the depth names
  EXPECT_EQ(LoadExchangeBmp(file).At(0, 0, 0), 0xC0);
  // A colour count beyond 256 (once asking for gigabytes), a short palette
  // (which would read as black), or a palette that runs into the pixels, is
  // refused before anything is read.
  for (const auto& [used, entries] : {std::pair{0xFFFFFFFFu, 0u}, {0xFFFFFFFFu, 256u}, {257u, 256u}, {2u, 2u},
                                      {0u, 2u}}) {
    // With used 0 and two entries, 8 bits call for 256 colours ending at 1078, but the pixels
    // start at 62. With 2 and 2 the palette fits, yet covers fewer colours than the depth allows,
    // and is refused too.
    test::WriteBytes(file, PalettedBmp(used, entries));
    EXPECT_THROW(LoadExchangeBmp(file), EExchangeFileError) << used << " " << entries;
  }
}

TEST(PluginPaths, FoldersSettingsAndLauncher) {
  TTempDir dir;
  EXPECT_EQ(ExchangeFile("/d"), fs::path("/d/Corvalin/Temp/temp.qtxx2"));
  EXPECT_EQ(PluginSettingsFile("/d"), fs::path("/d/Corvalin/qtx.ini"));
  // 306 characters, beyond the traditional 260-character limit of Windows paths, so a reader with
  // a fixed buffer of that size would cut it.
  const std::string longFolder = "/opt/" + std::string(300, 'q') + "/";
  test::WriteBytes(dir / "qtx.ini", "[QTX]\r\nInstall=" + longFolder + "\r\n");
  EXPECT_EQ(LauncherPath(dir / "qtx.ini").string(), longFolder + kLauncherFile);
  test::WriteBytes(dir / "qtx.ini", "[QTX]\r\n");
  // Without an Install entry the result is empty, not the bare launcher name, which could be
  // looked up in the current folder.
  EXPECT_TRUE(LauncherPath(dir / "qtx.ini").empty());
}

TEST(PluginPaths, OpenCommandTokens) {
  const std::set<std::string> files = {"C:\\Path\\qtx.exe", "C:\\Program Files\\QTX\\qtx.exe",
                                       "C:\\my %1 files\\qtx.exe"};
  // The set stands in for the disk. Asking whether a candidate is a file is what lets an unquoted
  // path with spaces be told from a program with arguments.
  const auto isFile = [&](const std::string& p) { return files.count(p) > 0; };
  const struct {
    const char* command;
    const char* program;
  } cases[] = {
      {"C:\\Path\\qtx.exe %1", "C:\\Path\\qtx.exe"},
      {"C:\\Path\\qtx.exe", "C:\\Path\\qtx.exe"},
      {"\"C:\\Program Files\\QTX\\qtx.exe\" \"%1\"", "C:\\Program Files\\QTX\\qtx.exe"},
      {"C:\\Program Files\\QTX\\qtx.exe %1", "C:\\Program Files\\QTX\\qtx.exe"},
      {"\"C:\\my %1 files\\qtx.exe\" %1", "C:\\my %1 files\\qtx.exe"},
      {"  C:\\Path\\qtx.exe  \"%1\"", "C:\\Path\\qtx.exe"},
      {"D:\\gone.exe %1", "D:\\gone.exe"},
      {"", ""},
  };
  // A quoted program keeps a %1 inside its name, and a program that is not on disk is still
  // returned, here as D:\\gone.exe without its argument.
  for (const auto& c : cases) EXPECT_EQ(ProgramFromOpenCommand(c.command, isFile), c.program) << c.command;
}

TEST(PluginPaths, CompanyNameIsLookedUpByName) {
  std::map<std::string, std::string> all = {{"FileDescription", "Pattern Loom"}, {"CompanyName", kQtxCompanyText},
                                            {"ProductName", "QTX"}};
  // The listing has an order of its own: the map would put CompanyName first, yet FileDescription
  // leads.
  EXPECT_EQ(VersionListing(all), (std::vector<std::string>{"FileDescription : Pattern Loom",
                                                           std::string("CompanyName : ") + kQtxCompanyText,
                                                           "ProductName : QTX"}));
  EXPECT_TRUE(ProgramAccepted(all));
  all.erase("FileDescription");  // the company then stands on the first line
  EXPECT_TRUE(ProgramAccepted(all));
  all["CompanyName"] = "Someone Else";
  all["ProductName"] = kQtxCompanyText;
  // The right company text under ProductName does not count; only the CompanyName entry decides.
  EXPECT_FALSE(ProgramAccepted(all));
  EXPECT_FALSE(ProgramAccepted({}));
}

TEST(PluginExchange, HandOffAndStreamReadByTheMainProgram) {
  TTempDir dir;
  const TBitmap32 image = test::NoiseBitmap(5, 3, 7);
  TByteMap hostMask;
  hostMask.SetSize(5, 3);
  // Values run from 0 to 14 * 17 = 238, all different, so a shifted or uninverted mask is noticed.
  for (int i = 0; i < 15; ++i) hostMask.Bits()[i] = uint8_t(i * 17);
  const fs::path file = SendToMainProgram(dir.Path, image, hostMask);
  EXPECT_EQ(file.extension(), ".qtxx");
  EXPECT_EQ(file.filename().string().substr(0, 3), "qtx");

  // data.cfg: byte count, then the path in UTF-16LE.
  const std::string cfg = test::ReadBytes(dir / "data.cfg");
  const std::string path = file.string();
  // Assumes the temporary path is plain ASCII, where each character takes exactly two bytes in
  // UTF-16; the leading 4 bytes hold the count.
  ASSERT_EQ(cfg.size(), 4 + 2 * path.size());
  EXPECT_EQ(PluginLe32(cfg, 0), 2 * path.size());
  EXPECT_EQ(cfg[4], path[0]);
  EXPECT_EQ(cfg[5], '\0');
  EXPECT_EQ(ReadHandOffFile(dir / "data.cfg"), path);

  // Stream: width, height, B G R A pixels, then the inverted mask block.
  const std::string bytes = test::ReadBytes(file);
  // 8 for the image size, 60 for the pixels, 8 for the mask size and 15 for the mask: 91 bytes.
  ASSERT_EQ(bytes.size(), 8 + 5 * 3 * 4 + 8 + 15u);
  EXPECT_EQ(PluginLe32(bytes, 0), 5u);
  EXPECT_EQ(PluginLe32(bytes, 4), 3u);
  // Blue, green, red, alpha in file order read as one little-endian number give the bitmap's own
  // pixel value.
  EXPECT_EQ(PluginLe32(bytes, 8), image.Pixel(0, 0));
  const size_t maskAt = 8 + 60 + 8;
  EXPECT_EQ(uint8_t(bytes[maskAt]), 255);
  EXPECT_EQ(uint8_t(bytes[maskAt + 1]), 255 - 17);
  TBitmap32 readImage;
  TByteMap readMask;
  ReadExchangeFile(file, readImage, readMask);
  EXPECT_TRUE(test::SamePixels(readImage, image));
  // Reading does not undo the inversion: the last host value, 238, comes back as 17.
  EXPECT_EQ(readMask.Bits()[14], 255 - 14 * 17);

  // Without a selection the mask block is 0 x 0; each run gets a new name.
  const fs::path second = SendToMainProgram(dir.Path, image, TByteMap());
  EXPECT_NE(second, file);
  EXPECT_EQ(test::ReadBytes(second).size(), 8 + 60 + 8u);
  // A missing folder is reported as an error and not created.
  EXPECT_THROW(SendToMainProgram(dir / "missing", image, TByteMap()), EFileError);
}

}  // namespace
}  // namespace qtx::plugin
