#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QAction>
#include <QUrl>
#include <QMdiArea>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QAbstractEventDispatcher>
#include <QMessageBox>
#include <QTimer>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTabBar>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QLabel>
#include <QWidgetAction>
#include <QWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "codecs/bmp_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "core/corvalin_exchange.h"
#include "core/host_bitmap.h"
#include "document/document_container.h"
#include "document/exchange_stream.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/image_options_form.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/mask_editor_form.h"
#include "document/forms/text_form.h"
#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "engine/scrambled_picture.h"
#include "form_waits.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/command_actions.h"
#include "services/forms/hints.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "textures/forms/texture_pack_forms.h"
#include "textures/forms/tool_palette_form.h"
#include "tools/forms/liquify_form.h"
#include "old_container_writer.h"
#include "stream/byte_stream.h"
#include "test_support.h"
#include "tools/forms/render3d_form.h"
#include "tools/modal_test_support.h"
#include "text/text_codec.h"
#include "engine/cal.h"
#include "engine/engine_host.h"
#include "engine/engine_instance.h"
#include "progress/progress.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// A main window over temporary folders, with scripted message boxes.
class MainFormTest : public ::testing::Test {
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
    // No welcome window from the start-up check: it would take the activation
    // from the test's windows at a moment of its own.
    form->ShowWelcomeWindow = nullptr;
    form->show();
    ASSERT_TRUE(test::StartedUp(*form));
  }
  void TearDown() override {
    // Nothing left to ask when the window goes.
    for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    form.reset();
    // The palette lives for the whole run: a test that left the program
    // minimised (a round trip's answer) does not hand it on minimised.
    if (TToolPal* palette = ToolPalIfMade(); palette && palette->isMinimized()) palette->showNormal();
    SetMessageHandlers({}, {});
    SetFileDialogHandler({});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }
  std::string Fixture(const std::string& name, const std::string& bytes) {
    const auto p = dir / name;
    test::WriteBytes(p, bytes);
    return p.string();
  }

  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  std::vector<std::string> Questions, Messages;
  QMessageBox::StandardButton Answer = QMessageBox::No;
};

TEST_F(MainFormTest, StartsWithTitleMenusAndProgressBar) {
  EXPECT_EQ(form->windowTitle(), QString("Pattern Loom"));
  EXPECT_TRUE(form->MDIArea->subWindowList().isEmpty());
  EXPECT_EQ(form->Progress->maximum(), 10);
  EXPECT_EQ(form->ZoomComboBox->count(), 17);
  EXPECT_EQ(form->ZoomComboBox->currentText(), QString("100 %"));
  EXPECT_EQ(form->BlendComboBox->count(), 27);
  form->AppEventsIdle();
  EXPECT_FALSE(form->mnLayers->menuAction()->isVisible());
  EXPECT_FALSE(form->mnImage->menuAction()->isVisible());
  EXPECT_FALSE(form->mSave->isEnabled());
}

TEST_F(MainFormTest, ProgressStepsWrapAtMaximumAndCompleteResets) {
  form->Progress->setValue(10);
  form->ProgressStepIt();
  EXPECT_EQ(form->Progress->value(), 1);
  form->Progress->setValue(7);
  form->ProgressComplete();
  EXPECT_EQ(form->Progress->value(), 0);
}

// The bar is empty whenever the program waits for the user, whatever
// stepped it last: free transform entered, validated and cancelled (each
// takes an undo point or goes back to one without a long command around
// it), the exit question answered Cancel after them.
TEST_F(MainFormTest, TheProgressBarIsEmptyWheneverTheProgramWaitsForTheUser) {
  TView* v = form->CreateNewImage(64, 48, 0xFF336699u);
  TBitmapLayerPlus* l = v->Doc().NewBitmapLayer(20, 10);
  l->Bitmap.Clear(0xFFFF0000u);
  form->AfterLayerChange(*v);
  // The event loop as it runs while the program waits: each round ends in a
  // wait for new events (the tests' own waits never wait that way).
  const auto waitForUser = [] {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
  };
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"free transform entered", [&] { form->mnFreeTransformClick(true); }},
      {"free transform validated", [&] { form->tbbValidClick(); }},
      {"free transform entered again", [&] { form->mnFreeTransformClick(true); }},
      {"free transform cancelled", [&] { form->tbbCancelClick(); }},
      {"the exit question cancelled after a free transform",
       [&] {
         form->mnFreeTransformClick(true);
         form->tbbValidClick();
         Answer = QMessageBox::Cancel;
         v->Doc().UndoRedo().SetModified(true);
         EXPECT_FALSE(form->close());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
    waitForUser();
    EXPECT_EQ(form->Progress->value(), 0);
  }
  EXPECT_EQ(form->Views().size(), 1u);
  EXPECT_EQ(Questions.size(), 1u);
}

// A running command's error box waits for the user with an empty bar too:
// a picture that cannot be read, opened by itself and reverted to (a command
// inside a command).
TEST_F(MainFormTest, TheProgressBarIsEmptyWhileARunningCommandsErrorBoxWaits) {
  TView* v = form->CreateNewImage(40, 30, 0xFF336699u);
  const std::string saved = (dir / "saved.qtx").string();
  ASSERT_TRUE(form->WriteDocument(*v, saved));
  const std::string missing = (dir / "missing.bmp").string();
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"open a missing picture", [&] { EXPECT_FALSE(form->OpenImage(missing, false)); }},
      {"revert to a damaged file",
       [&] {
         test::WriteBytes(saved, "not a picture at all");
         v->Doc().UndoRedo().SetModified(true);
         form->mnRevertClick();
       }},
  };
  // Real boxes: the bar is read when the box's own event loop waits for the
  // user, then the box is answered.
  SetMessageHandlers({}, {});
  int boxes = 0, barWhileWaiting = -1;
  const QMetaObject::Connection watch =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, form.get(), [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("read").toBool()) return;
        box->setProperty("read", true);
        ++boxes;
        barWhileWaiting = form->Progress->value();
        QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
      });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes = 0;
    barWhileWaiting = -1;
    c.run();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(barWhileWaiting, 0);
    EXPECT_EQ(form->Progress->value(), 0);
  }
  QObject::disconnect(watch);
  EXPECT_EQ(form->Views().size(), 1u);
}

TEST_F(MainFormTest, NewImagesAreNumberedAndListed) {
  TView* a = form->CreateNewImage(64, 48, 0xFF336699u);
  TView* b = form->CreateNewImage(10, 10, 0xFFFFFFFFu);
  EXPECT_EQ(a->Doc().FileName, "Untitled-1");
  EXPECT_EQ(b->Doc().FileName, "Untitled-2");
  EXPECT_EQ(a->Doc().Background.Pixel(5, 5), 0xFF336699u);
  EXPECT_EQ(a->windowTitle(), QString("Untitled-1 (100%) 64x48"));
  ASSERT_EQ(form->TabControlWindow->count(), 2);
  EXPECT_EQ(form->TabControlWindow->tabText(1), QString("Untitled-2"));
  form->AppEventsIdle();
  EXPECT_TRUE(form->mnImage->menuAction()->isVisible());
  EXPECT_TRUE(form->mSave->isEnabled());
}

TEST_F(MainFormTest, ZoomStepsFollowTheTable) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  form->ZoomInClick();
  EXPECT_EQ(v->Doc().Scale, 200);
  EXPECT_EQ(form->ZoomComboBox->currentText(), QString("200 %"));
  form->ZoomOutClick();
  form->ZoomOutClick();
  EXPECT_EQ(v->Doc().Scale, 75);
  for (int i = 0; i < 20; ++i) form->ZoomOutClick();
  EXPECT_EQ(v->Doc().Scale, 1);
  for (int i = 0; i < 20; ++i) form->ZoomInClick();
  EXPECT_EQ(v->Doc().Scale, 1600);
  EXPECT_DOUBLE_EQ(v->ImageView->Scale(), 16.0);
  EXPECT_EQ(v->windowTitle(), QString("Untitled-1 (1600%) 20x20"));
}

// Typed as a user types it: the box keeps digits and '.', Enter applies the
// text by its own rule and the list stays as it is.
TEST_F(MainFormTest, TypedZoomAppliesTheTextOnEnter) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  QLineEdit* edit = form->ZoomComboBox->lineEdit();
  // The keys go where the window system sends them: to the box, which has
  // the keyboard (its line edit takes the focus through it).
  QComboBox* box = form->ZoomComboBox;
  struct Case {
    const char* typed;
    const char* shown;  // what the box holds before Enter
    int scale;
    int item;  // the list entry at or below the zoom
  } cases[] = {
      {"150", "150", 150, 8},     {"2.5", "2.5", 2, 0},     {"0", "0", 1, 0},     {"5000", "5000", 2000, 16},
      {"33", "33", 33, 4},        {"1a2b0 %", "120", 120, 8}, {"20", "20", 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    edit->selectAll();
    QTest::keyClicks(box, c.typed);
    EXPECT_EQ(edit->text(), QString(c.shown));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(v->Doc().Scale, c.scale);
    EXPECT_EQ(v->Doc().ScaleIndex, 9);  // a typed zoom leaves the step alone
    EXPECT_EQ(form->ZoomComboBox->currentText(), QString::number(c.scale) + " %");
    EXPECT_EQ(form->ZoomComboBox->currentIndex(), c.item);
    EXPECT_EQ(form->ZoomComboBox->count(), 17);
  }
  // Typing without Enter changes nothing.
  edit->selectAll();
  QTest::keyClicks(box, "300");
  EXPECT_EQ(v->Doc().Scale, 20);
  // From a typed 150 % the steps go to the neighbouring entries.
  edit->selectAll();
  QTest::keyClicks(box, "150");
  QTest::keyClick(box, Qt::Key_Enter);
  form->ZoomInClick();
  EXPECT_EQ(v->Doc().Scale, 200);
  edit->selectAll();
  QTest::keyClicks(box, "150");
  QTest::keyClick(box, Qt::Key_Return);
  form->ZoomOutClick();
  EXPECT_EQ(v->Doc().Scale, 100);
  // An entry picked in the list applies its zoom at once, like a typed one:
  // the step stays as the last zoom command left it.
  emit form->ZoomComboBox->activated(4);
  EXPECT_EQ(v->Doc().Scale, 33);
  EXPECT_EQ(v->Doc().ScaleIndex, 9);
}

// Each shown tool bar of the main window shows all of its controls: none
// sits in an overflow menu, whatever the opacity label says, at any width
// that holds the widest bar.
TEST_F(MainFormTest, ToolBarsKeepEveryControlOutOfTheOverflowMenu) {
  TView* v = form->CreateNewImage(40, 30, 0xFF000000u);
  TBitmapLayerPlus* l = v->Doc().NewBitmapLayer(-1, -1);
  v->SetSelection(l);
  auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    QApplication::processEvents();
    QApplication::processEvents();
    int shown = 0;
    for (QToolBar* bar : {form->ToolBar1, form->ToolBar2, form->PlugInToolBar}) {
      if (!bar->isVisible()) continue;
      ++shown;
      const auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
      EXPECT_TRUE(more == nullptr || !more->isVisible()) << bar->objectName().toStdString();
    }
    EXPECT_GE(shown, 2);
    EXPECT_TRUE(form->BlendComboBox->isVisible());
    EXPECT_TRUE(form->OpacityLabel->text().startsWith(" Opacity"));
  };
  const int labelWidth = form->OpacityLabel->width();
  for (int width : {1100, 900, 700}) {
    form->resize(width, 700);
    ASSERT_TRUE(test::WaitFor([&] { return form->size() == QSize(width, 700); }));
    for (int value : {5, 100, 50}) {
      form->OpacitySlider->SetValue(value);
      check(std::to_string(width) + " " + std::to_string(value));
      EXPECT_EQ(form->OpacityLabel->width(), labelWidth);
    }
  }
  // A round trip's bar joins them.
  form->resize(1100, 700);
  ASSERT_TRUE(test::WaitFor([&] { return form->size() == QSize(1100, 700); }));
  form->PlugInToolBar->show();
  check("plug-in bar");
}

// Every command button of the tool bars and of the tool palette shows its
// picture, with the command's text as its tool tip; the menus sharing the
// commands keep their texts alone.
TEST_F(MainFormTest, ToolBarButtonsShowPicturesWithTheirTextsAsTips) {
  for (QToolBar* bar : {form->ToolBar1, form->ToolBar2, form->PlugInToolBar, form->ToolBar3}) {
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) continue;
      SCOPED_TRACE(a->objectName().toStdString());
      EXPECT_FALSE(a->icon().isNull());
      EXPECT_FALSE(a->isIconVisibleInMenu());
      EXPECT_FALSE(a->toolTip().isEmpty());
      if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
      }
    }
  }
  EXPECT_FALSE(form->tbbRotate->icon().isNull());
  TToolPal& pal = ToolPal();
  for (QToolButton* b : {pal.btnEngage, pal.btnVariations, pal.btnParameters, pal.btnOrganize, pal.btnFind}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_FALSE(b->toolTip().isEmpty());
  }
}

// The window list shows with the first document when the setting says so,
// also when an idle pass runs while the file is read (idle hides the list
// while no document is open).
TEST_F(MainFormTest, WindowListShowsWithTheFirstDocument) {
  TBitmap32 pic(3, 3);
  pic.Clear(0xFF00FF00u);
  form->AppEventsIdle();
  EXPECT_FALSE(form->ToolBarWindow->isVisible());  // nothing to list yet
  QTimer::singleShot(0, form.get(), [this] { form->AppEventsIdle(); });
  form->OpenExternalFile(Fixture("start.bmp", EncodeBmp32(pic)));
  EXPECT_TRUE(form->ToolBarWindow->isVisible());
  EXPECT_EQ(form->TabControlWindow->count(), 1);
  // Switched off, it stays hidden.
  form->mnWindowList->trigger();
  EXPECT_FALSE(ProgramState().FlagToolBarWindow);
  form->OpenExternalFile(Fixture("next.bmp", EncodeBmp32(pic)));
  EXPECT_FALSE(form->ToolBarWindow->isVisible());
  EXPECT_EQ(form->TabControlWindow->count(), 2);
}

// The selected tab follows the active document window itself, also when two
// documents bear the same file name.
TEST_F(MainFormTest, WindowListTabsFollowTheActiveDocument) {
  TBitmap32 pic(3, 3);
  pic.Clear(0xFF0000FFu);
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  ASSERT_TRUE(form->OpenImage(Fixture("a/same.bmp", EncodeBmp32(pic)), false));
  form->AddToWindowList();
  TView* first = form->ActiveView();
  ASSERT_TRUE(form->OpenImage(Fixture("b/same.bmp", EncodeBmp32(pic)), false));
  form->AddToWindowList();
  TView* second = form->ActiveView();
  ASSERT_NE(first, second);
  ASSERT_EQ(form->TabControlWindow->count(), 2);
  EXPECT_EQ(form->TabControlWindow->currentIndex(), 1);  // the newest document is active
  const auto windows = form->MDIArea->subWindowList(QMdiArea::CreationOrder);
  form->MDIArea->setActiveSubWindow(windows[0]);
  EXPECT_EQ(form->ActiveView(), first);
  EXPECT_EQ(form->TabControlWindow->currentIndex(), 0);
  form->MDIArea->setActiveSubWindow(windows[1]);
  EXPECT_EQ(form->TabControlWindow->currentIndex(), 1);
  // A click on a tab brings its document forward, but not while other work
  // (a free transform) runs.
  auto clickTab = [&](int i) {
    QTest::mouseClick(form->TabControlWindow, Qt::LeftButton, {}, form->TabControlWindow->tabRect(i).center());
    QApplication::processEvents();
  };
  clickTab(0);
  EXPECT_EQ(form->ActiveView(), first);
  EXPECT_EQ(form->TabControlWindow->currentIndex(), 0);
  ProgramState().WorkInProgress = true;
  clickTab(1);
  EXPECT_EQ(form->ActiveView(), first);
  EXPECT_EQ(form->TabControlWindow->currentIndex(), 0);
  ProgramState().WorkInProgress = false;
  clickTab(1);
  EXPECT_EQ(form->ActiveView(), second);
  EXPECT_EQ(form->TabControlWindow->currentIndex(), 1);
}

