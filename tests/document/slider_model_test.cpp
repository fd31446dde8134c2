// The slider's arithmetic and gestures, without a window. Expected values are
// worked out by hand from the slider's rules (look 0: horizontal thumb 13 x 16
// per state, ruler 10 x 8; a 150-pixel slider has 125 pixels of travel).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/slider_model.h"

namespace qtx {
namespace {

// A model that counts what it reports.
struct TCountedModel : TSliderModel {
  // OnChange and OnChanged are counted apart because they fire on different occasions: Changes
  // rises with each new value, Changeds when a user gesture ends.
  int Changes = 0, Changeds = 0, TimerStarts = 0, TimerStops = 0;
  // The callbacks capture this, so keep the model where it was constructed: callbacks carried over
  // to a copy would still count into the original object.
  TCountedModel() {
    OnChange = [this] { ++Changes; };
    OnChanged = [this] { ++Changeds; };
    // The conditional yields the counter itself, so the single ++ raises TimerStarts for true and
    // TimerStops for false.
    OnTrackTimer = [this](bool on) { ++(on ? TimerStarts : TimerStops); };
  }
  // Zeroes the counts only and leaves the slider's state alone. Call it after the setup, since
  // setters such as SetValue fire OnChange too.
  void ResetCounts() { Changes = Changeds = TimerStarts = TimerStops = 0; }
};

// The numbers worked out in the later tests start from these defaults, so a changed default shows
// here first and then in many of them.
TEST(SliderModel, NewSliderHasTheDocumentedDefaults) {
  TSliderModel m;
  EXPECT_EQ(m.ClientWidth(), 150);
  EXPECT_EQ(m.ClientHeight(), 40);
  EXPECT_EQ(m.MinValue(), 0);
  EXPECT_EQ(m.MaxValue(), 100);
  EXPECT_EQ(m.Increment(), 10);
  EXPECT_EQ(m.Value(), 0);
  EXPECT_EQ(m.Options().Bits(), 0b00111);  // soShowFocus, soShowPoints, soSmooth
  EXPECT_EQ(m.EdgeSize(), 2);
  EXPECT_EQ(m.NumThumbStates(), 2);
  EXPECT_EQ(m.Orientation(), soHorizontal);
  EXPECT_EQ(m.BevelStyle(), bvNone);
  EXPECT_EQ(m.SilderLooks(), 0);
  EXPECT_TRUE(m.UserImages().Empty());
  EXPECT_EQ(m.TravelLength(), 125);  // 150 - 12 - 13
}

TEST(SliderModel, HorizontalLayout) {
  TSliderModel m;
  // The look's thumb picture is 26 pixels wide and holds two states side by side, hence 26 / 2 =
  // 13.
  EXPECT_EQ(m.ThumbWidth(), 13);
  EXPECT_EQ(m.ThumbHeight(), 16);
  // The ruler gives up 6 pixels at each end: 150 - 12 = 138.
  EXPECT_EQ(m.RulerWidth(), 138);
  EXPECT_EQ(m.RulerHeight(), 8);
  // The taller thumb sits at 6, the ruler is centred on it: 6 + (16 - 8) div 2.
  EXPECT_EQ(m.RulerOrg(), (TPoint{6, 10}));
  EXPECT_EQ(m.ThumbRect(), (TRect{6, 6, 19, 22}));
  EXPECT_EQ(m.PointsRect().Top, 23);  // 16 + 7
}

TEST(SliderModel, BevelShrinksTheTrackByOnePixel) {
  TSliderModel m;
  m.SetBevelStyle(bvLowered);
  // One pixel goes on each of the four sides, so the 150 x 40 client area leaves a track of 148 x
  // 38, and everything laid out inside moves by (1, 1).
  EXPECT_EQ(m.GetTrackRect(), (TRect{1, 1, 149, 39}));
  EXPECT_EQ(m.TravelLength(), 123);  // 148 - 12 - 13
  EXPECT_EQ(m.RulerOrg(), (TPoint{7, 11}));
  EXPECT_EQ(m.ThumbRect().Left, 7);
}

TEST(SliderModel, VerticalLayoutPutsTheMinimumAtTheBottom) {
  TSliderModel m;
  // Outside loading, this call also swaps the client sides. The two ASSERTs below stop the test if
  // that fails, as the later numbers rest on a height of 150.
  m.SetOrientation(soVertical);
  ASSERT_EQ(m.ClientWidth(), 40);
  ASSERT_EQ(m.ClientHeight(), 150);
  EXPECT_EQ(m.ThumbWidth(), 21);  // 42 div 2
  EXPECT_EQ(m.ThumbHeight(), 11);
  EXPECT_EQ(m.RulerWidth(), 8);
  EXPECT_EQ(m.RulerHeight(), 138);
  // The wider thumb sits at 6, the ruler centred: 6 + (21 - 8) div 2.
  EXPECT_EQ(m.RulerOrg(), (TPoint{12, 6}));
  EXPECT_EQ(m.PointsRect().Left, 28);  // 21 + 7
  // Along the vertical axis the thumb's height counts: 150 - 12 - 11 = 127.
  EXPECT_EQ(m.TravelLength(), 127);
  EXPECT_EQ(m.ThumbRect(), (TRect{6, 133, 27, 144}));  // 150 - 6 - 11
  // Vertical offsets run backwards from 133: the offset is 133 - round(value x 127 / 100), so 50
  // gives 133 - 64 = 69.
  struct {
    int value, offset;
  } cases[] = {{0, 133}, {100, 6}, {50, 69}};  // 50: 63.5 rounds to 64
  for (auto c : cases) EXPECT_EQ(m.OffsetFromValue(c.value), c.offset) << c.value;
  // The way back: (133 - 69) x 100 / 127 = 50.4, which rounds to 50, so the pair survives the
  // round trip.
  EXPECT_EQ(m.ValueFromOffset(69), 50);
  EXPECT_EQ(m.ValueFromOffset(6), 100);
  EXPECT_EQ(m.ValueFromOffset(133), 0);
}

TEST(SliderModel, OffsetFromValueRoundsHalvesToEven) {
  TSliderModel m;  // range 0..100, travel 125, origin 6
  // The offset is 6 + round(value x 1.25). The halves fall on both sides: 2.5 goes down to 2 while
  // 7.5 goes up to 8, which rounding halves always up or always down would not give.
  struct {
    int value, offset;
  } cases[] = {
      {0, 6},     {100, 131},
      {2, 8},     // 2.5 -> 2
      {6, 14},    // 7.5 -> 8
      {10, 18},   // 12.5 -> 12
      {15, 25},   // 18.75 -> 19
      {30, 44},   // 37.5 -> 38
      {50, 68},   // 62.5 -> 62
      {90, 118},  // 112.5 -> 112
      {-10, 6},   // never before the origin
  };
  for (auto c : cases) EXPECT_EQ(m.OffsetFromValue(c.value), c.offset) << c.value;
}

TEST(SliderModel, ValueFromOffsetRoundsHalvesToEvenAndClamps) {
  TSliderModel m;
  // With exactly half a value per pixel, each odd distance from the origin lands on a true half,
  // which the default travel of 125 would not provide.
  m.SetClientSize(225, 40);  // travel 225 - 12 - 13 = 200: half a value per pixel
  ASSERT_EQ(m.TravelLength(), 200);
  // The value is (offset - 6) / 2. Offset 300 would give 147 and offset 0 would give -3, so both
  // are held to the range.
  struct {
    int offset, value;
  } cases[] = {
      {6, 0}, {7, 0},  // 0.5 -> 0
      {9, 2},          // 1.5 -> 2
      {11, 2},         // 2.5 -> 2
      {13, 4},         // 3.5 -> 4
      {206, 100}, {300, 100}, {0, 0},
  };
  for (auto c : cases) EXPECT_EQ(m.ValueFromOffset(c.offset), c.value) << c.offset;
}

TEST(SliderModel, WithoutSmoothPositionsSnapToIncrementsCountedFromMinValue) {
  TSliderModel m;
  // Leaving out soSmooth is what turns snapping on; the other two options are the defaults.
  m.SetOptions(TSliderOptions{soShowFocus, soShowPoints});
  // Two roundings follow each other, first to a whole value and then to a whole number of
  // increments. Offset 37: 31 x 0.8 = 24.8 -> 25, then 25 / 10 = 2.5 -> 2, so 20.
  struct {
    int offset, value;
  } cases[] = {
      {25, 20},  // 15.2 -> 15, 1.5 -> 2
      {37, 20},  // 24.8 -> 25, 2.5 -> 2
      {43, 30},  // 29.6 -> 30
      {31, 20},
  };
  for (auto c : cases) EXPECT_EQ(m.ValueFromOffset(c.offset), c.value) << c.offset;

  // The range becomes -95..105, 200 values wide. Its minimum is no multiple of the increment, so
  // steps counted from 0 would show: -79 would snap to -80 instead of -75.
  m.SetMaxValue(105);
  m.SetMinValue(-95);
  // (16 - 6) x 200 / 125 = 16 -> 20 above the minimum, not a multiple of 10.
  EXPECT_EQ(m.ValueFromOffset(16), -75);
}

TEST(SliderModel, WithoutSmoothTheValueStaysWhileTheThumbSnaps) {
  TCountedModel m;
  m.SetOptions(TSliderOptions{soShowFocus, soShowPoints});
  // The thumb is placed from the snapped value: 20 gives 6 + 25 = 31, and 40 gives 6 + 50 = 56.
  struct {
    int value, thumbLeft;
  } cases[] = {
      {15, 31},  // drawn where 20 is
      {25, 31},  // also at 20
      {35, 56},  // drawn at 40 (3.5 -> 4)
      {40, 56},
  };
  for (auto c : cases) {
    m.SetValue(c.value);
    // SetValue keeps the number as given; only the thumb's place is snapped. Storing the snapped
    // number would turn 15 into 20.
    EXPECT_EQ(m.Value(), c.value);
    EXPECT_EQ(m.ThumbRect().Left, c.thumbLeft) << c.value;
  }
}

TEST(SliderModel, SetValueClampsAndFiresOnChangeOnlyOnAChange) {
  TCountedModel m;
  m.SetValue(150);
  EXPECT_EQ(m.Value(), 100);
  EXPECT_EQ(m.Changes, 1);
  // The clamp has already left the value at 100, so this assignment changes nothing and must not
  // fire.
  m.SetValue(100);
  EXPECT_EQ(m.Changes, 1);
  m.SetValue(-5);
  EXPECT_EQ(m.Value(), 0);
  EXPECT_EQ(m.Changes, 2);
  EXPECT_EQ(m.Changeds, 0);  // only user gestures end with OnChanged
  EXPECT_EQ(m.ThumbRect().Left, 6);
}

TEST(SliderModel, RangeChangesAdjustIncrementAndRejectEmptyRanges) {
  TCountedModel m;
  m.SetValue(80);
  m.ResetCounts();
  // Lowering the maximum below the value pulls the value down from 80 to 50, and that counts as a
  // change.
  m.SetMaxValue(50);
  EXPECT_EQ(m.MaxValue(), 50);
  EXPECT_EQ(m.Value(), 50);
  EXPECT_EQ(m.Changes, 1);
  // The range is now 5 wide, less than the increment of 10, so the increment is cut to 5.
  m.SetMaxValue(5);
  EXPECT_EQ(m.Increment(), 5);
  m.SetMinValue(5);  // equal to the maximum: ignored
  EXPECT_EQ(m.MinValue(), 0);
  m.SetMinValue(9);
  EXPECT_EQ(m.MinValue(), 0);
  // A maximum below the minimum of 0 is ignored as well, and the earlier 5 stays.
  m.SetMaxValue(-1);
  EXPECT_EQ(m.MaxValue(), 5);
}

TEST(SliderModel, IncrementOutsideTheRangeIsAnError) {
  TSliderModel m;
  // Zero, a negative number and the first number past the upper bound: each must throw and leave
  // the increment at 10.
  for (int bad : {0, -3, 101}) {
    try {
      m.SetIncrement(bad);
      // Records the failure without leaving the loop, so the remaining bad values are still tried.
      ADD_FAILURE() << bad << " was accepted";
    } catch (const ESliderError& e) {
      EXPECT_EQ(std::string(e.what()), "Value must be between 1 and 100");
    }
    EXPECT_EQ(m.Increment(), 10);
  }
  // The upper bound itself is allowed.
  m.SetIncrement(100);
  EXPECT_EQ(m.Increment(), 100);
}

TEST(SliderModel, WhileLoadingBadIncrementsAndEmptyRangesAreTakenQuietly) {
  TSliderModel m;
  {
    // Loading lasts until the closing brace, where the scope object is destroyed; the check after
    // the block relies on that.
    TSliderLoadingScope loading(m);
    EXPECT_NO_THROW(m.SetIncrement(0));
    EXPECT_EQ(m.Increment(), 10);
    m.SetMaxValue(3);  // the increment is not shrunk while loading
    EXPECT_EQ(m.Increment(), 10);
    // The range is only 3 wide here. Because the number is kept, an increment may be set before
    // the maximum that admits it.
    m.SetIncrement(50);  // above the range: kept while loading
    EXPECT_EQ(m.Increment(), 50);
  }
  EXPECT_FALSE(m.Loading());
}

TEST(SliderModel, LoadingDefersTheLayoutToItsEnd) {
  TSliderModel m;
  {
    TSliderLoadingScope loading(m);
    m.SetClientSize(300, 40);
    // Still the travel of the 150-pixel slider: the new size is stored, but the layout has not
    // been redone.
    EXPECT_EQ(m.TravelLength(), 125);
    m.SetOrientation(soVertical);  // keeps the size while loading
    EXPECT_EQ(m.ClientWidth(), 300);
    // The orientation is put back before the scope ends, so the one layout made there is
    // horizontal and 300 pixels long.
    m.SetOrientation(soHorizontal);
  }
  EXPECT_EQ(m.TravelLength(), 275);  // 300 - 12 - 13
}

TEST(SliderModel, OrientationChangeExchangesTheSides) {
  TSliderModel m;
  m.SetOrientation(soVertical);
  EXPECT_EQ(m.ClientWidth(), 40);
  EXPECT_EQ(m.ClientHeight(), 150);
  // Setting the same orientation again must not swap the sides back.
  m.SetOrientation(soVertical);
  EXPECT_EQ(m.ClientWidth(), 40);
}

// One key press: the range, increment and value to start from, the key, then the value expected
// afterwards and whether KeyDown reports the key as handled.
struct TKeyCase {
  int min, max, inc, start;
  TSliderOrientation orientation;
  TSliderKey key;
  int expected;
  bool handled;
};

TEST(SliderModel, KeyboardSteps) {
  using K = TSliderKey;
  // A step is (round(value / increment) +/- 1) x increment, held to the range, with halves rounded
  // to even. From 35, Right gives (4 + 1) x 10 = 50 and Left gives (4 - 1) x 10 = 30. Arrow keys
  // across the slider's axis are not handled.
  const TKeyCase cases[] = {
      {-100, 100, 10, -15, soHorizontal, K::Right, -10, true},  // round(-1.5) = -2, one step up
      {-100, 100, 10, -15, soHorizontal, K::Left, -30, true},
      {0, 100, 10, 25, soHorizontal, K::Right, 30, true},  // 2.5 -> 2
      {0, 100, 10, 35, soHorizontal, K::Right, 50, true},  // 3.5 -> 4
      {0, 100, 10, 35, soHorizontal, K::Left, 30, true},
      {0, 100, 10, 95, soHorizontal, K::Right, 100, true},  // 110 held to the maximum
      {5, 100, 10, 5, soHorizontal, K::Right, 10, true},    // steps count from 0, not from 5
      {0, 100, 10, 50, soHorizontal, K::Home, 0, true},
      {0, 100, 10, 50, soHorizontal, K::End, 100, true},
      {0, 100, 10, 50, soVertical, K::Up, 60, true},
      {0, 100, 10, 50, soVertical, K::Down, 40, true},
      {0, 100, 10, 50, soVertical, K::End, 100, true},
      {0, 100, 10, 50, soHorizontal, K::Up, 50, false},
      {0, 100, 10, 50, soVertical, K::Left, 50, false},
      {0, 100, 10, 50, soHorizontal, K::Other, 50, false},
  };
  for (const TKeyCase& c : cases) {
    TCountedModel m;
    m.SetOrientation(c.orientation);
    m.SetMaxValue(c.max);
    m.SetMinValue(c.min);
    m.SetIncrement(c.inc);
    m.SetValue(c.start);
    // The setup above has already fired OnChange, so the counts start afresh for the key alone.
    m.ResetCounts();
    EXPECT_EQ(m.KeyDown(c.key), c.handled) << c.start << " key " << int(c.key);
    EXPECT_EQ(m.Value(), c.expected) << c.start << " key " << int(c.key);
    EXPECT_EQ(m.Changes, c.expected != c.start ? 1 : 0);
    // A handled key is a complete gesture and ends with one OnChanged; a key that is not handled
    // fires nothing.
    EXPECT_EQ(m.Changeds, c.handled ? 1 : 0);
  }
}

TEST(SliderModel, EndAtTheMaximumFiresOnlyOnChanged) {
  TCountedModel m;
  m.SetValue(100);
  m.ResetCounts();
  // The key is handled although the value is already 100, so the gesture still ends with OnChanged
  // but without OnChange.
  EXPECT_TRUE(m.KeyDown(TSliderKey::End));
  EXPECT_EQ(m.Changes, 0);
  EXPECT_EQ(m.Changeds, 1);
}

TEST(SliderModel, DraggingTheThumb) {
  TCountedModel m;
  // The grip of 6 pixels is kept during the drag: each move places the leading edge at the
  // pointer's x minus 6.
  m.MouseDown(12, 14);  // 6 pixels into the thumb at (6, 6)-(19, 22)
  ASSERT_TRUE(m.Sliding());
  EXPECT_TRUE(m.ThumbDown());
  m.MouseMove(true, 74, 14);  // leading edge at 68: 62 x 0.8 = 49.6 -> 50
  EXPECT_EQ(m.Value(), 50);
  EXPECT_EQ(m.ThumbRect().Left, 68);
  m.MouseMove(true, 75, 14);  // 50.4 -> 50: no change
  EXPECT_EQ(m.Changes, 1);
  // Far past the end, the thumb stops at 6 + 125 = 131.
  m.MouseMove(true, 400, 14);
  EXPECT_EQ(m.Value(), 100);
  EXPECT_EQ(m.ThumbRect().Left, 131);
  m.MouseMove(true, -50, 14);
  EXPECT_EQ(m.Value(), 0);
  // Three changes from four moves: to 50, to 100 and to 0.
  EXPECT_EQ(m.Changes, 3);
  EXPECT_EQ(m.Changeds, 0);
  m.MouseUp(-50, 14);
  EXPECT_FALSE(m.Sliding());
  EXPECT_FALSE(m.ThumbDown());
  EXPECT_EQ(m.Changeds, 1);
}

TEST(SliderModel, DraggingWithoutSmoothLandsOnSteps) {
  TCountedModel m;
  m.SetOptions(TSliderOptions{soShowFocus, soShowPoints});
  // With a grip of 0, the pointer's x is the leading edge itself, so 25 below can be converted
  // directly: 19 x 0.8 = 15.2.
  m.MouseDown(6, 14);  // on the thumb's left edge: FHit 0
  m.MouseMove(true, 25, 14);  // 15.2 -> 15 -> 20
  EXPECT_EQ(m.Value(), 20);
  EXPECT_EQ(m.ThumbRect().Left, 31);
  m.MouseUp(25, 14);
}

TEST(SliderModel, ThumbEdgesCountAsTheThumb) {
  TCountedModel m;
  // The thumb is 13 pixels wide from 6, so its last drawn column is 18. The hit test takes in the
  // rectangle's right and bottom edges as well.
  m.MouseDown(19, 22);  // right and bottom edge of (6, 6)-(19, 22)
  EXPECT_TRUE(m.Sliding());
  m.MouseUp(19, 22);
  // Press and release without a move still end the gesture with OnChanged.
  EXPECT_EQ(m.Changeds, 1);
}

TEST(SliderModel, HoldingTheButtonOnTheRulerStepsUntilTheThumbReachesIt) {
  TCountedModel m;
  // The press lies right of the thumb (6..19) on the ruler, so stepping goes towards higher
  // values.
  m.MouseDown(100, 14);
  ASSERT_TRUE(m.Tracking());
  EXPECT_EQ(m.StartJump(), jmNext);
  EXPECT_EQ(m.Value(), 10);  // one step at once
  EXPECT_TRUE(m.TimerActive());
  EXPECT_EQ(m.TimerStarts, 1);
  // Timer ticks: the thumb at 70 spans 94..107 and covers the pointer.
  const int expected[] = {20, 30, 40, 50, 60, 70, 70};
  for (int v : expected) {
    // Called directly in place of the timer, so the test needs no event loop and no waiting.
    m.TrackStep();
    EXPECT_EQ(m.Value(), v);
  }
  // The timer is started once per press, and keeps running while the thumb covers the pointer.
  EXPECT_EQ(m.TimerStarts, 1);
  m.MouseMove(true, 120, 14);  // further right: stepping resumes
  m.TrackStep();
  EXPECT_EQ(m.Value(), 80);  // thumb 106..119
  m.TrackStep();
  EXPECT_EQ(m.Value(), 90);  // thumb 118..131 covers 120
  m.TrackStep();
  EXPECT_EQ(m.Value(), 90);
  // The direction is fixed by the press. With the pointer now left of the thumb at 118, the steps
  // stop instead of turning round.
  m.MouseMove(true, 50, 14);  // on the other side: no step back
  m.TrackStep();
  EXPECT_EQ(m.Value(), 90);
  EXPECT_EQ(m.Changeds, 0);
  m.MouseUp(50, 14);
  EXPECT_FALSE(m.Tracking());
  EXPECT_FALSE(m.TimerActive());
  EXPECT_EQ(m.TimerStops, 1);
  EXPECT_EQ(m.Changeds, 1);
  // The value went from 0 to 90 in tens, one OnChange each; the ticks that moved nothing added
  // none.
  EXPECT_EQ(m.Changes, 9);
}

TEST(SliderModel, PressesOutsideThumbAndWidenedRulerDoNothing) {
  TCountedModel m;
  // The ruler (y 10..18) widened by 3 reaches from 7 to 21.
  m.MouseDown(100, 22);
  EXPECT_FALSE(m.Tracking());
  EXPECT_FALSE(m.Sliding());
  // This release ends no gesture, so it must not fire OnChanged.
  m.MouseUp(100, 22);
  EXPECT_EQ(m.Value(), 0);
  EXPECT_EQ(m.Changeds, 0);
  // 18 + 3 = 21: the edge of the widened ruler still counts.
  m.MouseDown(100, 21);
  EXPECT_TRUE(m.Tracking());
  m.MouseUp(100, 21);
  EXPECT_EQ(m.Changeds, 1);
}

TEST(SliderModel, VerticalRulerClickAboveTheThumbStepsUp) {
  TCountedModel m;
  m.SetOrientation(soVertical);  // thumb at the bottom: y 133..144
  // The pointer at y 60 is above the thumb. Higher values lie towards the top, so a smaller y
  // means jmNext here.
  m.MouseDown(16, 60);
  EXPECT_EQ(m.StartJump(), jmNext);
  EXPECT_EQ(m.Value(), 10);
  m.MouseUp(16, 60);
}

TEST(SliderModel, TickMarksForTheDefaultSlider) {
  TSliderModel m;
  // A tick every 10, ordinary ticks 3 pixels long, the two at the ends of the range 5.
  const auto ticks = m.DefaultPoints(10, 3, 5);
  ASSERT_EQ(ticks.size(), 11u);
  // Thumb offsets of 0, 10, ..., 100 plus half the thumb width (6).
  const int xs[] = {12, 24, 37, 50, 62, 74, 87, 100, 112, 124, 137};
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].Value, int(i) * 10);
    EXPECT_EQ(ticks[i].From, (TPoint{xs[i], 23})) << i;
    // Only the first and the last tick get the longer length; both start at 23, the top of
    // PointsRect.
    const int len = (i == 0 || i == 10) ? 5 : 3;
    EXPECT_EQ(ticks[i].To, (TPoint{xs[i], 23 + len})) << i;
  }
}

