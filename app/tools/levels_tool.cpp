/*
 * Turns per-channel levels settings into 256-entry byte tables and runs a bitmap's colours through
 * them. A mapping call rebuilds three tables from the current settings, evaluating the curve per
 * byte value rather than per pixel, then looks up each pixel of the kept source copy. Changed
 * settings therefore need no separate refresh.
 */
#include "tools/levels_tool.h"

#include <algorithm>
#include <cmath>

#include "numerics/numerics.h"

namespace qtx {

// ---------------------------------------------------------------- TLevels

void TLevels::levels_init() {
  for (int c = 0; c < kLevelsChannels; ++c) levels_channel_reset(c);
}

void TLevels::levels_channel_reset(int a_channel) {
  if (a_channel < 0 || a_channel >= kLevelsChannels) return;
  const auto c = static_cast<size_t>(a_channel);
  f_gamma[c] = 1.0;
  f_low_input[c] = 0;
  f_high_input[c] = 255;
  f_low_output[c] = 0;
  f_high_output[c] = 255;
}

bool TLevels::ChannelNeutral(int a_channel) const {
  const auto c = static_cast<size_t>(a_channel);
  return (f_gamma[c] == 1.0 || f_gamma[c] == 0.0) && f_low_input[c] == 0 && f_high_input[c] == 255 &&
         f_low_output[c] == 0 && f_high_output[c] == 255;
}

double TLevels::levels_lut_func(int a_n_channels, int a_channel, double a_value) const {
  const int n = a_n_channels, ch = a_channel;
  double v = a_value;
  // With three tables, table 1 starts at j = 2 (green); j -= 2 then reaches 0 (value) and next -2,
  // which ends the loop. A start at 5 or above returns the value untouched.
  int j = n > 2 ? ch + 1 : ch;
  while (j >= 0 && j < kLevelsChannels) {
    // The alpha table of a grey-with-alpha or colour-with-alpha image skips
    // the value channel.
    if (j == 0 && (n == 2 || n == 4) && ch == n - 1) break;
    const auto c = static_cast<size_t>(j);
    const double lowIn = f_low_input[c], highIn = f_high_input[c];
    // Inputs 50..200 bring 125 / 255 to (125 - 50) / 150 = 0.5. Equal bounds would divide by zero,
    // so they take the other branch.
    v = highIn != lowIn ? (v * 255 - lowIn) / (highIn - lowIn) : v * 255 - lowIn;
    const double gamma = f_gamma[c];
    // pow of a negative base with a fractional exponent is NaN, so negative values are mirrored
    // through zero. Gamma 2 turns 0.5 into about 0.707.
    if (gamma != 0) {
      if (v > 0)
        v = std::pow(v, 1 / gamma);
      else if (v < 0)
        v = -std::pow(-v, 1 / gamma);
    }
    const double lowOut = f_low_output[c], highOut = f_high_output[c];
    v = highOut >= lowOut ? v * (highOut - lowOut) + lowOut : lowOut - v * (lowOut - highOut);
    v /= 255;
    j -= ch + 1;
  }
  return v;
}

// ---------------------------------------------------------------- lookup tables

void ApplyLut(const TQTXLut& Lut, const TBitmap32& Source, TBitmap32& Dest) {
  if (Lut.luts.size() < 3) return;
  // Source and Dest may be one bitmap, as each pixel is read before its own place is written.
  if (&Dest != &Source) Dest.SetSize(Source.Width(), Source.Height());
  const auto& r = Lut.luts[0];
  const auto& g = Lut.luts[1];
  const auto& b = Lut.luts[2];
  const size_t n = static_cast<size_t>(Source.Width()) * static_cast<size_t>(Source.Height());
  const TColor32* s = Source.Bits();
  TColor32* d = Dest.Bits();
  for (size_t i = 0; i < n; ++i) {
    const TColor32 c = s[i];
    d[i] = (c & 0xFF000000u) | (TColor32(r[RedComponent(c)]) << 16) | (TColor32(g[GreenComponent(c)]) << 8) |
           b[BlueComponent(c)];
  }
  Dest.Changed();
}

// ---------------------------------------------------------------- TQTXLevelsTool32

TQTXLevelsTool32::TQTXLevelsTool32(const TBitmap32& a_Source) { f_SourceBmp.Assign(a_Source); }

size_t TQTXLevelsTool32::Channel() const { return static_cast<size_t>(std::clamp(f_channel, 0, kLevelsChannels - 1)); }

void TQTXLevelsTool32::QTX_Levels_Tool_LUT_Setup(int a_nchannels) {
  const int n = std::max(a_nchannels, 0);
  f_lut.luts.assign(static_cast<size_t>(n), {});
  f_lut.nchannels = n;
  for (int c = 0; c < n; ++c) {
    auto& table = f_lut.luts[static_cast<size_t>(c)];
    // The channels this table passes through, as levels_lut_func visits them.
    bool neutral = true;
    // If this walk missed a channel that levels_lut_func applies, a changed setting could be lost
    // to the identity table.
    for (int j = n > 2 ? c + 1 : c; j >= 0; j -= c + 1) {
      if (j == 0 && (n == 2 || n == 4) && c == n - 1) break;
      if (j < kLevelsChannels && !f_Levels.ChannelNeutral(j)) neutral = false;
    }
    for (int i = 0; i < 256; ++i) {
      if (neutral) {
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        continue;
      }
      double x = f_Levels.levels_lut_func(n, c, i / 255.0) * 255 + 0.5;
      if (!(x >= 0)) x = 0;  // NaN included
      // Full scale arrives as 255.5; uncapped it could round to 256, which wraps to 0 in a byte.
      if (x > 255) x = 255;
      table[static_cast<size_t>(i)] = static_cast<uint8_t>(Round(x));
    }
  }
}

// Passing f_SourceBmp as a_dest would overwrite the kept copy.
void TQTXLevelsTool32::QTX_levels_tool_map(TBitmap32& a_dest) {
  QTX_Levels_Tool_LUT_Setup(3);
  ApplyLut(f_lut, f_SourceBmp, a_dest);
}

}  // namespace qtx
