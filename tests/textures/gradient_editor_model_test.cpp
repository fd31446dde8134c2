#include "document/gradient_editor_model.h"

#include <gtest/gtest.h>

#include "effects/effect_conventions.h"
#include "tools/gradient_map.h"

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
  // Black to white over 256 columns: column x is weight x of white, so grey x;
  // the last column holds the end colour and every row is the same.
  TGradientEditorModel e;
  TBitmap32 strip(256, 5);
  e.DrawToBitmap(strip, false);
  for (int x : {0, 1, 100, 254, 255})
    for (int y = 0; y < 5; ++y) EXPECT_EQ(strip.Pixel(x, y), Gray32(static_cast<uint8_t>(x))) << x << "," << y;
}

TEST(GradientEditorModel, RampWrapsAroundBeforeTheFirstAndAfterTheLastStop) {
  // Red at 0.25, blue at 0.75 on 100 columns: 25..74 red to blue; left of 25
  // from the last stop placed at -25; from 75 towards the first placed at 125.
  TGradientEditorModel e;
  e.SetGradient({clRed32, clBlue32}, {0.25f, 0.75f});
  TBitmap32 b(100, 3);
  e.DrawToBitmap(b, false);
  EXPECT_EQ(b.Pixel(25, 1), clRed32);
  EXPECT_EQ(b.Pixel(50, 1), CombineReg(clBlue32, clRed32, 128));  // (25 x 256) div 50
  EXPECT_EQ(b.Pixel(75, 1), clBlue32);
  EXPECT_EQ(b.Pixel(0, 1), CombineReg(clBlue32, clRed32, 128));   // (-25 x 256) div -50
  EXPECT_EQ(b.Pixel(99, 1), CombineReg(clRed32, clBlue32, 122));  // (24 x 256) div 50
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

TEST(GradientStripHook, StripIsDrawnByTheColourDialogsEditor) {
  TColorFormState colorForm;
  SetColorForm(&colorForm);
  InstallGradientStripRenderer();
  const TColor32 c1 = 0xFF102030u, c2 = 0xFF405060u, c3 = 0xFF708090u, c4 = 0xFFA0B0C0u;
  auto strip = MakeGradientStrip(c1, c2, c3, c4);
  SetGradientRampRenderer(nullptr);
  SetColorForm(nullptr);
  ASSERT_EQ(strip->Width(), 256);
  EXPECT_EQ(strip->Pixel(0, 2), c1);
  EXPECT_EQ(strip->Pixel(84, 2), c2);   // Round(256 x 0.33)
  EXPECT_EQ(strip->Pixel(169, 2), c3);  // Round(256 x 0.66)
  EXPECT_EQ(strip->Pixel(255, 2), c4);
  EXPECT_EQ(strip->Pixel(255, 4), c4);
  EXPECT_EQ(colorForm.GradientEditor.GetColorsNumber(), 4);  // the editor shows the strip's stops
}

}  // namespace
}  // namespace qtx
