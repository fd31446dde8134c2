#include "effects/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/effect_conventions.h"
#include "effects/effect_rows.h"
#include "effects/noise.h"
#include "gr32/resampler.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "engine/gradient_string.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace {

// The strip of a gradient string, current for the life of the scope. The
// string goes through the colour dialog's gradient editor (an empty one keeps
// the editor's gradient); a malformed one throws before anything changes.
std::unique_ptr<TGradientStripScope> GradientStripOf(std::string_view Gradient) {
  TGradientEditorModel& editor = ColorForm().GradientEditor;
  StringToGradient(Gradient, editor);
  return std::make_unique<TGradientStripScope>(DrawGradientStrip(editor));
}

// The pixel of a texture value F: grey ClampChannel(Trunc(F x 255)), or the
// gradient strip's colour at F (held to 0.05 .. 0.95), with alpha A.
TColor32 TexturePixel(float F, bool Monochrome, uint32_t A) {
  if (Monochrome) {
    const uint32_t g = static_cast<uint32_t>(TruncChannel(F * 255.0f));
    return (A << 24) | (g << 16) | (g << 8) | g;
  }
  return (A << 24) | (GradientStripColorClamped(F) & 0x00FFFFFFu);
}

TColor32 OpaqueGrey(int32_t g) { return Gray32(static_cast<uint8_t>(g)); }

void NothingSerial(int) {}
void NothingToFinish(int, int) {}

}  // namespace

// ---------------------------------------------------------------- Brownian motion

void BrownianMotionFilter(TBitmap32& Bitmap, uint8_t Kind, float Scale, float Stretch, float Angle, float Amount,
                          float GainParam, float BiasParam, float H, float Octaves, float Lacunarity, float Distortion,
                          const std::vector<float>& Coefficients, bool Monochrome, bool Transparent,
                          std::string_view Gradient) {
  BeginGalleryEffect();
  if (Bitmap.Empty()) return;
  std::unique_ptr<TGradientStripScope> strip;
  if (!Monochrome) strip = GradientStripOf(Gradient);
  const std::vector<float> Exponents = MakeFractalExponents(H, Lacunarity, Octaves);

  // The range of the sum over a fixed window of raw coordinates: 20 rows of 19
  // samples. These calls also build the noise tables the kind needs, from the
  // filters' generator, before any pixel is computed.
  float Min = 0, Max = 0;
  bool first = true;
  for (float SY = -100; SY <= 100; SY += 10.35173f) {
    for (float SX = -100; SX <= 100; SX += 10.77139f) {
      const float V = FractalSum(Kind, SX, SY, Octaves, Lacunarity, Exponents, Distortion, Coefficients);
      if (first) {
        Min = Max = V;
        first = false;
      }
      if (V < Min) Min = V;
      if (V > Max) Max = V;
    }
  }
  const float Range = Max - Min;

  const TNoiseCoordinates coords(Scale, Stretch, Angle);
  const int W = Bitmap.Width();
  // The value of one pixel; the cellular kind reseeds `generator` per cell.
  auto value = [&](int X, int Y, TRandomLcg& generator) {
    float NX, NY;
    coords.At(X, Y, NX, NY);
    return FractalSum(Kind, NX, NY, Octaves, Lacunarity, Exponents, Distortion, Coefficients, generator);
  };
  int lastRow = -1;
  ForEachRowBlockPolled(
      Bitmap.Height(), 64, NothingSerial,
      [&](int b, int e) {
        TRandomLcg generator;
        for (int Y = b; Y < e; ++Y) {
          TColor32* p = Bitmap.ScanLine(Y);
          for (int X = 0; X < W; ++X) {
            // A sum that does not vary over the window gives 0 (nothing above Min).
            float F = Range != 0 ? (value(X, Y, generator) - Min) / Range : 0.0f;
            F = Bias(Gain(F, GainParam), BiasParam) * Amount;
            const uint32_t A = Transparent ? AlphaComponent(p[X]) : 255u;
            p[X] = TexturePixel(F, Monochrome, A);
          }
        }
      },
      [&](int, int y1) { lastRow = y1 - 1; });
  // The cellular kind leaves the filters' generator at the last cell it
  // checked: replay the last pixel computed to leave it there.
  if (Kind == 5 && lastRow >= 0) value(W - 1, lastRow, FilterGenerator);
  Bitmap.Changed();
}