// The window list as a user meets it: the first New Image shows its tab at
// once (the list was hidden while no document was open), and the mouse over
// a tab shows the full path of that tab's document (a new image's name).
TEST_F(MainFormTest, WindowListShowsTheFirstTabAndEachDocumentsPathUnderTheMouse) {
  form->AppEventsIdle();
  ASSERT_FALSE(form->ToolBarWindow->isVisible());
  ASSERT_TRUE(test::AnswerModal([this] { form->mNew1->trigger(); },
                                [](QDialog&) { return int(QDialog::Accepted); }));
  QTabBar& tabs = *form->TabControlWindow;
  ASSERT_EQ(tabs.count(), 1);
  // The bar is laid out with the tab whole inside it.
  EXPECT_TRUE(test::WaitFor([&] {
    return tabs.isVisible() && tabs.height() >= tabs.tabRect(0).height() && tabs.width() >= tabs.tabRect(0).right();
  })) << "tab bar " << tabs.width() << "x" << tabs.height();
  TBitmap32 pic(6, 4);
  pic.Clear(0xFF102030u);
  const std::string picture = Fixture("under the mouse.bmp", EncodeBmp32(pic));
  form->OpenExternalFile(picture);
  ASSERT_EQ(tabs.count(), 2);
  const struct {
    int Tab;
    QString Text, Hint;
  } cases[] = {
      {0, "Untitled-1", "Untitled-1"},
      {1, "under the mouse.bmp", QString::fromStdString(std::filesystem::weakly_canonical(picture).string())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tab);
    EXPECT_EQ(tabs.tabText(c.Tab), c.Text);
    const QPoint at = tabs.tabRect(c.Tab).center();
    QHelpEvent hover(QEvent::ToolTip, at, tabs.mapToGlobal(at));
    QApplication::sendEvent(&tabs, &hover);
    EXPECT_TRUE(test::WaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == c.Hint; }))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
  }
}

// A file handed over while a dialog is open opens once it has closed, as a
// document of its own: its caption and its tab are its own, and it is the
// active document, also when the window system brings another document
// window forward while the file is read.
TEST_F(MainFormTest, AFileHandedOverDuringADialogOpensWithItsOwnCaptionAndTab) {
  TBitmap32 pic(8, 6);
  pic.Clear(0xFF204060u);
  const std::string file = std::filesystem::weakly_canonical(Fixture("handed.bmp", EncodeBmp32(pic))).string();
  enum class TWhile { DialogOpen, OtherDocumentComesForward };
  for (TWhile when : {TWhile::DialogOpen, TWhile::OtherDocumentComesForward}) {
    SCOPED_TRACE(int(when));
    for (TView* v : form->Views()) form->CloseView(v);
    ASSERT_TRUE(test::WaitFor([this] { return form->Views().empty() && form->TabControlWindow->count() == 0; }));
    TView* first = form->CreateNewImage(32, 32, 0xFFFFFFFFu);
    const QString firstCaption = first->windowTitle();
    QMetaObject::Connection forward;
    if (when == TWhile::DialogOpen) {
      // The second start's message arrives while the New Image dialog is up.
      ASSERT_TRUE(test::AnswerModal([this] { form->mNew1->trigger(); },
                                    [&](QDialog&) {
                                      form->WMOpenFile(QString::fromStdString(file));
                                      EXPECT_EQ(form->Views().size(), 1u);  // it waits
                                      return int(QDialog::Rejected);
                                    }));
    } else {
      // While the new document's file is read, the first document's window
      // takes the front back.
      forward = QObject::connect(form->MDIArea, &QMdiArea::subWindowActivated, form.get(), [&](QMdiSubWindow* w) {
        if (!w || w->widget() == first) return;
        QObject::disconnect(forward);
        QObject::connect(w->widget(), &QWidget::windowTitleChanged, form.get(), [this, first](const QString& title) {
          if (title == "Loading...")
            form->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
        });
      });
      form->OpenExternalFile(file);
    }
    ASSERT_TRUE(test::WaitFor([this] { return form->Views().size() == 2u && ProgramState().PendingFiles.empty(); }));
    QObject::disconnect(forward);
    TView* handed = form->Views()[1];
    EXPECT_EQ(handed->Doc().FileName, file);
    EXPECT_TRUE(handed->windowTitle().startsWith("handed.bmp")) << handed->windowTitle().toStdString();
    EXPECT_EQ(first->windowTitle(), firstCaption);
    EXPECT_EQ(form->ActiveView(), handed);
    QTabBar& tabs = *form->TabControlWindow;
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), QString("Untitled-%1").arg(ProgramState().UntitledCount - 1));
    EXPECT_EQ(tabs.tabText(1), QString("handed.bmp"));
    EXPECT_EQ(tabs.currentIndex(), 1);
    // The tab brings its own document forward.
    form->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(form->ActiveView(), handed);
  }
}

// An error box about a picture that cannot be opened (its window made and
// closed again), and the close of the active document, leave the document
// the user worked on before in front, not the first one made.
TEST_F(MainFormTest, AFailedOpenOrAClosedDocumentLeavesThePreviousDocumentActive) {
  SetMessageHandlers({}, {});  // real boxes, answered as a user does
  TView* a = form->CreateNewImage(24, 16, 0xFF808080u);
  TView* b = form->CreateNewImage(24, 16, 0xFF808080u);
  form->CreateNewImage(24, 16, 0xFF808080u);
  ASSERT_NE(a, nullptr);
  const std::string unreadable = Fixture("broken.png", "not a picture");
  const std::string unknown = Fixture("broken.qtx", "not a container either");
  auto activate = [this](TView* v) {
    form->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(v->parentWidget()));
  };
  const struct {
    const char* What;
    std::function<void()> Do;
    bool Box;
  } cases[] = {
      {"an unreadable picture", [&] { form->OpenExternalFile(unreadable); }, true},
      {"an unreadable document", [&] { form->OpenExternalFile(unknown); }, true},
      {"the active document closed", [&] {
         TView* last = form->CreateNewImage(24, 16, 0xFF808080u);
         activate(b);
         activate(last);
         form->CloseView(last);
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    activate(b);
    ASSERT_EQ(form->ActiveView(), b);
    const size_t views = form->Views().size();
    if (c.Box) {
      EXPECT_TRUE(test::AnswerModal(c.Do, [](QDialog&) { return int(QMessageBox::Ok); }));
    } else {
      c.Do();
    }
    ASSERT_TRUE(test::WaitFor([&] { return form->Views().size() == views; }));
    EXPECT_EQ(form->ActiveView(), b);
    EXPECT_EQ(form->TabControlWindow->currentIndex(), 1);
  }
}

// Notes the order in which windows are raised.
class TRaiseLog : public QObject {
 public:
  std::vector<QObject*> Raised;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::ZOrderChange) Raised.push_back(watched);
    return false;
  }
};

// The floating layer palette is a tool window of the main window and goes
// back above it whenever the main window comes forward: on activation and
// when a second start hands over a file.
TEST_F(MainFormTest, FloatingLayerPaletteStaysAboveTheMainWindow) {
  form->CreateNewImage(480, 320, 0xFF000000u);
  form->mnLayerPalette->trigger();
  QWidget* palette = form->LayerPaletteDock;
  ASSERT_TRUE(palette->isVisible());
  ASSERT_TRUE(form->LayerPaletteDock->isFloating());
  EXPECT_EQ(palette->windowType(), Qt::Tool);
  ASSERT_NE(palette->windowHandle(), nullptr);
  EXPECT_EQ(palette->windowHandle()->transientParent(), form->windowHandle());
  // It first shows inside the work area, clear of the first document window.
  const QWidget* work = form->centralWidget();
  const QRect area(work->mapToGlobal(QPoint(0, 0)), work->size());
  QMdiSubWindow* doc = form->MDIArea->activeSubWindow();
  const QRect docRect(doc->mapToGlobal(QPoint(0, 0)), doc->size());
  EXPECT_TRUE(area.contains(palette->geometry()));
  EXPECT_FALSE(docRect.intersects(palette->geometry()));

  TRaiseLog log;
  form->installEventFilter(&log);
  palette->installEventFilter(&log);
  form->WMOpenFile("/tmp/handed over.png   ");
  ASSERT_EQ(ProgramState().PendingFiles.size(), 1u);
  EXPECT_EQ(ProgramState().PendingFiles.front(), "/tmp/handed over.png");
  ASSERT_GE(log.Raised.size(), 2u);
  EXPECT_EQ(log.Raised.front(), form.get());
  EXPECT_EQ(log.Raised.back(), palette);
  // A hand-over without a path only brings the program forward.
  ProgramState().PendingFiles.clear();
  log.Raised.clear();
  form->WMOpenFile("   ");
  EXPECT_TRUE(ProgramState().PendingFiles.empty());
  ASSERT_FALSE(log.Raised.empty());
  EXPECT_EQ(log.Raised.back(), palette);
  // The main window activated (a click on it): the palette follows. The
  // layer palette is active first; the tool palette, which takes the focus
  // at start-up and when it unrolls, is out of the way.
  ToolPal().hide();
  palette->activateWindow();
  ASSERT_TRUE(test::WaitActive(palette));
  log.Raised.clear();
  form->activateWindow();
  ASSERT_TRUE(test::WaitFor([&] { return form->isActiveWindow() && !log.Raised.empty(); }));
  EXPECT_EQ(log.Raised.back(), palette);
  form->removeEventFilter(&log);
  palette->removeEventFilter(&log);
  ToolPal().show();
}

// New document windows step down from the work area's top-left, each whole
// inside the area; "Cascade" gives each window the size that shows its image.
TEST_F(MainFormTest, DocumentWindowsCascadeWholeInsideTheWorkArea) {
  form->resize(900, 700);
  ASSERT_TRUE(test::WaitFor([&] { return form->size() == QSize(900, 700); }));
  QApplication::processEvents();
  const QRect area = form->MDIArea->viewport()->rect();
  std::vector<QRect> placed;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const bool large = i % 4 == 3;
    form->CreateNewImage(large ? 2000 : 300, large ? 1500 : 200, 0xFF000000u);
    const QRect g = form->MDIArea->activeSubWindow()->geometry();
    EXPECT_TRUE(area.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    placed.push_back(g);
  }
  EXPECT_EQ(placed[0].topLeft(), QPoint(0, 0));
  EXPECT_GT(placed[1].x(), placed[0].x());
  EXPECT_GT(placed[1].y(), placed[0].y());
  EXPECT_GT(placed[2].y(), placed[1].y());

  form->MDIArea->tileSubWindows();
  QAction* cascade = form->findChild<QAction*>("mnCascade");
  ASSERT_NE(cascade, nullptr);
  cascade->trigger();
  QApplication::processEvents();
  QPoint last(-1, -1);
  for (QMdiSubWindow* sub : form->MDIArea->subWindowList(QMdiArea::StackingOrder)) {
    auto* v = qobject_cast<TView*>(sub->widget());
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(area.contains(sub->geometry()));
    if (v->Doc().Background.Width() == 300) {
      // The whole image shows, with its margin.
      EXPECT_GE(v->ImageView->viewport()->width(), 300 + 20);
      EXPECT_GE(v->ImageView->viewport()->height(), 200 + 20);
    }
    if (sub->pos() != QPoint(0, 0)) {
      EXPECT_GT(sub->pos().x(), last.x());
    }
    last = sub->pos();
  }
  EXPECT_EQ(form->MDIArea->subWindowList(QMdiArea::StackingOrder).last(), form->MDIArea->activeSubWindow());
}

TEST_F(MainFormTest, WallpaperPictureIsWritten) {
  form->CreateNewImage(6, 4, 0xFF123456u);
  form->SetAsWallpaper(true);
  TBitmap32 written;
  LoadBmpToBitmap32(DefaultSettingsIniPath().parent_path() / "qtxdesktop.bmp", written);
  EXPECT_EQ(written.Width(), 6);
  EXPECT_EQ(written.Pixel(2, 2), 0xFF123456u);
}

TEST_F(MainFormTest, WallpaperSaysSoWhenTheDesktopDidNotTakeIt) {
  // A stand-in for the desktop's settings command: it keeps what is set in a
  // file, or (without a settings service) accepts every value and keeps none.
  const std::filesystem::path bin = dir / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path store = dir / "desktop-settings";
  {
    std::ofstream script(bin / "gsettings");
    script << "#!/bin/sh\n"
              "store='" << store.string() << "'\n"
              "[ -f \"$store.forgets\" ] && { [ \"$1\" = get ] && echo \"''\"; exit 0; }\n"
              "case \"$1\" in\n"
              "  set) printf '%s\\n' \"$3=$4\" >> \"$store\" ;;\n"
              "  get) v=$(grep \"^$3=\" \"$store\" | tail -1 | cut -d= -f2-); echo \"'$v'\" ;;\n"
              "esac\n";
  }
  std::filesystem::permissions(bin / "gsettings", std::filesystem::perms::owner_all);
  test::TScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
  form->CreateNewImage(6, 4, 0xFF123456u);
  const QString uri = QUrl::fromLocalFile(
      QString::fromStdString((DefaultSettingsIniPath().parent_path() / "qtxdesktop.bmp").string())).toString();

  form->SetAsWallpaper(false);
  EXPECT_TRUE(Messages.empty());
  std::ifstream in(store);
  const std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(kept.find("picture-uri=" + uri.toStdString() + "\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("picture-options=centered\n"), std::string::npos) << kept;

  std::ofstream(store.string() + ".forgets") << "";
  form->SetAsWallpaper(true);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("The desktop wallpaper cannot be set from here"), std::string::npos);
}

TEST_F(MainFormTest, DiagnosticsDumpTheActiveDocument) {
  EXPECT_FALSE(form->Debug->isVisible());
  EXPECT_FALSE(form->Timer1->isActive());
  form->CreateNewImage(30, 20, 0xFF000000u);
  form->DebugDump();
  const QStringList lines = form->Debug->toPlainText().split('\n');
  ASSERT_GE(lines.size(), 18);
  EXPECT_EQ(lines[0], QString("DEBUG"));
  EXPECT_EQ(lines[14], QString("ImageView.Bitmap.Height : 20"));
  EXPECT_EQ(lines[15], QString("ImageView.Bitmap.Width : 30"));
}

TEST_F(MainFormTest, ViewCommandsSetTheZoom) {
  TView* v = form->CreateNewImage(10, 10, 0xFF000000u);
  form->mFitExecute();
  EXPECT_EQ(v->Doc().Scale, 600);  // a small image is capped at 600 %
  form->ApplyZoomText("abc");      // no digits: nothing changes
  EXPECT_EQ(v->Doc().Scale, 600);
  form->ApplyZoomText("5000 %");
  EXPECT_EQ(v->Doc().Scale, 2000);
  form->ApplyZoomText("0");
  EXPECT_EQ(v->Doc().Scale, 1);
  form->ApplyZoomText("37.5 %");
  EXPECT_EQ(v->Doc().Scale, 38);  // rounded, halves to even
  form->m100->trigger();
  EXPECT_EQ(v->Doc().Scale, 100);
}

TEST_F(MainFormTest, NewLayerAsksForANameAndSelectLayerListsTheStack) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  QAction* newLayer = form->findChild<QAction*>("mnNewLayer");
  ASSERT_NE(newLayer, nullptr);
  // Cancelled: nothing changes and no undo point is taken.
  EXPECT_TRUE(test::AnswerModal([&] { newLayer->trigger(); }, [](QDialog&) { return int(QDialog::Rejected); }));
  EXPECT_EQ(v->Doc().LayerCount(), 0);
  EXPECT_FALSE(v->Doc().UndoRedo().CanUndo());
  std::string proposed;
  EXPECT_TRUE(test::AnswerModal([&] { newLayer->trigger(); }, [&](QDialog& dialog) {
    auto& d = static_cast<TLayerNameForm&>(dialog);
    proposed = d.LayerNameEdit->text().toStdString();
    d.LayerNameEdit->setText("Sky");
    return int(QDialog::Accepted);
  }));
  EXPECT_EQ(proposed, "Layer 1");
  ASSERT_EQ(v->Doc().LayerCount(), 1);
  EXPECT_EQ(dynamic_cast<TBitmapLayerPlus*>(v->Doc().Layer(0))->LayerName, "Sky");
  v->Doc().NewBitmapLayer(5, 5)->LayerName = "Sun";

  form->SelectLayerInit();
  QStringList entries;
  for (QAction* a : form->mnSelectLayer->actions()) entries << a->text();
  EXPECT_EQ(entries, (QStringList{"Sun", "Sky", "&Background"}));
  form->mnSelectLayer->actions().last()->trigger();
  EXPECT_EQ(v->Doc().Selection(), nullptr);
  form->mnSelectLayer->actions().at(1)->trigger();
  EXPECT_EQ(v->Doc().Selection(), v->Doc().Layer(0));
}

