/*
 * Computes gradient, sparse-convolution and cellular noise, and sums of them over octaves. The
 * tables and the cell offset are file-wide state without a lock. The gradient functions build
 * their tables on first use and SparseNoise2 builds its own, so code that samples on several
 * threads has to build both beforehand. Building draws from the random generator, so the first
 * sample can also move that sequence on. FractalSum calls FractalBasis once per octave, which
 * picks the noise by kind. The overloads without a generator argument pass the shared
 * FilterGenerator on.
 */
#include "effects/noise.h"

#include <algorithm>
#include <cmath>

#include "numerics/numerics.h"
#include "numerics/random.h"

namespace qtx {

namespace {

TPerlinTables gPerlin;
// Four floats per impulse: x and y inside its cell, a value SparseNoise2 does not read, and a
// signed weight.
std::array<float, 4 * ImpulseTableSize> gImpulse{};
// Indexed by 100 times the squared distance, so entries 0 to 400 span distances 0 to 2 and a
// lookup needs no square root.
std::array<float, CatRomEntries> gCatRom{};
bool gImpulseBuilt = false;
int32_t gNoiseOffset = 0;

// A drawn gradient component: (R mod 512 - 256) / 256.
float DrawComponent() { return static_cast<float>(static_cast<int32_t>(RandomInt(0x7FFFFFFF) % 512) - 256) / 256.0f; }

// Normalises in place; a drawn vector of length 0 becomes the first axis.
template <size_t N>
void Normalise(std::array<float, N>& v) {
  float sq = 0;
  for (float c : v) sq += c * c;
  const float len = std::sqrt(sq);
  // Dividing by a zero length would put NaN into the table and into each noise value that reads
  // the entry.
  if (len == 0) {
    v.fill(0.0f);
    v[0] = 1.0f;
    return;
  }
  for (float& c : v) c /= len;
}

// Lattice cell, cell fraction and fraction - 1 of one coordinate.
struct TLattice {
  int32_t B0, B1;
  float R0, R1;
};

TLattice LatticeOf(float V) {
  const float T = V + static_cast<float>(PerlinOffset);
  TLattice l{0, 1, 0.0f, -1.0f};
  if (!std::isfinite(T)) return l;  // no cell to take: the lattice corner
  float t;
  // The bound keeps the cast to int32 defined; a float outside that range must not reach it.
  if (std::fabs(T) < 2147483648.0f) {
    // The integer part through int32; its two's complement bits are the
    // low eight bits of the cell.
    const int32_t i = static_cast<int32_t>(T);
    t = static_cast<float>(i);
    l.B0 = i & PerlinMask;
  } else {
    // Beyond 2^31 a float has no fraction; the exact double remainder gives
    // the low eight bits (two's complement bits for negative values).
    t = T;
    l.B0 = (static_cast<int32_t>(std::fmod(static_cast<double>(t), 256.0)) + 256) & PerlinMask;
  }
  // Cell 255 is followed by cell 0, so the noise repeats every 256 units.
  l.B1 = (l.B0 + 1) & PerlinMask;
  l.R0 = T - t;
  l.R1 = l.R0 - 1.0f;
  return l;
}

void EnsurePerlin() {
  if (!gPerlin.Ready) PerlinNoise();
}

}  // namespace

const std::array<uint8_t, 256> SparsePerm = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70,  213, 69,  158, 33,  252, 5,   82,  173, 133, 222, 139,
    174, 27,  9,   71,  90,  246, 75,  130, 91,  191, 169, 138, 2,   151, 194, 235, 81,  7,   25,  113, 228, 159,
    205, 253, 134, 142, 248, 65,  224, 217, 22,  121, 229, 63,  89,  103, 96,  104, 156, 17,  201, 129, 36,  8,
    165, 110, 237, 117, 231, 56,  132, 211, 152, 20,  181, 111, 239, 218, 170, 163, 51,  172, 157, 47,  80,  212,
    176, 250, 87,  49,  99,  242, 136, 189, 162, 115, 44,  43,  124, 94,  150, 16,  141, 247, 32,  10,  198, 223,
    255, 72,  53,  131, 84,  57,  220, 197, 58,  50,  208, 11,  241, 28,  3,   192, 62,  202, 18,  215, 153, 24,
    76,  41,  15,  179, 39,  46,  55,  6,   128, 167, 23,  188, 106, 34,  187, 140, 164, 73,  112, 182, 244, 195,
    227, 13,  35,  77,  196, 185, 26,  200, 226, 119, 31,  123, 168, 125, 249, 68,  183, 230, 177, 135, 160, 180,
    12,  1,   243, 148, 102, 166, 38,  238, 251, 37,  240, 126, 64,  74,  161, 40,  184, 149, 171, 178, 101, 66,
    29,  59,  146, 61,  254, 107, 42,  86,  154, 4,   236, 232, 120, 21,  233, 209, 45,  98,  193, 114, 78,  19,
    206, 14,  118, 127, 48,  79,  147, 85,  30,  207, 219, 54,  88,  234, 190, 122, 95,  67,  143, 109, 137, 214,
    145, 93,  92,  100, 245, 0,   216, 186, 60,  83,  105, 97,  204, 52};

