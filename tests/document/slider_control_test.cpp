// The slider control on Qt's offscreen platform: events in, value and
// notifications out, and what a paint puts where.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "document/forms/slider_control.h"
#include "services/app_flags.h"

namespace qtx {
namespace {

// Drives one slider with synthetic Qt events and checks the value, the notifications and the
// painted pixels that come back. SetUp connects counters to the two signals: Changes counts value
// changes, Changeds counts finished gestures, and most input tests compare both to tell the two
// apart. Events go through sendEvent, which runs the handlers before it returns, so results can be
// checked on the next line without an event loop. The paint tests grab the control into an image
// and sample pixels at positions that follow from the 150 x 40 default size.
class SliderControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The theme flag lives outside the fixture, so it is reset before and after each test; a dark
    // test would otherwise change the colours later ones expect.
    DarkThemeActive() = false;
    QObject::connect(&S, &TKvoCustomSlider::OnChange, [this](TKvoCustomSlider* s) {
      ++Changes;
      LastSender = s;
    });
    QObject::connect(&S, &TKvoCustomSlider::OnChanged, [this](TKvoCustomSlider*) { ++Changeds; });
  }
  void TearDown() override { DarkThemeActive() = false; }

  bool Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&S, &e);
    // The accept flag tells whether the slider used the key; an ignored key is what Qt would offer
    // to the parent widget.
    return e.isAccepted();
  }
  void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    // Qt reports the buttons still down separately from the one that caused the event: a release
    // has none held, and a move has a held button but no causing one. The held set must be taken
    // before the next line clears the button.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove) button = Qt::NoButton;
    QMouseEvent e(type, QPointF(pos), QPointF(S.mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&S, &e);
  }
  void Wheel(int dy) {
    // Qt counts wheel turns in eighths of a degree, so a dy of 120 is one notch of a common mouse
    // wheel.
    QWheelEvent e(QPointF(70, 14), QPointF(S.mapToGlobal(QPoint(70, 14))), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&S, &e);
  }
  void ResetCounts() { Changes = Changeds = 0; }

  TSlider S;
  int Changes = 0, Changeds = 0;
  TKvoCustomSlider* LastSender = nullptr;
};

TEST_F(SliderControlTest, PublishesItsPropertiesWithTheirDefaults) {
  EXPECT_EQ(S.size(), QSize(150, 40));
  EXPECT_EQ(S.property("MinValue").toInt(), 0);
  EXPECT_EQ(S.property("MaxValue").toInt(), 100);
  EXPECT_EQ(S.property("Increment").toInt(), 10);
  EXPECT_EQ(S.property("Value").toInt(), 0);
  EXPECT_EQ(S.property("EdgeSize").toInt(), 2);
  EXPECT_EQ(S.property("NumThumbStates").toInt(), 2);
  EXPECT_EQ(S.property("SilderLooks").toInt(), 0);
  EXPECT_EQ(S.Options(), (TSliderOptions{soShowFocus, soShowPoints, soSmooth}));
  EXPECT_EQ(S.focusPolicy(), Qt::StrongFocus);
}

TEST_F(SliderControlTest, ValueFromCodeFiresOnChangeOnly) {
  // Goes through Qt's property system by name; 150 is clamped to the maximum of 100 and still
  // counts as one change.
  S.setProperty("Value", 150);
  EXPECT_EQ(S.Value(), 100);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(LastSender, &S);
  // Setting the value it already has must not notify again.
  S.SetValue(100);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Changeds, 0);
}

TEST_F(SliderControlTest, IncrementOutOfRangeThrows) {
  EXPECT_THROW(S.SetIncrement(0), ESliderError);
  EXPECT_EQ(S.Increment(), 10);
}

TEST_F(SliderControlTest, ArrowKeysStepAndEndTheGesture) {
  EXPECT_TRUE(Key(Qt::Key_Right));
  EXPECT_TRUE(Key(Qt::Key_Right));
  EXPECT_EQ(S.Value(), 20);
  EXPECT_EQ(Changes, 2);
  // Each key press is a gesture of its own, so two presses end two gestures.
  EXPECT_EQ(Changeds, 2);
  EXPECT_TRUE(Key(Qt::Key_Left, Qt::KeypadModifier));  // the keypad's arrows count too
  EXPECT_EQ(S.Value(), 10);
}

