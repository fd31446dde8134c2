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

// The frame's rules for layers with transform data and text layers. A layer
// whose angle and skews are "0" resizes, and its data follow the location it
// gets: position, and scale against its 50 x 20 source. A rotated or skewed
// layer, or a text layer, keeps its size; the position is still recorded.
TEST_F(ViewFormTest, FrameHandlesFollowTheTransformRules) {
  struct Case {
    const char* transform;
    bool text;
    Qt::KeyboardModifiers keys;
    TFloatRect location;
    const char* after;
  } cases[] = {
      {"0,0,0,25,10,2,2,0,0", false, Qt::NoModifier, {10, 10, 160, 50}, "0,10,10,25,10,3,2,0,0"},
      {"0,0,0,25,10,2,2,0,0", false, Qt::ShiftModifier, {10, 10, 160, 70}, "0,10,10,25,10,3,3,0,0"},
      {"0,0,0,25,10,2,2,0,0", false, Qt::ControlModifier, {-40, 10, 160, 50}, "0,-40,10,25,10,4,2,0,0"},
      {"30,0,0,25,10,2,2,0,0", false, Qt::NoModifier, {10, 10, 110, 50}, "30,10,10,25,10,2,2,0,0"},
      {"0,0,0,25,10,2,2,0,5", false, Qt::NoModifier, {10, 10, 110, 50}, "0,10,10,25,10,2,2,0,5"},
      {"", true, Qt::NoModifier, {10, 10, 110, 50}, ""},
      {"", false, Qt::NoModifier, {10, 10, 160, 50}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transform) + (c.text ? " text" : ""));
    TDocument& d = view->Doc();
    TBitmapLayerPlus* l = d.NewBitmapLayer(100, 40);
    l->Location = TFloatRect{10, 10, 110, 50};
    l->DataTransform = c.transform;
    l->SrcBitmap = std::make_unique<TBitmap32>(50, 20);
    if (c.text) l->DataFont = "Arial,12";
    view->SetSelection(nullptr);
    view->SetSelection(l);
    Drag({110, 30}, {160, 30}, c.keys);  // the right handle, 50 pixels to the right
    EXPECT_EQ(l->Location, c.location);
    EXPECT_EQ(l->DataTransform, c.after);
    d.DeleteLayer(d.IndexOf(l));
  }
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

// A background with transparency shows the view's checkerboard: squares of
// 8 view pixels, grey B0B0B0 at the image's top-left and where (dx div 8 +
// dy div 8) is even, white elsewhere, the same size at every zoom. Layers
// over it blend with the square they cover. An opaque background shows none.
TEST_F(ViewFormTest, TransparentBackgroundShowsTheViewsCheckerboard) {
  TDocument& d = view->Doc();
  d.Background.Clear(0);
  d.Background.DrawMode = dmBlend;
  TBitmapLayerPlus* l = d.NewBitmapLayer(20, 20);
  l->Bitmap.Clear(0xFFFF0000u);
  l->Bitmap.MasterAlpha = 128;
  l->Location = TFloatRect{40, 30, 60, 50};
  view->SetSelection(nullptr);
  const QRgb grey = 0xFFB0B0B0u, white = 0xFFFFFFFFu;
  for (int zoom : {100, 200, 50}) {
    SCOPED_TRACE(zoom);
    view->SetScale(zoom);
    view->ViewDraw();
    const QImage shot = view->ImageView->viewport()->grab().toImage();
    const QPoint o = view->ImageView->ImageOrigin();
    ASSERT_GE(o.x(), 0);
    auto at = [&](int dx, int dy) { return shot.pixel(o.x() + dx, o.y() + dy); };
    EXPECT_EQ(at(0, 0), grey);
    EXPECT_EQ(at(7, 7), grey);
    EXPECT_EQ(at(8, 8), grey);
    EXPECT_EQ(at(16, 0), grey);
    EXPECT_EQ(at(8, 0), white);
    EXPECT_EQ(at(0, 8), white);
    EXPECT_EQ(at(15, 7), white);
    EXPECT_EQ(at(7, 15), white);
    if (zoom < 100) continue;
    // The half-transparent red layer over two neighbouring squares: half red
    // over grey (128 + 176 x 127 / 255, 176 x 127 / 255) and over white.
    const QPoint in = view->ImageView->ImageToView(50, 40).toPoint();
    const int sx = (in.x() - o.x()) / 8 * 8 + o.x() + 3, sy = (in.y() - o.y()) / 8 * 8 + o.y() + 3;
    const bool greyFirst = ((sx - o.x()) / 8 + (sy - o.y()) / 8) % 2 == 0;
    const QRgb onGrey = shot.pixel(greyFirst ? sx : sx + 8, sy), onWhite = shot.pixel(greyFirst ? sx + 8 : sx, sy);
    EXPECT_NEAR(qRed(onGrey), 216, 1);
    EXPECT_NEAR(qGreen(onGrey), 88, 1);
    EXPECT_NEAR(qBlue(onGrey), 88, 1);
    EXPECT_EQ(qRed(onWhite), 255);
    EXPECT_NEAR(qGreen(onWhite), 127, 1);
  }
  d.Background.Clear(0xFF204060u);
  d.Background.DrawMode = dmOpaque;
  view->SetScale(100);
  view->ViewDraw();
  const QImage shot = view->ImageView->viewport()->grab().toImage();
  const QPoint o = view->ImageView->ImageOrigin();
  EXPECT_EQ(shot.pixel(o.x(), o.y()), 0xFF204060u);
  EXPECT_EQ(shot.pixel(o.x() + 8, o.y()), 0xFF204060u);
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
