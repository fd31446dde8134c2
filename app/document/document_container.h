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
// whole document in this format (undo mode keeps the file name).
#pragma once

#include <filesystem>
#include <string>

#include "document/document.h"
#include "services/version.h"

namespace qtx {

// Writes the document. Normal mode also makes the file its FileName.
// Throws ESaveError; the document is as before either way.
void SaveTexture2(TDocument& doc, const std::filesystem::path& file, bool undoMode);

enum class TLoadResult { Loaded, VersionTooNew };

// Reads a container into the document: in undo mode the document is
// rebuilt in place and keeps its file name; in normal mode (a fresh
// document) its FileName becomes the file. A file of a newer container
// version is refused without touching the document. Throws ELoadError for a
// damaged file, leaving the document as it was.
TLoadResult LoadTexture2(TDocument& doc, const std::filesystem::path& file, bool undoMode);

// The old container, whose preview is a BMP, starts with these bytes.
bool IsOldContainer(const std::filesystem::path& file);

// The bytes of a container for the document, and the reverse (for tests and
// for the file functions above).
std::string EncodeContainer(TDocument& doc);
TLoadResult DecodeContainer(std::string_view bytes, TDocument& doc);

}  // namespace qtx
