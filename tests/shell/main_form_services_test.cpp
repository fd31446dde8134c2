// The main window's services as the running program uses them: the idle
// handler with the program's own windows in front, the guards of file
// opening, the questions at start and at exit, the layer palette's hooks,
// the stored open folder, the language of every window, the picture dialogs
// of the tools and the focus after an error.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QAbstractButton>
#include <QDialog>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <functional>
#include <set>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include "codecs/png_codec.h"
#include "document/forms/layer_palette_form.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/forms/library_form.h"
#include "gallery/gallery_controls.h"
#include "services/translated_text.h"
#include "gallery/gallery_list.h"
#include "document/forms/view_form.h"
#include "document/forms/full_form.h"
#include "document/forms/image_options_form.h"
#include "document/forms/mask_editor_form.h"
#include "document/forms/picture_dialogs.h"
#include "document/forms/text_form.h"
#include "ini/ini_file.h"
#include "services/app_flags.h"
#include "services/forms/modal_dialogs.h"
#include "services/help_contexts.h"
#include "services/forms/help_context.h"
#include "shell/forms/main_form.h"
#include "services/forms/language_controller.h"
#include "services/language_manager.h"
#include "shell/layer_clipboard.h"
#include "shell/start_up_check.h"
#include "shell/main_form_fixture.h"
#include "shell/forms/welcome_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;
using test::TMainFormFixture;

class MainFormServicesTest : public TMainFormFixture {
 protected:
  // The idle handler with `w` as the application's active window.
  void IdleWith(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    form->AppEventsIdle();
  }
};

TEST_F(MainFormServicesTest, TheHandOverTimerRunsWhileOneOfTheProgramsWindowsIsInFront) {
  ASSERT_TRUE(form->CreateNewImage(32, 32, 0xFFFFFFFFu));
  TVariations& variations = Variations();
  EXPECT_EQ(form->ForegroundWindow(form.get()), TForegroundWindow::Main);
  EXPECT_EQ(form->ForegroundWindow(&ToolPal()), TForegroundWindow::ToolPalette);
  EXPECT_EQ(form->ForegroundWindow(&variations), TForegroundWindow::Variations);
  EXPECT_EQ(form->ForegroundWindow(form->LayerPaletteDock), TForegroundWindow::LayerPalette);
  EXPECT_EQ(form->ForegroundWindow(form->NewImageForm), TForegroundWindow::Other);

  // A palette in front keeps the timer running; another window of the
  // program (not one the host hands over to) stops it.
  form->LayerPaletteDock->setFloating(true);
  IdleWith(form->LayerPaletteDock);
  EXPECT_TRUE(form->Timer5->isActive());
  IdleWith(form->NewImageForm);
  EXPECT_FALSE(form->Timer5->isActive());
  form->NewImageForm->hide();
  IdleWith(form->LayerPaletteDock);
  EXPECT_TRUE(form->Timer5->isActive());
  QApplication::setActiveWindow(form.get());
}

TEST_F(MainFormServicesTest, TheVariationsWindowClosesWithoutATextureAndBothTextureWindowsWithoutADocument) {
  TVariations& variations = Variations();
  TextureState().CurrentTextureCode = 0;
  variations.show();
  ASSERT_TRUE(form->CreateNewImage(32, 32, 0xFFFFFFFFu));
  form->AppEventsIdle();
  EXPECT_FALSE(variations.isVisible());
  // A texture chosen: the window stays while a document is open ...
  TextureState().CurrentTextureCode = 1001001;
  variations.show();
  form->AppEventsIdle();
  EXPECT_TRUE(variations.isVisible());
  // ... and goes with the last document.
  for (TView* v : form->Views()) form->CloseView(v);
  form->AppEventsIdle();
  EXPECT_FALSE(variations.isVisible());
  TextureState().CurrentTextureCode = 0;
}

