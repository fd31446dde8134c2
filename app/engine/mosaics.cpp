/*
 * Redraws an image as mosaics, nested copies, bars, bevels or colour fields. The free functions do
 * the drawing on any bitmap, and the TCal methods at the end adjust or reject the amount and run
 * them on bmap inside Framed. SquareMosaic and DiscMosaic share one grid walk, which reads cell
 * colours from a copy in the scratch bitmap while the target is painted. ConcentricCopies also
 * reads from such a copy, whereas the remaining generators work on the target alone. The free
 * functions finish with Changed, apart from FillEllipse, which leaves that to its caller.
 */
#include "engine/mosaics.h"

#include <algorithm>
#include <cmath>

#include "engine/cal.h"
#include "engine/geometry.h"
#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

namespace {

// The cell grid of the mosaics: calls cell(x0, y0, x1, y1, colour) for every
// cell (right and bottom exclusive), colours read from `from`.
template <typename Cell>
void ForEachMosaicCell(const TBitmap32& from, int A, Cell&& cell) {
  // A must be at least 1, as it divides the size. With W = 10 and A = 4 the full cells start at 0
  // and 4 and sample columns 2 and 6; the partial cell 8..10 samples column 9. An image narrower
  // than A has only the partial cell in each row.
  const int W = from.Width(), H = from.Height(), c = A / 2;
  const int cols = W / A, rows = H / A;
  for (int i = 0; i < rows; ++i) {
    const int r = A * i;
    for (int j = 0; j < cols; ++j) cell(A * j, r, A * j + A, r + A, from.Pixel(A * j + c, r + c));
    if (W % A != 0) cell(W - W % A, r, W, r + A, from.Pixel(W - 1, r + c));
  }
  if (H % A != 0) {
    for (int j = 0; j < cols; ++j) cell(A * j, H - H % A, A * j + A, H, from.Pixel(A * j + c, H - 1));
    if (W % A != 0) cell(W - W % A, H - H % A, W, H, from.Pixel(W - 1, H - 1));
  }
}

// A rectangle coordinate held where clipping still treats it alike.
int HoldCoord(int64_t v) { return static_cast<int>(Clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); }

}  // namespace

void ConcentricCopies(TBitmap32& bmp, TBitmap32& scratch, int A) {
  const int W = bmp.Width(), H = bmp.Height();
  AssignPixels(scratch, bmp);
  scratch.Resampler = TNearestResampler();
  scratch.DrawMode = dmOpaque;
  TBitmap32 copy;
  // A must be positive or i would not advance. For W = 100 and A = 10, i runs 0, 10, 20, 30 and
  // the copies are 99, 89, 79 and 69 wide. The counter is 64-bit so that adding a huge A cannot
  // overflow.
  for (int64_t i = 0; i < int64_t(W / 2) - A; i += A) {
    StopPoint();
    const int64_t tw = W - i - 1, th = H - i - 1;
    if (tw <= 0 || th <= 0) break;
    copy.SetSize(static_cast<int>(tw), static_cast<int>(th));
    // Each copy is scaled from the untouched source in scratch, so scaling losses do not build up
    // from one ring to the next.
    copy.Draw(copy.BoundsRect(), scratch.BoundsRect(), scratch);
    const int a = static_cast<int>((W - tw) / 2), b = static_cast<int>((H - th) / 2);
    // Later copies are smaller and cover the middle of earlier ones, leaving a rim of each
    // visible; drawing in the other order would hide them.
    bmp.Draw(TRect{a, b, W - a, H - b}, copy.BoundsRect(), copy);
  }
  bmp.Changed();
}

void SquareMosaic(TBitmap32& bmp, TBitmap32& scratch, int A) {
  AssignPixels(scratch, bmp);
  if (bmp.Empty() || A < 1) return;
  ForEachMosaicCell(scratch, A, [&](int x0, int y0, int x1, int y1, TColor32 c) { bmp.FillRectS(x0, y0, x1, y1, c); });
  bmp.Changed();
}

void FillEllipse(TBitmap32& bmp, int l, int t, int r, int b, TColor32 c) {
  if (r <= l || b <= t) return;
  // Centre and radii come from the full box, and only the loops are clipped, so an ellipse partly
  // outside the image keeps its shape. In a 4 x 4 box pixel (0, 0) gives 0.5625 + 0.5625 = 1.125
  // and stays unpainted, while (1, 0) gives 0.625 and is filled.
  const double cx = (double(l) + r) / 2, cy = (double(t) + b) / 2, rx = (double(r) - l) / 2, ry = (double(b) - t) / 2;
  const int y0 = std::max(t, 0), y1 = std::min(b, bmp.Height());
  const int x0 = std::max(l, 0), x1 = std::min(r, bmp.Width());
  for (int y = y0; y < y1; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    for (int x = x0; x < x1; ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      if (dx * dx + dy * dy <= 1.0) bmp.SetPixel(x, y, c);
    }
  }
}

