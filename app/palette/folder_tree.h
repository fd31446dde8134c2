// The folder tree of the organizer without a window: the folders below one
// start folder, read lazily one level at a time. A node not read yet holds a
// placeholder (it shows as openable); opening it lists its folders (names
// beginning with "." are left out) and collapsing it drops its children, so
// the next opening reads the folder again.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qtx {

struct TFolderNode {
  std::string Text;
  TFolderNode* Parent = nullptr;
  std::vector<std::unique_ptr<TFolderNode>> Children;
  // Not read yet, and it holds at least one folder.
  bool Placeholder = false;
  bool Expanded = false;
  // 0 closed folder, 1 open folder.
  int Image = 0;
  int Level() const { return Parent ? Parent->Level() + 1 : 0; }
};

class TFolderTreeModel {
 public:
  // No more folders than this are listed in one folder.
  static constexpr size_t kMaxFolders = 10000;

  // The root's label; renames the root when there is one.
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return FCaption; }
  // A new start folder: the tree becomes its root (labelled with the
  // caption, in brackets when the folder cannot be read).
  void SetInitialDirectory(const std::filesystem::path& folder);
  const std::filesystem::path& InitialDirectory() const { return FInitial; }

  TFolderNode* Root() const { return FRoot.get(); }
  // A node's folder, with a trailing separator.
  std::filesystem::path GetNodePath(const TFolderNode* node) const;

  // Opens a node, reading its folders first when it holds the
  // placeholder; false when it has none.
  bool CanExpand(TFolderNode* node);
  // Closes a node: its children go and it is read again at the next Expand.
  void Collapse(TFolderNode* node);

  TFolderNode* Selected() const { return FSelected; }
  void Select(TFolderNode* node) { FSelected = node; }
  // The selected node's folder (empty without a selection).
  std::filesystem::path Directory() const;
  // Selects the folder a path names: a full path below the start folder,
  // or a path relative to it; the walk opens the nodes on its way and stops
  // at the last folder it finds. False when not even the root matched.
  bool SetDirectory(const std::filesystem::path& path);

  // Whether a folder holds at least one folder that is shown.
  static bool HasSubfolders(const std::filesystem::path& folder);

 private:
  std::unique_ptr<TFolderNode> FRoot;
  std::filesystem::path FInitial;
  std::string FCaption;
  TFolderNode* FSelected = nullptr;
};

}  // namespace qtx
