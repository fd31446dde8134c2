#include "codecs/jpeg_codec.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <cstddef>

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "ini/ini_file.h"

namespace qtx {

namespace {

// libjpeg reports errors through JpegErrorExit, which never returns: it
// longjmps back to the setjmp of the step that called into libjpeg. The steps
// (the Jpeg... functions taking a cinfo) keep only plain data in their frames,
// and the callbacks never let a C++ exception escape into libjpeg. Objects
// with destructors live in the callers, which call no setjmp themselves.

struct TJpegError {
  jpeg_error_mgr Pub;  // first, so libjpeg's pointer is also ours
  std::jmp_buf Jump;
  bool EndIsError;     // running out of data is fatal until the last row is read
  bool OutOfMemory;    // the library's working memory limit was reached
  char Message[JMSG_LENGTH_MAX];
};

TJpegError& ErrorOf(j_common_ptr cinfo) { return *reinterpret_cast<TJpegError*>(cinfo->err); }

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  TJpegError& err = ErrorOf(cinfo);
  (*cinfo->err->format_message)(cinfo, err.Message);
  // Without temporary files the library fails this way when its memory limit is reached.
  const int code = err.Pub.msg_code;
  err.OutOfMemory = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY;
  std::longjmp(err.Jump, 1);
}

void JpegErrorExit(j_common_ptr cinfo) { JpegFail(cinfo); }

[[noreturn]] void JpegFailWith(TJpegError* err, const char* text) {
  std::snprintf(err->Message, sizeof err->Message, "%s", text);
  std::longjmp(err->Jump, 1);
}

// Warnings (level -1) are dropped, except that data ending before the last
// row is an error: the library would fill the rest of the picture with grey.
// The data ends early either with the file or with a marker in the middle of
// the compressed data (a file cut off and closed with an end marker).
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  TJpegError& err = ErrorOf(cinfo);
  ++err.Pub.num_warnings;
  const int code = err.Pub.msg_code;
  if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && err.EndIsError) JpegFail(cinfo);
}

void JpegOutputMessage(j_common_ptr) {}

void InitError(TJpegError& err) {
  jpeg_std_error(&err.Pub);
  err.Pub.error_exit = JpegErrorExit;
  err.Pub.emit_message = JpegEmitMessage;
  err.Pub.output_message = JpegOutputMessage;
  err.EndIsError = true;
  err.OutOfMemory = false;
  err.Message[0] = '\0';
}

// --- writing ---

// Collects the compressed bytes in a std::string.
struct TJpegSink {
  jpeg_destination_mgr Pub;  // first, so libjpeg's pointer is also ours
  std::string* Out;
  JOCTET Buffer[16384];
};

bool SinkAppend(j_compress_ptr cinfo, size_t count) {
  auto* sink = reinterpret_cast<TJpegSink*>(cinfo->dest);
  try {
    sink->Out->append(reinterpret_cast<const char*>(sink->Buffer), count);
    return true;
  } catch (...) {
    return false;
  }
}

void SinkInit(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<TJpegSink*>(cinfo->dest);
  sink->Pub.next_output_byte = sink->Buffer;
  sink->Pub.free_in_buffer = sizeof sink->Buffer;
}

boolean SinkEmpty(j_compress_ptr cinfo) {
  // libjpeg asks for the whole buffer to be taken, whatever free_in_buffer says.
  if (!SinkAppend(cinfo, sizeof(TJpegSink::Buffer))) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  SinkInit(cinfo);
  return TRUE;
}

