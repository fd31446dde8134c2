// PNG reading and writing for TBitmap32 (libpng).
//
// Reading accepts every colour type and bit depth, interlaced or not, and
// gives straight (not premultiplied) 8-bit colours:
//  - 16-bit samples are scaled to 8 bits (v * 255 / 65535, rounded);
//  - grey is spread to R = G = B, palettes are looked up;
//  - grey + alpha and RGB + alpha keep each pixel's alpha;
//  - a grey or RGB picture with a transparent colour (tRNS) gets alpha 0 on
//    exactly the pixels whose original samples equal that colour, 255 elsewhere;
//  - a palette picture takes each entry's alpha from tRNS (entries past the
//    end of tRNS are opaque);
//  - without transparency every alpha is 255.
// Chunks other than the picture's own (text, colour profiles, ...) are
// skipped unread. A chunk that runs past the end of the file before the image
// data ends, a picture beyond the memory budget (see picture_error.h) and a
// header claiming more pixels than the image data can hold are refused before
// the picture is allocated. The target bitmap is changed only when the whole
// picture was read: on any error it keeps its size and pixels and
// EPictureError is thrown. The drawing properties of the target are never
// touched.
//
// Writing always gives 8-bit RGB + alpha (colour type 6), not interlaced, with
// every pixel's alpha byte as it is.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

// Decodes a PNG file held in memory into bitmap. Throws EPictureError.
void DecodePng(std::string_view bytes, TBitmap32& bitmap, int64_t memoryBudget = kDefaultPictureMemoryBudget);
// Reads and decodes a PNG file. Throws EFileError when the file cannot be
// read, EPictureError (naming the file) when it is no readable PNG.
void LoadPngToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap,
                       int64_t memoryBudget = kDefaultPictureMemoryBudget);

// The bitmap as a complete PNG file (compression level 0..9, clamped).
// Throws EPictureError for an empty bitmap.
std::string EncodePng(const TBitmap32& bitmap, int compressionLevel = 9);
// A grey picture with alpha: the weighted grey of each pixel and its alpha,
// two bytes a pixel (half the size of the colour form for grey pictures).
std::string EncodePngGreyAlpha(const TBitmap32& bitmap, int compressionLevel = 9);
// Writes the bitmap as PNG at compression level 9, replacing the file; a
// failed write leaves an existing file as it was. Throws EFileError or EPictureError.
void SaveBitmap32ToPng(const std::filesystem::path& file, const TBitmap32& bitmap);

}  // namespace qtx
