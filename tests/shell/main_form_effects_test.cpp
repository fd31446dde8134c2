#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "form_waits.h"
#include "gallery/effect_dispatcher.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/gallery_host.h"
#include "gallery/gallery_list.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "shell/effect_commands.h"
#include "shell/forms/main_form.h"
#include "test_support.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// A main window over temporary folders with scripted message boxes, and one
// document of noise.
class MainFormEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetWorkFolderOverride(dir.Path / "work");
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers(
        [this](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
          Questions.push_back(text.toStdString());
          return Answer;
        },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
    form = std::make_unique<TMainFormQTX>();
    form->show();
  }
  void TearDown() override {
    for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    form.reset();
    SetMessageHandlers({}, {});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }

  // A new document whose background is noise.
  TDocument& NoiseDocument(int w = 24, int h = 16) {
    TView* v = form->CreateNewImage(w, h, 0xFF000000u);
    v->Doc().Background.AssignPixels(test::NoiseBitmap(w, h, 7));
    return v->Doc();
  }
  // A selected layer showing a w x h bitmap of noise at `location`.
  TBitmapLayerPlus& NoiseLayer(TDocument& d, int w, int h, TFloatRect location) {
    TBitmapLayerPlus* l = NewBitmapLayerAt(d, w, h, 0, 0);
    l->Bitmap.SetSize(w, h);
    l->Bitmap.AssignPixels(test::NoiseBitmap(w, h, 11));
    l->Location = location;
    form->AfterLayerChange(*form->ActiveView());
    return *l;
  }
  QMenu* Category(const std::string& name) {
    return form->mnEffects->findChild<QMenu*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly);
  }
  QAction* Item(const std::string& name) { return form->mnEffects->findChild<QAction*>(QString::fromStdString(name)); }
  // The Effects entry of a command or effect, found by its caption.
  QAction* Entry(const std::string& caption) {
    for (QAction* c : form->mnEffects->actions())
      if (c->menu())
        for (QAction* a : c->menu()->actions())
          if (a->text().toStdString() == caption) return a;
    return nullptr;
  }

  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  std::vector<std::string> Questions, Messages;
  QMessageBox::StandardButton Answer = QMessageBox::No;
};

TEST_F(MainFormEffectsTest, MenuListsEveryEffectOfTheListWithItsCaption) {
  const auto menu = TGalleryList::BuiltIn().MenuItems();
  // The category menus, then the sister program's item after a separator.
  ASSERT_EQ(form->mnEffects->actions().size(), qsizetype(menu.size()) + 2);
  EXPECT_TRUE(form->mnEffects->actions()[qsizetype(menu.size())]->isSeparator());
  EXPECT_EQ(form->mnEffects->actions().last(), form->mnMotifBench);
  for (size_t i = 0; i < menu.size(); ++i) {
    SCOPED_TRACE(menu[i].Category);
    QAction* categoryAction = form->mnEffects->actions()[qsizetype(i)];
    ASSERT_NE(categoryAction->menu(), nullptr);
    EXPECT_EQ(categoryAction->menu()->objectName().toStdString(), menu[i].Name);
    EXPECT_EQ(categoryAction->text().toStdString(), "&" + menu[i].Category);
    const auto actions = categoryAction->menu()->actions();
    ASSERT_EQ(actions.size(), qsizetype(menu[i].Items.size()));
    for (size_t k = 0; k < menu[i].Items.size(); ++k) {
      EXPECT_EQ(actions[qsizetype(k)]->objectName().toStdString(), menu[i].Items[k].Name);
      EXPECT_EQ(actions[qsizetype(k)]->text().toStdString(), "&" + menu[i].Items[k].Effect + menu[i].Items[k].Suffix);
    }
  }
  // Stage-only categories and effects, and the end of the list, have no entry.
  EXPECT_EQ(Category("mn/Source"), nullptr);
  EXPECT_EQ(Category("mnxxxxxx"), nullptr);
  EXPECT_EQ(Entry("&Glowing Edges..."), nullptr);
  struct TCase {
    const char* Name;
    const char* Caption;
  };
  for (const TCase& c : {TCase{"mnAntialias3", "&Anti-alias"}, TCase{"mnUnsharpMask2", "&Unsharp Mask"},
                         TCase{"mnBlur3", "&Blur"}, TCase{"mnGaussianBlur3", "&Gaussian Blur..."},
                         TCase{"mnOldPhoto3", "&Old Photo"}, TCase{"mnStrands3", "&Strands..."}}) {
    QAction* a = Item(c.Name);
    ASSERT_NE(a, nullptr) << c.Name;
    EXPECT_EQ(a->text().toStdString(), c.Caption);
  }
  // Every plain command of the list has its entry.
  for (int i = 0; i < PlainEffectCount(); ++i)
    EXPECT_NE(Entry("&" + std::string(PlainEffect(i).Name)), nullptr) << PlainEffect(i).Name;
}