TEST(SliderModel, TickStepWidensUntilFourPixelsApart) {
  TSliderModel m;
  // Ten values now cover only 1.25 pixels. Three steps give 3.75 pixels, still under 4, and four
  // give 5, so the ticks stand 40 apart.
  m.SetMaxValue(1000);
  const auto ticks = m.DefaultPoints(10, 3, 5);
  // k = 4: 26 ticks, one every 40, the last at 1000.
  ASSERT_EQ(ticks.size(), 26u);
  EXPECT_EQ(ticks[1].Value, 40);
  EXPECT_EQ(ticks[1].From.X, 17);  // 6 + 5 + 6
  EXPECT_EQ(ticks[24].Value, 960);
  EXPECT_EQ(ticks[25].Value, 1000);
  EXPECT_TRUE(ticks[0].Extreme);
  EXPECT_FALSE(ticks[24].Extreme);
  EXPECT_TRUE(ticks[25].Extreme);
}

TEST(SliderModel, VerticalTickMarksRunRightOfTheThumb) {
  TSliderModel m;
  m.SetOrientation(soVertical);
  const auto ticks = m.DefaultPoints(10, 3, 5);
  ASSERT_EQ(ticks.size(), 11u);
  EXPECT_EQ(ticks.front().From, (TPoint{28, 138}));  // 133 + 11 div 2
  EXPECT_EQ(ticks.front().To, (TPoint{33, 138}));
  // At the maximum the thumb's top is at 6, and half its height of 11 adds 5.
  EXPECT_EQ(ticks.back().From, (TPoint{28, 11}));
}

