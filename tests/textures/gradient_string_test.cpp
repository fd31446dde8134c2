/*
 * Writes a gradient as text and reads it back: eight hex digits of alpha, red, green and blue for
 * each stop, a comma, then four hex digits for each position in steps of 1/10000. The tests go
 * through an editor and compare its text or its stops. Empty or malformed text must leave the
 * editor as it was.
 */
#include "engine/gradient_string.h"

#include <gtest/gtest.h>

namespace qtx {
namespace {

TEST(GradientString, InitialEditorEncodesAsBlackToWhite) {
  TGradientEditorModel editor;
  EXPECT_EQ(GradientToString(editor), "$FF000000$FFFFFFFF,$0000$2710");
}

TEST(GradientString, ThreeStopExampleBothWays) {
  // 0.5 x 10000 = 5000 is $1388 and 10000 is $2710, so these positions survive the trip exactly.
  const std::string text = "$FFFF0000$8000FF00$FF0000FF,$0000$1388$2710";
  TGradientEditorModel editor;
  StringToGradient(text, editor);
  TArrayOfColor32 c;
  TArrayOfSingle s;
  editor.AquireGradient(c, s);
  EXPECT_EQ(c, (TArrayOfColor32{0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu}));
  EXPECT_EQ(s, (TArrayOfSingle{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(GradientToString(editor), text);
  // Nine characters for a colour and five for a position, each with its $, make 14 a stop; the
  // comma adds one: 43.
  EXPECT_EQ(text.size(), 14u * 3 + 1);
}

TEST(GradientString, LowerCaseDigitsAndPositionRounding) {
  TGradientEditorModel editor;
  StringToGradient("$ff0000ff$FF00FF00,$0000$2710", editor);
  TArrayOfColor32 c;
  TArrayOfSingle s;
  editor.AquireGradient(c, s);
  EXPECT_EQ(c, (TArrayOfColor32{clBlue32, clGreen32}));
  // 0.00004 x 10000 = 0.4 rounds down to 0. The positions fall here, so encoding neither sorts
  // them nor asks for an order.
  EXPECT_EQ(EncodeGradient({0u, 0u}, {0.5f, 0.00004f}), "$00000000$00000000,$1388$0000");
}

TEST(GradientString, RoundTripThroughASecondEditor) {
  TGradientEditorModel a, b;
  a.SetGradient({0x12345678u, 0xFFABCDEFu, 0x00000000u, 0x80FF8000u}, {0.0f, 0.123456f, 0.5f, 0.99999f});
  const std::string text = GradientToString(a);
  StringToGradient(text, b);
  // The first encoding rounds, 0.123456 to 1235 steps and 0.99999 to 10000; a second one must
  // change nothing more.
  EXPECT_EQ(GradientToString(b), text);
  TArrayOfColor32 c;
  TArrayOfSingle s;
  b.AquireGradient(c, s);
  EXPECT_FLOAT_EQ(s[1], 0.1235f);  // the nearest multiple of 1/10000
  EXPECT_FLOAT_EQ(s[3], 1.0f);
}

TEST(GradientString, EmptyTextLeavesTheEditorAlone) {
  TGradientEditorModel editor;
  editor.SetGradient({clRed32, clBlue32, clGreen32}, {0.0f, 0.5f, 1.0f});
  editor.SetSelectedIndex(2);
  int repaints = 0;
  // Hooked up after the setup calls, so that a repaint counted here can come from the parse alone.
  editor.OnRepaint = [&] { ++repaints; };
  StringToGradient("", editor);
  EXPECT_EQ(editor.GetColorsNumber(), 3);
  EXPECT_EQ(editor.SelectedIndex(), 2);
  EXPECT_EQ(repaints, 0);
}

class MalformedGradientString : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedGradientString, ThrowsAndKeepsTheEditor) {
  TGradientEditorModel editor;
  editor.SetGradient({clRed32, clBlue32}, {0.25f, 0.75f});
  // Taken as text before the parse; a reader that stored colours before it checked the positions
  // would show up here.
  const std::string before = GradientToString(editor);
  EXPECT_THROW(StringToGradient(GetParam(), editor), EGradientStringError);
  EXPECT_EQ(GradientToString(editor), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedGradientString,
                         ::testing::Values("$FF00000G$FFFFFFFF,$0000$2710",  // not a hex digit
                                           "$FF000000$FFFFFFFF,$0000$27",    // position cut short
                                           "$FF000000$FFFF,$0000$2710",      // colour cut short
                                           "$FF000000$FFFFFFFF$0000$2710",   // no separator
                                           "$FF000000$FFFFFFFF",             // no positions at all
                                           "$FF000000,$0000$2710",           // unequal counts
                                           "$FF000000$FFFFFFFF,$0000",       // unequal counts
                                           ",",                              // no stops
                                           "$FF000000$FFFFFFFF,,$0000$2710", // doubled separator
                                           "$FF000000$FFFFFFFF,$0000$2710x", // trailing text
                                           " $FF000000$FFFFFFFF,$0000$2710", // leading blank
                                           "$-F000000$FFFFFFFF,$0000$2710",  // sign inside a field
                                           "hello"));

}  // namespace
}  // namespace qtx
