// Adding a filter setting of the online filter library to the tool palette:
// a library tool file (".qvxl") is named "<filter>@<group>@<author>.qvxl",
// "_" standing for blanks, and carries its author in its text. Installing
// copies it as a user tool to My Tools/Library/<group>/<filter>@<group>@
// <author>.qvx under the personal data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "gr32/bitmap32.h"

namespace qtx {

constexpr const char* kAddFilterCaption = "Add this filter setting into the ToolPalette";
constexpr const char* kAddFilterQuestion = "Do you want to add this filter into the ToolPalette ?";
constexpr const char* kAddFilterCorrupt =
    "An error is occurred. The process is aborted.\n\rThis filter file is probably corrupted.";
// The same for a file that cannot be read, with the reason in place of the
// second line.
constexpr const char* kAddFilterAborted = "An error is occurred. The process is aborted.\n\r";
constexpr const char* kAddFilterExists = "This filter exists already. Overwrite?";
constexpr const char* kLibraryGallery = "Library";

// Every "_" as a blank.
std::string UnderscoresToBlanks(std::string s);
// An "@" at the second character or later and another "@" after it.
bool HasTwoAtSigns(std::string_view s);
// The value of the first UTF-16 "Author=" entry of the file (looked for at
// every byte, so also at an odd offset after the icon), up to the next
// carriage return or the end. False when there is none or the file cannot
// be read.
bool ReadFilterAuthor(const std::filesystem::path& fileName, std::string& author);

// What the dialog shows of a library tool file.
struct TLibraryFilter {
  std::filesystem::path FileName;
  std::string Name;    // the file name with blanks, with its extension
  std::string Filter;  // up to the first "@"
  std::string Group;   // between the two "@"
  std::string Author;  // the file's "Author=" value
  TBitmap32 Icon;
};
// Reads the file's name, icon and author. False when the name lacks its two
// "@", the icon cannot be decoded, the file has no author, or the filter or
// group cannot be a folder or file name. A file that cannot be read, or is
// larger than a tool file may be, gives false too, and `unreadable` tells
// why (naming the file, its size and the limit); it is left empty otherwise.
bool ParseLibraryFilter(const std::filesystem::path& fileName, TLibraryFilter& filter,
                        std::string* unreadable = nullptr);

// Where the filter goes as a user tool: My Tools/Library/<group>/<name>.qvx.
std::filesystem::path LibraryFilterTarget(const TLibraryFilter& filter);

enum class TInstallFilter { Installed, Declined, Failed };
// Installs a parsed filter. An existing tool is replaced only when
// askOverwrite (kAddFilterExists) answers true. The file is copied to a
// temporary name and renamed over the target, so the source (even when it
// is the target itself) and an existing tool survive a failure. `error`
// tells why a copy failed.
TInstallFilter InstallLibraryFilter(const TLibraryFilter& filter,
                                    const std::function<bool(const std::string&)>& askOverwrite,
                                    std::string* error = nullptr);

}  // namespace qtx
