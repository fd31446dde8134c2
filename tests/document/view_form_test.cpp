#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

#include "document/blend_modes.h"
#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "test_support.h"

namespace qtx {
namespace {

// A main window with one 200 x 100 document shown at 100 %.
class ViewFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetWorkFolderOverride(dir.Path / "work");
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
      return QMessageBox::No;
    }, [](QWidget*, const QString&, QMessageBox::Icon) {});
    form = std::make_unique<TMainFormQTX>();
    form->resize(900, 700);
    form->show();
    view = form->CreateNewImage(200, 100, 0xFF808080u);
    QApplication::processEvents();
  }
  void TearDown() override {
    for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    form.reset();
    SetMessageHandlers({}, {});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }
  // Sends a mouse event at an image point (100 % zoom).
  void Mouse(QEvent::Type type, QPointF imagePoint, Qt::MouseButtons buttons = Qt::LeftButton,
             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const QPointF p = view->ImageView->ImageToView(imagePoint.x(), imagePoint.y());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, view->ImageView->viewport()->mapToGlobal(p), button, buttons, keys);
    QApplication::sendEvent(view->ImageView->viewport(), &e);
  }
  void Drag(QPointF from, QPointF to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, keys);
    Mouse(QEvent::MouseMove, to, Qt::LeftButton, keys);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, keys);
  }

  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  TView* view = nullptr;
};

TEST_F(ViewFormTest, ClicksSelectLayersAndEmptyAreasClearTheSelection) {
  TDocument& d = view->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(50, 40);
  l->Location = TFloatRect{10, 10, 60, 50};
  view->SetSelection(nullptr);
  Mouse(QEvent::MouseButtonPress, {20, 20});
  Mouse(QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
  EXPECT_EQ(d.Selection(), l);
  EXPECT_TRUE(form->OpacitySlider->isEnabled());
  Mouse(QEvent::MouseButtonPress, {150, 80});
  Mouse(QEvent::MouseButtonRelease, {150, 80}, Qt::NoButton);
  EXPECT_EQ(d.Selection(), nullptr);
  EXPECT_FALSE(form->OpacitySlider->isEnabled());
}

TEST_F(ViewFormTest, DraggingTheFrameMovesAndResizesWithUndo) {
  TDocument& d = view->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(100, 40);
  l->Location = TFloatRect{10, 10, 110, 50};
  view->SetSelection(nullptr);
  view->SetSelection(l);
  Drag({50, 30}, {60, 35});
  EXPECT_EQ(l->Location, (TFloatRect{20, 15, 120, 55}));
  // Ctrl on the right handle resizes about the centre; half widths stay at least 2.
  Drag({120, 35}, {40, 35}, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(l->Location.Right - l->Location.Left, 4.0f);
  d.UndoRedo().Undo();
  d.UndoRedo().Undo();
  EXPECT_EQ(d.Layer(0)->Location, (TFloatRect{10, 10, 110, 50}));
}

TEST_F(ViewFormTest, APlainClickTakesNoUndoStep) {
  TDocument& d = view->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(50, 40);
  l->Location = TFloatRect{10, 10, 60, 50};
  d.UndoRedo().SetModified(false);
  Mouse(QEvent::MouseButtonPress, {20, 20});
  Mouse(QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
  EXPECT_FALSE(d.UndoRedo().Modified());
  EXPECT_FALSE(d.UndoRedo().CanUndo());
}

TEST_F(ViewFormTest, AFailingSaveKeepsTheWindowOpen) {
  view->Doc().UndoRedo().SetModified(true);
  SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
    return QMessageBox::Yes;
  }, [](QWidget*, const QString&, QMessageBox::Icon) {});
  view->OnSave = [](TView&) -> bool { throw std::runtime_error("out of memory"); };
  try {
    form->CloseView(view);
  } catch (...) {
  }
  QApplication::processEvents();
  EXPECT_EQ(form->Views().size(), 1u);
}

TEST_F(ViewFormTest, MakeSelectionDrawsARectangleAndLocksTheSelection) {
  TDocument& d = view->Doc();
  form->mMakeSelection->trigger();
  EXPECT_EQ(d.Mode, tmMakeSelect);
  Drag({20, 10}, {80, 60});
  EXPECT_EQ(d.Mode, tmSelect);
  ASSERT_NE(d.Selector, -1);
  TBitmapLayer* sel = d.Layer(d.Selector);
  EXPECT_EQ(sel->Location, (TFloatRect{20, 10, 80, 60}));
  EXPECT_EQ(d.Selection(), sel);
  EXPECT_FALSE(form->mMakeSelection->isChecked());
  // Another layer cannot be selected while the selection is pending.
  TBitmapLayerPlus* other = d.NewBitmapLayer(10, 10);
  view->SetSelection(other);
  EXPECT_EQ(d.Selection(), sel);
  // Drawing leftwards gives no width.
  d.Selector = -1;
  form->mMakeSelection->trigger();
  Drag({50, 50}, {30, 60});
  EXPECT_EQ(d.Layer(d.Selector)->Location.Width(), 0.0f);
}

// The rectangle grows only right and down from the press point; a click, or
// a pointer that went only left or up, leaves a rectangle without width or
// height at the press point, never an inverted one.
TEST_F(ViewFormTest, AMakeSelectionClickGivesAnEmptySelectionAtThePoint) {
  struct Case {
    std::vector<QPointF> moves;
    TFloatRect expected;
  } cases[] = {
      {{}, TFloatRect{40, 30, 40, 30}},
      {{QPointF(20, 10)}, TFloatRect{40, 30, 40, 30}},
      {{QPointF(70, 20)}, TFloatRect{40, 30, 70, 30}},
      {{QPointF(70, 50), QPointF(40, 30)}, TFloatRect{40, 30, 40, 30}},
  };
  TDocument& d = view->Doc();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves.size());
    d.Selector = -1;
    form->mMakeSelection->trigger();
    ASSERT_EQ(d.Mode, tmMakeSelect);
    Mouse(QEvent::MouseButtonPress, {40, 30});
    for (QPointF p : c.moves) Mouse(QEvent::MouseMove, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, c.moves.empty() ? QPointF(40, 30) : c.moves.back(), Qt::NoButton);
    ASSERT_NE(d.Selector, -1);
    EXPECT_EQ(d.Layer(d.Selector)->Location, c.expected);
  }
}

