/*
 * Reads the download list, finds out which of its packs are installed, and supplies the dates that
 * tell whether the list is due again. ReadDownloadList splits the file into lines, takes the named
 * values from them and tests one file on disk for each pack line; its Packs text has the form
 * DownloadCentreAddress puts at the end of the address. Dates are days since 1899-12-30 with the
 * time of day as the fraction, so DownloadListDue can compare what NowDateTime and GetFileTimes
 * give.
 */
#include "shell/download_list.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <ctime>
#include <vector>

#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// The marker tool file of each of the seven first packs, under the pack folder.
constexpr std::array<const char*, 7> kDownloadPackMarkers = {
    "Data\\TPTools\\Naturals\\Multiclipart 1\\Animals1.qvx",
    "Data\\TPTools\\Naturals\\Multiclipart 1\\Airplane1.qvx",
    "Data\\TPTools\\Naturals\\Multiclipart 1\\Apple1.qvx",
    "Data\\TPTools\\Naturals\\Multiclipart 2\\Arachnid.qvx",
    "Data\\TPTools\\Naturals\\Multiclipart 2\\Letter1.qvx",
    "Data\\TPTools\\Naturals\\Multiclipart 2\\Dolphin1.qvx",
    "Data\\TPTools\\Naturals\\Multiclipart 2\\Balloon1.qvx",
};

// Days from 1899-12-30 to 1970-01-01.
constexpr double kDownloadUnixEpochDays = 25569.0;
// 0001-01-01 and the day after 9999-12-31 as dates.
constexpr double kDownloadMinDate = -693593.0;
constexpr double kDownloadMaxDate = 2958466.0;

// The lines of a text file as a string list reads them: split at CR, LF or
// CR LF, no empty line after a final line break.
std::vector<std::string> DownloadListLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF must count as one break: an extra empty line would shift the places of later lines,
      // and ReadDownloadList matches pack numbers against those places.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The value of the first "name=value" line with that name (any letter case).
std::optional<std::string> DownloadListValue(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& l : lines) {
    const size_t eq = l.find('=');
    if (eq != std::string::npos && SameText(l.substr(0, eq), name)) return l.substr(eq + 1);
  }
  return std::nullopt;
}

bool DownloadFileExists(const fs::path& p) {
  // With an error code the test returns false instead of throwing, so a pack whose file cannot be
  // examined counts as not installed.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Seconds since 1970 (UTC) as a local standard-time date.
TDateTime DownloadLocalStandardTime(const timespec& t) {
  tzset();
  // `timezone`: seconds west of UTC of the zone's standard time.
  const double seconds = double(t.tv_sec) + double(t.tv_nsec) / 1e9 - double(timezone);
  // One hour east of UTC `timezone` is -3600, so second 0 of 1970 gives 25569 + 3600 / 86400,
  // which is 01:00 local time.
  return kDownloadUnixEpochDays + seconds / 86400.0;
}

bool DownloadValidDate(TDateTime d) { return std::isfinite(d) && d >= kDownloadMinDate && d < kDownloadMaxDate; }

}  // namespace

TDownloadList ReadDownloadList(const fs::path& file, const fs::path& packFolder) {
  TDownloadList out;
  std::error_code ec;
  // A list that is not there is no error: the caller gets an empty result. One that exists but
  // cannot be read throws.
  if (!fs::exists(file, ec)) return out;
  std::string bytes;
  try {
    const TReadFile in(file);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (in.Size() > uint64_t(kDownloadListMaxBytes)) throw EDownloadListError("The download list is not readable.");
    bytes = in.Read(0, size_t(in.Size()));
  } catch (const EFileError&) {
    throw EDownloadListError("The download list is not readable.");
  }
  const std::vector<std::string> lines = DownloadListLines(bytes);

  out.Version = DownloadListValue(lines, "Version").value_or("");
  out.Promo = DownloadListValue(lines, "Promo").value_or("");
  // Without a QTX line LatestVersion stays unset; a line whose value is no integer rejects the
  // whole list.
  if (const auto qtx = DownloadListValue(lines, "QTX")) {
    out.LatestVersion = TryStrToInt(*qtx);
    if (!out.LatestVersion) throw EDownloadListError("'" + *qtx + "' is not a valid integer value");
  }
  // The last line is never looked at for a pack.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const int n = int(i) + 1;
    const std::string& t = lines[i];
    bool installed = false;
    bool named = false;
    for (size_t k = 0; k < kDownloadPackMarkers.size(); ++k) {
      // The names TP1 to TP7 are recognised on whichever line they stand and tested by their
      // marker file.
      if (t == "TP" + std::to_string(k + 1)) {
        named = true;
        installed = DownloadFileExists(packFolder / NativePath(kDownloadPackMarkers[k]));
      }
    }
    if (!named && t == "TP" + std::to_string(n))
      installed = DownloadFileExists(packFolder / NativePath("Data\\TPTools\\TP" + std::to_string(n) + ".cfg"));
    if (!installed) continue;
    out.Packs += (n <= 9 ? "TP0" + std::to_string(n) : t) + ",";
  }
  return out;
}

bool DownloadListDue(TDateTime today, TDateTime written) {
  if (!DownloadValidDate(today) || !DownloadValidDate(written)) return false;
  // Both days are counted and the time of day is dropped: 13 days apart gives 14, not yet due, and
  // 14 apart gives 15, due. A written date in the future counts by its distance too.
  const double days = std::fabs(std::trunc(today) - std::trunc(written)) + 1;
  return days > 14;
}

std::string DownloadCentreAddress(const std::string& siteAddress, const std::string& packs) {
  // No slash is put in between, so `siteAddress` has to end with one.
  return siteAddress + "downloadsQTX.php?list_pack=" + packs;
}

bool GetFileTimes(const fs::path& fileName, TDateTime& Created, TDateTime& Accessed, TDateTime& Written) {
  try {
    const TReadFile file(fileName);
    struct stat st {};
    if (::fstat(file.Handle(), &st) == 0) {
      Created = DownloadLocalStandardTime(st.st_ctim);
      Accessed = DownloadLocalStandardTime(st.st_atim);
      Written = DownloadLocalStandardTime(st.st_mtim);
    }
  } catch (const EFileError&) {
    // When the file cannot be opened the three dates keep the values the caller gave them.
    return false;
  }
  return true;
}

TDateTime NowDateTime() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  std::tm local{};
  localtime_r(&t.tv_sec, &local);
  // `tm_gmtoff` is the offset east of UTC in force at this moment, daylight saving included, so it
  // is added.
  const double seconds = double(t.tv_sec) + double(t.tv_nsec) / 1e9 + double(local.tm_gmtoff);
  return kDownloadUnixEpochDays + seconds / 86400.0;
}

}  // namespace qtx
