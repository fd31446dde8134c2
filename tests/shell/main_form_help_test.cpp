// The main window's help (F1, Help Topics, Tutorials, the help window and its
// search, a missing help folder) and "Open Samples".
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QTabBar>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest/QTest>

#include "codecs/bmp_codec.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/view_form.h"
#include "gallery/forms/filter_gallery_form.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/help_form.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/language_manager.h"
#include "services/translated_text.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "shell/forms/welcome_form.h"
#include "textures/forms/tool_palette_form.h"
#include "form_waits.h"
#include "test_support.h"
#include "tools/modal_test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// A main window over temporary folders; it is made by each test, after the
// test has chosen the help folder. Messages are collected.
class MainFormHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetWorkFolderOverride(dir.Path / "work");
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers({}, [this](QWidget*, const QString& text, QMessageBox::Icon) {
      Messages.push_back(text.toStdString());
    });
  }
  void TearDown() override {
    if (form) {
      for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    }
    form.reset();
    SetMessageHandlers({}, {});
    SetFileDialogHandler({});
    SetHelpFolderOverride({});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }
  void Start() {
    form = std::make_unique<TMainFormQTX>();
    form->show();
  }
  // F1 as the keyboard sends it to the widget that has the focus.
  static void PressF1(QWidget* focus) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
  }
  std::string HelpPage() const { return form->HelpForm() ? form->HelpForm()->CurrentPage() : std::string(); }

  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  std::vector<std::string> Messages;
};

TEST_F(MainFormHelpTest, F1OpensTheTopicOfTheWindowWithTheFocus) {
  Start();
  ASSERT_TRUE(Messages.empty());  // the shipped help is there
  EXPECT_EQ(form->HelpForm(), nullptr);
  TView* view = form->CreateNewImage(40, 30, 0xFF808080u);
  form->LayerPaletteDock->mnLayerPaletteClick();
  ASSERT_TRUE(form->LayerPaletteDock->PaletteOpen());

  struct Case {
    const char* where;
    QWidget* focus;
    const char* page;
  } cases[] = {
      {"document window", view->ImageView->viewport(), "main-window.html"},
      {"main window", form.get(), "main-window.html"},
      {"layer palette", form->LayerPaletteForm->LayerPaletteScrollBox, "layers-palette.html"},
      {"palette frame", form->LayerPaletteDock, "layers-palette.html"},
      {"new image", form->NewImageForm, "new-image.html"},
      {"expand canvas", form->ExpandForm, "expand-canvas.html"},
      {"layer name", form->LayerPaletteForm->LayerNameForm()->LayerNameEdit, "layer-name.html"},
  };
  for (const Case& c : cases) {
    PressF1(c.focus);
    ASSERT_NE(form->HelpForm(), nullptr) << c.where;
    EXPECT_TRUE(form->HelpForm()->isVisible()) << c.where;
    EXPECT_EQ(HelpPage(), c.page) << c.where;
  }
  EXPECT_EQ(form->HelpForm()->windowTitle(), QString("Corvalin Pattern Loom Help File"));
  EXPECT_TRUE(Messages.empty());
}

// The tool windows of the Image menu, opened by their commands as a user
// does: F1 in each shows the page about that window. Modal windows are
// answered while they show; the Levels window stays open beside the document.
TEST_F(MainFormHelpTest, F1InTheImageMenuWindowsOpensTheirPages) {
  Start();
  // No welcome window from the start-up check: it would take the keyboard
  // from a window at a moment of its own.
  form->ShowWelcomeWindow = nullptr;
  ASSERT_TRUE(test::StartedUp(*form));
  ASSERT_NE(form->CreateNewImage(64, 48, 0xFF808080u), nullptr);
  const struct Case {
    const char* command;
    const char* page;
  } cases[] = {
      {"mnLevels", "levels.html"},
      {"mnCurves", "curves.html"},
      {"mnColorBalance", "color-balance.html"},
      {"mnColor", "adjust-colors.html"},
      {"mnRecolor", "colors-change.html"},
      {"mnColorExchange", "replace-colors.html"},
      {"mnModifyColor", "replace-colors.html#modify-fill-color"},
      {"mnEqualizeBrightness", "equalize-brightness.html"},
      {"mnFlareFX", "flare-fx.html"},
      {"mnScroll", "tiling.html#scrolling"},
      {"mnSpread", "tiling.html#spread"},
      {"mnMakeSeamless", "tiling.html#make-seamless"},
      {"mnDeformation", "deformation.html"},
      {"mnLiquify", "image-warping.html"},
      {"mnTransformingPerspective", "perspective.html"},
      {"mnSpherize", "spherize.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QAction* command = form->findChild<QAction*>(c.command);
    ASSERT_NE(command, nullptr);
    std::string page;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* window = QApplication::activeModalWidget();
      if (!window) return;
      poll.stop();
      PressF1(window);
      page = HelpPage();
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
      else window->close();
    });
    poll.start();
    command->trigger();
    if (poll.isActive()) {
      // A window that is not modal: the one that shows under its caption.
      poll.stop();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Levels") {
          PressF1(w);
          page = HelpPage();
          w->close();
        }
    }
    EXPECT_EQ(page, c.page);
    // The help that belonged to the window is a window of its own again
    // before the next command, as by the time a user gives it (else it
    // comes up again over the next window as that one takes the keyboard).
    ASSERT_TRUE(test::WaitFor([this] {
      const THelpForm* help = form->HelpForm();
      return !help || (!help->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                       (!help->windowHandle() || !help->windowHandle()->transientParent()));
    }));
  }
}

