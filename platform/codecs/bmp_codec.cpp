#include "codecs/bmp_codec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <bit>
#include <cstdint>
#include <cstring>

#include "ini/ini_file.h"
#include "parallel/parallel_for.h"

namespace qtx {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Compression field values.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5;

uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const unsigned char* p) { return static_cast<int32_t>(U32(p)); }

void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// One channel of a bit-field pixel.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;

  // The channel's value scaled to 0..255; `none` when the mask is empty.
  uint8_t Get(uint32_t pixel, uint8_t none) const {
    if (Bits == 0) return none;
    const uint32_t v = (pixel & Mask) >> Shift;
    if (Bits >= 8) return uint8_t(v >> (Bits - 8));
    const uint32_t max = (1u << Bits) - 1;
    return uint8_t((v * 255 + max / 2) / max);
  }
};

// What the file and information headers say.
struct TBmpHeader {
  uint32_t PixelOffset = 0;
  uint32_t HeaderSize = 0;
  int64_t Width = 0, Height = 0;  // Height without its sign
  bool TopDown = false;
  unsigned Bpp = 0;
  uint32_t Compression = kBiRgb;
  uint32_t ColorsUsed = 0;
};

// Reads `len` bytes of the file from `offset` into `dst`; throws when it cannot.
using TRowSource = std::function<void(uint64_t offset, size_t len, unsigned char* dst)>;

class TBmpReader {
 public:
  TBmpReader(std::string_view bytes, const std::string& subject, int64_t memoryBudget)
      : FData(reinterpret_cast<const unsigned char*>(bytes.data())),
        FSize(bytes.size()),
        FSubject(subject),
        FMemoryBudget(memoryBudget) {}
  // A file of `fileSize` bytes of which `head` holds at least everything
  // before the pixel data; the rows are read from `rows` a band at a time.
  TBmpReader(std::string_view head, uint64_t fileSize, TRowSource rows, const std::string& subject,
             int64_t memoryBudget)
      : FData(reinterpret_cast<const unsigned char*>(head.data())),
        FSize(fileSize),
        FHeadSize(head.size()),
        FRows(std::move(rows)),
        FSubject(subject),
        FMemoryBudget(memoryBudget) {}

  void Decode(TBitmap32& bitmap);

 private:
  [[noreturn]] void NotBmp(const std::string& why) const {
    throw EPictureError(FSubject + " is not a valid BMP picture (" + why + ")");
  }
  [[noreturn]] void Damaged(const std::string& why) const {
    throw EPictureError(FSubject + " is damaged (" + why + ")");
  }
  [[noreturn]] void Unsupported(const std::string& why) const {
    throw EPictureError(FSubject + " is a kind of BMP picture this program cannot read (" + why + ")");
  }
  TChannel MakeChannel(uint32_t mask) const {
    TChannel c;
    c.Mask = mask;
    if (mask == 0) return c;
    c.Shift = std::countr_zero(mask);
    const uint32_t m = mask >> c.Shift;
    if ((m & (m + 1)) != 0) NotBmp("a colour bit mask is not one run of bits");
    c.Bits = std::popcount(m);
    return c;
  }

  // The signature and both headers, each field checked.
  TBmpHeader ReadHeader() const;
  // The colour masks of 16 and 32 bits a pixel; gives where the palette starts.
  uint64_t ReadMasks(const TBmpHeader& h, uint64_t pos);
  // The palette of 1, 4 and 8 bits a pixel, starting at pos.
  void ReadPalette(const TBmpHeader& h, uint64_t pos);
  // Checks that the rows lie in the file; gives the bytes from row to row.
  uint64_t CheckRows(const TBmpHeader& h) const;
  void DecodeRows(const TBmpHeader& h, uint64_t stride, TBitmap32& temp) const;
  // One row of the file into one row of the picture; true when a 32-bit
  // row without bit fields holds an alpha byte other than 0.
  bool DecodeRow(const TBmpHeader& h, const unsigned char* src, TColor32* dst) const;