// The entries of the "Select Layer" submenu.
QStringList SelectLayerEntries(TMainFormQTX& form) {
  QStringList entries;
  for (QAction* a : form.mnSelectLayer->actions()) entries << a->text();
  return entries;
}

TEST_F(MainFormTest, SelectLayerIsOfferedWhenThereIsALayerToChoose) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  QAction* selectLayer = form->mnSelectLayer->menuAction();
  QAction* flattenAll = form->findChild<QAction*>("mnFlatten");
  emit form->mnLayers->aboutToShow();
  EXPECT_FALSE(selectLayer->isEnabled()) << "no layer yet";
  EXPECT_FALSE(flattenAll->isEnabled());
  EXPECT_EQ(SelectLayerEntries(*form), QStringList());

  // Opening the Layers menu fills the submenu too.
  form->mnNewLayerClick(false);
  emit form->mnLayers->aboutToShow();
  EXPECT_TRUE(selectLayer->isEnabled());
  EXPECT_TRUE(flattenAll->isEnabled());
  EXPECT_EQ(SelectLayerEntries(*form), (QStringList{"Layer 1", "&Background"}));
  EXPECT_TRUE(form->mnSelectLayer->actions().first()->isChecked());

  // The background chosen: the layer stays to be chosen again.
  form->mnSelectLayer->actions().last()->trigger();
  EXPECT_EQ(v->Doc().Selection(), nullptr);
  emit form->mnLayers->aboutToShow();
  EXPECT_TRUE(selectLayer->isEnabled());
  EXPECT_TRUE(form->mnSelectLayer->actions().last()->isChecked());

  // Its only layer deleted: nothing left to choose.
  form->mnSelectLayer->actions().first()->trigger();
  ASSERT_NE(v->Doc().Selection(), nullptr);
  form->mnDeleteClick(true);
  EXPECT_EQ(v->Doc().LayerCount(), 0);
  emit form->mnLayers->aboutToShow();
  EXPECT_FALSE(selectLayer->isEnabled());
  EXPECT_FALSE(flattenAll->isEnabled());
  // A layer again: the layer entries follow the rule.
  form->mnNewLayerClick(false);
  emit form->mnLayers->aboutToShow();
  EXPECT_TRUE(form->findChild<QAction*>("mnMaskAlpha")->isEnabled());
  EXPECT_TRUE(form->findChild<QAction*>("mnLayerName")->isEnabled());
}

TEST_F(MainFormTest, ANewLayerFromCodeTakesTheProposedNameOnTop) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  TDocument& d = v->Doc();
  d.NewBitmapLayer(4, 4);
  d.NewBitmapLayer(4, 4);
  auto mask = std::make_unique<TMaskLayer>();
  mask->Bitmap.SetSize(20, 20);
  d.AddLayer(std::move(mask));
  d.SetSelection(d.Layer(0));
  d.UndoRedo().SetModified(false);
  EXPECT_FALSE(test::AnswerModal([&] { form->mnNewLayerClick(false); }, [](QDialog&) { return int(QDialog::Rejected); }));
  ASSERT_EQ(d.LayerCount(), 4);
  auto* l = dynamic_cast<TBitmapLayerPlus*>(d.Layer(2));  // on top, under the mask
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->LayerName, "Layer 3");
  EXPECT_EQ(d.Selection(), l);
  EXPECT_EQ(d.Layer(3), d.MaskLayer());
  EXPECT_FALSE(d.UndoRedo().CanUndo());  // the caller takes the undo point
}

TEST_F(MainFormTest, ArrangeTagsMoveTheSelectedLayer) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  TDocument& d = v->Doc();
  struct Case {
    int tag, from, to;
  } cases[] = {{1, 1, 3}, {2, 2, 0}, {3, 1, 2}, {4, 2, 1}, {0, 1, 1}, {5, 1, 1}};
  for (const Case& c : cases) {
    d.ClearLayers();
    for (int i = 0; i < 4; ++i) d.NewBitmapLayer(4, 4);
    TBitmapLayer* moved = d.Layer(c.from);
    d.SetSelection(moved);
    form->mnReorder(c.tag);
    EXPECT_EQ(d.IndexOf(moved), c.to) << "tag " << c.tag;
  }
}

TEST_F(MainFormTest, NewBitmapLayerFromFileLoadsEachKindOfPicture) {
  TView* v = form->CreateNewImage(40, 30, 0xFF000000u);
  TDocument& d = v->Doc();
  TBitmap32 pic(6, 4);
  pic.Clear(0x80FF0000u);  // half transparent
  const std::string png = EncodePng(pic);
  const std::string plain = Fixture("clip.png", png);
  const std::string scrambled = Fixture("clip.cvx", ScrambleCvx(png));

  form->NewBitmapLayerFromFile(plain);
  ASSERT_EQ(d.LayerCount(), 1);
  auto* a = d.SelectedBitmapLayer();
  EXPECT_EQ(a->Bitmap.Pixel(1, 1), 0x80FF0000u);  // the alpha kept
  EXPECT_FALSE(a->NoSave);
  EXPECT_FLOAT_EQ(a->Location.Right - a->Location.Left, 6.0f);

  form->NewBitmapLayerFromFile(scrambled);
  ASSERT_EQ(d.LayerCount(), 2);
  auto* b = d.SelectedBitmapLayer();
  EXPECT_EQ(b->Bitmap.Pixel(1, 1), 0x80FF0000u);
  EXPECT_TRUE(b->NoSave);  // a scrambled picture is not given away as a file
  emit form->mnLayers->aboutToShow();
  EXPECT_FALSE(form->findChild<QAction*>("mnSaveLayerAs")->isEnabled());
  d.SetSelection(a);
  emit form->mnLayers->aboutToShow();
  EXPECT_TRUE(form->findChild<QAction*>("mnSaveLayerAs")->isEnabled());

  // A file that cannot be read adds no layer; nothing happens while other work runs.
  const std::string broken = Fixture("broken.png", "\x89PNG\r\n\x1a\nnot really");
  EXPECT_ANY_THROW(form->NewBitmapLayerFromFile(broken));
  EXPECT_EQ(d.LayerCount(), 2);
  ProgramState().WorkInProgress = true;
  form->NewBitmapLayerFromFile(plain);
  ProgramState().WorkInProgress = false;
  EXPECT_EQ(d.LayerCount(), 2);

  // A picture named for another format is read as what it holds: a PNG
  // named ".gif" with its alpha, a bitmap named ".png".
  form->NewBitmapLayerFromFile(Fixture("clip png.gif", png));
  ASSERT_EQ(d.LayerCount(), 3);
  EXPECT_EQ(d.SelectedBitmapLayer()->Bitmap.Pixel(1, 1), 0x80FF0000u);
  TBitmap32 opaque(5, 3);
  opaque.Clear(0xFF204060u);
  form->NewBitmapLayerFromFile(Fixture("clip bitmap.png", EncodeBmp32(opaque)));
  ASSERT_EQ(d.LayerCount(), 4);
  EXPECT_TRUE(test::SamePixels(d.SelectedBitmapLayer()->Bitmap, opaque));
}

// The document codes of the texture generator reach the active image
// through the main window: a clipart layer, a frame, a gradient map.
TEST_F(MainFormTest, DocumentTextureCodesWorkOnTheActiveImage) {
  // The program's texture state (the tool palette's tool list among it) is
  // put back afterwards: the palette lives on into the tests that follow.
  const TTextureState kept = TextureState();
  ResetTextureState();
  TPropertiesForm store;
  SetPropertiesForm(&store);
  TParametersFormState parameters;
  parameters.GradientPresetList.Lines = {"Fire=$FF000000$FF7A0A00$FFE23C00$FFFFB000$FFFFF7C0,$0000$09C4$1388$1D4C$2710"};
  SetParametersForm(&parameters);
  TBitmap32 clip(6, 4);
  clip.Clear(0xFF0000FFu);
  TBitmap32 frame(8, 8);
  frame.Clear(0xFFFFFFFFu);
  frame.FillRectS(4, 0, 8, 8, 0xFF000000u);
  const std::string presets = "[1]\nMap=" + Fixture("clip.png", EncodePng(clip)) + "\n\n[2]\nMap=" +
                              Fixture("frame.png", EncodePng(frame)) + "\n\n[3]\nMap=Fire\n\n";
  store.SetStore(Fixture("presets.cfg", presets), {});
  TView* v = form->CreateNewImage(40, 30, 0xFF808080u);
  TDocument& d = v->Doc();

  TextureRecipe996("1");
  ASSERT_EQ(d.LayerCount(), 1);
  EXPECT_EQ(d.SelectedBitmapLayer()->Bitmap.Width(), 6);
  form->mUndoExecute();
  EXPECT_EQ(d.LayerCount(), 0);

  TextureRecipe994("2");
  EXPECT_EQ(d.LayerCount(), 0);
  EXPECT_EQ(d.Background.Pixel(5, 15), 0xFF808080u);
  EXPECT_EQ(d.Background.Pixel(35, 15), 0xFFFFFFFFu);

  TextureRecipe998("3");
  const TColor32 c = d.Background.Pixel(5, 15);
  EXPECT_GT(RedComponent(c), BlueComponent(c) + 100);
  form->mUndoExecute();
  EXPECT_EQ(d.Background.Pixel(5, 15), 0xFF808080u);

  SetParametersForm(nullptr);
  SetPropertiesForm(nullptr);
  TextureState() = kept;
}

// The engine reaches the program through the main window: its busy state is
// long work (busy cursor, Esc to stop) and its image source the active image.
TEST_F(MainFormTest, TheEngineWorksAsTheProgramsLongWorkOnTheActiveImage) {
  TView* v = form->CreateNewImage(12, 10, 0xFF102030u);
  TBitmap32 source;
  IEngineHost& host = Cal().Host();
  host.GetImageSource(source);
  EXPECT_EQ(source.Width(), 12);
  EXPECT_EQ(source.Pixel(3, 3), 0xFF102030u);
  TBitmapLayerPlus* l = v->Doc().NewBitmapLayer(5, 4);
  l->Bitmap.Clear(0xFF00FF00u);
  host.GetImageSource(source);
  EXPECT_EQ(source.Width(), 5);
  EXPECT_EQ(source.Pixel(1, 1), 0xFF00FF00u);

  host.SetBusyCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(form->Aborted());
  host.SetBusyCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(form->Aborted());
}

// A question asked in the middle of long work (the layer palette's delete
// question) takes its own Esc; Esc anywhere else stops the work.
TEST_F(MainFormTest, EscAnswersAQuestionAskedDuringLongWork) {
  TBusyScope busy;
  QMessageBox box(QMessageBox::Question, "Pattern Loom", "Delete the Layer?", QMessageBox::Ok | QMessageBox::Cancel);
  QTimer::singleShot(0, &box, [&box] {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &esc);
  });
  // A box that did not take the key is closed another way after a bound.
  QTimer::singleShot(5000, &box, [&box] { box.done(-1); });
  EXPECT_EQ(box.exec(), QMessageBox::Cancel);
  EXPECT_FALSE(form->Aborted());
  QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(form->Aborted());
}

