// "Scrolling" and "Spread" without their windows: two spin edits drive an
// engine operation that previews live in the active document, an Undo/Redo
// toggle compares the result with the picture as it was, and the full-screen
// tiled view follows every change so that the seams show while editing.
#pragma once

#include <memory>
#include <string>

#include "document/tool_session.h"
#include "services/translated_text.h"

namespace qtx {

class TCal;

// What both dialogs share: the preview bracket, the Undo toggle and the
// tiled-view handling around the dialog's own operation.
class TTiledPreviewModel {
 public:
  // host nullptr: the program's host; engine nullptr: the program's engine.
  explicit TTiledPreviewModel(IToolHost* host = nullptr, TCal* engine = nullptr);
  virtual ~TTiledPreviewModel() = default;
  TTiledPreviewModel(const TTiledPreviewModel&) = delete;
  TTiledPreviewModel& operator=(const TTiledPreviewModel&) = delete;

  // The two spin edits (their values as the operation takes them).
  int OffsetX = 0;
  int OffsetY = 0;

  // The dialog shows: the tiled view's window is disabled, the toggle shows
  // the result, the active document's target is kept (with an undo point)
  // and the first preview runs.
  void FormShow();
  // The preview from the saved copy with the current offsets; the toggle
  // goes back to showing the result.
  void RunChange();
  // "Und&o"/"Red&o": flips between the saved picture and the result.
  void btnUndoClick();
  // True while the saved picture shows (the button then reads "Red&o").
  bool UndoToggle() const { return FUndo; }
  std::string UndoCaption() const {
    return FUndo ? TranslatedText("SToolRedo", "Red&o") : TranslatedText("SToolUndo", "Und&o");
  }
  // F11: the main window's "&Edit Texture Tiled"; the document repaints
  // (the window keeps the dialog on top and focused).
  void ToggleTiledView();
  // Esc: while the tiled view is on screen it ends the tiled view alone (the
  // dialog and its work stay) and the answer is true; otherwise false, and
  // Esc is the dialog's Cancel.
  bool EndTiledView();

  void btnOkClick() { FSession->Accept(); }
  void btnCancelClick() { FSession->Reject(); }
  // The dialog closes: the picture goes back unless OK was pressed, an open
  // tiled view follows and is then closed, its window enabled again.
  void FormClose();

  TToolSession& Session() { return *FSession; }
  const TToolSession& Session() const { return *FSession; }

 protected:
  // The dialog's operation from the saved copy into the target.
  virtual void Apply(TCal& cal, const TBitmap32& saved, TBitmap32& target) = 0;
  // Called before a preview; false skips it.
  virtual bool CanPreview() const { return true; }
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }
  TCal& Engine() const;

 private:
  // The tiled view is redrawn when it is on screen.
  void FollowTiledView();

  IToolHost* FHost;
  TCal* FEngine;
  std::unique_ptr<TToolSession> FSession;
  bool FUndo = false;
};

// "Scrolling": the picture shifted by (OffsetX, OffsetY) pixels with
// wrap-around (the engine's RollEx). Offsets run -1600 .. 1600.
class TRollModel : public TTiledPreviewModel {
 public:
  using TTiledPreviewModel::TTiledPreviewModel;
  static constexpr int kMinOffset = -1600, kMaxOffset = 1600;

 protected:
  void Apply(TCal& cal, const TBitmap32& saved, TBitmap32& target) override;
};

// "Spread": OffsetX x OffsetY reduced copies of the picture side by side
// (the engine's Spread), filling a selected layer's shown size or the
// image's. Repeats run 1 .. 100.
class TSpreadModel : public TTiledPreviewModel {
 public:
  explicit TSpreadModel(IToolHost* host = nullptr, TCal* engine = nullptr) : TTiledPreviewModel(host, engine) {
    OffsetX = OffsetY = 1;
  }
  static constexpr int kMinRepeat = 1, kMaxRepeat = 100;

 protected:
  void Apply(TCal& cal, const TBitmap32& saved, TBitmap32& target) override;
  // Nothing before the first show (the saved copy is empty then).
  bool CanPreview() const override;
};

}  // namespace qtx
