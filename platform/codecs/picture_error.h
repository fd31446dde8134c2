// Errors of the picture readers and writers, and the limits every reader
// checks before it allocates a picture.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "gr32/bitmap32.h"
#include "ini/ini_file.h"

namespace qtx {

enum class TPictureErrorKind {
  Invalid,   // not of the expected format, damaged, or a variant this program does not read
  TooLarge,  // the size the picture claims is beyond the bitmap's limits, the memory budget or its own data
};

// A picture could not be read or written. The text is meant for the user and
// names the file (or "The picture data").
class EPictureError : public std::runtime_error {
 public:
  explicit EPictureError(const std::string& text, TPictureErrorKind kind = TPictureErrorKind::Invalid)
      : std::runtime_error(text), FKind(kind) {}
  TPictureErrorKind Kind() const { return FKind; }

 private:
  TPictureErrorKind FKind;
};

// Shared by the codecs: the subject of the messages of a decode from memory.
inline const std::string kPictureDataSubject = "The picture data";

// The error of a decode from memory told of `subject` (a file name in
// quotes), of the same kind.
inline EPictureError WithSubject(const EPictureError& e, const std::string& subject) {
  std::string text = e.what();
  if (text.compare(0, kPictureDataSubject.size(), kPictureDataSubject) == 0)
    text.replace(0, kPictureDataSubject.size(), subject);
  return EPictureError(text, e.Kind());
}

// The memory the decoded pixels of one picture may take (4 bytes a pixel)
// unless the caller sets another budget: 1 GiB, a picture of 268 million
// pixels (16384 x 16384), well above the photographs of today's cameras.
// A picture the budget cannot hold is refused before it is allocated; the
// picture libraries get a working-memory limit derived from it.
constexpr int64_t kDefaultPictureMemoryBudget = int64_t(1) << 30;

// The working memory a picture library may take besides the bitmap for a
// picture within the budget: its samples may take twice the bitmap's 4 bytes
// a pixel (4 components of 2 bytes), plus tables and buffers.
inline int64_t PictureLibraryMemoryLimit(int64_t memoryBudget) {
  return 2 * memoryBudget + (int64_t(64) << 20);
}

// The largest file a reader of pictures (and of the program's other files
// of one picture: exchange streams, scrambled pictures, meshes) takes whole
// within the budget: as much as the picture libraries' working memory, which
// holds the samples of any picture the budget holds, uncompressed at 8 bytes
// a pixel. A file beyond it is refused before it is read.
inline TFileLimit PictureFileLimit(int64_t memoryBudget) {
  const int64_t bytes = PictureLibraryMemoryLimit(memoryBudget);
  return {uint64_t(bytes), "the " + MemorySizeText(uint64_t(bytes)) +
                               " a picture file may hold (the memory limit for a picture is " +
                               MemorySizeText(uint64_t(memoryBudget)) + ")"};
}

// Runs a reader of the picture named `subject` (a file name in quotes):
// memory the system cannot give while it reads becomes EPictureError (too
// large), so that no reader lets std::bad_alloc out.
template <typename Read>
decltype(auto) WithinMemory(const std::string& subject, Read&& read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    throw EPictureError(subject + " is too large to be held in memory", TPictureErrorKind::TooLarge);
  }
}

inline std::string PictureSizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// What is done with a picture whose size is checked: the messages say so.
enum class TPictureWork { Load, Draw };

// Throws EPictureError (too large) unless a picture of width x height pixels
// fits a TBitmap32 and the work on it, which holds `bytesPerPixel` bytes for
// each of its pixels at once (4: the picture alone), fits the memory budget.
// Checked before anything is allocated.
inline void CheckPictureMemory(int64_t width, int64_t height, int64_t bytesPerPixel, const std::string& subject,
                               int64_t memoryBudget, TPictureWork work = TPictureWork::Load) {
  const bool draw = work == TPictureWork::Draw;
  if (width > TBitmap32::kMaxSide || height > TBitmap32::kMaxSide || width * height > TBitmap32::kMaxPixels) {
    throw EPictureError(subject + " is too large (" + PictureSizeText(width, height) + "; at most " +
                            std::to_string(TBitmap32::kMaxSide) + " pixels a side and " +
                            std::to_string(TBitmap32::kMaxPixels) + " pixels in all can be " +
                            (draw ? "drawn)" : "loaded)"),
                        TPictureErrorKind::TooLarge);
  }
  const int64_t bytes = width * height * bytesPerPixel;
  if (bytes > memoryBudget) {
    throw EPictureError(subject + " is too large (" + PictureSizeText(width, height) + " take " + MemorySizeText(uint64_t(bytes)) +
                            (draw ? " to draw" : "") + "; the memory limit for a picture is " +
                            MemorySizeText(uint64_t(memoryBudget)) + ")",
                        TPictureErrorKind::TooLarge);
  }
}

// The same for a picture alone, as the readers hold it.
inline void CheckPictureSize(int64_t width, int64_t height, const std::string& subject, int64_t memoryBudget) {
  CheckPictureMemory(width, height, int64_t(sizeof(TColor32)), subject, memoryBudget);
}

// Throws EPictureError (too large) when the pixels a header claims cannot
// come from the data that holds them: width x height pixels of bitsPerPixel
// bits each, from dataBytes bytes of a stream that expands each byte into at
// most maxExpansion bytes. Called once the size passed CheckPictureSize.
inline void CheckPictureData(int64_t width, int64_t height, int64_t bitsPerPixel, int64_t dataBytes,
                             int64_t maxExpansion, const std::string& subject) {
  const uint64_t needed = (uint64_t(width) * uint64_t(height) * uint64_t(bitsPerPixel) + 7) / 8;
  // One byte's expansion more: a stream's last byte may be cut into the next.
  const uint64_t possible = (uint64_t(dataBytes) + 1) * uint64_t(maxExpansion);
  if (needed > possible) {
    throw EPictureError(subject + " claims " + PictureSizeText(width, height) + ", more than its " +
                            std::to_string(dataBytes) + " bytes of picture data can hold",
                        TPictureErrorKind::TooLarge);
  }
}

// Sizes a decoding target after CheckPictureSize, turning a failed allocation
// into EPictureError.
inline void AllocatePicture(TBitmap32& target, int width, int height, const std::string& subject,
                            int64_t memoryBudget) {
  CheckPictureSize(width, height, subject, memoryBudget);
  try {
    target.SetSize(width, height);
  } catch (const EBitmapSizeError&) {
    throw EPictureError(subject + " is too large to be held in memory (" + PictureSizeText(width, height) + ")",
                        TPictureErrorKind::TooLarge);
  }
}

}  // namespace qtx
