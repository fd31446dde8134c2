// Plasma, marble and noise generators of the engine.
//
// Every random number comes from MainRandom, in an order that is part of each
// operation: a kept seed must give the same pixels, so these loops stay serial.
//
// The plasma map is a grid of 32-bit cells, cell (x, y) at x + y * stride.
// 0 means "not set yet"; set cells hold 1..255, except the four seeds, which
// are drawn as 0..254. A seed drawn as 0 counts as unset like any other 0
// cell and may be recomputed later.
#pragma once

#include "engine/colour_ops.h"  // RotateLeft24

#include <array>
#include <cstdint>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// Value limited to 0..255.
constexpr int32_t ClampByte(int64_t Value) { return Value < 1 ? 0 : (Value > 254 ? 255 : static_cast<int32_t>(Value)); }

// X limited to 0..255; NaN gives 0.
double ClampFloat255(double X);


// The plasma's state, kept between calls: the row length of the map, the
// displacement range and the current recursion depth.
struct TPlasmaState {
  int32_t PlasmaStride = 0;
  int32_t PlasmaRange = 0;
  int32_t PlasmaLevel = 0;

  // Recursive subdivision of the rectangle (x1, y1)-(x2, y2) of Plsm.
  void divide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<int32_t>& Plsm);
  // Sets the cell (mx, my) from the cells (ax, ay) and (bx, by) plus a random
  // displacement; returns the value. Two draws.
  int32_t PlasmaAdjust(int32_t ax, int32_t ay, int32_t mx, int32_t my, int32_t bx, int32_t by,
                       std::vector<int32_t>& Plsm);
};

// Fills BRay with a tileable plasma of |w| x |h| using state.PlasmaStride as
// the row length (the caller sets it). Cells outside BRay read as 0 and are
// not written.
void MakePlasma(std::vector<int32_t>& BRay, int32_t Smoothness, int32_t w, int32_t h, TPlasmaState& state);

// bmp's red, green and blue := its plasma cell (map row length = bmp's width); alpha kept.
void PlasmaToGrey(TBitmap32& bmp, const std::vector<int32_t>& map);

// Every pixel of bmp := strip pixel (column v held to 2..254, row 2), v its
// plasma cell; all four bytes.
void PlasmaThroughStrip(TBitmap32& bmp, const std::vector<int32_t>& map, const TBitmap32& strip);

// MarbleSin[i] := Scale * sin(i / Turb), MarbleCos[i] := Scale * cos(i / Turb).
void FillMarbleTables(std::array<float, 256>& MarbleSin, std::array<float, 256>& MarbleCos, float Scale,
                      int32_t Turb);

// The marble remap: bmp (x, y) := src (sx, sy) with
// sx = |Round((x - W div 2 - 1) * MarbleSin[xval]) | - 1 held to 0..W-1 and
// sy likewise from yval and MarbleCos. src has bmp's size.
void MarbleRemap(TBitmap32& bmp, const TBitmap32& src, const std::vector<int32_t>& xval,
                 const std::vector<int32_t>& yval, const std::array<float, 256>& MarbleSin,
                 const std::array<float, 256>& MarbleCos);

// The shifted source column (row) of the fixed-scale marbles:
// |Round(x - (v / k - v / (k / 2)))| with k = 200 / size * 20, about
// x + v * size / 4000. A result past size - 1 wraps once (wrap) or stops at
// size - 1.
int32_t MarbleShift(int32_t x, int32_t v, int32_t size, bool wrap);

// MarblePlus's remap: bmp (x, y) := src (sx, sy), wrapping.
void MarblePlusRemap(TBitmap32& bmp, const TBitmap32& src, const std::vector<int32_t>& xval,
                     const std::vector<int32_t>& yval);

// FilterMarble's remap: B is cleared to 0 and each source pixel set into it
// with the sub-pixel setter at the whole-pixel position; clamp selects wrapping.
void FilterMarbleRemap(TBitmap32& B, const TBitmap32& src, const std::vector<int32_t>& xval,
                       const std::vector<int32_t>& yval, bool clamp);

// Random colour noise, row by row, red, green, blue: each channel +
// Random(Amount) - Amount div 2, held to 0..255; alpha := 255. Amount 0 counts as 1.
void AddColorNoise(TBitmap32& bmp, int32_t Amount);

// Spray: scratch := bmp; for every pixel (rows outer) r := Random(Amount),
// sx := x + r - Random(2r), sy := y + r - Random(2r); an inside source
// replaces the pixel in scratch; bmp := scratch. Amount 0 counts as 1.
void SprayPixels(TBitmap32& bmp, TBitmap32& scratch, int32_t Amount);

}  // namespace qtx
