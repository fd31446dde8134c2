#include "effects/cellular_textures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "engine/effect_conventions.h"
#include "effects/effects_fixtures.h"
#include "effects/noise.h"
#include "effects/texture_test_support.h"
#include "engine/gradient_string.h"
#include "engine/gradient_map.h"

namespace qtx {
namespace {

using test::Pixels;
using test::Row;
using test::RunAborted;
using test::RunOn;

using CellularTextures = test::TextureTest;

constexpr TColor32 kEdge = 0xFF000000u;  // opaque black

// The opaque edge colour as it lies over a cell of colour V: with V's alpha.
constexpr TColor32 EdgeOn(TColor32 V) { return SetAlpha(kEdge, AlphaComponent(V)); }

// A source whose colour tells where it was read: red = column, green = row.
TBitmap32 PositionBitmap(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77, 255));
  return b;
}

// The square grid with its points at the cell centres, cells of 4 pixels.
TCellularParameters SquareGrid() {
  TCellularParameters p;
  p.GridType = 1;
  p.Randomness = 0;
  p.EdgeColor = kEdge;
  return p;
}

TBitmap32 Cellular(const TBitmap32& src, uint8_t mode, float size, const TCellularParameters& p) {
  TBitmap32 dst(src);
  CellularFilter(src, dst, mode, size, p);
  return dst;
}

// Channels within 1 of each other (values whose last float rounding is left open).
void ExpectNear(TColor32 a, TColor32 b, const char* what, int x, int y) {
  for (int s : {0, 8, 16, 24}) EXPECT_LE(std::abs(int((a >> s) & 255) - int((b >> s) & 255)), 1) << what << " " << x << "," << y;
}

// Cumulative Poisson probabilities of mean 2.5 times 8192: 672.44, 2353.54,
// 4454.92, 6206.06, 7300.53, 7847.76, 8075.78, 8157.21, 8182.66, 8189.73.
// Value n fills Trunc of the one before up to Trunc of its own, minus one;
// entries 8189..8191 stay 0.
TEST(PointCountTable, PoissonCounts) {
  const auto& t = PointCountTable();
  std::map<int, int> count;
  for (uint8_t v : t) ++count[v];
  EXPECT_EQ(count, (std::map<int, int>{{0, 672 + 3}, {1, 1681}, {2, 2101}, {3, 1752}, {4, 1094}, {5, 547}, {6, 228},
                                       {7, 82}, {8, 25}, {9, 7}}));
  EXPECT_EQ(t[671], 0);
  EXPECT_EQ(t[672], 1);
  EXPECT_EQ(t[2352], 1);
  EXPECT_EQ(t[2353], 2);
  EXPECT_EQ(t[8188], 9);
  EXPECT_EQ(t[8189], 0);
}

// Crystallize over the square grid: pixel (x, y) lies at (x mod 4, y mod 4) / 4
// in its cell, the cell's point at (0.5, 0.5) reads the source at
// Trunc((cell + 0.5) x 4) = 4 i + 2. With edge 1, F = SmoothStep(0, 1, d1 - d0):
//  - at the centre d0 = 0, d1 = 1 (four neighbours): F = 1, the cell colour;
//  - a quarter off the centre on one axis: d0 = 0.25, d1 = 0.75 (the point
//    across that edge): F = SmoothStep(0.5) = 0.5;
//  - a quarter off on both axes: d0 = sqrt(0.125) = 0.353553, d1 =
//    sqrt(0.625) = 0.790569, F = SmoothStep(0.437016) = 0.406023;
//  - on a cell's left or top column (offset 0) a neighbour is as near as the
//    own point: d1 = d0, F = 0, the edge colour.
// The pixel is MixColors(F, Edge, V), the edge with V's alpha.
float SquareGridEdgeF(int x, int y) {
  const int fx = x % 4, fy = y % 4;
  if (fx == 0 || fy == 0) return 0;
  const int off = (fx != 2) + (fy != 2);
  return off == 0 ? 1.0f : off == 1 ? 0.5f : 0.406023f;
}

