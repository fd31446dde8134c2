#include "effects/stroke_filters.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "engine/effect_conventions.h"
#include "effects/effect_rows.h"
#include "effects/effect_services.h"
#include "effects/noise.h"
#include "engine/cal.h"
#include "numerics/numerics.h"
#include "numerics/random.h"

namespace qtx {

namespace {

// ---------------------------------------------------------------- smear

// Longest smear distance taken as given; beyond it the arithmetic of the
// line walk would leave 64 bits. The gallery's lengths stay below 1000.
constexpr int kMaxSmearDistance = 1 << 24;

// A hint that the cache line holding p is about to be written.
inline void PrefetchForWrite(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p, 1);
#else
  (void)p;
#endif
}

class TSmearCanvas {
 public:
  // With Mix in 0 .. 1 every mixed channel is LerpChannel(Mix, old, new),
  // a value in 0 .. 255 that depends on the two bytes alone: a table of
  // all 256 x 256 pairs, made once, stands in for the arithmetic.
  TSmearCanvas(TBitmap32& dst, float mix, bool white)
      : FDst(dst), FW(dst.Width()), FH(dst.Height()), FMix(mix), FWhite(white) {
    if (mix >= 0.0f && mix <= 1.0f) {
      FTable.resize(256 * 256);
      for (int b = 0; b < 256; ++b)
        for (int a = 0; a < 256; ++a) FTable[size_t(b) * 256 + a] = static_cast<uint8_t>(LerpChannel(mix, a, b));
    }
  }

  // Mixes the colour over the pixel (x, y); pixels outside are skipped.
  void Mix(int64_t x, int64_t y, TColor32 colour) {
    if (x < 0 || y < 0 || x >= FW || y >= FH) return;
    TColor32& p = FDst.Bits()[static_cast<size_t>(y) * FW + static_cast<size_t>(x)];
    p = Mixed(FWhite ? clWhite32 : p, colour);
  }

  // Mixes the colour over the pixels x1 .. x2 of row y, clipped to the bitmap.
  void MixRun(int64_t x1, int64_t x2, int64_t y, TColor32 colour) {
    if (y < 0 || y >= FH) return;
    x1 = std::max<int64_t>(x1, 0);
    x2 = std::min<int64_t>(x2, FW - 1);
    if (x1 > x2) return;
    TColor32* p = FDst.ScanLine(static_cast<int>(y));
    if (FWhite) {
      std::fill(p + x1, p + x2 + 1, Mixed(clWhite32, colour));
    } else if (FTable.empty()) {
      for (int64_t x = x1; x <= x2; ++x) p[x] = MixColors(FMix, p[x], colour);
    } else {
      const uint8_t* ta = &FTable[size_t(colour >> 24) * 256];
      const uint8_t* tr = &FTable[size_t((colour >> 16) & 0xFF) * 256];
      const uint8_t* tg = &FTable[size_t((colour >> 8) & 0xFF) * 256];
      const uint8_t* tb = &FTable[size_t(colour & 0xFF) * 256];
      for (int64_t x = x1; x <= x2; ++x) {
        const TColor32 c = p[x];
        p[x] = (TColor32(ta[c >> 24]) << 24) | (TColor32(tr[(c >> 16) & 0xFF]) << 16) |
               (TColor32(tg[(c >> 8) & 0xFF]) << 8) | tb[c & 0xFF];
      }
    }
  }

  // Asks for the rows y1 .. y2 of the box x1 .. x2 (its two ends) to be
  // fetched ahead of their mixing; only the part inside the bitmap, and no
  // more than 64 rows.
  void Prefetch(int64_t x1, int64_t x2, int64_t y1, int64_t y2) const {
    x1 = std::max<int64_t>(x1, 0);
    x2 = std::min<int64_t>(x2, FW - 1);
    y1 = std::max<int64_t>(y1, 0);
    y2 = std::min<int64_t>({y2, FH - 1, y1 + 63});
    if (x1 > x2) return;
    for (int64_t y = y1; y <= y2; ++y) {
      const TColor32* row = FDst.ScanLine(static_cast<int>(y));
      PrefetchForWrite(row + x1);
      PrefetchForWrite(row + x2);
    }
  }

