// Textures painted from noise rather than from the image: a fractal sum of one
// of five noise kinds coloured through a gradient (Brownian motion), grey
// turbulence (texture), rings and fibres (wood), light focused by a moving
// water surface (caustics), streaked noise in a metal colour (brushed metal)
// and a grey value-noise pyramid of eight levels (Perlin noise).
//
// Every routine belongs to the filter gallery: it refreshes the gallery's
// effect first, polls for an abort once per row, and draws its random numbers
// from the filters' generator in a fixed order, so a kept seed reproduces the
// same pixels. The gradient-coloured ones read a gradient string into the
// colour dialog's gradient editor (which then shows that gradient) and look
// their colours up in a strip drawn by it; a malformed string throws
// EGradientStringError before any pixel changes. Rows whose values depend on
// their position alone run on several threads; the random draws stay in the
// serial order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// In place. A fractal sum (FractalSum of kind 1..5) of the rotated noise
// coordinates, normalised by its range over a fixed sampling window of raw
// coordinates (-100 .. 100 both ways), shaped by Gain and Bias and scaled by
// Amount; grey when Monochrome, else the colour of the gradient at that value.
// Alpha is the pixel's own when Transparent, else 255. A sum that is the same
// all over the sampling window gives 0 everywhere.
void BrownianMotionFilter(TBitmap32& Bitmap, uint8_t Kind, float Scale, float Stretch, float Angle, float Amount,
                          float GainParam, float BiasParam, float H, float Octaves, float Lacunarity, float Distortion,
                          const std::vector<float>& Coefficients, bool Monochrome, bool Transparent,
                          std::string_view Gradient);

// In place: opaque grey turbulence (Turbulence2 over the octaves below
// Turbulence, or one octave of Noise2 when Turbulence is 0), shaped by Gain
// and Bias and scaled by Amount.
void TexturedFilter(TBitmap32& Bitmap, float Scale, float Stretch, float Angle, float Amount, float Turbulence,
                    float GainParam, float BiasParam);

// In place: rings of noise with turbulence, cut at GainParam, plus fibres;
// grey when Monochrome, else the gradient's colour (the strip is drawn in both
// cases). At an angle of exactly 90 or 270 degrees the fibre stretch is drawn
// anew for every row (RandomInt(50)); otherwise it is 50.
void WoodFilter(TBitmap32& Bitmap, float Scale, float Stretch, float Angle, float Rings, float Turbulence,
                float Fibres, float GainParam, bool Monochrome, bool Transparent, std::string_view Gradient);

// In place: Samples random rays per pixel bent by the slope of a noise surface
// (with Dispersion above 0 one bend per colour channel); each ray that lands
// inside the picture (not on its last row or column) adds Round(Brightness /
// Samples), at least 1, to the landing pixel's channels, held at 255. The
// picture is first cleared to BackColor unless Transparent. Samples is held to
// 0 .. 100; Scale 0 gives a flat surface.
void CausticsFilter(TBitmap32& Bitmap, float Scale, int Brightness, float Focus, float Turbulence, float Dispersion,
                    float Time, int Samples, TColor32 BackColor, bool Transparent);

// Two-bitmap form (Src only sets the size; it is neither read nor changed):
// each row of Dst is Color plus a shine arc across the width plus random noise
// of Amount (one draw per pixel when Monochrome, else one per channel in the
// order red, green, blue), blurred by a box of 2 x Radius + 1 pixels that
// wraps around the row ends (a Radius below 1 counts as 1), opaque.
void BrushedMetalFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount, TColor32 Color, float Shine,
                        bool Monochrome);

// In place: opaque grey value noise of eight levels with cells of 1 .. 128
// pixels, levels 1..7 smoothed bilinearly unless NoSmoothing. Mode 0 folds the
// levels together by Grainess; Mode k = 1..7 shows level k - 1 alone (higher
// modes count as 7). It works at the size PerlinWorkingSize gives and brings
// the result back to the bitmap's own size by the nearest pixel, each output
// pixel computed at the working pixel it reads; the bitmap never changes size.
// Rows of the output are polled: on an abort the rows already written stay and
// the rest keep their pixels.
void PerlinNoiseFilter(TBitmap32& Bitmap, uint8_t Grainess, uint8_t Mode, bool Monochrome, bool NoSmoothing);

// The working size of the Perlin noise: each side at least 129; when both are
// at least 1000 the longer side is snapped to whole thousands (9000 and above
// become 10000) and the other follows by the ratio. A side still above 10000
// (the other was below 1000) brings both down by the same factor, so no side
// ever exceeds 10000.
void PerlinWorkingSize(int& Width, int& Height);

}  // namespace qtx
