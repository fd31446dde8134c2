/*
 * Turns a library filter file into a tool of the user's palette in two calls. ParseLibraryFilter
 * checks the size, icon, name and author and fills a TLibraryFilter; InstallLibraryFilter derives
 * the target path from its Group and Name and copies the file there. Installing repeats none of
 * the name checks, so it needs a struct that parsing has accepted.
 */
#include "palette/add_filter.h"

#include <algorithm>
#include <system_error>

#include "ini/ini_file.h"
#include "os/folders.h"
#include "palette/palette_catalogue.h"
#include "text/text_codec.h"
#include "textures/tool_file.h"

namespace qtx {

namespace fs = std::filesystem;

std::string UnderscoresToBlanks(std::string s) {
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

bool HasTwoAtSigns(std::string_view s) {
  const size_t first = s.find('@');
  return first != std::string_view::npos && first >= 1 && s.find('@', first + 1) != std::string_view::npos;
}

bool ReadFilterAuthor(const fs::path& fileName, std::string& author) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(fileName, ToolFileLimit());
  } catch (const std::exception&) {
    return false;
  }
  const std::string key = Utf8ToUtf16LEBytes("Author=");
  const size_t at = bytes.find(key);
  if (at == std::string::npos) return false;
  std::u16string value;
  for (size_t p = at + key.size(); p + 1 < bytes.size(); p += 2) {
    // Low byte first: E9 00 gives 00E9. Without the uint8_t casts a signed E9 would widen to FFE9.
    const char16_t c = char16_t(uint8_t(bytes[p]) | (uint8_t(bytes[p + 1]) << 8));
    if (c == u'\r') break;
    value += c;
  }
  author = Utf16ToUtf8(value);
  return true;
}

bool ParseLibraryFilter(const fs::path& fileName, TLibraryFilter& filter, std::string* unreadable) {
  if (unreadable) unreadable->clear();
  try {
    // Comes before the other steps because LoadToolIcon and ReadFilterAuthor turn their errors
    // into a plain false; only here is the reason still known.
    CheckFileSize(TReadFile(fileName), ToolFileLimit());
  } catch (const EFileError& e) {
    if (unreadable) *unreadable = e.what();
    return false;
  }
  TLibraryFilter f;
  f.FileName = fileName;
  if (!LoadToolIcon(f.Icon, fileName)) return false;
  f.Name = UnderscoresToBlanks(fileName.filename().string());
  if (!HasTwoAtSigns(f.Name)) return false;
  const size_t first = f.Name.find('@'), second = f.Name.find('@', first + 1);
  f.Filter = f.Name.substr(0, first);
  f.Group = f.Name.substr(first + 1, second - first - 1);
  if (!ReadFilterAuthor(fileName, f.Author)) return false;
  // The group becomes a folder and the name a file: each one plain name.
  if (!IsSinglePathComponent(f.Group) || !IsSinglePathComponent(f.Name) ||
      !IsPaletteName(f.Group) || !IsPaletteName(ToolBaseName(f.Name)))
    return false;
  // The caller's filter changes only here, so a refused file leaves it as it was.
  filter = std::move(f);
  return true;
}

fs::path LibraryFilterTarget(const TLibraryFilter& filter) {
  return (PersonalDataFolder() / "My Tools" / kLibraryGallery / filter.Group / filter.Name).replace_extension(".qvx");
}

TInstallFilter InstallLibraryFilter(const TLibraryFilter& filter,
                                    const std::function<bool(const std::string&)>& askOverwrite, std::string* error) {
  const fs::path target = LibraryFilterTarget(filter);
  std::error_code ec;
  if (fs::exists(target, ec) && !(askOverwrite && askOverwrite(kAddFilterExists))) return TInstallFilter::Declined;
  // The source already is the target, so there is nothing to copy.
  if (fs::equivalent(filter.FileName, target, ec)) return TInstallFilter::Installed;
  try {
    const std::string bytes = ReadFileBytes(filter.FileName, ToolFileLimit());
    fs::create_directories(target.parent_path());
    WriteFileAtomic(target, bytes);
    return TInstallFilter::Installed;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return TInstallFilter::Failed;
  }
}

}  // namespace qtx
