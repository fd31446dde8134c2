/*
 * Turns OK, Cancel and the keys into flags on the run state and then a request to the host to
 * close; the real work is in FormClose. There GalleryAccepted decides between keeping the result
 * and undoing the document, so both buttons set it before they call CloseGallery. If a run is
 * still on the stack, FormClose just records the request, and RunPendingClose carries it out once
 * RunsOnStack is back to zero.
 */
#include "gallery/gallery_closing.h"

#include "document/document.h"
#include "gallery/stage_editor.h"
#include "progress/progress.h"
#include "services/translated_text.h"
#include "textures/texture_state.h"

namespace qtx {

namespace {

void SetFullScreenCheck(TGalleryContext& g, bool checked) {
  TControlsLoadingScope loading(g.Model);
  g.Model.Values.SetValue("CheckBox6", checked ? 1 : 0);
}

}  // namespace

void btnOkClick(TGalleryContext& g) {
  if (TDocument* doc = g.Host.ActiveDocument()) {
    g.Host.DocumentChanged(*doc);
    g.Host.UpdateLayerPalette(g.Model.StageEditMode && TextureState().NewLayerAdded);
  }
  Progress().Complete();
  g.Run.GalleryAccepted = true;
  g.Run.FilterAbort = true;
  g.Host.CloseGallery();
}

void btnCancelClick(TGalleryContext& g) {
  g.Run.GalleryCancelled = true;
  g.Run.GalleryAccepted = false;
  g.Run.FilterAbort = true;
  g.Host.CloseGallery();
}

bool FormKeyDown(TGalleryContext& g, int Key, bool Ctrl) {
  switch (Key) {
    case kKeyEscape: btnCancelClick(g); return true;
    case kKeyReturn: btnOkClick(g); return true;
    case kKeyF11: ToggleTiledView(g); return true;
    case kKeyS:
      if (!Ctrl) return false;
      g.Run.StageScalingOff = !g.Run.StageScalingOff;
      return true;
    default: return false;
  }
}

bool FormCloseQuery(TGalleryContext& g) {
  TUndoRedoState* store = g.Editor ? g.Editor->UndoStore() : nullptr;
  if (!g.Model.StageEditMode || !store || !store->Modified()) return true;
  switch (g.Host.AskYesNoCancel(TranslatedText(kStageListModifiedQuestionKey, kStageListModifiedQuestion))) {
    case TYesNoCancel::Cancel: return false;
    case TYesNoCancel::Yes:
      // The gallery closes only once the setting is saved as a tool; a save
      // the user gave up keeps the gallery open with its stage list.
      if (!g.Host.AddStageListTool()) return false;
      // With the mark cleared, a second close query returns true at once and does not ask about
      // the same changes again.
      store->SetModified(false);
      return true;
    case TYesNoCancel::No: store->SetModified(false); return true;
  }
  return true;
}

void FormClose(TGalleryContext& g, bool fromWindow) {
  TGalleryRunState& R = g.Run;
  // Only flags are set on this path. A repeated request overwrites ClosePendingFromWindow, so the
  // last caller decides how the delayed closing behaves.
  if (R.RunsOnStack > 0) {
    R.ClosePending = true;
    R.ClosePendingFromWindow = fromWindow;
    R.FilterAbort = true;
    return;
  }
  const bool stage = g.Model.StageEditMode;
  if (!R.FlagModal && fromWindow && !g.Host.TextToolOpen()) g.Host.ReleaseToolLock();
  g.Host.AwaitWindowGone();
  Progress().Pump();
  if (stage && g.Editor) g.Editor->CloseUndoStore();
  // EditTextureTiled switches the view both ways, so it may be called here only while the view
  // shows. After stage editing the view stays if the variations or parameters window is open.
  if (g.Host.TiledViewShown() && (!stage || (!g.Host.VariationsOpen() && !g.Host.ParametersOpen())))
    g.Host.EditTextureTiled();
  g.Host.SetTiledWindowEnabled(true);
  SetFullScreenCheck(g, false);
  R.LastEffectName.clear();
  if (R.GalleryAccepted) {
    if (g.Editor) g.Editor->SetMSValue();
  } else {
    g.Host.UndoDocument();
    if (g.Editor) g.Editor->RestoreSavedStageList();
  }
  g.Host.CollapseAll();
  R.ReleaseBitmaps();
  R.FlagFocused = false;
  g.Host.ClearLibraryDescription();
  if (stage && !R.FlagModal) {
    TextureState().ParametersFromVariations = false;
    g.Host.EnableVariations();
  }
  g.Model.StageEditMode = false;
  if (!R.FlagModal && R.GalleryAccepted && g.Host.VariationsOpen() && !g.Host.ParametersOpen())
    g.Host.ShowNewVariations();
}

void RunPendingClose(TGalleryContext& g) {
  if (!g.Run.ClosePending || g.Run.RunsOnStack > 0) return;
  // The mark is cleared first because FormClose pumps messages; a nested call during that pump
  // then finds nothing pending and the steps run once.
  g.Run.ClosePending = false;
  FormClose(g, g.Run.ClosePendingFromWindow);
}

void ToggleTiledView(TGalleryContext& g) {
  g.Host.EditTextureTiled();
  // The box takes the state the host reports after the switch, so it stays right even if the view
  // did not change.
  SetFullScreenCheck(g, g.Host.TiledViewShown());
  g.Host.FocusGallery();
  if (TDocument* doc = g.Host.ActiveDocument()) g.Host.DocumentChanged(*doc);
}

}  // namespace qtx
