// "Make Seamless" without its window: the engine's MakeSeamlessEx cross-fades
// the picture's opposite bands and crops them away, so that it tiles without
// a seam. A selected layer keeps its size (the result is stretched back into
// it); the background keeps its size with "Preserve size." and else takes the
// result's, and the document's size follows.
#pragma once

#include <memory>

#include "document/tool_session.h"

namespace qtx {

class TCal;

class TMakeSeamlessModel {
 public:
  // The radio group " Direction " (its item index).
  enum TDirection { sdHorizontal = 0, sdVertical = 1, sdBilateral = 2 };

  // host nullptr: the program's host; engine nullptr: the program's engine.
  explicit TMakeSeamlessModel(IToolHost* host = nullptr, TCal* engine = nullptr);

  // "Horizontal Shift : %" and "Vertical Shift : %", 0 .. 100 in steps of 5.
  int SliderX = 30;
  int SliderY = 30;
  // "Preserve size."
  bool PreserveSize = false;
  // "Full Screen Edit mode." (the tiled view is on screen).
  bool FullScreenEdit = false;

  TDirection Direction() const { return FDirection; }
  // The flags MakeSeamlessEx takes: which of the two band pairs it fades.
  bool FlagX() const { return FFlagX; }
  bool FlagY() const { return FFlagY; }
  // Which shift slider (and its label) is enabled.
  bool SliderXEnabled() const { return FDirection != sdVertical; }
  bool SliderYEnabled() const { return FDirection != sdHorizontal; }
  // "Preserve size." is enabled only without a selected layer (a layer
  // always keeps its size); set at show time.
  bool PreserveSizeEnabled() const { return FPreserveSizeEnabled; }

  // The direction chosen (also when a stored value is put back): the flags
  // and the sliders' enabling follow, then the preview runs.
  void RadioGroupClick(int index);
  // The dialog shows: the tiled view's window is disabled, the target is kept
  // (with an undo point) and the first preview runs.
  void FormShow();
  // The preview from the saved copy with the current settings. Nothing until
  // the dialog has been shown once, nothing without a document.
  void SliderChanged();
  // "Full Screen Edit mode." released, or F11: the main window's "&Edit
  // Texture Tiled"; the check box follows the tiled view.
  void FullScreenEditClick();
  // Esc: while the tiled view is on screen it ends the tiled view alone (the
  // dialog and its work stay, "Full Screen Edit mode." follows) and the
  // answer is true; otherwise false, and Esc is the dialog's Cancel.
  bool EndTiledView();

  void btnOkClick();
  void btnCancelClick() { FSession->Reject(); }
  // The dialog closes: unless OK was pressed the target takes back the
  // saved copy (and the document its size); the tiled view closes, its
  // window is enabled, "Full Screen Edit mode." is unchecked.
  void FormClose();

  TToolSession& Session() { return *FSession; }

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }
  TCal& Engine() const;
  // ImageWidth/ImageHeight and the caption follow the background.
  void BackgroundResized(TDocument& doc);

  IToolHost* FHost;
  TCal* FEngine;
  std::unique_ptr<TToolSession> FSession;
  TDirection FDirection = sdBilateral;
  bool FFlagX = true, FFlagY = true;
  bool FPreserveSizeEnabled = true;
  bool FShownOnce = false;
};

}  // namespace qtx