TEST_F(ViewFormTest, StatusShowsImageCoordinatesAndTheWheelZooms) {
  Mouse(QEvent::MouseMove, {0, 0}, Qt::NoButton);
  EXPECT_EQ(form->CoordinatesPanel->text(), QString("(x:0 y:0)"));
  Mouse(QEvent::MouseMove, {-1, 0}, Qt::NoButton);
  EXPECT_EQ(form->CoordinatesPanel->text(), QString());
  for (int i = 0; i < 10; ++i) {
    QWheelEvent w(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->ImageView->viewport(), &w);
  }
  EXPECT_EQ(view->Doc().Scale, 39);
  EXPECT_EQ(form->ZoomComboBox->currentText(), QString("39%"));
  for (int i = 0; i < 40; ++i) {
    QWheelEvent w(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->ImageView->viewport(), &w);
  }
  EXPECT_EQ(view->Doc().Scale, 20);
}

TEST_F(ViewFormTest, LayerControlsFollowTheSelection) {
  TDocument& d = view->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(-1, -1);
  l->Bitmap.OnPixelCombine = GetViewBlendCombiner(3);
  l->Bitmap.MasterAlpha = 128;
  view->SetSelection(nullptr);
  view->SetSelection(l);
  EXPECT_EQ(form->BlendComboBox->currentIndex(), 3);
  EXPECT_EQ(form->OpacitySlider->Value(), 50);
  form->OpacitySlider->SetValue(50);
  form->OpacitySliderChange();
  EXPECT_EQ(l->Bitmap.MasterAlpha, 128);  // Round(127.5) is the even 128
  form->BlendComboBox->setCurrentIndex(1);
  form->BlendComboBoxChange();
  EXPECT_EQ(l->Bitmap.OnPixelCombine, GetViewBlendCombiner(1));
}

}  // namespace
}  // namespace qtx
