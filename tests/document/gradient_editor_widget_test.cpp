#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "document/forms/gradient_editor_widget.h"
#include "document/forms/gradient_fill_widget.h"
#include "form_waits.h"

namespace qtx {
namespace {

// Sends a mouse event to the editor with the left button held or released.
void GradientEditorMouse(TGradientEditor& e, QEvent::Type type, QPoint at, Qt::KeyboardModifiers keys = {}) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent ev(type, QPointF(at), e.mapToGlobal(QPointF(at)), button, held, keys);
  QApplication::sendEvent(&e, &ev);
}

TEST(GradientEditorWidget, AddDragAndRemoveStopsWithTheMouse) {
  TGradientEditor e;
  e.resize(278, 40);
  e.show();
  ASSERT_TRUE(test::WaitShown(&e));
  int selections = 0, changing = 0, changed = 0, doubles = 0;
  QObject::connect(&e, &TGradientEditor::SelectionChange, [&] { ++selections; });
  QObject::connect(&e, &TGradientEditor::Changing, [&] { ++changing; });
  QObject::connect(&e, &TGradientEditor::Changed, [&] { ++changed; });
  QObject::connect(&e, &TGradientEditor::DoubleClicked, [&] { ++doubles; });
  const TGradientEditorModel& m = e.Model();
  ASSERT_EQ(m.RampWidth(), 256);

  // A press below the ramp at the middle adds a grey stop there, and a drag
  // to three quarters moves it.
  GradientEditorMouse(e, QEvent::MouseButtonPress, QPoint(11 + 128, 30));
  EXPECT_EQ(m.GetColorsNumber(), 3);
  EXPECT_EQ(m.SelectedIndex(), 1);
  EXPECT_EQ(selections, 2);  // AddItem's, then the press's own
  GradientEditorMouse(e, QEvent::MouseMove, QPoint(11 + 192, 32));
  GradientEditorMouse(e, QEvent::MouseButtonRelease, QPoint(11 + 192, 32));
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  m.AquireGradient(colors, stops);
  EXPECT_FLOAT_EQ(stops[1], 0.75f);
  // The painted control shows the moved box under its new column.
  EXPECT_TRUE(test::WaitFor([&] { return e.Buffer().Pixel(11 + 192, 30) == colors[1]; }));

  // Dragged off the bottom, the stop goes on release.
  GradientEditorMouse(e, QEvent::MouseButtonPress, QPoint(11 + 192, 30));
  GradientEditorMouse(e, QEvent::MouseMove, QPoint(11 + 192, 60));
  EXPECT_TRUE(m.Removing());
  GradientEditorMouse(e, QEvent::MouseButtonRelease, QPoint(11 + 192, 60));
  EXPECT_EQ(m.GetColorsNumber(), 2);
  EXPECT_EQ(m.SelectedIndex(), -1);

  // A press on the ramp does nothing; a double click asks for the colour.
  GradientEditorMouse(e, QEvent::MouseButtonPress, QPoint(50, 5));
  GradientEditorMouse(e, QEvent::MouseButtonRelease, QPoint(50, 5));
  EXPECT_EQ(m.GetColorsNumber(), 2);
  QTest::mouseDClick(&e, Qt::LeftButton, {}, QPoint(11, 30));
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(m.GetColorsNumber(), 2);
}

TEST(GradientFillWidget, StretchesItsPatternAndRepaintsOnChange) {
  TGradient g;
  EXPECT_EQ(g.size(), QSize(100, 100));
  EXPECT_EQ(g.Pattern().Width(), 362);  // radial from the centre
  g.resize(50, 20);
  g.Model().SetColorBegin(0x0000FF);  // red
  g.Model().SetColorEnd(0xFF0000);    // blue
  g.Model().SetStyle(gradient_fill::TGradientStyle::gsLinearV);
  ASSERT_EQ(g.Pattern().Width(), 256);
  const QImage shot = g.grab().toImage();
  EXPECT_GT(shot.pixelColor(0, 10).red(), 250);  // the start of the ramp
  EXPECT_LT(shot.pixelColor(0, 10).blue(), 5);
  EXPECT_GT(shot.pixelColor(49, 10).blue(), 240);  // near the end of the ramp
  EXPECT_LT(shot.pixelColor(49, 10).red(), 15);
  TToolBoutonPanel panel;
  EXPECT_FALSE(panel.PanelOk());
  EXPECT_EQ(panel.NumBtnLine(), 0);
  panel.SetBtnClick(-1);
  EXPECT_EQ(panel.BtnClick(), -1);
}

}  // namespace
}  // namespace qtx
