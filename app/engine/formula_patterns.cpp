/*
 * Paints a pattern by walking rings outward over a virtual canvas and turning a formula's value at
 * each point into a column of the current gradient strip. DrawFractac makes the strip current for
 * its own run, fills in the walk's state and calls RenderFractac; from there WalkRing drives
 * PlotRingPoint, which moves, evaluates and plots. The state carries position, radius and colour
 * index from step to step, so canvas size and scale must be set before the first ring.
 */
#include "engine/formula_patterns.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/effect_conventions.h"
#include "engine/cal.h"
#include "engine/geometry.h"
#include "engine/resize.h"
#include "numerics/numerics.h"
#include "progress/progress.h"
#include "engine/texture_parameters_state.h"

namespace qtx {

void ResetFractac(TFractac& f) {
  f.R = 2;
  f.ColorIndex = 1;
  // Derived from the canvas size, which must therefore be set before the reset; 2048 gives 1024.
  f.Cx = f.CanvasWidth / 2;
  f.Cy = f.CanvasHeight / 2;
}

void ApplyRingMove(int move, int32_t& x, int32_t& y) {
  // Both tables are indexed by the move number; entry 0 is a filler, and y grows downward.
  static constexpr int kDx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int kDy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
  if (move < 1 || move > 8) return;
  x += kDx[move];
  y += kDy[move];
}

void WalkRing(TFractac& f, TBitmap32& bmp, uint16_t cx, uint16_t cy, uint16_t r) {
  f.X = int32_t(cx) - r;
  f.Y = cy;
  // Each move is applied before its point is plotted. The four quadrants' moves cancel out, so the
  // starting point is plotted last, when the ring closes.
  RingMoves(r, [&](int move) { PlotRingPoint(f, bmp, move); });
}

void PlotRingPoint(TFractac& f, TBitmap32& bmp, int move) {
  ApplyRingMove(move, f.X, f.Y);
  // The position has already moved, so a ring that leaves the canvas comes back at the right
  // point.
  if (f.X < 0 || f.X > f.CanvasWidth || f.Y < 0 || f.Y > f.CanvasHeight) return;
  FormulaIndex(f, f.Formula, f.X, f.Y);
  const TColor32 c = FractacColor(static_cast<uint16_t>(f.ColorIndex & 0xFFFF));
  const float px = static_cast<float>(f.X) / f.Scale, py = static_cast<float>(f.Y) / f.Scale;
  bmp.SetPixelFS(px, py, c);
  const int64_t rx = Round(px), ry = Round(py);
  if (rx >= INT32_MIN && rx <= INT32_MAX && ry >= INT32_MIN && ry <= INT32_MAX)
    bmp.SetPixelTS(static_cast<int>(rx), static_cast<int>(ry), c);
}

namespace {
// The principal arctangent of a quotient, kept in single precision.
inline double AtanS(double q) { return static_cast<float>(std::atan(q)); }
}  // namespace

double FormulaValue(int32_t n, int32_t xi, int32_t yi, int32_t Ri, float zf) {
  const double x = xi, y = yi, R = Ri, z = zf, Rz = R * z;
  switch (n) {
    case 1:
      return AtanS(std::sin(z * (z + y) / R) / std::cos(z * (z + x) / R)) * 2 * R * z / 2;
    case 2: {
      // The divisor stays above 0 for DrawFractac's ranges: R = 2 with zoom 0.25 rounds 0.75 to 1.
      const double g = static_cast<double>(Round(Rz + z));
      return AtanS(std::sin(y / g) / std::cos(x / g)) * g + g;
    }
    case 3:
      return static_cast<float>(std::sin(std::sin(z * (y + Rz) / R) * std::cos(z * (x - Rz) / R))) * R;
    case 4:
      return AtanS(std::sin(z * (y - Rz) / R) / std::cos(z * (x + Rz) / R)) * R;
    case 5:
      return AtanS((std::sin(z * (y - Rz) / R) / 2.5) / std::cos(2.5 * z * (x + Rz) / R)) * R;
    case 6: {
      float f = static_cast<float>(std::cos(z * x / R) / 2.5);
      // Keeps the quotient below from dividing by zero, where 0 / 0 would give a NaN.
      if (f == 0) f = 1e-9f;
      const float t = static_cast<float>(AtanS(std::sin(z * y / R) / f) * 2.5);
      return t * R + R;
    }
    case 7: {
      const double q = std::sqrt(Rz);
      return AtanS(std::sin(y / q) / std::cos(x / q)) * R;
    }
    case 8:
      return static_cast<float>(std::sin(std::sin(z * (y + Rz) / R) * std::cos(z * (x + Rz) / R))) * R;
    case 9:
      return AtanS(std::sin(z * (y + Rz) / R) / std::cos(z * (x + Rz) / R)) * R;
    case 10:
      return AtanS(std::sin(z * (y - Rz) / R) / std::cos((x - Rz) / std::sqrt(2 * x + Rz))) * R;
    case 11:
      return AtanS(std::sin((y - Rz) / 100000 * (x + Rz)) / std::cos((x - Rz) / 100000 * (y + Rz))) * R + R;
    case 12: {
      const auto a = static_cast<float>(
          AtanS(std::sin((y + x - Rz) / 200000 * (y - x + Rz)) / std::cos((y - x - Rz) / 2000000 * (y + Rz))));
      return static_cast<float>(a * a) * R;
    }
    default:
      return 0;
  }
}

void FormulaIndex(TFractac& f, int32_t n, int32_t x, int32_t y) {
  if (n < 1 || n > 12) return;
  const double v = FormulaValue(n, x, y, f.R, f.Zoom);
  // The sign is dropped: v = -3.7 with 2 stripes gives 7.4, so index 7.
  int64_t index = Trunc(std::fabs(v) * f.Stripes);
  if (index > f.ValueCap) index = f.ValueCap;
  if (index < 0) index = 0;
  f.ColorIndex = static_cast<uint32_t>(index);
}

// The folding takes 300 to 210, 600 to 90, and 1000 first to 490 and then to 20. Index 65535 is
// also DrawFractac's value cap, so capped values come out black.
TColor32 FractacColor(uint16_t index) {
  if (index == 65535) return 0xFF000000u;
  int i = index;
  while (i > 255) i = std::abs(510 - i);
  if (i == 0) i = 1;
  if (i == 255) i = 254;
  const TBitmap32* strip = GradientStrip();
  if (!strip || strip->Width() <= i || strip->Height() <= 2) return 0;
  return strip->Pixel(i, 2);
}

int32_t NextRingRadius(int32_t R, float scale) {
  // Below half a point per pixel Round(R + scale) would stay at R for ever;
  // every ring is at least one point wider than the last.
  const int64_t next = Round(static_cast<double>(R) + scale);
  // A bitmap 8192 wide has scale 0.25: Round(2.25) is 2, so the next radius is taken as 3.
  return static_cast<int32_t>(std::max<int64_t>(next, int64_t(R) + 1));
}

void FillBlackFromRight(TBitmap32& bmp) {
  const size_t n = size_t(bmp.Width()) * size_t(bmp.Height());
  TColor32* p = bmp.Bits();
  // The weights add up to 256, so white gives 255. Very dark colours count as black too: red 3
  // alone gives 231 >> 8 = 0.
  auto grey = [](TColor32 c) { return (RedComponent(c) * 77 + GreenComponent(c) * 151 + BlueComponent(c) * 28) >> 8; };
  // Going forward, each pixel sees its neighbour's old value, so a gap shrinks by one pixel: 0, 0,
  // c becomes 0, c, c. A row's last pixel takes from the next row's first.
  for (size_t i = 0; i + 1 < n; ++i)
    if (grey(p[i]) == 0 && grey(p[i + 1]) != 0) p[i] = p[i + 1];
  bmp.Changed();
}

void RenderFractac(TFractac& f, TBitmap32& bmp, TBitmap32& scratch) {
  // The distance from the centre to the canvas origin, about 1448 for a 2048 canvas; the first
  // ring is drawn before it is tested.
  const double reach = std::sqrt(double(f.Cx) * f.Cx + double(f.Cy) * f.Cy);
  do {
    WalkRing(f, bmp, static_cast<uint16_t>(f.Cx), static_cast<uint16_t>(f.Cy), static_cast<uint16_t>(f.R));
    f.R = NextRingRadius(f.R, f.Scale);
    if (f.Scale != 1) Progress().Pump();
  } while (!(f.R > reach));
  FillBlackFromRight(bmp);
  AntiAlias(bmp, &bmp, scratch);
}

// Ordinals 13 and 17 map to formulas 11 and 12, others to the next number (0 to 1). The 64-bit
// addition keeps INT32_MAX from overflowing.
int32_t FractacFormulaNumber(int32_t Value) {
  if (Value == 13) return 11;
  if (Value == 17) return 12;
  return static_cast<int32_t>(Clamp<int64_t>(int64_t(Value) + 1, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- the gradient of DrawFractac

std::unique_ptr<TBitmap32> MakeFractacStrip(const std::string& Map, TColor32 c0, TColor32 c1) {
  TParametersFormState& params = ParametersForm();
  if (Map.empty())
    params.GradientEditor.SetGradient({c0, c1}, {0.0f, 1.0f});
  else
    params.LookupNamedGradient(Map);
  auto strip = std::make_unique<TBitmap32>(kGradientStripWidth, kGradientStripHeight);
  params.GradientEditor.DrawToBitmap(*strip, false);
  return strip;
}

// ---------------------------------------------------------------- engine operation

void TCal::DrawFractac(int32_t Width, int32_t Height, const std::string& Map, TColor32 Cl0, TColor32 Cl1,
                       int32_t Value, int32_t Stripes, int32_t Z) {
  Stripes = Clamp(Stripes, 1, 10);
  Z = Clamp(Z, 25, 600);
  // The colours first: a malformed preset fails before the bitmap changes.
  TGradientStripScope strip(
      MakeFractacStrip(Map, Color32FromWin(static_cast<int32_t>(Cl0)), Color32FromWin(static_cast<int32_t>(Cl1))));
  // One short side is enough: 50 x 400 is drawn at 100 x 100 and then stretched to size.
  const bool enlarged = Width < 100 || Height < 100;
  GradBmp.SetSize(enlarged ? 100 : Width, enlarged ? 100 : Height);
  GradBmp.Clear(0);
  TFractac f;
  f.CanvasWidth = 2048;
  f.CanvasHeight = 2048;
  // A width of 512 gives 4 canvas points per pixel, which is also the step between rings.
  f.Scale = 2048.0f / static_cast<float>(GradBmp.Width());
  f.ValueCap = 65535;
  f.Stripes = Stripes;
  f.Zoom = static_cast<float>(Z) / 100.0f;
  f.Formula = FractacFormulaNumber(Value);
  ResetFractac(f);
  RenderFractac(f, GradBmp, tBufr);
  Progress().StepIt();  // the edge smoothing's step
  if (enlarged) {
    TBitmap32 small;
    // GradBmp is both source and target of the resize, so its pixels are set aside before SetSize.
    AssignPixels(small, GradBmp);
    small.Resampler = TKernelResampler(TKernelKind::Spline);
    GradBmp.SetSize(Width, Height);
    GradBmp.Draw(GradBmp.BoundsRect(), small.BoundsRect(), small);
  }
  imGrad.Assign(GradBmp);
  PastetoImageEnabled = true;
  if (Gradrawn) PasteGradientToImage();
}

}  // namespace qtx
