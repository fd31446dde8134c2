// Writes small EMF and WMF metafiles record by record, for fixtures and fuzz
// seeds. Kept apart from the reader on purpose: it follows the published
// record layouts, not the reader's code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace qtx::test::metafile {

inline void PutLE(std::string& s, uint64_t v, int size) {
  for (int i = 0; i < size; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void PatchLE(std::string& s, size_t at, uint64_t v, int size) {
  for (int i = 0; i < size; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A COLORREF: red, green, blue, 0.
constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

// A 24-bit DIB (40-byte information header, rows bottom row first, each
// padded to 4 bytes); pixels are COLORREFs, top row first.
inline std::string Dib24(int width, int height, std::initializer_list<uint32_t> pixels) {
  std::string s;
  PutLE(s, 40, 4);
  PutLE(s, uint32_t(width), 4);
  PutLE(s, uint32_t(height), 4);
  PutLE(s, 1, 2);
  PutLE(s, 24, 2);
  s.append(24, '\0');  // compression, image size, resolution, colours
  const uint32_t* p = pixels.begin();
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = p[y * width + x];
      row.push_back(char((c >> 16) & 0xFF));
      row.push_back(char((c >> 8) & 0xFF));
      row.push_back(char(c & 0xFF));
    }
    row.resize((row.size() + 3) / 4 * 4, '\0');
    s += row;
  }
  return s;
}
// The information header of a DIB of Dib24 and its rows.
inline size_t DibInfoSize() { return 40; }

// A 1-bit DIB of width x height pixels: its information (the header and a
// table of black and white) and its rows, bottom row first, padded to 4
// bytes, each byte `pattern` (8 pixels, the leftmost in the high bit).
struct TDib1 {
  std::string Info, Bits;
};
inline TDib1 Dib1(int width, int height, uint8_t pattern) {
  TDib1 d;
  PutLE(d.Info, 40, 4);
  PutLE(d.Info, uint32_t(width), 4);
  PutLE(d.Info, uint32_t(height), 4);
  PutLE(d.Info, 1, 2);
  PutLE(d.Info, 1, 2);
  d.Info.append(16, '\0');  // compression, image size, resolution
  PutLE(d.Info, 2, 4);       // colours used
  PutLE(d.Info, 0, 4);
  PutLE(d.Info, 0x000000, 4);
  PutLE(d.Info, 0xFFFFFF, 4);
  const size_t rowBytes = (size_t(width) + 31) / 32 * 4;
  d.Bits.assign(rowBytes * size_t(height), char(pattern));
  return d;
}

// ------------------------------------------------------------------ EMF

// Record types and constants of the enhanced metafile format.
enum : uint32_t {
  EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_EOF = 14, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
  EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_MOVETOEX = 27, EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
  EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_PIE = 47, EMR_LINETO = 54,
  EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84, EMR_POLYGON16 = 86,
};
constexpr uint32_t kStock = 0x80000000, kNullPen = kStock | 8, kNullBrush = kStock | 5;
constexpr uint32_t kSrcCopy = 0x00CC0020;

class TEmfWriter {
 public:
  // A picture of width x height pixels at 96 an inch: the frame in
  // hundredths of a millimetre, a reference device of 96 pixels an inch
  // (960 pixels on 254 mm), so that one logical unit is one pixel.
  TEmfWriter(int width, int height, uint16_t handles = 8) {
    FrameRight = int32_t(width * 2540 / 96);
    FrameBottom = int32_t(height * 2540 / 96);
    Handles = handles;
  }

  // A record of 32-bit words.
  TEmfWriter& Words(uint32_t type, std::initializer_list<uint32_t> words) {
    std::string params;
    for (uint32_t w : words) PutLE(params, w, 4);
    return Raw(type, params);
  }
  // A record of any bytes, padded to 4.
  TEmfWriter& Raw(uint32_t type, std::string_view params) {
    std::string r;
    PutLE(r, type, 4);
    const size_t size = 8 + (params.size() + 3) / 4 * 4;
    PutLE(r, size, 4);
    r += params;
    r.resize(size, '\0');
    Records += r;
    ++Count;
    return *this;
  }

  TEmfWriter& Rectangle(int l, int t, int r, int b) { return Words(EMR_RECTANGLE, {U(l), U(t), U(r), U(b)}); }
  TEmfWriter& Ellipse(int l, int t, int r, int b) { return Words(EMR_ELLIPSE, {U(l), U(t), U(r), U(b)}); }
  TEmfWriter& MoveTo(int x, int y) { return Words(EMR_MOVETOEX, {U(x), U(y)}); }
  TEmfWriter& LineTo(int x, int y) { return Words(EMR_LINETO, {U(x), U(y)}); }
  TEmfWriter& Select(uint32_t handle) { return Words(EMR_SELECTOBJECT, {handle}); }
  // Brush: style 0 solid, 1 null, 2 hatched.
  TEmfWriter& Brush(uint32_t handle, uint32_t color, uint32_t style = 0, uint32_t hatch = 0) {
    return Words(EMR_CREATEBRUSHINDIRECT, {handle, style, color, hatch});
  }
  // Pen: style (0 solid, 5 null), width in logical units (0: one pixel).
  TEmfWriter& Pen(uint32_t handle, uint32_t color, uint32_t width = 0, uint32_t style = 0) {
    return Words(EMR_CREATEPEN, {handle, style, width, 0, color});
  }
  // A polygon of 32-bit points: bounds, count, x, y, ...
  TEmfWriter& Polygon(std::initializer_list<int> xy) {
    std::string p(16, '\0');
    PutLE(p, xy.size() / 2, 4);
    for (int v : xy) PutLE(p, U(v), 4);
    return Raw(EMR_POLYGON, p);
  }
  // A polygon of 16-bit points.
  TEmfWriter& Polygon16(std::initializer_list<int> xy) {
    std::string p(16, '\0');
    PutLE(p, xy.size() / 2, 4);
    for (int v : xy) PutLE(p, uint16_t(int16_t(v)), 2);
    return Raw(EMR_POLYGON16, p);
  }
  // A font: LOGFONTW (height, width, escapement, orientation, weight, italic,
  // underline, strike-out, charset, precisions, quality, pitch, face of 32 UTF-16 units).
  TEmfWriter& Font(uint32_t handle, int height, int weight, std::u16string_view face) {
    std::string p;
    PutLE(p, handle, 4);
    PutLE(p, U(height), 4);
    PutLE(p, 0, 4);
    PutLE(p, 0, 4);
    PutLE(p, 0, 4);
    PutLE(p, U(weight), 4);
    p.append(8, '\0');
    for (size_t i = 0; i < 32; ++i) PutLE(p, i < face.size() ? face[i] : 0, 2);
    return Raw(EMR_EXTCREATEFONTINDIRECTW, p);
  }
  // ExtTextOutW at (x, y) without a rectangle (ETO_NO_RECT) and without advances.
  TEmfWriter& Text(int x, int y, std::u16string_view text) {
    std::string p(16, '\0');  // bounds
    PutLE(p, 1, 4);           // graphics mode
    PutLE(p, 0, 4);           // x scale
    PutLE(p, 0, 4);           // y scale
    PutLE(p, U(x), 4);
    PutLE(p, U(y), 4);
    PutLE(p, text.size(), 4);
    PutLE(p, 8 + p.size() + 12, 4);  // the string follows the options and the advance offset
    PutLE(p, 0x100, 4);              // ETO_NO_RECT
    PutLE(p, 0, 4);                  // no advances
    for (char16_t c : text) PutLE(p, c, 2);
    return Raw(EMR_EXTTEXTOUTW, p);
  }
  // StretchDIBits of a whole DIB into (x, y, w, h).
  TEmfWriter& StretchDib(int x, int y, int w, int h, int dibWidth, int dibHeight, std::string_view dib) {
    return StretchDib(x, y, w, h, dibWidth, dibHeight, dib.substr(0, DibInfoSize()), dib.substr(DibInfoSize()));
  }
  // The same with the DIB's information (its header and colour table) and
  // its rows apart.
  TEmfWriter& StretchDib(int x, int y, int w, int h, int dibWidth, int dibHeight, std::string_view info,
                         std::string_view bits) {
    const uint32_t fixed = 80;
    std::string p(16, '\0');
    PutLE(p, U(x), 4);
    PutLE(p, U(y), 4);
    PutLE(p, 0, 4);  // source x, y
    PutLE(p, 0, 4);
    PutLE(p, U(dibWidth), 4);
    PutLE(p, U(dibHeight), 4);
    PutLE(p, fixed, 4);  // header offset and size
    PutLE(p, info.size(), 4);
    PutLE(p, fixed + info.size(), 4);  // bits offset and size
    PutLE(p, bits.size(), 4);
    PutLE(p, 0, 4);  // RGB colours
    PutLE(p, kSrcCopy, 4);
    PutLE(p, U(w), 4);
    PutLE(p, U(h), 4);
    p.reserve(p.size() + info.size() + bits.size());
    p += info;
    p += bits;
    return Raw(EMR_STRETCHDIBITS, p);
  }

  // Header, records, end record.
  std::string Finish() const {
    std::string h;
    PutLE(h, EMR_HEADER, 4);
    PutLE(h, 88, 4);
    h.append(16, '\0');  // bounds
    PutLE(h, 0, 4);
    PutLE(h, 0, 4);
    PutLE(h, U(FrameRight), 4);
    PutLE(h, U(FrameBottom), 4);
    PutLE(h, 0x464D4520, 4);  // " EMF"
    PutLE(h, 0x10000, 4);
    PutLE(h, 0, 4);  // bytes, patched below
    PutLE(h, Count + 2, 4);
    PutLE(h, Handles, 2);
    PutLE(h, 0, 2);
    PutLE(h, 0, 4);  // description
    PutLE(h, 0, 4);
    PutLE(h, 0, 4);  // palette entries
    PutLE(h, 960, 4);
    PutLE(h, 960, 4);
    PutLE(h, 254, 4);
    PutLE(h, 254, 4);
    std::string eof;
    PutLE(eof, EMR_EOF, 4);
    PutLE(eof, 20, 4);
    PutLE(eof, 0, 4);
    PutLE(eof, 16, 4);
    PutLE(eof, 20, 4);
    std::string all = h + Records + eof;
    PatchLE(all, 48, all.size(), 4);
    return all;
  }

  int32_t FrameRight, FrameBottom;
  uint16_t Handles;
  std::string Records;
  uint32_t Count = 0;

 private:
  static uint32_t U(int v) { return uint32_t(int32_t(v)); }
};

// ------------------------------------------------------------------ WMF

// Record functions of the Windows metafile format.
enum : uint16_t {
  META_EOF = 0x0000, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103, META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_LINETO = 0x0213, META_MOVETO = 0x0214,
  META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B, META_ROUNDRECT = 0x061C, META_PIE = 0x081A,
  META_TEXTOUT = 0x0521, META_POLYGON = 0x0324, META_POLYLINE = 0x0325, META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E, META_DELETEOBJECT = 0x01F0, META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC, META_STRETCHDIB = 0x0F43,
};

struct TPlaceable {
  int16_t Left, Top, Right, Bottom;
  uint16_t Inch;
};

class TWmfWriter {
 public:
  explicit TWmfWriter(std::optional<TPlaceable> placeable, uint16_t objects = 8)
      : Placeable(placeable), Objects(objects) {}

  // A record of 16-bit parameters, in the order they are stored.
  TWmfWriter& Words(uint16_t function, std::initializer_list<int> params) {
    std::string p;
    for (int v : params) PutLE(p, uint16_t(int16_t(v)), 2);
    return Raw(function, p);
  }
  TWmfWriter& Raw(uint16_t function, std::string_view params) {
    std::string r;
    const size_t words = 3 + (params.size() + 1) / 2;
    PutLE(r, words, 4);
    PutLE(r, function, 2);
    r += params;
    r.resize(2 * words, '\0');
    Records += r;
    if (words > MaxRecord) MaxRecord = uint32_t(words);
    return *this;
  }

  // Coordinates are stored backwards: y before x, bottom-right before top-left.
  TWmfWriter& WindowOrg(int x, int y) { return Words(META_SETWINDOWORG, {y, x}); }
  TWmfWriter& WindowExt(int x, int y) { return Words(META_SETWINDOWEXT, {y, x}); }
  TWmfWriter& Rectangle(int l, int t, int r, int b) { return Words(META_RECTANGLE, {b, r, t, l}); }
  TWmfWriter& Ellipse(int l, int t, int r, int b) { return Words(META_ELLIPSE, {b, r, t, l}); }
  TWmfWriter& MoveTo(int x, int y) { return Words(META_MOVETO, {y, x}); }
  TWmfWriter& LineTo(int x, int y) { return Words(META_LINETO, {y, x}); }
  TWmfWriter& Select(int index) { return Words(META_SELECTOBJECT, {index}); }
  // Brush: style, colour (two words), hatch.
  TWmfWriter& Brush(uint32_t color, int style = 0, int hatch = 0) {
    return Words(META_CREATEBRUSHINDIRECT, {style, int(color & 0xFFFF), int(color >> 16), hatch});
  }
  // Pen: style, width (x, y), colour.
  TWmfWriter& Pen(uint32_t color, int width = 0, int style = 0) {
    return Words(META_CREATEPENINDIRECT, {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
  }
  TWmfWriter& Polygon(std::initializer_list<int> xy, uint16_t function = META_POLYGON) {
    std::string p;
    PutLE(p, xy.size() / 2, 2);
    for (int v : xy) PutLE(p, uint16_t(int16_t(v)), 2);
    return Raw(function, p);
  }
  // Font: height, width, escapement, orientation, weight, eight flag bytes, the face.
  TWmfWriter& Font(int height, int weight, std::string_view face) {
    std::string p;
    PutLE(p, uint16_t(int16_t(height)), 2);
    PutLE(p, 0, 2);
    PutLE(p, 0, 2);
    PutLE(p, 0, 2);
    PutLE(p, uint16_t(weight), 2);
    p.append(8, '\0');
    p += face;
    p.push_back('\0');
    return Raw(META_CREATEFONTINDIRECT, p);
  }
  // TextOut: length, the string padded to a word, y, x.
  TWmfWriter& Text(int x, int y, std::string_view text) {
    std::string p;
    PutLE(p, text.size(), 2);
    p += text;
    if (p.size() % 2) p.push_back('\0');
    PutLE(p, uint16_t(int16_t(y)), 2);
    PutLE(p, uint16_t(int16_t(x)), 2);
    return Raw(META_TEXTOUT, p);
  }
  // StretchDIB of a whole DIB: operation, colour use, source h, w, y, x,
  // destination h, w, y, x, then the DIB.
  TWmfWriter& StretchDib(int x, int y, int w, int h, int dibWidth, int dibHeight, std::string_view dib) {
    std::string p;
    PutLE(p, kSrcCopy, 4);
    for (int v : {0, dibHeight, dibWidth, 0, 0, h, w, y, x}) PutLE(p, uint16_t(int16_t(v)), 2);
    p += dib;
    return Raw(META_STRETCHDIB, p);
  }

  // Placeable header, header, records, end record.
  std::string Finish() const {
    std::string s;
    if (Placeable) {
      PutLE(s, 0x9AC6CDD7, 4);
      PutLE(s, 0, 2);
      for (int v : {Placeable->Left, Placeable->Top, Placeable->Right, Placeable->Bottom})
        PutLE(s, uint16_t(int16_t(v)), 2);
      PutLE(s, Placeable->Inch, 2);
      PutLE(s, 0, 4);
      uint16_t sum = 0;
      for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(s[i]) | (uint8_t(s[i + 1]) << 8));
      PutLE(s, sum, 2);
    }
    const size_t words = 9 + Records.size() / 2 + 3;
    PutLE(s, 1, 2);  // in memory
    PutLE(s, 9, 2);
    PutLE(s, 0x300, 2);
    PutLE(s, words, 4);
    PutLE(s, Objects, 2);
    PutLE(s, MaxRecord, 4);
    PutLE(s, 0, 2);
    s += Records;
    PutLE(s, 3, 4);
    PutLE(s, META_EOF, 2);
    return s;
  }

  std::optional<TPlaceable> Placeable;
  uint16_t Objects;
  std::string Records;
  uint32_t MaxRecord = 3;
};

// ------------------------------------------------------------------ drawings

// A small picture of shapes, text, colours and a bitmap (320 x 240 pixels),
// for fuzz seeds and for looking at the reader's work.
inline std::string DrawingEmf() {
  TEmfWriter e(320, 240, 32);
  const std::string flag = Dib24(4, 4, {Rgb(255, 0, 0), Rgb(255, 255, 255), Rgb(255, 0, 0), Rgb(255, 255, 255),
                                        Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(0, 0, 255),
                                        Rgb(255, 0, 0), Rgb(255, 255, 255), Rgb(255, 0, 0), Rgb(255, 255, 255),
                                        Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(0, 0, 255)});
  e.Pen(1, 0, 0, 5).Select(1);
  e.Brush(2, Rgb(200, 230, 255)).Select(2).Rectangle(0, 0, 320, 160);
  e.Brush(3, Rgb(90, 170, 80)).Select(3).Rectangle(0, 160, 320, 240);
  e.Pen(4, Rgb(255, 140, 0), 3).Select(4).Brush(5, Rgb(255, 210, 0)).Select(5).Ellipse(240, 20, 300, 80);
  e.Pen(6, Rgb(0, 0, 0), 2).Select(6).Brush(7, Rgb(200, 80, 60)).Select(7).Rectangle(60, 100, 160, 190);
  e.Brush(8, Rgb(120, 60, 30)).Select(8).Polygon16({50, 100, 110, 50, 170, 100});
  e.Brush(9, Rgb(90, 50, 20)).Select(9).Rectangle(75, 140, 105, 190);
  e.Brush(10, Rgb(40, 90, 200), 2, 4).Select(10).Words(EMR_ROUNDRECT, {120, 115, 150, 145, 10, 10});
  e.Brush(11, Rgb(220, 40, 160)).Select(11).Words(EMR_PIE, {190, 170, 250, 230, 250, 200, 220, 170});
  e.StretchDib(262, 168, 40, 30, 4, 4, flag);
  e.Words(EMR_POLYLINE, {0, 0, 0, 0, 5, 170, 45, 180, 35, 190, 45, 200, 35, 210, 45});
  e.Font(12, -26, 700, u"Liberation Sans").Select(12).Words(EMR_SETBKMODE, {1});
  e.Words(EMR_SETTEXTCOLOR, {Rgb(20, 40, 120)}).Text(12, 10, u"Hello EMF");
  e.Font(13, -14, 400, u"DejaVu Sans").Select(13).Words(EMR_SETTEXTCOLOR, {Rgb(255, 255, 255)});
  e.Text(150, 212, u"shapes, text, bitmap");
  return e.Finish();
}

// The same kind of picture as a placeable WMF: 4800 x 3600 units at 1440 an
// inch, 15 units a pixel.
inline std::string DrawingWmf() {
  TWmfWriter w(TPlaceable{0, 0, 4800, 3600, 1440}, 32);
  const auto u = [](int pixels) { return pixels * 15; };
  const std::string dib = Dib24(3, 2, {Rgb(0, 160, 0), Rgb(255, 255, 255), Rgb(230, 0, 0), Rgb(0, 160, 0),
                                       Rgb(255, 255, 255), Rgb(230, 0, 0)});
  w.Words(META_SETMAPMODE, {8}).WindowOrg(0, 0).WindowExt(4800, 3600);
  w.Pen(0, 0, 5).Select(0);                                                          // 0
  w.Brush(Rgb(255, 240, 200)).Select(1).Rectangle(0, 0, u(320), u(240));             // 1
  w.Pen(Rgb(0, 0, 0), u(2)).Select(2);                                               // 2
  w.Brush(Rgb(60, 120, 220)).Select(3).Rectangle(u(20), u(60), u(120), u(140));      // 3
  w.Brush(Rgb(250, 200, 0)).Select(4).Ellipse(u(140), u(60), u(220), u(140));        // 4
  w.Brush(Rgb(40, 170, 90)).Select(5).Polygon({u(240), u(140), u(280), u(60), u(310), u(140)});  // 5
  w.Brush(Rgb(200, 50, 50), 2, 5).Select(6).Words(META_ROUNDRECT, {u(20), u(20), u(220), u(120), u(160), u(20)});
  w.Brush(Rgb(150, 60, 200)).Select(7).Words(META_PIE, {u(230), u(230), u(160), u(230), u(230), u(230), u(160),
                                                       u(160)});  // 7
  w.Pen(Rgb(200, 0, 0), u(3)).Select(8).Polygon({u(130), u(225), u(150), u(170), u(170), u(225)}, META_POLYLINE);
  w.StretchDib(u(240), u(165), u(60), u(40), 3, 2, dib);
  w.Font(-u(24), 700, "Liberation Sans").Select(9).Words(META_SETBKMODE, {1});      // 9
  w.Words(META_SETTEXTCOLOR, {int(Rgb(120, 20, 20) & 0xFFFF), int(Rgb(120, 20, 20) >> 16)}).Text(u(20), u(15), "Hello WMF");
  w.Font(-u(13), 400, "DejaVu Sans").Select(10).Text(u(180), u(20), "a placeable metafile");  // 10
  return w.Finish();
}

}  // namespace qtx::test::metafile
