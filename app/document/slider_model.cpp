/*
 * Holds a slider's range, value, pictures and geometry, and turns mouse and key input into value
 * changes. Whatever alters a size or picture leads to a new layout: LayoutElements builds the
 * track strip, places thumb and tick area, then calls SetValue to clamp the value and move the
 * thumb. OffsetFromValue and ValueFromOffset convert between values and pixels; FSliding decides
 * whether the value sets the thumb's position or the position sets the value. A mouse press starts
 * either a thumb drag or stepping along the track, and releasing the button ends it. The owner
 * hears of all this through callbacks, which may be left unset.
 */
#include "document/slider_model.h"

#include <algorithm>
#include <cstdio>

#include "numerics/numerics.h"

namespace qtx {

// ---------------------------------------------------------------------------
// Built-in looks

namespace {

struct TLookInfo {
  const char* Name;
  // Indexed by TSliderImage, so the rows must keep the order of that enum. Thumb widths cover two
  // states side by side: 26 means two pictures of 13 pixels.
  int Size[4][2];  // width, height of HTB, HRL, VTB, VRL
  // Our own colours for the pictures.
  TColor32 Outline, Top, Bottom, PressTop, PressBottom, Shine, Grip;
  TColor32 GrooveShadow, Groove, GrooveLight;
  bool Pointer;  // the thumb points towards the tick marks
};

constexpr TColor32 kKey = 0xFFFF00FFu;  // transparent colour of the built-in pictures

const TLookInfo kLooks[kSliderLookCount] = {
    {"VISTA", {{26, 16}, {10, 8}, {42, 11}, {8, 10}}, 0xFF5E6E82, 0xFFFBFCFD, 0xFFD5DCE4, 0xFFE3F2FD,
     0xFF9CCCF1, 0xFFFFFFFF, 0xFF9AA7B6, 0xFF8D949B, 0xFFE4E7EA, 0xFFFFFFFF, true},
    {"W95", {{18, 17}, {10, 8}, {38, 9}, {8, 10}}, 0xFF000000, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFA8A8A8,
     0xFFA8A8A8, 0xFFFFFFFF, 0xFF808080, 0xFF808080, 0xFFC0C0C0, 0xFFFFFFFF, true},
    {"AD", {{20, 16}, {16, 6}, {32, 10}, {6, 16}}, 0xFF3C4650, 0xFFE8ECF0, 0xFFB4BEC8, 0xFFC8DCF0,
     0xFF7896BE, 0xFFF8FAFC, 0xFF6E7C8A, 0xFF5A6470, 0xFFC8CDD2, 0xFFF0F2F4, false},
    {"PSP", {{24, 14}, {15, 1}, {28, 12}, {1, 15}}, 0xFF282828, 0xFFDCDCDC, 0xFF9A9A9A, 0xFFB4B4B4,
     0xFF6E6E6E, 0xFFF4F4F4, 0xFF5A5A5A, 0xFF6E6E6E, 0xFF6E6E6E, 0xFF6E6E6E, true},
    {"SV", {{18, 16}, {10, 8}, {32, 9}, {8, 10}}, 0xFF4A5A46, 0xFFF2F6EE, 0xFFC4D4BA, 0xFFDCEED0,
     0xFF96BE82, 0xFFFFFFFF, 0xFF8A9A82, 0xFF848C80, 0xFFE2E8DE, 0xFFFFFFFF, true},
    {"SD", {{26, 16}, {10, 8}, {32, 13}, {8, 10}}, 0xFF6A5840, 0xFFFCF6EC, 0xFFE2D2B6, 0xFFF6E2C2,
     0xFFD2AA6E, 0xFFFFFFFF, 0xFFA8967A, 0xFF968A78, 0xFFEAE4DA, 0xFFFFFFFF, false},
    {"VISTAXP", {{26, 16}, {10, 8}, {32, 13}, {8, 10}}, 0xFF3C5A8C, 0xFFF6FAFF, 0xFFC6D8F0, 0xFFFFF2D2,
     0xFFF5C86E, 0xFFFFFFFF, 0xFF8CA6CC, 0xFF7D8FA8, 0xFFDCE4F0, 0xFFFFFFFF, true},
};

// An unknown look falls back to the first entry, so a stored look number may be out of range
// without reading past the table.
const TLookInfo& LookOf(uint8_t look) { return kLooks[look < kSliderLookCount ? look : 0]; }

// Moves each channel num / den of the way from a to b: 100 towards 200 at 3 of 15 gives 120. The
// result is opaque, except that a den of 0, as from a thumb one pixel tall, returns a unchanged.
TColor32 Mix(TColor32 a, TColor32 b, int num, int den) {
  if (den <= 0) return a;
  auto ch = [&](int shift) {
    int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return static_cast<TColor32>(ca + Div((cb - ca) * num, den)) << shift;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// The thumb outline as drawn pointing down: sw wide, sh tall.
bool ThumbInside(int sx, int sy, int sw, int sh, bool pointer) {
  if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return false;
  if (sy == 0 && (sx == 0 || sx == sw - 1)) return false;
  if (pointer) {
    // The point narrows by one pixel on each side per row. For a thumb 13 wide and 16 tall the
    // taper is 6 and begins at row 10 with inset 1; row 15 has inset 6, leaving the single pixel
    // sx = 6 as the tip.
    int taper = std::min(Div(sw - 1, 2), Div(sh, 2));
    int yt = sh - taper;
    if (sy >= yt) {
      int inset = sy - yt + 1;
      return sx >= inset && sx <= sw - 1 - inset;
    }
    return true;
  }
  return !(sy == sh - 1 && (sx == 0 || sx == sw - 1));
}

TColor32 ThumbPixel(const TLookInfo& k, int sx, int sy, int sw, int sh, bool pressed) {
  if (!ThumbInside(sx, sy, sw, sh, k.Pointer)) return kKey;
  // A pixel inside the shape with a neighbour outside it is the outline, so the border follows the
  // taper without being described separately. The tests run from the outside in: outline, shine,
  // grip, then the gradient.
  if (!ThumbInside(sx - 1, sy, sw, sh, k.Pointer) || !ThumbInside(sx + 1, sy, sw, sh, k.Pointer) ||
      !ThumbInside(sx, sy - 1, sw, sh, k.Pointer) || !ThumbInside(sx, sy + 1, sw, sh, k.Pointer))
    return k.Outline;
  if (sx == 1 || sy == 1) return pressed ? Mix(k.PressTop, k.Shine, 1, 2) : k.Shine;
  // The grip line ends two rows above the taper: 13 x 16 with a point gives 16 - 6 - 2 = 8, so it
  // covers rows 4 to 8.
  int gripEnd = k.Pointer ? sh - std::min(Div(sw - 1, 2), Div(sh, 2)) - 2 : sh - 4;
  if (sw >= 9 && sx == Div(sw, 2) && sy >= 4 && sy <= gripEnd) return pressed ? k.Outline : k.Grip;
  return pressed ? Mix(k.PressTop, k.PressBottom, sy, sh - 1) : Mix(k.Top, k.Bottom, sy, sh - 1);
}

// The ruler picture as laid horizontally: len along the track, thick across.
TColor32 RulerPixel(const TLookInfo& k, int x, int y, int len, int thick) {
  // The groove is at most four pixels thick and centred: in a picture 8 thick it takes rows 2 to
  // 5, and the rest stays transparent. A picture one pixel thick is all shadow colour.
  int g = std::min(thick, 4);
  int top = Div(thick - g, 2);
  int r = y - top;
  if (r < 0 || r >= g) return kKey;
  if (g == 1) return k.GrooveShadow;
  if (g >= 3 && (x == 0 || x == len - 1) && (r == 0 || r == g - 1)) return kKey;
  if (r == 0) return k.GrooveShadow;
  if (r == g - 1) return k.GrooveLight;
  return k.Groove;
}

}  // namespace

const char* SliderLookName(uint8_t look) { return LookOf(look).Name; }

TBitmap32 BuiltInSliderImage(uint8_t look, TSliderImage slot) {
  const TLookInfo& k = LookOf(look);
  const int w = k.Size[slot][0], h = k.Size[slot][1];
  TBitmap32 bmp(w, h);
  switch (slot) {
    case siHThumb:
    case siVThumb: {
      const int sw = Div(w, 2);  // one state
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          bool pressed = x >= sw;
          int lx = pressed ? x - sw : x;
          // The vertical thumb is the horizontal one turned to point right.
          TColor32 c = slot == siHThumb ? ThumbPixel(k, lx, y, sw, h, pressed)
                                        : ThumbPixel(k, y, lx, h, sw, pressed);
          bmp.SetPixel(x, y, c);
        }
      break;
    }
    case siHRuler:
    case siVRuler:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          bmp.SetPixel(x, y, slot == siHRuler ? RulerPixel(k, x, y, w, h) : RulerPixel(k, y, x, h, w));
      break;
  }
  // BuildRuler reads the background colour from this bottom-left pixel, so it must hold the key
  // even where the drawing reaches it. In a ruler one pixel high the groove would otherwise put
  // its own colour here.
  bmp.SetPixel(0, h - 1, kKey);
  return bmp;
}

// ---------------------------------------------------------------------------
// Construction

TSliderModel::TSliderModel() {
  FCreating = true;
  // The pictures must be there before the layout, which takes the thumb and track sizes from them.
  for (int i = 0; i < 4; ++i) FImages[i] = BuiltInSliderImage(FSilderLooks, static_cast<TSliderImage>(i));
  LayoutElements();
  FCreating = false;
}

TSliderModel::~TSliderModel() = default;

void TSliderModel::Invalidate(const TRect& r) {
  if (OnInvalidate) OnInvalidate(r);
}

void TSliderModel::DoChange() {
  if (OnChange) OnChange();
}

// Marks the end of a drag, of track stepping or of a key press, even if the value stayed the same.
// DoChange, by contrast, follows the value itself, so a plain SetValue raises no DoChanged.
void TSliderModel::DoChanged() {
  if (OnChanged) OnChanged();
}

// ---------------------------------------------------------------------------
// Properties

void TSliderModel::ApplyRange(int newMin, int newMax) {
  // An empty or reversed range is ignored, except while loading, when the two ends are set one
  // after the other and may cross in between: going from 0..10 to 50..100, the minimum passes the
  // old maximum.
  if (newMin >= newMax && !Loading()) return;
  FMinValue = newMin;
  FMaxValue = newMax;
  // The increment may not exceed the range: 10 becomes 5 for a range of 0 to 5. The sum is taken
  // in 64 bits because it can overflow an int near the upper limit.
  if (!Loading() && int64_t(newMin) + FIncrement > newMax)
    FIncrement = static_cast<int>(int64_t(newMax) - newMin);
  if (FOptions.Contains(soShowPoints)) Invalidate();
  SetValue(FValue);
  RangeUpdated();
}

void TSliderModel::SetMinValue(int v) {
  if (v != FMinValue) ApplyRange(v, FMaxValue);
}

void TSliderModel::SetMaxValue(int v) {
  if (v != FMaxValue) ApplyRange(FMinValue, v);
}

void TSliderModel::SetIncrement(int v) {
  // While loading, the upper limit is not checked, since the range may still change, and a value
  // below 1 is dropped silently. Afterwards a value outside 1 to the range's width throws
  // ESliderError.
  if (Loading()) {
    if (v < 1) return;
  } else {
    const int64_t range = int64_t(FMaxValue) - FMinValue;
    if (v < 1 || v > range) {
      char msg[80];
      std::snprintf(msg, sizeof msg, "Value must be between %d and %lld", 1, static_cast<long long>(range));
      throw ESliderError(msg);
    }
  }
  if (v == FIncrement) return;
  FIncrement = v;
  SetValue(FValue);
  Invalidate();
}

void TSliderModel::SetValue(int v) {
  const int prev = FValue;
  // The value is clamped but not rounded to the increment; that happens to the thumb's place. With
  // a range of 0 to 100, an increment of 5 and soSmooth off, a value of 7 stays 7 while the thumb
  // stands at 5. It is stored before MoveThumb, which overwrites it during a drag.
  FValue = v < FMinValue ? FMinValue : (v > FMaxValue ? FMaxValue : v);
  MoveThumb(OffsetFromValue(FValue));
  if (FValue != prev) DoChange();
}

void TSliderModel::SetOrientation(TSliderOrientation o) {
  if (o == FOrientation) return;
  FOrientation = o;
  // Width and height change places so that the control turns along with its track; while loading
  // they are kept as they were set.
  if (!Loading()) std::swap(FClientWidth, FClientHeight);
  LayoutElements();
}

void TSliderModel::SetOptions(TSliderOptions o) {
  if (o == FOptions) return;
  FOptions = o;
  Invalidate();
}

void TSliderModel::SetEdgeSize(int v) {
  const TBitmap32& ruler = FImages[FOrientation == soHorizontal ? siHRuler : siVRuler];
  const int imgLen = FOrientation == soHorizontal ? ruler.Width() : ruler.Height();
  // The two end pieces must leave at least one pixel between them for BuildRuler to repeat: a
  // ruler picture 10 long accepts 0 to 4. Other values are ignored.
  if (v < 0 || 2 * int64_t(v) >= imgLen || v == FEdgeSize) return;
  FEdgeSize = v;
  LayoutElements();
}

void TSliderModel::SetNumThumbStates(int n) {
  if (n < 1 || n > 2 || n == FNumThumbStates) return;
  FNumThumbStates = n;
  LayoutElements();
}

void TSliderModel::SetBevelStyle(TBevelCut b) {
  if (b == FBevelStyle) return;
  FBevelStyle = b;
  LayoutElements();
  Invalidate();
}

void TSliderModel::SetSilderLooks(uint8_t look) {
  FSilderLooks = look;
  for (int i = 0; i < 4; ++i) FImages[i] = BuiltInSliderImage(look, static_cast<TSliderImage>(i));
  // All four pictures are now built-in ones. Slots left in this set would be put back by
  // EndLoading as if they were the user's.
  FUserImages = TSliderImages{};
  LayoutElements();
}

void TSliderModel::SetImage(TSliderImage slot, const TBitmap32* bmp) {
  // A null or empty picture brings the built-in one back and also clears the opaque option of that
  // kind, thumb or ruler.
  if (bmp && !bmp->Empty()) {
    FImages[slot] = *bmp;
    FUserImages.Include(slot);
  } else {
    FImages[slot] = BuiltInSliderImage(FSilderLooks, slot);
    FUserImages.Exclude(slot);
    if (!Loading()) {
      TSliderOptions o = FOptions;
      o.Exclude(slot == siHThumb || slot == siVThumb ? soThumbOpaque : soRulerOpaque);
      FOptions = o;
      Invalidate();
    }
  }
  ImageChanged();
}

void TSliderModel::ImageChanged() {
  if (!FCreating) SizeChanged();
}

void TSliderModel::SetClientSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == FClientWidth && h == FClientHeight) return;
  FClientWidth = w;
  FClientHeight = h;
  if (!Loading()) SizeChanged();
}

