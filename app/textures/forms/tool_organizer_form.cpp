/*
 * Runs a window that manages folders of tools, with a folder tree beside a list of the chosen
 * folder's tools. Menus, shortcuts and drops lead to methods that read the selection, let the
 * Organizer functions do the work, show the error if they fail, and then bring tree, list and
 * PaletteTree into line. FTreeActive tells which side a command applies to, and FFilling holds
 * back refills of the list while either side is being rebuilt. Tree items carry raw pointers to
 * the model's nodes, so they must be rebuilt after the model is loaded again.
 */
#include "textures/forms/tool_organizer_form.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <optional>

#include "document/forms/picture_dialogs.h"
#include "gr32/qimage_view.h"
#include "os/folders.h"
#include "palette/palette_tree.h"
#include "textures/forms/add_form.h"
#include "textures/forms/clipart_forms.h"
#include "textures/forms/picture_view.h"
#include "textures/texture_parameters_model.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/own_caption.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/help_context.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// A name asked for in a dialog of the organizer's (caption and label by
// their language keys), preset with `text`; nothing when cancelled.
std::optional<QString> AskName(QWidget& parent, const char* captionKey, const char* caption, const char* labelKey,
                               const char* label, const QString& text, const char* objectName = "") {
  QInputDialog ask(&parent);
  ask.setObjectName(objectName);
  ask.setWindowTitle(Q(TranslatedText(captionKey, caption)));
  ask.setLabelText(Q(TranslatedText(labelKey, label)));
  ask.setTextValue(text);
  // OK with an empty field gives an empty text, which is different from the nothing of a cancel.
  // The new folder command drops an empty name itself, while the rename commands hand it on to
  // actRenameExecute.
  if (ExecModal(ask) != QDialog::Accepted) return std::nullopt;
  return ask.textValue();
}

// The import's default: the picture as the P part of the texture 999000,
// previewed by the texture parameters and written by Add to ToolPalette.
bool ImportThroughAddForm(const std::string& picture, const std::string& name, const std::string& category,
                          const std::string& group) {
  // This works on shared state: the parameters form's records, the current texture code and the
  // Add form's fields keep what is set here after the call. The order counts. Defaults come first,
  // then the empty MAP, then the texture code and the R values, and the picture last, so that
  // PLoad runs with the settings in place.
  TParametersDialogModel params;
  params.FormCreate(GetExeFolder());
  params.MapDefault();
  params.PDefault();
  params.InitParameters();
  // The dialog starts the picture from nothing: its working record still
  // holds the texture used last (a clipart scatter's list of clipart files),
  // which the MAP load below would otherwise take for the picture of an
  // image texture and draw.
  ParametersForm().LoadedSettingP.Map.clear();
  params.MapLoad("");
  TextureState().CurrentTextureCode = 999000;
  TSetting& p = ParametersForm().SettingP;
  p.R1 = 0;
  p.R2 = 20;
  p.R3 = 135;
  std::string file = picture;
  params.PLoad(file);
  TAddForm& add = AddForm();
  // The icon starts as a plain coloured square, so the Add form gets a picture even when the
  // preview is empty.
  TBitmap32 icon(100, 100);
  icon.Clear(kToolIconColor);
  if (!params.Preview.Empty()) icon.Draw(0, 0, params.Preview);
  add.Image->SetPicture(icon);
  add.EditName->setText(Q(name));
  add.EditCategory->setText(Q(category));
  add.EditGroup->setText(Q(group));
  // The Add form is not opened here: its OK handler is called directly on the fields just filled.
  // Any result other than Written is reported as false.
  return add.btnOKClick(nullptr).Result == TAddToolResult::Written;
}

}  // namespace

// ---------------------------------------------------------------- the folder tree

TDirectoryTree::TDirectoryTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // Opening a folder asks the model first, as CanExpand may change the node's children. The old
  // rows, the "..." one among them, go in either case, so a folder that can't be opened ends up
  // without rows. FSyncing keeps this handler from being entered again when Fill expands items
  // itself.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    if (FSyncing) return;
    TFolderNode* node = NodeOf(item);
    if (!node) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = Model.CanExpand(node);
    FSyncing = true;
    qDeleteAll(item->takeChildren());
    if (opened)
      for (auto& c : node->Children) Fill(new QTreeWidgetItem(item), c.get());
    FSyncing = false;
    QApplication::restoreOverrideCursor();
  });
  // The model closes the node first, then the rows go. If the node is marked Placeholder after
  // that, it gets a "..." row, because an item with no rows shows no arrow to open it again. The
  // closed folder is made current, since the current item may have been among the removed rows.
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (FSyncing) return;
    TFolderNode* node = NodeOf(item);
    if (!node) return;
    FSyncing = true;
    Model.Collapse(node);
    qDeleteAll(item->takeChildren());
    if (node->Placeholder) new QTreeWidgetItem(item, QStringList("..."));
    setCurrentItem(item);
    FSyncing = false;
  });
}

