/*
 * Checks the random gradient generator without a window: tests set the public fields, call
 * btnGenerateClick and read the nodes back through the gradient editor. The draws depend on the
 * global MainSeed, so each test that changes it has to put it back.
 */
#include "tools/grad_edit_model.h"

#include <gtest/gtest.h>

#include <set>

#include "effects/effect_services.h"
#include "numerics/random.h"

namespace qtx {
namespace {

class GradEditModel : public ::testing::Test {
 protected:
  // The seed is saved before m is built and fixed afterwards, so a run's draws repeat exactly.
  GradEditModel() : kept(MainSeed()) { MainSeed() = 12345; }
  ~GradEditModel() override { MainSeed() = kept; }
  void Stops(TArrayOfColor32& colors, TArrayOfSingle& stops) const { m.GradientEditor.AquireGradient(colors, stops); }
  uint32_t kept;
  TGradEditModel m;
};

TEST_F(GradEditModel, MakesMiniToMaxiOpaqueNodesSortedByPosition) {
  std::set<size_t> counts;
  m.Mini = 3;
  m.Maxi = 6;
  for (int run = 0; run < 60; ++run) {
    m.btnGenerateClick();
    TArrayOfColor32 colors;
    TArrayOfSingle stops;
    Stops(colors, stops);
    counts.insert(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
      EXPECT_EQ(AlphaComponent(colors[i]), 255);
      EXPECT_GE(stops[i], 0.0f);
      EXPECT_LE(stops[i], 1.0f);
      if (i) {
        EXPECT_LE(stops[i - 1], stops[i]);
      }
    }
    EXPECT_GE(m.GradientEditor.SelectedIndex(), 0);
  }
  // Set equality proves both bounds are reachable and no other count occurs.
  EXPECT_EQ(counts, (std::set<size_t>{3, 4, 5, 6}));
  // Equal bounds always give that many nodes.
  m.Mini = m.Maxi = 7;
  for (int run = 0; run < 5; ++run) {
    m.btnGenerateClick();
    EXPECT_EQ(m.GradientEditor.GetColorsNumber(), 7);
  }
}

TEST_F(GradEditModel, RangesPickHueSaturationAndLuminance) {
  // Equal bounds leave nothing to chance, so the colour can be predicted whatever the seed.
  m.HM = m.HP = 0;
  m.SM = m.SP = 100;
  m.LM = m.LP = 50;  // Round(50 / 100 x 255) = 128
  m.btnGenerateClick();
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  Stops(colors, stops);
  ASSERT_FALSE(colors.empty());
  for (TColor32 c : colors) {
    EXPECT_EQ(c, HSLToRGBInt(0, 255, 128) | 0xFF000000u);
    // Luminance 128 is just over half of 255, so green and blue may come out slightly above 0.
    EXPECT_GT(RedComponent(c), 250);
    EXPECT_LT(GreenComponent(c), 5);
  }
}

TEST_F(GradEditModel, PreserveHueSamplesTheGradientItWasShownWith) {
  // The middle 90 % of the ramp is one colour (the samples are taken between
  // 10 % and 90 %); the ends are others.
  m.SetGradientText("$FF000000$FF3366CC$FF3366CC$FFFFFFFF,$0000$01F4$251C$2710");
  // The inner stops lie at 500 and 9500 of 10000, so the flat part spans 5 % to 95 %, wider than
  // the sampled stretch.
  m.FormShow();
  EXPECT_EQ(m.SnapshotRamp.Width(), 256);
  EXPECT_EQ(m.SnapshotRamp.Height(), 5);
  m.Hue = true;
  m.Mini = m.Maxi = 12;
  m.btnGenerateClick();
  int H, S, L;
  // The expected colour takes the same integer HSL round trip, which need not return 3366CC
  // exactly.
  RGBToHSLInt(0xFF3366CC, H, S, L);
  const TColor32 expected = HSLToRGBInt(H, S, L) | 0xFF000000u;
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  Stops(colors, stops);
  ASSERT_EQ(colors.size(), 12u);
  for (TColor32 c : colors) EXPECT_EQ(c, expected);
  EXPECT_FALSE(m.RangesEnabled());
}

TEST_F(GradEditModel, TheSameSeedGivesTheSameGradient) {
  m.btnGenerateClick();
  const std::string first = m.GradientText();
  // Rewinds the seed; a match also needs the constructor of other to draw nothing.
  MainSeed() = 12345;
  TGradEditModel other;
  other.btnGenerateClick();
  EXPECT_EQ(other.GradientText(), first);
  EXPECT_NE(first, TGradEditModel().GradientText());
}

TEST(MainRandomRange, DrawsFromTheHalfOpenRange) {
  const uint32_t kept = MainSeed();
  for (int i = 0; i < 200; ++i) {
    const int a = MainRandomRange(3, 7);
    EXPECT_GE(a, 3);
    EXPECT_LT(a, 7);
    // Swapped bounds cover the same range: 3 can occur, 7 cannot.
    const int b = MainRandomRange(7, 3);
    EXPECT_GE(b, 3);
    EXPECT_LT(b, 7);
    EXPECT_EQ(MainRandomRange(5, 5), 5);
  }
  MainSeed() = kept;
}

}  // namespace
}  // namespace qtx
