// Windows BMP reading and writing for TBitmap32 (no library).
//
// Writing gives a 32-bit uncompressed file with the 40-byte info header and a
// negative height (rows top row first); each pixel is stored as B, G, R, A.
//
// Reading accepts the 12 (OS/2 core), 40, 52, 56, 108 and 124 byte info
// headers, bottom-up and top-down rows, and
//  - 1, 4 and 8 bits a pixel with a palette (the colours-used field or 2^bits
//    entries; indices past the palette read as opaque black);
//  - 16 bits (5-5-5 unless BI_BITFIELDS masks are given);
//  - 24 bits;
//  - 32 bits: without masks the fourth byte is the alpha, except that a
//    picture whose alpha bytes are all 0 is read as opaque; with BI_BITFIELDS
//    the masks (and the alpha mask of the larger headers) decide.
// Channels of fewer than 8 bits are scaled to 0..255 (v * 255 / max, rounded);
// pictures without alpha are opaque. Run-length compressed and embedded
// JPEG/PNG files are refused. Every size and offset is checked against the
// data before anything is read, and the picture against the memory budget
// (see picture_error.h) before it is allocated; errors throw EPictureError
// and leave the target bitmap as it was. Its drawing properties are never
// touched.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

// The bitmap as a 32-bit BMP file. Throws EPictureError for an empty bitmap.
std::string EncodeBmp32(const TBitmap32& bitmap);
// Writes the bitmap as a 32-bit BMP file (replacing it only once the whole
// file is written), the rows straight from the bitmap's memory. Throws
// EPictureError for an empty bitmap, EFileError when it cannot write.
void SaveBitmap32ToBmp(const std::filesystem::path& file, const TBitmap32& bitmap);

// Decodes a BMP file held in memory into bitmap. Throws EPictureError.
void DecodeBmp(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget = kDefaultPictureMemoryBudget);
// Decodes a device-independent bitmap as metafiles hold it, without the
// file header: `info` is the information header with its masks and colour
// table, `bits` the rows. DecodePackedDib takes both in one block, the rows
// right after the colour table. Throws EPictureError.
void DecodeDib(std::string_view info, std::string_view bits, TBitmap32& bitmap,
               int64_t memoryBudget = kDefaultPictureMemoryBudget);
void DecodePackedDib(std::string_view dib, TBitmap32& bitmap, int64_t memoryBudget = kDefaultPictureMemoryBudget);
// Reads and decodes a BMP file. Throws EFileError when the file cannot be
// read, EPictureError (naming the file) when it is no readable BMP.
void LoadBmpToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap,
                       int64_t memoryBudget = kDefaultPictureMemoryBudget);

}  // namespace qtx
