/*
 * Compares the integer HSL conversions with plain reference versions kept here. One test runs
 * through all 2^24 RGB values, the other through hues, saturations and lightnesses inside and
 * outside the normal range. Results must match exactly, so the truncation in the reference code is
 * part of the contract.
 */
#include "effects/effect_services.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qtx {
namespace {

// The integer HSL conversions as first written, divisions and branches as
// they read: the fast forms must give the same numbers for every input.
void PlainRGBToHSLInt(TColor32 C, int& H, int& S, int& L) {
  const int r = RedComponent(C), g = GreenComponent(C), b = BlueComponent(C);
  const int mx = std::max(r, std::max(g, b));
  const int mn = std::min(r, std::min(g, b));
  L = (mx + mn) >> 1;
  // Greys leave here, which also keeps the divisions below from meeting a zero delta or a zero
  // sum.
  if (mx == mn) {
    H = 0;
    S = 0;
    return;
  }
  const int delta = mx - mn;
  S = L > 126 ? delta * 255 / (510 - mx - mn) : delta * 255 / (mx + mn);
  // The base puts the sector a third of the circle apart: 510 / 6 = 85 for green, 1020 / 6 = 170
  // for blue. On a tie red wins, then green.
  int d, base;
  if (r == mx) {
    d = g - b;
    base = 0;
  } else if (g == mx) {
    d = b - r;
    base = 510;
  } else {
    d = r - g;
    base = 1020;
  }
  // Magenta has d = -255 and base 0: -255 / 6 truncates to -42, and adding 255 gives 213.
  H = (d * 65025 / (delta * 255) + base) / 6;
  if (H < 0) H += 255;
}

TColor32 PlainHSLToRGBInt(int H, int S, int L) {
  if (S == 0) return Color32(static_cast<uint8_t>(ClampToByte(L)), static_cast<uint8_t>(ClampToByte(L)),
                             static_cast<uint8_t>(ClampToByte(L)), 0);
  // For S = 255 and L = 127, m2 is (127 x 510) >> 8 = 253 and m1 is 1, so hue 0 gives 253, 1, 1
  // rather than pure red.
  const int m2 = L >= 128 ? S + L - ((S * L) >> 8) - 1 : (L * (S + 255)) >> 8;
  const int m1 = 2 * L - m2;
  auto v = [&](int x) {
    // Wraps only once, so far-off hues stay outside 0 .. 255; negative ones then take the first
    // branch and large ones the last.
    if (x > 255) x -= 255;
    else if (x < 0) x += 255;
    int c;
    if (6 * x <= 255) c = m1 + (((m2 - m1) * x * 6) >> 8);
    else if (2 * x <= 255) c = m2;
    else if (3 * x <= 511) c = m1 + (((m2 - m1) * (170 - x) * 6) >> 8);
    else c = m1;
    return static_cast<uint8_t>(ClampToByte(c));
  };
  return Color32(v(H + 85), v(H), v(H - 85), 0);
}

TEST(IntegerHsl, EveryColourConvertsAsThePlainDivisions) {
  int mismatches = 0;
  for (uint32_t rgb = 0; rgb < (1u << 24); ++rgb) {
    const TColor32 c = rgb | ((rgb * 7u) << 24);  // alpha plays no part
    int h, s, l, wantH, wantS, wantL;
    RGBToHSLInt(c, h, s, l);
    PlainRGBToHSLInt(c, wantH, wantS, wantL);
    if (h != wantH || s != wantS || l != wantL) {
      // Prints the first nine mismatches only, while the count goes on.
      if (++mismatches < 10) ADD_FAILURE() << std::hex << rgb << std::dec << ": " << h << " " << s << " " << l;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(IntegerHsl, EveryHueSaturationAndLightnessConvertsAsThePlainBranches) {
  // The hues the forward conversion gives (0 .. 254) and well beyond, both ways.
  int mismatches = 0;
  for (int h = -300; h <= 560; ++h)
    for (int s = 0; s < 256; ++s)
      for (int l = 0; l < 256; ++l) {
        const TColor32 got = HSLToRGBInt(h, s, l), want = PlainHSLToRGBInt(h, s, l);
        if (got != want && ++mismatches < 10) ADD_FAILURE() << h << " " << s << " " << l << std::hex << ": " << got;
      }
  EXPECT_EQ(mismatches, 0);
  // Saturation and lightness beyond a byte must match the reference too.
  for (int s : {-40, 300, 1000})
    for (int l : {-3, 0, 77, 255, 260})
      for (int h : {0, 100, 254}) EXPECT_EQ(HSLToRGBInt(h, s, l), PlainHSLToRGBInt(h, s, l)) << h << " " << s << " " << l;
}

}  // namespace
}  // namespace qtx