void TSliderModel::EndLoading() {
  // Loading can be nested, and the work below waits for the outermost end. A call with no loading
  // under way does nothing.
  if (FLoading == 0 || --FLoading > 0) return;
  for (int i = 0; i < 4; ++i) {
    auto slot = static_cast<TSliderImage>(i);
    if (FUserImages.Contains(slot)) {
      // SetImage assigns into FImages[slot], so handing it that very element would assign a
      // picture to itself.
      TBitmap32 copy = FImages[slot];
      SetImage(slot, &copy);
    }
  }
  LayoutElements();
}

void TSliderModel::SetFocused(bool f) {
  if (f == FFocused) return;
  FFocused = f;
  if (FOptions.Contains(soShowFocus)) Invalidate();
}

// ---------------------------------------------------------------------------
// Geometry

const TBitmap32& TSliderModel::ThumbImage() const {
  return FImages[FOrientation == soHorizontal ? siHThumb : siVThumb];
}

const TBitmap32& TSliderModel::RulerImage() const {
  return FImages[FOrientation == soHorizontal ? siHRuler : siVRuler];
}

int TSliderModel::ThumbWidth() const { return Div(ThumbImage().Width(), FNumThumbStates); }

int TSliderModel::ThumbHeight() const { return ThumbImage().Height(); }

