#include <gtest/gtest.h>
#include <gif_lib.h>

#include <string>
#include <vector>

#include "codecs/picture_error.h"
#include "document/picture_helpers.h"
#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::PixelsOf;

// --- MakeColorTransparent ---

struct KeyCase {
  const char* Name;
  float Tolerance;
  TColor32 Pixel;
  uint8_t Alpha;  // expected
};

TEST(MakeColorTransparent, ToleranceDecidesEveryAlpha) {
  const TColor32 key = Color32(100, 100, 100);
  const KeyCase cases[] = {
      // 0.1 x 250 = 25.
      {"25 in every channel", 0.1f, Color32(125, 75, 125), 0},
      {"26 in red", 0.1f, Color32(126, 100, 100), 255},
      {"26 in green", 0.1f, Color32(100, 74, 100), 255},
      {"26 in blue", 0.1f, Color32(100, 100, 126), 255},
      {"half transparent, near", 0.1f, Color32(110, 90, 100, 128), 0},
      {"half transparent, far", 0.1f, Color32(200, 0, 0, 128), 255},
      {"transparent, far", 0.1f, Color32(200, 100, 100, 0), 255},
      // 0: the colour itself only.
      {"same colour", 0.0f, Color32(100, 100, 100, 7), 0},
      {"one off", 0.0f, Color32(100, 101, 100), 255},
      // 0.25 x 250 = 62.5, which rounds to the even 62.
      {"62.5 -> 62: 62", 0.25f, Color32(162, 100, 100), 0},
      {"62.5 -> 62: 63", 0.25f, Color32(163, 100, 100), 255},
      // 1.1 x 250 = 275, of which 8 bits keep 19.
      {"275 -> 19: 19", 1.1f, Color32(119, 81, 100), 0},
      {"275 -> 19: 20", 1.1f, Color32(120, 100, 100), 255},
  };
  for (const auto& c : cases) {
    TBitmap32 bmp(1, 1);
    bmp.SetPixel(0, 0, c.Pixel);
    MakeColorTransparent(bmp, key, c.Tolerance);
    EXPECT_EQ(bmp.Pixel(0, 0), SetAlpha(c.Pixel, c.Alpha)) << c.Name;
  }
}

TEST(MakeColorTransparent, LargeToleranceAcrossTheWholeRange) {
  // 0.75 x 250 = 187.5 -> 188. Key at 250: a value of 61 differs by 189, 62 by 188.
  TBitmap32 bmp(3, 1);
  bmp.SetPixel(0, 0, Color32(61, 250, 250));
  bmp.SetPixel(1, 0, Color32(62, 250, 250));
  bmp.SetPixel(2, 0, Color32(255, 255, 255, 3));
  MakeColorTransparent(bmp, Color32(250, 250, 250, 0), 0.75f);
  EXPECT_EQ(PixelsOf(bmp),
            (std::vector<TColor32>{Color32(61, 250, 250), Color32(62, 250, 250, 0), Color32(255, 255, 255, 0)}));
}

TEST(MakeColorTransparent, EmptyBitmapIsLeftAlone) {
  TBitmap32 bmp;
  bool changed = false;
  bmp.OnChange = [&] { changed = true; };
  MakeColorTransparent(bmp, clBlack32, 0.5f);
  EXPECT_TRUE(bmp.Empty());
  EXPECT_FALSE(changed);
}

// --- LoadGIF ---

int AppendToString(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
  return n;
}

constexpr TColor32 R = clRed32, G = clGreen32, B = clBlue32, W = clWhite32;
const TColor32 kTransparentBlue = B;

// Screen 4 x 2; a 3 x 2 image at (1, 0) with palette red, green, blue, white
// and, when transparent is set, index 2 (blue) transparent. Index 3 holds the
// same blue as a second entry.
std::string BuildGif(bool transparent) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToString, &error);
  EXPECT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  const GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EXPECT_EQ(EGifPutScreenDesc(gif, 4, 2, 8, 1, map), GIF_OK);  // background: green
  if (transparent) {
    GraphicsControlBlock control{};
    control.TransparentColor = 2;
    GifByteType block[4];
    const size_t n = EGifGCBToExtension(&control, block);
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), block), GIF_OK);
  }
  EXPECT_EQ(EGifPutImageDesc(gif, 1, 0, 3, 2, false, nullptr), GIF_OK);
  GifPixelType rows[2][3] = {{0, 2, 1}, {3, 0, 2}};
  for (auto& row : rows) EXPECT_EQ(EGifPutLine(gif, row, 3), GIF_OK);
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(map);
  return out;
}

