// How the filter gallery closes and answers its keys: OK and Cancel, the
// question about a modified stage list, the closing steps (the document back
// to the gallery's undo point on Cancel, the stage list back to the one handed
// in, the make-seamless line written on OK, the run bitmaps released), the
// keyboard shortcuts and the tiled full-screen view.
//
// A closing that comes while a dispatcher run is on the stack (OK or Cancel
// pressed while an effect computes) waits until the run has unwound: the run
// is told to stop, and the closing steps follow as the run leaves, so that no
// run writes into the document after Cancel took it back and no routine
// loses its bitmaps under its feet.
#pragma once

#include "gallery/gallery_context.h"

namespace qtx {

// Key codes the gallery answers.
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyS = 83;
inline constexpr int kKeyF11 = 122;

inline constexpr const char* kStageListModifiedQuestionKey = "SMsg_Gallery2";
inline constexpr const char* kStageListModifiedQuestion = " This setting is modified, save him before closing?";

// OK: the result is kept; a run in progress stops; the window closes.
void btnOkClick(TGalleryContext& g);
// Cancel: no run starts any more; a run in progress stops; the window closes.
void btnCancelClick(TGalleryContext& g);

// Esc runs Cancel, Enter OK, F11 toggles the tiled view, Ctrl+S switches the
// stage scaling off and on. True when the key was used (others, the arrow
// keys among them, pass on).
bool FormKeyDown(TGalleryContext& g, int Key, bool Ctrl);

// May the gallery close? In stage-edit mode with a modified stage list the
// user is asked whether to save it as a tool first; Cancel keeps it open.
bool FormCloseQuery(TGalleryContext& g);

// The closing steps; `fromWindow` when the window itself closes (not a
// caller that prepared it unseen).
void FormClose(TGalleryContext& g, bool fromWindow);
// The closing that waited for a run, once no run is on the stack.
void RunPendingClose(TGalleryContext& g);

// F11 and "Full Screen Edit mode.": the main window's tiled view on or off,
// the check box following it.
void ToggleTiledView(TGalleryContext& g);

}  // namespace qtx
