// The tool palette without its window: the palette list and the gallery
// tree built from it, the tabs of the open gallery, the page of the open
// toolbox with the saved page of every other toolbox, the click rules of the
// buttons, the commands (Generate, Variations, Parameters, Organizer) and
// when they are enabled, the search with its history, and the window's
// geometry rules (roll-up strip, size snapping, stored placement).
//
// The palette reaches the rest of the program through IToolPaletteHost: the
// state of the other windows (which one has the focus, whether a document is
// open), generation into the active document and the windows the commands
// open. The current tool is TextureState().CurrentTextureCode and its hint
// TextureState().CurrentToolName.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "palette/palette_catalogue.h"
#include "palette/palette_tree.h"
#include "palette/toolbox_page.h"

namespace qtx {

// What the palette needs to know of the other windows at a click or when it
// sets its commands up.
struct TPaletteSurroundings {
  bool DocumentActive = false;
  bool MakeSelectMode = false;  // the active document makes a selection
  bool TextToolFocused = false;
  bool GalleryFocused = false;
  bool VariationsVisible = false, VariationsFocused = false, VariationsActive = false;
  bool ParametersVisible = false, ParametersFocused = false, ParametersMix = false, ParametersActive = false;
  bool ClipartVisible = false, ClipartFocused = false;
  bool FrameVisible = false, FrameFocused = false;
};

// The selection stored at the last shutdown.
struct TStoredPaletteSelection {
  std::string SavGal, SavToolBox, SavFilterName;
};

class IToolPaletteHost {
 public:
  virtual ~IToolPaletteHost() = default;
  virtual TPaletteSurroundings Surroundings() = 0;
  // The system's default beep (a refused click).
  virtual void Beep() = 0;
  // A generation from the palette starts: the application window is
  // disabled and the busy cursor shown; End undoes both.
  virtual void BeginPaletteGeneration() = 0;
  virtual void EndPaletteGeneration() = 0;
  // The current code into the active document (nothing without one).
  virtual void GenerateTexture() = 0;
  virtual void ShowError(const std::string& text) = 0;
  // Lets pending events run.
  virtual void ProcessMessages() = 0;
  // The variations window: shown with no tile framed, or (while it is the
  // active window) renewed from the current tool.
  virtual void ShowVariations() = 0;
  virtual void RefreshVariations() = 0;
  // The windows of the Parameters command: the colour-map dialog (family
  // 998, its preset read into CurrentSetting), the clipart (996) and frame
  // (994) dialogs, the filter gallery for a stage-list tool (043 of group 0,
  // 044), the texture parameters window (every other family).
  virtual void ShowColorMapDialog() = 0;
  virtual void ShowClipartDialog() = 0;
  virtual void ShowFrameDialog() = 0;
  virtual void OpenGalleryForTool(bool modal) = 0;
  virtual void ShowParameters() = 0;
  // The texture-pack page, shown modally when a user tool's pack is missing.
  virtual void ShowTexturePackPage() = 0;
  // The organizer, shown modally.
  virtual void ShowOrganizer() = 0;
  // The selection stored at the last shutdown (read by the first Init).
  virtual TStoredPaletteSelection StoredSelection() = 0;
};

// What changed, for the window.
enum TPaletteChange : unsigned {
  pcTree = 1,      // nodes added or removed
  pcSelection = 2, // the tree's selected node
  pcTabs = 4,      // the tab row
  pcPage = 8,      // the page must be drawn again (Show)
  pcPageSelect = 16,  // only the selection of the page changed
  pcCommands = 32, // enabled states of the commands
  pcHistory = 64,  // the search history
  pcUpdating = 128 // the "Please wait" panel shown or hidden
};

// The commands' enabled and visible states.
struct TPaletteCommands {
  bool btnEngage = false, btnVariations = false, btnParameters = false;
  bool mEngage = false, mModify = false, mVariations = false, mParameters = false;
  bool PopupFindVisible = false;
  std::string PopupFindCaption = "Find";
};

class TToolPaletteModel {
 public:
  TToolPaletteModel();
  void SetHost(IToolPaletteHost* host);
  IToolPaletteHost& Host() { return *FHost; }

  // ---- creation: the base list (and the sheet) of the program folder
  void FormCreate(const std::filesystem::path& programFolder);
  // The tool roots scanned by Init (the defaults of UserToolRoots when empty).
  std::vector<std::filesystem::path> Roots;

  // ---- building
  // Scans the user tools, merges them and the search results into the
  // list, builds the tree and opens the first node; the first run selects
  // the stored tool.
  void Init();
  // Full refresh after tools were added, removed or found.
  void UpDateToolPal();
  bool Updating() const { return FUpdating; }

  // ---- tree, tabs and page
  TPaletteNode* SelectedNode() const { return FSelected; }
  void SelectNode(TPaletteNode* node);
  // Opens the selected gallery or toolbox (a click or a key on the tree).
  void TreeNT1Click();
  // The tab row: captions and the current tab.
  const std::vector<std::string>& Tabs() const { return FTabs; }
  int TabIndex() const { return FTabIndex; }
  // False while a page is being drawn or the panel is disabled.
  bool TabControl1Changing() const;
  void TabControl1Change(int index);
  TPaletteNode* OpenGallery() const { return FOpenGallery; }
  TPaletteNode* OpenToolbox() const { return FOpenToolbox; }
  // Opens toolbox `group` of gallery `cat` and selects the first button
  // whose name contains `filter` (its extension dropped).
  void SetFilterFocus(const std::string& cat, const std::string& group, std::string filter);
  // What the program stores at shutdown: with a gallery node selected, that
  // gallery and the current tab's caption; with a toolbox node, its gallery
  // and itself; the tool last chosen. Nothing without a selected node.
  std::optional<TStoredPaletteSelection> SelectionToStore() const;

