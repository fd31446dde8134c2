// The download list "download.cfg" that the program fetches from the maker's
// site: its news lines, the latest program version and the texture packs it
// offers, checked against the packs installed here; when the list is due to
// be fetched again; and the file times that rule reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace qtx {

// A date and time as days since 1899-12-30 (the fraction is the time of day).
using TDateTime = double;

// The largest download list that is read (or downloaded): a few lines are
// expected; anything far larger is no list.
inline constexpr int64_t kDownloadListMaxBytes = 256 * 1024;

// A list that cannot be taken: too large, unreadable, or a "QTX" value that
// is not an integer.
class EDownloadListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TDownloadList {
  std::string Version;  // value of "Version"
  std::string Promo;    // value of "Promo"
  std::optional<int32_t> LatestVersion;  // value of "QTX", when present
  // The installed packs the list offers, each identifier followed by a
  // comma: "TP01,TP03,TP12,".
  std::string Packs;
};

// Reads the list; a missing file gives an empty list. Lines are "name=value"
// pairs ("Version", "Promo", "QTX") and pack lines: line n (counted from 1)
// holding "TP" followed by n offers pack n. Lines 1 to count - 1 are looked
// at for packs; the last line never is. "TP1" to "TP7" count as installed
// when their marker tool file exists under the pack folder, any other pack n
// when "Data/TPTools/TP<n>.cfg" does. An installed pack adds "TP0<n>," for n
// up to 9 and the line's text and a comma from 10 on. Throws
// EDownloadListError (and gives nothing) for a list that cannot be taken.
TDownloadList ReadDownloadList(const std::filesystem::path& file, const std::filesystem::path& packFolder);

// The automatic check's rule: the list is fetched again when it was written
// 14 or more calendar days before today (|days between| + 1 > 14). A date
// outside the years 1 to 9999 counts as no age: nothing is fetched.
bool DownloadListDue(TDateTime today, TDateTime written);

// The address of the download-centre page for the installed packs.
std::string DownloadCentreAddress(const std::string& siteAddress, const std::string& packs);

// The creation (status change where the file system keeps no creation
// time), last-access and last-write times of a file, each as local standard
// time (the zone's standard offset, no daylight saving). False when the file
// cannot be opened for reading; the outputs are then left as they were.
bool GetFileTimes(const std::filesystem::path& fileName, TDateTime& Created, TDateTime& Accessed, TDateTime& Written);

// The current local date and time.
TDateTime NowDateTime();

}  // namespace qtx
