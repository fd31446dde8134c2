// The program's folders on this system.
//
//  - program folder: where the executable lies; read-only data beside it;
//  - documents folder: the user's documents (XDG_DOCUMENTS_DIR, else ~/Documents);
//  - work folder: per-user temporary files (undo snapshots, previews), under
//    the user's cache folder, readable by the user only;
//  - user data folder: the user's own copies of the data files the program
//    rewrites (the preset stores), under the user's data folder; the shipped
//    files in the program folder are only read;
//  - personal data folder: "Corvalin/" in the documents folder (the settings
//    file, the user's tools under "My Tools");
//  - settings file: "qtx.ini" in the personal data folder;
//  - help folder: the help pages, in "help" beside the executable.
// Folder paths end with a separator.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qtx {

std::filesystem::path GetExeFolder();
std::filesystem::path GetMyDocuments();
// The documents folder + "Corvalin/". Not created; it may be missing.
std::filesystem::path PersonalDataFolder();
// Created (mode 0700) when missing; throws EFileError when that fails.
std::filesystem::path GetWorkFolder();
// Created when missing; throws EFileError when that fails.
std::filesystem::path GetUserDataFolder();
// The settings file; its folder is created when missing (EFileError when that fails).
std::filesystem::path DefaultSettingsIniPath();
// Not created; it may be missing.
std::filesystem::path GetHelpFolder();

// The folder the texture packs are installed in (their brush sets, tools
// and pictures): a setting whose default is the program folder.
std::filesystem::path GetTexturePackFolder();

// A path text as the program's files and tables store it, with backslashes
// ("Data\Textures\BS\x.cvx"), as a path of this system. The one place
// where such texts become native paths.
std::filesystem::path NativePath(std::string_view windowsPathText);

// True for a name that is one path component a folder can hold: not empty,
// not "." or "..", without separators ('/', '\\'), control characters or the
// characters that names cannot hold on the systems the program runs on
// (< > : " | ? *). Names that come from files or from the user become file
// or folder names only through this test.
bool IsSinglePathComponent(std::string_view name);

// Overrides for tests and portable runs (empty restores the default).
void SetTexturePackFolder(const std::filesystem::path& folder);
void SetDocumentsFolderOverride(const std::filesystem::path& folder);
void SetWorkFolderOverride(const std::filesystem::path& folder);
void SetUserDataFolderOverride(const std::filesystem::path& folder);
void SetHelpFolderOverride(const std::filesystem::path& folder);

}  // namespace qtx