TEST_F(CellularTextures, CrystallizeSquareGrid) {
  const TBitmap32 src = test::PatternBitmap(12, 12);
  TCellularParameters p = SquareGrid();
  p.EdgeThickness = 1;
  const TBitmap32 out = Cellular(src, 1, 4, p);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const TColor32 V = src.Pixel(x / 4 * 4 + 2, y / 4 * 4 + 2);
      const float F = SquareGridEdgeF(x, y);
      if (F == 0.406023f)
        ExpectNear(out.Pixel(x, y), MixColors(F, EdgeOn(V), V), "crystallize", x, y);
      else
        EXPECT_EQ(out.Pixel(x, y), MixColors(F, EdgeOn(V), V)) << x << "," << y;
    }
}

// An edge of 0 keeps only the tie pixels as edge (the limit of thin edges).
TEST_F(CellularTextures, CrystallizeEdgeZero) {
  const TBitmap32 src = test::PatternBitmap(8, 8);
  TCellularParameters p = SquareGrid();
  p.EdgeThickness = 0;
  const TBitmap32 out = Cellular(src, 1, 4, p);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const TColor32 V = src.Pixel(x / 4 * 4 + 2, y / 4 * 4 + 2);
      EXPECT_EQ(out.Pixel(x, y), x % 4 == 0 || y % 4 == 0 ? EdgeOn(V) : V) << x << "," << y;
    }
}

// Faded edges mix the two nearest cells' colours half and half. Ties keep the
// earlier point: the own cell is checked first, then above, below, the left
// column, the right column.
TEST_F(CellularTextures, CrystallizeFadedEdges) {
  const TBitmap32 src = test::PatternBitmap(12, 12);
  TCellularParameters p = SquareGrid();
  p.EdgeThickness = 1;
  p.FadeEdges = true;
  const TBitmap32 out = Cellular(src, 1, 4, p);
  const TColor32 own = src.Pixel(6, 6);
  EXPECT_EQ(out.Pixel(6, 6), own);                                            // centre: F = 1
  EXPECT_EQ(out.Pixel(4, 6), MixColors(0.5f, src.Pixel(2, 6), own));         // left edge: the left cell
  EXPECT_EQ(out.Pixel(6, 4), MixColors(0.5f, src.Pixel(6, 2), own));         // top edge: the cell above
  EXPECT_EQ(out.Pixel(4, 4), MixColors(0.5f, src.Pixel(6, 2), own));         // corner: above comes first
  const TColor32 half = MixColors(0.5f, MixColors(0.5f, src.Pixel(10, 6), own), own);
  EXPECT_EQ(out.Pixel(7, 6), half);  // a quarter off: F = 0.5 towards the mix with the right cell
}

// Pointillize: F = SmoothStep(Dot, Dot + Fuzziness, d0), pixel MixColors(1 -
// F, Edge, V). Dot 0.25, fuzziness 0.25: d0 <= 0.25 is the dot (centre, a
// quarter off on one axis); d0 = 0.353553 gives T = 0.414214, F = 0.372583;
// d0 >= 0.5 is edge. With the city-block distance (power 1) a quarter off on
// both axes is 0.5 away: diamonds.
TEST_F(CellularTextures, PointillizeSquareGrid) {
  const TBitmap32 src = test::PatternBitmap(8, 8);
  for (float power : {2.0f, 1.0f}) {
    TCellularParameters p = SquareGrid();
    p.EdgeThickness = 0.25f;
    p.Fuzziness = 0.25f;
    p.DistancePower = power;
    const TBitmap32 out = Cellular(src, 2, 4, p);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const TColor32 V = src.Pixel(x / 4 * 4 + 2, y / 4 * 4 + 2);
        const int fx = x % 4, fy = y % 4;
        const int off = (fx != 2) + (fy != 2);
        const bool edge = fx == 0 || fy == 0 || (power == 1 && off == 2);
        if (edge)
          EXPECT_EQ(out.Pixel(x, y), EdgeOn(V)) << power << " " << x << "," << y;
        else if (off == 2)
          ExpectNear(out.Pixel(x, y), MixColors(1 - 0.372583f, EdgeOn(V), V), "pointillize", x, y);
        else
          EXPECT_EQ(out.Pixel(x, y), V) << power << " " << x << "," << y;
      }
  }
  // Filled shapes: MixColors(0.5 x d0 / d1, V, the second point's colour).
  TCellularParameters p = SquareGrid();
  p.FadeEdges = true;
  const TBitmap32 out = Cellular(src, 2, 4, p);
  EXPECT_EQ(out.Pixel(6, 6), src.Pixel(6, 6));                                // d0 = 0
  EXPECT_EQ(out.Pixel(4, 6), MixColors(0.5f, src.Pixel(6, 6), src.Pixel(2, 6)));  // d0 = d1
  EXPECT_EQ(out.Pixel(5, 6), MixColors(0.5f * 0.25f / 0.75f, src.Pixel(6, 6), src.Pixel(2, 6)));
}

