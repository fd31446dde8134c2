/*
 * Previews a seamless version of the active target and keeps document size, tiled view and dialog
 * state in step with it. Each preview reloads the saved picture into the engine, so results never
 * build on one another. FormShow begins the session that previews need; FormClose ends it and
 * updates the document's size if the background was restored.
 */
#include "tools/make_seamless_model.h"

#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"

namespace qtx {

TMakeSeamlessModel::TMakeSeamlessModel(IToolHost* host, TCal* engine)
    : FHost(host),
      FEngine(engine),
      FSession(host ? std::make_unique<TToolSession>(*host) : std::make_unique<TToolSession>()) {}

TCal& TMakeSeamlessModel::Engine() const { return FEngine ? *FEngine : Cal(); }

void TMakeSeamlessModel::RadioGroupClick(int index) {
  FDirection = index == sdHorizontal ? sdHorizontal : index == sdVertical ? sdVertical : sdBilateral;
  FFlagX = FDirection != sdVertical;
  FFlagY = FDirection != sdHorizontal;
  SliderChanged();
}

void TMakeSeamlessModel::FormShow() {
  Host().SetTiledWindowEnabled(false);
  TDocument* doc = Host().ActiveDocument();
  FPreserveSizeEnabled = !(doc && doc->SelectedBitmapLayer());
  // Set before SliderChanged, which would otherwise skip the first preview.
  FShownOnce = true;
  FSession->Begin();
  SliderChanged();
}

void TMakeSeamlessModel::BackgroundResized(TDocument& doc) {
  doc.ImageWidth = doc.Background.Width();
  doc.ImageHeight = doc.Background.Height();
  Host().DocumentResized(doc);
}

void TMakeSeamlessModel::SliderChanged() {
  if (!FShownOnce || !FSession->Active()) return;
  TDocument& doc = *FSession->Document();
  const bool layer = doc.SelectedBitmapLayer() != nullptr;
  TCal& cal = Engine();
  FSession->Preview([&](const TBitmap32& saved, TBitmap32& target) {
    cal.bmap.AssignPixels(saved);
    cal.MakeSeamlessEx(SliderX, SliderY, FFlagX, FFlagY);
    TBitmap32& result = cal.Prima;
    // Only this path lets the target change size: a 280 x 210 result from a saved 400 x 300 is
    // taken as it is, while the code below stretches it back to 400 x 300.
    if (!layer && !PreserveSize) {
      target.AssignPixels(result);
      return;
    }
    // The result stretched over the whole of the kept size, drawn opaque
    // through a Mitchell kernel; the engine's bitmap keeps its own settings.
    const TDrawMode mode = result.DrawMode;
    const TResampler resampler = result.Resampler;
    result.DrawMode = dmOpaque;
    result.Resampler = TKernelResampler(TKernelKind::Mitchell);
    target.SetSize(saved.Width(), saved.Height());
    target.Draw(target.BoundsRect(), result.BoundsRect(), result);
    result.DrawMode = mode;
    result.Resampler = resampler;
  });
  // Needed with PreserveSize too, since an earlier preview without it may have left the document
  // at the cropped size.
  if (!layer) BackgroundResized(doc);
  if (Host().TiledViewShown()) Host().ShowTiledView();
  Host().ProgressComplete();
}

void TMakeSeamlessModel::FullScreenEditClick() {
  Host().EditTextureTiled();
  // Read back from the host instead of flipped, so the flag matches what is on screen.
  FullScreenEdit = Host().TiledViewShown();
  if (TDocument* doc = FSession->Document()) Host().DocumentChanged(*doc);
}

bool TMakeSeamlessModel::EndTiledView() {
  if (!Host().TiledViewShown()) return false;
  FullScreenEditClick();
  return true;
}

void TMakeSeamlessModel::btnOkClick() {
  FSession->Accept();
  Host().UpdateLayerPalette();
}

void TMakeSeamlessModel::FormClose() {
  TDocument* doc = FSession->Document();
  // The open check comes before RestoreOnClose, and both this answer and the layer's are taken
  // before Close ends the session.
  const bool restored = doc && Host().IsOpen(doc) && FSession->RestoreOnClose();
  const bool layer = doc && doc->SelectedBitmapLayer();
  FSession->Close();
  if (restored && !layer) BackgroundResized(*doc);
  FSession->Reject();
  // The same call opens or closes the view, so it is made only while the view is shown.
  if (Host().TiledViewShown()) Host().EditTextureTiled();
  Host().SetTiledWindowEnabled(true);
  FullScreenEdit = false;
}

}  // namespace qtx
