#include <gtest/gtest.h>
#include <gif_lib.h>
#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/ico_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "costly_pictures.h"
#include "ini/ini_file.h"
#include "metafile_writer.h"
#include "numerics/random.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::PixelsOf;
using test::Bytes;
using test::NoiseBitmap;
using test::SamePixels;
using test::TTempDir;

namespace fs = std::filesystem;

void PutLE(std::string& s, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

void PatchLE(std::string& s, size_t at, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A decode that must fail: EPictureError whose text holds `message`, target untouched.
void ExpectRefused(const std::string& name, const std::function<void(TBitmap32&)>& decode,
                   const std::string& message) {
  TBitmap32 target = NoiseBitmap(3, 2, 77);
  const std::vector<TColor32> before = PixelsOf(target);
  try {
    decode(target);
    ADD_FAILURE() << name << ": no error";
  } catch (const EPictureError& e) {
    EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << name << ": " << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << name << ": wrong exception " << e.what();
  }
  EXPECT_EQ(target.Width(), 3) << name;
  EXPECT_EQ(PixelsOf(target), before) << name;
}

// --- GIF files written with the library's encoder ---

constexpr TColor32 R = clRed32, G = clGreen32, B = clBlue32, W = clWhite32, K = clBlack32;
constexpr TColor32 Y = 0xFFFFFF00u;

struct GifSpec {
  int ScreenWidth = 1, ScreenHeight = 1, Background = 0;
  std::vector<TColor32> Global;  // no global table when empty
  int Left = 0, Top = 0, Width = 1, Height = 1;
  bool Interlace = false;
  std::vector<TColor32> Local;  // no local table when empty
  int Transparent = -1;         // no graphic control block when negative
  std::vector<int> Indices;     // Width x Height, top row first
  // After the image: a comment of this many bytes, then a second image of
  // NextSide x NextSide pixels of varied indices at (0, 0) (none for 0).
  size_t Comment = 0;
  int NextSide = 0;
};

int AppendToString(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
  return n;
}

ColorMapObject* MakeMap(const std::vector<TColor32>& colours) {
  if (colours.empty()) return nullptr;
  int count = 2;
  while (count < int(colours.size())) count *= 2;
  std::vector<GifColorType> entries(size_t(count), GifColorType{0, 0, 0});
  for (size_t i = 0; i < colours.size(); ++i)
    entries[i] = GifColorType{RedComponent(colours[i]), GreenComponent(colours[i]), BlueComponent(colours[i])};
  return GifMakeMapObject(count, entries.data());
}

std::string BuildGif(const GifSpec& s) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToString, &error);
  EXPECT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(s.Global);
  ColorMapObject* local = MakeMap(s.Local);
  EXPECT_EQ(EGifPutScreenDesc(gif, s.ScreenWidth, s.ScreenHeight, 8, s.Background, global), GIF_OK);
  if (s.Transparent >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = s.Transparent;
    GifByteType block[4];
    const size_t n = EGifGCBToExtension(&control, block);
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), block), GIF_OK);
  }
  EXPECT_EQ(EGifPutImageDesc(gif, s.Left, s.Top, s.Width, s.Height, s.Interlace, local), GIF_OK);
  // An interlaced image is written in its four passes (every 8th row from 0,
  // every 8th from 4, every 4th from 2, every 2nd from 1).
  std::vector<int> rows;
  if (s.Interlace) {
    for (int y = 0; y < s.Height; y += 8) rows.push_back(y);
    for (int y = 4; y < s.Height; y += 8) rows.push_back(y);
    for (int y = 2; y < s.Height; y += 4) rows.push_back(y);
    for (int y = 1; y < s.Height; y += 2) rows.push_back(y);
  } else {
    for (int y = 0; y < s.Height; ++y) rows.push_back(y);
  }
  for (int y : rows) {
    std::vector<GifPixelType> line(s.Indices.begin() + y * s.Width, s.Indices.begin() + (y + 1) * s.Width);
    EXPECT_EQ(EGifPutLine(gif, line.data(), s.Width), GIF_OK);
  }
  if (s.Comment > 0) {
    EXPECT_EQ(EGifPutExtensionLeader(gif, COMMENT_EXT_FUNC_CODE), GIF_OK);
    const std::string text(s.Comment, 'c');
    for (size_t at = 0; at < text.size(); at += 255)
      EXPECT_EQ(EGifPutExtensionBlock(gif, int(std::min<size_t>(255, text.size() - at)), text.data() + at), GIF_OK);
    EXPECT_EQ(EGifPutExtensionTrailer(gif), GIF_OK);
  }
  if (s.NextSide > 0) {
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, s.NextSide, s.NextSide, false, nullptr), GIF_OK);
    std::vector<GifPixelType> line(size_t(s.NextSide));
    for (int y = 0; y < s.NextSide; ++y) {
      for (int x = 0; x < s.NextSide; ++x) line[size_t(x)] = GifPixelType((x * 7 + y * 13 + (x * y) / 5) % 4);
      EXPECT_EQ(EGifPutLine(gif, line.data(), s.NextSide), GIF_OK);
    }
  }
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return out;
}

// Screen 5 x 4 on white, a 3 x 2 image at (1, 2).
GifSpec SmallFrameGif() {
  GifSpec s;
  s.ScreenWidth = 5;
  s.ScreenHeight = 4;
  s.Global = {R, G, B, W};
  s.Background = 3;
  s.Left = 1;
  s.Top = 2;
  s.Width = 3;
  s.Height = 2;
  s.Indices = {0, 1, 2, 2, 1, 0};
  return s;
}

// Screen 4 x 3; a 3 x 2 image at (0, 1) with a local table whose entry 2 (blue) is transparent.
GifSpec TransparentGif() {
  GifSpec s;
  s.ScreenWidth = 4;
  s.ScreenHeight = 3;
  s.Global = {K, W};
  s.Background = 1;
  s.Left = 0;
  s.Top = 1;
  s.Width = 3;
  s.Height = 2;
  s.Local = {R, G, B, Y};
  s.Transparent = 2;
  s.Indices = {0, 2, 1, 3, 2, 0};
  return s;
}