TEST_F(MainFormEffectsTest, EntriesAreEnabledWithADocumentAndGalleryEffectsOnceTheGalleryIsThere) {
  form->AppEventsIdle();
  EXPECT_FALSE(form->mnEffects->menuAction()->isVisible());
  NoiseDocument();
  form->AppEventsIdle();
  EXPECT_TRUE(form->mnEffects->menuAction()->isVisible());
  EXPECT_TRUE(Item("mnNegative3")->isEnabled());
  EXPECT_TRUE(Item("mnSharpen2")->isEnabled());
  // The window creates the gallery: its entries are on.
  EXPECT_TRUE(Item("mnGaussianBlur3")->isEnabled());
  // Without a gallery they stay off.
  form->GalleryHooks.ShowForEffect = nullptr;
  form->AppEventsIdle();
  EXPECT_FALSE(Item("mnGaussianBlur3")->isEnabled());
}

// Each plain command from its menu entry changes the background and one Undo
// takes the document back to what it was.
TEST_F(MainFormEffectsTest, EveryPlainCommandChangesTheTargetAndUndoesInOneStep) {
  for (int i = 0; i < PlainEffectCount(); ++i) {
    const std::string name(PlainEffect(i).Name);
    SCOPED_TRACE(name);
    TDocument& d = NoiseDocument();
    const TBitmap32 before = d.Background;
    const size_t snapshots = d.UndoRedo().Snapshots().size();
    QAction* a = Entry("&" + name);
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages.back());
    EXPECT_FALSE(test::SamePixels(before, d.Background));
    EXPECT_EQ(d.UndoRedo().Snapshots().size(), snapshots + 1);
    EXPECT_EQ(d.UndoRedo().ModifyCount(), 0);
    form->mUndoExecute();
    EXPECT_TRUE(test::SamePixels(before, form->ActiveView()->Doc().Background));
    form->ActiveView()->Doc().UndoRedo().SetModified(false);
    form->CloseView(form->ActiveView());
  }
}