  // MixColors(Mix, old, colour).
  TColor32 Mixed(TColor32 old, TColor32 colour) const {
    if (FTable.empty()) return MixColors(FMix, old, colour);
    auto ch = [&](int s) { return TColor32(FTable[size_t((colour >> s) & 0xFF) * 256 + ((old >> s) & 0xFF)]) << s; };
    return ch(24) | ch(16) | ch(8) | ch(0);
  }

  void HorzBar(int64_t x1, int64_t x2, int64_t y, TColor32 colour) { MixRun(x1, x2, y, colour); }

  void VertBar(int64_t x, int64_t y1, int64_t y2, TColor32 colour) {
    if (x < 0 || x >= FW) return;
    y1 = std::max<int64_t>(y1, 0);
    y2 = std::min<int64_t>(y2, FH - 1);
    for (int64_t y = y1; y <= y2; ++y) Mix(x, y, colour);
  }

  // The integer midpoint line from (x0, y0) to (x1, y1), both ends included.
  // Along the major axis step k visits the minor coordinate moved by
  // m(k) = ceil(max(0, 2 minor x k - major) / (2 major)) steps, which is
  // exactly where the walk with the decision variable D = 2 minor - major
  // (D <= 0: D += 2 minor; else one minor step and D += 2 (minor - major))
  // stands after k steps; only the steps inside the bitmap are visited.
  void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, TColor32 colour) {
    const int64_t adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool xMajor = ady < adx;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int64_t start = xMajor ? x0 : y0, step = xMajor ? sx : sy, size = xMajor ? FW : FH;
    // Steps k in 0 .. major whose major coordinate start + step k lies in 0 .. size - 1.
    int64_t kFirst = 0, kLast = major;
    if (step > 0) {
      kFirst = std::max<int64_t>(kFirst, -start);
      kLast = std::min<int64_t>(kLast, size - 1 - start);
    } else {
      kFirst = std::max<int64_t>(kFirst, start - (size - 1));
      kLast = std::min<int64_t>(kLast, start);
    }
    for (int64_t k = kFirst; k <= kLast; ++k) {
      const int64_t num = 2 * minor * k - major;
      const int64_t m = num <= 0 ? 0 : (num + 2 * major - 1) / (2 * major);
      const int64_t a = start + step * k;
      if (xMajor)
        Mix(a, y0 + sy * m, colour);
      else
        Mix(x0 + sx * m, a, colour);
    }
  }

  // Every pixel of the square around (x, y) with half side r; for discs only
  // those within r of the centre. Each pixel is mixed once, so the rows can
  // go in any order: row after row, each as one run.
  void Block(int64_t x, int64_t y, int64_t r, bool disc, TColor32 colour) {
    const int64_t y1 = std::max<int64_t>(y - r, 0), y2 = std::min<int64_t>(y + r, FH - 1);
    for (int64_t py = y1; py <= y2; ++py) {
      int64_t half = r;
      if (disc) {
        // The largest h with h^2 + dy^2 <= r^2.
        const int64_t room = r * r - (py - y) * (py - y);
        half = static_cast<int64_t>(std::sqrt(static_cast<double>(room)));
        while (half * half > room) --half;
        while ((half + 1) * (half + 1) <= room) ++half;
      }
      MixRun(x - half, x + half, py, colour);
    }
  }

 private:
  TBitmap32& FDst;
  int FW, FH;
  float FMix;
  bool FWhite;
  std::vector<uint8_t> FTable;  // entry b x 256 + a: LerpChannel(Mix, a, b)
};

