#include "document/exchange_stream.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#include "document/file_errors.h"
#include "ini/ini_file.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// Width and height of a block, checked against the data that follows.
void ReadBlockSize(TByteReader& r, int bytesPerPixel, int& w, int& h) {
  w = r.Int32();
  h = r.Int32();
  if (w < 0 || h < 0) throw EStreamError("negative block size");
  const uint64_t bytes = uint64_t(w) * uint64_t(h) * uint64_t(bytesPerPixel);
  if (bytes > r.Remaining()) throw EStreamError("block larger than the data");
}

}  // namespace

void WriteBitmapBlock(TByteWriter& w, const TBitmap32& bitmap) {
  w.Bytes(BitmapBlockHeader(bitmap));
  w.Bytes(BitmapBlockPixels(bitmap));
}

std::string BitmapBlockHeader(const TBitmap32& bitmap) {
  TByteWriter w;
  w.Int32(bitmap.Width());
  w.Int32(bitmap.Height());
  return w.Take();
}

std::string_view BitmapBlockPixels(const TBitmap32& bitmap) {
  // TColor32 in memory is B, G, R, A on the little-endian machines we build for.
  static_assert(std::endian::native == std::endian::little);
  return std::string_view(reinterpret_cast<const char*>(bitmap.Bits()),
                          sizeof(TColor32) * size_t(bitmap.Width()) * size_t(bitmap.Height()));
}

void ReadBitmapBlock(TByteReader& r, TBitmap32& bitmap) {
  int w, h;
  ReadBlockSize(r, 4, w, h);
  TBitmap32 tmp;
  try {
    tmp.SetSize(w, h);
  } catch (const EBitmapSizeError& e) {
    throw EStreamError(e.what());
  }
  if (tmp.Empty()) {
    // A block with one side 0 carries no pixels; a 0 x n block stays 0 x 0.
    r.Bytes(size_t(w) * size_t(h) * 4);
  } else {
    r.Read(tmp.Bits(), size_t(w) * size_t(h) * 4);
  }
  bitmap.SwapPixels(tmp);
  bitmap.Changed();
}

void WriteByteMapBlock(TByteWriter& w, const TByteMap& map) {
  w.Int32(map.Width());
  w.Int32(map.Height());
  w.Bytes(map.Bits(), size_t(map.Width()) * size_t(map.Height()));
}

void ReadByteMapBlock(TByteReader& r, TByteMap& map) {
  int w, h;
  ReadBlockSize(r, 1, w, h);
  TByteMap tmp;
  try {
    tmp.SetSize(w, h);
  } catch (const EBitmapSizeError& e) {
    throw EStreamError(e.what());
  }
  if (tmp.Empty()) {
    r.Bytes(size_t(w) * size_t(h));
  } else {
    r.Read(tmp.Bits(), size_t(w) * size_t(h));
  }
  map = std::move(tmp);
}

std::string EncodeExchangeStream(const TBitmap32& image, const TByteMap& mask) {
  TByteWriter w;
  w.Reserve(16 + size_t(image.Width()) * image.Height() * 4 + size_t(mask.Width()) * mask.Height());
  WriteBitmapBlock(w, image);
  WriteByteMapBlock(w, mask);
  return w.Take();
}

void DecodeExchangeStream(std::string_view data, TBitmap32& image, TByteMap& mask) {
  TByteReader r(data);
  TBitmap32 img;
  TByteMap m;
  ReadBitmapBlock(r, img);
  ReadByteMapBlock(r, m);
  image.SwapPixels(img);
  image.Changed();
  mask = std::move(m);
}

bool WriteExchangeFile(const fs::path& file, const TBitmap32& image, const TByteMap& mask, int tries, int pauseMs) {
  const std::string data = EncodeExchangeStream(image, mask);
  for (int i = 0; i < std::max(tries, 1); ++i) {
    try {
      WriteFileAtomic(file, data);
      return true;
    } catch (const EFileError&) {
      if (i + 1 < tries) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
  }
  return false;
}

void ReadExchangeFile(const fs::path& file, TBitmap32& image, TByteMap& mask, int64_t memoryBudget) {
  try {
    DecodeExchangeStream(ReadFileBytes(file, PictureFileLimit(memoryBudget)), image, mask);
  } catch (const EStreamError&) {
    throw ELoadError(file);
  } catch (const EFileError& e) {
    throw ELoadError(file, e);
  } catch (const std::bad_alloc&) {
    throw ELoadError(file, TooLargeForMemory(file));
  }
}

std::string ReadHandOffFile(const fs::path& file, int tries, int pauseMs) {
  // A hand-off file that belongs to someone else is not ours to read or delete.
#ifdef _WIN32
  // The temporary folder is the user's own; a link or a folder is not read.
  std::error_code linkEc;
  if (!fs::is_regular_file(fs::symlink_status(file, linkEc))) return {};
#else
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return {};
#endif
  // A path of more than 32,767 UTF-16 units is no path: the count and the
  // longest path are all that is read, whatever the file's length.
  constexpr int32_t kMaxPathBytes = 65534;
  std::string bytes;
  bool read = false;
  for (int i = 0; i < std::max(tries, 1) && !read; ++i) {
    try {
      bytes = TReadFile(file).Read(0, 4 + kMaxPathBytes);
      read = true;
    } catch (const EFileError&) {
      if (i + 1 < tries) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
  }
  std::error_code ec;
  fs::remove(file, ec);
  if (!read) return {};
  try {
    TByteReader r(bytes);
    const int32_t n = r.Int32();
    if (n < 0 || n % 2 != 0 || n > kMaxPathBytes) return {};
    return Utf16LEBytesToUtf8(r.Bytes(size_t(n)));
  } catch (const EStreamError&) {
    return {};
  }
}

void WriteHandOffFile(const fs::path& file, std::string_view path) {
  const std::string units = Utf8ToUtf16LEBytes(path);
  TByteWriter w;
  w.Int32(static_cast<int32_t>(units.size()));
  w.Bytes(units);
  WriteFileAtomic(file, w.Data());
}

}  // namespace qtx
