/*
 * Builds plasma maps by midpoint subdivision, paints them as clouds or uses them to displace an
 * image into marble, and adds colour noise and spray. A plasma-based TCal operation sets
 * Plasma.PlasmaStride, lets MakePlasma fill one or two maps, and passes maps and pixels to a free
 * function that writes the bitmap. The remaps read from a separate copy of the image, usually the
 * shared tBufr, whose former content is lost. The stride must be set before MakePlasma runs, and
 * the order of the random draws decides the picture, so loops that draw must not be reordered or
 * split.
 */
#include "engine/generators.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/bitmap_helpers.h"
#include "engine/cal.h"
#include "engine/geometry.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "engine/texture_parameters_state.h"

namespace qtx {

namespace {

// The cell (x, y) of a map, or nullptr when it lies outside the array.
int32_t* CellPtr(std::vector<int32_t>& map, int64_t x, int64_t y, int64_t stride) {
  const int64_t i = x + y * stride;
  if (i < 0 || i >= static_cast<int64_t>(map.size())) return nullptr;
  return &map[static_cast<size_t>(i)];
}

int32_t Cell(std::vector<int32_t>& map, int64_t x, int64_t y, int64_t stride) {
  const int32_t* p = CellPtr(map, x, y, stride);
  return p ? *p : 0;
}

void SetCell(std::vector<int32_t>& map, int64_t x, int64_t y, int64_t stride, int32_t v) {
  if (int32_t* p = CellPtr(map, x, y, stride)) *p = v;
}

// A map value as a table index (maps hold 0..255).
size_t TableIndex(int32_t v) { return static_cast<size_t>(v & 0xFF); }

// The map value of pixel i, 0 past the end of the map.
int32_t MapAt(const std::vector<int32_t>& map, size_t i) { return i < map.size() ? map[i] : 0; }

// |Round(v)| without the overflow of the most negative value.
int64_t AbsRound(double v) {
  const int64_t r = Round(v);
  if (r >= 0) return r;
  return r == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -r;
}

}  // namespace

// ---------------------------------------------------------------- helpers

double ClampFloat255(double X) {
  if (!(X > 0)) return 0;  // NaN too
  return X > 255 ? 255 : X;
}

// ---------------------------------------------------------------- plasma

int32_t TPlasmaState::PlasmaAdjust(int32_t ax, int32_t ay, int32_t mx, int32_t my, int32_t bx, int32_t by,
                                   std::vector<int32_t>& Plsm) {
  // The displacement halves with each level: a draw of 80 gives 10 at level 3. With neighbours 100
  // and 51 the rounded mean is 76, so the cell becomes 86 or 66.
  const uint32_t r = static_cast<uint32_t>(MainRandom(PlasmaRange));
  int64_t d = PlasmaLevel >= 0 && PlasmaLevel < 32 ? int64_t(r >> PlasmaLevel) : 0;
  // This draw is made even when d is 0, which keeps the sequence at two draws a call.
  if (MainRandom(2) == 0) d = -d;
  const int64_t a = Cell(Plsm, ax, ay, PlasmaStride), b = Cell(Plsm, bx, by, PlasmaStride);
  // The lower limit is 1 because 0 would mark the cell as unset and let a later divide compute it
  // again.
  const auto v = static_cast<int32_t>(Clamp<int64_t>(d + ((a + b + 1) >> 1), 1, 255));
  SetCell(Plsm, mx, my, PlasmaStride, v);
  return v;
}

// Sets the middle of each side and the centre, then recurses into the four quarters, which have
// those cells as corners. Cells already set keep their value and cost no draws; that is how
// adjoining quarters agree on a common edge and how MakePlasma can fix an edge in advance.
void TPlasmaState::divide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<int32_t>& Plsm) {
  // Both spans must be below 2 to stop: a strip 1 wide and 8 high still has cells between its
  // ends.
  if (int64_t(x2) - x1 < 2 && int64_t(y2) - y1 < 2) return;
  // (A stop point for each part of a few thousand cells: rare enough to cost nothing.)
  if ((int64_t(x2) - x1) * (int64_t(y2) - y1) >= 4096) StopPoint();
  ++PlasmaLevel;
  const auto xm = static_cast<int32_t>((int64_t(x1) + x2) >> 1);
  const auto ym = static_cast<int32_t>((int64_t(y1) + y2) >> 1);
  auto edge = [&](int32_t ax, int32_t ay, int32_t mx, int32_t my, int32_t bx, int32_t by) -> int64_t {
    const int32_t v = Cell(Plsm, mx, my, PlasmaStride);
    return v != 0 ? v : PlasmaAdjust(ax, ay, mx, my, bx, by, Plsm);
  };
  const int64_t top = edge(x1, y1, xm, y1, x2, y1);
  const int64_t right = edge(x2, y1, x2, ym, x2, y2);
  const int64_t bottom = edge(x1, y2, xm, y2, x2, y2);
  const int64_t left = edge(x1, y1, x1, ym, x1, y2);
  // The centre is the rounded mean of the four side values and draws nothing: 10, 20, 30 and 41
  // give 103 >> 2 = 25.
  if (Cell(Plsm, xm, ym, PlasmaStride) == 0)
    SetCell(Plsm, xm, ym, PlasmaStride, static_cast<int32_t>((top + right + bottom + left + 2) >> 2));
  // The quarters run clockwise from the top left; another order would spend the random numbers on
  // other cells.
  divide(x1, y1, xm, ym, Plsm);
  divide(xm, y1, x2, ym, Plsm);
  divide(xm, ym, x2, y2, Plsm);
  divide(x1, ym, xm, y2, Plsm);
  --PlasmaLevel;
}

