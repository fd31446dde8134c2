#include "codecs/bmp_codec.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "ini/ini_file.h"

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

class TBmpReader {
 public:
  TBmpReader(std::string_view bytes, const std::string& subject)
      : FData(reinterpret_cast<const unsigned char*>(bytes.data())), FSize(bytes.size()), FSubject(subject) {}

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

  const unsigned char* FData;
  size_t FSize;
  const std::string& FSubject;
};

void TBmpReader::Decode(TBitmap32& bitmap) {
  const unsigned char* d = FData;
  if (FSize < 2 || d[0] != 'B' || d[1] != 'M') NotBmp("the BMP signature is missing");
  if (FSize < kFileHeaderSize + 4) Damaged("the file ends inside its header");
  const uint32_t pixelOffset = U32(d + 10);
  const uint32_t headerSize = U32(d + 14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    Unsupported("an information header of " + std::to_string(headerSize) + " bytes");
  if (FSize < uint64_t(kFileHeaderSize) + headerSize) Damaged("the file ends inside its header");

  const unsigned char* h = d + kFileHeaderSize;
  int64_t width, height;
  unsigned planes, bpp;
  uint32_t compression = kBiRgb, colorsUsed = 0;
  if (headerSize == 12) {
    width = U16(h + 4);
    height = U16(h + 6);
    planes = U16(h + 8);
    bpp = U16(h + 10);
  } else {
    width = I32(h + 4);
    height = I32(h + 8);
    planes = U16(h + 12);
    bpp = U16(h + 14);
    compression = U32(h + 16);
    colorsUsed = U32(h + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height == 0)
    NotBmp("a size of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  if (planes != 1) NotBmp(std::to_string(planes) + " planes");
  const bool bppValid = headerSize == 12 ? (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24)
                                         : (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32);
  if (!bppValid) NotBmp(std::to_string(bpp) + " bits a pixel");
  switch (compression) {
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
      NotBmp("unknown compression " + std::to_string(compression));
  }
  CheckPictureSize(width, height, FSubject);

  // After the header: the three colour masks of a 40-byte BI_BITFIELDS header,
  // then the palette, then (at pixelOffset) the rows.
  uint64_t pos = uint64_t(kFileHeaderSize) + headerSize;
  if (pixelOffset < pos)
    Damaged("the pixel data offset " + std::to_string(pixelOffset) + " lies inside the header");
  if (pixelOffset > FSize)
    Damaged("the pixel data offset " + std::to_string(pixelOffset) + " lies past the end of the file (" +
            std::to_string(FSize) + " bytes)");

  TChannel red, green, blue, alpha;
  if (compression == kBiBitfields) {
    const unsigned char* m;
    if (headerSize == 40) {
      if (pos + 12 > pixelOffset) Damaged("the colour masks are missing");
      m = d + pos;
      pos += 12;
    } else {
      m = h + 40;
    }
    red = MakeChannel(U32(m));
    green = MakeChannel(U32(m + 4));
    blue = MakeChannel(U32(m + 8));
    if (headerSize >= 56) alpha = MakeChannel(U32(h + 52));
  } else if (bpp == 16) {
    red = MakeChannel(0x7C00);
    green = MakeChannel(0x03E0);
    blue = MakeChannel(0x001F);
  }

  TColor32 palette[256];
  uint32_t paletteCount = 0;
  if (bpp <= 8) {
    const uint32_t entrySize = headerSize == 12 ? 3 : 4;
    const uint32_t maxCount = 1u << bpp;
    if (colorsUsed > maxCount)
      NotBmp("a palette of " + std::to_string(colorsUsed) + " colours with " + std::to_string(bpp) + " bits a pixel");
    paletteCount = colorsUsed != 0 ? colorsUsed : maxCount;
    const uint64_t room = (pixelOffset - pos) / entrySize;
    if (room < paletteCount) {
      // Without a count the full palette is assumed; some writers store less.
      if (colorsUsed != 0 || room == 0) Damaged("the palette runs into the pixel data");
      paletteCount = uint32_t(room);
    }
    for (uint32_t i = 0; i < paletteCount; ++i) {
      const unsigned char* e = d + pos + uint64_t(i) * entrySize;
      palette[i] = Color32(e[2], e[1], e[0]);
    }
    for (uint32_t i = paletteCount; i < 256; ++i) palette[i] = clBlack32;
  }

  // Rows are padded to 4 bytes; the padding of the last row may be missing.
  const uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
  const uint64_t rowBytes = (uint64_t(width) * bpp + 7) / 8;
  const uint64_t needed = stride * uint64_t(height - 1) + rowBytes;
  if (needed > FSize - pixelOffset)
    Damaged("the pixel data needs " + std::to_string(needed) + " bytes, but only " +
            std::to_string(FSize - pixelOffset) + " follow the offset " + std::to_string(pixelOffset));

  TBitmap32 temp;
  AllocatePicture(temp, int(width), int(height), FSubject);
  const int w = int(width), rows = int(height);
  bool anyAlpha = false;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* src = d + pixelOffset + stride * uint64_t(topDown ? y : rows - 1 - y);
    TColor32* dst = temp.ScanLine(y);
    switch (bpp) {
      case 1:
      case 4:
      case 8: {
        const unsigned perByte = 8 / bpp, mask = (1u << bpp) - 1;
        for (int x = 0; x < w; ++x) {
          const unsigned shift = 8 - bpp * (x % perByte + 1);
          dst[x] = palette[(src[x / perByte] >> shift) & mask];
        }
        break;
      }
      case 16:
        for (int x = 0; x < w; ++x) {
          const uint32_t v = U16(src + 2 * x);
          dst[x] = Color32(red.Get(v, 0), green.Get(v, 0), blue.Get(v, 0), alpha.Get(v, 255));
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) dst[x] = Color32(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        break;
      case 32:
        if (compression == kBiBitfields) {
          for (int x = 0; x < w; ++x) {
            const uint32_t v = U32(src + 4 * x);
            dst[x] = Color32(red.Get(v, 0), green.Get(v, 0), blue.Get(v, 0), alpha.Get(v, 255));
          }
        } else {
          for (int x = 0; x < w; ++x) {
            const unsigned char* p = src + 4 * x;
            dst[x] = Color32(p[2], p[1], p[0], p[3]);
            anyAlpha |= p[3] != 0;
          }
        }
        break;
    }
  }
  // Many writers leave the fourth byte of 32-bit files at 0: such a picture is opaque.
  if (bpp == 32 && compression == kBiRgb && !anyAlpha) temp.ResetAlpha(255);

  bitmap.SwapPixels(temp);
  bitmap.Changed();
}

}  // namespace

std::string EncodeBmp32(const TBitmap32& bitmap) {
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
  s.resize(size_t(offset) + imageSize);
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

void DecodeBmp(std::string_view bytes, TBitmap32& bitmap) { TBmpReader(bytes, kPictureDataSubject).Decode(bitmap); }

void LoadBmpToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap) {
  const std::string bytes = ReadFileBytes(file);
  const std::string subject = "\"" + file.string() + "\"";
  TBmpReader(bytes, subject).Decode(bitmap);
}

}  // namespace qtx
