// The Image menu's tool commands on a real main window: each opens its
// dialog on the active document; Cancel leaves the picture exactly as it
// was, OK keeps the dialog's result as one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QMouseEvent>
#include <QtTest/QTest>

#include "document/forms/full_form.h"
#include "document/forms/global_view_form.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/slider_control.h"
#include "document/forms/tool_cursors.h"
#include "document/forms/view_form.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/run_gate.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "test_support.h"
#include "tools/forms/flare_fx_form.h"
#include "tools/forms/levels_form.h"
#include "tools/forms/sphere_form.h"
#include "document/layer_commands.h"
#include "tools/forms/colour_form.h"
#include "textures/texture_state.h"
#include "textures/texture_code.h"
#include "textures/texture_recipes.h"
#include "document/forms/text_form.h"
#include "document/text_tool.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/variations.h"
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QPlainTextEdit>

#include "codecs/jpeg_codec.h"
#include "ini/ini_file.h"
#include "textures/forms/add_filter_form.h"
#include "textures/tool_file.h"
#include "gallery/forms/filter_gallery_form.h"
#include "textures/stage_list.h"
#include "services/language_manager.h"
#include "textures/preset_store.h"
#include <QHeaderView>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace qtx {
namespace {

// A shipped colour-map tool of the palette.
constexpr int32_t kColourMapCode = 998950;  // "Old Photo"

class MainFormToolsTest : public test::TMainFormFixture {
 protected:
  TDocument& NoiseDocument(int width = 24, int height = 16, uint32_t seed = 7) {
    TView* v = form->CreateNewImage(width, height, 0xFF000000u);
    v->Doc().Background.AssignPixels(test::NoiseBitmap(width, height, seed));
    return v->Doc();
  }
  // The preset store as the program sets it up for the tools of its own
  // folder (a tool's records go into the user's copy) for the life of the
  // object, and the tool palette shown and unrolled.
  struct TShippedTools {
    std::filesystem::path Shipped = PropertiesForm().ShippedFile(), User = PropertiesForm().UserFile();
    TToolPal& Palette;
    TShippedTools(TMainFormQTX& form, const std::filesystem::path& folder) : Palette(Open(form, folder)) {}
    ~TShippedTools() { PropertiesForm().SetStore(Shipped, User); }
    static TToolPal& Open(TMainFormQTX& form, const std::filesystem::path& folder) {
      RegisterTextureRecipes();
      PropertiesForm().SetStore(GetExeFolder() / kPresetStoreFile, folder / "data" / kPresetStoreFile);
      form.mToolPalette->trigger();
      TToolPal& palette = ToolPal();
      if (palette.RolledUp()) palette.RollUp();
      return palette;
    }
  };
  // Picks the named tool of the palette's "Effects / Stages" toolbox as a
  // user does and opens its stage list in the gallery by "Parameters".
  TFilterGalleryForm* OpenStageList(TToolPal& palette, const std::string& tool) {
    if (palette.RolledUp()) palette.RollUp();
    palette.SetFilterFocus("Effects", "Stages", tool);
    const std::vector<TPageButton>& buttons = palette.Model().Page.Buttons;
    size_t index = buttons.size();
    for (size_t i = 0; i < buttons.size() && i < palette.Buttons.size(); ++i)
      if (buttons[i].Name == tool) index = i;
    if (index == buttons.size() || !test::WaitFor([&] { return palette.Buttons[index]->isVisible(); })) return nullptr;
    QTest::mouseClick(palette.Buttons[index], Qt::LeftButton);
    form->AppEventsIdle();
    if (!palette.btnParameters->isEnabled()) return nullptr;
    palette.btnParameters->click();
    TFilterGalleryForm* g = FilterGalleryForm();
    if (!g || !test::WaitShown(g) || !g->Model().StageEditMode) return nullptr;
    return g;
  }
  QAction* Item(const char* name) { return form->mnImage->findChild<QAction*>(name); }
  // Triggers a menu item whose dialog is modal and runs `act` on the dialog
  // once it is up (polled until it shows, never a fixed delay).
  void RunModal(QAction* item, std::function<void(QDialog&)> act) {
    bool ran = false;
    auto* poll = new QTimer(form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, form.get(), [&ran, poll, act] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      poll->stop();
      ran = true;
      act(*d);
    });
    poll->start();
    item->trigger();
    delete poll;
    EXPECT_TRUE(ran) << item->objectName().toStdString() << ": no dialog";
  }

};

TEST_F(MainFormToolsTest, EveryModalToolCancelsToTheSamePicture) {
  TDocument& d = NoiseDocument();
  const TBitmap32 before = d.Background;
  for (const char* name : {"mnCurves", "mnColorBalance", "mnColor", "mnRecolor", "mnColorExchange", "mnModifyColor",
                           "mnEqualizeBrightness", "mnFlareFX", "mnScroll", "mnSpread", "mnMakeSeamless",
                           "mnDeformation", "mnLiquify", "mnTransformingPerspective", "mnSpherize"}) {
    QAction* item = Item(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_TRUE(item->isEnabled()) << name;
    RunModal(item, [](QDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(test::SamePixels(d.Background, before)) << name;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << name;
  }
  EXPECT_TRUE(Messages.empty());
}

// Keys typed right after the command, while Flare FX draws its first flare
// before its window shows (the main window has the keyboard still), land in
// its first box once it is up.
TEST_F(MainFormToolsTest, KeysTypedAsFlareFXOpensLandInItsFirstBox) {
  NoiseDocument(400, 300);
  bool typed = false;
  QTimer keys;
  keys.setInterval(0);
  QObject::connect(&keys, &QTimer::timeout, [&] {
    const QCursor* busy = QApplication::overrideCursor();
    if (typed || !busy || busy->shape() != Qt::WaitCursor || QApplication::activeModalWidget()) return;
    typed = true;
    QTest::keyClick(form->windowHandle(), Qt::Key_4);
    QTest::keyClick(form->windowHandle(), Qt::Key_0);
  });
  keys.start();
  QString shown;
  RunModal(Item("mnFlareFX"), [&shown](QDialog& dialog) {
    auto* flare = qobject_cast<TFlareFXForm*>(&dialog);
    ASSERT_NE(flare, nullptr);
    AfterHeldInput(flare, [flare, &shown] {
      shown = flare->EditX->text();
      flare->reject();
    });
  });
  keys.stop();
  ASSERT_TRUE(typed) << "the first flare let no event run";
  EXPECT_EQ(shown, "40");
}

// Keys that the program handles while a window that a command opens is
// being shown (its opening work, its first preview) reach its first box,
// not the window the command came from.
TEST_F(MainFormToolsTest, KeysHandledAsAWindowShowsLandInItsFirstBox) {
  NoiseDocument(64, 48);
  struct TTyper final : QObject {
    QWidget* Main = nullptr;
    bool Typed = false;
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (!Typed && e->type() == QEvent::Show && qobject_cast<QDialog*>(watched)) {
        Typed = true;
        QTest::keyClick(Main->windowHandle(), Qt::Key_1);
        QTest::keyClick(Main->windowHandle(), Qt::Key_2);
      }
      return false;
    }
  } typer;
  typer.Main = form.get();
  qApp->installEventFilter(&typer);
  for (const char* name : {"mnSpread", "mnScroll", "mnColorBalance"}) {
    SCOPED_TRACE(name);
    typer.Typed = false;
    QString shown = "(no box)";
    RunModal(Item(name), [&shown](QDialog& dialog) {
      AfterHeldInput(&dialog, [&dialog, &shown] {
        QWidget* box = dialog.focusWidget();
        if (auto* edit = qobject_cast<QLineEdit*>(box)) shown = edit->text();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) shown = spin->text();
        dialog.reject();
      });
    });
    EXPECT_TRUE(typer.Typed);
    EXPECT_EQ(shown, "12");
  }
  qApp->removeEventFilter(&typer);
}

TEST_F(MainFormToolsTest, PreviewAndResynthesizerLeaveThePictureAlone) {
  TDocument& d = NoiseDocument();
  const TBitmap32 before = d.Background;
  const int views = int(form->Views().size());
  // The 3D preview draws where a GL context can be made; without one it says
  // so. Either way Cancel makes no new image and changes nothing.
  RunModal(Item("mn3DPreview"), [](QDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(int(form->Views().size()), views);
  EXPECT_TRUE(test::SamePixels(d.Background, before));

  Item("mnResynthesizer")->trigger();  // modeless: the main window goes on
  QWidget* resynth = nullptr;
  ASSERT_TRUE(test::WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == "Resynthesizer" && w->isVisible()) resynth = w;
    return resynth != nullptr;
  }));
  resynth->close();
  EXPECT_TRUE(test::SamePixels(d.Background, before));
}