TRect TSliderModel::GetTrackRect() const {
  TRect r{0, 0, FClientWidth, FClientHeight};
  if (FBevelStyle != bvNone) {
    r.Left += FBevelWidth;
    r.Top += FBevelWidth;
    r.Right -= FBevelWidth;
    r.Bottom -= FBevelWidth;
  }
  return r;
}

int TSliderModel::TravelLength() const {
  // Relies on the strip size from the last BuildRuler. A strip 100 long with a thumb of 13 leaves
  // 87 pixels of travel; in a very small control the result can be zero or negative.
  return FOrientation == soHorizontal ? FRulerW - ThumbWidth() : FRulerH - ThumbHeight();
}

double TSliderModel::RangeF() const {
  double range = static_cast<double>(int64_t(FMaxValue) - FMinValue);
  // Stands in for an empty range so that OffsetFromValue can divide by it; the value then lies at
  // the start of the track.
  return range == 0 ? 0.001 : range;
}

void TSliderModel::BuildRuler(const TRect& r) {
  const TBitmap32& img = RulerImage();
  const bool horz = FOrientation == soHorizontal;
  // Six pixels stay free at each end, matching the 6 that the layout and offset methods add to the
  // track's start.
  const int len = std::max(horz ? r.Width() - 12 : r.Height() - 12, 0);
  const int thick = horz ? img.Height() : img.Width();
  const int imgLen = horz ? img.Width() : img.Height();
  FRulerW = horz ? len : thick;
  FRulerH = horz ? thick : len;
  FRuler.SetSize(FRulerW, FRulerH);
  if (FRuler.Empty() || img.Empty()) return;
  // Parts of the strip that no piece covers stay transparent.
  FRuler.Clear(img.Pixel(0, img.Height() - 1));

  const int e = FEdgeSize;
  const int tile = imgLen - 2 * e;
  const int full = len - 2 * e;
  int count = 1, rest = 0;
  if (tile > 0) {
    count = Div(full, tile) + 1;
    rest = Mod(full, tile);
  }
  auto copy = [&](int dst, int n, int src) {
    for (int t = 0; t < n; ++t) {
      const int d = dst + t, s = src + t;
      // Pieces may reach past a short strip or the picture; those pixels are skipped.
      if (d < 0 || d >= len || s < 0 || s >= imgLen) continue;
      for (int a = 0; a < thick; ++a) {
        if (horz)
          FRuler.SetPixel(d, a, img.Pixel(s, a));
        else
          FRuler.SetPixel(a, d, img.Pixel(a, s));
      }
    }
  };
  // The first piece is the leading edge plus one tile, the middle ones are whole tiles, and the
  // last is the remainder plus the trailing edge. With a picture of 10, an edge of 2 and a strip
  // of 32, tile is 6, count 5 and rest 4: the pieces cover 0-7, 8-13, 14-19, 20-25 and 26-31, the
  // last copied from picture pixels 4-9.
  for (int i = 0; i < count; ++i) {
    if (i == 0)
      copy(0, imgLen - e, 0);
    else if (i == count - 1)
      copy(e + i * tile, rest + e, e + tile - rest);
    else
      copy(e + i * tile, tile, e);
  }
}