TEST_F(MainFormServicesTest, AFileHandedOverWhileADialogOrTheGalleryWorksWaitsForItsEnd) {
  TView* first = form->CreateNewImage(32, 32, 0xFFFFFFFFu);
  ASSERT_TRUE(first);
  TBitmap32 pic(8, 8);
  pic.Clear(0xFF204060u);
  const std::string file = (dir.Path / "handed.png").string();
  SaveBitmap32ToPng(file, pic);

  // A modal dialog is open: the file waits, the active document stays.
  QDialog dialog(form.get());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  form->OpenExternalFile(file);
  form->AppEventsIdle();
  EXPECT_EQ(form->Views().size(), 1u);
  EXPECT_EQ(form->ActiveView(), first);
  ASSERT_EQ(ProgramState().PendingFiles.size(), 1u);
  dialog.hide();

  // The filter gallery works on the document: the same.
  TFilterGalleryForm* gallery = FilterGalleryForm();
  ASSERT_TRUE(gallery);
  gallery->Run().FlagFocused = true;
  form->AppEventsIdle();
  EXPECT_EQ(form->Views().size(), 1u);
  EXPECT_EQ(form->ActiveView(), first);
  // Opened directly (not handed over) the picture is refused outright.
  EXPECT_FALSE(form->OpenImage(file, false));
  EXPECT_EQ(form->Views().size(), 1u);
  gallery->Run().FlagFocused = false;

  // Both over: the idle handler opens it.
  form->AppEventsIdle();
  ASSERT_EQ(form->Views().size(), 2u);
  EXPECT_NE(form->ActiveView(), first);
  EXPECT_TRUE(ProgramState().PendingFiles.empty());
}

TEST_F(MainFormServicesTest, ExitAsksWhetherToLeaveTheCopiedPictureOnTheClipboard) {
  struct TCase {
    QMessageBox::StandardButton Answer;
    bool PictureStays;
  };
  for (const TCase c : {TCase{QMessageBox::Yes, true}, TCase{QMessageBox::No, false}}) {
    SCOPED_TRACE(c.PictureStays);
    std::vector<std::string> questions;
    SetMessageHandlers(
        [&](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
          questions.push_back(text.toStdString());
          return text.contains("Clipboard") ? c.Answer : QMessageBox::No;
        },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
    ClipboardState().PictureCopied = false;
    ASSERT_TRUE(form->CreateNewImage(16, 16, 0xFF336699u));
    form->mCopyExecute();
    form->ClipboardChanged();
    ASSERT_TRUE(form->ClipboardHasPicture);
    form->close();
    EXPECT_EQ(questions, std::vector<std::string>{"Leave the contents of the Clipboard for another applications?"});
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime && mime->hasImage(), c.PictureStays);
    form = std::make_unique<TMainFormQTX>();
    form->show();
  }
  // A picture another program put there is no concern of ours.
  std::vector<std::string> questions;
  SetMessageHandlers(
      [&](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
        questions.push_back(text.toStdString());
        return QMessageBox::No;
      },
      {});
  ClipboardState().PictureCopied = false;
  QImage outside(4, 4, QImage::Format_ARGB32);
  outside.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(outside);
  form->ClipboardChanged();
  form->close();
  EXPECT_TRUE(questions.empty());
}