TEST_F(MainFormToolsTest, ModifyFillColorOkFillsInOneUndoStep) {
  TDocument& d = NoiseDocument();
  const TBitmap32 before = d.Background;
  const int undoBefore = d.UndoRedo().UndoPos();
  RunModal(Item("mnModifyColor"), [](QDialog& dialog) { dialog.accept(); });
  EXPECT_FALSE(test::SamePixels(d.Background, before));
  EXPECT_EQ(d.UndoRedo().UndoPos(), undoBefore + 1);
  d.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(d.Background, before));
}

// "Spherize" through its dialog on a small flat picture, as the background
// and as a layer over it. The preview shows the checkerboard round the globe;
// after OK the document shows the disc of the picture's colour with what lies
// beneath round it (the checkerboard of a background that is now
// transparent, or the background under the layer), never the grey colour the
// transparent pixels carry. One Undo brings the picture back.
TEST_F(MainFormToolsTest, SpherizeLeavesTheOutsideOfTheDiscTransparent) {
  constexpr TColor32 kBack = 0xFF204060u, kPicture = 0xFFC02020u;
  constexpr int kRadius = 12, kSide = 2 * kRadius + 10;
  const auto isChecker = [](QRgb c) { return c == QRgb(kCheckerGrey) || c == QRgb(kCheckerWhite); };
  const struct {
    const char* Name;
    bool OnLayer;
  } cases[] = {{"background", false}, {"layer", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TView* v = form->CreateNewImage(80, 64, c.OnLayer ? kBack : kPicture);
    TDocument& d = v->Doc();
    TPoint at{0, 0};  // where the result's top-left lies in the image
    if (c.OnLayer) {
      TBitmapLayerPlus* l = NewBitmapLayerAt(d, 24, 20, 40, 32);
      l->Bitmap.Clear(kPicture);
      at = TPoint{40 - 24 / 2, 32 - 20 / 2};  // the layer's top-left corner, which it keeps
    }
    const TBitmap32 before = d.Background;
    const int undoBefore = d.UndoRedo().UndoPos();

    RunModal(Item("mnSpherize"), [&](QDialog& dialog) {
      auto& f = static_cast<TSphereForm&>(dialog);
      f.RxSpinEdit->setValue(kRadius);
      // The preview: transparent round the disc, so the view's checkerboard
      // shows there; the picture's colour in the middle.
      const TBitmap32& globe = f.DstBitmap();
      const int cx = int(f.Tool.ST.CenterX()), cy = int(f.Tool.ST.CenterY());
      const QImage shot = f.Dst->grab().toImage();
      const auto shown = [&](int x, int y) {
        const QRectF r = f.ImageRect();
        return shot.pixel(int(r.left() + (x + 0.5) * f.Tool.Scale), int(r.top() + (y + 0.5) * f.Tool.Scale));
      };
      for (TPoint p :
           {TPoint{cx - kRadius - 3, cy - kRadius - 3}, TPoint{cx + kRadius + 3, cy}, TPoint{cx, cy + kRadius + 2}}) {
        EXPECT_EQ(AlphaComponent(globe.Pixel(p.X, p.Y)), 0) << p.X << "," << p.Y;
        EXPECT_PRED1(isChecker, shown(p.X, p.Y)) << p.X << "," << p.Y;
      }
      EXPECT_EQ(globe.Pixel(cx, cy), kPicture);
      EXPECT_EQ(shown(cx, cy), QRgb(kPicture));
      f.btnOk->click();
    });

    // The result: the square of Round(2 x radius + 10) pixels with the disc
    // in its middle (the soft edge leans a pixel up and left).
    const TBitmap32& t = d.TargetBitmap();
    ASSERT_EQ(t.Width(), kSide);
    ASSERT_EQ(t.Height(), kSide);
    EXPECT_EQ(t.DrawMode, c.OnLayer ? dmCustom : dmBlend);
    // The picture as the view shows it, without the selected layer's frame.
    v->ImageView->FrameRect.reset();
    const QImage shot = v->ImageView->viewport()->grab().toImage();
    const auto shown = [&](int x, int y) {
      const QPointF p = v->ImageView->ImageToView(at.X + x + 0.5, at.Y + y + 0.5);
      return shot.pixel(int(p.x()), int(p.y()));
    };
    int outside = 0, inside = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const double r = std::hypot(x - (kSide / 2 - 1), y - (kSide / 2 - 1));
        if (r > kRadius + 2) {
          ++outside;
          EXPECT_EQ(AlphaComponent(t.Pixel(x, y)), 0) << x << "," << y;
          // What the user sees there: what lies beneath.
          if (c.OnLayer)
            EXPECT_EQ(shown(x, y), QRgb(kBack)) << x << "," << y;
          else
            EXPECT_PRED1(isChecker, shown(x, y)) << x << "," << y;
        } else if (r < kRadius - 2) {
          ++inside;
          EXPECT_EQ(t.Pixel(x, y), kPicture) << x << "," << y;
          EXPECT_EQ(shown(x, y), QRgb(kPicture)) << x << "," << y;
        }
      }
    EXPECT_GT(outside, 200);
    EXPECT_GT(inside, 200);

    EXPECT_EQ(d.UndoRedo().UndoPos(), undoBefore + 1);
    d.UndoRedo().Undo();
    EXPECT_TRUE(test::SamePixels(d.Background, before));
    EXPECT_EQ(d.Background.DrawMode, dmOpaque);
    EXPECT_EQ(d.TargetBitmap().Width(), c.OnLayer ? 24 : 80);
  }
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormToolsTest, LevelsWindowAndAutoAdjust) {
  TDocument& d = NoiseDocument();
  // A dull picture: Auto Adjust stretches it, one Undo takes it back.
  for (int i = 0; i < 24 * 16; ++i) d.Background.Bits()[i] = 0xFF000000u | ((d.Background.Bits()[i] & 0x3F3F3F) + 0x404040);
  const TBitmap32 before = d.Background;
  Item("mnAutoAdjust")->trigger();
  EXPECT_FALSE(test::SamePixels(d.Background, before));
  d.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(d.Background, before));

  Item("mnLevels")->trigger();
  TfrmQTXLevelsTool& levels = frmQTXLevelsTool();
  ASSERT_TRUE(test::WaitFor([&] { return levels.isVisible(); }));
  ASSERT_NE(levels.f_LevelsTool(), nullptr);
  levels.btbtnCancel->click();
  EXPECT_TRUE(test::SamePixels(d.Background, before));
}

