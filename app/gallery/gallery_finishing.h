// What ends every gallery run and puts its result into the document: the
// make-seamless pass, the placement of the result in the selected bitmap
// layer (grown about its centre for the distortions that expand it, else
// back at its saved location) or the background, the before/after compare
// button and the make-seamless option's handlers.
#pragma once

#include "gallery/gallery_context.h"

namespace qtx {

// Auto expand applies: the shown effect is "Marble", "Ripple" or "Glass", or
// "Kaleido scope" with "Auto expand the layer." checked.
bool AutoExpand(const TGalleryModel& model);

// The make-seamless pass: with "Make Seamless." checked (outside stage-edit
// mode, or while the output goes to the document) UnseamedResult goes
// through the engine's MakeSeamlessEx(Amount, Amount, True, True) and is
// resampled (Mitchell, opaque) into ResultBitmap at the size of SourceBitmap
// (OriginalBitmap in stage-edit mode); unchecked, ResultBitmap := a copy of
// UnseamedResult. Then the result goes into the active document: for the
// texture family "043" in stage-edit mode into the selected layer (a new one
// when none is selected), else into the selected bitmap layer
// (ExpandLayerToResult when auto expand applies, else RestoreLayerLocation)
// or the background. Nothing while the gallery is not ready or values load.
void ExeSeamless(TGalleryContext& g);

// Src through the engine's MakeSeamlessEx(AmountX, AmountY, True, True),
// resampled (Mitchell, opaque) into Dst at Src's size.
void MakeSeamlessInto(const TBitmap32& Src, TBitmap32& Dst, int AmountX, int AmountY);

// ResultBitmap into the selected bitmap layer, whose location grows (or
// shrinks) about the centre of LayerLocation to the result's size and is then
// cropped to the opaque area. Nothing without a document or a selected layer.
void ExpandLayerToResult(TGalleryContext& g);
// The selected layer back at LayerLocation, drawn through its blend combiner.
void RestoreLayerLocation(TGalleryContext& g);

// "Undo"/"Redo": shows the picture before the effect in the document, or the
// result again (no undo step).
void btnUndoClick(TGalleryContext& g);

// "Make Seamless." clicked and its "Amount" changed: the pass runs again on
// the last result, the stage list's make-seamless line follows and the
// progress bar completes (the window enables "Amount" and its label with the
// check box).
void CheckBox7Click(TGalleryContext& g);
void Slider80Changed(TGalleryContext& g);

}  // namespace qtx
