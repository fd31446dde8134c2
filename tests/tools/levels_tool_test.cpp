// The levels tool's lookup tables and mappings against values worked out by
// hand from the mapping function: channel ch + 1, then the value channel, x
// = f x 255 + 0.5 held to 0..255 and rounded halves to even.
#include "effects/levels_tool.h"

#include <gtest/gtest.h>

#include "effects/effect_services.h"

namespace qtx {
namespace {

struct TSetting {
  int Channel;
  double Gamma = 1.0;
  int LowInput = 0, HighInput = 255, LowOutput = 0, HighOutput = 255;
};

struct TTableCase {
  const char* What;
  std::vector<TSetting> Settings;
  int Table;                                  // 0 red, 1 green, 2 blue
  std::vector<std::pair<int, int>> Entries;  // index, expected value
};

void Apply(TQTXLevelsTool32& tool, const TSetting& s) {
  tool.f_channel = s.Channel;
  tool.set_prty_Levels_Gamma(s.Gamma);
  tool.set_prty_Levels_Low_Input(s.LowInput);
  tool.set_prty_Levels_High_Input(s.HighInput);
  tool.set_prty_Levels_Low_Output(s.LowOutput);
  tool.set_prty_Levels_High_Output(s.HighOutput);
}

const float kGamma071 = static_cast<float>(-30 / 100.0 + 1.01);
const float kGamma091 = static_cast<float>(-10 / 100.0 + 1.01);

const TTableCase kTables[] = {
    {"value gamma 2 reaches every colour table",
     {{0, 2.0}},
     2,
     {{0, 0}, {1, 16}, {2, 23}, {64, 128}, {128, 181}, {200, 226}, {254, 255}, {255, 255}}},
    {"value input range 50..200 is stretched without clamping until the end",
     {{0, 1.0, 50, 200}},
     0,
     {{0, 0}, {49, 0}, {50, 0}, {51, 2}, {100, 86}, {125, 128}, {199, 254}, {200, 255}, {255, 255}}},
    {"red output 255..0 inverts red",
     {{1, 1.0, 0, 255, 255, 0}},
     0,
     {{0, 255}, {1, 254}, {2, 254}, {100, 156}, {127, 128}, {128, 128}, {254, 2}, {255, 0}}},
    {"equal red inputs make a step",
     {{1, 1.0, 100, 100}},
     0,
     {{0, 0}, {99, 0}, {100, 0}, {101, 255}, {255, 255}}},
    {"the gallery's default levels, red",
     {{0, kGamma071}, {1, 1.0f}, {2, kGamma091}, {3, 1.0f}},
     0,
     {{0, 0}, {1, 1}, {64, 37}, {128, 97}, {200, 182}, {255, 255}}},
    {"the gallery's default levels, green",
     {{0, kGamma071}, {1, 1.0f}, {2, kGamma091}, {3, 1.0f}},
     1,
     {{0, 0}, {1, 1}, {64, 31}, {128, 88}, {200, 176}, {255, 255}}},
};

TEST(LevelsTool, TablesFollowTheMappingFunction) {
  for (const TTableCase& c : kTables) {
    TQTXLevelsTool32 tool(TBitmap32(1, 1));
    for (const TSetting& s : c.Settings) Apply(tool, s);
    tool.QTX_Levels_Tool_LUT_Setup(3);
    ASSERT_EQ(tool.f_lut.nchannels, 3);
    for (const auto& [index, value] : c.Entries)
      EXPECT_EQ(tool.f_lut.luts[static_cast<size_t>(c.Table)][static_cast<size_t>(index)], value)
          << c.What << ", entry " << index;
  }
}

// Neutral settings, a gamma of 0 (no power step) and a gamma of 1 leave every
// value as it is; a table whose own channel changes is not the identity.
TEST(LevelsTool, NeutralTablesAreTheIdentity) {
  for (double gamma : {1.0, 0.0}) {
    TQTXLevelsTool32 tool(TBitmap32(1, 1));
    for (int c = 0; c < 4; ++c) Apply(tool, {c, gamma});
    tool.QTX_Levels_Tool_LUT_Setup(3);
    for (int t = 0; t < 3; ++t)
      for (int i = 0; i < 256; ++i) EXPECT_EQ(tool.f_lut.luts[t][i], i) << gamma << " " << t << " " << i;
  }
  TQTXLevelsTool32 tool(TBitmap32(1, 1));
  Apply(tool, {3, 2.0});  // blue only
  tool.QTX_Levels_Tool_LUT_Setup(3);
  EXPECT_EQ(tool.f_lut.luts[0][64], 64);
  EXPECT_EQ(tool.f_lut.luts[1][64], 64);
  EXPECT_EQ(tool.f_lut.luts[2][64], 128);
}

TEST(LevelsTool, MappingReadsTheKeptCopyAndKeepsAlpha) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, Color32(64, 128, 200, 17));
  src.SetPixel(1, 0, Color32(1, 2, 255, 250));
  TQTXLevelsTool32 tool(src);
  src.Clear(0);  // later changes of the source do not reach the tool
  TBitmap32 dst(5, 5);
  Apply(tool, {0, 2.0});
  tool.QTX_levels_tool_map(dst);
  tool.QTX_levels_tool_map(dst);  // no accumulation
  ASSERT_EQ(dst.Width(), 2);
  ASSERT_EQ(dst.Height(), 1);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(128, 181, 226, 17));
  EXPECT_EQ(dst.Pixel(1, 0), Color32(16, 23, 255, 250));
  tool.QTX_levels_channel_reset();
  tool.QTX_levels_tool_map(dst);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(64, 128, 200, 17));
}

// ApplyChannelGammas: channel gammas from slider percentages, applied in the
// order value, red, green, blue, each mapping from the unchanged copy; so the
// picture ends mapped once through all four.
TEST(ChannelGammas, EndAsThePictureMappedOnceThroughAllFour) {
  TBitmap32 b(256, 1);
  for (int i = 0; i < 256; ++i) b.SetPixel(i, 0, Color32(i, i, 255 - i, static_cast<uint8_t>(i)));
  TBitmap32 expected(b);
  TQTXLevelsTool32 tool(b);
  Apply(tool, {0, kGamma071});
  Apply(tool, {1, 1.0f});
  Apply(tool, {2, kGamma091});
  Apply(tool, {3, 1.0f});
  tool.QTX_levels_tool_map(expected);
  ApplyChannelGammas(b, -30, 10, -10, 10);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(b.Pixel(i, 0), expected.Pixel(i, 0)) << i;
  EXPECT_EQ(RedComponent(b.Pixel(128, 0)), 97);
  EXPECT_EQ(GreenComponent(b.Pixel(128, 0)), 88);
  EXPECT_EQ(AlphaComponent(b.Pixel(77, 0)), 77);
}

TEST(ChannelGammas, EmptyBitmapIsLeftAlone) {
  TBitmap32 b;
  ApplyChannelGammas(b, -100, -100, -100, -100);
  EXPECT_TRUE(b.Empty());
}

TEST(ChannelGammas, GammaFromPercent) {
  EXPECT_DOUBLE_EQ(GammaFromPercent(10), 1.0);
  EXPECT_DOUBLE_EQ(GammaFromPercent(0), 0.0);
  EXPECT_NEAR(GammaFromPercent(-100), 0.01, 1e-12);
  EXPECT_NEAR(GammaFromPercent(-1), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(GammaFromPercent(100), 10.0);
}

}  // namespace
}  // namespace qtx