// The number of shapes: Trunc(Density x 2 x W x H / divisor), at most the
// largest 32-bit count (NaN gives 0).
int64_t ShapeCount(float Density, int W, int H, int64_t divisor) {
  const double n = static_cast<double>(Density) * 2.0 * W * H / static_cast<double>(divisor);
  return Clamp<int64_t>(Trunc(n), 0, INT32_MAX);
}

// ---------------------------------------------------------------- watercolour

// Folds a value into 0..255 the way the watercolour step does: reflected at
// 255 (v -> 510 - v) and at 0 (v -> -v) in the given order, then the low
// byte. Huge values are first held to +-2^40.
int64_t HoldFold(int64_t v) { return Clamp<int64_t>(v, -(int64_t(1) << 40), int64_t(1) << 40); }
uint8_t LowByte(int64_t v) { return static_cast<uint8_t>(v & 0xFF); }  // ((v mod 256) + 256) mod 256

// Round((R + G + B) / 3) for each of the 766 sums.
const std::array<uint8_t, 766> kGreyOfSum = [] {
  std::array<uint8_t, 766> t{};
  for (int sum = 0; sum < 766; ++sum) t[size_t(sum)] = static_cast<uint8_t>(Round(sum / 3.0));
  return t;
}();

inline int GreyOf(TColor32 c) {
  return kGreyOfSum[size_t(RedComponent(c) + GreenComponent(c) + BlueComponent(c))];
}

// The alpha step's rounded sum E folded back into a byte: above 255 it
// becomes 510 - E, then a negative E is negated, then its low byte.
uint8_t FoldAlpha(int64_t E) {
  E = HoldFold(E);
  if (E > 255) E = 510 - E;
  if (E < 0) E = -E;
  return LowByte(E);
}

}  // namespace

// ---------------------------------------------------------------- smear

void SmearFilter(const TBitmap32& Src, TBitmap32& Dst, float Angle, float Density, int Distance, uint8_t Shape,
                 float Mix, bool WhiteBackground) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const int W = Src.Width(), H = Src.Height();
  const int64_t WR = W % 8 == 0 ? W - 1 : W, HR = H % 8 == 0 ? H - 1 : H;
  const int64_t dist = Clamp(Distance, 0, kMaxSmearDistance);
  // Src and Dst may be one bitmap: colours are picked from the picture as it came in.
  const TBitmap32 copy = &Src == &Dst ? Src : TBitmap32();
  const TBitmap32& S = &Src == &Dst ? copy : Src;
  if (WhiteBackground)
    Dst.Clear(clWhite32);
  else if (&Src != &Dst)
    std::copy(Src.Bits(), Src.Bits() + static_cast<size_t>(W) * H, Dst.Bits());
  TSmearCanvas canvas(Dst, Mix, WhiteBackground);
  auto draw = [] { return static_cast<int64_t>(RandomInt(0x7FFFFFFF)); };

  int64_t count = 0;
  switch (Shape) {
    case SmearCrosses:
    case SmearCircles:
    case SmearSquares:
      count = ShapeCount(Density, W, H, dist + 1);
      break;
    case SmearLines:
      count = ShapeCount(Density, W, H, 2);
      break;
    default:
      break;
  }
  const double cosA = std::cos(static_cast<double>(Angle)), sinA = std::sin(static_cast<double>(Angle));
  const bool withLength = Shape == SmearCrosses || Shape == SmearLines;
  // The shapes between two polls (one per W shapes) draw their numbers
  // first, in the order the shapes take them, so that the rows of the
  // shapes a little ahead can be fetched while the current one is mixed.
  // An abort at a poll leaves the next block's numbers undrawn.
  struct TPick {
    int64_t X, Y, Length;
  };
  std::vector<TPick> block;
  constexpr size_t kAhead = 8;
  for (int64_t first = 0; first < count; first += W) {
    if (PollAbort()) break;
    block.resize(static_cast<size_t>(std::min<int64_t>(W, count - first)));
    for (TPick& pick : block) {
      pick.X = draw() % WR;
      pick.Y = draw() % HR;
      pick.Length = withLength ? draw() % (dist + 1) : 0;
    }
    for (size_t k = 0; k < block.size(); ++k) {
      if (k + kAhead < block.size()) {
        const TPick& next = block[k + kAhead];
        int64_t rx = next.Length, ry = next.Length;  // crosses
        if (Shape == SmearLines) {
          rx = std::abs(Trunc(static_cast<double>(next.Length) * cosA));
          ry = std::abs(Trunc(static_cast<double>(next.Length) * sinA));
        } else if (Shape != SmearCrosses) {
          rx = ry = dist + 1;
        }
        canvas.Prefetch(next.X - rx, next.X + rx, next.Y - ry, next.Y + ry);
      }
      const auto [X, Y, length] = block[k];
      const TColor32 colour = S.Pixel(static_cast<int>(X), static_cast<int>(Y));
      switch (Shape) {
        case SmearCrosses:
          canvas.HorzBar(X - length, X + length, Y, colour);
          canvas.VertBar(X, Y - length, Y + length, colour);
          break;
        case SmearLines: {
          const int64_t DX = Trunc(static_cast<double>(length) * cosA);
          const int64_t DY = Trunc(static_cast<double>(length) * sinA);
          canvas.Line(X - DX, Y - DY, X + DX, Y + DY, colour);
          break;
        }
        default:
          canvas.Block(X, Y, dist + 1, Shape == SmearCircles, colour);
          break;
      }
    }
  }
  Dst.Changed();
}