TEST(GifCodec, ImageSmallerThanTheScreenLiesOnTheBackgroundColour) {
  TBitmap32 bmp;
  TColor32 c = 0x12345678;
  EXPECT_FALSE(DecodeGif(BuildGif(SmallFrameGif()), bmp, &c));
  EXPECT_EQ(c, 0u);
  ASSERT_EQ(bmp.Width(), 5);
  ASSERT_EQ(bmp.Height(), 4);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{W, W, W, W, W,  //
                                                  W, W, W, W, W,  //
                                                  W, R, G, B, W,  //
                                                  W, B, G, R, W}));
}

TEST(GifCodec, TransparentIndexIsReportedAndFillsTheUncoveredScreen) {
  TBitmap32 bmp;
  TColor32 c = 0;
  EXPECT_TRUE(DecodeGif(BuildGif(TransparentGif()), bmp, &c));
  EXPECT_EQ(c, B);
  // Every pixel opaque; the local table wins over the global one.
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{B, B, B, B,  //
                                                  R, B, G, B,  //
                                                  Y, B, R, B}));
  // Without a place for the colour the answer is the same.
  TBitmap32 again;
  EXPECT_TRUE(DecodeGif(BuildGif(TransparentGif()), again));
  EXPECT_TRUE(SamePixels(again, bmp));
}

TEST(GifCodec, InterlacedRowsComeBackInOrder) {
  GifSpec s;
  s.ScreenWidth = s.Width = 2;
  s.ScreenHeight = s.Height = 10;  // all four passes hold rows
  for (int i = 0; i < 16; ++i) s.Global.push_back(Gray32(uint8_t(16 * i)));
  for (int y = 0; y < 10; ++y) s.Indices.insert(s.Indices.end(), {y, 9 - y});
  for (bool interlace : {false, true}) {
    s.Interlace = interlace;
    TBitmap32 bmp;
    DecodeGif(BuildGif(s), bmp);
    ASSERT_EQ(bmp.Height(), 10);
    for (int y = 0; y < 10; ++y) {
      EXPECT_EQ(bmp.Pixel(0, y), Gray32(uint8_t(16 * y))) << "interlace " << interlace << " row " << y;
      EXPECT_EQ(bmp.Pixel(1, y), Gray32(uint8_t(16 * (9 - y)))) << "interlace " << interlace << " row " << y;
    }
  }
}

TEST(GifCodec, ImageReachingPastTheScreenIsCut) {
  GifSpec s;
  s.ScreenWidth = s.ScreenHeight = 2;
  s.Global = {R, G, B, W};
  s.Background = 3;
  s.Left = s.Top = 1;
  s.Width = s.Height = 2;
  s.Indices = {0, 1, 2, 3};
  TBitmap32 bmp;
  DecodeGif(BuildGif(s), bmp);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{W, W, W, R}));
}

TEST(GifCodec, DamagedInputThrowsAndLeavesTheTargetAlone) {
  GifSpec big;
  big.ScreenWidth = big.Width = 40;
  big.ScreenHeight = big.Height = 40;
  big.Global = {K, W, R, G};
  for (int i = 0; i < 1600; ++i) big.Indices.push_back((i * 7 + i / 13) % 4);
  const std::string base = BuildGif(big);
  std::string hugeScreen = BuildGif(SmallFrameGif());
  PatchLE(hugeScreen, 6, 0xFFFF, 2);
  PatchLE(hugeScreen, 8, 0xFFFF, 2);
  const std::string noImage = std::string("GIF89a") + Bytes({1, 0, 1, 0, 0, 0, 0, ';'});
  const std::string small = BuildGif(SmallFrameGif());
  const char* cutShort = "is damaged (the file ends before its image is complete)";
  const struct {
    const char* Name;
    std::string Data;
    const char* Message;
  } cases[] = {
      {"empty", "", "not a valid GIF"},
      {"text", "this is not a picture", "not a valid GIF"},
      {"header only", base.substr(0, 6), cutShort},
      {"cut in the colour table", small.substr(0, 16), cutShort},
      // Cut where the image's data should start: the library names no error there.
      {"cut at the image's data", test::costly::GifCutAtItsData(), cutShort},
      {"cut at half", base.substr(0, base.size() / 2), cutShort},
      {"cut before the end", base.substr(0, base.size() - 3), cutShort},
      {"no image", noImage, "holds no image"},
      {"huge screen", hugeScreen, "too large"},
  };
  for (const auto& c : cases) ExpectRefused(c.Name, [&](TBitmap32& t) { DecodeGif(c.Data, t); }, c.Message);
}

// The screen beyond the image holds no data: up to 1024 x 1024 pixels it is
// taken as it is, beyond that only as far as the data could describe.
TEST(GifCodec, ScreenBeyondAMegapixelIsNoLargerThanItsDataCanDescribe) {
  const struct {
    int Width, Height;
    bool Read;
  } cases[] = {{1024, 1024, true}, {1025, 1024, false}, {2000, 1, true}, {4000, 4000, false}};
  for (const auto& c : cases) {
    GifSpec s = SmallFrameGif();
    s.ScreenWidth = c.Width;
    s.ScreenHeight = c.Height;
    const std::string gif = BuildGif(s);
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " from " << gif.size() << " bytes");
    TBitmap32 bmp;
    if (c.Read) {
      DecodeGif(gif, bmp);
      EXPECT_EQ(bmp.Width(), c.Width);
      EXPECT_EQ(bmp.Pixel(1, std::min(2, c.Height - 1)), c.Height > 2 ? R : W);
    } else {
      ExpectRefused("screen", [&](TBitmap32& t) { DecodeGif(gif, t); },
                    "claims " + std::to_string(c.Width) + " x " + std::to_string(c.Height) + " pixels, more than its");
    }
  }
}

