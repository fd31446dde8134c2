// "Tool Palette" (TToolPal): the stay-on-top window from which the user
// picks and generates textures and tools, over TToolPaletteModel. A caption
// strip with the pin button, the tool bar (Generate, Variations,
// Parameters, Organizer, the search box and its button), the gallery tree on
// the left and, on the right, the tabs of the open gallery above the page of
// buttons of the open toolbox. Unpinned, the palette rolls up to a strip of
// its caption when it loses the focus and unrolls when the mouse passes over
// the caption.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

#include "palette/tool_palette_model.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qtx {

class TFormStorage;
class TToolPal;

// The palette's side of the other texture windows: the variations window,
// the clipart and frame dialogs and the filter gallery, which the palette
// reaches itself. The main window derives from it to add the document, the
// text tool, generation, the parameters and colour-map windows and the
// stored selection.
class TToolPaletteWindowsHost : public IToolPaletteHost {
 public:
  TPaletteSurroundings Surroundings() override;
  void Beep() override;
  void BeginPaletteGeneration() override;
  void EndPaletteGeneration() override;
  void ShowError(const std::string& text) override;
  void ProcessMessages() override;
  void ShowVariations() override;
  void RefreshVariations() override;
  void ShowClipartDialog() override;
  void ShowFrameDialog() override;
  void OpenGalleryForTool(bool modal) override;
  void ShowTexturePackPage() override;
  void ShowOrganizer() override;
  // The palette's place at a first start, where it covers no menu or tool
  // bar: the top right corner of this widget (the main window's document
  // area), which it follows until the user moves it. Nullptr: no such place.
  virtual QWidget* PaletteHome() = 0;
  // The palette the host serves (owner of the dialogs it opens).
  TToolPal* Palette = nullptr;

 private:
  // The windows a generation disabled, enabled again at its end.
  std::vector<QPointer<QWidget>> FDisabled;
};

// One button of the page: an 82 x 106 card.
class TPaletteButtonImage : public QWidget {
  Q_OBJECT
 public:
  TPaletteButtonImage(TToolPal& palette, int index, QWidget* parent);
  int Index() const { return FIndex; }
  TBitmap32 Card;
  TBitmap32 Thumbnail;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TToolPal& FPalette;
  int FIndex;
};

class TToolPal : public QWidget {
  Q_OBJECT

 public:
  explicit TToolPal(QWidget* parent = nullptr);
  ~TToolPal() override;

  TToolPaletteModel& Model() { return FModel; }
  // The host: the windows host above (or the main window's subclass of it).
  void SetHost(TToolPaletteWindowsHost* host);
  // The host in use (the palette's own when none was set).
  TToolPaletteWindowsHost& Host() const { return *FHost; }

  // Components under the names the rest of the program knows.
  QWidget* Caption = nullptr;
  QLabel* CaptionLabel = nullptr;
  QToolButton* RACaptionButton1 = nullptr;  // the pin
  QWidget* PanelTop = nullptr;
  QToolBar* ToolBar = nullptr;
  QWidget* Separator = nullptr;
  QToolButton *btnEngage = nullptr, *btnVariations = nullptr, *btnParameters = nullptr, *btnOrganize = nullptr,
              *btnFind = nullptr;
  QComboBox* ComboBox = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* Panel = nullptr;
  QTreeWidget* TreeNT1 = nullptr;
  // The area right of the splitter: the tab page, or LabelNul while the
  // palette is rebuilt. Its minimum size holds one button.
  QStackedWidget* PanelNul = nullptr;
  QWidget* TabControl1Page = nullptr;
  QTabBar* TabControl1 = nullptr;
  QWidget* ToolBoutonPanel = nullptr;
  QScrollBar* GaugeBarTB = nullptr;
  QLabel* LabelNul = nullptr;
  QWidget* Grip = nullptr;
  QTimer* Timer1 = nullptr;
  QMenu* ToolPalPopupMenu = nullptr;
  QAction *mEngage = nullptr, *mModify = nullptr, *mVariations = nullptr, *mParameters = nullptr,
          *mProperties = nullptr, *PopupFind = nullptr;
  // The pop-up menu's items: each item is its action (PopupEngage is
  // mEngage, and so on).
  QAction *PopupEngage = nullptr, *PopupModify = nullptr, *PopupVariations = nullptr, *PopupParameters = nullptr,
          *PopupProperties = nullptr;
  std::vector<TPaletteButtonImage*> Buttons;

