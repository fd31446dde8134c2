// Bitmap and byte-map blocks, the plug-in exchange stream (.qtxx) and the
// hand-off file (data.cfg). These formats are shared with the 32-bit filter
// plug-in, so this code depends on the platform layer only.
//
// Bitmap block: int32 width, int32 height, then 4 * width * height bytes,
// top row first, each pixel B, G, R, A. Byte-map block: int32 width, int32
// height, then width * height bytes. Exchange stream: a bitmap block (the
// image) followed by a byte-map block (the mask; 0 x 0 for none).
// Hand-off file: int32 byte count N, then the path as N bytes of UTF-16LE.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"
#include "gr32/bytemap.h"
#include "stream/byte_stream.h"

namespace qtx {

void WriteBitmapBlock(TByteWriter& w, const TBitmap32& bitmap);
// The two parts of a bitmap block, for writers that pass the pixels on
// without copying them: the size fields, then a view of the pixel memory.
std::string BitmapBlockHeader(const TBitmap32& bitmap);
std::string_view BitmapBlockPixels(const TBitmap32& bitmap);
// Sizes the bitmap from the block and reads its pixels; the drawing
// properties stay. Throws EStreamError when the block does not fit the data
// (the bitmap is then unchanged).
void ReadBitmapBlock(TByteReader& r, TBitmap32& bitmap);
void WriteByteMapBlock(TByteWriter& w, const TByteMap& map);
void ReadByteMapBlock(TByteReader& r, TByteMap& map);

std::string EncodeExchangeStream(const TBitmap32& image, const TByteMap& mask);
// Both parts or nothing: throws EStreamError and leaves both targets unchanged.
void DecodeExchangeStream(std::string_view data, TBitmap32& image, TByteMap& mask);

// Writes the exchange stream to a file, trying again a bounded number of
// times while the file cannot be written (the plug-in may still hold it).
// False when every try failed.
bool WriteExchangeFile(const std::filesystem::path& file, const TBitmap32& image, const TByteMap& mask,
                       int tries = 40, int pauseMs = 50);
// Reads a whole exchange file; throws ELoadError for a damaged file, one
// that cannot be read (a missing one included) and one longer than
// PictureFileLimit(memoryBudget), which is refused before it is read.
void ReadExchangeFile(const std::filesystem::path& file, TBitmap32& image, TByteMap& mask,
                      int64_t memoryBudget = kDefaultPictureMemoryBudget);

// The path a hand-off file names (UTF-8), or empty when it cannot be used
// (unreadable within the bounded tries, damaged, or not the user's own file).
// Only the count and the longest path a count may give are read, however
// long the file. The file is deleted afterwards whenever it was the user's.
std::string ReadHandOffFile(const std::filesystem::path& file, int tries = 40, int pauseMs = 50);
// Writes a hand-off file naming `path` (UTF-8). Throws EFileError.
void WriteHandOffFile(const std::filesystem::path& file, std::string_view path);

}  // namespace qtx
