// The work buffers and stage layers of a stage list: a stage can park its
// result in one of three work buffers, lay the stage input or a buffer over
// the picture as a new layer with its own opacity ("AddLayer" page, Slider92)
// and blend mode (cbBlendMode1), and flatten the layers again. The
// dispatcher empties the buffers at the start of every stage run, copies
// each stage's output into the newest layer (or the canvas bitmap when there
// is none) and flattens the canvas at the end.
#pragma once

#include "gallery/gallery_context.h"

namespace qtx {

// A new stage layer over the whole canvas bitmap (scaled with it), drawn in
// custom mode through the "Normal" blend combiner; it becomes StageLayer.
TStageLayer& AddStageLayer(TGalleryContext& g);

// The canvas (bitmap and layers) painted into ResultBitmap, which keeps its
// size and is first cleared to transparent black; the layers are removed and
// StageLayer is nil. With KeepAlpha the composite keeps its alpha; without,
// it is made opaque.
void FlattenStageCanvas(TGalleryContext& g, bool KeepAlpha);

// Before a layer effect adds its layer: with "Opacity" 100 and the blend mode
// "Normal" all layers go and the canvas bitmap is cleared to 0, so the new
// layer replaces everything beneath it and the merge keeps its own alpha.
void PreserveAlpha(TGalleryContext& g);

// The wrappers of this group (RegisterStageLayerWrappers, effect_wrappers.h).
void ExeCopyToBuffer(TGalleryContext& g, int n);
void ExeFromBuffer(TGalleryContext& g, int n);
void ExeFromImageSource(TGalleryContext& g);
void ExeMergeAll(TGalleryContext& g);

}  // namespace qtx