void DiscMosaic(TBitmap32& bmp, TBitmap32& scratch, int A) {
  AssignPixels(scratch, bmp);
  const int W = bmp.Width(), H = bmp.Height();
  if (bmp.Empty() || A < 1) return;
  // The partial cells keep a full disc of A, placed against the far edge.
  ForEachMosaicCell(scratch, A, [&](int x0, int y0, int x1, int y1, TColor32 c) {
    // For W = 10 and A = 4 the cell 8..10 moves to 6..10. Its disc overlaps the neighbouring
    // cell's and lies on top, since the walk visits partial cells after the full ones of the row.
    if (x1 - x0 < A && x1 == W) x0 = W - A;
    if (y1 - y0 < A && y1 == H) y0 = H - A;
    FillEllipse(bmp, x0, y0, x0 + A, y0 + A, SetAlpha(c, 255));
  });
  bmp.Changed();
}

void CycloidSquares(TBitmap32& bmp, int A) {
  if (A == 0) A = 1;
  const int cx = bmp.Width() / 2, cy = bmp.Height() / 2;
  uint32_t k = 0xF08000;
  // A width of 120 gives cx = 60 and ten curves; below 12 pixels there are none. A point lies up
  // to R + i = 8i from the centre, so squares of the outer curves can fall outside the image.
  for (int i = 1; i <= cx / 6; ++i) {
    const double R = 7.0 * i;
    for (int t = 0; t <= 360; ++t) {
      const int64_t x = Round(R * std::cos(t) - i * std::cos(7.0 * t) + cx);
      const int64_t y = Round(R * std::sin(t) - i * std::sin(7.0 * t) + cy);
      bmp.FillRectS(HoldCoord(x - A), HoldCoord(y - A), HoldCoord(x + A), HoldCoord(y + A),
                    Color32FromWin(static_cast<int32_t>(k & 0xFFFFFF)));
      // The counter runs on across curves. Red is the low byte, so it rises by 16 per square and
      // carries 1 into green after 16 squares; the mask above drops what passes 24 bits.
      k += 16;
    }
  }
  bmp.Changed();
}

void SineBars(TBitmap32& bmp, int n, int32_t BeginClr, int32_t EndClr) {
  if (n == 0) n = 1;
  const int W = bmp.Width(), H = bmp.Height();
  if (bmp.Empty()) return;
  // Each bar is one half wave of the sine. For W = 200 and n = 2 a bar is 100 wide: x = 0 gives d
  // = 0 and x = 50 gives 255. The absolute value makes a negative n draw the same bars.
  const double a = static_cast<double>(W) / n;
  auto channel = [](int32_t clr, int shift) { return (clr >> shift) & 0xFF; };
  TColor32* row = bmp.ScanLine(0);
  for (int x = 0; x < W; ++x) {
    const auto d = static_cast<int>(Trunc(std::fabs(std::sin(x / a * std::acos(-1.0)) * 255)));
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
      const int c0 = channel(BeginClr, 8 * k), c1 = channel(EndClr, 8 * k);
      rgb[k] = ClampChannel(c0 + Div(d * (c1 - c0), 255));
    }
    row[x] = Color32(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
  }
  // The colour depends on x alone, so the first row is computed once and copied down.
  for (int y = 1; y < H; ++y) {
    if (y % 64 == 0) StopPoint();
    std::copy(row, row + W, bmp.ScanLine(y));
  }
  bmp.Changed();
}

namespace {

// Per channel u + MulDiv(t, w - u, A - 1); a one-pixel band (A = 1) gives `single`.
TColor32 BandMix(TColor32 u, TColor32 w, int t, int A, TColor32 single, uint8_t alpha) {
  // Also keeps the division by A - 1 below from meeting zero.
  if (A <= 1) return SetAlpha(single, alpha);
  auto ch = [&](int shift) {
    const int a = (u >> shift) & 0xFF, b = (w >> shift) & 0xFF;
    // t = 0 gives u and t = A - 1 gives w: for A = 5, from 0 to 200, the steps are 0, 50, 100,
    // 150, 200.
    return static_cast<uint8_t>(ClampChannel(a + MulDiv(t, b - a, A - 1)));
  };
  return Color32(ch(16), ch(8), ch(0), alpha);
}

}  // namespace