TEST_F(SliderControlTest, KeysWithModifiersAreLeftToTheForm) {
  EXPECT_FALSE(Key(Qt::Key_Right, Qt::ControlModifier));
  EXPECT_FALSE(Key(Qt::Key_End, Qt::ShiftModifier));
  EXPECT_FALSE(Key(Qt::Key_Up));  // no meaning for a horizontal slider
  EXPECT_EQ(S.Value(), 0);
  EXPECT_EQ(Changes + Changeds, 0);
}

TEST_F(SliderControlTest, EndAtTheMaximumOnlyEndsTheGesture) {
  S.SetValue(100);
  ResetCounts();
  Key(Qt::Key_End);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Changeds, 1);
}

TEST_F(SliderControlTest, VerticalSliderExchangesItsSidesAndUpIncreases) {
  S.SetOrientation(soVertical);
  EXPECT_EQ(S.size(), QSize(40, 150));
  Key(Qt::Key_Up);
  EXPECT_EQ(S.Value(), 10);
  Key(Qt::Key_Down);
  // The first press goes from 10 to 0, the second stops at the minimum.
  Key(Qt::Key_Down);
  EXPECT_EQ(S.Value(), 0);
}

TEST_F(SliderControlTest, DraggingTheThumbWithTheLeftButton) {
  Mouse(QEvent::MouseButtonPress, QPoint(12, 14));
  // The pointer moves 62 pixels. The thumb is 13 wide with 6 pixels free on either side, which
  // leaves 150 - 12 - 13 = 125 of travel: 62 / 125 is 49.6 %, so the value is 50.
  Mouse(QEvent::MouseMove, QPoint(74, 14));
  EXPECT_EQ(S.Value(), 50);
  Mouse(QEvent::MouseMove, QPoint(500, 14));
  EXPECT_EQ(S.Value(), 100);
  EXPECT_EQ(Changeds, 0);
  Mouse(QEvent::MouseButtonRelease, QPoint(500, 14));
  // One change for each move (0 to 50, 50 to 100); the release adds none and only ends the
  // gesture.
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(Changeds, 1);
  // Moving after the release drags nothing.
  Mouse(QEvent::MouseMove, QPoint(20, 14));
  EXPECT_EQ(S.Value(), 100);
}

TEST_F(SliderControlTest, OtherButtonsDoNothing) {
  Mouse(QEvent::MouseButtonPress, QPoint(100, 14), Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, QPoint(100, 14), Qt::RightButton);
  EXPECT_EQ(S.Value(), 0);
  EXPECT_EQ(Changes + Changeds, 0);
}

TEST_F(SliderControlTest, RulerClickStepsAtOnceAndRepeatsUntilRelease) {
  // x 100 is right of the thumb, which ends at 19, so the press steps one increment towards the
  // pointer. No event loop runs before the release, so the timer adds no further step.
  Mouse(QEvent::MouseButtonPress, QPoint(100, 14));
  EXPECT_EQ(S.Value(), 10);
  EXPECT_TRUE(S.TrackTimerActive());
  Mouse(QEvent::MouseButtonRelease, QPoint(100, 14));
  EXPECT_FALSE(S.TrackTimerActive());
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Changeds, 1);
}

TEST_F(SliderControlTest, DoubleClickStartsNothing) {
  // QWidget's default double-click handler calls the press handler, which would step the value as
  // a single click does here.
  Mouse(QEvent::MouseButtonDblClick, QPoint(100, 14));
  EXPECT_EQ(S.Value(), 0);
  EXPECT_FALSE(S.TrackTimerActive());
}

TEST_F(SliderControlTest, WheelReportsButLeavesTheValue) {
  int up = 0, down = 0;
  QObject::connect(&S, &TKvoCustomSlider::OnMouseWheelUp, [&](TKvoCustomSlider*) { ++up; });
  QObject::connect(&S, &TKvoCustomSlider::OnMouseWheelDown, [&](TKvoCustomSlider*) { ++down; });
  Wheel(120);
  Wheel(-120);
  Wheel(-120);
  EXPECT_EQ(up, 1);
  EXPECT_EQ(down, 2);
  EXPECT_EQ(S.Value(), 0);
  EXPECT_EQ(Changes + Changeds, 0);
}

// --- painting ---