void TSliderModel::LayoutElements() {
  const int remembered = FValue;
  const TRect r = GetTrackRect();
  // This must come first: it sets FRulerW and FRulerH, which the placement below and TravelLength
  // use.
  BuildRuler(r);
  const int tw = ThumbWidth(), th = ThumbHeight();
  if (FOrientation == soHorizontal) {
    int thumbTop = r.Top + 6, rulerTop = r.Top + 6;
    // The thicker of thumb and track starts at the margin and the other is centred on it: a thumb
    // 16 high over a track 8 high puts the track 4 pixels lower.
    if (th > FRulerH)
      rulerTop += Div(th - FRulerH, 2);
    else
      thumbTop += Div(FRulerH - th, 2);
    FRulerOrg = TPoint{r.Left + 6, rulerTop};
    FThumbRect = TRect{r.Left + 6, thumbTop, r.Left + 6 + tw, thumbTop + th};
    FPointsRect = TRect{r.Left, r.Top + std::max(th, FRulerH) + 7, r.Right, r.Bottom};
  } else {
    int thumbLeft = r.Left + 6, rulerLeft = r.Left + 6;
    if (tw > FRulerW)
      rulerLeft += Div(tw - FRulerW, 2);
    else
      thumbLeft += Div(FRulerW - tw, 2);
    FRulerOrg = TPoint{rulerLeft, r.Top + 6};
    FThumbRect = TRect{thumbLeft, r.Top + 6, thumbLeft + tw, r.Top + 6 + th};
    FPointsRect = TRect{r.Left + std::max(tw, FRulerW) + 7, r.Top, r.Right, r.Bottom};
  }
  // The thumb rectangle above has its final size and cross position but sits at the start of the
  // track; this moves it to the value, clamping that first.
  SetValue(remembered);
  Invalidate();
}

