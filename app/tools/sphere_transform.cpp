/*
 * Draws a texture wrapped round a turnable globe and keeps the preview picture that shows it.
 * TSphereTool changes the ray or the angles and then calls DoTransform, which sizes View,
 * recentres the globe and passes it to TransformRasterized. That walks the output through a
 * rasterizer and asks ReverseTransform, pixel by pixel, which source position lies there. The
 * derived factors are rebuilt lazily by PrepareTransform and shared by the mapping methods.
 * ApplyResult comes last: it crops View to the disc and softens its edge in place.
 */
#include "tools/sphere_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"

namespace qtx {

// The result lies in (0, 2π]: fmod keeps the sign of x, so zero and negative remainders get one
// full turn added. 0 becomes 2π and -π/2 becomes 3π/2.
float WrapAngle(float x) {
  float r = std::fmod(x, kSphereTwoPi);
  if (r <= 0) r += kSphereTwoPi;
  return r;
}

// Rounding can push a cosine slightly past 1 at the poles, where acos would give NaN; the clamp
// prevents that.
float ArcCos(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

float ArcTan2(float y, float x) { return std::atan2(y, x); }

// ---------------------------------------------------------------- rasterizers

void TRegularRasterizer::Rasterize(TBitmap32& dst, const TRect& dstRect, const TPixelSampler& sample) {
  const TRect r = IntersectRect(dstRect, dst.BoundsRect());
  if (!r.IsEmpty()) {
    // Bands of rows may run at the same time, so sample must not change shared state. Each band
    // writes only its own rows.
    ParallelForStoppable(r.Height(), 8, [&](int j0, int j1) {
      for (int y = r.Top + j0; y < r.Top + j1; ++y) {
        TColor32* row = dst.ScanLine(y);
        for (int x = r.Left; x < r.Right; ++x) row[x] = sample(x, y);
      }
    });
  }
  dst.Changed();
}

void TBoxRasterizer::Rasterize(TBitmap32& dst, const TRect& dstRect, const TPixelSampler& sample) {
  const TRect r = IntersectRect(dstRect, dst.BoundsRect());
  const int b = FBoxSize;
  dst.BeginUpdate();
  for (int top = r.Top; top < r.Bottom; top += b) {
    const int bottom = std::min(top + b, r.Bottom);
    int left = r.Left;
    while (left < r.Right) {
      // The last box of a row is cut at the edge. For a width of 10 and boxes of 4, the boxes
      // start at 0, 4 and 8 and the last is 2 wide.
      const int right = left < r.Right - b ? left + b : r.Right;
      // One sample, taken at the top left corner, colours the whole box; that is what makes this
      // rasterizer quicker and coarser.
      dst.FillRectS(left, top, right, bottom, sample(left, top));
      left = right;
    }
  }
  dst.EndUpdate();
  dst.Changed();
}

void TransformRasterized(TBitmap32& dst, const TBitmap32& src, const TTransformation& t, TRasterizer& rasterizer) {
  if (dst.Empty()) return;
  TFloatRect sr = t.SrcRect;
  // An empty or reversed source rectangle stands for the whole source.
  if (sr.Right <= sr.Left || sr.Bottom <= sr.Top) sr = TFloatRect{0, 0, float(src.Width()), float(src.Height())};
  // Ceil of v - 0.5 rounds to the nearest pixel with halves going down: 10.5 gives 10 and 10.6
  // gives 11.
  const TRect area = IntersectRect(TRect{static_cast<int>(std::ceil(sr.Left - 0.5)), static_cast<int>(std::ceil(sr.Top - 0.5)),
                                         static_cast<int>(std::ceil(sr.Right - 0.5)), static_cast<int>(std::ceil(sr.Bottom - 0.5))},
                                   src.BoundsRect());
  const TFloatRect b = t.GetTransformedBounds();
  const auto edge = [](double v, bool up) {
    // Limited before the cast, because converting a double outside the range of int is undefined.
    return static_cast<int>(Clamp<double>(up ? std::ceil(v) : std::floor(v), -1e9, 1e9));
  };
  const TRect target = IntersectRect(TRect{edge(b.Left, false), edge(b.Top, false), edge(b.Right, true), edge(b.Bottom, true)},
                                     dst.BoundsRect());
  // A transformation prepares its derived values on first use; do that here,
  // before the samples may run on several threads.
  double px, py;
  t.ReverseTransform(target.Left, target.Top, px, py);
  // Positions whose nearest pixel lies in the area belong to the source.
  const double l = area.Left - 0.5, tp = area.Top - 0.5, rt = area.Right - 0.5, bt = area.Bottom - 0.5;
  rasterizer.Rasterize(dst, target, [&](int x, int y) -> TColor32 {
    if (area.IsEmpty()) return 0;
    double sx, sy;
    if (!t.ReverseTransform(x, y, sx, sy)) return 0;
    // Written as a negated test so that a NaN position also fails. The globe's (-1, -1) for points
    // off the disc fails too, since l is at least -0.5, and such pixels become transparent black.
    if (!(sx >= l && sx < rt && sy >= tp && sy < bt)) return 0;
    return SampleAt(src, sx, sy, area);
  });
}

// ---------------------------------------------------------------- the globe

void TSphereTransformation::SetCenterX(float v) {
  if (v != FCenterX) FCenterX = v, Changed();
}
void TSphereTransformation::SetCenterY(float v) {
  if (v != FCenterY) FCenterY = v, Changed();
}
void TSphereTransformation::SetRay(float v) {
  // A ray of zero, a negative one or NaN is ignored and the old one kept; PrepareTransform divides
  // by the ray.
  if (v > 0 && v != FRay) FRay = v, Changed();
}
void TSphereTransformation::SetLongitude(float v) {
  if (v != FLongitude) FLongitude = v, Changed();
}
void TSphereTransformation::SetLattitude(float v) {
  if (v != FLattitude) FLattitude = v, Changed();
}
void TSphereTransformation::SetSourceSize(int, int) { Changed(); }

void TSphereTransformation::PrepareTransform() const {
  // SrcRect is assigned directly, without a setter, so it is compared with the rectangle of the
  // last preparation to notice a change.
  if (!FNeedsPrepare && SrcRect == FPreparedRect) return;
  // One pixel less than the width, so that a full turn ends on the last column: with a width of
  // 361, longitude π falls on column 180 and 2π on column 360. The height works likewise from pole
  // to pole.
  FMapWidth = (SrcRect.Right - SrcRect.Left - 1) / kSphereTwoPi;
  FMapHeight = (SrcRect.Bottom - SrcRect.Top - 1) / kSpherePi;
  FSquareRay = FRay * FRay;
  FLongitude = WrapAngle(FLongitude);
  FLattitudeSin = std::sin(FLattitude);
  FLattitudeCos = std::cos(FLattitude);
  FLattitudeSinInvRay = -FLattitudeSin / FRay;
  FLattitudeCosInvRay = FLattitudeCos / FRay;
  FSrcRectTop = SrcRect.Top;
  FSrcRectLeft = SrcRect.Left;
  FPreparedRect = SrcRect;
  FNeedsPrepare = false;
}

// Rebuilds the point on the front of the globe from its offset to the centre and its depth z,
// tilts it by the latitude and reads off the longitude and the angle from the top pole. At the
// centre with latitude 0 and longitude π, a 361 x 181 source gives (180, 90). Points off the disc
// still return true, with (-1, -1) as the position.
bool TSphereTransformation::ReverseTransform(double x, double y, double& sx, double& sy) const {
  PrepareTransform();
  const float dx = static_cast<float>(x) - FCenterX;
  const float dy = FCenterY - static_cast<float>(y);  // upwards positive
  const float s = dx * dx + dy * dy;
  if (s > FSquareRay) {
    sx = sy = -1;
    return true;
  }
  const float z = std::sqrt(FSquareRay - s);  // the depth of the visible hemisphere
  float lon = ArcTan2(dx, z * FLattitudeCos + dy * FLattitudeSin) + FLongitude;
  // ArcTan2 gives -π to π and the prepared longitude is in (0, 2π], so the sum is off by one turn
  // at most and a single correction is enough.
  if (lon > kSphereTwoPi)
    lon -= kSphereTwoPi;
  else if (lon < 0)
    lon += kSphereTwoPi;
  sx = lon * FMapWidth + FSrcRectLeft;
  const float colat = ArcCos(dy * FLattitudeCosInvRay + z * FLattitudeSinInvRay);
  sy = colat * FMapHeight + FSrcRectTop;
  return true;
}

// The way from source to screen, the inverse of ReverseTransform. Points on the far side have no
// place on the screen and give NaN. The zero tests cover a source one pixel wide or high, whose
// factor is 0.
TFloatPoint TSphereTransformation::Transform(double x, double y) const {
  PrepareTransform();
  float lon = FMapWidth != 0 ? (static_cast<float>(x) - FSrcRectLeft) / FMapWidth : 0;
  float colat = FMapHeight != 0 ? (static_cast<float>(y) - FSrcRectTop) / FMapHeight : 0;
  if (!ScreenCoordinate(lon, colat)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return TFloatPoint{nan, nan};
  }
  return TFloatPoint{lon, colat};
}

TFloatRect TSphereTransformation::GetTransformedBounds() const {
  return TFloatRect{float(Round(FCenterX - FRay)), float(Round(FCenterY - FRay)), float(Round(FCenterX + FRay)),
                    float(Round(FCenterY + FRay))};
}

bool TSphereTransformation::IsInSphere(float CartesianX, float CartesianY) const {
  const float dx = CartesianX - FCenterX, dy = CartesianY - FCenterY;
  return dx * dx + dy * dy <= FRay * FRay;
}

// The same mapping as ReverseTransform, but in angles: the second value runs from -π/2 at the top
// pole to π/2 at the bottom one. Off the disc the answer is (0, 0), which can also be a real
// position; IsInSphere tells them apart.
TFloatPoint TSphereTransformation::SphericalCoordinate(float CartesianX, float CartesianY) const {
  PrepareTransform();
  const float dx = CartesianX - FCenterX, dy = FCenterY - CartesianY;
  const float s = dx * dx + dy * dy;
  if (s > FSquareRay) return TFloatPoint{0, 0};
  const float z = std::sqrt(FSquareRay - s);
  float lon = ArcTan2(dx, z * FLattitudeCos + dy * FLattitudeSin) + FLongitude;
  if (lon > kSphereTwoPi)
    lon -= kSphereTwoPi;
  else if (lon < 0)
    lon += kSphereTwoPi;
  const float colat = ArcCos(dy * FLattitudeCosInvRay + z * FLattitudeSinInvRay);
  return TFloatPoint{lon, colat - kSphereHalfPi};
}

// X and Y come in as longitude and angle from the top pole and go out as screen coordinates. When
// the result is false they are left as they were.
bool TSphereTransformation::ScreenCoordinate(float& X, float& Y) const {
  PrepareTransform();
  const float sL = std::sin(X - FLongitude), cL = std::cos(X - FLongitude);
  const float sT = std::sin(Y), cT = std::cos(Y);
  // The difference of the two sides is the point's depth divided by the ray; a negative one means
  // the point faces away from the viewer.
  if (!(sT * cL * FLattitudeCos >= cT * FLattitudeSin)) return false;
  X = FRay * sT * sL + FCenterX;
  Y = FCenterY - FRay * (sT * cL * FLattitudeSin + cT * FLattitudeCos);
  return true;
}

// ---------------------------------------------------------------- the dialog's model

void Mean3x3(TBitmap32& bmp) {
  const int w = bmp.Width(), h = bmp.Height();
  // The window (x..x+2, y..y+2) lies at or after (x, y) in row order, so the
  // pass reads only pixels it has not rewritten yet.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < 3; ++j) {
        // Past the last row or column the edge pixel is repeated, so nine values are summed
        // everywhere and the division by 9 holds. An opaque area stays opaque: 9 * 255 / 9 = 255.
        const TColor32* row = bmp.ScanLine(std::min(y + j, h - 1));
        for (int i = 0; i < 3; ++i) {
          const TColor32 c = row[std::min(x + i, w - 1)];
          for (int k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
        }
      }
      TColor32 avg = 0;
      for (int k = 0; k < 4; ++k) avg |= TColor32(sum[k] / 9) << (8 * k);
      bmp.SetPixel(x, y, avg);
    }
  }
  bmp.Changed();
}