// A ruler picture whose pixels tell their own column: green = column, blue = row.
TBitmap32 NumberedRuler(int w, int h) {
  // Column and row get one byte each, so neither side may exceed 256 or the column would spill
  // into the red channel.
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u | (TColor32(x) << 8) | TColor32(y));
  return b;
}

TEST(SliderModel, RulerStripKeepsEndPiecesAndRepeatsTheMiddle) {
  TSliderModel m;
  TBitmap32 img = NumberedRuler(10, 3);  // edge 2, middle tile 6
  m.SetImage(siHRuler, &img);
  // The strip takes its length from the layout (150 - 12) and its height from the picture.
  ASSERT_EQ(m.Ruler().Width(), 138);
  ASSERT_EQ(m.Ruler().Height(), 3);
  // Full 134 = 22 tiles + 2: pieces 0..22, the last one 4 pixels from column 6.
  struct {
    // Past the 2-pixel edge the source repeats every 6 columns: strip 133 is (133 - 2) mod 6 = 5
    // into the middle, so column 7. The last four strip pixels run from column 6 to 9 and bring in
    // the end piece.
    int strip, source;
  } cases[] = {{0, 0}, {7, 7}, {8, 2}, {13, 7}, {14, 2}, {133, 7}, {134, 6}, {137, 9}};
  // The shift picks out the green byte, which holds the source column.
  for (auto c : cases) EXPECT_EQ((m.Ruler().Pixel(c.strip, 1) >> 8) & 0xFF, TColor32(c.source)) << c.strip;
}