TEST_F(MainFormEffectsTest, BlurMoreIsThreeBlursAndEmbossEndsGrey) {
  TDocument& a = NoiseDocument();
  form->RunPlainCommand("Blur More");
  const TBitmap32 blurMore = a.Background;
  TDocument& b = NoiseDocument();
  for (int i = 0; i < 3; ++i) form->RunPlainCommand("Blur");
  EXPECT_TRUE(test::SamePixels(blurMore, b.Background));

  TDocument& c = NoiseDocument();
  form->RunPlainCommand("Emboss");
  for (int y = 0; y < c.Background.Height(); ++y)
    for (int x = 0; x < c.Background.Width(); ++x) {
      const TColor32 p = c.Background.Pixel(x, y);
      ASSERT_EQ((p >> 16) & 0xFF, p & 0xFF);
      ASSERT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
}

TEST_F(MainFormEffectsTest, APendingSelectionBecomesALayerAndOnlyItChanges) {
  TDocument& d = NoiseDocument();
  const TBitmap32 background = d.Background;
  SelectAll(d);
  ASSERT_NE(d.Selector, -1);
  form->RunPlainCommand("Negative");
  EXPECT_EQ(d.Selector, -1);
  TBitmapLayerPlus* l = d.SelectedBitmapLayer();
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(test::SamePixels(background, d.Background));
  EXPECT_EQ(l->Bitmap.Pixel(3, 2) & 0xFFFFFF, ~background.Pixel(3, 2) & 0xFFFFFF);
}

TEST_F(MainFormEffectsTest, UnknownNamesAndNoDocumentDoNothing) {
  TDocument& d = NoiseDocument();
  const TBitmap32 before = d.Background;
  form->RunPlainCommand("Gaussian Blur");
  form->RunPlainCommand("negative");
  EXPECT_TRUE(test::SamePixels(before, d.Background));
  // An entry the list does not know throws before anything changes.
  QAction stray("&Nope...");
  EXPECT_THROW(form->nmApplyEffectsClick(&stray), std::exception);
  EXPECT_TRUE(test::SamePixels(before, d.Background));
  EXPECT_TRUE(d.UndoRedo().Snapshots().empty());
  form->CloseView(form->ActiveView());
  form->RunPlainCommand("Negative");
  Item("mnNegative3")->trigger();
  EXPECT_TRUE(Messages.empty());
}

// A layer shown at twice its bitmap's size is resampled to the shown size
// first; its draw mode, master alpha and the opacity slider come back. The
// gallery cancelled leaves the layer's bitmap as it was.
TEST_F(MainFormEffectsTest, ALayerTargetWorksAtItsShownSizeAndKeepsItsProperties) {
  struct TCase {
    const char* Entry;
    bool GalleryAnswer;
    bool TransformDropped;
  };
  for (const TCase& c : {TCase{"&Negative", false, true}, TCase{"&Gaussian Blur...", true, true},
                         TCase{"&Gaussian Blur...", false, false}}) {
    SCOPED_TRACE(std::string(c.Entry) + (c.GalleryAnswer ? " OK" : " Cancel"));
    TDocument& d = NoiseDocument(40, 40);
    TBitmapLayerPlus& l = NoiseLayer(d, 10, 10, TFloatRect{4, 6, 24, 26});
    l.DataTransform = "0,4,6,5,5,2,2,0,0";
    const TDrawMode mode = l.Bitmap.DrawMode;
    const TBitmap32 unresampled = l.Bitmap;
    const bool done = c.GalleryAnswer || std::string(c.Entry).find("...") == std::string::npos;
    form->OpacitySlider->SetValue(50);
    EXPECT_EQ(l.Bitmap.MasterAlpha, 128);
    std::vector<std::string> opened;
    form->GalleryHooks.ShowForEffect = [&](const std::string& name) {
      opened.push_back(name);
      // The gallery sees the layer at its shown size.
      EXPECT_EQ(d.SelectedBitmapLayer()->Bitmap.Width(), 20);
      d.SelectedBitmapLayer()->Bitmap.DrawMode = mode == dmOpaque ? dmBlend : dmOpaque;
      form->OpacitySlider->SetValue(100);
      return c.GalleryAnswer;
    };
    Entry(c.Entry)->trigger();
    ASSERT_EQ(d.SelectedBitmapLayer(), &l);
    EXPECT_EQ(l.Bitmap.Width(), done ? 20 : 10);
    EXPECT_EQ(l.Bitmap.Height(), done ? 20 : 10);
    if (!done) {
      EXPECT_TRUE(test::SamePixels(l.Bitmap, unresampled));
    }
    EXPECT_EQ(l.Bitmap.DrawMode, mode);
    EXPECT_EQ(l.Bitmap.MasterAlpha, 128);
    EXPECT_EQ(form->OpacitySlider->Value(), 50);
    EXPECT_EQ(l.DataTransform.empty(), c.TransformDropped);
    EXPECT_EQ(opened.size(), std::string(c.Entry).find("...") != std::string::npos ? 1u : 0u);
    form->CloseView(form->ActiveView());
  }
}

TEST_F(MainFormEffectsTest, AGalleryEntryOpensTheGalleryOnItsDisplayName) {
  TDocument& d = NoiseDocument();
  const TBitmap32 before = d.Background;
  std::vector<std::string> opened;
  form->GalleryHooks.ShowForEffect = [&](const std::string& name) {
    opened.push_back(name);
    return true;
  };
  Item("mnGaussianBlur3")->trigger();
  // A translated list: captions in the language, the effect found through
  // its English name.
  form->SetEffectList(TGalleryList::BuiltIn(), {"SFGaussian_Blur=Flou gaussien", "SFNegative=Inverse"});
  QAction* translated = Item("mnGaussianBlur3");
  ASSERT_NE(translated, nullptr);
  EXPECT_EQ(translated->text(), QString("&Flou gaussien..."));
  translated->trigger();
  EXPECT_EQ(opened, (std::vector<std::string>{"Gaussian Blur", "Flou gaussien"}));
  EXPECT_TRUE(test::SamePixels(before, d.Background));
  ASSERT_EQ(Item("mnNegative3")->text(), QString("&Inverse"));
  Item("mnNegative3")->trigger();
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_FALSE(test::SamePixels(before, d.Background));
}

// The preview timer hands the gallery's result back: never re-entered, nothing
// for an empty result, and at 10 s for pictures over 4000 pixels.
TEST_F(MainFormEffectsTest, PreviewTimerHandsTheResultBackOnce) {
  EXPECT_FALSE(form->TimerPreview->isActive());
  EXPECT_EQ(form->TimerPreview->interval(), 1000);
  TDocument& d = NoiseDocument(8, 8);
  TGalleryModel model;
  TGalleryRunState run;
  TEffectDispatcher dispatcher(model, run, *FilterGalleryForm());
  int calls = 0;
  form->GalleryHooks.PreviewHandBack = [&] {
    ++calls;
    form->TimerPreviewTimer();  // a tick while the hand-back works
    dispatcher.TimerPreviewTimer();
  };
  const TBitmap32 before = d.Background;
  form->TimerPreviewTimer();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(test::SamePixels(before, d.Background));  // no result yet
  run.ResultBitmap.SetSize(8, 8);
  run.ResultBitmap.Clear(0xFF102030u);
  form->SetPreviewTimer(1000);
  EXPECT_TRUE(form->TimerPreview->isActive());
  form->TimerPreview->setInterval(0);
  EXPECT_TRUE(test::WaitFor([&] { return calls > 1; }));
  form->SetPreviewTimer(0);
  EXPECT_FALSE(form->TimerPreview->isActive());
  EXPECT_EQ(d.Background.Pixel(3, 3), 0xFF102030u);
  EXPECT_FALSE(form->PreviewBusy);

  // Generate runs it at an interval by the picture's size, and stops it once
  // it has ended (the gallery is not ready, so no run follows).
  model.StageEditMode = true;
  for (const auto& [w, interval] : {std::pair{4000, 1000}, std::pair{4001, 10000}}) {
    run.OriginalBitmap.SetSize(w, 2);
    dispatcher.btnGenerateClick();
    EXPECT_EQ(form->TimerPreview->interval(), interval) << w;
    EXPECT_FALSE(form->TimerPreview->isActive()) << w;
  }
}

// The texture generator's gallery families (43 and 44) run the main
// window's preview timer while their stages draw into the document: every
// second, every ten seconds for a picture over 4000 pixels on a side; it
// stops when the drawing ends.
TEST_F(MainFormEffectsTest, GalleryTexturesRunThePreviewTimerByThePictureSize) {
  const TTextureRecipe kept43 = TextureRecipeFor(43), kept44 = TextureRecipeFor(44);
  int interval = -1;
  bool running = false;
  const TTextureRecipe watch = [&](const std::string&) {
    interval = form->TimerPreview->interval();
    running = form->TimerPreview->isActive();
  };
  RegisterTextureRecipe(43, watch);
  RegisterTextureRecipe(44, watch);
  const struct {
    int Family, Width, Height, Interval;
  } cases[] = {{44, 4000, 2, 1000}, {44, 4001, 2, 10000}, {44, 2, 4001, 10000},
               {43, 4000, 2, 1000}, {43, 2, 4001, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Family) + " on " + std::to_string(c.Width) + " x " + std::to_string(c.Height));
    for (TView* v : form->Views()) {
      v->Doc().UndoRedo().SetModified(false);
      form->CloseView(v);
    }
    TView* v = form->CreateNewImage(c.Width, c.Height, 0xFF204060u);
    // Family 43 draws into the selected layer (a small one here).
    if (c.Family == 43) NewBitmapLayerAt(v->Doc(), 4, 4, 0, 0);
    interval = -1;
    running = false;
    TextureState().GenerateIntoDocument = true;
    TextureState().CurrentTextureCode = c.Family * 1000 + 1;
    GenerateTexture();
    EXPECT_EQ(interval, c.Interval);
    EXPECT_TRUE(running);
    EXPECT_FALSE(form->TimerPreview->isActive());
  }
  RegisterTextureRecipe(43, kept43);
  RegisterTextureRecipe(44, kept44);
}

