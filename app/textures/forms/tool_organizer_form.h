// "ToolPalette Organizer" (TfmBrowser): the user's tool folders under My
// Tools as a lazily read folder tree (TDirectoryTree) beside the tools of
// the chosen folder as thumbnails. Folders are made, renamed and deleted;
// tools renamed, deleted (to the trash), moved (also by dragging them onto
// a group), shown with their properties; pictures imported as texture tools.
// Also the two small dialogs it opens: the properties of a tool
// (TPropertyForm) and the choice of a group to move tools to
// (TfmSelectDirectory).
#pragma once

#include <QDialog>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "palette/folder_tree.h"
#include "palette/organizer.h"

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTimer;

namespace qtx {

class TPaletteTree;

// The folder tree control over TFolderTreeModel: nodes are read when they
// are opened and dropped when they are closed.
class TDirectoryTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TDirectoryTree(QWidget* parent = nullptr);
  TFolderTreeModel Model;
  void SetInitialDirectory(const std::filesystem::path& folder);
  // Rebuilds the items from the model (root opened).
  void Reload();
  // The node of an item, and the reverse.
  TFolderNode* NodeOf(QTreeWidgetItem* item) const;
  QTreeWidgetItem* ItemOf(const TFolderNode* node) const;
  // The selected folder (with a trailing separator), empty without one.
  std::filesystem::path Directory() const;
  bool SetDirectory(const std::filesystem::path& path);
  TFolderNode* SelectedNode() const { return NodeOf(currentItem()); }
  // Files dropped on a folder: the folder.
  std::function<void(const std::filesystem::path& target)> OnDropOnFolder;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void Fill(QTreeWidgetItem* item, TFolderNode* node);
  bool FSyncing = false;
};

class TPropertyForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPropertyForm(QWidget* parent = nullptr);
  void Show(const TOrganizerProperties& p);
  QLineEdit *EditName, *EditCategory, *EditGroup, *EditLocation;
  QPushButton* btnOK;
};

class TfmSelectDirectory : public QDialog {
  Q_OBJECT
 public:
  explicit TfmSelectDirectory(QWidget* parent = nullptr);
  TDirectoryTree* DirectoryTree1;
  QPushButton *btnOK, *btnCancel;
  // Groups only: the root and the first level are refused.
  bool DirectoryTree1Changing(const TFolderNode* node) const;
};

class TfmBrowser : public QDialog {
  Q_OBJECT
 public:
  explicit TfmBrowser(QWidget* parent = nullptr);

  // The palette's tree, kept in step when folders go (nullptr: none).
  TPaletteTree* PaletteTree = nullptr;
  // Writes one imported picture as a tool (picture as the texture
  // parameters keep it, tool name, category, group); true when written. The
  // default renders it through the texture parameters and the Add to
  // ToolPalette dialog.
  std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)> ImportTool;

  TDirectoryTree* dtMain = nullptr;
  QListWidget* lvBrowse = nullptr;
  QSplitter* Splitter1 = nullptr;
  QMenuBar* MainMenu = nullptr;
  QMenu *pomDirectory = nullptr, *popThumbnails = nullptr, *FileMenu = nullptr;
  QAction *actDirectoryNewFolder = nullptr, *actRename = nullptr, *actDelete = nullptr, *actThumbnailMove = nullptr,
          *actThumbnailRefresh = nullptr, *actThumbnailSelectAll = nullptr, *ImportTextures1 = nullptr,
          *CloseOrganizer = nullptr, *mnProperty = nullptr;
  // "View &Image": kept for the translations; its menu items are hidden and
  // it does nothing.
  QAction* actThumbnailViewImage = nullptr;

  // The folder the list shows (with a trailing separator).
  std::filesystem::path CurrentFolder() const { return dtMain->Directory(); }
  // A file of the folder the list shows.
  std::filesystem::path FullPath(const std::string& fileName) const { return CurrentFolder() / fileName; }
  void FillList(const std::filesystem::path& folder);
  void RefreshTree();
  void pomDirectoryPopup();
  void actDirectoryNewFolderExecute();
  // Renames the selected folder (tree active) or the first selected tool.
  void actRenameExecute(const std::string& newText);
  void actDeleteExecute();
  void actThumbnailMoveExecute();
  void actThumbnailRefreshExecute();
  // Selects every tool of the list.
  void actThumbnailSelectAllExecute();
  void mnPropertyClick();
  void ImportTextures1Click();
  // Moves the selected tools into a group (a drop, or Move to).
  bool MoveSelectedTo(const std::filesystem::path& target);
  // The palette's tree loses the entry of the selected folder (a category's
  // gallery, a group's toolbox, or its gallery when it was the only one).
  void DeleteNodes(bool keepCategory = false);
  // The last text shown to the user (errors).
  std::string LastMessage;
  // Shows a refusal or failure (tests answer it); empty: an error box.
  std::function<void(const std::string&)> OnMessage;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ShowMessage(const std::string& text);
  void RemoveSelectedItems();
  std::vector<std::filesystem::path> SelectedFiles() const;
  TFolderLevel LevelOf(const TFolderNode* node) const;
  bool FTreeActive = true;
  bool FFilling = false;
};

}  // namespace qtx