// The Tool Palette and the filter gallery, the program's own instances, in
// both of the gallery's layouts.
TEST_F(MainFormHelpTest, F1InThePaletteAndTheGalleryOpensTheirPages) {
  Start();
  ASSERT_NE(form->CreateNewImage(64, 48, 0xFF808080u), nullptr);
  form->mToolPalette->trigger();
  ASSERT_TRUE(ToolPal().isVisible());
  PressF1(ToolPal().ComboBox);
  EXPECT_EQ(HelpPage(), "tool-palette.html");
  ToolPal().hide();

  TFilterGalleryForm* gallery = FilterGalleryForm();
  ASSERT_NE(gallery, nullptr);
  gallery->HideEdit();
  PressF1(gallery->ComboBox);
  EXPECT_EQ(HelpPage(), "filter-gallery.html");
  gallery->ShowEdit();
  PressF1(gallery->ComboBox);
  EXPECT_EQ(HelpPage(), "effect-stages.html");
  gallery->HideEdit();
}

// F1 in a modal dialog: the help comes above the dialog (it belongs to it and
// stays on top as the dialog does) and takes the mouse while the dialog is
// open; once the dialog has closed the help is a window of its own again.
TEST_F(MainFormHelpTest, HelpFromAModalDialogComesAboveItAndTakesInput) {
  Start();
  // The tool palette, which stays on top, is up.
  ASSERT_TRUE(test::WaitFor([] { return ToolPal().isVisible(); }));
  QWidget* dialog = nullptr;
  ASSERT_TRUE(test::AnswerModal([this] { form->mNew1->trigger(); },
                                [&](QDialog& d) {
                                  dialog = &d;
                                  PressF1(d.focusWidget() ? d.focusWidget() : &d);
                                  THelpForm* help = form->HelpForm();
                                  EXPECT_NE(help, nullptr);
                                  if (!help) return int(QDialog::Rejected);
                                  EXPECT_TRUE(test::WaitShown(help));
                                  EXPECT_EQ(HelpPage(), "new-image.html");
                                  EXPECT_EQ(help->windowHandle()->transientParent(), d.windowHandle());
                                  EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                                  EXPECT_TRUE(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                                  // A click on the help's Contents button reaches it.
                                  QWidget* home = help->ToolBar->widgetForAction(help->btnHome);
                                  const QPoint at = home->mapTo(help, home->rect().center());
                                  QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, at);
                                  EXPECT_TRUE(test::WaitFor([this] { return HelpPage() == "index.html"; }));
                                  return int(QDialog::Rejected);
                                }));
  ASSERT_NE(dialog, nullptr);
  THelpForm* help = form->HelpForm();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(test::WaitFor([help] {
    return help->isVisible() && !help->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           help->windowHandle()->transientParent() == nullptr;
  }));
}

