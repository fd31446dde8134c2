/*
 * Decodes TIFF data into a TBitmap32 and encodes a TBitmap32 as TIFF data, with libtiff working
 * through callbacks on a byte buffer in memory. Decoding checks the signature and the claimed
 * size, then either copies plain 8-bit RGB(A) row by row or lets the library convert other layouts
 * to RGBA and makes the colours straight again. The pixels land in a temporary bitmap, which is
 * swapped into the target at the end. Encoding uses the same stream type with a string that grows
 * as the library writes. The library holds the stream and the message record by address, so both
 * must outlive the open handle.
 */
#include "codecs/tiff_codec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ini/ini_file.h"

namespace qtx {

namespace {

// --- messages ---

// The first error the library reports for one file; later ones mostly follow from it.
struct TTiffMessages {
  char Text[256] = {};
  bool Failed = false;
};

// The message goes through body first because the module name is optional; a long text is cut to
// fit and stays terminated. Since only the first call stores anything, Text keeps the cause and
// not its consequences.
int TiffErrorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* m = static_cast<TTiffMessages*>(user);
  if (m && !m->Failed) {
    m->Failed = true;
    char body[200];
    std::vsnprintf(body, sizeof body, fmt, ap);
    if (module && *module)
      std::snprintf(m->Text, sizeof m->Text, "%s: %s", module, body);
    else
      std::snprintf(m->Text, sizeof m->Text, "%s", body);
  }
  return 1;  // handled: the library's global handler stays silent
}

int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// --- memory streams ---

// One stream serves both directions: reading looks at Data/Size; writing
// grows Out (and then Data/Size follow it).
struct TTiffStream {
  const unsigned char* Data = nullptr;
  size_t Size = 0;
  std::string* Out = nullptr;
  // May lie past Size after a seek: reading there gives 0 bytes, writing there fills the gap.
  uint64_t Pos = 0;

  // Growing Out can move its memory, which leaves Data dangling, so the callbacks that use Data or
  // Size call this first. It does nothing for a stream that only reads.
  void Sync() {
    if (Out) {
      Data = reinterpret_cast<const unsigned char*>(Out->data());
      Size = Out->size();
    }
  }
};

TTiffStream& StreamOf(thandle_t h) { return *static_cast<TTiffStream*>(h); }

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  TTiffStream& s = StreamOf(h);
  s.Sync();
  // The position test must come before the subtraction below, which would wrap to a huge count for
  // a position past the end.
  if (n <= 0 || s.Pos >= s.Size) return 0;
  // A request across the end is shortened: with Size 100, Pos 90 and n 20, 10 bytes are copied and
  // 10 is returned.
  const size_t count = size_t(std::min<uint64_t>(uint64_t(n), s.Size - s.Pos));
  std::memcpy(buf, s.Data + s.Pos, count);
  s.Pos += count;
  return tmsize_t(count);
}

tmsize_t TiffWrite(thandle_t h, void* buf, tmsize_t n) {
  TTiffStream& s = StreamOf(h);
  if (!s.Out || n < 0) return 0;
  try {
    const uint64_t end = s.Pos + uint64_t(n);
    if (end > s.Out->max_size()) return 0;
    // Out only ever grows here. Writing 4 bytes at position 8 of a 100-byte file overwrites them
    // in place, which the library needs to fill in offsets it learns later; the same write on an
    // 8-byte file grows it to 12.
    if (end > s.Out->size()) s.Out->resize(size_t(end), '\0');  // a gap after a far seek reads as zeros
    std::memcpy(s.Out->data() + s.Pos, buf, size_t(n));
  } catch (...) {
    return 0;  // nothing may escape into the library
  }
  s.Pos += uint64_t(n);
  s.Sync();
  return n;
}

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  TTiffStream& s = StreamOf(h);
  s.Sync();
  // Relative seeks carry negative steps as wrapped unsigned values.
  const int64_t step = static_cast<int64_t>(offset);
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      // An absolute position is taken as unsigned, without the signed step. The limit keeps Pos
      // within int64_t, so the cast for SEEK_CUR stays non-negative.
      if (offset > uint64_t(INT64_MAX)) return toff_t(-1);
      s.Pos = offset;
      return s.Pos;
    case SEEK_CUR:
      base = int64_t(s.Pos);
      break;
    case SEEK_END:
      base = int64_t(s.Size);
      break;
    default:
      return toff_t(-1);
  }
  // Both tests avoid signed overflow, as base is not negative. From position 100, a step of -20
  // arrives as 2^64 - 20, is cast back to -20 and gives 80; a step of -120 would end at -20 and is
  // refused. A refused seek leaves Pos where it was.
  if ((step < 0 && base + step < 0) || (step > 0 && base > INT64_MAX - step)) return toff_t(-1);
  s.Pos = uint64_t(base + step);
  return s.Pos;
}

