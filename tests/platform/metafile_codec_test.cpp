/*
 * Builds small EMF and WMF files in memory, decodes them and checks single pixels of the resulting
 * bitmap. Each drawing test chains records on a writer, takes the bytes from Finish, passes them
 * through Decode and reads colours back with At or counts text pixels with DarkPixels. Malformed
 * and oversized files go through ExpectRefused, which checks the message, the error kind and that
 * the target bitmap kept its pixels. The last test takes the longer way through real files and
 * LoadPictureFile. The one shared piece of state is the Qt application, which the suite's set-up
 * creates before the first test.
 */
#include "codecs/metafile_codec.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "codecs/picture_loader.h"
#include "metafile_writer.h"
#include "test_support.h"

namespace qtx {
namespace {

using namespace test::metafile;
using test::NoiseBitmap;
using test::PixelsOf;

// These are in the writer's channel order, not that of TColor32. A bitmap pixel has to go through
// At before it is compared with one of them.
constexpr uint32_t kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255), kBlack = Rgb(0, 0, 0),
                   kWhite = Rgb(255, 255, 255);

// Text needs Qt's font database: one application for the whole program,
// on the offscreen platform.
class MetafileCodec : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. Qt allows a single application object in a
  // process, so one that already exists is kept.
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    // Must come before the application is constructed, because Qt picks its platform plugin there.
    // A platform already chosen in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so all
    // three are static rather than locals of this function.
    static int argc = 1;
    static char name[] = "qtx_platform_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives until the program ends
  }

  // Starts from an empty bitmap, so the size seen by a test comes from the file alone. An
  // exception from the decoder is not caught here and fails the calling test.
  static TBitmap32 Decode(const std::string& bytes) {
    TBitmap32 bmp;
    DecodeMetafile(bytes, bmp);
    return bmp;
  }
};

// The pixel as a COLORREF-ordered value, to compare with the writer's colours.
uint32_t At(const TBitmap32& b, int x, int y) {
  // Alpha is dropped here, so two pixels that differ only in opacity compare equal. A test that
  // cares about opacity has to read AlphaComponent itself.
  const TColor32 c = b.Pixel(x, y);
  return Rgb(RedComponent(c), GreenComponent(c), BlueComponent(c));
}

// Pixels that are dark (all channels below 100) in the rectangle.
int DarkPixels(const TBitmap32& b, int l, int t, int r, int bottom) {
  // The rectangle is half open: column r and row bottom are not counted. All three channels must
  // be low, so pure red, green or blue never counts as dark, while the partly blended edge of a
  // black letter may.
  int n = 0;
  for (int y = t; y < bottom; ++y) {
    for (int x = l; x < r; ++x) {
      const TColor32 c = b.Pixel(x, y);
      if (RedComponent(c) < 100 && GreenComponent(c) < 100 && BlueComponent(c) < 100) ++n;
    }
  }
  return n;
}