TEST_F(MainFormEffectsTest, HostServesTheMenuKeysAndBoxes) {
  IGalleryProgramHost& host = form->GalleryHost();
  form->HideMenu();
  EXPECT_FALSE(form->menuBar()->isVisible());
  EXPECT_FALSE(form->ToolBar1->isEnabled());
  host.ReleaseToolLock();
  EXPECT_TRUE(form->menuBar()->isVisible());
  EXPECT_TRUE(form->ToolBar1->isEnabled());

  // F4 held down anywhere in the program.
  EXPECT_FALSE(host.StopKeyDown());
  QTest::keyPress(form->windowHandle(), Qt::Key_F4);
  EXPECT_TRUE(host.StopKeyDown());
  QTest::keyRelease(form->windowHandle(), Qt::Key_F4);
  EXPECT_FALSE(host.StopKeyDown());

  struct TCase {
    QMessageBox::StandardButton Answer;
    TYesNoCancel Expected;
  };
  for (const TCase& c : {TCase{QMessageBox::Yes, TYesNoCancel::Yes}, TCase{QMessageBox::No, TYesNoCancel::No},
                         TCase{QMessageBox::Cancel, TYesNoCancel::Cancel}}) {
    Answer = c.Answer;
    EXPECT_EQ(host.AskYesNoCancel("Save?"), c.Expected);
    EXPECT_EQ(host.AskYesNo("Stop?"), c.Answer == QMessageBox::Yes);
  }
  host.ShowError("Broken.");
  EXPECT_EQ(Messages, std::vector<std::string>{"Broken."});

  host.SetMessagePanel("Running...");
  EXPECT_EQ(form->MessagePanel->text(), QString("Running..."));
  host.SetRunCursor(true);
  host.SetRunCursor(true);
  host.SetRunCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(host.ActiveDocument(), nullptr);
}

