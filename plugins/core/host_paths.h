// Where the plug-ins find the programs and leave their files.
//
// 64-bit: the exchange file "temp.qtxx2" in Corvalin/Temp of the documents
// folder; the launcher named by key Install of section QTX in
// Corvalin/qtx.ini there. Paths stay full Unicode paths (no 8-bit
// narrowing), so any documents folder works.
//
// 32-bit: the main program named by the open command of the document type's
// file association, accepted only when its version resource carries the
// program's company name.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qtx::plugin {

#ifdef _WIN32
inline constexpr const char* kLauncherFile = "qtx_exe.exe";
#else
inline constexpr const char* kLauncherFile = "qtx_exe";
#endif
inline constexpr const char* kExchangeFileName = "temp.qtxx2";
// The registry key of the open command (under HKEY_CLASSES_ROOT).
inline constexpr const char* kOpenCommandKey = "qtx_file\\shell\\open\\command";
// The company name of the main program's version resource.
inline constexpr const char* kQtxCompanyText = "Corvalin Software";
inline constexpr const char* kProgramNotFoundMessage = "Corvalin Pattern Loom is not found.\n\rPlease, reinstall it.";

// documents + "Corvalin/Temp/"
std::filesystem::path ExchangeFolder(const std::filesystem::path& documents);
// ExchangeFolder + "temp.qtxx2"
std::filesystem::path ExchangeFile(const std::filesystem::path& documents);
// documents + "Corvalin/qtx.ini"
std::filesystem::path PluginSettingsFile(const std::filesystem::path& documents);
// Install of section QTX + kLauncherFile; empty when the file cannot be
// read or the key is missing or empty. The value is read whole (no length
// limit).
std::filesystem::path LauncherPath(const std::filesystem::path& settingsFile);

// The program of an open command, read as tokens: a quoted first token is
// the text between its quotes; a bare one is the shortest run of words
// (up to a blank) that names an existing file, trying each blank in turn
// as the system does for unquoted commands, else the text up to the first
// blank. A folder named "my %1 files" or "a.exe.d" is never cut apart.
std::string ProgramFromOpenCommand(std::string_view command, const std::function<bool(const std::string&)>& isFile);

// One argument of a Windows command line, quoted so that the started
// program's argument parser gives back exactly `arg`: in double quotes,
// backslashes before a quote and at the end doubled, quotes escaped.
std::string QuoteWindowsArgument(std::string_view arg);

// The eight standard version keys, in the order the version listing uses.
const std::vector<std::string>& VersionKeys();
// The listing: for each key the file has, "key : value".
std::vector<std::string> VersionListing(const std::map<std::string, std::string>& values);
// The program is accepted when its CompanyName contains kQtxCompanyText
// (looked up by name, whichever keys the file has).
bool ProgramAccepted(const std::map<std::string, std::string>& values);

}  // namespace qtx::plugin
