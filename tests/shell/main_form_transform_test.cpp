// Free transform on a real main window: the Image menu's entry, the tool
// bar's edits and pivot menu, validate and cancel with their undo step, the
// re-application of a stored transform, and the commands without a document.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include "document/blend_modes.h"
#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/free_transform.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "test_support.h"

namespace qtx {
namespace {

// Everything of a layer that a free transform may touch.
struct FreeTransformLayerState {
  std::vector<TColor32> Pixels;
  int Width = 0, Height = 0;
  TFloatRect Location;
  uint8_t MasterAlpha = 0;
  std::string DataTransform;
  bool HasSource = false;
  friend bool operator==(const FreeTransformLayerState&, const FreeTransformLayerState&) = default;
};

FreeTransformLayerState FreeTransformStateOf(const TBitmapLayerPlus& l) {
  return {test::PixelsOf(l.Bitmap), l.Bitmap.Width(), l.Bitmap.Height(), l.Location, l.Bitmap.MasterAlpha,
          l.DataTransform, l.SrcBitmap != nullptr};
}

class MainFormTransformTest : public test::TMainFormFixture {
 protected:
  // A 200 x 200 image with a 100 x 40 layer at (20, 30), opaque on its left half.
  TBitmapLayerPlus* LayerDocument() {
    view = form->CreateNewImage(200, 200, 0xFF204060u);
    TBitmapLayerPlus* l = view->Doc().NewBitmapLayer(100, 40);
    l->Bitmap.AssignPixels(test::NoiseBitmap(100, 40, 3));
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x)
        l->Bitmap.SetPixel(x, y, (l->Bitmap.Pixel(x, y) & 0x00FFFFFFu) | (x < 50 ? 0xFF000000u : 0u));
    l->Location = TFloatRect{20, 30, 120, 70};
    form->AfterLayerChange(*view);
    return l;
  }
  TExtRubberBandLayer* Frame() { return view ? view->Doc().ERBLayer.get() : nullptr; }

  TView* view = nullptr;
};

TEST_F(MainFormTransformTest, WithoutADocumentOrALayerNothingHappens) {
  QAction* item = form->mnImage->findChild<QAction*>("mnFreeTransform");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text(), "Free &Transform");
  EXPECT_EQ(item->toolTip(), "Rotate and Skew");
  item->trigger();
  form->mnFreeTransformClick(true);
  form->EditAngle->setValue(12);
  form->mnPivotClick(5);
  form->RotatePopupMenuPopup();
  form->tbbResetClick();
  form->tbbValidClick();
  form->tbbCancelClick();
  form->ReapplyLayerTransform();
  EXPECT_TRUE(Messages.empty());
  EXPECT_FALSE(ProgramState().WorkInProgress);
  EXPECT_FALSE(FreeTransformAllowed(nullptr));

  view = form->CreateNewImage(50, 50, 0xFFFFFFFFu);
  view->Doc().SetSelection(nullptr);
  item->trigger();
  EXPECT_EQ(Messages, std::vector<std::string>{"Select a layer and try again."});
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(ProgramState().WorkInProgress);
  EXPECT_TRUE(form->ToolBar3->isHidden());
}

