#include "effects/cellular_textures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/effect_conventions.h"
#include "effects/effect_rows.h"
#include "effects/noise.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "engine/gradient_string.h"
#include "engine/gradient_map.h"

namespace qtx {

const std::array<uint8_t, 8192>& PointCountTable() {
  static const std::array<uint8_t, 8192> table = [] {
    std::array<uint8_t, 8192> t{};
    double Total = 0, Factorial = 1;
    for (int n = 0; n <= 9; ++n) {
      if (n > 1) Factorial *= n;
      const double P = std::pow(2.5, n) * std::exp(-2.5) / Factorial;
      const int64_t Start = Trunc(Total * 8192);
      Total += P;
      const int64_t End = Trunc(Total * 8192);
      for (int64_t k = Start; k < End && k < 8192; ++k) t[static_cast<size_t>(k)] = static_cast<uint8_t>(n);
    }
    return t;
  }();
  return table;
}

namespace {

constexpr double kEmpty = 1e14;  // the distance of an empty result
constexpr float kOrigin = 1000;  // added to both noise coordinates

// A feature point found for the position being evaluated.
struct TFeaturePoint {
  float x = 0, y = 0;    // position in noise space: cell corner plus offset
  float dx = 0, dy = 0;  // absolute offsets from the position, weighted
  double distance = kEmpty;
};
using TCellResults = std::array<TFeaturePoint, 3>;

// The feature points of one cell.
struct TCellPoints {
  int64_t CellX, CellY;
  int Count;
  float PX[9], PY[9], W[9];
  uint32_t SeedAfter;  // the generator after the cell's draws
};

// What every evaluation of one run reads.
struct TCellSetup {
  int32_t GridType;
  float Randomness;
  float Power;  // above 0
  uint32_t SeedFactor;  // NoiseOffset + 571
  float Coefficients[3];
  float AngleCoefficient, GradientCoefficient;
};

uint32_t CellSeed(const TCellSetup& s, int64_t CellX, int64_t CellY) {
  return s.SeedFactor * static_cast<uint32_t>(CellX) + 23u * static_cast<uint32_t>(CellY);
}

// The points of a cell, drawn from its own seed.
void DrawCellPoints(const TCellSetup& s, TCellPoints& c, TRandomLcg& gen) {
  gen.Seed = CellSeed(s, c.CellX, c.CellY);
  const int type = s.GridType;
  c.Count = type == 0 ? PointCountTable()[gen.Next(8191) & 8191] : type <= 2 ? 1 : 2;
  const bool oddX = (c.CellX & 1) != 0, oddY = (c.CellY & 1) != 0;
  const float cellX = static_cast<float>(c.CellX), cellY = static_cast<float>(c.CellY);
  for (int i = 0; i < c.Count; ++i) {
    float PX = 0.5f, PY = 0.5f, W = 1;
    switch (type) {
      case 0:
        PX = static_cast<float>(gen.NextFloat());
        PY = static_cast<float>(gen.NextFloat());
        break;
      case 1:
        if (s.Randomness != 0) {
          PX = static_cast<float>(PX + s.Randomness * (gen.NextFloat() - 0.5));
          PY = static_cast<float>(PY + s.Randomness * (gen.NextFloat() - 0.5));
        }
        break;
      case 2:
        PX = 0.75f;
        PY = oddX ? 0.5f : 0.0f;
        break;
      case 3:
        PX = PY = i == 0 ? 0.207f : 0.707f;
        W = i == 0 ? 1.0f : 1.6f;
        break;
      default:  // 4
        PX = (i == 0) == oddY ? 0.75f : 0.25f;
        PY = i == 0 ? 0.35f : 0.65f;
        break;
    }
    if (type >= 2 && s.Randomness != 0) {
      PX = PX + s.Randomness * Noise2(271 * (cellX + PX), 271 * (cellY + PY));
      PY = PY + s.Randomness * Noise2(271 * (cellX + PX) + 89, 271 * (cellY + PY) + 137);
    }
    c.PX[i] = PX;
    c.PY[i] = PY;
    c.W[i] = W;
  }
  c.SeedAfter = gen.Seed;
}

// Cell evaluations of one thread: its own generator and a small cache of the
// cells it has drawn (a cell's points depend on the cell alone).
class TCellEvaluator {
 public:
  explicit TCellEvaluator(const TCellSetup& setup) : S(setup), FCache(new TCellPoints[kCacheSize]) {
    for (size_t k = 0; k < kCacheSize; ++k) FCache[k].Count = -1;  // empty slot
  }