int TSliderModel::OffsetFromValue(int v) const {
  const TRect r = GetTrackRect();
  const bool horz = FOrientation == soHorizontal;
  const int o = horz ? r.Left + 6 : r.Top + 6;
  const int d = static_cast<int>(Round(static_cast<double>(int64_t(v) - FMinValue) / RangeF() * TravelLength()));
  // A vertical slider has its minimum at the bottom, so the offset is mirrored. In a height of 112
  // without bevel and a thumb 11 high, the travel is 89: the minimum gives 112 - 6 - 11 = 95, the
  // maximum 6.
  const int offset = horz ? o + d : r.Top + r.Bottom - (o + d) - ThumbHeight();
  return std::max(offset, o);
}

int TSliderModel::ValueFromOffset(int p) const {
  const TRect r = GetTrackRect();
  // Undoes the mirroring of OffsetFromValue. The client height equals r.Top + r.Bottom, and r.Left
  // below serves both orientations, because the bevel is equally wide on all sides.
  if (FOrientation == soVertical) p = FClientHeight - p - ThumbHeight();
  const int l = TravelLength();
  // Without travel there is no position to tell values apart.
  if (l <= 0) return FMinValue;
  int64_t v = Round(static_cast<double>(p - r.Left - 6) * RangeF() / l);
  // Steps are counted from the minimum: with a minimum of 3 and an increment of 5 the thumb stops
  // at 3, 8, 13 and so on.
  if (!FOptions.Contains(soSmooth)) v = Round(static_cast<double>(v) / FIncrement) * FIncrement;
  return static_cast<int>(std::min<int64_t>(int64_t(FMinValue) + std::max<int64_t>(v, 0), FMaxValue));
}