TEST_F(MainFormServicesTest, TheStartUpCheckOffersTheFilterLibraryAndMayCloseForARestart) {
  const std::string notInstalled = "The Corvalin Filter Library is not installed.\n\rDo you wish to install it?";
  const std::string restart = "Corvalin Pattern Loom must be restarted.\n\rDo you wish to close it?";
  std::vector<std::string> questions;
  QMessageBox::StandardButton restartAnswer = QMessageBox::No;
  SetMessageHandlers(
      [&](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
        questions.push_back(text.toStdString());
        return text.toStdString() == restart ? restartAnswer : QMessageBox::Yes;
      },
      [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
  int welcomes = 0;
  form->ShowWelcomeWindow = [&] { ++welcomes; };

  // Without an installer nothing is offered.
  form->LibraryInstaller = dir.Path / "missing-installer";
  form->Timer4Timer(true);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(welcomes, 1);
  // The installer cannot start: said so, then the restart question; No keeps
  // the program and shows the welcome window.
  form->LibraryInstaller = dir.Path / "not-a-program";
  {
    std::ofstream out(form->LibraryInstaller);
    out << "text";
  }
  fs::permissions(form->LibraryInstaller, fs::perms::owner_read | fs::perms::owner_write);
  form->Timer4Timer(true);
  EXPECT_EQ(questions, (std::vector<std::string>{notInstalled, restart}));
  EXPECT_EQ(Messages, std::vector<std::string>{"Error starting " + form->LibraryInstaller.string()});
  EXPECT_EQ(welcomes, 2);
  EXPECT_FALSE(ProgramState().CloseRequested);

  // An installer that puts the library in place; the program closes for the
  // restart, through the idle handler, without the welcome window.
  const fs::path installer = dir.Path / "installer.sh";
  const fs::path library = PersonalDataFolder() / "My Tools" / "Library" / "Misc";
  {
    std::ofstream out(installer);
    out << "#!/bin/sh\nmkdir -p '" << library.string() << "' && : > '" << library.string()
        << "/Abstract Art 01@Misc@Corvalin Team.qvx'\n";
  }
  fs::permissions(installer, fs::perms::owner_all);
  form->LibraryInstaller = installer;
  questions.clear();
  Messages.clear();
  restartAnswer = QMessageBox::Yes;
  form->Timer4Timer(true);
  EXPECT_EQ(questions, (std::vector<std::string>{notInstalled, restart}));
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(FilterLibraryInstalled());
  EXPECT_EQ(welcomes, 2);
  EXPECT_TRUE(ProgramState().CloseRequested);
  form->AppEventsIdle();
  EXPECT_FALSE(form->isVisible());

  // Installed: no question at the next start.
  ResetProgramState();
  form = std::make_unique<TMainFormQTX>();
  form->show();
  form->ShowWelcomeWindow = [&] { ++welcomes; };
  questions.clear();
  form->LibraryInstaller = installer;
  form->Timer4Timer(true);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(welcomes, 3);
}

TEST_F(MainFormServicesTest, HidingALayerRedrawsAnOpenTiledView) {
  TView* v = form->CreateNewImage(16, 16, 0xFFFFFFFFu);
  ASSERT_TRUE(v);
  TBitmap32 red(16, 16);
  red.Clear(0xFFFF0000u);
  const std::string file = (dir.Path / "red.png").string();
  SaveBitmap32ToPng(file, red);
  form->NewBitmapLayerFromFile(file);
  form->LayerPaletteDock->mnLayerPaletteClick();
  form->InitLayerPalette(false);
  form->mnEditTextureTile->trigger();
  ASSERT_TRUE(ProgramState().TiledViewShown);
  const TBitmap32& tile = form->FullForm->Image->Bitmap;
  EXPECT_EQ(tile.Pixel(8, 8), 0xFFFF0000u);
  // The layer's eye in the palette: the tiled view follows at once.
  form->LayerPaletteForm->EyeClick(1);
  EXPECT_FALSE(v->Doc().Layer(0)->Visible);
  EXPECT_EQ(tile.Pixel(8, 8), 0xFFFFFFFFu);
  form->mnEditTextureTile->trigger();
}

TEST_F(MainFormServicesTest, DockingTheLayerPaletteSwitchesTheMainWindowsHelpContext) {
  form->LayerPaletteDock->mnLayerPaletteClick();
  form->LayerPaletteDock->setFloating(false);
  EXPECT_EQ(HelpContext(form.get()), kHelpLayersPalette);
  form->LayerPaletteDock->setFloating(true);
  EXPECT_EQ(HelpContext(form.get()), kHelpMainWindow);
}

TEST_F(MainFormServicesTest, TheOpenDialogStartsAfterARestartWhereTheLastFileWasOpened) {
  const fs::path folder = dir.Path / "pictures";
  fs::create_directories(folder);
  TBitmap32 pic(8, 8);
  pic.Clear(0xFF204060u);
  const fs::path file = folder / "one.png";
  SaveBitmap32ToPng(file, pic);
  QString started;
  SetFileDialogHandler([&](QFileDialog& d) {
    started = d.directory().absolutePath();
    d.selectFile(QString::fromStdString(file.string()));
    return int(QDialog::Accepted);
  });
  form->RestoreSettings();
  form->mOpen1->trigger();
  ASSERT_EQ(form->Views().size(), 1u);
  CloseAndStartAgain();
  form->mOpen1->trigger();
  SetFileDialogHandler({});
  EXPECT_EQ(fs::path(started.toStdString()), fs::canonical(folder));
  TMemIniFile ini(DefaultSettingsIniPath());
  EXPECT_EQ(fs::canonical(ini.ReadString("TMainFormQTX", "OpenBox_InitialDir", "")), fs::canonical(file));
}

// Moved by the user, the floating palette is found there again after the
// program was closed and started again (and a palette never shown stores
// no place).
TEST_F(MainFormServicesTest, TheLayerPaletteComesBackWhereTheUserLeftIt) {
  form->RestoreSettings();
  form->show();
  ASSERT_TRUE(test::WaitShown(form.get()));
  form->CreateNewImage(64, 48, 0xFF000000u);
  TLayerPaletteDock* dock = form->LayerPaletteDock;
  if (!dock->PaletteOpen()) form->mnLayerPalette->trigger();
  ASSERT_TRUE(test::WaitFor([&] { return dock->isVisible() && dock->isFloating(); }));
  const QRect first = dock->geometry();
  dock->move(dock->pos() - QPoint(70, 40));
  const QRect left = dock->geometry();
  ASSERT_EQ(left, first.translated(-70, -40));
  CloseAndStartAgain();
  ASSERT_TRUE(test::WaitFor([&] { return form->LayerPaletteDock->isVisible(); }));
  EXPECT_TRUE(test::WaitFor([&] { return form->LayerPaletteDock->geometry() == left; }))
      << "at " << form->LayerPaletteDock->x() << "," << form->LayerPaletteDock->y() << ", left at " << left.x() << ","
      << left.y();
}

// On a screen smaller than the main window's own size (1100 x 760), at a
// first start (no settings) and on settings kept from a larger screen, the
// main window opens no larger than the screen and wholly on it: its close
// box and its status bar are in sight.
TEST_F(MainFormServicesTest, TheMainWindowOpensWhollyOnAScreenSmallerThanItself) {
  const QRect screen = form->screen()->availableGeometry();
  ASSERT_LT(screen.width(), 1100) << "the test's screen is wider than the main window";
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "settings kept from a larger screen" : "a first start");
    if (stored) {
      const QRect larger(screen.topLeft() + QPoint(150, 100), screen.size() + QSize(400, 300));
      form->setGeometry(larger);
      ASSERT_TRUE(test::WaitFor([&] { return form->geometry() == larger; }));
      CloseAndStartAgain();
      ASSERT_TRUE(test::WaitShown(form.get()));
    }
    EXPECT_TRUE(test::WaitFor([&] { return screen.contains(form->frameGeometry()); }))
        << "at " << form->x() << "," << form->y() << " " << form->width() << "x" << form->height() << " on "
        << screen.width() << "x" << screen.height();
  }
}

