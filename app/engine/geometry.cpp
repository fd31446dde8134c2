/*
 * Moves pixels about: rolls, mirrors, turns, wrapped rotation, tiling and cropping, and also turns
 * a picture's brightness into displacement maps. The free functions do the work, many of them with
 * a scratch bitmap whose size and content they overwrite; it must be a different object from the
 * image. The TCal methods supply bmap and the shared tBufr, mostly inside Framed. RotateSeamless
 * chains three steps whose order matters: it builds a tiled canvas in bmap, rotates it, then cuts
 * the original size from its middle.
 */
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/bitmap_helpers.h"
#include "engine/cal.h"
#include "engine/engine_prompts.h"
#include "engine/resize.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {

namespace {

// A position modulo n, in [0, n); a position that is not finite reads as 0.
inline double WrapPosition(double v, int n) {
  if (!std::isfinite(v)) return 0.0;
  // fmod keeps the sign of v, so negatives are moved up by n: -0.25 with n = 100 becomes 99.75.
  double m = std::fmod(v, static_cast<double>(n));
  if (m < 0) {
    m += n;
    if (m >= n) m = 0;  // a tiny negative that rounds up to n
  }
  return m;
}

// A channel sum held to 0..255 and rounded halves to even.
inline uint32_t RoundChannel(double v) {
  // The negated test also sends NaN to 0, and both range tests must precede the cast, which is
  // undefined for values that do not fit. 2.5 rounds to 2 and 3.5 to 4.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  auto i = static_cast<uint32_t>(v);
  const double f = v - i;
  if (f > 0.5 || (f == 0.5 && (i & 1))) ++i;
  return i;
}

// A non-negative remainder of a 64-bit value by a positive size.
inline int WrapIndex(int64_t v, int n) {
  int64_t m = v % n;
  if (m < 0) m += n;
  return static_cast<int>(m);
}

int ClampSide(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

}  // namespace

void AssignPixels(TBitmap32& dst, const TBitmap32& src) {
  if (&dst == &src) return;
  // SetSize comes before dst.Bits() is taken, since resizing may move the pixels. The size and the
  // pixels are copied here, not the draw mode or resampler.
  dst.SetSize(src.Width(), src.Height());
  std::copy(src.Bits(), src.Bits() + size_t(src.Width()) * size_t(src.Height()), dst.Bits());
  dst.Changed();
}

// Mixes the four pixels around (sx, sy), the last column and row being neighbours of the first.
// With W = 100 and sx = 99.75, column 99 weighs a quarter and column 0 three quarters. src must
// not be empty, as a position modulo 0 has no value.
TColor32 WrappedBilinear(const TBitmap32& src, double sx, double sy) {
  const int W = src.Width(), H = src.Height();
  const double px = WrapPosition(sx, W), py = WrapPosition(sy, H);
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  const double fx = px - ix, fy = py - iy;
  const int ix1 = ix + 1 == W ? 0 : ix + 1, iy1 = iy + 1 == H ? 0 : iy + 1;
  const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
  const TColor32 c00 = src.Pixel(ix, iy), c10 = src.Pixel(ix1, iy), c01 = src.Pixel(ix, iy1), c11 = src.Pixel(ix1, iy1);
  TColor32 result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double sum = w00 * ((c00 >> shift) & 0xFF) + w10 * ((c10 >> shift) & 0xFF) + w01 * ((c01 >> shift) & 0xFF) +
                       w11 * ((c11 >> shift) & 0xFF);
    result |= RoundChannel(sum) << shift;
  }
  return result;
}

void RollEx(TBitmap32& src, TBitmap32* dst, int Dx, int Dy) {
  if (src.Empty()) return;
  const int W = src.Width(), H = src.Height();
  TBitmap32 copy;
  const TBitmap32* from = &src;
  TBitmap32* to = dst ? dst : &src;
  // Rolling in place needs a copy, because rows are written before others have been read from
  // them.
  if (to == &src) {
    AssignPixels(copy, src);
    from = &copy;
  }
  const int dx = WrapIndex(Mod(Dx, W), W), dy = WrapIndex(Mod(Dy, H), H);
  to->SetSize(W, H);
  for (int y = 0; y < H; ++y) {
    if (y % 64 == 0) StopPoint();
    // A positive dy moves the picture down: with H = 100 and dy = 10, row 0 is read from row 90.
    const TColor32* s = from->ScanLine(WrapIndex(int64_t(y) - dy, H));
    TColor32* d = to->ScanLine(y);
    // Columns dx .. W-1 come from 0 .. W-dx-1, columns 0 .. dx-1 from W-dx .. W-1.
    std::copy(s, s + (W - dx), d + dx);
    std::copy(s + (W - dx), s + W, d);
  }
  to->Changed();
}