TPoint TSliderModel::SnapThumbPosition(int& p) const {
  const TRect r = GetTrackRect();
  const int o = FOrientation == soHorizontal ? r.Left + 6 : r.Top + 6;
  const int end = o + TravelLength();
  p = std::max(o, std::min(p, end));
  // Going to a value and back puts the thumb on a position that a value really has, so it jumps
  // from step to step unless soSmooth is set.
  p = OffsetFromValue(ValueFromOffset(p));
  p = std::min(p, end);
  if (FOrientation == soHorizontal) return TPoint{p, FThumbRect.Top};
  return TPoint{FThumbRect.Left, p};
}

void TSliderModel::MoveThumb(int p) {
  const int remembered = FValue;
  const TPoint pt = SnapThumbPosition(p);
  Invalidate(FThumbRect);
  FThumbRect = TRect{pt.X, pt.Y, pt.X + FThumbRect.Width(), pt.Y + FThumbRect.Height()};
  Invalidate(FThumbRect);
  // The position gives the value during a drag alone. Otherwise reading it back would lose
  // precision, as several values can share one pixel.
  if (FSliding) {
    FValue = ValueFromOffset(p);
    if (FValue != remembered) DoChange();
  }
}

TPoint TSliderModel::PaintThumbPoint(bool foreign) const {
  if (!foreign) return TPoint{FThumbRect.Left, FThumbRect.Top};
  // Works out the place for GetPaintValue without touching FThumbRect, so hit testing keeps using
  // the real thumb.
  int p = OffsetFromValue(GetPaintValue());
  return SnapThumbPosition(p);
}

