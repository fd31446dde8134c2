// Shifts, mirrors, rotations and crop of the engine.
//
// Wrap-around sampling (RotateAngle and the radial warps) reads the image as
// endless tiles: the position is taken modulo the size, its floor and the
// next column (row) are the two taps, weighted by the fraction; each channel
// of the four-tap sum is rounded halves to even. Positions that are not
// finite read as 0.
#pragma once

#include <cstdint>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// dst takes src's size and pixels; its drawing properties stay its own.
void AssignPixels(TBitmap32& dst, const TBitmap32& src);

// The wrapped bilinear sample of src at (sx, sy); src must not be empty.
TColor32 WrappedBilinear(const TBitmap32& src, double sx, double sy);

// Wrap-around shift by (Dx, Dy): dst (x, y) = src ((x - Dx) mod W, (y - Dy) mod H).
// dst nullptr (or src itself) shifts in place; an empty src does nothing.
void RollEx(TBitmap32& src, TBitmap32* dst, int Dx, int Dy);

// Kx x Ky tiles of src in dst, then resampled (Lanczos) to vw x vh when that
// differs (0 standing for dst's size on entry). Kx, Ky below 1 count as 1.
void Spread(const TBitmap32& src, TBitmap32& dst, int Kx, int Ky, int vw, int vh);

// scratch := bmp mirrored left-right (top-bottom) with every alpha 255; bmp := scratch.
void MirrorLeftRight(TBitmap32& bmp, TBitmap32& scratch);
void MirrorTopBottom(TBitmap32& bmp, TBitmap32& scratch);

// A quarter turn clockwise through scratch (scratch (H-1-y, x) = bmp (x, y)),
// then bmp := scratch.
void QuarterTurn(TBitmap32& bmp, TBitmap32& scratch);

// Rotation by Angle degrees about (W/2, H/2) with wrapped sampling of a copy
// kept in scratch; sines in single precision. The size is kept.
void RotateWrapped(TBitmap32& bmp, TBitmap32& scratch, int Angle);

// The side of the shrunk tile of RotateSeamless: Round(W * |sin Angle|), sine in single precision.
int SeamlessRotationTile(int W, int Angle);

// Steps 4 to 6 of RotateSeamless: bmp (W x W) shrunk to N x N, laid 3 x 3 in
// scratch and bmp := the 2N x 2N window from (N div 2, N div 2) (nearest
// stretch from 2N + 1 when N is odd).
void SeamlessRotationCanvas(TBitmap32& bmp, TBitmap32& scratch, int N);

// Step 8: bmp (2N x 2N) becomes the W x W window from ((2N - W) div 2, ...),
// read with wrap-around where the window reaches past the canvas.
void SeamlessRotationWindow(TBitmap32& bmp, TBitmap32& scratch, int W);

// bmp := the |zX - aX| x |zY - aY| rectangle between the corners (either
// order); the part outside the image is transparent black.
void CropRect(TBitmap32& bmp, TBitmap32& scratch, int aX, int aY, int zX, int zY);

// For every pixel (x, y) of map: v = (R + G + B) div 3, d = Round(v * Smoothness / 100)
// held to 0..255, written to XRay and YRay at x + y * stride. Indexes beyond
// the arrays are left out.
void MakeDeformationMap(std::vector<int32_t>& XRay, std::vector<int32_t>& YRay, int Smoothness,
                        const TBitmap32& map, int stride);

}  // namespace qtx
