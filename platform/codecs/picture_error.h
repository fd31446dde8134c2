// Errors of the picture readers and writers (PNG, JPEG, BMP).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "gr32/bitmap32.h"

namespace qtx {

// A picture could not be read or written: the data is not of the expected
// format, it is damaged, too large, or a variant this program does not read.
// The text is meant for the user and names the file (or "The picture data").
class EPictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shared by the codecs: the subject of the messages of a decode from memory.
inline const std::string kPictureDataSubject = "The picture data";

// Throws EPictureError unless a picture of width x height pixels fits a
// TBitmap32 (checked before anything is allocated).
inline void CheckPictureSize(int64_t width, int64_t height, const std::string& subject) {
  if (width > TBitmap32::kMaxSide || height > TBitmap32::kMaxSide || width * height > TBitmap32::kMaxPixels) {
    throw EPictureError(subject + " is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels; at most " + std::to_string(TBitmap32::kMaxSide) + " pixels a side and " +
                        std::to_string(TBitmap32::kMaxPixels) + " pixels in all can be loaded)");
  }
}

// Sizes a decoding target, turning a failed allocation into EPictureError.
inline void AllocatePicture(TBitmap32& target, int width, int height, const std::string& subject) {
  CheckPictureSize(width, height, subject);
  try {
    target.SetSize(width, height);
  } catch (const EBitmapSizeError&) {
    throw EPictureError(subject + " is too large to be held in memory (" + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels)");
  }
}

}  // namespace qtx
