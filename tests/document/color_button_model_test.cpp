/*
 * Checks the plain arithmetic and text rules behind the colour buttons, with no widget or window
 * made. Each test passes literal numbers to free functions and compares the result with values
 * worked out by hand, so a changed pixel constant shows up here first. The tests share no state
 * and can run in any order; tables of cases cover the functions whose result depends on a layout
 * or a text form.
 */
#include "document/color_button_model.h"

#include <gtest/gtest.h>

namespace qtx {
namespace {

TEST(ColorButtonModel, ColourListFollowsTheGrid) {
  std::vector<std::string> colors{std::string(kBlackColorLine)};
  FitColorList(colors, 10, 10);
  ASSERT_EQ(colors.size(), 100u);
  EXPECT_EQ(colors[99], "$00000000=Black");
  // Numbers the lines so that the one left in front after shrinking shows which end was cut.
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = "$" + std::to_string(i) + "=c";
  // A grid of one column of ten: the first 90 lines go.
  FitColorList(colors, 10, 1);
  ASSERT_EQ(colors.size(), 10u);
  EXPECT_EQ(colors.front(), "$90=c");
  // No columns means no cells, so even a list with lines in it ends up empty.
  FitColorList(colors, 0, 5);
  EXPECT_TRUE(colors.empty());
}

TEST(ColorButtonModel, ColourTextsAndLines) {
  struct Case {
    const char* text;
    // Black is the valid value 0, so a text that names no colour has to give nullopt instead.
    std::optional<TColorValue> value;
  };
  // Values hold red in the low byte: clRed is 0x0000FF and clBlue 0xFF0000. Blanks around a name
  // are dropped, but "red" without its prefix is refused.
  const Case cases[] = {
      {"$00000000", 0},         {"$000000FF", 0xFF},      {"$00FF8000", 0xFF8000}, {"clRed", 0x0000FF},
      {"clBlue", 0xFF0000},     {"clbtnface", 0xF0F0F0}, {"255", 255},            {" clWhite ", 0xFFFFFF},
      {"red", std::nullopt},    {"", std::nullopt},       {"$1G", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorFromText(c.text), c.value) << c.text;
  EXPECT_EQ(ColorLineName("$00FF0000=Blue sky"), "$00FF0000");
  EXPECT_EQ(ColorLineHint("$00FF0000=Blue sky"), "Blue sky");
  EXPECT_EQ(ColorLineName("clRed"), "clRed");
  EXPECT_EQ(ColorLineHint("clRed"), "");
  // Only the first equals sign splits the line; later ones belong to the hint.
  EXPECT_EQ(ColorLineHint("clRed=a=b"), "a=b");
}

TEST(ColorButtonModel, PaletteGeometry) {
  // 10 x 10: 184 + 2 frame widths by 190 + 2 frame heights, 26 higher with a header.
  EXPECT_EQ(PaletteWindowSize(10, 10, false, 3, 3), (TPoint{190, 196}));
  EXPECT_EQ(PaletteWindowSize(10, 10, true, 3, 3), (TPoint{190, 222}));
  // One 18 pixel cell plus 4 across and 10 down is 22 x 28; the frame is added twice, giving 22 +
  // 8 by 28 + 4.
  EXPECT_EQ(PaletteWindowSize(1, 1, false, 4, 2), (TPoint{30, 32}));
  EXPECT_EQ(PaletteCellRect(0, 0, false), (TRect{2, 2, 20, 20}));
  // Row comes before column: left is 2 + 3 * 18 = 56, top is 2 + 2 * 18 = 38.
  EXPECT_EQ(PaletteCellRect(2, 3, false), (TRect{56, 38, 74, 56}));
  EXPECT_EQ(PaletteCellRect(2, 3, true), (TRect{56, 60, 74, 78}));
  EXPECT_EQ(PaletteHeaderRect(184), (TRect{2, 2, 182, 24}));
}

TEST(ColorButtonModel, SwatchRoomAndPlace) {
  // Room: the edge less 8 (raised) or 6 (flat), 4 less with a frame.
  EXPECT_EQ(ClampColorSize(100, 40, false, true), 28);
  EXPECT_EQ(ClampColorSize(100, 40, true, false), 34);
  EXPECT_EQ(ClampColorSize(12, 40, true, false), 12);
  // The room is 5 - 6 - 4 = -5, which is held at 0.
  EXPECT_EQ(ClampColorSize(12, 5, true, true), 0);

  struct Case {
    TColorLayout layout;
    TRect swatch, rest;
  };
  // A 16 x 10 rectangle at (1, 1)-(33, 21), swatch 16 x 4 or 12 x 12.
  const Case cases[] = {
      {bcColorLeft, {3, 9, 19, 13}, {21, 1, 33, 21}},
      {bcColorRight, {15, 9, 31, 13}, {1, 1, 13, 21}},
      {bcColorTop, {9, 3, 25, 7}, {1, 9, 33, 21}},
      {bcColorBottom, {9, 15, 25, 19}, {1, 1, 33, 13}},
  };
  for (const Case& c : cases) {
    // SwatchRect cuts the swatch and its 2 pixel gaps off r, so each case needs a fresh rectangle.
    TRect r{1, 1, 33, 21};
    EXPECT_EQ(SwatchRect(c.layout, r, 16, 4), c.swatch) << c.layout;
    EXPECT_EQ(r, c.rest) << c.layout;
  }
}

TEST(ColorButtonModel, ComputeLayoutSharesTheRoom) {
  struct Case {
    TButtonLayout layout;
    int margin, spacing;
    // Sizes passed in; the two fields below are the places expected back.
    TPoint glyph, text;
    TPoint glyphPos;
    TRect text_;
  };
  // Client 100 x 20 at (0, 0); glyph 16 x 16, caption 40 x 13.
  const Case cases[] = {
      // Margin -1, spacing 4: margin (100 - 16 - 40 - 4 + 1) div 2 = 20.
      {blGlyphLeft, -1, 4, {16, 16}, {40, 13}, {20, 2}, {40, 4, 80, 17}},
      {blGlyphRight, -1, 4, {16, 16}, {40, 13}, {64, 2}, {20, 4, 60, 17}},
      // Both -1: (100 - 56) div 3 = 14 each.
      {blGlyphLeft, -1, -1, {16, 16}, {40, 13}, {14, 2}, {44, 4, 84, 17}},
      // Margin 2, spacing -1: (100 - 2 - 16 - 40) div 2 = 21.
      {blGlyphLeft, 2, -1, {16, 16}, {40, 13}, {2, 2}, {39, 4, 79, 17}},
      // No caption: spacing 0, the glyph centred by the margin rule.
      {blGlyphLeft, -1, 4, {16, 16}, {0, 0}, {42, 2}, {58, 10, 58, 10}},
      // Vertical: centred across, margin (20 - 16 - 13 - 4 + 1) div 2 = -6.
      {blGlyphTop, -1, 4, {16, 16}, {40, 13}, {42, -6}, {30, 14, 70, 27}},
  };
  for (const Case& c : cases) {
    const TButtonItemsLayout l = ComputeLayout(TRect{0, 0, 100, 20}, c.glyph, c.text, c.layout, c.margin, c.spacing);
    EXPECT_EQ(l.GlyphPos, c.glyphPos) << c.layout << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(l.TextBounds, c.text_) << c.layout << " " << c.margin << " " << c.spacing;
  }
  // The client's corner moves everything.
  EXPECT_EQ(ComputeLayout(TRect{5, 7, 105, 27}, {16, 16}, {40, 13}, blGlyphLeft, -1, 4).GlyphPos, (TPoint{25, 9}));
}

TEST(ColorButtonModel, GlyphCountsAndTheArrow) {
  EXPECT_EQ(NumGlyphsFor(64, 16), 4);
  EXPECT_EQ(NumGlyphsFor(16, 16), 1);
  EXPECT_EQ(NumGlyphsFor(112, 16), std::nullopt);  // seven images: the count stays
  EXPECT_EQ(NumGlyphsFor(30, 16), std::nullopt);
  // A zero height must be caught before the width is divided by it.
  EXPECT_EQ(NumGlyphsFor(0, 0), std::nullopt);
  const TDropArrow a = DropArrow(34, 22);
  EXPECT_EQ(a.A, (TPoint{25, 10}));
  EXPECT_EQ(a.B, (TPoint{29, 10}));
  EXPECT_EQ(a.C, (TPoint{27, 12}));
}

}  // namespace
}  // namespace qtx