// Only image data counts for the screen: a comment after the image (or any
// other extension) describes no pixel, while the data of a later image does.
TEST(GifCodec, ScreenIsMeasuredByImageDataAlone) {
  // 2000 x 2000 pixels need 4 MB, which about 1.5 KB of image data could describe.
  const struct {
    const char* Name;
    size_t Comment;
    int NextSide;
    bool Read;
  } cases[] = {
      {"no more than the image", 0, 0, false},
      {"a comment of 4 KB", 4096, 0, false},
      {"a comment of 64 KB", 65536, 0, false},
      {"a later image of 4 KB of data", 0, 128, true},
      {"a comment and a later image", 4096, 128, true},
  };
  for (const auto& c : cases) {
    GifSpec s = SmallFrameGif();
    s.ScreenWidth = s.ScreenHeight = 2000;
    s.Comment = c.Comment;
    s.NextSide = c.NextSide;
    const std::string gif = BuildGif(s);
    SCOPED_TRACE(testing::Message() << c.Name << ", " << gif.size() << " bytes");
    if (c.Read) {
      TBitmap32 bmp;
      DecodeGif(gif, bmp);
      EXPECT_EQ(bmp.Width(), 2000);
      EXPECT_EQ(bmp.Pixel(1, 2), R);  // the first image alone is drawn
    } else {
      ExpectRefused("screen", [&](TBitmap32& t) { DecodeGif(gif, t); }, "claims 2000 x 2000 pixels, more than its");
    }
  }
}

// --- TIFF ---

TEST(TiffCodec, RoundTripKeepsEveryByte) {
  const TBitmap32 noise = NoiseBitmap(13, 7, 5);  // alpha varies over the whole range
  for (bool withAlpha : {false, true}) {
    TBitmap32 back;
    DecodeTiff(EncodeTiff(noise, withAlpha), back);
    ASSERT_EQ(back.Width(), 13);
    ASSERT_EQ(back.Height(), 7);
    for (int i = 0; i < 13 * 7; ++i) {
      const TColor32 expected = withAlpha ? noise.Bits()[i] : SetAlpha(noise.Bits()[i], 255);
      ASSERT_EQ(back.Bits()[i], expected) << "alpha " << withAlpha << " pixel " << i;
    }
  }
}

// A TIFF file written with the library's own file interface.
struct TiffFixture {
  uint32_t Width = 1, Height = 1;
  uint16_t Samples = 3, Photometric = PHOTOMETRIC_RGB, Orientation = ORIENTATION_TOPLEFT;
  int Extra = -1;    // type of one extra sample, none when negative
  std::string Rows;  // 8-bit samples, rows as stored
};

std::string WriteTiffFile(const fs::path& file, const TiffFixture& s) {
  TIFF* tif = TIFFOpen(file.string().c_str(), "w");
  EXPECT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.Width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.Height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.Samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.Photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, s.Orientation);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.Height);
  if (s.Extra >= 0) {
    const uint16_t extra[1] = {uint16_t(s.Extra)};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  const size_t stride = size_t(s.Width) * s.Samples;
  for (uint32_t y = 0; y < s.Height; ++y) {
    std::string row = s.Rows.substr(y * stride, stride);
    EXPECT_GE(TIFFWriteScanline(tif, row.data(), y, 0), 0);
  }
  TIFFClose(tif);
  return ReadFileBytes(file);
}

TEST(TiffCodec, OtherKindsGoThroughTheLibraryConversion) {
  TTempDir dir;
  TiffFixture grey;
  grey.Width = 3;
  grey.Samples = 1;
  grey.Photometric = PHOTOMETRIC_MINISBLACK;
  grey.Rows = Bytes({0, 128, 255});

  // Premultiplied samples come back divided by their alpha: 100 * 255 / 128
  // = 199.2 -> 199, 50 * 255 / 128 = 99.6 -> 100; alpha 0 gives black.
  TiffFixture associated;
  associated.Width = 3;
  associated.Samples = 4;
  associated.Extra = EXTRASAMPLE_ASSOCALPHA;
  associated.Rows = Bytes({100, 50, 0, 128, 10, 20, 30, 255, 9, 9, 9, 0});

  // Rows stored bottom first: the first stored row (red) is the bottom one.
  TiffFixture bottomUp;
  bottomUp.Height = 2;
  bottomUp.Orientation = ORIENTATION_BOTLEFT;
  bottomUp.Rows = Bytes({255, 0, 0, 0, 0, 255});

  const struct {
    const char* Name;
    TiffFixture Fixture;
    std::vector<TColor32> Expected;
  } cases[] = {
      {"grey", grey, {Gray32(0), Gray32(128), Gray32(255)}},
      {"associated alpha", associated, {Color32(199, 100, 0, 128), Color32(10, 20, 30), 0}},
      {"bottom-up", bottomUp, {B, R}},
  };
  for (const auto& c : cases) {
    TBitmap32 bmp;
    DecodeTiff(WriteTiffFile(dir / (std::string(c.Name) + ".tif"), c.Fixture), bmp);
    EXPECT_EQ(bmp.Width(), int(c.Fixture.Width)) << c.Name;
    EXPECT_EQ(PixelsOf(bmp), c.Expected) << c.Name;
  }
}

TEST(TiffCodec, DamagedInputThrowsAndLeavesTheTargetAlone) {
  const std::string base = EncodeTiff(NoiseBitmap(40, 30, 9), true);
  ASSERT_GT(base.size(), 1000u);
  std::string scrambled = base;
  for (size_t i = 8; i < 40; ++i) scrambled[i] = char(0xFF);  // the compressed rows start at 8
  std::string farDirectory = base;
  PatchLE(farDirectory, 4, 0x7FFFFFF0u, 4);
  const struct {
    const char* Name;
    std::string Data;
    const char* Message;
  } cases[] = {
      {"empty", "", "not a valid TIFF"},
      {"text", "this is not a picture", "not a valid TIFF"},
      {"header only", base.substr(0, 8), "damaged"},
      {"directory cut off", base.substr(0, base.size() / 2), "damaged"},
      {"directory outside", farDirectory, "damaged"},
      {"scrambled rows", scrambled, "damaged"},
  };
  for (const auto& c : cases) ExpectRefused(c.Name, [&](TBitmap32& t) { DecodeTiff(c.Data, t); }, c.Message);
}

TEST(TiffCodec, EmptyBitmapCannotBeEncoded) {
  EXPECT_THROW(EncodeTiff(TBitmap32(), false), EPictureError);
}