// The edge colour lies over a cell with that cell's alpha: opaque cells get
// the edge as before, a transparent part of the picture stays transparent
// (no edges drawn into it) and a half-transparent cell gets a half-transparent
// edge. Rows of cells: opaque, alpha 128, transparent.
TEST_F(CellularTextures, EdgesKeepTheCellsAlpha) {
  TBitmap32 src = PositionBitmap(12, 12);
  const uint8_t rowAlpha[3] = {255, 128, 0};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) src.SetPixel(x, y, SetAlpha(src.Pixel(x, y), rowAlpha[y / 4]));
  for (uint8_t mode : {uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(mode == 1 ? "crystallize" : "pointillize");
    TCellularParameters p = SquareGrid();
    p.EdgeThickness = mode == 1 ? 1.0f : 0.25f;
    p.Fuzziness = 0.25f;
    const TBitmap32 out = Cellular(src, mode, 4, p);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const TColor32 V = src.Pixel(x / 4 * 4 + 2, y / 4 * 4 + 2);
        EXPECT_EQ(AlphaComponent(out.Pixel(x, y)), AlphaComponent(V)) << x << "," << y;
      }
    // The edges are still there: black on a cell's left column, in every row.
    for (int y : {2, 6, 10}) EXPECT_EQ(out.Pixel(4, y), SetAlpha(kEdge, rowAlpha[y / 4])) << y;
  }
}

// The cell texture: F = 2 x Amount x d0, grey Trunc(255 - F x 255): white at
// a point, 127 a quarter off (F = 0.5, 127.5), 74 a quarter off on both axes
// (F = 0.707107, 74.69), black from F = 1 on. The odd-octave sum with
// Turbulence 6 adds d0 at 3 and 5 times the position divided by 3 and 5: at
// (1, 2) the position 1000.25, 1000.5 gives 0.25 each time (3000.75, 3001.5;
// 5001.25, 5002.5): T = 0.25 + 0.25 / 3 + 0.25 / 5 = 0.383333, F = 0.766667,
// 255 - 195.5 = 59.5 -> 59; Turbulence 2 is one term.
TEST_F(CellularTextures, CellTextureGreySquareGrid) {
  const TBitmap32 src = test::PatternBitmap(8, 8);
  TCellularParameters p = SquareGrid();
  const TBitmap32 out = Cellular(src, 0, 4, p);
  EXPECT_EQ(out.Pixel(2, 2), clWhite32);
  EXPECT_EQ(out.Pixel(1, 2), Gray32(127));
  EXPECT_EQ(out.Pixel(2, 7), Gray32(127));
  EXPECT_EQ(out.Pixel(3, 3), Gray32(74));
  EXPECT_EQ(out.Pixel(0, 2), clBlack32);
  EXPECT_EQ(out.Pixel(4, 5), clBlack32);
  p.Amount = 0.5f;
  EXPECT_EQ(Cellular(src, 0, 4, p).Pixel(1, 2), Gray32(191));  // 255 - 63.75
  p.Amount = 1;
  p.Turbulence = 6;
  EXPECT_EQ(Cellular(src, 0, 4, p).Pixel(1, 2), Gray32(59));
  p.Turbulence = 2;
  EXPECT_EQ(Cellular(src, 0, 4, p).Pixel(1, 2), Gray32(127));
}