// Esc typed in a tool window while long work runs (the texture parameters
// window's own preview) stops the work and is that window's key as well:
// its Cancel closes it once the work has ended, never under it (the work
// would go on into a window that has gone). In the main window Esc only
// stops the work.
TEST_F(MainFormTest, EscInAToolWindowDuringLongWorkStopsTheWorkThenCancelsTheWindow) {
  QDialog tool(form.get(), Qt::Tool);
  auto* box = new QLineEdit(&tool);
  tool.show();
  ASSERT_TRUE(test::WaitShown(&tool));
  box->setFocus();
  {
    TBusyScope busy;
    QTest::keyClick(tool.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(form->Aborted());
    QApplication::processEvents();
    EXPECT_TRUE(tool.isVisible());
  }
  EXPECT_TRUE(test::WaitFor([&tool] { return !tool.isVisible(); }));
  EXPECT_EQ(tool.result(), QDialog::Rejected);
}

// A window whose work runs (a dialog's preview) is never finished under that
// work by a close from outside it: a close sent to its window (as the window
// system sends one), or the program's close or Esc that the work's pump lets
// through (a timer). The close stops the work, and the window goes once the
// work has ended. The work's own close of a window, and a window with no work
// on the stack, go at once.
TEST_F(MainFormTest, AWindowClosedWhileItsWorkRunsGoesOnceTheWorkHasEnded) {
  const auto duringThePump = [](std::function<void()> fn) {
    QTimer::singleShot(0, qApp, fn);
    Progress().Pump();
  };
  const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> closes = {
      {"a close sent to its window",
       [](QDialog& d) {
         QCloseEvent close;
         QApplication::sendEvent(d.windowHandle(), &close);
       }},
      {"the program's close through the pump", [&](QDialog& d) { duringThePump([&d] { d.close(); }); }},
      {"Esc sent to it through the pump",
       [&](QDialog& d) { duringThePump([&d] { QTest::keyClick(&d, Qt::Key_Escape); }); }},
  };
  for (const auto& [how, close] : closes) {
    SCOPED_TRACE(how);
    QDialog tool(form.get());
    tool.setWindowModality(Qt::ApplicationModal);
    tool.show();
    ASSERT_TRUE(test::WaitShown(&tool));
    QDialog other(form.get(), Qt::Tool);
    other.show();
    ASSERT_TRUE(test::WaitShown(&other));
    {
      TBusyScope busy;
      close(tool);
      EXPECT_TRUE(form->Aborted()) << "the close must stop the work";
      QApplication::processEvents();
      EXPECT_TRUE(tool.isVisible()) << "the window went under its work";
      duringThePump([&other] { other.close(); });
      EXPECT_FALSE(other.isVisible()) << "a window with no work on the stack closes at once";
    }
    EXPECT_TRUE(test::WaitFor([&tool] { return !tool.isVisible(); })) << "the window stays after its work";
    EXPECT_EQ(tool.result(), QDialog::Rejected);
    EXPECT_FALSE(form->Aborted());
  }
  // The work's own close (a command that closes the window it began in).
  QDialog tool(form.get());
  tool.setWindowModality(Qt::ApplicationModal);
  tool.show();
  ASSERT_TRUE(test::WaitShown(&tool));
  TBusyScope busy;
  tool.close();
  EXPECT_FALSE(tool.isVisible()) << "the work's own close waited";
  EXPECT_FALSE(form->Aborted());
}

// What the program does while stoppable work pumps (a timer's tick that puts
// the run's picture into the document, a redraw) is not part of that work: a
// stop the user asks meanwhile does not stop it half-way, which would come
// out of the event loop as an error box ("The work was stopped.") over a
// window whose close was then lost. The work itself stops at its next stop
// point. Both ways the work lets the program run: its pump and the progress
// bar's run to its end.
TEST_F(MainFormTest, WhatRunsWhileTheWorkPumpsIsNotStoppedWithIt) {
  const test::TShowingPauses pauses;
  const std::vector<std::pair<const char*, std::function<void()>>> pumps = {
      {"the work's pump", [] { Progress().Pump(); }},
      {"the progress bar's run to its end", [] { Progress().Complete(); }},
  };
  for (const auto& [name, pump] : pumps) {
    TBusyScope busy;
    TStoppableWork work;
    bool ran = false, stopPointsActed = true, stopped = false;
    QTimer::singleShot(0, qApp, [&] {
      ran = true;
      // The user's click that came in the same pump asked the work to stop.
      form->RequestAbort(true);
      stopPointsActed = StopPointsAct();
      try {
        StopPoint();
      } catch (const EAbort&) {
        stopped = true;
      }
    });
    pump();
    ASSERT_TRUE(ran) << name;
    EXPECT_FALSE(stopPointsActed) << name;
    EXPECT_FALSE(stopped) << name;
    EXPECT_TRUE(StopPointsAct()) << name;
    EXPECT_THROW(StopPoint(), EAbort) << name;
  }
  EXPECT_FALSE(Progress().Aborted());
}

TEST_F(MainFormTest, UndoComesBackInSelectMode) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  form->mnNewLayerClick(false);
  {
    ModifyScope scope(v->Doc().UndoRedo());
  }
  form->mnMakeSelectionClick();
  EXPECT_EQ(v->Doc().Mode, tmMakeSelect);
  EXPECT_TRUE(form->mMakeSelection->isChecked());
  form->mUndoExecute();
  EXPECT_EQ(v->Doc().Mode, tmSelect);
  form->mnMakeSelectionClick();
  form->mRedoExecute();
  EXPECT_EQ(v->Doc().Mode, tmSelect);
  EXPECT_EQ(v->Doc().LayerCount(), 1);
}

TEST_F(MainFormTest, ResizeAsBackgroundFollowsTheLayerControls) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  TBitmapLayerPlus* l = v->Doc().NewBitmapLayer(4, 4);
  form->UpdateLayerControls(*v);
  EXPECT_TRUE(form->GetTransform());
  EXPECT_TRUE(form->mSetSize->isEnabled());
  l->DataTransform = "15,0,0,0,0,1,1,0,0";  // rotated
  form->ViewOptionLayer(true);
  EXPECT_FALSE(form->GetTransform());
  EXPECT_FALSE(form->mSetSize->isEnabled());
  l->DataTransform.clear();
  form->ViewOptionLayer(true);
  EXPECT_TRUE(form->mSetSize->isEnabled());
  // No layer selected: the layer controls and the command are off.
  form->mnLayerSelectedClick(-1);
  EXPECT_FALSE(form->mSetSize->isEnabled());
  EXPECT_FALSE(form->OpacitySlider->isEnabled());
  EXPECT_FALSE(form->BlendComboBox->isEnabled());
}

TEST_F(MainFormTest, LayerOpacityAndBlendChangesAreNotLostOnClose) {
  TView* v = form->CreateNewImage(8, 8, 0xFF000000u);
  TBitmapLayerPlus* layer = v->Doc().NewBitmapLayer(4, 4);
  v->Doc().SetSelection(layer);
  v->Doc().UndoRedo().SetModified(false);
  // Showing the layer's own value is no change.
  form->OpacitySlider->SetValue(100);
  form->OpacitySliderChange();
  EXPECT_FALSE(v->Doc().UndoRedo().Modified());

  form->OpacitySlider->SetValue(40);
  form->OpacitySliderChange();
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 102);
  EXPECT_TRUE(v->Doc().UndoRedo().Modified());

  v->Doc().UndoRedo().SetModified(false);
  form->BlendComboBox->setCurrentIndex(form->BlendComboBox->currentIndex() == 3 ? 4 : 3);
  form->BlendComboBoxChange();
  EXPECT_TRUE(v->Doc().UndoRedo().Modified());
  // So closing asks.
  Answer = QMessageBox::Cancel;
  EXPECT_FALSE(form->CloseView(v));
  EXPECT_EQ(Questions.size(), 1u);
}

TEST_F(MainFormTest, ALayerMadeByACommandGetsItsCorners) {
  TView* v = form->CreateNewImage(20, 10, 0xFF000000u);
  form->mnLayerFromBackgroundClick();
  TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer();
  ASSERT_NE(l, nullptr);
  // The whole image at 100 %: the right and bottom corners one pixel inside.
  const QPoint o = v->ImageView->ImageToView(0, 0).toPoint();
  EXPECT_EQ(l->Vertices[0], (TPoint{o.x(), o.y()}));
  EXPECT_EQ(l->Vertices[2], (TPoint{o.x() + 19, o.y() + 9}));
}

TEST_F(MainFormTest, RoundTripsAnswerThroughTheirFiles) {
  TBitmap32 pic(4, 3);
  pic.Clear(0xFF102030u);
  TByteMap mask(4, 3);
  mask.Clear(255);
  // Mode 1: the exchange stream; Apply writes the image and a 10 x 10 zero mask.
  const std::string stream = (dir / "a.qtxx").string();
  ASSERT_TRUE(WriteExchangeFile(stream, pic, mask));
  ASSERT_TRUE(form->OpenImage(stream, false));
  TView* v = form->ActiveView();
  EXPECT_TRUE(v->Doc().FromHost);
  EXPECT_EQ(v->Doc().FileName, "From Host-1");
  form->btnApplyClick(*v, true);
  TBitmap32 back;
  TByteMap backMask;
  ReadExchangeFile(stream, back, backMask);
  EXPECT_EQ(back.Pixel(1, 1), 0xFF102030u);
  EXPECT_EQ(backMask.Width(), 10);
  QApplication::processEvents();
  EXPECT_TRUE(form->Views().empty());
  // Cancel deletes the stream.
  ASSERT_TRUE(WriteExchangeFile(stream, pic, mask));
  ASSERT_TRUE(form->OpenImage(stream, false));
  EXPECT_EQ(form->ActiveView()->Doc().FileName, "From Host-2");
  form->btnCancelClick(*form->ActiveView(), true);
  EXPECT_FALSE(std::filesystem::exists(stream));
  // Mode 2: a picture file; Apply writes a top-down 32-bit BMP.
  const std::string picture = Fixture("temp.qtxx2", EncodeBmp32(pic));
  ASSERT_TRUE(form->OpenImage(picture, false));
  form->btnApplyClick(*form->ActiveView(), true);
  const std::string bytes = test::ReadBytes(picture);
  ASSERT_GE(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(22, 4), std::string("\xFD\xFF\xFF\xFF", 4));  // height -3
}

// A picture with transparent and half-transparent pixels goes through each
// round trip that carries transparency and comes back as it was: every
// pixel's alpha, and the colour of every pixel that shows at all (a wholly
// clear pixel comes back clear). The roads: the host editor's layer file,
// and the 32-bit plug-in's road from the host's four planes through the
// exchange stream into the host's planes again. Meanwhile the document
// shows the transparency (the checkerboard), not black.
TEST_F(MainFormTest, RoundTripsKeepEachPixelsTransparency) {
  namespace fs = std::filesystem;
  // 4 x 2: opaque, clear black (what a host editor writes where nothing
  // is), clear with a colour, and half, nearly and just transparent.
  const std::vector<TColor32> pixels = {0xFF102030u, 0x00000000u, 0x00405060u, 0x80C08040u,
                                        0x01FF00FFu, 0xFE203040u, 0x7F000000u, 0xC0FFFFFFu};
  TBitmap32 pic(4, 2);
  for (int i = 0; i < 8; ++i) pic.SetPixel(i % 4, i / 4, pixels[size_t(i)]);
  const auto cameBack = [&pixels](const std::vector<TColor32>& back) {
    if (back.size() != pixels.size()) return false;
    for (size_t i = 0; i < pixels.size(); ++i)
      if (back[i] != (AlphaComponent(pixels[i]) == 0 ? 0u : pixels[i])) return false;
    return true;
  };
  const auto showsTransparency = [](const TDocument& d) {
    TBitmap32 shown;
    d.PaintTo(shown, true);
    const TColor32 clear = shown.Pixel(1, 0);
    return clear == kCheckerGrey || clear == kCheckerWhite;
  };

  // The 32-bit plug-in: the host's planes, R, G, B and A, 4 bytes a pixel.
  std::vector<uint8_t> host(4 * 2 * 4);
  for (size_t i = 0; i < 8; ++i) {
    host[i * 4 + 0] = uint8_t(pixels[i] >> 16);
    host[i * 4 + 1] = uint8_t(pixels[i] >> 8);
    host[i * 4 + 2] = uint8_t(pixels[i]);
    host[i * 4 + 3] = uint8_t(pixels[i] >> 24);
  }
  const plugin::THostArea area{host.data(), 16, 4, 4, 2};
  fs::create_directories(dir / "tmp");
  const fs::path stream = plugin::SendToMainProgram(dir / "tmp", plugin::BitmapFromHost(area), TByteMap());
  ASSERT_TRUE(form->OpenImage(stream.string(), false));
  TView* v = form->ActiveView();
  EXPECT_TRUE(showsTransparency(v->Doc()));
  ASSERT_TRUE(form->btnApplyClick(*v, true));
  TBitmap32 returned;
  TByteMap mask;
  ReadExchangeFile(stream, returned, mask);
  std::fill(host.begin(), host.end(), uint8_t(0xEE));
  plugin::BitmapToHost(plugin::ResultForHost(returned, 4, 2), area);
  std::vector<TColor32> fromHost;
  for (size_t i = 0; i < 8; ++i)
    fromHost.push_back(TColor32(host[i * 4 + 3]) << 24 | TColor32(host[i * 4]) << 16 | TColor32(host[i * 4 + 1]) << 8 |
                       host[i * 4 + 2]);
  EXPECT_TRUE(cameBack(fromHost));

  // The host editor's layer file, which ends the program with its answer.
  const std::string layer = (dir / "PhotoFiltre_Layer.png").string();
  SaveBitmap32ToPng(layer, pic);
  ASSERT_TRUE(form->OpenImage(layer, false));
  v = form->ActiveView();
  EXPECT_TRUE(showsTransparency(v->Doc()));
  ASSERT_TRUE(form->btnApplyClick(*v, true));
  TBitmap32 back;
  LoadPngToBitmap32(layer, back);
  ASSERT_EQ(back.Width(), 4);
  EXPECT_TRUE(cameBack(std::vector<TColor32>(back.Bits(), back.Bits() + 8)));
}

// Apply and Cancel hand the answer back and put the program out of the way
// (minimised), so that the host comes forward; the host editor's round trip
// ends the program instead.
TEST_F(MainFormTest, ApplyAndCancelOfARoundTripMinimiseTheProgram) {
  TBitmap32 pic(4, 3);
  pic.Clear(0xFF102030u);
  struct TCase {
    const char* File;
    bool Apply, Button;
  };
  const TCase cases[] = {
      {"a.qtxx", true, true},       {"a.qtxx", false, true},       {"a.qtxx", true, false},
      {"temp.qtxx2", true, true},   {"temp.qtxx2", false, true},   {"temp.qtxx2", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + (c.Apply ? " Apply" : " Cancel") + (c.Button ? " button" : " close"));
    form->showNormal();
    ASSERT_FALSE(form->isMinimized());
    const std::string file = (dir / c.File).string();
    if (std::string(c.File) == "a.qtxx")
      ASSERT_TRUE(WriteExchangeFile(file, pic, TByteMap()));
    else
      test::WriteBytes(file, EncodeBmp32(pic));
    ASSERT_TRUE(form->OpenImage(file, false));
    TView* v = form->ActiveView();
    if (c.Button) {
      if (c.Apply)
        ASSERT_TRUE(form->btnApplyClick(*v, true));
      else
        form->btnCancelClick(*v, true);
    } else {
      // The document's close question answers for it.
      Answer = c.Apply ? QMessageBox::Yes : QMessageBox::No;
      ASSERT_TRUE(form->CloseView(v));
    }
    EXPECT_TRUE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(test::WaitFor([this] { return form->Views().empty(); }));
  }
  // A round trip of the host editor ends the program: no minimised window stays.
  form->showNormal();
  const std::string layer = (dir / "PhotoFiltre_Layer.png").string();
  SaveBitmap32ToPng(layer, pic);
  ASSERT_TRUE(form->OpenImage(layer, false));
  form->btnCancelClick(*form->ActiveView(), true);
  EXPECT_TRUE(test::WaitFor([this] { return !form->isVisible(); }));
  EXPECT_FALSE(form->isMinimized());
}

// The program minimised (by a round trip's answer or by the window system)
// takes its windows along: the tool palette and a tool window, which belong
// to no other window, are minimised with the main window and come back with
// it as they were (the tool window maximised); a window that was closed
// meanwhile stays closed.
TEST_F(MainFormTest, ThePaletteAndTheToolWindowsGoWithTheMinimisedProgramAndComeBackWithIt) {
  TBitmap32 pic(4, 3);
  pic.Clear(0xFF102030u);
  TToolPal& palette = ToolPal();
  QWidget tool(nullptr, Qt::Tool);
  tool.setObjectName("ToolWindow");
  tool.resize(120, 80);
  tool.showMaximized();
  ASSERT_TRUE(test::WaitShown(&tool));
  ASSERT_TRUE(tool.isMaximized());
  const std::string file = (dir / "temp.qtxx2").string();
  for (const bool apply : {true, false}) {
    SCOPED_TRACE(apply ? "Apply" : "Cancel");
    test::WriteBytes(file, EncodeBmp32(pic));
    ASSERT_TRUE(form->OpenImage(file, false));
    TView* v = form->ActiveView();
    if (apply)
      ASSERT_TRUE(form->btnApplyClick(*v, true));
    else
      form->btnCancelClick(*v, true);
    ASSERT_TRUE(form->isMinimized());
    EXPECT_TRUE(palette.isMinimized());
    EXPECT_TRUE(tool.isMinimized());
    form->showNormal();
    EXPECT_FALSE(palette.isMinimized());
    EXPECT_TRUE(palette.isVisible());
    EXPECT_FALSE(tool.isMinimized());
    EXPECT_TRUE(tool.isMaximized());
    EXPECT_TRUE(tool.isVisible());
  }
  // Minimised by the window system, without a round trip, while a dialog
  // of the palette's (as its organizer) and one of the main window's are
  // open: the palette's goes with it here, the main window's is left to the
  // window manager, which takes a main window's own dialogs along.
  QDialog paletteDialog(&palette);
  paletteDialog.setObjectName("PaletteDialog");
  paletteDialog.show();
  QDialog mainDialog(form.get());
  mainDialog.setObjectName("MainDialog");
  mainDialog.show();
  ASSERT_TRUE(test::WaitShown(&paletteDialog));
  ASSERT_TRUE(test::WaitShown(&mainDialog));
  form->showMinimized();
  EXPECT_TRUE(palette.isMinimized());
  EXPECT_TRUE(tool.isMinimized());
  EXPECT_TRUE(paletteDialog.isMinimized());
  EXPECT_FALSE(mainDialog.isMinimized());
  tool.close();
  form->showNormal();
  EXPECT_FALSE(palette.isMinimized());
  EXPECT_FALSE(paletteDialog.isMinimized());
  EXPECT_TRUE(paletteDialog.isVisible());
  EXPECT_FALSE(tool.isVisible());
}