// ---------------------------------------------------------------- oil

void OilFilter(const TBitmap32& Src, TBitmap32& Dst, int Range, int Levels) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const int W = Src.Width(), H = Src.Height();
  // A window wider than the bitmap holds the same pixels as one just as wide.
  const int R = Clamp(Range, 0, std::max(W, H));
  const int levels = Clamp(Levels, 1, 256);
  std::array<uint8_t, 256> binOf{};
  for (int v = 0; v < 256; ++v) binOf[static_cast<size_t>(v)] = static_cast<uint8_t>(v * levels / 256);
  const TBitmap32 copy = &Src == &Dst ? Src : TBitmap32();
  const TBitmap32& S = &Src == &Dst ? copy : Src;

  // One row: the window's histogram slides along it, a column leaving on the
  // left and one entering on the right.
  ForEachRowPolledParallel(H, [&](int y) {
    const int y0 = std::max(0, y - R), y1 = std::min(H - 1, y + R);
    std::array<int32_t, 256> count{};
    std::array<std::array<int64_t, 256>, 3> total{};
    auto column = [&](int x, int sign) {
      for (int yy = y0; yy <= y1; ++yy) {
        const TColor32 c = S.Pixel(x, yy);
        const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
        const size_t bin = binOf[static_cast<size_t>((r + g + b) / 3)];
        count[bin] += sign;
        total[0][bin] += sign * r;
        total[1][bin] += sign * g;
        total[2][bin] += sign * b;
      }
    };
    for (int x = 0; x <= std::min(W - 1, R); ++x) column(x, +1);
    const TColor32* alphaRow = S.ScanLine(y1);
    TColor32* out = Dst.ScanLine(y);
    for (int x = 0; x < W; ++x) {
      size_t best = 0;
      for (size_t b = 1; b < static_cast<size_t>(levels); ++b)
        if (count[b] > count[best]) best = b;
      const int32_t n = count[best];
      out[x] = (alphaRow[std::min(W - 1, x + R)] & 0xFF000000u) |
               (static_cast<TColor32>(total[0][best] / n) << 16) | (static_cast<TColor32>(total[1][best] / n) << 8) |
               static_cast<TColor32>(total[2][best] / n);
      if (x - R >= 0) column(x - R, -1);
      if (x + R + 1 < W) column(x + R + 1, +1);
    }
  });
  Dst.Changed();
}

// ---------------------------------------------------------------- watercolour