// ---------------------------------------------------------------- texture

void TexturedFilter(TBitmap32& Bitmap, float Scale, float Stretch, float Angle, float Amount, float Turbulence,
                    float GainParam, float BiasParam) {
  BeginGalleryEffect();
  if (Bitmap.Empty()) return;
  // The first pixel would build missing noise tables; nothing is drawn before it.
  if (!PerlinTables().Ready) PerlinNoise();
  const TNoiseCoordinates coords(Scale, Stretch, Angle);
  const int W = Bitmap.Width();
  ForEachRowPolledParallel(Bitmap.Height(), [&](int Y) {
    TColor32* p = Bitmap.ScanLine(Y);
    for (int X = 0; X < W; ++X) {
      float NX, NY;
      coords.At(X, Y, NX, NY);
      float F = Turbulence != 0 ? Turbulence2(NX, NY, Turbulence) : Noise2(NX, NY);
      F = Bias(Gain(F * 0.5f + 0.5f, GainParam), BiasParam);
      p[X] = OpaqueGrey(TruncChannel(F * Amount * 255.0f));
    }
  });
  Bitmap.Changed();
}

// ---------------------------------------------------------------- wood

void WoodFilter(TBitmap32& Bitmap, float Scale, float Stretch, float Angle, float Rings, float Turbulence,
                float Fibres, float GainParam, bool Monochrome, bool Transparent, std::string_view Gradient) {
  BeginGalleryEffect();
  if (Bitmap.Empty()) return;
  const auto strip = GradientStripOf(Gradient);
  // In single precision the gallery's 90 and 270 degrees, passed as radians, come back exact.
  const float AngleDeg = static_cast<float>(static_cast<double>(Angle) * 57.29577951308232);
  const bool drawStretch = AngleDeg == 90.0f || AngleDeg == 270.0f;
  const TNoiseCoordinates coords(Scale, Stretch, Angle);
  const int W = Bitmap.Width(), Hh = Bitmap.Height();
  std::vector<int32_t> FibreStretch(static_cast<size_t>(Hh), 50);
  ForEachRowBlockPolled(
      Hh, 64,
      [&](int Y) {
        if (drawStretch) FibreStretch[static_cast<size_t>(Y)] = static_cast<int32_t>(RandomInt(50));
        // The first pixel, right after this draw, would build missing noise tables.
        if (Y == 0 && !PerlinTables().Ready) PerlinNoise();
      },
      [&](int b, int e) {
        for (int Y = b; Y < e; ++Y) {
          TColor32* p = Bitmap.ScanLine(Y);
          const float fibreStretch = static_cast<float>(FibreStretch[static_cast<size_t>(Y)]);
          for (int X = 0; X < W; ++X) {
            float NX, NY;
            coords.At(X, Y, NX, NY);
            float F = Noise2(NX, NY) + Turbulence * 0.1f * Noise2(NX * 0.05f, NY * 20.0f);
            F = (F * 0.5f + 0.5f) * Rings * 50.0f;
            const float R = F - std::trunc(F);
            F = R * (1.0f - SmoothStep(GainParam, 1.0f, R));
            F = F + Fibres * Noise2(NX * Scale, NY * fibreStretch);
            const uint32_t A = Transparent ? AlphaComponent(p[X]) : 255u;
            p[X] = TexturePixel(F, Monochrome, A);
          }
        }
      },
      NothingToFinish);
  Bitmap.Changed();
}

// ---------------------------------------------------------------- caustics

