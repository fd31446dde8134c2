// Cell textures built on the distances to scattered feature points: a cell
// texture coloured through a gradient, crystallize (each cell filled with the
// source colour at its feature point, borders drawn or faded) and pointillize
// (round dots of the source colour on an edge colour).
//
// Feature points are not stored: each lattice cell seeds a generator of the
// filters' kind from its coordinates and NoiseOffset, so the same cell always
// yields the same points until the gallery reseeds. That makes every pixel a
// function of its position, so rows run on several threads, each with its own
// generator; the filters' generator is left where the serial walk leaves it,
// at the state after the last cell the last pixel checked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// The parameters of CellularFilter after Mode and Size.
struct TCellularParameters {
  float Stretch = 1;         // multiplies the rotated Y coordinate
  float Angle = 0;           // rotation of the texture, radians
  float Amount = 1;          // multiplies the cell value (mode 0)
  float Turbulence = 1;      // 1: one evaluation; else the odd-octave sum (mode 0)
  float GainParam = 0.5f;    // carried, not used
  float BiasParam = 0.5f;    // carried, not used
  float DistancePower = 2;   // 1 city-block, 2 Euclidean, else Minkowski with that power (not above 0: 1)
  bool UseColor = false;     // mode 0: the gradient's colour, else grey
  std::vector<float> Coefficients{1, 0, 0, 0};  // weights of the three nearest distances
  float AngleCoefficient = 0;     // weight of the nearest point's direction (0 .. 1 over a quarter turn)
  float GradientCoefficient = 0;  // weight of 1 / (dx + dy) of the nearest point (0 where that is 0)
  float Randomness = 0;      // jitter of the regular grids, 0..1
  int32_t GridType = 1;      // 0 random, 1 square, 2 hexagonal, 3 octagonal, 4 triangular (others held to 0..4)
  float EdgeThickness = 0.35f;  // modes 1 and 2
  bool FadeEdges = false;       // modes 1 and 2
  TColor32 EdgeColor = 0;       // modes 1 and 2
  float Fuzziness = 0;          // mode 2
  TColor32 Color1 = 0, Color2 = 0, Color3 = 0, Color4 = 0;  // mode 0 gradient without a gradient string
  bool Transparent = false;     // mode 0: the gradient ends transparent
  std::string Gradient;         // gradient string; empty: Color1 .. Color4
};

// The number of feature points of a random-grid cell, indexed by a draw of
// 0..8190: 8192 entries distributed by the Poisson probabilities of mean 2.5
// (values 0..9; the few entries after the last one stay 0).
const std::array<uint8_t, 8192>& PointCountTable();

// Two-bitmap form (Src and Dst of one size; Src may be Dst). Mode 0 = cell
// texture, 1 = crystallize, 2 = pointillize; any other mode changes nothing.
// Size is the cell size in pixels (0 gives one cell everywhere). The gradient
// strip (mode 0's colours) is made first, from Gradient or Color1..Color4, in
// the colour dialog's gradient editor; a malformed gradient string throws
// EGradientStringError before any pixel changes.
//
// Mends: an edge thickness of 0 draws the border only where the two nearest
// points are equally near (the limit of thinner edges, instead of a division
// by zero); pointillize's faded edges take the two distances as equal when
// both are 0; an evaluation that finds no point reads the zero point (the
// source's corner pixel) instead of a point left over from another pixel; in
// modes 1 and 2 the edge colour lies over a cell with its alpha weighed by
// the cell colour's alpha, so that a transparent part of the picture stays
// transparent instead of getting edges drawn into it.
void CellularFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t Mode, float Size, const TCellularParameters& Params);

}  // namespace qtx