void TDirectoryTree::SetInitialDirectory(const fs::path& folder) {
  Model.SetInitialDirectory(folder);
  Reload();
}

// Builds the rows below an item recursively. The node's address goes into UserRole, where NodeOf
// reads it back, and it is good only as long as the model keeps that node. The "..." row gets no
// address, so NodeOf gives null for it and the handlers pass over it. Expanding comes last, when
// the rows exist.
void TDirectoryTree::Fill(QTreeWidgetItem* item, TFolderNode* node) {
  item->setText(0, Q(node->Text));
  item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(node)));
  item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
  item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
  if (node->Placeholder) new QTreeWidgetItem(item, QStringList("..."));
  for (auto& c : node->Children) Fill(new QTreeWidgetItem(item), c.get());
  if (node->Expanded) item->setExpanded(true);
}

void TDirectoryTree::Reload() {
  // Expanding items raises itemExpanded, whose handler would delete and refill the very rows being
  // built here, so FSyncing stays on until the end.
  FSyncing = true;
  clear();
  if (TFolderNode* root = Model.Root()) {
    // The root's children are asked for before Fill runs, so that they are there to be turned into
    // rows.
    Model.CanExpand(root);
    auto* item = new QTreeWidgetItem(this);
    Fill(item, root);
    item->setExpanded(true);
  }
  FSyncing = false;
}

