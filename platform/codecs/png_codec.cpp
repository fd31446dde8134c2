#include "codecs/png_codec.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ini/ini_file.h"

namespace qtx {

// Rows are read and written straight from the bitmap's memory as B, G, R, A.
static_assert(std::endian::native == std::endian::little, "TColor32 is stored as B, G, R, A");

namespace {

// libpng reports errors through PngError, which never returns: it longjmps
// back to the setjmp of the step that called into libpng. The steps that call
// libpng (the Png... functions below taking a png_structp) therefore keep only
// plain data in their frames, and the callbacks never let a C++ exception
// escape into libpng. Objects with destructors live in the callers, which call
// no setjmp themselves.

struct TPngMessage {
  char Text[256];
};

void PngError(png_structp png, png_const_charp msg) {
  if (auto* m = static_cast<TPngMessage*>(png_get_error_ptr(png)))
    std::snprintf(m->Text, sizeof m->Text, "%s", msg ? msg : "unknown error");
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

struct TPngSource {
  const unsigned char* Data;
  size_t Size;
  size_t Pos;
};

void PngRead(png_structp png, png_bytep out, size_t length) {
  auto* src = static_cast<TPngSource*>(png_get_io_ptr(png));
  if (length > src->Size - src->Pos) png_error(png, "the file ends too early");
  std::memcpy(out, src->Data + src->Pos, length);
  src->Pos += length;
}

struct TPngHeader {
  png_uint_32 Width;
  png_uint_32 Height;
  int BitsPerPixel;  // as stored, before the conversion
  size_t RowBytes;
};

// Reads the chunks before the image data and sets up the conversion of every
// colour type to 8-bit B, G, R, A. False on a libpng error.
bool PngReadHeader(png_structp png, png_infop info, TPngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  header->BitsPerPixel = bitDepth * png_get_channels(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // The transparent colour is matched on the original samples: libpng expands
  // tRNS to alpha before it reduces 16-bit samples.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // only rows without alpha get it
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header->Width = png_get_image_width(png, info);
  header->Height = png_get_image_height(png, info);
  header->RowBytes = png_get_rowbytes(png, info);
  return true;
}

bool PngReadPixels(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// The chunks after the image data carry nothing we use; a file cut off or
// damaged after the last row still gives the whole picture.
void PngReadEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return;
  png_read_end(png, nullptr);
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Deflate turns one byte into at most 1032 (a 258-byte match coded in 2 bits).
constexpr int64_t kDeflateMaxExpansion = 1032;

// Walks the chunks before libpng sees them: a chunk that claims more bytes
// than the file holds is refused here, before the library allocates for it,
// as long as it comes before the end of the image data (chunks after it are
// of no use and a file cut off there still gives the whole picture). Gives
// the number of bytes in the image data chunks.
int64_t CheckPngChunks(const unsigned char* data, size_t size, const std::string& subject) {
  int64_t imageBytes = 0;
  bool imageSeen = false;
  for (size_t pos = 8; size - pos >= 8;) {
    const uint32_t length = BigEndian32(data + pos);
    const bool image = std::memcmp(data + pos + 4, "IDAT", 4) == 0;
    if (image) imageSeen = true;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) break;
    if (uint64_t(length) + 12 > size - pos) {
      if (imageSeen && !image) break;
      throw EPictureError(subject + " is damaged (a chunk of " + std::to_string(length) +
                          " bytes runs past the end of the file)");
    }
    if (image) imageBytes += length;
    pos += size_t(length) + 12;
  }
  return imageBytes;
}

void DecodePngAs(std::string_view bytes, TBitmap32& bitmap, const std::string& subject, int64_t memoryBudget) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(data, kSignature, 8) != 0)
    throw EPictureError(subject + " is not a valid PNG picture (the PNG signature is missing)");
  // The size from the header chunk is checked before libpng sees it, so an
  // absurd size reads as such and not as a damaged file.
  if (bytes.size() >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0)
    CheckPictureSize(BigEndian32(data + 16), BigEndian32(data + 20), subject, memoryBudget);
  const int64_t imageBytes = CheckPngChunks(data, bytes.size(), subject);

  TPngMessage message{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  if (!png) throw EPictureError(subject + " cannot be read: the PNG library could not start");
  png_infop info = png_create_info_struct(png);
  struct TGuard {
    png_structp& Png;
    png_infop& Info;
    ~TGuard() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
  } guard{png, info};
  if (!info) throw EPictureError(subject + " cannot be read: the PNG library could not start");

  const auto damaged = [&] { return EPictureError(subject + " is damaged (" + message.Text + ")"); };
  TPngSource source{data, bytes.size(), 0};
  png_set_read_fn(png, &source, PngRead);
  // Only the chunks the picture is made of are read (tRNS among them); text,
  // profiles and the like are skipped unread, so no claim of theirs costs
  // memory. (libpng's own chunk size limit only warns and allocates anyway.)
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  TPngHeader header{};
  if (!PngReadHeader(png, info, &header)) throw damaged();
  CheckPictureSize(header.Width, header.Height, subject, memoryBudget);
  CheckPictureData(header.Width, header.Height, header.BitsPerPixel, imageBytes, kDeflateMaxExpansion, subject);
  if (header.RowBytes != size_t(header.Width) * 4)
    throw EPictureError(subject + " uses a PNG pixel format this program cannot read");

  TBitmap32 temp;
  AllocatePicture(temp, int(header.Width), int(header.Height), subject, memoryBudget);
  std::vector<png_bytep> rows;
  try {
    rows.resize(header.Height);
  } catch (const std::bad_alloc&) {
    throw EPictureError(subject + " is too large to be held in memory");
  }
  for (png_uint_32 y = 0; y < header.Height; ++y) rows[y] = reinterpret_cast<png_bytep>(temp.ScanLine(int(y)));
  if (!PngReadPixels(png, rows.data())) throw damaged();
  PngReadEnd(png);

  bitmap.SwapPixels(temp);
  bitmap.Changed();
}

struct TPngSink {
  std::string* Out;
};

void PngWrite(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    sink->Out->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");
}

void PngFlush(png_structp) {}

bool PngWriteAll(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int level,
                 png_bytepp rows, int colourType = PNG_COLOR_TYPE_RGB_ALPHA) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

void DecodePng(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget) {
  DecodePngAs(bytes, bitmap, kPictureDataSubject, memoryBudget);
}

void LoadPngToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap, int64_t memoryBudget) {
  const std::string subject = "\"" + file.string() + "\"";
  WithinMemory(subject, [&] {
    const std::string bytes = ReadFileBytes(file, PictureFileLimit(memoryBudget));
    DecodePngAs(bytes, bitmap, subject, memoryBudget);
  });
}

namespace {

// The PNG file of `rows` (height rows of width pixels in `colourType`'s
// layout), written through libpng.
std::string EncodeRows(const std::vector<png_bytep>& rows, int width, int compressionLevel, int colourType) {
  std::string out;
  TPngMessage message{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  if (!png) throw EPictureError("The PNG library could not start");
  png_infop info = png_create_info_struct(png);
  struct TGuard {
    png_structp& Png;
    png_infop& Info;
    ~TGuard() { png_destroy_write_struct(&Png, Info ? &Info : nullptr); }
  } guard{png, info};
  if (!info) throw EPictureError("The PNG library could not start");
  TPngSink sink{&out};
  png_set_write_fn(png, &sink, PngWrite, PngFlush);
  if (!PngWriteAll(png, info, png_uint_32(width), png_uint_32(rows.size()), std::clamp(compressionLevel, 0, 9),
                   const_cast<png_bytepp>(rows.data()), colourType))
    throw EPictureError(std::string("The picture could not be encoded as PNG (") + message.Text + ")");
  return out;
}

}  // namespace

std::string EncodePng(const TBitmap32& bitmap, int compressionLevel) {
  if (bitmap.Empty()) throw EPictureError("An empty picture cannot be saved as PNG");
  // libpng copies each row before it swaps the colour bytes, so the bitmap is
  // only read.
  std::vector<png_bytep> rows(bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y)
    rows[y] = reinterpret_cast<png_bytep>(const_cast<TColor32*>(bitmap.ScanLine(y)));
  return EncodeRows(rows, bitmap.Width(), compressionLevel, PNG_COLOR_TYPE_RGB_ALPHA);
}

std::string EncodePngGreyAlpha(const TBitmap32& bitmap, int compressionLevel) {
  if (bitmap.Empty()) throw EPictureError("An empty picture cannot be saved as PNG");
  // Grey (the weighted grey of each pixel) and alpha, two bytes a pixel.
  const int w = bitmap.Width(), h = bitmap.Height();
  std::vector<png_byte> bytes(size_t(w) * size_t(h) * 2);
  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) {
    png_bytep row = rows[y] = bytes.data() + size_t(y) * size_t(w) * 2;
    const TColor32* p = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[2 * x] = png_byte(Intensity(p[x]));
      row[2 * x + 1] = png_byte(AlphaComponent(p[x]));
    }
  }
  return EncodeRows(rows, w, compressionLevel, PNG_COLOR_TYPE_GRAY_ALPHA);
}

void SaveBitmap32ToPng(const std::filesystem::path& file, const TBitmap32& bitmap) {
  WriteFileAtomic(file, EncodePng(bitmap, 9));
}

}  // namespace qtx
