// JPEG reading and writing for TBitmap32 (libjpeg API).
//
// Writing gives a baseline JFIF file of the red, green and blue bytes (alpha
// is ignored) with the library's default chroma sampling (4:2:0).
// Reading accepts greyscale, YCbCr/RGB and CMYK/YCCK pictures (CMYK with an
// Adobe marker is read as inverted, the way such files are stored) and gives
// opaque pixels. A picture whose compressed data ends before its last row
// (with the file, or at a marker) is damaged, and so is a progressive picture
// of more than 1000 scans. A picture beyond the memory budget (see
// picture_error.h), or a sequential one claiming more pixels than its bytes
// can hold, is refused before it is allocated, and the library's own
// working memory is limited (PictureLibraryMemoryLimit, enough for any
// picture within the budget); a progressive picture is read to its end
// before the bitmap is allocated. The target bitmap is changed only when the whole picture was
// read; its drawing properties are never touched.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

// The bitmap as a complete JFIF file; quality 1..100 (clamped).
// Throws EPictureError for an empty bitmap.
std::string EncodeJpeg(const TBitmap32& bitmap, int quality);
// The same with the export options: progressive encoding (a multi-scan file
// of the library's standard scan script) and grey-scale encoding (one
// component, grey made by the library from red, green and blue).
std::string EncodeJpeg(const TBitmap32& bitmap, int quality, bool progressive, bool grayscale);

// Decodes a JPEG file held in memory into bitmap. Throws EPictureError.
void DecodeJpeg(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget = kDefaultPictureMemoryBudget);
// Reads and decodes a JPEG file. Throws EFileError when the file cannot be
// read, EPictureError (naming the file) when it is no readable JPEG.
void LoadJpegToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap,
                        int64_t memoryBudget = kDefaultPictureMemoryBudget);

}  // namespace qtx