TEST(SliderModel, ShortRulerStripHasNoTrailingEndPiece) {
  TSliderModel m;
  TBitmap32 img = NumberedRuler(10, 3);
  m.SetImage(siHRuler, &img);
  // 21 - 12 = 9. The first piece, edge and one tile, covers 2 + 6 = 8 pixels and leaves one over.
  m.SetClientSize(21, 40);  // strip of 9: one piece of 8 only
  ASSERT_EQ(m.Ruler().Width(), 9);
  EXPECT_EQ(m.Ruler().Pixel(7, 1), 0xFF000701u);
  // The pixel left over is filled with the picture's bottom left pixel.
  EXPECT_EQ(m.Ruler().Pixel(8, 1), img.Pixel(0, 2));  // the transparent colour
}

TEST(SliderModel, EdgeSizeMustLeaveAMiddlePiece) {
  TSliderModel m;  // ruler picture 10 wide
  // Two edges of 4 leave 2 of the 10 columns for the middle; two edges of 5 would leave none, so
  // that call is ignored.
  m.SetEdgeSize(4);
  EXPECT_EQ(m.EdgeSize(), 4);
  m.SetEdgeSize(5);
  EXPECT_EQ(m.EdgeSize(), 4);
}

TEST(SliderModel, BuiltInLooksHaveTheirSizes) {
  struct {
    int look;
    // Width and height per slot, in the order horizontal thumb, horizontal ruler, vertical thumb,
    // vertical ruler. Thumb widths cover both states.
    int size[4][2];
  } cases[] = {
      {0, {{26, 16}, {10, 8}, {42, 11}, {8, 10}}}, {1, {{18, 17}, {10, 8}, {38, 9}, {8, 10}}},
      {2, {{20, 16}, {16, 6}, {32, 10}, {6, 16}}}, {3, {{24, 14}, {15, 1}, {28, 12}, {1, 15}}},
      {4, {{18, 16}, {10, 8}, {32, 9}, {8, 10}}},  {5, {{26, 16}, {10, 8}, {32, 13}, {8, 10}}},
      {6, {{26, 16}, {10, 8}, {32, 13}, {8, 10}}}, {7, {{26, 16}, {10, 8}, {42, 11}, {8, 10}}},
      {255, {{26, 16}, {10, 8}, {42, 11}, {8, 10}}},
  };
  for (const auto& c : cases)
    for (int s = 0; s < 4; ++s) {
      const TBitmap32 b = BuiltInSliderImage(uint8_t(c.look), TSliderImage(s));
      EXPECT_EQ(b.Width(), c.size[s][0]) << "look " << c.look << " slot " << s;
      EXPECT_EQ(b.Height(), c.size[s][1]) << "look " << c.look << " slot " << s;
    }
  EXPECT_STREQ(SliderLookName(0), "VISTA");
  EXPECT_STREQ(SliderLookName(3), "PSP");
  // A number without a look of its own falls back to look 0, in the names as in the pictures of
  // look 255 above.
  EXPECT_STREQ(SliderLookName(9), "VISTA");
}