QImage Shot(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST_F(SliderControlTest, PaintsBackgroundTicksAndThumb) {
  const QImage img = Shot(S);
  ASSERT_EQ(img.size(), QSize(150, 40));
  const QRgb back = S.Color().rgb();
  const QRgb ink = S.palette().color(QPalette::WindowText).rgb();
  EXPECT_EQ(img.pixel(2, 36), back);
  // First tick: x 12, 5 pixels from y 23; the next one 3 pixels at x 24.
  EXPECT_EQ(img.pixel(12, 23), ink);
  EXPECT_EQ(img.pixel(12, 27), ink);
  EXPECT_EQ(img.pixel(12, 28), back);
  EXPECT_EQ(img.pixel(24, 25), ink);
  EXPECT_EQ(img.pixel(24, 26), back);
  // The thumb covers (6, 6)-(19, 22); its middle is not background.
  EXPECT_NE(img.pixel(12, 12), back);
  EXPECT_EQ(img.pixel(100, 4), back);
}

TEST_F(SliderControlTest, DarkThemePaintsDarkWithWhiteTicks) {
  DarkThemeActive() = true;
  const QImage img = Shot(S);
  EXPECT_EQ(img.pixel(2, 36), qRgb(39, 39, 39));
  EXPECT_EQ(img.pixel(12, 25), qRgb(255, 255, 255));
}

TEST_F(SliderControlTest, ConnectedOnDrawPointsReplacesTheTicks) {
  int calls = 0;
  QObject::connect(&S, &TKvoCustomSlider::OnDrawPoints, [&](TKvoCustomSlider* s) {
    ++calls;
    EXPECT_NE(s->Canvas(), nullptr);
  });
  const QImage img = Shot(S);
  EXPECT_EQ(calls, 1);
  // This pixel lies inside the first default tick (y 23 to 27), so background here means the
  // built-in ticks were skipped.
  EXPECT_EQ(img.pixel(12, 25), S.Color().rgb());
}

TEST_F(SliderControlTest, ThumbUsesItsSecondStateWhenPressedOrDisabled) {
  const QImage normal = Shot(S).copy(6, 6, 13, 16);
  // A press without a move leaves the thumb where it was, so the same crop differs only by the
  // thumb's state.
  Mouse(QEvent::MouseButtonPress, QPoint(12, 14));
  const QImage pressed = Shot(S).copy(6, 6, 13, 16);
  Mouse(QEvent::MouseButtonRelease, QPoint(12, 14));
  EXPECT_EQ(Shot(S).copy(6, 6, 13, 16), normal);
  S.setEnabled(false);
  const QImage disabled = Shot(S).copy(6, 6, 13, 16);
  EXPECT_NE(pressed, normal);
  EXPECT_EQ(disabled, pressed);
}

TEST_F(SliderControlTest, LoweredBevelFramesTheControl) {
  S.SetBevelStyle(bvLowered);
  const QImage img = Shot(S);
  EXPECT_EQ(img.pixel(0, 0), S.palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(img.pixel(149, 39), S.palette().color(QPalette::Light).rgb());
  EXPECT_EQ(img.pixel(2, 36), S.Color().rgb());
}

TEST_F(SliderControlTest, LookThreeDrawsABlackLineAlongTheTrack) {
  S.SetSilderLooks(3);  // thumb 12 x 14, ruler 1 high: ticks from 21, line at 12
  const QImage img = Shot(S);
  // From x 11 to 11 + 126 (the travel); the thumb covers its start.
  EXPECT_EQ(img.pixel(60, 12), qRgb(0, 0, 0));
  // 11 + 126 = 137 is the last pixel of the line, so 138 must be free of it.
  EXPECT_EQ(img.pixel(137, 12), qRgb(0, 0, 0));
  EXPECT_NE(img.pixel(138, 12), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(60, 13), S.Color().rgb());
}

TEST_F(SliderControlTest, UserPicturesReplaceTheThumb) {
  QImage thumb(20, 10, QImage::Format_ARGB32);
  thumb.fill(qRgb(200, 0, 0));
  S.SetImage(siHThumb, thumb);
  // The 20-pixel picture holds two thumb states side by side, so one thumb is 20 / 2 = 10 wide.
  EXPECT_EQ(S.Model().ThumbWidth(), 10);
  EXPECT_EQ(S.Model().UserImages().Bits(), 1);
  S.SetOptions(TSliderOptions{soThumbOpaque});  // the red picture's corner colour would hide it otherwise
  const QImage img = Shot(S);
  const TRect t = S.Model().ThumbRect();
  EXPECT_EQ(img.pixel(t.Left + 2, t.Top + 2), qRgb(200, 0, 0));
  // A null image removes the user's picture, and the thumb returns to its built-in width.
  S.SetImage(siHThumb, QImage());
  EXPECT_TRUE(S.Model().UserImages().Empty());
  EXPECT_EQ(S.Model().ThumbWidth(), 13);
}

}  // namespace
}  // namespace qtx
