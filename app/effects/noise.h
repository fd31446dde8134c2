// Noise primitives and small arithmetic helpers of the procedural effects.
//
// Gradient (Perlin) noise in one, two and three dimensions over shared
// lattice tables, two turbulence sums, a sparse-convolution noise over an
// impulse table, a nearest-feature-point distance, the fractal sum of the
// Brownian Motion effect, and the helpers the colour and texture filters
// share (bias, gain, smooth step, colour mixing, bilinear interpolation).
// The tables are program-wide: the gallery rebuilds them through
// ReseedPerlinNoise whenever it reseeds the filters' generator, so every
// effect of one run sees the same noise. Values are single precision; each
// step is stored back as a float.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gr32/color32.h"
#include "numerics/numerics.h"

namespace qtx {

struct TRandomLcg;

constexpr int PerlinSize = 256;
constexpr int PerlinMask = 255;
constexpr int PerlinOffset = 4096;
constexpr int ImpulseTableSize = 256;
constexpr int ImpulseMask = 255;
constexpr int SparseDivisor = 3;
constexpr int CatRomSampleRate = 100;
constexpr int CatRomEntries = 401;
constexpr int DefaultImpulseSeed = 665;

constexpr int kPerlinTableLength = 2 * PerlinSize + 2;

struct TPerlinTables {
  std::array<int32_t, kPerlinTableLength> Perm{};
  std::array<float, kPerlinTableLength> G1{};
  std::array<std::array<float, 2>, kPerlinTableLength> G2{};
  std::array<std::array<float, 3>, kPerlinTableLength> G3{};
  bool Ready = false;
};

// The unit's tables, read only outside the builders below.
const TPerlinTables& PerlinTables();
const std::array<float, 4 * ImpulseTableSize>& ImpulseTable();
const std::array<float, CatRomEntries>& CatRomTable();
bool ImpulseTableBuilt();
extern const std::array<uint8_t, 256> SparsePerm;

// Enters the per-cell seeds of the cellular noises; the gallery sets it to
// RandomInt(50) before each ReseedPerlinNoise. It is 0 until then (and after
// one reseed in fifty), where CellularBasis takes 571 in its place so that
// the cells of a row still differ.
int32_t& NoiseOffset();

// Builds the Perlin tables from the filters' generator.
void PerlinNoise();
// PerlinNoise, then InitImpulseTable(RandomInt(665)).
void ReseedPerlinNoise();
// Seeds the filters' generator with Seed and fills the impulse and spline tables.
void InitImpulseTable(int32_t Seed);
// Back to the program-start state (no tables built); for tests.
void ResetNoiseTables();

float Noise1(float X);
float Noise2(float X, float Y);
float Noise3(float X, float Y, float Z);
// Sum of |Noise2| over octaves F = 1, 2, 4, ... while F < Octaves (at least one).
float Turbulence2(float X, float Y, float Octaves);
float Turbulence3(float X, float Y, float Z, float Octaves);
// The CatRom spline of a squared distance: 1 at 0, 0 from 4 on.
float CatRomLookup(float Q);
float SparseNoise2(float X, float Y);
// Coefficients[0] x the distance to the nearest feature point (reseeds the
// filters' generator once per cell it checks).
float CellularBasis(float X, float Y, const std::vector<float>& Coefficients);
float FractalBasis(uint8_t Kind, float X, float Y, float Distortion, const std::vector<float>& Coefficients);
float FractalSum(uint8_t Kind, float X, float Y, float Octaves, float Lacunarity, const std::vector<float>& Exponents,
                 float Distortion, const std::vector<float>& Coefficients);
// The same with the cellular kind's per-cell seeds and draws in Generator
// instead of the filters' generator. Each cell reseeds it, so the values
// depend on the position alone and rows can be computed on several threads,
// each with a generator of its own (the Perlin and impulse tables must be
// built before).
float CellularBasis(float X, float Y, const std::vector<float>& Coefficients, TRandomLcg& Generator);
float FractalBasis(uint8_t Kind, float X, float Y, float Distortion, const std::vector<float>& Coefficients,
                   TRandomLcg& Generator);
float FractalSum(uint8_t Kind, float X, float Y, float Octaves, float Lacunarity, const std::vector<float>& Exponents,
                 float Distortion, const std::vector<float>& Coefficients, TRandomLcg& Generator);
// Trunc(Octaves) + 1 exponents F^-H for F = 1, L, L^2, ...
std::vector<float> MakeFractalExponents(float H, float Lacunarity, float Octaves);

// The rotated noise coordinates of the texture effects for pixel (X, Y), single
// precision: NX = (cos A x X + sin A x Y) / Scale, NY = (-sin A x X + cos A x
// Y) / Scale x Stretch (Stretch multiplies, so values below 1 lengthen the
// texture along NY's axis). A Scale of 0 gives (0, 0) everywhere.
class TNoiseCoordinates {
 public:
  TNoiseCoordinates(float Scale, float Stretch, float Angle);
  void At(int X, int Y, float& NX, float& NY) const {
    const float x = static_cast<float>(X), y = static_cast<float>(Y);
    NX = (FCos * x + FSin * y) / FScale;
    NY = (-FSin * x + FCos * y) / FScale * FStretch;
  }