// While a picker of the Levels window is armed, the picture shows the
// picker cursor wherever the pointer moves over it, the selection frame's
// handles included (a press there picks); released, the select mode's own
// cursor comes back.
TEST_F(MainFormToolsTest, AnArmedLevelsPickerShowsThePickerOverThePicture) {
  NoiseDocument(120, 90);
  TView* v = form->ActiveView();
  v->SetScale(100);
  Item("mnLevels")->trigger();
  TfrmQTXLevelsTool& levels = frmQTXLevelsTool();
  ASSERT_TRUE(test::WaitFor([&] { return levels.isVisible(); }));
  ASSERT_TRUE(levels.ToolBar->isVisible());
  QWidget* viewport = v->ImageView->viewport();
  const QCursor picker = ScreenCursor(crToolColorPicker);
  auto move = [&](QPoint at) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
  };
  auto showsPicker = [&] {
    const QCursor shown = viewport->cursor();
    return shown.shape() == Qt::BitmapCursor && shown.pixmap().toImage() == picker.pixmap().toImage() &&
           shown.hotSpot() == picker.hotSpot();
  };
  const QPoint middle = v->ImageView->ImageToView(60, 45).toPoint();
  const QPoint corner = v->ImageView->ImageToView(0, 0).toPoint();
  for (QToolButton* b : {levels.tlbtnBlackPicker, levels.tlbtnGrayPicker, levels.tlbtnWhitePicker}) {
    SCOPED_TRACE(b->toolTip().toStdString());
    b->click();
    for (const QPoint at : {middle, corner, middle + QPoint(7, 3)}) {
      move(at);
      EXPECT_TRUE(showsPicker()) << at.x() << "," << at.y();
    }
  }
  levels.tlbtnWhitePicker->click();  // released
  move(middle);
  EXPECT_FALSE(showsPicker());
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
  levels.btbtnCancel->click();
}

// The tool bar's Text button: an empty layer for the text, then the text
// window; typing renders into it, Cancel takes the layer away again.

// Two documents, the Levels window open on the first: each click on a tab of
// the window list brings that tab's document to the front and the Layers
// Palette shows its layers; the levels stay on their own document, and a
// change in the window brings that document back (the palette follows).
TEST_F(MainFormToolsTest, WindowListTabsSwitchDocumentsWhileLevelsIsOpen) {
  form->mnLayerPalette->trigger();
  TLayerPaletteForm& palette = *form->LayerPaletteForm;
  ASSERT_TRUE(palette.FlagFocused());
  TDocument& first = NoiseDocument(24, 16, 3);
  first.NewBitmapLayer(10, 10);
  first.NewBitmapLayer(8, 8);
  first.SetSelection(nullptr);
  TView* a = form->ActiveView();
  TView* b = form->CreateNewImage(30, 20, 0xFF808080u);
  QTabBar& tabs = *form->TabControlWindow;
  ASSERT_EQ(tabs.count(), 2);
  form->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
  ASSERT_EQ(form->ActiveView(), a);
  const TBitmap32 before = first.Background;

  Item("mnLevels")->trigger();
  TfrmQTXLevelsTool& levels = frmQTXLevelsTool();
  ASSERT_TRUE(test::WaitFor([&] { return levels.isVisible(); }));
  ASSERT_NE(levels.f_LevelsTool(), nullptr);

  // The palette shows the active document: the same document, as many rows
  // as it has layers and its background.
  auto shows = [&](TView* v) {
    return form->ActiveView() == v && palette.Model().PaletteDocument() == &v->Doc() &&
           int(palette.Panels().size()) == v->Doc().LayerCount() + 1 && tabs.currentIndex() == (v == a ? 0 : 1);
  };
  for (TView* v : {b, a, b, b, a, b}) {
    SCOPED_TRACE(v == a ? "the levels' document" : "the other document");
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(v == a ? 0 : 1).center());
    EXPECT_TRUE(test::WaitFor([&] { return shows(v); }))
        << "active " << (form->ActiveView() == a ? "a" : form->ActiveView() == b ? "b" : "none") << ", palette "
        << (palette.Model().PaletteDocument() == &first ? "a" : "b") << ", rows " << palette.Panels().size();
    EXPECT_TRUE(levels.isVisible());
  }
  // The other document is untouched by the levels' previews, and an armed
  // picker takes no colour from its picture.
  levels.tlbtnWhitePicker->click();
  ASSERT_EQ(levels.f_LevelsTool()->f_active_picker, lapWhite);
  const int highInput = levels.f_LevelsTool()->prty_Levels_High_Input();
  QTest::mouseClick(b->ImageView->viewport(), Qt::LeftButton, {}, b->ImageView->ImageToView(12, 8).toPoint());
  EXPECT_EQ(levels.f_LevelsTool()->prty_Levels_High_Input(), highInput);
  EXPECT_TRUE(shows(b));
  EXPECT_EQ(b->Doc().Background.Pixel(3, 3), 0xFF808080u);
  levels.tlbtnWhitePicker->click();
  ASSERT_EQ(levels.f_LevelsTool()->f_active_picker, lapNone);
  // A change in the window shows in its own document, which comes forward.
  levels.btnAutoAdjustment->click();
  EXPECT_TRUE(test::WaitFor([&] { return shows(a); }));
  EXPECT_FALSE(test::SamePixels(first.Background, before));
  levels.btbtnCancel->click();
  EXPECT_TRUE(test::SamePixels(first.Background, before));
  EXPECT_TRUE(shows(a));
}
TEST_F(MainFormToolsTest, TheTextButtonMakesALayerThatCancelTakesAway) {
  form->tbbTextLayer->trigger();  // no document: nothing happens
  EXPECT_FALSE(TextForm().isVisible());
  TDocument& doc = NoiseDocument();
  const TBitmap32 before = doc.Background;
  form->AppEventsIdle();
  ASSERT_TRUE(form->tbbTextLayer->isEnabled());
  form->tbbTextLayer->trigger();
  ASSERT_EQ(doc.LayerCount(), 1);
  EXPECT_TRUE(TextTool().TextLayerCreated);
  ASSERT_TRUE(TextForm().isVisible());
  TextForm().Memo->setPlainText("Hello");
  ASSERT_TRUE(TextForm().Timer->isActive());
  ASSERT_TRUE(test::WaitFor([] { return !TextForm().Timer->isActive(); }));
  ASSERT_NE(doc.SelectedBitmapLayer(), nullptr);
  EXPECT_TRUE(doc.SelectedBitmapLayer()->IsTextLayer());
  const TBitmap32& text = doc.SelectedBitmapLayer()->Bitmap;
  EXPECT_TRUE(std::any_of(text.Bits(), text.Bits() + text.Width() * text.Height(),
                          [](uint32_t p) { return (p >> 24) != 0; }))
      << "the text is not drawn into the layer";
  TextForm().btnCancel->click();
  EXPECT_EQ(doc.LayerCount(), 0);
  EXPECT_TRUE(test::SamePixels(doc.Background, before));
}