void SinkTerm(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<TJpegSink*>(cinfo->dest);
  if (!SinkAppend(cinfo, sizeof sink->Buffer - sink->Pub.free_in_buffer)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

bool JpegCompress(jpeg_compress_struct* cinfo, TJpegError* err, TJpegSink* sink, const TBitmap32* bitmap,
                  int quality, bool progressive, bool grayscale, JSAMPLE* row) {
  if (setjmp(err->Jump)) return false;
  jpeg_create_compress(cinfo);
  cinfo->dest = &sink->Pub;
  cinfo->image_width = JDIMENSION(bitmap->Width());
  cinfo->image_height = JDIMENSION(bitmap->Height());
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  if (grayscale) jpeg_set_colorspace(cinfo, JCS_GRAYSCALE);
  if (progressive) jpeg_simple_progression(cinfo);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    const TColor32* src = bitmap->ScanLine(int(cinfo->next_scanline));
    PackPixels24(src, row, size_t(bitmap->Width()), true);
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

// --- reading ---

// A progressive picture is put together scan by scan, each scan a pass over
// the whole picture; encoders write a few dozen at most.
constexpr int kMaxJpegScans = 1000;

void JpegProgress(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
  TJpegError& err = ErrorOf(cinfo);
  std::snprintf(err.Message, sizeof err.Message, "more than %d scans", kMaxJpegScans);
  std::longjmp(err.Jump, 1);
}

// A progressive picture keeps 2 bytes for each sample of each component (at
// most 4 full-size components) until its last scan is read.
long JpegMemoryLimit(int64_t memoryBudget) {
  return long(std::min<int64_t>(PictureLibraryMemoryLimit(memoryBudget), std::numeric_limits<long>::max()));
}

// In a sequential Huffman-coded picture every block of a component takes at
// least 2 bits (its DC difference and the end of its AC run) and covers at
// most 32 x 32 pixels (sampling factors up to 4): 4096 pixels a byte.
// Progressive and arithmetic-coded pictures have no such bound.
constexpr int64_t kHuffmanMaxPixelsPerByte = 4096;

struct TJpegHeader {
  JDIMENSION Width;
  JDIMENSION Height;
  bool Supported;    // a colour space we convert
  bool BoundByData;  // sequential and Huffman-coded
};

bool JpegReadHeader(jpeg_decompress_struct* cinfo, TJpegError* err, const unsigned char* data, size_t size,
                    long memoryLimit, jpeg_progress_mgr* progress, TJpegHeader* header) {
  if (setjmp(err->Jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = memoryLimit;
  cinfo->progress = progress;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  header->Supported = true;
  header->BoundByData = !cinfo->progressive_mode && !cinfo->arith_code;
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_RGB:
    case JCS_YCbCr:
      cinfo->out_color_space = JCS_RGB;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo->out_color_space = JCS_CMYK;
      break;
    default:
      header->Supported = false;
      return true;
  }
  jpeg_calc_output_dimensions(cinfo);
  header->Width = cinfo->output_width;
  header->Height = cinfo->output_height;
  return true;
}

uint8_t MulDiv255(unsigned a, unsigned b) { return uint8_t((a * b + 127) / 255); }

// Starts the decompression; a progressive picture is read to its end here,
// before the bitmap is allocated.
bool JpegStart(jpeg_decompress_struct* cinfo, TJpegError* err, const TJpegHeader* header) {
  if (setjmp(err->Jump)) return false;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != header->Width || cinfo->output_height != header->Height)
    JpegFailWith(err, "the picture size changed while reading");
  return true;
}

bool JpegReadPixels(jpeg_decompress_struct* cinfo, TJpegError* err, TBitmap32* bitmap, JSAMPLE* row) {
  if (setjmp(err->Jump)) return false;
  const J_COLOR_SPACE space = cinfo->out_color_space;
  const bool inverted = cinfo->saw_Adobe_marker;  // Adobe stores CMYK as 255 - ink
  const int width = bitmap->Width();
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = int(cinfo->output_scanline);
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) JpegFailWith(err, "a row could not be read");
    TColor32* dst = bitmap->ScanLine(y);
    if (space == JCS_GRAYSCALE) {
      for (int x = 0; x < width; ++x) dst[x] = Gray32(row[x]);
    } else if (space == JCS_RGB) {
      UnpackPixels24(row, dst, size_t(width), true);
    } else {
      for (int x = 0; x < width; ++x) {
        const JSAMPLE* p = row + 4 * x;
        // With the samples as 255 - ink: R = (255 - C) * (255 - K) / 255, and so on.
        const unsigned flip = inverted ? 0 : 255;
        const unsigned c = p[0] ^ flip, m = p[1] ^ flip, ye = p[2] ^ flip, k = p[3] ^ flip;
        dst[x] = Color32(MulDiv255(c, k), MulDiv255(m, k), MulDiv255(ye, k));
      }
    }
  }
  err->EndIsError = false;  // only the end marker may be missing now
  jpeg_finish_decompress(cinfo);
  return true;
}

void DecodeJpegAs(std::string_view bytes, TBitmap32& bitmap, const std::string& subject, int64_t memoryBudget) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
    throw EPictureError(subject + " is not a valid JPEG picture (the JPEG start marker is missing)");

  TJpegError err;
  InitError(err);
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = &err.Pub;
  struct TGuard {
    jpeg_decompress_struct& Info;
    ~TGuard() { jpeg_destroy_decompress(&Info); }
  } guard{cinfo};
  jpeg_progress_mgr progress{};
  progress.progress_monitor = JpegProgress;
  TJpegHeader header{};
  const auto failed = [&] {
    if (err.OutOfMemory)
      return EPictureError(subject + " is too large to be decoded within the memory limit (" +
                               PictureSizeText(header.Width, header.Height) + ")",
                           TPictureErrorKind::TooLarge);
    return EPictureError(subject + " is damaged (" + err.Message + ")");
  };

  if (!JpegReadHeader(&cinfo, &err, data, bytes.size(), JpegMemoryLimit(memoryBudget), &progress, &header))
    throw failed();
  if (!header.Supported)
    throw EPictureError(subject + " uses a JPEG colour format this program cannot read (" +
                        std::to_string(cinfo.num_components) + " components)");
  CheckPictureSize(header.Width, header.Height, subject, memoryBudget);
  if (header.BoundByData)
    CheckPictureData(header.Width, header.Height, 8, int64_t(bytes.size()), kHuffmanMaxPixelsPerByte, subject);
  if (!JpegStart(&cinfo, &err, &header)) throw failed();

  TBitmap32 temp;
  AllocatePicture(temp, int(header.Width), int(header.Height), subject, memoryBudget);
  std::vector<JSAMPLE> row;
  try {
    row.resize(size_t(header.Width) * 4);
  } catch (const std::bad_alloc&) {
    throw EPictureError(subject + " is too large to be held in memory", TPictureErrorKind::TooLarge);
  }
  if (!JpegReadPixels(&cinfo, &err, &temp, row.data())) throw failed();

  bitmap.SwapPixels(temp);
  bitmap.Changed();
}

}  // namespace

