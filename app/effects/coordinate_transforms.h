// Effects that move pixels instead of recolouring them: kaleidoscope, marble,
// polar, ripple, rotate, shear, glass (displace) and refraction.
//
// All of them run one engine, TransformBitmap: for every destination pixel
// the effect's inverse mapping gives the source position it comes from; the
// source is read there bilinearly (BilinearInterpolate: all four channels,
// alpha included, truncated), positions outside the source by the edge rule
// EdgeAction. Each entry routine stores its parameters in the program-wide
// transform state, then runs the engine with its mode.
//
// Entry routines are two-bitmap routines: Src is read, Dst written (same
// size, on entry a copy of Src). Each calls BeginGalleryEffect, then
// TransformBitmap calls it again. Rows are polled for an abort; an abort
// leaves the rows not reached as they were. Marble and Refraction also work
// with Src and Dst one bitmap: later rows then read pixels already rewritten.
//
// Arguments the mapping cannot use never crash: a zero wavelength, scale or
// radius gives positions that are not numbers, which read as transparent
// black; positions beyond +-2^30 are held there; an unknown mode, polar mode
// or wave computes nothing and leaves Dst as it is.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// How positions outside the source read.
enum TEdgeAction : uint8_t {
  EdgeZero = 0,   // transparent black
  EdgeWrap = 1,   // the source tiles
  EdgeClamp = 2,  // held to the nearest edge pixel
};

// Modes of TransformBitmap (6 is not used).
enum TTransformMode : int {
  tmKaleidoscope = 0,
  tmMarble = 1,
  tmPolar = 2,
  tmRipple = 3,
  tmRotate = 4,
  tmShear = 5,
  tmDisplace = 7,
  tmRefraction = 8,
};

// Parameters of the mappings, written by the entry routines and kept between
// runs; each entry routine sets every value its mode reads.
struct TTransformState {
  uint8_t EdgeAction = EdgeWrap;  // any other value than the three reads as EdgeZero

  float KaleidoAngle = 0, KaleidoAngle2 = 0;     // radians
  float KaleidoCentreX = 0, KaleidoCentreY = 0;  // fractions of the source size
  int32_t KaleidoSides = 0;
  float KaleidoRadius = 0;
  float KaleidoCentreXAbs = 0, KaleidoCentreYAbs = 0;  // pixels

  float MarbleXScale = 0, MarbleYScale = 0, MarbleTurbulence = 0;
  std::array<float, 256> MarbleSinTable{}, MarbleCosTable{};

  uint8_t PolarMode = 0;  // 0 rectangular to polar, 1 polar to rectangular, 2 inversion in a circle
  float PolarWidth = 0, PolarHeight = 0, PolarCentreX = 0, PolarCentreY = 0, PolarRadius = 0;

  float RippleXAmplitude = 0, RippleYAmplitude = 0, RippleXWavelength = 0, RippleYWavelength = 0;
  uint8_t RippleWave = 0;  // 0 sine, 1 sawtooth, 2 triangle, 3 noise

  float RotateCos = 1, RotateSin = 0;

  float ShearXSin = 0, ShearYSin = 0, ShearXOffset = 0, ShearYOffset = 0;

  // Glass: one entry per map pixel; Refraction: the map at the source's size.
  float DisplaceAmount = 0;
  std::vector<int32_t> DisplaceXMap, DisplaceYMap;
  int32_t DisplaceMapWidth = 0, DisplaceMapHeight = 0;
};

// The program-wide transform state.
TTransformState& TransformState();
// Back to the program-start values; for tests.
void ResetTransformState();

// The engine. The area computed is the whole of Dst (a Dst of another size
// than Src is filled over its own area, reading Src by the edge rule), or,
// in the stage editor (StageEditMode without StageApplyRun or
// TransformWholeImage, any mode but refraction), the preview rectangle cut to
// the source (one that misses the source counts as none): Dst then takes the
// rectangle's size (starting from the source's pixels there when its size
// changes) and area pixel (X, Y) goes to Dst pixel (X - Left, Y - Top).
// TransformWholeImage is cleared by every run. An empty Src or Dst leaves Dst
// as it is.
void TransformBitmap(const TBitmap32& Src, TBitmap32& Dst, int Mode);

// The source pixel at (X, Y); outside the source the edge rule decides.
TColor32 EdgePixel(const TBitmap32& Src, int X, int Y, uint8_t EdgeAction);

// Folds the plane into Sides mirrored wedges around (CentreX, CentreY)
// (fractions of the size); a Radius other than 0 also folds the distance.
void KaleidoscopeFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float Angle, float Angle2,
                        float CentreX, float CentreY, int32_t Sides, float Radius);
// Moves each pixel by YScale along a noise-chosen direction (noise scale
// XScale, the direction turning Turbulence times over the noise range).
// Amount is not used.
void MarbleFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XScale, float YScale, float Amount,
                  float Turbulence);
void PolarFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, uint8_t PolarMode);
// The X wavelength divides the row coordinate, the Y wavelength the column.
void RippleFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XAmplitude, float YAmplitude,
                  float XWavelength, float YWavelength, uint8_t Wave);
// Rotation about the top-left corner.
void RotateFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float Angle);
void ShearFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t EdgeAction, float XAngle, float YAngle, float XOffset,
                 float YOffset);
// Glass: displacement by the grey slopes of Map (tiled over the image). An
// empty Map leaves Dst as it is.
void DisplaceFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Map, uint8_t EdgeAction, float Amount);
// Refraction: both axes move by Amount x (R + G + B) / 3 of Map stretched to
// the source's size (Mitchell kernel). Always the whole image. An empty Map
// leaves Dst as it is.
void RefractionFilter(const TBitmap32& Src, TBitmap32& Dst, const TBitmap32& Map, uint8_t EdgeAction, float Amount);

}  // namespace qtx
