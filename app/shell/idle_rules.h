// What the main window's idle handler enables, shows and hides, as a plain
// function of the program's state, so the rules can be checked as a table.
#pragma once

#include <optional>

namespace qtx {

enum class TForegroundWindow { Main, ToolPalette, Variations, Parameters, LayerPalette, Other };

struct TIdleInput {
  bool MainClosing = false;
  bool CloseRequested = false;
  TForegroundWindow Foreground = TForegroundWindow::Main;
  bool GeneratingTexture = false;
  bool WorkInProgress = false;
  bool TiledViewShown = false;
  // The variations window and the parameters dialog have been created (start-up done).
  bool ToolFormsCreated = true;
  bool VariationsVisible = false;
  bool ParametersVisible = false;
  int CurrentTextureCode = 0;
  bool WindowListHasControls = true;
  bool WindowListVisible = true;
  bool ClipboardHasBitmap = false;
  bool PendingFiles = false;

  // The active document, when there is one.
  bool HasDocument = false;
  int Selector = -1;
  bool MakeSelectMode = false;
  // It is modified and its file exists (what "Revert" goes back to).
  bool ModifiedAndOnDisk = false;
  // The text tool's window has the focus.
  bool TextToolFocused = false;
};

// Actions and menus the handler sets; an empty optional leaves the item as it is.
struct TIdleOutput {
  bool CloseMainWindow = false;
  bool HandOffTimerEnabled = false;
  int WindowListBarHeight = 2;
  bool CloseVariations = false;

  std::optional<bool> LayersMenuVisible;
  std::optional<bool> LayerControlsEnabled;  // opacity, blend box, palette scroll box and tool bar
  std::optional<bool> MakeSelectionEnabled;

  std::optional<bool> CutCopyEnabled;
  std::optional<bool> SaveEnabled;  // save, save as, close
  std::optional<bool> RevertEnabled;
  std::optional<bool> ExportToWebEnabled;
  std::optional<bool> UndoRedoEnabled;
  std::optional<bool> DocumentMenusVisible;  // Selection, Image, Effects, View
  std::optional<bool> FiltersMenuVisible;
  std::optional<bool> TextLayerEnabled;
  // The tool palette's Generate, Variations and Parameters buttons.
  std::optional<bool> PaletteToolBarEnabled;
  std::optional<bool> PasteAsNewLayerEnabled;
  std::optional<bool> PasteAsNewImageEnabled;
  bool HideWindowListAndPlugInBar = false;
  bool CloseTextureWindows = false;
  bool OpenNextPendingFile = false;
};

TIdleOutput IdleRules(const TIdleInput& in);

}  // namespace qtx