TEST_F(MainFormTransformTest, ToolBarEditsPivotAndCancelBackToTheStartExactly) {
  TBitmapLayerPlus* l = LayerDocument();
  const FreeTransformLayerState before = FreeTransformStateOf(*l);
  const int undoSteps = view->Doc().UndoRedo().UndoPos();
  form->mnImage->findChild<QAction*>("mnFreeTransform")->trigger();
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(ProgramState().WorkInProgress);
  EXPECT_EQ(ProgramState().ToolModeWindow, view);
  EXPECT_FALSE(form->ToolBar3->isHidden());
  EXPECT_FALSE(form->menuBar()->isEnabled());
  EXPECT_EQ(l->Bitmap.MasterAlpha, 0);
  EXPECT_EQ(view->Doc().Selection(), nullptr);
  EXPECT_EQ(view->Doc().UndoRedo().UndoPos(), undoSteps + 1);
  EXPECT_TRUE(Frame()->Options & (rboShowFrame | rboShowHandles | rboAllowPivotMove));
  // The short-cuts of the hidden menu do not reach past the frame.
  form->activateWindow();
  ASSERT_TRUE(test::WaitActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(view->Doc().UndoRedo().UndoPos(), undoSteps + 1);

  // The pivot goes to the top-left corner; the picture stays; the menu shows it.
  const TFloatRect bounds = Frame()->TransformedBounds();
  form->mnPivotClick(5);
  EXPECT_EQ(Frame()->ChildLayer->PivotPoint, (TSinglePoint{0, 0}));
  EXPECT_EQ(Frame()->TransformedBounds(), bounds);
  form->RotatePopupMenuPopup();
  EXPECT_TRUE(form->mnTopLeft->isChecked());
  EXPECT_FALSE(form->mnPivotCenter->isChecked());
  form->mnPivotClick(1);
  form->RotatePopupMenuPopup();
  EXPECT_TRUE(form->mnPivotCenter->isChecked());

  // Angles outside a half turn come back into it; turned, the pivot stays put.
  const int angles[][2] = {{190, -170}, {180, -180}, {-180, -180}, {30, 30}};
  for (const auto& a : angles) {
    form->EditAngle->setValue(a[0]);
    EXPECT_EQ(form->EditAngle->value(), a[1]) << a[0];
    EXPECT_EQ(Frame()->ChildLayer->Angle, float(a[1])) << a[0];
  }
  EXPECT_FALSE(form->tbbRotate->isEnabled());
  EXPECT_FALSE(Frame()->Options & rboAllowPivotMove);
  form->EditHSkew->setValue(10);
  EXPECT_FLOAT_EQ(Frame()->ChildLayer->Skew.X, 0.1f);
  form->tbbResetClick();
  EXPECT_EQ(Frame()->ChildLayer->Angle, 0);
  EXPECT_EQ(Frame()->ChildLayer->Skew, (TSinglePoint{0, 0}));
  EXPECT_EQ(form->EditAngle->value(), 0);
  EXPECT_TRUE(form->tbbRotate->isEnabled());

  form->EditAngle->setValue(45);
  form->tbbCancelClick();
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(ProgramState().WorkInProgress);
  EXPECT_EQ(ProgramState().ToolModeWindow, nullptr);
  EXPECT_TRUE(form->ToolBar3->isHidden());
  EXPECT_TRUE(form->menuBar()->isEnabled());
  auto* after = dynamic_cast<TBitmapLayerPlus*>(view->Doc().Layer(0));
  ASSERT_TRUE(after);
  EXPECT_TRUE(FreeTransformStateOf(*after) == before);
  EXPECT_EQ(view->Doc().UndoRedo().UndoPos(), undoSteps);
}

// An angle typed in a row and confirmed with Enter turns the frame once, to
// the angle typed: the keys after the first never wait behind a turn to the
// angle on the way ("1" on the way to 15), which showed meanwhile with the
// box still reading the keys before.
TEST_F(MainFormTransformTest, AnAngleTypedInARowTurnsTheFrameOnceToTheAngleTyped) {
  LayerDocument();
  form->mnImage->findChild<QAction*>("mnFreeTransform")->trigger();
  ASSERT_TRUE(Frame());
  form->activateWindow();
  ASSERT_TRUE(test::WaitActive(form.get()));
  std::vector<float> turns;
  const std::function<void()> shown = Frame()->OnChange;
  Frame()->OnChange = [&] {
    turns.push_back(Frame()->Angle);
    shown();
  };
  form->EditAngle->setFocus(Qt::ShortcutFocusReason);
  QTest::keyClicks(form->EditAngle, "15");
  QTest::keyClick(form->EditAngle, Qt::Key_Return);
  EXPECT_EQ(turns, std::vector<float>{15.0f});
  EXPECT_EQ(Frame()->Angle, 15.0f);
  EXPECT_EQ(form->EditAngle->text(), "15");
  form->tbbCancelClick();
}

TEST_F(MainFormTransformTest, AValidatedQuarterTurnIsOneUndoStepAndSurvivesASave) {
  TBitmapLayerPlus* l = LayerDocument();
  const FreeTransformLayerState before = FreeTransformStateOf(*l);
  const TBitmap32 source = l->Bitmap;
  form->mnFreeTransformClick(true);
  form->EditAngle->setValue(90);
  form->tbbValidClick();
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(ProgramState().WorkInProgress);
  EXPECT_TRUE(form->ToolBar3->isHidden());
  EXPECT_EQ(view->Doc().Selection(), l);
  // Stood up about its centre (70, 50): 40 x 100 at (50, 0); the opaque left
  // half of the source is the lower half now.
  EXPECT_EQ(l->Location, (TFloatRect{50, 0, 90, 100}));
  ASSERT_EQ(l->Bitmap.Width(), 40);
  ASSERT_EQ(l->Bitmap.Height(), 100);
  int opaqueTop = 0, opaqueBottom = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 40; ++x) (y < 50 ? opaqueTop : opaqueBottom) += (l->Bitmap.Pixel(x, y) >> 24) == 255;
  EXPECT_EQ(opaqueTop, 0);
  EXPECT_EQ(opaqueBottom, 40 * 50);
  EXPECT_EQ(l->Bitmap.MasterAlpha, 255);
  EXPECT_EQ(l->DataTransform, "90,20,30,50,20,1,1,0,0");
  ASSERT_TRUE(l->SrcBitmap);
  EXPECT_TRUE(test::SamePixels(*l->SrcBitmap, source));

  // Saved and opened again: the transform and its source are kept, and a
  // second free transform starts from them.
  const std::string file = (dir.Path / "turned.qtx").string();
  ASSERT_TRUE(form->WriteDocument(*view, file));
  // A copy of the file, since the written one is open already.
  const std::string copy = (dir.Path / "turned_copy.qtx").string();
  std::filesystem::copy_file(file, copy);
  ASSERT_TRUE(form->OpenImage(copy, false));
  TView* reopened = form->ActiveView();
  ASSERT_NE(reopened, view);
  auto* r = dynamic_cast<TBitmapLayerPlus*>(reopened->Doc().Layer(0));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->DataTransform, l->DataTransform);
  ASSERT_TRUE(r->SrcBitmap);
  EXPECT_TRUE(test::SamePixels(*r->SrcBitmap, source));
  reopened->SetSelection(r);
  form->mnFreeTransformClick(true);
  ASSERT_TRUE(reopened->Doc().ERBLayer);
  EXPECT_EQ(form->EditAngle->value(), 90);
  EXPECT_TRUE(test::SamePixels(reopened->Doc().ERBLayer->ChildLayer->Bitmap, source));
  form->tbbCancelClick();
  reopened->Doc().UndoRedo().SetModified(false);

  // Undo of the validation restores the layer exactly.
  form->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
  ASSERT_EQ(form->ActiveView(), view);
  form->mUndoExecute();
  auto* undone = dynamic_cast<TBitmapLayerPlus*>(view->Doc().Layer(0));
  ASSERT_TRUE(undone);
  EXPECT_TRUE(FreeTransformStateOf(*undone) == before);
}

