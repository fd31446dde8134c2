// The program's number boxes and what the keyboard does to a box: a value
// typed as a box takes the keyboard replaces its text, a value past the range
// becomes the range's nearest end, digits are never dropped as they are
// typed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "form_waits.h"
#include "services/forms/spin_edit.h"

namespace qtx {
namespace {

TEST(TypedNumber, StateOfATextAsItIsTyped) {
  using S = QValidator::State;
  const TNumberRange size{1, 15000, 0}, balance{-100, 100, 0}, clipartSize{25, 200, 0}, autism{0.01, 1, 2};
  const struct {
    TNumberRange Range;
    const char* Text;
    S State;
  } cases[] = {
      {size, "", S::Intermediate},         {size, "3", S::Acceptable},        {size, "30000", S::Acceptable},
      {size, "99999", S::Acceptable},      {size, "300000", S::Invalid},      {size, "0", S::Intermediate},
      {size, "-", S::Invalid},             {size, "1.5", S::Invalid},         {size, "12a", S::Invalid},
      {size, " 42 ", S::Acceptable},       {balance, "-", S::Intermediate},   {balance, "+", S::Intermediate},
      {balance, "+45", S::Acceptable},     {balance, "-150", S::Acceptable},  {balance, "1000", S::Invalid},
      {clipartSize, "2", S::Intermediate}, {clipartSize, "250", S::Acceptable}, {clipartSize, "10", S::Intermediate},
      {autism, "0.", S::Intermediate},     {autism, "0.35", S::Acceptable},   {autism, "0.355", S::Invalid},
      {autism, "5", S::Acceptable},        {autism, ".", S::Intermediate},    {autism, "0.00", S::Intermediate},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedNumberState(c.Text, c.Range), c.State) << '"' << c.Text << '"';
}

// A window with a few boxes, shown and given the keyboard as a window system
// gives it.
class NumberBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* v = new QVBoxLayout(&dialog);
    size = new TSpinEdit(&dialog, "size", 1, 15000, 600);
    balance = new TSpinEdit(&dialog, "balance", -100, 100, 0);
    clipart = new TSpinEdit(&dialog, "clipart", 25, 200, 100);
    ratio = new TFloatSpinEdit(&dialog);
    ratio->setDecimals(2);
    ratio->setRange(0.01, 1);
    ratio->setValue(0.12);
    percent = new TFloatSpinEdit(&dialog);
    percent->setRange(1, 16000);
    percent->setSuffix(" %");
    percent->setValue(100);
    for (QWidget* w : std::initializer_list<QWidget*>{size, balance, clipart, ratio, percent}) v->addWidget(w);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(test::WaitFor([this] { return QApplication::activeWindow() == &dialog; }));
  }
  // The box's text as it shows.
  static QString Shown(QAbstractSpinBox* b) { return b->findChild<QLineEdit*>()->text(); }

  QDialog dialog;
  TSpinEdit *size = nullptr, *balance = nullptr, *clipart = nullptr;
  TFloatSpinEdit *ratio = nullptr, *percent = nullptr;
};

// The box that has the keyboard as the window comes up holds its text
// selected: what is typed replaces it. So does a box reached by Tab.
TEST_F(NumberBoxes, TypingAsTheWindowComesUpOrAfterTabReplacesTheText) {
  ASSERT_EQ(QApplication::focusWidget(), size);
  QTest::keyClicks(QApplication::focusWidget(), "800");
  EXPECT_EQ(size->value(), 800);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), balance);
  QTest::keyClicks(QApplication::focusWidget(), "45");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(balance->value(), 45);
  // The window goes to the back and comes forward again: the box that had
  // the keyboard holds its text selected again.
  QTest::keyClicks(QApplication::focusWidget(), "150");
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(test::WaitFor([&other] { return QApplication::activeWindow() == &other; }));
  dialog.activateWindow();
  ASSERT_TRUE(test::WaitFor([this] { return QApplication::activeWindow() == &dialog; }));
  EXPECT_EQ(clipart->value(), 150);
  QTest::keyClicks(QApplication::focusWidget(), "30");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(clipart->value(), 30);
}

// A click puts the caret where the user clicked: nothing is selected.
TEST_F(NumberBoxes, AClickPutsTheCaretWhereTheUserClicked) {
  auto* edit = balance->findChild<QLineEdit*>();
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
  ASSERT_EQ(QApplication::focusWidget(), balance);
  EXPECT_FALSE(edit->hasSelectedText());
  QTest::keyClicks(balance, "5");
  EXPECT_EQ(balance->value(), 5);  // "0" and a 5 after it
}

double Value(QAbstractSpinBox* b) {
  if (auto* d = qobject_cast<QDoubleSpinBox*>(b)) return d->value();
  return static_cast<QSpinBox*>(b)->value();
}

