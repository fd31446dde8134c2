#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "codecs/jpeg_codec.h"
#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::PixelsOf;

namespace fs = std::filesystem;

// A JPEG of raw samples in any colour space, made with the library directly
// (quality 100, no chroma subsampling for CMYK).
std::string MakeJpeg(int width, int height, int components, J_COLOR_SPACE space, const std::vector<uint8_t>& samples,
                     bool adobeMarker = true) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, space);
  cinfo.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + size_t(cinfo.next_scanline) * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// Blocks of 8 x 8 pixels of one sample set each, side by side.
std::vector<uint8_t> SolidBlocks(const std::vector<std::vector<uint8_t>>& blocks) {
  const size_t comps = blocks[0].size(), width = 8 * blocks.size();
  std::vector<uint8_t> s(width * 8 * comps);
  for (size_t y = 0; y < 8; ++y)
    for (size_t x = 0; x < width; ++x)
      for (size_t c = 0; c < comps; ++c) s[(y * width + x) * comps + c] = blocks[x / 8][c];
  return s;
}

void ExpectNear(TColor32 actual, TColor32 expected, int tolerance, const std::string& what) {
  EXPECT_EQ(AlphaComponent(actual), 255) << what;
  EXPECT_NEAR(RedComponent(actual), RedComponent(expected), tolerance) << what;
  EXPECT_NEAR(GreenComponent(actual), GreenComponent(expected), tolerance) << what;
  EXPECT_NEAR(BlueComponent(actual), BlueComponent(expected), tolerance) << what;
}

// A smooth picture whose alpha varies; JPEG keeps the colours only.
TBitmap32 Gradient() {
  TBitmap32 b(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) b.SetPixel(x, y, Color32(7 * x, 7 * y, 255 - 3 * x - 3 * y, (x + y) % 2 ? 0 : 255));
  return b;
}

TEST(JpegCodec, RoundTripIsCloseAndOpaque) {
  const TBitmap32 src = Gradient();
  const std::string jpg = EncodeJpeg(src, 95);
  ASSERT_GT(jpg.size(), 20u);
  // SOI, then the JFIF APP0 segment; EOI at the end.
  EXPECT_EQ(jpg.substr(0, 4), "\xFF\xD8\xFF\xE0");
  EXPECT_EQ(jpg.substr(6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(jpg.substr(jpg.size() - 2), "\xFF\xD9");

  TBitmap32 dst;
  dst.DrawMode = dmBlend;
  DecodeJpeg(jpg, dst);
  ASSERT_EQ(dst.Width(), 32);
  ASSERT_EQ(dst.Height(), 32);
  EXPECT_EQ(dst.DrawMode, dmBlend);
  // Every pixel close, and on average very close (the chroma is sampled at
  // half resolution, which costs most at the picture's edges).
  int totalError = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const TColor32 a = dst.Pixel(x, y), e = src.Pixel(x, y);
      ExpectNear(a, e, 8, "at " + std::to_string(x) + "," + std::to_string(y));
      totalError += std::abs(RedComponent(a) - RedComponent(e)) + std::abs(GreenComponent(a) - GreenComponent(e)) +
                    std::abs(BlueComponent(a) - BlueComponent(e));
    }
  EXPECT_LE(totalError, 2 * 3 * 32 * 32);
}

TEST(JpegCodec, QualityChangesTheSize) {
  const TBitmap32 src = Gradient();
  EXPECT_LT(EncodeJpeg(src, 10).size(), EncodeJpeg(src, 95).size());
  // Out-of-range qualities are clamped, not refused.
  EXPECT_EQ(EncodeJpeg(src, 0), EncodeJpeg(src, 1));
  EXPECT_EQ(EncodeJpeg(src, 500), EncodeJpeg(src, 100));
  EXPECT_THROW(EncodeJpeg(TBitmap32(), 90), EPictureError);
}

TEST(JpegCodec, ReadsGreyAndCmykSources) {
  const struct {
    const char* Name;
    std::string Data;
    std::vector<TColor32> Expected;  // one colour per 8 x 8 block
  } cases[] = {
      {"grey", MakeJpeg(16, 8, 1, JCS_GRAYSCALE, SolidBlocks({{30}, {200}})), {Gray32(30), Gray32(200)}},
      // Adobe files store 255 - ink: (255, 255, 255, 255) is no ink at all;
      // (0, 255, 255, 255) full cyan; K stored as 128 leaves 128/255 of white.
      {"adobe cmyk",
       MakeJpeg(24, 8, 4, JCS_CMYK, SolidBlocks({{255, 255, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 128}})),
       {Color32(255, 255, 255), Color32(0, 255, 255), Gray32(128)}},
      // Without the Adobe marker the samples are the inks themselves.
      {"plain cmyk",
       MakeJpeg(24, 8, 4, JCS_CMYK, SolidBlocks({{0, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 0, 255}}), false),
       {Color32(255, 255, 255), Color32(255, 0, 255), Gray32(0)}},
  };
  for (const auto& c : cases) {
    TBitmap32 bmp;
    ASSERT_NO_THROW(DecodeJpeg(c.Data, bmp)) << c.Name;
    ASSERT_EQ(bmp.Width(), int(8 * c.Expected.size())) << c.Name;
    ASSERT_EQ(bmp.Height(), 8) << c.Name;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < bmp.Width(); ++x) ExpectNear(bmp.Pixel(x, y), c.Expected[x / 8], 2, c.Name);
    if (std::string(c.Name) == "grey") {
      const TColor32 p = bmp.Pixel(3, 3);
      EXPECT_TRUE(RedComponent(p) == GreenComponent(p) && GreenComponent(p) == BlueComponent(p));
    }
  }
}

