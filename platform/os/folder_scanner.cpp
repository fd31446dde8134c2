/*
 * Walks a folder tree depth first and raises events for what it finds. execute clears the fields
 * of the last report, splits the filter and hands ScanFolder a TScan that lives for that one run.
 * ScanFolder reads a whole folder through ListFolder, then goes over that list once for each
 * pattern and once more for the sub-folders, calling itself for these. Handlers get their data
 * through the scanner's public fields, which are filled in just before each event. Times travel in
 * the packed file-date form and become a TDateTime only on request.
 */
#include "os/folder_scanner.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "progress/progress.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool IsSeparator(char c) { return c == '/' || c == kSeparator; }

// Folds only a to z, so accented letters match only in the same case.
char16_t FoldCase(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

struct TEntry {
  std::string Name;
  bool Folder = false;
  uint64_t Size = 0;
  int32_t Time = 0;
};

// Any failure gives 0, which FileDateToDateTime also turns into 0 because its month field is 0.
int32_t PackedTime(const fs::directory_entry& entry) {
  std::error_code ec;
  const fs::file_time_type t = entry.last_write_time(ec);
  if (ec) return 0;
  const std::time_t tt =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::file_clock::to_sys(t)));
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &tt) != 0) return 0;
#else
  if (!localtime_r(&tt, &local)) return 0;
#endif
  return DateTimeToFileDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec);
}

// The entries of a folder (without "." and ".."), in name order with letter
// case ignored; a folder that cannot be read has none.
std::vector<TEntry> ListFolder(const std::string& folder) {
  std::vector<TEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? std::string(1, kSeparator) : folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    TEntry e;
    e.Name = it->path().filename().string();
    // Kept apart from ec, so an entry whose type or size cannot be read is still listed and does
    // not end the loop.
    std::error_code ignore;
    e.Folder = it->is_directory(ignore);
    if (!e.Folder) {
      const uintmax_t size = it->file_size(ignore);
      e.Size = ignore ? 0 : size;
    }
    e.Time = PackedTime(*it);
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    const std::string ua = UpperCase(a.Name), ub = UpperCase(b.Name);
    // Names that differ only in case fall back to a plain comparison, so their order does not
    // depend on the order the system lists them in.
    return ua != ub ? ua < ub : a.Name < b.Name;
  });
  return entries;
}

// Counts in 400-year eras of 146097 days, with years that begin in March so that the leap day
// comes last. 1899-12-30 gives -25569.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year, from 0: March 1 gives 0 and February 29 gives 337 + 28 = 365.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// What one run of execute keeps: the patterns and the folders already entered.
struct TScruteDossier::TScan {
  std::vector<std::string> Patterns;
  std::set<fs::path> Entered;
};

TScruteDossier::TScruteDossier() : FDossier(1, kSeparator), FFiltre("*.*") {}

void TScruteDossier::execute() {
  if (OnExecute) OnExecute(*this);
  // Cleared after OnExecute has run, so only a Stop set during the walk ends it.
  Stop = false;
  NomFichierComplet.clear();
  NomDuDossier.clear();
  TailleDuFichier = 0;
  DateHeureDuFichier = 0;
  TScan scan;
  scan.Patterns = SplitAt(FFiltre, ';');
  ScanFolder(scan, 0, FDossier);
  if (OnFinExecute) OnFinExecute(*this);
}

