/*
 * Builds a layer's transparency mask as a grey bitmap, reworks it in place and finally writes it
 * into the layer's alpha. The free functions work on bitmaps handed to them; TMaskEditorModel
 * strings them together and keeps the picked colour, range and smoothing between calls. Prepare
 * must come first, because later rebuilds start from Image and use its size. Smoothing runs in the
 * bitmap of the shared Cal() object, so whatever that held is overwritten.
 */
#include "document/mask_editor.h"

#include <cmath>
#include <cstdlib>

#include "document/picture_helpers.h"
#include "effects/effect_services.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

// At the default range of 5 percent the product is just over 12.5, so the tolerance is 13.
int MaskColorTolerance(float x) { return RoundInt32(double(x) * 250.0); }

TMaskHueTolerance MaskHueTolerance(float x) {
  TMaskHueTolerance h;
  h.V = RoundInt32(double(x) * 127.5) & 0xFF;
  // Level 0 would feed log(0) into the next line, and 0 times minus infinity is not a number. For
  // x = 0.05 the level is 6 and T is Round(6 x 1.792 / 4.848) = 2.
  if (h.V == 0) h.V = 1;
  h.T = RoundInt32(h.V * std::log(double(h.V)) / std::log(127.5));
  return h;
}

void BuildMaskFromColor(TBitmap32& mask, TColor32 colour, float x, bool hueRule) {
  TColor32* p = mask.Bits();
  const int64_t n = int64_t(mask.Width()) * mask.Height();
  if (!hueRule) {
    const int t = MaskColorTolerance(x);
    const int r = RedComponent(colour), g = GreenComponent(colour), b = BlueComponent(colour);
    for (int64_t i = 0; i < n; ++i) {
      const bool near = std::abs(RedComponent(p[i]) - r) <= t && std::abs(GreenComponent(p[i]) - g) <= t &&
                        std::abs(BlueComponent(p[i]) - b) <= t;
      p[i] = near ? clBlack32 : clWhite32;
    }
    return;
  }
  const int t = MaskHueTolerance(x).T;
  int hc, s, l;
  RGBToHSLInt(colour, hc, s, l);
  for (int64_t i = 0; i < n; ++i) {
    int h;
    RGBToHSLInt(p[i], h, s, l);
    // Hues 250 and 3 differ by 247 directly but by 255 - 247 = 8 round the circle, so a tolerance
    // of 10 accepts them.
    const int d = std::abs(hc - h);
    p[i] = (d < t || 255 - d < t) ? clBlack32 : clWhite32;
  }
}

void MakeGreyMask(TBitmap32& mask) {
  TColor32* p = mask.Bits();
  for (int64_t i = 0, n = int64_t(mask.Width()) * mask.Height(); i < n; ++i) p[i] = Gray32(uint8_t(Intensity(p[i])));
  mask.Changed();
}

namespace {

// The picture stretched over a w x h bitmap with a spline kernel, all four
// channels taken as they are.
TBitmap32 StretchSpline(const TBitmap32& picture, int w, int h) {
  TBitmap32 out(w, h);
  // An empty picture leaves these zero pixels, which LoadMaskImage and MergeMask both turn into an
  // all-black mask.
  out.Clear(0);
  if (picture.Empty() || out.Empty()) return out;
  // A copy is needed because the picture is const and its resampler and draw mode must be set;
  // opaque drawing keeps its alpha from blending the colours into the cleared bitmap.
  TBitmap32 src = picture;
  src.Resampler = TKernelResampler(TKernelKind::Spline);
  src.DrawMode = dmOpaque;
  out.Draw(out.BoundsRect(), src.BoundsRect(), src);
  return out;
}

}  // namespace

void LoadMaskImage(TBitmap32& mask, const TBitmap32& picture, int w, int h) {
  TBitmap32 stretched = StretchSpline(picture, w, h);
  MakeGreyMask(stretched);
  mask.AssignPixels(stretched);
  mask.Changed();
}

// The packed value ranks pixels by brightness only while they are opaque greys: 191 ($FFBFBFBF)
// turns white, 190 ($FFBEBEBE) black. A pixel with alpha below 255 turns black whatever its
// colour.
void ThresholdMask(TBitmap32& mask) {
  TColor32* p = mask.Bits();
  for (int64_t i = 0, n = int64_t(mask.Width()) * mask.Height(); i < n; ++i)
    p[i] = p[i] > 0xFFBFBFBEu ? clWhite32 : clBlack32;
}