// --- icons, byte by byte ---

// A DIB as icons hold it: 40-byte header with the height of colour and mask rows together.
std::string Dib(int width, int height, int bpp, const std::string& palette, uint32_t colorsUsed,
                const std::string& colourRows, const std::string& maskRows) {
  std::string s;
  PutLE(s, 40, 4);
  PutLE(s, uint32_t(width), 4);
  PutLE(s, uint32_t(2 * height), 4);
  PutLE(s, 1, 2);
  PutLE(s, uint32_t(bpp), 2);
  PutLE(s, 0, 4);  // uncompressed
  PutLE(s, 0, 4);
  PutLE(s, 0, 4);
  PutLE(s, 0, 4);
  PutLE(s, colorsUsed, 4);
  PutLE(s, 0, 4);
  return s + palette + colourRows + maskRows;
}

std::string Ico(const std::vector<std::string>& images) {
  std::string s;
  PutLE(s, 0, 2);
  PutLE(s, 1, 2);
  PutLE(s, uint32_t(images.size()), 2);
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (const std::string& image : images) {
    s += Bytes({16, 16, 0, 0});  // the directory's size is not what counts
    PutLE(s, 1, 2);
    PutLE(s, 32, 2);
    PutLE(s, uint32_t(image.size()), 4);
    PutLE(s, offset, 4);
    offset += uint32_t(image.size());
  }
  for (const std::string& image : images) s += image;
  return s;
}

// A w x h DIB of one colour, every mask bit clear.
std::string FlatDib(int w, int h, int bpp, TColor32 c) {
  std::string palette, row;
  uint32_t used = 0;
  for (int x = 0; x < w; ++x) {
    if (bpp == 8) row += '\0';
    if (bpp >= 24) row += Bytes({BlueComponent(c), GreenComponent(c), RedComponent(c)});
    if (bpp == 32) row += char(255);
  }
  if (bpp == 8) {
    palette = Bytes({BlueComponent(c), GreenComponent(c), RedComponent(c), 0});
    used = 1;
  }
  row.resize((row.size() + 3) / 4 * 4, '\0');
  std::string rows, mask;
  for (int y = 0; y < h; ++y) {
    rows += row;
    mask += std::string(size_t((w + 31) / 32 * 4), '\0');
  }
  return Dib(w, h, bpp, palette, used, rows, mask);
}

TEST(IcoCodec, ThirtyTwoBitImageKeepsItsOwnAlpha) {
  // Rows bottom first, pixels B, G, R, A. The mask marks the bottom row
  // transparent, but the alpha bytes win.
  const std::string colour = Bytes({1, 2, 3, 255, 4, 5, 6, 0}) + Bytes({10, 20, 30, 128, 40, 50, 60, 64});
  const std::string mask = Bytes({0xC0, 0, 0, 0}) + Bytes({0, 0, 0, 0});
  TBitmap32 bmp;
  DecodeIco(Ico({Dib(2, 2, 32, "", 0, colour, mask)}), bmp);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{Color32(30, 20, 10, 128), Color32(60, 50, 40, 64),
                                                  Color32(3, 2, 1, 255), Color32(6, 5, 4, 0)}));
}

TEST(IcoCodec, ThirtyTwoBitImageWithoutAlphaUsesTheMask) {
  const std::string colour = Bytes({3, 3, 3, 0, 4, 4, 4, 0}) + Bytes({1, 1, 1, 0, 2, 2, 2, 0});
  const std::string mask = Bytes({0x40, 0, 0, 0}) + Bytes({0x80, 0, 0, 0});  // bottom: x 1; top: x 0
  TBitmap32 bmp;
  DecodeIco(Ico({Dib(2, 2, 32, "", 0, colour, mask)}), bmp);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{Gray32(1, 0), Gray32(2), Gray32(3), Gray32(4, 0)}));
}

// 3 x 2, 24 bits: rows of 9 bytes padded to 12; mask rows of 4 bytes.
std::string TwentyFourBitIcon() {
  const std::string bottom = Bytes({3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0});
  const std::string top = Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0});
  const std::string mask = Bytes({0x20, 0, 0, 0}) + Bytes({0x80, 0, 0, 0});  // bottom: x 2; top: x 0
  return Ico({Dib(3, 2, 24, "", 0, bottom + top, mask)});
}

TEST(IcoCodec, TwentyFourBitImageTakesAlphaFromTheMask) {
  TBitmap32 bmp;
  DecodeIco(TwentyFourBitIcon(), bmp);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{SetAlpha(R, 0), G, B,  //
                                                  Color32(1, 2, 3), Color32(4, 5, 6), Color32(7, 8, 9, 0)}));
}

TEST(IcoCodec, PaletteImagesOfEveryDepth) {
  const std::string palette = Bytes({30, 20, 10, 0, 50, 100, 200, 0});  // 0: (10, 20, 30), 1: (200, 100, 50)
  const TColor32 p0 = Color32(10, 20, 30), p1 = Color32(200, 100, 50);
  const std::string mask = Bytes({0x40, 0, 0, 0});  // x 1 transparent
  const struct {
    int Bpp;
    uint32_t Used;
    std::string Row;  // indices 1, 0, then 1 or an index past the palette
    TColor32 Third;
  } cases[] = {
      {1, 0, Bytes({0xA0, 0, 0, 0}), p1},
      {4, 2, Bytes({0x10, 0x50, 0, 0}), K},
      {8, 2, Bytes({1, 0, 7, 0}), K},
  };
  for (const auto& c : cases) {
    TBitmap32 bmp;
    DecodeIco(Ico({Dib(3, 1, c.Bpp, palette, c.Used, c.Row, mask)}), bmp);
    EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{p1, SetAlpha(p0, 0), c.Third})) << c.Bpp << " bits";
  }
}

