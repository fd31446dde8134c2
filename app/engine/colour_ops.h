// Per-pixel colour operations of the engine and the map texturing that
// modulates an image by a grey map.
#pragma once

#include <array>
#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// The modulation table of the map operations: Coeff 0 taken as 0.001,
// c = Coeff / 10, entry i = c * sin(i / 255) (single precision).
std::array<float, 256> MakeMapTable(float Coeff);

// Each colour channel of bmp times the table entry of the paired map pixel's
// same channel, rounded and held to 0..255; alpha kept. Pixels pair in
// linear order (pixel j of bmp with pixel j of the map); the walk stops where
// the map ends.
void ModulateByMap(TBitmap32& bmp, const TBitmap32& map, const std::array<float, 256>& table);

struct TChromaJitter {
  float hJitter = 0, sJitter = 0, vJitter = 0, rJitter = 0, gJitter = 0, bJitter = 0, amount = 0;
  bool Flag = false;  // modulate by `MapVal` afterwards
};

// Colour jitter steered by the (grey) map: with k = MapVal2[m.B] * amount -
// amount, hue, saturation and lightness move by hJitter*0.5k, sJitter*2.5k
// and vJitter*0.5k (each held to 0..1), then red, green and blue by
// rJitter*0.5k and so on (rounded, held to 0..255); with Flag the result is
// modulated by `MapVal` like ModulateByMap. Alpha kept; pairs as ModulateByMap.
void ChromaJitterByMap(TBitmap32& bmp, const TBitmap32& map, const std::array<float, 256>& MapVal,
                       const std::array<float, 256>& MapVal2, const TChromaJitter& j);

// One pixel's 24-bit value V = B*65536 + G*256 + R turned `turns` times (none
// for turns <= 0): each turn rotates the 32-bit word left by one bit and adds
// 1 when bit 24 of the result is set; bits above 23 stay between turns.
// Returns the colour R = bits 0-7, G = 8-15, B = 16-23, alpha 255.
TColor32 RotateColorBits(TColor32 c, int32_t turns);
// Every pixel of bmp through RotateColorBits (Amount 0 taken as 1).
void RotateColors(TBitmap32& bmp, int32_t Amount);

// The four raster fills: the colour channels of every pixel combined with
// the colour's, every alpha 255.
enum class TRasterOp { XorPen, NotXorPen, MaskPen, MergePen };
void RasterFill(TBitmap32& bmp, TColor32 color, TRasterOp op);

// R, G, B := 255 - value; alpha kept.
void NegateColors(TBitmap32& bmp);
// Each colour channel c := c + Round(c * 0.03), held to 255.
void BrightenColors(TBitmap32& bmp);
// Each colour channel c := curve[c].
void ApplyCurve(TBitmap32& bmp, const std::array<int16_t, 256>& curve);
// Pixels whose channels all lie within Tol of `from` (windows held to
// 0..255) take the colour `to`, keeping their alpha.
void ExchangeColor(TBitmap32& bmp, TColor32 from, TColor32 to, uint16_t Tol);

// The 32-bit value rotated left by one bit, plus 1 when bit 24 of the result
// is set (the former bit 23 re-enters at bit 0).
int32_t RotateLeft24(int32_t Value);

}  // namespace qtx
