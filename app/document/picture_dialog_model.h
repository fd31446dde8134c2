// The rules of the picture open and save dialogs: the file-type filter, the
// rewrite of a file name's extension to the chosen type, the preview's
// picture, its size label and where it is painted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"
#include "gr32/geometry.h"

namespace qtx {

// A filter text of pairs "Description|patterns|Description|patterns"
// (patterns separated by ';') as the dialogs' name filters, each
// "Description (*.a *.b)" with the patterns of its pair; a description's
// own parenthesised list is replaced by them.
std::vector<std::string> PictureNameFilters(const std::string& filter);
// The filter a dialog starts with: every picture format the program reads,
// all of them first.
const std::string& DefaultPictureFilter();

// The file name with the selected file type's extension. Unchanged when the
// name is empty or the type's text contains "All"; otherwise the name up to
// its first "." (the whole name without one), a ".", and the first three
// characters after the type text's first ".": "Portable Network Graphics
// (*.png)" gives ".png", "JPEG Image File (*.jpg *.jpeg)" gives ".jpg", so
// "a.b.png" becomes "a.png" and "photo.jpeg" "photo.jpg". A type text
// without "." leaves the name as it is.
std::string RewriteFileExtension(const std::string& fileName, const std::string& fileType);

// Reads the picture a dialog previews: a scrambled picture for the
// extension ".cvx" exactly (a ".CVX" goes to the picture loader, which
// refuses it), none for ".qvxl", any other through the picture loader. False,
// and the bitmap emptied, when there is no preview or it does not load;
// errors are not passed on.
bool LoadPreviewPicture(const std::filesystem::path& file, TBitmap32& picture);

// What a file was when its picture was read: its path, size and time of last
// change. Equal stamps mean the same file, unchanged.
struct TFileStamp {
  std::filesystem::path Path;
  uintmax_t Size = 0;
  std::filesystem::file_time_type Time{};
  bool operator==(const TFileStamp&) const = default;
};
// The stamp of a regular file; none (an empty path) for anything else.
TFileStamp FileStampOf(const std::filesystem::path& file);

// Whether LoadPreviewPicture reads `file` as the program opens it (through
// the picture loader), so that a document opened from the dialog can take
// the preview's picture instead of reading the file again.
bool PreviewReadsAsOpened(const std::filesystem::path& file);

// The size label: "Picture:" and, with a picture, " (<width>x<height>)".
std::string PictureSizeLabel(const TBitmap32& picture);

// Where the preview of a pw x ph picture is painted in a box of bw x bh: a
// picture that fits at its own size, centred; a larger one scaled with its
// proportions kept (the other side rounded, halves away from zero) to the
// box's width when it is wider than high, else to its height, and centred
// the other way. When the scaled side would still pass the box (a nearly
// square picture in a box of other proportions), the picture is scaled to
// that side instead, so the preview always lies inside the box.
TRect PreviewRect(int pw, int ph, int bw, int bh);

}  // namespace qtx
