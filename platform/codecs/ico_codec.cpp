/*
 * Decode checks the icon directory, has Probe read the header of each image in turn, keeps the
 * best one and passes it to DecodePng or DecodeDib. Both fill a temporary bitmap that is swapped
 * into the caller's only at the end, so an exception on the way cannot leave a half-drawn target.
 * DecodeDib relies on the header checks made in Probe and on the size check in Decode, so that
 * order must stay. The reader copies nothing from its input, so the bytes and the subject must
 * outlive it.
 */
#include "codecs/ico_codec.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "codecs/png_codec.h"
#include "ini/ini_file.h"

namespace qtx {

namespace {

constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
constexpr uint32_t kDibHeaderSize = 40;
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since a top byte of 128 or more shifted as int would
// reach the sign bit. Reading byte by byte also works at unaligned offsets.
uint32_t U32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const unsigned char* p) { return static_cast<int32_t>(U32(p)); }
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// One image of the icon: where its data lies and what its own header says.
struct TIconImage {
  const unsigned char* Data = nullptr;
  size_t Size = 0;
  bool Png = false;
  int64_t Width = 0, Height = 0;  // for a DIB: the colour rows only
  int Depth = 0;                  // bits a pixel
};

class TIcoReader {
 public:
  TIcoReader(std::string_view bytes, const std::string& subject, int64_t memoryBudget)
      : FData(reinterpret_cast<const unsigned char*>(bytes.data())),
        FSize(bytes.size()),
        FSubject(subject),
        FMemoryBudget(memoryBudget) {}

  void Decode(TBitmap32& bitmap);

 private:
  [[noreturn]] void NotIcon(const std::string& why) const {
    throw EPictureError(FSubject + " is not a valid icon (" + why + ")");
  }
  [[noreturn]] void Damaged(const std::string& why) const {
    throw EPictureError(FSubject + " is damaged (" + why + ")");
  }
  [[noreturn]] void Unsupported(const std::string& why) const {
    throw EPictureError(FSubject + " is a kind of icon this program cannot read (" + why + ")");
  }

  TIconImage Probe(int index) const;
  // Sizes temp once the image's rows are known to lie in the file.
  void DecodeDib(const TIconImage& image, TBitmap32& temp) const;