// Every text a window of the program shows, with where it is shown.
std::vector<std::pair<std::string, QString>> ShownTexts() {
  std::vector<std::pair<std::string, QString>> shown;
  auto add = [&](const QObject* o, const QString& text) {
    if (text.isEmpty()) return;
    std::string where = o->objectName().toStdString();
    for (const QObject* p = o->parent(); p; p = p->parent())
      if (!p->objectName().isEmpty()) where = p->objectName().toStdString() + "." + where;
    shown.emplace_back(where, text);
  };
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->parentWidget()) continue;  // walked with its owner
    std::vector<QWidget*> widgets{window};
    for (QWidget* w : window->findChildren<QWidget*>()) widgets.push_back(w);
    for (QWidget* w : widgets) {
      if (w->isWindow() || qobject_cast<QDockWidget*>(w)) add(w, w->windowTitle());
      if (auto* l = qobject_cast<QLabel*>(w)) add(l, l->text());
      if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b, b->text());
      if (auto* g = qobject_cast<QGroupBox*>(w)) add(g, g->title());
      if (auto* m = qobject_cast<QMenu*>(w)) add(m, m->title());
      if (auto* t = qobject_cast<QTabWidget*>(w))
        for (int i = 0; i < t->count(); ++i) add(t, t->tabText(i));
      // Lists of effect names: the gallery's combo box, icon lists and stage tree.
      if (auto* c = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i) add(c, c->itemText(i));
      if (auto* l = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < l->count(); ++i) add(l, l->item(i)->text());
      if (auto* t = qobject_cast<QTreeWidget*>(w))
        for (int i = 0; i < t->topLevelItemCount(); ++i) add(t, t->topLevelItem(i)->text(1));
      for (QAction* a : w->actions()) add(a, a->text());
    }
  }
  return shown;
}