TRect TSliderModel::RulerHitRect() const {
  if (FOrientation == soHorizontal)
    return TRect{FRulerOrg.X, FRulerOrg.Y - 3, FRulerOrg.X + FRulerW, FRulerOrg.Y + FRulerH + 3};
  return TRect{FRulerOrg.X - 3, FRulerOrg.Y, FRulerOrg.X + FRulerW + 3, FRulerOrg.Y + FRulerH};
}

std::vector<TSliderTick> TSliderModel::DefaultPoints(int step, int height, int extremeHeight) const {
  std::vector<TSliderTick> ticks;
  if (step <= 0) return ticks;
  const int64_t range = int64_t(FMaxValue) - FMinValue;
  const int l = TravelLength();
  int64_t k = 1, n = 0;
  for (;;) {
    // Widens the spacing until ticks are at least 4 pixels apart or the gap spans the whole
    // travel. For 0 to 100 with step 1 over 87 pixels, k = 4 gives gaps of 3 and k = 5 gives 4, so
    // 21 ticks stand 5 values apart.
    n = Round(static_cast<double>(range) / static_cast<double>(k * step)) + 1;
    const int64_t s = n > 1 ? Div<int64_t>(l, n - 1) : l;
    if (!(s < 4 && s < l)) break;
    ++k;
  }
  const bool horz = FOrientation == soHorizontal;
  const int tw = ThumbWidth(), th = ThumbHeight();
  int64_t v = FMinValue;
  for (int64_t i = 1; i <= n; ++i) {
    // The last tick is always the maximum, even off the step: 0 to 10 with step 3 gives 0, 3, 6
    // and 10.
    if (i == n) v = FMaxValue;
    TSliderTick t;
    t.Value = static_cast<int>(v);
    t.Extreme = v == FMinValue || v == FMaxValue;
    const int len = t.Extreme ? extremeHeight : height;
    const int p = OffsetFromValue(t.Value);
    if (horz) {
      const int x = p + Div(tw, 2), top = FPointsRect.Top;
      t.From = TPoint{x, top};
      t.To = TPoint{x, top + len};
    } else {
      const int y = p + Div(th, 2), left = FPointsRect.Left;
      t.From = TPoint{left, y};
      t.To = TPoint{left + len, y};
    }
    ticks.push_back(t);
    v += k * step;
  }
  return ticks;
}

// ---------------------------------------------------------------------------
// Steps and input

void TSliderModel::JumpThumb(TJumpMode mode) {
  int64_t target;
  switch (mode) {
    case jmHome:
      target = FMinValue;
      break;
    case jmEnd:
      target = FMaxValue;
      break;
    case jmNext:
      // Rounds to the nearest multiple of the increment, counted from zero and not from the
      // minimum, before stepping: with an increment of 5, a value of 7 goes to 10, and jmPrior
      // takes it to 0. The 64-bit target cannot overflow before it is clamped.
      target = Round(static_cast<double>(FValue) / FIncrement) * FIncrement + FIncrement;
      break;
    case jmPrior:
      target = Round(static_cast<double>(FValue) / FIncrement) * FIncrement - FIncrement;
      break;
    default:
      return;
  }
  target = std::max<int64_t>(FMinValue, std::min<int64_t>(target, FMaxValue));
  if (target != FValue) SetValue(static_cast<int>(target));
}

