// The program's folders on this system.
//
//  - program folder: where the executable lies; read-only data beside it;
//  - documents folder: the user's documents (XDG_DOCUMENTS_DIR, else ~/Documents);
//  - work folder: per-user temporary files (undo snapshots, previews), under
//    the user's cache folder, readable by the user only;
//  - user data folder: the user's own copies of the data files the program
//    rewrites (the preset stores), under the user's data folder; the shipped
//    files in the program folder are only read;
//  - settings file: "Corvalin/qtx.ini" in the documents folder;
//  - help folder: the help pages, in "help" beside the executable.
// Folder paths end with a separator.
#pragma once

#include <filesystem>
#include <string>

namespace qtx {

std::filesystem::path GetExeFolder();
std::filesystem::path GetMyDocuments();
// Created (mode 0700) when missing; throws EFileError when that fails.
std::filesystem::path GetWorkFolder();
// Created when missing; throws EFileError when that fails.
std::filesystem::path GetUserDataFolder();
// The settings file; its folder is created when missing (EFileError when that fails).
std::filesystem::path DefaultSettingsIniPath();
// Not created; it may be missing.
std::filesystem::path GetHelpFolder();

// Overrides for tests and portable runs (empty restores the default).
void SetDocumentsFolderOverride(const std::filesystem::path& folder);
void SetWorkFolderOverride(const std::filesystem::path& folder);
void SetUserDataFolderOverride(const std::filesystem::path& folder);
void SetHelpFolderOverride(const std::filesystem::path& folder);

}  // namespace qtx