TEST_F(MainFormTransformTest, TheLayerKeepsItsOpacityAndBlendModeThroughValidateAndCancel) {
  // A layer at Difference 51 %, as the user set it with the tool bar.
  TBitmapLayerPlus* l = LayerDocument();
  view->SetSelection(l);
  form->AfterLayerChange(*view);
  const int difference = ViewBlendIndexByName("Difference");
  form->BlendComboBox->setCurrentIndex(difference);
  form->BlendComboBoxChange();
  form->OpacitySlider->SetValue(51);
  const uint8_t alpha = l->Bitmap.MasterAlpha;
  const TPixelCombineEvent blend = l->Bitmap.OnPixelCombine;
  ASSERT_EQ(alpha, 130);
  ASSERT_EQ(blend, GetViewBlendCombiner(difference));
  for (const bool validate : {true, false}) {
    form->mnFreeTransformClick(true);
    ASSERT_TRUE(Frame());
    // The tool bar shows the layer's values while its copy shows in its place.
    EXPECT_EQ(form->OpacitySlider->Value(), 51) << validate;
    EXPECT_EQ(form->BlendComboBox->currentIndex(), difference) << validate;
    form->EditAngle->setValue(20);
    if (validate)
      form->tbbValidClick();
    else
      form->tbbCancelClick();
    EXPECT_FALSE(Frame());
    l = view->Doc().SelectedBitmapLayer();
    ASSERT_TRUE(l) << validate;
    EXPECT_EQ(l->Bitmap.MasterAlpha, alpha) << validate;
    EXPECT_EQ(l->Bitmap.OnPixelCombine, blend) << validate;
    EXPECT_EQ(form->OpacitySlider->Value(), 51) << validate;
    EXPECT_EQ(form->BlendComboBox->currentIndex(), difference) << validate;
  }
}

TEST_F(MainFormTransformTest, ANewSourceIsDrawnAgainThroughTheStoredTransform) {
  TBitmapLayerPlus* l = LayerDocument();
  form->mnFreeTransformClick(true);
  form->EditAngle->setValue(90);
  form->tbbValidClick();
  const int undoSteps = view->Doc().UndoRedo().UndoPos();
  // A new picture in the source, as a texture put into the layer leaves it.
  l->SrcBitmap->Clear(0xFF10E020u);
  form->ReapplyLayerTransform();
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(ProgramState().WorkInProgress);
  EXPECT_TRUE(form->menuBar()->isEnabled());
  EXPECT_EQ(view->Doc().UndoRedo().UndoPos(), undoSteps);
  EXPECT_EQ(l->Location, (TFloatRect{50, 0, 90, 100}));
  EXPECT_TRUE(test::HasPixels(l->Bitmap, 40, 100, std::vector<TColor32>(4000, 0xFF10E020u)));
  EXPECT_EQ(l->DataTransform, "90,20,30,50,20,1,1,0,0");
}