const TPerlinTables& PerlinTables() { return gPerlin; }
const std::array<float, 4 * ImpulseTableSize>& ImpulseTable() { return gImpulse; }
const std::array<float, CatRomEntries>& CatRomTable() { return gCatRom; }
bool ImpulseTableBuilt() { return gImpulseBuilt; }
int32_t& NoiseOffset() { return gNoiseOffset; }

// The order of draws is part of the result: six per entry (one, two, then three components), then
// 256 for the shuffle, 1792 in all. Reordering them changes the noise a given seed produces.
void PerlinNoise() {
  for (int i = 0; i < PerlinSize; ++i) {
    // Starting again from the identity makes a rebuild depend on the draws alone, not on the
    // previous shuffle.
    gPerlin.Perm[i] = i;
    gPerlin.G1[i] = DrawComponent();
    for (float& c : gPerlin.G2[i]) c = DrawComponent();
    Normalise(gPerlin.G2[i]);
    for (float& c : gPerlin.G3[i]) c = DrawComponent();
    Normalise(gPerlin.G3[i]);
  }
  for (int i = PerlinSize - 1; i >= 0; --i) {
    const int k = static_cast<int>(RandomInt(0x7FFFFFFF) % 256);
    std::swap(gPerlin.Perm[i], gPerlin.Perm[k]);
  }
  // Repeats the start of each table past entry 255, so that a permuted value plus a cell number,
  // at most 255 + 255 = 510, needs no mask. The loop must ascend: entries 256 and 257, read by the
  // last two steps, are written by the first two.
  for (int i = 0; i < PerlinSize + 2; ++i) {
    gPerlin.Perm[PerlinSize + i] = gPerlin.Perm[i];
    gPerlin.G1[PerlinSize + i] = gPerlin.G1[i];
    gPerlin.G2[PerlinSize + i] = gPerlin.G2[i];
    gPerlin.G3[PerlinSize + i] = gPerlin.G3[i];
  }
  gPerlin.Ready = true;
}

void ReseedPerlinNoise() {
  PerlinNoise();
  InitImpulseTable(static_cast<int32_t>(RandomInt(665)));
}

// Restarts the shared generator and leaves it 1024 draws past Seed, so a caller's own random
// sequence does not continue across this call.
void InitImpulseTable(int32_t Seed) {
  FilterSeed() = static_cast<uint32_t>(Seed);
  for (int k = 0; k < ImpulseTableSize; ++k) {
    gImpulse[4 * k] = static_cast<float>(RandomFloat());
    gImpulse[4 * k + 1] = static_cast<float>(RandomFloat());
    // SparseNoise2 does not use this value, but its draw takes a place in the sequence; without it
    // the later entries would change.
    gImpulse[4 * k + 2] = static_cast<float>(RandomFloat());
    gImpulse[4 * k + 3] = static_cast<float>(1.0 - 2.0 * RandomFloat());
  }
  // Entry j holds the spline at distance sqrt(j / 100), in two pieces that meet at 0 for distance
  // 1. Entry 0 is 1, entry 25 (distance 0.5) is 0.5625, entry 225 (distance 1.5) is -0.0625 and
  // entry 400 is 0.
  for (int j = 0; j < CatRomEntries; ++j) {
    const float D = std::sqrt(static_cast<float>(j) / 100.0f);
    gCatRom[j] = D < 1 ? 0.5f * (D * D * (3 * D - 5) + 2) : 0.5f * (D * (D * (5 - D) - 8) + 4);
  }
  gImpulseBuilt = true;
}