namespace {

void SmoothMask(TBitmap32& mask, bool more) {
  if (mask.Empty()) return;
  TCal& cal = Cal();
  cal.bmap.Assign(mask);
  cal.SoftenLess();
  ThresholdMask(cal.bmap);
  if (more)
    cal.SoftenMore();
  else
    cal.SoftenLess();
  mask.AssignPixels(cal.bmap);
  mask.Changed();
  Progress().Complete();
}

}  // namespace

void SmoothMaskEdge(TBitmap32& mask) { SmoothMask(mask, false); }
void SmoothMaskEdgeMore(TBitmap32& mask) { SmoothMask(mask, true); }

void ClearMask(TBitmap32& mask) {
  mask.Clear(clWhite32);
  mask.Changed();
}

void InvertMask(TBitmap32& mask) {
  TColor32* p = mask.Bits();
  for (int64_t i = 0, n = int64_t(mask.Width()) * mask.Height(); i < n; ++i) p[i] ^= 0x00FFFFFFu;
  mask.Changed();
}

void MergeMask(TBitmap32& mask, const TBitmap32& picture) {
  const TBitmap32 stretched = StretchSpline(picture, mask.Width(), mask.Height());
  TColor32* m = mask.Bits();
  const TColor32* c = stretched.Bits();
  for (int64_t i = 0, n = int64_t(mask.Width()) * mask.Height(); i < n; ++i) {
    const int ci = Intensity(c[i]);
    const int mi = Intensity(m[i]);
    // The darker picture wins; the mask stays opaque grey, so that a merged
    // mask smooths and thresholds like any other.
    m[i] = Gray32(uint8_t(mi > ci ? ci : mi));
  }
  mask.Changed();
}

// ---------------------------------------------------------------- the editor

void TMaskEditorModel::Prepare(const TBitmap32& layerBitmap) {
  Image.Assign(layerBitmap);
  GreyFromAlpha(Mask, layerBitmap);
}

void TMaskEditorModel::SetTransparency() {
  if (PickedColor == 0) return;
  // Starts again from the picture, since BuildMaskFromColor overwrites the pixels it judges.
  Mask.AssignPixels(Image);
  BuildMaskFromColor(Mask, PickedColor, float(Range) / 100.0f, HueRule);
  Mask.Changed();
  if (Smoothing == 1) SmoothMaskEdge(Mask);
  if (Smoothing == 2) SmoothMaskEdgeMore(Mask);
}

void TMaskEditorModel::PickColor(TColor32 colour) {
  // Full alpha keeps a picked black ($FF000000) apart from 0, which means no colour.
  PickedColor = colour | 0xFF000000u;
  SetTransparency();
}

void TMaskEditorModel::ToggleSmoothing(int item, const std::function<bool(TBitmap32&)>& reload) {
  if (Smoothing != item) {
    Smoothing = item;
    if (item == 2)
      SmoothMaskEdgeMore(Mask);
    else
      SmoothMaskEdge(Mask);
    return;
  }
  // Cleared before the rebuild, because SetTransparency would otherwise apply the smoothing again.
  // With neither a colour nor a file to go back to, the mask stays as it is.
  Smoothing = 0;
  if (PickMode && PickedColor != 0) {
    SetTransparency();
  } else if (!LastMaskFile.empty() && reload) {
    TBitmap32 picture;
    if (reload(picture)) LoadMaskImage(Mask, picture, Image.Width(), Image.Height());
  }
}

void TMaskEditorModel::LoadPicture(const TBitmap32& picture) {
  PickMode = false;
  Smoothing = 0;
  LoadMaskImage(Mask, picture, Image.Width(), Image.Height());
}

void TMaskEditorModel::Merge(const TBitmap32& picture) {
  PickMode = false;
  Smoothing = 0;
  MergeMask(Mask, picture);
}

bool ApplyLayerMask(TBitmapLayerPlus& layer, const TBitmap32& image, const TBitmap32& mask) {
  if (image.Empty()) return false;
  layer.Bitmap.AssignPixels(image);
  layer.Bitmap.DrawMode = dmBlend;
  if (!mask.Empty()) {
    // The mask at the layer's size (a copy when the sizes agree).
    TBitmap32 stretched(layer.Bitmap.Width(), layer.Bitmap.Height());
    TBitmap32 src = mask;
    src.DrawMode = dmOpaque;
    stretched.Draw(stretched.BoundsRect(), src.BoundsRect(), src);
    // AlphaFromIntensity resizes its target to its source, so the mask had to be brought to the
    // layer's size first.
    AlphaFromIntensity(layer.Bitmap, stretched);
  }
  layer.Scaled = true;
  layer.Bitmap.DrawMode = dmCustom;
  layer.Bitmap.Changed();
  return true;
}

}  // namespace qtx
