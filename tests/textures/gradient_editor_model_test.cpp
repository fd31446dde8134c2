#include "engine/gradient_editor_model.h"

#include <gtest/gtest.h>

namespace qtx {
namespace {

TArrayOfSingle Stops(const TGradientEditorModel& e) {
  TArrayOfColor32 c;
  TArrayOfSingle s;
  e.AquireGradient(c, s);
  return s;
}

TEST(GradientEditorModel, StartsWithBlackAndWhite) {
  TGradientEditorModel e;
  EXPECT_EQ(e.GetColorsNumber(), 2);
  EXPECT_EQ(e.SelectedIndex(), -1);
  EXPECT_EQ(e.RampHeight(), 17);
  EXPECT_EQ(e.ColorBoxSize(), 11);
  EXPECT_EQ(e.RampImage().Width(), e.Width() - 22);
}

TEST(GradientEditorModel, DrawToBitmapFillsTheWholeStripEndToEnd) {
  // Black to white over 256 columns, one period over 255 of them: column x
  // is weight (x x 256) div 255 = x of white, so grey x; the last column is
  // position 1, the end colour, and every row is the same.
  TGradientEditorModel e;
  TBitmap32 strip(256, 5);
  e.DrawToBitmap(strip, false);
  for (int x : {0, 1, 100, 254, 255})
    for (int y = 0; y < 5; ++y) EXPECT_EQ(strip.Pixel(x, y), Gray32(static_cast<uint8_t>(x))) << x << "," << y;
}

TEST(GradientEditorModel, StripEndsOnTheEndColourExactly) {
  // Four stops at 0, 1/3, 2/3 and 1 on a 256-wide strip: position s lies on
  // column Round(255 s), so the stops fall on 0, 85, 170 and 255. (On the
  // ramp's own 256-column period the last stop would lie on column 256, off
  // the strip, and column 255 would be 252 of the way from green to magenta.)
  const TColor32 blue = 0xFF0000FFu, yellow = 0xFFFFFF00u, green = 0xFF00FF00u, magenta = 0xFFFF00FFu;
  TGradientEditorModel e;
  e.SetGradient({blue, yellow, green, magenta}, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f});
  TBitmap32 strip(256, 5);
  e.DrawToBitmap(strip, false);
  for (int y = 0; y < 5; ++y) {
    EXPECT_EQ(strip.Pixel(0, y), blue);
    EXPECT_EQ(strip.Pixel(85, y), yellow);
    EXPECT_EQ(strip.Pixel(170, y), green);
    EXPECT_EQ(strip.Pixel(255, y), magenta);
  }
  // Column 254: (84 x 256) div 85 = 252 of magenta over green:
  // (252 x 255 + 127) div 255 = 252 in red and blue, (3 x 255 + 127) div 255 = 3 in green.
  EXPECT_EQ(strip.Pixel(254, 2), 0xFFFC03FCu);
}

TEST(GradientEditorModel, EveryStripWidthStartsAndEndsOnTheEndStops) {
  TGradientEditorModel e;
  e.SetGradient({clRed32, clGreen32, clBlue32}, {0.0f, 0.4f, 1.0f});
  for (int w : {3, 7, 100, 255, 256, 257, 1000}) {
    TBitmap32 strip(w, 3);
    e.DrawToBitmap(strip, false);
    EXPECT_EQ(strip.Pixel(0, 1), clRed32) << w;
    EXPECT_EQ(strip.Pixel(w - 1, 1), clBlue32) << w;
  }
}

TEST(GradientEditorModel, OnScreenRampKeepsItsOwnPeriod) {
  // The control's ramp image, 100 columns for a 122-wide control: stop s on
  // column Round(100 s), the same columns the stop markers stand on.
  TGradientEditorModel e;
  e.SetBounds(122, 40);
  e.SetGradient({clRed32, clBlue32}, {0.25f, 0.75f});
  const TBitmap32& ramp = e.RampImage();
  ASSERT_EQ(ramp.Width(), 100);
  EXPECT_EQ(ramp.Pixel(25, 3), clRed32);
  EXPECT_EQ(ramp.Pixel(75, 3), clBlue32);
  EXPECT_EQ(ramp.Pixel(50, 3), CombineReg(clBlue32, clRed32, 128));  // (25 x 256) div 50
  EXPECT_EQ(ramp.Pixel(99, 3), CombineReg(clRed32, clBlue32, 122));  // (24 x 256) div 50
  EXPECT_EQ(e.StopColumn(1), 11 + 75);
}

TEST(GradientEditorModel, RampWrapsAroundBeforeTheFirstAndAfterTheLastStop) {
  // Red at 0.25, blue at 0.75 on a 101-column strip (period 100): 25..74 red
  // to blue; left of 25 from the last stop placed at -25; from 75 towards the
  // first placed at 125; column 100 is position 1, half way to the first
  // stop like column 0, with the weight on the other colour.
  TGradientEditorModel e;
  e.SetGradient({clRed32, clBlue32}, {0.25f, 0.75f});
  TBitmap32 b(101, 3);
  e.DrawToBitmap(b, false);
  EXPECT_EQ(b.Pixel(25, 1), clRed32);
  EXPECT_EQ(b.Pixel(50, 1), CombineReg(clBlue32, clRed32, 128));  // (25 x 256) div 50
  EXPECT_EQ(b.Pixel(75, 1), clBlue32);
  EXPECT_EQ(b.Pixel(0, 1), CombineReg(clBlue32, clRed32, 128));   // (-25 x 256) div -50
  EXPECT_EQ(b.Pixel(99, 1), CombineReg(clRed32, clBlue32, 122));  // (24 x 256) div 50
  EXPECT_EQ(b.Pixel(100, 1), CombineReg(clRed32, clBlue32, 128));  // (25 x 256) div 50
}

TEST(GradientEditorModel, AlphaIsKeptWithoutCheckersAndBlendedWithThem) {
  TGradientEditorModel e;
  e.SetGradient({0x00FF0000u}, {0.0f});  // one fully transparent red stop
  TBitmap32 b(16, 8);
  e.DrawToBitmap(b, false);
  EXPECT_EQ(b.Pixel(3, 3), 0x00FF0000u);
  e.DrawToBitmap(b, true);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFC0C0C0u);  // checker cell (0, 0): silver
  EXPECT_EQ(AlphaComponent(b.Pixel(4, 0)), 0u);  // the light cell stays see-through
}