  const unsigned char* FData;
  uint64_t FSize;
  // With a row source: the bytes FData holds (the rest is read in bands).
  uint64_t FHeadSize = 0;
  TRowSource FRows;
  const std::string& FSubject;
  int64_t FMemoryBudget;
  TChannel FRed, FGreen, FBlue, FAlpha;
  TColor32 FPalette[256] = {};
};

TBmpHeader TBmpReader::ReadHeader() const {
  const unsigned char* d = FData;
  if (FSize < 2 || d[0] != 'B' || d[1] != 'M') NotBmp("the BMP signature is missing");
  if (FSize < kFileHeaderSize + 4) Damaged("the file ends inside its header");
  TBmpHeader r;
  r.PixelOffset = U32(d + 10);
  r.HeaderSize = U32(d + 14);
  const uint32_t headerSize = r.HeaderSize;
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    Unsupported("an information header of " + std::to_string(headerSize) + " bytes");
  if (FSize < uint64_t(kFileHeaderSize) + headerSize) Damaged("the file ends inside its header");

  const unsigned char* h = d + kFileHeaderSize;
  unsigned planes;
  if (headerSize == 12) {
    r.Width = U16(h + 4);
    r.Height = U16(h + 6);
    planes = U16(h + 8);
    r.Bpp = U16(h + 10);
  } else {
    r.Width = I32(h + 4);
    r.Height = I32(h + 8);
    planes = U16(h + 12);
    r.Bpp = U16(h + 14);
    r.Compression = U32(h + 16);
    r.ColorsUsed = U32(h + 32);
  }
  r.TopDown = r.Height < 0;
  if (r.TopDown) r.Height = -r.Height;
  if (r.Width <= 0 || r.Height == 0)
    NotBmp("a size of " + std::to_string(r.Width) + " x " + std::to_string(r.Height) + " pixels");
  if (planes != 1) NotBmp(std::to_string(planes) + " planes");
  const unsigned bpp = r.Bpp;
  const bool bppValid = headerSize == 12 ? (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24)
                                         : (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32);
  if (!bppValid) NotBmp(std::to_string(bpp) + " bits a pixel");
  switch (r.Compression) {
    case kBiRgb:
      break;
    case kBiBitfields:
      if (bpp != 16 && bpp != 32) NotBmp("bit masks with " + std::to_string(bpp) + " bits a pixel");
      break;
    case kBiRle8:
    case kBiRle4:
      Unsupported("run-length compressed");
    case kBiJpeg:
    case kBiPng:
      Unsupported("an embedded JPEG or PNG picture");
    default:
      NotBmp("unknown compression " + std::to_string(r.Compression));
  }
  return r;
}

uint64_t TBmpReader::ReadMasks(const TBmpHeader& h, uint64_t pos) {
  const unsigned char* info = FData + kFileHeaderSize;
  if (h.Compression == kBiBitfields) {
    const unsigned char* m;
    if (h.HeaderSize == 40) {
      if (pos + 12 > h.PixelOffset) Damaged("the colour masks are missing");
      m = FData + pos;
      pos += 12;
    } else {
      m = info + 40;
    }
    FRed = MakeChannel(U32(m));
    FGreen = MakeChannel(U32(m + 4));
    FBlue = MakeChannel(U32(m + 8));
    if (h.HeaderSize >= 56) FAlpha = MakeChannel(U32(info + 52));
  } else if (h.Bpp == 16) {
    FRed = MakeChannel(0x7C00);
    FGreen = MakeChannel(0x03E0);
    FBlue = MakeChannel(0x001F);
  }
  return pos;
}

void TBmpReader::ReadPalette(const TBmpHeader& h, uint64_t pos) {
  const uint32_t entrySize = h.HeaderSize == 12 ? 3 : 4;
  const uint32_t maxCount = 1u << h.Bpp;
  if (h.ColorsUsed > maxCount)
    NotBmp("a palette of " + std::to_string(h.ColorsUsed) + " colours with " + std::to_string(h.Bpp) +
           " bits a pixel");
  uint32_t count = h.ColorsUsed != 0 ? h.ColorsUsed : maxCount;
  const uint64_t room = (h.PixelOffset - pos) / entrySize;
  if (room < count) {
    // Without a count the full palette is assumed; some writers store less.
    if (h.ColorsUsed != 0 || room == 0) Damaged("the palette runs into the pixel data");
    count = uint32_t(room);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* e = FData + pos + uint64_t(i) * entrySize;
    FPalette[i] = Color32(e[2], e[1], e[0]);
  }
  for (uint32_t i = count; i < 256; ++i) FPalette[i] = clBlack32;
}