void CausticsFilter(TBitmap32& Bitmap, float Scale, int Brightness, float Focus, float Turbulence, float Dispersion,
                    float Time, int Samples, TColor32 BackColor, bool Transparent) {
  BeginGalleryEffect();
  if (Bitmap.Empty()) return;
  if (!Transparent) Bitmap.Clear(BackColor);
  const int W = Bitmap.Width(), Hh = Bitmap.Height();
  const int samples = std::clamp(Samples, 0, 100);
  if (samples == 0) {
    // No rays; only the rows are walked.
    ForEachRowPolled(Hh, NothingSerial);
    Bitmap.Changed();
    return;
  }
  const float S = static_cast<float>(std::sin(0.1)), C = static_cast<float>(std::cos(0.1));
  auto height = [&](float PX, float PY) {
    const float XT = S * PX + C * Time;
    const float TT = C * PX - C * Time;
    return Turbulence == 0 ? Noise3(XT, PY, TT) : Turbulence3(XT, PY, TT, Turbulence);
  };
  const uint32_t V =
      static_cast<uint32_t>(std::clamp<int64_t>(Round(static_cast<double>(Brightness) / samples), 1, 255));
  const float RS = Scale != 0 ? 1.0f / Scale : 0.0f;
  const float Focus2 = Focus + 0.1f;
  const float Bend = Scale * Focus2;
  const bool dispersion = Dispersion > 0;

  // Per block: the rows' draws (two per ray) in the serial order, then the
  // rays on several threads, each landing noted as the pixel's index and the
  // channels it brightens, then the landings added in the serial order.
  const size_t drawsPerRow = size_t(W) * samples * 2;
  const int blockRows = static_cast<int>(std::clamp<size_t>((size_t(1) << 22) / drawsPerRow, 1, 16));  // draws of 16 MB at most
  std::vector<uint32_t> draws(drawsPerRow * blockRows);
  std::vector<std::vector<uint32_t>> landings(static_cast<size_t>(blockRows));
  constexpr uint32_t kRed = 4, kGreen = 2, kBlue = 1;
  int blockStart = 0;
  ForEachRowBlockPolled(
      Hh, blockRows,
      [&](int Y) {
        if (Y % blockRows == 0) blockStart = Y;
        uint32_t* d = draws.data() + size_t(Y - blockStart) * drawsPerRow;
        for (size_t k = 0; k < drawsPerRow; ++k) {
          d[k] = FilterGenerator.Step();
          // The first ray's surface, right after its two draws, would build missing noise tables.
          if (Y == 0 && k == 1 && !PerlinTables().Ready) (void)height(0, 0);
        }
      },
      [&](int b, int e) {
        auto land = [&](std::vector<uint32_t>& out, float TX, float TY, uint32_t channels) {
          if (TX >= 0 && TX < static_cast<float>(W - 1) && TY >= 0 && TY < static_cast<float>(Hh - 1))
            out.push_back((static_cast<uint32_t>(static_cast<int32_t>(TY) * W + static_cast<int32_t>(TX)) << 3) |
                          channels);
        };
        for (int Y = b; Y < e; ++Y) {
          std::vector<uint32_t>& out = landings[static_cast<size_t>(Y - blockStart)];
          out.clear();
          const uint32_t* d = draws.data() + size_t(Y - blockStart) * drawsPerRow;
          for (int X = 0; X < W; ++X) {
            for (int s = 0; s < samples; ++s, d += 2) {
              const float SX = static_cast<float>(X + d[0] * (1.0 / 4294967296.0));
              const float SY = static_cast<float>(Y + d[1] * (1.0 / 4294967296.0));
              const float NX = SX * RS, NY = SY * RS;
              const float XD = height(NX - 0.95f, NY) - height(NX + 0.95f, NY);
              const float YD = height(NX, NY + 0.95f) - height(NX, NY - 0.95f);
              if (!dispersion) {
                land(out, SX + Bend * XD, SY + Bend * YD, kRed | kGreen | kBlue);
                continue;
              }
              for (int c = 0; c <= 2; ++c) {
                const float CA = 1.0f + static_cast<float>(c) * Dispersion;
                land(out, SX + Bend * (XD * CA), SY + Bend * (YD * CA), c == 2 ? kRed : c == 1 ? kGreen : kBlue);
              }
            }
          }
        }
      },
      [&](int y0, int y1) {
        TColor32* bits = Bitmap.Bits();
        auto add = [V](TColor32 c, int shift) {
          const uint32_t v = std::min<uint32_t>(((c >> shift) & 0xFFu) + V, 255u);
          return (c & ~(0xFFu << shift)) | (v << shift);
        };
        for (int Y = y0; Y < y1; ++Y) {
          for (uint32_t l : landings[static_cast<size_t>(Y - blockStart)]) {
            TColor32& p = bits[l >> 3];
            if (l & kRed) p = add(p, 16);
            if (l & kGreen) p = add(p, 8);
            if (l & kBlue) p = add(p, 0);
          }
        }
      });
  Bitmap.Changed();
}