// Nothing to release: the stream and its buffer belong to the caller, who still needs the output
// after the handle is closed.
int TiffClose(thandle_t) { return 0; }

toff_t TiffSize(thandle_t h) {
  TTiffStream& s = StreamOf(h);
  s.Sync();
  return s.Size;
}

// Reporting that no mapping is possible makes the library fetch its data through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// maxAllocation: the largest single allocation the library may make (0: no limit).
TIFF* OpenTiff(TTiffStream& stream, const char* mode, TTiffMessages& messages, int64_t maxAllocation) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // No message is recorded on this path, so the callers fall back to their own generic text.
  if (!options) return nullptr;
  if (maxAllocation > 0) TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxAllocation));
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffErrorHandler, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarningHandler, nullptr);
  TIFF* tif = TIFFClientOpenExt("memory", mode, &stream, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                TiffUnmap, options);
  // The library copies what it needs from the options while opening, so they are freed whether or
  // not the open succeeded.
  TIFFOpenOptionsFree(options);
  return tif;
}

// Must be declared after the stream and the messages: it is then destroyed before them, and
// closing a handle may still write to the one and report to the other.
struct TTiffGuard {
  TIFF* Tif;
  ~TTiffGuard() {
    if (Tif) TIFFClose(Tif);
  }
};

// --- reading ---

uint8_t Unpremultiply(uint32_t c, uint32_t a) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); }

// 8-bit RGB(A) in strips, rows top first, alpha unassociated (or none).
bool IsPlainRgb(TIFF* tif, uint16_t* samples) {
  uint16_t photometric = 0, bits = 0, spp = 0, planar = 0, orientation = 0, extraCount = 0;
  uint16_t* extraTypes = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB) return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
  if (bits != 8 || planar != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT || TIFFIsTiled(tif))
    return false;
  // The extra sample must be declared as unassociated alpha. Four samples with associated alpha
  // fail both tests and go through ReadConverted, which divides the colours by their alpha.
  const bool rgb = spp == 3 && extraCount == 0;
  const bool rgba = spp == 4 && extraCount == 1 && extraTypes && extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
  *samples = spp;
  return rgb || rgba;
}

bool ReadPlainRgb(TIFF* tif, TBitmap32& temp, uint16_t samples) {
  const size_t width = size_t(temp.Width());
  // TIFFReadScanline is not told how large the buffer is, so the row length the library will write
  // must match the buffer exactly.
  if (TIFFScanlineSize64(tif) != uint64_t(width) * samples) return false;
  std::vector<uint8_t> row(width * samples);
  for (int y = 0; y < temp.Height(); ++y) {
    if (TIFFReadScanline(tif, row.data(), uint32_t(y), 0) < 0) return false;
    TColor32* dst = temp.ScanLine(y);
    const uint8_t* p = row.data();
    for (size_t x = 0; x < width; ++x, p += samples)
      dst[x] = Color32(p[0], p[1], p[2], samples == 4 ? p[3] : 255);
  }
  return true;
}

// The library's RGBA conversion writes A, B, G, R words (red in the low byte)
// with premultiplied colours; they become straight TColor32 in place.
bool ReadConverted(TIFF* tif, TBitmap32& temp) {
  // The library writes straight into the bitmap's own pixels, which saves a second raster of the
  // same size. The caller passes a temporary bitmap, so a failure halfway does no harm to the
  // target.
  uint32_t* raster = temp.Bits();
  if (!TIFFReadRGBAImageOriented(tif, uint32_t(temp.Width()), uint32_t(temp.Height()), raster, ORIENTATION_TOPLEFT,
                                 1))
    return false;
  const size_t count = size_t(temp.Width()) * size_t(temp.Height());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = raster[i];
    const uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF, a = v >> 24;
    // Opaque pixels need no division, and alpha 0 must not reach it. In between, a red of 64 at
    // alpha 128 becomes (64 * 255 + 64) / 128 = 128; a colour larger than its alpha is capped at
    // 255.
    if (a == 255)
      raster[i] = Color32(uint8_t(r), uint8_t(g), uint8_t(b));
    else if (a == 0)
      raster[i] = 0;
    else
      raster[i] = Color32(Unpremultiply(r, a), Unpremultiply(g, a), Unpremultiply(b, a), uint8_t(a));
  }
  return true;
}