TEST(GradientEditorModel, ColorAtStopClampsAtTheEnds) {
  TGradientEditorModel e;
  e.SetGradient({clRed32, clBlue32}, {0.25f, 0.75f});
  EXPECT_EQ(e.ColorAtStop(0.0f), clRed32);
  EXPECT_EQ(e.ColorAtStop(1.0f), clBlue32);
  EXPECT_EQ(e.ColorAtStop(0.5f), CombineReg(clBlue32, clRed32, 128));  // Round(127.5) = 128
}

TEST(GradientEditorModel, AddItemClampsSortsAndSelects) {
  TGradientEditorModel e;
  int selections = 0;
  e.OnSelectionChange = [&] { ++selections; };
  e.AddItem(clRed32, 0.5f);
  EXPECT_EQ(e.SelectedIndex(), 1);
  e.AddItem(clGreen32, 7.0f);
  EXPECT_EQ(e.SelectedIndex(), 3);
  EXPECT_EQ(Stops(e), (TArrayOfSingle{0.0f, 0.5f, 1.0f, 1.0f}));
  EXPECT_EQ(selections, 2);
}

TEST(GradientEditorModel, SortStopsTracksItsStop) {
  TArrayOfColor32 c{1, 2, 3};
  TArrayOfSingle s{0.9f, 0.1f, 0.5f};
  EXPECT_EQ(SortStops(c, s, 0), 2);
  EXPECT_EQ(c, (TArrayOfColor32{2, 3, 1}));
}

TEST(GradientEditorModel, DeleteItemKeepsTwoStopsAndFixesTheSelection) {
  TGradientEditorModel e;
  e.DeleteItem(0);
  EXPECT_EQ(e.GetColorsNumber(), 2);
  e.AddItem(clRed32, 0.5f);  // selected: 1
  e.DeleteItem(0);
  EXPECT_EQ(e.SelectedIndex(), 0);
  e.AddItem(clBlue32, 0.7f);
  e.DeleteItem(e.SelectedIndex());
  EXPECT_EQ(e.SelectedIndex(), -1);
}

TEST(GradientEditorModel, SetGradientKeepsUnsortedStopsAndDropsAStaleSelection) {
  TGradientEditorModel e;
  e.AddItem(clRed32, 0.5f);
  e.SetSelectedIndex(2);
  e.SetGradient({clRed32, clBlue32}, {0.8f, 0.2f});
  EXPECT_EQ(Stops(e), (TArrayOfSingle{0.8f, 0.2f}));
  EXPECT_EQ(e.SelectedIndex(), -1);
  TBitmap32 b(10, 1);
  e.DrawToBitmap(b, false);  // only ascending segments; must not crash
}

TEST(GradientEditorModel, PressBelowTheRampAddsAStopThatKeepsTheColour) {
  TGradientEditorModel e;  // 278 wide: ramp 256, margin 11
  int changes = 0;
  e.OnChange = [&] { ++changes; };
  const int x = 11 + 128;
  e.MouseDown(true, false, false, x, 30);
  EXPECT_EQ(e.GetColorsNumber(), 3);
  EXPECT_EQ(e.SelectedIndex(), 1);
  EXPECT_EQ(e.SelectedColor(), e.ColorAtStop(0.5f));
  e.MouseUp(true);
  EXPECT_EQ(changes, 1);
  e.MouseDown(true, false, false, x, 5);  // on the ramp: nothing
  EXPECT_EQ(e.GetColorsNumber(), 3);
}