// The text window with a click on the picture, where the text should go, as
// users of such tools do; once with a small document, once with a new one
// over a maximised document. Whatever is clicked meanwhile (the picture away
// from the text, the layer palette's background row, the Select Layer
// command), the edit stays on its layer: the layer stays selected, the text
// box has the keyboard again after the click, and the text typed there is
// drawn into the layer and kept by OK.
TEST_F(MainFormToolsTest, AClickOnThePictureLeavesTheTextEditOnItsLayer) {
  form->mnLayerPalette->trigger();
  TLayerPaletteForm& palette = *form->LayerPaletteForm;
  for (const bool overMaximised : {false, true}) {
    SCOPED_TRACE(overMaximised ? "over a maximised document" : "a small document");
    if (overMaximised) {
      TView* under = form->CreateNewImage(300, 200, 0xFFFFFFFFu);
      under->parentWidget()->showMaximized();
    }
    TView* v = form->CreateNewImage(600, 600, 0xFFFFFFFFu);
    TDocument& doc = v->Doc();
    ASSERT_EQ(form->ActiveView(), v);
    form->AppEventsIdle();
    form->tbbTextLayer->trigger();
    TTextForm& text = TextForm();
    ASSERT_TRUE(text.isVisible());
    TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
    ASSERT_NE(layer, nullptr);
    // The text box has the keyboard as the window shows.
    EXPECT_EQ(text.focusWidget(), text.Memo);

    // The document's window in front, then a left click on the picture
    // away from the (still small) text layer.
    form->activateWindow();
    ASSERT_TRUE(test::WaitActive(form.get()));
    const QPointF at = v->ImageView->ImageToView(200, 150);
    ASSERT_EQ(v->LayerAt(at), nullptr);
    QTest::mouseClick(v->ImageView->viewport(), Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(doc.Selection(), layer);
    ASSERT_TRUE(test::WaitFor([&text] { return text.isActiveWindow() && QApplication::focusWidget() == text.Memo; }));
    // Neither the palette's background row nor the Select Layer command
    // takes the selection from the edit's layer.
    ASSERT_TRUE(test::WaitFor([&palette] { return palette.PanelOfRow(0) != nullptr; }));
    QTest::mouseClick(palette.PanelOfRow(0)->FLayerNameLabel, Qt::LeftButton);
    form->mnLayerSelectedClick(-1);
    EXPECT_EQ(doc.Selection(), layer);

    QTest::keyClicks(QApplication::focusWidget(), "Hello");
    ASSERT_TRUE(test::WaitFor([&text] { return !text.Timer->isActive(); }));
    EXPECT_GT(layer->Bitmap.Width(), 64) << "the typed text is not drawn";
    text.btnOK->click();
    EXPECT_FALSE(text.isVisible());
    ASSERT_EQ(doc.LayerCount(), 1);
    ASSERT_EQ(doc.SelectedBitmapLayer(), layer);
    EXPECT_EQ(layer->Text, "Hello");
    EXPECT_TRUE(layer->IsTextLayer());
    // The flattened picture shows dark text where the layer lies.
    TBitmap32 flat;
    doc.PaintTo(flat, false);
    int dark = 0, outside = 0;
    const TFloatRect& r = layer->Location;
    for (int y = 0; y < flat.Height(); ++y)
      for (int x = 0; x < flat.Width(); ++x) {
        if (Intensity(flat.Pixel(x, y)) >= 64) continue;
        ++dark;
        outside += x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom;
      }
    EXPECT_GT(dark, 50);
    EXPECT_EQ(outside, 0);
    // Clicks after the edit select as before.
    QTest::mouseClick(v->ImageView->viewport(), Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(doc.Selection(), nullptr);
  }
}

// A text edit on an empty layer, textured by a palette tool generated into
// it while the window is open (the generator takes an undo point of its
// own), ends as Cancel does however the window is closed: the Cancel
// button, the window system's close (the frame's close box, Alt+F4) or Esc
// typed where the keyboard is. The layer is the empty layer it was, with no
// text record and no texture.
TEST_F(MainFormToolsTest, ATexturedTextEditClosedAnyWayEndsAsCancel) {
  RegisterTextureRecipes();
  TDocument& doc = NoiseDocument(64, 48, 5);
  form->mToolPalette->trigger();
  TToolPal& palette = ToolPal();
  if (palette.RolledUp()) palette.RollUp();
  ASSERT_TRUE(test::WaitFor([&] { return !palette.Buttons.empty() && palette.Buttons[0]->isVisible(); }));
  form->mnNewLayerClick(false);
  ASSERT_EQ(doc.LayerCount(), 1);
  const TBitmap32 empty = doc.SelectedBitmapLayer()->Bitmap;
  const struct {
    const char* Way;
    std::function<void(TTextForm&)> Close;
  } ways[] = {
      {"the Cancel button", [](TTextForm& t) { t.btnCancel->click(); }},
      {"the window system's close", [](TTextForm& t) { t.close(); }},
      {"Esc", [](TTextForm& t) {
         t.activateWindow();
         ASSERT_TRUE(test::WaitActive(&t));
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    form->AppEventsIdle();
    form->tbbTextLayer->trigger();
    TTextForm& text = TextForm();
    ASSERT_TRUE(test::WaitShown(&text));
    QTest::keyClicks(text.Memo, "Game Texture");
    text.Button1->click();
    text.TextureCheckBox->click();
    ASSERT_TRUE(test::WaitFor([&text] { return !text.Timer->isActive(); }));
    const int undoBefore = doc.UndoRedo().UndoPos();
    QTest::mouseDClick(palette.Buttons[0], Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([&] { return doc.UndoRedo().UndoPos() != undoBefore; }));
    ASSERT_TRUE(doc.SelectedBitmapLayer()->IsTextLayer());
    ASSERT_NE(doc.SelectedBitmapLayer()->Texture, nullptr);
    way.Close(text);
    ASSERT_TRUE(test::WaitFor([&text] { return !text.isVisible(); }));
    ASSERT_EQ(doc.LayerCount(), 1);
    const TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->IsTextLayer());
    EXPECT_TRUE(layer->Text.empty());
    EXPECT_EQ(layer->Texture, nullptr);
    EXPECT_TRUE(test::SamePixels(layer->Bitmap, empty));
  }
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// The Filters menu holds "Last Filter" and the plug-ins found at start-up,
// and the idle handler keeps it hidden.
TEST_F(MainFormToolsTest, TheFiltersMenuIsBuiltAndKeptHidden) {
  ASSERT_NE(form->FilterMenu, nullptr);
  EXPECT_EQ(form->FilterMenu->title(), "Filte&rs");
  const QList<QAction*> items = form->FilterMenu->actions();
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items.first()->text(), "Last &Filter");
  EXPECT_FALSE(items.first()->isEnabled());
  NoiseDocument();
  form->AppEventsIdle();
  EXPECT_FALSE(form->FilterMenu->menuAction()->isVisible());
}

// View > Ruler shows and hides the active document's two rulers, and the
// item's check mark follows the active document.
TEST_F(MainFormToolsTest, TheRulerItemFlipsTheActiveDocumentsRulers) {
  form->mnRuler->trigger();  // no document: nothing to do
  NoiseDocument();
  TView* v = form->ActiveView();
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->RulersVisible());
  form->mnRuler->trigger();
  EXPECT_TRUE(v->RulersVisible());
  emit form->mnView->aboutToShow();
  EXPECT_TRUE(form->mnRuler->isChecked());
  form->mnRuler->trigger();
  EXPECT_FALSE(v->RulersVisible());
  emit form->mnView->aboutToShow();
  EXPECT_FALSE(form->mnRuler->isChecked());
}

// "&ToolPalette" (F10) shows the palette; the variations window's commands
// reach it through the main window's host while the window lives.
TEST_F(MainFormToolsTest, TheToolPaletteIsShownByItsCommandAndServesTheVariations) {
  ASSERT_NE(form->mToolPalette, nullptr);
  EXPECT_EQ(form->mToolPalette->shortcut(), QKeySequence(Qt::Key_F10));
  form->mToolPalette->trigger();
  EXPECT_TRUE(ToolPal().isVisible());
  EXPECT_NE(dynamic_cast<const IVariationsHost*>(&VariationsHost()), nullptr);
  const IVariationsHost* host = &VariationsHost();
  form.reset();
  EXPECT_NE(&VariationsHost(), host);
  EXPECT_FALSE(ToolPal().isVisible());
  form = std::make_unique<TMainFormQTX>();
}

// The palette's Parameters for a colour-map code opens the colour dialog
// modally on the preset's map; Cancel leaves the picture as it was.
TEST_F(MainFormToolsTest, ColourMapParametersOpenTheColourDialog) {
  TDocument& doc = NoiseDocument();
  const TBitmap32 before = doc.Background;
  TextureState().CurrentTextureCode = kColourMapCode;
  ValidateTextureCode();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(test::WaitFor([] { return ColorFormWindow().isVisible(); }));
    shown = true;
    ColorFormWindow().btnCancel->click();
  });
  ToolPal().Host().ShowColorMapDialog();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(test::SamePixels(doc.Background, before));
}