// How many bytes one byte of compressed data can give at most, for the
// compressions where that is bounded (0 for the others): PackBits repeats a
// byte at most 128 times for 2 bytes, LZW as in GIF (codes of 9 to 12 bits),
// Deflate 1032 times.
int64_t TiffMaxExpansion(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 2731;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return 1032;
    // CheckTiffData takes 0 as "no bound known" and skips its check.
    default: return 0;
  }
}

// Refuses a picture whose strips or tiles cannot hold the size it claims, for
// the compressions with a bounded expansion. Every pixel has at least one
// sample of BitsPerSample bits. A strip or tile holds the part of its bytes
// that lies in the file, and all of them together no more than the file.
void CheckTiffData(TIFF* tif, uint32_t width, uint32_t height, size_t fileSize, const std::string& subject) {
  uint16_t compression = COMPRESSION_NONE, bits = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  const int64_t expansion = TiffMaxExpansion(compression);
  if (expansion == 0) return;
  // With 0 bits the needed size would come out as 0 and the loop below would count nothing.
  bits = std::max<uint16_t>(bits, 1);
  // Counting stops once the data is known to be enough.
  const uint64_t needed = (uint64_t(width) * height * bits + 7) / 8;
  uint64_t dataBytes = 0;
  const uint32_t count = TIFFNumberOfStrips(tif);
  // For 1000 x 1000 pixels of 8 bits, 1000000 bytes are needed; with Deflate the loop stops once
  // it has counted 969 bytes, as 969 * 1032 = 1000008.
  for (uint32_t i = 0; i < count && dataBytes < fileSize && dataBytes * uint64_t(expansion) < needed; ++i) {
    // Clamping the start keeps the subtraction below from wrapping. In a file of 1000 bytes, a
    // strip of 500 bytes at offset 900 counts as 100, and one at offset 2000 counts as 0.
    const uint64_t start = std::min<uint64_t>(TIFFGetStrileOffset(tif, i), fileSize);
    dataBytes += std::min<uint64_t>(TIFFGetStrileByteCount(tif, i), fileSize - start);
  }
  CheckPictureData(width, height, bits, int64_t(std::min<uint64_t>(dataBytes, fileSize)), expansion, subject);
}

void DecodeTiffAs(std::string_view bytes, TBitmap32& bitmap, const std::string& subject, int64_t memoryBudget) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // II marks little-endian and MM big-endian files. The number after it is 42 for classic TIFF and
  // 43 for BigTIFF, stored in the file's own byte order, hence the mirrored tests.
  const bool little = bytes.size() >= 4 && data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) &&
                      data[3] == 0;
  const bool big = bytes.size() >= 4 && data[0] == 'M' && data[1] == 'M' && data[2] == 0 &&
                   (data[3] == 42 || data[3] == 43);
  if (!little && !big) throw EPictureError(subject + " is not a valid TIFF picture (the TIFF signature is missing)");

  TTiffStream stream;
  stream.Data = data;
  stream.Size = bytes.size();
  TTiffMessages messages;
  // The library's buffers hold a strip or a tile of samples.
  TTiffGuard guard{OpenTiff(stream, "rm", messages, PictureLibraryMemoryLimit(memoryBudget))};
  TIFF* tif = guard.Tif;
  // Reads the messages when it is called, so each throw carries what the library has reported up
  // to then.
  const auto damaged = [&] {
    return EPictureError(subject + " is damaged (" + (messages.Failed ? messages.Text : "unreadable data") + ")");
  };
  if (!tif) throw damaged();

  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
    throw damaged();
  if (width == 0 || height == 0)
    throw EPictureError(subject + " is not a valid TIFF picture (a size of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels)");
  CheckPictureSize(width, height, subject, memoryBudget);
  CheckTiffData(tif, width, height, bytes.size(), subject);

  uint16_t samples = 0;
  const bool plain = IsPlainRgb(tif, &samples);
  // TIFFRGBAImageOK expects a buffer of 1024 characters for its reason.
  char why[1024] = {};
  if (!plain && !TIFFRGBAImageOK(tif, why))
    throw EPictureError(subject + " is a kind of TIFF picture this program cannot read (" + why + ")");

  TBitmap32 temp;
  AllocatePicture(temp, int(width), int(height), subject, memoryBudget);
  bool ok;
  // ReadPlainRgb allocates a row buffer, so running out of memory is still possible after the
  // bitmap itself was allocated.
  try {
    ok = plain ? ReadPlainRgb(tif, temp, samples) : ReadConverted(tif, temp);
  } catch (const std::bad_alloc&) {
    throw EPictureError(subject + " is too large to be held in memory", TPictureErrorKind::TooLarge);
  }
  if (!ok) throw damaged();

  // Reached only when all rows were read; every earlier exit throws and leaves the target as it
  // was.
  bitmap.SwapPixels(temp);
  bitmap.Changed();
}

}  // namespace