TEST(IcoCodec, LargestImageWinsThenTheDeepest) {
  const TBitmap32 picture = NoiseBitmap(4, 3, 21);
  TBitmap32 bmp;
  DecodeIco(Ico({FlatDib(2, 2, 24, R), EncodePng(picture), FlatDib(3, 3, 32, G)}), bmp);
  EXPECT_TRUE(SamePixels(bmp, picture));  // 12 pixels beat 9 and 4

  DecodeIco(Ico({FlatDib(2, 2, 24, R), FlatDib(2, 2, 32, G), FlatDib(2, 2, 8, B), FlatDib(2, 2, 32, Y)}), bmp);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>(4, G)));  // 32 bits, the first of them
}

TEST(IcoCodec, DamagedInputThrowsAndLeavesTheTargetAlone) {
  const std::string base = TwentyFourBitIcon();  // directory 22 bytes, header 40, rows 24, mask 8
  ASSERT_EQ(base.size(), 94u);
  const auto patched = [&](size_t at, uint32_t v, int size) {
    std::string s = base;
    PatchLE(s, at, v, size);
    return s;
  };
  std::string badPng = EncodePng(NoiseBitmap(5, 5, 3));
  for (size_t i = 45; i < badPng.size() - 20; ++i) badPng[i] = char(0x5A);
  const struct {
    const char* Name;
    std::string Data;
    const char* Message;
  } cases[] = {
      {"empty", "", "not a valid icon"},
      {"reserved not 0", patched(0, 1, 2), "not a valid icon"},
      {"cursor", patched(2, 2, 2), "not a valid icon"},
      {"no image", patched(4, 0, 2), "holds no image"},
      {"directory cut", base.substr(0, 12), "damaged"},
      {"offset past the end", patched(18, 95, 4), "outside the file"},
      {"size past the end", patched(14, 73, 4), "outside the file"},
      {"colour rows cut", patched(14, 40 + 12, 4), "damaged"},
      {"mask missing", patched(14, 40 + 24, 4), "damaged"},
      {"header of 12 bytes", patched(22, 12, 4), "cannot read"},
      {"16 bits", patched(22 + 14, 16, 2), "cannot read"},
      {"compressed", patched(22 + 16, 1, 4), "cannot read"},
      {"zero width", patched(22 + 4, 0, 4), "not a valid icon"},
      {"huge", patched(22 + 4, 100000, 4), "damaged"},
      {"huge and sized to match", Ico({Dib(100000, 100000, 1, "", 0, "", "")}), "too large"},
      {"damaged PNG", Ico({badPng}), "PNG"},
  };
  for (const auto& c : cases) ExpectRefused(c.Name, [&](TBitmap32& t) { DecodeIco(c.Data, t); }, c.Message);
}

// --- claims beyond the data and the memory budget ---

// Sets a tag of the first directory of a little-endian TIFF file.
void PatchTiffTag(std::string& tiff, uint16_t tag, uint32_t value) {
  const auto le = [&](size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | uint8_t(tiff[at + i]);
    return v;
  };
  ASSERT_EQ(tiff.substr(0, 2), "II");
  const uint32_t ifd = le(4, 4);
  for (uint32_t i = 0, n = le(ifd, 2); i < n; ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    if (le(entry, 2) == tag) return PatchLE(tiff, entry + 8, value, le(entry + 2, 2) == TIFF_SHORT ? 2 : 4);
  }
  ADD_FAILURE() << "no tag " << tag;
}

// Small files whose headers claim 8000 x 8000 pixels (256 MB, within the
// budget) are refused before anything is allocated for them: each decode
// runs with 64 MiB of address space to spare.
TEST(PictureClaims, BeyondTheDataAreRefusedBeforeAllocating) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string gif = BuildGif(SmallFrameGif());  // screen, 4-colour table, then the image at 25
  ASSERT_EQ(gif[25], ',');
  // The screen alone: a 3 x 2 image on it.
  std::string gifScreen = gif;
  for (const size_t at : {6, 8}) PatchLE(gifScreen, at, 8000, 2);
  for (const size_t at : {6, 8, 25 + 5, 25 + 7}) PatchLE(gif, at, 8000, 2);
  std::string tiff = EncodeTiff(NoiseBitmap(4, 4, 2), false);
  for (const uint16_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP}) PatchTiffTag(tiff, tag, 8000);
  const std::string ico = Ico({Dib(8000, 8000, 32, "", 0, "", "")});  // the header alone

  const struct {
    const char* Name;
    std::function<void(TBitmap32&)> Decode;
    const char* Message;
  } cases[] = {
      {"GIF", [&](TBitmap32& t) { DecodeGif(gif, t); }, "claims 8000 x 8000 pixels, more than its"},
      // The image's 4 bytes of data; its sub-block's length, the terminator
      // and the trailer describe no pixel.
      {"GIF screen", [&](TBitmap32& t) { DecodeGif(gifScreen, t); },
       "claims 8000 x 8000 pixels, more than its 4 bytes of picture data can hold"},
      {"TIFF", [&](TBitmap32& t) { DecodeTiff(tiff, t); }, "claims 8000 x 8000 pixels, more than its"},
      {"ICO", [&](TBitmap32& t) { DecodeIco(ico, t); }, "is damaged \\(the colour rows end early\\)"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(test::RunWithinMemory(64 << 20, [&] { TBitmap32 t; c.Decode(t); }), ::testing::ExitedWithCode(0),
                c.Message)
        << c.Name;
  }
}

// A TIFF of 126 bytes whose one strip its reader counts by the picture's
// size, far past the file: what the refusal says the picture data holds is
// what of the strip lies in the file.
TEST(PictureClaims, TheDataNamedIsNoMoreThanTheFileHolds) {
  const std::string tiff = test::costly::TiffOfACountlessStrip();
  ASSERT_EQ(tiff.size(), 126u);
  ExpectRefused("TIFF", [&](TBitmap32& t) { DecodeTiff(tiff, t); },
                "claims 16000 x 16000 pixels, more than its 16 bytes of picture data can hold");
}

// --- the loader ---

class PictureLoaderTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path p = Dir / name;
    WriteFileAtomic(p, bytes);
    return p;
  }
  // Every reader of files, each reading into Read when it reads a picture.
  struct TReader {
    const char* Name;
    std::function<void(const fs::path&)> Read;
  };
  std::vector<TReader> EveryReader() {
    return {
        {"TReadFile", [](const fs::path& f) { TReadFile{f}; }},
        {"ReadFileBytes", [](const fs::path& f) { ReadFileBytes(f); }},
        {"ReadTextFileBytes", [](const fs::path& f) { ReadTextFileBytes(f); }},
        {"TMappedFile", [](const fs::path& f) { TMappedFile{f}; }},
        {"TMemIniFile", [](const fs::path& f) { TMemIniFile{f}; }},
        {"LoadPictureFile", [this](const fs::path& f) { LoadPictureFile(f, Read); }},
        {"LoadBmpToBitmap32", [this](const fs::path& f) { LoadBmpToBitmap32(f, Read); }},
        {"LoadPngToBitmap32", [this](const fs::path& f) { LoadPngToBitmap32(f, Read); }},
        {"LoadJpegToBitmap32", [this](const fs::path& f) { LoadJpegToBitmap32(f, Read); }},
        {"LoadGifFile", [this](const fs::path& f) { LoadGifFile(f, Read); }},
        {"LoadTiffFile", [this](const fs::path& f) { LoadTiffFile(f, Read); }},
        {"LoadIcoFile", [this](const fs::path& f) { LoadIcoFile(f, Read); }},
    };
  }
  TTempDir Dir;
  TBitmap32 Read;
};

// What SmallFrameGif() shows, rendered opaque.
TBitmap32 SmallFrameGifPixels() {
  TBitmap32 pixels(5, 4);
  const std::vector<TColor32> expected = {W, W, W, W, W, W, W, W, W, W, W, R, G, B, W, W, B, G, R, W};
  std::copy(expected.begin(), expected.end(), pixels.Bits());
  return pixels;
}

TEST_F(PictureLoaderTest, ReadsEveryFormatByItsExtensionInAnyCase) {
  const TBitmap32 noise = NoiseBitmap(6, 5, 11);
  const std::string jpeg = EncodeJpeg(noise, 90);
  TBitmap32 jpegPixels;
  DecodeJpeg(jpeg, jpegPixels);
  const TBitmap32 gifPixels = SmallFrameGifPixels();
  TBitmap32 icoPixels(2, 2);
  icoPixels.Clear(Y);
  const struct {
    const char* Name;
    std::string Data;
    const TBitmap32& Expected;
  } cases[] = {
      {"a.PNG", EncodePng(noise), noise},
      {"b.png", EncodePng(noise), noise},
      {"c.JPG", jpeg, jpegPixels},
      {"d.jpeg", jpeg, jpegPixels},
      {"e.Gif", BuildGif(SmallFrameGif()), gifPixels},
      {"f.tif", EncodeTiff(noise, true), noise},
      {"g.TIFF", EncodeTiff(noise, true), noise},
      {"h.ico", Ico({FlatDib(2, 2, 32, Y)}), icoPixels},
      {"i.Bmp", EncodeBmp32(noise), noise},
  };
  for (const auto& c : cases) {
    TBitmap32 bmp;
    LoadPictureFile(Write(c.Name, c.Data), bmp);
    EXPECT_TRUE(SamePixels(bmp, c.Expected)) << c.Name;
  }
}

TEST_F(PictureLoaderTest, BitmapSignatureBeatsTheName) {
  const TBitmap32 noise = NoiseBitmap(3, 2, 4);
  TBitmap32 bmp;
  LoadPictureFile(Write("really a bitmap.png", EncodeBmp32(noise)), bmp);
  EXPECT_TRUE(SamePixels(bmp, noise));
  LoadPictureFile(Write("no extension", EncodeBmp32(noise)), bmp);
  EXPECT_TRUE(SamePixels(bmp, noise));
}

// A picture named for another format than it holds is read as what it holds,
// when its first bytes are the signature of a format the loader reads; a
// name the loader does not know stays refused whatever the file holds.
TEST_F(PictureLoaderTest, TheSignatureOfAnotherFormatBeatsTheName) {
  const TBitmap32 noise = NoiseBitmap(6, 5, 12);
  const std::string jpeg = EncodeJpeg(noise, 90);
  TBitmap32 jpegPixels;
  DecodeJpeg(jpeg, jpegPixels);
  const TBitmap32 gifPixels = SmallFrameGifPixels();
  const struct {
    const char* Name;
    std::string Data;
    const TBitmap32& Expected;
    TPictureKind Kind;
  } cases[] = {
      {"a JPEG.png", jpeg, jpegPixels, TPictureKind::Jpeg},
      {"a PNG.jpg", EncodePng(noise), noise, TPictureKind::Png},
      {"a TIFF.gif", EncodeTiff(noise, true), noise, TPictureKind::Tiff},
      {"a GIF.tif", BuildGif(SmallFrameGif()), gifPixels, TPictureKind::Gif},
      {"a PNG.ico", EncodePng(noise), noise, TPictureKind::Png},
      {"a PNG.qtx", EncodePng(noise), noise, TPictureKind::Png},
      {"a bitmap.gif", EncodeBmp32(noise), noise, TPictureKind::Bmp},
  };
  for (const auto& c : cases) {
    TBitmap32 bmp;
    const fs::path file = Write(c.Name, c.Data);
    LoadPictureFile(file, bmp);
    EXPECT_TRUE(SamePixels(bmp, c.Expected)) << c.Name;
    EXPECT_EQ(PictureKindOfFile(file), c.Kind) << c.Name;
  }
  // Read by their names: a file without such a signature, and one whose
  // name the loader does not know.
  EXPECT_EQ(PictureKindOfFile(Write("icon.ico", TwentyFourBitIcon())), TPictureKind::Ico);
  EXPECT_EQ(PictureKindOfFile(Write("garbage.png", "not a png at all")), TPictureKind::Png);
  const fs::path unknown = Write("picture.dat", EncodePng(noise));
  EXPECT_EQ(PictureKindOfFile(unknown), TPictureKind::Unknown);
  ExpectRefused("picture.dat", [&](TBitmap32& t) { LoadPictureFile(unknown, t); }, "unknown picture format");
}

