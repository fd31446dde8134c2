// The main window's zoom box, the Image menu's flips and turns, the
// full-screen tiled view commands with the tool windows they hide, the tool
// palette and Effects menu items, and the application-wide key hook.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <filesystem>

#include "document/forms/full_form.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/view_form.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/command_actions.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "test_support.h"
#include "textures/forms/tool_palette_form.h"

namespace qtx {
namespace {

class MainFormGeometryTest : public test::TMainFormFixture {
 protected:
  QAction* Item(const char* name) { return form->mnImage->findChild<QAction*>(name); }
  // Types a zoom into the box and presses Enter. The keys go where the
  // window system sends them: to the box, which has the keyboard (its line
  // edit only takes the focus for it).
  void TypeZoom(const char* text) {
    form->ZoomComboBox->lineEdit()->selectAll();
    QTest::keyClicks(form->ZoomComboBox, text);
    QTest::keyClick(form->ZoomComboBox, Qt::Key_Return);
  }

};

TEST_F(MainFormGeometryTest, ZoomStepsFromTypedZoomsStayInTheTable) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  struct Case {
    const char* typed;
    bool in;
    int scale;
  } cases[] = {
      {"100", true, 200}, {"100", false, 75},  {"150", true, 200},   {"150", false, 100},
      {"1", false, 1},    {"1600", true, 1600}, {"2000", true, 2000}, {"2000", false, 1600},
      {"2.5", true, 5},   {"0", false, 1},      {"5000", false, 1600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.in ? " in" : " out"));
    TypeZoom(c.typed);
    if (c.in)
      form->mZoomIn->trigger();
    else
      form->mZoomOut->trigger();
    EXPECT_EQ(v->Doc().Scale, c.scale);
    EXPECT_GE(v->Doc().ScaleIndex, 1);
    EXPECT_LE(v->Doc().ScaleIndex, 17);
    EXPECT_EQ(form->ZoomComboBox->currentText(), QString::number(c.scale) + " %");
    EXPECT_DOUBLE_EQ(v->ImageView->Scale(), c.scale / 100.0);
  }
  // Typed zooms themselves: halves to even, 0 to 1, held at 2000.
  for (auto [typed, scale] : {std::pair{"2.5", 2}, {"0", 1}, {"5000", 2000}, {"4a5", 45}}) {
    TypeZoom(typed);
    EXPECT_EQ(v->Doc().Scale, scale) << typed;
  }
  // A pick in the list applies its entry at once, the step left as it was.
  const int index = v->Doc().ScaleIndex;
  form->ZoomComboBox->setCurrentIndex(4);
  emit form->ZoomComboBox->activated(4);
  EXPECT_EQ(v->Doc().Scale, 33);
  EXPECT_EQ(v->Doc().ScaleIndex, index);
  EXPECT_FALSE(form->ZoomChosen);
  // Typing alone changes nothing, and letters never reach the box.
  form->ZoomComboBox->lineEdit()->selectAll();
  QTest::keyClicks(form->ZoomComboBox, "3a0b0");
  EXPECT_EQ(form->ZoomComboBox->currentText(), QString("300"));
  EXPECT_EQ(v->Doc().Scale, 33);
}

