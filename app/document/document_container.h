// The document container (.qtx): a JPEG preview of the composite picture,
// the raw bitmap blocks of the background and of each layer, a UTF-16 key
// text and a trailer that locates them.
//
//   0      J bytes   preview (complete JPEG, quality 50)
//   J      ...       background block, then the layer blocks bottom first
//                    (a layer's block, then its free-transform source when
//                    it has transform data, then its text texture when it is
//                    a text layer; the mask layer gives its block alone)
//   T      ...       key text: section "Info", UTF-16LE with mark, CR LF
//   EOF-8  u32 J,  EOF-4  u32 T
//
// Documents are saved and opened through it, and every undo snapshot is a
// whole document in this format (undo mode keeps the file name; its preview
// is the composite shrunk to fit in 256 x 256, since only this program reads
// a snapshot and it skips the preview).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codecs/picture_error.h"
#include "document/document.h"
#include "services/version.h"

namespace qtx {

// Writes the document. Normal mode also makes the file its FileName.
// Throws ESaveError; the document is as before either way. The pixels go to
// the file straight from the document's bitmaps.
void SaveTexture2(TDocument& doc, const std::filesystem::path& file, bool undoMode);

enum class TLoadResult { Loaded, VersionTooNew };

// The most layers (the mask overlay counted) a document read from a file may
// have: far more than a real document holds, few enough that a file of
// empty layers (256 KB at the most) opens in a second or two and a few
// tens of megabytes. A file that claims more is refused before its blocks
// are read.
inline constexpr int kMaxLayers = 32768;

// A current container read and checked in full, before any document takes
// it.
struct TContainerContent {
  TBitmap32 Background;
  std::vector<std::unique_ptr<TBitmapLayer>> Layers;
  int SL = -1, S = -1, DM = 0;
};

// Reads a container into the document: in undo mode the document is
// rebuilt in place and keeps its file name; in normal mode (a fresh
// document) its FileName becomes the file. A file of a newer container
// version is refused without touching the document. Throws ELoadError for a
// damaged file or one that cannot be read, leaving the document as it was.
//
// A file from outside (normal mode) is never read whole: its first bytes
// and its trailer are read first, and a file that does not start as a
// document is refused as none (saying what it is when its first bytes show
// a picture format); then its key text, no longer than a text file may be,
// then each block in turn, its sides checked against what is left of the
// file and against memoryBudget (the memory one picture may take) before
// its pixels are allocated, and its pixels read straight into its bitmap.
// Memory the system cannot give ends in "too large to be held in memory".
TLoadResult LoadTexture2(TDocument& doc, const std::filesystem::path& file, bool undoMode,
                         int64_t memoryBudget = kDefaultPictureMemoryBudget);
// The reading part of LoadTexture2, into `content` and no document, so that
// the caller sets nothing up for a file that is refused (a newer version, a
// damaged file). Throws ELoadError.
TLoadResult ReadTexture2(const std::filesystem::path& file, TContainerContent& content, bool undoMode,
                         int64_t memoryBudget = kDefaultPictureMemoryBudget);
// Rebuilds the document from what ReadTexture2 read (the file name stays
// the caller's).
void AdoptContainer(TDocument& doc, TContainerContent&& content);

// Whether the file's key text names a container version newer than this
// program's, read from the start and the end of the file alone. False for
// any other file, damaged ones and files that do not start as a document
// included (their reader reports them).
bool IsNewerContainer(const std::filesystem::path& file);

// The old container, whose preview is a BMP, starts with these bytes.
bool IsOldContainer(const std::filesystem::path& file);

// The old container, read only:
//
//   0      P bytes   preview (a BMP file; "BM6" are its first bytes)
//   P      ...       component-resource stream of a bitmap list: property
//                    "Bitmaps", a collection whose items hold "Bitmap.Data",
//                    a bitmap block (bitmap 0 the background, then one per
//                    layer, bottom first)
//   ...    ...       key text: section "Info", 8-bit, with L<i>, T<i>, R<i>,
//                    B<i>, C<i> and M<i> for each layer bitmap i >= 1
//   EOF-4  u32 P
//
// What an old container holds, read and checked in full, before any
// document takes it: the background and the layers made from it.
struct TOldContainer {
  TBitmap32 Background;
  std::vector<std::unique_ptr<TBitmapLayer>> Layers;
};

// Parses an old container. Throws EStreamError for a damaged or
// inconsistent one (an empty background included) and for one of more
// than kMaxLayers layers.
TOldContainer DecodeOldContainer(std::string_view bytes);
// Reads an old container file, as LoadTexture2 reads a current one from
// outside: never whole, each bitmap checked against the file and against
// memoryBudget before it is allocated. Throws ELoadError.
TOldContainer LoadTexture1(const std::filesystem::path& file, int64_t memoryBudget = kDefaultPictureMemoryBudget);
// Rebuilds the document from it: the background as an opaque image, its
// layers in order, no mask, no selection. The file name stays the caller's.
void AdoptOldContainer(TDocument& doc, TOldContainer&& old);

// The bytes of a container for the document, and the reverse (for tests and
// for the file functions above).
std::string EncodeContainer(TDocument& doc);
TLoadResult DecodeContainer(std::string_view bytes, TDocument& doc);

}  // namespace qtx