TEST_F(PictureLoaderTest, BitmapShorterThanItsFullHeaderFails) {
  // A complete 1 x 1 picture with the 12-byte header: 30 bytes in all.
  std::string tiny = "BM";
  PutLE(tiny, 30, 4);
  PutLE(tiny, 0, 4);
  PutLE(tiny, 26, 4);
  PutLE(tiny, 12, 4);
  PutLE(tiny, 1, 2);
  PutLE(tiny, 1, 2);
  PutLE(tiny, 1, 2);
  PutLE(tiny, 24, 2);
  tiny += Bytes({0x30, 0x20, 0x10, 0});
  TBitmap32 check;
  DecodeBmp(tiny, check);  // the decoder itself takes it
  EXPECT_EQ(check.Pixel(0, 0), Color32(0x10, 0x20, 0x30));
  const fs::path p = Write("tiny.bmp", tiny);
  ExpectRefused("tiny", [&](TBitmap32& t) { LoadPictureFile(p, t); }, "54-byte header");
}

TEST_F(PictureLoaderTest, DocumentAndToolFileShowTheirLeadingPicture) {
  TBitmap32 first(16, 8), second(8, 8);
  first.Clear(Color32(200, 40, 40));
  second.Clear(Color32(20, 200, 20));
  const std::string preview = EncodeJpeg(first, 90);
  TBitmap32 expected;
  DecodeJpeg(preview, expected);
  // A document: preview, blocks that hold another JPEG, a trailer of two offsets.
  std::string document = preview + EncodeJpeg(second, 90) + std::string(100, '\xFF');
  PutLE(document, uint32_t(preview.size()), 4);
  PutLE(document, uint32_t(document.size() - 4), 4);
  // A tool file: icon, then its UTF-16 text.
  const std::string text = Bytes({0xFF, 0xFE, '[', 0, 'D', 0, ']', 0, '\r', 0, '\n', 0});
  for (const char* name : {"sample.qtx", "SAMPLE.QVX"}) {
    TBitmap32 bmp;
    LoadPictureFile(Write(name, name[8] == 't' ? document : preview + text), bmp);
    EXPECT_EQ(bmp.Width(), 16) << name;
    EXPECT_TRUE(SamePixels(bmp, expected)) << name;
  }
  // An 8 x 8 bitmap file is 54 + 256 bytes: it starts with "BM6".
  const TBitmap32 icon = NoiseBitmap(8, 8, 6);
  const std::string bitmapIcon = EncodeBmp32(icon);
  ASSERT_EQ(bitmapIcon.substr(0, 3), "BM6");
  TBitmap32 bmp;
  LoadPictureFile(Write("tool.qvx", bitmapIcon + text), bmp);
  EXPECT_TRUE(SamePixels(bmp, icon));
}

TEST_F(PictureLoaderTest, UnknownFormatsAreRefused) {
  const struct {
    const char* Name;
    const char* Message;
  } cases[] = {
      {"notes.txt", "unknown picture format (\".txt\")"},
      {"photo.jp", "unknown picture format"},
      {"noextension", "unknown picture format"},
  };
  for (const auto& c : cases) {
    const fs::path p = Write(c.Name, "some bytes that are no picture");
    ExpectRefused(c.Name, [&](TBitmap32& t) { LoadPictureFile(p, t); }, "\"" + p.string() + "\" ");
    ExpectRefused(c.Name, [&](TBitmap32& t) { LoadPictureFile(p, t); }, c.Message);
  }
}

TEST_F(PictureLoaderTest, DamagedFilesNameTheFileAndChangeNothing) {
  const TBitmap32 noise = NoiseBitmap(20, 20, 8);
  const std::string png = EncodePng(noise), jpeg = EncodeJpeg(noise, 80), tiff = EncodeTiff(noise, false);
  const std::string bmp = EncodeBmp32(noise), gif = BuildGif(SmallFrameGif()), ico = TwentyFourBitIcon();
  const std::string emf = test::metafile::TEmfWriter(20, 20).Rectangle(1, 1, 9, 9).Finish();
  const std::string wmf = test::metafile::TWmfWriter(std::nullopt).WindowExt(20, 20).Rectangle(1, 1, 9, 9).Finish();
  const struct {
    const char* Name;
    std::string Data;
  } cases[] = {
      {"cut.png", png.substr(0, png.size() / 2)},     {"garbage.png", "not a png at all"},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2)},   {"garbage.jpeg", "not a jpeg at all"},
      {"cut.gif", gif.substr(0, gif.size() - 3)},     {"garbage.gif", "not a gif at all"},
      {"cut.tif", tiff.substr(0, tiff.size() / 2)},   {"garbage.tiff", "not a tiff at all"},
      {"cut.ico", ico.substr(0, 70)},                 {"garbage.ico", "not an icon at all"},
      {"cut.bmp", bmp.substr(0, bmp.size() / 2)},     {"garbage.bmp", "not a bitmap at all"},
      {"cut.qtx", jpeg.substr(0, jpeg.size() / 2)},   {"garbage.qvx", "not a tool file at all"},
      {"empty.png", ""},
      {"garbage.emf", "not a metafile at all"},     {"garbage.wmf", "not a metafile"},
      {"cut.emf", emf.substr(0, emf.size() - 10)},   {"cut.wmf", wmf.substr(0, wmf.size() - 4)},
  };
  for (const auto& c : cases) {
    const fs::path p = Write(c.Name, c.Data);
    const std::string subject = "\"" + p.string() + "\" ";
    ExpectRefused(c.Name, [&](TBitmap32& t) { LoadPictureFile(p, t); }, subject);
    try {
      TBitmap32 t;
      LoadPictureFile(p, t);
    } catch (const EPictureError& e) {
      EXPECT_EQ(std::string(e.what()).find(kPictureDataSubject), std::string::npos) << e.what();
    }
  }
}

TEST_F(PictureLoaderTest, MissingFileIsAFileError) {
  TBitmap32 bmp;
  EXPECT_THROW(LoadPictureFile(Dir / "missing.png", bmp), EFileError);
}

