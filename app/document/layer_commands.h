// The layer and selection commands of the main window, on a document model.
// Each takes its undo point as the command does; the main window calls them
// and then refreshes the view and the layer palette.
#pragma once

#include <string>

#include "document/document.h"
#include "gr32/bytemap.h"

namespace qtx {

// ---- the picture in sight ----

// The picture the document shows inside the pixel rectangle p (which lies
// inside the image), with its transparency: the background, then every
// visible layer other than `skip` and the mask overlay, each by its own draw
// mode. Over an opaque pixel a layer mixes as the view shows it; where the
// picture below is transparent the layer keeps its own colour and coverage.
// `covered` tells whether a layer shows anywhere inside p.
TBitmap32 ShownPart(const TDocument& doc, const TBitmapLayer* skip, const TRect& p, bool& covered);

// ---- layers ----

// Keeps the mask overlay above every bitmap layer (after any reordering).
void MLBringToFront(TDocument& doc);
// Selects a new layer in select mode, keeps the mask on top and names the
// selected layer "Layer " and its position.
void SelectNewLayer(TDocument& doc, TBitmapLayer* layer);
// A layer of the given size centred on the view centre (cx, cy) in image
// pixels; the image's size places it at (0, 0). The bitmap is left for the
// caller to size and fill, except for (-1, -1), which takes the image's size.
TBitmapLayerPlus* NewBitmapLayerAt(TDocument& doc, int width, int height, double cx, double cy);
// A layer holding a picture, centred on (cx, cy); `picture` is moved into it.
TBitmapLayerPlus* AddPictureLayer(TDocument& doc, TBitmap32&& picture, double cx, double cy, bool noSave);
// The name "New Layer..." proposes.
std::string ProposedLayerName(const TDocument& doc);
// "New Layer...": an empty image-sized layer just above the selected one (or
// at the bottom), named `name`. No undo point (the command takes it).
TBitmapLayerPlus* NewEmptyLayer(TDocument& doc, const std::string& name);
// The background's picture moves (uncopied) into a new image-sized layer,
// added as NewBitmapLayer adds one, and the background becomes transparent
// black of its size, taking memory only where something is drawn on it, in
// blend mode. Gives the new layer.
TBitmapLayerPlus* BackgroundToLayer(TDocument& doc);
// "New Layer From Background": the background moves into a new bottom layer
// and becomes transparent.
void LayerFromBackground(TDocument& doc);
// The mask layer of a picture handed over by a host editor: the background
// with the host's mask as alpha, over the background's bounds, drawn blended,
// so that the parts the host keeps show unedited; an empty mask gives an
// empty layer that covers nothing. It becomes the document's mask layer.
TMaskLayer* CreateMaskLayerFromByteMap(TDocument& doc, const TByteMap& Source);
// "Flatten Layer": the selected layer alone merged into the background.
void FlattenLayer(TDocument& doc, bool undoPoint = true);
// "Flatten All Layers": every visible layer merged into the background; a
// mask overlay is kept.
void FlattenAll(TDocument& doc);
enum class TReorder { BringToFront = 1, SendToBack = 2, UpOneLevel = 3, DownOneLevel = 4 };
void ReorderLayer(TDocument& doc, TReorder how);
void ToggleLayerVisible(TDocument& doc);
// "Delete": the selected layer goes (not while a selection is pending).
void DeleteSelectedLayer(TDocument& doc, bool undoPoint = true);
// "Resize as background": the selected layer stretched over the whole image.
void ResizeAsBackground(TDocument& doc);
// Stretches the bitmap by the factors with a Lanczos resampler (all four
// channels, no blending); nothing when both factors are 1.
void ResizeLayerLanczos(TBitmap32& bitmap, double scaleX, double scaleY);
// Crops a layer to its opaque area: the box of `copy` (a copy of the layer's
// bitmap) holding the pixels whose alpha is not 0 goes into `bitmap`, and the
// location shrinks to it (the box's columns and rows at the ratio of location
// size to bitmap size; at the ratio 1 the location moves by whole pixels).
// A bitmap whose every pixel is transparent, or whose box is the whole
// bitmap, stays as it is with its location.
TFloatRect CropToOpaqueArea(const TBitmap32& copy, TBitmap32& bitmap, const TFloatRect& location);
// After a command changed the pixels of the selected bitmap layer: the layer
// is cropped to its opaque area, and (not for a text layer) its free-transform
// data and untransformed source are dropped, so that its current pixels are
// its new source. Nothing without a selected bitmap layer.
void ClearDataTransform(TDocument& doc);
// Whether a layer may be resized as the background: not a text layer, and no
// rotation or skew in its transform data.
bool CanResizeAsBackground(const TBitmapLayerPlus& layer);

// ---- image size ----

// "Resize Image": the background (only) resampled to the new size with the
// chosen resampler and written opaquely (all four channels); it keeps its
// draw mode, so transparency stays. A pending selection scales along.
void ResizeImage(TDocument& doc, int width, int height, const TResampler& filter);
// "Expand Canvas": a background of the new size filled with `fill`, the old
// one drawn at (dx, dy) by its draw mode; every layer moves by (dx, dy).
void ExpandCanvas(TDocument& doc, int width, int height, int dx, int dy, TColor32 fill);

// ---- selection (a pending rectangle held by a layer at index Selector) ----

// A rectangle with both sides 5 or less.
bool SelectionTooSmall(const TFloatRect& r);
// The rectangle clamped into the image (cropping also keeps Left and Top
// inside), and the pixel rectangle it covers (rounded inward, at least 1 x 1).
TFloatRect ClampSelection(const TFloatRect& r, int width, int height, bool forCrop);
TRect SelectionPixelRect(const TFloatRect& r);

void SelectAll(TDocument& doc);
void Deselect(TDocument& doc);
// False (and nothing done) when the rectangle is too small.
bool CropToSelection(TDocument& doc);
// A pending selection becomes a real layer holding that part of the picture:
// the background's pixels, the layer sent to the back, when no other layer
// shows inside the rectangle; otherwise the picture as it is seen there (the
// background and the visible layers, with their transparency), the layer put
// above the others (under the mask overlay), where changes to it show.
void ConvertToLayer(TDocument& doc);
// The selection's part of the picture into `bit`: the background's pixels
// when no other layer shows inside the rectangle, otherwise the picture as it
// is seen there (as ConvertToLayer takes it). Cut then clears that part of
// the background and of every visible layer, so that a transparent hole shows
// exactly where the rectangle lies (a layer so cut drops its free-transform
// data, whose source still holds the cut pixels); hidden layers keep theirs.
void CutCopyToSelection(TDocument& doc, bool cut, TBitmap32& bit);

}  // namespace qtx
