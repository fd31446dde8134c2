// The tool palette organizer without its window: the user's tool folders
// under My Tools (first level: categories, second level: groups holding the
// tool files), the list of a folder's tools with their icons, and the folder
// and file commands: new folder, rename, delete (to the trash), move, the
// properties of a tool and the import of pictures as texture tools.
//
// Every name the user types or a file brings becomes a folder or file name
// only when it is one plain name (no separators, "..", control or reserved
// characters); anything else is refused with "Sorry, you indicated an
// invalid filename." and nothing changes. Nothing is ever overwritten: a
// rename or move onto an existing name is refused.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

class TPaletteTree;

constexpr const char* kOrganizerCaption = "ToolPalette Organizer";
constexpr const char* kOrganizerRootCaption = "My Tools";
constexpr int kOrganizerIconSize = 80;

// The user's tool folder: PersonalDataFolder() + "My Tools".
std::filesystem::path OrganizerRoot();

// One item of the thumbnail list.
struct TOrganizerItem {
  std::string Caption;  // the file name with its extension
  TBitmap32 Icon;       // 80 x 80
};

// The 80 x 80 icon of a picture: a raised edge over the whole square with
// its middle filled, the picture stretched into 6..74 keeping its shape.
TBitmap32 OrganizerIcon(const TBitmap32& picture, TColor32 face);

// The tool files (".qvx") and bitmaps (".bmp") of a folder whose icon can be
// read, in the file system's order; `every10` runs after every 10th item.
std::vector<TOrganizerItem> OrganizerListFolder(const std::filesystem::path& folder, TColor32 face,
                                                const std::function<void(size_t)>& every10 = {});

// The result of a command: false with the text the user is shown.
struct TOrganizerResult {
  bool Ok = true;
  std::string Error;
  explicit operator bool() const { return Ok; }
};

TOrganizerResult OrganizerNewFolder(const std::filesystem::path& parent, const std::string& name);
// The folder gets the name `newName` in the same parent.
TOrganizerResult OrganizerRenameFolder(const std::filesystem::path& folder, const std::string& newName);
// A tool file of `folder` gets the name `newText` with the extension ".qvx";
// `newCaption` receives the new file name.
TOrganizerResult OrganizerRenameFile(const std::filesystem::path& folder, const std::string& oldCaption,
                                     const std::string& newText, std::string& newCaption);
// Files or folders into the trash; stops at the first failure.
TOrganizerResult OrganizerDelete(const std::vector<std::filesystem::path>& paths);
// Files into another folder (a group); refuses a target holding the same name.
TOrganizerResult OrganizerMove(const std::vector<std::filesystem::path>& files, const std::filesystem::path& target);

// What the Properties dialog shows.
struct TOrganizerProperties {
  std::string Name, Category, Group, Location;
};
TOrganizerProperties OrganizerPropertiesOf(const std::filesystem::path& folder, const std::string& caption,
                                           const std::string& category, const std::string& group);

// The enabled commands of the menus (`pomDirectoryPopup`).
enum class TFolderLevel { None, Root, Category, Deeper };
struct TOrganizerMenuInput {
  bool MyToolsExists = true;
  bool TreeActive = false, ListActive = false;
  int SelectedItems = 0;
  TFolderLevel Remembered = TFolderLevel::None;
  bool RememberedHasSubfolders = false;
};
struct TOrganizerMenu {
  bool NewFolder = false, Rename = false, Delete = false, Properties = false, MoveTo = false, Import = false;
};
TOrganizerMenu OrganizerMenuState(const TOrganizerMenuInput& in);

// The palette's tree after a folder went: a category's gallery node, or a
// group's toolbox node (its gallery when it was the only toolbox, unless
// `keepCategory`).
void OrganizerDeleteNodes(TPaletteTree& tree, const std::string& folderName, const std::string& parentName,
                          bool isCategory, bool keepCategory = false);

// The picture files chosen for an import as the texture parameters keep
// them: a file under the program's Data/Cliparts relative to it, a file of
// a texture pack ("/Pack/TP") as "TP/" + its name, any other as it is.
std::string ImportPictureName(const std::string& file, const std::filesystem::path& programFolder);
// The tool name of an imported picture: its file name without folder and
// extension.
std::string ImportToolName(const std::string& file);

// Imports pictures as texture tools of a group: for each file the texture
// 999000 (a texture from a picture) is set up from it and written as a
// tool (`addTool` with the picture's name, the tool name, category and
// group; it reports whether the tool was written). The current code, the
// generator's document flag and ToolLock are restored afterwards, also after
// an error. Returns the number of tools written.
int OrganizerImport(const std::vector<std::string>& files, const std::string& category, const std::string& group,
                    const std::filesystem::path& programFolder,
                    const std::function<bool(const std::string& picture, const std::string& name,
                                             const std::string& category, const std::string& group)>& addTool);

}  // namespace qtx