uint64_t TBmpReader::CheckRows(const TBmpHeader& h) const {
  // Rows are padded to 4 bytes; the padding of the last row may be missing.
  const uint64_t stride = (uint64_t(h.Width) * h.Bpp + 31) / 32 * 4;
  const uint64_t rowBytes = (uint64_t(h.Width) * h.Bpp + 7) / 8;
  const uint64_t needed = stride * uint64_t(h.Height - 1) + rowBytes;
  if (needed > FSize - h.PixelOffset)
    Damaged("the pixel data needs " + std::to_string(needed) + " bytes, but only " +
            std::to_string(FSize - h.PixelOffset) + " follow the offset " + std::to_string(h.PixelOffset));
  return stride;
}

bool TBmpReader::DecodeRow(const TBmpHeader& h, const unsigned char* src, TColor32* dst) const {
  const unsigned bpp = h.Bpp;
  const int w = int(h.Width);
  bool anyAlpha = false;
  switch (bpp) {
    case 1:
    case 4:
    case 8: {
      const unsigned perByte = 8 / bpp, mask = (1u << bpp) - 1;
      for (int x = 0; x < w; ++x) {
        const unsigned shift = 8 - bpp * (x % perByte + 1);
        dst[x] = FPalette[(src[x / perByte] >> shift) & mask];
      }
      break;
    }
    case 16:
      for (int x = 0; x < w; ++x) {
        const uint32_t v = U16(src + 2 * x);
        dst[x] = Color32(FRed.Get(v, 0), FGreen.Get(v, 0), FBlue.Get(v, 0), FAlpha.Get(v, 255));
      }
      break;
    case 24:
      UnpackPixels24(src, dst, size_t(w), false);
      break;
    case 32:
      if (h.Compression == kBiBitfields) {
        for (int x = 0; x < w; ++x) {
          const uint32_t v = U32(src + 4 * x);
          dst[x] = Color32(FRed.Get(v, 0), FGreen.Get(v, 0), FBlue.Get(v, 0), FAlpha.Get(v, 255));
        }
      } else {
        uint32_t alphas = 0;
        for (int x = 0; x < w; ++x) {
          const unsigned char* p = src + 4 * x;
          dst[x] = Color32(p[2], p[1], p[0], p[3]);
          alphas |= p[3];
        }
        anyAlpha = alphas != 0;
      }
      break;
  }
  return anyAlpha;
}

void TBmpReader::DecodeRows(const TBmpHeader& h, uint64_t stride, TBitmap32& temp) const {
  const int rows = int(h.Height);
  const uint64_t rowBytes = (uint64_t(h.Width) * h.Bpp + 7) / 8;
  std::atomic<bool> anyAlpha{false};
  // Rows of the file [first, last) held at `data` (file row `first` first)
  // into the picture, in parallel.
  auto decode = [&](int first, int last, const unsigned char* data) {
    ParallelFor(last - first, 16, [&](int r0, int r1) {
      bool alpha = false;
      for (int r = first + r0; r < first + r1; ++r) {
        const int y = h.TopDown ? r : rows - 1 - r;
        alpha |= DecodeRow(h, data + stride * uint64_t(r - first), temp.ScanLine(y));
      }
      if (alpha) anyAlpha.store(true, std::memory_order_relaxed);
    });
  };
  if (!FRows) {
    decode(0, rows, FData + h.PixelOffset);
  } else {
    // Bands of about 4 MiB read straight from the file into one buffer.
    const int band = int(std::clamp<uint64_t>((uint64_t(4) << 20) / stride, 1, uint64_t(rows)));
    std::vector<unsigned char> buffer(size_t(stride * uint64_t(band)));
    for (int first = 0; first < rows; first += band) {
      const int last = std::min(rows, first + band);
      // The last row's padding may be missing at the end of the file.
      const uint64_t len = stride * uint64_t(last - first - 1) + rowBytes;
      FRows(h.PixelOffset + stride * uint64_t(first), size_t(len), buffer.data());
      decode(first, last, buffer.data());
    }
  }
  // Many writers leave the fourth byte of 32-bit files at 0: such a picture is opaque.
  if (h.Bpp == 32 && h.Compression == kBiRgb && !anyAlpha) temp.ResetAlpha(255);
}

