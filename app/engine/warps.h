// Wave and radial warps of the engine.
//
// The sine waves move whole columns (rows) by d = Round(sin(i / b) * h):
// with wrap-around a shifted column re-enters at the other edge; without it
// the uncovered pixels show the column's first or last pixel (at amplitudes
// near the image height the padding's fill order lets the last row win; kept).
// Shifts wrap by the true remainder, which equals wrapping once wherever one
// wrap lands inside the image (random amplitudes up to twice the size do not). Twist and FishEye sample with
// WrappedBilinear (geometry.h).
#pragma once

#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// Column (row) shifts of the sine waves: one entry per column (row).
std::vector<int> SineShifts(int count, double b, int h);

// SineWaveUD / SineWaveLR on bmp after the argument rules (a = Round(Amount),
// 0 taken as 0.001; Lenth 0 taken as 1; amplitude held to the height/width).
void SineWaveColumns(TBitmap32& bmp, TBitmap32& scratch, float Amount, int Lenth, bool peaks, bool wrap);
void SineWaveRows(TBitmap32& bmp, TBitmap32& scratch, float Amount, int Lenth, bool peaks, bool wrap);

// SineWaveBoth; with random set, the amplitudes of every pixel are drawn
// from MainRandom (x outer, y inner: first the vertical, then the horizontal).
void SineWaveBothWays(TBitmap32& bmp, TBitmap32& scratch, float UDPk, int UDHgt, float LRPk, int LRHgt, bool random);

void TwistWrapped(TBitmap32& bmp, TBitmap32& scratch, int Amount);
void FishEyeWrapped(TBitmap32& bmp, TBitmap32& scratch, float Amount);
void CircularSpiral(TBitmap32& bmp, TBitmap32& scratch);
void AstroidCurves(TBitmap32& bmp, TBitmap32& scratch, int Amount);

}  // namespace qtx
