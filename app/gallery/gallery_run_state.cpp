/*
 * Paints a stage canvas into a bitmap and sets or frees the shared run state as the gallery opens
 * and closes. PaintTo draws the base first and then the layers in the order added, so later ones
 * cover earlier ones.
 */
#include "gallery/gallery_run_state.h"

#include "numerics/numerics.h"

namespace qtx {

TStageLayer& TStageCanvas::AddLayer() {
  FLayers.push_back(std::make_unique<TStageLayer>());
  return *FLayers.back();
}

void TStageCanvas::PaintTo(TBitmap32& dst) const {
  if (dst.Empty()) return;
  if (!Bitmap.Empty()) dst.Draw(dst.BoundsRect(), Bitmap.BoundsRect(), Bitmap);
  // A base 200 pixels wide painted on a dst of 100 gives sx 0.5, so a layer from 40 to 80 lands on
  // 20 to 40. Without a base, locations count as dst pixels.
  const double sx = Bitmap.Empty() ? 1.0 : double(dst.Width()) / Bitmap.Width();
  const double sy = Bitmap.Empty() ? 1.0 : double(dst.Height()) / Bitmap.Height();
  for (const std::unique_ptr<TStageLayer>& layer : FLayers) {
    if (layer->Bitmap.Empty()) continue;
    const TFloatRect& r = layer->Location;
    const TRect target{RoundInt32(r.Left * sx), RoundInt32(r.Top * sy), RoundInt32(r.Right * sx),
                       RoundInt32(r.Bottom * sy)};
    if (target.IsEmpty()) continue;
    dst.Draw(target, layer->Bitmap.BoundsRect(), layer->Bitmap);
  }
}

void TGalleryRunState::Shown() {
  GalleryCancelled = false;
  FilterRunning = false;
  FilterAbort = false;
  GalleryAccepted = false;
  StopRequested = false;
  ShowingBefore = false;
  UndoButtonEnabled = false;
  UndoButtonCaption = "Undo";
  StageButtonsEnabled = true;
  LibraryButtonEnabled = true;
  RunDepth = 0;
  Stage.TransformWholeImage = false;
  GalleryReady = true;
}

void TGalleryRunState::ReleaseBitmaps() {
  OriginalBitmap.Delete();
  ExpandedSource.Delete();
  SourceBitmap.Delete();
  ResultBitmap.Delete();
}

}  // namespace qtx