// In colour the pixel is the strip's colour at F held to 0.05 .. 0.95; with
// Transparent the strip fades to alpha 0 towards its end colour.
TEST_F(CellularTextures, CellTextureColours) {
  const TBitmap32 src = test::PatternBitmap(8, 8);
  TCellularParameters p = SquareGrid();
  p.UseColor = true;
  p.Color1 = 0xFFFF0000u;
  p.Color2 = 0xFF00FF00u;
  p.Color3 = 0xFF0000FFu;
  p.Color4 = 0xFFFFFFFFu;
  for (bool transparent : {false, true}) {
    p.Transparent = transparent;
    const TBitmap32 out = Cellular(src, 0, 4, p);
    const TGradientStripScope strip(p.Color1, p.Color2, p.Color3, transparent ? 0x00FFFFFFu : p.Color4);
    EXPECT_EQ(out.Pixel(2, 2), GradientStripColor(0.05f));  // F = 0
    EXPECT_EQ(out.Pixel(1, 2), GradientStripColor(0.5f));   // F = 0.5
    EXPECT_EQ(out.Pixel(0, 0), GradientStripColor(0.95f));  // F = 1.41
    EXPECT_EQ(AlphaComponent(out.Pixel(0, 0)) < 255, transparent);
  }
  // From a gradient string the end colour is added twice more at alpha 0, at
  // 0.97 and 0.98; the editor keeps that gradient.
  p.Gradient = "$FF000000$FFFFFFFF,$0000$2710";
  const TBitmap32 out = Cellular(src, 0, 4, p);
  TArrayOfColor32 colours;
  TArrayOfSingle stops;
  ColorForm().GradientEditor.AquireGradient(colours, stops);
  EXPECT_EQ(colours, (TArrayOfColor32{0xFF000000u, 0x00FFFFFFu, 0x00FFFFFFu, 0xFFFFFFFFu}));
  EXPECT_EQ(stops, (TArrayOfSingle{0, 0.97f, 0.98f, 1}));
  EXPECT_LT(AlphaComponent(out.Pixel(0, 0)), 255);
  const TGradientStripScope strip(DrawGradientStrip(ColorForm().GradientEditor));
  EXPECT_EQ(out.Pixel(2, 2), GradientStripColor(0.05f));
  EXPECT_EQ(out.Pixel(0, 0), GradientStripColor(0.95f));
}

// The regular grids put their points at fixed places in each cell of 10
// pixels, read at Trunc((offset) x 10): hexagonal (0.75, 0.5) in odd cell
// columns and (0.75, 0) in even ones; octagonal (0.207, 0.207) and (0.707,
// 0.707) at weight 1.6; triangular (0.75, 0.35), (0.25, 0.65) in odd cell
// rows, (0.25, 0.35), (0.75, 0.65) in even ones. Cell column c starts at
// pixel 10 (c - 1000).
TEST_F(CellularTextures, RegularGridsReadTheirPoints) {
  const TBitmap32 src = PositionBitmap(60, 60);
  for (int type : {2, 3, 4}) {
    TCellularParameters p = SquareGrid();
    p.GridType = type;
    p.EdgeThickness = 0.01f;
    const TBitmap32 out = Cellular(src, 1, 10, p);
    std::map<std::pair<int, int>, int> seen;  // read position in its cell -> pixels
    for (TColor32 c : Pixels(out)) {
      if (c == kEdge || BlueComponent(c) != 77) continue;  // edge or a mixed border pixel
      const int sx = RedComponent(c), sy = GreenComponent(c);
      if (sx == 0 || sy == 0 || sx == 59 || sy == 59) continue;  // a point outside, read at the border
      const bool oddX = (sx / 10) % 2 == 1, oddY = (sy / 10) % 2 == 1;
      const std::pair<int, int> at{sx % 10, sy % 10};
      bool expected = false;
      if (type == 2) expected = at == std::make_pair(7, oddX ? 5 : 0);
      if (type == 3) expected = at == std::make_pair(2, 2) || at == std::make_pair(7, 7);
      if (type == 4)
        expected = oddY ? (at == std::make_pair(7, 3) || at == std::make_pair(2, 6))
                        : (at == std::make_pair(2, 3) || at == std::make_pair(7, 6));
      EXPECT_TRUE(expected) << type << ": " << sx << "," << sy;
      ++seen[at];
    }
    EXPECT_EQ(seen.size(), type == 4 ? 4u : 2u) << type;
    // The weighted octagonal point owns the smaller cells.
    if (type == 3) {
      EXPECT_LT(seen[std::make_pair(7, 7)], seen[std::make_pair(2, 2)]);
    }
  }
}