void ResetNoiseTables() {
  gPerlin = TPerlinTables{};
  gImpulse.fill(0);
  gCatRom.fill(0);
  gImpulseBuilt = false;
  gNoiseOffset = 0;
}

// Blends the ramps of the two neighbouring lattice points. At a whole X both R0 and the blend
// weight are 0, so the result is 0.
float Noise1(float X) {
  EnsurePerlin();
  const TLattice x = LatticeOf(X);
  const auto& P = gPerlin.Perm;
  const float sx = SCurve(x.R0);
  const float u = x.R0 * gPerlin.G1[P[x.B0]];
  const float v = x.R1 * gPerlin.G1[P[x.B1]];
  return 2.3f * Lerp(sx, u, v);
}

float Noise2(float X, float Y) {
  EnsurePerlin();
  const TLattice x = LatticeOf(X), y = LatticeOf(Y);
  const auto& P = gPerlin.Perm;
  // Permuting the x cell before adding the y cell scatters the gradient indices; the sum stays
  // within the repeated part of Perm.
  const int i = P[x.B0], j = P[x.B1];
  const int b00 = P[i + y.B0], b10 = P[j + y.B0], b01 = P[i + y.B1], b11 = P[j + y.B1];
  const float sx = SCurve(x.R0), sy = SCurve(y.R0);
  auto dot = [&](int k, float a, float b) { return a * gPerlin.G2[k][0] + b * gPerlin.G2[k][1]; };
  const float a = Lerp(sx, dot(b00, x.R0, y.R0), dot(b10, x.R1, y.R0));
  const float b = Lerp(sx, dot(b01, x.R0, y.R1), dot(b11, x.R1, y.R1));
  return 1.5f * Lerp(sy, a, b);
}

float Noise3(float X, float Y, float Z) {
  EnsurePerlin();
  const TLattice x = LatticeOf(X), y = LatticeOf(Y), z = LatticeOf(Z);
  const auto& P = gPerlin.Perm;
  const int i = P[x.B0], j = P[x.B1];
  const int b00 = P[i + y.B0], b10 = P[j + y.B0], b01 = P[i + y.B1], b11 = P[j + y.B1];
  const float sx = SCurve(x.R0), sy = SCurve(y.R0), sz = SCurve(z.R0);
  auto dot = [&](int k, float a, float b, float c) {
    const auto& g = gPerlin.G3[k];
    return a * g[0] + b * g[1] + c * g[2];
  };
  // The z cell is added to the permuted corner index without another lookup, reaching at most 510
  // in G3. This is the face at z.B0; d is the opposite face, and sz blends the two.
  const float c = Lerp(sy, Lerp(sx, dot(b00 + z.B0, x.R0, y.R0, z.R0), dot(b10 + z.B0, x.R1, y.R0, z.R0)),
                       Lerp(sx, dot(b01 + z.B0, x.R0, y.R1, z.R0), dot(b11 + z.B0, x.R1, y.R1, z.R0)));
  const float d = Lerp(sy, Lerp(sx, dot(b00 + z.B1, x.R0, y.R0, z.R1), dot(b10 + z.B1, x.R1, y.R0, z.R1)),
                       Lerp(sx, dot(b01 + z.B1, x.R0, y.R1, z.R1), dot(b11 + z.B1, x.R1, y.R1, z.R1)));
  return 1.5f * Lerp(sz, c, d);
}

// Octaves is a limit on the frequency, not a count: 4 gives the two terms F = 1 and 2, and 5 adds
// F = 4.
float Turbulence2(float X, float Y, float Octaves) {
  float T = 0, F = 1;
  // Written as "until not below" so that a NaN octave count ends after one octave.
  do {
    T += std::fabs(Noise2(F * X, F * Y)) / F;
    F *= 2;
  } while (F < Octaves);
  return T;
}