// The tool palette holds no value box but its search line: the main window's
// shortcuts typed there act as in the main window (Ctrl+Z undoes the
// document's last change, Alt+F opens the File menu), but while its search
// line has the keyboard, which keeps its keys.
TEST_F(MainFormTest, ThePalettePassesTheMainWindowsShortcutsOnButNotFromItsSearchLine) {
  TView* v = form->CreateNewImage(20, 10, 0xFF808080u);
  TDocument& d = v->Doc();
  {
    ModifyScope change(d.UndoRedo());
  }
  d.Background.Clear(0xFFFF0000u);
  form->AppEventsIdle();
  ASSERT_TRUE(form->mUndo->isEnabled());
  TToolPal& palette = ToolPal();
  if (palette.RolledUp()) palette.RollUp();
  palette.activateWindow();
  ASSERT_TRUE(test::WaitActive(&palette));
  QSignalSpy undone(form->mUndo, &QAction::triggered);

  QLineEdit* search = palette.ComboBox->lineEdit();
  search->setFocus();
  QTest::keyClick(search, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undone.count(), 0);
  EXPECT_EQ(d.Background.Pixel(0, 0), 0xFFFF0000u);

  palette.TreeNT1->setFocus();
  QTest::keyClick(palette.TreeNT1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undone.count(), 1);
  EXPECT_EQ(d.Background.Pixel(0, 0), 0xFF808080u);

  QTest::keyClick(palette.TreeNT1, Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(test::WaitFor([this] { return form->FileMenu->isVisible(); }));
  form->FileMenu->close();
}

// At a fresh start the file dialogs for the user's pictures and documents
// open in the user's documents folder, not in the folder the program runs
// from (its own, which holds only what it ships), and so does Save As of
// one of the program's sample documents.
TEST_F(MainFormTest, FileDialogsStartInTheUsersDocumentsFolder) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "docs");
  const QString documents = QDir(QString::fromStdString((dir / "docs").string())).canonicalPath();
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(GetExeFolder().string())));
  QString shown;
  SetFileDialogHandler([&shown](QFileDialog& d) {
    shown = d.directory().canonicalPath();
    return int(QDialog::Rejected);
  });
  ASSERT_NE(form->CreateNewImage(20, 10, 0xFF808080u), nullptr);
  fs::path sample;
  for (const auto& e : fs::directory_iterator(GetExeFolder() / "Samples"))
    if (e.path().extension() == ".qtx") sample = e.path();
  ASSERT_FALSE(sample.empty());
  TLiquifyForm liquify(form.get());
  QAction* openImage = nullptr;
  for (QAction* a : liquify.actions())
    if (a->text() == "&Open Image...") openImage = a;
  ASSERT_NE(openImage, nullptr);
  struct TRow {
    const char* Name;
    std::function<void()> Open;
  };
  const std::vector<TRow> rows = {
      {"File > Open", [&] { form->mOpen1->trigger(); }},
      {"Save As of a new picture", [&] { form->SaveAsDocument(*form->ActiveView()); }},
      {"New Bitmap Layer", [&] { form->mnNewBitmapLayerClick(); }},
      {"Save Layer As",
       [&] {
         form->mnLayerFromBackgroundClick();
         form->SaveLayerAs();
       }},
      {"Export to the Web, its Save As...",
       [&] {
         QTimer poll;
         poll.setInterval(5);
         QObject::connect(&poll, &QTimer::timeout, [&] {
           if (QApplication::activeModalWidget() != form->ImageOptionsForm) return;
           poll.stop();
           form->ImageOptionsForm->btnOK->click();
           form->ImageOptionsForm->reject();
         });
         poll.start();
         form->mnExporttotheWebClick();
       }},
      {"the mask editor's Load", [&] { RGBALoaderForm().mnLoadClick(); }},
      {"the mask editor's Save", [&] { RGBALoaderForm().mnSaveClick(); }},
      {"the text tool's texture from a file", [&] { TextForm().mnFromFileClick(); }},
      {"Image Warping's Open Image", [&] { openImage->trigger(); }},
      {"the clipart maker's picture", [&] { (void)MakeClipartForm().ExecutePictureDialog(); }},
      {"Save As of a sample document",
       [&] {
         ASSERT_TRUE(form->OpenImage(sample.string(), false));
         form->SaveAsDocument(*form->ActiveView());
       }},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    shown.clear();
    r.Open();
    EXPECT_EQ(shown, documents);
  }
  // A picture of a folder of the user's: Save As and Export to the Web start there.
  fs::create_directories(dir / "pictures");
  TBitmap32 pic(8, 6);
  pic.Clear(0xFF204060u);
  const std::string own = Fixture("pictures/own.bmp", EncodeBmp32(pic));
  ASSERT_TRUE(form->OpenImage(own, false));
  const QString pictures = QDir(QString::fromStdString((dir / "pictures").string())).canonicalPath();
  for (const TRow& r : {rows[1], rows[4]}) {
    SCOPED_TRACE(std::string(r.Name) + " of a picture of the user's");
    shown.clear();
    r.Open();
    EXPECT_EQ(shown, pictures);
  }
  QDir::setCurrent(before);
}

// Closing the program with a round trip waiting answers it (Yes: Apply) and
// ends; it is not minimised on its way out.
TEST_F(MainFormTest, ClosingTheProgramAnswersARoundTripWithoutMinimising) {
  TBitmap32 pic(4, 3);
  pic.Clear(0xFF102030u);
  const std::string stream = (dir / "a.qtxx").string();
  ASSERT_TRUE(WriteExchangeFile(stream, pic, TByteMap()));
  ASSERT_TRUE(form->OpenImage(stream, false));
  form->ActiveView()->Doc().Background.Clear(0xFF405060u);
  Answer = QMessageBox::Yes;
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->isMinimized());
  TBitmap32 back;
  TByteMap mask;
  ReadExchangeFile(stream, back, mask);
  EXPECT_EQ(back.Pixel(0, 0), 0xFF405060u);
}

// Closing a round-trip document that still waits for its answer asks
// whether to hand the change back: Cancel keeps the window, Yes writes the
// image back, No gives the round trip up. Exchange streams are asked until
// answered; picture exchanges (the 64-bit plug-in's, the host editor's) are
// asked too, and their file's write time moves to now in every case.
TEST_F(MainFormTest, ClosingARoundTripDocumentAsksToApplyTheChange) {
  namespace fs = std::filesystem;
  TBitmap32 pic(4, 3);
  pic.Clear(0xFF102030u);
  TByteMap mask(4, 3);
  mask.Clear(255);
  const std::string stream = (dir / "a.qtxx").string();
  ASSERT_TRUE(WriteExchangeFile(stream, pic, mask));
  const std::string original = test::ReadBytes(stream);

  // Exchange stream: Cancel keeps it all, Yes writes the image back.
  ASSERT_TRUE(form->OpenImage(stream, false));
  TView* v = form->ActiveView();
  v->Doc().Background.Clear(0xFF405060u);
  Answer = QMessageBox::Cancel;
  EXPECT_FALSE(form->CloseView(v));
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], " Apply change to <From Host-1> before closing?");
  EXPECT_EQ(test::ReadBytes(stream), original);
  Answer = QMessageBox::Yes;
  EXPECT_TRUE(form->CloseView(v));
  TBitmap32 back;
  TByteMap backMask;
  ReadExchangeFile(stream, back, backMask);
  EXPECT_EQ(back.Pixel(0, 0), 0xFF405060u);
  EXPECT_EQ(backMask.Width(), 10);
  // No gives it up: the stream is deleted.
  ASSERT_TRUE(form->OpenImage(stream, false));
  Answer = QMessageBox::No;
  EXPECT_TRUE(form->CloseView(form->ActiveView()));
  EXPECT_FALSE(fs::exists(stream));
  // Already answered (the overlay is hidden): no question.
  ASSERT_TRUE(WriteExchangeFile(stream, pic, mask));
  ASSERT_TRUE(form->OpenImage(stream, false));
  v = form->ActiveView();
  form->btnCancelClick(*v, false);
  Questions.clear();
  EXPECT_TRUE(form->CloseView(v));
  EXPECT_TRUE(Questions.empty());

  // A picture exchange: asked as well; No leaves the picture as it was and
  // moves its write time to now.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const std::string picture = Fixture("temp.qtxx2", EncodeBmp32(pic));
  fs::last_write_time(picture, old);
  ASSERT_TRUE(form->OpenImage(picture, false));
  v = form->ActiveView();
  v->Doc().Background.Clear(0xFF405060u);
  Answer = QMessageBox::Cancel;
  EXPECT_FALSE(form->CloseView(v));
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], " Apply change to <From Host-4> before closing?");
  Answer = QMessageBox::No;
  EXPECT_TRUE(form->CloseView(v));
  EXPECT_EQ(test::ReadBytes(picture), EncodeBmp32(pic));
  EXPECT_GT(fs::last_write_time(picture), old + std::chrono::minutes(30));
  // Yes writes it back; a write that fails keeps the window and says so.
  fs::create_directories(dir / "gone");
  const std::string lost = (dir / "gone" / "temp.qtxx2").string();
  test::WriteBytes(lost, EncodeBmp32(pic));
  ASSERT_TRUE(form->OpenImage(lost, false));
  v = form->ActiveView();
  fs::remove_all(dir / "gone");
  Answer = QMessageBox::Yes;
  EXPECT_FALSE(form->CloseView(v));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("is not saved."), std::string::npos);
  EXPECT_EQ(form->Views().size(), 1u);
  fs::create_directories(dir / "gone");
  EXPECT_TRUE(form->CloseView(v));
  ASSERT_TRUE(fs::exists(lost));
  EXPECT_EQ(test::ReadBytes(lost).substr(22, 4), std::string("\xFD\xFF\xFF\xFF", 4));  // height -3

  // The host editor's picture: its one round trip ends the program.
  const std::string layer = (dir / "PhotoFiltre_Layer.png").string();
  SaveBitmap32ToPng(layer, pic);
  ASSERT_TRUE(form->OpenImage(layer, false));
  EXPECT_TRUE(ProgramState().StartedByHostEditor);
  form->ActiveView()->Doc().Background.Clear(0xFF405060u);
  Answer = QMessageBox::Yes;
  EXPECT_TRUE(form->CloseView(form->ActiveView()));
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
  TBitmap32 returned;
  LoadPngToBitmap32(layer, returned);
  EXPECT_EQ(returned.Pixel(1, 1), 0xFF405060u);
}

TEST_F(MainFormTest, OpensEachPictureFormat) {
  TBitmap32 pic = test::NoiseBitmap(6, 5, 4);
  pic.ResetAlpha();
  struct Case {
    std::string file;
    std::string bytes;
    bool asLayer;
  } cases[] = {
      {"a.png", EncodePng(pic), true},
      {"a.bmp", EncodeBmp32(pic), false},
      {"a.jpg", EncodeJpeg(pic, 90), false},
      {"a.tif", EncodeTiff(pic, false), false},
      // Named for another format: opened as what it holds.
      {"a JPEG.png", EncodeJpeg(pic, 90), false},
      {"a PNG.jpg", EncodePng(pic), true},
      {"a bitmap.png", EncodeBmp32(pic), false},
      {"a TIFF.bmp", EncodeTiff(pic, false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Fixture(c.file, c.bytes);
    ASSERT_TRUE(form->OpenImage(path, false));
    TView* v = form->ActiveView();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Doc().Background.Width(), 6);
    EXPECT_EQ(v->Doc().Background.Height(), 5);
    if (c.asLayer) {
      // A PNG opens as a layer over a transparent background.
      ASSERT_EQ(v->Doc().LayerCount(), 1);
      EXPECT_EQ(v->Doc().Background.DrawMode, dmBlend);
      EXPECT_TRUE(test::SamePixels(v->Doc().Layer(0)->Bitmap, pic));
    } else {
      EXPECT_EQ(v->Doc().LayerCount(), 0);
    }
    // Opening it again brings the window forward and opens nothing.
    const int windows = int(form->Views().size());
    EXPECT_FALSE(form->OpenImage(path, false));
    EXPECT_EQ(int(form->Views().size()), windows);
  }
  EXPECT_TRUE(Messages.empty());
}

// File > Open hands over the picture its dialog's preview read already:
// the document takes it and the file is not read again.
TEST_F(MainFormTest, OpensAPictureReadAlreadyWithoutReadingItAgain) {
  TBitmap32 onDisk(6, 5), read(6, 5);
  onDisk.Clear(0xFF102030u);
  read.Clear(0xFF405060u);
  const std::string path = Fixture("read.png", EncodePng(onDisk));
  TBitmap32 handed;
  handed.Assign(read);
  ASSERT_TRUE(form->OpenImage(path, false, std::move(handed)));
  TView* v = form->ActiveView();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Doc().LayerCount(), 1);
  EXPECT_TRUE(test::SamePixels(v->Doc().Layer(0)->Bitmap, read));
  EXPECT_EQ(v->Doc().Background.Width(), 6);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormTest, OpensADocumentWithItsLayers) {
  TDocument doc(dir.Path);
  doc.Background = test::NoiseBitmap(8, 8, 1);
  doc.Background.ResetAlpha();
  doc.NewBitmapLayer(4, 4)->LayerName = "Top";
  const std::string path = (dir / "doc.qtx").string();
  SaveTexture2(doc, path, false);
  ASSERT_TRUE(form->OpenImage(path, false));
  TView* v = form->ActiveView();
  ASSERT_EQ(v->Doc().LayerCount(), 1);
  EXPECT_EQ(dynamic_cast<TBitmapLayerPlus*>(v->Doc().Layer(0))->LayerName, "Top");
  EXPECT_EQ(v->Doc().FileName, path);
}

// A document's name holds whatever the file: a picture named as a document
// is not opened, and the message says what it is.
TEST_F(MainFormTest, APictureNamedAsADocumentSaysWhatItIs) {
  TBitmap32 pic = test::NoiseBitmap(6, 5, 4);
  const struct {
    const char* file;
    std::string bytes;
    const char* format;
  } cases[] = {
      {"png.qtx", EncodePng(pic), "PNG"},
      {"jpeg.qtx", EncodeJpeg(pic, 90), "JPEG"},
      {"bitmap.qtx", EncodeBmp32(pic), "BMP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Messages.clear();
    const std::string path = Fixture(c.file, c.bytes);
    EXPECT_FALSE(form->OpenImage(path, false));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Load Error : File \"" + path + "\" is a " + c.format +
                               " picture, not a Corvalin Pattern Loom document.");
  }
  QApplication::processEvents();
  EXPECT_TRUE(form->Views().empty());
}