TFolderNode* TDirectoryTree::NodeOf(QTreeWidgetItem* item) const {
  return item ? reinterpret_cast<TFolderNode*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Compares addresses, not names, and sees only rows that have been built. The result is null for a
// node whose row does not exist.
QTreeWidgetItem* TDirectoryTree::ItemOf(const TFolderNode* node) const {
  for (QTreeWidgetItemIterator it(const_cast<TDirectoryTree*>(this)); *it; ++it)
    if (NodeOf(*it) == node) return *it;
  return nullptr;
}

fs::path TDirectoryTree::Directory() const {
  const TFolderNode* node = SelectedNode();
  return node ? Model.GetNodePath(node) : fs::path();
}

bool TDirectoryTree::SetDirectory(const fs::path& path) {
  if (!Model.SetDirectory(path)) return false;
  // Reload throws away all items, so the model's node is remembered across it and its new item
  // looked up afterwards. When the model refuses the path, the items on screen are not touched.
  const TFolderNode* wanted = Model.Selected();
  Reload();
  if (QTreeWidgetItem* item = ItemOf(wanted)) setCurrentItem(item);
  return true;
}

// A drag from another program has no source widget, and a drag of the tree's own items names the
// tree itself. Neither is accepted.
void TDirectoryTree::dragEnterEvent(QDragEnterEvent* e) {
  // Tools dragged from the organizer's list.
  if (e->source() && e->source() != this) e->acceptProposedAction();
}

void TDirectoryTree::dragMoveEvent(QDragMoveEvent* e) {
  const TFolderNode* node = NodeOf(itemAt(e->position().toPoint()));
  // Only a folder without sub-folders (a group) takes tools.
  if (node && node->Children.empty() && !node->Placeholder && node->Parent)
    e->acceptProposedAction();
  else
    e->ignore();
}

// The tree moves nothing itself. It passes the folder's path to OnDropOnFolder, which the
// organizer sets to MoveSelectedTo, and the files then come from the list's selection, not from
// the data of the drop.
void TDirectoryTree::dropEvent(QDropEvent* e) {
  const TFolderNode* node = NodeOf(itemAt(e->position().toPoint()));
  if (!node || !OnDropOnFolder) return e->ignore();
  e->acceptProposedAction();
  OnDropOnFolder(Model.GetNodePath(node));
}

// ---------------------------------------------------------------- properties and move dialogs

TPropertyForm::TPropertyForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("PropertyForm");
  setWindowTitle("Properties");
  auto* form = new QFormLayout(this);
  auto edit = [&](const char* label) {
    auto* e = new QLineEdit(this);
    e->setReadOnly(true);
    e->setMinimumWidth(300);
    form->addRow(label, e);
    return e;
  };
  EditName = edit("Name :");
  EditCategory = edit("Category :");
  EditGroup = edit("Group :");
  EditLocation = edit("File location :");
  btnOK = new QPushButton("OK", this);
  btnOK->setDefault(true);
  form->addRow(btnOK);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// Only fills the fields; the caller opens the dialog afterwards. The location is repeated as a
// hint because a long path may not fit its field.
void TPropertyForm::Show(const TOrganizerProperties& p) {
  EditName->setText(Q(p.Name));
  EditCategory->setText(Q(p.Category));
  EditGroup->setText(Q(p.Group));
  EditLocation->setText(Q(p.Location));
  EditLocation->setToolTip(Q(p.Location));
}

TfmSelectDirectory::TfmSelectDirectory(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("fmSelectDirectory");
  setWindowTitle("Select Directory where to move this file");
  UseCaptionWithoutButtons(*this);
  resize(SizeForClient(*this, QSize(299, 307)));
  auto* l = new QVBoxLayout(this);
  DirectoryTree1 = new TDirectoryTree(this);
  DirectoryTree1->Model.SetCaption(kOrganizerRootCaption);
  l->addWidget(DirectoryTree1, 1);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton("OK", this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  l->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // A step onto a folder that can't be chosen is taken back by making the former item current
  // again. Signals are blocked meanwhile, or this handler would run once more for the restored
  // item. The OK button then follows the node that is selected in the end, not the one that was
  // asked for.
  connect(DirectoryTree1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem* old) {
    if (item && !DirectoryTree1Changing(DirectoryTree1->NodeOf(item))) {
      QSignalBlocker block(DirectoryTree1);
      DirectoryTree1->setCurrentItem(old);
    }
    btnOK->setEnabled(DirectoryTree1Changing(DirectoryTree1->SelectedNode()));
  });
}

// Levels count from the root: root 0, category 1, group 2. So the root and the categories are
// refused, and so is null, which is what a "..." row gives.
bool TfmSelectDirectory::DirectoryTree1Changing(const TFolderNode* node) const {
  return node && node->Level() >= 2;
}

// ---------------------------------------------------------------- the organizer

TfmBrowser::TfmBrowser(QWidget* parent) : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName("fmBrowser");
  setWindowTitle(kOrganizerCaption);
  SetHelpContext(this, kHelpOrganizer);
  resize(688, 449);
  // The importer is held in a member and handed to OrganizerImport, so a caller can put another
  // one in its place before importing.
  ImportTool = ImportThroughAddForm;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  MainMenu = new QMenuBar(this);
  root->setMenuBar(MainMenu);
  EscPassesTheMenuBar(*MainMenu, *this);
  Splitter1 = new QSplitter(this);
  dtMain = new TDirectoryTree(Splitter1);
  dtMain->setObjectName("dtMain");
  dtMain->Model.SetCaption(kOrganizerRootCaption);
  dtMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dtMain->setContextMenuPolicy(Qt::CustomContextMenu);
  lvBrowse = new QListWidget(Splitter1);
  lvBrowse->setObjectName("lvBrowse");
  lvBrowse->setViewMode(QListView::IconMode);
  lvBrowse->setIconSize(QSize(kOrganizerIconSize, kOrganizerIconSize));
  lvBrowse->setGridSize(QSize(86, 122));
  lvBrowse->setResizeMode(QListView::Adjust);
  lvBrowse->setMovement(QListView::Static);
  lvBrowse->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Static movement switches dragging off in a QListView, so this has to come after setMovement.
  // Tools are dragged to the tree, not rearranged within the list.
  lvBrowse->setDragEnabled(true);
  lvBrowse->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvBrowse->setContextMenuPolicy(Qt::CustomContextMenu);
  Splitter1->addWidget(dtMain);
  Splitter1->addWidget(lvBrowse);
  // The two widths add up to the window's 688.
  Splitter1->setSizes({185, 503});
  root->addWidget(Splitter1, 1);

  // Each action is added to the dialog as well as to its menus, so its shortcut works without a
  // menu being open.
  auto action = [this](const char* name, const char* text) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    addAction(a);
    return a;
  };
  actDirectoryNewFolder = action("actDirectoryNewFolder", "&New Folder");
  actRename = action("actRename", "&Rename");
  actDelete = action("actDelete", "&Delete");
  actDelete->setShortcut(QKeySequence::Delete);
  actThumbnailMove = action("actThumbnailMove", "&Move to");
  actThumbnailRefresh = action("actThumbnailRefresh", "Re&fresh");
  actThumbnailRefresh->setShortcut(Qt::Key_F5);
  actThumbnailSelectAll = action("actThumbnailSelectAll", "&Select All");
  actThumbnailSelectAll->setShortcut(QKeySequence::SelectAll);
  ImportTextures1 = action("ImportTextures1", "Import &Textures");
  ImportTextures1->setStatusTip("Import Textures to the ToolPalette");
  // Stays disabled until pomDirectoryPopup has looked at the selected folder.
  ImportTextures1->setEnabled(false);
  CloseOrganizer = action("CloseOrganizer", "&Close");
  mnProperty = action("mnProperty", "&Properties");
  actThumbnailViewImage = action("actThumbnailViewImage", "View &Image");
  actThumbnailViewImage->setVisible(false);

  FileMenu = MainMenu->addMenu("&File");
  FileMenu->addAction(actDirectoryNewFolder);
  FileMenu->addSeparator();
  FileMenu->addActions({actRename, actDelete, actThumbnailMove});
  FileMenu->addSeparator();
  FileMenu->addAction(ImportTextures1);
  FileMenu->addSeparator();
  FileMenu->addActions({actThumbnailRefresh, CloseOrganizer});
  popThumbnails = new QMenu(this);
  popThumbnails->addActions({actRename, actDelete, actThumbnailMove, actThumbnailSelectAll});
  popThumbnails->addSeparator();
  popThumbnails->addAction(mnProperty);
  pomDirectory = new QMenu(this);
  pomDirectory->addAction(actDirectoryNewFolder);
  pomDirectory->addSeparator();
  pomDirectory->addActions({actRename, actDelete});
  // The actions are shared between the menus, so their state is worked out again each time one of
  // the three is about to open.
  for (QMenu* m : {FileMenu, popThumbnails, pomDirectory})
    connect(m, &QMenu::aboutToShow, this, [this] { pomDirectoryPopup(); });

  connect(dtMain, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    // Must be set before the popup, because pomDirectoryPopup reads it when the menu is about to
    // show. Right-clicking a folder also makes it current, so the commands apply to the folder
    // under the mouse.
    FTreeActive = true;
    if (QTreeWidgetItem* item = dtMain->itemAt(at)) dtMain->setCurrentItem(item);
    pomDirectory->popup(dtMain->viewport()->mapToGlobal(at));
  });
  connect(lvBrowse, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    FTreeActive = false;
    popThumbnails->popup(lvBrowse->viewport()->mapToGlobal(at));
  });
  // A current item set from code counts as well, so RefreshTree can make the tree the active side.
  // While FFilling is on, the list is left alone and whoever set it must refill the list if
  // needed.
  connect(dtMain, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem*, QTreeWidgetItem*) {
    FTreeActive = true;
    if (!FFilling) FillList(CurrentFolder());
  });
  // Pressing the folder that is already current raises no currentItemChanged, so the press itself
  // has to make the tree the active side.
  connect(dtMain, &QTreeWidget::itemPressed, this, [this] { FTreeActive = true; });
  connect(lvBrowse, &QListWidget::itemPressed, this, [this] { FTreeActive = false; });
  dtMain->OnDropOnFolder = [this](const fs::path& target) { MoveSelectedTo(target); };
  connect(actDirectoryNewFolder, &QAction::triggered, this, [this] { actDirectoryNewFolderExecute(); });
  connect(actRename, &QAction::triggered, this, [this] {
    if (FTreeActive) {
      QTreeWidgetItem* item = dtMain->currentItem();
      // The top item has no parent: it stands for the organizer's root, which is not renamed.
      if (!item || !item->parent()) return;
      if (const std::optional<QString> text = AskName(*this, "SDialogRename", "Rename", "SDialogFolderName",
                                                      "&Folder Name", item->text(0)))
        actRenameExecute(text->toStdString());
    } else if (QListWidgetItem* item = lvBrowse->selectedItems().value(0)) {
      // value(0) gives null for an empty selection. With several tools selected, only the first
      // one is renamed.
      if (const std::optional<QString> text =
              AskName(*this, "SDialogRename", "Rename", "SDialogName", "&Name", item->text()))
        actRenameExecute(text->toStdString());
    }
  });
  connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
  connect(actThumbnailMove, &QAction::triggered, this, [this] { actThumbnailMoveExecute(); });
  connect(actThumbnailRefresh, &QAction::triggered, this, [this] { actThumbnailRefreshExecute(); });
  connect(actThumbnailSelectAll, &QAction::triggered, this, [this] { actThumbnailSelectAllExecute(); });
  connect(ImportTextures1, &QAction::triggered, this, [this] { ImportTextures1Click(); });
  connect(CloseOrganizer, &QAction::triggered, this, &QDialog::accept);
  connect(mnProperty, &QAction::triggered, this, [this] { mnPropertyClick(); });

  lvBrowse->setDragDropMode(QAbstractItemView::DragOnly);
}