void DecodeTiff(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget) {
  DecodeTiffAs(bytes, bitmap, kPictureDataSubject, memoryBudget);
}

void LoadTiffFile(const std::filesystem::path& file, TBitmap32& bitmap, int64_t memoryBudget) {
  const std::string subject = "\"" + file.string() + "\"";
  WithinMemory(subject, [&] {
    // The decoder's stream only points into these bytes, so they must stay alive until it returns.
    const std::string bytes = ReadFileBytes(file, PictureFileLimit(memoryBudget));
    DecodeTiffAs(bytes, bitmap, subject, memoryBudget);
  });
}

std::string EncodeTiff(const TBitmap32& bitmap, bool withAlpha) {
  if (bitmap.Empty()) throw EPictureError("An empty picture cannot be saved as TIFF");
  std::string out;
  TTiffStream stream;
  stream.Out = &out;
  stream.Sync();
  TTiffMessages messages;
  const auto failed = [&] {
    return EPictureError(std::string("The picture could not be encoded as TIFF (") +
                         (messages.Failed ? messages.Text : "unknown error") + ")");
  };
  {
    TTiffGuard guard{OpenTiff(stream, "w", messages, 0)};
    TIFF* tif = guard.Tif;
    if (!tif) throw failed();
    const uint16_t samples = withAlpha ? 4 : 3;
    const uint16_t compression =
        TIFFIsCODECConfigured(COMPRESSION_ADOBE_DEFLATE) ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW;
    // The chain stops at the first tag that fails. The compression has to be set before the
    // predictor, because the predictor tag becomes known to the library only with a codec that
    // supports it.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(bitmap.Width())) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.Height())) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) &&
              TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Without this tag the fourth sample would have no stated meaning, and IsPlainRgb would not
    // take the file as plain RGB with alpha when it is read back.
    if (ok && withAlpha) {
      const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
      ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Comes after the size and sample tags, since the library derives the default rows per strip
    // from the length of a row.
    if (ok) ok = TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (!ok) throw failed();

    std::vector<uint8_t> row(size_t(bitmap.Width()) * samples);
    // Rows go out in ascending order, as a compressed strip can only be written from its first row
    // onwards.
    for (int y = 0; y < bitmap.Height(); ++y) {
      const TColor32* src = bitmap.ScanLine(y);
      uint8_t* p = row.data();
      for (int x = 0; x < bitmap.Width(); ++x, p += samples) {
        p[0] = RedComponent(src[x]);
        p[1] = GreenComponent(src[x]);
        p[2] = BlueComponent(src[x]);
        if (withAlpha) p[3] = AlphaComponent(src[x]);
      }
      if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) throw failed();
    }
    // Flushing here brings out the pending data and the directory while a failure can still be
    // thrown; the guard's destructor cannot report one.
    if (!TIFFFlush(tif) || messages.Failed) throw failed();
  }
  // The block above has closed the handle by now. Closing may write as well and gives no result,
  // so an error there shows only in the messages, and out is complete only from here on.
  if (messages.Failed) throw failed();
  return out;
}

}  // namespace qtx