  TToolboxPage Page;
  bool PanelEnabled = true;
  // The panel got a new size; true when the page was built again.
  bool PanelResized(int width, int height);
  // The user moved the scroll bar: the page is drawn again by the next
  // FlushRedraw (several moves give one redraw).
  void GaugeBarTBUserChange(int position);
  void GaugeBarTBMouseUp();
  bool RedrawPending() const { return FRedrawQueued; }
  void FlushRedraw();
  // The page is being drawn (a scroll meanwhile asks the drawing to stop).
  bool PageBuilding = false;
  bool AbortBuild = false;

  // ---- clicks and commands
  enum class TClick { Beeped, Selected, Generated };
  // A mouse-down on button `index` of the page.
  TClick ToolBoxClick(int index, bool rightButton, bool doubleClick);
  void PopupEngageClick();
  void PopupVariationsClick();
  void btnParametersClick();
  void PopupParametersClick();
  void btnOrganizeClick();
  // sender: the menu opens (false when ToolPalToolBarInit runs it);
  // onButton: it was opened on one of the page's buttons.
  void ToolPalPopupMenuPopup(bool sender, bool onButton = false);
  void ToolPalToolBarInit(bool flag);
  void btnVariationsEnabled();
  const TPaletteCommands& Commands() const { return FCommands; }
  bool PaletteBlocked() const { return FPaletteBlocked; }
  bool Generating() const { return FGenerating; }

  // ---- search
  std::vector<std::string> SearchHistory;
  // Runs a search for `text`; false when it did nothing (empty, or one runs).
  bool btnFindClick(const std::string& text);
  // "Open containing group" of the selected search result.
  void PopupFindClick();
  const std::vector<std::string>& SearchResults() const { return FSearchResults; }

  // ---- what the palette holds
  const std::vector<std::string>& Lines() const { return FLines; }
  const std::vector<std::string>& BaseList() const { return FBase; }
  const TUserToolScan& UserTools() const { return FScan; }
  TPaletteTree& Tree() { return FTree; }
  TThumbnailSheet Sheet;
  // The thumbnail of a page button: its tool file's icon or its sheet cell.
  bool ButtonThumbnail(const TPageButton& button, TBitmap32& picture) const;

  std::function<void(unsigned changes)> OnChanged;

 private:
  void Changed(unsigned changes);
  void PanelChange(TPaletteNode* toolbox);
  void PanelChanging();
  void ShowPage();
  void SelectButton(int32_t tag, const std::string& hint);
  void SelectUserTool(int index);
  // The toolbox of "Textures" that a first start without a stored selection
  // and a search without a match open.
  std::string DefaultToolbox() const;
  // A gallery is open with one of its toolboxes, and a node of the tree is
  // selected.
  bool ShowsAGallery() const;
  // The view of a start without a stored selection: that toolbox with its
  // default button selected (a list without it: its first toolbox).
  void OpenDefaultView();
  TPageState* SlotOf(const TPaletteNode* node);

  IToolPaletteHost* FHost;
  std::vector<std::string> FBase, FLines, FSearchResults;
  TUserToolScan FScan;
  TPaletteTree FTree;
  std::map<const TPaletteNode*, TPageState> FSlots;
  TPaletteNode* FSelected = nullptr;
  TPaletteNode* FOpenGallery = nullptr;
  TPaletteNode* FOpenToolbox = nullptr;
  std::vector<std::string> FTabs;
  int FTabIndex = -1;
  TPaletteCommands FCommands;
  int32_t FLastVariationsCode = 0;
  bool FFirstInit = true;
  bool FUpdating = false;
  bool FClickInProgress = false;
  bool FSearching = false;
  bool FGenerating = false;
  bool FPaletteBlocked = false;
  bool FRedrawQueued = false;
};

// ---------------------------------------------------------------- geometry

struct TPaletteBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TPaletteBounds&) const = default;
};
constexpr int kRolledUpWidth = 246;
constexpr int kRolledUpHeight = 32;
constexpr int kPaletteCreateWidth = 650;

// The strip of a palette rolled up: 246 x 32, keeping the palette's right
// edge (within the work area) and its top, or its bottom when the palette
// sits in the lower third of the work area.
TPaletteBounds RolledUpBounds(const TPaletteBounds& full, int workAreaRight, int workAreaBottom, bool mainMaximized,
                              int mainHeight);
// A size the palette may take: whole 82-pixel columns and 106-pixel rows of
// buttons. frameWidth and frameHeight are the window's size less its client
// size; panelWidth the tree's width, barHeight the tool bar's and tabs'.
void SnapPaletteSize(int& width, int& height, int frameWidth, int frameHeight, int panelWidth, int barHeight);
// Stored bounds moved back onto a monitor of the given size.
TPaletteBounds FitOnMonitor(TPaletteBounds bounds, int monitorWidth, int monitorHeight);

}  // namespace qtx