// The shapes stand apart from each other, so each sampled pixel can be traced to one record.
TEST_F(MetafileCodec, EmfShapesLinesAndUnknownRecords) {
  TEmfWriter emf(192, 96);
  emf.Pen(1, kBlack, 0, 5).Select(1);  // null pen: fills only
  emf.Brush(2, kRed).Select(2).Rectangle(10, 10, 50, 40);
  emf.Brush(3, kBlue).Select(3).Ellipse(60, 10, 100, 50);
  // The reader has to step over this record by its stored size. If it stopped or lost its place
  // here, the triangle and the line below would be missing.
  emf.Words(200, {1, 2, 3});  // a record type nobody knows
  emf.Brush(4, kGreen).Select(4).Polygon16({110, 80, 150, 80, 130, 50});
  // The null pen is replaced only now, so the filled shapes before it have no outline that could
  // colour the sampled edges.
  emf.Pen(5, kBlack).Select(5).MoveTo(110, 20).LineTo(180, 20);
  const TBitmap32 bmp = Decode(emf.Finish());
  ASSERT_EQ(bmp.Width(), 192);
  ASSERT_EQ(bmp.Height(), 96);
  EXPECT_EQ(At(bmp, 30, 25), kRed);
  EXPECT_EQ(At(bmp, 10, 10), kRed);      // the rectangle includes its top left
  EXPECT_EQ(At(bmp, 50, 25), kWhite);    // and excludes its right edge
  EXPECT_EQ(At(bmp, 80, 30), kBlue);     // the ellipse's centre
  // The circle has its centre at (80, 30) and a radius of 20. This pixel is 19 away in both
  // directions, about 26.9 in all, so it lies outside the curve though inside the box.
  EXPECT_EQ(At(bmp, 61, 11), kWhite);    // and its bounding box's corner
  EXPECT_EQ(At(bmp, 130, 70), kGreen);   // the triangle after the unknown record
  // Inside the triangle's bounding box but outside the triangle: at row 52, two rows below the
  // tip, it is less than three pixels wide around column 130.
  EXPECT_EQ(At(bmp, 112, 52), kWhite);
  EXPECT_EQ(At(bmp, 140, 20), kBlack);   // the line
  // Two rows below the line, which limits how thick it may be drawn.
  EXPECT_EQ(At(bmp, 140, 22), kWhite);
  EXPECT_EQ(At(bmp, 5, 90), kWhite);     // the background
  // At ignores alpha, so this separate check is what shows that the background is opaque white and
  // not transparent.
  EXPECT_EQ(AlphaComponent(bmp.Pixel(5, 90)), 255);
}

// The same kind of shape as Polygon16 draws, but through the record with 32-bit coordinates. The
// list is x, y pairs, here a square from 5 to 35.
TEST_F(MetafileCodec, EmfPolygonOfThirtyTwoBitPoints) {
  TEmfWriter emf(40, 40);
  emf.Brush(1, kGreen).Select(1).Pen(2, kBlack, 0, 5).Select(2).Polygon({5, 5, 35, 5, 35, 35, 5, 35});
  const TBitmap32 bmp = Decode(emf.Finish());
  EXPECT_EQ(At(bmp, 20, 20), kGreen);
  EXPECT_EQ(At(bmp, 2, 2), kWhite);
}

TEST_F(MetafileCodec, EmfPieClipRectangleAndSavedState) {
  TEmfWriter emf(100, 100);
  emf.Pen(1, kBlack, 0, 5).Select(1).Brush(2, kRed).Select(2);
  // Counter-clockwise from the right (40, 20) to the top (20, 0): the upper right quarter.
  emf.Words(EMR_PIE, {0, 0, 40, 40, 40, 20, 20, 0});
  // The rectangle asks for 50..100 in both directions, but the clip leaves only 50..70. The state
  // is saved before the clip is set, so that restoring it removes the clip again.
  emf.Words(EMR_SAVEDC, {}).Words(EMR_INTERSECTCLIPRECT, {50, 50, 70, 70}).Rectangle(50, 50, 100, 100);
  // -1 restores the most recently saved state. The blue rectangle lies wholly outside the old clip
  // of 50..70, so it can only appear if the restore took effect.
  emf.Words(EMR_RESTOREDC, {uint32_t(-1)}).Brush(3, kBlue).Select(3).Rectangle(80, 10, 90, 20);
  const TBitmap32 bmp = Decode(emf.Finish());
  // The circle's centre is (20, 20) and its radius 20. This pixel is 8 right and 8 up, inside the
  // drawn quarter; the next two are in the upper left and lower right quarters, which must stay
  // empty.
  EXPECT_EQ(At(bmp, 28, 12), kRed);
  EXPECT_EQ(At(bmp, 12, 12), kWhite);
  EXPECT_EQ(At(bmp, 28, 28), kWhite);
  EXPECT_EQ(At(bmp, 60, 60), kRed);    // inside the clip rectangle
  EXPECT_EQ(At(bmp, 80, 80), kWhite);  // outside it
  EXPECT_EQ(At(bmp, 85, 15), kBlue);   // the restored state has no clip
}