// A value past the range shows as the range's nearest end once confirmed,
// by Tab, Enter or the box losing the keyboard; one that more digits could
// still bring in waits, then becomes the nearest end too. Digits past the
// width of the range's ends are not taken.
TEST_F(NumberBoxes, AValuePastTheRangeBecomesItsNearestEndWhenConfirmed) {
  const struct {
    QAbstractSpinBox* Box;
    const char* Typed;
    Qt::Key Confirm;
    double Value;
    const char* Shown;
  } cases[] = {
      {size, "30000", Qt::Key_Tab, 15000, "15000"},  {size, "99999", Qt::Key_Return, 15000, "15000"},
      {size, "0", Qt::Key_Tab, 1, "1"},              {size, "123456", Qt::Key_Tab, 12345, "12345"},
      {balance, "150", Qt::Key_Tab, 100, "100"},     {balance, "-150", Qt::Key_Return, -100, "-100"},
      {balance, "-60", Qt::Key_Tab, -60, "-60"},     {clipart, "250", Qt::Key_Tab, 200, "200"},
      {clipart, "2", Qt::Key_Tab, 25, "25"},         {clipart, "2000", Qt::Key_Tab, 200, "200"},
      {ratio, "5", Qt::Key_Tab, 1, "1.00"},          {ratio, "0.35", Qt::Key_Return, 0.35, "0.35"},
      {percent, "50", Qt::Key_Tab, 50, "50.00 %"},   {percent, "20000", Qt::Key_Tab, 16000, "16000.00 %"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    c.Box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitFor([&c] { return c.Box->hasFocus(); }));
    QTest::keyClicks(c.Box, c.Typed);
    QTest::keyClick(c.Box, c.Confirm);
    EXPECT_DOUBLE_EQ(Value(c.Box), c.Value);
    EXPECT_EQ(Shown(c.Box).toStdString(), c.Shown);
  }
  // Leaving the box by a click elsewhere confirms too.
  size->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(size, "20000");
  QTest::mouseClick(balance->findChild<QLineEdit*>(), Qt::LeftButton);
  EXPECT_EQ(Shown(size).toStdString(), "15000");
}

// While a value past the top is typed, the box reads the top already, so that
// an OK reached by a shortcut (which leaves the box the keyboard) takes it;
// the box still shows what was typed until it is confirmed.
TEST_F(NumberBoxes, AValuePastTheTopReadsAsTheTopWhileItIsTyped) {
  QTest::keyClicks(size, "30000");
  EXPECT_EQ(size->value(), 15000);
  EXPECT_EQ(Shown(size).toStdString(), "30000");
}

// A value typed in a row is told (the box's change, and with it the work a
// window does for it) once, for the value typed: when the typing is
// confirmed (Tab, Enter), when it pauses, and in any case before anything
// else the user does is handled (a click, a short-cut), so that the work
// never holds the keys typed after the first and never misses the value.
TEST_F(NumberBoxes, AValueTypedInARowIsToldOnceBeforeAnythingElse) {
  std::vector<int> told;
  QObject::connect(size, &QSpinBox::valueChanged, &dialog, [&told](int v) { told.push_back(v); });
  auto* ok = new QPushButton("OK", &dialog);
  dialog.layout()->addWidget(ok);
  ok->show();
  QAction shortcut(&dialog);
  shortcut.setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
  dialog.addAction(&shortcut);
  int toldBefore = 0;
  QObject::connect(ok, &QPushButton::pressed, &dialog, [&] { toldBefore = told.empty() ? 0 : told.back(); });
  QObject::connect(&shortcut, &QAction::triggered, &dialog, [&] { toldBefore = told.empty() ? 0 : told.back(); });
  const struct {
    const char* Typed;
    const char* Then;
  } cases[] = {{"800", "Tab"}, {"750", "Enter"}, {"420", "a click"}, {"250", "a short-cut"}, {"330", "nothing"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Then);
    size->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitFor([this] { return size->hasFocus(); }));
    size->selectAll();
    told.clear();
    toldBefore = 0;
    QTest::keyClicks(size, c.Typed);
    const int typed = QString(c.Typed).toInt();
    EXPECT_EQ(size->value(), typed);  // what the box reads at once
    const std::string then = c.Then;
    if (then == "Tab") QTest::keyClick(size, Qt::Key_Tab);
    if (then == "Enter") QTest::keyClick(size, Qt::Key_Return);
    if (then == "a click") QTest::mouseClick(ok, Qt::LeftButton);
    if (then == "a short-cut") QTest::keyClick(size, Qt::Key_O, Qt::AltModifier);
    if (then == "a click" || then == "a short-cut") {
      EXPECT_EQ(toldBefore, typed);
    }
    EXPECT_TRUE(test::WaitFor([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<int>{typed});
  }
}

}  // namespace
}  // namespace qtx