// The help closed by the window system (its close button, Alt+F4) hands the
// input back to the window it was asked for from: the document, a tool
// window that stays on top (Levels, the Tool Palette) or a modal dialog; the
// next key goes there, not to the main window.
TEST_F(MainFormHelpTest, ClosingTheHelpGivesTheInputBackToTheWindowThatAskedForIt) {
  Start();
  // No welcome window from the start-up check: it would take the input at a
  // moment of its own.
  form->ShowWelcomeWindow = nullptr;
  ASSERT_TRUE(test::StartedUp(*form));
  TView* view = form->CreateNewImage(64, 48, 0xFF808080u);
  ASSERT_NE(view, nullptr);
  // F1 in `asker`, then the help closed: true when the input came back.
  auto helpAndBack = [this](QWidget& asker) {
    asker.activateWindow();
    EXPECT_TRUE(test::WaitActive(&asker)) << asker.windowTitle().toStdString();
    PressF1(asker.focusWidget() ? asker.focusWidget() : &asker);
    THelpForm* help = form->HelpForm();
    if (!help || !test::WaitShown(help) || !test::WaitActive(help)) return false;
    QCloseEvent close;
    QApplication::sendEvent(help->windowHandle(), &close);
    EXPECT_FALSE(help->isVisible());
    return test::WaitFor([&asker] {
      return QApplication::activeWindow() == &asker && QApplication::focusWidget() &&
             QApplication::focusWidget()->window() == &asker;
    });
  };
  const struct Case {
    const char* where;
    QWidget* asker;
  } cases[] = {
      {"document", form.get()},
      {"Tool Palette", &ToolPal()},
      {"Levels", nullptr},  // opened by its command below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    QWidget* asker = c.asker;
    if (!asker) {
      form->findChild<QAction*>("mnLevels")->trigger();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Levels") asker = w;
      ASSERT_NE(asker, nullptr);
      ASSERT_TRUE(asker->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    EXPECT_TRUE(helpAndBack(*asker));
  }
  // From a modal dialog.
  bool back = false;
  ASSERT_TRUE(test::AnswerModal([this] { form->mNew1->trigger(); },
                                [&](QDialog& d) {
                                  back = helpAndBack(d);
                                  return int(QDialog::Rejected);
                                }));
  EXPECT_TRUE(back) << "New Image";
}

// Esc closes the help window, wherever its keyboard is (the contents, the
// search box with words in it, the results, the page), and the input goes
// back to the window that asked for it.
TEST_F(MainFormHelpTest, EscClosesTheHelpFromEachOfItsParts) {
  Start();
  form->ShowWelcomeWindow = nullptr;
  ASSERT_TRUE(test::StartedUp(*form));
  form->CreateNewImage(32, 24, 0xFF808080u);
  const struct {
    const char* Where;
    QWidget* (*Part)(THelpForm&);
  } cases[] = {
      {"contents", [](THelpForm& h) -> QWidget* { return h.TreeContents; }},
      {"search box", [](THelpForm& h) -> QWidget* {
         h.NavigationTabs->setCurrentIndex(1);
         h.EditSearch->setText("layer");
         return h.EditSearch;
       }},
      {"results", [](THelpForm& h) -> QWidget* {
         h.NavigationTabs->setCurrentIndex(1);
         h.EditSearch->setText("layer");
         h.btnSearchClick();
         return h.ListResults;
       }},
      {"page", [](THelpForm& h) -> QWidget* { return h.Browser; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    form->activateWindow();
    ASSERT_TRUE(test::WaitActive(form.get()));
    PressF1(form.get());
    THelpForm* help = form->HelpForm();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(test::WaitShown(help));
    ASSERT_TRUE(test::WaitActive(help));
    QWidget* part = c.Part(*help);
    part->setFocus();
    ASSERT_TRUE(test::WaitFor([part] { return QApplication::focusWidget() == part; }));
    QTest::keyClick(part, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(test::WaitFor([this] { return QApplication::activeWindow() == form.get(); }));
  }
}

TEST_F(MainFormHelpTest, APictureFromAHostHasItsOwnTopicUntilTheRoundTripEnds) {
  Start();
  TBitmap32 pic(4, 4);
  pic.Clear(0xFF336699u);
  const fs::path exchange = dir / "image.qtxx2";
  test::WriteBytes(exchange, EncodeBmp32(pic));
  ASSERT_TRUE(form->OpenImage(exchange.string(), false));
  TView* host = form->ActiveView();
  ASSERT_NE(host, nullptr);
  PressF1(host->ImageView->viewport());
  EXPECT_EQ(HelpPage(), "host-editor.html");

  // The host took its picture back: the file is gone, the round trip is over.
  fs::remove(exchange);
  form->Timer5Timer();
  PressF1(host->ImageView->viewport());
  EXPECT_EQ(HelpPage(), "main-window.html");
}

TEST_F(MainFormHelpTest, HelpTopicsAndTutorialsOpenTheirPages) {
  Start();
  ASSERT_NE(form->mnHelp, nullptr);
  ASSERT_NE(form->mnTutorials, nullptr);
  EXPECT_EQ(form->mnHelp->parent(), form->HelpMenu);
  EXPECT_EQ(form->mnTutorials->parent(), form->HelpMenu);
  form->mnTutorials->trigger();
  EXPECT_EQ(HelpPage(), "tutorials.html");
  form->mnHelp->trigger();
  EXPECT_EQ(HelpPage(), "index.html");
  THelpForm& help = *form->HelpForm();
  EXPECT_NE(help.Browser->toPlainText().indexOf("Layers Palette"), -1);

  // Back and forward walk the pages shown; the contents button goes home.
  ASSERT_TRUE(help.btnBack->isEnabled());
  help.btnBack->trigger();
  EXPECT_EQ(help.CurrentPage(), "tutorials.html");
  help.btnForward->trigger();
  EXPECT_EQ(help.CurrentPage(), "index.html");
  help.ShowPage("files.html");
  help.btnHome->trigger();
  EXPECT_EQ(help.CurrentPage(), "index.html");

  // The contents pane holds the contents page's sections; a topic opens its page.
  QTreeWidget& tree = *help.TreeContents;
  ASSERT_EQ(tree.topLevelItemCount(), 8);
  EXPECT_EQ(tree.topLevelItem(1)->text(0), QString("Getting started"));
  EXPECT_EQ(tree.topLevelItem(2)->text(0), QString("Documents and layers"));
  EXPECT_EQ(tree.topLevelItem(3)->text(0), QString("Textures and the Tool Palette"));
  QTreeWidgetItem* palette = tree.topLevelItem(2)->child(3);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->text(0), QString("Layers Palette"));
  emit tree.itemClicked(palette, 0);
  EXPECT_EQ(help.CurrentPage(), "layers-palette.html");
  EXPECT_EQ(tree.currentItem(), palette);
}

// The keys the main window's page lists are keys of the program: each is a
// shortcut of one of the main window's commands (a key listed without one
// would reach the window as typed text).
TEST_F(MainFormHelpTest, EveryKeyOfTheMainWindowsKeyTableIsACommandsShortcut) {
  Start();
  std::ifstream in(GetHelpFolder() / "main-window.html");
  ASSERT_TRUE(in) << "no main-window.html in " << GetHelpFolder();
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t begin = page.find("<h2>Keys</h2>");
  ASSERT_NE(begin, std::string::npos);
  const size_t end = page.find("</table>", begin);
  ASSERT_NE(end, std::string::npos);
  const std::regex key("<kbd>([^<]+)</kbd>");
  int keys = 0;
  const std::string table = page.substr(begin, end - begin);
  for (auto it = std::sregex_iterator(table.begin(), table.end(), key); it != std::sregex_iterator(); ++it) {
    const std::string text = (*it)[1];
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
    ASSERT_FALSE(sequence.isEmpty()) << text;
    ++keys;
    bool found = false;
    for (const QAction* a : form->findChildren<QAction*>())
      found = found || a->shortcuts().contains(sequence);
    EXPECT_TRUE(found) << text << " is listed in the help, but no command of the main window has it";
  }
  EXPECT_GE(keys, 8);
}

TEST_F(MainFormHelpTest, OpeningTheHelpMenuClosesTheWelcomeWindow) {
  Start();
  // The welcome window comes after the palettes that the window's first show
  // brings up, as at a start (else it waits for the keyboard they take).
  ASSERT_TRUE(test::WaitFor([] { return ToolPal().isVisible(); }));
  form->mnWelcomeClick();
  ASSERT_NE(form->WelcomeForm, nullptr);
  ASSERT_TRUE(form->WelcomeForm->isVisible());
  emit form->HelpMenu->aboutToShow();
  EXPECT_FALSE(form->WelcomeForm->isVisible());
  emit form->HelpMenu->aboutToShow();  // nothing to close: harmless
  EXPECT_FALSE(form->WelcomeForm->isVisible());
}

TEST_F(MainFormHelpTest, SearchFindsThePagesHoldingTheWords) {
  Start();
  form->mnHelpClick();
  THelpForm& help = *form->HelpForm();
  help.EditSearch->setText("opacity blend");
  help.btnSearchClick();
  QStringList titles;
  for (int i = 0; i < help.ListResults->count(); ++i) titles << help.ListResults->item(i)->text();
  EXPECT_TRUE(titles.contains("Layers, blend modes and opacity")) << titles.join(" | ").toStdString();
  EXPECT_FALSE(titles.contains("New Image")) << titles.join(" | ").toStdString();
  // A result opens its page with the first word marked.
  QListWidgetItem* layers = help.ListResults->findItems("Layers, blend modes and opacity", Qt::MatchExactly).value(0);
  ASSERT_NE(layers, nullptr);
  emit help.ListResults->itemClicked(layers);
  EXPECT_EQ(help.CurrentPage(), "layers.html");
  EXPECT_EQ(help.Browser->textCursor().selectedText().toLower(), QString("opacity"));

  help.EditSearch->setText("xyzzy");
  help.btnSearchClick();
  ASSERT_EQ(help.ListResults->count(), 1);
  EXPECT_EQ(help.ListResults->item(0)->text(), QString("No topics found."));
  EXPECT_FALSE(help.ListResults->item(0)->flags() & Qt::ItemIsEnabled);
  // In the language in use.
  TranslationTable() = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
  help.btnSearchClick();
  TranslationTable().clear();
  ASSERT_EQ(help.ListResults->count(), 1);
  EXPECT_EQ(help.ListResults->item(0)->text(), QString("Aucune rubrique trouv\u00E9e."));
}

TEST_F(MainFormHelpTest, MissingHelpIsReportedOnceAtStartAndF1StaysHarmless) {
  SetHelpFolderOverride(dir / "no-help");
  Start();
  EXPECT_EQ(Messages, (std::vector<std::string>{"The help file is not found!"}));
  TView* view = form->CreateNewImage(8, 8, 0xFF000000u);  // start-up went on
  ASSERT_NE(view, nullptr);
  PressF1(view->ImageView->viewport());
  form->mnHelpClick();
  form->mnTutorialsClick();
  EXPECT_EQ(form->HelpForm(), nullptr);
  EXPECT_EQ(Messages.size(), 4u);
  for (const std::string& m : Messages) EXPECT_EQ(m, "The help file is not found!");
}

TEST_F(MainFormHelpTest, ShutDownClosesTheHelpWindow) {
  Start();
  form->mnHelpClick();
  ASSERT_NE(form->HelpForm(), nullptr);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(form->HelpForm(), nullptr);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<THelpForm*>(w)) << "still there";
}

TEST_F(MainFormHelpTest, OpenSamplesProposesTheFirstSampleAndOpensTheChoice) {
  Start();
  // Between "Open" and "Revert" in the File menu.
  const QList<QAction*> items = form->FileMenu->actions();
  const qsizetype open = items.indexOf(form->mOpen1);
  ASSERT_GE(open, 0);
  EXPECT_EQ(items.value(open + 1), form->OpenSamples);
  EXPECT_EQ(items.value(open + 2), form->mRevert);
  EXPECT_EQ(form->OpenSamples->text(), QString("Open Sa&mples"));

  const fs::path samples = GetExeFolder() / "Samples";
  QString folder, filter, proposed;
  SetFileDialogHandler([&](QFileDialog& d) {
    folder = d.directory().absolutePath();
    filter = d.selectedNameFilter();
    proposed = d.selectedFiles().value(0);
    return int(QDialog::Accepted);
  });
  form->OpenSamples->trigger();
  EXPECT_EQ(fs::path(folder.toStdString()), fs::canonical(samples));
  EXPECT_EQ(filter, QString("Corvalin Picture (*.qtx)"));
  const fs::path sandy = samples / "Sandy Beach.qtx";
  EXPECT_EQ(fs::canonical(proposed.toStdString()), fs::canonical(sandy));
  ASSERT_EQ(form->Views().size(), 1u);
  const TView* v = form->Views()[0];
  EXPECT_EQ(fs::path(v->Doc().FileName).filename(), "Sandy Beach.qtx");
  EXPECT_GT(v->Doc().LayerCount(), 0);
  ASSERT_EQ(form->TabControlWindow->count(), 1);
  EXPECT_EQ(form->TabControlWindow->tabText(0), QString("Sandy Beach.qtx"));
  ASSERT_FALSE(form->RecentFiles().empty());
  EXPECT_EQ(fs::canonical(form->RecentFiles().front()), fs::canonical(sandy));

  // Another sample chosen in the dialog; then a cancelled dialog opens nothing.
  SetFileDialogHandler([&](QFileDialog& d) {
    d.selectFile(QString::fromStdString((samples / "Lava Flow.qtx").string()));
    return int(QDialog::Accepted);
  });
  form->OpenSamplesClick();
  ASSERT_EQ(form->Views().size(), 2u);
  EXPECT_EQ(fs::path(form->ActiveView()->Doc().FileName).filename(), "Lava Flow.qtx");
  SetFileDialogHandler([](QFileDialog&) { return int(QDialog::Rejected); });
  form->OpenSamplesClick();
  EXPECT_EQ(form->Views().size(), 2u);
  EXPECT_EQ(form->RecentFiles().size(), 2u);
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
}  // namespace qtx
