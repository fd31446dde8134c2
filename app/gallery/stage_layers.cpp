/*
 * Lays pictures over the stage canvas as layers, keeps results in numbered buffers and merges the
 * layers. A layer effect puts its picture in ResultBitmap and sets up a layer without filling it;
 * the dispatcher's later copy of the stage output does that. StageLayer points into the canvas, so
 * it is reset wherever the layers are cleared.
 */
#include "gallery/stage_layers.h"

#include "effects/effect_blend_modes.h"
#include "gallery/effect_wrappers.h"
#include "numerics/numerics.h"

namespace qtx {

TStageLayer& AddStageLayer(TGalleryContext& g) {
  TStageCanvas& canvas = g.Run.StageCanvas;
  TStageLayer& layer = canvas.AddLayer();
  layer.Bitmap.DrawMode = dmBlend;
  layer.Location = TFloatRect{0, 0, float(canvas.Bitmap.Width()), float(canvas.Bitmap.Height())};
  layer.Bitmap.OnPixelCombine = BlendNormal;
  layer.Bitmap.DrawMode = dmCustom;
  g.Run.StageLayer = &layer;
  return layer;
}

void FlattenStageCanvas(TGalleryContext& g, bool KeepAlpha) {
  TGalleryRunState& R = g.Run;
  // Reset along with ClearLayers below, which would leave it pointing at a removed layer.
  R.StageLayer = nullptr;
  R.ResultBitmap.DrawMode = dmOpaque;
  R.ResultBitmap.Clear(0);
  g.BetweenSteps();
  R.StageCanvas.PaintTo(R.ResultBitmap);
  g.BetweenSteps();
  R.StageCanvas.ClearLayers();
  if (!KeepAlpha) R.ResultBitmap.ResetAlpha();
}

void PreserveAlpha(TGalleryContext& g) {
  if (g.Value("Slider92") != 100 || g.Value("cbBlendMode1") != 0) return;
  g.Run.StageCanvas.ClearLayers();
  g.Run.StageLayer = nullptr;
  g.Run.StageCanvas.Bitmap.Clear(0);
}

namespace {

// A new layer for `picture` with the page's opacity and blend mode.
void AddPictureLayer(TGalleryContext& g, const TBitmap32& picture) {
  g.Run.ResultBitmap.Assign(picture);
  g.ProgressStepIt();
  g.ProgressStepIt();
  // Must come before AddStageLayer: it may clear the canvas's layers and would take the new one
  // with them.
  PreserveAlpha(g);
  TStageLayer& layer = AddStageLayer(g);
  // A value of 40 gives 40 / 100.0 * 255 = 102; the clamp keeps others from wrapping in the cast.
  layer.Bitmap.MasterAlpha = static_cast<uint8_t>(Clamp<int64_t>(Round(g.Value("Slider92") / 100.0 * 255), 0, 255));
  // A blend mode the list does not have (no selection) blends normally.
  const TPixelCombineEvent combine = GetBlendModeCombiner(g.Value("cbBlendMode1"));
  layer.Bitmap.OnPixelCombine = combine ? combine : BlendNormal;
  layer.Bitmap.Changed();
  g.RefreshFilter();
}

}  // namespace

void ExeCopyToBuffer(TGalleryContext& g, int n) {
  g.BeginResult();
  g.BufferBitmap(n).Assign(g.ResultBitmap());
  g.RefreshFilter();
}

void ExeFromBuffer(TGalleryContext& g, int n) {
  const TBitmap32& buffer = g.BufferBitmap(n);
  // An empty buffer falls back to the stage's own input.
  AddPictureLayer(g, buffer.Empty() ? g.SourceBitmap() : buffer);
}

void ExeFromImageSource(TGalleryContext& g) { AddPictureLayer(g, g.SourceBitmap()); }

void ExeMergeAll(TGalleryContext& g) {
  // The flatten paints at the size ResultBitmap already has, so that is set first.
  g.ResultBitmap().SetSize(g.SourceBitmap().Width(), g.SourceBitmap().Height());
  g.ProgressStepIt();
  g.ProgressStepIt();
  FlattenStageCanvas(g, true);
}

void RegisterStageLayerWrappers() {
  RegisterEffectWrapper("From Image Source", ExeFromImageSource);
  RegisterEffectWrapper("Merge All", ExeMergeAll);
  for (int n = 1; n <= 3; ++n) {
    const std::string buffer = "Buffer#" + std::to_string(n);
    // Captures n by value, since the wrapper outlives the loop variable.
    RegisterEffectWrapper("Copy to " + buffer, [n](TGalleryContext& g) { ExeCopyToBuffer(g, n); });
    RegisterEffectWrapper("From " + buffer, [n](TGalleryContext& g) { ExeFromBuffer(g, n); });
  }
}

}  // namespace qtx
