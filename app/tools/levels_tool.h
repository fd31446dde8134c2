// The levels engine's numeric core: the settings of five channels (0 value,
// 1 red, 2 green, 3 blue, 4 alpha), the mapping function the lookup tables
// are built from, and the tool that maps a kept copy of its source bitmap
// through them.
//
// A tool is created on a bitmap (it copies it), its settings start neutral
// (gamma 1, input 0..255, output 0..255 on every channel); the caller selects
// a channel (f_channel), changes that channel's entries through the prty_
// accessors and maps into any destination with QTX_levels_tool_map. Every
// mapping starts from the unchanged copy, so repeated mappings with changed
// settings never accumulate.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

inline constexpr int kLevelsChannels = 5;

class TLevels {
 public:
  TLevels() { levels_init(); }

  std::array<double, kLevelsChannels> f_gamma{};
  std::array<int32_t, kLevelsChannels> f_low_input{};
  std::array<int32_t, kLevelsChannels> f_high_input{};
  std::array<int32_t, kLevelsChannels> f_low_output{};
  std::array<int32_t, kLevelsChannels> f_high_output{};

  // Every channel neutral.
  void levels_init();
  // One channel neutral: gamma 1.0, input 0..255, output 0..255 (a channel
  // number outside 0..4 changes nothing).
  void levels_channel_reset(int a_channel);
  // The channel passes values through unchanged: neutral ranges and a gamma
  // of 1 or 0 (0 skips the power step).
  bool ChannelNeutral(int a_channel) const;

  // One value v in 0..1 mapped through the levels of table `a_channel` of an
  // image of `a_n_channels` tables: with three tables (colour) channel ch
  // passes the levels of channel ch + 1, then those of the value channel 0.
  // There is no clamping here; a channel whose two inputs are equal only
  // shifts the value by the bound.
  double levels_lut_func(int a_n_channels, int a_channel, double a_value) const;
};

// Lookup tables: luts[c] maps a value of colour channel c (0 red, 1 green,
// 2 blue) to its new value.
struct TQTXLut {
  std::vector<std::array<uint8_t, 256>> luts;
  int nchannels = 0;
};

// Dest takes Source's size; alpha is kept, red, green and blue go through
// luts[0..2]. Nothing when the record has fewer than three tables.
void ApplyLut(const TQTXLut& Lut, const TBitmap32& Source, TBitmap32& Dest);

class TQTXLevelsTool32 {
 public:
  // Copies a_Source; later changes of a_Source do not reach the tool.
  explicit TQTXLevelsTool32(const TBitmap32& a_Source);

  TQTXLut f_lut;
  bool f_color = true;
  int f_channel = 0;
  TBitmap32 f_SourceBmp;
  TLevels f_Levels;

  // The entries of the current channel f_channel (0..4).
  double prty_Levels_Gamma() const { return f_Levels.f_gamma[Channel()]; }
  void set_prty_Levels_Gamma(double v) { f_Levels.f_gamma[Channel()] = v; }
  int32_t prty_Levels_Low_Input() const { return f_Levels.f_low_input[Channel()]; }
  void set_prty_Levels_Low_Input(int32_t v) { f_Levels.f_low_input[Channel()] = v; }
  int32_t prty_Levels_High_Input() const { return f_Levels.f_high_input[Channel()]; }
  void set_prty_Levels_High_Input(int32_t v) { f_Levels.f_high_input[Channel()] = v; }
  int32_t prty_Levels_Low_Output() const { return f_Levels.f_low_output[Channel()]; }
  void set_prty_Levels_Low_Output(int32_t v) { f_Levels.f_low_output[Channel()] = v; }
  int32_t prty_Levels_High_Output() const { return f_Levels.f_high_output[Channel()]; }
  void set_prty_Levels_High_Output(int32_t v) { f_Levels.f_high_output[Channel()] = v; }

  // Rebuilds f_lut with a_nchannels tables: entry i of table c is
  // Round(levels_lut_func(n, c, i / 255) x 255 + 0.5) held to 0..255. A table
  // whose two passes are both neutral is the identity (neutral settings
  // leave every value as it is instead of moving odd values up by one).
  void QTX_Levels_Tool_LUT_Setup(int a_nchannels);
  // The three tables rebuilt, then the source copy mapped into a_dest.
  void QTX_levels_tool_map(TBitmap32& a_dest);
  // Every channel back to neutral; the current channel back to neutral.
  void QTX_levels_tool_reset() { f_Levels.levels_init(); }
  void QTX_levels_channel_reset() { f_Levels.levels_channel_reset(f_channel); }

 private:
  // f_channel as an index of the settings (held to 0..4).
  size_t Channel() const;
};

}  // namespace qtx