TEST_F(MainFormTest, BadFilesGiveTheirMessageAndTheProgramGoesOn) {
  const std::string missing = (dir / "none.png").string();
  EXPECT_FALSE(form->OpenImage(missing, false));
  const std::string unknown = Fixture("notes.txt", "hello");
  EXPECT_FALSE(form->OpenImage(unknown, false));
  const std::string corrupt = Fixture("broken.png", "\x89PNG\r\n\x1A\n garbage");
  EXPECT_FALSE(form->OpenImage(corrupt, false));
  const std::string noDoc = Fixture("broken.qtx", "not a document at all");
  EXPECT_FALSE(form->OpenImage(noDoc, false));
  // A document cut short is damaged.
  TDocument saved(dir.Path);
  saved.Background.SetSize(4, 4);
  const std::string whole = EncodeContainer(saved);
  const std::string corruptDoc = Fixture("cut.qtx", whole.substr(0, whole.size() - 5));
  EXPECT_FALSE(form->OpenImage(corruptDoc, false));
  // What is no file (a socket) and a picture too large say why.
  const std::string unreadable = (dir / "socket.png").string();
  test::MakeSocketFile(unreadable);
  EXPECT_FALSE(form->OpenImage(unreadable, false));
  std::string huge = EncodePng(TBitmap32(1, 1));
  for (const size_t at : {16, 20}) huge.replace(at, 4, std::string("\0\0\x4E\x20", 4));  // 20000 x 20000
  const std::string tooLarge = Fixture("huge.png", huge);
  EXPECT_FALSE(form->OpenImage(tooLarge, false));
  ASSERT_EQ(Messages.size(), 7u);
  EXPECT_EQ(Messages[0], "File " + missing + " does not exist");
  EXPECT_EQ(Messages[1], "Load Error : File \"" + unknown + "\" is unknown format.");
  EXPECT_EQ(Messages[2], "Load Error : File \"" + corrupt + "\" is corrupted.");
  EXPECT_EQ(Messages[3], "Load Error : File \"" + noDoc + "\" is not a Corvalin Pattern Loom document.");
  EXPECT_EQ(Messages[4], "Load Error : File \"" + corruptDoc + "\" is corrupted.");
  EXPECT_EQ(Messages[5], unreadable + " is not a file: a folder, a pipe or a device cannot be opened.");
  EXPECT_EQ(Messages[6], "Load Error : File \"" + tooLarge +
                             "\" is too large (20000 x 20000 pixels take 1526 MiB; the memory limit for a picture is "
                             "1024 MiB)");
  QApplication::processEvents();
  EXPECT_TRUE(form->Views().empty());
  EXPECT_NE(form->CreateNewImage(5, 5, 0), nullptr);  // still working
}

TEST_F(MainFormTest, ThePictureMemoryLimitIsASetting) {
  {
    TMemIniFile ini(DefaultSettingsIniPath());
    ini.WriteInteger("QTX", "PictureMemoryMB", 16);
    ini.UpdateFile();
  }
  form->RestoreSettings();
  EXPECT_EQ(ProgramState().PictureMemoryBudget, int64_t(16) << 20);
  std::string claim = EncodePng(TBitmap32(1, 1));
  for (const size_t at : {16, 20}) claim.replace(at, 4, std::string("\0\0\x10\0", 4));  // 4096 x 4096
  const std::string big = Fixture("big.png", claim);
  EXPECT_FALSE(form->OpenImage(big, false));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("the memory limit for a picture is 16 MiB"), std::string::npos) << Messages[0];
  // A document's layers are held to it as well: a 2100 x 2100 layer (its
  // pixels zeros, left unwritten) is refused before it is made.
  TByteWriter w;
  w.Bytes("\xFF\xD8\xFF\xD9");  // stands in for the preview
  w.Int32(2);
  w.Int32(2);
  w.Bytes(std::string(16, '\0'));
  w.Int32(2100);
  w.Int32(2100);
  const std::string head = w.Take();
  const uint64_t keysAt = head.size() + uint64_t(2100) * 2100 * 4;
  const std::string keys = EncodeText("[Info]\r\nLC=1\r\n", TTextEncoding::Utf16LE);
  TByteWriter tail;
  tail.Bytes(keys);
  tail.U32(4);
  tail.U32(uint32_t(keysAt));
  const std::string doc = Fixture("big layer.qtx", head);
  std::filesystem::resize_file(doc, keysAt);
  std::ofstream(doc, std::ios::binary | std::ios::app) << tail.Data();
  EXPECT_FALSE(form->OpenImage(doc, false));
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1], "Load Error : File \"" + doc + "\" is too large (2100 x 2100 pixels take 17 MiB; the memory "
                         "limit for a picture is 16 MiB)");
  QApplication::processEvents();
  EXPECT_TRUE(form->Views().empty());
}

TEST_F(MainFormTest, CloseQueryAsksForModifiedDocuments) {
  TView* v = form->CreateNewImage(5, 5, 0xFFFFFFFFu);
  // Unmodified: closes without a question.
  EXPECT_TRUE(form->CloseView(v));
  EXPECT_TRUE(Questions.empty());

  v = form->CreateNewImage(5, 5, 0xFFFFFFFFu);
  v->Doc().UndoRedo().BeginModify();
  v->Doc().UndoRedo().EndModify();
  Answer = QMessageBox::Cancel;
  EXPECT_FALSE(form->CloseView(v));
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], " Save this Image <Untitled-2>  before closing?");
  // Yes, but the save cannot happen: the window stays and the work is kept.
  Answer = QMessageBox::Yes;
  v->OnSave = [](TView&) { return false; };
  EXPECT_FALSE(form->CloseView(v));
  EXPECT_TRUE(v->Doc().UndoRedo().Modified());
  // Yes with a successful save closes.
  v->OnSave = [](TView& view) {
    view.Doc().UndoRedo().SetModified(false);
    return true;
  };
  EXPECT_TRUE(form->CloseView(v));

  v = form->CreateNewImage(5, 5, 0xFFFFFFFFu);
  v->Doc().UndoRedo().SetModified(true);
  Answer = QMessageBox::No;
  EXPECT_TRUE(form->CloseView(v));
}

// Ctrl+F4 closes the active document as its own close button does: the
// save question for a changed picture (Cancel keeps it), none for a clean
// one. The command is the File menu's "C&lose", which shows the key; without
// a document it is disabled.
TEST_F(MainFormTest, CtrlF4ClosesTheActiveDocumentWithTheSaveQuestion) {
  ASSERT_NE(form->mClose, nullptr);
  EXPECT_TRUE(form->FileMenu->actions().contains(form->mClose));
  EXPECT_EQ(form->mClose->text(), QString("C&lose"));
  EXPECT_EQ(form->mClose->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
  TView* clean = form->CreateNewImage(5, 5, 0xFFFFFFFFu);
  TView* changed = form->CreateNewImage(5, 5, 0xFFFFFFFFu);
  changed->Doc().UndoRedo().SetModified(true);
  ASSERT_EQ(form->ActiveView(), changed);
  form->AppEventsIdle();
  EXPECT_TRUE(form->mClose->isEnabled());
  // The document window's own menu shows the same key for its Close.
  QMdiSubWindow* sub = form->MDIArea->activeSubWindow();
  ASSERT_TRUE(sub && sub->systemMenu());
  QAction* frameClose = nullptr;
  for (QAction* a : sub->systemMenu()->actions())
    if (a->property("qtxEnglishCaption").toString() == "&Close") frameClose = a;
  ASSERT_NE(frameClose, nullptr);
  EXPECT_EQ(frameClose->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
  form->activateWindow();
  ASSERT_TRUE(test::WaitActive(form.get()));
  auto ctrlF4 = [this] {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == form.get() ? focus : form.get(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  };

  Answer = QMessageBox::Cancel;
  ctrlF4();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], " Save this Image <Untitled-2>  before closing?");
  ASSERT_EQ(form->Views().size(), 2u);
  EXPECT_EQ(form->ActiveView(), changed);

  Answer = QMessageBox::No;
  ctrlF4();
  EXPECT_EQ(Questions.size(), 2u);
  ASSERT_EQ(form->Views().size(), 1u);
  EXPECT_EQ(form->ActiveView(), clean);

  ctrlF4();
  EXPECT_EQ(Questions.size(), 2u);  // a clean picture closes without a question
  EXPECT_TRUE(form->Views().empty());
  form->AppEventsIdle();
  EXPECT_FALSE(form->mClose->isEnabled());
}

TEST_F(MainFormTest, SaveMarksUnmodifiedOnlyAfterTheWriteSucceeded) {
  TView* v = form->CreateNewImage(5, 5, 0xFFFFFFFFu);
  v->Doc().UndoRedo().SetModified(true);
  v->Doc().FileName = (dir / "no-such-folder" / "x.qtx").string();
  EXPECT_FALSE(form->SaveDocument(*v));
  EXPECT_TRUE(v->Doc().UndoRedo().Modified());
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("is not saved."), std::string::npos);
  v->Doc().FileName = (dir / "x.qtx").string();
  EXPECT_TRUE(form->SaveDocument(*v));
  EXPECT_FALSE(v->Doc().UndoRedo().Modified());
}

TEST_F(MainFormTest, SettingsAndRecentFilesSurviveARestart) {
  form->RestoreSettings();
  form->AddRecentFile("/tmp/a.png");
  form->AddRecentFile("/tmp/b.png");
  form->AddRecentFile("/TMP/A.PNG");  // the same file in other letter case moves to the top
  form->ToolBarWindow->hide();
  ProgramState().FlagToolBarWindow = false;
  form->ToolBarWindow->setFloating(true);
  form->StoreSettings();
  form.reset();
  ResetProgramState();
  form = std::make_unique<TMainFormQTX>();
  form->RestoreSettings();
  EXPECT_EQ(form->RecentFiles(), (std::vector<std::string>{"/TMP/A.PNG", "/tmp/b.png"}));
  EXPECT_FALSE(ProgramState().FlagToolBarWindow);
  EXPECT_TRUE(form->ToolBarWindow->isFloating());  // stored as "nil", comes back floating
  TMemIniFile ini(DefaultSettingsIniPath());
  EXPECT_EQ(ini.ReadString("TMainFormQTX", "ToolBarWindowParent", ""), "nil");
  EXPECT_EQ(ini.ReadString("QTX", "Install", ""), GetExeFolder().string());
}

TEST_F(MainFormTest, TheLayerPaletteComesBackAfterAnExitFromTheTiledView) {
  // The full-screen tiled view hides the palette for a while; only the
  // palette's own close keeps it closed at the next start.
  form->CreateNewImage(64, 48, 0xFF000000u);
  form->mnLayerPalette->trigger();
  ASSERT_TRUE(form->LayerPaletteDock->isVisible());
  form->mnTestTextureTile->trigger();
  ASSERT_TRUE(ProgramState().TiledViewShown);
  ASSERT_FALSE(form->LayerPaletteDock->isVisible());
  form->StoreSettings();
  EXPECT_TRUE(TMemIniFile(DefaultSettingsIniPath()).ReadBool("TMainFormQTX", "ShowLayerPalette_Checked", false));
  form->mnTestTextureTile->trigger();
  ASSERT_TRUE(test::WaitFor([&] { return form->LayerPaletteDock->isVisible(); }));
  form->LayerPaletteDock->close();
  form->StoreSettings();
  EXPECT_FALSE(TMemIniFile(DefaultSettingsIniPath()).ReadBool("TMainFormQTX", "ShowLayerPalette_Checked", true));
}

// ------------------------------------------------------------- start-up check

TEST_F(MainFormTest, TheStartUpCheckMaximisesFromTheStoredPlacement) {
  struct Case {
    const char* flags;
    const char* showCmd;
    bool maximized;
  } cases[] = {{"2", "3", true}, {"0", "3", false}, {"2", "1", false}, {nullptr, nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flags ? c.flags : "-") + "/" + (c.showCmd ? c.showCmd : "-"));
    form.reset();
    std::filesystem::remove(DefaultSettingsIniPath());
    if (c.flags) {
      TMemIniFile ini(DefaultSettingsIniPath());
      ini.WriteString("TMainFormQTX", "Flags", c.flags);
      ini.WriteString("TMainFormQTX", "ShowCmd", c.showCmd);
      ini.UpdateFile();
    }
    form = std::make_unique<TMainFormQTX>();
    // No welcome window from the check: shown before the window's first turn
    // (the check runs here at once, not a moment after the show), it would
    // wait for the keyboard that the palettes coming up after it take.
    form->ShowWelcomeWindow = nullptr;
    form->RestoreSettings();
    form->show();
    // The placement gives the size; the state waits for the check.
    EXPECT_FALSE(form->isMaximized());
    EXPECT_TRUE(form->Timer4->isActive());
    form->Timer4Timer(false);  // stopped without firing: nothing else
    EXPECT_FALSE(form->Timer4->isActive());
    EXPECT_FALSE(form->isMaximized());
    form->Timer4Timer(true);
    EXPECT_EQ(form->isMaximized(), c.maximized);
  }
}

TEST_F(MainFormTest, TheStartUpCheckShowsTheWelcomeUnlessStartedForTheHostEditor) {
  int shown = 0;
  form->ShowWelcomeWindow = [&] { ++shown; };
  form->Timer4Timer(false);
  EXPECT_EQ(shown, 0);
  form->Timer4Timer(true);
  EXPECT_EQ(shown, 1);
  // The host editor's layer file opened...
  TBitmap32 pic(4, 4);
  pic.Clear(0xFF102030u);
  const std::string layer = (dir / "PhotoFiltre_Layer.png").string();
  SaveBitmap32ToPng(layer, pic);
  ASSERT_TRUE(form->OpenImage(layer, false));
  EXPECT_TRUE(ProgramState().StartedByHostEditor);
  form->Timer4Timer(true);
  EXPECT_EQ(shown, 1);
  // ... or still waiting on the command line.
  ProgramState().StartedByHostEditor = false;
  ProgramState().CommandLine = {layer};
  ProgramState().CommandLineCount = 1;
  form->Timer4Timer(true);
  EXPECT_EQ(shown, 1);
  for (TView* v : form->Views()) v->Doc().FromHost2 = false;  // no answer to the host at the end
}

// The tool palette shown but not yet on the screen (a busy window manager):
// the check waits for it, so that the focus it hands the palette is not given
// after the welcome window has come up, and then goes on.
TEST_F(MainFormTest, TheStartUpCheckWaitsForThePaletteToBeOnTheScreen) {
  int shown = 0;
  form->ShowWelcomeWindow = [&] { ++shown; };
  TToolPal& pal = ToolPal();
  pal.hide();
  ASSERT_TRUE(test::WaitFor([&] { return !pal.windowHandle()->isExposed(); }));
  pal.show();  // the window system's exposure is still to come
  ASSERT_FALSE(pal.windowHandle()->isExposed());
  form->Timer4Timer(true);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(form->Timer4->isActive());
  ASSERT_TRUE(test::WaitFor([&] { return shown == 1; }));
  EXPECT_TRUE(pal.windowHandle()->isExposed());
  EXPECT_FALSE(form->Timer4->isActive());
}

