/*
 * Recolours bitmaps pixel by pixel, and wraps each such routine in a TCal method that runs it on
 * bmap inside the operation frame. The free functions know nothing of the engine and finish with
 * Changed(); the frame adds cursor, publication and progress step. For map texturing, a map in
 * tBufr is turned grey, a table is built from the coefficient, and the table then turns map
 * brightness into a factor for the paired image pixel.
 */
#include "engine/colour_ops.h"

#include <cmath>
#include <unordered_map>

#include "engine/bitmap_helpers.h"
#include "engine/cal.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

// Clamping happens in 64 bits before the narrowing, so a large product ends at 255 instead of
// wrapping in int.
int RoundChannel(double v) { return static_cast<int>(Clamp<int64_t>(Round(v), 0, 255)); }

// Written so that a NaN fails the first comparison and becomes 0.
float Hold01(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

// Channels of a $00BBGGRR value as the operations read them.
TColor32 FromWinChannels(TColor c) { return Color32(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

std::array<float, 256> MakeMapTable(float Coeff) {
  if (Coeff == 0) Coeff = 0.001f;
  const auto c = static_cast<float>(static_cast<double>(Coeff) / 10.0);
  std::array<float, 256> t{};
  // The angle runs from 0 to 1 radian, so the table rises steadily for a positive Coeff. With
  // Coeff 20, c is 2 and entry 255 is about 1.68: a channel of 100 becomes 168 under a white map
  // pixel and 0 under a black one. A negative Coeff makes the products negative, which are held to
  // 0.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(static_cast<double>(c) * std::sin(i / 255.0));
  return t;
}

void ModulateByMap(TBitmap32& bmp, const TBitmap32& map, const std::array<float, 256>& table) {
  ForEachPairedPixel(bmp, map, [&](TColor32& p, TColor32 m) {
    p = WithRGB(p, RoundChannel(RedComponent(p) * static_cast<double>(table[RedComponent(m)])),
                RoundChannel(GreenComponent(p) * static_cast<double>(table[GreenComponent(m)])),
                RoundChannel(BlueComponent(p) * static_cast<double>(table[BlueComponent(m)])));
  });
  bmp.Changed();
}

void ChromaJitterByMap(TBitmap32& bmp, const TBitmap32& map, const std::array<float, 256>& MapVal,
                       const std::array<float, 256>& MapVal2, const TChromaJitter& j) {
  ForEachPairedPixel(bmp, map, [&](TColor32& p, TColor32 m) {
    const float v = MapVal2[BlueComponent(m)];
    // Equals amount * (v - 1): a table entry of 1 leaves the colour unmoved, smaller entries push
    // against the jitter's sign and larger ones along it. With amount 1, an entry of 1.5 gives k =
    // 0.5, and a black map pixel gives k = -1.
    const float k = v * j.amount - j.amount;
    float h, s, l;
    RGBtoHSL(p, h, s, l);
    // Hue stops at 0 or 1 here; it does not wrap round the colour circle.
    h = Hold01(h + j.hJitter * 0.5f * k);
    s = Hold01(s + j.sJitter * 2.5f * k);
    l = Hold01(l + j.vJitter * 0.5f * k);
    const TColor32 q = HSLtoRGB(h, s, l);
    int r = RoundChannel(RedComponent(q) + j.rJitter * 0.5f * k);
    int g = RoundChannel(GreenComponent(q) + j.gJitter * 0.5f * k);
    int b = RoundChannel(BlueComponent(q) + j.bJitter * 0.5f * k);
    if (j.Flag) {
      // Modulation works on the channels already jittered and rounded, so its order after the
      // jitter matters.
      r = RoundChannel(r * static_cast<double>(MapVal[RedComponent(m)]));
      g = RoundChannel(g * static_cast<double>(MapVal[GreenComponent(m)]));
      b = RoundChannel(b * static_cast<double>(MapVal[BlueComponent(m)]));
    }
    p = WithRGB(p, r, g, b);
  });
  bmp.Changed();
}

int32_t RotateLeft24(int32_t Value) {
  // Unsigned, so that the right shift brings in zeros and bit 31 arrives at bit 0 as a plain 1.
  uint32_t v = static_cast<uint32_t>(Value);
  v = (v << 1) | (v >> 31);
  // Example: 0x00800000 shifts to 0x01000000, bit 24 is set, and the result is 0x01000001.
  if (v & (1u << 24)) ++v;
  return static_cast<int32_t>(v);
}

TColor32 RotateColorBits(TColor32 c, int32_t turns) {
  int32_t v = int32_t((uint32_t(BlueComponent(c)) << 16) | (uint32_t(GreenComponent(c)) << 8) | RedComponent(c));
  // The high bits are carried along on purpose. A bit that leaves position 23 in turn 1 reaches
  // bit 31 in turn 8 and re-enters at bit 0 in turn 9, so past eight turns this differs from a
  // pure 24-bit rotation. Masking between turns would change those results.
  for (int32_t t = 0; t < turns; ++t) v = RotateLeft24(v);
  const auto u = static_cast<uint32_t>(v);
  return Color32(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

void RotateColors(TBitmap32& bmp, int32_t Amount) {
  if (Amount == 0) Amount = 1;
  // Negative amounts also come this way: no turn is made, but alpha still becomes 255.
  if (Amount <= 64) {
    ForEachPixel(bmp, [&](TColor32& p) { p = RotateColorBits(p, Amount); });
  } else {
    // Long runs of turns cost once per distinct colour.
    std::unordered_map<TColor32, TColor32> done;
    ForEachPixel(bmp, [&](TColor32& p) {
      // The result does not depend on alpha, so dropping it lets pixels of one colour share an
      // entry.
      const TColor32 key = p & 0x00FFFFFFu;
      auto it = done.find(key);
      if (it == done.end()) it = done.emplace(key, RotateColorBits(key, Amount)).first;
      p = it->second;
    });
  }
  bmp.Changed();
}

void RasterFill(TBitmap32& bmp, TColor32 color, TRasterOp op) {
  const TColor32 pen = color & 0x00FFFFFFu;
  ForEachPixel(bmp, [&](TColor32& p) {
    TColor32 d = p;
    switch (op) {
      case TRasterOp::XorPen:
        d = pen ^ d;
        break;
      case TRasterOp::NotXorPen:
        d = ~(pen ^ d);
        break;
      case TRasterOp::MaskPen:
        d = pen & d;
        break;
      case TRasterOp::MergePen:
        d = pen | d;
        break;
    }
    // The operations disturb the alpha byte too, for example MaskPen clears it because the pen's
    // is 0, so it is set afterwards.
    p = d | 0xFF000000u;
  });
  bmp.Changed();
}

void NegateColors(TBitmap32& bmp) {
  ForEachPixel(bmp, [](TColor32& p) { p = InvertColor(p); });
  bmp.Changed();
}

void BrightenColors(TBitmap32& bmp) {
  // Channels up to 16 stay as they are, since 16 * 0.03 rounds to 0; 17 becomes 18 and 200 becomes
  // 206.
  auto up = [](int c) { return static_cast<int>(std::min<int64_t>(c + Round(c * 0.03), 255)); };
  ForEachPixel(bmp,
               [&](TColor32& p) { p = WithRGB(p, up(RedComponent(p)), up(GreenComponent(p)), up(BlueComponent(p))); });
  bmp.Changed();
}

void ApplyCurve(TBitmap32& bmp, const std::array<int16_t, 256>& curve) {
  auto at = [&](int c) { return ClampChannel(curve[c]); };
  ForEachPixel(bmp,
               [&](TColor32& p) { p = WithRGB(p, at(RedComponent(p)), at(GreenComponent(p)), at(BlueComponent(p))); });
  bmp.Changed();
}

void ExchangeColor(TBitmap32& bmp, TColor32 from, TColor32 to, uint16_t Tol) {
  // Both ends belong to the window: centre 250 with Tol 10 accepts 240 to 255, and Tol 0 accepts
  // the exact value only.
  auto inside = [Tol](int v, int centre) { return v >= ClampChannel(centre - Tol) && v <= ClampChannel(centre + Tol); };
  ForEachPixel(bmp, [&](TColor32& p) {
    if (inside(RedComponent(p), RedComponent(from)) && inside(GreenComponent(p), GreenComponent(from)) &&
        inside(BlueComponent(p), BlueComponent(from)))
      p = WithRGB(p, RedComponent(to), GreenComponent(to), BlueComponent(to));
  });
  bmp.Changed();
}

// ---------------------------------------------------------------- TCal

void TCal::MapTexture(float Coeff) {
  Framed(TFrame::Full, [&] {
    // The greying runs on this copy, so imBuffer keeps its colours for display and later calls.
    CopyMe(tBufr, imBuffer);
    GrayCopy(tBufr, tBufr);
    MapVal = MakeMapTable(Coeff);
    ModulateByMap(bmap, tBufr, MapVal);
  });
}

void TCal::MapTexture2(float Coeff) {
  Framed(TFrame::Full, [&] {
    // Replaces the caller's map by its grey form. Repeated calls are harmless to it, because a
    // grey pixel comes out of GrayCopy unchanged.
    GrayCopy(tBufr, tBufr);
    MapVal = MakeMapTable(Coeff);
    ModulateByMap(bmap, tBufr, MapVal);
  });
}

void TCal::MapChromaTexture(float Coeff, float hJitter, float sJitter, float vJitter, float rJitter, float gJitter,
                            float bJitter, float amount, bool Flag) {
  Framed(TFrame::Full, [&] {
    GrayCopy(tBufr, tBufr);
    MapVal = MakeMapTable(Coeff);
    // Both tables are equal here, so one Coeff governs the jitter as well as the optional
    // modulation.
    MapVal2 = MapVal;
    ChromaJitterByMap(bmap, tBufr, MapVal, MapVal2,
                      TChromaJitter{hJitter, sJitter, vJitter, rJitter, gJitter, bJitter, amount, Flag});
  });
}

void TCal::ColorRotate(int32_t Amount) {
  Framed(TFrame::Full, [&] { RotateColors(bmap, Amount); });
}

void TCal::XORColor(TColor Color) {
  Framed(TFrame::Full, [&] { RasterFill(bmap, Color32FromWin(Color), TRasterOp::XorPen); });
}

void TCal::NotXORColor(TColor Color) {
  Framed(TFrame::Full, [&] { RasterFill(bmap, Color32FromWin(Color), TRasterOp::NotXorPen); });
}

void TCal::MaskColor(TColor Color) {
  Framed(TFrame::Full, [&] { RasterFill(bmap, Color32FromWin(Color), TRasterOp::MaskPen); });
}

void TCal::MergeColor(TColor Color) {
  Framed(TFrame::Full, [&] { RasterFill(bmap, Color32FromWin(Color), TRasterOp::MergePen); });
}

void TCal::Negative() {
  Framed(TFrame::NoCursor, [&] { NegateColors(bmap); });
}

void TCal::Brighten() {
  Framed(TFrame::Full, [&] { BrightenColors(bmap); });
}

void TCal::Lighten() {
  Framed(TFrame::Full, [&] { ApplyCurve(bmap, LiteRay); });
}

void TCal::Tint(TColor Color) {
  // The low byte is red: 0x0000FF tints with red 255 and no green or blue.
  const TColor32 c = FromWinChannels(Color);
  Framed(TFrame::Full, [&] { TintMe(RedComponent(c), GreenComponent(c), BlueComponent(c)); });
}

void TCal::GrayScale() {
  Framed(TFrame::Full, [&] { GrayCopy(bmap, bmap); });
}

void TCal::ExchColor(TColor fCol, TColor tCol, uint16_t Tol) {
  Framed(TFrame::Full, [&] { ExchangeColor(bmap, FromWinChannels(fCol), FromWinChannels(tCol), Tol); });
}

}  // namespace qtx