// The filters' generator ends at the last cell the last pixel checked. For the
// last pixel of 12 x 12 at size 4, (11, 11) at 0.75, 0.75 of cell (1002,
// 1002), the walk checks own, above, below, the left column, then the right
// column down to (1003, 1003); without draws the generator holds that cell's
// seed (NoiseOffset + 571) x 1003 + 23 x 1003.
TEST_F(CellularTextures, GeneratorLeftAtTheLastCell) {
  const TBitmap32 src(12, 12);
  for (int offset : {0, 5}) {
    NoiseOffset() = offset;
    TBitmap32 dst(src);
    FilterSeed() = 1;
    CellularFilter(src, dst, 1, 4, SquareGrid());
    EXPECT_EQ(FilterSeed(), static_cast<uint32_t>((offset + 571) * 1003 + 23 * 1003));
  }
}

// Missing noise tables are built by the first jittered point, right after the
// first cell's seed: the own cell of pixel (0, 0), (1000, 1000): 594000.
TEST_F(CellularTextures, MissingTablesComeFromTheFirstCellsSeed) {
  ResetNoiseTables();
  TCellularParameters p = SquareGrid();
  p.GridType = 2;
  p.Randomness = 0.4f;
  Cellular(test::PatternBitmap(5, 5), 1, 4, p);
  const TPerlinTables built = PerlinTables();
  ResetNoiseTables();
  FilterSeed() = 594000;
  PerlinNoise();
  EXPECT_EQ(built.Perm, PerlinTables().Perm);
  EXPECT_EQ(built.G2, PerlinTables().G2);
}

// The same parameters give the same cells until the gallery reseeds NoiseOffset.
TEST_F(CellularTextures, NoiseOffsetChangesTheRandomCells) {
  const TBitmap32 src = test::PatternBitmap(40, 30);
  TCellularParameters p = SquareGrid();
  p.GridType = 0;
  const TBitmap32 a = Cellular(src, 1, 6, p), b = Cellular(src, 1, 6, p);
  EXPECT_EQ(Pixels(a), Pixels(b));
  NoiseOffset() = 31;
  EXPECT_NE(Pixels(Cellular(src, 1, 6, p)), Pixels(a));
}

// Src may be Dst.
TEST_F(CellularTextures, InPlaceReadsTheSource) {
  const TBitmap32 src = test::PatternBitmap(20, 17);
  TCellularParameters p = SquareGrid();
  p.Randomness = 0.6f;
  TBitmap32 same(src);
  CellularFilter(same, same, 1, 5, p);
  EXPECT_EQ(Pixels(same), Pixels(Cellular(src, 1, 5, p)));
}

struct TCellCase {
  const char* name;
  uint8_t mode;
  float size;
  TCellularParameters p;
};

std::vector<TCellCase> Cases() {
  std::vector<TCellCase> cases;
  for (int type = 0; type <= 4; ++type) {
    TCellularParameters p = SquareGrid();
    p.GridType = type;
    p.Randomness = 0.4f;
    p.Angle = 0.3f;
    p.EdgeColor = 0xFF2040C0u;
    cases.push_back({"crystallize", 1, 7, p});
    p.FadeEdges = true;
    cases.push_back({"crystallize faded", 1, 5.5f, p});
    p.Angle = 0;
    p.DistancePower = 1.5f;
    cases.push_back({"pointillize faded", 2, 6, p});
    p.FadeEdges = false;
    p.Fuzziness = 0.3f;
    cases.push_back({"pointillize", 2, 6, p});
    p.Turbulence = 4.5f;
    p.UseColor = type % 2 == 0;
    p.Stretch = 0.7f;
    p.Color1 = 0xFF112233u;
    p.Color4 = 0xFFDDEEFFu;
    cases.push_back({"cellular", 0, 9, p});
  }
  return cases;
}

