#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QWindow>
#include <QTest>
#include <QWidget>

#include "document/forms/color_button.h"
#include "form_waits.h"
#include "services/forms/spin_edit.h"
#include "tools/modal_test_support.h"

namespace qtx {
namespace {

class ColorButtonFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.resize(300, 200);
    host.show();
    ASSERT_TRUE(test::WaitShown(&host));
  }
  void TearDown() override { SetColorDialogHandler({}); }
  QWidget host;
};

TEST_F(ColorButtonFormTest, ColouredButtonDefaultsAndWriters) {
  TColoredButton97 b(&host);
  EXPECT_EQ(b.size(), QSize(18, 18));
  EXPECT_TRUE(b.Flat());
  EXPECT_EQ(b.Margin(), -1);
  EXPECT_EQ(b.Spacing(), 4);
  EXPECT_EQ(b.ColorLayout(), bcColorLeft);
  EXPECT_EQ(b.ColorWidth(), 12);
  EXPECT_FALSE(b.AllowAllUp());
  b.SetMargin(-2);
  EXPECT_EQ(b.Margin(), -1);
  b.SetNumGlyphs(7);
  EXPECT_EQ(b.NumGlyphs(), 4);
  // Without a group a button never stays down.
  b.SetDown(true);
  EXPECT_FALSE(b.Down());
  // A 40 x 40 raised button with a frame limits the swatch to 28 x 28.
  b.resize(40, 40);
  b.SetFlat(false);
  b.SetFrame(true);
  b.SetColorWidth(100);
  b.SetColorHeight(100);
  EXPECT_EQ(b.ColorWidth(), 28);
  EXPECT_EQ(b.ColorHeight(), 28);
  // The swatch shows the colour inside a shadow ring.
  b.SetColor(0x0000FF);
  const QImage shot = b.grab().toImage();
  EXPECT_EQ(shot.pixelColor(20, 20), QColor(255, 0, 0));
}

TEST_F(ColorButtonFormTest, GroupedButtonsReleaseEachOther) {
  TColoredButton97 a(&host), b(&host);
  a.move(0, 0);
  b.move(30, 0);
  for (TColoredButton97* x : {&a, &b}) x->SetGroupIndex(3);
  int clicks = 0, doubles = 0;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
  b.OnDblClick = [&] { ++doubles; };
  a.SetDown(true);
  EXPECT_EQ(a.State(), bsExclusive);
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(9, 9));
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(a.Down());
  EXPECT_EQ(a.State(), bsUp);
  EXPECT_EQ(clicks, 1);
  // AllowAllUp false: a second click leaves it down.
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(9, 9));
  EXPECT_TRUE(b.Down());
  EXPECT_EQ(clicks, 2);
  QTest::mouseDClick(&b, Qt::LeftButton, {}, QPoint(9, 9));
  EXPECT_EQ(doubles, 1);
  // With AllowAllUp the group lets its last button go up; a double click
  // on a button that is up does nothing.
  b.SetAllowAllUp(true);
  EXPECT_TRUE(a.AllowAllUp());
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(9, 9));
  EXPECT_FALSE(b.Down());
  TColoredButton97 lone(&host);
  lone.OnDblClick = [&] { ++doubles; };
  QTest::mouseDClick(&lone, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(doubles, 1);
  // A release outside is no click.
  QTest::mousePress(&a, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(a.State(), bsDown);
  QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(60, 5));
  EXPECT_FALSE(a.Down());
  // A programmatic click is a click inside.
  a.click();
  EXPECT_TRUE(a.Down());
  EXPECT_TRUE(a.isChecked());
}

TEST_F(ColorButtonFormTest, PaletteGridFollowsItsSize) {
  TColorButton97 b(&host);
  EXPECT_EQ(b.size(), QSize(34, 22));
  EXPECT_EQ(b.ColorLayout(), bcColorBottom);
  EXPECT_EQ(b.ColorWidth(), 16);
  EXPECT_EQ(b.ColorHeight(), 4);
  EXPECT_TRUE(b.AllowAllUp());
  EXPECT_EQ(b.Colors(), (std::vector<std::string>{"$00000000=Black"}));
  b.SetColorsCols(10);
  b.SetColorsRows(10);
  EXPECT_EQ(b.Colors().size(), 100u);
  b.SetColorsCols(12);
  EXPECT_EQ(b.ColorsCols(), 10);
  b.SetColorsCols(0);
  EXPECT_EQ(b.ColorsCols(), 1);
  EXPECT_EQ(b.Colors().size(), 10u);
  b.SetKind(cbkTextColor);
  EXPECT_EQ(b.Glyph().size(), QSize(16, 16));
  EXPECT_EQ(b.NumGlyphs(), 1);
}

