/*
 * Paints a pixel F over a pixel B in place, scaled by a master alpha M, in 37 different ways. A
 * small function per mode gives the blended value x; PerChannel, OneChannel or HslMix turn that
 * into three channel values, and Combine mixes them in according to the alphas. Macros stamp out
 * one Blend function per mode, and kCombiners lines these up by index for GetBlendModeCombiner.
 * The only shared state is a pair of lookup tables, built once and read-only from then on.
 */
#include "effects/effect_blend_modes.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "numerics/numerics.h"

namespace qtx {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TBlendTables {
  std::array<uint8_t, 65536> Sqrt{};
  std::array<int, 256> Cos{};
  TBlendTables() {
    // The cap matters at the top: from i = 65281 on the root rounds to 256, which would wrap to 0
    // in a byte.
    for (int i = 0; i < 65536; ++i) Sqrt[i] = static_cast<uint8_t>(std::min<int64_t>(Round(std::sqrt(double(i))), 255));
    // Rises from 0 at i = 0 to 128 at i = 255, so two entries add up to at most 256, which
    // XInterpolation cuts to 255.
    for (int i = 0; i < 256; ++i) Cos[i] = static_cast<int>(Round(64 - std::cos((i * kPi) / 255) * 64));
  }
};

// The local static is built on the first call, so code that runs during another file's static
// initialisation still finds filled tables.
const TBlendTables& Tables() {
  static const TBlendTables tables;
  return tables;
}

// Built at start-up, before any combiner runs.
[[maybe_unused]] const TBlendTables& gTablesAtStart = Tables();

// ---------------------------------------------------------------- blended values

// The blended value x of one channel, f of F and b of B.
using TChannelX = int (*)(int f, int b);

int XNormal(int f, int) { return f; }
int XMultiply(int f, int b) { return b * f / 255; }
int XScreen(int f, int b) { return 255 - (255 - f) * (255 - b) / 255; }
// b chooses the branch, and the divisor 128 roughly doubles the product: f = 100, b = 64 gives
// 6400 / 128 = 50. XHardLight does the same with f choosing.
int XOverlay(int f, int b) { return b >= 128 ? 255 - (255 - b) * (255 - f) / 128 : b * f / 128; }
// Slides from the multiply result m to the screen result s as b grows from 0 to 255.
int XSoftLight(int f, int b) {
  const int m = b * f / 255, s = 255 - (255 - b) * (255 - f) / 255;
  return m + b * (s - m) / 255;
}
int XHardLight(int f, int b) { return f >= 128 ? 255 - (255 - b) * (255 - f) / 128 : b * f / 128; }
int XBrightLight(int f, int b) { return Tables().Sqrt[static_cast<size_t>(f * b)]; }
// f = 255 would divide by zero and is taken as full. Otherwise b is stretched: f = 128, b = 64
// gives 16320 / 127 = 128.
int XColorDodge(int f, int b) { return f == 255 ? 255 : std::min(255, b * 255 / (255 - f)); }
int XColorBurn(int f, int b) { return f == 0 ? 0 : std::max(0, 255 - (255 - b) * 255 / f); }
int XDarken(int f, int b) { return std::min(f, b); }
int XLighten(int f, int b) { return std::max(f, b); }
int XDifference(int f, int b) { return std::abs(b - f); }
// Peaks at 255 where f + b = 255 and falls off on both sides: f = b = 255 gives 0.
int XNegation(int f, int b) { return 255 - std::abs(255 - b - f); }
int XExclusion(int f, int b) { return f + b - b * f / 128; }
int XAverage(int f, int b) { return (f + b) >> 1; }
int XInverseColorDodge(int f, int b) { return b == 255 ? 255 : std::min(255, f * 255 / (255 - b)); }
int XInverseColorBurn(int f, int b) { return b == 0 ? 0 : std::max(0, 255 - (255 - f) * 255 / b); }
// A sum of 256 or more means b is at least 1, so the first division has no zero divisor. In the
// other branch f = 255 occurs only with b = 0. f = 200, b = 100 gives 255 - 7040 / 100 = 185.
int XSoftColorDodge(int f, int b) {
  if (f + b >= 256) return std::max(0, 255 - (255 - f) * 128 / b);
  return f == 255 ? 255 : std::min(255, b * 128 / (255 - f));
}
int XSoftColorBurn(int f, int b) {
  if (f + b > 255) return std::max(0, 255 - (255 - b) * 128 / f);
  return b == 255 ? 255 : std::min(255, f * 128 / (255 - b));
}
int XReflect(int f, int b) { return f == 255 ? 255 : std::min(255, b * b / (255 - f)); }
int XGlow(int f, int b) { return b == 255 ? 255 : std::min(255, f * f / (255 - b)); }
int XFreeze(int f, int b) { return f == 0 ? 0 : std::max(0, 255 - (255 - b) * (255 - b) / f); }
int XHeat(int f, int b) { return b == 0 ? 0 : std::max(0, 255 - (255 - f) * (255 - f) / b); }
int XAdditive(int f, int b) { return std::min(255, f + b); }
int XSubtractive(int f, int b) { return f + b > 255 ? f + b - 256 : 0; }
int XInterpolation(int f, int b) { return std::min(255, Tables().Cos[f] + Tables().Cos[b]); }
int XStamp(int f, int b) { return Clamp(2 * f + b - 255, 0, 255); }
int XXor(int f, int b) { return f ^ b; }
int XAnd(int f, int b) { return f & b; }
int XOr(int f, int b) { return f | b; }

// ---------------------------------------------------------------- the mixing rule

// x of red, green and blue for a pixel pair.
using TPixelX = void (*)(TColor32 F, TColor32 B, int x[3]);

// i = 0, 1, 2 gives shifts of 16, 8 and 0: red, green, blue.
constexpr int Channel(TColor32 c, int i) { return static_cast<int>((c >> (16 - 8 * i)) & 0xFF); }

template <TChannelX X>
void PerChannel(TColor32 F, TColor32 B, int x[3]) {
  for (int i = 0; i < 3; ++i) x[i] = X(Channel(F, i), Channel(B, i));
}

// Channel `keep` from F, the others from B.
template <int keep>
void OneChannel(TColor32 F, TColor32 B, int x[3]) {
  for (int i = 0; i < 3; ++i) x[i] = Channel(i == keep ? F : B, i);
}

// Names the parts taken from F; the rest come from B. kColor takes both hue and saturation from F.
enum THslPick { kHue, kSaturation, kColor, kLuminosity };

template <THslPick pick>
void HslMix(TColor32 F, TColor32 B, int x[3]) {
  float fh, fs, fl, bh, bs, bl;
  RGBtoHSL(F, fh, fs, fl);
  RGBtoHSL(B, bh, bs, bl);
  TColor32 c = 0;
  switch (pick) {
    case kHue: c = HSLtoRGB(fh, bs, bl); break;
    case kSaturation: c = HSLtoRGB(bh, fs, bl); break;
    case kColor: c = HSLtoRGB(fh, fs, bl); break;
    case kLuminosity: c = HSLtoRGB(bh, bs, fl); break;
  }
  // Only the low 24 bits of c are read, so whatever alpha HSLtoRGB returns has no effect.
  for (int i = 0; i < 3; ++i) x[i] = Channel(c, i);
}

// The one compositing step every mode shares.
template <TPixelX X>
void Combine(TColor32 F, TColor32& B, TColor32 M) {
  // Truncation can bring a faint pixel to 0: alpha 1 with M = 254 gives 254 / 255 = 0, and B is
  // left untouched.
  const int fA = static_cast<int>(F >> 24) * static_cast<int>(M & 0xFF) / 255;
  if (fA == 0) return;
  const int bA = static_cast<int>(B >> 24);
  // The joint coverage of both pixels. fA is at least 1 here and bA * fA / 255 never exceeds bA,
  // so rA is at least 1 and can serve as a divisor below.
  const int rA = fA + bA - bA * fA / 255;
  int x[3];
  X(F, B, x);
  TColor32 out = TColor32(rA) << 24;
  for (int i = 0; i < 3; ++i) {
    const int f = Channel(F, i), b = Channel(B, i);
    // Where B is transparent (bA = 0, rA = fA) this comes to plain f; where it is opaque, b moves
    // toward x by fA / 255. With fA = 128, bA = 255, b = 100, x = 200 it is 100 + 100 - 50 = 150.
    // Each quotient truncates on its own, so regrouping the terms changes results.
    const int v = b + fA * (f - bA * (f - x[i]) / 255) / rA - b * fA / rA;
    out |= TColor32(ClampChannel(v)) << (16 - 8 * i);
  }
  B = out;
}

}  // namespace

