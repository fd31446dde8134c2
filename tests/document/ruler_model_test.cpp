#include "document/ruler_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qtx {
namespace {

// The document window's ruler: 20 pixels thick, ticks every 5 pixels, a
// labelled major line every 50, labels 50 apart at 100 %.
TRulerScaleInput RulerInput(int length, int offset, float zoom, bool farEdge) {
  TRulerScaleInput in;
  in.Length = length;
  in.Thickness = 20;
  in.Offset = offset;
  in.Factor = 5;
  in.FarEdge = farEdge;
  in.TextIncrement = 50;
  in.Zoom = zoom;
  in.DPI = 300;
  in.Unit = "px";
  return in;
}

std::vector<int> RulerAlongs(const std::vector<TRulerMark>& marks) {
  std::vector<int> out;
  for (const TRulerMark& m : marks) out.push_back(m.Along);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

TEST(RulerModel, LabelsFollowTheZoom) {
  struct Case {
    int i;
    float zoom;
    int dpi;
    const char* unit;
    const char* text;  // nullptr: no label
  };
  const Case cases[] = {
      {0, 1.0f, 300, "px", "0"},     {1, 1.0f, 300, "px", "50"},   {2, 1.0f, 300, "px", "100"},
      {1, 2.0f, 300, "px", "25"},    {2, 2.0f, 300, "px", "50"},   {-1, 1.0f, 300, "px", "-50"},
      {-3, 2.0f, 300, "px", "-75"},  {1, 1.5f, 300, "px", "33"},   {1, 0.3f, 300, "px", "167"},
      // 0.8 as a single is a hair above 0.8: 62.4999.. is written 62.
      {1, 0.8f, 300, "px", "62"},    {1, 0.0f, 300, "px", nullptr}, {1, 1.0f, 0, "px", nullptr},
      {1, 1.0f, 300, "mm", nullptr}, {1, 1.0f, 300, "", nullptr},
  };
  for (const Case& c : cases) {
    const auto text = RulerLabelText(c.i, 50, c.zoom, c.dpi, c.unit);
    if (c.text)
      EXPECT_EQ(text.value_or("<none>"), c.text) << c.i << " at " << c.zoom;
    else
      EXPECT_FALSE(text.has_value()) << c.i << " at " << c.zoom << " " << c.dpi << " " << c.unit;
  }
}

TEST(RulerModel, VerticalRulerAtFullSizeWithTicksOnTheRight) {
  // Offset 0 on a 120-pixel ruler: majors at 0, 50 and 100 (the downward
  // loop from 0 to 1 - 0 draws nothing), half ticks 25 further, eleven minor
  // ticks from each major line. Ticks hang from column 18: half ticks to 14,
  // minor ones to 16; major lines cross the whole ruler.
  const TRulerScale s = BuildRulerScale(RulerInput(120, 0, 1.0f, true));
  EXPECT_EQ(RulerAlongs(s.Majors), (std::vector<int>{0, 50, 100}));
  EXPECT_EQ(RulerAlongs(s.Halves), (std::vector<int>{25, 75, 125}));
  EXPECT_EQ(s.Minors.size(), 33u);
  for (const TRulerMark& m : s.Majors) EXPECT_EQ(m, (TRulerMark{m.Along, 0, 19}));
  for (const TRulerMark& m : s.Halves) EXPECT_EQ(m, (TRulerMark{m.Along, 18, 14}));
  for (const TRulerMark& m : s.Minors) EXPECT_EQ(m, (TRulerMark{m.Along, 18, 16}));
  ASSERT_EQ(s.Labels.size(), 3u);
  EXPECT_EQ(s.Labels[2].Text, "100");
  EXPECT_EQ(s.Labels[2].Along, 100);
}

TEST(RulerModel, TicksOnTheNearEdgeAreLonger) {
  const TRulerScale s = BuildRulerScale(RulerInput(120, 0, 1.0f, false));
  EXPECT_EQ(s.Halves.front(), (TRulerMark{25, 1, 6}));
  EXPECT_EQ(s.Minors.front(), (TRulerMark{0, 1, 4}));
}

TEST(RulerModel, MinorTicksOnlyAtExactlyFullSize) {
  for (float zoom : {0.5f, 0.99f, 1.01f, 2.0f}) {
    const TRulerScale s = BuildRulerScale(RulerInput(300, 20, zoom, true));
    EXPECT_TRUE(s.Minors.empty()) << zoom;
    EXPECT_FALSE(s.Halves.empty()) << zoom;
  }
}

TEST(RulerModel, ScrolledAndCentredOrigins) {
  // A centred image (origin 60 on a 200-pixel ruler): majors 60, 110, 160
  // upward and 10 below the origin, with index -1 labelled -50. A scrolled
  // view (origin -70): the first major line on the ruler is index 2 at 30.
  const TRulerScale centred = BuildRulerScale(RulerInput(200, 60, 1.0f, true));
  const std::vector<int> majors = RulerAlongs(centred.Majors);
  for (int y : {10, 60, 110, 160}) EXPECT_TRUE(std::count(majors.begin(), majors.end(), y)) << y;
  const auto minus = std::find_if(centred.Labels.begin(), centred.Labels.end(),
                                  [](const TRulerLabel& l) { return l.Index == -1; });
  ASSERT_NE(minus, centred.Labels.end());
  EXPECT_EQ(minus->Along, 10);
  EXPECT_EQ(minus->Text, "-50");

  const TRulerScale scrolled = BuildRulerScale(RulerInput(200, -70, 2.0f, false));
  const std::vector<int> on = [&] {
    std::vector<int> v;
    for (int a : RulerAlongs(scrolled.Majors))
      if (a >= 0 && a < 200) v.push_back(a);
    return v;
  }();
  EXPECT_EQ(on, (std::vector<int>{30, 80, 130, 180}));
  const auto first = std::find_if(scrolled.Labels.begin(), scrolled.Labels.end(),
                                  [](const TRulerLabel& l) { return l.Along == 30; });
  ASSERT_NE(first, scrolled.Labels.end());
  EXPECT_EQ(first->Text, "50");  // index 2 at 200 %
}

TEST(RulerModel, AnOffsetBeyondTheRulerDrawsOnlyTheDownwardLoop) {
  const TRulerScale s = BuildRulerScale(RulerInput(120, 300, 1.0f, true));
  const std::vector<int> majors = RulerAlongs(s.Majors);
  EXPECT_LE(majors.back(), 120 + 16);  // index 0 and the next ones lie past the end: not drawn
  for (int y : {0, 50, 100}) EXPECT_TRUE(std::count(majors.begin(), majors.end(), y)) << y;
  // A far-scrolled view does not walk thousands of invisible indexes.
  EXPECT_LT(BuildRulerScale(RulerInput(120, -1000000, 1.0f, true)).Majors.size(), 200u);
  EXPECT_LT(BuildRulerScale(RulerInput(120, 1000000, 1.0f, true)).Majors.size(), 200u);
}

TEST(RulerModel, NoLabelsWithoutTextOrBeforeTheWindowSetsTheUnit) {
  TRulerScaleInput in = RulerInput(200, 0, 1.0f, true);
  in.ShowText = false;
  EXPECT_TRUE(BuildRulerScale(in).Labels.empty());
  in = RulerInput(200, 0, 0.0f, true);  // zoom still 0
  EXPECT_TRUE(BuildRulerScale(in).Labels.empty());
  in.Factor = 0;  // no spacing: taken as 1, never a division by zero
  EXPECT_FALSE(BuildRulerScale(in).Majors.empty());
}

TEST(RulerModel, VerticalLabelsStackOneCharacterPerLine) {
  // Font size 6: a line per 7 pixels; a minus sign and what follows it sit
  // 5 pixels higher than a positive label's characters on the same line.
  auto ys = [](const std::string& text) {
    std::vector<std::pair<int, int>> v;
    for (const TRulerGlyphPlace& g : VerticalTextLayout(text, 100, 6)) v.push_back({g.X, g.Y});
    return v;
  };
  EXPECT_EQ(ys("50"), (std::vector<std::pair<int, int>>{{2, 100}, {2, 107}}));
  EXPECT_EQ(ys("-50"), (std::vector<std::pair<int, int>>{{2, 95}, {2, 102}, {2, 109}}));
  EXPECT_EQ(ys("1,5"), (std::vector<std::pair<int, int>>{{2, 100}, {6, 101}, {2, 107}}));
}

}  // namespace
}  // namespace qtx
