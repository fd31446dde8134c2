// The formula pattern renderer behind DrawFractac.
//
// Concentric rings about the centre of a virtual canvas (2048 x 2048 points)
// are traced by unit moves; every point the walk steps on evaluates one of
// twelve trigonometric formulas and is coloured from row 2 of the current
// gradient strip (engine/effect_conventions.h) by the formula's value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gr32/bitmap32.h"

namespace qtx {

struct TFractac {
  uint16_t CanvasWidth = 2048, CanvasHeight = 2048;
  float Scale = 1;          // canvas points per bitmap pixel
  int32_t ValueCap = 65535;
  int32_t Stripes = 1;      // S
  float Zoom = 1;           // z
  int32_t Formula = 1;      // 1..12; another number leaves the colour index alone
  int32_t R = 2;            // radius of the current ring
  uint32_t ColorIndex = 1;  // the last formula value (read as 16 bits)
  int32_t Cx = 1024, Cy = 1024;
  int32_t X = 0, Y = 0;     // the walk's position
};

// R := 2; colour index := 1; centre := half the canvas.
void ResetFractac(TFractac& f);

// The unit moves of the ring walk: 1 up, 2 up-right, 3 right, 4 down-right,
// 5 down, 6 down-left, 7 left, 8 up-left.
void ApplyRingMove(int move, int32_t& x, int32_t& y);

// Calls move(m) for every unit move of a ring of radius r traced clockwise
// from its leftmost point (four quadrants of a midpoint walk).
template <typename Move>
void RingMoves(int r, Move&& move) {
  const int D = 2 * r - 1;
  for (int q = 0; q < 4; ++q) {
    const int A = 2 * q + 1, G = 2 * q + 2, B = (2 * q + 2) % 8 + 1;  // 9 wraps to 1
    int k = 1, m = D, e = m - 1;
    while (m >= 0) {
      if (2 * e < 0) {
        m -= 2;
        if (2 * e + k < 0) {
          e += m;
          move(B);
        } else {
          k += 2;
          e += m - k;
          move(G);
        }
      } else {
        k += 2;
        if (2 * e - m >= 0) {
          e -= k;
          move(A);
        } else {
          m -= 2;
          e += m - k;
          move(G);
        }
      }
    }
  }
}

// One ring of radius r about (cx, cy), starting at (cx - r, cy); every point
// is plotted with PlotRingPoint.
void WalkRing(TFractac& f, TBitmap32& bmp, uint16_t cx, uint16_t cy, uint16_t r);

// Applies the move, then (for a point on the canvas, bounds included) sets
// the colour index from the formula and plots its colour: a sub-pixel set
// at (x / scale, y / scale) and a blended set at the rounded position.
void PlotRingPoint(TFractac& f, TBitmap32& bmp, int move);

// The formula's value v at (x, y); index := Trunc(|v| * S) capped at the value cap.
// Formula numbers outside 1..12 leave the index as it was.
void FormulaIndex(TFractac& f, int32_t n, int32_t x, int32_t y);
// The bare value v of formula n (1..12) at (x, y) for ring radius R and zoom z.
double FormulaValue(int32_t n, int32_t x, int32_t y, int32_t R, float z);

// The strip colour of an index: 65535 is opaque black; above 255 the index
// runs back and forth along the strip (period 510); 0 reads column 1 and 255
// column 254. Reads row 2 of the current gradient strip (0 without one).
TColor32 FractacColor(uint16_t index);

// The radius of the next ring: Round(R + scale), at least R + 1.
int32_t NextRingRadius(int32_t R, float scale);

// Every pixel (in memory order, all but the last) whose grey level is 0
// takes the value of the next pixel when that one's grey is not 0.
void FillBlackFromRight(TBitmap32& bmp);

// The rings until the radius passes the canvas corners, then
// FillBlackFromRight and the edge smoothing (through scratch).
void RenderFractac(TFractac& f, TBitmap32& bmp, TBitmap32& scratch);

// The formula number DrawFractac takes for a gradient style ordinal.
int32_t FractacFormulaNumber(int32_t Value);

// The 256 x 5 strip DrawFractac colours from, drawn by the texture
// parameters' gradient editor after it was given the gradient preset named
// Map, or two stops c0 at 0 and c1 at 1 when Map is empty. Throws
// EGradientStringError for a malformed preset (the editor keeps its gradient).
std::unique_ptr<TBitmap32> MakeFractacStrip(const std::string& Map, TColor32 c0, TColor32 c1);

}  // namespace qtx
