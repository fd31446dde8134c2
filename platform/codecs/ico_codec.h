// Windows icon (.ico) reading for TBitmap32 (no library).
//
// An icon file holds a directory (reserved 0, type 1, image count) and one
// or more images. The largest image is read (the most pixels; among equal
// sizes the highest bit depth, then the first); size and depth are taken from
// each image's own header, not from the directory. An image is either a PNG
// file or a Windows DIB without file header: an information header of at
// least 40 bytes whose height counts the colour rows and the mask rows, a
// palette for 1, 4 and 8 bits, the colour rows (1, 4, 8, 24 or 32 bits,
// uncompressed, bottom row first) and a 1-bit mask (set bits transparent).
//  - 32 bits: each pixel's own alpha, unless every alpha byte is 0, in which
//    case the mask decides (alpha 0 or 255); the mask may then be missing
//    only when some alpha byte is non-zero;
//  - other depths: the mask gives alpha 0 or 255; an index past the palette
//    reads as black.
// Colours are kept as stored, also under transparent mask bits. Every offset
// and size is checked against the data before it is used, and the picture
// against the memory budget (see picture_error.h); errors throw
// EPictureError and leave the target bitmap as it was. Its drawing
// properties are never touched.
#pragma once

#include <filesystem>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

// Decodes the largest image of an icon file held in memory. Throws EPictureError.
void DecodeIco(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget = kDefaultPictureMemoryBudget);
// Reads and decodes an icon file. Throws EFileError when the file cannot be
// read, EPictureError (naming the file) when it is no readable icon.
void LoadIcoFile(const std::filesystem::path& file, TBitmap32& bitmap,
                 int64_t memoryBudget = kDefaultPictureMemoryBudget);

}  // namespace qtx