std::string EncodeJpeg(const TBitmap32& bitmap, int quality) { return EncodeJpeg(bitmap, quality, false, false); }

std::string EncodeJpeg(const TBitmap32& bitmap, int quality, bool progressive, bool grayscale) {
  if (bitmap.Empty()) throw EPictureError("An empty picture cannot be saved as JPEG");
  std::string out;
  std::vector<JSAMPLE> row(size_t(bitmap.Width()) * 3);
  TJpegError err;
  InitError(err);
  auto sink = std::make_unique<TJpegSink>();
  sink->Pub.init_destination = SinkInit;
  sink->Pub.empty_output_buffer = SinkEmpty;
  sink->Pub.term_destination = SinkTerm;
  sink->Out = &out;
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = &err.Pub;
  struct TGuard {
    jpeg_compress_struct& Info;
    ~TGuard() { jpeg_destroy_compress(&Info); }
  } guard{cinfo};
  if (!JpegCompress(&cinfo, &err, sink.get(), &bitmap, std::clamp(quality, 1, 100), progressive, grayscale,
                    row.data()))
    throw EPictureError(std::string("The picture could not be encoded as JPEG (") + err.Message + ")");
  return out;
}

void DecodeJpeg(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget) {
  DecodeJpegAs(bytes, bitmap, kPictureDataSubject, memoryBudget);
}

void LoadJpegToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap, int64_t memoryBudget) {
  const std::string subject = "\"" + file.string() + "\"";
  WithinMemory(subject, [&] {
    const std::string bytes = ReadFileBytes(file, PictureFileLimit(memoryBudget));
    DecodeJpegAs(bytes, bitmap, subject, memoryBudget);
  });
}

}  // namespace qtx
