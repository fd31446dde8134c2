/*
 * Keeps a tree of TFolderNode objects in step with the folders on disk, reading each level when it
 * is opened. CanExpand trades a node's placeholder for children, Collapse does the reverse, and
 * SetDirectory walks down a path by calling CanExpand on each step. Nodes belong to their parent's
 * Children, so a TFolderNode pointer dies when a folder above it is collapsed or a new start
 * folder is set.
 */
#include "palette/folder_tree.h"

#include <system_error>

#include "progress/progress.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// The folders of `folder` that are shown, in the file system's order.
std::vector<std::string> ShownFolders(const fs::path& folder, size_t limit, bool firstOnly) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (size_t seen = 0; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Counts skipped entries too, so a folder holding thousands of plain files still pumps at
    // every 1024th.
    if ((++seen & 1023) == 0) Progress().Pump();
    std::error_code ignore;
    if (!it->is_directory(ignore)) continue;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    names.push_back(name);
    if (firstOnly || names.size() >= limit) break;
  }
  return names;
}

}  // namespace

bool TFolderTreeModel::HasSubfolders(const fs::path& folder) { return !ShownFolders(folder, 1, true).empty(); }

void TFolderTreeModel::SetCaption(const std::string& caption) {
  FCaption = caption;
  if (FRoot) {
    const bool readable = FRoot->Text.empty() || FRoot->Text.front() != '(';
    FRoot->Text = readable ? caption : "(" + caption + ")";
  }
}

void TFolderTreeModel::SetInitialDirectory(const fs::path& folder) {
  FInitial = folder;
  // The selection points into the old tree, which the next line destroys.
  FSelected = nullptr;
  FRoot = std::make_unique<TFolderNode>();
  std::error_code ec;
  const bool readable = fs::is_directory(folder, ec);
  FRoot->Text = readable ? FCaption : "(" + FCaption + ")";
  FRoot->Placeholder = readable && HasSubfolders(folder);
}

fs::path TFolderTreeModel::GetNodePath(const TFolderNode* node) const {
  if (!node) return {};
  // The root's Text is a label, not a folder name, so the path starts from FInitial; the empty
  // part adds the trailing separator.
  if (!node->Parent) return FInitial / "";
  return GetNodePath(node->Parent) / node->Text / "";
}

bool TFolderTreeModel::CanExpand(TFolderNode* node) {
  if (!node) return false;
  if (node->Placeholder) {
    node->Placeholder = false;
    node->Children.clear();
    const fs::path path = GetNodePath(node);
    for (const std::string& name : ShownFolders(path, kMaxFolders, false)) {
      auto child = std::make_unique<TFolderNode>();
      child->Text = name;
      child->Parent = node;
      // Looks one level further down, so that a child without folders does not show as openable.
      child->Placeholder = HasSubfolders(path / name);
      node->Children.push_back(std::move(child));
    }
  }
  if (node->Children.empty()) return false;
  node->Expanded = true;
  if (node->Image == 0) node->Image = 1;
  return true;
}

void TFolderTreeModel::Collapse(TFolderNode* node) {
  if (!node) return;
  // Runs before the children are destroyed: a selection anywhere below the node moves up to it
  // instead of dangling.
  for (TFolderNode* s = FSelected; s; s = s->Parent)
    if (s->Parent == node) FSelected = node;
  node->Children.clear();
  node->Placeholder = true;
  node->Expanded = false;
  if (node->Image == 1) node->Image = 0;
}

fs::path TFolderTreeModel::Directory() const { return FSelected ? GetNodePath(FSelected) : fs::path(); }

bool TFolderTreeModel::SetDirectory(const fs::path& path) {
  if (!FRoot) return false;
  fs::path relative = path;
  if (path.is_absolute()) {
    std::error_code ec;
    // Both sides are resolved first, so links or ".." in either do not hide that the path lies
    // below the start folder.
    relative = fs::weakly_canonical(path, ec).lexically_relative(fs::weakly_canonical(FInitial, ec));
    if (relative.empty() || *relative.begin() == "..") return false;
  }
  TFolderNode* node = FRoot.get();
  for (const fs::path& part : relative) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    CanExpand(node);
    TFolderNode* next = nullptr;
    for (auto& c : node->Children)
      if (SameText(c->Text, name)) next = c.get();
    // With "A/B/C" and no C on disk, B gets selected; with no A either, the root does, and the
    // result is still true.
    if (!next) break;
    node = next;
  }
  FSelected = node;
  return true;
}

}  // namespace qtx