TEST_F(MainFormServicesTest, InFrenchNoWindowShowsAnEnglishTextTheLanguageFileTranslates) {
  ASSERT_TRUE(form->CreateNewImage(30, 20, 0xFF808080u));
  form->LayerPaletteDock->mnLayerPaletteClick();
  form->InitLayerPalette(false);
  form->WelcomeForm->show();
  // The gallery's library submission window ("Send..."), walked with the gallery.
  ASSERT_TRUE(FilterGalleryForm());
  TLibraryForm& library = FilterGalleryForm()->LibraryForm();
  // The English texts the language file gives another text: every window's
  // captions and hints it names, and the texts the program builds itself.
  TMemIniFile french;
  french.LoadFromBytes(ReadFileBytes(GetExeFolder() / "Francais.lng"));
  std::set<QString> translated = {"Press F1 for Help.", form->OpacityLabel->text()};
  for (QWidget* window : QApplication::allWidgets()) {
    const std::string section = window->objectName().toStdString();
    if (section.empty() || !french.SectionExists(section)) continue;
    for (const TTranslatableText& t : TranslatableTexts(*window)) {
      const QString text = QString::fromStdString(french.ReadString(section, t.Key.toStdString(), ""))
                               .replace("\\n", "\n");
      // A list's items, one a line, each shown on its own.
      const QStringList items = text.split('\n'), englishItems = t.Text.split('\n');
      if (t.Key.endsWith(".Items") && items.size() == englishItems.size()) {
        for (int i = 0; i < items.size(); ++i)
          if (items[i] != englishItems[i]) translated.insert(englishItems[i]);
      } else if (!text.isEmpty() && text != t.Text) {
        translated.insert(t.Text);
      }
    }
  }
  // The filter gallery: a slider's label shows its designed caption with the
  // value; the effect names come from the language's constants.
  TFilterGalleryForm* gallery = FilterGalleryForm();
  ASSERT_TRUE(gallery);
  for (const TGalleryControl& c : GalleryControls()) {
    if (c.Kind != TControlKind::Slider) continue;
    const QLabel* label = gallery->SliderLabel(c.Name);
    ASSERT_TRUE(label) << c.Name;
    const std::string designed =
        french.ReadString("FilterGalleryForm", label->objectName().toStdString() + ".Caption", "");
    const int value = gallery->Model().Values.ValueAt(GalleryControlIndex(c.Name));
    // (A caption's trailing blanks are not kept in the file.)
    if (!designed.empty() && QString::fromStdString(designed).trimmed() != QString::fromStdString(c.Caption).trimmed())
      translated.insert(QString::fromStdString(FormatGallerySliderCaption(c.Caption, value)));
  }
  const TTranslationTable constants = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
  for (int i = 0; i < gallery->ComboBox->count(); ++i) {
    const std::string name = gallery->ComboBox->itemText(i).toStdString();
    if (GetTranslation(name, constants) != name) translated.insert(QString::fromStdString(name));
  }
  ASSERT_TRUE(translated.count("Smoothness : 15 %"));
  ASSERT_TRUE(translated.count("Gaussian Blur"));
  ASSERT_TRUE(translated.count("Clamped to the edges."));
  ASSERT_TRUE(translated.count("From Buffer#1"));
  ASSERT_GT(translated.size(), 100u);
  ASSERT_TRUE(translated.count("Layers Palette"));
  ASSERT_TRUE(translated.count("I agree with the above terms and conditions"));

  QAction* frenchItem = nullptr;
  for (QAction* a : form->smViewLanguage->actions())
    if (a->data().toInt() == 1036) frenchItem = a;
  ASSERT_TRUE(frenchItem);
  frenchItem->trigger();
  std::vector<std::string> english;
  for (const auto& [where, text] : ShownTexts())
    if (translated.count(text)) english.push_back(where + ": " + text.toStdString());
  EXPECT_EQ(english, std::vector<std::string>{});
  // The gallery with its stages: the stage editor, the preview's buttons and a
  // stage in the tree.
  gallery->ShowEdit();
  ASSERT_TRUE(gallery->EditTree->isVisibleTo(gallery));
  ASSERT_TRUE(gallery->SelectEffect(gallery->ComboBox->itemText(0).toStdString()));
  gallery->Editor().btnNewClick();
  gallery->SyncTree();
  ASSERT_GT(gallery->EditTree->topLevelItemCount(), 0);
  english.clear();
  for (const auto& [where, text] : ShownTexts())
    if (translated.count(text)) english.push_back(where + ": " + text.toStdString());
  EXPECT_EQ(english, std::vector<std::string>{});
  EXPECT_EQ(gallery->SliderLabel("Slider1")->text().toStdString(), "Lissage : 15 %");
  gallery->HideEdit();
  EXPECT_EQ(form->MessagePanel->text().toStdString(), "Appuyez sur F1 pour obtenir de l'aide.");
  EXPECT_TRUE(form->OpacityLabel->text().contains("Opacit\u00E9"));

  // The questions too: deleting a layer, closing a modified image.
  std::vector<std::string> questions;
  SetMessageHandlers(
      [&](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
        questions.push_back(text.toStdString());
        return QMessageBox::No;
      },
      {});
  TView* v = form->ActiveView();
  form->mnNewLayerClick(false);
  form->InitLayerPalette(false);
  ASSERT_EQ(v->Doc().LayerCount(), 1);
  ASSERT_TRUE(v->Doc().SelectedBitmapLayer());
  const std::string layerName = v->Doc().SelectedBitmapLayer()->LayerName;
  form->LayerPaletteForm->tlbtnDeleteLayerClick();
  v->Doc().UndoRedo().SetModified(true);
  form->CloseView(v);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "Supprimer le calque \"" + layerName + "\" ?");
  EXPECT_EQ(questions[1], "Enregistrer l'image <Untitled-1> avant de la fermer ?");
  // The gallery's brush-stroke styles show their titles in French, the number kept.
  EXPECT_EQ(TranslatedBrushStyleTitle("Postimpressionist Brush Stroke #12"), "Touche postimpressionniste #12");
  EXPECT_EQ(TranslatedText("SBrushInspiredBy", "Inspired by:"), "Inspir\u00E9 de :");
  // The library submission window: its summary, picture button and messages.
  std::vector<std::string> messages;
  SetMessageHandlers(
      [&](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
        questions.push_back(text.toStdString());
        return QMessageBox::No;
      },
      [&](QWidget*, const QString& text, QMessageBox::Icon) { messages.push_back(text.toStdString()); });
  library.FormShow();
  EXPECT_EQ(library.Button6->text().toStdString(), "Avant");
  library.AuthorEdit->setText("Zoe");
  library.FilterNameEdit->setText("Mon filtre");
  library.SetValue();
  EXPECT_EQ(library.FilterNameLabel->text().toStdString(), "Nom du filtre : Mon filtre");
  EXPECT_EQ(library.AuteurLabel->text().toStdString(), "Auteur : Zoe");
  library.EmailEdit->setText("zoe");
  library.SendButtonClick();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Cette adresse e-mail : \"zoe\" n'est pas valide.");
  library.EmailEdit->setText("zoe@example.org");
  library.SendButtonClick();
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[2],
            "Votre r\u00E9glage de filtre va \u00EAtre envoy\u00E9 \u00E0 la biblioth\u00E8que de filtres Corvalin.\n"
            "Voulez-vous continuer ?");
  for (QAction* a : form->smViewLanguage->actions())
    if (a->data().toInt() == kDefaultLanguageID) a->trigger();
}

