// The navigator's and the full-screen tiled view's arithmetic.
#include <gtest/gtest.h>

#include "document/navigator_model.h"
#include "document/tiled_view_model.h"
#include "document/zoom.h"
#include "test_support.h"

namespace qtx {
namespace {

TEST(NavigatorModelTest, PictureFitsTheControlCentredWithItsProportions) {
  struct Case {
    int bw, bh, cw, ch;
    TRect expected;
  } cases[] = {
      {800, 400, 281, 160, {0, 10, 281, 150}},   // 281 x 140.5, halves to even
      {300, 1000, 281, 160, {116, 0, 164, 160}},  // 48 x 160
      {100, 50, 281, 160, {0, 10, 281, 150}},     // small pictures are enlarged too
      {5000, 1, 281, 160, {0, 79, 281, 80}},      // at least a pixel high
      {0, 10, 281, 160, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitCentred(c.bw, c.bh, c.cw, c.ch), c.expected) << c.bw << "x" << c.bh;
}

// Centred on the press; moved left (up) by as much as it passes the main
// window's right (bottom) edge; the left and top edges are never corrected.
TEST(NavigatorModelTest, TheWindowOpensCentredAndStaysInsideTheMainWindowsRightAndBottom) {
  struct Case {
    TPoint press;
    TPoint expected;
  } cases[] = {
      {{500, 400}, {350, 305}},
      {{950, 400}, {700, 305}},   // 800 + 300 passes 1000 by 100
      {{500, 790}, {350, 610}},   // 695 + 190 passes 800 by 85
      {{990, 795}, {700, 610}},
      {{10, 10}, {-140, -85}},
  };
  for (const Case& c : cases) EXPECT_EQ(NavigatorPlacement(c.press, 300, 190, 1000, 800), c.expected) << c.press.X;
}

TEST(NavigatorModelTest, VisibleAreaInImagePixels) {
  struct Case {
    int ox, oy, cw, ch, zoom;
    TRect expected;
  } cases[] = {
      {-100, -50, 380, 280, 100, {100, 50, 480, 330}},
      {-150, -40, 380, 280, 200, {75, 20, 265, 160}},
      {-10, 5, 100, 100, 33, {30, -15, 333, 288}},  // 30.30, -15.15, 303.03
      {-5, -3, 100, 100, 200, {2, 2, 52, 52}},      // 2.5 and 1.5 to the even 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(NavigatorVisibleArea(c.ox, c.oy, c.cw, c.ch, c.zoom), c.expected) << c.ox << " at " << c.zoom;
}

TEST(NavigatorModelTest, PenWidthFollowsTheRatio) {
  const std::pair<double, int> cases[] = {{0.5, 1}, {1.0, 1}, {1.25, 2}, {1.75, 4}, {14.2, 28}};
  for (auto [r, w] : cases) EXPECT_EQ(NavigatorPenWidth(r), w) << r;
}

// The outline inverts red and green over the band of the pen, once per
// pixel, so a second call puts the bitmap back.
TEST(NavigatorModelTest, OutlineIsXoredOnceAndASecondCallErasesIt) {
  struct Case {
    int pen;
    std::vector<TPoint> on, off;
  } cases[] = {
      {1, {{5, 5}, {15, 5}, {15, 12}, {5, 12}, {10, 5}, {5, 8}}, {{6, 6}, {10, 8}, {16, 5}, {4, 5}, {14, 11}}},
      {4, {{3, 3}, {6, 6}, {16, 13}, {13, 9}, {10, 4}}, {{2, 3}, {7, 7}, {12, 9}, {17, 13}, {16, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pen);
    TBitmap32 b = test::NoiseBitmap(20, 20, 7);
    const TBitmap32 before = b;
    XorOutline(b, TRect{5, 5, 15, 12}, c.pen);
    for (TPoint p : c.on) EXPECT_EQ(b.Pixel(p.X, p.Y), before.Pixel(p.X, p.Y) ^ 0x00FFFF00u) << p.X << "," << p.Y;
    for (TPoint p : c.off) EXPECT_EQ(b.Pixel(p.X, p.Y), before.Pixel(p.X, p.Y)) << p.X << "," << p.Y;
    XorOutline(b, TRect{5, 5, 15, 12}, c.pen);
    EXPECT_EQ(test::PixelsOf(b), test::PixelsOf(before));
  }
  // Partly outside the bitmap: the rest is drawn.
  TBitmap32 b(10, 10);
  b.Clear(0xFF000000u);
  XorOutline(b, TRect{-5, -5, 5, 5}, 1);
  EXPECT_EQ(b.Pixel(5, 0), 0xFFFFFF00u);
  EXPECT_EQ(b.Pixel(0, 5), 0xFFFFFF00u);
  EXPECT_EQ(b.Pixel(6, 0), 0xFF000000u);
}

// The press on the overview button, worked out by hand for an image wider
// than the view and for one narrower than it (centred, so the visible
// area's left is negative and the bitmap rectangle grows to the right).
TEST(NavigatorModelTest, PressSetsUpRatioConfinementAndStartPoint) {
  const TRect control{6, 4, 287, 164};
  {
    // 800 x 400 at 100 % in a 380 x 280 client scrolled to (100, 50):
    // shown 281 x 140, r = 800 / 281, down 400 / 140.
    const TNavigatorDrag d = NavigatorPress(control, 800, 400, TRect{100, 50, 480, 330}, 380, 280, 100);
    EXPECT_EQ(d.BitmapRect, (TRect{6, 14, 287, 154}));
    EXPECT_DOUBLE_EQ(d.Ratio, 800.0 / 281);
    EXPECT_DOUBLE_EQ(d.RatioY, 400.0 / 140);
    EXPECT_EQ(d.VisibleWidth, 133);  // 133.47
    EXPECT_EQ(d.VisibleHeight, 98);
    EXPECT_EQ(d.Confine, (TRect{70, 61, 223, 107}));
    EXPECT_EQ(d.Start, (TPoint{107, 81}));  // 35.1 + 6 + 66, 17.6 + 14 + 49
  }
  {
    // 300 x 1000 in a 480 x 280 client, centred 90 pixels from the left:
    // shown 48 wide in a margin of 116 + 117, r = 300 / 49; the span grows
    // by 15; the visible area is wider than the span, so the pointer keeps
    // to the middle column.
    const TNavigatorDrag d = NavigatorPress(control, 300, 1000, TRect{-90, 200, 390, 480}, 480, 280, 100);
    EXPECT_DOUBLE_EQ(d.Ratio, 300.0 / 49);
    EXPECT_EQ(d.BitmapRect, (TRect{122, 4, 185, 164}));
    EXPECT_EQ(d.VisibleWidth, 78);
    EXPECT_EQ(d.VisibleHeight, 45);
    EXPECT_EQ(d.Confine, (TRect{153, 24, 154, 144}));
    EXPECT_EQ(d.Start, (TPoint{153, 59}));  // 146 held to the middle column
  }
}

TEST(NavigatorModelTest, ScrollStepsAndConfinement) {
  EXPECT_EQ(NavigatorScroll(3, -2, 800.0 / 281, 100), (TPoint{9, -6}));    // 8.54, -5.69
  EXPECT_EQ(NavigatorScroll(1, 1, 2.5, 200), (TPoint{5, 5}));
  EXPECT_EQ(NavigatorScroll(1, 3, 2.5, 100), (TPoint{2, 8}));              // 2.5 and 7.5 to even
  const TRect confine{70, 61, 223, 107};
  EXPECT_EQ(ConfinePoint({50, 80}, confine), (TPoint{70, 80}));
  EXPECT_EQ(ConfinePoint({300, 200}, confine), (TPoint{222, 106}));
  EXPECT_EQ(ConfinePoint({100, 80}, confine), (TPoint{100, 80}));
}

TEST(TiledViewModelTest, ZoomStepsFollowTheTableAndStopAtItsEnds) {
  struct Case {
    int zoom, in, out;
  } cases[] = {
      {100, 200, 75}, {200, 300, 100}, {1600, 1600, 1200}, {1, 5, 1}, {150, 200, 100}, {33, 50, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomLevel(TiledZoomInStep(c.zoom)), c.in) << c.zoom;
    EXPECT_EQ(ZoomLevel(TiledZoomOutStep(c.zoom)), c.out) << c.zoom;
  }
  EXPECT_EQ(FindZoomStep(100, 1), 9);
  EXPECT_EQ(FindZoomStep(150, 1), 9);
  EXPECT_EQ(FindZoomStep(150, 0), 10);
}

// The border band: n + 1 columns from the right over all rows, then n + 1
// rows from the bottom over all columns but the last; where both meet the
// pixel is inverted twice and shows unchanged.
TEST(TiledViewModelTest, ShowLimitInvertsTheBorderAndASecondCallRestoresIt) {
  struct Case {
    double scale;
    std::vector<TPoint> inverted, kept;
  } cases[] = {
      {1.0, {{5, 0}, {5, 3}, {4, 0}, {4, 1}, {0, 2}, {3, 3}, {5, 2}}, {{4, 2}, {4, 3}, {3, 1}, {0, 0}}},
      {0.5, {{3, 0}, {0, 1}, {5, 3}, {2, 3}}, {{3, 1}, {4, 2}, {2, 0}}},
      {2.0, {{5, 0}, {5, 3}, {0, 3}, {4, 3}}, {{4, 2}, {0, 2}}},
      {0.01, {{5, 0}, {5, 3}}, {{0, 0}, {4, 3}, {0, 3}}},  // n = 100 on a 6 x 4 tile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    TBitmap32 b = test::NoiseBitmap(6, 4, 11);
    const TBitmap32 before = b;
    ExeShowLimit(b, c.scale);
    for (TPoint p : c.inverted)
      EXPECT_EQ(b.Pixel(p.X, p.Y), before.Pixel(p.X, p.Y) ^ 0x00FFFFFFu) << p.X << "," << p.Y;
    for (TPoint p : c.kept) EXPECT_EQ(b.Pixel(p.X, p.Y), before.Pixel(p.X, p.Y)) << p.X << "," << p.Y;
    ExeShowLimit(b, c.scale);
    EXPECT_EQ(test::PixelsOf(b), test::PixelsOf(before));
  }
}

// The two commands over a sequence of presses, with whether the view is
// shown between them.
TEST(TiledViewModelTest, EditAndViewCommandsFollowTheModeTable) {
  TTiledViewModes m;
  bool shown = false;
  auto apply = [&](const TTiledViewSteps& s) {
    if (s.ShowTiledView) shown = true;
    if (s.CloseTiledView) shown = false;
  };
  // View: show and hide the tool windows; View again: close and restore.
  TTiledViewSteps s = ViewTextureTiled(m);
  apply(s);
  EXPECT_TRUE(s.ShowTiledView && s.HideToolWindows && shown && m.TiledViewOnlyMode);
  s = ViewTextureTiled(m);
  apply(s);
  EXPECT_TRUE(s.CloseTiledView && s.RestoreToolWindows && !shown && !m.TiledViewOnlyMode);
  // Edit shows; View then only hides the tool windows; Edit keeps the view
  // open while in view-only mode, ending edit mode.
  s = EditTextureTiled(m, shown);
  apply(s);
  EXPECT_TRUE(shown && m.TiledEditMode);
  s = ViewTextureTiled(m);
  apply(s);
  EXPECT_TRUE(!s.ShowTiledView && s.HideToolWindows && shown);
  s = EditTextureTiled(m, shown);
  apply(s);
  EXPECT_TRUE(!s.CloseTiledView && shown && !m.TiledEditMode && m.TiledViewOnlyMode);
  // View in view-only mode closes it; with edit mode it only restores.
  s = ViewTextureTiled(m);
  apply(s);
  EXPECT_TRUE(s.CloseTiledView && s.RestoreToolWindows && !shown);
  m = TTiledViewModes{true, true};
  shown = true;
  s = ViewTextureTiled(m);
  apply(s);
  EXPECT_TRUE(!s.CloseTiledView && s.RestoreToolWindows && shown && !m.TiledViewOnlyMode);
  s = EditTextureTiled(m, shown);
  apply(s);
  EXPECT_TRUE(s.CloseTiledView && !shown);
}

}  // namespace
}  // namespace qtx