TEST_F(MetafileCodec, EmfBitmapRecordIsStretchedIntoPlace) {
  // 2 x 2: red, green on top; blue, white below; stretched to 40 x 40 at (20, 10).
  const std::string dib = Dib24(2, 2, {kRed, kGreen, kBlue, kWhite});
  TEmfWriter emf(96, 64);
  // Each source pixel becomes a block of 20 x 20. Red covers columns 20..40 and rows 10..30, so
  // the samples at (30, 20), (50, 20), (30, 40) and (50, 40) are the middles of the four blocks. A
  // bitmap read upside down would swap red with blue.
  emf.StretchDib(20, 10, 40, 40, 2, 2, dib);
  const TBitmap32 bmp = Decode(emf.Finish());
  EXPECT_EQ(At(bmp, 30, 20), kRed);
  EXPECT_EQ(At(bmp, 50, 20), kGreen);
  EXPECT_EQ(At(bmp, 30, 40), kBlue);
  EXPECT_EQ(At(bmp, 50, 40), kWhite);
  EXPECT_EQ(At(bmp, 21, 11), kRed);   // the corners of the destination
  EXPECT_EQ(At(bmp, 59, 49), kWhite);
  EXPECT_EQ(At(bmp, 19, 20), kWhite);  // nothing outside it
  EXPECT_EQ(At(bmp, 30, 9), kWhite);
}

TEST_F(MetafileCodec, EmfTextDrawsDarkPixelsInItsBox) {
  TEmfWriter emf(200, 60);
  emf.Font(1, -24, 700, u"Liberation Sans").Select(1).Words(EMR_SETBKMODE, {1});  // transparent
  emf.Text(10, 10, u"Hello");
  const TBitmap32 bmp = Decode(emf.Finish());
  // Glyph shapes depend on the installed fonts, so the test asks for a minimum of dark pixels in
  // the box and none beyond it instead of fixed positions.
  EXPECT_GT(DarkPixels(bmp, 10, 10, 110, 40), 40);
  EXPECT_EQ(DarkPixels(bmp, 0, 42, 200, 60), 0);    // nothing below the line
  EXPECT_EQ(DarkPixels(bmp, 120, 0, 200, 60), 0);   // nor right of five letters
}

TEST_F(MetafileCodec, PlaceableWmfIsScaledFromItsUnitsAnInch) {
  // 2880 x 1440 units at 1440 an inch: 192 x 96 pixels, 15 units a pixel.
  TWmfWriter wmf(TPlaceable{0, 0, 2880, 1440, 1440});
  wmf.Words(META_SETMAPMODE, {8}).WindowOrg(0, 0).WindowExt(2880, 1440);
  // WMF records carry no object number at creation. An object takes the lowest free place, so the
  // pen is 0, the two brushes are 1 and 2 and the second pen is 3; adding a creation in between
  // shifts the later numbers.
  wmf.Pen(kBlack, 0, 5).Select(0);
  wmf.Brush(kRed).Select(1).Rectangle(150, 150, 750, 600);     // pixels 10..50, 10..40
  wmf.Brush(kBlue).Select(2).Ellipse(900, 150, 1500, 750);     // pixels 60..100, 10..50
  wmf.Words(0x0999, {1, 2, 3});                                // unknown function
  // 1650 / 15 is column 110 and 2700 / 15 is column 180, the same line as in the EMF test. It
  // follows the unknown function, so it also shows that the record was stepped over.
  wmf.Pen(kBlack).Select(3).MoveTo(1650, 300).LineTo(2700, 300);  // pixel row 20
  const TBitmap32 bmp = Decode(wmf.Finish());
  ASSERT_EQ(bmp.Width(), 192);
  ASSERT_EQ(bmp.Height(), 96);
  EXPECT_EQ(At(bmp, 30, 25), kRed);
  EXPECT_EQ(At(bmp, 55, 25), kWhite);
  EXPECT_EQ(At(bmp, 80, 30), kBlue);
  EXPECT_EQ(At(bmp, 61, 11), kWhite);
  EXPECT_EQ(At(bmp, 140, 20), kBlack);
  EXPECT_EQ(At(bmp, 140, 23), kWhite);
}