TSphereTool::TSphereTool(int viewportWidth, int viewportHeight, int radius)
    : ViewportWidth(viewportWidth), ViewportHeight(viewportHeight) {
  Src.Resampler = TDraftResampler();
  View.SetSize(std::max(0, viewportWidth), std::max(0, viewportHeight));
  ST.SetRay(static_cast<float>(radius));
  ST.SetCenterX(static_cast<float>(View.Width() / 2));
  ST.SetCenterY(static_cast<float>(View.Height() / 2));
  // Longitude π turns the middle column of the texture towards the viewer.
  ST.SetLongitude(kSpherePi);
  DoTransform();
}

void TSphereTool::GenTransform() {
  ST.SrcRect = TFloatRect{0, 0, float(Src.Width()), float(Src.Height())};
}

void TSphereTool::DoTransform() {
  // Called before anything is read, so that a ray or angle changed by the callback already counts
  // in this picture.
  if (ProcessMessages) ProcessMessages();
  // The disc plus 15 pixels on each side, though never less than the viewport: a ray of 100 gives
  // 230, and a viewport 400 wide makes it 400.
  const double side = 2.0 * ST.Ray() + 30;
  const int64_t w = std::max<int64_t>(Round(side), ViewportWidth);
  const int64_t h = std::max<int64_t>(Round(side), ViewportHeight);
  View.BeginUpdate();
  try {
    // Limited to one past the greatest side, so an oversized value still reaches SetSize as too
    // large instead of wrapping in the cast to int.
    View.SetSize(static_cast<int>(std::clamp<int64_t>(w, 0, TBitmap32::kMaxSide + 1)),
                 static_cast<int>(std::clamp<int64_t>(h, 0, TBitmap32::kMaxSide + 1)));
  } catch (const EBitmapSizeError&) {
    // A disc too large to hold: the view keeps its last picture.
    View.EndUpdate();
    return;
  }
  // The centre depends on the new size, so it is set only after SetSize has succeeded.
  ST.SetCenterX(static_cast<float>(View.Width() / 2));
  ST.SetCenterY(static_cast<float>(View.Height() / 2));
  GenTransform();
  View.Clear(0);
  TransformRasterized(View, Src, ST, *Rasterizer);
  View.EndUpdate();
  View.Changed();
}