void Spread(const TBitmap32& src, TBitmap32& dst, int Kx, int Ky, int vw, int vh) {
  Kx = std::max(Kx, 1);
  Ky = std::max(Ky, 1);
  // A requested size of 0 means dst's present size, which has to be read before dst is resized to
  // the tiles.
  const int targetW = vw == 0 ? dst.Width() : vw, targetH = vh == 0 ? dst.Height() : vh;
  // The copies share the source's width when no other width is asked for; otherwise each keeps
  // full size and the whole is scaled at the end. A source 400 wide with Kx = 3 gives cells of 133
  // and a dst of 399, which is then stretched if the target is 400.
  const int cw = (vw == 0 || vw == src.Width()) ? static_cast<int>(Round(static_cast<double>(src.Width()) / Kx))
                                                : src.Width();
  const int ch = (vh == 0 || vh == src.Height()) ? static_cast<int>(Round(static_cast<double>(src.Height()) / Ky))
                                                 : src.Height();
  TBitmap32 cell(cw, ch);
  if (src.DrawMode == dmCustom) {
    // A layer's blend routine mixes into an opaque picture below and keeps
    // its alpha: onto the empty cell it would leave nothing to see. The cell
    // takes the pixels themselves, resampled as the source would be.
    TBitmap32 pixels;
    pixels.AssignPixels(src);
    pixels.Resampler = src.Resampler;
    cell.Draw(cell.BoundsRect(), pixels.BoundsRect(), pixels);
  } else {
    cell.Draw(cell.BoundsRect(), src.BoundsRect(), src);
  }
  // The products are formed in 64 bits and held to int32, so large counts cannot overflow.
  dst.SetSize(ClampSide(int64_t(Kx) * cw), ClampSide(int64_t(Ky) * ch));
  if (!cell.Empty())
    for (int j = 0; j < Ky; ++j)
      for (int i = 0; i < Kx; ++i) dst.Draw(i * cw, j * ch, cell);
  if (targetW != dst.Width() || targetH != dst.Height()) {
    TBitmap32 tiles;
    AssignPixels(tiles, dst);
    tiles.Resampler = TKernelResampler(TKernelKind::Lanczos);
    dst.SetSize(targetW, targetH);
    dst.Draw(dst.BoundsRect(), tiles.BoundsRect(), tiles);
  }
  dst.Changed();
}

void MirrorLeftRight(TBitmap32& bmp, TBitmap32& scratch) {
  const int W = bmp.Width(), H = bmp.Height();
  scratch.SetSize(W, H);
  // The source rectangle runs backwards with an exclusive end of -1: for W = 4 the columns are
  // read 3, 2, 1, 0.
  StretchCopy(scratch, bmp, TRect{0, 0, W, H}, TRect{W - 1, 0, -1, H});
  scratch.ResetAlpha();
  AssignPixels(bmp, scratch);
}

void MirrorTopBottom(TBitmap32& bmp, TBitmap32& scratch) {
  const int W = bmp.Width(), H = bmp.Height();
  scratch.SetSize(W, H);
  StretchCopy(scratch, bmp, TRect{0, 0, W, H}, TRect{0, H - 1, W, -1});
  scratch.ResetAlpha();
  AssignPixels(bmp, scratch);
}

void QuarterTurn(TBitmap32& bmp, TBitmap32& scratch) {
  const int W = bmp.Width(), H = bmp.Height();
  scratch.SetSize(H, W);
  for (int y = 0; y < H; ++y) {
    StopPoint();
    // The turn is clockwise: in an image 4 wide and 3 high, the top left pixel goes to (2, 0), the
    // top right of the 3 by 4 result.
    for (int x = 0; x < W; ++x) scratch.SetPixel(H - 1 - y, x, bmp.Pixel(x, y));
  }
  AssignPixels(bmp, scratch);
}