void TBmpReader::Decode(TBitmap32& bitmap) {
  const TBmpHeader h = ReadHeader();
  CheckPictureSize(h.Width, h.Height, FSubject, FMemoryBudget);

  // After the header: the three colour masks of a 40-byte BI_BITFIELDS header,
  // then the palette, then (at PixelOffset) the rows.
  uint64_t pos = uint64_t(kFileHeaderSize) + h.HeaderSize;
  if (h.PixelOffset < pos)
    Damaged("the pixel data offset " + std::to_string(h.PixelOffset) + " lies inside the header");
  if (h.PixelOffset > FSize)
    Damaged("the pixel data offset " + std::to_string(h.PixelOffset) + " lies past the end of the file (" +
            std::to_string(FSize) + " bytes)");
  if (FRows && FHeadSize < h.PixelOffset) Damaged("the file ends inside its header");
  pos = ReadMasks(h, pos);
  if (h.Bpp <= 8) ReadPalette(h, pos);
  const uint64_t stride = CheckRows(h);

  TBitmap32 temp;
  AllocatePicture(temp, int(h.Width), int(h.Height), FSubject, FMemoryBudget);
  DecodeRows(h, stride, temp);
  bitmap.SwapPixels(temp);
  bitmap.Changed();
}

}  // namespace

namespace {

// The two headers of a 32-bit top-down BMP of the bitmap's size.
std::string BmpHeader32(const TBitmap32& bitmap) {
  if (bitmap.Empty()) throw EPictureError("An empty picture cannot be saved as BMP");
  const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
  const uint32_t imageSize = 4 * w * h;  // at most 2^31 by the bitmap's limits
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  std::string s;
  s += "BM";
  Put32(s, offset + imageSize);
  Put16(s, 0);
  Put16(s, 0);
  Put32(s, offset);
  Put32(s, kInfoHeaderSize);
  Put32(s, w);
  Put32(s, uint32_t(-int32_t(h)));  // negative: rows top row first
  Put16(s, 1);
  Put16(s, 32);
  Put32(s, kBiRgb);
  Put32(s, imageSize);
  s.append(16, '\0');  // pixels per metre x and y, colours used, important colours
  return s;
}

}  // namespace

std::string EncodeBmp32(const TBitmap32& bitmap) {
  std::string s = BmpHeader32(bitmap);
  const size_t offset = s.size();
  const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
  s.resize(offset + size_t(4) * w * h);
  unsigned char* out = reinterpret_cast<unsigned char*>(s.data()) + offset;
  for (uint32_t y = 0; y < h; ++y) {
    const TColor32* row = bitmap.ScanLine(int(y));
    for (uint32_t x = 0; x < w; ++x, out += 4) {
      out[0] = BlueComponent(row[x]);
      out[1] = GreenComponent(row[x]);
      out[2] = RedComponent(row[x]);
      out[3] = AlphaComponent(row[x]);
    }
  }
  return s;
}

void SaveBitmap32ToBmp(const std::filesystem::path& file, const TBitmap32& bitmap) {
  const std::string header = BmpHeader32(bitmap);
  if constexpr (std::endian::native == std::endian::little) {
    // A pixel in memory is B, G, R, A: the rows are the file's bytes as they stand.
    const std::string_view runs[] = {
        header, std::string_view(reinterpret_cast<const char*>(bitmap.Bits()),
                                 size_t(4) * size_t(bitmap.Width()) * size_t(bitmap.Height()))};
    WriteFileAtomic(file, runs);
  } else {
    WriteFileAtomic(file, EncodeBmp32(bitmap));
  }
}