// A file that cannot be read is no damaged picture: the error gives the system's reason.
TEST_F(PictureLoaderTest, UnreadableFileIsAFileErrorWithTheReason) {
  std::vector<std::pair<fs::path, int>> files;
  if (::geteuid() != 0) {  // root reads every file
    files.emplace_back(Write("locked.png", EncodePng(NoiseBitmap(2, 2, 1))), EACCES);
    fs::permissions(files.back().first, fs::perms::none);
  }
  for (const auto& [file, error] : files) {
    TBitmap32 bmp;
    try {
      LoadPictureFile(file, bmp);
      ADD_FAILURE() << file << ": no error";
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open \"" + file.string() + "\": " + std::strerror(error));
    }
  }
}

// What is no regular file is refused by every reader before anything waits
// on it, naming what it is: a named pipe without a writer (which would hold
// the open, or the read, until something writes to it), a device that never
// ends, a folder named like a picture, a socket.
TEST_F(PictureLoaderTest, EveryReaderRefusesWhatIsNoRegularFile) {
  const fs::path pipe = Dir / "fifo.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  const fs::path folder = Dir / "folder.png";
  fs::create_directories(folder);
  const fs::path socket = Dir / "socket.png";
  test::MakeSocketFile(socket);
  const struct {
    fs::path File;
    TFileKind Kind;
    const char* What;
  } files[] = {
      {pipe, TFileKind::Pipe, "it is a named pipe, not a file"},
      {"/dev/zero", TFileKind::Device, "it is a device, not a file"},
      {folder, TFileKind::Folder, "it is a folder"},
      {socket, TFileKind::Socket, "it is a socket, not a file"},
  };
  auto unheld = [&pipe](const std::function<std::string()>& read) { return test::ReadNotHeldBy(pipe, read); };
  for (const auto& file : files) {
    EXPECT_EQ(FileKindOf(file.File), file.Kind) << file.File;
    EXPECT_EQ(unheld([&] { return ReadFileHead(file.File, 2); }), "") << file.File;
    for (const TReader& reader : EveryReader()) {
      SCOPED_TRACE(std::string(reader.Name) + " of " + file.File.string());
      const std::string outcome = unheld([&]() -> std::string {
        try {
          reader.Read(file.File);
          return "no error";
        } catch (const ENotAFileError& e) {
          if (e.Kind != file.Kind || e.File != file.File) return std::string("the wrong kind: ") + e.what();
          return e.what();
        } catch (const std::exception& e) {
          return std::string("another error: ") + e.what();
        }
      });
      EXPECT_EQ(outcome, "Cannot read \"" + file.File.string() + "\": " + file.What);
    }
  }
  EXPECT_TRUE(Read.Empty());
}

// A file that the system cannot read (here a link to the memory of this
// process, whose first byte is unmapped: reading it fails with EIO, though
// its size reads as 0) is told as such by every reader, with the system's
// reason: no reader takes it for an empty, damaged picture.
TEST_F(PictureLoaderTest, AFileThatFailsToReadIsToldWithTheSystemsReason) {
  for (const char* name : {"memory.png", "memory.bmp"}) {
    const fs::path link = Dir / name;
    fs::create_symlink("/proc/self/mem", link);
    for (const TReader& reader : EveryReader()) {
      SCOPED_TRACE(std::string(reader.Name) + " of " + link.string());
      try {
        reader.Read(link);
        ADD_FAILURE() << "no error";
      } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read \"" + link.string() + "\": " + std::strerror(EIO));
      } catch (const std::exception& e) {
        ADD_FAILURE() << "another error: " << e.what();
      }
    }
    EXPECT_EQ(ReadFileHead(link, 2), "");
  }
  EXPECT_TRUE(Read.Empty());
}

// Every format takes the memory budget: 40 x 30 pixels need 4800 bytes.
TEST_F(PictureLoaderTest, PicturesBeyondTheMemoryBudgetAreTooLarge) {
  const TBitmap32 noise = NoiseBitmap(40, 30, 12);
  GifSpec gif;
  gif.ScreenWidth = gif.Width = 40;
  gif.ScreenHeight = gif.Height = 30;
  gif.Global = {K, W};
  gif.Indices.assign(1200, 1);
  const struct {
    const char* Name;
    std::string Data;
  } cases[] = {
      {"a.png", EncodePng(noise)},        {"b.jpg", EncodeJpeg(noise, 80)},
      {"c.gif", BuildGif(gif)},           {"d.tif", EncodeTiff(noise, true)},
      {"e.bmp", EncodeBmp32(noise)},      {"f.ico", Ico({FlatDib(40, 30, 32, Y)})},
      {"g.ico", Ico({EncodePng(noise)})},
      {"h.emf", test::metafile::TEmfWriter(40, 30).Finish()},
      {"i.wmf", test::metafile::TWmfWriter(std::nullopt).WindowExt(40, 30).Finish()},
  };
  for (const auto& c : cases) {
    const fs::path p = Write(c.Name, c.Data);
    ExpectRefused(c.Name, [&](TBitmap32& t) { LoadPictureFile(p, t, 4799); },
                  "\"" + p.string() + "\" is too large (40 x 30 pixels take 4800 bytes; the memory limit for a picture is 4799 bytes)");
    try {
      TBitmap32 t;
      LoadPictureFile(p, t, 4799);
    } catch (const EPictureError& e) {
      EXPECT_EQ(e.Kind(), TPictureErrorKind::TooLarge) << c.Name;
    }
    TBitmap32 bmp;
    LoadPictureFile(p, bmp, 4800);
    EXPECT_EQ(bmp.Width(), 40) << c.Name;
    EXPECT_EQ(bmp.Height(), 30) << c.Name;
  }
}

TEST(PictureLoader, KnownExtensions) {
  for (const char* ext : {".png", ".PNG", ".jpg", ".Jpeg", ".qtx", ".QVX", ".gif", ".tif", ".TIFF", ".ico", ".bmp",
                          ".emf", ".WMF"})
    EXPECT_TRUE(IsKnownPictureExtension(ext)) << ext;
  for (const char* ext : {"", ".", ".jp", ".qvxl", ".qtxx", "png", ".txt", ".pngx", ".emfx"})
    EXPECT_FALSE(IsKnownPictureExtension(ext)) << ext;
}

}  // namespace
}  // namespace qtx