void RotateWrapped(TBitmap32& bmp, TBitmap32& scratch, int Angle) {
  AssignPixels(scratch, bmp);
  if (bmp.Empty()) return;
  // Each output pixel looks up where it came from, so the angle is negated; a positive Angle turns
  // the picture clockwise. At 90, s is -1 and c about 0, so a pixel right of the centre reads from
  // above it.
  const float a = static_cast<float>(-static_cast<double>(Angle) * std::numbers::pi / 180.0);
  const float s = static_cast<float>(std::sin(static_cast<double>(a)));
  const float c = static_cast<float>(std::cos(static_cast<double>(a)));
  const float cx = bmp.Width() / 2.0f, cy = bmp.Height() / 2.0f;
  ParallelForStoppable(bmp.Height(), 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      TColor32* out = bmp.ScanLine(y);
      const float ry = static_cast<float>(y) - cy;
      for (int x = 0; x < bmp.Width(); ++x) {
        const float rx = static_cast<float>(x) - cx;
        const float sx = cx + rx * c - ry * s;
        const float sy = cy + rx * s + ry * c;
        out[x] = WrappedBilinear(scratch, sx, sy);
      }
    }
  });
  bmp.Changed();
}

int SeamlessRotationTile(int W, int Angle) {
  const double angle = std::fabs(static_cast<double>(Angle)) * std::numbers::pi / 180.0;
  // The tile side is W times |sin|: W = 400 gives 200 at 30 degrees and 400 at 90.
  const float s = static_cast<float>(std::sin(angle));
  return static_cast<int>(std::clamp<int64_t>(Round(static_cast<double>(W) * s), 0, W));
}

void SeamlessRotationCanvas(TBitmap32& bmp, TBitmap32& scratch, int N) {
  TBitmap32 tile;
  AssignPixels(tile, bmp);
  SmoothResize(tile, N, N);
  scratch.SetSize(3 * N, 3 * N);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) StretchCopy(scratch, tile, TRect{i * N, j * N, i * N + N, j * N + N}, tile.BoundsRect());
  const int h = N / 2;
  bmp.SetSize(2 * N, 2 * N);
  // Cuts the middle out of the 3 by 3 tiles. For N = 200 it takes 100..500 of 600, exactly 2N; for
  // an odd N such as 201 the window is 403 wide and is squeezed into 402.
  StretchCopy(bmp, scratch, TRect{0, 0, 2 * N, 2 * N}, TRect{h, h, 3 * N - h, 3 * N - h});
  bmp.Changed();
}

void SeamlessRotationWindow(TBitmap32& bmp, TBitmap32& scratch, int W) {
  const int n = bmp.Width();
  AssignPixels(scratch, bmp);
  bmp.SetSize(W, W);
  // The wrapping below uses n for both axes, so a canvas that is not square is not read.
  if (n == 0 || bmp.Height() == 0 || scratch.Height() != n) return;
  // off is negative when the canvas is smaller than W, and WrapIndex then repeats it. With W = 400
  // and N = 69, n is 138 and off -131, so column 0 reads column 7.
  const int off = Div(n - W, 2);
  for (int y = 0; y < W; ++y) {
    StopPoint();
    for (int x = 0; x < W; ++x)
      bmp.SetPixel(x, y, scratch.Pixel(WrapIndex(int64_t(x) + off, n), WrapIndex(int64_t(y) + off, n)));
  }
  bmp.Changed();
}

void CropRect(TBitmap32& bmp, TBitmap32& scratch, int aX, int aY, int zX, int zY) {
  // The corners may come in either order. Parts of the rectangle outside the image stay 0: from aX
  // = -10 to zX = 50 the result is 60 wide and the image starts at its column 10.
  const int64_t left = std::min(aX, zX), top = std::min(aY, zY);
  const int64_t w = std::llabs(int64_t(zX) - aX), h = std::llabs(int64_t(zY) - aY);
  scratch.SetSize(ClampSide(w), ClampSide(h));
  scratch.Clear(0);
  // The part of the rectangle inside the image.
  const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(left + w, bmp.Width()), y1 = std::min<int64_t>(top + h, bmp.Height());
  for (int64_t y = y0; y < y1; ++y) {
    if (y % 64 == 0) StopPoint();
    const TColor32* s = bmp.ScanLine(static_cast<int>(y));
    std::copy(s + x0, s + x1, scratch.PixelPtr(static_cast<int>(x0 - left), static_cast<int>(y - top)));
  }
  AssignPixels(bmp, scratch);
}