TEST_F(MainFormGeometryTest, TurningALayerRightTurnsItAboutItsCentre) {
  TView* v = form->CreateNewImage(300, 200, 0xFF000000u);
  TDocument& d = v->Doc();
  TBitmapLayerPlus* l = d.NewBitmapLayer(100, 40);
  l->Bitmap.Clear(0xFF0000FFu);
  l->Bitmap.SetPixel(0, 0, 0xFFFF0000u);
  l->Location = TFloatRect{0, 0, 100, 40};
  v->SetSelection(l);
  const int undo = d.UndoRedo().UndoPos();
  Item("mnRotate270")->trigger();  // "90° Right"
  EXPECT_EQ(l->Bitmap.Width(), 40);
  EXPECT_EQ(l->Bitmap.Height(), 100);
  EXPECT_EQ(l->Bitmap.Pixel(39, 0), 0xFFFF0000u);  // clockwise: top-left goes top-right
  EXPECT_FLOAT_EQ(l->Location.Left, 30);
  EXPECT_FLOAT_EQ(l->Location.Top, -30);
  EXPECT_FLOAT_EQ(l->Location.Right, 70);
  EXPECT_FLOAT_EQ(l->Location.Bottom, 70);
  EXPECT_EQ(d.Background.Width(), 300);
  EXPECT_EQ(d.UndoRedo().UndoPos(), undo + 1);
  EXPECT_EQ(d.SelectedBitmapLayer(), l);
}

TEST_F(MainFormGeometryTest, TurningTheBackgroundLeftKeepsTheLayersInPlace) {
  TView* v = form->CreateNewImage(300, 200, 0xFF000000u);
  TDocument& d = v->Doc();
  d.Background.SetPixel(0, 0, 0xFFFF0000u);
  TBitmapLayerPlus* l = d.NewBitmapLayer(10, 10);
  l->Location = TFloatRect{5, 6, 15, 16};
  v->SetSelection(nullptr);
  Item("mnRotate90")->trigger();  // "90° Left"
  EXPECT_EQ(d.Background.Width(), 200);
  EXPECT_EQ(d.Background.Height(), 300);
  EXPECT_EQ(d.Background.Pixel(0, 299), 0xFFFF0000u);  // counter-clockwise: top-left goes bottom-left
  EXPECT_EQ(d.ImageWidth, 200);
  EXPECT_EQ(d.ImageHeight, 300);
  EXPECT_TRUE(v->windowTitle().endsWith("200x300"));
  EXPECT_FLOAT_EQ(l->Location.Left, 5);
  EXPECT_FLOAT_EQ(l->Location.Bottom, 16);
  // Flips and the half turn leave a layer where it is.
  v->SetSelection(l);
  l->Bitmap.Clear(0xFF000000u);
  l->Bitmap.SetPixel(0, 0, 0xFF00FF00u);
  Item("mnFlipHorz")->trigger();
  EXPECT_EQ(l->Bitmap.Pixel(9, 0), 0xFF00FF00u);
  Item("mnFlipVert")->trigger();
  EXPECT_EQ(l->Bitmap.Pixel(9, 9), 0xFF00FF00u);
  Item("mnRotate180")->trigger();
  EXPECT_EQ(l->Bitmap.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_FLOAT_EQ(l->Location.Left, 5);
  EXPECT_FLOAT_EQ(l->Location.Top, 6);
}

TEST_F(MainFormGeometryTest, SeamlessTurnsNeedASquarePicture) {
  TView* v = form->CreateNewImage(30, 20, 0xFF000000u);
  TDocument& d = v->Doc();
  d.Background.AssignPixels(test::NoiseBitmap(30, 20, 5));
  const TBitmap32 before = d.Background;
  const int undo = d.UndoRedo().UndoPos();
  Item("mnRotate45Left")->trigger();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Image must be square.  Resize and try again.");
  EXPECT_TRUE(test::SamePixels(d.Background, before));
  EXPECT_EQ(d.UndoRedo().UndoPos(), undo + 1);  // one extra, unchanged step
  d.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(d.Background, before));

  // A square picture turns; one Undo takes it back.
  TView* s = form->CreateNewImage(32, 32, 0xFF000000u);
  s->Doc().Background.AssignPixels(test::NoiseBitmap(32, 32, 9));
  const TBitmap32 square = s->Doc().Background;
  Item("mnRotate45Right")->trigger();
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(s->Doc().Background.Width(), 32);
  EXPECT_FALSE(test::SamePixels(s->Doc().Background, square));
  s->Doc().UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(s->Doc().Background, square));
}

