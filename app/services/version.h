// The program's version: one number set in the build (the project version of
// the top CMakeLists.txt) gives both the version text shown to the user and
// the version written into every document container.
#pragma once

#include <string>

#if !defined(QTX_VERSION_MAJOR) || !defined(QTX_VERSION_MINOR) || !defined(QTX_VERSION_PATCH)
#error "The build defines QTX_VERSION_MAJOR, QTX_VERSION_MINOR and QTX_VERSION_PATCH (qtx_services)."
#endif

namespace qtx {

inline constexpr int kVersionMajor = QTX_VERSION_MAJOR;
inline constexpr int kVersionMinor = QTX_VERSION_MINOR;
inline constexpr int kVersionPatch = QTX_VERSION_PATCH;
static_assert(kVersionMinor >= 0 && kVersionMinor < 100 && kVersionPatch >= 0 && kVersionPatch < 10,
              "the container version keeps two digits for the minor number and one for the patch");

// The container version this program writes and reads: 12.12.0 gives 12120.
inline constexpr int QtxFormatVersion = kVersionMajor * 1000 + kVersionMinor * 10 + kVersionPatch;

// The program's name, the title of its main window and of its message boxes.
inline constexpr const char* kApplicationTitle = "Pattern Loom";

// The version text of the program, "12.12.0".
std::string GetVersionText();

}  // namespace qtx