TEST_F(MainFormTest, HandedOverFilesOpenOneByOne) {
  TBitmap32 pic(3, 3);
  pic.Clear(0xFF00FF00u);
  const std::string a = Fixture("one.bmp", EncodeBmp32(pic));
  const std::string b = Fixture("two.bmp", EncodeBmp32(pic));
  ProgramState().PendingFiles = {a, b};
  form->AppEventsIdle();
  EXPECT_EQ(form->Views().size(), 2u);
  EXPECT_TRUE(ProgramState().PendingFiles.empty());
  EXPECT_FALSE(ProgramState().OpenExternalFileBusy);
  // Each opened file has its tab in the shown window list.
  form->AppEventsIdle();
  EXPECT_TRUE(form->ToolBarWindow->isVisible());
  EXPECT_EQ(form->TabControlWindow->count(), 2);
  EXPECT_EQ(form->RecentFiles().front(), b);
}

// An old document: a 16 x 16 background and two layers, the first placed by its keys.
struct TOldDocument {
  TBitmap32 Background = test::NoiseBitmap(16, 16, 5);
  TBitmap32 Lower = test::NoiseBitmap(5, 4, 6);
  TBitmap32 Upper = test::NoiseBitmap(3, 7, 7);
  std::string Bytes() const {
    return test::old::Container(Background, {Lower, Upper}, "[Info]\r\nL1=2\r\nT1=3\r\nR1=7\r\nB1=7\r\nM1=99\r\n");
  }
};

void ExpectOldDocument(TView* v, const TOldDocument& old) {
  ASSERT_NE(v, nullptr);
  const TDocument& d = v->Doc();
  EXPECT_TRUE(test::SamePixels(d.Background, old.Background));
  ASSERT_EQ(d.LayerCount(), 2);
  EXPECT_TRUE(test::SamePixels(d.Layer(0)->Bitmap, old.Lower));
  EXPECT_TRUE(test::SamePixels(d.Layer(1)->Bitmap, old.Upper));
  EXPECT_EQ(dynamic_cast<TBitmapLayerPlus*>(d.Layer(0))->LayerName, "Layer 1");
  EXPECT_EQ(dynamic_cast<TBitmapLayerPlus*>(d.Layer(1))->LayerName, "Layer 2");
  EXPECT_EQ(d.Layer(0)->Location, (TFloatRect{2, 3, 7, 7}));
  EXPECT_EQ(d.Layer(0)->Bitmap.MasterAlpha, 99);
  EXPECT_EQ(d.Selection(), nullptr);
}

TEST_F(MainFormTest, OpensAnOldDocumentInAWindow) {
  const TOldDocument old;
  const std::string path = Fixture("old.qtx", old.Bytes());
  ASSERT_TRUE(form->OpenImage(path, false));
  ASSERT_EQ(form->Views().size(), 1u);
  TView* v = form->ActiveView();
  ExpectOldDocument(v, old);
  EXPECT_EQ(v->Doc().FileName, path);
  EXPECT_NE(v->windowTitle().toStdString().find("old.qtx"), std::string::npos);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormTest, ABrokenOldDocumentGivesTheLoadErrorAndNoWindow) {
  const std::string good = TOldDocument().Bytes();
  // The bitmap stream cut in the layers, the trailer kept.
  const size_t P = EncodeBmp32(TOldDocument().Background).size();
  const std::string path = Fixture("old.qtx", good.substr(0, P + 1200) + good.substr(good.size() - 4));
  EXPECT_FALSE(form->OpenImage(path, false));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Load Error : File \"" + path + "\" is corrupted.");
  // Not even a window made and closed again.
  EXPECT_TRUE(form->MDIArea->findChildren<QMdiSubWindow*>().empty());
  EXPECT_EQ(form->ActiveView(), nullptr);
}

TEST_F(MainFormTest, RevertRereadsAnOldDocumentInItsOwnWindow) {
  const TOldDocument old;
  const std::string path = Fixture("old.qtx", old.Bytes());
  ASSERT_TRUE(form->OpenImage(path, false));
  TView* v = form->ActiveView();
  v->Doc().DeleteLayer(0);
  v->Doc().Background.Clear(0xFF000000u);
  v->Doc().UndoRedo().SetModified(true);
  QAction* revert = form->findChild<QAction*>("mRevert");
  ASSERT_NE(revert, nullptr);
  revert->setEnabled(true);
  revert->trigger();
  ASSERT_EQ(form->Views().size(), 1u);
  EXPECT_EQ(form->ActiveView(), v);
  ExpectOldDocument(v, old);
  EXPECT_FALSE(v->Doc().UndoRedo().Modified());
  EXPECT_TRUE(Messages.empty());
}

// ------------------------------------------------------------- newer documents

// A document container whose key text names a later version than this program's.
std::string NewerContainer() {
  TDocument doc(std::filesystem::temp_directory_path());
  doc.Background.SetSize(4, 4);
  doc.Background.Clear(0xFF336699u);
  const std::string bytes = EncodeContainer(doc);
  TByteReader trailer(bytes, bytes.size() - 8);
  const uint32_t J = trailer.U32();
  const uint32_t T = trailer.U32();
  TByteWriter w;
  w.Bytes(bytes.data(), T);
  w.Bytes(EncodeText("[Info]\r\nQTX=" + std::to_string(QtxFormatVersion + 1) + "\r\n", TTextEncoding::Utf16LE));
  w.U32(J);
  w.U32(T);
  return w.Take();
}

TEST_F(MainFormTest, ANewerDocumentIsRefusedBeforeAnyWindowIsMade) {
  const std::string path = Fixture("newer.qtx", NewerContainer());
  int windowsShown = 0;
  QObject::connect(form->MDIArea, &QMdiArea::subWindowActivated, form.get(), [&](QMdiSubWindow* w) {
    if (w) ++windowsShown;
  });
  EXPECT_FALSE(form->OpenImage(path, false));
  EXPECT_EQ(windowsShown, 0);
  EXPECT_TRUE(form->Views().empty());
  EXPECT_EQ(Messages, (std::vector<std::string>{"This version of Corvalin Pattern Loom \n\r is not compatible with "
                                                "this file.\n\rPlease visit the Corvalin Web Site and upgrade it."}));
  EXPECT_EQ(form->TabControlWindow->count(), 0);
}

// A document of more layers than a document may have is read and refused
// before a window is made for it; the document open stays in front.
TEST_F(MainFormTest, ADocumentPastItsBoundsIsRefusedBeforeAnyWindowIsMade) {
  // A 1 x 1 background and one empty layer more than the most.
  TByteWriter w;
  w.Bytes("\xFF\xD8\xFF\xD9");  // stands in for the preview
  w.Int32(1);
  w.Int32(1);
  w.U32(0xFF102030u);
  for (int i = 0; i <= kMaxLayers; ++i) w.Bytes(std::string(8, '\0'));
  const uint32_t T = uint32_t(w.Position());
  w.Bytes(EncodeText("[Info]\r\nLC=" + std::to_string(kMaxLayers + 1) + "\r\n", TTextEncoding::Utf16LE));
  w.U32(4);
  w.U32(T);
  const std::string path = Fixture("many layers.qtx", w.Take());
  TView* open = form->CreateNewImage(8, 6, 0xFF102030u);
  int windowsShown = 0;
  QObject::connect(form->MDIArea, &QMdiArea::subWindowActivated, form.get(), [&](QMdiSubWindow* w) {
    if (w) ++windowsShown;
  });
  EXPECT_FALSE(form->OpenImage(path, false));
  EXPECT_EQ(windowsShown, 0);
  EXPECT_EQ(form->Views().size(), 1u);
  EXPECT_EQ(form->ActiveView(), open);
  EXPECT_EQ(Messages, (std::vector<std::string>{"Load Error : File \"" + path + "\" holds " +
                                                std::to_string(kMaxLayers + 1) + " layers, more than the " +
                                                std::to_string(kMaxLayers) + " a document may have"}));
}

// ------------------------------------------------------------- revert

TEST_F(MainFormTest, RevertIsOfferedForAModifiedDocumentWhoseFileExists) {
  auto revertOffered = [&] {
    form->AppEventsIdle();
    const bool idle = form->mRevert->isEnabled();
    form->mRevert->setEnabled(!idle);
    emit form->FileMenu->aboutToShow();  // the File menu decides again as it opens
    EXPECT_EQ(form->mRevert->isEnabled(), idle);
    return idle;
  };
  EXPECT_FALSE(revertOffered());  // no document
  TView* v = form->CreateNewImage(6, 4, 0xFF102030u);
  v->Doc().UndoRedo().SetModified(true);
  EXPECT_FALSE(revertOffered());  // no file yet
  const std::string path = (dir / "r.bmp").string();
  ASSERT_TRUE(form->WriteDocument(*v, path));
  EXPECT_FALSE(revertOffered());  // saved: nothing to go back to
  v->Doc().UndoRedo().SetModified(true);
  EXPECT_TRUE(revertOffered());
  std::filesystem::rename(path, dir / "moved.bmp");
  EXPECT_FALSE(revertOffered());  // the file is gone
}

TEST_F(MainFormTest, RevertReloadsTheFileIntoTheSameWindow) {
  // A document with a layer, saved, then changed.
  TView* v = form->CreateNewImage(8, 6, 0xFF102030u);
  v->Doc().NewBitmapLayer(4, 4)->LayerName = "Kept";
  const std::string path = (dir / "doc.qtx").string();
  ASSERT_TRUE(form->WriteDocument(*v, path));
  {
    ModifyScope change(v->Doc().UndoRedo());
    v->Doc().Background.Clear(0xFFFFFFFFu);
    DeleteSelectedLayer(v->Doc(), false);
  }
  ASSERT_TRUE(v->Doc().UndoRedo().Modified());
  form->AppEventsIdle();
  ASSERT_TRUE(form->mRevert->isEnabled());
  form->mRevert->trigger();
  ASSERT_EQ(form->Views(), (std::vector<TView*>{v}));
  EXPECT_EQ(v->Doc().Background.Pixel(3, 3), 0xFF102030u);
  ASSERT_EQ(v->Doc().LayerCount(), 1);
  EXPECT_EQ(dynamic_cast<TBitmapLayerPlus*>(v->Doc().Layer(0))->LayerName, "Kept");
  EXPECT_EQ(v->Doc().FileName, path);
  EXPECT_FALSE(v->Doc().UndoRedo().Modified());
  EXPECT_TRUE(Questions.empty());
  EXPECT_TRUE(Messages.empty());

  // A file that can no longer be read: the message, and the changes stay
  // with their unsaved mark.
  {
    ModifyScope change(v->Doc().UndoRedo());
    v->Doc().Background.Clear(0xFFFFFFFFu);
  }
  test::WriteBytes(path, "not a document any more");
  form->mnRevertClick();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Load Error : File \"" + path + "\" is corrupted.");
  EXPECT_EQ(v->Doc().Background.Pixel(3, 3), 0xFFFFFFFFu);
  EXPECT_TRUE(v->Doc().UndoRedo().Modified());
  EXPECT_EQ(form->Views().size(), 1u);
}

// ------------------------------------------------------------- save as

// Answers the next file dialogs with a file type and a typed name, and notes
// the folder and name each dialog proposed.
struct TSaveAsAnswer {
  QString Filter;
  std::filesystem::path Folder;  // the folder the user goes to
  std::string Typed;             // the name typed there
  QString ProposedFolder, ProposedName;
};

void AnswerFileDialogs(TSaveAsAnswer& answer) {
  SetFileDialogHandler([&answer](QFileDialog& d) {
    answer.ProposedFolder = d.directory().absolutePath();
    answer.ProposedName = d.selectedFiles().isEmpty() ? QString() : QFileInfo(d.selectedFiles().first()).fileName();
    d.selectNameFilter(answer.Filter);
    d.setDirectory(QString::fromStdString(answer.Folder.string()));
    d.selectFile(QString::fromStdString(answer.Typed));
    return int(QDialog::Accepted);
  });
}

TEST_F(MainFormTest, SaveAsWritesTheTypedFormatWhenItIsOneWeWrite) {
  TView* v = form->CreateNewImage(5, 4, 0xFF204060u);
  v->Doc().NewBitmapLayer(2, 2);
  struct Case {
    const char* filter;
    const char* typed;
    const char* written;
    std::string magic;
  } cases[] = {
      {"Portable Network Graphics (*.png)", "a.qtx", "a.qtx", "\xFF\xD8"},  // the container starts with its preview
      {"Portable Network Graphics (*.png)", "b", "b.png", "\x89PNG"},
      {"Corvalin Picture (*.qtx)", "c.jpeg", "c.jpeg", "\xFF\xD8"},
      {"GIF Image (*.gif)", "d.BMP", "d.BMP", "BM"},
      {"TIF Image (*.tif *.tiff)", "e.v2", "e.v2.tif", "II*"},
      {"Bitmaps (*.bmp)", "f.ico", "f.ico.bmp", "BM"},
  };
  TSaveAsAnswer answer;
  answer.Folder = dir.Path;
  AnswerFileDialogs(answer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    answer.Filter = c.filter;
    answer.Typed = c.typed;
    v->Doc().UndoRedo().SetModified(true);
    ASSERT_TRUE(form->SaveAsDocument(*v));
    const std::string written = (dir / c.written).string();
    EXPECT_EQ(v->Doc().FileName, written);
    EXPECT_EQ(test::ReadBytes(written).substr(0, c.magic.size()), c.magic);
    EXPECT_FALSE(v->Doc().UndoRedo().Modified());
    EXPECT_EQ(form->TabControlWindow->tabText(0), QString(c.written));
  }
  // The typed ".qtx" kept the layers.
  TDocument back(dir.Path);
  ASSERT_EQ(LoadTexture2(back, dir / "a.qtx", false), TLoadResult::Loaded);
  EXPECT_EQ(back.LayerCount(), 1);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormTest, SaveAsStartsInTheDocumentsFolder) {
  std::filesystem::create_directories(dir / "pictures");
  TBitmap32 pic(3, 3);
  pic.Clear(0xFF00FF00u);
  const auto file = dir / "pictures" / "leaf.bmp";
  test::WriteBytes(file, EncodeBmp32(pic));
  ASSERT_TRUE(form->OpenImage(file.string(), false));
  TSaveAsAnswer answer{"Bitmaps (*.bmp)", dir / "pictures", "copy.bmp", {}, {}};
  AnswerFileDialogs(answer);
  ASSERT_TRUE(form->SaveAsDocument(*form->ActiveView()));
  EXPECT_EQ(answer.ProposedFolder, QString::fromStdString((dir / "pictures").string()));
  EXPECT_EQ(answer.ProposedName, QString("leaf"));
}

TEST_F(MainFormTest, AFailedSaveAsKeepsTheNameAndSaysWhy) {
  TView* v = form->CreateNewImage(5, 4, 0xFF204060u);
  v->Doc().UndoRedo().SetModified(true);
  test::WriteBytes(dir / "plainfile", "x");
  struct Case {
    const char* typed;
    const char* reason;
  } cases[] = {
      {"no-such-folder/x.png", "No such file or directory"},
      {"no-such-folder/x.qtx", "No such file or directory"},
      {"plainfile/x.bmp", "Not a directory"},
  };
  TSaveAsAnswer answer;
  answer.Filter = "Portable Network Graphics (*.png)";
  answer.Folder = dir.Path;
  AnswerFileDialogs(answer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Messages.clear();
    answer.Typed = c.typed;
    EXPECT_FALSE(form->SaveAsDocument(*v));
    EXPECT_EQ(v->Doc().FileName, "Untitled-1");
    EXPECT_EQ(v->windowTitle(), QString("Untitled-1 (100%) 5x4"));
    EXPECT_EQ(form->TabControlWindow->tabText(0), QString("Untitled-1"));
    EXPECT_TRUE(v->Doc().UndoRedo().Modified());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].rfind("System Error : File \"" + (dir / c.typed).string() + "\" is not saved.\n", 0), 0u)
        << Messages[0];
    EXPECT_NE(Messages[0].find(c.reason), std::string::npos) << Messages[0];
  }
}

