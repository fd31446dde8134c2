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
//
// Beside it: the histogram of a bitmap (counts per channel and its drawing),
// the colour ramp painted under the levels and curves sliders, and the small
// clamp routines the levels and curves code share.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effects/effect_services.h"
#include "gr32/bitmap32.h"
#include "numerics/numerics.h"

namespace qtx {

inline constexpr int kLevelsChannels = 5;

enum TLevelsActivePicker { lapNone, lapBlack, lapGray, lapWhite };

// ---------------------------------------------------------------- clamps

// ClampInt (low when value < low, else high when value > high, else value)
// and ClampToByte (ClampInt to 0..255) come with the effect services.
constexpr double ClampFloat(double value, double low, double high) { return Clamp(value, low, high); }
// low below low, high above high, else Round(value) (halves to even); a NaN
// gives low.
inline int32_t ClampRound(double value, int32_t low, int32_t high) {
  if (!(value >= low)) return low;
  if (value > high) return high;
  return static_cast<int32_t>(Round(value));
}
inline int32_t ClampRoundToByte(double value) { return ClampRound(value, 0, 255); }

// 0.3 R + 0.59 G + 0.11 B.
inline double RGBLuminance(int r, int g, int b) { return 0.3 * r + 0.59 * g + 0.11 * b; }

// The value of a colour on a channel: 0 the largest of red, green and blue,
// 1 red, 2 green, 3 blue, 4 alpha, 5 the smallest of red, green and blue (0
// for any other number).
int LevelsChannelValue(TColor32 color, int channel);

// ---------------------------------------------------------------- histogram

enum TQTXHistogramScale { QTX_HISTOGRAM_SCALE_LINEAR, QTX_HISTOGRAM_SCALE_LOGARITHMIC };

class TQTXHistogram32 {
 public:
  TQTXHistogram32();

  // The drawing target, 256 x 256.
  TBitmap32 f_HistogramMap;
  TColor32 f_LineColor = 0xFFBFBFBFu;
  TColor32 f_BackgroundColor = 0xFFFFFFFFu;
  TQTXHistogramScale f_scale = QTX_HISTOGRAM_SCALE_LINEAR;
  // Pixel counts: f_values[channel][bin], channels 0 value, 1 red, 2 green,
  // 3 blue once calculated.
  std::vector<std::array<double, 256>> f_values;
  int f_n_channels = 0;

  TBitmap32& prty_HistogramMap() { return f_HistogramMap; }
  TColor32 prty_LineColor() const { return f_LineColor; }
  void set_prty_LineColor(TColor32 c) { f_LineColor = c; }
  TColor32 prty_BackgroundColor() const { return f_BackgroundColor; }
  void set_prty_BackgroundColor(TColor32 c) { f_BackgroundColor = c; }
  TQTXHistogramScale prty_scale() const { return f_scale; }
  void set_prty_scale(TQTXHistogramScale s) { f_scale = s; }

  // Four channels counted anew over every pixel of a_region (alpha ignored):
  // red[R], green[G], blue[B] and value[max(R, G, B)] each gain one.
  void QTX_histogram_calculate(const TBitmap32& a_region);
  // One channel (0..3) counted anew over every pixel of a_region, as
  // QTX_histogram_calculate counts it; the other channels keep their counts
  // (zero when there were none).
  void CountChannel(const TBitmap32& a_region, int a_channel);
  // The count of one bin; 0 for a channel or bin out of range.
  double QTX_histogram_get_value(int a_channel, int a_bin) const;
  // The counts of bins a_start..a_end (held to 0..255) added; channel 5 adds
  // red, green and blue. 0 without counts, for a_start > a_end and for a
  // channel that was not counted (4).
  double QTX_histogram_get_count(int a_channel, int a_start, int a_end) const;
  // The histogram of one channel (0..3) drawn into f_HistogramMap: a bar per
  // column as high as the column's largest bin against the channel's largest
  // bin, on the linear or logarithmic scale.
  void QTX_histogram_view_expose(int a_channel);

 private:
  double Maximum(int a_channel) const;
};

// ---------------------------------------------------------------- colour bar

enum GtkOrientation { GTK_ORIENTATION_HORIZONTAL, GTK_ORIENTATION_VERTICAL };

class TQTXColorBar32 {
 public:
  TQTXColorBar32() { set_prty_Channel(0); }

  bool f_Half_Process = false;
  int f_Channel = 0;
  GtkOrientation f_orientation = GTK_ORIENTATION_HORIZONTAL;
  // 256 entries of blue, green, red.
  std::array<uint8_t, 768> f_buf{};

  int prty_Channel() const { return f_Channel; }
  // The plain ramp of a channel: grey for 0, 4, 5 (and any unknown number),
  // red, green or blue for 1, 2, 3. The number itself is not kept.
  void set_prty_Channel(int a_channel);
  GtkOrientation prty_orientation() const { return f_orientation; }
  void set_prty_orientation(GtkOrientation o) { f_orientation = o; }
  bool prty_Half_Process() const { return f_Half_Process; }
  void set_prty_Half_Process(bool h) { f_Half_Process = h; }