TEST_F(MetafileCodec, WmfWithoutPlaceableHeaderTakesItsWindow) {
  const std::string dib = Dib24(2, 1, {kGreen, kBlue});
  // The header declares room for four objects. No more than three exist at once below, since one
  // is deleted before the last two are made.
  TWmfWriter wmf(std::nullopt, 4);
  // Without a placeable header the window extent gives the size, one pixel a unit, and the origin
  // (100, 50) lands on pixel (0, 0). Every coordinate below is therefore 100 and 50 larger than
  // its pixel.
  wmf.WindowOrg(100, 50).WindowExt(120, 80);
  wmf.Brush(kRed).Select(0).Pen(kBlack, 0, 5).Select(1);
  wmf.Polygon({110, 60, 150, 60, 150, 100, 110, 100});  // pixels 10..50, 10..50
  wmf.StretchDib(160, 60, 40, 20, 2, 1, dib);           // pixels 60..100, 10..30
  // The red brush is still selected when it is deleted. The new brush must land in place 0, and
  // the font below in place 2, or the Select calls would pick the wrong objects.
  wmf.Words(META_DELETEOBJECT, {0}).Brush(kBlue).Select(0);  // the freed place is taken again
  wmf.Rectangle(110, 110, 130, 120);                    // pixels 10..30, 60..70
  wmf.Font(-20, 400, "Liberation Sans").Select(2).Words(META_SETBKMODE, {1});
  wmf.Text(160, 90, "Wmf");                             // pixels from 60, 40
  const TBitmap32 bmp = Decode(wmf.Finish());
  ASSERT_EQ(bmp.Width(), 120);
  ASSERT_EQ(bmp.Height(), 80);
  EXPECT_EQ(At(bmp, 30, 30), kRed);
  // The two source pixels are stretched to 20 columns each, green over 60..80 and blue over
  // 80..100.
  EXPECT_EQ(At(bmp, 70, 20), kGreen);
  EXPECT_EQ(At(bmp, 90, 20), kBlue);
  EXPECT_EQ(At(bmp, 20, 65), kBlue);
  EXPECT_EQ(At(bmp, 5, 5), kWhite);
  EXPECT_GT(DarkPixels(bmp, 60, 40, 120, 64), 20);
}

// None of these files draws anything, so only the header or the window decides the size. With 576
// units an inch, a box 576 wide and 288 high gives 96 x 48 pixels. Swapped edges and negative
// extents count by their absolute size.
TEST_F(MetafileCodec, FrameSizes) {
  const struct {
    const char* Name;
    std::string Data;
    int Width, Height;
  } cases[] = {
      {"emf 96 x 48", TEmfWriter(96, 48).Finish(), 96, 48},
      {"emf 1 x 1", TEmfWriter(1, 1).Finish(), 1, 1},
      {"wmf 1 inch at 576", TWmfWriter(TPlaceable{-288, -288, 288, 0, 576}).Finish(), 96, 48},
      {"wmf upside down box", TWmfWriter(TPlaceable{0, 96, 96, 0, 96}).Finish(), 96, 96},
      {"wmf window", TWmfWriter(std::nullopt).WindowExt(33, 17).Finish(), 33, 17},
      {"wmf negative window", TWmfWriter(std::nullopt).WindowExt(-33, -17).Finish(), 33, 17},
  };
  for (const auto& c : cases) {
    const TBitmap32 bmp = Decode(c.Data);
    EXPECT_EQ(bmp.Width(), c.Width) << c.Name;
    EXPECT_EQ(bmp.Height(), c.Height) << c.Name;
    // The last pixel shows that the white background reaches the far corner, even in a picture of
    // a single pixel.
    EXPECT_EQ(At(bmp, c.Width - 1, c.Height - 1), kWhite) << c.Name;
  }
}