void BevelBands(TBitmap32& bmp, int A, int32_t PenColor, int32_t BrushColor) {
  if (A == 0) A = 1;
  const int W = bmp.Width(), H = bmp.Height();
  const TColor32 p = Color32FromWin(PenColor), b = Color32FromWin(BrushColor);
  const int bandW = std::min(A, W), bandH = std::min(A, H);
  // 1. right band, 2. left band: columns, all rows; alpha kept.
  for (int t = A - bandW; t < A; ++t) {
    // When A exceeds the width, t starts at A - W, so col starts at 0 and the end of the ramp
    // nearest the edge is kept.
    const int col = W - A + t;
    for (int y = 0; y < H; ++y) {
      const TColor32 v = bmp.Pixel(col, y);
      bmp.SetPixel(col, y, BandMix(v, p, t, A, p, AlphaComponent(v)));
    }
  }
  for (int t = 0; t < bandW; ++t)
    for (int y = 0; y < H; ++y) {
      const TColor32 v = bmp.Pixel(t, y);
      bmp.SetPixel(t, y, BandMix(b, v, t, A, b, AlphaComponent(v)));
    }
  // 3. bottom band, 4. top band: mitred rows, opaque.
  for (int t = A - bandH; t < A; ++t) {
    const int row = H - A + t;
    // The rows widen towards the edge, which makes the mitre: with A = 4 and W = 20 the last row
    // covers x = 1..18. The side bands must be finished by now, as these rows blend over their
    // corners.
    const int x0 = std::max(A - t, 0), x1 = std::min(W - A + t, W);
    for (int x = x0; x < x1; ++x) bmp.SetPixel(x, row, BandMix(bmp.Pixel(x, row), p, t, A, p, 255));
  }
  for (int t = 0; t < bandH; ++t) {
    const int x0 = std::max(t, 0), x1 = std::min(W - t, W);
    for (int x = x0; x < x1; ++x) bmp.SetPixel(x, t, BandMix(b, bmp.Pixel(x, t), t, A, b, 255));
  }
  bmp.Changed();
}

void FourCornerField(TBitmap32& bmp, int Width, int Height) {
  if (Width <= 0 || Height <= 0) return;
  // Only the part inside the image is computed; its pixels do not depend on the rest.
  const int w = std::min(Width, bmp.Width()), h = std::min(Height, bmp.Height());
  const int tl[3] = {0, 0, 255}, tr[3] = {255, 0, 255}, bl[3] = {0, 255, 0}, br[3] = {64, 80, 148};
  // The steps use the full requested size, so a clipped field shows a cut-out and not a squeezed
  // version. At Height = 256 vStep is 256, and row 128 lies halfway.
  const int64_t vStep = 65536 / Height, hStep = 65536 / Width;
  for (int y = 0; y < h; ++y) {
    StopPoint();
    const int64_t v = y * vStep;
    int64_t start[3], step[3];
    for (int k = 0; k < 3; ++k) {
      const int64_t L = (tl[k] * (65536 - v) + bl[k] * v) >> 16;
      const int64_t R = (tr[k] * (65536 - v) + br[k] * v) >> 16;
      start[k] = L << 16;
      step[k] = (R - L) * hStep;
    }
    TColor32* out = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      uint8_t c[3];
      for (int k = 0; k < 3; ++k)
        c[k] = static_cast<uint8_t>(Clamp<int64_t>((start[k] + (x + 1) * step[k]) >> 16, 0, 255));
      out[x] = Color32(c[0], c[1], c[2]);
    }
  }
  bmp.Changed();
}

// ---------------------------------------------------------------- engine operations

void TCal::ConcRects(int32_t Amount) {
  if (Amount == 0) Amount = 1;
  // A negative step would shrink nothing and never end: its size counts.
  const int A = Amount < 0 ? (Amount == INT32_MIN ? INT32_MAX : -Amount) : Amount;
  Framed(TFrame::Full, [&] { ConcentricCopies(bmap, tBufr, A); });
}

void TCal::Mosaic(int32_t Amount) {
  if (Amount == 0) Amount = 1;
  // So 0, 1 and negative amounts leave the image alone, without entering Framed.
  if (Amount < 2) return;
  Framed(TFrame::Full, [&] { SquareMosaic(bmap, tBufr, Amount); });
}

void TCal::CircleMosaic(int32_t Amount) {
  if (Amount == 0) Amount = 1;
  // The upper limit ensures at least two full discs in each direction.
  if (Amount < 2 || Amount > bmap.Width() / 2 || Amount > bmap.Height() / 2) return;
  Framed(TFrame::Full, [&] { DiscMosaic(bmap, tBufr, Amount); });
}

void TCal::CycloidMosaic(int32_t Amount) {
  Framed(TFrame::Full, [&] { CycloidSquares(bmap, Amount); });
}

void TCal::GradientBars(int32_t Amount) {
  Framed(TFrame::Full, [&] { SineBars(bmap, Amount, FBeginClr, FEndClr); });
}

void TCal::Buttonize(int32_t Amount, TColor PenColor, TColor BrushColor) {
  Framed(TFrame::Full, [&] { BevelBands(bmap, Amount, PenColor, BrushColor); });
}

void TCal::Rainbow(int32_t Width, int32_t Height) {
  Framed(TFrame::Full, [&] { FourCornerField(bmap, Width, Height); });
}

}  // namespace qtx
