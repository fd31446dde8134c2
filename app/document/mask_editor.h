// The transparency mask of a layer: a grey picture of the layer's size in
// which white keeps a pixel opaque, black makes it transparent and grey
// partly transparent. The mask editor builds it from a picked colour or hue,
// from a picture file or the clipboard, and smooths, clears, inverts and
// merges it; the main window's "Mask for Transparency" command applies it.
#pragma once

#include <functional>
#include <string>

#include "document/document.h"
#include "gr32/bitmap32.h"

namespace qtx {

// The tolerance of the colour rule for x = range / 100: Round(x x 250).
int MaskColorTolerance(float x);
// The hue rule's level v = Round(x x 127.5) as a byte (1 when 0) and its
// tolerance t = Round(v x log(v) / log(127.5)).
struct TMaskHueTolerance {
  int V = 1, T = 0;
};
TMaskHueTolerance MaskHueTolerance(float x);

// Turns `mask` (a copy of the image) into a mask: pixels near `colour`
// become opaque black, all others opaque white. Colour rule: each of red,
// green and blue within the tolerance; hue rule: hues (0..255, a circle
// closed at 255) nearer than the tolerance.
void BuildMaskFromColor(TBitmap32& mask, TColor32 colour, float x, bool hueRule);
// Opaque grey of each pixel's intensity (R x 61 + G x 174 + B x 21) shr 8.
void MakeGreyMask(TBitmap32& mask);
// `picture` (a loaded file, the clipboard) stretched over a mask of w x h
// with a spline kernel, made grey.
void LoadMaskImage(TBitmap32& mask, const TBitmap32& picture, int w, int h);
// Pixels whose packed value is above $FFBFBFBE become opaque white, all
// others opaque black.
void ThresholdMask(TBitmap32& mask);
// Softened, made black and white, softened again: a hard mask with a soft
// border one to two pixels wide. The "More" form softens more the second time.
void SmoothMaskEdge(TBitmap32& mask);
void SmoothMaskEdgeMore(TBitmap32& mask);
void ClearMask(TBitmap32& mask);   // opaque white
void InvertMask(TBitmap32& mask);  // red, green and blue inverted, alpha kept
// The clipboard picture stretched (spline) to the mask's size; every mask
// pixel whose intensity is above the picture's becomes opaque grey of the
// picture's intensity: the darker of the two masks wins.
void MergeMask(TBitmap32& mask, const TBitmap32& picture);

// The mask editor's state. `Image` is the layer's picture (never changed
// here), `Mask` always the image's size.
class TMaskEditorModel {
 public:
  TBitmap32 Image;
  TBitmap32 Mask;
  bool PickMode = false;
  TColor32 PickedColor = 0;  // 0: no colour chosen
  std::string LastMaskFile;
  bool HueRule = false;
  int Range = 5;       // percent
  int Smoothing = 0;   // 0 none, 1 "Smooth Edge", 2 "Smooth Edge More"

  // Prepares for a layer's bitmap: the image, and its alpha as grey.
  void Prepare(const TBitmap32& layerBitmap);
  // The mask from PickedColor with the current rule and range, then the
  // chosen smoothing; nothing before a colour is chosen.
  void SetTransparency();
  // A colour picked in the image or chosen in the colour dialog (opaque).
  void PickColor(TColor32 colour);
  // Checks or unchecks a smoothing item (1 or 2): checking applies it,
  // unchecking rebuilds the mask without smoothing (from the colour while
  // picking, else from `reload` for the last mask file).
  void ToggleSmoothing(int item, const std::function<bool(TBitmap32&)>& reload = {});
  // A picture loaded, pasted or merged: picking ends, smoothing is unchecked.
  void LoadPicture(const TBitmap32& picture);
  void Merge(const TBitmap32& picture);
};

// "Mask for Transparency" on OK: the layer takes `image` (unless empty) and,
// with a mask that is not empty, every pixel's alpha becomes the intensity
// of the mask stretched to the layer's size. Draw mode custom, scaled.
// False (nothing done) for an empty image.
bool ApplyLayerMask(TBitmapLayerPlus& layer, const TBitmap32& image, const TBitmap32& mask);

}  // namespace qtx