// A metafile that must be refused with `message`, the target untouched.
void ExpectRefused(const std::string& name, const std::string& data, const std::string& message,
                   TPictureErrorKind kind = TPictureErrorKind::Invalid) {
  // The target starts with a size and pixels of its own, so a decoder that clears or resizes it
  // before it has read the whole file is noticed.
  TBitmap32 target = NoiseBitmap(3, 2, 5);
  const std::vector<TColor32> before = PixelsOf(target);
  try {
    DecodeMetafile(data, target);
    // Records the failure without leaving the function, so the comparison of the target below
    // still runs.
    ADD_FAILURE() << name << ": no error";
  } catch (const EPictureError& e) {
    // The expected message is a fragment to be found anywhere in the full text. An exception of
    // another type is not caught here and fails the test.
    EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << name << ": " << e.what();
    EXPECT_EQ(e.Kind(), kind) << name << ": " << e.what();
  }
  EXPECT_EQ(PixelsOf(target), before) << name;
}

TEST_F(MetafileCodec, MalformedFilesAreRefused) {
  const std::string emf = TEmfWriter(20, 20).Rectangle(1, 1, 5, 5).Finish();  // header 88, record 24, EOF 20
  // Takes the string by value, so the intact file stays as it is for the next case. It overwrites
  // four bytes, lowest byte first.
  const auto patched = [](std::string s, size_t at, uint64_t v) {
    PatchLE(s, at, v, 4);
    return s;
  };
  std::string manyPoints = TEmfWriter(20, 20).Polygon({1, 1, 5, 1, 5, 5}).Finish();
  // The count sits 24 bytes into the record, after the type, the size and the 16 bytes of bounds.
  // A size check done in 32 bits would accept this record.
  PatchLE(manyPoints, 88 + 24, 0x40000001, 4);  // 2^30 + 1 points: 8 bytes each wraps to 8 in 32 bits
  std::string polyPoly = TEmfWriter(20, 20).Words(EMR_POLYPOLYGON, {0, 0, 0, 0, 2, 3, 3, 1, 1, 1, 5, 1, 5, 5, 9, 9})
                             .Finish();  // counts 3 and 1 hold four points, the record says 3
  std::string textPastRecord = TEmfWriter(50, 20).Text(1, 1, u"Hi").Finish();
  PatchLE(textPastRecord, 88 + 48, 4000, 4);  // the string's offset
  const std::string dib = Dib24(2, 2, {kRed, kGreen, kBlue, kWhite});
  std::string bitsPastRecord = TEmfWriter(50, 20).StretchDib(0, 0, 4, 4, 2, 2, dib).Finish();
  PatchLE(bitsPastRecord, 88 + 56, 4000, 4);  // the bits' size
  const std::string wmf = TWmfWriter(std::nullopt).WindowExt(20, 20).Rectangle(1, 1, 5, 5).Finish();  // 18 + 10 + 14 + 6
  std::string wmfPoints = TWmfWriter(std::nullopt).WindowExt(20, 20).Polygon({1, 1, 5, 1, 5, 5}).Finish();
  // The polygon record starts at 18 + 10, and its two-byte count follows a four-byte size and a
  // two-byte function. The record holds only three points.
  PatchLE(wmfPoints, 18 + 10 + 6, 500, 2);

  // EMF messages count the header as record 0, so the first drawing record is 1. In WMF the window
  // extent is record 1 and the shape after it record 2. The case of the short EMF record cuts the
  // size from 24 to 16 bytes and writes a type where the next record would then begin.
  const struct {
    const char* Name;
    std::string Data;
    const char* Message;
  } cases[] = {
      {"emf header cut", emf.substr(0, 60), "ends inside its header"},
      {"emf header size past end", patched(emf, 4, 4000), "a header of 4000 bytes"},
      {"emf record size 0", patched(emf, 88 + 4, 0), "record 1 has a size of 0 bytes"},
      {"emf record past end", patched(emf, 88 + 4, 400), "record 1 runs past the end of the file"},
      {"emf record too short", patched(patched(emf, 88 + 4, 16), 88 + 16, 14), "record 1 is too short"},
      {"emf without end record", emf.substr(0, emf.size() - 20), "ends before its end record"},
      {"emf absurd point count", manyPoints, "points, more than it holds"},
      {"emf polygon counts", polyPoly, "record 1 has polygons of more points than it holds"},
      {"emf text past record", textPastRecord, "record 1 "},
      {"emf bits past record", bitsPastRecord, "record 1 "},
      {"emf object past table", TEmfWriter(20, 20, 4).Brush(9, kRed).Finish(), "creates object 9 beyond the 4"},
      {"emf empty frame", patched(emf, 32, 0), "a picture frame of 0 x"},
      {"emf no device", patched(emf, 72, 0), "no size of its reference device"},
      {"wmf header cut", wmf.substr(0, 12), "ends inside its header"},
      {"wmf record size 0", patched(wmf, 18 + 10, 0), "record 2 has a size of 0 words"},
      {"wmf record past end", patched(wmf, 18 + 10, 300), "record 2 runs past the end of the file"},
      {"wmf without end record", wmf.substr(0, wmf.size() - 6), "ends before its end record"},
      {"wmf absurd point count", wmfPoints, "claims 500 points"},
      {"wmf record too short", TWmfWriter(std::nullopt).WindowExt(9, 9).Words(META_RECTANGLE, {1, 2}).Finish(),
       "record 2 is too short"},
      {"wmf more objects than declared", TWmfWriter(std::nullopt, 1).WindowExt(9, 9).Brush(kRed).Brush(kBlue).Finish(),
       "creates more objects than the 1"},
      {"wmf zero inch", TWmfWriter(TPlaceable{0, 0, 10, 10, 0}).Finish(), "0 units an inch"},
      {"wmf empty box", TWmfWriter(TPlaceable{0, 0, 0, 10, 96}).Finish(), "a picture frame of 0 x"},
      {"wmf without a size", TWmfWriter(std::nullopt).Rectangle(1, 1, 2, 2).Finish(), "gives no picture size"},
      {"not a metafile", std::string(64, 'x'), "is not a valid metafile"},
  };
  for (const auto& c : cases) ExpectRefused(c.Name, c.Data, c.Message);
}