// The map is built as four quadrants around (cx, cy). Finished outer edges are copied to the
// opposite side before the quadrant that needs them is divided; divide leaves set cells alone, so
// it grows the inside to fit them, and the map joins itself left to right and top to bottom.
void MakePlasma(std::vector<int32_t>& BRay, int32_t Smoothness, int32_t w, int32_t h, TPlasmaState& state) {
  state.PlasmaRange = Smoothness;
  // Sizes beyond int32 are held to its largest value.
  const auto W = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t(w)), INT32_MAX));
  const auto H = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t(h)), INT32_MAX));
  const int64_t S = state.PlasmaStride;
  // A map too small for w x h cells grows to that size (an absurd size is the
  // out-of-memory error).
  const int64_t cells = int64_t(W) * H;
  if (cells > TBitmap32::kMaxPixels) throw std::bad_alloc();
  if (static_cast<size_t>(cells) > BRay.size()) GrowZeroed(BRay, static_cast<size_t>(cells));
  // Old values must go, since divide would take a nonzero cell as already set.
  for (int64_t i0 = 0; i0 < cells; i0 += int64_t(kStopPointPixels)) {
    StopPoint();
    std::fill(BRay.begin() + static_cast<std::ptrdiff_t>(i0),
              BRay.begin() + static_cast<std::ptrdiff_t>(std::min(cells, i0 + int64_t(kStopPointPixels))), 0);
  }
  const int32_t cx = W / 2, cy = H / 2;

  SetCell(BRay, 0, 0, S, MainRandom(255));
  SetCell(BRay, cx, 0, S, MainRandom(255));
  SetCell(BRay, 0, cy, S, MainRandom(255));
  SetCell(BRay, cx, cy, S, MainRandom(255));

  auto copyColumn = [&](int64_t from, int64_t to, int64_t y0, int64_t y1) {
    for (int64_t y = y0; y <= y1; ++y) SetCell(BRay, to, y, S, Cell(BRay, from, y, S));
  };
  state.PlasmaLevel = 0;
  state.divide(0, 0, cx, cy, BRay);
  // The left edge of the top half becomes its right edge, so the second quadrant is divided
  // towards a column that matches column 0.
  copyColumn(0, int64_t(W) - 1, 0, cy);
  state.PlasmaLevel = 0;
  state.divide(cx, 0, W - 1, cy, BRay);
  // The finished top row becomes the bottom row before either lower quadrant is divided.
  for (int64_t x = 0; x <= int64_t(W) - 1; ++x) SetCell(BRay, x, int64_t(H) - 1, S, Cell(BRay, x, 0, S));
  state.PlasmaLevel = 0;
  state.divide(cx, cy, W - 1, H - 1, BRay);
  // Here the copy goes the other way: the lower right quadrant has made the right edge, and the
  // last quadrant must meet it at column 0.
  copyColumn(int64_t(W) - 1, 0, cy, int64_t(H) - 1);
  state.PlasmaLevel = 0;
  state.divide(0, cy, cx, H - 1, BRay);
}

void PlasmaToGrey(TBitmap32& bmp, const std::vector<int32_t>& map) {
  TColor32* p = bmp.Bits();
  const size_t n = static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height());
  ForEachIndexStoppable(n, [&](size_t i) {
    const auto v = static_cast<TColor32>(ClampByte(MapAt(map, i)));
    p[i] = (p[i] & 0xFF000000u) | (v << 16) | (v << 8) | v;
  });
  bmp.Changed();
}