TEST_F(MainFormGeometryTest, CommandsWithoutADocumentDoNothing) {
  for (const char* name : {"mnFlipHorz", "mnFlipVert", "mnRotate180", "mnRotate270", "mnRotate90", "mnRotate45Left",
                           "mnRotate45Right", "mnAutoAdjust"}) {
    ASSERT_NE(Item(name), nullptr) << name;
    Item(name)->trigger();
  }
  form->ZoomInClick();
  form->ZoomOutClick();
  TypeZoom("300");
  EXPECT_EQ(form->ZoomComboBox->currentText(), QString("300"));  // Enter taken, nothing applied
  form->mnEditTextureTile->trigger();
  form->mnTestTextureTile->trigger();
  EXPECT_FALSE(ProgramState().TiledViewShown);
  EXPECT_FALSE(form->TiledModes.TiledEditMode);
  EXPECT_FALSE(form->TiledModes.TiledViewOnlyMode);
  form->mnRotateClick();
  for (QAction* a : form->mnRotate->actions()) {
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
  }
  form->mnImageClick();
  EXPECT_TRUE(form->Views().empty());
  EXPECT_TRUE(Messages.empty());
  // With a document the seven items are enabled as the submenu opens.
  form->CreateNewImage(8, 8, 0xFF000000u);
  form->mnRotateClick();
  int enabled = 0;
  for (QAction* a : form->mnRotate->actions()) enabled += !a->isSeparator() && a->isEnabled();
  EXPECT_EQ(enabled, 7);
}

TEST_F(MainFormGeometryTest, ImageMenuEnablesFreeTransformAndCropByTheirRules) {
  QAction* ft = form->mnFreeTransform;
  ASSERT_NE(ft, nullptr);
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  form->mnImageClick();
  EXPECT_FALSE(ft->isEnabled());  // no layer selected
  EXPECT_FALSE(form->mCrop->isEnabled());
  TBitmapLayerPlus* l = v->Doc().NewBitmapLayer(5, 5);
  v->SetSelection(l);
  form->mnImageClick();
  EXPECT_TRUE(ft->isEnabled());
  v->Doc().Selector = 0;  // a pending selection rectangle
  form->mnImageClick();
  EXPECT_FALSE(ft->isEnabled());
  EXPECT_EQ(form->mCrop->isEnabled(), HasHandler(*form->mCrop));
  v->Doc().Selector = -1;
}