uint8_t LightFold(int L, int M1, float Lightness) {
  const double lightness = Lightness;
  const double K = L <= 32 ? L / 32.0 + 0.1 : 1.0;
  const double D = static_cast<double>(Round((64.0 - M1 / 2.0) * lightness * 2.0 + 64.0));
  int64_t F = HoldFold(Round(L / (lightness + 1.0) + D * lightness / 0.5 * K));
  if (F < 0) F = -F;
  if (F > 255) F = 510 - F;
  return LowByte(F);
}

uint8_t AlphaFold(int A, int M2, float Opacity, int L2) {
  if (A == 0) return 0;
  return FoldAlpha(Round(A + M2 * static_cast<double>(Opacity) * (L2 / 255.0)));
}

void WatercolorCombine(TBitmap32& Bitmap, const TBitmap32& Map, float Lightness, float Opacity) {
  if (Bitmap.Empty()) return;
  const int W = Bitmap.Width(), H = Bitmap.Height();
  auto sameSize = [&](const TBitmap32* b) { return b && b->Width() == W && b->Height() == H; };
  const TCal* cal = EffectEngine();
  const TBitmap32* first = sameSize(&Map) ? &Map : nullptr;
  const TBitmap32* second = cal && sameSize(&cal->bmap) ? &cal->bmap : nullptr;
  // The new lightness depends on L and M1 alone: each pair is folded once,
  // when a pixel first needs it (-1: not yet). Threads that meet a pair at
  // once both store the same byte.
  std::vector<std::atomic<int16_t>> folded(256 * 256);
  for (auto& f : folded) f.store(-1, std::memory_order_relaxed);
  auto lightFold = [&](int l, int m1) {
    std::atomic<int16_t>& f = folded[size_t(l) * 256 + size_t(m1)];
    int16_t v = f.load(std::memory_order_relaxed);
    if (v < 0) {
      v = LightFold(l, m1, Lightness);
      f.store(v, std::memory_order_relaxed);
    }
    return static_cast<int>(v);
  };
  // The two factors of the alpha step's product M2 x Opacity x (L2 / 255)
  // for every byte, each the very double AlphaFold computes.
  std::array<double, 256> weight{}, share{};
  for (int v = 0; v < 256; ++v) {
    weight[size_t(v)] = v * static_cast<double>(Opacity);
    share[size_t(v)] = v / 255.0;
  }
  ForEachRowPolledParallel(H, [&](int y) {
    TColor32* row = Bitmap.ScanLine(y);
    const TColor32* row1 = first ? first->ScanLine(y) : nullptr;
    const TColor32* row2 = second ? second->ScanLine(y) : nullptr;
    // In runs of pixels: the HSL of the whole run, then the folds (table
    // look-ups), then the colours of the new lightness. The first and the
    // last loop do no look-ups and run in vector registers.
    constexpr int kRun = 256;
    std::array<int, kRun> hue, saturation, lightness;
    std::array<TColor32, kRun> alpha;
    for (int x0 = 0; x0 < W; x0 += kRun) {
      const int n = std::min(kRun, W - x0);
      TColor32* p = row + x0;
      for (int i = 0; i < n; ++i) RGBToHSLInt(p[i], hue[size_t(i)], saturation[size_t(i)], lightness[size_t(i)]);
      for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        const int l2 = lightFold(lightness[size_t(i)], row1 ? GreyOf(row1[x]) : 0);
        const int A = AlphaComponent(p[i]);
        const double product = weight[size_t(row2 ? GreyOf(row2[x]) : 0)] * share[size_t(l2)];
        alpha[size_t(i)] = TColor32(A == 0 ? 0 : FoldAlpha(Round(A + product))) << 24;
        lightness[size_t(i)] = l2;
      }
      for (int i = 0; i < n; ++i)
        p[i] = HSLToRGBInt(hue[size_t(i)], saturation[size_t(i)], lightness[size_t(i)]) | alpha[size_t(i)];
    }
  });
  Bitmap.Changed();
}

}  // namespace qtx