// The frame header (SOF0) with its height and width replaced.
// The frame header of a baseline or a progressive file.
std::string WithFrameSize(std::string jpg, int width, int height) {
  size_t sof = jpg.find("\xFF\xC0");
  if (sof == std::string::npos) sof = jpg.find("\xFF\xC2");
  EXPECT_NE(sof, std::string::npos);
  jpg[sof + 5] = char(height >> 8);
  jpg[sof + 6] = char(height & 0xFF);
  jpg[sof + 7] = char(width >> 8);
  jpg[sof + 8] = char(width & 0xFF);
  return jpg;
}

TEST(JpegCodec, DamagedInputThrowsAndLeavesTheTargetAlone) {
  const std::string base = EncodeJpeg(Gradient(), 90);
  ASSERT_GT(base.size(), 600u);
  const struct {
    const char* Name;
    std::string Data;
    const char* Message;
  } cases[] = {
      {"empty", "", "not a valid JPEG"},
      {"garbage", "\x89PNG this is not a JPEG", "not a valid JPEG"},
      {"start marker only", base.substr(0, 3), "damaged"},
      {"cut in the header", base.substr(0, 40), "damaged"},
      {"cut at half", base.substr(0, base.size() / 2), "damaged"},
      {"cut in the last rows", base.substr(0, base.size() - 60), "damaged"},
      {"zero width", WithFrameSize(base, 0, 32), "damaged"},
      {"too many pixels", WithFrameSize(base, 60000, 60000), "too large"},
  };
  for (const auto& c : cases) {
    TBitmap32 target(2, 1);
    target.Bits()[0] = 0x01020304;
    target.Bits()[1] = 0x05060708;
    try {
      DecodeJpeg(c.Data, target);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EPictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.Name << ": wrong exception " << e.what();
    }
    EXPECT_EQ(PixelsOf(target), (std::vector<TColor32>{0x01020304, 0x05060708})) << c.Name;
  }
}

// The first scan: its start-of-scan marker and the compressed data up to the next marker.
std::string FirstScan(const std::string& jpg) {
  const size_t sos = jpg.find("\xFF\xDA");
  EXPECT_NE(sos, std::string::npos);
  size_t end = sos + 2 + ((uint8_t(jpg[sos + 2]) << 8) | uint8_t(jpg[sos + 3]));
  // Inside the data FF is followed by 00 (a stuffed byte) or D0..D7 (a restart).
  while (end + 1 < jpg.size() &&
         !(uint8_t(jpg[end]) == 0xFF && jpg[end + 1] != 0 && (uint8_t(jpg[end + 1]) & 0xF8) != 0xD0))
    ++end;
  return jpg.substr(sos, end - sos);
}