// The E/V table of "&View Texture Tiled" with "&Edit Texture Tiled", and the
// tool windows it hides and gives back.
TEST_F(MainFormGeometryTest, TiledViewCommandsFollowTheirModes) {
  form->CreateNewImage(16, 16, 0xFF336699u);
  form->tbbToolPalClick();
  ASSERT_TRUE(ToolPal().isVisible());
  TFullForm& full = *form->FullForm;
  auto shown = [&] { return ProgramState().TiledViewShown && full.isVisible(); };
  struct Step {
    QAction* command;
    bool viewShown, palette, edit, viewOnly;
  } steps[] = {
      {form->mnTestTextureTile, true, false, false, true},   // E=0 V=0: show, hide the tools
      {form->mnTestTextureTile, false, true, false, false},  // E=0 V=1: close, restore
      {form->mnEditTextureTile, true, true, true, false},    // edit: show
      {form->mnTestTextureTile, true, false, true, true},    // E=1 V=0: hide the tools, the view stays
      {form->mnEditTextureTile, true, false, false, true},   // view-only keeps the view, edit ends
      {form->mnTestTextureTile, false, true, false, false},  // E=0 V=1: close, restore
      {form->mnEditTextureTile, true, true, true, false},
      {form->mnTestTextureTile, true, false, true, true},
      {form->mnTestTextureTile, true, true, true, false},    // E=1 V=1: restore, the view stays
      {form->mnEditTextureTile, false, true, false, false},  // edit: close
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    s.command->trigger();
    EXPECT_EQ(shown(), s.viewShown);
    EXPECT_EQ(ToolPal().isVisible(), s.palette);
    EXPECT_EQ(form->TiledModes.TiledEditMode, s.edit);
    EXPECT_EQ(form->TiledModes.TiledViewOnlyMode, s.viewOnly);
  }
  // A floating layer palette goes with the tool windows and comes back.
  form->LayerPaletteDock->mnLayerPaletteClick();
  const bool floating =
      test::WaitFor([&] { return form->LayerPaletteDock->isFloating() && form->LayerPaletteDock->isVisible(); });
  if (floating) {
    form->mnTestTextureTile->trigger();
    EXPECT_FALSE(form->LayerPaletteDock->isVisible());
    form->mnTestTextureTile->trigger();
    EXPECT_TRUE(form->LayerPaletteDock->isVisible());
    EXPECT_FALSE(shown());
  } else {
    ADD_FAILURE() << "the layer palette did not open floating";
  }
  // The view shows the document's picture; its popup's limit item marks the tile.
  form->mnEditTextureTile->trigger();
  ASSERT_TRUE(shown());
  EXPECT_EQ(full.Image->Bitmap.Width(), 16);
  EXPECT_EQ(full.Image->Bitmap.Pixel(3, 3), 0xFF336699u);
  EXPECT_TRUE(form->mnShowLine->isVisible());
  form->mnShowLine->trigger();
  EXPECT_TRUE(full.ShowImageLimit);
  EXPECT_NE(full.Image->Bitmap.Pixel(15, 3), 0xFF336699u);
  // Esc in the view closes it through the command that opened it.
  QTest::keyClick(&full, Qt::Key_Escape);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(form->TiledModes.TiledEditMode);
  // So does a close from the window manager (Alt+F4): the tool windows the
  // view-only view hid come back, and the next F12 opens it again.
  form->mnTestTextureTile->trigger();
  ASSERT_TRUE(shown());
  ASSERT_FALSE(ToolPal().isVisible());
  // The window system's close reaches the view's window, which asks the
  // view to close.
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  qApp->notify(full.windowHandle(), &close);
  EXPECT_TRUE(test::WaitFor([&] { return !shown(); }));
  EXPECT_FALSE(form->TiledModes.TiledViewOnlyMode);
  EXPECT_TRUE(ToolPal().isVisible());
  EXPECT_TRUE(form->LayerPaletteDock->isVisible());
  form->mnTestTextureTile->trigger();
  EXPECT_TRUE(shown());
  form->mnTestTextureTile->trigger();
}

TEST_F(MainFormGeometryTest, TiledCommandsReachTheMainWindowFromTheTiledView) {
  form->CreateNewImage(16, 16, 0xFF000000u);
  // The idle pass shows the document's menus (the View menu holds F11 and
  // F12), as it does in the program before a user can press a key.
  form->AppEventsIdle();
  ASSERT_TRUE(form->mnView->menuAction()->isVisible());
  EXPECT_EQ(form->mnEditTextureTile->shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_EQ(form->mnTestTextureTile->shortcut(), QKeySequence(Qt::Key_F12));
  form->mnEditTextureTile->trigger();
  TFullForm& full = *form->FullForm;
  // A key pressed in the view, the view being the active window as the user
  // who types there sees it (a tool window shown meanwhile may have taken the
  // activation on platforms without a window manager).
  bool activates = true;
  const auto pressInView = [&](Qt::Key key) {
    full.activateWindow();
    activates = test::WaitActive(&full);
    QTest::keyClick(&full, key);
  };
  full.activateWindow();
  if (!test::WaitActive(&full)) GTEST_SKIP() << "the platform does not activate the view";
  // F12 pressed in the view: the tool windows go, the view stays (E=1 V=0).
  pressInView(Qt::Key_F12);
  ASSERT_TRUE(activates);
  EXPECT_TRUE(form->TiledModes.TiledViewOnlyMode);
  // Alt is kept from the menus while a tiled mode is on.
  int altPresses = 0;
  struct TAltCounter : QObject {
    int* count;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt) ++*count;
      return false;
    }
  } counter;
  counter.count = &altPresses;
  full.installEventFilter(&counter);
  QTest::keyClick(&full, Qt::Key_Alt);
  EXPECT_EQ(altPresses, 0);
  pressInView(Qt::Key_F11);  // edit ends; view-only keeps the view
  pressInView(Qt::Key_F12);  // E=0 V=1: the view closes
  ASSERT_TRUE(activates);
  EXPECT_FALSE(ProgramState().TiledViewShown);
  QTest::keyClick(&full, Qt::Key_Alt);
  EXPECT_EQ(altPresses, 1);
  full.removeEventFilter(&counter);
}