TEST(GradientEditorModel, DraggingOffTheBottomRemovesOnlyWithThreeStops) {
  TGradientEditorModel e;
  e.MouseDown(true, false, false, 11, 30);  // hits stop 0
  EXPECT_EQ(e.SelectedIndex(), 0);
  e.MouseMove(11, 60);
  EXPECT_FALSE(e.Removing());
  e.MouseUp(true);
  EXPECT_EQ(e.GetColorsNumber(), 2);

  e.AddItem(clRed32, 0.5f);
  e.MouseDown(true, false, false, 11 + 128, 30);
  e.MouseMove(11 + 128, 60);
  EXPECT_TRUE(e.Removing());
  e.MouseMove(11 + 128, 30);  // back above: no removal
  EXPECT_FALSE(e.Removing());
  e.MouseMove(11 + 128, 45);
  e.MouseUp(true);
  EXPECT_EQ(e.GetColorsNumber(), 2);
}

TEST(GradientEditorModel, AltPressDuplicatesTheStop) {
  TGradientEditorModel e;
  e.MouseDown(true, true, false, 11 + 256, 30);
  EXPECT_EQ(e.GetColorsNumber(), 3);
  EXPECT_EQ(Stops(e), (TArrayOfSingle{0.0f, 1.0f, 1.0f}));
  e.MouseUp(true);
}

// The control as painted: 278 x 40, ramp 256 wide at (11, 1), 17 high; the
// boxes 11 wide from row 24 to 34 under their stops' columns.
constexpr TColor32 kEditorFace = 0xFFF0F0F0u, kEditorShadow = 0xFFA0A0A0u;

TEST(GradientEditorModel, PaintedControlShowsRampOutlineAndBoxes) {
  TGradientEditorModel e;
  e.SetGradient({clRed32, clBlue32}, {0.0f, 1.0f});
  e.SetSelectedIndex(1);
  TBitmap32 b;
  e.PaintBuffer(b, kEditorFace, kEditorFace, kEditorShadow);
  ASSERT_EQ(b.Width(), 278);
  ASSERT_EQ(b.Height(), 40);
  struct Probe {
    int x, y;
    TColor32 c;
    const char* what;
  };
  const Probe probes[] = {
      {2, 38, kEditorFace, "background"},
      {10, 5, clBlack32, "outline left, column m - 1"},
      {267, 5, clBlack32, "outline right, column m + RW"},
      {100, 0, clBlack32, "outline top"},
      {100, 18, clBlack32, "outline bottom, row RH + 1"},
      {11, 1, clRed32, "ramp's first column"},
      {11 + 128, 9, CombineReg(clBlue32, clRed32, 128), "ramp's middle"},
      {11, 19, clBlack32, "stop 0's tick"},
      {11, 23, clBlack32, "tick's end"},
      {6, 24, clBlack32, "box outline"},
      {16, 34, clBlack32, "box outline, far corner"},
      {17, 30, kEditorFace, "right of the box"},
      {7, 25, kEditorFace, "inner outline of an unselected stop"},
      {11, 30, clRed32, "box fill"},
      {263, 25, clBlack32, "inner outline of the selected stop"},
      {267, 30, clBlue32, "selected box fill"},
  };
  for (const Probe& p : probes) EXPECT_EQ(b.Pixel(p.x, p.y), p.c) << p.what;

  e.SetUndefined(true);
  e.PaintBuffer(b, kEditorFace, kEditorFace, kEditorShadow);
  EXPECT_EQ(b.Pixel(100, 9), kEditorFace);
  EXPECT_EQ(b.Pixel(11, 30), kEditorFace);
  EXPECT_EQ(b.Pixel(10, 5), clBlack32);
}

TEST(GradientEditorModel, AStopDraggedOffShowsCrossedAndLeavesTheRamp) {
  TGradientEditorModel e;
  e.SetGradient({clRed32, clGreen32, clBlue32}, {0.0f, 0.5f, 1.0f});
  e.MouseDown(true, false, false, 11 + 128, 30);  // stop 1
  ASSERT_EQ(e.SelectedIndex(), 1);
  e.MouseMove(11 + 128, 45);
  ASSERT_TRUE(e.Removing());
  TBitmap32 b;
  e.PaintBuffer(b, kEditorFace, kEditorFace, kEditorShadow);
  const int x = 11 + 128;
  EXPECT_EQ(b.Pixel(x - 5, 24), kEditorShadow);  // outline
  EXPECT_EQ(b.Pixel(x, 20), kEditorShadow);      // tick
  EXPECT_EQ(b.Pixel(x, 29), kEditorShadow);      // the cross's centre
  EXPECT_EQ(b.Pixel(x, 26), kEditorFace);        // not filled
  // The ramp runs red to blue without the green stop.
  EXPECT_EQ(b.Pixel(x, 9), CombineReg(clBlue32, clRed32, 128));
  e.MouseUp(true);
  EXPECT_EQ(e.GetColorsNumber(), 2);
}

}  // namespace
}  // namespace qtx