// Rows on several threads, each with its own generator and cell cache, give
// the serial bytes and the serial generator state.
TEST_F(CellularTextures, ThreadsDoNotShow) {
  const TBitmap32 input = test::PatternBitmap(97, 143);
  NoiseOffset() = 13;
  for (const auto& c : Cases()) {
    auto op = [&](TBitmap32& b) { CellularFilter(input, b, c.mode, c.size, c.p); };
    uint32_t s1 = 0, s5 = 0;
    const TBitmap32 serial = RunOn(input, 3, 1, op, &s1);
    EXPECT_EQ(Pixels(serial), Pixels(RunOn(input, 3, 5, op, &s5))) << c.name << " " << c.p.GridType;
    EXPECT_EQ(s1, s5) << c.name << " " << c.p.GridType;
    EXPECT_NE(Pixels(serial), Pixels(input)) << c.name << " " << c.p.GridType;
  }
}

TEST_F(CellularTextures, AbortLeavesTheUntouchedRows) {
  const TBitmap32 input = test::PatternBitmap(70, 90);
  for (const auto& c : Cases()) {
    auto op = [&](TBitmap32& b) { CellularFilter(input, b, c.mode, c.size, c.p); };
    const TBitmap32 full = RunOn(input, 3, 0, op);
    const TBitmap32 cut = RunAborted(input, 3, 3, op);
    for (int y = 0; y < input.Height(); ++y)
      ASSERT_EQ(Row(cut, y), Row(y < 2 ? full : input, y)) << c.name << " " << c.p.GridType << " row " << y;
  }
  EXPECT_EQ(GradientStrip(), nullptr);
}

TEST_F(CellularTextures, DegenerateArgumentsNeverCrash) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const TBitmap32 src = test::PatternBitmap(7, 6);
  for (const auto& c : Cases()) {
    TBitmap32 e1, e2;
    CellularFilter(e1, e2, c.mode, c.size, c.p);
    EXPECT_TRUE(e2.Empty());
    TBitmap32 one = test::PatternBitmap(1, 1);
    CellularFilter(one, one, c.mode, c.size, c.p);
    for (float size : {0.0f, -4.0f, nan, inf, 1e-30f, 1e30f}) {
      TBitmap32 d(src);
      CellularFilter(src, d, c.mode, size, c.p);
    }
    TCellularParameters p = c.p;
    p.Stretch = inf;
    p.Angle = nan;
    p.Turbulence = 1e9f;  // at most 2048 terms
    p.DistancePower = 0;
    p.EdgeThickness = nan;
    p.Coefficients.clear();
    p.AngleCoefficient = 1;
    p.GradientCoefficient = 1;
    TBitmap32 d(src);
    CellularFilter(src, d, c.mode, 3, p);
    p.Turbulence = nan;
    p.DistancePower = -2;
    p.GridType = 99;
    p.Randomness = 1e30f;
    CellularFilter(src, d, c.mode, 3, p);
    p.GridType = -7;
    p.EdgeThickness = 0;
    p.Fuzziness = -1;
    CellularFilter(src, d, c.mode, 3, p);
    EXPECT_EQ(d.Width(), 7);
  }
  // An unknown mode and unequal sizes change nothing.
  TBitmap32 d(src), small(3, 3);
  CellularFilter(src, d, 3, 5, SquareGrid());
  CellularFilter(src, small, 1, 5, SquareGrid());
  EXPECT_EQ(Pixels(d), Pixels(src));
  EXPECT_EQ(Pixels(small), Pixels(TBitmap32(3, 3)));
}

TEST_F(CellularTextures, MalformedGradientChangesNothing) {
  const TBitmap32 src = test::PatternBitmap(5, 5);
  TBitmap32 d(src);
  TCellularParameters p = SquareGrid();
  p.Gradient = "$FF000000$FFFFFFFF,$00";
  EXPECT_THROW(CellularFilter(src, d, 0, 4, p), EGradientStringError);
  EXPECT_EQ(Pixels(d), Pixels(src));
  EXPECT_EQ(GradientStrip(), nullptr);
}

}  // namespace
}  // namespace qtx
