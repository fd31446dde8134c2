/*
 * Finishes a gallery run: takes the effect's raw picture, optionally makes it tile, and puts it
 * into the active document. ExeSeamless derives ResultBitmap from UnseamedResult, passing through
 * the shared engine's bmap and Prima when tiling is on, then writes it to the selected layer or,
 * with none selected, to the background. btnUndoClick later swaps that result with the picture
 * from before the run, using the bitmaps kept in the run state. Both rely on LayerLocation, also
 * in the run state, to position the layer.
 */
#include "gallery/gallery_finishing.h"

#include "document/document.h"
#include "document/layer_commands.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/stage_editor.h"
#include "progress/progress.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

namespace qtx {

namespace {

// The engine's `bmap` through MakeSeamlessEx, its outcome (`Prima`)
// resampled into dst at w x h with the Mitchell kernel, drawn opaque.
void SeamlessFromEngine(TCal& cal, TBitmap32& dst, int w, int h, int amountX, int amountY) {
  cal.MakeSeamlessEx(amountX, amountY, true, true);
  dst.SetSize(w, h);
  TBitmap32& prima = cal.Prima;
  // Prima belongs to the shared engine, so its draw mode and resampler are put back after the
  // draw.
  const TDrawMode mode = prima.DrawMode;
  const TResampler resampler = prima.Resampler;
  prima.DrawMode = dmOpaque;
  prima.Resampler = TKernelResampler(TKernelKind::Mitchell);
  dst.Draw(dst.BoundsRect(), prima.BoundsRect(), prima);
  prima.DrawMode = mode;
  prima.Resampler = resampler;
}

// The selected layer taken off and put back, keeping the main window's
// opacity slider as it was.
template <typename Change>
void ReplaceSelectedLayer(TGalleryContext& g, TDocument& doc, TBitmapLayer& layer, Change&& change) {
  const int opacity = g.Host.OpacityValue();
  doc.SetSelection(nullptr);
  change();
  doc.SetSelection(&layer);
  g.Host.SetOpacityValue(opacity);
}

}  // namespace

// True means the layer is resized around the result; otherwise it keeps the location recorded for
// the run.
bool AutoExpand(const TGalleryModel& model) {
  const std::string effect = model.EffectName();
  return effect == "Marble" || effect == "Ripple" || effect == "Glass" ||
         (effect == "Kaleido scope" && model.Values.Checked("CheckBox13"));
}

void MakeSeamlessInto(const TBitmap32& Src, TBitmap32& Dst, int AmountX, int AmountY) {
  TCal& cal = Cal();
  // Skips the copy when the caller already passes the engine's own bitmap.
  if (&Src != &cal.bmap) cal.bmap.Assign(Src);
  const int w = cal.bmap.Width(), h = cal.bmap.Height();
  SeamlessFromEngine(cal, Dst, w, h, AmountX, AmountY);
}

void ExeSeamless(TGalleryContext& g) {
  TGalleryRunState& R = g.Run;
  // Control changes made while a page is loading must not touch the document.
  if (!R.GalleryReady || g.Model.ControlsLoading()) return;
  R.ShowingBefore = false;
  R.UndoButtonCaption = "Undo";
  const bool stage = g.Model.StageEditMode;
  const bool toDocument = TextureState().GenerateIntoDocument;
  TCal& cal = Cal();
  if (g.Checked("CheckBox7") && (!stage || toDocument) && !R.UnseamedResult.Empty()) {
    // In stage-edit mode bmap is parked in imGrad, because the seamless pass overwrites it, and is
    // restored afterwards.
    if (stage) g.CopyStep([&] { cal.imGrad.Assign(cal.bmap); });
    g.BetweenSteps();
    g.CopyStep([&] { cal.bmap.Assign(R.UnseamedResult); });
    g.BetweenSteps();
    // The tiled result takes the size of the picture before the effect: a 500 x 400 raw result
    // over a 400 x 300 source ends up 400 x 300.
    const TBitmap32& size = stage ? R.OriginalBitmap : R.SourceBitmap;
    const int amount = g.Value("Slider80");
    SeamlessFromEngine(cal, R.ResultBitmap, size.Width(), size.Height(), amount, amount);
    g.BetweenSteps();
    if (stage) g.CopyStep([&] { cal.bmap.Assign(cal.imGrad); });
  } else if (!stage || toDocument) {
    // Starting again from the raw result removes an earlier seamless pass, so switching the option
    // never stacks passes.
    g.CopyStep([&] { R.ResultBitmap.Assign(R.UnseamedResult); });
  }
  g.BetweenSteps();
  g.Host.ControlsChanged();
  TDocument* doc = g.Host.ActiveDocument();
  // A run that produced no picture (an effect without a wrapper on a fresh
  // run) leaves the document as it is instead of emptying it.
  if ((stage && !toDocument) || !doc || R.ResultBitmap.Empty()) return;
  if (stage) g.CopyStep([&] { cal.Prima.Assign(R.ResultBitmap); });
  g.BetweenSteps();

  if (stage && TextureState().FamilyText == "043" && R.FlagFocused) {
    if (!doc->Selection()) {
      g.Host.NewBitmapLayer(*doc);
      TextureState().NewLayerAdded = true;
    }
    ApplyTextureToLayer();
  } else if (TBitmapLayer* layer = doc->Selection(); !layer) {
    doc->Background.AssignPixels(R.ResultBitmap);
  } else if (AutoExpand(g.Model)) {
    ExpandLayerToResult(g);
  } else {
    layer->Bitmap.AssignPixels(R.ResultBitmap);
    RestoreLayerLocation(g);
  }
  g.Host.DocumentChanged(*doc);
  if (g.Host.TiledViewShown()) g.Host.ShowTiledView();
  R.UndoButtonEnabled = true;
  g.Host.ControlsChanged();
}

// Centres the result on the run's recorded location, one unit per pixel: with Left 100, Right 200
// and a result 140 wide, the edges become 80 and 220. Starting from LayerLocation rather than the
// layer's current location keeps repeated calls from growing it further.
void ExpandLayerToResult(TGalleryContext& g) {
  TDocument* doc = g.Host.ActiveDocument();
  TBitmapLayer* layer = doc ? doc->Selection() : nullptr;
  if (!layer) return;
  const TDrawMode mode = layer->Bitmap.DrawMode;
  const TFloatRect& loc = g.Run.LayerLocation;
  const double L = loc.Left, T = loc.Top, R = loc.Right, B = loc.Bottom;
  const double W = g.Run.ResultBitmap.Width(), H = g.Run.ResultBitmap.Height();
  const TFloatRect grown{float(L - (W - (R - L)) / 2), float(T - (H - (B - T)) / 2), float(R + (W - (R - L)) / 2),
                         float(B + (H - (B - T)) / 2)};
  ReplaceSelectedLayer(g, *doc, *layer, [&] {
    layer->Bitmap.AssignPixels(g.Run.ResultBitmap);
    layer->Location = grown;
    // The crop gets a separate copy as its source, since the layer's own bitmap is passed along
    // with it.
    const TBitmap32 copy = layer->Bitmap;
    layer->Location = CropToOpaqueArea(copy, layer->Bitmap, layer->Location);
  });
  layer->Bitmap.DrawMode = mode;
}

void RestoreLayerLocation(TGalleryContext& g) {
  TDocument* doc = g.Host.ActiveDocument();
  TBitmapLayer* layer = doc ? doc->Selection() : nullptr;
  if (!layer) return;
  ReplaceSelectedLayer(g, *doc, *layer, [&] { layer->Location = g.Run.LayerLocation; });
  layer->Bitmap.DrawMode = dmCustom;
}

// Flips between the before and after pictures without running the effect again; the caption flips
// even when no document is open.
void btnUndoClick(TGalleryContext& g) {
  TGalleryRunState& R = g.Run;
  R.ShowingBefore = !R.ShowingBefore;
  R.UndoButtonCaption = R.ShowingBefore ? "Redo" : "Undo";
  g.Host.ControlsChanged();
  TDocument* doc = g.Host.ActiveDocument();
  if (!doc) return;
  const bool stage = g.Model.StageEditMode;
  TBitmapLayer* layer = doc->Selection();
  if (R.ShowingBefore) {
    const TBitmap32& before = stage ? R.OriginalBitmap : R.SourceBitmap;
    if (layer) {
      layer->Bitmap.AssignPixels(before);
      // Also takes back any enlargement made by ExpandLayerToResult.
      if (!stage) RestoreLayerLocation(g);
    } else {
      doc->Background.AssignPixels(before);
    }
  } else if (!layer) {
    doc->Background.AssignPixels(R.ResultBitmap);
  } else if (AutoExpand(g.Model)) {
    // The result goes back as the run placed it, in stage-edit mode too:
    // leaving the before picture there while the button offers the
    // comparison again would have OK keep the picture without the effect.
    ExpandLayerToResult(g);
  } else {
    layer->Bitmap.AssignPixels(R.ResultBitmap);
    if (!stage) RestoreLayerLocation(g);
  }
  g.Host.DocumentChanged(*doc);
  if (g.Host.TiledViewShown()) g.Host.ShowTiledView();
}

namespace {

// Redoes only the finishing from the stored raw result, not the effect itself. Progress is
// completed even when ExeSeamless returns early.
void SeamlessOptionChanged(TGalleryContext& g) {
  ExeSeamless(g);
  if (g.Editor) g.Editor->SetMSValue();
  Progress().Complete();
}

}  // namespace

void CheckBox7Click(TGalleryContext& g) { SeamlessOptionChanged(g); }
// The one value serves as both the horizontal and vertical amount; with CheckBox7 off, a change
// just copies the raw result again.
void Slider80Changed(TGalleryContext& g) { SeamlessOptionChanged(g); }

}  // namespace qtx