TEST_F(MainFormTransformTest, TheMouseDragsTheFrameAndTheAngleSnapsToWholeDegrees) {
  LayerDocument();
  form->mnFreeTransformClick(true);
  ASSERT_TRUE(Frame());
  QWidget* port = view->ImageView->viewport();
  auto drag = [&](QPointF from, QPointF to) {
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to.toPoint());
  };
  const double k = view->ImageView->Scale();
  // The bottom-right handle, dragged 20 view pixels right: wider, same height.
  const QPointF corner = view->ImageView->ImageToView(120, 70);
  drag(corner, corner + QPointF(20, 0));
  EXPECT_NEAR(Frame()->TransformedBounds().Right, 120 + 20 / k, 0.6);
  EXPECT_NEAR(Frame()->TransformedBounds().Left, 20, 1e-3);
  EXPECT_GT(Frame()->ChildLayer->Scaling.X, 1.0f);
  EXPECT_EQ(Frame()->ChildLayer->Scaling.Y, 1.0f);
  // Just outside the top-right corner the drag turns the copy; the edit shows
  // the whole number and the frame snaps to it.
  const TFloatRect b = Frame()->TransformedBounds();
  const QPointF outside = view->ImageView->ImageToView(b.Right + 6 / k, b.Top - 6 / k);
  drag(outside, outside + QPointF(-25, -30));
  EXPECT_NE(form->EditAngle->value(), 0);
  EXPECT_EQ(Frame()->Angle, float(form->EditAngle->value()));
  EXPECT_EQ(Frame()->ChildLayer->Angle, Frame()->Angle);
  EXPECT_FALSE(form->tbbRotate->isEnabled());
  form->tbbCancelClick();
}

// A turned free transform ends as its Cancel does when the user types Esc
// where the keyboard is, or closes the document's window or the main window
// (the save question that follows answered Cancel): the layer is exactly as
// before, the program as before the transform, the document still open.
TEST_F(MainFormTransformTest, EscOrAClosedWindowEndsTheFreeTransformAsCancel) {
  TBitmapLayerPlus* l = LayerDocument();
  const FreeTransformLayerState before = FreeTransformStateOf(*l);
  int questions = 0;
  SetMessageHandlers([&questions](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
    ++questions;
    return QMessageBox::Cancel;
  }, [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
  const struct {
    const char* Way;
    std::function<void()> Close;
    bool Asks;
  } ways[] = {
      {"Esc",
       [this] {
         form->activateWindow();
         ASSERT_TRUE(test::WaitActive(form.get()));
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
       },
       false},
      {"the document window's close", [this] { EXPECT_FALSE(view->parentWidget()->close()); }, true},
      {"the main window's close", [this] { EXPECT_FALSE(form->close()); }, true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    questions = 0;
    form->mnImage->findChild<QAction*>("mnFreeTransform")->trigger();
    ASSERT_TRUE(Frame());
    form->EditAngle->setValue(30);
    way.Close();
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(ProgramState().WorkInProgress);
    EXPECT_TRUE(form->ToolBar3->isHidden());
    EXPECT_TRUE(form->menuBar()->isEnabled());
    EXPECT_EQ(questions, way.Asks ? 1 : 0);
    ASSERT_EQ(form->Views(), std::vector<TView*>{view});
    auto* after = dynamic_cast<TBitmapLayerPlus*>(view->Doc().Layer(0));
    ASSERT_TRUE(after);
    EXPECT_TRUE(FreeTransformStateOf(*after) == before);
  }
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormTransformTest, ClosingTheDocumentEndsTheFreeTransform) {
  LayerDocument();
  form->mnFreeTransformClick(true);
  ASSERT_TRUE(ProgramState().WorkInProgress);
  view->Doc().UndoRedo().SetModified(false);
  ASSERT_TRUE(form->CloseView(view));
  view = nullptr;
  form->AppEventsIdle();
  EXPECT_FALSE(ProgramState().WorkInProgress);
  EXPECT_EQ(ProgramState().ToolModeWindow, nullptr);
  EXPECT_TRUE(form->ToolBar3->isHidden());
  EXPECT_TRUE(form->menuBar()->isEnabled());
}

}  // namespace
}  // namespace qtx
