/*
 * Turns the bytes of an EMF or WMF metafile into a bitmap by playing its records, one after
 * another, on a TMetafilePainter. DecodeMetafile first runs CheckMetafileHeader, and the two
 * readers depend on that order, since they read header fields without testing again that the bytes
 * are there. Each reader works out the picture's size at 96 pixels an inch, allocates a temporary
 * white bitmap, walks the records up to the end record and hands each one to its Dispatch, which
 * unpacks the fields and calls the painter. The finished pixels are swapped into the caller's
 * bitmap last, so an exception on the way leaves that bitmap as it was. Error messages, bitmap
 * decoding and pattern brushes are common to both formats and sit in the base class.
 */
#include "codecs/metafile_codec.h"

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "codecs/bmp_codec.h"
#include "codecs/metafile_painter.h"

namespace qtx {

namespace {

// Pixels an inch of the picture, and hundredths of a millimetre an inch.
constexpr double kPixelsPerInch = 96;
constexpr double kHundredthMmPerInch = 2540;
// Compared with the first four bytes read low byte first, so such a file begins with the bytes D7
// CD C6 9A.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Bytes before the ordinary WMF header: the key at 0, the bounding box at 6 to 13 and the units an
// inch at 14 are the fields used here.
constexpr size_t kPlaceableSize = 22;
// Nine 16-bit words, the length the header also states about itself; CheckMetafileHeader compares
// the two.
constexpr size_t kWmfHeaderSize = 18;

// Put together byte by byte, so it works at odd addresses and on a host of either byte order. None
// of these three helpers knows where the data ends: the caller must have checked the range.
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The bytes FE FF give 0xFFFE, which becomes -2.
int16_t I16(const unsigned char* p) { return static_cast<int16_t>(U16(p)); }
uint32_t U32(const unsigned char* p) {
  // Each byte is widened to unsigned before the shift; a plain int shifted by 24 could run into
  // its sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The fourth byte of the colour is left out, so the result is opaque.
QColor ColorOf(const U_COLORREF& c) { return QColor(c.Red, c.Green, c.Blue); }

QRectF RectOf(double left, double top, double right, double bottom) {
  // Built from two corners, so the edges stay as given and are not put in order: left 10 and right
  // 4 give a width of -6.
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The picture's size in pixels from a frame of `extent` units, `unitsPerInch` an inch.
int64_t FramePixels(double extent, double unitsPerInch) {
  // The sign of the extent is dropped and the result is at least one pixel. A frame of 5080
  // hundredths of a millimetre gives 5080 * 96 / 2540 = 192 pixels; one of 10 gives 0.38, which
  // rounds to 0 and is raised to 1.
  return std::max<int64_t>(1, std::llround(std::fabs(extent) * kPixelsPerInch / unitsPerInch));
}

// Shared by both readers: the messages, the picture and the bitmaps.
class TMetafileReader {
 public:
  // Nothing is copied here: the bytes and the subject string both have to outlive the reader.
  TMetafileReader(std::string_view bytes, const std::string& subject, int64_t memoryBudget)
      : FData(reinterpret_cast<const unsigned char*>(bytes.data())),
        FSize(bytes.size()),
        FSubject(subject),
        FMemoryBudget(memoryBudget) {}

 protected:
  // For a file that cannot be taken as a metafile picture at all, while Damaged is for one whose
  // contents contradict themselves or stop short.
  [[noreturn]] void NotMetafile(const std::string& why) const {
    throw EPictureError(FSubject + " is not a valid metafile (" + why + ")");
  }
  [[noreturn]] void Damaged(const std::string& why) const {
    throw EPictureError(FSubject + " is damaged (" + why + ")");
  }
  // Numbers count from 1 at the first record after the file's header; the EMF header itself is
  // reported as record 0.
  [[noreturn]] void RecordDamaged(int number, const std::string& why) const {
    Damaged("record " + std::to_string(number) + " " + why);
  }

  // The picture: checked against the budget, then sized and made white.
  void AllocateFrame(TBitmap32& temp, int64_t width, int64_t height) const {
    // Checked while the sizes are still 64-bit numbers, before the casts to int below could cut
    // off a large one.
    CheckPictureSize(width, height, FSubject, FMemoryBudget);
    AllocatePicture(temp, int(width), int(height), FSubject, FMemoryBudget);
    temp.Clear(clWhite32);
  }

  // A bitmap of a record; nullopt when the BMP reader cannot decode it. A
  // bitmap beyond the memory budget refuses the whole file.
  std::optional<TBitmap32> DecodeBitmap(std::string_view info, std::string_view bits) const {
    TBitmap32 picture;
    try {
      // Empty bits mean that info holds the header and the pixels in one run, as WMF records store
      // them. EMF records keep the two apart, and their callers stop at empty bits before they
      // come here.
      if (bits.empty()) {
        DecodePackedDib(info, picture, FMemoryBudget);
      } else {
        DecodeDib(info, bits, picture, FMemoryBudget);
      }
    } catch (const EPictureError& e) {
      // The size error goes on with this file's subject in it. Other picture errors end as
      // nullopt, so one unreadable bitmap is left out and the remaining records still play.
      if (e.Kind() == TPictureErrorKind::TooLarge) throw WithSubject(e, FSubject);
      return std::nullopt;
    }
    return picture;
  }

  // Whether the rows of a DIB start at the bottom (its y runs upwards).
  static bool BottomUp(std::string_view info) {
    // A header of 12 bytes is the old core header, whose height is a 16-bit number without a sign,
    // so its rows run from the bottom.
    if (info.size() >= 12 && U32(reinterpret_cast<const unsigned char*>(info.data())) == 12) return true;
    // In the longer headers the signed height is at byte 8: 40 means rows from the bottom, -40
    // rows from the top. Data too short to hold a height counts as bottom-up.
    return info.size() < 12 || static_cast<int32_t>(U32(reinterpret_cast<const unsigned char*>(info.data()) + 8)) > 0;
  }

  // A DIB pattern brush.
  TMetafileObject PatternBrush(std::string_view info, std::string_view bits) const {
    TMetafileObject o;
    o.Kind = TMetafileObject::Brush;
    o.BrushValue.Kind = TMetafileBrush::Pattern;
    // When the bitmap cannot be decoded, the brush is still returned as a pattern brush without an
    // image, so the caller has an object to put into the table.
    if (std::optional<TBitmap32> picture = DecodeBitmap(info, bits)) {
      // Format_RGB32 expects the top byte of each pixel to be 255, whatever alpha the bitmap came
      // with.
      picture->ResetAlpha(255);
      // This QImage constructor only wraps the pixels, which go away with picture at the end of
      // this block; copy() gives the brush pixels of its own.
      o.BrushValue.PatternImage = QImage(reinterpret_cast<const uchar*>(picture->Bits()), picture->Width(),
                                         picture->Height(), static_cast<qsizetype>(picture->Width()) * 4,
                                         QImage::Format_RGB32)
                                      .copy();
    }
    return o;
  }

  // Points into the caller's data; FSize is the number of bytes that may be read from it.
  const unsigned char* FData;
  size_t FSize;
  const std::string& FSubject;
  int64_t FMemoryBudget;
};

// ---------------------------------------------------------------- EMF

class TEmfReader : public TMetafileReader {
 public:
  using TMetafileReader::TMetafileReader;
  // Takes the size from the header and the drawing from the records after it. The header must have
  // passed CheckMetafileHeader.
  void Decode(TBitmap32& bitmap);

 private:
  // A view of one record inside the file. Data points at the record's own type field, so offsets
  // stored in the record count from there, and Size includes the eight bytes of type and size.
  struct TRecord {
    const unsigned char* Data;
    uint32_t Type, Size;
    int Number;
  };

  // The fixed part of a record as its libuemf struct, after the record was
  // found to hold minSize bytes and to pass libuemf's own check.
  template <typename T>
  T Fixed(const TRecord& r, size_t minSize = sizeof(T)) const {
    // The length is tested first, so a record that is too short gets its own message and libuemf's
    // check runs on one that holds its fixed part.
    if (r.Size < minSize) RecordDamaged(r.Number, "is too short (" + std::to_string(r.Size) + " bytes)");
    if (!U_emf_record_safe(reinterpret_cast<const char*>(r.Data)))
      RecordDamaged(r.Number, "has sizes or offsets that do not fit it");
    // Zeroed first, because minSize may be smaller than the struct: fields that a short but
    // acceptable record does not contain then read as 0.
    T value{};
    // Copied instead of cast, as the record's address need not be aligned for T. The smaller of
    // the two sizes keeps the copy inside both the record and the struct.
    std::memcpy(&value, r.Data, std::min<size_t>(sizeof(T), r.Size));
    return value;
  }
  // count points of 32 (wide) or 16 bits at offset of the record.
  std::vector<QPointF> Points(const TRecord& r, uint64_t offset, uint64_t count, bool wide) const;
  // The part [offset, offset + size) of the record.
  std::string_view Part(const TRecord& r, uint64_t offset, uint64_t size, const char* what) const {
    // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow. In a record of 100 bytes, offset 96 with size 8 is refused because only 4
    // bytes are left.
    if (offset > r.Size || size > r.Size - offset) RecordDamaged(r.Number, std::string("has its ") + what + " outside it");
    return std::string_view(reinterpret_cast<const char*>(r.Data) + offset, size_t(size));
  }
  // For records that create an object: a place outside the table refuses the file. Selecting or
  // deleting such a place is handled more mildly in Dispatch.
  int ObjectIndex(const TRecord& r, uint32_t index) const {
    if (index >= uint32_t(FPainter->ObjectCount()))
      RecordDamaged(r.Number, "creates object " + std::to_string(index) + " beyond the " +
                                  std::to_string(FPainter->ObjectCount()) + " its header declares");
    return int(index);
  }

  // pos is the offset of the first record after the header.
  void Play(uint64_t pos);
  void Dispatch(const TRecord& r);
  void Poly(const TRecord& r, bool wide);
  void PolyPoly(const TRecord& r, bool wide);
  void Text(const TRecord& r, bool wide);
  // A bitmap record: the bitmap at offBmi/offBits (none when cbBmi is 0).
  void Blit(const TRecord& r, const QRectF& dest, QRectF src, bool srcFromBottom, uint32_t rop, uint32_t usage,
            uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits);

  // Borrowed from Decode, where the painter is a local variable; set just before Play and cleared
  // after it. Every method that draws relies on it.
  TMetafilePainter* FPainter = nullptr;
};

std::vector<QPointF> TEmfReader::Points(const TRecord& r, uint64_t offset, uint64_t count, bool wide) const {
  const uint64_t size = wide ? 8 : 4;
  // Dividing the room that is left avoids an overflow in count * size, and testing before reserve
  // keeps a false count from asking for a huge vector. With 16 bytes left, 2 wide points or 4
  // narrow ones fit.
  if (offset > r.Size || count > (r.Size - offset) / size)
    RecordDamaged(r.Number, "claims " + std::to_string(count) + " points, more than it holds");
  std::vector<QPointF> points;
  points.reserve(size_t(count));
  const unsigned char* p = r.Data + offset;
  for (uint64_t i = 0; i < count; ++i, p += size) {
    if (wide) {
      points.emplace_back(static_cast<int32_t>(U32(p)), static_cast<int32_t>(U32(p + 4)));
    } else {
      points.emplace_back(I16(p), I16(p + 2));
    }
  }
  return points;
}

void TEmfReader::Decode(TBitmap32& bitmap) {
  // The header's size was checked with the file's (CheckMetafileHeader).
  const uint32_t headerSize = U32(FData + 4);
  // The header has the layout of a record, so it can go through the same checks as the others,
  // under the number 0.
  const TRecord headerRecord{FData, U_EMR_HEADER, headerSize, 0};
  // Headers come in several lengths; the shortest is accepted, and the fields it lacks read as 0.
  const U_EMRHEADER h = Fixed<U_EMRHEADER>(headerRecord, U_SIZE_EMRHEADER_MIN);

  // Widened before the subtraction, because the difference of two 32-bit edges can be too large
  // for 32 bits.
  const double frameWidth = double(int64_t(h.rclFrame.right) - h.rclFrame.left);
  const double frameHeight = double(int64_t(h.rclFrame.bottom) - h.rclFrame.top);
  // An EMF frame with its edges in reverse order is refused, unlike a WMF window, where just a
  // zero extent is.
  if (frameWidth <= 0 || frameHeight <= 0)
    Damaged("a picture frame of " + std::to_string(int64_t(frameWidth)) + " x " +
            std::to_string(int64_t(frameHeight)) + " hundredths of a millimetre");
  // The millimetres are divisors below, and a device size of 0 would make the scale divide by 0 as
  // well.
  if (h.szlDevice.cx <= 0 || h.szlDevice.cy <= 0 || h.szlMillimeters.cx <= 0 || h.szlMillimeters.cy <= 0)
    Damaged("no size of its reference device");
  const int64_t width = FramePixels(frameWidth, kHundredthMmPerInch);
  const int64_t height = FramePixels(frameHeight, kHundredthMmPerInch);
  TBitmap32 temp;
  AllocateFrame(temp, width, height);

  // Device units (pixels of the reference device) onto the frame.
  const double perMmX = double(h.szlDevice.cx) / h.szlMillimeters.cx;
  const double perMmY = double(h.szlDevice.cy) / h.szlMillimeters.cy;
  // The frame is in hundredths of a millimetre, so / 100 * perMm turns it into device pixels. A
  // frame 2540 wide at 4 pixels a millimetre covers 101.6 device pixels and gets 96 bitmap pixels,
  // a scale of about 0.945.
  const double scaleX = width / (frameWidth / 100 * perMmX), scaleY = height / (frameHeight / 100 * perMmY);
  // The shift brings the frame's top left corner to pixel 0,0. With the numbers above, a left edge
  // of 1000 lies at device pixel 40 and gives a shift of about -37.8.
  const QTransform output(scaleX, 0, 0, scaleY, -h.rclFrame.left / 100.0 * perMmX * scaleX,
                          -h.rclFrame.top / 100.0 * perMmY * scaleY);
  {
    // The painter draws into temp, so it lives in a block of its own and is gone before the pixels
    // change hands. The handle count of the header sets the number of places for objects.
    TMetafilePainter painter(temp, output, perMmX, h.nHandles);
    FPainter = &painter;
    Play(headerSize);
    FPainter = nullptr;
  }
  // Reached when the end record was found without an error. The old pixels go to temp and are
  // freed with it; Changed comes after the swap, when the new picture is in place.
  bitmap.SwapPixels(temp);
  bitmap.Changed();
}

void TEmfReader::Play(uint64_t pos) {
  for (int number = 1;; ++number) {
    // pos stays at or below FSize, because the header and each record were found to fit the file
    // before they were passed over; the subtraction therefore cannot wrap.
    if (FSize - pos < 8) Damaged("the file ends before its end record");
    const TRecord r{FData + pos, U32(FData + pos), U32(FData + pos + 4), number};
    // A size below 8 could not hold the type and size just read, and a size of 0 would keep the
    // loop at the same place for ever.
    if (r.Size < 8 || r.Size % 4 != 0) RecordDamaged(number, "has a size of " + std::to_string(r.Size) + " bytes");
    if (r.Size > FSize - pos) RecordDamaged(number, "runs past the end of the file");
    // The one way out without an exception. Bytes after the end record are not looked at.
    if (r.Type == U_EMR_EOF) return;
    Dispatch(r);
    pos += r.Size;
  }
}

void TEmfReader::Poly(const TRecord& r, bool wide) {
  // The five kinds of record, in both widths, start with the same fields as a polyline record:
  // bounds, then the count, with the points straight after.
  const auto rec = Fixed<U_EMRPOLYLINE>(r, U_SIZE_EMRPOLYLINE);
  const std::vector<QPointF> points = Points(r, U_SIZE_EMRPOLYLINE, rec.cptl, wide);
  TMetafilePainter& p = *FPainter;
  // The 16-bit types stand in the same order as the 32-bit ones at a fixed distance, so
  // subtracting it lets one switch serve both: 86, the 16-bit polygon, minus 83 gives 3, the wide
  // polygon.
  switch (wide ? r.Type : r.Type - (U_EMR_POLYBEZIER16 - U_EMR_POLYBEZIER)) {
    case U_EMR_POLYBEZIER: p.PolyBezier(points); break;
    case U_EMR_POLYGON: p.Polygon(points); break;
    case U_EMR_POLYLINE: p.Polyline(points); break;
    case U_EMR_POLYBEZIERTO: p.PolyBezierTo(points); break;
    case U_EMR_POLYLINETO: p.PolylineTo(points); break;
    default: break;
  }
}

void TEmfReader::PolyPoly(const TRecord& r, bool wide) {
  const auto rec = Fixed<U_EMRPOLYPOLYLINE>(r, U_SIZE_EMRPOLYPOLYLINE);
  const uint64_t polys = rec.nPolys, total = rec.cptl;
  // Fixed has found the record to hold at least its fixed part, so the subtraction cannot wrap.
  // This test also covers the reads of the point counts in the loop below.
  if (polys > (r.Size - U_SIZE_EMRPOLYPOLYLINE) / 4)
    RecordDamaged(r.Number, "claims " + std::to_string(polys) + " polygons, more than it holds");
  // The points of all shapes follow the list of counts, which takes four bytes a shape.
  const uint64_t pointsAt = U_SIZE_EMRPOLYPOLYLINE + 4 * polys;
  const std::vector<QPointF> points = Points(r, pointsAt, total, wide);
  std::vector<std::vector<QPointF>> shapes;
  uint64_t next = 0;
  for (uint64_t i = 0; i < polys; ++i) {
    const uint64_t count = U32(r.Data + U_SIZE_EMRPOLYPOLYLINE + 4 * i);
    // Compared with what is left, so next cannot pass total. With 10 points in all and counts of 6
    // and 5, the second is refused since 4 remain. Points left over after the last shape are not
    // drawn.
    if (count > total - next) RecordDamaged(r.Number, "has polygons of more points than it holds");
    shapes.emplace_back(points.begin() + ptrdiff_t(next), points.begin() + ptrdiff_t(next + count));
    next += count;
  }
  const bool polygon = r.Type == U_EMR_POLYPOLYGON || r.Type == U_EMR_POLYPOLYGON16;
  if (polygon) {
    FPainter->PolyPolygon(shapes);
  } else {
    FPainter->PolyPolyline(shapes);
  }
}

void TEmfReader::Text(const TRecord& r, bool wide) {
  // Both the wide and the 8-bit record are read through the wide struct; they differ in the width
  // of the characters, not in their fixed part.
  const auto rec = Fixed<U_EMREXTTEXTOUTW>(r, U_SIZE_EMREXTTEXTOUTW);
  const U_EMRTEXT& t = rec.emrtext;
  // After the fixed part: the rectangle (unless ETO_NO_RECT), then the offset of the advances.
  uint64_t at = U_SIZE_EMREXTTEXTOUTW;
  std::optional<QRectF> rect;
  if (!(t.fOptions & U_ETO_NO_RECT)) {
    const std::string_view b = Part(r, at, 16, "text rectangle");
    const auto* q = reinterpret_cast<const unsigned char*>(b.data());
    rect = RectOf(static_cast<int32_t>(U32(q)), static_cast<int32_t>(U32(q + 4)), static_cast<int32_t>(U32(q + 8)),
                  static_cast<int32_t>(U32(q + 12)));
    at += 16;
  }
  // This field directly follows the rectangle, so it moves up by 16 bytes when there is none.
  const uint32_t offDx = U32(reinterpret_cast<const unsigned char*>(Part(r, at, 4, "advance offset").data()));
  // Held in 64 bits, so that multiplying it by 2, 4 or 8 below cannot overflow.
  const uint64_t chars = t.nChars;
  const std::string_view s = Part(r, t.offString, chars * (wide ? 2 : 1), "text");
  QString text;
  if (wide) {
    // Goes unit by unit, so a character outside the basic plane stays a pair of two QChars and the
    // text keeps one entry for each advance.
    for (uint64_t i = 0; i < chars; ++i) text += QChar(U16(reinterpret_cast<const unsigned char*>(s.data()) + 2 * i));
  } else {
    // Latin-1 maps each byte to one character, which keeps the text as long as the list of
    // advances.
    text = QString::fromLatin1(s.data(), qsizetype(s.size()));
  }
  std::vector<double> dx;
  if (offDx != 0) {
    // With ETO_PDY each character has an x and a y advance.
    const uint64_t step = (t.fOptions & U_ETO_PDY) ? 8 : 4;
    const std::string_view d = Part(r, offDx, chars * step, "character advances");
    for (uint64_t i = 0; i < chars; ++i)
      dx.push_back(static_cast<int32_t>(U32(reinterpret_cast<const unsigned char*>(d.data()) + step * i)));
  }
  // Glyph indices name no characters: nothing to draw with our fonts.
  if (t.fOptions & U_ETO_GLYPH_INDEX) text.clear();
  // Called even when the text was emptied, so the rectangle and the options still reach the
  // painter.
  FPainter->Text(QPointF(t.ptlReference.x, t.ptlReference.y), text, dx, t.fOptions, rect);
}

void TEmfReader::Blit(const TRecord& r, const QRectF& dest, QRectF src, bool srcFromBottom, uint32_t rop,
                      uint32_t usage, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
  // A record without a source bitmap asks for a raster operation on the destination area alone.
  if (cbBmi == 0) {
    FPainter->PatBlt(dest, rop);
    return;
  }
  // Both parts are tested before the colour usage, so offsets outside the record refuse the file
  // even when the bitmap would not be drawn.
  const std::string_view info = Part(r, offBmi, cbBmi, "bitmap header");
  const std::string_view bits = Part(r, offBits, cbBits, "bitmap");
  // Empty bits must stop here, as DecodeBitmap would take them to mean that info contains the
  // pixels too.
  if (usage != U_DIB_RGB_COLORS || bits.empty()) return;  // palette indices: no palette here
  std::optional<TBitmap32> picture = DecodeBitmap(info, bits);
  if (!picture) return;
  // For rows stored from the bottom, src counts from the lower edge, while the decoded picture
  // counts from the top. In a picture 100 high, a part at 10 with a height of 30 moves to 100 - 10
  // - 30 = 60.
  if (srcFromBottom && BottomUp(info)) src.moveTop(picture->Height() - src.top() - src.height());
  FPainter->Bitmap(dest, *picture, src, rop);
}

// Unpacks one record and passes it to the painter, which keeps the drawing state between records.
// Types without a case are passed over, so a file that uses them still gives a picture.
void TEmfReader::Dispatch(const TRecord& r) {
  TMetafilePainter& p = *FPainter;
  const auto pointOf = [](const U_POINTL& q) { return QPointF(q.x, q.y); };
  const auto rectOf = [](const U_RECTL& q) { return RectOf(q.left, q.top, q.right, q.bottom); };
  switch (r.Type) {
    case U_EMR_POLYBEZIER: case U_EMR_POLYGON: case U_EMR_POLYLINE: case U_EMR_POLYBEZIERTO: case U_EMR_POLYLINETO:
      Poly(r, true);
      break;
    case U_EMR_POLYBEZIER16: case U_EMR_POLYGON16: case U_EMR_POLYLINE16: case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
      Poly(r, false);
      break;
    case U_EMR_POLYPOLYLINE: case U_EMR_POLYPOLYGON: PolyPoly(r, true); break;
    case U_EMR_POLYPOLYLINE16: case U_EMR_POLYPOLYGON16: PolyPoly(r, false); break;
    case U_EMR_SETWINDOWEXTEX: {
      const auto rec = Fixed<U_EMRSETWINDOWEXTEX>(r);
      p.SetWindowExt(QSizeF(rec.szlExtent.cx, rec.szlExtent.cy));
      break;
    }
    case U_EMR_SETVIEWPORTEXTEX: {
      const auto rec = Fixed<U_EMRSETVIEWPORTEXTEX>(r);
      p.SetViewportExt(QSizeF(rec.szlExtent.cx, rec.szlExtent.cy));
      break;
    }
    case U_EMR_SETWINDOWORGEX: p.SetWindowOrg(pointOf(Fixed<U_EMRSETWINDOWORGEX>(r).ptlOrigin)); break;
    case U_EMR_SETVIEWPORTORGEX: p.SetViewportOrg(pointOf(Fixed<U_EMRSETVIEWPORTORGEX>(r).ptlOrigin)); break;
    case U_EMR_SCALEWINDOWEXTEX: case U_EMR_SCALEVIEWPORTEXTEX: {
      // The window and the viewport record have the same layout, so one struct reads both.
      const auto rec = Fixed<U_EMRSCALEWINDOWEXTEX>(r);
      if (r.Type == U_EMR_SCALEWINDOWEXTEX) {
        p.ScaleWindowExt(rec.xNum, rec.xDenom, rec.yNum, rec.yDenom);
      } else {
        p.ScaleViewportExt(rec.xNum, rec.xDenom, rec.yNum, rec.yDenom);
      }
      break;
    }
    case U_EMR_SETPIXELV: {
      const auto rec = Fixed<U_EMRSETPIXELV>(r);
      p.SetPixel(pointOf(rec.ptlPixel), ColorOf(rec.crColor));
      break;
    }
    case U_EMR_SETMAPMODE: p.SetMapMode(Fixed<U_EMRSETMAPMODE>(r).iMode); break;
    case U_EMR_SETBKMODE: p.SetBkMode(Fixed<U_EMRSETBKMODE>(r).iMode); break;
    case U_EMR_SETPOLYFILLMODE: p.SetPolyFillMode(Fixed<U_EMRSETPOLYFILLMODE>(r).iMode); break;
    case U_EMR_SETTEXTALIGN: p.SetTextAlign(Fixed<U_EMRSETTEXTALIGN>(r).iMode); break;
    case U_EMR_SETTEXTCOLOR: p.SetTextColor(ColorOf(Fixed<U_EMRSETTEXTCOLOR>(r).crColor)); break;
    case U_EMR_SETBKCOLOR: p.SetBkColor(ColorOf(Fixed<U_EMRSETBKCOLOR>(r).crColor)); break;
    case U_EMR_MOVETOEX: p.MoveTo(pointOf(Fixed<U_EMRMOVETOEX>(r).ptl)); break;
    case U_EMR_LINETO: p.LineTo(pointOf(Fixed<U_EMRLINETO>(r).ptl)); break;
    case U_EMR_EXCLUDECLIPRECT: p.ExcludeClipRect(rectOf(Fixed<U_EMREXCLUDECLIPRECT>(r).rclClip)); break;
    case U_EMR_INTERSECTCLIPRECT: p.IntersectClipRect(rectOf(Fixed<U_EMRINTERSECTCLIPRECT>(r).rclClip)); break;
    case U_EMR_SAVEDC: p.SaveDC(); break;
    case U_EMR_RESTOREDC: p.RestoreDC(Fixed<U_EMRRESTOREDC>(r).iRelative); break;
    case U_EMR_SETWORLDTRANSFORM: case U_EMR_MODIFYWORLDTRANSFORM: {
      const U_XFORM x = r.Type == U_EMR_SETWORLDTRANSFORM ? Fixed<U_EMRSETWORLDTRANSFORM>(r).xform
                                                          : Fixed<U_EMRMODIFYWORLDTRANSFORM>(r).xform;
      // Both systems multiply a row vector by the matrix, so the six numbers go over in the same
      // order, without transposing.
      const QTransform t(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
      if (r.Type == U_EMR_SETWORLDTRANSFORM) {
        p.SetWorldTransform(t);
      } else {
        p.ModifyWorldTransform(t, Fixed<U_EMRMODIFYWORLDTRANSFORM>(r).iMode);
      }
      break;
    }
    case U_EMR_SELECTOBJECT: {
      const uint32_t index = Fixed<U_EMRSELECTOBJECT>(r).ihObject;
      // The top bit marks one of the system's stock objects, which have no place in the file's
      // table: 0x80000005 is stock object 5.
      if (index & U_STOCK_OBJECT) {
        p.SelectStockObject(index & ~U_STOCK_OBJECT);
      } else {
        // An index outside the table is passed as -1 and does not refuse the file.
        p.SelectObject(index < uint32_t(p.ObjectCount()) ? int(index) : -1);
      }
      break;
    }
    case U_EMR_DELETEOBJECT: {
      const uint32_t index = Fixed<U_EMRDELETEOBJECT>(r).ihObject;
      // A delete outside the table is skipped.
      if (index < uint32_t(p.ObjectCount())) p.DeleteObject(int(index));
      break;
    }
    case U_EMR_CREATEPEN: {
      const auto rec = Fixed<U_EMRCREATEPEN>(r);
      TMetafileObject o;
      o.Kind = TMetafileObject::Pen;
      o.PenValue.Style = rec.lopn.lopnStyle & U_PS_STYLE_MASK;
      o.PenValue.Null = o.PenValue.Style == U_PS_NULL;
      // The width is stored as a point, of which just x is taken.
      o.PenValue.Width = rec.lopn.lopnWidth.x;
      o.PenValue.Color = ColorOf(rec.lopn.lopnColor);
      p.PutObject(ObjectIndex(r, rec.ihPen), o);
      break;
    }
    case U_EMR_EXTCREATEPEN: {
      const auto rec = Fixed<U_EMREXTCREATEPEN>(r, U_SIZE_EMREXTCREATEPEN);
      // Called for its check: the dash entries must lie inside the record, though their values are
      // not used. The count is widened first so that the multiplication cannot overflow.
      Part(r, U_SIZE_EMREXTCREATEPEN, uint64_t(rec.elp.elpNumEntries) * 4, "dash entries");
      const uint32_t style = rec.elp.elpPenStyle;
      TMetafileObject o;
      o.Kind = TMetafileObject::Pen;
      o.PenValue.Style = style & U_PS_STYLE_MASK;
      // An extended pen carries a brush of its own, and an empty brush makes the pen draw nothing,
      // just as the null style does.
      o.PenValue.Null = o.PenValue.Style == U_PS_NULL || rec.elp.elpBrushStyle == U_BS_NULL;
      // Only a geometric pen takes its width from the record; a cosmetic one gets 0.
      o.PenValue.Width = (style & U_PS_TYPE_MASK) == U_PS_GEOMETRIC ? rec.elp.elpWidth : 0;
      o.PenValue.Color = ColorOf(rec.elp.elpColor);
      // The round cap has the value 0 and so falls to the default, together with unknown values;
      // the joins below work the same way.
      switch (style & U_PS_ENDCAP_MASK) {
        case U_PS_ENDCAP_SQUARE: o.PenValue.Cap = Qt::SquareCap; break;
        case U_PS_ENDCAP_FLAT: o.PenValue.Cap = Qt::FlatCap; break;
        default: o.PenValue.Cap = Qt::RoundCap; break;
      }
      switch (style & U_PS_JOIN_MASK) {
        case U_PS_JOIN_BEVEL: o.PenValue.Join = Qt::BevelJoin; break;
        case U_PS_JOIN_MITER: o.PenValue.Join = Qt::MiterJoin; break;
        default: o.PenValue.Join = Qt::RoundJoin; break;
      }
      p.PutObject(ObjectIndex(r, rec.ihPen), o);
      break;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
      const auto rec = Fixed<U_EMRCREATEBRUSHINDIRECT>(r);
      TMetafileObject o;
      o.Kind = TMetafileObject::Brush;
      o.BrushValue.Color = ColorOf(rec.lb.lbColor);
      o.BrushValue.Hatch = rec.lb.lbHatch;
      // Styles other than null and hatched, the pattern styles among them, are drawn as a solid
      // brush in the record's colour.
      o.BrushValue.Kind = rec.lb.lbStyle == U_BS_NULL      ? TMetafileBrush::Null
                          : rec.lb.lbStyle == U_BS_HATCHED ? TMetafileBrush::Hatched
                                                           : TMetafileBrush::Solid;
      p.PutObject(ObjectIndex(r, rec.ihBrush), o);
      break;
    }
    case U_EMR_CREATEDIBPATTERNBRUSHPT: case U_EMR_CREATEMONOBRUSH: {
      const auto rec = Fixed<U_EMRCREATEDIBPATTERNBRUSHPT>(r);
      // Found before the bitmap is decoded, so a bad index is reported without that work.
      const int index = ObjectIndex(r, rec.ihBrush);
      const std::string_view info = Part(r, rec.offBmi, rec.cbBmi, "bitmap header");
      const std::string_view bits = Part(r, rec.offBits, rec.cbBits, "bitmap");
      TMetafileObject o;
      // A bitmap that uses palette indices or has no data still gives a pattern brush, without an
      // image, so that later records find a brush under this index.
      if (rec.iUsage == U_DIB_RGB_COLORS && !info.empty() && !bits.empty()) {
        o = PatternBrush(info, bits);
      } else {
        o.Kind = TMetafileObject::Brush;
        o.BrushValue.Kind = TMetafileBrush::Pattern;
      }
      p.PutObject(index, o);
      break;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
      // The record may end after the basic font description; the longer fields of the struct then
      // read as 0 and are not used below.
      const auto rec = Fixed<U_EMREXTCREATEFONTINDIRECTW>(r, U_SIZE_EMREXTCREATEFONTINDIRECTW_LOGFONT);
      const U_LOGFONT& lf = rec.elfw.elfLogFont;
      TMetafileObject o;
      o.Kind = TMetafileObject::Font;
      o.FontValue.Height = lf.lfHeight;
      o.FontValue.Escapement = lf.lfEscapement;
      o.FontValue.Weight = lf.lfWeight;
      o.FontValue.Italic = lf.lfItalic != 0;
      o.FontValue.Underline = lf.lfUnderline != 0;
      o.FontValue.StrikeOut = lf.lfStrikeOut != 0;
      // A name that fills the whole field has no closing zero, so the length limit ends the loop
      // as well.
      for (int i = 0; i < U_LF_FACESIZE && lf.lfFaceName[i] != 0; ++i) o.FontValue.Face += QChar(lf.lfFaceName[i]);
      p.PutObject(ObjectIndex(r, rec.ihFont), o);
      break;
    }
    case U_EMR_CREATEPALETTE: {
      // Palettes are not drawn with, but take their place in the table.
      TMetafileObject o;
      o.Kind = TMetafileObject::Other;
      p.PutObject(ObjectIndex(r, Fixed<U_EMRCREATEPALETTE>(r, U_SIZE_EMRCREATEPALETTE).ihPal), o);
      break;
    }
    case U_EMR_ELLIPSE: p.Ellipse(rectOf(Fixed<U_EMRELLIPSE>(r).rclBox)); break;
    case U_EMR_RECTANGLE: p.Rectangle(rectOf(Fixed<U_EMRRECTANGLE>(r).rclBox)); break;
    case U_EMR_ROUNDRECT: {
      const auto rec = Fixed<U_EMRROUNDRECT>(r);
      p.RoundRect(rectOf(rec.rclBox), QSizeF(rec.szlCorner.cx, rec.szlCorner.cy));
      break;
    }
    case U_EMR_ARC: case U_EMR_CHORD: case U_EMR_PIE: {
      // Arc, chord and pie records share one layout and differ in how the curve is closed.
      const auto rec = Fixed<U_EMRARC>(r);
      const TMetafilePainter::TArcKind kind = r.Type == U_EMR_ARC     ? TMetafilePainter::ArcOnly
                                              : r.Type == U_EMR_CHORD ? TMetafilePainter::Chord
                                                                      : TMetafilePainter::Pie;
      p.Arc(rectOf(rec.rclBox), pointOf(rec.ptlStart), pointOf(rec.ptlEnd), kind);
      break;
    }
    case U_EMR_BEGINPATH: p.BeginPath(); break;
    case U_EMR_ENDPATH: p.EndPath(); break;
    case U_EMR_ABORTPATH: p.AbortPath(); break;
    case U_EMR_CLOSEFIGURE: p.CloseFigure(); break;
    case U_EMR_FILLPATH: p.FillPath(); break;
    case U_EMR_STROKEPATH: p.StrokePath(); break;
    case U_EMR_STROKEANDFILLPATH: p.StrokeAndFillPath(); break;
    case U_EMR_EXTTEXTOUTW: Text(r, true); break;
    case U_EMR_EXTTEXTOUTA: Text(r, false); break;
    case U_EMR_STRETCHDIBITS: {
      const auto rec = Fixed<U_EMRSTRETCHDIBITS>(r);
      // Passes true because this record counts its source rows from the bottom of a bottom-up
      // bitmap; the two records below count from the top and pass false.
      Blit(r, QRectF(rec.Dest.x, rec.Dest.y, rec.cDest.x, rec.cDest.y), QRectF(rec.Src.x, rec.Src.y, rec.cSrc.x, rec.cSrc.y),
           true, rec.dwRop, rec.iUsageSrc, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc);
      break;
    }
    case U_EMR_BITBLT: {
      const auto rec = Fixed<U_EMRBITBLT>(r);
      // This record has no source size: the part copied is as large as the destination, so cDest
      // is used twice.
      Blit(r, QRectF(rec.Dest.x, rec.Dest.y, rec.cDest.x, rec.cDest.y), QRectF(rec.Src.x, rec.Src.y, rec.cDest.x, rec.cDest.y),
           false, rec.dwRop, rec.iUsageSrc, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc);
      break;
    }
    case U_EMR_STRETCHBLT: {
      const auto rec = Fixed<U_EMRSTRETCHBLT>(r);
      Blit(r, QRectF(rec.Dest.x, rec.Dest.y, rec.cDest.x, rec.cDest.y), QRectF(rec.Src.x, rec.Src.y, rec.cSrc.x, rec.cSrc.y),
           false, rec.dwRop, rec.iUsageSrc, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc);
      break;
    }
    default:
      break;  // not drawn
  }
}

// ---------------------------------------------------------------- WMF

class TWmfReader : public TMetafileReader {
 public:
  using TMetafileReader::TMetafileReader;
  // Walks the records twice: first to find the window that may give the picture's size, then to
  // draw.
  void Decode(TBitmap32& bitmap);

 private:
  // One record: its function and its parameters, 16-bit words each read
  // through a check against the record.
  struct TRecord {
    // Gives the accessors below a way to report a short record through the reader's messages.
    const TWmfReader* Reader;
    const unsigned char* Params;
    // Counts the parameters alone, without the three words that hold the record's size and
    // function.
    uint64_t Words;
    // The low byte tells the functions apart. The high byte is a number of parameter words, which
    // the bitmap records in Dispatch use to see whether a bitmap follows.
    uint16_t Function;
    int Number;

    // Takes a number of words, not an index: to read word i the accessors ask for i + 1, and for
    // two words i + 2.
    void Need(uint64_t words) const {
      if (words > Words) Reader->RecordDamaged(Number, "is too short (" + std::to_string(Words) + " parameter words)");
    }
    int16_t S(uint64_t i) const {
      Need(i + 1);
      return I16(Params + 2 * i);
    }
    uint16_t W(uint64_t i) const {
      Need(i + 1);
      return U16(Params + 2 * i);
    }
    // Two words, the low one first.
    uint32_t L(uint64_t i) const {
      Need(i + 2);
      return U32(Params + 2 * i);
    }
    // Red, green and blue take three bytes of two words; the fourth byte is passed over.
    QColor Color(uint64_t i) const {
      Need(i + 2);
      return QColor(Params[2 * i], Params[2 * i + 1], Params[2 * i + 2]);
    }
    // Metafile parameters are stored in the reverse order of the call's arguments: the words 20,
    // 10 are the point x 10, y 20.
    QPointF Point(uint64_t i) const { return QPointF(S(i + 1), S(i)); }  // y, x
    QRectF Rect(uint64_t i) const { return RectOf(S(i + 3), S(i + 2), S(i + 1), S(i)); }  // bottom, right, top, left
    // bytes bytes from word i on.
    std::string_view Bytes(uint64_t i, uint64_t bytes) const {
      // Rounded up to whole words: 5 bytes need 3 words.
      Need(i + (bytes + 1) / 2);
      return std::string_view(reinterpret_cast<const char*>(Params) + 2 * i, size_t(bytes));
    }
    // The words from word i to the end of the record, as bytes.
    std::string_view Rest(uint64_t i) const {
      // Guards the subtraction below; i equal to Words is allowed and gives an empty part.
      Need(i);
      return std::string_view(reinterpret_cast<const char*>(Params) + 2 * i, size_t(2 * (Words - i)));
    }
  };

  // Walks the records: checks each record's size and finds the end record.
  // Calls visit(record) for each record before the end.
  template <typename Visit>
  void Walk(uint64_t pos, Visit visit) const;
  void Dispatch(const TRecord& r);
  void PutObject(const TRecord& r, const TMetafileObject& o);
  // at is an index in words, count a number of points of two words each.
  std::vector<QPointF> Points(const TRecord& r, uint64_t at, uint64_t count) const;
  void Blit(const TRecord& r, const QRectF& dest, QRectF src, bool srcFromBottom, uint32_t rop,
            std::string_view dib);

  TMetafilePainter* FPainter = nullptr;
};

template <typename Visit>
void TWmfReader::Walk(uint64_t pos, Visit visit) const {
  for (int number = 1;; ++number) {
    // Six bytes are the size of four and the function of two, the least a record can have.
    if (FSize - pos < 6) Damaged("the file ends before its end record");
    const uint64_t words = U32(FData + pos);
    // The size counts its own three words. A smaller one would make words - 3 wrap, and 0 would
    // keep the loop from moving on.
    if (words < 3) RecordDamaged(number, "has a size of " + std::to_string(words) + " words");
    if (words > (FSize - pos) / 2) RecordDamaged(number, "runs past the end of the file");
    // A record of 7 words has 4 parameter words, which start 6 bytes in.
    const TRecord r{this, FData + pos + 6, words - 3, U16(FData + pos + 4), number};
    if ((r.Function & U_WMR_MASK) == U_WMR_EOF) return;
    visit(r);
    pos += 2 * words;
  }
}

void TWmfReader::Decode(TBitmap32& bitmap) {
  uint64_t pos = 0;
  std::optional<QRectF> box;  // the placeable header's bounding box
  // Without a placeable header one window unit is one pixel, so a window of 300 x 200 gives a
  // picture of 300 x 200.
  double unitsPerInch = kPixelsPerInch;
  // The headers are there (CheckMetafileHeader).
  if (U32(FData) == kPlaceableKey) {
    // The box is stored left, top, right, bottom, not in the reverse order of the records. A box
    // 1440 wide at 1440 units an inch becomes 96 pixels.
    box = RectOf(I16(FData + 6), I16(FData + 8), I16(FData + 10), I16(FData + 12));
    unitsPerInch = U16(FData + 14);
    // FramePixels divides by this number.
    if (unitsPerInch == 0) Damaged("a placeable header of 0 units an inch");
    pos = kPlaceableSize;
  }
  // The number of objects the file keeps at one time, which sets the length of the painter's
  // table.
  const int objectCount = U16(FData + pos + 10);
  pos += kWmfHeaderSize;

  // Without a placeable header the picture is the first window the records set.
  std::optional<QPointF> windowOrg;
  std::optional<QSizeF> windowExt;
  // This pass runs even when the box is known: it finds a broken chain of records before memory is
  // taken for the picture.
  Walk(pos, [&](const TRecord& r) {
    const unsigned f = r.Function & U_WMR_MASK;
    // The first setting describes the whole picture; later ones may be for parts of it and are
    // ignored here.
    if (f == U_WMR_SETWINDOWORG && !windowOrg) windowOrg = r.Point(0);
    if (f == U_WMR_SETWINDOWEXT && !windowExt) windowExt = QSizeF(r.S(1), r.S(0));
  });
  if (!box) {
    if (!windowExt) NotMetafile("it gives no picture size: no placeable header and no window extent");
    // A window without an origin of its own starts at 0,0.
    box = QRectF(windowOrg.value_or(QPointF()), *windowExt);
  }
  // A negative extent is allowed and stands for an axis that runs the other way: FramePixels drops
  // its sign for the size, while SetWindowExt gets it unchanged.
  if (box->width() == 0 || box->height() == 0)
    Damaged("a picture frame of " + std::to_string(int(box->width())) + " x " + std::to_string(int(box->height())) +
            " units");
  const int64_t width = FramePixels(box->width(), unitsPerInch), height = FramePixels(box->height(), unitsPerInch);
  TBitmap32 temp;
  AllocateFrame(temp, width, height);
  {
    // The frame's window onto the whole picture, as a player sets it up.
    TMetafilePainter painter(temp, QTransform(), kPixelsPerInch / 25.4, objectCount);
    // Set before the extents, as in GDI, where these count in the isotropic and anisotropic modes
    // and the fixed modes ignore them.
    painter.SetMapMode(kMapAnisotropic);
    painter.SetWindowOrg(box->topLeft());
    painter.SetWindowExt(box->size());
    painter.SetViewportExt(QSizeF(double(width), double(height)));
    FPainter = &painter;
    Walk(pos, [&](const TRecord& r) { Dispatch(r); });
    FPainter = nullptr;
  }
  bitmap.SwapPixels(temp);
  bitmap.Changed();
}

std::vector<QPointF> TWmfReader::Points(const TRecord& r, uint64_t at, uint64_t count) const {
  if (at > r.Words || count > (r.Words - at) / 2)
    RecordDamaged(r.Number, "claims " + std::to_string(count) + " points, more than it holds");
  std::vector<QPointF> points;
  points.reserve(size_t(count));
  // Points in a list are stored x first, unlike the single points that TRecord::Point reads.
  for (uint64_t i = 0; i < count; ++i) points.emplace_back(r.S(at + 2 * i), r.S(at + 2 * i + 1));
  return points;
}

// WMF records that create an object do not say where it goes; later records name it by its place.
// So every object must be stored, even one that is not drawn with, or the places after it would
// shift.
void TWmfReader::PutObject(const TRecord& r, const TMetafileObject& o) {
  // A new object takes the lowest free place of the table.
  for (int i = 0; i < FPainter->ObjectCount(); ++i) {
    if (FPainter->IsFreeObject(i)) {
      FPainter->PutObject(i, o);
      return;
    }
  }
  RecordDamaged(r.Number, "creates more objects than the " + std::to_string(FPainter->ObjectCount()) +
                              " its header declares");
}

void TWmfReader::Blit(const TRecord& r, const QRectF& dest, QRectF src, bool srcFromBottom, uint32_t rop,
                      std::string_view dib) {
  (void)r;
  // The empty second argument tells DecodeBitmap that the header and the pixels are together in
  // dib.
  std::optional<TBitmap32> picture = DecodeBitmap(dib, {});
  if (!picture) return;
  if (srcFromBottom && BottomUp(dib)) src.moveTop(picture->Height() - src.top() - src.height());
  FPainter->Bitmap(dest, *picture, src, rop);
}

// The WMF counterpart of the EMF method. The word numbers below look reversed because the last
// argument of each call is stored first.
void TWmfReader::Dispatch(const TRecord& r) {
  TMetafilePainter& p = *FPainter;
  switch (r.Function & U_WMR_MASK) {
    case U_WMR_SETBKCOLOR: p.SetBkColor(r.Color(0)); break;
    case U_WMR_SETBKMODE: p.SetBkMode(r.W(0)); break;
    case U_WMR_SETMAPMODE: p.SetMapMode(r.W(0)); break;
    case U_WMR_SETPOLYFILLMODE: p.SetPolyFillMode(r.W(0)); break;
    case U_WMR_SETTEXTCOLOR: p.SetTextColor(r.Color(0)); break;
    case U_WMR_SETTEXTALIGN: p.SetTextAlign(r.W(0)); break;
    case U_WMR_SETWINDOWORG: p.SetWindowOrg(r.Point(0)); break;
    case U_WMR_SETWINDOWEXT: p.SetWindowExt(QSizeF(r.S(1), r.S(0))); break;
    case U_WMR_SETVIEWPORTORG: p.SetViewportOrg(r.Point(0)); break;
    case U_WMR_SETVIEWPORTEXT: p.SetViewportExt(QSizeF(r.S(1), r.S(0))); break;
    case U_WMR_OFFSETWINDOWORG: p.OffsetWindowOrg(r.Point(0)); break;
    case U_WMR_OFFSETVIEWPORTORG: p.OffsetViewportOrg(r.Point(0)); break;
    // The words are y denominator, y numerator, x denominator, x numerator.
    case U_WMR_SCALEWINDOWEXT: p.ScaleWindowExt(r.S(3), r.S(2), r.S(1), r.S(0)); break;
    case U_WMR_SCALEVIEWPORTEXT: p.ScaleViewportExt(r.S(3), r.S(2), r.S(1), r.S(0)); break;
    case U_WMR_MOVETO: p.MoveTo(r.Point(0)); break;
    case U_WMR_LINETO: p.LineTo(r.Point(0)); break;
    case U_WMR_EXCLUDECLIPRECT: p.ExcludeClipRect(r.Rect(0)); break;
    case U_WMR_INTERSECTCLIPRECT: p.IntersectClipRect(r.Rect(0)); break;
    case U_WMR_SAVEDC: p.SaveDC(); break;
    case U_WMR_RESTOREDC: p.RestoreDC(r.S(0)); break;
    case U_WMR_RECTANGLE: p.Rectangle(r.Rect(0)); break;
    case U_WMR_ELLIPSE: p.Ellipse(r.Rect(0)); break;
    // The corner's height and width come first, so the rectangle starts at word 2.
    case U_WMR_ROUNDRECT: p.RoundRect(r.Rect(2), QSizeF(r.S(1), r.S(0))); break;
    case U_WMR_ARC: case U_WMR_PIE: case U_WMR_CHORD: {
      const unsigned f = r.Function & U_WMR_MASK;
      const TMetafilePainter::TArcKind kind = f == U_WMR_ARC   ? TMetafilePainter::ArcOnly
                                              : f == U_WMR_PIE ? TMetafilePainter::Pie
                                                               : TMetafilePainter::Chord;
      // The end point is at word 0, the start point at word 2 and the box at word 4.
      p.Arc(r.Rect(4), r.Point(2), r.Point(0), kind);
      break;
    }
    case U_WMR_SETPIXEL: p.SetPixel(r.Point(2), r.Color(0)); break;
    // The raster operation takes words 0 and 1, followed by height, width, y and x.
    case U_WMR_PATBLT: p.PatBlt(QRectF(r.S(5), r.S(4), r.S(3), r.S(2)), r.L(0)); break;
    case U_WMR_POLYGON: case U_WMR_POLYLINE: {
      const std::vector<QPointF> points = Points(r, 1, r.W(0));
      if ((r.Function & U_WMR_MASK) == U_WMR_POLYGON) {
        p.Polygon(points);
      } else {
        p.Polyline(points);
      }
      break;
    }
    case U_WMR_POLYPOLYGON: {
      const uint64_t polys = r.W(0);
      // All counts must be in the record before the loop adds them up.
      r.Need(1 + polys);
      uint64_t total = 0;
      for (uint64_t i = 0; i < polys; ++i) total += r.W(1 + i);
      // total is the sum of the same counts that cut the list below, so once this check has
      // passed, no shape can reach past the end.
      const std::vector<QPointF> points = Points(r, 1 + polys, total);
      std::vector<std::vector<QPointF>> shapes;
      uint64_t next = 0;
      for (uint64_t i = 0; i < polys; ++i) {
        const uint64_t count = r.W(1 + i);
        shapes.emplace_back(points.begin() + ptrdiff_t(next), points.begin() + ptrdiff_t(next + count));
        next += count;
      }
      p.PolyPolygon(shapes);
      break;
    }
    case U_WMR_TEXTOUT: {
      const uint64_t length = r.W(0);
      const std::string_view s = r.Bytes(1, length);
      // The text is padded to whole words and the position follows it: 5 bytes fill words 1 to 3,
      // so y and x are words 4 and 5.
      const uint64_t at = 1 + (length + 1) / 2;
      p.Text(r.Point(at), QString::fromLatin1(s.data(), qsizetype(s.size())), {}, 0, std::nullopt);
      break;
    }
    case U_WMR_EXTTEXTOUT: {
      const QPointF at = r.Point(0);
      const uint64_t length = r.W(2);
      const uint32_t options = r.W(3);
      uint64_t next = 4;
      std::optional<QRectF> rect;
      // The rectangle is in the record when one of these two options is set; without it the text
      // starts at word 4.
      if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) {
        // Stored left, top, right, bottom, unlike the rectangles that Rect reads.
        rect = RectOf(r.S(4), r.S(5), r.S(6), r.S(7));
        next = 8;
      }
      const std::string_view s = r.Bytes(next, length);
      next += (length + 1) / 2;
      std::vector<double> dx;
      // The advances are optional and nothing marks them, so the words left over decide. For 5
      // characters without a rectangle next is 7, and a record of at least 12 words has them.
      if (r.Words >= next + length) {
        for (uint64_t i = 0; i < length; ++i) dx.push_back(r.S(next + i));
      }
      p.Text(at, QString::fromLatin1(s.data(), qsizetype(s.size())), dx, options, rect);
      break;
    }
    case U_WMR_SELECTOBJECT: p.SelectObject(r.W(0)); break;
    case U_WMR_DELETEOBJECT: p.DeleteObject(r.W(0)); break;
    case U_WMR_CREATEPENINDIRECT: {
      TMetafileObject o;
      o.Kind = TMetafileObject::Pen;
      o.PenValue.Style = r.W(0) & U_PS_STYLE_MASK;
      o.PenValue.Null = o.PenValue.Style == U_PS_NULL;
      // Word 1 is the width; word 2, the y part of the same point, is not used, and the colour
      // starts at word 3.
      o.PenValue.Width = r.S(1);
      o.PenValue.Color = r.Color(3);
      PutObject(r, o);
      break;
    }
    case U_WMR_CREATEBRUSHINDIRECT: {
      TMetafileObject o;
      o.Kind = TMetafileObject::Brush;
      const unsigned style = r.W(0);
      o.BrushValue.Color = r.Color(1);
      o.BrushValue.Hatch = r.W(3);
      o.BrushValue.Kind = style == U_BS_NULL      ? TMetafileBrush::Null
                          : style == U_BS_HATCHED ? TMetafileBrush::Hatched
                                                  : TMetafileBrush::Solid;
      PutObject(r, o);
      break;
    }
    case U_WMR_DIBCREATEPATTERNBRUSH: {
      const unsigned style = r.W(0), usage = r.W(1);
      TMetafileObject o;
      // Rest(2) is the bitmap with header and pixels in one run. In the other cases the brush
      // stays without an image but still gets its place.
      if (style != U_BS_PATTERN && usage == U_DIB_RGB_COLORS) {
        o = PatternBrush(r.Rest(2), {});
      } else {
        o.Kind = TMetafileObject::Brush;
        o.BrushValue.Kind = TMetafileBrush::Pattern;
      }
      PutObject(r, o);
      break;
    }
    case U_WMR_CREATEFONTINDIRECT: {
      TMetafileObject o;
      o.Kind = TMetafileObject::Font;
      o.FontValue.Height = r.S(0);
      o.FontValue.Escapement = r.S(2);
      o.FontValue.Weight = r.S(4);
      // Eight single-byte fields, of which the first three are used; asking for all of them at
      // once keeps the reads below inside the record.
      const std::string_view flags = r.Bytes(5, 8);
      o.FontValue.Italic = flags[0] != 0;
      o.FontValue.Underline = flags[1] != 0;
      o.FontValue.StrikeOut = flags[2] != 0;
      const std::string_view face = r.Rest(9).substr(0, U_LF_FACESIZE);
      // find gives npos when the name has no closing zero, and the minimum turns that into the
      // full length.
      o.FontValue.Face = QString::fromLatin1(face.data(), qsizetype(std::min(face.find('\0'), face.size())));
      PutObject(r, o);
      break;
    }
    case U_WMR_CREATEPALETTE: case U_WMR_CREATEPATTERNBRUSH: case U_WMR_CREATEREGION:
    case U_WMR_CREATEBITMAPINDIRECT: case U_WMR_CREATEBITMAP: {
      // Not drawn with, but each takes its place in the table.
      TMetafileObject o;
      // A pattern brush is kept as a brush, though without an image; the other kinds are stored as
      // Other.
      o.Kind = (r.Function & U_WMR_MASK) == U_WMR_CREATEPATTERNBRUSH ? TMetafileObject::Brush : TMetafileObject::Other;
      o.BrushValue.Kind = TMetafileBrush::Pattern;
      PutObject(r, o);
      break;
    }
    case U_WMR_STRETCHDIB: {
      // After the raster operation and the usage come the source height, width, y and x in words 3
      // to 6, then the destination in the same order, and the bitmap from word 11.
      const QRectF dest(r.S(10), r.S(9), r.S(8), r.S(7)), src(r.S(6), r.S(5), r.S(4), r.S(3));
      if (r.W(2) == U_DIB_RGB_COLORS) Blit(r, dest, src, true, r.L(0), r.Rest(11));
      break;
    }
    case U_WMR_DIBSTRETCHBLT: {
      // Without a bitmap the record has one reserved word more and no picture.
      if (r.Words == (r.Function >> 8)) {
        // The reserved word lies between the source and the destination, so the destination starts
        // at word 7 here and at word 6 in the branch with a bitmap.
        p.PatBlt(QRectF(r.S(10), r.S(9), r.S(8), r.S(7)), r.L(0));
      } else {
        Blit(r, QRectF(r.S(9), r.S(8), r.S(7), r.S(6)), QRectF(r.S(5), r.S(4), r.S(3), r.S(2)), false, r.L(0),
             r.Rest(10));
      }
      break;
    }
    case U_WMR_DIBBITBLT: {
      // The same test as above: function 0x0940 has 9 in its high byte, so a record of exactly 9
      // parameter words has no bitmap.
      if (r.Words == (r.Function >> 8)) {
        p.PatBlt(QRectF(r.S(8), r.S(7), r.S(6), r.S(5)), r.L(0));
      } else {
        // One size serves for both the source and the destination, as in the EMF BitBlt record.
        const double w = r.S(5), h = r.S(4);
        Blit(r, QRectF(r.S(7), r.S(6), w, h), QRectF(r.S(3), r.S(2), w, h), false, r.L(0), r.Rest(8));
      }
      break;
    }
    default:
      break;  // not drawn
  }
}

}  // namespace

namespace {

// Looks at the first 44 bytes alone, so it gives the same answer for the head of a file as for all
// its bytes. Fewer bytes give false, and the data is then treated as WMF.
bool IsEmf(std::string_view head) {
  const auto* d = reinterpret_cast<const unsigned char*>(head.data());
  return head.size() >= 44 && U32(d) == U_EMR_HEADER && U32(d + 40) == U_ENHMETA_SIGNATURE;
}

}  // namespace

// The head must reach the end of the EMF signature, 40 + 4 bytes, and hold both WMF headers, 22 +
// 18 bytes.
static_assert(kMetafileHeadBytes >= 44 && kMetafileHeadBytes >= kPlaceableSize + kWmfHeaderSize);

// Needs just the first bytes and the file's length, so it can run before the whole file is in
// memory. Throws EPictureError when the header does not hold.
void CheckMetafileHeader(std::string_view head, uint64_t fileSize) {
  const auto* d = reinterpret_cast<const unsigned char*>(head.data());
  const auto damaged = [](const std::string& why) {
    throw EPictureError(kPictureDataSubject + " is damaged (" + why + ")");
  };
  if (IsEmf(head)) {
    if (fileSize < U_SIZE_EMRHEADER_MIN) damaged("the file ends inside its header");
    const uint32_t headerSize = U32(d + 4);
    // TEmfReader starts its walk at headerSize, so that offset must lie inside the file and on a
    // 4-byte boundary.
    if (headerSize < U_SIZE_EMRHEADER_MIN || headerSize % 4 != 0 || headerSize > fileSize)
      damaged("a header of " + std::to_string(headerSize) + " bytes in a file of " + std::to_string(fileSize));
    return;
  }
  size_t pos = 0;
  if (head.size() >= 4 && U32(d) == kPlaceableKey) {
    // head is shorter than the placeable header only if the file is, so this means a file that was
    // cut off.
    if (head.size() < kPlaceableSize) damaged("the file ends inside its placeable header");
    pos = kPlaceableSize;
  }
  // pos is 0 or was just found to fit head, so the subtraction cannot wrap.
  if (head.size() - pos < kWmfHeaderSize) damaged("the file ends inside its header");
  // The type is 1 for a metafile in memory and 2 for one on disk; the header's length must be 9
  // words.
  const unsigned type = U16(d + pos), headerWords = U16(d + pos + 2);
  if ((type != 1 && type != 2) || headerWords != kWmfHeaderSize / 2)
    throw EPictureError(kPictureDataSubject + " is not a valid metafile (no metafile header)");
}

void DecodeMetafile(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget) {
  // substr takes what there is when the data is shorter than the head, and the check then reports
  // it.
  CheckMetafileHeader(bytes.substr(0, kMetafileHeadBytes), bytes.size());
  if (IsEmf(bytes)) {
    TEmfReader(bytes, kPictureDataSubject, memoryBudget).Decode(bitmap);
  } else {
    TWmfReader(bytes, kPictureDataSubject, memoryBudget).Decode(bitmap);
  }
}

}  // namespace qtx