#define QTX_DEFINE_CHANNEL_BLEND(name, xfn) \
  void Blend##name(TColor32 F, TColor32& B, TColor32 M) { Combine<PerChannel<xfn>>(F, B, M); }
#define QTX_DEFINE_PIXEL_BLEND(name, xfn) \
  void Blend##name(TColor32 F, TColor32& B, TColor32 M) { Combine<xfn>(F, B, M); }

QTX_DEFINE_CHANNEL_BLEND(Normal, XNormal)
QTX_DEFINE_CHANNEL_BLEND(Multiply, XMultiply)
QTX_DEFINE_CHANNEL_BLEND(Screen, XScreen)
QTX_DEFINE_CHANNEL_BLEND(Overlay, XOverlay)
QTX_DEFINE_CHANNEL_BLEND(SoftLight, XSoftLight)
QTX_DEFINE_CHANNEL_BLEND(HardLight, XHardLight)
QTX_DEFINE_CHANNEL_BLEND(BrightLight, XBrightLight)
QTX_DEFINE_CHANNEL_BLEND(ColorDodge, XColorDodge)
QTX_DEFINE_CHANNEL_BLEND(ColorBurn, XColorBurn)
QTX_DEFINE_CHANNEL_BLEND(Darken, XDarken)
QTX_DEFINE_CHANNEL_BLEND(Lighten, XLighten)
QTX_DEFINE_CHANNEL_BLEND(Difference, XDifference)
QTX_DEFINE_CHANNEL_BLEND(Negation, XNegation)
QTX_DEFINE_CHANNEL_BLEND(Exclusion, XExclusion)
QTX_DEFINE_PIXEL_BLEND(Hue, HslMix<kHue>)
QTX_DEFINE_PIXEL_BLEND(Saturation, HslMix<kSaturation>)
QTX_DEFINE_PIXEL_BLEND(Color, HslMix<kColor>)
QTX_DEFINE_PIXEL_BLEND(Luminosity, HslMix<kLuminosity>)
QTX_DEFINE_CHANNEL_BLEND(Average, XAverage)
QTX_DEFINE_CHANNEL_BLEND(InverseColorDodge, XInverseColorDodge)
QTX_DEFINE_CHANNEL_BLEND(InverseColorBurn, XInverseColorBurn)
QTX_DEFINE_CHANNEL_BLEND(SoftColorDodge, XSoftColorDodge)
QTX_DEFINE_CHANNEL_BLEND(SoftColorBurn, XSoftColorBurn)
QTX_DEFINE_CHANNEL_BLEND(Reflect, XReflect)
QTX_DEFINE_CHANNEL_BLEND(Glow, XGlow)
QTX_DEFINE_CHANNEL_BLEND(Freeze, XFreeze)
QTX_DEFINE_CHANNEL_BLEND(Heat, XHeat)
QTX_DEFINE_CHANNEL_BLEND(Additive, XAdditive)
QTX_DEFINE_CHANNEL_BLEND(Subtractive, XSubtractive)
QTX_DEFINE_CHANNEL_BLEND(Interpolation, XInterpolation)
QTX_DEFINE_CHANNEL_BLEND(Stamp, XStamp)
QTX_DEFINE_CHANNEL_BLEND(XOR, XXor)
QTX_DEFINE_CHANNEL_BLEND(AND, XAnd)
QTX_DEFINE_CHANNEL_BLEND(OR, XOr)
QTX_DEFINE_PIXEL_BLEND(Red, OneChannel<0>)
QTX_DEFINE_PIXEL_BLEND(Green, OneChannel<1>)
QTX_DEFINE_PIXEL_BLEND(Blue, OneChannel<2>)