// ---------------------------------------------------------------- brushed metal

namespace {

// A row blurred by a box of `box` pixels around column X (columns -radius ..
// radius), wrapping around the row ends, into opaque pixels. Sum is wide
// enough for 255 x box.
template <typename Sum>
void BoxBlurRowWrapped(const TColor32* s, TColor32* d, int W, int64_t radius) {
  const int64_t box = 2 * radius + 1;
  auto wrap = [W](int64_t c) { return ((c % W) + W) % W; };
  // Each column counts box div W times, and once more for the box mod W
  // columns from the window's first one, -radius, on.
  const int64_t full = box / W, rest = box % W, start = wrap(-radius);
  Sum sr = 0, sg = 0, sb = 0;
  auto add = [&](TColor32 c, Sum k) {
    sr += k * RedComponent(c);
    sg += k * GreenComponent(c);
    sb += k * BlueComponent(c);
  };
  if (full > 0)
    for (int c = 0; c < W; ++c) add(s[c], static_cast<Sum>(full));
  for (int64_t k = 0, c = start; k < rest; ++k, c = c + 1 == W ? 0 : c + 1) add(s[c], 1);
  // Then column X + radius + 1 enters and column X - radius leaves. The
  // quotients: Trunc((sum + 1/2) / box) is sum div box, and with fewer than
  // 2^24 columns the rounding of the reciprocal stays far below the 1/2 / box
  // margin; larger boxes divide.
  const Sum n = static_cast<Sum>(box);
  const double inverse = 1.0 / static_cast<double>(box);
  const bool reciprocal = box < (int64_t(1) << 24);
  auto quotient = [&](Sum v) {
    return reciprocal ? static_cast<uint32_t>((static_cast<double>(v) + 0.5) * inverse) : static_cast<uint32_t>(v / n);
  };
  int64_t in = wrap(radius + 1), out = start;
  for (int X = 0; X < W; ++X) {
    d[X] = 0xFF000000u | quotient(sr) << 16 | quotient(sg) << 8 | quotient(sb);
    add(s[in], 1);
    sr -= RedComponent(s[out]);
    sg -= GreenComponent(s[out]);
    sb -= BlueComponent(s[out]);
    if (++in == W) in = 0;
    if (++out == W) out = 0;
  }
}

}  // namespace

void BrushedMetalFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount, TColor32 Color, float Shine,
                        bool Monochrome) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const int W = Dst.Width();
  const uint32_t A = Color & 0xFF000000u;
  const int32_t R = RedComponent(Color), G = GreenComponent(Color), B = BlueComponent(Color);
  // The shine arc is the same for every row.
  std::vector<int32_t> shine(static_cast<size_t>(W), 0);
  if (Shine != 0)
    for (int X = 0; X < W; ++X)
      shine[static_cast<size_t>(X)] = static_cast<int32_t>(Clamp<int64_t>(
          Trunc(static_cast<double>(Shine) * 255.0 * std::sin(static_cast<double>(X) / W * std::numbers::pi)), -1024, 1024));
  // Trunc((2 x RandomFloat - 1) x 255 x Amount) of one draw (the seed it left).
  auto noise = [Amount](uint32_t seed) {
    return std::trunc((2 * (seed * (1.0 / 4294967296.0)) - 1) * 255.0 * static_cast<double>(Amount));
  };
  const int64_t radius = std::max(Radius, 1);
  const bool narrow = 2 * radius + 1 <= int64_t(0xFFFFFFFF) / 255;  // sums fit in 32 bits

  // Per block: the rows' draws in the serial order (one or three per pixel),
  // then on several threads each row made from its draws and blurred into Dst.
  constexpr int kBlock = 64;
  const size_t perRow = size_t(W) * (Monochrome ? 1 : 3);
  std::vector<uint32_t> draws(perRow * kBlock);
  int blockStart = 0;
  ForEachRowBlockPolled(
      Dst.Height(), kBlock,
      [&](int Y) {
        if (Y % kBlock == 0) blockStart = Y;
        uint32_t* d = draws.data() + size_t(Y - blockStart) * perRow;
        for (size_t k = 0; k < perRow; ++k) d[k] = FilterGenerator.Step();
      },
      [&](int b, int e) {
        std::vector<TColor32> scratch(static_cast<size_t>(W));
        for (int Y = b; Y < e; ++Y) {
          const uint32_t* d = draws.data() + size_t(Y - blockStart) * perRow;
          for (int X = 0; X < W; ++X) {
            const int32_t D = shine[static_cast<size_t>(X)];
            double nr, ng, nb;
            if (Monochrome) {
              nr = ng = nb = noise(d[X]);
            } else {
              nr = noise(d[3 * X]);
              ng = noise(d[3 * X + 1]);
              nb = noise(d[3 * X + 2]);
            }
            scratch[static_cast<size_t>(X)] = A | static_cast<uint32_t>(TruncChannel(R + D + nr)) << 16 |
                                              static_cast<uint32_t>(TruncChannel(G + D + ng)) << 8 |
                                              static_cast<uint32_t>(TruncChannel(B + D + nb));
          }
          if (narrow)
            BoxBlurRowWrapped<uint32_t>(scratch.data(), Dst.ScanLine(Y), W, radius);
          else
            BoxBlurRowWrapped<int64_t>(scratch.data(), Dst.ScanLine(Y), W, radius);
        }
      },
      NothingToFinish);
  Dst.Changed();
}

// ---------------------------------------------------------------- Perlin noise

void PerlinWorkingSize(int& Width, int& Height) {
  constexpr int kMin = 129, kMax = 10000;
  Width = std::max(Width, kMin);
  Height = std::max(Height, kMin);
  if (Width >= 1000 && Height >= 1000) {
    // The longer side snaps to whole thousands; 9000 and above become 10000.
    int& longer = Width >= Height ? Width : Height;
    int& shorter = Width >= Height ? Height : Width;
    const double Ratio = static_cast<double>(longer) / shorter;
    int64_t thousands = Round(longer / 1000.0);
    if (thousands >= 9) thousands = 10;
    longer = static_cast<int>(thousands * 1000);
    shorter = static_cast<int>(Round(longer / Ratio));
  }
  const int longest = std::max(Width, Height);
  if (longest > kMax) {
    // Only when one side was below 1000: both come down by the same factor.
    const double f = static_cast<double>(kMax) / longest;
    Width = std::max(kMin, static_cast<int>(Round(Width * f)));
    Height = std::max(kMin, static_cast<int>(Round(Height * f)));
  }
}

