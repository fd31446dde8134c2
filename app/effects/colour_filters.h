// Pixel colour filters: each pixel recoloured from itself or from a small
// neighbourhood (grain, gain/bias, channel mixer, posterize, tones, threshold,
// grayed, solarize, stamp, 2 x 2 maximum and minimum, despeckle, edge glow).
//
// Every routine starts with BeginGalleryEffect and polls for an abort once
// per row; alpha is kept and channels are saturated unless stated.
#pragma once

#include <array>
#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

enum TNoiseDistribution : int { Gaussian = 0, Uniform = 1 };

// Grain: per pixel one RandomInt(1) draw, then (for Density >= 0) an offset
// Trunc(G x Amount) (Gaussian, G from a normal source apart from the filters'
// generator) or Trunc((2 RandomFloat - 1) x Amount) (Uniform), one for all
// three channels when Monochromatic, else one each for red, green, blue.
void NoiseFilter(TBitmap32& Bitmap, int Amount, int Distribution, int Monochromatic, float Density);

// The 256-entry tables of the curve filters (built at every call).
std::array<uint8_t, 256> GainTable(float GainValue, float BiasValue);
std::array<uint8_t, 256> PosterizeTable(int Levels);
std::array<uint8_t, 256> ToneTable(int Levels);
std::array<uint8_t, 256> SolarizeTable();

void GainFilter(TBitmap32& Bitmap, float GainValue, float BiasValue);
void ChannelMixFilter(TBitmap32& Bitmap, int BlueGreen, int RedBlue, int GreenRed, int IntoRed, int IntoGreen,
                      int IntoBlue);
void PosterizeFilter(TBitmap32& Bitmap, int Levels);
void ToneFilter(TBitmap32& Bitmap, int Levels);
void ThresholdFilter(TBitmap32& Bitmap, uint8_t Low, uint8_t High, TColor32 LowColor, TColor32 HighColor);
void GrayedFilter(TBitmap32& Bitmap);
void SolarizeFilter(TBitmap32& Bitmap);
// Blurred through the engine (EngineGaussianBlur), then a soft two-colour
// threshold of R + G + B around Threshold x 765.
void StampFilter(TBitmap32& Bitmap, float Radius, float Threshold, float Softness, TColor32 Color1, TColor32 Color2);

// 2 x 2 window (above-left, above, left, self) folded from opaque black
// with MaxRGB, or from opaque white with MinRGB.
void MaximumFilter(const TBitmap32& Src, TBitmap32& Dst);
void MinimumFilter(const TBitmap32& Src, TBitmap32& Dst);
// Each channel nudged one step toward its neighbours, pair by pair.
void DespeckleFilter(const TBitmap32& Src, TBitmap32& Dst);
// Sobel magnitude / 1.8 with the weights scaled by EdgeBrightness.
void EdgeFilter(const TBitmap32& Src, TBitmap32& Dst, float EdgeBrightness);

}  // namespace qtx