TEST_F(MainFormGeometryTest, ToolPaletteAndTheSisterProgramItem) {
  form->mToolPalette->trigger();
  EXPECT_TRUE(ToolPal().isVisible());
  EXPECT_TRUE(ToolPal().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ToolPal().hide();
  // Shown only when the sister program is installed; disabled until its
  // hand-off is there.
  emit form->mnEffects->aboutToShow();
  EXPECT_FALSE(form->mnMotifBench->isVisible());
  std::filesystem::create_directories(GetMyDocuments() / "Corvalin MS");
  test::WriteBytes(GetMyDocuments() / "Corvalin MS" / "Corvalin MS.ini", "[Install]\nVKD=/opt/bench\n");
  emit form->mnEffects->aboutToShow();
  EXPECT_TRUE(form->mnMotifBench->isVisible());
  EXPECT_TRUE(form->mnEffects->actions().contains(form->mnMotifBench));
  EXPECT_EQ(form->mnMotifBench->isEnabled(), HasHandler(*form->mnMotifBench));
}

// A held-down letter of a texture window acts once; let go and pressed again
// it acts again. The hidden Ctrl sequence shows its message at the next idle.
TEST_F(MainFormGeometryTest, KeyHookHoldsRepeatedLettersAndFollowsTheHiddenSequence) {
  QWidget variations;
  variations.setObjectName("Variations");
  int generated = 0;
  auto* generate = new QAction(&variations);
  generate->setShortcut(QKeySequence(Qt::Key_G));
  variations.addAction(generate);
  QObject::connect(generate, &QAction::triggered, [&] { ++generated; });
  variations.show();
  variations.activateWindow();
  if (!test::WaitActive(&variations)) GTEST_SKIP() << "the platform does not activate windows";
  QTest::keyPress(&variations, Qt::Key_G);
  QTest::keyPress(&variations, Qt::Key_G);  // held
  QTest::keyPress(&variations, Qt::Key_G);
  EXPECT_EQ(generated, 1);
  QTest::keyRelease(&variations, Qt::Key_G);
  QTest::keyClick(&variations, Qt::Key_G);
  EXPECT_EQ(generated, 2);
  QTest::keyClick(&variations, Qt::Key_5);  // any other key lets the letter act again
  EXPECT_EQ(form->LastShortCutKey, 0);
  variations.hide();

  form->activateWindow();
  ASSERT_TRUE(test::WaitActive(form.get()));
  for (uint16_t letter : THiddenKeySequence::Letters) QTest::keyClick(form.get(), Qt::Key(letter));
  form->AppEventsIdle();
  EXPECT_TRUE(Messages.empty());  // without Ctrl nothing counts
  for (uint16_t letter : THiddenKeySequence::Letters) QTest::keyClick(form.get(), Qt::Key(letter), Qt::ControlModifier);
  EXPECT_TRUE(form->HiddenKeys.Complete());
  form->AppEventsIdle();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], std::string(HiddenSequenceMessage()));
  EXPECT_FALSE(form->HiddenKeys.Mark(0));
}

}  // namespace
}  // namespace qtx