// Octaves is a count here: 2.5 adds octaves weighted 1 and 1/2, then half of the next one at 1/4.
// X and Y double from octave to octave while Z stays the same.
float Turbulence3(float X, float Y, float Z, float Octaves) {
  X += 371;
  Y += 529;
  float V = 0, F = 1;
  // More octaves than a float can double through add nothing; the bound keeps
  // huge counts finite.
  const int64_t last = std::min<int64_t>(Trunc(Octaves - 1), 99);
  for (int64_t i = 0; i <= last; ++i) {
    V += Noise3(X, Y, Z) / F;
    X *= 2;
    Y *= 2;
    F *= 2;
  }
  const float rest = Octaves - static_cast<float>(Trunc(Octaves));
  if (rest != 0) V += rest * Noise3(X, Y, Z) / F;
  return V;
}

float CatRomLookup(float Q) {
  if (Q >= 4) return 0;
  // Rounds to the nearest entry: Q = 0.25 reads entry 25. Just below 4 the index rounds to 400,
  // the reason the table has 401 entries.
  const int32_t i = FloorInt(Q * 100 + 0.5f);
  return i >= 0 && i < CatRomEntries ? gCatRom[i] : 0.0f;
}

// Sums 64 terms, four impulses from each of 16 cells, each weighted by the spline of its squared
// distance.
float SparseNoise2(float X, float Y) {
  if (!gImpulseBuilt) InitImpulseTable(DefaultImpulseSeed);
  const int32_t IX = FloorInt(X), IY = FloorInt(Y);
  const float FX = X - static_cast<float>(IX), FY = Y - static_cast<float>(IY);
  float sum = 0;
  for (int i = -2; i <= 1; ++i) {
    for (int j = -2; j <= 1; ++j) {
      // Unsigned sums wrap instead of overflowing, and the mask turns cell -1 into 255, so the
      // pattern repeats every 256 cells along both axes.
      const uint32_t inner = SparsePerm[(static_cast<uint32_t>(IY) + static_cast<uint32_t>(j)) & 255u];
      int h = SparsePerm[(static_cast<uint32_t>(IX) + static_cast<uint32_t>(i) + inner) & 255u];
      for (int n = 0; n < 4; ++n) {
        // Steps before reading, so hash 254 takes impulses 255, 0, 1 and 2.
        h = (h + 1) & ImpulseMask;
        const float dx = FX - (static_cast<float>(i) + gImpulse[4 * h]);
        const float dy = FY - (static_cast<float>(j) + gImpulse[4 * h + 1]);
        sum += CatRomLookup(dx * dx + dy * dy) * gImpulse[4 * h + 3];
      }
    }
  }
  return sum / SparseDivisor;
}

float CellularBasis(float X, float Y, const std::vector<float>& Coefficients) {
  return CellularBasis(X, Y, Coefficients, FilterGenerator);
}