  // Entry i becomes (red[i], green[i], blue[i]); nothing when a table holds
  // fewer than 256 values.
  void QTX_color_bar_set_buffers(const uint8_t* red, size_t n_red, const uint8_t* green, size_t n_green,
                                 const uint8_t* blue, size_t n_blue);
  void QTX_color_bar_set_buffers(const std::array<uint8_t, 256>& red, const std::array<uint8_t, 256>& green,
                                 const std::array<uint8_t, 256>& blue) {
    QTX_color_bar_set_buffers(red.data(), 256, green.data(), 256, blue.data(), 256);
  }
  // Paints a_dest from the entries, each pixel keeping its alpha.
  // Horizontal: pixel (x, y) takes entry x * 256 div W, on every row the
  // first time, afterwards (f_Half_Process set) on the upper half only.
  // Vertical: every column, entry 255 - y * 256 div H (entry 255 on top).
  void QTX_color_bar_expose(TBitmap32& a_dest);
};

class TLevels {
 public:
  TLevels() { levels_init(); }

  std::array<double, kLevelsChannels> f_gamma{};
  std::array<int32_t, kLevelsChannels> f_low_input{};
  std::array<int32_t, kLevelsChannels> f_high_input{};
  std::array<int32_t, kLevelsChannels> f_low_output{};
  std::array<int32_t, kLevelsChannels> f_high_output{};
  // The transfer table of each channel (the input side of the mapping, shown
  // in the dialog's colour bar), filled by levels_calculate_transfers.
  std::array<std::array<uint8_t, 256>, kLevelsChannels> f_input{};

  // Every channel neutral.
  void levels_init();
  // One channel neutral: gamma 1.0, input 0..255, output 0..255 (a channel
  // number outside 0..4 changes nothing).
  void levels_channel_reset(int a_channel);
  // The channel passes values through unchanged: neutral ranges and a gamma
  // of 1 or 0 (0 skips the power step).
  bool ChannelNeutral(int a_channel) const;

  // Automatic levels from a histogram: a colour source resets the value
  // channel and stretches red, green and blue; a grey one stretches the value
  // channel. Each stretched channel gets gamma 1, output 0..255 and the input
  // bounds where 0.6 % of its pixels lie below (above); an empty channel gets
  // input 0..0. Nothing without a histogram.
  void levels_stretch(const TQTXHistogram32* a_hist, bool a_is_color);
  // Adapts one channel to a picked colour: black and white set the low or
  // high input to the colour's value on the channel; grey sets the gamma
  // that carries the colour's value to its luminance (where that exists).
  void levels_adjust_by_colors(int a_channel, TLevelsActivePicker a_ActivePicker, TColor32 a_color);
  // f_input of all five channels: the input range stretched to 0..1, held
  // there, raised to 1 / gamma (gamma 0: not at all), as bytes. Equal inputs
  // make a step at the bound. A channel with the whole input range and gamma
  // 1 (or 0) gets the identity.
  void levels_calculate_transfers();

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
  // The slider being moved: 0 low input, 1 gamma, 2 high input, 3 low
  // output, 4 high output.
  int f_active_slider = 0;
  TLevelsActivePicker f_active_picker = lapNone;
  TLevels f_Levels;
  // x positions of the five slider marks, indexed like f_active_slider, set
  // by the two area drawings.
  std::array<int, 5> f_slider_pos{};

  int prty_Channel() const { return f_channel; }
  void set_prty_Channel(int c) { f_channel = c; }
  bool prty_Color() const { return f_color; }
  void set_prty_Color(bool c) { f_color = c; }
  int prty_Active_Slider() const { return f_active_slider; }
  void set_prty_Active_Slider(int s) { f_active_slider = s; }
  TLevelsActivePicker prty_Active_Picker() const { return f_active_picker; }
  void set_prty_Active_Picker(TLevelsActivePicker p) { f_active_picker = p; }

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
  void QTX_levels_calculate_transfers() { f_Levels.levels_calculate_transfers(); }
  void QTX_levels_stretch(const TQTXHistogram32* a_hist) { f_Levels.levels_stretch(a_hist, f_color); }
  // A colour picked with the active picker: the value channel's matching
  // setting goes back to neutral (black: low input 0, grey: gamma 1, white:
  // high input 255), then red, green and blue adapt to the colour.
  void QTX_levels_tool_color_picked(TColor32 a_color);

  // The slider marks of the current channel drawn into the bar a_Canvas
  // (its clip rectangle spans the bar; the marks hang from row 12): input
  // low (black), gamma (grey) and high (white), or output low (black) and
  // high (white). The positions go to f_slider_pos.
  void levels_input_area_expose(TBitmap32& a_Canvas, int a_Border);
  void levels_output_area_expose(TBitmap32& a_Canvas, int a_Border);

 private:
  // f_channel as an index of the settings (held to 0..4).
  size_t Channel() const;
};

}  // namespace qtx
