/*
 * Tests two file formats through temporary files: an image with an optional mask, and a short file
 * that hands over one path. The image tests compare what is read with what was written, check the
 * encoded bytes by offset, and feed in cut or altered streams. The two readers fail differently:
 * the image reader throws ELoadError, while the path reader returns an empty string.
 */
#include <gtest/gtest.h>

#include "document/exchange_stream.h"
#include "document/file_errors.h"
#include "text/text_codec.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::NoiseBitmap;
using test::SamePixels;

TEST(ExchangeStream, RoundTripWithAndWithoutMask) {
  test::TTempDir dir;
  const TBitmap32 image = NoiseBitmap(7, 5, 3);
  TByteMap mask(7, 5);
  // Values run from 0 to 34 * 7 = 238, so none wraps in a byte and a shifted or swapped mask byte
  // shows.
  for (int i = 0; i < 35; ++i) mask.Bits()[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(WriteExchangeFile(dir / "a.qtxx", image, mask));
  TBitmap32 img;
  TByteMap m;
  ReadExchangeFile(dir / "a.qtxx", img, m);
  EXPECT_TRUE(SamePixels(img, image));
  ASSERT_EQ(m.Width(), 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Bits()), 35),
            std::string(reinterpret_cast<const char*>(mask.Bits()), 35));

  ASSERT_TRUE(WriteExchangeFile(dir / "b.qtxx", image, TByteMap()));
  // m still holds the 7 by 5 mask of the first read, so the reader has to empty it when the stream
  // carries none.
  ReadExchangeFile(dir / "b.qtxx", img, m);
  EXPECT_TRUE(m.Empty());
}

TEST(ExchangeStream, WriteBackCarriesATenByTenZeroMask) {
  TBitmap32 image(2, 1);
  image.Clear(0x80402010u);
  const std::string s = EncodeExchangeStream(image, TByteMap(10, 10));
  // 8 + 8 bytes of image, then 10, 10 and 100 zero bytes.
  ASSERT_EQ(s.size(), 8u + 8u + 8u + 100u);
  // The length is given because the literal contains zero bytes, at which a plain conversion would
  // stop.
  EXPECT_EQ(s.substr(0, 8), std::string("\x02\0\0\0\x01\0\0\0", 8));
  EXPECT_EQ(s.substr(8, 4), "\x10\x20\x40\x80");  // B, G, R, A
  EXPECT_EQ(s.substr(16, 8), std::string("\x0A\0\0\0\x0A\0\0\0", 8));
  EXPECT_EQ(s.substr(24), std::string(100, '\0'));
}

TEST(ExchangeStream, DamagedStreamsAreRefusedAndChangeNothing) {
  test::TTempDir dir;
  const std::string good = EncodeExchangeStream(NoiseBitmap(3, 2, 1), TByteMap(3, 2));
  std::string negative = good;
  negative[3] = '\x80';  // width becomes negative
  std::string tooWide = good;
  tooWide[1] = '\x10';  // 4099 pixels wide: more than the file holds
  // A good stream is 8 + 24 + 8 + 6 = 46 bytes; the cuts fall in the image size, in the pixels and
  // at the last mask byte.
  const std::string cases[] = {"", good.substr(0, 7), good.substr(0, 20), good.substr(0, good.size() - 1),
                               negative, tooWide};
  TBitmap32 img = NoiseBitmap(4, 4, 9);
  const TBitmap32 before = img;
  TByteMap m;
  for (const std::string& c : cases) {
    test::WriteBytes(dir / "x.qtxx", c);
    EXPECT_THROW(ReadExchangeFile(dir / "x.qtxx", img, m), ELoadError) << c.size();
    EXPECT_TRUE(SamePixels(img, before));
  }
  EXPECT_THROW(ReadExchangeFile(dir / "missing.qtxx", img, m), ELoadError);
}

TEST(ExchangeStream, FailingWriteGivesUpAfterItsTries) {
  test::TTempDir dir;
  // The parent directories do not exist, so the failure comes back as false, not as an exception.
  EXPECT_FALSE(WriteExchangeFile(dir / "no" / "such" / "x.qtxx", TBitmap32(1, 1), TByteMap(), 3, 1));
}

TEST(HandOffFile, NamesThePathAndIsDeletedAfterReading) {
  test::TTempDir dir;
  const std::string path = "/home/u/Temp/caf\xC3\xA9 1.qtxx";
  WriteHandOffFile(dir / "data.cfg", path);
  const std::string bytes = test::ReadBytes(dir / "data.cfg");
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x30\0\0\0", 4));  // 24 units = 48 bytes
  EXPECT_EQ(bytes.substr(4), Utf8ToUtf16LEBytes(path));
  EXPECT_EQ(ReadHandOffFile(dir / "data.cfg"), path);
  EXPECT_FALSE(std::filesystem::exists(dir / "data.cfg"));
}

TEST(HandOffFile, DamagedFilesGiveNoPathAndAreDeleted) {
  test::TTempDir dir;
  // In turn: an odd byte count, which cannot be whole UTF-16 units; a huge count with nothing
  // after it; 16 bytes announced but 2 present; a file shorter than the count itself.
  const std::string cases[] = {std::string("\x03\0\0\0abc", 7), std::string("\xFE\xFF\xFF\xFF", 4),
                               std::string("\x10\0\0\0ab", 6), std::string("\x01", 1)};
  for (const std::string& c : cases) {
    test::WriteBytes(dir / "data.cfg", c);
    EXPECT_EQ(ReadHandOffFile(dir / "data.cfg"), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "data.cfg"));
  }
  EXPECT_EQ(ReadHandOffFile(dir / "none.cfg"), "");
}

}  // namespace
}  // namespace qtx
