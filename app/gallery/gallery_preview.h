// The preview of the gallery's stage-edit mode without its control: which
// part of the image the 300 x 300 preview shows (PreviewSize pixels of the
// image on each side, at the zoom levels 2:1, 1:1, 1:2 and 1:4), the preview
// picture cut from the image, and the panning of that part with the mouse.
#pragma once

#include <string_view>

#include "gr32/bitmap32.h"
#include "gallery/gallery_run_state.h"
#include "textures/stage_list.h"

namespace qtx {

// Side of the preview control in pixels.
inline constexpr int kPreviewControlSize = 300;

// The zoom buttons: "2:1" shows 150 image pixels at scale 2, "1:1" 300 at 1,
// "1:2" 600 at 0.5, "1:4" 1200 at 0.25.
enum class TPreviewZoom { Zoom2_1, Zoom1_1, Zoom1_2, Zoom1_4 };
int PreviewSizeOf(TPreviewZoom zoom);
double PreviewScaleOf(TPreviewZoom zoom);

// PreviewWidth and PreviewHeight: the source's sides, at most PreviewSize.
void SetPW_PH(TGalleryRunState& R, const TBitmap32& source);

// The part of a width x height source the preview shows: centred on the
// source with sides PreviewSize on each axis where the source's half side
// reaches PreviewSize div 2, else the whole side. Also kept in PreviewRect.
TRect PreviewCropRect(TGalleryRunState& R, int width, int height);

// The preview geometry of a source (InitPreview for the background,
// InitPreviewLayer for the selected layer): cropped when PreviewSize is less
// than its width or height, else whole. With `draw` the preview picture
// receives the shown part (a layer's pixels copied as they are, not
// blended). The preview picture's master alpha is 255 either way.
void InitPreviewFrom(TGalleryRunState& R, const TBitmap32& source, bool draw);

// The shown part of a picture of the image's size: its PreviewRect part
// when the preview is cropped, else all of it (`part` may be `whole`).
void CutToShownPart(const TGalleryRunState& R, const TBitmap32& whole, TBitmap32& part);

// The shown part of OriginalBitmap into the preview picture (the picture
// before any effect): the PreviewRect part when cropped, else all of it.
void ShowOriginalPreview(TGalleryRunState& R);

// The stage effects whose preview reads the picture around the shown part
// (ExpandedSource): "Marble", "Ripple" and "Glass".
bool ReadsAroundShownPart(std::string_view effect);

// A cropped preview of these stages must run them on the whole image: a
// stage that reads around the shown part follows another stage that runs
// (switched-off stages, the make-seamless line and names without an effect
// do not count). Around the part lies the earlier stages' output there, and
// only a run on the whole image knows it; without such a stage the part's
// own surround is the original (PreviewSurround) and the part is enough.
bool PreviewNeedsWholeImage(const TStageLines& lines);

// The whole image around a stage's preview input `part` (the PreviewRect part
// of the image), for the distortions that read beyond the shown part: dst
// gets the size of OriginalBitmap. While `part` is still the original's own
// part, dst is the original itself, so that the preview shows exactly what
// the stage gives on the whole image. (After a stage that runs, the preview
// works on the whole image instead: PreviewNeedsWholeImage.) A part that
// differs from the original's anyway has its edge pixels carried on outwards.
void PreviewSurround(const TGalleryRunState& R, const TBitmap32& part, TBitmap32& dst);

// One step of panning with the mouse from `previous` to `current` (control
// pixels): the shown part moves by previous - current, doubled from
// PreviewSize 600 on. An axis whose move would leave OriginalBitmap keeps
// its edges. True when the part moved; the preview picture then shows it.
bool PreviewPan(TGalleryRunState& R, int previousX, int previousY, int currentX, int currentY);

}  // namespace qtx
