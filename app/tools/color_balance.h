// Colour balance: shifts a picture's colours along the axes cyan-red,
// magenta-green and yellow-blue, separately for shadows, midtones and
// highlights, optionally keeping each pixel's lightness.
//
// Three small pieces: the weight tables that say how strongly a shift acts on
// each input level in each tonal range (TColorTransfer), the nine settings with
// the three lookup tables built from them (TColorBalance), and integer
// wrappers around a single-precision HLS model, used to keep the lightness
// (KeepLightness runs their round trip a vector of pixels at a time).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// Tonal ranges; also the index of each setting array.
enum TTransferMode : int { tmShadows = 0, tmMidtones = 1, tmHighlights = 2 };
// The three colour axes of the dialog.
enum TBalanceAxis : int { baCyanRed = 0, baMagentaGreen = 1, baYellowBlue = 2 };

// ---------------------------------------------------------------- weight tables

// Ramp(i) = 1.075 - 1 / (i / 16 + 1); Hump(i) = 0.667 * (1 - ((i - 127) / 127)^2).
struct TColorTransfer {
  using TTable = std::array<double, 256>;
  TTable ShadowRaise;     // Hump(i): a shadows setting above 0
  TTable ShadowLower;     // Ramp(255 - i): a shadows setting of 0 or below
  TTable MidtoneRaise;    // Hump(i)
  TTable MidtoneLower;    // Hump(i)
  TTable HighlightRaise;  // Ramp(i)
  TTable HighlightLower;  // Hump(i)

  // The table of a range for a setting's sign.
  const TTable& Table(int range, int setting) const;
};

// The program's tables, computed once.
const TColorTransfer& ColorTransfer();

// ---------------------------------------------------------------- HLS helpers

// 255 when V >= 256, 0 when V < 0, else V.
constexpr int ClampColorByte(int V) { return V >= 256 ? 255 : (V < 0 ? 0 : V); }
// 255 when V >= 256, V when V > 0, else 1 (a saturation never drops to grey).
constexpr int ClampSaturation(int V) { return V >= 256 ? 255 : (V > 0 ? V : 1); }
// (max(R, G, B) + min(R, G, B)) div 2.
int ColorLightness(TColor32 Color);
// Hue in whole degrees (0 when undefined), lightness and saturation 0..255
// of a colour's red, green and blue; single-precision HLS.
void ColorToHLSInt(TColor32 Color, int& H, int& L, int& S);
// The colour of hue H (degrees), lightness L / 255 and saturation S / 255,
// each channel ClampColorByte(Round(x * 255)), with alpha A.
TColor32 HLSIntToColor(int A, int H, int L, int S);
// Count pixels: the hue and saturation of balanced[i] (ColorToHLSInt, the
// saturation held by ClampSaturation) at the lightness ColorLightness of
// source[i], with balanced[i]'s alpha, to dst[i]; dst may be either input.
// The very pixels HLSIntToColor gives, in straight-line single-precision
// steps that run a vector of pixels at a time.
void KeepLightness(const TColor32* source, const TColor32* balanced, TColor32* dst, size_t count);

// ---------------------------------------------------------------- the balance

struct TColorBalance {
  // -100 (towards cyan, magenta, yellow) .. 100 (towards red, green, blue),
  // indexed by tonal range.
  std::array<int, 3> CyanRed{};
  std::array<int, 3> MagentaGreen{};
  std::array<int, 3> YellowBlue{};
  std::array<uint8_t, 256> RedLookup{};
  std::array<uint8_t, 256> GreenLookup{};
  std::array<uint8_t, 256> BlueLookup{};
  bool PreserveLuminosity = true;
  // The range the dialog's sliders edit.
  int TransferMode = tmMidtones;

  // Settings 0 and tables built.
  TColorBalance() { Reset(); }

  // The settings array of an axis.
  std::array<int, 3>& Axis(int axis);
  const std::array<int, 3>& Axis(int axis) const;
  // All nine settings 0.
  bool Neutral() const;

  // All nine settings 0, tables rebuilt.
  void Reset();
  // The three lookup tables from the settings: each value goes through the
  // shadows, midtones and highlights steps in turn, each step indexing its
  // weight table with the value the step before left.
  void BuildLut();
  // Source through the tables into Dest (which takes Source's size; the
  // alpha Dest holds at each pixel stays). With PreserveLuminosity the hue
  // and saturation come from the balanced colour and the lightness from the
  // source. Neutral settings copy the colours unchanged.
  void Apply(const TBitmap32& Source, TBitmap32& Dest) const;
};

// The program-wide balance, kept from one use of the dialog to the next.
TColorBalance& ColorBalance();
// The program-wide balance's settings to 0 and its tables rebuilt.
void ResetColorBalance();
void BuildColorBalanceLut();
void ApplyColorBalance(const TBitmap32& Source, TBitmap32& Dest);

}  // namespace qtx