TEST(JpegCodec, DataEndingAtAMarkerIsDamaged) {
  const TBitmap32 noise = test::NoiseBitmap(64, 64, 3);
  for (const bool progressive : {false, true}) {
    const std::string jpg = EncodeJpeg(noise, 90, progressive, false);
    const size_t scan = jpg.find(FirstScan(jpg));
    const std::string cut = jpg.substr(0, scan + FirstScan(jpg).size() / 2) + "\xFF\xD9";
    TBitmap32 target(1, 1);
    try {
      DecodeJpeg(cut, target);
      ADD_FAILURE() << "progressive " << progressive << ": no error";
    } catch (const EPictureError& e) {
      EXPECT_NE(std::string(e.what()).find("is damaged (Corrupt JPEG data: premature end of data segment)"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(target.Width(), 1);
  }
}

TEST(JpegCodec, ProgressivePictureOfTooManyScansIsDamaged) {
  const std::string jpg = EncodeJpeg(Gradient(), 90, true, false);
  const std::string scan = FirstScan(jpg);
  std::string many = jpg;
  many.insert(jpg.find(scan) + scan.size(), [&] {
    std::string copies;
    for (int i = 0; i < 1000; ++i) copies += scan;
    return copies;
  }());
  TBitmap32 target;
  DecodeJpeg(jpg, target);  // as written: ten scans
  try {
    DecodeJpeg(many, target);
    ADD_FAILURE() << "no error";
  } catch (const EPictureError& e) {
    EXPECT_NE(std::string(e.what()).find("is damaged (more than 1000 scans)"), std::string::npos) << e.what();
  }
}

// A progressive file is read to its end before the bitmap is allocated, a
// sequential one measured against its size: a small file claiming a large
// size fails with 100 MiB of address space to spare, less than the 144 MB of
// the claimed picture.
TEST(JpegCodec, ClaimsAreRefusedBeforeAllocating) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string grey = EncodeJpeg(Gradient(), 90, true, true);
  EXPECT_EXIT(test::RunWithinMemory(100 << 20,
                                    [&] {
                                      TBitmap32 t;
                                      DecodeJpeg(WithFrameSize(grey, 6000, 6000), t);
                                    }),
              ::testing::ExitedWithCode(0), "premature end of data segment");
  // A sequential file is measured against its bytes first.
  const std::string sequential = WithFrameSize(EncodeJpeg(Gradient(), 90), 6000, 6000);
  EXPECT_EXIT(test::RunWithinMemory(100 << 20,
                                    [&] {
                                      TBitmap32 t;
                                      DecodeJpeg(sequential, t);
                                    }),
              ::testing::ExitedWithCode(0), "claims 6000 x 6000 pixels, more than its [0-9]+ bytes");

  try {
    TBitmap32 t;
    DecodeJpeg(WithFrameSize(EncodeJpeg(Gradient(), 90, true, false), 20000, 16000), t);
    ADD_FAILURE() << "no error";
  } catch (const EPictureError& e) {
    EXPECT_EQ(e.Kind(), TPictureErrorKind::TooLarge);
    EXPECT_NE(std::string(e.what()).find("is too large (20000 x 16000 pixels take 1221 MiB; the memory limit for a "
                                         "picture is 1024 MiB)"),
              std::string::npos)
        << e.what();
  }
}

// The bound on sequential files (4096 pixels a byte) leaves room for the best
// compression: one flat colour at low quality gives about 80.
TEST(JpegCodec, FlatPictureStillReads) {
  TBitmap32 flat(2048, 1024);
  flat.Clear(Color32(90, 120, 150));
  for (const bool grey : {false, true}) {
    TBitmap32 back;
    DecodeJpeg(EncodeJpeg(flat, 10, false, grey), back);
    EXPECT_EQ(back.Width(), 2048);
  }
}

TEST(JpegCodec, LoadReadsTheFileAndNamesItOnErrors) {
  const fs::path dir = fs::temp_directory_path() /
                       ("qtx_jpeg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  WriteFileAtomic(dir / "good.jpg", EncodeJpeg(Gradient(), 80));
  WriteFileAtomic(dir / "bad.jpg", "\xFF\xD8\xFF");
  TBitmap32 bmp;
  LoadJpegToBitmap32(dir / "good.jpg", bmp);
  EXPECT_EQ(bmp.Width(), 32);
  try {
    LoadJpegToBitmap32(dir / "bad.jpg", bmp);
    ADD_FAILURE() << "no error";
  } catch (const EPictureError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.jpg\" is damaged"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadJpegToBitmap32(dir / "missing.jpg", bmp), EFileError);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qtx