namespace {

// One level's random grid: cell column I, cell row J. Cells beyond the drawn
// ones read 0.
struct TPerlinGrid {
  int Columns = 0, Rows = 0;         // drawn cells
  std::unique_ptr<uint8_t[]> Cells;  // (Columns + 1) x (Rows + 1), row after row, the last row and column 0
  uint8_t At(int I, int J) const {
    return I <= Columns && J <= Rows ? Cells[static_cast<size_t>(J) * (Columns + 1) + I] : 0;
  }
};

// Where each pixel of one axis lies in one level's smoothing cells: its cell
// (-1 when no cell covers it), its offset in the cell and the cell's extent.
struct TPerlinAxis {
  std::vector<int32_t> Cell, Offset, Extent;
  std::vector<double> Inverse;  // 1 / Extent (1 for an extent of 0)
};

// Cells K = 0 .. N - 1 of size C = M / N cover Round(K x C) .. Round(K x C + C);
// a pixel two cells share belongs to the later one.
TPerlinAxis PerlinAxis(int size, int M, int level) {
  TPerlinAxis a;
  a.Cell.assign(static_cast<size_t>(size), -1);
  a.Offset.assign(static_cast<size_t>(size), 0);
  a.Extent.assign(static_cast<size_t>(size), 0);
  const int N = std::max(M >> level, 1);
  const float C = static_cast<float>(M) / static_cast<float>(N);
  for (int K = 0; K < N; ++K) {
    const float from = static_cast<float>(K) * C;
    const int64_t a0 = Round(from), a1 = Round(from + C);
    for (int64_t x = std::max<int64_t>(a0, 0); x <= std::min<int64_t>(a1, size - 1); ++x) {
      a.Cell[static_cast<size_t>(x)] = K;
      a.Offset[static_cast<size_t>(x)] = static_cast<int32_t>(x - a0);
      a.Extent[static_cast<size_t>(x)] = static_cast<int32_t>(a1 - a0);
    }
  }
  a.Inverse.resize(static_cast<size_t>(size));
  for (size_t x = 0; x < a.Inverse.size(); ++x) a.Inverse[x] = a.Extent[x] != 0 ? 1.0 / a.Extent[x] : 1.0;
  return a;
}

}  // namespace

