// The levels engine around the lookup tables: histogram counts and drawing,
// the colour bar, automatic stretching, colour picks, the transfer tables
// and the slider marks, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/levels_tool.h"

namespace qtx {
namespace {

TBitmap32 Pixels(std::initializer_list<TColor32> colours) {
  TBitmap32 b(int(colours.size()), 1);
  int x = 0;
  for (TColor32 c : colours) b.SetPixel(x++, 0, c);
  return b;
}

TEST(LevelsHistogram, CountsEveryPixelPerChannel) {
  TQTXHistogram32 h;
  EXPECT_EQ(h.QTX_histogram_get_count(1, 0, 255), 0);  // nothing counted yet
  EXPECT_EQ(h.f_HistogramMap.Width(), 256);
  EXPECT_EQ(h.f_LineColor, 0xFFBFBFBFu);
  // A fully transparent pixel counts like any other.
  h.QTX_histogram_calculate(Pixels({0xFF0A141Eu, 0xFF0AC805u, 0x00FF0000u, 0xFF000000u}));
  EXPECT_EQ(h.f_n_channels, 4);
  const struct {
    int Channel, Bin;
    double Count;
  } bins[] = {{1, 10, 2}, {1, 255, 1}, {1, 0, 1}, {2, 200, 1}, {3, 30, 1}, {3, 5, 1},
              {0, 30, 1}, {0, 200, 1}, {0, 255, 1}, {0, 0, 1},  {0, 10, 0}};
  for (const auto& b : bins)
    EXPECT_EQ(h.QTX_histogram_get_value(b.Channel, b.Bin), b.Count) << b.Channel << "/" << b.Bin;
  const struct {
    int Channel, Start, End;
    double Count;
  } ranges[] = {{5, 0, 255, 12}, {5, 0, 10, 8},   {4, 0, 255, 0},   {1, 11, 10, 0},
                {1, -5, 300, 4}, {0, 1, 254, 2}, {2, 200, 200, 1}, {6, 0, 255, 0}};
  for (const auto& r : ranges)
    EXPECT_EQ(h.QTX_histogram_get_count(r.Channel, r.Start, r.End), r.Count)
        << r.Channel << " " << r.Start << ".." << r.End;
  // A new calculation starts from zero.
  h.QTX_histogram_calculate(Pixels({0xFF000000u}));
  EXPECT_EQ(h.QTX_histogram_get_count(1, 0, 255), 1);
}

// Bars of the histogram map: the height of column x's bar, counted up from
// the bottom row.
int BarHeight(const TQTXHistogram32& h, int x) {
  int n = 0;
  for (int y = h.f_HistogramMap.Height() - 1; y >= 0; --y, ++n)
    if (h.f_HistogramMap.Pixel(x, y) != h.f_LineColor) break;
  return n;
}

TEST(LevelsHistogram, DrawsLinearAndLogarithmicBars) {
  // Red: 8 pixels at 0, 1 at 100, 3 at 200.
  TBitmap32 b(12, 1);
  for (int i = 0; i < 12; ++i) b.SetPixel(i, 0, i < 8 ? 0xFF000000u : i == 8 ? 0xFF640000u : 0xFFC80000u);
  TQTXHistogram32 h;
  h.set_prty_LineColor(0);
  h.QTX_histogram_calculate(b);

  h.QTX_histogram_view_expose(1);
  EXPECT_EQ(BarHeight(h, 0), 255);  // the largest bin: all but the top row
  EXPECT_EQ(BarHeight(h, 100), 32);  // 255 x 1 / 8 = 31.875
  EXPECT_EQ(BarHeight(h, 200), 96);  // 255 x 3 / 8 = 95.625
  EXPECT_EQ(BarHeight(h, 1), 0);
  EXPECT_EQ(h.f_HistogramMap.Pixel(0, 0), 0xFFFFFFFFu);

  // Logarithmic: the maximum ln 8 = 2.08 rounds to 2, so the largest bar
  // reaches the top; a bin of one pixel draws nothing; ln 3 gives 140.
  h.set_prty_scale(QTX_HISTOGRAM_SCALE_LOGARITHMIC);
  h.QTX_histogram_view_expose(1);
  EXPECT_EQ(BarHeight(h, 0), 256);
  EXPECT_EQ(BarHeight(h, 100), 0);
  EXPECT_EQ(BarHeight(h, 200), 140);

  // A picture of one pixel on the logarithmic scale: only the background.
  h.QTX_histogram_calculate(Pixels({0xFF808080u}));
  h.QTX_histogram_view_expose(2);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(BarHeight(h, x), 0) << x;
  // A narrower map takes the largest of the bins each column covers.
  h.set_prty_scale(QTX_HISTOGRAM_SCALE_LINEAR);
  h.f_HistogramMap.SetSize(2, 11);
  h.QTX_histogram_view_expose(2);
  EXPECT_EQ(BarHeight(h, 0), 0);
  EXPECT_EQ(BarHeight(h, 1), 10);
}

TEST(LevelsColorBar, RampsBuffersAndHalfPainting) {
  TQTXColorBar32 bar;
  const struct {
    int Channel;
    uint8_t R, G, B;
  } ramps[] = {{0, 5, 5, 5}, {1, 5, 0, 0}, {2, 0, 5, 0}, {3, 0, 0, 5}, {4, 5, 5, 5}, {5, 5, 5, 5}, {9, 5, 5, 5}};
  for (const auto& r : ramps) {
    bar.set_prty_Channel(r.Channel);
    EXPECT_EQ(bar.f_buf[15], r.B) << r.Channel;
    EXPECT_EQ(bar.f_buf[16], r.G) << r.Channel;
    EXPECT_EQ(bar.f_buf[17], r.R) << r.Channel;
  }
  EXPECT_EQ(bar.prty_Channel(), 0);  // the number is not kept

  // Horizontal: entry x * 256 div W on every row the first time, alpha kept.
  bar.set_prty_Channel(1);
  TBitmap32 dest(512, 12);
  dest.Clear(0x40123456u);
  bar.QTX_color_bar_expose(dest);
  EXPECT_TRUE(bar.f_Half_Process);
  EXPECT_EQ(dest.Pixel(3, 11), 0x40010000u);
  EXPECT_EQ(dest.Pixel(511, 0), 0x40FF0000u);
  // Later: the upper half only.
  std::array<uint8_t, 256> up{}, zero{};
  for (int i = 0; i < 256; ++i) up[size_t(i)] = uint8_t(255 - i);
  bar.QTX_color_bar_set_buffers(zero, up, zero);
  bar.QTX_color_bar_expose(dest);
  EXPECT_EQ(dest.Pixel(3, 5), 0x4000FE00u);
  EXPECT_EQ(dest.Pixel(3, 6), 0x40010000u);
  // A missing table changes nothing.
  bar.QTX_color_bar_set_buffers(nullptr, 0, up.data(), 256, up.data(), 256);
  bar.QTX_color_bar_set_buffers(up.data(), 255, up.data(), 256, up.data(), 256);
  EXPECT_EQ(bar.f_buf[1], 255);
  EXPECT_EQ(bar.f_buf[2], 0);

  // Vertical: entry 255 on top, every column.
  bar.set_prty_orientation(GTK_ORIENTATION_VERTICAL);
  bar.set_prty_Channel(3);
  TBitmap32 column(2, 512);
  bar.QTX_color_bar_expose(column);
  EXPECT_EQ(column.Pixel(1, 0), 0x000000FFu);
  EXPECT_EQ(column.Pixel(0, 511), 0x00000000u);
  EXPECT_EQ(column.Pixel(0, 256), 0x0000007Fu);
  TBitmap32 empty;
  bar.QTX_color_bar_expose(empty);  // harmless
}

TEST(LevelsStretch, FindsTheBoundsOfEachChannel) {
  // Red: every value four times; green: all 0; blue: all 255.
  TBitmap32 b(1024, 1);
  for (int i = 0; i < 1024; ++i) b.SetPixel(i, 0, Color32(uint8_t(i / 4), 0, 255));
  TQTXHistogram32 h;
  h.QTX_histogram_calculate(b);

  TLevels l;
  l.f_gamma[0] = 2;
  l.f_low_input[2] = 7;     // no low bound found for green: kept
  l.f_high_input[3] = 99;   // nor a high one for blue
  l.f_gamma[1] = 3;
  l.f_low_output[1] = 20;
  l.levels_stretch(&h, true);
  EXPECT_EQ(l.f_gamma[0], 1.0);  // the value channel is reset
  EXPECT_EQ(l.f_low_input[1], 2);
  EXPECT_EQ(l.f_high_input[1], 253);
  EXPECT_EQ(l.f_gamma[1], 1.0);
  EXPECT_EQ(l.f_low_output[1], 0);
  EXPECT_EQ(l.f_low_input[2], 7);
  EXPECT_EQ(l.f_high_input[2], 0);
  EXPECT_EQ(l.f_low_input[3], 255);
  EXPECT_EQ(l.f_high_input[3], 99);

  // A grey source stretches the value channel alone.
  TLevels grey;
  grey.f_low_input[1] = 40;
  grey.levels_stretch(&h, false);
  EXPECT_EQ(grey.f_low_input[0], 255);  // the value is 255 everywhere
  EXPECT_EQ(grey.f_low_input[1], 40);

  // Empty channels get input 0..0; no histogram changes nothing.
  TQTXHistogram32 none;
  none.QTX_histogram_calculate(TBitmap32());
  TLevels e;
  e.levels_stretch(&none, true);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(e.f_low_input[size_t(c)], 0);
    EXPECT_EQ(e.f_high_input[size_t(c)], 0);
  }
  EXPECT_EQ(e.f_high_input[0], 255);
  TLevels kept;
  kept.levels_stretch(nullptr, true);
  EXPECT_EQ(kept.f_high_input[1], 255);
}

TEST(LevelsPicks, BlackWhiteAndGreyPoints) {
  const TColor32 colour = Color32(200, 100, 50);
  struct TCase {
    const char* What;
    int Channel;
    TLevelsActivePicker Picker;
    int LowInput, HighInput;  // before the pick
    int ExpectLow, ExpectHigh;
    double ExpectGamma;
  };
  const TCase cases[] = {
      {"black on red", 1, lapBlack, 0, 255, 200, 255, 1.0},
      {"white on green", 2, lapWhite, 0, 255, 0, 100, 1.0},
      {"black on value takes the largest", 0, lapBlack, 0, 255, 200, 255, 1.0},
      {"white on alpha", 4, lapWhite, 0, 255, 0, 255, 1.0},
      // luminance 124.5 rounds to 124: gamma ln(200/255) / ln(124/255)
      {"grey on red", 1, lapGray, 0, 255, 0, 255, 0.3369656739},
      {"grey below the low input: no change", 1, lapGray, 210, 255, 210, 255, 1.0},
      {"grey with equal inputs: no change", 1, lapGray, 90, 90, 90, 90, 1.0},
      {"grey where the luminance equals the range: no change", 1, lapGray, 0, 124, 0, 124, 1.0},
      {"no picker", 1, lapNone, 3, 250, 3, 250, 1.0},
  };
  for (const TCase& c : cases) {
    TLevels l;
    const auto ch = size_t(c.Channel);
    l.f_low_input[ch] = c.LowInput;
    l.f_high_input[ch] = c.HighInput;
    l.levels_adjust_by_colors(c.Channel, c.Picker, colour);
    EXPECT_EQ(l.f_low_input[ch], c.ExpectLow) << c.What;
    EXPECT_EQ(l.f_high_input[ch], c.ExpectHigh) << c.What;
    EXPECT_NEAR(l.f_gamma[ch], c.ExpectGamma, 1e-9) << c.What;
  }
  // A black pick on a black colour leaves the grey pick nothing to work on.
  TLevels dark;
  dark.levels_adjust_by_colors(1, lapGray, 0xFF000000u);
  EXPECT_EQ(dark.f_gamma[1], 1.0);
}

TEST(LevelsPicks, ToolPickResetsTheValueChannelFirst) {
  TQTXLevelsTool32 tool(TBitmap32(1, 1));
  TLevels& l = tool.f_Levels;
  l.f_low_input[0] = 30;
  l.f_high_input[0] = 200;
  l.f_gamma[0] = 3;
  tool.QTX_levels_tool_color_picked(Color32(10, 20, 30));  // no picker: nothing
  EXPECT_EQ(l.f_low_input[0], 30);
  EXPECT_EQ(l.f_low_input[1], 0);

  tool.f_active_picker = lapBlack;
  tool.QTX_levels_tool_color_picked(Color32(10, 20, 30));
  EXPECT_EQ(l.f_low_input[0], 0);
  EXPECT_EQ(l.f_low_input[1], 10);
  EXPECT_EQ(l.f_low_input[2], 20);
  EXPECT_EQ(l.f_low_input[3], 30);

  tool.f_active_picker = lapWhite;
  tool.QTX_levels_tool_color_picked(Color32(240, 230, 220));
  EXPECT_EQ(l.f_high_input[0], 255);
  EXPECT_EQ(l.f_high_input[1], 240);
  EXPECT_EQ(l.f_high_input[3], 220);

  tool.f_active_picker = lapGray;
  tool.QTX_levels_tool_color_picked(Color32(128, 128, 128));
  EXPECT_EQ(l.f_gamma[0], 1.0);
  EXPECT_NE(l.f_gamma[1], 1.0);
}

TEST(LevelsTransfers, StepGammaAndIdentity) {
  TLevels l;
  l.f_low_input[1] = l.f_high_input[1] = 100;  // equal inputs: a step
  l.f_gamma[2] = 0;                              // gamma 0: no power step
  l.f_low_input[2] = 50;
  l.f_high_input[2] = 150;
  l.f_gamma[3] = 2;
  l.f_low_output[0] = 10;  // the output range does not enter
  l.f_high_output[0] = 20;
  l.levels_calculate_transfers();
  const struct {
    int Channel, Index, Value;
  } cases[] = {{1, 0, 0},    {1, 100, 0},  {1, 101, 255}, {1, 255, 255}, {2, 49, 0},   {2, 50, 0},
               {2, 100, 128}, {2, 149, 253}, {2, 150, 255}, {3, 64, 128},  {3, 1, 16},  {3, 255, 255}};
  for (const auto& c : cases)
    EXPECT_EQ(l.f_input[size_t(c.Channel)][size_t(c.Index)], c.Value) << c.Channel << "/" << c.Index;
  for (int c : {0, 4})
    for (int j = 0; j < 256; ++j) ASSERT_EQ(l.f_input[size_t(c)][size_t(j)], j) << c;
}

TEST(LevelsSliderMarks, PositionsFollowTheChannel) {
  struct TCase {
    double Gamma;
    int LowInput, HighInput, LowOutput, HighOutput;
    std::array<int, 5> Pos;
  };
  // A bar of 262 pixels, border 3: 256 pixels of span.
  const TCase cases[] = {
      {1.0, 0, 255, 0, 255, {3, 130, 258, 3, 258}},  // mid 130.5 rounds to even
      {10.0, 0, 255, 64, 128, {3, 3, 258, 67, 131}},
      {0.1, 100, 200, 0, 255, {103, 203, 203, 3, 258}},
      {0.0, 0, 100, 0, 255, {3, 103, 103, 3, 258}},
      {-2.0, 0, 100, 0, 255, {3, 103, 103, 3, 258}},
  };
  for (const TCase& c : cases) {
    TQTXLevelsTool32 tool(TBitmap32(1, 1));
    tool.f_channel = 2;
    tool.set_prty_Levels_Gamma(c.Gamma);
    tool.set_prty_Levels_Low_Input(c.LowInput);
    tool.set_prty_Levels_High_Input(c.HighInput);
    tool.set_prty_Levels_Low_Output(c.LowOutput);
    tool.set_prty_Levels_High_Output(c.HighOutput);
    TBitmap32 in(262, 20), out(262, 20);
    tool.levels_input_area_expose(in, 3);
    tool.levels_output_area_expose(out, 3);
    EXPECT_EQ(tool.f_slider_pos, c.Pos) << "gamma " << c.Gamma;
  }
}

TEST(LevelsSliderMarks, MarkShape) {
  TQTXLevelsTool32 tool(TBitmap32(1, 1));
  tool.set_prty_Levels_Low_Output(64);
  tool.set_prty_Levels_High_Output(192);
  TBitmap32 bar(262, 20);
  bar.Clear(0xFF00FF00u);
  tool.levels_output_area_expose(bar, 3);
  const int x = tool.f_slider_pos[4];  // the white mark
  ASSERT_EQ(x, 195);
  EXPECT_EQ(bar.Pixel(x, 12), 0xFF000000u);      // the tip of the outline
  EXPECT_EQ(bar.Pixel(x, 16), 0xFFFFFFFFu);      // filled
  EXPECT_EQ(bar.Pixel(x - 3, 19), 0xFF000000u);  // the base
  EXPECT_EQ(bar.Pixel(x + 3, 19), 0xFF000000u);
  EXPECT_EQ(bar.Pixel(x + 4, 19), 0xFF00FF00u);  // the end point is left out
  EXPECT_EQ(bar.Pixel(x, 11), 0xFF00FF00u);
  EXPECT_EQ(bar.Pixel(x - 5, 16), 0xFF00FF00u);
  EXPECT_EQ(bar.Pixel(tool.f_slider_pos[3], 17), 0xFF000000u);  // the black mark
}

TEST(LevelsClamps, Routines) {
  EXPECT_EQ(ClampInt(-3, 0, 9), 0);
  EXPECT_EQ(ClampInt(12, 0, 9), 9);
  EXPECT_EQ(ClampFloat(0.5, 0, 1), 0.5);
  EXPECT_EQ(ClampRound(2.5, 0, 9), 2);
  EXPECT_EQ(ClampRound(3.5, 0, 9), 4);
  EXPECT_EQ(ClampRound(-0.1, 0, 9), 0);
  EXPECT_EQ(ClampRound(std::nan(""), 1, 9), 1);
  EXPECT_EQ(ClampToByte(300), 255);
  EXPECT_EQ(ClampRoundToByte(254.5), 254);
  EXPECT_EQ(ClampRoundToByte(1e300), 255);
  EXPECT_DOUBLE_EQ(RGBLuminance(200, 100, 50), 124.5);
  EXPECT_EQ(LevelsChannelValue(Color32(200, 100, 50, 7), 4), 7);
  EXPECT_EQ(LevelsChannelValue(Color32(200, 100, 50, 7), 5), 50);
}

}  // namespace
}  // namespace qtx
