/*
 * Combines a layer pixel F with the pixel B below it, in place and under a master alpha M, by a
 * routine picked through an index. Weight turns F's alpha and M into a coverage of 0 to 256, a
 * mode function computes each channel's target value, and Mix moves B toward it. Each routine
 * keeps B's alpha byte. The routine table and the name list share one order, which ties names,
 * indexes and function addresses together.
 */
#include "document/blend_modes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numerics/numerics.h"

namespace qtx {

namespace {

struct TBlendTables {
  std::array<uint8_t, 65536> Sqrt;
  // Indexed [foreground][background]; the colour bytes hold the foreground value.
  std::array<std::array<TColor32, 256>, 256> Grey;

  TBlendTables() {
    // Entries past 65025 (never read) would round to 256; a byte holds 255.
    for (int i = 0; i < 65536; ++i)
      Sqrt[i] = static_cast<uint8_t>(std::min<int64_t>(Round(std::sqrt(static_cast<double>(i))), 255));
    for (int f = 0; f < 256; ++f) {
      for (int b = 0; b < 256; ++b) Grey[f][b] = Color32(f, f, f, 0);
    }
  }
};

// Built during static initialisation, before any window exists.
const TBlendTables gTables;

// Weight of the layer pixel: floor(Fa * m / 256), except that an opaque pixel
// at full master alpha covers fully (weight 256), so it shows its own colour.
inline int Weight(TColor32 F, TColor32 M) {
  const int fa = AlphaComponent(F);
  const int m = static_cast<int>(M & 0xFF);
  if (fa == 255 && m == 255) return 256;
  // With fa 128 and m 255 this is 32640 >> 8 = 127. Very small products drop to 0, and the
  // routines then leave B untouched.
  return (fa * m) >> 8;
}

// b moved toward x by c/256, rounding toward minus infinity.
inline int Mix(int x, int b, int c) { return b + Shr((x - b) * c, 8); }

// The channels are not masked, so each must already lie in 0 to 255; anything else would spill
// into neighbouring bytes, alpha included. Mode functions clamp where their formula could leave
// that range, and Mix stays between its two inputs.
inline TColor32 WithChannels(TColor32 B, int r, int g, int b) {
  return (B & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

// The common step: the mode value of each colour channel mixed into B.
template <int (*ModeValue)(int f, int b)>
void CombineChannels(TColor32 F, TColor32& B, TColor32 M) {
  const int c = Weight(F, M);
  if (c == 0) return;
  const int br = RedComponent(B), bg = GreenComponent(B), bb = BlueComponent(B);
  B = WithChannels(B, Mix(ModeValue(RedComponent(F), br), br, c),
                   Mix(ModeValue(GreenComponent(F), bg), bg, c),
                   Mix(ModeValue(BlueComponent(F), bb), bb, c));
}

int ValueNormal(int f, int) { return f; }
int ValueMultiply(int f, int b) { return b * f / 256; }
int ValueScreen(int f, int b) { return 255 - (255 - b) * (255 - f) / 256; }
// The lower pixel picks the branch: dark values multiply, bright ones screen. For f 100, b 64
// gives 6400 / 128 = 50 and b 192 gives 255 - 9765 / 128 = 179.
int ValueOverlay(int f, int b) { return b >= 128 ? 255 - (255 - b) * (255 - f) / 128 : b * f / 128; }
int ValueReflect(int f, int b) { return f == 255 ? 255 : std::min(b * b / (255 - f), 255); }
// Moves from the multiply value p toward the screen value s as b grows. With f and b both 128, p
// is 64, s is 192 and the result is 64 + 128 * 128 / 256 = 128.
int ValueSoftLight(int f, int b) {
  const int p = b * f / 256;
  const int s = 255 - (255 - b) * (255 - f) / 256;
  return p + FloorDiv(b * (s - p), 256);
}
// Rounded geometric mean: 100 and 25 give Sqrt[2500] = 50. The largest product, 65025, is inside
// the table.
int ValueBrightLight(int f, int b) { return gTables.Sqrt[f * b]; }
int ValueCombine(int f, int b) { return f >= 128 ? 255 - (255 - f) * (255 - b) / 128 : b * f / 128; }
// f 255 would divide by zero. The cap matters even at f 0, where b 255 gives 65280 / 255 = 256.
int ValueColorDodge(int f, int b) { return f == 255 ? 255 : std::min(b * 256 / (255 - f), 255); }
int ValueColorBurn(int f, int b) { return f == 0 ? 0 : std::max(255 - (255 - b) * 256 / f, 0); }
int ValueLighten(int f, int b) { return std::max(f, b); }
int ValueDarken(int f, int b) { return std::min(f, b); }
int ValueAdditive(int f, int b) { return std::min(f + b, 255); }
int ValueSubtractive(int f, int b) { return std::max(f + b - 256, 0); }
int ValueAverage(int f, int b) { return (f + b) / 2; }
int ValueDifference(int f, int b) { return std::abs(b - f); }
int ValueExclusion(int f, int b) { return b + f - b * f / 128; }
int ValueNegation(int f, int b) { return 255 - std::abs(255 - f - b); }
int ValueGlow(int f, int b) { return b == 255 ? 255 : std::min(f * f / (255 - b), 255); }
int ValueHeat(int f, int b) { return b == 0 ? 0 : 255 - std::min((255 - f) * (255 - f) / b, 255); }
int ValueFreeze(int f, int b) { return f == 0 ? 0 : 255 - std::min((255 - b) * (255 - b) / f, 255); }
int ValueGreyTable(int f, int b) { return BlueComponent(gTables.Grey[f][b]); }

// Both early exits are shortcuts with the result CombineChannels would give: equal colours mix to
// themselves, and weight 256 makes Mix return the layer's value exactly.
void BlendNormal(TColor32 F, TColor32& B, TColor32 M) {
  if (F == B) return;
  if ((F >> 24) == 255 && (M & 0xFF) == 255) {
    B = (B & 0xFF000000u) | (F & 0x00FFFFFFu);  // full coverage
    return;
  }
  CombineChannels<ValueNormal>(F, B, M);
}

// Glow mixes with 255 - c instead of 256 - c (up to one step darker); at full
// coverage it shows the mode value itself.
void BlendGlow(TColor32 F, TColor32& B, TColor32 M) {
  const int c = Weight(F, M);
  if (c == 0) return;
  auto mix = [c](int f, int b) {
    const int x = ValueGlow(f, b);
    // The weights add up to 255, so x and b both 200 at c 128 give 51000 >> 8 = 199. At c 256 the
    // second weight would be negative, hence the separate case.
    return c == 256 ? x : (x * c + b * (255 - c)) >> 8;
  };
  B = WithChannels(B, mix(RedComponent(F), RedComponent(B)), mix(GreenComponent(F), GreenComponent(B)),
                   mix(BlueComponent(F), BlueComponent(B)));
}

// One colour channel (shift 16, 8 or 0) takes the layer's value; the others stay.
template <int Shift>
void BlendChannel(TColor32 F, TColor32& B, TColor32 M) {
  const int c = Weight(F, M);
  if (c == 0) return;
  const int f = (F >> Shift) & 0xFF, b = (B >> Shift) & 0xFF;
  B = (B & ~(0xFFu << Shift)) | (TColor32(Mix(f, b, c)) << Shift);
}

enum class THslPart { Hue, Saturation, Lightness };

// Builds X from one HSL part of the layer and the other two of B. The mixing by coverage is then
// done on the RGB channels, not on the HSL parts.
template <THslPart Part>
void BlendHsl(TColor32 F, TColor32& B, TColor32 M) {
  const int c = Weight(F, M);
  if (c == 0) return;
  float fh, fs, fl, bh, bs, bl;
  RGBtoHSL(F, fh, fs, fl);
  RGBtoHSL(B, bh, bs, bl);
  TColor32 X;
  if constexpr (Part == THslPart::Hue) {
    X = HSLtoRGB(fh, bs, bl);
  } else if constexpr (Part == THslPart::Saturation) {
    X = HSLtoRGB(bh, fs, bl);
  } else {
    X = HSLtoRGB(bh, bs, fl);
  }
  B = WithChannels(B, Mix(RedComponent(X), RedComponent(B), c), Mix(GreenComponent(X), GreenComponent(B), c),
                   Mix(BlueComponent(X), BlueComponent(B), c));
}

// An entry's position is its mode index. Entries 0 to 26 must stay in the order of
// ViewBlendModeNames, and moving one would change what an already stored index shows.
const TPixelCombineEvent kCombiners[kLayerBlendModeCount] = {
    BlendNormal,
    CombineChannels<ValueMultiply>,
    CombineChannels<ValueScreen>,
    CombineChannels<ValueOverlay>,
    CombineChannels<ValueReflect>,
    CombineChannels<ValueSoftLight>,
    CombineChannels<ValueBrightLight>,
    CombineChannels<ValueCombine>,
    CombineChannels<ValueColorDodge>,
    CombineChannels<ValueColorBurn>,
    CombineChannels<ValueLighten>,
    CombineChannels<ValueDarken>,
    CombineChannels<ValueAdditive>,
    CombineChannels<ValueSubtractive>,
    CombineChannels<ValueAverage>,
    CombineChannels<ValueDifference>,
    CombineChannels<ValueExclusion>,
    CombineChannels<ValueNegation>,
    BlendGlow,
    CombineChannels<ValueHeat>,
    CombineChannels<ValueFreeze>,
    BlendChannel<16>,
    BlendChannel<8>,
    BlendChannel<0>,
    BlendHsl<THslPart::Hue>,
    BlendHsl<THslPart::Saturation>,
    BlendHsl<THslPart::Lightness>,
    CombineChannels<ValueGreyTable>,
};

}  // namespace

std::vector<std::string> ViewBlendModeNames() {
  return {"Normal",      "Multiply",    "Screen",     "Overlay",    "Reflect",  "Soft Light", "Bright Light",
          "Combine",     "Color Dodge", "Color Burn", "Lighten",    "Darken",   "Additive",   "Subtractive",
          "Average",     "Difference",  "Exclusion",  "Negation",   "Glow",     "Heat",       "Freeze",
          "Red",         "Green",       "Blue",       "Hue",        "Saturation", "Lightness"};
}

// The match is exact, including case. The names end at 26, so index 27 is never returned.
int ViewBlendIndexByName(std::string_view name) {
  const std::vector<std::string> names = ViewBlendModeNames();
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

TPixelCombineEvent GetViewBlendCombiner(int index) {
  if (index < 0 || index >= kLayerBlendModeCount) return nullptr;
  return kCombiners[index];
}

TPixelCombineEvent GetLayerBlendCombiner(int index) { return GetViewBlendCombiner(index); }

// Searches by function address, so it reverses GetViewBlendCombiner only while no routine stands
// in the table twice; the first match would win.
int ViewBlendIndexOf(TPixelCombineEvent combiner) {
  if (!combiner) return -1;
  for (int i = 0; i < kLayerBlendModeCount; ++i) {
    if (kCombiners[i] == combiner) return i;
  }
  return -1;
}

uint8_t BlendSqrt(int i) { return (i >= 0 && i < 65536) ? gTables.Sqrt[i] : 0; }

}  // namespace qtx