TEST_F(MainFormEffectsTest, HostReachesTheDocumentLayersOpacityAndUndo) {
  IGalleryProgramHost& host = form->GalleryHost();
  TDocument& d = NoiseDocument(12, 10);
  EXPECT_EQ(host.ActiveDocument(), &d);
  {
    ModifyScope undo(d.UndoRedo());
    d.Background.Clear(0xFFFFFFFFu);
  }
  host.UndoDocument();
  EXPECT_NE(d.Background.Pixel(0, 0), 0xFFFFFFFFu);
  TBitmapLayerPlus* l = host.NewBitmapLayer(d);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(d.SelectedBitmapLayer(), l);
  EXPECT_EQ(l->Bitmap.Width(), 12);
  host.SetOpacityValue(40);
  EXPECT_EQ(host.OpacityValue(), 40);
  EXPECT_EQ(l->Bitmap.MasterAlpha, 102);
}

// The whole road of a gallery effect: its Effects menu entry opens the
// gallery on its page, a slider change shows in the document at once, OK
// keeps it and one Undo takes it back.
TEST_F(MainFormEffectsTest, AGalleryEntryOpensTheGalleryOnItsPageAndOkKeepsTheResult) {
  TDocument& d = NoiseDocument(64, 48);
  form->AppEventsIdle();
  const TBitmap32 before = d.Background;
  TFilterGalleryForm* g = FilterGalleryForm();
  ASSERT_NE(g, nullptr);
  std::string page;
  // Acts once the gallery is on screen (modal) and its first run is over,
  // however long that takes.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!g->isVisible() || g->Run().LastEffectName.empty() || g->Run().FilterRunning) return;
    poll.stop();
    page = g->ComboBox->currentText().toStdString();
    auto* radius = qobject_cast<TSlider*>(g->ControlWidget("Slider6"));
    if (radius) radius->SetValue(80);
    QApplication::processEvents();
    g->btnOk->click();
  });
  poll.start();
  Item("mnGaussianBlur3")->trigger();
  EXPECT_EQ(page, "Gaussian Blur");
  EXPECT_GT(test::IntensitySpread(before), test::IntensitySpread(d.Background) + 5) << "not blurred";
  form->mUndo->trigger();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(d.Background.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
}

// A layer shown at another size than its bitmap's, the gallery of an Effects
// entry closed by the window system once its first run is over: the layer
// is exactly as before, its bitmap not resampled.
TEST_F(MainFormEffectsTest, AGalleryClosedByTheWindowSystemLeavesTheLayerAsItWas) {
  TDocument& d = NoiseDocument(40, 40);
  TBitmapLayerPlus& l = NoiseLayer(d, 10, 10, TFloatRect{4, 6, 24, 26});
  const TBitmap32 before = l.Bitmap;
  form->AppEventsIdle();
  TFilterGalleryForm* g = FilterGalleryForm();
  ASSERT_NE(g, nullptr);
  bool closed = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!g->isVisible() || g->Run().LastEffectName.empty() || g->Run().FilterRunning) return;
    poll.stop();
    closed = g->close();
  });
  poll.start();
  Item("mnGaussianBlur3")->trigger();
  EXPECT_TRUE(closed);
  const TBitmapLayerPlus* after = d.SelectedBitmapLayer();
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(test::SamePixels(after->Bitmap, before));
  EXPECT_EQ(after->Location, (TFloatRect{4, 6, 24, 26}));
}

}  // namespace
}  // namespace qtx