TEST(SliderModel, BuiltInThumbsHoldTwoDifferentStatesOverATransparentCorner) {
  for (int look = 0; look < kSliderLookCount; ++look)
    for (TSliderImage slot : {siHThumb, siVThumb}) {
      const TBitmap32 b = BuiltInSliderImage(uint8_t(look), slot);
      // The bottom left pixel serves as the transparent colour, so a pixel that differs from it
      // counts as drawn.
      const TColor32 key = b.Pixel(0, b.Height() - 1);
      const int half = b.Width() / 2;
      int drawn = 0, differing = 0;
      for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < half; ++x) {
          drawn += b.Pixel(x, y) != key;
          // Compares each pixel with the one at the same place in the second state, half a picture
          // further right.
          differing += b.Pixel(x, y) != b.Pixel(x + half, y);
        }
      // More than half of one state must be drawn: for a 26 x 16 picture, over 13 x 16 / 2 = 104
      // pixels.
      EXPECT_GT(drawn, half * b.Height() / 2) << "look " << look << " slot " << int(slot);
      EXPECT_GT(differing, 0) << "look " << look << " slot " << int(slot);
    }
}

TEST(SliderModel, ALookChangesGeometryAndDropsUserPictures) {
  TSliderModel m;
  TBitmap32 thumb(30, 20);
  thumb.Clear(0xFF336699u);
  m.SetImage(siHThumb, &thumb);
  EXPECT_EQ(m.UserImages().Bits(), 1);
  EXPECT_EQ(m.ThumbWidth(), 15);
  // Choosing a look replaces the user's thumb too, so the width falls from 30 / 2 = 15 to 18 / 2 =
  // 9 and the travel becomes 150 - 12 - 9 = 129.
  m.SetSilderLooks(1);  // W95: thumb 18 x 17
  EXPECT_TRUE(m.UserImages().Empty());
  EXPECT_EQ(m.ThumbWidth(), 9);
  EXPECT_EQ(m.ThumbHeight(), 17);
  EXPECT_EQ(m.TravelLength(), 129);
}