TEST_F(ColorButtonFormTest, PickingACellSetsTheColourAndClosesThePalette) {
  TColorButton97 b(&host);
  b.move(10, 10);
  b.SetColorsCols(10);
  b.SetColorsRows(10);
  std::vector<std::string> colors(100, "$00000000=Black");
  colors[12] = "$0000FF00=Green";
  colors[57] = "clRed=Red";
  b.SetColors(colors);
  b.SetColor(0x00FF00);
  std::vector<std::string> events;
  b.OnDropDown = [&] { events.push_back("drop"); };
  b.OnAfterAccept = [&] { events.push_back("accept"); };
  b.OnCloseUp = [&] { events.push_back("close"); };

  // A press on the arrow part drops the palette down.
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(b.width() - 4, 10));
  ASSERT_TRUE(b.MenuIsDown());
  EXPECT_EQ(DroppedColorButton(), &b);
  EXPECT_TRUE(b.PopUp()->isVisible());
  EXPECT_EQ(b.PopUp()->size(), QSize(184 + 2 * PopupFrameWidth, 190 + 2 * PopupFrameHeight));
  ASSERT_EQ(b.Cells().size(), 100u);
  EXPECT_TRUE(b.Cells()[12]->Down());  // the button's colour
  EXPECT_EQ(b.Cells()[57]->Color(), 0x0000FF);
  EXPECT_EQ(b.Cells()[57]->toolTip(), "Red");
  EXPECT_EQ(b.Cells()[57]->geometry(), QRect(2 + 7 * 18, 2 + 5 * 18, 18, 18));
  // Below the button.
  EXPECT_EQ(b.PopUp()->pos(), b.mapToGlobal(QPoint(0, b.height())));

  QTest::mouseClick(b.Cells()[57], Qt::LeftButton, {}, QPoint(9, 9));
  EXPECT_EQ(b.Color(), 0x0000FF);
  EXPECT_FALSE(b.MenuIsDown());
  EXPECT_FALSE(b.PopUp()->isVisible());
  EXPECT_EQ(DroppedColorButton(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"drop", "accept", "close"}));

  // The arrow of an open palette closes it without accepting.
  events.clear();
  b.DropDown();
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(b.width() - 4, 10));
  EXPECT_FALSE(b.MenuIsDown());
  EXPECT_EQ(events, (std::vector<std::string>{"drop", "close"}));
  EXPECT_EQ(b.Color(), 0x0000FF);
}

TEST_F(ColorButtonFormTest, HeaderCellAndMainPartClicks) {
  TColorButton97 b(&host);
  b.SetColorsCols(10);
  b.SetColorsRows(10);
  b.SetHeader(true);
  b.SetHeaderColor(0xFFFFFF);
  b.SetHeaderText("Automatic");
  b.DropDown();
  EXPECT_EQ(b.PopUp()->height(), 190 + 26 + 2 * PopupFrameHeight);
  ASSERT_NE(b.HeaderCell(), nullptr);
  EXPECT_EQ(b.HeaderCell()->geometry(), QRect(2, 2, 180, 22));
  EXPECT_EQ(b.Cells()[0]->geometry().top(), 24);
  QTest::mouseClick(b.HeaderCell(), Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(b.Color(), 0xFFFFFF);

  // The main part opens the colour dialog; OnClick waits for the custom action.
  int clicks = 0;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
  SetColorDialogHandler([](QWidget*, const QColor& initial) -> std::optional<QColor> {
    EXPECT_EQ(initial, QColor(255, 255, 255));
    return QColor(1, 2, 3);
  });
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(b.Color(), 0x030201);
  EXPECT_EQ(clicks, 0);
  b.SetClickAction(cbaCustom);
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
}

// The colour dialog opens as every dialog of the program does: from a window
// that stays on top it belongs to that window and stays on top as well, and
// the colour taken is the one chosen.
TEST(ColorDialog, OpensAboveAWindowThatStaysOnTop) {
  QWidget window;
  window.setWindowFlag(Qt::WindowStaysOnTopHint);
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(test::WaitShown(&window));
  QWindow* owner = nullptr;
  bool onTop = false;
  std::optional<QColor> chosen;
  ASSERT_TRUE(test::AnswerModal([&] { chosen = ExecColorDialog(&window, Qt::red); }, [&](QDialog& d) {
    owner = d.windowHandle()->transientParent();
    onTop = d.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    static_cast<QColorDialog&>(d).setCurrentColor(Qt::blue);
    return int(QDialog::Accepted);
  }));
  EXPECT_EQ(owner, window.windowHandle());
  EXPECT_TRUE(onTop);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, QColor(Qt::blue));
}

// The colour dialog's number boxes are the program's: a value typed past a
// box's range is the range's end (999 in Red is 255, not the 99 a box that
// drops the third digit would take), and the boxes show a colour chosen
// otherwise.
TEST(ColorDialog, ItsNumberBoxesTakeTypedValuesByTheProgramsRules) {
  QWidget window;
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(test::WaitShown(&window));
  std::optional<QColor> chosen;
  std::string shown, foreign;
  ASSERT_TRUE(test::AnswerModal([&] { chosen = ExecColorDialog(&window, QColor(10, 20, 30)); }, [&](QDialog& d) {
    auto& dialog = static_cast<QColorDialog&>(d);
    EXPECT_TRUE(test::WaitActive(&dialog));
    int boxes = 0;
    for (QAbstractSpinBox* b : dialog.findChildren<QAbstractSpinBox*>()) {
      if (!b->isVisible()) continue;
      ++boxes;
      if (!qobject_cast<TSpinEdit*>(b)) foreign += std::string(b->metaObject()->className()) + " ";
    }
    EXPECT_EQ(boxes, 6);  // hue, saturation, value, red, green, blue: no alpha
    QAbstractSpinBox* red = nullptr;
    for (QLabel* l : dialog.findChildren<QLabel*>())
      if (l->isVisible() && QString(l->text()).remove('&').startsWith("Red")) red = qobject_cast<QAbstractSpinBox*>(l->buddy());
    if (!red) {
      ADD_FAILURE() << "no Red box";
      return int(QDialog::Rejected);
    }
    red->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(red, "999");
    QTest::keyClick(red, Qt::Key_Tab);
    shown = red->text().toStdString();
    EXPECT_EQ(dialog.currentColor(), QColor(255, 20, 30));
    dialog.setCurrentColor(QColor(1, 2, 3));
    EXPECT_EQ(red->text(), "1");
    red->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(red, "200");
    QTest::keyClick(red, Qt::Key_Tab);
    return int(QDialog::Accepted);
  }));
  EXPECT_EQ(foreign, "");
  EXPECT_EQ(shown, "255");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, QColor(200, 2, 3));
}

}  // namespace
}  // namespace qtx