#undef QTX_DEFINE_CHANNEL_BLEND
#undef QTX_DEFINE_PIXEL_BLEND

namespace {
#define QTX_BLEND_ENTRY(name) &Blend##name,
// The index order comes from the header's list alone, not from the order of the definitions above.
// A list longer than kEffectBlendModeCount does not compile; a shorter one would leave null
// entries at the end.
constexpr std::array<TPixelCombineEvent, kEffectBlendModeCount> kCombiners = {QTX_EFFECT_BLEND_MODES(QTX_BLEND_ENTRY)};
#undef QTX_BLEND_ENTRY
}  // namespace

// Nothing ties these strings to the header's list: a mode added or moved there must be added or
// moved here too, or names and combiners no longer match.
std::vector<std::string> BlendModeNames() {
  return {"Normal",      "Multiply",     "Screen",          "Overlay",        "Soft Light",
          "Hard Light",  "Bright Light", "Color Dodge",     "Color Burn",     "Darken",
          "Lighten",     "Difference",   "Negation",        "Exclusion",      "Hue",
          "Saturation",  "Color",        "Luminosity",      "Average",        "Inverse Color Dodge",
          "Inverse Color Burn", "Soft Color Dodge", "Soft Color Burn", "Reflect", "Glow",
          "Freeze",      "Heat",         "Additive",        "Subtractive",    "Interpolation",
          "Stamp",       "XOR",          "AND",             "OR",             "Red",
          "Green",       "Blue"};
}

TPixelCombineEvent GetBlendModeCombiner(int index) {
  if (index < 0 || index >= kEffectBlendModeCount) return nullptr;
  return kCombiners[static_cast<size_t>(index)];
}

// The mask wraps the index instead of failing: 65536 reads entry 0, -1 reads entry 65535.
uint8_t BlendSqrtTable(int i) { return Tables().Sqrt[static_cast<size_t>(i & 0xFFFF)]; }
int BlendCosineTable(int i) { return Tables().Cos[static_cast<size_t>(i & 0xFF)]; }

}  // namespace qtx