 private:
  float FCos, FSin, FScale, FStretch;
};

// ---------------------------------------------------------------- helpers

int32_t ModInt(int32_t A, int32_t B);
float ModFloat(float A, float B);
int32_t FloorInt(float X);
float SCurve(float T);
float Lerp(float T, float A, float B);
float Triangle(float X);
float Bias(float A, float B);
float Gain(float A, float B);
float SmoothStep(float Lower, float Upper, float X);
// Trunc(A + T x (B - A)) in single precision. Inline: the smear strokes mix
// millions of pixels with it.
inline int32_t LerpChannel(float T, int32_t A, int32_t B) {
  const float v = static_cast<float>(A) + T * static_cast<float>(B - A);
  // Within the 32-bit range the conversion truncates by itself.
  return (v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int32_t>(v) : static_cast<int32_t>(Trunc(v));
}
// Per channel, alpha included, LerpChannel of the two colours (T in 0..1),
// packed without clamping (callers keep T within 0..1).
inline TColor32 MixColors(float T, TColor32 C1, TColor32 C2) {
  TColor32 out = 0;
  for (int s = 24; s >= 0; s -= 8) {
    const int32_t v = LerpChannel(T, int32_t((C1 >> s) & 0xFF), int32_t((C2 >> s) & 0xFF));
    out += static_cast<TColor32>(v) << s;
  }
  return out;
}
// Red, green and blue the larger (smaller) of the two; alpha of B.
TColor32 MaxRGB(TColor32 A, TColor32 B);
TColor32 MinRGB(TColor32 A, TColor32 B);
// Per channel, alpha included: Trunc((1 - YW) x ((1 - XW) x NW + XW x NE) +
// YW x ((1 - XW) x SW + XW x SE)) in single precision, held to 0..255 (NaN
// gives 0). Inline and four channels at once, as the coordinate transforms
// call it for every pixel.
inline TColor32 BilinearInterpolate(float XW, float YW, TColor32 NW, TColor32 NE, TColor32 SW, TColor32 SE) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto widen = [zero](TColor32 c) {
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(c));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, zero), zero));
  };
  const __m128 xw = _mm_set1_ps(XW), xw1 = _mm_set1_ps(1 - XW), yw = _mm_set1_ps(YW), yw1 = _mm_set1_ps(1 - YW);
  const __m128 a = _mm_add_ps(_mm_mul_ps(xw1, widen(NW)), _mm_mul_ps(xw, widen(NE)));
  const __m128 b = _mm_add_ps(_mm_mul_ps(xw1, widen(SW)), _mm_mul_ps(xw, widen(SE)));
  __m128 v = _mm_add_ps(_mm_mul_ps(yw1, a), _mm_mul_ps(yw, b));
  // max(v, 0) gives 0 for a NaN (its second operand), then at most 255.
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  __m128i i = _mm_cvttps_epi32(v);
  i = _mm_packs_epi32(i, i);
  return static_cast<TColor32>(_mm_cvtsi128_si32(_mm_packus_epi16(i, i)));
#else
  TColor32 out = 0;
  for (int s = 24; s >= 0; s -= 8) {
    auto ch = [s](TColor32 c) { return static_cast<float>((c >> s) & 0xFF); };
    const float v = (1 - YW) * ((1 - XW) * ch(NW) + XW * ch(NE)) + YW * ((1 - XW) * ch(SW) + XW * ch(SE));
    const float held = v >= 0 ? (v <= 255 ? v : 255.0f) : 0.0f;  // NaN too
    out |= static_cast<TColor32>(held) << s;
  }
  return out;
#endif
}

}  // namespace qtx
