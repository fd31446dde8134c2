// What the gallery's core (its dispatcher, finishing passes and closing)
// needs of the windows around it: the main window and its active document,
// the gallery window itself, the other tool windows, the clock, the keys and
// the message boxes. The program fills both parts in with its windows.
#pragma once

#include <functional>

#include <string>

namespace qtx {

class TDocument;
class TBitmap32;
class TBitmapLayerPlus;

// The two timers of a run: Timer1 (3000 ms) steps the progress bar and looks
// at the stop key; Timer2 (500 ms) runs an effect picked while a restarted
// run was going.
enum class TGalleryTimer { Timer1, Timer2 };
inline constexpr int kTimer1Interval = 3000;
inline constexpr int kTimer2Interval = 500;
// Timer3 (300 ms) starts the first run after the gallery has opened.
inline constexpr int kFirstRunDelay = 300;

enum class TYesNoCancel { Yes, No, Cancel };

// The program around the gallery: the main window and its active document,
// the other tool windows, the clock, the keys and the message boxes. Every
// hook is the program's to answer.
class IGalleryProgramHost {
 public:
  virtual ~IGalleryProgramHost() = default;

  // ---------------------------------------------------------------- the main window
  // The active document, or nullptr.
  virtual TDocument* ActiveDocument() = 0;
  // The document's pixels or layers changed: its view repaints.
  virtual void DocumentChanged(TDocument& doc) = 0;
  // The main window's status line, and the text it shows when idle.
  virtual void SetMessagePanel(const std::string& text) = 0;
  virtual std::string StatusHintText() = 0;
  // The application-start cursor while a run works (true), the default again (false).
  virtual void SetRunCursor(bool busy) = 0;
  // The main window's preview timer, which puts the gallery's result into the
  // document (TimerPreviewTimer) while a Generate run works: the interval in
  // ms, 0 stops it.
  virtual void SetPreviewTimer(int intervalMs) = 0;
  // A new selected layer of the image's size (the tool lock released for it).
  virtual TBitmapLayerPlus* NewBitmapLayer(TDocument& doc) = 0;
  // The main window's layer opacity slider.
  virtual int OpacityValue() = 0;
  virtual void SetOpacityValue(int value) = 0;
  // The tiled full-screen view: shown; redraw it; the "&Edit Texture Tiled"
  // command (shows or closes it); its window enabled or not.
  virtual bool TiledViewShown() = 0;
  // The program has the tiled full-screen view ("Full Screen Edit mode." is
  // offered only then).
  virtual bool TiledViewAvailable() = 0;
  virtual void ShowTiledView() = 0;
  virtual void EditTextureTiled() = 0;
  virtual void SetTiledWindowEnabled(bool enabled) = 0;
  // The main window's Undo command on the active document.
  virtual void UndoDocument() = 0;
  // The layer palette rebuilt (new layers) or its rows refreshed.
  virtual void UpdateLayerPalette(bool rebuild) = 0;
  // The tool lock released, the main menu back and the main tool bar enabled.
  virtual void ReleaseToolLock() = 0;

  // ---------------------------------------------------------------- other windows
  // The variations window, the texture parameters dialog and the text tool
  // are open (each one's focus flag).
  virtual bool VariationsOpen() = 0;
  virtual bool ParametersOpen() = 0;
  virtual bool TextToolOpen() = 0;
  virtual void EnableVariations() = 0;
  // The Variations window takes the focus and builds a new set from the
  // current tile.
  virtual void ShowNewVariations() = 0;
  // A texture pack an effect needs ("TP22", "TP23", "TP24") is not
  // installed: the "Download Texture Pack" window for it, shown modally
  // unless it is open already.
  virtual void ShowTexturePackWindow(const std::string& pack) = 0;

  // ---------------------------------------------------------------- commands of the window
  // The gradient pop-up of the pages ("Copy Gradient", "Paste Gradient",
  // "Randomize", and the ReColor page's "Randomize" button) on the gradient
  // editor of that component name; whether a gradient can be pasted.
  virtual void CopyGradient(const std::string& editor) = 0;
  virtual void PasteGradient(const std::string& editor) = 0;
  virtual void RandomizeGradient(const std::string& editor) = 0;
  virtual bool CanPasteGradient() = 0;
  // A drawn selection of the active document becomes a layer (the first
  // step of a stage run's set-up).
  virtual void ConvertToLayer() = 0;
  // The main window's tool lock while the gallery is open through the user
  // interface (ReleaseToolLock ends it).
  virtual void SetToolLock() = 0;
  // "&Add...": the stage list written as a tool of the tool palette, with
  // `icon` (100 x 100) as its picture; true when the tool was written.
  virtual bool AddToToolPalette(const TBitmap32& icon) = 0;
  // A picture chosen in the program's open box ("Load texture from file.",
  // "Load mask from file."); empty when cancelled.
  virtual std::string OpenPicture() = 0;

  // ---------------------------------------------------------------- time, keys, boxes
  // Waits `ms` milliseconds, answering the user meanwhile.
  virtual void Wait(int ms) = 0;
  // The stop key (F4) is held down at this moment.
  virtual bool StopKeyDown() = 0;
  // A confirmation box with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual TYesNoCancel AskYesNoCancel(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
};

// The gallery window itself.
class IGalleryWindowHost {
 public:
  virtual ~IGalleryWindowHost() = default;
  // OK or Cancel closes the window (which then runs the closing).
  virtual void CloseGallery() = 0;
  // The run switched buttons (undo, stage buttons, library), a caption or an option.
  virtual void ControlsChanged() = 0;
  // The preview picture changed.
  virtual void PreviewChanged() = 0;
  // The gallery's active control is a list view or the effect combo box.
  virtual bool ListOrComboFocused() = 0;
  // Every category panel collapsed.
  virtual void CollapseAll() = 0;
  // "&Add...": the stage list saved as a tool; true when it was saved.
  virtual bool AddStageListTool() = 0;
  virtual void FocusGallery() = 0;
  // The library form's memo and the current tool's description emptied.
  virtual void ClearLibraryDescription() = 0;
  // A timer of the run was started (again) or stopped; its handler is the
  // dispatcher's Timer1Timer or Timer2Timer.
  virtual void TimerChanged(TGalleryTimer timer, bool enabled) = 0;
  // `fn` once what the user did while the run went on has been taken (a
  // run that this input stopped starts again then, unless it ended the
  // gallery); at once when there is no such input to wait for.
  virtual void AfterUserInput(std::function<void()> fn) { fn(); }
  // The closed window has left the screen (the user sees what lay under
  // it) before the closing does its long work to the document.
  virtual void AwaitWindowGone() {}
};

// Everything the gallery's core asks: the program's part and its window's.
class IGalleryHost : public IGalleryProgramHost, public IGalleryWindowHost {};

}  // namespace qtx