TEST_F(MainFormServicesTest, AChangeOfLanguageKeepsTheGallerysChosenEffectAndItsStages) {
  TFilterGalleryForm* gallery = FilterGalleryForm();
  ASSERT_TRUE(gallery);
  auto choose = [this](int id) {
    for (QAction* a : form->smViewLanguage->actions())
      if (a->data().toInt() == id) a->trigger();
  };
  gallery->ShowEdit();
  ASSERT_TRUE(gallery->SelectEffect("Gaussian Blur"));
  gallery->Editor().btnNewClick();
  gallery->SyncTree();
  ASSERT_EQ(gallery->EditTree->topLevelItemCount(), 1);

  choose(1036);
  EXPECT_EQ(gallery->ComboBox->currentText().toStdString(), "Flou gaussien");
  EXPECT_EQ(gallery->Model().EffectName(), "Gaussian Blur");
  EXPECT_EQ(gallery->EditTree->topLevelItem(0)->text(1).toStdString(), "Flou gaussien");
  EXPECT_EQ(gallery->btnOk->text().toStdString(), "OK");
  EXPECT_EQ(gallery->btnUndo->text().toStdString(), "D\u00E9faire");
  EXPECT_EQ(gallery->windowTitle().toStdString(), "Param\u00E8tres des effets");

  choose(kDefaultLanguageID);
  EXPECT_EQ(gallery->ComboBox->currentText().toStdString(), "Gaussian Blur");
  EXPECT_EQ(gallery->EditTree->topLevelItem(0)->text(1).toStdString(), "Gaussian Blur");
  EXPECT_EQ(gallery->SliderLabel("Slider6")->text().toStdString(), "Radius : 50 %");
  EXPECT_EQ(gallery->btnUndo->text().toStdString(), "Undo");
  EXPECT_EQ(gallery->windowTitle().toStdString(), "Effects Parameters");
  gallery->HideEdit();
}

