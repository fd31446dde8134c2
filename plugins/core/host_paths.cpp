/*
 * Joins the documents folder to the exchange and settings paths, reads the launcher's folder from
 * the settings file, picks the program out of an open command and quotes arguments for a command
 * line. The version functions work on a map of values that the caller has already read. Apart from
 * the settings file, outside facts come in as arguments, such as the isFile test.
 */
#include "host_paths.h"

#include "ini/ini_file.h"

namespace qtx::plugin {

namespace fs = std::filesystem;

// The empty last part makes the path end in a separator.
fs::path ExchangeFolder(const fs::path& documents) { return documents / "Corvalin" / "Temp" / ""; }

fs::path ExchangeFile(const fs::path& documents) { return ExchangeFolder(documents) / kExchangeFileName; }

fs::path PluginSettingsFile(const fs::path& documents) { return documents / "Corvalin" / "qtx.ini"; }

fs::path LauncherPath(const fs::path& settingsFile) {
  std::string install;
  try {
    install = TMemIniFile(settingsFile).ReadString("QTX", "Install", "");
  } catch (const EFileError&) {
    return {};
  }
  if (install.empty()) return {};
  // The bytes are taken as UTF-8; a plain std::string would be read in the system's code page on
  // Windows.
  return fs::path(std::u8string(install.begin(), install.end())) / kLauncherFile;
}

std::string ProgramFromOpenCommand(std::string_view command, const std::function<bool(const std::string&)>& isFile) {
  size_t p = 0;
  while (p < command.size() && (command[p] == ' ' || command[p] == '\t')) ++p;
  command.remove_prefix(p);
  if (command.empty()) return {};
  if (command[0] == '"') {
    // Without a closing quote, the whole rest of the command is the program.
    const size_t end = command.find('"', 1);
    return std::string(end == std::string_view::npos ? command.substr(1) : command.substr(1, end - 1));
  }
  // For C:\My App\a.exe %1 the candidates are C:\My, then C:\My App\a.exe; the first one that
  // isFile accepts is returned.
  for (size_t blank = command.find(' '); blank != std::string_view::npos; blank = command.find(' ', blank + 1)) {
    const std::string candidate(command.substr(0, blank));
    if (isFile(candidate)) return candidate;
  }
  const std::string whole(command);
  if (isFile(whole)) return whole;
  return std::string(command.substr(0, command.find(' ')));
}

std::string QuoteWindowsArgument(std::string_view arg) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote escape it, so they are doubled and the
    // quote gets one more; elsewhere they stand for themselves.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

const std::vector<std::string>& VersionKeys() {
  static const std::vector<std::string> keys{"FileDescription", "CompanyName",      "FileVersion", "InternalName",
                                             "LegalCopyright",  "OriginalFileName", "ProductName", "ProductVersion"};
  return keys;
}

std::vector<std::string> VersionListing(const std::map<std::string, std::string>& values) {
  std::vector<std::string> lines;
  for (const std::string& key : VersionKeys()) {
    const auto it = values.find(key);
    if (it != values.end()) lines.push_back(key + " : " + it->second);
  }
  return lines;
}

bool ProgramAccepted(const std::map<std::string, std::string>& values) {
  const auto it = values.find("CompanyName");
  // A file without CompanyName is refused; the text may stand anywhere in the value, but its case
  // must match.
  return it != values.end() && it->second.find(kQtxCompanyText) != std::string::npos;
}

}  // namespace qtx::plugin