  TCellResults CellResults;
  // The generator's state after the last cell checked.
  uint32_t LastSeed = 0;

  // Fills CellResults with the three nearest points of the 3 x 3 cells
  // around (X, Y) and returns their weighted distance sum.
  float CellEvaluate(float X, float Y) {
    CellResults = TCellResults{};
    const int64_t IX = Clamp<int64_t>(Trunc(X), INT32_MIN, INT32_MAX);
    const int64_t IY = Clamp<int64_t>(Trunc(Y), INT32_MIN, INT32_MAX);
    const float FX = X - static_cast<float>(IX), FY = Y - static_cast<float>(IY);
    // A cell is checked only when it may hold a point nearer than the third
    // nearest so far; the first cell of the left column does not update D.
    double D = CheckCell(FX, FY, IX, IY);
    if (D > FY) D = CheckCell(FX, FY + 1, IX, IY - 1);
    if (D > 1 - FY) D = CheckCell(FX, FY - 1, IX, IY + 1);
    if (D > FX) {
      CheckCell(FX + 1, FY, IX - 1, IY);
      if (D > FY) D = CheckCell(FX + 1, FY + 1, IX - 1, IY - 1);
      if (D > 1 - FY) D = CheckCell(FX + 1, FY - 1, IX - 1, IY + 1);
    }
    if (D > 1 - FX) {
      double E = CheckCell(FX - 1, FY, IX + 1, IY);
      if (E > FY) E = CheckCell(FX - 1, FY + 1, IX + 1, IY - 1);
      if (E > 1 - FY) CheckCell(FX - 1, FY - 1, IX + 1, IY + 1);
    }
    const TFeaturePoint& p = CellResults[0];
    double v = S.Coefficients[0] * p.distance + S.Coefficients[1] * CellResults[1].distance +
               S.Coefficients[2] * CellResults[2].distance;
    if (S.AngleCoefficient != 0) v += S.AngleCoefficient * std::atan2(p.dy, p.dx) * (2 / std::numbers::pi);
    if (S.GradientCoefficient != 0 && p.dx + p.dy > 0) v += S.GradientCoefficient / (p.dx + p.dy);
    return static_cast<float>(v);
  }

  // The odd-octave sum: CellEvaluate at 1, 3, 5, ... times the position,
  // divided by the multiplier, while the multiplier stays below Octaves (at
  // least one term, at most 2048).
  float CellTurbulence(float X, float Y, float Octaves) {
    float T = 0;
    int I = 1;
    do {
      T = T + CellEvaluate(static_cast<float>(I) * X, static_cast<float>(I) * Y) / static_cast<float>(I);
      I += 2;
    } while (I < Octaves && I < 4096);
    return T;
  }

 private:
  static constexpr size_t kCacheSize = 1024;

  const TCellSetup& S;
  TRandomLcg FGen;
  std::unique_ptr<TCellPoints[]> FCache;

  const TCellPoints& Points(int64_t CellX, int64_t CellY) {
    const uint32_t h = static_cast<uint32_t>(CellX) * 0x9E3779B1u + static_cast<uint32_t>(CellY) * 0x85EBCA77u;
    TCellPoints& c = FCache[h >> 22];
    if (c.Count < 0 || c.CellX != CellX || c.CellY != CellY) {
      c.CellX = CellX;
      c.CellY = CellY;
      DrawCellPoints(S, c, FGen);
    }
    return c;
  }