void PlasmaThroughStrip(TBitmap32& bmp, const std::vector<int32_t>& map, const TBitmap32& strip) {
  TColor32* p = bmp.Bits();
  const size_t n = static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height());
  ForEachIndexStoppable(n, [&](size_t i) { p[i] = strip.PixelS(Clamp(MapAt(map, i), 2, 254), 2); });
  bmp.Changed();
}

// ---------------------------------------------------------------- marble

void FillMarbleTables(std::array<float, 256>& MarbleSin, std::array<float, 256>& MarbleCos, float Scale,
                      int32_t Turb) {
  for (int i = 0; i < 256; ++i) {
    const double a = static_cast<double>(i) / Turb;
    MarbleSin[static_cast<size_t>(i)] = static_cast<float>(Scale * std::sin(a));
    MarbleCos[static_cast<size_t>(i)] = static_cast<float>(Scale * std::cos(a));
  }
}

// Scales each pixel's distance from the centre by a table entry the map picks, and takes the
// magnitude as the source position, so both halves of an axis read from the low end. With W = 100,
// x = 1 and a sine entry of 0.5, dx is -50, the product -25 and sx 24.
void MarbleRemap(TBitmap32& bmp, const TBitmap32& src, const std::vector<int32_t>& xval,
                 const std::vector<int32_t>& yval, const std::array<float, 256>& MarbleSin,
                 const std::array<float, 256>& MarbleCos) {
  const int W = bmp.Width(), H = bmp.Height();
  if (src.Width() != W || src.Height() != H) return;
  // The text walks columns outer; no pixel reads another's result, so rows go outer here.
  for (int y = 0; y < H; ++y) {
    StopPoint();
    const double dy = static_cast<double>(int64_t(y) - H / 2 - 1);
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(W);
    for (int x = 0; x < W; ++x) {
      const double dx = static_cast<double>(int64_t(x) - W / 2 - 1);
      const size_t i = row + static_cast<size_t>(x);
      // A product that rounds to 0 gives -1 here, which the clamp lifts to 0.
      const int64_t sx = Clamp<int64_t>(AbsRound(dx * MarbleSin[TableIndex(MapAt(xval, i))]) - 1, 0, W - 1);
      const int64_t sy = Clamp<int64_t>(AbsRound(dy * MarbleCos[TableIndex(MapAt(yval, i))]) - 1, 0, H - 1);
      bmp.SetPixel(x, y, src.Pixel(static_cast<int>(sx), static_cast<int>(sy)));
    }
  }
  bmp.Changed();
}

int32_t MarbleShift(int32_t x, int32_t v, int32_t size, bool wrap) {
  if (size <= 0) return 0;
  // k is 4000 / size, and v / k - v / (k / 2) equals -v / k, so the shift is forward. For size
  // 400, k is 10: x = 380 with v = 50 gives 385, while x = 397 gives 402, which wraps to 2 or
  // stops at 399.
  const double k = 200.0 / size * 20.0;
  int64_t s = AbsRound(x - (v / k - v / (k / 2.0)));
  // One subtraction is enough for map values up to 255, which shift by at most about 6.4 % of
  // size.
  if (s > size - 1) s = wrap ? s - size : size - 1;
  return static_cast<int32_t>(Clamp<int64_t>(s, 0, size - 1));
}

void MarblePlusRemap(TBitmap32& bmp, const TBitmap32& src, const std::vector<int32_t>& xval,
                     const std::vector<int32_t>& yval) {
  const int W = bmp.Width(), H = bmp.Height();
  if (src.Width() != W || src.Height() != H) return;
  // Each pixel is read from the maps and the source alone: rows split freely.
  ParallelForStoppable(H, 16, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < W; ++x) {
        const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(W);
        bmp.SetPixel(x, y, src.Pixel(MarbleShift(x, MapAt(xval, i), W, true), MarbleShift(y, MapAt(yval, i), H, true)));
      }
  });
  bmp.Changed();
}

void FilterMarbleRemap(TBitmap32& B, const TBitmap32& src, const std::vector<int32_t>& xval,
                       const std::vector<int32_t>& yval, bool clamp) {
  const int W = B.Width(), H = B.Height();
  // Clearing comes before the size test, so a mismatch leaves B all 0. It also means src must not
  // be B itself, or the source would be wiped before it is read.
  B.Clear(0);
  if (src.Width() != W || src.Height() != H) return;
  for (int y = 0; y < H; ++y) {
    StopPoint();
    for (int x = 0; x < W; ++x) {
      const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(W);
      const TColor32 c =
          src.Pixel(MarbleShift(x, MapAt(xval, i), W, clamp), MarbleShift(y, MapAt(yval, i), H, clamp));
      B.SetPixelFS(static_cast<float>(x), static_cast<float>(y), c);
    }
  }
  B.Changed();
}