void TSphereTool::MouseDown(int x, int y) {
  LastMousePos = TPoint{x, y};
  isMouseDown = true;
  if (FastPreview) Rasterizer = &RasterizerBoxed;
}

bool TSphereTool::MouseMove(int x, int y, bool shift) {
  if (!isMouseDown) return false;
  const int dx = x - LastMousePos.X, dy = y - LastMousePos.Y;
  // Taken over even while shift holds the globe still, so that it does not jump when shift is
  // released.
  LastMousePos = TPoint{x, y};
  if (!shift) {
    // Dragging by one ray makes a quarter turn: with a ray of 200, dx = 100 turns by π/4. The
    // minus signs make the surface follow the pointer.
    ST.SetLongitude(ST.Longitude() - dx / ST.Ray() * kSphereHalfPi);
    ST.SetLattitude(ST.Lattitude() - dy / ST.Ray() * kSphereHalfPi);
  }
  DoTransform();
  return true;
}

void TSphereTool::MouseUp() {
  isMouseDown = false;
  Rasterizer = &RasteriserRegular;
  // Replaces the coarse boxes of the drag with a full picture; without the fast preview the last
  // one was full already.
  if (FastPreview) DoTransform();
}

// Only a finite number above 1600 is replaced; text that is not a number comes back unchanged.
std::string TSphereTool::RadiusText(std::string_view text) {
  const std::optional<double> v = TryStrToFloat(TrimBlanks(text));
  return v && std::isfinite(*v) && *v > 1600 ? std::string("1600") : std::string(text);
}

