// Free transform of a document's selected bitmap layer, without a window:
// entering puts a frame and a transformed copy of the layer over it (the
// layer hides meanwhile), committing renders the copy into the layer and
// keeps its parameters (DataTransform) with the untransformed source
// (SrcBitmap), cancelling drops both. The main window adds the tool bar, the
// undo point and the menus around these steps.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "document/transform_layers.h"

namespace qtx {

// The angle edit's rule: the result lies within -180 (included) and 180
// (excluded); values further out move by one turn only, as typed.
int NormalizeFreeTransformAngle(int v);

// Pivot menu tags: 1 centre, 2 top-right, 3 bottom-right, 4 bottom-left,
// 5 top-left, for a copy of unscaled size w x h.
TSinglePoint PivotForTag(int tag, double w, double h);
// The tag whose pivot lies within 2 of `pivot` on both axes, checked in the
// order top-left, top-right, bottom-left, bottom-right, centre (a later match
// wins); 0 when none does.
int PivotTagOf(TSinglePoint pivot, double w, double h);
// The copy's unscaled size as the frame measures it: the frame's bounds
// with angle and skew at 0, divided by the copy's scaling.
TFloatPoint FreeTransformUnscaledSize(const TExtRubberBandLayer& frame);

// The Image menu's rule for "Free Transform": a document whose background
// is not empty, with a layer selected and no selection rectangle pending.
bool FreeTransformAllowed(const TDocument* doc);

enum class TFreeTransformEntry { Entered, NoBitmapLayer, BadTransformData };
// Whether EnterFreeTransform would enter (Entered) or why not.
TFreeTransformEntry FreeTransformCheck(TDocument& doc);
// Entering on the selected bitmap layer: the frame (in ERBLayer, without
// frame and handles shown) and the copy made from the layer's source and
// stored transform, or from its bitmap shown exactly over it; the layer's
// master alpha goes to 0. The transformed bounds start where the layer's
// location begins. `interactive` lets the pivot move. Nothing changes unless
// the answer is Entered.
TFreeTransformEntry EnterFreeTransform(TDocument& doc, bool interactive);
// Renders the copy into the target layer at the transformed bounds, with
// master alpha `masterAlpha` and its blend routine; a layer that is not a
// text layer keeps the copy's bitmap as its new source; the parameters go
// into DataTransform. The frame and the copy go. Nothing without a frame.
// Bounds too large for a bitmap throw, with frame, copy and layer as they were.
void CommitFreeTransform(TDocument& doc, uint8_t masterAlpha);
// Drops frame and copy; the target layer shows again at `masterAlpha`.
void CancelFreeTransform(TDocument& doc, uint8_t masterAlpha);

}  // namespace qtx
