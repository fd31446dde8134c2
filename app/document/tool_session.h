// What the adjustment and transform dialogs read of the program around them,
// and the live-preview bracket they share.
//
// A dialog works on the active document's target bitmap (the selected bitmap
// layer's, else the background). When it shows it records an undo point
// (so one Undo takes its whole result back), keeps a copy of the target and
// computes every preview from that copy into the target. OK keeps what the
// target holds; Cancel (or closing the window any other way) puts the copy
// back, pixel for pixel.
#pragma once

#include <functional>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

class TDocument;

class IToolHost {
 public:
  virtual ~IToolHost() = default;
  // The active document; nullptr when none is open.
  virtual TDocument* ActiveDocument() = 0;
  // The document is still open (a modeless dialog may outlive its document).
  virtual bool IsOpen(const TDocument* doc) = 0;
  // The document's window repaints (and an open tiled view follows).
  virtual void DocumentChanged(TDocument& doc) = 0;
  // The layer palette shows the document's layers again.
  virtual void UpdateLayerPalette() = 0;
  // The main window's progress bar completes.
  virtual void ProgressComplete() = 0;
  // The document's window comes to the front and takes the keyboard focus
  // (a modeless dialog bound to it writes there).
  virtual void FocusDocument(TDocument& doc) = 0;
  // While a modeless tool window works on a document the rest of the program
  // stays still: locked, the texture windows close, the main menu bar goes,
  // the main tool bar and the tool palette's buttons are disabled; unlocked,
  // they come back.
  virtual void LockForTool(bool locked) = 0;
  // The active document's image view shows the colour-picker cursor (on)
  // or the default cursor.
  virtual void SetPickerCursor(bool on) = 0;
  // The full-screen tiled view, which shows the image repeated so that the
  // seams can be judged: whether it is on screen; redrawn from the active
  // document; the main window's "&Edit Texture Tiled" command (shows it, or
  // closes it when shown); its window enabled or not (disabled while a
  // tiling dialog is open).
  virtual bool TiledViewShown() = 0;
  virtual void ShowTiledView() = 0;
  virtual void EditTextureTiled() = 0;
  virtual void SetTiledWindowEnabled(bool enabled) = 0;
  // The document's background changed size (ImageWidth and ImageHeight
  // already follow): its window's caption shows the new size.
  virtual void DocumentResized(TDocument& doc) = 0;
  // The open documents in the order of their windows (the first window
  // first).
  virtual std::vector<TDocument*> OpenDocuments() = 0;
  // The document's layer set or order changed (a layer came or went, an
  // undo rebuilt it): the layer palette rebuilds its rows and the window
  // repaints.
  virtual void LayersChanged(TDocument& doc) = 0;
  // The selected layer's free transform is applied again to its untransformed
  // source (a re-rendered text layer that was rotated or distorted).
  virtual void ReapplyLayerTransform(TDocument& doc) = 0;
};

// The program's host; without one installed, a host with no document.
IToolHost& ToolHost();
void SetToolHost(IToolHost* host);

class TToolSession {
 public:
  TToolSession() = default;
  explicit TToolSession(IToolHost& host) : FHost(&host) {}
  TToolSession(const TToolSession&) = delete;
  TToolSession& operator=(const TToolSession&) = delete;
  // An open session is closed (restoring when it was not accepted).
  ~TToolSession() { Close(); }

  // Binds to the host's active document: records an undo point there and
  // keeps a copy of the target. False (and nothing done) without a document.
  // A session already open is closed first.
  bool Begin();
  // Binds to a given document (it must stay open until Close).
  bool Begin(TDocument& doc);
  bool Active() const { return FDoc != nullptr; }
  TDocument* Document() const { return FDoc; }

  // The target as it was when the session began.
  const TBitmap32& Saved() const { return FSaved; }
  // The bitmap the session works on; nullptr when not active.
  TBitmap32* Target() const;

  // Computes the target from the saved copy: op(saved, target) where target
  // already has the saved copy's size and pixels (so an op may change only
  // part of it); then the document repaints. Nothing when not active.
  // A long op may let the user stop it (PumpOrStop between its steps): the
  // target then shows the saved copy again and Stopped() is true until the
  // next preview that runs to its end. False when stopped.
  bool Preview(const std::function<void(const TBitmap32& saved, TBitmap32& target)>& op);
  bool Stopped() const { return FStopped; }
  // The target back to the saved copy (a preview switched off).
  void ShowSaved();

  // OK: the target keeps its pixels at Close. Cancel: they go back.
  void Accept() { FRestoreOnClose = false; }
  void Reject() { FRestoreOnClose = true; }
  bool RestoreOnClose() const { return FRestoreOnClose; }

  // Ends the session: restores the saved copy unless accepted, shrinks the
  // copy to 10 x 10, the document repaints. Safe to call twice.
  void Close();

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }

  IToolHost* FHost = nullptr;
  TDocument* FDoc = nullptr;
  TBitmap32 FSaved;
  bool FRestoreOnClose = true;
  bool FStopped = false;
};

}  // namespace qtx