// Tests the point's own cell, then a neighbour only when the shared border is closer than the best
// distance so far. With FX = 0.3, FY = 0.6 and a best of 0.35, only the left column (0.35 > 0.3)
// is visited. This relies on fractions in 0..1, which truncation gives for coordinates from 0 up.
float CellularBasis(float X, float Y, const std::vector<float>& Coefficients, TRandomLcg& Generator) {
  double nearest = 1e14;
  const int32_t IX = static_cast<int32_t>(Clamp<int64_t>(Trunc(X), INT32_MIN, INT32_MAX));
  const int32_t IY = static_cast<int32_t>(Clamp<int64_t>(Trunc(Y), INT32_MIN, INT32_MAX));
  const float FX = X - static_cast<float>(IX), FY = Y - static_cast<float>(IY);
  // NoiseOffset is the factor of the cell column in the cell seeds. At 0 (the
  // value before the gallery's first reseed, and one reseed in fifty) every
  // cell of a row would get the same points and the pattern would repeat cell
  // after cell; the factor is then 571, the one the cellular effects use at
  // that offset. No draw is added or dropped.
  const uint32_t column = gNoiseOffset != 0 ? static_cast<uint32_t>(gNoiseOffset) : 571u;
  auto check = [&](float px, float py, int32_t cx, int32_t cy) {
    // Seeding from the cell numbers gives a cell the same four points from whichever side it is
    // visited. With offset 7, cell (2, 3) gets 14 + 69 + 571 = 654.
    Generator.Seed = column * static_cast<uint32_t>(cx) + 23u * static_cast<uint32_t>(cy) + 571u;
    for (int k = 0; k < 4; ++k) {
      const float fx = static_cast<float>(Generator.NextFloat());
      const float fy = static_cast<float>(Generator.NextFloat());
      const float dx = std::fabs(px - fx), dy = std::fabs(py - fy);
      const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
      if (d < nearest) nearest = d;
    }
    // The minimum is shared by all calls, so the result is the best over the cells checked so far,
    // not this cell's own.
    return nearest;
  };
  double F1 = check(FX, FY, IX, IY);
  if (F1 > FY) F1 = check(FX, FY + 1, IX, IY - 1);
  if (F1 > 1 - FY) F1 = check(FX, FY - 1, IX, IY + 1);
  if (F1 > FX) {
    F1 = check(FX + 1, FY, IX - 1, IY);
    if (F1 > FY) F1 = check(FX + 1, FY + 1, IX - 1, IY - 1);
    if (F1 > 1 - FY) F1 = check(FX + 1, FY - 1, IX - 1, IY + 1);
  }
  if (F1 > 1 - FX) {
    F1 = check(FX - 1, FY, IX + 1, IY);
    if (F1 > FY) F1 = check(FX - 1, FY + 1, IX + 1, IY - 1);
    if (F1 > 1 - FY) F1 = check(FX - 1, FY - 1, IX + 1, IY + 1);
  }
  const float c0 = Coefficients.empty() ? 0.0f : Coefficients[0];
  return static_cast<float>(c0 * F1);
}

float FractalBasis(uint8_t Kind, float X, float Y, float Distortion, const std::vector<float>& Coefficients) {
  return FractalBasis(Kind, X, Y, Distortion, Coefficients, FilterGenerator);
}

float FractalBasis(uint8_t Kind, float X, float Y, float Distortion, const std::vector<float>& Coefficients,
                   TRandomLcg& Generator) {
  switch (Kind) {
    case 1: return Noise2(X, Y);
    case 2: return std::fabs(Noise2(X, Y));
    case 3: {
      // The two half-unit shifts make n1 and n2 differ; sampled at one position they would be
      // equal and move the point only along the diagonal.
      const float n1 = Noise2(X + 0.5f, Y) * Distortion;
      const float n2 = Noise2(X, Y + 0.5f) * Distortion;
      return Noise2(X + n1, Y + n2);
    }
    case 4: return SparseNoise2(X, Y);
    case 5: return CellularBasis(X, Y, Coefficients, Generator);
    default: return 0;
  }
}

float FractalSum(uint8_t Kind, float X, float Y, float Octaves, float Lacunarity, const std::vector<float>& Exponents,
                 float Distortion, const std::vector<float>& Coefficients) {
  return FractalSum(Kind, X, Y, Octaves, Lacunarity, Exponents, Distortion, Coefficients, FilterGenerator);
}

float FractalSum(uint8_t Kind, float X, float Y, float Octaves, float Lacunarity, const std::vector<float>& Exponents,
                 float Distortion, const std::vector<float>& Coefficients, TRandomLcg& Generator) {
  X += 371;
  Y += 529;
  float V = 0;
  auto exponent = [&](int64_t i) { return i >= 0 && i < int64_t(Exponents.size()) ? Exponents[size_t(i)] : 0.0f; };
  // Octaves without an exponent would add 0, so the loop stops at the end of the list. Octaves =
  // 2.5 with three exponents adds two full terms, then half a term with the third.
  const int64_t whole = std::min<int64_t>(Trunc(Octaves), int64_t(Exponents.size()));
  for (int64_t i = 0; i < whole; ++i) {
    V += FractalBasis(Kind, X, Y, Distortion, Coefficients, Generator) * exponent(i);
    X *= Lacunarity;
    Y *= Lacunarity;
  }
  const float rest = Octaves - static_cast<float>(Trunc(Octaves));
  if (rest != 0) V += rest * FractalBasis(Kind, X, Y, Distortion, Coefficients, Generator) * exponent(Trunc(Octaves));
  return V;
}

