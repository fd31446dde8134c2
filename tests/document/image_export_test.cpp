/*
 * Checks the way from a layered document to a picture file. The flattening tests build a document,
 * paint it into one bitmap and compare its pixels. The saving tests hand a bitmap or a document to
 * SaveImage, which picks the format by the file's extension, and then decode the file or look at
 * its bytes. The GIF quantizer is also run on its own, so its palette and indices can be seen
 * before they are encoded. The last tests cover the rules that turn a typed name and a chosen type
 * into a file name.
 */
#include "document/image_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "document/document_container.h"
#include "document/file_errors.h"
#include "test_support.h"

namespace qtx {
namespace {

// A document over a temporary folder with a W x H background.
struct TDoc {
  explicit TDoc(const test::TTempDir& dir, int w, int h, TColor32 fill, TDrawMode mode)
      : Doc(dir.Path / "undo") {
    std::filesystem::create_directories(dir.Path / "undo");
    Doc.Background.SetSize(w, h);
    Doc.Background.Clear(fill);
    Doc.Background.DrawMode = mode;
    // The document holds the image size apart from the background bitmap's own size, so both get
    // the same numbers here.
    Doc.ImageWidth = w;
    Doc.ImageHeight = h;
  }
  // A layer of the given pixels placed at (x, y) at 1:1.
  TBitmapLayerPlus* AddLayer(int x, int y, int w, int h, TColor32 c, uint8_t master) {
    TBitmapLayerPlus* l = Doc.NewBitmapLayer(w, h);
    l->Bitmap.Clear(c);
    l->Bitmap.MasterAlpha = master;
    // Right and bottom are exclusive: a 2 x 2 layer at (1, 1) gets the rectangle (1, 1)-(3, 3) and
    // covers columns and rows 1 and 2. The same size as the bitmap means no scaling. The document
    // keeps the layer; the returned pointer lets a test change it further.
    l->Location = TFloatRect{float(x), float(y), float(x + w), float(y + h)};
    return l;
  }
  TDocument Doc;
};

uint8_t AlphaAt(const TBitmap32& b, int x, int y) { return AlphaComponent(b.Pixel(x, y)); }

// --- FlattenToBitmap ---

TEST(FlattenToBitmap, WithoutAlphaOverTransparentBackgroundIsOpaque) {
  test::TTempDir dir;
  TDoc d(dir, 5, 4, 0x00336699u, dmBlend);
  // Pixel alpha 100 at opacity 128 would cover about 50 of 255, and the background's alpha is 0,
  // so any alpha that got through would show up in the loop below.
  d.AddLayer(1, 1, 2, 2, Color32(10, 20, 30, 100), 128);
  TBitmap32 out;
  FlattenToBitmap(d.Doc, out, false);
  ASSERT_EQ(out.Width(), 5);
  ASSERT_EQ(out.Height(), 4);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(AlphaComponent(out.Bits()[i]), 255) << i;
  EXPECT_EQ(out.MasterAlpha, 255);
}

TEST(FlattenToBitmap, KeepAlphaOverOpaqueBackgroundIsOpaqueAndKeepsColours) {
  test::TTempDir dir;
  TDoc d(dir, 6, 3, 0, dmOpaque);
  test::FillNoise(d.Doc.Background, 7);  // alpha bytes vary too
  TBitmap32 out;
  FlattenToBitmap(d.Doc, out, true);
  // The OR sets the alpha byte alone, so the colours must match exactly, also where the
  // background's own alpha was low or zero.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(out.Bits()[i], d.Doc.Background.Bits()[i] | 0xFF000000u) << i;
}

TEST(FlattenToBitmap, OpaqueLayerAtFullOpacityCoversFully) {
  test::TTempDir dir;
  TDoc d(dir, 4, 4, 0x00FFFFFFu, dmBlend);
  d.AddLayer(1, 1, 2, 2, clRed32, 255);
  d.AddLayer(2, 2, 2, 2, clBlue32, 255);  // overlaps the first at (2, 2)
  TBitmap32 out;
  FlattenToBitmap(d.Doc, out, true);
  EXPECT_EQ(out.Pixel(1, 1), clRed32);
  EXPECT_EQ(out.Pixel(2, 2), clBlue32);  // two opaque layers still give 255
  EXPECT_EQ(out.Pixel(3, 3), clBlue32);
  EXPECT_EQ(AlphaAt(out, 0, 0), 0);      // no layer: transparent
  EXPECT_EQ(AlphaAt(out, 3, 0), 0);
}

// Coverage over a transparent background: a layer's alpha scaled by its
// opacity, and a second layer over the first composited "over" (a + b (1 - a)).
struct TAlphaCase {
  const char* Name;
  uint8_t PixelAlpha;
  uint8_t Master;
  bool TwoLayers;
  uint8_t Expected;
};

class FlattenAlpha : public ::testing::TestWithParam<TAlphaCase> {};

TEST_P(FlattenAlpha, OverTransparentBackground) {
  const TAlphaCase& c = GetParam();
  test::TTempDir dir;
  TDoc d(dir, 3, 3, 0, dmBlend);
  // The first layer covers (0, 0)-(1, 1) and the second (1, 1)-(2, 2) in pixels. They share just
  // (1, 1), where the combined alpha is read, and neither reaches (2, 0).
  d.AddLayer(0, 0, 2, 2, Color32(200, 100, 50, c.PixelAlpha), c.Master);
  if (c.TwoLayers) d.AddLayer(1, 1, 2, 2, Color32(200, 100, 50, c.PixelAlpha), c.Master);
  TBitmap32 out;
  FlattenToBitmap(d.Doc, out, true);
  EXPECT_EQ(AlphaAt(out, 1, 1), c.Expected);
  EXPECT_EQ(AlphaAt(out, 2, 0), 0);
}

// The expected sums are rounded to nearest: 128 + 63.75 gives 192 and 64 + 47.94 gives 112, where
// cutting off the fraction would give 191 and 111. The lambda at the end supplies the test name
// suffixes, which GoogleTest wants unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlattenAlpha,
    ::testing::Values(TAlphaCase{"pixel200full", 200, 255, false, 200},  // the pixel's own alpha
                      TAlphaCase{"opaqueHalfMaster", 255, 128, false, 128},
                      TAlphaCase{"twoOpaqueHalfMaster", 255, 128, true, 192},  // 128 + 128 x 127 / 255
                      TAlphaCase{"twoOpaqueFull", 255, 255, true, 255},
                      TAlphaCase{"quarterMaster", 255, 64, false, 64},
                      TAlphaCase{"twoQuarterMaster", 255, 64, true, 112},  // 64 + 64 x 191 / 255
                      TAlphaCase{"invisibleMaster", 255, 0, false, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FlattenToBitmap, LayerOverTransparencyKeepsItsOwnColour) {
  test::TTempDir dir;
  TDoc d(dir, 3, 1, 0, dmBlend);
  d.AddLayer(0, 0, 1, 1, Color32(200, 100, 0, 255), 128);  // half opacity
  d.AddLayer(1, 0, 1, 1, Color32(200, 100, 0, 100), 255);  // a soft edge
  TBitmap32 out;
  FlattenToBitmap(d.Doc, out, true);
  // Not mixed with the black below: saved and opened again, the file shows
  // the same colours at the same coverage.
  EXPECT_EQ(out.Pixel(0, 0), Color32(200, 100, 0, 128));
  EXPECT_EQ(out.Pixel(1, 0), Color32(200, 100, 0, 100));
  EXPECT_EQ(AlphaAt(out, 2, 0), 0);
}

TEST(FlattenToBitmap, BackgroundWithTransparencyKeepsItsAlpha) {
  // A tool that leaves the background partly transparent (a disc on a
  // transparent square): the file shows the disc with its soft edge.
  test::TTempDir dir;
  TDoc d(dir, 3, 1, 0, dmBlend);
  d.Doc.Background.SetPixel(0, 0, Color32(10, 20, 30, 255));
  d.Doc.Background.SetPixel(1, 0, Color32(10, 20, 30, 90));
  // The layer covers columns 1 and 2, so its own pixel (0, 0) lies on image pixel (1, 0). That
  // pixel keeps a colour at alpha 0, which must not tint the background's soft edge.
  d.AddLayer(1, 0, 2, 1, Color32(200, 100, 0, 255), 255);
  d.Doc.Layer(0)->Bitmap.SetPixel(0, 0, Color32(200, 100, 0, 0));  // the layer leaves (1, 0) uncovered
  TBitmap32 out;
  FlattenToBitmap(d.Doc, out, true);
  EXPECT_EQ(out.Pixel(0, 0), Color32(10, 20, 30, 255));
  EXPECT_EQ(out.Pixel(1, 0), Color32(10, 20, 30, 90));
  EXPECT_EQ(out.Pixel(2, 0), Color32(200, 100, 0, 255));
}

TEST(FlattenToBitmap, StretchedLayerCoversWhatTheViewShows) {
  test::TTempDir dir;
  TDoc d(dir, 5, 1, 0, dmBlend);
  TBitmapLayerPlus* l = d.AddLayer(0, 0, 2, 1, clWhite32, 255);
  // Only the location is widened, the bitmap stays two pixels wide. With a single colour the test
  // is about coverage: column 3 must be as solid as column 0, with no fading at the stretched
  // edge, and column 4 must stay empty.
  l->Location = TFloatRect{0, 0, 4, 1};  // two pixels over four
  TBitmap32 out;
  FlattenToBitmap(d.Doc, out, true);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(out.Pixel(x, 0), clWhite32) << x;
  EXPECT_EQ(AlphaAt(out, 4, 0), 0);
}

TEST(FlattenToBitmap, HiddenLayersDoNotCount) {
  test::TTempDir dir;
  TDoc d(dir, 2, 2, 0, dmBlend);
  d.AddLayer(0, 0, 2, 2, clRed32, 255)->Visible = false;
  TBitmap32 out;
  FlattenToBitmap(d.Doc, out, true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(AlphaComponent(out.Bits()[i]), 0);
}

TEST(FlattenToBitmap, SaveLayerModeCopiesTheSelectedLayerOpaque) {
  test::TTempDir dir;
  TDoc d(dir, 8, 8, clWhite32, dmOpaque);
  TBitmapLayerPlus* l = d.AddLayer(2, 2, 3, 2, 0, 255);
  test::FillNoise(l->Bitmap, 3);
  // FlattenToBitmap takes no layer argument, so the layer to copy has to be selected first.
  d.Doc.SetSelection(l);
  TBitmap32 out;
  // The third argument asks for alpha, yet the fourth, which copies the selected layer, wins: each
  // alpha byte of the noise becomes 255. The result has the layer bitmap's 3 x 2 pixels, not the
  // image's 8 x 8, and the layer's position plays no part.
  FlattenToBitmap(d.Doc, out, true, true);
  ASSERT_EQ(out.Width(), 3);
  ASSERT_EQ(out.Height(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out.Bits()[i], l->Bitmap.Bits()[i] | 0xFF000000u);
}

// --- SaveImage ---

class SaveImageTest : public ::testing::Test {
 protected:
  // Picks the decoder by an exact match of the extension, so a test that writes a new spelling
  // must add it here, as was done for ".JpEg"; with any other extension the bitmap comes back
  // empty. The decoders' results are ignored, so a failed read has to show in the caller's
  // comparison.
  TBitmap32 Read(const std::filesystem::path& p) {
    TBitmap32 b;
    const std::string bytes = test::ReadBytes(p);
    const std::string ext = p.extension().string();
    if (ext == ".png") DecodePng(bytes, b);
    if (ext == ".bmp") DecodeBmp(bytes, b);
    if (ext == ".tif") DecodeTiff(bytes, b);
    if (ext == ".jpg" || ext == ".JpEg") DecodeJpeg(bytes, b);
    if (ext == ".gif") DecodeGif(bytes, b);
    return b;
  }
  test::TTempDir dir;
  // GoogleTest builds a new fixture for each test, so options changed in one test don't reach the
  // next. Within a test they do carry over from one save to the following one.
  TExportOptions opts;
};

TEST_F(SaveImageTest, LosslessFormatsRoundTripWithAlpha) {
  const TBitmap32 img = test::NoiseBitmap(7, 5, 11);
  for (const char* name : {"a.png", "a.bmp", "a.tif"}) {
    // The null document is accepted for these formats: the pixels come from the bitmap, and there
    // is no modified mark to clear.
    ASSERT_EQ(SaveImage(img, dir / name, opts, nullptr), TSaveImageResult::Written) << name;
    EXPECT_TRUE(test::SamePixels(Read(dir / name), img)) << name;
  }
}

TEST_F(SaveImageTest, OpaqueTiffRoundTrips) {
  TBitmap32 img = test::NoiseBitmap(6, 4, 2);
  img.ResetAlpha(255);
  SaveImage(img, dir / "o.tif", opts, nullptr);
  EXPECT_TRUE(test::SamePixels(Read(dir / "o.tif"), img));
}

TEST_F(SaveImageTest, BmpLayout) {
  TBitmap32 img(3, 2);
  img.Clear(Color32(1, 2, 3, 4));
  img.SetPixel(0, 0, Color32(0x30, 0x20, 0x10, 0x40));
  SaveImage(img, dir / "s.bmp", opts, nullptr);
  const std::string b = test::ReadBytes(dir / "s.bmp");
  // 14 bytes of file header, 40 of info header and 3 x 2 pixels of 4 bytes: 54 + 24 = 78.
  ASSERT_EQ(b.size(), 78u);
  int32_t height = 0;
  // The height field lies 8 bytes into the info header, at 14 + 8 = 22. A negative height means
  // the rows run from top to bottom, so the bytes at 54 belong to pixel (0, 0), stored as blue,
  // green, red, alpha.
  std::memcpy(&height, b.data() + 22, 4);
  EXPECT_EQ(height, -2);
  EXPECT_EQ(b.substr(54, 4), std::string("\x10\x20\x30\x40", 4));
}

TEST_F(SaveImageTest, JpegDropsAlphaAndHonoursOptions) {
  TBitmap32 img(32, 32);
  // A smooth ramp, which JPEG keeps well, with the largest value 31 x 8 = 248 still fitting a
  // byte. Alpha 10 on every pixel would show if it survived the file.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) img.SetPixel(x, y, Color32(uint8_t(x * 8), uint8_t(y * 8), 128, 10));
  opts.JpegQuality = 100;
  ASSERT_EQ(SaveImage(img, dir / "q.JpEg", opts, nullptr), TSaveImageResult::Written);
  const std::string high = test::ReadBytes(dir / "q.JpEg");
  // FF D8 is the marker that opens a JPEG stream.
  ASSERT_EQ(high.substr(0, 2), "\xFF\xD8");
  const TBitmap32 back = Read(dir / "q.JpEg");
  int worst = 0;
  for (int i = 0; i < 32 * 32; ++i) {
    EXPECT_EQ(AlphaComponent(back.Bits()[i]), 255);
    // The largest error over red and green is kept; blue is a constant 128 in the source and is
    // not measured.
    worst = std::max({worst, std::abs(RedComponent(back.Bits()[i]) - RedComponent(img.Bits()[i])),
                      std::abs(GreenComponent(back.Bits()[i]) - GreenComponent(img.Bits()[i]))});
  }
  EXPECT_LE(worst, 12);

  opts.JpegQuality = 10;
  SaveImage(img, dir / "low.jpg", opts, nullptr);
  EXPECT_LT(test::ReadBytes(dir / "low.jpg").size(), high.size());

  opts.JpegGrayscale = true;
  SaveImage(img, dir / "g.jpg", opts, nullptr);
  const TBitmap32 grey = Read(dir / "g.jpg");
  for (int i = 0; i < 32 * 32; ++i) {
    EXPECT_EQ(RedComponent(grey.Bits()[i]), GreenComponent(grey.Bits()[i]));
    EXPECT_EQ(GreenComponent(grey.Bits()[i]), BlueComponent(grey.Bits()[i]));
  }

  // Grayscale has to be switched off again because the options carry over; the quality is still 10
  // from above.
  opts.JpegGrayscale = false;
  opts.JpegProgressive = true;
  SaveImage(img, dir / "p.jpg", opts, nullptr);
  // FF C2 starts a progressive frame. Inside the coded image data an FF byte is followed by 00 or
  // a restart marker, so pixel data does not produce this pair by chance.
  EXPECT_NE(test::ReadBytes(dir / "p.jpg").find("\xFF\xC2"), std::string::npos);  // progressive frame
  EXPECT_EQ(high.find("\xFF\xC2"), std::string::npos);
}

TEST_F(SaveImageTest, GifWithFewColoursIsExact) {
  TBitmap32 img(9, 7);
  // Red alone, i x 4, already makes the 63 colours distinct, and 63 fit in a GIF palette of 256.
  // Each pixel can then have its exact entry, which leaves a dither mode no error to spread. Alpha
  // 0 in the source must come back as 255.
  for (int i = 0; i < 63; ++i) img.Bits()[i] = Color32(uint8_t(i * 4), uint8_t(255 - i), uint8_t(i % 5 * 60), 0);
  for (const auto dither : {TGifDitherMode::NoDither, TGifDitherMode::Diffusion, TGifDitherMode::Distort}) {
    opts.GifDitherMode = dither;
    SaveImage(img, dir / "f.gif", opts, nullptr);
    const TBitmap32 back = Read(dir / "f.gif");
    ASSERT_EQ(back.Width(), 9);
    for (int i = 0; i < 63; ++i) EXPECT_EQ(back.Bits()[i], img.Bits()[i] | 0xFF000000u) << i;
  }
}

TEST_F(SaveImageTest, GifTransparentColourIsDeclared) {
  TBitmap32 img(4, 4);
  img.Clear(clWhite32);
  img.FillRectS(0, 0, 2, 4, Color32(0xFF, 0, 0xFF));
  opts.GifTransparent = true;
  opts.GifTransparentColor = WinColor(Color32(0xFF, 0, 0xFF));
  SaveImage(img, dir / "t.gif", opts, nullptr);
  TBitmap32 back;
  TColor32 key = 0;
  // DecodeGif's result tells whether the file declares a transparent colour, which it stores
  // through the last argument. Pixels of that colour come back in the colour itself rather than
  // cleared, so a caller has to compare them with the key.
  ASSERT_TRUE(DecodeGif(test::ReadBytes(dir / "t.gif"), back, &key));
  EXPECT_EQ(key, Color32(0xFF, 0, 0xFF));
  EXPECT_EQ(back.Pixel(0, 0), key);
  EXPECT_EQ(back.Pixel(3, 3), clWhite32);

  opts.GifTransparent = false;  // the colour alone does not make it transparent
  SaveImage(img, dir / "n.gif", opts, nullptr);
  EXPECT_FALSE(DecodeGif(test::ReadBytes(dir / "n.gif"), back));
}

TEST(GifQuantizer, ManyColoursGiveAtMost256UsedEntries) {
  const TBitmap32 img = test::NoiseBitmap(64, 64, 5);
  for (const auto pal : {TGifPalette::Optimized, TGifPalette::Web, TGifPalette::Halftone}) {
    for (const bool transparent : {false, true}) {
      TGifWriteOptions o;
      o.Palette = pal;
      o.Transparent = transparent;
      // The first pixel's colour is made the transparent one, so at least one pixel has it and
      // index 0 of the picture must be the transparent entry.
      o.TransparentColour = img.Pixel(0, 0);
      const TGifIndexedPicture p = QuantizeForGif(img, o);
      ASSERT_LE(p.Palette.size(), 256u);
      std::set<int> used(p.Indices.begin(), p.Indices.end());
      EXPECT_EQ(used.size(), p.Palette.size());  // only used entries are kept
      // The largest index lies below the palette size and there are as many distinct indices as
      // entries, so together the two checks prove that the indices run from 0 up without a gap.
      EXPECT_LT(*used.rbegin(), int(p.Palette.size()));
      if (transparent) {
        EXPECT_EQ(p.Indices[0], p.TransparentIndex);
      }
    }
  }
}

TEST(GifQuantizer, FixedPalettesUseTheirLevels) {
  const TBitmap32 img = test::NoiseBitmap(32, 32, 9);
  TGifWriteOptions o;
  o.Palette = TGifPalette::Web;
  for (const TColor32 c : QuantizeForGif(img, o).Palette) {
    // The web palette has six levels a channel, 0 to 255 in steps of 51, so each channel must
    // divide by 51 whatever the dithering did.
    EXPECT_EQ(RedComponent(c) % 51, 0);
    EXPECT_EQ(GreenComponent(c) % 51, 0);
    EXPECT_EQ(BlueComponent(c) % 51, 0);
  }
  o.Palette = TGifPalette::Halftone;
  // Without dithering the single pixel takes its nearest entry, and as unused entries are dropped,
  // that entry is at position 0.
  o.Dither = TGifDither::NoDither;
  TBitmap32 grey(1, 1);
  grey.Clear(Gray32(26));  // the grey k = 4: Round(25.5) = 26
  EXPECT_EQ(QuantizeForGif(grey, o).Palette.at(0), Gray32(26));
}

TEST(GifQuantizer, DitheringKeepsTheMeanOfAFlatColour) {
  TBitmap32 img(32, 32);
  img.Clear(Gray32(128));  // between the web levels 102 and 153
  TGifWriteOptions o;
  o.Palette = TGifPalette::Web;
  o.Dither = TGifDither::NoDither;
  TGifIndexedPicture p = QuantizeForGif(img, o);
  ASSERT_EQ(p.Palette.size(), 1u);
  EXPECT_EQ(p.Palette[0], Gray32(153));  // 25 away, 102 is 26 away
  for (const auto d : {TGifDither::FloydSteinberg, TGifDither::StevensonArce}) {
    o.Dither = d;
    p = QuantizeForGif(img, o);
    // Two levels are enough to mix the grey: for a mean of 128 about 26 of 51 pixels, or 51 %,
    // take 153 and the rest 102. The tolerance of 1.5 levels below allows some 30 of the 1024
    // pixels to fall on the other side.
    ASSERT_EQ(p.Palette.size(), 2u);
    double sum = 0;
    for (const uint8_t i : p.Indices) sum += GreenComponent(p.Palette[i]);
    EXPECT_NEAR(sum / (32 * 32), 128.0, 1.5);
    // The same input gives the same bytes.
    EXPECT_EQ(EncodeGif(img, {TGifPalette::Web, d, false, 0}), EncodeGif(img, {TGifPalette::Web, d, false, 0}));
  }
}

TEST_F(SaveImageTest, QtxWritesTheDocument) {
  TDoc d(dir, 5, 3, Color32(9, 8, 7), dmOpaque);
  d.AddLayer(1, 1, 2, 1, clRed32, 200);
  d.Doc.UndoRedo().SetModified(true);
  TBitmap32 unused;
  // For a .qtx name, in any case, the document itself is written with its layers unmerged and the
  // bitmap is not used, so an empty one will do. A successful save also clears the modified mark.
  ASSERT_EQ(SaveImage(unused, dir / "doc.QTX", opts, &d.Doc), TSaveImageResult::Written);
  EXPECT_FALSE(d.Doc.UndoRedo().Modified());
  TDocument back(dir.Path / "undo");
  LoadTexture2(back, dir / "doc.QTX", false);
  EXPECT_TRUE(test::SamePixels(back.Background, d.Doc.Background));
  ASSERT_EQ(back.LayerCount(), 1);
  EXPECT_EQ(back.Layer(0)->Bitmap.MasterAlpha, 200);
}

TEST_F(SaveImageTest, OtherExtensionsWriteNothing) {
  const TBitmap32 img = test::NoiseBitmap(2, 2, 1);
  TDoc d(dir, 2, 2, 0, dmOpaque);
  d.Doc.UndoRedo().SetModified(true);
  // Two results that both leave the disk and the modified mark alone, without an exception:
  // NotWritten for the .ico and .jng types, and UnknownFormat for an extension it doesn't
  // recognise or a name that has none.
  EXPECT_EQ(SaveImage(img, dir / "x.ico", opts, &d.Doc), TSaveImageResult::NotWritten);
  EXPECT_EQ(SaveImage(img, dir / "x.JNG", opts, &d.Doc), TSaveImageResult::NotWritten);
  EXPECT_EQ(SaveImage(img, dir / "x.webp", opts, &d.Doc), TSaveImageResult::UnknownFormat);
  EXPECT_EQ(SaveImage(img, dir / "noext", opts, &d.Doc), TSaveImageResult::UnknownFormat);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.ico"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.webp"));
  EXPECT_TRUE(d.Doc.UndoRedo().Modified());
}

TEST_F(SaveImageTest, ModifiedMarkFollowsTheWrite) {
  TDoc d(dir, 2, 2, clRed32, dmOpaque);
  d.Doc.UndoRedo().SetModified(true);
  // A web export writes the file but does not count as saving the document. It has to run before
  // the plain save, which clears the mark and would leave nothing to observe.
  SaveImage(d.Doc.Background, dir / "w.png", opts, &d.Doc, /*exportingToWeb=*/true);
  EXPECT_TRUE(d.Doc.UndoRedo().Modified());
  SaveImage(d.Doc.Background, dir / "w.png", opts, &d.Doc);
  EXPECT_FALSE(d.Doc.UndoRedo().Modified());
}

TEST_F(SaveImageTest, FailedWritesRaiseAndKeepTheOldFile) {
  TDoc d(dir, 2, 2, clRed32, dmOpaque);
  const std::string old = "old contents";
  test::WriteBytes(dir / "keep.png", old);
  test::WriteBytes(dir / "plainfile", "x");
  TBitmap32 empty;
  // The reasons expected below are the POSIX texts for a missing path and for a path component
  // that is not a folder.
  struct TCase {
    const TBitmap32* Image;
    std::filesystem::path File;
    std::string Reason;  // the system's reason, as far as the case has one
  } cases[] = {
      {&empty, dir / "keep.png", ""},                                               // nothing to encode
      {&d.Doc.Background, dir / "missing" / "a.gif", "No such file or directory"},  // no such folder
      {&d.Doc.Background, dir / "plainfile" / "a.bmp", "Not a directory"},          // a file in the way
      {&d.Doc.Background, dir / "missing" / "a.qtx", "No such file or directory"},
  };
  for (const TCase& c : cases) {
    // Set again for each case, so the check after the catch shows that this very failure left the
    // document marked as modified.
    d.Doc.UndoRedo().SetModified(true);
    try {
      SaveImage(*c.Image, c.File, opts, &d.Doc);
      ADD_FAILURE() << c.File << " was written";
    } catch (const ESaveError& e) {
      // The message says which file, its reason says why.
      EXPECT_EQ(std::string(e.what()), "System Error : File \"" + c.File.string() + "\" is not saved.");
      EXPECT_FALSE(e.Reason.empty()) << c.File;
      EXPECT_NE(e.Reason.find(c.Reason), std::string::npos) << e.Reason;
      EXPECT_EQ(e.UserText(), std::string(e.what()) + "\n" + e.Reason);
    }
    EXPECT_TRUE(d.Doc.UndoRedo().Modified()) << c.File;
  }
  // Encoding the empty bitmap fails, and the file that already had that name must still hold its
  // old bytes: the target may not be truncated before there is something to write.
  EXPECT_EQ(test::ReadBytes(dir / "keep.png"), old);
  try {
    SaveImage(d.Doc.Background, dir / "missing" / "a.png", opts, &d.Doc);
  } catch (const ESaveError& e) {
    EXPECT_NE(std::string(e.what()).find("is not saved."), std::string::npos);
  }
}

TEST_F(SaveImageTest, SaveDocumentImageKeepsAlphaOnlyForPng) {
  TDoc d(dir, 4, 4, 0, dmBlend);
  d.AddLayer(0, 0, 2, 2, clRed32, 255);
  TBitmap32 composite;
  SaveDocumentImage(d.Doc, dir / "s.png", opts, composite);
  // The composite is the caller's scratch bitmap. The call leaves it 10 pixels wide, a size
  // unrelated to the 4 x 4 image, so a large picture's memory is not held on to.
  EXPECT_EQ(composite.Width(), 10);  // shrunk after use
  const TBitmap32 png = Read(dir / "s.png");
  EXPECT_EQ(png.Pixel(0, 0), clRed32);
  EXPECT_EQ(AlphaAt(png, 3, 3), 0);
  // BMP files can carry alpha, as the round trip above shows. Here the picture is flattened
  // without it, so the uncovered corner turns opaque.
  SaveDocumentImage(d.Doc, dir / "s.bmp", opts, composite);
  EXPECT_EQ(AlphaAt(Read(dir / "s.bmp"), 3, 3), 255);
}

TEST(SaveDialogTypes, ExtensionsAndOptionsButton) {
  // Positions in this list matter, not just its contents: .qtx is first and .png fifth.
  EXPECT_EQ(SaveExtensions().at(0), ".qtx");
  EXPECT_EQ(SaveExtensions().at(4), ".png");
  for (const char* e : {".gif", ".JPG", ".jpeg", ".ico"}) EXPECT_TRUE(OptionsButtonEnabledFor(e)) << e;
  for (const char* e : {".bmp", ".QTX", ".png", ".mng", ".tif", ""}) EXPECT_FALSE(OptionsButtonEnabledFor(e)) << e;
  // The extension is lowercased and replaces one that is already there, unlike the save-as rule
  // tested below, which may append.
  EXPECT_EQ(WithSaveExtension("/x/leaf", ".PNG"), std::filesystem::path("/x/leaf.png"));
  EXPECT_EQ(WithSaveExtension("/x/leaf.bmp", ".gif"), std::filesystem::path("/x/leaf.gif"));
}

TEST(SaveDialogTypes, SaveAsNameKeepsATypedFormatThatIsWritten) {
  // A typed extension is kept, with its letter case, if it names a format that is written.
  // Otherwise the chosen type is added in lower case after the whole name: "v1.2" becomes
  // "v1.2.bmp", since ".2" is no format. A dot in a folder name, as in "/x.d/a", does not count as
  // an extension.
  struct TCase {
    const char* Typed;
    const char* TypeExt;
    const char* Written;
  } cases[] = {
      {"/x/a.qtx", ".png", "/x/a.qtx"},      {"/x/a", ".PNG", "/x/a.png"},
      {"/x/a.JPEG", ".qtx", "/x/a.JPEG"},    {"/x/a.tiff", ".gif", "/x/a.tiff"},
      {"/x/v1.2", ".bmp", "/x/v1.2.bmp"},    {"/x/a.ico", ".bmp", "/x/a.ico.bmp"},
      {"/x/a.jng", ".jpg", "/x/a.jng.jpg"},  {"/x.d/a", ".tif", "/x.d/a.tif"},
  };
  for (const TCase& c : cases) EXPECT_EQ(SaveAsFileName(c.Typed, c.TypeExt), std::filesystem::path(c.Written)) << c.Typed;
  // Every extension the save dialog offers is one that is written, and nothing else.
  for (const std::string& e : SaveExtensions()) EXPECT_TRUE(WritesFormat(e)) << e;
  // These longer spellings are accepted in a typed name in any letter case.
  for (const char* e : {".Jpeg", ".TIFF"}) EXPECT_TRUE(WritesFormat(e)) << e;
  for (const char* e : {".ico", ".jng", ".txt", "", "."}) EXPECT_FALSE(WritesFormat(e)) << e;
}

}  // namespace
}  // namespace qtx