// Colors Change shows its presets by their names in the language in use;
// each item keeps the preset's own name, by which the palette's colour map
// finds its preset, in French as in English.
TEST_F(MainFormToolsTest, ColorsChangeShowsItsPresetsInTheLanguageAndFindsThemByTheirOwnNames) {
  NoiseDocument();
  const TShippedTools tools(*form, dir.Path);
  TextureState().CurrentTextureCode = kColourMapCode;
  ValidateTextureCode();
  const struct {
    int Language;
    QString First, Chosen;  // the first item as shown, the one the colour map chooses
  } cases[] = {{1036, "Gris", "Feu1"}, {kDefaultLanguageID, "Gray", "Fire1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    ChooseLanguage(c.Language);
    // A colour map on the preset "Fire1", the way the variations write one.
    CurrentSetting().Map = "Fire1";
    PropertiesForm().WriteParams("7");
    TextureState().PresetText = "7";
    QString first, firstKey, chosen, chosenKey;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(test::WaitFor([] { return ColorFormWindow().isVisible(); }));
      const QComboBox& combo = *ColorFormWindow().ComboBox;
      first = combo.itemText(0);
      firstKey = combo.itemData(0).toString();
      chosen = combo.currentText();
      chosenKey = combo.currentData().toString();
      ColorFormWindow().btnCancel->click();
    });
    ToolPal().Host().ShowColorMapDialog();
    EXPECT_EQ(first, c.First);
    EXPECT_EQ(firstKey, "Gray");
    EXPECT_EQ(chosen, c.Chosen);
    EXPECT_EQ(chosenKey, "Fire1");
  }
}

// Double-clicking a tool of the palette's page generates its texture into
// the active document as one undo step.
TEST_F(MainFormToolsTest, DoubleClickingAPaletteToolGeneratesItIntoTheDocumentOnce) {
  RegisterTextureRecipes();
  TDocument& doc = NoiseDocument();
  const TBitmap32 before = doc.Background;
  form->mToolPalette->trigger();
  TToolPal& palette = ToolPal();
  if (palette.RolledUp()) palette.RollUp();
  ASSERT_TRUE(test::WaitFor([&] { return !palette.Buttons.empty() && palette.Buttons[0]->isVisible(); }));
  QWidget* button = palette.Buttons[0];
  const int undoBefore = doc.UndoRedo().UndoPos();
  QTest::mouseDClick(button, Qt::LeftButton);
  ASSERT_TRUE(test::WaitFor([&] { return doc.UndoRedo().UndoPos() != undoBefore; }));
  EXPECT_EQ(doc.UndoRedo().UndoPos(), undoBefore + 1);
  // Into a new layer or over the picture, as the generator is set.
  if (TextureState().GenerateIntoLayer) {
    ASSERT_EQ(doc.LayerCount(), 1);
    ASSERT_NE(doc.SelectedBitmapLayer(), nullptr);
    EXPECT_GT(doc.SelectedBitmapLayer()->Bitmap.Width(), 0);
    EXPECT_TRUE(test::SamePixels(doc.Background, before));
  } else {
    EXPECT_FALSE(test::SamePixels(doc.Background, before));
  }
  EXPECT_TRUE(form->isEnabled());
}