std::vector<float> MakeFractalExponents(float H, float Lacunarity, float Octaves) {
  const int64_t count = Clamp<int64_t>(Trunc(Octaves) + 1, 0, 4096);
  std::vector<float> e(static_cast<size_t>(count));
  float F = 1;
  for (auto& v : e) {
    v = static_cast<float>(std::pow(static_cast<double>(F), -static_cast<double>(H)));
    F *= Lacunarity;
  }
  return e;
}

// Angle is in radians.
TNoiseCoordinates::TNoiseCoordinates(float Scale, float Stretch, float Angle)
    : FCos(static_cast<float>(std::cos(static_cast<double>(Angle)))),
      FSin(static_cast<float>(std::sin(static_cast<double>(Angle)))),
      FScale(Scale),
      FStretch(Stretch) {
  if (Scale == 0) {  // no division by zero: one flat coordinate
    FCos = FSin = 0;
    FScale = 1;
  }
}

// ---------------------------------------------------------------- helpers

int32_t ModInt(int32_t A, int32_t B) {
  if (B == 0) return 0;
  // The quotient truncated in floating point is the integer quotient for
  // every pair of 32-bit integers, so the integer remainder is the same.
  int64_t r = int64_t(A) % int64_t(B);
  // For a positive B this moves the remainder into 0..B - 1: -7 mod 3 goes from -1 to 2.
  if (r < 0) r += B;
  return static_cast<int32_t>(r);
}

float ModFloat(float A, float B) {
  if (B == 0) return 0;
  float r = A - static_cast<float>(std::trunc(A / B)) * B;
  if (r < 0) r += B;
  return r;
}

int32_t FloorInt(float X) { return static_cast<int32_t>(Clamp<int64_t>(Floor(X), INT32_MIN, INT32_MAX)); }

// The slope is 0 at T = 0 and T = 1, so the noise has no creases where cells meet.
float SCurve(float T) { return T * T * (3 - 2 * T); }
float Lerp(float T, float A, float B) { return A + T * (B - A); }

float Triangle(float X) {
  // Negative X wraps into the same period: -0.25 becomes 0.75 and gives 0.5.
  const float R = ModFloat(X, 1);
  return R < 0.5f ? 2 * R : 2 * (1 - R);
}

// Keeps 0 and 1 fixed and sends A = 0.5 to B; B = 0.5 returns A unchanged.
float Bias(float A, float B) { return A / ((1 / B - 2) * (1 - A) + 1); }

// Applies mirrored curves around the fixed point 0.5: with B = 0.25, A = 0.25 gives 0.125 and A =
// 0.75 gives 0.875.
float Gain(float A, float B) {
  const float C = (1 / B - 2) * (1 - 2 * A);
  return A < 0.5f ? A / (C + 1) : (C - A) / (C - 1);
}

float SmoothStep(float Lower, float Upper, float X) {
  // With Lower equal to Upper these two tests settle any number X, so the division by zero is not
  // reached.
  if (X < Lower) return 0;
  if (X >= Upper) return 1;
  const float T = (X - Lower) / (Upper - Lower);
  return T * T * (3 - 2 * T);
}

TColor32 MaxRGB(TColor32 A, TColor32 B) {
  // Color32 gets alpha 0 so that the OR leaves B's alpha intact.
  return (B & 0xFF000000u) | Color32(std::max(RedComponent(A), RedComponent(B)),
                                     std::max(GreenComponent(A), GreenComponent(B)),
                                     std::max(BlueComponent(A), BlueComponent(B)), 0);
}

TColor32 MinRGB(TColor32 A, TColor32 B) {
  return (B & 0xFF000000u) | Color32(std::min(RedComponent(A), RedComponent(B)),
                                     std::min(GreenComponent(A), GreenComponent(B)),
                                     std::min(BlueComponent(A), BlueComponent(B)), 0);
}

}  // namespace qtx
