// The 64-bit exchange file (temp.qtxx2): the exchange image saved as a BMP
// by CImg (24 bits, bottom-up rows of blue, green, red, padded to 4 bytes;
// channel 3 is not written), and read back from any uncompressed BMP that
// CImg reads (the main program writes 32-bit ones).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "tile_copier.h"

namespace qtx::plugin {

// The exchange file could not be written or read; the text says why.
class EExchangeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest image the plug-in reads back (pixels), so a damaged header
// cannot make it allocate without bound.
inline constexpr int64_t kMaxExchangePixels = int64_t(1) << 28;

// Saves channels 0 to 2. Throws EExchangeFileError.
void SaveExchangeBmp(const TExchangeImage& image, const std::filesystem::path& file);
// Checks the header (a BMP, sizes positive and within kMaxExchangePixels,
// uncompressed or bit fields, 1 to 32 bits per pixel, a palette of every
// colour the depth names lying before the pixels, pixel rows inside the
// file), reading only the header, and loads it through CImg: 3 channels.
// What is no regular file (a pipe, a device) is refused without waiting on
// it. Throws EExchangeFileError (memory the system cannot give included).
TExchangeImage LoadExchangeBmp(const std::filesystem::path& file);
// The bytes of the header that CheckBmpHeader reads.
inline constexpr size_t kBmpHeaderBytes = 54;
// The header check alone, on the file's first kBmpHeaderBytes (or more) of
// a file of fileSize bytes; throws EExchangeFileError.
void CheckBmpHeader(std::string_view head, uint64_t fileSize);

}  // namespace qtx::plugin