TJumpMode TSliderModel::JumpModeAt(int x, int y) const {
  if (FOrientation == soHorizontal) {
    if (x < FThumbRect.Left) return jmPrior;
    if (x > FThumbRect.Right) return jmNext;
  } else {
    // Values grow upwards on a vertical slider, so a point above the thumb means the next value.
    if (y < FThumbRect.Top) return jmNext;
    if (y > FThumbRect.Bottom) return jmPrior;
  }
  return jmNone;
}

void TSliderModel::ThumbPress(int x, int y) {
  if (!CanChangeValue()) return;
  FSliding = true;
  FThumbDown = true;
  // Remembers where the thumb was grabbed, so that it does not jump to the pointer: pressed at 45
  // with its left edge at 40, a drag to 60 asks for 55.
  FHit = FOrientation == soHorizontal ? x - FThumbRect.Left : y - FThumbRect.Top;
  Invalidate(FThumbRect);
}

void TSliderModel::ThumbDrag(int x, int y) { MoveThumb(FOrientation == soHorizontal ? x - FHit : y - FHit); }

void TSliderModel::ThumbRelease() {
  FSliding = false;
  FThumbDown = false;
  Invalidate(FThumbRect);
  DoChanged();
}

void TSliderModel::MouseDown(int x, int y) {
  // Both rectangles take their right and bottom edges in.
  const TRect& t = FThumbRect;
  // The thumb is tested first because it lies over the track; a press on it never starts track
  // stepping, even when the value may not be changed.
  if (x >= t.Left && x <= t.Right && y >= t.Top && y <= t.Bottom) {
    ThumbPress(x, y);
    return;
  }
  const TRect h = RulerHitRect();
  if (x >= h.Left && x <= h.Right && y >= h.Top && y <= h.Bottom && CanChangeValue()) {
    FTracking = true;
    FMousePos = TPoint{x, y};
    FStartJump = JumpModeAt(x, y);
    TrackStep();
  }
}

void TSliderModel::TrackStep() {
  // Stepping pauses once the thumb has reached the pointer, instead of swinging back and forth
  // around it. The timer stays on, so stepping can go on if the pointer moves further ahead.
  if (JumpModeAt(FMousePos.X, FMousePos.Y) != FStartJump) return;
  JumpThumb(FStartJump);
  if (!FTimerActive) {
    FTimerActive = true;
    if (OnTrackTimer) OnTrackTimer(true);
  }
}

void TSliderModel::MouseMove(bool leftDown, int x, int y) {
  if (leftDown && FSliding)
    ThumbDrag(x, y);
  else if (FTracking)
    FMousePos = TPoint{x, y};
}

void TSliderModel::StopTracking() {
  if (FTimerActive) {
    FTimerActive = false;
    if (OnTrackTimer) OnTrackTimer(false);
  }
  FTracking = false;
  DoChanged();
}

void TSliderModel::MouseUp(int, int) {
  if (FTracking) StopTracking();
  if (FSliding) ThumbRelease();
}

// Arrow keys across the slider's direction return false, so the caller can tell that they were not
// used. A key that is used raises DoChanged even where the value is already at its limit.
bool TSliderModel::KeyDown(TSliderKey key) {
  TJumpMode mode = jmNone;
  const bool horz = FOrientation == soHorizontal;
  switch (key) {
    case TSliderKey::Home:
      mode = jmHome;
      break;
    case TSliderKey::End:
      mode = jmEnd;
      break;
    case TSliderKey::Left:
      if (horz) mode = jmPrior;
      break;
    case TSliderKey::Right:
      if (horz) mode = jmNext;
      break;
    case TSliderKey::Up:
      if (!horz) mode = jmNext;
      break;
    case TSliderKey::Down:
      if (!horz) mode = jmPrior;
      break;
    case TSliderKey::Other:
      break;
  }
  if (mode == jmNone) return false;
  JumpThumb(mode);
  DoChanged();
  return true;
}

}  // namespace qtx