// Well-formed files whose size alone is the problem, so the error kind must be TooLarge and not
// Invalid. The WMF box is 65535 units wide at one unit an inch, which makes 65535 * 96 = 6291360
// pixels.
TEST_F(MetafileCodec, HugeFramesAreTooLarge) {
  TEmfWriter wide(10, 10);
  // The frame is in hundredths of a millimetre and has to be set before Finish writes the header.
  wide.FrameRight = 2000000000;  // 20 km
  const struct {
    const char* Name;
    std::string Data;
  } cases[] = {
      {"emf", wide.Finish()},
      {"wmf", TWmfWriter(TPlaceable{-32768, -32768, 32767, 32767, 1}).Finish()},
  };
  for (const auto& c : cases) ExpectRefused(c.Name, c.Data, "is too large", TPictureErrorKind::TooLarge);
}

// Both pictures are filled to the edge with one colour, red for the EMF and blue for the WMF, so
// the centre pixel tells which one was read. The third case stores EMF bytes under a .wmf name,
// and the second has its extension in capitals.
TEST_F(MetafileCodec, PictureLoaderReadsBothKindsByContent) {
  const test::TTempDir dir;
  const std::string emf = TEmfWriter(30, 20).Brush(1, kRed).Select(1).Rectangle(0, 0, 30, 20).Finish();
  const std::string wmf = TWmfWriter(std::nullopt).WindowExt(30, 20).Brush(kBlue).Select(0).Rectangle(0, 0, 30, 20)
                              .Finish();
  // The name picks the metafile reader; the content picks the kind.
  for (const auto& [name, data, color] : {std::tuple{"a.emf", emf, kRed}, std::tuple{"b.WMF", wmf, kBlue},
                                           std::tuple{"c.wmf", emf, kRed}}) {
    const std::filesystem::path p = dir / name;
    test::WriteBytes(p, data);
    TBitmap32 bmp;
    LoadPictureFile(p, bmp);
    EXPECT_EQ(bmp.Width(), 30) << name;
    EXPECT_EQ(At(bmp, 15, 10), color) << name;
  }
}

}  // namespace
}  // namespace qtx