TEST(SliderModel, ClearingAPictureRestoresTheLookAndItsTransparency) {
  TSliderModel m;
  TBitmap32 ruler = NumberedRuler(12, 4);
  m.SetImage(siVRuler, &ruler);
  EXPECT_EQ(m.UserImages().Bits(), 8);  // bit 3: vertical ruler
  m.SetOptions(TSliderOptions{soShowFocus, soSmooth, soRulerOpaque, soThumbOpaque});
  // A null picture brings back the look's own. It also drops the opaque option of the ruler, but
  // not that of the thumb.
  m.SetImage(siVRuler, nullptr);
  EXPECT_TRUE(m.UserImages().Empty());
  EXPECT_EQ(m.Image(siVRuler).Width(), 8);
  EXPECT_FALSE(m.Options().Contains(soRulerOpaque));
  EXPECT_TRUE(m.Options().Contains(soThumbOpaque));
  {
    // While loading, clearing a picture leaves the options alone, so soThumbOpaque is still set
    // afterwards.
    TSliderLoadingScope loading(m);
    m.SetImage(siHThumb, nullptr);
  }
  EXPECT_TRUE(m.Options().Contains(soThumbOpaque));
}

TEST(SliderModel, SecondThumbStateWhenPressedOrDisabled) {
  TSliderModel m;
  // The argument tells whether the slider is enabled: a disabled one shows the second state even
  // with the thumb up.
  EXPECT_FALSE(m.ThumbSecondState(true));
  EXPECT_TRUE(m.ThumbSecondState(false));
  m.MouseDown(10, 10);
  EXPECT_TRUE(m.ThumbSecondState(true));
  m.MouseUp(10, 10);
}

TEST(SliderModel, NoTravelGivesTheMinimum) {
  TSliderModel m;
  m.SetClientSize(20, 40);  // strip 8, thumb 13: travel -5
  // With no positive travel there is nothing to scale by, so any offset gives the minimum.
  EXPECT_EQ(m.ValueFromOffset(10), 0);
  // The value can still be set from code; only the conversion from a position is cut off.
  m.SetValue(60);
  EXPECT_EQ(m.Value(), 60);
}

}  // namespace
}  // namespace qtx