std::string TSphereTool::RadiusChanged(std::string_view text) {
  const std::string shown = RadiusText(text);
  const std::optional<double> v = TryStrToFloat(TrimBlanks(shown));
  // Text without a finite number keeps the present ray, and SetRay itself turns down values that
  // are not positive.
  ST.SetRay(static_cast<float>(v && std::isfinite(*v) ? *v : ST.Ray()));
  DoTransform();
  return shown;
}

void TSphereTool::ApplyResult() {
  // Transparent black turns transparent grey, so the edge blur below mixes
  // toward grey rather than black.
  TBitmap32 globe;
  // A copy is needed because View, the source of the picture, is resized below to take the result.
  globe.Assign(View);
  for (int i = 0, n = globe.Width() * globe.Height(); i < n; ++i)
    if (globe.Bits()[i] == 0) globe.Bits()[i] = 0x007F7F7Fu;
  // Opaque drawing copies the pixels with their alpha instead of blending them onto the cleared
  // View.
  globe.DrawMode = dmOpaque;

  // The centre refers to View as DoTransform sized it. View is smaller afterwards, so DoTransform
  // has to run again before another call.
  const float cx = ST.CenterX(), cy = ST.CenterY(), r = ST.Ray();
  const TRect square{RoundInt32(cx - r - 5), RoundInt32(cy - r - 5), RoundInt32(cx + r + 5), RoundInt32(cy + r + 5)};
  const int side = RoundInt32(2.0 * r + 10);
  View.BeginUpdate();
  View.SetSize(side, side);
  View.Clear(0);
  View.Draw(0, 0, square, globe);

  // The soft edge: the alpha, blurred as grey levels, becomes the alpha of
  // the blurred, opaque picture.
  TBitmap32 scratch(side, side);
  // The alpha must be saved before ResetAlpha overwrites it with 255.
  for (int i = 0, n = side * side; i < n; ++i) {
    const uint8_t a = AlphaComponent(View.Bits()[i]);
    scratch.Bits()[i] = Color32(a, a, a, 255);
  }
  View.ResetAlpha(255);
  Mean3x3(View);
  Mean3x3(scratch);
  // All channels of scratch are equal, so the intensity is the blurred alpha. Where 6 of the 9
  // pixels were opaque and the rest clear, it is 1530 / 9 = 170.
  for (int i = 0, n = side * side; i < n; ++i)
    View.Bits()[i] = SetAlpha(View.Bits()[i], static_cast<uint8_t>(Intensity(scratch.Bits()[i])));
  // A picture with transparency: whatever takes it over with its drawing
  // properties (the document's background) shows what lies beneath outside
  // the disc, not the grey colour of those pixels.
  View.DrawMode = dmBlend;
  View.EndUpdate();
  View.Changed();
}

}  // namespace qtx
