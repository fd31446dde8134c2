// 32-bit colours of the pixel layer.
//
// TColor32 is 0xAARRGGBB in one 32-bit word; in memory on a little-endian
// machine the bytes are B, G, R, A, exactly the layout of QImage's
// Format_ARGB32, so a QImage can wrap a bitmap's pixels without a copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qtx {

using TColor32 = uint32_t;

// A pixel-combine routine: F is the foreground pixel (read only), B the pixel
// underneath (read and written in place), M the master alpha (low 8 bits).
using TPixelCombineEvent = void (*)(TColor32 F, TColor32& B, TColor32 M);

constexpr TColor32 clBlack32 = 0xFF000000u;
constexpr TColor32 clWhite32 = 0xFFFFFFFFu;
constexpr TColor32 clRed32 = 0xFFFF0000u;
constexpr TColor32 clGreen32 = 0xFF00FF00u;
constexpr TColor32 clBlue32 = 0xFF0000FFu;
constexpr TColor32 clGray32 = 0xFF808080u;
constexpr TColor32 clTransparent32 = 0x00000000u;

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}
constexpr TColor32 Gray32(uint8_t intensity, uint8_t a = 255) {
  return Color32(intensity, intensity, intensity, a);
}
constexpr uint8_t RedComponent(TColor32 c) { return (c >> 16) & 0xFF; }
constexpr uint8_t GreenComponent(TColor32 c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueComponent(TColor32 c) { return c & 0xFF; }
constexpr uint8_t AlphaComponent(TColor32 c) { return c >> 24; }
constexpr TColor32 SetAlpha(TColor32 c, uint8_t a) { return (c & 0x00FFFFFFu) | (TColor32(a) << 24); }

// Luminance 0..255 with the weights 61/256 red, 174/256 green, 21/256 blue.
constexpr int Intensity(TColor32 c) {
  return (RedComponent(c) * 61 + GreenComponent(c) * 174 + BlueComponent(c) * 21) >> 8;
}

// Windows colour value ($00BBGGRR) to and from TColor32. A negative value
// (a system colour) has no fixed RGB here and maps to black.
constexpr TColor32 Color32FromWin(int32_t winColor) {
  if (winColor < 0) return clBlack32;
  uint32_t w = static_cast<uint32_t>(winColor);
  return Color32(w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF);
}
constexpr int32_t WinColor(TColor32 c) {
  return static_cast<int32_t>(RedComponent(c) | (GreenComponent(c) << 8) | (BlueComponent(c) << 16));
}

// Weighted mix of two colours on all four channels: w = 0 gives y, w >= 255
// gives x, otherwise each channel is (w*x + (255-w)*y) / 255 rounded.
TColor32 CombineReg(TColor32 x, TColor32 y, int w);

// F over B with F's alpha as weight: colour channels B + (F - B) * Fa / 255
// rounded; alpha Fa + Ba * (255 - Fa) / 255 rounded. The background's alpha
// does not weigh its colour.
TColor32 BlendReg(TColor32 f, TColor32 b);

// F over B ("over" compositing of straight colours): the background's colour
// counts by its own alpha, so merging onto transparent black gives F itself.
// With an opaque background it equals BlendReg.
// A transparent F leaves B, an opaque F replaces it; only the pixels in
// between are weighed (out of line: pixel loops mostly meet the plain cases).
TColor32 MergeRegPartial(TColor32 f, TColor32 b);
inline TColor32 MergeReg(TColor32 f, TColor32 b) {
  const uint32_t fa = AlphaComponent(f);
  return fa == 255 ? f : (fa == 0 ? b : MergeRegPartial(f, b));
}
// MergeReg with F's alpha first scaled by a master alpha m (0..255, the low
// 8 bits of m).
inline TColor32 MergeRegEx(TColor32 f, TColor32 b, int m) {
  m &= 0xFF;
  if (m == 255) return MergeReg(f, b);
  const int fa = (static_cast<int>(AlphaComponent(f)) * m + 127) / 255;
  return MergeReg(SetAlpha(f, static_cast<uint8_t>(fa)), b);
}

// Red, green and blue replaced by 255 minus their values; alpha kept.
constexpr TColor32 InvertColor(TColor32 c) { return c ^ 0x00FFFFFFu; }

// Three-byte pixels, as picture files hold them: blue, green, red in that
// order, or red first when redFirst.
// Opaque pixels (alpha 255) from count three-byte pixels at src.
void UnpackPixels24(const uint8_t* src, TColor32* dst, size_t count, bool redFirst);
// The colour bytes of count pixels, three a pixel, to dst; alpha is left out.
void PackPixels24(const TColor32* src, uint8_t* dst, size_t count, bool redFirst);

// Lookup tables applied to count pixels: red, green and blue of src[i]
// replaced by red[R], green[G], blue[B] (tables of 256 entries), alpha taken
// from alpha[i], the result stored in dst[i]. dst may be src or alpha.
void MapPixelChannels(const TColor32* src, const TColor32* alpha, TColor32* dst, size_t count, const uint8_t* red,
                      const uint8_t* green, const uint8_t* blue);

// Single-precision HSL conversion, hue, saturation and lightness in 0..1.
// Every step is computed in double precision and stored as a float.
void RGBtoHSL(TColor32 c, float& h, float& s, float& l);
// The alpha of the result is 255.
TColor32 HSLtoRGB(float h, float s, float l);

}  // namespace qtx