// ---------------------------------------------------------------- noise and spray

void AddColorNoise(TBitmap32& bmp, int32_t Amount) {
  if (Amount == 0) Amount = 1;
  const int64_t half = Amount / 2;
  // For Amount 50 the offset runs from -25 to 24, so 240 can reach 264, which is held to 255.
  auto channel = [&](int64_t c) { return static_cast<TColor32>(ClampByte(c + MainRandom(Amount) - half)); };
  TColor32* p = bmp.Bits();
  const size_t n = static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height());
  ForEachIndexStoppable(n, [&](size_t i) {
    // Separate statements fix the order of the draws; within one expression C++ leaves the order
    // of the calls open.
    const TColor32 r = channel(RedComponent(p[i]));
    const TColor32 g = channel(GreenComponent(p[i]));
    const TColor32 b = channel(BlueComponent(p[i]));
    p[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  });
  bmp.Changed();
}

void SprayPixels(TBitmap32& bmp, TBitmap32& scratch, int32_t Amount) {
  if (Amount == 0) Amount = 1;
  // The copy gives each pixel a default: one whose random source falls outside the image keeps its
  // own colour. Reading bmp while writing scratch keeps moved pixels from being moved again.
  AssignPixels(scratch, bmp);
  const int W = bmp.Width(), H = bmp.Height();
  for (int y = 0; y < H; ++y) {
    StopPoint();
    for (int x = 0; x < W; ++x) {
      const int64_t r = MainRandom(Amount);
      // 2r fits 32 unsigned bits for every r below 2^31.
      const int64_t sx = x + r - MainGenerator.Next(static_cast<uint32_t>(2 * r));
      // For r = 3 the draw is 0..5, so the offset runs from -2 to 3. Both draws come before the
      // bounds test, so a rejected source uses up the same random numbers as an accepted one.
      const int64_t sy = y + r - MainGenerator.Next(static_cast<uint32_t>(2 * r));
      if (sx >= 0 && sx < W && sy >= 0 && sy < H) scratch.SetPixel(x, y, bmp.Pixel(int(sx), int(sy)));
    }
  }
  AssignPixels(bmp, scratch);
}

// ---------------------------------------------------------------- engine operations

void TCal::MakePlasma(std::vector<int32_t>& BRay, int32_t Smoothness, int32_t w, int32_t h) {
  // The qtx:: is needed: inside this method the plain name finds the member, not the free
  // function.
  qtx::MakePlasma(BRay, Smoothness, w, h, Plasma);
}

void TCal::DoPlasma(int32_t Amount) {
  Framed(TFrame::Full, [&] {
    std::vector<int32_t> map;
    AssignZeroed(map, static_cast<size_t>(bmap.Width()) * static_cast<size_t>(bmap.Height()));
    // MakePlasma takes the row length from the state, not from w. PlasmaToGrey then reads the map
    // by pixel index, so the length must be the bitmap's width.
    Plasma.PlasmaStride = bmap.Width();
    MakePlasma(map, Amount == 0 ? 1 : Amount, bmap.Width(), bmap.Height());
    PlasmaToGrey(bmap, map);
  });
}

void TCal::DoPlasmaColor(int32_t Amount, const std::string& Map) {
  Framed(TFrame::Full, [&] {
    if (Amount == 0) Amount = 1;
    ParametersForm().LookupNamedGradient(Map);
    // 256 columns give one for each map value, and five rows contain the row 2 that
    // PlasmaThroughStrip reads.
    TBitmap32 strip(256, 5);
    ParametersForm().GradientEditor.DrawToBitmap(strip, false);
    std::vector<int32_t> map;
    AssignZeroed(map, static_cast<size_t>(bmap.Width()) * static_cast<size_t>(bmap.Height()));
    Plasma.PlasmaStride = bmap.Width();
    MakePlasma(map, Amount, bmap.Width(), bmap.Height());
    PlasmaThroughStrip(bmap, map, strip);
  });
}

namespace {

// Frees the marble maps `xval` and `yval` at the end of an operation, on every path.
class TMarbleMapsScope {
 public:
  explicit TMarbleMapsScope(TCal& cal) : FCal(cal) {}
  ~TMarbleMapsScope() {
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<int32_t>().swap(FCal.xval);
    std::vector<int32_t>().swap(FCal.yval);
  }
  TMarbleMapsScope(const TMarbleMapsScope&) = delete;
  TMarbleMapsScope& operator=(const TMarbleMapsScope&) = delete;