void MakeDeformationMap(std::vector<int32_t>& XRay, std::vector<int32_t>& YRay, int Smoothness,
                        const TBitmap32& map, int stride) {
  for (int y = 0; y < map.Height(); ++y) {
    StopPoint();
    for (int x = 0; x < map.Width(); ++x) {
      const TColor32 c = map.PixelS(x, y);
      const int v = (RedComponent(c) + GreenComponent(c) + BlueComponent(c)) / 3;
      // Smoothness is a percentage of the mean brightness: 120 at 50 gives 60. Both maps receive
      // the same value, so a pixel's x and y displacements come from one brightness.
      const auto d = static_cast<int32_t>(Clamp<int64_t>(Round(static_cast<double>(v) * Smoothness / 100.0), 0, 255));
      const int64_t i = x + int64_t(y) * stride;
      if (i >= 0 && i < static_cast<int64_t>(XRay.size())) XRay[static_cast<size_t>(i)] = d;
      if (i >= 0 && i < static_cast<int64_t>(YRay.size())) YRay[static_cast<size_t>(i)] = d;
    }
  }
}

// ---------------------------------------------------------------- engine operations

void TCal::RollEx(TBitmap32& src, TBitmap32* dst, int32_t Dx, int32_t Dy) { qtx::RollEx(src, dst, Dx, Dy); }

void TCal::Spread(const TBitmap32& src, TBitmap32& dst, int32_t Kx, int32_t Ky, int32_t vw, int32_t vh) {
  qtx::Spread(src, dst, Kx, Ky, vw, vh);
}

void TCal::ScrollLR(int32_t Amount) {
  if (Amount == 0) Amount = 1;
  Framed(TFrame::Full, [&] {
    if (bmap.Empty()) return;
    AssignPixels(tBufr, bmap);
    // RollEx moves right for positive values, so the negation scrolls left: W = 100 and Amount =
    // 130 bring column 30 to column 0. Mod needs a width above 0, hence the empty test first.
    qtx::RollEx(tBufr, &bmap, -Mod(Amount, bmap.Width()), 0);
  });
}

void TCal::ScrollUD(int32_t Amount) {
  if (Amount == 0) Amount = 1;
  Framed(TFrame::Full, [&] {
    if (bmap.Empty()) return;
    AssignPixels(tBufr, bmap);
    qtx::RollEx(tBufr, &bmap, 0, -Mod(Amount, bmap.Height()));
  });
}

void TCal::MirrorLR() {
  Framed(TFrame::NoCursor, [&] { MirrorLeftRight(bmap, tBufr); });
}

void TCal::MirrorUD() {
  Framed(TFrame::NoCursor, [&] { MirrorTopBottom(bmap, tBufr); });
}

// Opens no frame, but still overwrites tBufr, so bmp must be another bitmap.
void TCal::Rot90(TBitmap32& bmp) { QuarterTurn(bmp, tBufr); }

void TCal::Rotate90() {
  Framed(TFrame::Full, [&] { QuarterTurn(bmap, tBufr); });
}

void TCal::RotateAngle(int32_t Angle) {
  Framed(TFrame::Full, [&] { RotateWrapped(bmap, tBufr, Angle); });
}

void TCal::RotateSeamless(int32_t Angle) {
  {
    TFrameScope scope(*this, true);
    if (bmap.Width() != bmap.Height()) {
      EngineShowMessage("Image must be square.  Resize and try again.");
      return;
    }
    // W is kept because SeamlessRotationCanvas changes bmap's size to 2N, and the window step
    // needs the original.
    const int W = bmap.Width();
    const int N = SeamlessRotationTile(W, Angle);
    // A turn by a multiple of 180 degrees leaves no tile (N = 0); it keeps a
    // tile tileable as it is, so the image is turned directly.
    if (N >= 1) SeamlessRotationCanvas(bmap, tBufr, N);
    RotateAngle(Angle);
    if (N >= 1) SeamlessRotationWindow(bmap, tBufr, W);
    if (!FFastMode) Publish();
  }
  // Runs after the frame scope has closed; the return for an image that is not square skips it.
  Progress().StepIt();
}

void TCal::Crop(int32_t aX, int32_t aY, int32_t zX, int32_t zY) {
  Framed(TFrame::Full, [&] { CropRect(bmap, tBufr, aX, aY, zX, zY); });
}

void TCal::MakeDeformation(std::vector<int32_t>& XRay, std::vector<int32_t>& YRay, int32_t Smoothness,
                           const TBitmap32& map) {
  // The row length is bmap's width, not the map's; FilterMarble calls MakeDeformationMap directly
  // to pass its own.
  MakeDeformationMap(XRay, YRay, Smoothness, map, bmap.Width());
}

}  // namespace qtx
