#include "exchange_bmp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "ini/ini_file.h"

// The image library only reads and writes files here: no display, no
// outside converters.
#define cimg_display 0
#define cimg_verbosity 0
#include <CImg.h>

namespace qtx::plugin {

namespace {

uint32_t U32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A stream of its own on an open file, from the file's start: the file is
// read by whoever holds the stream, never opened again by its name.
std::FILE* StreamOf(const TReadFile& in) {
#ifdef _WIN32
  const int handle = ::_dup(in.Handle());
  std::FILE* stream = handle >= 0 ? ::_fdopen(handle, "rb") : nullptr;
  if (!stream && handle >= 0) ::_close(handle);
#else
  const int handle = ::dup(in.Handle());
  std::FILE* stream = handle >= 0 ? ::fdopen(handle, "rb") : nullptr;
  if (!stream && handle >= 0) ::close(handle);
#endif
  if (stream && std::fseek(stream, 0, SEEK_SET) != 0) {
    std::fclose(stream);
    stream = nullptr;
  }
  return stream;
}

}  // namespace

void CheckBmpHeader(std::string_view b, uint64_t fileSize) {
  if (b.size() < kBmpHeaderBytes || b[0] != 'B' || b[1] != 'M') throw EExchangeFileError("not a BMP file");
  const uint32_t offset = U32(b, 0x0A), headerSize = U32(b, 0x0E);
  const int32_t width = int32_t(U32(b, 0x12)), height = int32_t(U32(b, 0x16));
  const uint16_t planes = U16(b, 0x1A), bpp = U16(b, 0x1C);
  const uint32_t compression = U32(b, 0x1E);
  if (headerSize < 40 || planes != 1) throw EExchangeFileError("unknown BMP header");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) throw EExchangeFileError("bad depth");
  if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32))) {
    throw EExchangeFileError("compressed BMP");
  }
  // The palette: every colour the depth can name (the image library reads
  // a shorter one as black), lying between the header and the pixels.
  const uint32_t coloursUsed = U32(b, 0x2E);
  const uint64_t paletteEntries = bpp < 16 ? uint64_t(1) << bpp : 0;
  if (bpp < 16 && coloursUsed != 0 && coloursUsed != paletteEntries) throw EExchangeFileError("bad BMP colour count");
  if (uint64_t(14) + headerSize + 4 * paletteEntries > offset) throw EExchangeFileError("BMP palette outside the header");
  if (width <= 0 || height == 0 || height == INT32_MIN) throw EExchangeFileError("bad BMP size");
  const int64_t h = std::llabs(int64_t(height));
  if (int64_t(width) * h > kMaxExchangePixels) throw EExchangeFileError("BMP too large");
  const int64_t rowBytes = (int64_t(width) * bpp + 31) / 32 * 4;
  if (offset < 14 + headerSize || offset > fileSize || uint64_t(rowBytes * h) > fileSize - offset) {
    throw EExchangeFileError("BMP pixels outside the file");
  }
}

void SaveExchangeBmp(const TExchangeImage& image, const std::filesystem::path& file) {
  if (image.Width <= 0 || image.Height <= 0 || image.Channels < 3) throw EExchangeFileError("empty exchange image");
  try {
    // A shared view of the pixels: nothing is copied.
    const cimg_library::CImg<unsigned char> view(image.Data.data(), unsigned(image.Width), unsigned(image.Height), 1,
                                                 unsigned(image.Channels), true);
    view.get_shared_channels(0, 2).save_bmp(file.string().c_str());
  } catch (const cimg_library::CImgException& e) {
    throw EExchangeFileError(std::string("Cannot write \"") + file.string() + "\": " + e.what());
  }
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) != uint64_t(54 + (image.Width * 3 + 3) / 4 * 4 * int64_t(image.Height))) {
    throw EExchangeFileError("Cannot write \"" + file.string() + "\"");
  }
}

TExchangeImage LoadExchangeBmp(const std::filesystem::path& file) {
  cimg_library::CImg<unsigned char> loaded;
  try {
    // Opened as every reader of the program opens a file: a pipe or a device
    // in the exchange file's place is refused, never waited on. The image
    // library reads the same open file, whose header was checked.
    const TReadFile in(file);
    CheckBmpHeader(in.Read(0, kBmpHeaderBytes), in.Size());
    std::FILE* stream = StreamOf(in);
    if (!stream) throw EExchangeFileError("Cannot read \"" + file.string() + "\": " + std::strerror(errno));
    try {
      loaded.load_bmp(stream);
    } catch (...) {
      std::fclose(stream);
      throw;
    }
    std::fclose(stream);
  } catch (const EFileError& e) {
    throw EExchangeFileError(e.what());
  } catch (const cimg_library::CImgException& e) {
    throw EExchangeFileError(std::string("Cannot read \"") + file.string() + "\": " + e.what());
  } catch (const std::bad_alloc&) {
    throw EExchangeFileError("\"" + file.string() + "\" is too large to be held in memory");
  }
  TExchangeImage image = [&] {
    try {
      return TExchangeImage(int32_t(loaded.width()), int32_t(loaded.height()), 3);
    } catch (const std::bad_alloc&) {
      throw EExchangeFileError("\"" + file.string() + "\" is too large to be held in memory");
    }
  }();
  for (int c = 0; c < 3; ++c) {
    const int from = std::min(c, loaded.spectrum() - 1);
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) image.At(x, y, c) = loaded(x, y, 0, from);
  }
  return image;
}

}  // namespace qtx::plugin
