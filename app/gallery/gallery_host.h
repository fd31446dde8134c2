// What the gallery's core (its dispatcher, finishing passes and closing)
// needs of the windows around it: the main window and its active document,
// the gallery window itself, the other tool windows, the clock, the keys and
// the message boxes. The program fills one in with its windows; headless,
// the defaults do nothing, find no document and answer every box "No".
#pragma once

#include <string>

namespace qtx {

class TDocument;
class TBitmapLayerPlus;

// The two timers of a run: Timer1 (3000 ms) steps the progress bar and looks
// at the stop key; Timer2 (500 ms) runs an effect picked while a restarted
// run was going.
enum class TGalleryTimer { Timer1, Timer2 };
inline constexpr int kTimer1Interval = 3000;
inline constexpr int kTimer2Interval = 500;

enum class TYesNoCancel { Yes, No, Cancel };

class IGalleryHost {
 public:
  virtual ~IGalleryHost() = default;

  // ---------------------------------------------------------------- the main window
  // The active document, or nullptr.
  virtual TDocument* ActiveDocument() { return nullptr; }
  // The document's pixels or layers changed: its view repaints.
  virtual void DocumentChanged(TDocument& /*doc*/) {}
  // The main window's status line, and the text it shows when idle.
  virtual void SetMessagePanel(const std::string& /*text*/) {}
  virtual std::string StatusHintText() { return {}; }
  // The application-start cursor while a run works (true), the default again (false).
  virtual void SetRunCursor(bool /*busy*/) {}
  // The main window's preview timer, which puts the gallery's result into the
  // document (TimerPreviewTimer) while a Generate run works: the interval in
  // ms, 0 stops it.
  virtual void SetPreviewTimer(int /*intervalMs*/) {}
  // A new selected layer of the image's size (the tool lock released for it).
  virtual TBitmapLayerPlus* NewBitmapLayer(TDocument& doc);
  // The main window's layer opacity slider.
  virtual int OpacityValue() { return 100; }
  virtual void SetOpacityValue(int /*value*/) {}
  // The tiled full-screen view: shown; redraw it; the "&Edit Texture Tiled"
  // command (shows or closes it); its window enabled or not.
  virtual bool TiledViewShown() { return false; }
  // The program has the tiled full-screen view ("Full Screen Edit mode." is
  // offered only then).
  virtual bool TiledViewAvailable() { return false; }
  virtual void ShowTiledView() {}
  virtual void EditTextureTiled() {}
  virtual void SetTiledWindowEnabled(bool /*enabled*/) {}
  // The main window's Undo command on the active document.
  virtual void UndoDocument();
  // The layer palette rebuilt (new layers) or its rows refreshed.
  virtual void UpdateLayerPalette(bool /*rebuild*/) {}
  // The tool lock released, the main menu back and the main tool bar enabled.
  virtual void ReleaseToolLock() {}

  // ---------------------------------------------------------------- other windows
  virtual bool VariationsOpen() { return false; }
  virtual bool ParametersOpen() { return false; }
  virtual bool TextToolOpen() { return false; }
  virtual void EnableVariations() {}
  // The gallery hides, the Variations window takes the focus and builds a
  // new set from the current tile.
  virtual void ShowNewVariations() {}
  // The library form's memo and the current tool's description emptied.
  virtual void ClearLibraryDescription() {}

  // ---------------------------------------------------------------- the gallery window
  // OK or Cancel closes the window (which then runs the closing).
  virtual void CloseGallery() {}
  // The run switched buttons (undo, stage buttons, library), a caption or an option.
  virtual void ControlsChanged() {}
  // The preview picture changed.
  virtual void PreviewChanged() {}
  // The gallery's active control is a list view or the effect combo box.
  virtual bool ListOrComboFocused() { return false; }
  // Every category panel collapsed.
  virtual void CollapseAll() {}
  // "&Add...": the stage list saved as a tool.
  virtual void AddStageListTool() {}
  virtual void FocusGallery() {}

  // ---------------------------------------------------------------- time, keys, boxes
  // Waits `ms` milliseconds, answering the user meanwhile.
  virtual void Wait(int /*ms*/) {}
  // The stop key (F4) is held down at this moment.
  virtual bool StopKeyDown() { return false; }
  // A confirmation box with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& /*text*/) { return false; }
  virtual TYesNoCancel AskYesNoCancel(const std::string& /*text*/) { return TYesNoCancel::No; }
  // A timer of the run was started (again) or stopped; its handler is the
  // dispatcher's Timer1Timer or Timer2Timer.
  virtual void TimerChanged(TGalleryTimer /*timer*/, bool /*enabled*/) {}
  virtual void ShowError(const std::string& /*text*/) {}
  // A texture pack an effect needs ("TP22", "TP23", "TP24") is not
  // installed: the "Download Texture Pack" window for it, shown modally
  // unless it is open already. The default names the pack in an error box.
  virtual void ShowTexturePackWindow(const std::string& pack);
};

}  // namespace qtx