// ------------------------------------------------------------- commands without handlers

// The enabled entries of the menus and tool bars that do nothing.
QStringList EnabledWithoutHandler(TMainFormQTX& form) {
  QStringList faults;
  for (QAction* a : CommandActions(form)) {
    if (a->isEnabled() && !HasHandler(*a)) faults << a->objectName() + " \"" + a->text() + "\"";
  }
  return faults;
}

TEST_F(MainFormTest, NoEnabledCommandIsWithoutAHandler) {
  // The walk reaches menu entries, submenu entries and tool-bar buttons.
  const std::vector<QAction*> all = CommandActions(*form);
  for (QAction* a : {form->mRevert, form->mCut, form->tbbTextLayer, form->mSetSize,
                     form->findChild<QAction*>("btnApply"), form->findChild<QAction*>("mnEditText")})
    EXPECT_NE(std::find(all.begin(), all.end(), a), all.end()) << a->objectName().toStdString();
  EXPECT_EQ(EnabledWithoutHandler(*form), QStringList()) << "at start";
  form->AppEventsIdle();
  EXPECT_EQ(EnabledWithoutHandler(*form), QStringList()) << "without a document";
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  v->Doc().NewBitmapLayer(5, 5);
  form->AppEventsIdle();
  EXPECT_EQ(EnabledWithoutHandler(*form), QStringList()) << "with a document";
  for (QMenu* menu : form->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
  form->AppEventsIdle();
  EXPECT_EQ(EnabledWithoutHandler(*form), QStringList()) << "after every menu was opened";
  // The clipboard entries have their handlers: Cut and Copy work on a document.
  for (QAction* a : {form->mCut, form->mCopy, form->mPasteLayer, form->mPasteImage})
    EXPECT_TRUE(HasHandler(*a)) << a->objectName().toStdString();
  EXPECT_TRUE(form->mCut->isEnabled());
  EXPECT_TRUE(form->mCopy->isEnabled());
}

// ------------------------------------------------------------- hints, tool bar, undo keys

// The long part of a hint shows in the message panel while the mouse is over
// a tool-bar button or a menu item, of this window or of the tool palette;
// the idle text comes back when the mouse leaves or the menu closes. The
// short part is the button's tool tip.
TEST_F(MainFormTest, TheLongPartOfAHintShowsInTheMessagePanel) {
  const QString idle = QString::fromStdString(ProgramState().IdleHintText);
  // The mouse over a point of a widget, as its window's system reports it.
  // What the window system reported before comes first: the enter that a
  // closed menu's hiding queues for the window under the pointer, handled
  // after the move, would take the pointer from the widget it is over
  // without a leave, and that widget's hint would stay.
  const auto hover = [](QWidget* w, QPoint at) {
    QApplication::processEvents();
    QWidget* top = w->window();
    QTest::mouseMove(top->windowHandle(), w->mapTo(top, at));
  };
  ASSERT_EQ(form->MessagePanel->text(), idle);
  const QPoint away = form->MDIArea->rect().center();
  QWidget* text = form->ToolBar1->widgetForAction(form->tbbTextLayer);
  ASSERT_NE(text, nullptr);
  const struct {
    const char* Hint;
    const char* Tip;
    const char* Panel;
  } cases[] = {
      {"Add a text to your image.", "Add a text to your image.", "Add a text to your image."},
      {"Text|Add a text to your image.", "Text", "Add a text to your image."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Hint);
    SetHint(*form->tbbTextLayer, c.Hint);
    EXPECT_EQ(text->toolTip(), c.Tip);
    hover(text, text->rect().center());
    EXPECT_TRUE(test::WaitFor([&] { return form->MessagePanel->text() == c.Panel; }))
        << form->MessagePanel->text().toStdString();
    hover(form->MDIArea, away);
    EXPECT_TRUE(test::WaitFor([&] { return form->MessagePanel->text() == idle; }));
  }

  // A menu item, its menu opened from the menu bar.
  QMenuBar* bar = form->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->HelpMenu->menuAction()).center());
  ASSERT_TRUE(test::WaitFor([&] { return form->HelpMenu->isVisible(); }));
  const QRect item = form->HelpMenu->actionGeometry(form->mnFilterLibrary);
  hover(form->HelpMenu, item.center() - QPoint(4, 0));
  hover(form->HelpMenu, item.center());
  EXPECT_TRUE(test::WaitFor([&] { return form->MessagePanel->text() == "You can download more filters"; }))
      << form->MessagePanel->text().toStdString();
  form->HelpMenu->close();
  EXPECT_TRUE(test::WaitFor([&] { return form->MessagePanel->text() == idle; }));

  // A button of the tool palette, a window of its own: "Generate|Generate the
  // texture." The palette is unrolled and pinned once the start-up check has
  // handed it the focus, so that no change of the active window rolls it up
  // under the mouse.
  ASSERT_TRUE(test::WaitFor([&] { return !form->Timer4->isActive(); }));
  TToolPal& pal = ToolPal();
  pal.SetPinned(true);
  if (pal.RolledUp()) pal.RollUp();
  ASSERT_TRUE(test::WaitFor([&] { return pal.btnEngage->isVisible() && !pal.RolledUp(); }));
  EXPECT_EQ(pal.btnEngage->toolTip(), "Generate");
  hover(pal.btnEngage, pal.btnEngage->rect().center());
  EXPECT_TRUE(test::WaitFor([&] { return form->MessagePanel->text() == "Generate the texture."; }))
      << form->MessagePanel->text().toStdString();
  hover(pal.btnEngage->parentWidget(), QPoint(1, 1));
  EXPECT_TRUE(test::WaitFor([&] { return form->MessagePanel->text() == idle; }));
  pal.SetPinned(false);
}

// A window that closes while the mouse is over one of its controls takes
// that control's hint along: the 3D preview, closed by its "Create New
// Image" with the mouse over its view, leaves the idle text in the panel.
TEST_F(MainFormTest, AHintLeavesTheMessagePanelWithTheWindowThatGoes) {
  const QString idle = QString::fromStdString(ProgramState().IdleHintText);
  form->CreateNewImage(40, 30, 0xFF336699u);
  TRender3DForm& preview = Render3DForm();
  QString shownOver;
  const bool answered = test::AnswerModal([this] { form->mn3DPreviewClick(); }, [&](QDialog&) {
    QWidget* view = preview.PanelView;
    // The mouse comes in from the window's corner onto the view.
    EXPECT_TRUE(test::WaitActive(&preview));
    QApplication::processEvents();
    QTest::mouseMove(preview.windowHandle(), QPoint(1, 1));
    QApplication::processEvents();
    QTest::mouseMove(preview.windowHandle(), view->mapTo(&preview, view->rect().center()));
    if (test::WaitFor([&] { return form->MessagePanel->text() != idle; })) shownOver = form->MessagePanel->text();
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(answered);
  EXPECT_EQ(shownOver.toStdString(), LongHint(HintOf(*preview.PanelView)).toStdString());
  EXPECT_TRUE(test::WaitFor([&] { return form->MessagePanel->text() == idle; }))
      << form->MessagePanel->text().toStdString();
  Messages.clear();  // without a GL context the preview says so
}

// The main tool bar holds, after Undo and Redo, "Make a Selection" (down
// while the active document draws a rectangle), the text button and the tool
// palette's button; "Crop to Selection" is in the Image menu as well as in
// the Selection menu.
TEST_F(MainFormTest, TheMainToolBarHasTheSelectionAndPaletteButtonsAndImageCrops) {
  QStringList order;
  for (QAction* a : form->ToolBar1->actions())
    if (!a->isSeparator()) order << a->objectName();
  EXPECT_EQ(order, QStringList({"mNew1", "mOpen1", "mSave", "mCut", "mCopy", "mPasteLayer", "mUndo", "mRedo",
                                "mMakeSelection", "tbbTextLayer", "mToolPalette"}));
  TView* first = form->CreateNewImage(60, 40, 0xFF102030u);
  TView* second = form->CreateNewImage(60, 40, 0xFF304050u);
  form->AppEventsIdle();
  auto* selection = qobject_cast<QToolButton*>(form->ToolBar1->widgetForAction(form->mMakeSelection));
  ASSERT_NE(selection, nullptr);
  ASSERT_TRUE(selection->isVisible() && selection->isEnabled());
  selection->click();
  EXPECT_EQ(second->Doc().Mode, tmMakeSelect);
  EXPECT_TRUE(selection->isChecked());
  auto activate = [&](TView* v) {
    for (QMdiSubWindow* sub : form->MDIArea->subWindowList())
      if (sub->widget() == v) form->MDIArea->setActiveSubWindow(sub);
    form->AppEventsIdle();
  };
  activate(first);
  EXPECT_FALSE(selection->isChecked());
  activate(second);
  EXPECT_TRUE(selection->isChecked());
  selection->click();
  EXPECT_EQ(second->Doc().Mode, tmSelect);
  EXPECT_FALSE(selection->isChecked());

  ToolPal().hide();
  auto* palette = qobject_cast<QToolButton*>(form->ToolBar1->widgetForAction(form->mToolPalette));
  ASSERT_NE(palette, nullptr);
  EXPECT_FALSE(form->mToolPalette->icon().isNull());
  palette->click();
  EXPECT_TRUE(test::WaitFor([] { return ToolPal().isVisible(); }));

  // The Image menu's "Crop to Selection" follows the pending selection.
  auto* crop = form->mnImage->findChild<QAction*>("mnCrop2");
  ASSERT_NE(crop, nullptr);
  ASSERT_TRUE(form->mnImage->actions().contains(crop));
  EXPECT_EQ(crop->text(), form->mCrop->text());
  emit form->mnImage->aboutToShow();
  EXPECT_FALSE(crop->isEnabled());
  TDocument& d = second->Doc();
  SelectAll(d);
  d.Selection()->Location = TFloatRect{8, 6, 40, 30};
  form->AfterLayerChange(*second);
  emit form->mnImage->aboutToShow();
  ASSERT_TRUE(crop->isEnabled());
  crop->trigger();
  EXPECT_EQ(d.Background.Width(), 32);
  EXPECT_EQ(d.Background.Height(), 24);
  EXPECT_EQ(d.Selector, -1);
}

// Undo and Redo reach the image by their keys whatever control of the main
// window has the focus: the zoom box's own text undo does not take them.
TEST_F(MainFormTest, UndoAndRedoKeysReachTheImageFromEveryControl) {
  TView* v = form->CreateNewImage(20, 20, 0xFF000000u);
  TDocument& d = v->Doc();
  {
    ModifyScope scope(d.UndoRedo());
  }
  d.Background.Clear(0xFFFFFFFFu);
  form->AppEventsIdle();
  form->activateWindow();
  ASSERT_TRUE(test::WaitActive(form.get()));
  QLineEdit* zoom = form->ZoomComboBox->lineEdit();
  const struct {
    const char* Where;
    QWidget* Focus;
  } places[] = {{"zoom box", zoom}, {"document", v->ImageView->viewport()}};
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    uint32_t Pixel;
  } keys[] = {{Qt::Key_Z, Qt::ControlModifier, 0xFF000000u},
              {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0xFFFFFFFFu},
              {Qt::Key_Z, Qt::ControlModifier, 0xFF000000u},
              {Qt::Key_Y, Qt::ControlModifier, 0xFFFFFFFFu}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.Where);
    place.Focus->setFocus();
    ASSERT_TRUE(test::WaitFor([&] { return place.Focus->hasFocus(); }));
    if (place.Focus == zoom) QTest::keyClicks(zoom, "5");  // the text has an undo step of its own
    const QString typed = zoom->text();
    for (const auto& k : keys) {
      QTest::keyClick(place.Focus, k.Key, k.Modifiers);
      EXPECT_EQ(d.Background.Pixel(3, 3), k.Pixel) << QKeySequence(k.Key | k.Modifiers).toString().toStdString();
    }
    EXPECT_EQ(zoom->text(), typed);
  }
}

// ------------------------------------------------------------- long commands

TEST_F(MainFormTest, LongCommandsShowTheBusyCursorAndEndWithAnEmptyProgressBar) {
  TBitmap32 pic = test::NoiseBitmap(12, 9, 3);
  pic.ResetAlpha();
  const std::string picture = Fixture("open.bmp", EncodeBmp32(pic));
  TView* v = form->CreateNewImage(40, 30, 0xFF336699u);
  v->Doc().NewBitmapLayer(10, 10);
  const std::string path = (dir / "busy.qtx").string();
  ASSERT_TRUE(form->WriteDocument(*v, path));
  form->AppEventsIdle();

  int steps = 0, busySteps = 0;
  QObject::connect(form->Progress, &QProgressBar::valueChanged, form.get(), [&](int value) {
    if (value == 0) return;
    ++steps;
    if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor) ++busySteps;
  });
  // Answers the next dialog once it shows: a change, then OK.
  auto acceptNextDialog = [](QDialog* d, std::function<void()> change) {
    QTimer::singleShot(0, d, [d, change] {
      change();
      d->accept();
    });
  };
  const TBitmap32& bg = v->Doc().Background;
  auto size = [&] { return QSize(bg.Width(), bg.Height()); };
  struct Case {
    const char* what;
    std::function<void()> run;
    QSize sizeAfter;  // the command did its work
  } cases[] = {
      {"crop",
       [&] {
         form->findChild<QAction*>("mnSelectAll")->trigger();
         v->Doc().Layer(v->Doc().Selector)->Location = TFloatRect{10, 5, 30, 25};
         form->mCrop->trigger();
       },
       QSize(20, 20)},
      {"undo", [&] { form->mUndo->trigger(); }, QSize(40, 30)},
      {"redo", [&] { form->mRedo->trigger(); }, QSize(20, 20)},
      {"flatten", [&] { form->findChild<QAction*>("mnFlatten")->trigger(); }, QSize(20, 20)},
      {"revert", [&] { form->mnRevertClick(); }, QSize(40, 30)},
      {"resize",
       [&] {
         acceptNextDialog(form->ResizeForm, [&] {
           form->ResizeForm->ImageWidth->setValue(20);
           form->ResizeForm->ImageHeight->setValue(15);
         });
         form->mnResizeClick();
       },
       QSize(20, 15)},
      {"expand",
       [&] {
         acceptNextDialog(form->ExpandForm, [&] {
           form->ExpandForm->CheckBox->setChecked(false);
           form->ExpandForm->ImageRight->setValue(4);
         });
         form->mnExpandClick();
       },
       QSize(24, 15)},
      {"save", [&] { form->SaveDocument(*v); }, QSize(24, 15)},
      {"open", [&] { form->OpenImage(picture, false); }, QSize(24, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    steps = busySteps = 0;
    c.run();
    EXPECT_GT(steps, 0);
    EXPECT_EQ(busySteps, steps);
    EXPECT_EQ(form->Progress->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(size(), c.sizeAfter);
  }
  EXPECT_EQ(form->Views().size(), 2u);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormTest, DialogsOpenedDuringLongWorkShowTheNormalCursor) {
  TBusyScope busy;
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QDialog dialog;
  Qt::CursorShape during = Qt::BlankCursor;
  QTimer::singleShot(0, &dialog, [&] {
    during = QApplication::overrideCursor()->shape();
    dialog.accept();
  });
  EXPECT_EQ(ExecModal(dialog), int(QDialog::Accepted));
  EXPECT_EQ(during, Qt::ArrowCursor);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

}  // namespace
}  // namespace qtx