// Runs `act` once `dialog` is the active modal window (polled, no fixed wait).
void WhenModal(QObject* owner, QWidget* dialog, std::function<void()> act) {
  auto* poll = new QTimer(owner);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, dialog, act] {
    if (QApplication::activeModalWidget() != dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act();
  });
  poll->start();
}

TEST_F(MainFormServicesTest, TheToolsLoadAndSavePicturesThroughThePictureDialog) {
  TView* v = form->CreateNewImage(24, 16, 0xFF808080u);
  ASSERT_TRUE(v);
  TBitmap32 pic(8, 8);
  pic.Clear(0xFF20A040u);
  const fs::path picture = dir.Path / "texture.png";
  SaveBitmap32ToPng(picture, pic);
  // Each file dialog the tools open: its kind and whether it saves.
  std::vector<std::string> dialogs;
  QString answer;
  SetFileDialogHandler([&](QFileDialog& d) {
    const bool preview = dynamic_cast<TOpenPictureDialog32*>(&d) != nullptr;
    dialogs.push_back(std::string(preview ? "picture " : "plain ") +
                      (d.acceptMode() == QFileDialog::AcceptSave ? "save" : "open"));
    if (answer.isEmpty()) return int(QDialog::Rejected);
    d.selectFile(answer);
    return int(QDialog::Accepted);
  });

  // The text tool's texture from a file.
  form->tbbTextLayerClick();
  answer = QString::fromStdString(picture.string());
  TextForm().mnFromFileClick();
  TextForm().btnCancelClick();
  // The mask editor's Load and Save.
  answer.clear();
  form->mnNewLayerClick(false);
  ASSERT_TRUE(v->Doc().SelectedBitmapLayer());
  WhenModal(form.get(), &RGBALoaderForm(), [] {
    RGBALoaderForm().mnLoadClick();
    RGBALoaderForm().mnSaveClick();
    RGBALoaderForm().reject();
  });
  form->mnMaskAlphaClick();
  // The web export's Save As: the chosen file is written.
  const fs::path web = dir.Path / "web.png";
  answer = QString::fromStdString(web.string());
  WhenModal(form.get(), form->ImageOptionsForm, [this] { form->ImageOptionsForm->btnOK->click(); });
  form->mnExporttotheWebClick();
  SetFileDialogHandler({});
  EXPECT_EQ(dialogs, (std::vector<std::string>{"picture open", "picture open", "picture save", "picture save"}));
  EXPECT_TRUE(fs::exists(web) || fs::exists(dir.Path / "web.jpg") || fs::exists(dir.Path / "web.gif"));
}

TEST_F(MainFormServicesTest, AfterAnErrorBoxTheDocumentThatWasActiveIsActiveAgain) {
  TView* a = form->CreateNewImage(24, 16, 0xFF808080u);
  form->CreateNewImage(24, 16, 0xFF808080u);
  TView* c = form->CreateNewImage(24, 16, 0xFF808080u);
  form->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
  ASSERT_EQ(form->ActiveView(), a);
  // Real boxes; while each is up the platform makes another document current.
  SetMessageHandlers({}, {});
  for (int box = 0; box < 2; ++box) {
    SCOPED_TRACE(box);
    auto* poll = new QTimer(form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [this, poll, c] {
      auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!shown) return;
      poll->stop();
      form->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c->parentWidget()));
      shown->button(shown->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    poll->start();
    if (box == 0) {
      ShowError(form.get(), "An error");
    } else {
      AskQuestion(a, "A question?", QMessageBox::Yes | QMessageBox::No);
    }
    EXPECT_EQ(form->ActiveView(), a);
  }
}

}  // namespace
}  // namespace qtx
