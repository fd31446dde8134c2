// GIF reading and writing for TBitmap32 (giflib).
//
// Only the first image of a file is read. It is drawn onto a bitmap of the
// file's logical screen size (when the screen size is 0 the image's own
// extent is used) at the image's offset; parts of the image outside the
// screen are cut off. The colours come from the image's local colour table,
// or from the global one; an index past the end of its table reads as black.
// Interlaced images are put back into top-to-bottom row order.
//
// When the graphic control extension in front of the first image names a
// transparent index, the colour of that index is reported to the caller, and
// screen areas the image does not cover are filled with that colour. Without
// a transparent index they take the screen's background colour from the
// global table (black without one). Every pixel is opaque, unless the caller
// asks for the transparent index keyed (TGifAlpha::Keyed): then the pixels of
// that index and the screen areas the image leaves free get alpha 0, and every
// other pixel stays opaque, also where its index holds the same colour.
//
// Sizes are checked before anything is allocated: the screen against the
// memory budget (see picture_error.h), the image also against the compressed
// data that follows it. The screen beyond the image holds no data of its
// own, yet takes memory like the image: a screen of more than 1,048,576
// pixels (1024 x 1024) may be no larger than that same data could describe,
// so that a few bytes cannot claim a screen of a gigabyte. The target bitmap
// is changed only when the image was read completely; its drawing
// properties are never touched. Errors throw EPictureError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

// What the transparent index of the first image becomes.
enum class TGifAlpha : uint8_t {
  Opaque,  // its pixels show its colour, opaque
  Keyed,   // its pixels, and the screen the image leaves free, are transparent
};

// Decodes the first image of a GIF file held in memory. Returns whether that
// image has a transparent colour; when transparentColour is given it receives
// that colour (alpha 255), or 0 when there is none. Throws EPictureError.
bool DecodeGif(std::string_view bytes, TBitmap32& bitmap, TColor32* transparentColour = nullptr,
               int64_t memoryBudget = kDefaultPictureMemoryBudget, TGifAlpha alpha = TGifAlpha::Opaque);
// Reads and decodes a GIF file. Throws EFileError when the file cannot be
// read, EPictureError (naming the file) when it is no readable GIF.
bool LoadGifFile(const std::filesystem::path& file, TBitmap32& bitmap, TColor32* transparentColour = nullptr,
                 int64_t memoryBudget = kDefaultPictureMemoryBudget, TGifAlpha alpha = TGifAlpha::Opaque);

// --- writing ---
//
// A GIF is written as one image of at most 256 colours (the alpha of the
// bitmap is ignored). The colours are first reduced to a palette:
//  - Optimized: the picture's own colours when there are few enough, else a
//    median cut of its colour histogram (boxes split at the count median of
//    their widest channel; each entry is its box's count-weighted mean);
//  - Web: the 216 colours of the 6 x 6 x 6 cube (levels 0, 51, ..., 255);
//  - Halftone: that cube plus 35 greys between its levels: Round(k x 51 / 8)
//    for k = 1..39 that are not multiples of 8 (251 colours).
// Each pixel then takes the nearest entry (squared RGB distance, the lowest
// index on ties), with its rounding error carried to pixels not yet done:
//  - NoDither: no error is carried;
//  - FloydSteinberg: 7/16 right, 3/16, 5/16, 1/16 on the next row;
//  - StevensonArce: the 12-tap kernel over three rows below and two pixels
//    to the right, total weight 200.
// Rows run top to bottom, left to right, so the result is the same on every
// machine. With Transparent set, pixels whose red, green and blue equal
// TransparentColour take an entry of their own that is declared transparent
// in a graphic control extension (GIF89a); they neither give nor take error,
// and no other pixel maps to it. The colour table written holds only the
// entries used, in palette order, padded to a power of two.

enum class TGifPalette : uint8_t { Optimized, Web, Halftone };
enum class TGifDither : uint8_t { NoDither, FloydSteinberg, StevensonArce };

struct TGifWriteOptions {
  TGifPalette Palette = TGifPalette::Optimized;
  TGifDither Dither = TGifDither::FloydSteinberg;
  bool Transparent = false;
  TColor32 TransparentColour = 0;  // alpha ignored
};

// The picture reduced to palette indices, before it is written.
struct TGifIndexedPicture {
  int Width = 0, Height = 0;
  std::vector<TColor32> Palette;  // opaque colours, at most 256, all used
  std::vector<uint8_t> Indices;   // Width x Height, top row first
  int TransparentIndex = -1;      // -1: none
};

// Reduces the bitmap as EncodeGif does. Throws EPictureError for an empty bitmap.
TGifIndexedPicture QuantizeForGif(const TBitmap32& bitmap, const TGifWriteOptions& options);

// The bitmap as a complete GIF file. Throws EPictureError for an empty
// bitmap, one wider or higher than 65535 pixels, or when the library fails.
std::string EncodeGif(const TBitmap32& bitmap, const TGifWriteOptions& options);

}  // namespace qtx
