// The 32-bit plug-in's side of its round trip: the exchange stream of the
// host's filter area and selection, and the hand-off file that names it.
// The formats and their readers are the main program's (exchange_stream.h).
#pragma once

#include <filesystem>
#include <string>

#include "gr32/bitmap32.h"
#include "gr32/bytemap.h"

namespace qtx::plugin {

// The selection as the exchange carries it: each byte inverted (255 - v),
// so selected pixels (host 255) travel as 0. An empty mask stays empty.
TByteMap ExchangeMask(const TByteMap& hostMask);

// A new exchange file in `tempFolder`: a unique name with the prefix "qtx"
// and the extension ".qtxx" (the file is created, so no other caller gets
// the name). Throws EFileError when none can be made.
std::filesystem::path MakeExchangePath(const std::filesystem::path& tempFolder);

// Writes the exchange stream (image, inverted mask) to a new exchange file
// in tempFolder, with bounded retries, then "data.cfg" there naming it.
// Returns the exchange file; throws EFileError when either cannot be
// written (a half-made exchange file is removed).
std::filesystem::path SendToMainProgram(const std::filesystem::path& tempFolder, const TBitmap32& image,
                                        const TByteMap& hostMask);

}  // namespace qtx::plugin