  const unsigned char* FData;
  size_t FSize;
  // A reference, not a copy: both callers use the reader within one full expression, so the string
  // they pass lives long enough.
  const std::string& FSubject;
  int64_t FMemoryBudget;
};

// Needs a directory already known to hold the entry. One bad image rejects the whole icon, even if
// a larger sound one would have been chosen.
TIconImage TIcoReader::Probe(int index) const {
  const unsigned char* e = FData + kDirectorySize + kEntrySize * size_t(index);
  const uint32_t size = U32(e + 8);
  const uint32_t offset = U32(e + 12);
  const std::string which = "image " + std::to_string(index + 1);
  // Comparing with the remaining bytes avoids a sum that could wrap in 32 bits: with 120 bytes and
  // offset 100, a size of 30 exceeds the 20 left.
  if (offset > FSize || size > FSize - offset) Damaged(which + " lies outside the file");

  TIconImage image;
  image.Data = FData + offset;
  image.Size = size;
  const unsigned char* d = image.Data;
  if (size >= 8 && std::memcmp(d, kPngSignature, 8) == 0) {
    // Signature, then the header chunk: length, "IHDR", width, height, depth, colour type, ...
    if (size < 33 || std::memcmp(d + 12, "IHDR", 4) != 0) Damaged(which + " is a PNG image without its header");
    image.Png = true;
    image.Width = BigEndian32(d + 16);
    image.Height = BigEndian32(d + 20);
    int channels = 0;
    // Samples a pixel, so that depths compare with those of DIB images: 8 bits with colour type 6
    // count as 32, a palette image with 8 bits as 8.
    switch (d[25]) {
      case 0: case 3: channels = 1; break;
      case 4: channels = 2; break;
      case 2: channels = 3; break;
      case 6: channels = 4; break;
      default: Damaged(which + " is a PNG image of an unknown colour type");
    }
    image.Depth = d[24] * channels;
    // With both sides within 31 bits, the area computed in Decode cannot overflow int64_t.
    if (image.Width > INT32_MAX || image.Height > INT32_MAX) Damaged(which + " is a PNG image of an impossible size");
    return image;
  }

  if (size < kDibHeaderSize) Damaged(which + " ends inside its header");
  const uint32_t headerSize = U32(d);
  if (headerSize < kDibHeaderSize || headerSize > size)
    Unsupported(which + " has an information header of " + std::to_string(headerSize) + " bytes");
  const int32_t width = I32(d + 4), height = I32(d + 8);
  const unsigned planes = U16(d + 12), bpp = U16(d + 14);
  const uint32_t compression = U32(d + 16);
  // The height must give at least one colour row after halving: 64 means 32 rows, 1 would mean
  // none. Negative heights are refused here too.
  if (width <= 0 || height < 2)
    NotIcon(which + " has a size of " + std::to_string(width) + " x " + std::to_string(height) + " rows");
  if (planes != 1) NotIcon(which + " has " + std::to_string(planes) + " planes");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    Unsupported(which + " has " + std::to_string(bpp) + " bits a pixel");
  if (compression != 0) Unsupported(which + " is compressed");
  image.Width = width;
  image.Height = height / 2;  // colour rows, then as many mask rows
  image.Depth = int(bpp);
  return image;
}

void TIcoReader::DecodeDib(const TIconImage& image, TBitmap32& temp) const {
  const unsigned char* d = image.Data;
  const uint64_t size = image.Size;
  const uint32_t headerSize = U32(d);
  const unsigned bpp = unsigned(image.Depth);
  const uint32_t colorsUsed = U32(d + 32);
  const int width = int(image.Width), height = int(image.Height);  // checked against the limits by the caller

  // Above 8 bits a palette may still be present; it is not used, but its entries must be skipped
  // to find the pixels.
  uint64_t paletteCount = colorsUsed;
  if (bpp <= 8) {
    if (colorsUsed > (1u << bpp)) Damaged("a palette of " + std::to_string(colorsUsed) + " colours");
    if (colorsUsed == 0) paletteCount = 1u << bpp;
  }
  const uint64_t paletteAt = headerSize;
  const uint64_t pixelsAt = paletteAt + paletteCount * 4;
  // Rows are padded to 4 bytes: 17 pixels of 4 bits are 68 bits, which take 12 bytes, while their
  // mask row takes 4.
  const uint64_t colourStride = (uint64_t(width) * bpp + 31) / 32 * 4;
  const uint64_t maskStride = (uint64_t(width) + 31) / 32 * 4;
  const uint64_t maskAt = pixelsAt + colourStride * uint64_t(height);
  if (maskAt > size) Damaged("the colour rows end early");
  const bool hasMask = maskAt + maskStride * uint64_t(height) <= size;

  bool useAlpha = false;
  if (bpp == 32) {
    for (int r = 0; r < height && !useAlpha; ++r) {
      const unsigned char* row = d + pixelsAt + colourStride * uint64_t(r);
      for (int x = 0; x < width; ++x) {
        if (row[4 * x + 3] != 0) {
          useAlpha = true;
          break;
        }
      }
    }
  }
  // Past this line, a picture without useAlpha has a mask, which the pixel loop depends on when it
  // reads mask unchecked.
  if (!useAlpha && !hasMask) Damaged("the transparency mask ends early");
  AllocatePicture(temp, width, height, FSubject, FMemoryBudget);

  TColor32 palette[256] = {};
  // The depth test also keeps a large paletteCount of a 24 or 32 bit image from running past the
  // 256 entries.
  for (uint64_t i = 0; i < paletteCount && bpp <= 8; ++i) {
    const unsigned char* p = d + paletteAt + 4 * i;
    palette[i] = Color32(p[2], p[1], p[0]);
  }
  for (uint64_t i = paletteCount; i < 256 && bpp <= 8; ++i) palette[i] = clBlack32;

  for (int r = 0; r < height; ++r) {
    const unsigned char* row = d + pixelsAt + colourStride * uint64_t(r);
    const unsigned char* mask = hasMask ? d + maskAt + maskStride * uint64_t(r) : nullptr;
    TColor32* dst = temp.ScanLine(height - 1 - r);  // bottom row first
    for (int x = 0; x < width; ++x) {
      TColor32 c;
      switch (bpp) {
        // The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted right by 5.
        case 1: c = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        // Even pixels take the high half of the byte, odd ones the low half: x = 5 is the low half
        // of byte 2.
        case 4: c = palette[(x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4]; break;
        case 8: c = palette[row[x]]; break;
        case 24: c = Color32(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: c = Color32(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]); break;
      }
      if (!useAlpha) {
        const bool transparent = (mask[x >> 3] >> (7 - (x & 7))) & 1;
        c = SetAlpha(c, transparent ? 0 : 255);
      }
      dst[x] = c;
    }
  }
}

void TIcoReader::Decode(TBitmap32& bitmap) {
  if (FSize < kDirectorySize) NotIcon("the file is too short");
  if (U16(FData) != 0 || U16(FData + 2) != 1) NotIcon("the icon header is missing");
  const int count = U16(FData + 4);
  if (count == 0) NotIcon("it holds no image");
  // Three images need 6 + 3 x 16 = 54 bytes; Probe reads its entry without checking this again.
  if (kDirectorySize + kEntrySize * size_t(count) > FSize) Damaged("the file ends inside its directory");

  TIconImage best;
  for (int i = 0; i < count; ++i) {
    const TIconImage image = Probe(i);
    const int64_t area = image.Width * image.Height, bestArea = best.Width * best.Height;
    // The first image is taken unconditionally, so best points at real data even if a PNG header
    // states a size of 0.
    if (i == 0 || area > bestArea || (area == bestArea && image.Depth > best.Depth)) best = image;
  }
  CheckPictureSize(best.Width, best.Height, FSubject, FMemoryBudget);

  TBitmap32 temp;
  if (best.Png) {
    try {
      DecodePng(std::string_view(reinterpret_cast<const char*>(best.Data), best.Size), temp, FMemoryBudget);
    } catch (const EPictureError& e) {
      // The TooLarge kind is kept for the caller; other PNG failures become damage to the icon.
      if (e.Kind() == TPictureErrorKind::TooLarge) throw WithSubject(e, FSubject);
      Damaged(std::string("its PNG image cannot be read: ") + e.what());
    }
  } else {
    DecodeDib(best, temp);
  }
  bitmap.SwapPixels(temp);
  bitmap.Changed();
}

}  // namespace

void DecodeIco(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget) {
  TIcoReader(bytes, kPictureDataSubject, memoryBudget).Decode(bitmap);
}

void LoadIcoFile(const std::filesystem::path& file, TBitmap32& bitmap, int64_t memoryBudget) {
  const std::string subject = "\"" + file.string() + "\"";
  WithinMemory(subject, [&] {
    const std::string bytes = ReadFileBytes(file, PictureFileLimit(memoryBudget));
    TIcoReader(bytes, subject, memoryBudget).Decode(bitmap);
  });
}

}  // namespace qtx