void TScruteDossier::ScanFolder(TScan& scan, int32_t depth, std::string folder) {
  // The start folder has depth 0, so a limit of 0 still scans its files and reports its
  // sub-folders without entering them.
  if (FMaxPenetration >= 0 && depth > FMaxPenetration) return;
  ValeurDePenetration = depth;
  // The root "/" becomes empty here, so that joined paths read "/name" and not "//name"; listed
  // puts the separator back for reading the folder.
  if (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  const std::string listed = folder.empty() ? std::string(1, kSeparator) : folder;
  std::error_code ec;
  const fs::path real = fs::canonical(listed, ec);
  // The canonical path resolves symbolic links, so two routes to one folder compare equal. If it
  // cannot be found, the check is skipped.
  if (!ec && !scan.Entered.insert(real).second) return;
  // Read once, before any event, so files that a handler adds or deletes do not change the list
  // being walked.
  const std::vector<TEntry> entries = ListFolder(listed);

  for (const std::string& pattern : scan.Patterns) {
    for (const TEntry& e : entries) {
      if (Stop) break;
      // Comes before the filter, so the program stays responsive even when no name matches.
      Progress().Pump();
      if (e.Folder || !OnFichier || !MatchesFilePattern(pattern, e.Name)) continue;
      NomFichierComplet = folder + kSeparator + e.Name;
      // A size of 2 GiB or more does not fit the sign: 3221225472 bytes read as -1073741824.
      TailleDuFichier = static_cast<int32_t>(static_cast<uint32_t>(e.Size));
      DateHeureDuFichier = e.Time;
      OnFichier(*this, NomFichierComplet);
    }
  }

  for (const TEntry& e : entries) {
    if (Stop) break;
    if (!e.Folder) continue;
    NomDuDossier = folder + kSeparator + e.Name;
    // The nested scan overwrites NomDuDossier, so the event and the descent both work from this
    // copy.
    const std::string sub = NomDuDossier;
    if (OnDossier) OnDossier(*this, sub);
    if (FSousDossier && !Stop) ScanFolder(scan, depth + 1, sub);
    Progress().Pump();
  }
}

std::string TScruteDossier::GetNomFichierSimple() const {
  const size_t cut = NomFichierComplet.find_last_of(std::string("/") + kSeparator);
  return cut == std::string::npos ? NomFichierComplet : NomFichierComplet.substr(cut + 1);
}

std::string TScruteDossier::GetCheminFichier() const {
  const size_t cut = NomFichierComplet.find_last_of(std::string("/") + kSeparator);
  return cut == std::string::npos ? std::string() : NomFichierComplet.substr(0, cut + 1);
}

TDateTime TScruteDossier::GetDateHeureFichier() const { return FileDateToDateTime(DateHeureDuFichier); }

// "*.*" needs its own test, since the general match would demand a dot in the name. Both texts are
// compared as UTF-16, so "?" takes one 16-bit unit, not one UTF-8 byte.
bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  const std::u16string p = Utf8ToUtf16(pattern), n = Utf8ToUtf16(name);
  // Greedy match; on a mismatch the last '*' takes one more character.
  size_t pi = 0, ni = 0, starP = std::u16string::npos, starN = 0;
  // With "a*c" and "abcc", the star first takes nothing, then "b"; the "c" then matches too early,
  // with a letter left over, so the star grows to "bc" and the last "c" fits.
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == u'*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == u'?' || FoldCase(p[pi]) == FoldCase(n[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::u16string::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

int32_t DateTimeToFileDate(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return (1 << 21) | (1 << 16);
  // The year field has 7 bits, so years after 2107 are held at 2107 instead of overflowing.
  year = std::min(year, 1980 + 127);
  const uint32_t packed = (uint32_t(year - 1980) << 25) | (uint32_t(month) << 21) | (uint32_t(day) << 16) |
                          (uint32_t(hour) << 11) | (uint32_t(minute) << 5) | uint32_t(second / 2);
  return static_cast<int32_t>(packed);
}

TDateTime FileDateToDateTime(int32_t fileDate) {
  const auto u = static_cast<uint32_t>(fileDate);
  const int year = 1980 + int(u >> 25), month = int((u >> 21) & 15), day = int((u >> 16) & 31);
  const int hour = int((u >> 11) & 31), minute = int((u >> 5) & 63), second = int(u & 31) * 2;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The fields can hold values no calendar has, such as month 15 or day 0, so each is checked
  // before the day count.
  if (month < 1 || month > 12 || day < 1) return 0;
  if (day > kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0)) return 0;
  if (hour > 23 || minute > 59 || second > 59) return 0;
  const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
  // Noon on 1980-01-01 gives 29221.5.
  return double(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

}  // namespace qtx