// A filter tool of the program's own tool folder reaches the stage editor
// from the palette as a user gets there: the tool is picked, "Parameters"
// opens its stage list in the gallery, a stage is clicked and deleted,
// "&Generate" draws the edited chain into the picture and OK keeps it.
TEST_F(MainFormToolsTest, AShippedFilterToolIsEditedInTheStageEditorAndApplied) {
  TDocument& doc = NoiseDocument(64, 48, 3);
  const TBitmap32 before = doc.Background;
  const TShippedTools tools(*form, dir.Path);
  TToolPal& palette = tools.Palette;
  palette.SetFilterFocus("Effects", "Stages", "Rippled Glass");
  ASSERT_LE(TextureState().CurrentTextureCode, -kUserTextureBase) << "a tool file of the program folder";
  // The user clicks the tool's button; the idle pass enables "Parameters".
  const std::vector<TPageButton>& buttons = palette.Model().Page.Buttons;
  int index = -1;
  for (size_t i = 0; i < buttons.size() && i < palette.Buttons.size(); ++i)
    if (buttons[i].Name == "Rippled Glass") index = int(i);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(test::WaitFor([&] { return palette.Buttons[size_t(index)]->isVisible(); }));
  QTest::mouseClick(palette.Buttons[size_t(index)], Qt::LeftButton);
  EXPECT_EQ(TextureState().ToolInfoText, "The picture rippled, seen through textured glass, its contrast raised.");
  form->AppEventsIdle();
  ASSERT_TRUE(palette.btnParameters->isEnabled());
  palette.btnParameters->click();
  TFilterGalleryForm* g = FilterGalleryForm();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(test::WaitShown(g));
  EXPECT_TRUE(g->Model().StageEditMode);
  EXPECT_TRUE(g->btnGenerate->isVisible());
  QTreeWidget* tree = g->EditTree;
  const auto captions = [&] {
    std::vector<std::string> c;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) c.push_back(tree->topLevelItem(i)->text(1).toStdString());
    return c;
  };
  ASSERT_EQ(captions(), (std::vector<std::string>{"Ripple", "Glass", "Gain"}));
  // The user clicks the name of the second stage: its values show on its page.
  QTreeWidgetItem* glass = tree->topLevelItem(1);
  const QRect row = tree->visualItemRect(glass);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    QPoint(tree->header()->sectionPosition(1) + 10, row.center().y()));
  EXPECT_EQ(g->ComboBox->currentText(), "Glass");
  EXPECT_EQ(g->Model().Values.Value("Slider63"), 10);  // the tool's distortion
  // ... deletes it, and generates the chain into the picture.
  g->btnDelete->click();
  EXPECT_EQ(captions(), (std::vector<std::string>{"Ripple", "Gain"}));
  g->btnGenerate->click();
  // The run has drawn into the picture and ended.
  ASSERT_TRUE(test::WaitFor([&] {
    return !g->Run().FilterRunning && g->btnGenerate->text() == "&Generate" &&
           !test::SamePixels(doc.Background, before);
  }));
  const TBitmap32 generated = doc.Background;
  g->btnOk->click();
  ASSERT_TRUE(test::WaitFor([&] { return !g->isVisible(); }));
  EXPECT_TRUE(test::SamePixels(doc.Background, generated));
  // The edited chain is the gallery's list now.
  ASSERT_EQ(StageList().size(), 3u);
  EXPECT_EQ(StageList()[0].rfind("Ripple=", 0), 0u);
  EXPECT_EQ(StageList()[1].rfind("Gain=", 0), 0u);
  EXPECT_EQ(StageList()[2].rfind("MS=", 0), 0u);
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// The main window closed while the stage editor holds an edited stage list:
// the gallery asks first, before any document, and a Cancel anywhere keeps
// the whole program as it was (the gallery open with its edited list, the
// document open); once every question lets it go, the gallery goes with the
// main window.
TEST_F(MainFormToolsTest, ClosingTheProgramAsksTheGalleryFirstAndACancelKeepsEverything) {
  TDocument& doc = NoiseDocument(64, 48, 3);
  const TShippedTools tools(*form, dir.Path);
  TFilterGalleryForm* g = OpenStageList(tools.Palette, "Rippled Glass");
  ASSERT_NE(g, nullptr);
  g->btnDelete->click();
  ASSERT_TRUE(g->Editor().UndoStore()->Modified());
  const std::string galleryQuestion = " This setting is modified, save him before closing?";
  std::vector<std::string> asked;
  const auto answer = [&](QMessageBox::StandardButton toGallery, QMessageBox::StandardButton toDocument) {
    asked.clear();
    SetMessageHandlers(
        [&asked, galleryQuestion, toGallery, toDocument](QWidget*, const QString& text, QMessageBox::StandardButtons,
                                                        QMessageBox::Icon) {
          asked.push_back(text.toStdString() == galleryQuestion ? "gallery" : "document");
          return asked.back() == "gallery" ? toGallery : toDocument;
        },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
  };
  const struct {
    QMessageBox::StandardButton ToGallery, ToDocument;
    std::vector<std::string> Asked;
  } refusals[] = {
      {QMessageBox::Cancel, QMessageBox::No, {"gallery"}},
      {QMessageBox::No, QMessageBox::Cancel, {"gallery", "document"}},
  };
  for (const auto& refusal : refusals) {
    answer(refusal.ToGallery, refusal.ToDocument);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(asked, refusal.Asked);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->Editor().UndoStore()->Modified()) << "the edited list must ask again";
    ASSERT_EQ(form->Views().size(), 1u);
    EXPECT_EQ(&form->Views()[0]->Doc(), &doc);
  }
  answer(QMessageBox::No, QMessageBox::No);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(asked, (std::vector<std::string>{"gallery", "document"}));
  EXPECT_FALSE(g->isVisible());
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// The gallery's own first run, a moment after it opens, is no edit of the
// stage list: a close while it draws asks nothing. An edit the user makes
// before that run or while it draws is one, and stays one once the run is
// over: closing the gallery still asks.
TEST_F(MainFormToolsTest, AStageListEditedBeforeTheFirstRunEndsIsStillEdited) {
  // The first run waits its moment after the opening, as for the user.
  const test::TShowingPauses pauses;
  NoiseDocument(64, 48, 3);
  const TShippedTools tools(*form, dir.Path);
  enum TUser { kLeavesIt, kEditsBefore, kClosesMidRun };
  // The user's edit comes as the first run is due, before it begins,
  // however long the opening took on a busy machine; the close comes once
  // that run has taken its undo point and draws.
  struct TUserAsTheFirstRunIsDue : QObject {
    TUser What = kLeavesIt;
    bool Done = false;
    void CloseOnceItDraws(TFilterGalleryForm* g, size_t points) {
      QMetaObject::invokeMethod(
          this,
          [this, g, points] {
            if (Done || !g->isVisible()) return;
            const TUndoRedoState* store = g->Editor().UndoStore();
            if (g->Run().FilterRunning && store && store->Snapshots().size() > points) {
              Done = true;
              g->btnCancel->click();
            } else {
              CloseOnceItDraws(g, points);
            }
          },
          Qt::QueuedConnection);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
      auto* gallery = watched->objectName() == "Timer3" ? qobject_cast<TFilterGalleryForm*>(watched->parent()) : nullptr;
      if (What == kLeavesIt || Done || !gallery || e->type() != QEvent::Timer) return false;
      if (What == kEditsBefore) {
        Done = true;
        gallery->btnDelete->click();
      } else {
        CloseOnceItDraws(gallery, gallery->Editor().UndoStore()->Snapshots().size());
      }
      return false;
    }
  } user;
  qApp->installEventFilter(&user);
  for (const TUser what : {kLeavesIt, kEditsBefore, kClosesMidRun}) {
    SCOPED_TRACE(what == kLeavesIt ? "left as opened" : what == kEditsBefore ? "edited before the first run"
                                                                              : "closed while the first run draws");
    user.What = what;
    user.Done = false;
    TFilterGalleryForm* g = OpenStageList(tools.Palette, "Rippled Glass");
    ASSERT_NE(g, nullptr);
    std::vector<std::string> asked;
    SetMessageHandlers(
        [&asked](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
          asked.push_back(text.toStdString());
          return QMessageBox::No;
        },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
    if (what == kClosesMidRun) {
      ASSERT_TRUE(test::WaitFor([&] { return !g->isVisible() && !g->Run().FilterRunning; }));
      EXPECT_TRUE(user.Done) << "the first run never came";
      EXPECT_TRUE(asked.empty()) << asked.front();
      continue;
    }
    ASSERT_TRUE(test::WaitFor([&] { return !g->Timers[2]->isActive() && !g->Run().FilterRunning; }));
    EXPECT_EQ(user.Done, what == kEditsBefore) << "the first run never came";
    EXPECT_EQ(g->Editor().UndoStore()->Modified(), what == kEditsBefore);
    g->btnCancel->click();
    ASSERT_TRUE(test::WaitFor([&] { return !g->isVisible(); }));
    EXPECT_EQ(asked.size(), what == kEditsBefore ? 1u : 0u);
  }
  qApp->removeEventFilter(&user);
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// The main window's idle handler runs on a timer, so on a busy machine it can
// come while the stage gallery's opening lets pending events through, after
// the gallery took the palette's tool (the one the Parameters command gave
// it). It must not put the palette's own button back as the current tool
// then: the gallery's palette watch would take that for a new choice of the
// user's and paste the tool again, and a list the user never changed would
// ask to be saved. The idle handler is run once in the opening's second
// round of pending events (the first one passes it on).
TEST_F(MainFormToolsTest, AnIdleTurnWhileTheStageGalleryOpensLeavesTheListAsOpened) {
  NoiseDocument(64, 48, 3);
  const TShippedTools tools(*form, dir.Path);
  form->IdleTimer->stop();  // the idle handler runs where the test puts it
  struct TIdleInOpening : QObject {
    TMainFormQTX& Form;
    int Turns = 0;
    explicit TIdleInOpening(TMainFormQTX& form) : Form(form) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() == QEvent::Show && qobject_cast<TFilterGalleryForm*>(watched) && Turns == 0) {
        Turns = 1;
        // Posted events wait for the next round: the first round passes it
        // on, the second runs the idle handler.
        QMetaObject::invokeMethod(
            qApp,
            [this] {
              QMetaObject::invokeMethod(
                  qApp,
                  [this] {
                    Turns = 2;
                    Form.AppEventsIdle();
                  },
                  Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
      }
      return false;
    }
  } idle(*form);
  qApp->installEventFilter(&idle);
  TFilterGalleryForm* g = OpenStageList(tools.Palette, "Rippled Glass");
  qApp->removeEventFilter(&idle);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(idle.Turns, 2) << "the idle handler did not run while the gallery opened";
  ASSERT_TRUE(test::WaitFor([&] { return !g->Timers[2]->isActive() && !g->Run().FilterRunning; }));
  // The palette watch (every 100 ms) has looked at the current tool since.
  QTest::qWait(3 * g->Timers[3]->interval());
  ASSERT_TRUE(test::WaitFor([&] { return !g->Run().FilterRunning; }));
  EXPECT_EQ(TextureState().CurrentTextureCode, g->Editor().ToolCodeAtShow);
  EXPECT_FALSE(g->Editor().UndoStore()->Modified());
  int asked = 0;
  SetMessageHandlers([&asked](QWidget*, const QString&, QMessageBox::StandardButtons,
                              QMessageBox::Icon) { ++asked; return QMessageBox::No; },
                     [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
  g->btnCancel->click();
  ASSERT_TRUE(test::WaitFor([&] { return !g->isVisible(); }));
  EXPECT_EQ(asked, 0) << "closing a stage list left as opened asked to save it";
  form->IdleTimer->start();
}

// F11 in the stage editor: the tiled view shows and the gallery keeps the
// keyboard, also when the window system makes the view the active window (a
// click on it); F11 again closes the view, and the next F11 opens it again.
// Esc cancels the gallery, which takes the view with it.
TEST_F(MainFormToolsTest, F11InTheStageEditorShowsTheTiledViewAndTheGalleryKeepsTheKeyboard) {
  NoiseDocument(64, 48, 3);
  const TShippedTools tools(*form, dir.Path);
  TFilterGalleryForm* g = OpenStageList(tools.Palette, "Rippled Glass");
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(test::WaitFor([&] { return !g->Timers[2]->isActive() && !g->Run().FilterRunning; }));
  // The window the keys go to (a tool window shares its activation with
  // the window it belongs to, which isActiveWindow counts).
  const auto hasKeys = [&] { return test::WaitFor([&] { return QApplication::activeWindow() == g; }); };
  g->activateWindow();
  if (!hasKeys()) GTEST_SKIP() << "the platform does not activate the gallery";
  TFullForm& view = *form->FullForm;
  const auto shown = [&] { return view.isVisible() && ProgramState().TiledViewShown; };
  // The activations the view has been given.
  struct TActivations : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::WindowActivate) ++Count;
      return false;
    }
  } activations;
  view.installEventFilter(&activations);
  for (const int round : {1, 2}) {
    SCOPED_TRACE(round);
    QTest::keyClick(g, Qt::Key_F11);
    ASSERT_TRUE(test::WaitFor(shown));
    EXPECT_TRUE(g->Model().Values.Checked("CheckBox6"));
    EXPECT_TRUE(hasKeys()) << "the view took the keyboard";
    const int before = activations.Count;
    view.activateWindow();
    ASSERT_TRUE(test::WaitFor([&] { return activations.Count > before; }));
    EXPECT_TRUE(hasKeys()) << "the view kept the keyboard it cannot use";
    QTest::keyClick(g, Qt::Key_F11);
    EXPECT_TRUE(test::WaitFor([&] { return !shown(); }));
    EXPECT_FALSE(g->Model().Values.Checked("CheckBox6"));
  }
  QTest::keyClick(g, Qt::Key_F11);
  ASSERT_TRUE(test::WaitFor(shown));
  QTest::keyClick(g, Qt::Key_Escape);
  EXPECT_TRUE(test::WaitFor([&] { return !g->isVisible() && !shown(); }));
  EXPECT_TRUE(view.isEnabled());
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// The compare button after a Generate of the stage editor on a selected
// layer, an effect that may grow the layer being shown (Ripple): the first
// press shows the layer as it was, the second the result again, placed as
// the run placed it; OK keeps that result.
TEST_F(MainFormToolsTest, TheStageEditorsCompareButtonPressedTwiceShowsTheResultAndOkKeepsIt) {
  TDocument& doc = NoiseDocument(64, 48, 3);
  TBitmapLayerPlus* layer = NewBitmapLayerAt(doc, 40, 32, 32, 24);
  ASSERT_NE(layer, nullptr);
  layer->Bitmap.AssignPixels(test::NoiseBitmap(40, 32, 5));
  form->AfterLayerChange(*form->ActiveView());
  ASSERT_EQ(doc.Selection(), layer);
  const TBitmap32 before = layer->Bitmap;
  const TShippedTools tools(*form, dir.Path);
  TFilterGalleryForm* g = OpenStageList(tools.Palette, "Rippled Glass");
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(test::WaitFor([&] { return !g->Timers[2]->isActive() && !g->Run().FilterRunning; }));
  ASSERT_EQ(g->ComboBox->currentText(), "Ripple");
  ASSERT_TRUE(g->AutoExpand());
  g->btnGenerate->click();
  ASSERT_TRUE(test::WaitFor([&] { return !g->Run().FilterRunning && g->btnUndo->isEnabled(); }));
  const TBitmap32 result = layer->Bitmap;
  const TFloatRect placed = layer->Location;
  ASSERT_FALSE(test::SamePixels(result, before));
  const auto at = [](const TFloatRect& r) { return std::vector<float>{r.Left, r.Top, r.Right, r.Bottom}; };
  const struct {
    const char* Caption;
    const TBitmap32& Shown;
  } presses[] = {{"Redo", before}, {"Undo", result}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.Caption);
    g->btnUndo->click();
    EXPECT_EQ(g->btnUndo->text().toStdString(), press.Caption);
    EXPECT_TRUE(test::SamePixels(layer->Bitmap, press.Shown));
  }
  EXPECT_EQ(at(layer->Location), at(placed));
  g->btnOk->click();
  ASSERT_TRUE(test::WaitFor([&] { return !g->isVisible(); }));
  ASSERT_EQ(doc.Selection(), layer);
  EXPECT_TRUE(test::SamePixels(layer->Bitmap, result)) << "OK did not keep the result the button showed";
  EXPECT_EQ(at(layer->Location), at(placed));
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// A stage tool opened after a change of language, the first time and after
// one was opened in the language before, back and forth: the gallery shows
// the tool's first stage under its name in the language chosen, on its own
// page with its values, and runs it. The user then moves the first slider of
// the page shown: the stage keeps its effect with the new value, and OK
// keeps it so in the stage list.
TEST_F(MainFormToolsTest, AStageToolOpenedAfterAChangeOfLanguageShowsItsFirstStageAndKeepsIt) {
  NoiseDocument(64, 48, 3);
  const TShippedTools tools(*form, dir.Path);
  const struct {
    int Language;
    const char* Ripple;  // the first stage's effect as the gallery names it
  } languages[] = {{1036, "Ondulation"}, {1033, "Ripple"}, {1036, "Ondulation"}};
  for (const auto& [id, ripple] : languages) {
    SCOPED_TRACE(id);
    ChooseLanguage(id);
    TFilterGalleryForm* g = OpenStageList(tools.Palette, "Rippled Glass");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(test::WaitFor([&] { return !g->Timers[2]->isActive() && !g->Run().FilterRunning; }));
    EXPECT_EQ(g->ComboBox->currentText().toStdString(), ripple);
    const TGalleryEntry* entry = g->Model().List.Find("Ripple");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(g->PageControl->currentIndex(), entry->Page);
    EXPECT_EQ(g->Model().Values.Value("Slider52"), 8);  // the tool's amount
    EXPECT_EQ(g->Run().LastEffectName, "Ripple") << "the first stage did not run";
    QWidget* page = g->PagePanel(g->PageControl->currentIndex());
    ASSERT_NE(page, nullptr);
    const QList<TSlider*> sliders = page->findChildren<TSlider*>();
    ASSERT_FALSE(sliders.isEmpty());
    TSlider* slider = sliders.front();
    const int before = slider->Value();
    slider->setFocus();
    QTest::keyClick(slider, before < slider->MaxValue() ? Qt::Key_Right : Qt::Key_Left);
    ASSERT_NE(slider->Value(), before);
    ASSERT_TRUE(test::WaitFor([&] { return !g->Run().FilterRunning; }));
    const std::string moved = slider->objectName().toStdString() + "=" + std::to_string(slider->Value()) + ",";
    ASSERT_EQ(g->Editor().Focused(), 0);
    const std::string& stage = g->Editor().Nodes()[0].Macro;
    EXPECT_EQ(stage.rfind("Ripple=", 0), 0u) << stage;
    EXPECT_NE(stage.find(moved), std::string::npos) << stage;
    EXPECT_EQ(g->EditTree->topLevelItem(0)->text(1).toStdString(), ripple);
    g->btnOk->click();
    ASSERT_TRUE(test::WaitFor([&] { return !g->isVisible(); }));
    ASSERT_EQ(StageList().size(), 4u);
    EXPECT_EQ(StageList()[0].rfind("Ripple=", 0), 0u) << StageList()[0];
    EXPECT_NE(StageList()[0].find(moved), std::string::npos) << StageList()[0];
  }
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// Every text the status bar paints, each once, in order.
class TStatusLog : public QObject {
 public:
  explicit TStatusLog(QLabel* panel) : FPanel(panel) { panel->installEventFilter(this); }
  ~TStatusLog() override { FPanel->removeEventFilter(this); }
  std::vector<std::string> Texts;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    const std::string text = FPanel->text().toStdString();
    if (e->type() == QEvent::Paint && (Texts.empty() || Texts.back() != text)) Texts.push_back(text);
    return false;
  }

 private:
  QLabel* FPanel;
};

// A stage tool generated from the palette names the effect of each stage in
// the status bar, never its make-seamless line (which the tool file hands in
// quoted: that line only asks to wait), in English and in French.
TEST_F(MainFormToolsTest, AStageToolRunNamesEachStageInTheStatusBar) {
  TDocument& doc = NoiseDocument(48, 32, 3);
  const TShippedTools tools(*form, dir.Path);
  TToolPal& palette = tools.Palette;
  const std::string tool = "Rippled Glass";
  const struct {
    int Language;
    std::vector<std::string> Shown;  // the stage texts, the last one of the make-seamless line
    std::string Seamless;            // how the make-seamless line was shown as a stage
  } cases[] = {
      {1033,
       {"Filter <Rippled Glass> is running. Maintain the F4 key pressed to stop the filter process. Perform Stage : "
        "Ripple. Please, wait.",
        "Filter <Rippled Glass> is running. Maintain the F4 key pressed to stop the filter process. Please, wait."},
       ": MS"},
      {1036,
       {"Le filtre <Rippled Glass> est en cours. Maintenez la touche F4 enfoncée pour arrêter le traitement. "
        "Étape en cours : Ondulation. Veuillez patienter.",
        "Le filtre <Rippled Glass> est en cours. Maintenez la touche F4 enfoncée pour arrêter le traitement. "
        "Veuillez patienter."},
       "sans raccord"}};
  for (const auto& [id, shown, seamless] : cases) {
    SCOPED_TRACE(id);
    ChooseLanguage(id);
    ASSERT_EQ(LanguageManager().LanguageID(), id);
    if (palette.RolledUp()) palette.RollUp();
    palette.SetFilterFocus("Effects", "Stages", tool);
    const std::vector<TPageButton>& buttons = palette.Model().Page.Buttons;
    int index = -1;
    for (size_t i = 0; i < buttons.size() && i < palette.Buttons.size(); ++i)
      if (buttons[i].Name == tool) index = int(i);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(test::WaitFor([&] { return palette.Buttons[size_t(index)]->isVisible(); }));
    TStatusLog log(form->MessagePanel);
    const int undoBefore = doc.UndoRedo().UndoPos();
    // A first click shows the tool's description as the button's hint; the
    // run is still named after the tool.
    QTest::mouseClick(palette.Buttons[size_t(index)], Qt::LeftButton);
    ASSERT_NE(palette.Model().Page.Buttons[size_t(index)].Hint, tool);
    QTest::mouseDClick(palette.Buttons[size_t(index)], Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([&] {
      return doc.UndoRedo().UndoPos() != undoBefore && FilterGalleryForm() && !FilterGalleryForm()->Run().FilterRunning;
    }));
    for (const std::string& text : shown)
      EXPECT_NE(std::find(log.Texts.begin(), log.Texts.end(), text), log.Texts.end()) << text;
    for (const std::string& text : log.Texts) {
      EXPECT_EQ(text.find('"'), std::string::npos) << text;
      EXPECT_EQ(text.find(seamless), std::string::npos) << text;
    }
  }
}

// The palette's selection goes into the settings when the program closes,
// and is what the next start's palette opens.
TEST_F(MainFormToolsTest, ThePaletteSelectionIsStoredForTheNextStart) {
  form->mToolPalette->trigger();
  ToolPal().SetFilterFocus("Textures", "Mixable", "Amber Flames");
  ASSERT_EQ(TextureState().CurrentToolName, "Amber Flames");
  {
    TMemIniFile ini(DefaultSettingsIniPath());
    form->SaveSelectedFilter(ini);
    ini.UpdateFile();
  }
  const TStoredPaletteSelection stored = ToolPal().Host().StoredSelection();
  EXPECT_EQ(stored.SavGal, "Textures");
  EXPECT_EQ(stored.SavToolBox, "Mixable");
  EXPECT_EQ(stored.SavFilterName, TextureState().CurrentToolName);
}

// A library filter file opened as a picture goes to the add-filter dialog
// instead: no document is made. The dialog comes back where it was left: its
// place is kept in the settings (section TAddFilterForm).
TEST_F(MainFormToolsTest, OpeningALibraryFilterFileShowsTheAddFilterDialog) {
  const std::filesystem::path file = dir.Path / "Sunset_Glow@Nature_FX@Team7.qvxl";
  TBitmap32 icon(60, 64);
  icon.Clear(0xFF2040C0);
  test::WriteBytes(file, ComposeToolFile(EncodeJpeg(icon, 90), "[Info]\r\nTag=1001001\r\n[Filter]\r\nAuthor=Ann\r\n"));
  QPoint placed;
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "second opening" : "first opening");
    std::string name;
    QPoint shownAt;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TAddFilterForm*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      poll.stop();
      name = d->Label1->text().toStdString();
      shownAt = d->geometry().topLeft();
      if (!again) {
        d->move(d->pos() + QPoint(41, 23));
        placed = d->geometry().topLeft();
      }
      d->reject();
    });
    poll.start();
    EXPECT_FALSE(form->OpenImage(file.string(), false));
    EXPECT_EQ(name, "Filter name : Sunset Glow");
    EXPECT_TRUE(form->Views().empty());
    if (again) {
      EXPECT_EQ(shownAt, placed);
    } else {
      const TMemIniFile ini(DefaultSettingsIniPath());
      const std::string norm = ini.ReadString("TAddFilterForm", "NormPos", "");
      EXPECT_EQ(norm.substr(0, norm.find(',', norm.find(',') + 1)),
                std::to_string(placed.x()) + "," + std::to_string(placed.y()));
    }
  }
}

// Every document window shows the one navigator while its overview button is
// held down.
TEST_F(MainFormToolsTest, DocumentWindowsShareTheNavigator) {
  TView* v = form->CreateNewImage(900, 700, 0xFF204060u);
  ASSERT_NE(form->GlobalView, nullptr);
  EXPECT_EQ(v->GlobalView(), form->GlobalView);
  v->parentWidget()->resize(200, 160);
  QApplication::processEvents();
  ASSERT_TRUE(v->GlobalViewButton->isVisible());
  QTest::mousePress(v->GlobalViewButton, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(form->GlobalView->isVisible());
  QTest::mouseRelease(v->GlobalViewButton, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(form->GlobalView->isVisible());
}

}  // namespace
}  // namespace qtx
