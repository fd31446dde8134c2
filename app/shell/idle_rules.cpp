/*
 * Maps one snapshot of the state to one TIdleOutput and keeps nothing between calls. The rules run
 * in stages, and later assignments override earlier ones: closing, timer and window rules first,
 * then the layer rules for an open document, then the menu and paste rules. An early return leaves
 * the optionals of the later stages empty.
 */
#include "shell/idle_rules.h"

namespace qtx {

TIdleOutput IdleRules(const TIdleInput& in) {
  TIdleOutput out;
  // Once closing has begun even CloseRequested is ignored, so the window is not told to close a
  // second time.
  if (in.MainClosing) return out;
  out.CloseMainWindow = in.CloseRequested;

  // The hand-over timer runs while one of the program's own windows is in
  // front, a texture is generated, or no document is open.
  switch (in.Foreground) {
    case TForegroundWindow::Main:
    case TForegroundWindow::ToolPalette:
    case TForegroundWindow::Variations:
    case TForegroundWindow::Parameters:
    case TForegroundWindow::LayerPalette:
      out.HandOffTimerEnabled = true;
      break;
    case TForegroundWindow::Other:
      out.HandOffTimerEnabled = in.GeneratingTexture;
      break;
  }
  if (!in.HasDocument) out.HandOffTimerEnabled = true;

  out.WindowListBarHeight = (in.WindowListHasControls && in.WindowListVisible) ? 28 : 2;
  out.CloseVariations = in.VariationsVisible && in.CurrentTextureCode == 0;

  if (in.HasDocument) {
    // Each of the three conditions locks the layers by itself, while MakeSelectionEnabled looks at
    // Selector alone.
    const bool locked = in.Selector != -1 || in.MakeSelectMode || in.WorkInProgress;
    out.LayersMenuVisible = !locked;
    out.LayerControlsEnabled = !locked;
    out.MakeSelectionEnabled = in.Selector == -1;
  }
  // Before the tool windows exist the remaining optionals stay empty and OpenNextPendingFile stays
  // false, so pending files wait.
  if (!in.ToolFormsCreated) return out;

  if (!in.HasDocument) {
    out.SaveEnabled = false;
    out.CutCopyEnabled = false;
    out.PasteAsNewLayerEnabled = false;
    out.LayersMenuVisible = false;
    out.DocumentMenusVisible = false;
    out.FiltersMenuVisible = false;
    out.RevertEnabled = false;
    out.ExportToWebEnabled = false;
    out.UndoRedoEnabled = false;
    out.MakeSelectionEnabled = false;
    out.TextLayerEnabled = false;
    out.CloseTextureWindows = in.VariationsVisible || in.ParametersVisible;
    out.HideWindowListAndPlugInBar = true;
  } else {
    out.CutCopyEnabled = !in.TiledViewShown;
    out.SaveEnabled = true;
    out.ExportToWebEnabled = true;
    out.DocumentMenusVisible = true;
    out.FiltersMenuVisible = false;
    out.UndoRedoEnabled = true;
    out.MakeSelectionEnabled = in.Selector == -1;
    out.TextLayerEnabled = true;
    out.RevertEnabled = in.ModifiedAndOnDisk;
  }
  // A free transform holds the palette's buttons, unless the text tool is at work.
  out.PaletteToolBarEnabled = !(in.WorkInProgress && !in.TextToolFocused);

  const bool canPaste = in.ClipboardHasBitmap && !in.TiledViewShown && !in.WorkInProgress;
  if (canPaste) {
    // Without a document the false set above stands. In select mode only pasting as a layer is
    // blocked; pasting as a new image remains possible.
    if (in.HasDocument) out.PasteAsNewLayerEnabled = !in.MakeSelectMode;
    out.PasteAsNewImageEnabled = true;
  } else {
    out.PasteAsNewLayerEnabled = false;
    out.PasteAsNewImageEnabled = false;
  }
  out.OpenNextPendingFile = in.PendingFiles;
  return out;
}

}  // namespace qtx