void TfmBrowser::ShowMessage(const std::string& text) {
  // The text is kept even when OnMessage takes it over, in which case no message box appears.
  LastMessage = text;
  if (OnMessage) return OnMessage(text);
  ShowError(this, Q(text));
}

void TfmBrowser::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  std::error_code ec;
  // The error_code form gives false for a missing folder instead of throwing.
  actDirectoryNewFolder->setEnabled(fs::is_directory(OrganizerRoot(), ec));
  RefreshTree();
  // RefreshTree holds back the list while it sets the current folder, so the list has to be filled
  // explicitly here.
  actThumbnailRefreshExecute();
}

void TfmBrowser::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Delete) {
    // This way does not ask whether actDelete is enabled, so actDeleteExecute makes its own checks
    // on the selection.
    actDeleteExecute();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TfmBrowser::RefreshTree() {
  // The folder is remembered before the tree is loaded anew, as loading drops the selection. If it
  // no longer exists, SetDirectory fails and the top item is selected instead, so that the tree
  // has a current folder whenever it has rows.
  const fs::path shown = CurrentFolder();
  FFilling = true;
  dtMain->SetInitialDirectory(OrganizerRoot());
  if (!shown.empty()) dtMain->SetDirectory(shown);
  if (!dtMain->currentItem() && dtMain->topLevelItemCount() > 0) dtMain->setCurrentItem(dtMain->topLevelItem(0));
  FFilling = false;
}

void TfmBrowser::FillList(const fs::path& folder) {
  // Reading a folder lets events through, and one of them may ask for another fill. Such a nested
  // call returns at once, or it would clear the list while the outer call is still adding to it.
  if (FFilling) return;
  FFilling = true;
  lvBrowse->clear();
  if (!folder.empty()) {
    const QColor face = palette().color(QPalette::Button);
    // The callback keeps the window painting during a long read. User input is held back, so no
    // click can change the folder or start a command halfway.
    const std::vector<TOrganizerItem> items = OrganizerListFolder(folder, face.rgba(), [](size_t) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    for (const TOrganizerItem& item : items) {
      // The pixels are copied because item.Icon goes away with items at the end of this block,
      // while the list keeps its icon.
      auto* li = new QListWidgetItem(QIcon(QPixmap::fromImage(AsQImage(item.Icon).copy())), Q(item.Caption), lvBrowse);
      li->setFlags(li->flags() | Qt::ItemIsDragEnabled);
    }
  }
  FFilling = false;
}

std::vector<fs::path> TfmBrowser::SelectedFiles() const {
  std::vector<fs::path> files;
  for (int i = 0; i < lvBrowse->count(); ++i)
    if (lvBrowse->item(i)->isSelected()) files.push_back(FullPath(lvBrowse->item(i)->text().toStdString()));
  return files;
}

void TfmBrowser::actThumbnailSelectAllExecute() { lvBrowse->selectAll(); }

TFolderLevel TfmBrowser::LevelOf(const TFolderNode* node) const {
  if (!node) return TFolderLevel::None;
  return node->Level() == 0 ? TFolderLevel::Root : node->Level() == 1 ? TFolderLevel::Category : TFolderLevel::Deeper;
}

void TfmBrowser::pomDirectoryPopup() {
  TOrganizerMenuInput in;
  std::error_code ec;
  in.MyToolsExists = fs::is_directory(OrganizerRoot(), ec);
  in.TreeActive = FTreeActive;
  in.ListActive = !FTreeActive;
  in.SelectedItems = int(lvBrowse->selectedItems().size());
  const TFolderNode* node = dtMain->SelectedNode();
  in.Remembered = LevelOf(node);
  // A Placeholder node has sub-folders that are not listed yet, so it counts like one whose
  // children are known.
  in.RememberedHasSubfolders = node && (!node->Children.empty() || node->Placeholder);
  // The rules for enabling are all in OrganizerMenuState; this method only gathers its input and
  // hands out the answer.
  const TOrganizerMenu m = OrganizerMenuState(in);
  actDirectoryNewFolder->setEnabled(m.NewFolder);
  actRename->setEnabled(m.Rename);
  actDelete->setEnabled(m.Delete);
  mnProperty->setEnabled(m.Properties);
  actThumbnailMove->setEnabled(m.MoveTo);
  ImportTextures1->setEnabled(m.Import);
}

void TfmBrowser::actDirectoryNewFolderExecute() {
  const TFolderNode* node = dtMain->SelectedNode();
  if (!node) return;
  const std::optional<QString> asked =
      AskName(*this, "SDialogNewFolder", "New Folder", "SDialogFolderName", "&Folder Name", {}, "NewFolderDialog");
  if (!asked) return;
  const std::string name = asked->toStdString();
  if (name.empty()) return;
  // The path is taken before RefreshTree, which loads the model again, after which node must not
  // be used.
  const fs::path parent = dtMain->Model.GetNodePath(node);
  if (const TOrganizerResult r = OrganizerNewFolder(parent, name); !r) return ShowMessage(r.Error);
  RefreshTree();
  dtMain->SetDirectory(parent / name);
}

// Renames the selected folder or the first selected tool, whichever side is active. Callers pass
// the name as typed, and an error from the Organizer function leaves the tree or list as it was.
void TfmBrowser::actRenameExecute(const std::string& newText) {
  if (FTreeActive) {
    TFolderNode* node = dtMain->SelectedNode();
    if (!node || !node->Parent) return;
    const fs::path folder = dtMain->Model.GetNodePath(node);
    if (const TOrganizerResult r = OrganizerRenameFolder(folder, newText); !r) return ShowMessage(r.Error);
    // Has to come before RefreshTree: DeleteNodes finds the palette's entries by the old name,
    // which the selected node still carries at this point.
    DeleteNodes(true);
    // GetNodePath is taken to end in a separator, so the first parent_path only strips that. For
    // root/Trees/ the two steps give root/Trees and then root, and the new name is put below root.
    const fs::path renamed = folder.parent_path().parent_path() / newText;
    RefreshTree();
    dtMain->SetDirectory(renamed);
    return;
  }
  QListWidgetItem* item = lvBrowse->selectedItems().value(0);
  if (!item) return;
  std::string caption;
  if (const TOrganizerResult r = OrganizerRenameFile(CurrentFolder(), item->text().toStdString(), newText, caption); !r)
    return ShowMessage(r.Error);
  // The row shows the caption handed back by the rename, not the text typed. SelectedFiles builds
  // its paths from the row texts, so they must match the files.
  item->setText(Q(caption));
}

void TfmBrowser::DeleteNodes(bool keepCategory) {
  const TFolderNode* node = dtMain->SelectedNode();
  // Names the entry by the folder's text and its parent's text, and tells with level 1 that the
  // folder is a category. Without a palette tree, or on the root, nothing happens.
  if (PaletteTree && node && node->Parent)
    OrganizerDeleteNodes(*PaletteTree, node->Text, node->Parent->Text, node->Level() == 1, keepCategory);
}

void TfmBrowser::RemoveSelectedItems() {
  int first = -1;
  // Going from the end keeps the lower row numbers valid while rows are taken out, and first ends
  // as the lowest row removed. With five rows and rows 1 and 3 removed, first is 1 and three rows
  // are left, so row 1 is selected next. Removing rows 3 and 4 leaves first at 3, which is limited
  // to the last row, 2.
  for (int i = lvBrowse->count() - 1; i >= 0; --i)
    if (lvBrowse->item(i)->isSelected()) {
      delete lvBrowse->takeItem(i);
      first = i;
    }
  if (lvBrowse->count() > 0 && first >= 0) {
    lvBrowse->clearSelection();
    lvBrowse->item(std::min(first, lvBrowse->count() - 1))->setSelected(true);
  }
  // An emptied folder has no tools left to offer, so its entry is taken out of the palette tree as
  // well.
  if (lvBrowse->count() == 0) DeleteNodes();
}

void TfmBrowser::actDeleteExecute() {
  if (FTreeActive) {
    TFolderNode* node = dtMain->SelectedNode();
    if (!node || !node->Parent) return;
    fs::path folder = dtMain->Model.GetNodePath(node);
    // The single parent_path strips the closing separator, so this is the folder itself, not the
    // one above it. The root was ruled out before, as it has no parent.
    if (const TOrganizerResult r = OrganizerDelete({folder.parent_path()}); !r) return ShowMessage(r.Error);
    // The node is still the old one here, which DeleteNodes needs for its names. RefreshTree would
    // replace it.
    DeleteNodes();
    const fs::path parent = folder.parent_path().parent_path();
    RefreshTree();
    dtMain->SetDirectory(parent);
    return;
  }
  const std::vector<fs::path> files = SelectedFiles();
  if (files.empty()) return;
  if (const TOrganizerResult r = OrganizerDelete(files); !r) {
    ShowMessage(r.Error);
    // Some of the files may be gone before the error came, so the list is read again from the
    // folder instead of having its rows removed.
    return FillList(CurrentFolder());
  }
  RemoveSelectedItems();
}

bool TfmBrowser::MoveSelectedTo(const fs::path& target) {
  const std::vector<fs::path> files = SelectedFiles();
  if (files.empty()) return false;
  if (const TOrganizerResult r = OrganizerMove(files, target); !r) {
    ShowMessage(r.Error);
    return false;
  }
  // The rows are removed only after the whole move has succeeded. On an error they stay, and false
  // tells the caller so.
  RemoveSelectedItems();
  return true;
}

void TfmBrowser::actThumbnailMoveExecute() {
  if (lvBrowse->selectedItems().isEmpty()) return;
  const fs::path current = CurrentFolder();
  fs::path target;
  TfmSelectDirectory dialog(this);
  dialog.DirectoryTree1->SetInitialDirectory(OrganizerRoot());
  dialog.DirectoryTree1->SetDirectory(current);
  // The dialog is a local object, so the chosen path is copied out while it exists. A cancel
  // leaves target empty, and nothing is moved.
  if (ExecModal(dialog) == QDialog::Accepted) target = dialog.DirectoryTree1->Directory();
  std::error_code ec;
  // Compares the folders themselves, so two spellings of one path count as the same and no move
  // onto itself is tried. The list is then read again in every case, even after a cancel.
  if (!target.empty() && !fs::equivalent(target, current, ec)) MoveSelectedTo(target);
  FillList(current);
}

void TfmBrowser::actThumbnailRefreshExecute() {
  FillList(CurrentFolder());
}

void TfmBrowser::mnPropertyClick() {
  QListWidgetItem* item = lvBrowse->selectedItems().value(0);
  const TFolderNode* node = dtMain->SelectedNode();
  if (!item || !node) return;
  TPropertyForm form(this);
  // The group is the selected folder's name and the category that of the folder above it. On the
  // root, which has none above, the category is empty.
  form.Show(OrganizerPropertiesOf(CurrentFolder(), item->text().toStdString(),
                                  node->Parent ? node->Parent->Text : std::string(), node->Text));
  ExecModal(form);
}

void TfmBrowser::ImportTextures1Click() {
  const TFolderNode* node = dtMain->SelectedNode();
  // Repeats the menu's conditions on the folder itself: the root and folders with sub-folders,
  // listed or not yet listed, take no import.
  if (!node || !node->Parent || !node->Children.empty() || node->Placeholder) return;
  TOpenPictureDialog32 open(this);
  open.setWindowTitle(Q(TranslatedText("SDialogOpen", "Open")));
  open.setObjectName("ImportDialog");
  open.setNameFilters(Q(TranslatedFileTypes(TLoadClipartForm::PictureFilter().toStdString())).split(";;"));
  open.setFileMode(QFileDialog::ExistingFiles);
  if (!open.Execute()) return;
  std::vector<std::string> files;
  for (const QString& f : open.selectedFiles()) files.push_back(f.toStdString());
  if (files.empty()) return;
  // An exception ends the import and its text is shown. The list is refreshed afterwards in either
  // case, so that tools written before the failure appear too.
  try {
    OrganizerImport(files, node->Parent->Text, node->Text, GetExeFolder(), ImportTool);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  actThumbnailRefreshExecute();
}

}  // namespace qtx
