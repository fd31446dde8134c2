// The sister program Motif Bench: where its path is kept, and the two files
// through which an image goes to it and comes back: the image itself as a
// 32-bit bitmap file ("data.QTXX2" in the work folder) and, beside it, its
// alpha channel as a grey picture (the same name with ".bmp").
#pragma once

#include <filesystem>
#include <string>

#include "gr32/bitmap32.h"

namespace qtx {

// The sister program's settings file: "Corvalin MS/Corvalin MS.ini" in the
// user's documents folder.
std::filesystem::path GetSharedIniPath();
// Key VKD of section [Install] of that file; empty when it is not set or
// the file cannot be read.
std::string ReadSisterProgramPath();

// The exchange file's name in the work folder, and its alpha picture's.
std::filesystem::path SisterExchangeFile(const std::filesystem::path& workFolder);
std::filesystem::path SisterAlphaFile(const std::filesystem::path& exchangeFile);

// Writes `image` to `exchangeFile` and a grey picture of its alpha (red,
// green and blue := alpha, opaque) to SisterAlphaFile(exchangeFile), both as
// 32-bit bitmap files. Throws when a file cannot be written.
void WriteSisterExchangeFiles(const TBitmap32& image, const std::filesystem::path& exchangeFile);
// Reads both files back into `image`: its pixels from the exchange file, its
// alpha from the alpha picture's intensity ((R*61 + G*174 + B*21) shr 8).
// When the alpha picture has another size the image is first scaled to it.
// A file that cannot be read leaves `image` as it was and throws.
void ReadSisterExchangeFiles(TBitmap32& image, const std::filesystem::path& exchangeFile);

}  // namespace qtx