  double Distance(float DX, float DY) const {
    if (S.Power == 1) return static_cast<double>(DX) + DY;
    if (S.Power == 2) return std::sqrt(static_cast<double>(DX) * DX + static_cast<double>(DY) * DY);
    return std::pow(std::pow(static_cast<double>(DX), S.Power) + std::pow(static_cast<double>(DY), S.Power),
                    1.0 / S.Power);
  }

  // Adds the cell's points to CellResults; returns the third-nearest distance so far.
  double CheckCell(float FX, float FY, int64_t CellX, int64_t CellY) {
    const TCellPoints& c = Points(CellX, CellY);
    LastSeed = c.SeedAfter;
    for (int i = 0; i < c.Count; ++i) {
      const float DX = std::fabs(FX - c.PX[i]) * c.W[i];
      const float DY = std::fabs(FY - c.PY[i]) * c.W[i];
      const double d = Distance(DX, DY);
      // Equal distances keep the earlier point.
      int slot;
      if (d < CellResults[0].distance) {
        slot = 0;
      } else if (d < CellResults[1].distance) {
        slot = 1;
      } else if (d < CellResults[2].distance) {
        slot = 2;
      } else {
        continue;
      }
      for (int k = 2; k > slot; --k) CellResults[static_cast<size_t>(k)] = CellResults[static_cast<size_t>(k - 1)];
      CellResults[static_cast<size_t>(slot)] = {static_cast<float>(CellX) + c.PX[i], static_cast<float>(CellY) + c.PY[i],
                                                DX, DY, d};
    }
    return CellResults[2].distance;
  }
};

}  // namespace

void CellularFilter(const TBitmap32& SrcIn, TBitmap32& Dst, uint8_t Mode, float Size, const TCellularParameters& Params) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(SrcIn, Dst) || Mode > 2) return;

  // The gradient strip of the cell texture, before any pixel changes.
  std::unique_ptr<TBitmap32> strip;
  if (Params.Gradient.empty()) {
    const TColor32 c4 = Params.Transparent ? Params.Color4 & 0x00FFFFFFu : Params.Color4;
    strip = MakeGradientStrip(Params.Color1, Params.Color2, Params.Color3, c4);
  } else {
    TGradientEditorModel& editor = ColorForm().GradientEditor;
    StringToGradient(Params.Gradient, editor);
    if (Params.Transparent) {
      editor.SetSelectedIndex(editor.GetColorsNumber() - 1);
      const TColor32 end = editor.SelectedColor() & 0x00FFFFFFu;
      editor.AddItem(end, 0.97f);
      editor.AddItem(end, 0.98f);
    }
    strip = DrawGradientStrip(editor);
  }
  const TGradientStripScope stripScope(std::move(strip));

  // Src may be Dst: read from a copy then.
  TBitmap32 copy;
  if (&SrcIn == &Dst) copy.Assign(SrcIn);
  const TBitmap32& Src = &SrcIn == &Dst ? copy : SrcIn;

  TCellSetup setup{};
  setup.GridType = std::clamp<int32_t>(Params.GridType, 0, 4);
  setup.Randomness = Params.Randomness;
  setup.Power = Params.DistancePower > 0 ? Params.DistancePower : 1.0f;
  setup.SeedFactor = static_cast<uint32_t>(NoiseOffset()) + 571u;
  for (size_t k = 0; k < 3; ++k) setup.Coefficients[k] = k < Params.Coefficients.size() ? Params.Coefficients[k] : 0.0f;
  setup.AngleCoefficient = Params.AngleCoefficient;
  setup.GradientCoefficient = Params.GradientCoefficient;

  const int W = Dst.Width(), H = Dst.Height();
  const TNoiseCoordinates coords(Size, Params.Stretch, Params.Angle);
  auto at = [&](int X, int Y, float& NX, float& NY) {
    coords.At(X, Y, NX, NY);
    NX += kOrigin;
    NY += kOrigin;
  };
  // The jittered regular grids read the noise tables; built missing, they
  // come from the generator right after the first cell's seed (no draw of
  // those grids comes before).
  if (setup.GridType >= 2 && setup.Randomness != 0 && !PerlinTables().Ready) {
    float NX, NY;
    at(0, 0, NX, NY);
    FilterSeed() = CellSeed(setup, Clamp<int64_t>(Trunc(NX), INT32_MIN, INT32_MAX),
                            Clamp<int64_t>(Trunc(NY), INT32_MIN, INT32_MAX));
    PerlinNoise();
  }

  // The source colour of a result point (rotation and stretch not undone).
  const TColor32* src = Src.Bits();
  auto source = [&](const TFeaturePoint& P) {
    const int64_t col = Clamp<int64_t>(Trunc((P.x - kOrigin) * Size), 0, W - 1);
    const int64_t row = Clamp<int64_t>(Trunc((P.y - kOrigin) * Size), 0, H - 1);
    return src[row * W + col];
  };
  const float Edge = Params.EdgeThickness;
  // The edge colour where it lies over the cell colour C: its alpha weighed by
  // C's, so that edges stay out of the picture's transparent parts.
  const uint32_t edgeAlpha = AlphaComponent(Params.EdgeColor);
  auto EdgeOver = [&Params, edgeAlpha](TColor32 C) {
    return SetAlpha(Params.EdgeColor, static_cast<uint8_t>((edgeAlpha * AlphaComponent(C) + 127) / 255));
  };
  const bool oneTerm = Params.Turbulence == 1;

  std::vector<uint32_t> rowSeed(static_cast<size_t>(H));
  int lastRow = -1;
  ForEachRowBlockPolled(
      H, 64, [](int) {},
      [&](int b, int e) {
        TCellEvaluator ev(setup);
        const TCellResults& r = ev.CellResults;
        for (int Y = b; Y < e; ++Y) {
          TColor32* d = Dst.ScanLine(Y);
          for (int X = 0; X < W; ++X) {
            float NX, NY;
            at(X, Y, NX, NY);
            if (Mode == 0) {
              float F = oneTerm ? ev.CellEvaluate(NX, NY) : ev.CellTurbulence(NX, NY, Params.Turbulence);
              F = F * 2 * Params.Amount;
              d[X] = Params.UseColor ? GradientStripColorClamped(F) : Gray32(static_cast<uint8_t>(TruncChannel(255 - F * 255)));
            } else if (Mode == 1) {
              ev.CellEvaluate(NX, NY);
              const TColor32 V = source(r[0]);
              const double gap = r[1].distance - r[0].distance;
              const float F = Edge != 0 ? SmoothStep(0, Edge, static_cast<float>(gap / Edge)) : (gap > 0 ? 1.0f : 0.0f);
              const TColor32 Hc = Params.FadeEdges ? MixColors(0.5f, source(r[1]), V) : EdgeOver(V);
              d[X] = MixColors(F, Hc, V);
            } else {
              ev.CellEvaluate(NX, NY);
              const TColor32 V = source(r[0]);
              if (Params.FadeEdges) {
                const double ratio = r[1].distance != 0 ? r[0].distance / r[1].distance : 1.0;
                d[X] = MixColors(static_cast<float>(0.5 * ratio), V, source(r[1]));
              } else {
                const float F = SmoothStep(Edge, Edge + Params.Fuzziness, static_cast<float>(r[0].distance));
                d[X] = MixColors(1 - F, EdgeOver(V), V);
              }
            }
          }
          rowSeed[static_cast<size_t>(Y)] = ev.LastSeed;
        }
      },
      [&](int, int y1) { lastRow = y1 - 1; });
  // The filters' generator is left at the last cell the serial walk checked.
  if (lastRow >= 0) FilterSeed() = rowSeed[static_cast<size_t>(lastRow)];
  Dst.Changed();
}

}  // namespace qtx