  // ---- window behaviour
  bool RolledUp() const { return FRolledUp; }
  bool Pinned() const;
  void SetPinned(bool pinned);
  // The pin was clicked: its picture and Tag (0 unpinned, 1 pinned) follow
  // its down state.
  void RACaptionButton1Click();
  // The splitter moved to `pos`: the commands stay above the tabs.
  void Splitter1Moved(int pos);
  // The page area got a new size: the page follows and the pin shows.
  void ToolBox1Resize();
  // Writes the geometry of the full palette (as the last roll-up recorded
  // it) and the page area's minimum size to the settings.
  void FormStorage1SavePlacement();
  void RollUp();
  void FormDeactivate();
  bool FlagInit = false;
  // The bounds of the full palette: its own while it is open; rolled up, the
  // bounds it unrolls to (where the strip now is).
  QRect FullGeometry() const;
  // The rolled-up strip for the saved full bounds.
  QRect StripGeometry() const;
  // A size the full palette may take: whole columns and rows of buttons and
  // room for its whole tool bar.
  QSize SnappedSize(QSize size) const;
  // The palette sits at its first-start place (it has not been moved since).
  bool AtHome() const { return FAtHome; }

  // ---- the palette's handlers
  void FormShow();
  void ToolBoxClick(int index, Qt::MouseButton button, bool doubleClick, QPoint globalPos);
  void UpDateToolPal() { FModel.UpDateToolPal(); }
  void SetFilterFocus(const std::string& cat, const std::string& group, const std::string& filter) {
    FModel.SetFilterFocus(cat, group, filter);
  }
  void ToolPalToolBarInit(bool flag) { FModel.ToolPalToolBarInit(flag); }
  // A key released in the tree opens the selected gallery or toolbox.
  void TreeNT1KeyUp();
  void btnFindClick();
  // A history item chosen: it becomes the text and is searched.
  void ComboBoxCloseUp(int index);
  // Enter in the search box searches.
  void ComboBoxKeyUp(int key);

  // The page's colours (from the palette's style).
  TCardColours Colours() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildWindow();
  void ModelChanged(unsigned changes);
  void RebuildTree();
  void SyncSelection();
  void SyncTabs();
  // Creates the page's buttons when their number changed.
  void InitToolBox();
  // Draws the page's buttons (creating them first when needed).
  void MakeToolBox(TCardMode mode);
  void SyncCommands();
  void SyncScrollBar();
  void ToolBoxResize();
  void FormCanResize();
  // To the first-start place (PaletteHome), while the palette is there.
  void PlaceAtHome();
  // The main window (the window of the palette's home); nullptr without one.
  QWidget* MainWindow() const;
  // The palette lost the activation (to a window not its own) while nothing
  // holds it open: unpinned, it rolls up.
  void CheckDeactivated();
  // A drag of the caption ends: a deactivation during it counts now.
  void EndCaptionDrag();
  // The drag of the caption is over (the palette's own or the window
  // system's).
  void CaptionDragOver();
  // Where the user left it, wholly on the screen.
  void KeepOnScreen();

  TToolPaletteModel FModel;
  std::unique_ptr<TToolPaletteWindowsHost> FOwnHost;
  TToolPaletteWindowsHost* FHost = nullptr;
  std::unique_ptr<TFormStorage> FStorage;
  std::vector<std::pair<QTreeWidgetItem*, TPaletteNode*>> FItems;
  TPaletteBounds FSaved;
  bool FRolledUp = false;
  bool FSyncing = false;
  bool FSnapping = false;
  bool FStoredFlag = false;
  // PanelNul's minimum size as the last roll-up saved it (and as stored).
  int FConstraintW = 0, FConstraintH = 0;
  int FStoredLeft = 0, FStoredTop = 0, FStoredWidth = 0, FStoredHeight = 0;
  // A press on the caption, until the button is released: pressed, moving
  // the palette itself, or moved by the window system (which may take the
  // activation away meanwhile and gives no release at the end).
  enum class TCaptionDrag { None, Pressed, Moving, SystemMove };
  TCaptionDrag FCaptionDrag = TCaptionDrag::None;
  // The window followed while the palette is at its first-start place.
  QPointer<QWidget> FHome;
  bool FAtHome = false;
  QPoint FCaptionPress, FCaptionOrigin;
  // The rolled-up strip's bounds as the last roll-up set them.
  QRect FStrip;
};

// The program's one palette, created on first use.
TToolPal& ToolPal();
// The palette when it exists (it is gone once the event loop has ended).
TToolPal* ToolPalIfMade();

}  // namespace qtx
