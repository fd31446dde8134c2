// The program's picture loader: one call that reads any picture file the
// program opens into a TBitmap32.
//
// A file whose first two bytes are "BM" is read as a Windows bitmap whatever
// its name (a file shorter than the 54-byte bitmap header is refused). A file
// of a known extension whose first bytes are the signature of another format
// with one of its own (PNG, JPEG, GIF, TIFF: a JPEG named .png) is read as
// what it holds. Every other file is read by its extension, in any letter
// case:
//   .png                PNG (with its alpha)
//   .jpg .jpeg          JPEG
//   .qtx                the JPEG preview at the start of a document
//   .qvx                the JPEG icon at the start of a tool file (a tool file
//                       with a bitmap icon starts with "BM" and is read above)
//   .gif                the first image of a GIF, opaque (see LoadGIF for its
//                       transparency)
//   .tif .tiff          the first image of a TIFF
//   .ico                the largest image of an icon
//   .bmp                Windows bitmap (a file without "BM" fails as such)
//   .emf .wmf           a metafile (either kind), drawn at its frame's size
//                       on white
// Any other extension is refused as an unknown format.
//
// A file longer than PictureFileLimit(memoryBudget) is refused before it is
// read, a metafile without a metafile header before more than its header is
// read, and a picture whose decoded pixels would take more than memoryBudget
// bytes before it is allocated (see picture_error.h).
//
// Failures leave the bitmap as it was: EFileError (with the system's reason,
// or the size limit the file passed) when the file cannot be read,
// EPictureError (naming the file) for everything else, memory the system
// cannot give included. The bitmap's drawing properties are never touched.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"

namespace qtx {

void LoadPictureFile(const std::filesystem::path& file, TBitmap32& bitmap,
                     int64_t memoryBudget = kDefaultPictureMemoryBudget);

enum class TPictureKind { Unknown, Png, Jpeg, Gif, Tiff, Ico, Bmp, Metafile };

// The format whose signature a file's first bytes hold, among those that
// have one of their own (PNG, JPEG, GIF, TIFF, Windows bitmap); Unknown for
// any other start.
TPictureKind PictureKindOfHead(std::string_view head);
// The format's name as messages give it ("PNG"); empty for Unknown.
std::string PictureKindName(TPictureKind kind);
// The format LoadPictureFile reads the file as (by its first bytes and its
// extension, as above); Unknown when it has no reader for it, or the file
// cannot be read.
TPictureKind PictureKindOfFile(const std::filesystem::path& file);

// Whether LoadPictureFile has a reader for files with this extension (with
// its dot, any letter case).
bool IsKnownPictureExtension(std::string_view extWithDot);

}  // namespace qtx
