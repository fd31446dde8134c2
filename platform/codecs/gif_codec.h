// GIF reading for TBitmap32 (giflib).
//
// Only the first image of a file is read. It is drawn onto a bitmap of the
// file's logical screen size (when the screen size is 0 the image's own
// extent is used) at the image's offset; parts of the image outside the
// screen are cut off. The colours come from the image's local colour table,
// or from the global one; an index past the end of its table reads as black.
// Interlaced images are put back into top-to-bottom row order.
//
// Every pixel of the result is opaque. When the graphic control extension in
// front of the first image names a transparent index, the colour of that index
// is reported to the caller, who decides what becomes transparent; screen
// areas the image does not cover are then filled with that colour. Without a
// transparent index they take the screen's background colour from the global
// table (black without one).
//
// Sizes are checked before anything is allocated. The target bitmap is changed
// only when the image was read completely; its drawing properties are never
// touched. Errors throw EPictureError.
#pragma once

#include <filesystem>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

// Decodes the first image of a GIF file held in memory. Returns whether that
// image has a transparent colour; when transparentColour is given it receives
// that colour (alpha 255), or 0 when there is none. Throws EPictureError.
bool DecodeGif(std::string_view bytes, TBitmap32& bitmap, TColor32* transparentColour = nullptr);
// Reads and decodes a GIF file. Throws EFileError when the file cannot be
// read, EPictureError (naming the file) when it is no readable GIF.
bool LoadGifFile(const std::filesystem::path& file, TBitmap32& bitmap, TColor32* transparentColour = nullptr);

}  // namespace qtx
