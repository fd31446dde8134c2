// TIFF reading and writing for TBitmap32 (libtiff, all in memory).
//
// Reading takes the first image (directory) of the file and gives straight
// (not premultiplied) 8-bit colours with alpha:
//  - 8-bit RGB and RGB + unassociated alpha, in strips with rows top first,
//    are read sample for sample, so files this program writes come back
//    unchanged;
//  - every other kind the library can convert (grey, palette, CMYK, YCbCr,
//    16 bits, tiles, other orientations, associated alpha, ...) goes through
//    its RGBA conversion, oriented top row first; its premultiplied colours
//    are divided by their alpha again (rounded; alpha 0 gives black);
//  - pictures without alpha are opaque.
// Sizes are checked before anything is allocated: against the memory budget
// (see picture_error.h), from which each allocation of the library is also
// limited, and, for uncompressed, PackBits, LZW and Deflate data, against what
// the strips or tiles can hold. The target bitmap is changed
// only when the whole picture was read; its drawing properties are never
// touched. The library's messages never reach the console: its errors become
// the text of the EPictureError, its warnings are dropped.
//
// Writing gives one 8-bit RGB image (or RGB + unassociated alpha), rows top
// first, Deflate compressed with the horizontal predictor (LZW when the
// library was built without Deflate).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

// Decodes the first image of a TIFF file held in memory. Throws EPictureError.
void DecodeTiff(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget = kDefaultPictureMemoryBudget);
// Reads and decodes a TIFF file. Throws EFileError when the file cannot be
// read, EPictureError (naming the file) when it is no readable TIFF.
void LoadTiffFile(const std::filesystem::path& file, TBitmap32& bitmap,
                  int64_t memoryBudget = kDefaultPictureMemoryBudget);

// The bitmap as a complete TIFF file, with its alpha as an unassociated extra
// sample when withAlpha is set. Throws EPictureError for an empty bitmap or
// when the library fails.
std::string EncodeTiff(const TBitmap32& bitmap, bool withAlpha);

}  // namespace qtx
