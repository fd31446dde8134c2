// Picture helpers used all over the program: colour keying and the GIF
// loader that turns a GIF's transparent colour into alpha.
#pragma once

#include <filesystem>
#include <string>

#include "codecs/picture_error.h"
#include "codecs/picture_loader.h"
#include "gr32/bitmap32.h"

namespace qtx {

class TDocument;

// Whether any pixel has an alpha below 255.
bool HasTransparency(const TBitmap32& bitmap);

// Pixels whose red, green and blue each differ from those of color by at most
// t get alpha 0, all others alpha 255; red, green and blue stay. t is
// tolerance x 250 rounded (halves to even) and kept in its low 8 bits. An
// empty bitmap is left alone.
void MakeColorTransparent(TBitmap32& bitmap, TColor32 color, float tolerance);

// Dst takes Src's size (keeping its own pixels where the size is unchanged)
// and each pixel's alpha becomes the weighted grey of Src's pixel,
// (R x 61 + G x 174 + B x 21) shr 8; Dst's colours stay.
void AlphaFromIntensity(TBitmap32& Dst, const TBitmap32& Src);
// Dst takes Src's size; red, green and blue of each pixel become the alpha of
// Src's pixel, alpha 255. AlphaFromIntensity(x, GreyFromAlpha(y)) gives x
// the alpha of y exactly.
void GreyFromAlpha(TBitmap32& Dst, const TBitmap32& Src);

// Loads the first image of a GIF file into bitmap, in the GIF's size. When
// the image has a transparent index of colour c, its pixels and the screen
// the image leaves free become transparent, holding c, and all others
// opaque, also those of another index of colour c; with flag set every alpha
// is then put back to 255, so transparent areas show c. Without a transparent
// index the picture is taken as it is, opaque. Throws EFileError or
// EPictureError, leaving the bitmap as it was; its drawing properties are
// never touched.
void LoadGIF(const std::filesystem::path& file, TBitmap32& bitmap, bool flag,
             int64_t memoryBudget = kDefaultPictureMemoryBudget);

// A picture from a file, by its upper-case extension: a scrambled picture
// ".CVX" where allowed (noSave is then set: such a picture may not be saved),
// a PNG with its alpha, a GIF with its transparent colour made transparent,
// ".QTX" as the document's leading picture made opaque, any other format
// through the picture loader; a file's format is what the picture loader
// reads it as (PictureKindOfFile: a PNG named ".jpg" is a PNG). Pictures
// larger than the program's memory budget are refused. Throws EFileError or
// EPictureError.
TBitmap32 LoadPictureByExtension(const std::string& path, bool allowCvx, bool& noSave);

// A picture file opened into a document, as File > Open opens one: the
// picture, read by what the file holds, becomes the document's opaque
// background and the document's layers go. `read`, when not empty, is the
// picture already read from the file (the open dialog's preview), taken
// instead of reading the file again; a GIF is read again all the same, with
// its transparency. Returns the format the file was read as. Throws
// EFileError or EPictureError, the document left as it was.
TPictureKind OpenPictureInto(TDocument& doc, const std::filesystem::path& file, int64_t memoryBudget, TBitmap32&& read);
// Whether a picture of that format becomes a layer over an empty
// transparent background once it has been shown (BackgroundToLayer): a PNG
// or a GIF, which may carry transparency.
bool PictureOpensAsLayer(TPictureKind kind);

}  // namespace qtx