void PerlinNoiseFilter(TBitmap32& Bitmap, uint8_t Grainess, uint8_t Mode, bool Monochrome, bool NoSmoothing) {
  BeginGalleryEffect();
  if (Bitmap.Empty()) return;
  int W = Bitmap.Width(), Hh = Bitmap.Height();
  PerlinWorkingSize(W, Hh);
  const int M = std::max(W - 1, Hh - 1);
  constexpr int kLevels = 8;

  // The grids, drawn level by level, cell column by cell column (into a
  // column-major buffer, in the order of the draws), then turned into rows
  // block by block on several threads.
  std::array<TPerlinGrid, kLevels> grids;
  const std::unique_ptr<uint8_t[]> drawn(new uint8_t[static_cast<size_t>(W) * Hh]);  // level 0 is the largest
  for (int L = 0; L < kLevels; ++L) {
    TPerlinGrid& g = grids[static_cast<size_t>(L)];
    g.Columns = ((W - 1) >> L) + 1;
    g.Rows = ((Hh - 1) >> L) + 1;
    const size_t n = static_cast<size_t>(g.Columns) * g.Rows;
    for (size_t k = 0; k < n; ++k) {
      const uint32_t r = RandomInt(32768);
      drawn[k] = Monochrome ? (r < 16385 ? 0 : 255) : static_cast<uint8_t>(r & 255);
    }
    const size_t stride = static_cast<size_t>(g.Columns) + 1;
    g.Cells.reset(new uint8_t[stride * (g.Rows + 1)]);
    std::fill_n(g.Cells.get() + stride * g.Rows, stride, 0);  // the row after the last
    constexpr int kTile = 64;
    ParallelFor((g.Rows + kTile - 1) / kTile, 1, [&](int b, int e) {
      for (int J0 = b * kTile; J0 < std::min(e * kTile, g.Rows); J0 += kTile) {
        for (int J = J0; J < std::min(J0 + kTile, g.Rows); ++J) g.Cells[J * stride + g.Columns] = 0;  // the column after
        for (int I0 = 0; I0 < g.Columns; I0 += kTile)
          for (int J = J0; J < std::min(J0 + kTile, g.Rows); ++J)
            for (int I = I0; I < std::min(I0 + kTile, g.Columns); ++I)
              g.Cells[J * stride + I] = drawn[static_cast<size_t>(I) * g.Rows + J];
      }
    });
  }

  // The smoothing cells of levels 1..7, each level after a poll.
  std::array<TPerlinAxis, kLevels> columns, rows;
  if (!NoSmoothing) {
    for (int L = 1; L < kLevels; ++L) {
      if (PollAbort()) return;
      columns[static_cast<size_t>(L)] = PerlinAxis(W, M, L);
      rows[static_cast<size_t>(L)] = PerlinAxis(Hh, M, L);
    }
  }

  // The picture comes back at the bitmap's own size, drawn from the working
  // size by the nearest pixel: each of its columns and rows reads one working
  // column and row (the identity at the same size), so its pixels are
  // computed where they land.
  const int OW = Bitmap.Width(), OH = Bitmap.Height();
  std::vector<int> sourceColumn(static_cast<size_t>(OW)), sourceRow(static_cast<size_t>(OH));
  for (int x = 0; x < OW; ++x) sourceColumn[static_cast<size_t>(x)] = StretchTaps(TNearestResampler(), x, OW, 0, W).First;
  for (int y = 0; y < OH; ++y) sourceRow[static_cast<size_t>(y)] = StretchTaps(TNearestResampler(), y, OH, 0, Hh).First;

  // Level L of working row Y at the working columns of the output into out[0 .. OW - 1].
  auto levelRow = [&](int L, int Y, uint8_t* out) {
    const TPerlinGrid& g = grids[static_cast<size_t>(L)];
    const TPerlinAxis& cx = columns[static_cast<size_t>(L)];
    const TPerlinAxis& cy = rows[static_cast<size_t>(L)];
    const bool smoothRow = L > 0 && !NoSmoothing && cy.Cell[static_cast<size_t>(Y)] >= 0;
    for (int k = 0; k < OW; ++k) {
      const size_t X = static_cast<size_t>(sourceColumn[static_cast<size_t>(k)]);
      if (!smoothRow || cx.Cell[X] < 0) {
        out[k] = g.At(static_cast<int>(X) >> L, Y >> L);
        continue;
      }
      const int K = cy.Cell[static_cast<size_t>(Y)], i = cy.Offset[static_cast<size_t>(Y)];
      const int CH = cy.Extent[static_cast<size_t>(Y)];
      const int Lc = cx.Cell[X], j = cx.Offset[X], CW = cx.Extent[X];
      // Each term n div P (P = CW x CH, 1 when 0) as Trunc((n + 1/2) / P):
      // n and P are below 2^24 and 2^17, so the rounding of the reciprocal
      // stays far below the 1/2 / P margin.
      const double inverse = CW != 0 && CH != 0 ? cx.Inverse[X] * cy.Inverse[static_cast<size_t>(Y)] : 1.0;
      auto term = [inverse](int n) { return static_cast<int>((n + 0.5) * inverse); };
      const int a = g.At(Lc, K), b = g.At(Lc + 1, K), c = g.At(Lc, K + 1), d = g.At(Lc + 1, K + 1);
      out[k] = static_cast<uint8_t>(term(a * (CH - i) * (CW - j)) + term((CH - i) * b * j) + term(c * i * (CW - j)) +
                                    term(i * d * j));
    }
  };

  const int shown = std::min<int>(Mode, 7);
  ForEachRowBlockPolled(
      OH, 64, NothingSerial,
      [&](int b, int e) {
        std::vector<uint8_t> level(static_cast<size_t>(OW)), v(static_cast<size_t>(OW));
        for (int y = b; y < e; ++y) {
          const int Y = sourceRow[static_cast<size_t>(y)];
          if (shown == 0) {
            levelRow(0, Y, v.data());
            for (int L = 1; L < kLevels; ++L) {
              levelRow(L, Y, level.data());
              for (int k = 0; k < OW; ++k) v[k] = static_cast<uint8_t>((v[k] * Grainess + level[k] * (255 - Grainess)) >> 8);
            }
          } else {
            levelRow(shown - 1, Y, v.data());
          }
          TColor32* p = Bitmap.ScanLine(y);
          for (int k = 0; k < OW; ++k) p[k] = OpaqueGrey(v[k]);
        }
      },
      NothingToFinish);
  Bitmap.Changed();
}

}  // namespace qtx
