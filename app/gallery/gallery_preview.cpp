/*
 * Cuts the part of an image that the gallery previews, centred at first and at most PreviewSize on
 * a side. InitPreviewFrom records the size, the rectangle and whether anything was cropped in the
 * run state. CutToShownPart, PreviewSurround and PreviewPan rely on that record, so it has to run
 * before them. PreviewSurround goes the other way and builds an image of full size around a part,
 * while panning moves the rectangle and redraws the original.
 */
#include "gallery/gallery_preview.h"

#include <algorithm>
#include <cstring>

#include "gallery/effect_wrappers.h"

namespace qtx {

// Size times PreviewScaleOf is 300 at each zoom, as in 150 x 2.0 and 1200 x 0.25, so the two
// tables have to change together.
int PreviewSizeOf(TPreviewZoom zoom) {
  switch (zoom) {
    case TPreviewZoom::Zoom2_1: return 150;
    case TPreviewZoom::Zoom1_1: return 300;
    case TPreviewZoom::Zoom1_2: return 600;
    case TPreviewZoom::Zoom1_4: return 1200;
  }
  return 300;
}

double PreviewScaleOf(TPreviewZoom zoom) {
  switch (zoom) {
    case TPreviewZoom::Zoom2_1: return 2.0;
    case TPreviewZoom::Zoom1_1: return 1.0;
    case TPreviewZoom::Zoom1_2: return 0.5;
    case TPreviewZoom::Zoom1_4: return 0.25;
  }
  return 1.0;
}

void SetPW_PH(TGalleryRunState& R, const TBitmap32& source) {
  R.PreviewWidth = std::min(source.Width(), R.PreviewSize);
  R.PreviewHeight = std::min(source.Height(), R.PreviewSize);
}

TRect PreviewCropRect(TGalleryRunState& R, int width, int height) {
  const int half = R.PreviewSize / 2;
  TRect r = MakeRect(0, 0, width, height);
  // A side too short for the crop keeps its full length. With PreviewSize 300, a width of 1000
  // gives 350 .. 650 and a width of 200 stays 0 .. 200.
  if (width / 2 >= half) {
    r.Left = width / 2 - half;
    r.Right = width / 2 + half;
  }
  if (height / 2 >= half) {
    r.Top = height / 2 - half;
    r.Bottom = height / 2 + half;
  }
  R.PreviewRect = r;
  return r;
}

void InitPreviewFrom(TGalleryRunState& R, const TBitmap32& source, bool draw) {
  SetPW_PH(R, source);
  // One longer side is enough to crop: a 1000 x 200 image at size 300 gives a 300 x 200 preview.
  if (R.PreviewSize < source.Width() || R.PreviewSize < source.Height()) {
    R.PreviewBitmap.SetSize(R.PreviewWidth, R.PreviewHeight);
    const TRect rect = PreviewCropRect(R, source.Width(), source.Height());
    if (draw) StretchBltNearest(R.PreviewBitmap, MakeRect(0, 0, R.PreviewWidth, R.PreviewHeight), source, rect);
    R.PreviewCropped = true;
  } else {
    if (draw) R.PreviewBitmap.AssignPixels(source);
    R.PreviewRect = MakeRect(0, 0, R.PreviewWidth, R.PreviewHeight);
    R.PreviewCropped = false;
  }
  R.PreviewBitmap.MasterAlpha = 255;
}

void CutToShownPart(const TGalleryRunState& R, const TBitmap32& whole, TBitmap32& part) {
  if (!R.PreviewCropped) {
    if (&part != &whole) part.AssignPixels(whole);
    return;
  }
  // Cut into a bitmap of its own, because part and whole may be the same object.
  TBitmap32 cut(R.PreviewWidth, R.PreviewHeight);
  StretchBltNearest(cut, cut.BoundsRect(), whole, R.PreviewRect);
  part.AssignPixels(cut);
}

void ShowOriginalPreview(TGalleryRunState& R) {
  CutToShownPart(R, R.OriginalBitmap, R.PreviewBitmap);
  R.PreviewBitmap.DrawMode = dmBlend;
  R.PreviewBitmap.MasterAlpha = 255;
}

bool ReadsAroundShownPart(std::string_view effect) {
  return effect == "Marble" || effect == "Ripple" || effect == "Glass";
}

bool PreviewNeedsWholeImage(const TStageLines& lines) {
  bool after = false;  // a stage that runs came before
  for (const std::string& line : lines) {
    const std::string effect = StageName(line);
    if (effect.find('*') != std::string::npos || IsMakeSeamlessLine(line) || !EffectWrapperFor(effect)) continue;
    // The first stage that runs does not count: Marble alone gives false, Marble after another
    // running stage gives true.
    if (after && ReadsAroundShownPart(effect)) return true;
    after = true;
  }
  return false;
}

namespace {

// Whether `part` holds exactly the pixels of `image` in `rect`.
bool IsPartOf(const TBitmap32& part, const TBitmap32& image, const TRect& rect) {
  // The bounds are checked first, so the row comparison below never reads outside the image.
  if (part.Width() != rect.Width() || part.Height() != rect.Height() || rect.Left < 0 || rect.Top < 0 ||
      rect.Right > image.Width() || rect.Bottom > image.Height())
    return false;
  for (int y = 0; y < part.Height(); ++y)
    if (std::memcmp(part.ScanLine(y), image.PixelPtr(rect.Left, rect.Top + y),
                    sizeof(TColor32) * static_cast<size_t>(part.Width())) != 0)
      return false;
  return true;
}

}  // namespace

void PreviewSurround(const TGalleryRunState& R, const TBitmap32& part, TBitmap32& dst) {
  const TBitmap32& original = R.OriginalBitmap;
  // An unchanged part gets its real surroundings; a changed one has its edge pixels spread
  // outwards below.
  if (part.Empty() || IsPartOf(part, original, R.PreviewRect)) {
    dst.Assign(original);
    return;
  }
  const int w = original.Width(), h = original.Height();
  const int pw = part.Width(), ph = part.Height();
  const int left = R.PreviewRect.Left, top = R.PreviewRect.Top;
  // Columns a0 .. a1 - 1 lie under the part.
  const int a0 = std::clamp(left, 0, w), a1 = std::clamp(left + pw, 0, w);
  dst.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    const TColor32* s = part.ScanLine(std::clamp(y - top, 0, ph - 1));
    TColor32* d = dst.ScanLine(y);
    // For a part at 350 .. 649 in a width of 1000, columns 0 .. 349 repeat its first pixel and 650
    // .. 999 its last.
    std::fill(d, d + a0, s[0]);
    if (a1 > a0) std::memcpy(d + a0, s + (a0 - left), sizeof(TColor32) * static_cast<size_t>(a1 - a0));
    std::fill(d + std::max(a0, a1), d + w, s[pw - 1]);
  }
  dst.Changed();
}

bool PreviewPan(TGalleryRunState& R, int previousX, int previousY, int currentX, int currentY) {
  int dx = previousX - currentX;
  int dy = previousY - currentY;
  if (R.PreviewSize >= 600) {
    dx *= 2;
    dy *= 2;
  }
  TRect r = R.PreviewRect;
  const int w = R.OriginalBitmap.Width(), h = R.OriginalBitmap.Height();
  // A step past an edge is dropped whole, not shortened: with Left 5 and dx -10 the rectangle
  // stays put on this axis, while the other may still move.
  if (r.Left + dx >= 0 && r.Right + dx <= w) {
    r.Left += dx;
    r.Right += dx;
  }
  if (r.Top + dy >= 0 && r.Bottom + dy <= h) {
    r.Top += dy;
    r.Bottom += dy;
  }
  if (r == R.PreviewRect) return false;
  R.PreviewRect = r;
  ShowOriginalPreview(R);
  return true;
}

}  // namespace qtx