void DecodeBmp(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget) {
  TBmpReader(bytes, kPictureDataSubject, memoryBudget).Decode(bitmap);
}

void DecodeDib(std::string_view info, std::string_view bits, TBitmap32& bitmap, int64_t memoryBudget) {
  const uint64_t total = uint64_t(kFileHeaderSize) + info.size() + bits.size();
  if (total > UINT32_MAX) throw EPictureError(kPictureDataSubject + " is damaged (a bitmap of more than 4 GiB)");
  std::string file;
  file.reserve(size_t(total));
  file += "BM";
  Put32(file, uint32_t(total));
  Put32(file, 0);
  Put32(file, uint32_t(kFileHeaderSize + info.size()));
  file.append(info);
  file.append(bits);
  DecodeBmp(file, bitmap, memoryBudget);
}

void DecodePackedDib(std::string_view dib, TBitmap32& bitmap, int64_t memoryBudget) {
  // The rows start after the header, the masks of a 40-byte BI_BITFIELDS
  // header and the colour table; the reader checks each of them.
  const auto* d = reinterpret_cast<const unsigned char*>(dib.data());
  uint64_t tableEnd = dib.size();
  if (dib.size() >= 4) {
    const uint32_t headerSize = U32(d);
    if (headerSize == 12 && dib.size() >= 12) {
      const unsigned bpp = U16(d + 10);
      tableEnd = 12 + (bpp <= 8 ? 3ull << bpp : 0);
    } else if (headerSize >= kInfoHeaderSize && dib.size() >= kInfoHeaderSize) {
      const unsigned bpp = U16(d + 14);
      const uint32_t compression = U32(d + 16), used = U32(d + 32);
      const uint64_t colours = used != 0 ? used : (bpp <= 8 ? 1ull << bpp : 0);
      const uint64_t masks = headerSize == kInfoHeaderSize && compression == kBiBitfields ? 12 : 0;
      tableEnd = uint64_t(headerSize) + masks + 4 * colours;
    }
  }
  tableEnd = std::min<uint64_t>(tableEnd, dib.size());
  DecodeDib(dib.substr(0, size_t(tableEnd)), dib.substr(size_t(tableEnd)), bitmap, memoryBudget);
}

namespace {

// The rows are read into the bitmap as it is decoded: the file is never held
// whole, but its head (everything before the rows) is.
void LoadBmpFile(const std::filesystem::path& file, const std::string& subject, TBitmap32& bitmap,
                 int64_t memoryBudget) {
  const TReadFile f(file);
  CheckFileSize(f, PictureFileLimit(memoryBudget));
  const uint64_t size = f.Size();
  auto readAt = [&](uint64_t offset, size_t len, unsigned char* dst) {
    if (f.ReadInto(offset, dst, len) != len) throw EFileError("Cannot read \"" + file.string() + "\"");
  };
  // The head: the headers, masks and palette, everything before the rows.
  std::string head(size_t(std::min<uint64_t>(size, 65536)), '\0');
  readAt(0, head.size(), reinterpret_cast<unsigned char*>(head.data()));
  if (head.size() >= kFileHeaderSize) {
    const uint64_t pixelOffset = U32(reinterpret_cast<const unsigned char*>(head.data()) + 10);
    if (pixelOffset > head.size() && pixelOffset <= size) {
      const size_t had = head.size();
      head.resize(size_t(pixelOffset));
      readAt(had, head.size() - had, reinterpret_cast<unsigned char*>(head.data()) + had);
    }
  }
  TBmpReader(head, size, readAt, subject, memoryBudget).Decode(bitmap);
}

}  // namespace

void LoadBmpToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap, int64_t memoryBudget) {
  const std::string subject = "\"" + file.string() + "\"";
  WithinMemory(subject, [&] { LoadBmpFile(file, subject, bitmap, memoryBudget); });
}

}  // namespace qtx