TEST(LoadGIF, TransparentColourBecomesAlphaZero) {
  test::TTempDir dir;
  test::WriteBytes(dir / "t.gif", BuildGif(true));
  TBitmap32 bmp;
  bmp.DrawMode = dmBlend;
  LoadGIF(dir / "t.gif", bmp, false);
  const TColor32 clear = SetAlpha(kTransparentBlue, 0);
  // The uncovered column and the transparent index go; index 3, blue as
  // well, stays: the format makes an index transparent, not a colour.
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{clear, R, clear, G,  //
                                                  clear, B, R, clear}));
  EXPECT_EQ(bmp.DrawMode, dmBlend);
}

// A GIF as ImageMagick's convert writes a black picture with transparent
// pixels (4 x 2: white at (1, 0), red at (2, 1), transparent at (0, 0) and
// (3, 1), black elsewhere): its colour table holds black twice, index 0 for
// the black pixels and index 3, the transparent one, for the clear ones.
const std::string kConvertGif(
    "GIF89a\x04\x00\x02\x00\xf1\x02\x00\x00\x00\x00\xff\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04"
    "\x01\x00\x00\x03\x00\x2c\x00\x00\x00\x00\x04\x00\x02\x00\x00\x02\x04\x9c\x80\x10\x53\x00\x3b",
    51);

TEST(LoadGIF, OnlyTheTransparentIndexGoesNotOtherPixelsOfItsColour) {
  test::TTempDir dir;
  test::WriteBytes(dir / "convert.gif", kConvertGif);
  TBitmap32 bmp;
  LoadGIF(dir / "convert.gif", bmp, false);
  const TColor32 K = clBlack32, clear = SetAlpha(clBlack32, 0);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{clear, W, K, K,  //
                                                  K, K, R, clear}));
  LoadGIF(dir / "convert.gif", bmp, true);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{K, W, K, K,  //
                                                  K, K, R, K}));
}

TEST(LoadGIF, FlagKeepsItOpaqueWithTheTransparentColourShowing) {
  test::TTempDir dir;
  test::WriteBytes(dir / "t.gif", BuildGif(true));
  TBitmap32 bmp;
  LoadGIF(dir / "t.gif", bmp, true);
  EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{B, R, B, G,  //
                                                  B, B, R, B}));
}

TEST(LoadGIF, GifWithoutTransparencyIsTakenAsItIs) {
  test::TTempDir dir;
  test::WriteBytes(dir / "o.gif", BuildGif(false));
  for (bool flag : {false, true}) {
    TBitmap32 bmp;
    LoadGIF(dir / "o.gif", bmp, flag);
    // The uncovered column shows the background colour (green).
    EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{G, R, B, G,  //
                                                    G, B, R, B}))
        << flag;
  }
}

TEST(LoadGIF, DamagedFileLeavesTheBitmapAlone) {
  test::TTempDir dir;
  const std::string gif = BuildGif(true);
  test::WriteBytes(dir / "cut.gif", gif.substr(0, gif.size() - 4));
  test::WriteBytes(dir / "text.gif", "no picture here");
  for (const char* name : {"cut.gif", "text.gif"}) {
    TBitmap32 bmp = test::NoiseBitmap(2, 2, 5);
    const std::vector<TColor32> before = PixelsOf(bmp);
    EXPECT_THROW(LoadGIF(dir / name, bmp, false), EPictureError) << name;
    EXPECT_EQ(PixelsOf(bmp), before) << name;
  }
  TBitmap32 bmp;
  EXPECT_THROW(LoadGIF(dir / "missing.gif", bmp, false), EFileError);
}

}  // namespace
}  // namespace qtx