 private:
  TCal& FCal;
};

// Both maps of bmap's size, then a plasma into each (x first).
void MakeMarbleMaps(TCal& cal, int32_t Grit) {
  const int W = cal.bmap.Width(), H = cal.bmap.Height();
  const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
  AssignZeroed(cal.xval, n);
  AssignZeroed(cal.yval, n);
  cal.Plasma.PlasmaStride = W;
  // Both maps draw from one random stream, so exchanging these calls would change the picture for
  // a given seed.
  cal.MakePlasma(cal.xval, Grit, W, H);
  cal.MakePlasma(cal.yval, Grit, W, H);
}

}  // namespace

void TCal::Marble(int32_t Grit, float Scale, int32_t Turb) {
  Framed(TFrame::Full, [&] {
    if (Grit == 0) Grit = 1;
    if (Scale == 0) Scale = 0.001f;
    // FillMarbleTables divides by Turb, so 0 must be replaced first.
    if (Turb == 0) Turb = 1;
    AssignPixels(tBufr, bmap);
    FillMarbleTables(MarbleSin, MarbleCos, Scale, Turb);
    TMarbleMapsScope maps(*this);
    MakeMarbleMaps(*this, Grit);
    MarbleRemap(bmap, tBufr, xval, yval, MarbleSin, MarbleCos);
  });
}

void TCal::MarblePlus(int32_t Grit, float /*Scale*/, int32_t /*Turb*/) {
  // Grit 0 leaves before the frame is opened, whereas Marble takes 0 as 1.
  if (Grit == 0) return;
  Framed(TFrame::Full, [&] {
    AssignPixels(tBufr, bmap);
    TMarbleMapsScope maps(*this);
    MakeMarbleMaps(*this, Grit);
    MarblePlusRemap(bmap, tBufr, xval, yval);
  });
}

void TCal::FilterMarble(TBitmap32& B, const TBitmap32& M, int32_t Grit, float /*Scale*/, int32_t /*Turb*/,
                        bool clamp) {
  if (Grit == 0) return;
  Framed(TFrame::StepOnly, [&] {
    TMarbleMapsScope maps(*this);
    // The map stretched over the whole of tBufr, with its own resampler and draw mode.
    const TBitmap32 mapCopy = &M == &tBufr ? M : TBitmap32();
    // tBufr is resized and drawn over just below, so a map that is tBufr itself is read from the
    // copy.
    const TBitmap32& m = &M == &tBufr ? mapCopy : M;
    tBufr.SetSize(B.Width(), B.Height());
    if (!m.Empty()) tBufr.Draw(tBufr.BoundsRect(), m.BoundsRect(), m);
    const size_t n = static_cast<size_t>(B.Width()) * static_cast<size_t>(B.Height());
    AssignZeroed(xval, n);
    AssignZeroed(yval, n);
    Plasma.PlasmaStride = B.Width();
    // The maps' rows are PlasmaStride long: B's width, whatever bmap's is.
    MakeDeformationMap(xval, yval, Grit, tBufr, Plasma.PlasmaStride);
    if (&B == &tBufr) {
      const TBitmap32 source = B;
      FilterMarbleRemap(B, source, xval, yval, clamp);
    } else {
      // The stretched map is already in xval and yval, so tBufr is free to hold the source.
      AssignPixels(tBufr, B);
      FilterMarbleRemap(B, tBufr, xval, yval, clamp);
    }
  });
}

void TCal::ColorNoise(int32_t Amount) {
  Framed(TFrame::Full, [&] { AddColorNoise(bmap, Amount); });
}

void TCal::Spray(int32_t Amount) {
  Framed(TFrame::Full, [&] { SprayPixels(bmap, tBufr, Amount); });
}

void TCal::Swizzle(int32_t Amount) {
  SetPrima(bmap);
  Framed(TFrame::Full, [&] {
    // The size is noted before the wave and seamless steps, and the result is stretched back to it
    // whatever size they leave.
    const int W = bmap.Width(), H = bmap.Height();
    SineWaveUD(static_cast<float>(W), Amount == 0 ? 1 : Amount, true, true);
    Seamless4Square();
    tBufr.SetSize(W, H);
    StretchCopy(tBufr, bmap, tBufr.BoundsRect(), bmap.BoundsRect());
    AssignPixels(bmap, tBufr);
  });
}

}  // namespace qtx
