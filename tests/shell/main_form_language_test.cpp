// The main window's languages and appearance commands, and the about,
// welcome and download-centre windows.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>
#include <map>
#include <set>

#include "document/forms/image_size_forms.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/view_form.h"
#include "form_waits.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/command_actions.h"
#include "services/forms/message_box.h"
#include "services/version.h"
#include "shell/forms/about_form.h"
#include "shell/forms/download_form.h"
#include "services/forms/language_controller.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "shell/forms/welcome_form.h"
#include "services/language_manager.h"
#include "services/forms/open_link.h"
#include "shell/web_links.h"
#include "test_support.h"
#include "text/text_codec.h"
#include "tools/modal_test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// A main window over temporary folders; messages and opened addresses are
// collected. The language goes back to the default one afterwards.
class MainFormLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetWorkFolderOverride(dir.Path / "work");
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers({}, [this](QWidget*, const QString& text, QMessageBox::Icon) {
      Messages.push_back(text.toStdString());
    });
    SetWebAddressOpener([this](const std::string& address) {
      Opened.push_back(address);
      return true;
    });
    form = std::make_unique<TMainFormQTX>();
    form->ShowWelcomeWindow = nullptr;  // no welcome window from the start-up check here
    form->show();
    // A window the test opened before would lose the keyboard to the palettes.
    ASSERT_TRUE(test::StartedUp(*form));
  }
  void TearDown() override {
    for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    if (LanguageManager().LanguageID() != kDefaultLanguageID) ChooseLanguage(kDefaultLanguageID);
    form.reset();
    SetMessageHandlers({}, {});
    SetWebAddressOpener({});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }
  QAction* LanguageItem(int id) const {
    for (QAction* a : form->smViewLanguage->actions())
      if (a->data().toInt() == id) return a;
    return nullptr;
  }
  void ChooseLanguage(int id) {
    QAction* item = LanguageItem(id);
    ASSERT_NE(item, nullptr) << id;
    item->trigger();
  }
  std::vector<int> CheckedLanguages() const {
    std::vector<int> r;
    for (QAction* a : form->smViewLanguage->actions())
      if (a->isChecked()) r.push_back(a->data().toInt());
    return r;
  }
  // The Effects menu's first category and its first entry.
  QString FirstEffectCaption() const {
    for (QAction* c : form->mnEffects->actions())
      if (c->menu() && c->objectName() == "mnBlur") return c->menu()->actions().front()->text();
    return {};
  }

  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  std::vector<std::string> Messages, Opened;
};

TEST_F(MainFormLanguageTest, AFolderWithoutLanguageFilesGivesTheDefaultLanguageAloneChecked) {
  LanguageManager().Reset();
  form->ScanLanguages(dir.Path);
  ASSERT_EQ(form->smViewLanguage->actions().size(), 1);
  EXPECT_EQ(form->smViewLanguage->actions().front()->text(), "English");
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{1033});
  // The submenu is offered (View > Language).
  EXPECT_TRUE(form->smViewLanguage->menuAction()->isVisible());
  EXPECT_TRUE(form->mnView->actions().contains(form->smViewLanguage->menuAction()));
}

// A language whose file cannot be read whole stays unchosen and says why,
// in the language in use.
TEST_F(MainFormLanguageTest, ALanguageFileTooLargeToReadSaysSoWhenChosen) {
  const fs::path big = dir / "big.lng";
  test::WriteBytes(big, "[$HEADER]\r\nLangName=Big\r\nLangID=1050\r\n");
  fs::resize_file(big, kMaxLanguageFileBytes + 1);  // sparse: nothing to write
  form->ScanLanguages(dir.Path);
  ChooseLanguage(1050);
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{1033});
  EXPECT_EQ(form->LanguageID->text(), "1033");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Load Error : Cannot read \"" + big.string() +
                             "\": the file holds 17 MiB, more than the 16 MiB a language file may hold");
  // In French the same reason reads in French.
  ChooseLanguage(1036);
  ChooseLanguage(1050);
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1],
            "Erreur de chargement : Impossible de lire \"" + big.string() +
                "\" : le fichier contient 17 Mio, plus que les 16 Mio qu'un fichier de langue peut contenir");
}

TEST_F(MainFormLanguageTest, TheSecondLanguageTranslatesTheMenusAndTheEffectsAndGoesBack) {
  ASSERT_NE(LanguageItem(1036), nullptr) << "the program folder holds the French language file";
  const QString english = FirstEffectCaption();
  ASSERT_FALSE(english.isEmpty());

  ChooseLanguage(1036);
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{1036});
  EXPECT_EQ(form->LanguageID->text(), "1036");
  EXPECT_EQ(form->mNew1->text(), "&Nouveau...");
  EXPECT_EQ(form->FileMenu->title(), "&Fichier");
  EXPECT_FALSE(TranslationTable().empty());
  EXPECT_NE(FirstEffectCaption(), english);
  EXPECT_EQ(TranslatedText("SMsg_File2", "This file is not found."), "Ce fichier est introuvable.");
  // The main window's dialogs follow.
  EXPECT_NE(form->NewImageForm->windowTitle(), "New");

  ChooseLanguage(1033);
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{1033});
  EXPECT_EQ(form->LanguageID->text(), "1033");
  EXPECT_EQ(form->mNew1->text(), "&New...");
  EXPECT_EQ(form->FileMenu->title(), "&File");
  EXPECT_TRUE(TranslationTable().empty());
  EXPECT_EQ(FirstEffectCaption(), english);
}

TEST_F(MainFormLanguageTest, QtsOwnDialogTextsFollowTheLanguage) {
  const QString qtFrench = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm";
  if (!QFileInfo::exists(qtFrench)) GTEST_SKIP() << "Qt's French translation is not installed: " << qtFrench.toStdString();
  ASSERT_NE(LanguageItem(1036), nullptr) << "the program folder holds the French language file";
  const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
  EXPECT_EQ(yes(), "&Yes");

  ChooseLanguage(1036);
  EXPECT_EQ(yes(), "&Oui");
  QMessageBox box(QMessageBox::Question, "Q", "Q", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Oui");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Annuler");
  // Choosing it again keeps one translation in place.
  ChooseLanguage(1036);
  EXPECT_EQ(yes(), "&Oui");

  ChooseLanguage(kDefaultLanguageID);
  EXPECT_EQ(yes(), "&Yes");
  // A box already made follows the change (Qt posts the change to the windows).
  EXPECT_TRUE(test::WaitFor([&] { return box.button(QMessageBox::Yes)->text() == "&Yes"; }));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Cancel");

  // The translation goes with the window.
  ChooseLanguage(1036);
  ASSERT_EQ(yes(), "&Oui");
  form.reset();
  EXPECT_EQ(yes(), "&Yes");
  form = std::make_unique<TMainFormQTX>();
  form->ShowWelcomeWindow = nullptr;
}

TEST(LanguageLocaleTest, LanguageIDsGiveTheirLocale) {
  struct TCase {
    int ID;
    QLocale::Language Language;
    QLocale::Territory Territory;  // AnyTerritory: not checked
  };
  const TCase cases[] = {
      {1033, QLocale::English, QLocale::UnitedStates},
      {1036, QLocale::French, QLocale::AnyTerritory},
      {3084, QLocale::French, QLocale::AnyTerritory},  // French (Canada)
      {1031, QLocale::German, QLocale::AnyTerritory},
      {2052, QLocale::Chinese, QLocale::China},
      {1028, QLocale::Chinese, QLocale::Taiwan},
      {1046, QLocale::Portuguese, QLocale::Brazil},
      {2070, QLocale::Portuguese, QLocale::Portugal},
      {2068, QLocale::NorwegianNynorsk, QLocale::AnyTerritory},
      {0x3FF, QLocale::English, QLocale::UnitedStates},  // unknown
      {0, QLocale::English, QLocale::UnitedStates},
  };
  for (const TCase& c : cases) {
    const QLocale locale = LocaleOfLanguageID(c.ID);
    EXPECT_EQ(locale.language(), c.Language) << c.ID;
    if (c.Territory != QLocale::AnyTerritory) {
      EXPECT_EQ(locale.territory(), c.Territory) << c.ID;
    }
  }
}

TEST_F(MainFormLanguageTest, ALanguageFileWithoutConstantsLeavesTheTableEmpty) {
  test::WriteBytes(dir / "bare.lng",
                   "[$HEADER]\r\nLangName=Bare\r\nLangID=2000\r\n\r\n[MainFormQTX]\r\nmOpen1.Caption=&Ouvrir...\r\n");
  form->ScanLanguages(dir.Path);
  ChooseLanguage(2000);
  EXPECT_EQ(form->mOpen1->text(), "&Ouvrir...");
  EXPECT_TRUE(TranslationTable().empty());
  EXPECT_EQ(CheckedLanguages(), std::vector<int>{2000});
}

TEST_F(MainFormLanguageTest, EveryMenuCommandHasAFrenchText) {
  TMemIniFile french;
  french.LoadFromBytes(ReadFileBytes(GetExeFolder() / "Francais.lng"));
  form->CreateNewImage(30, 20, 0xFF808080u);
  int checked = 0;
  for (QAction* a : CommandActions(*form)) {
    // Entries built from data: effects (their own constants), plug-ins,
    // recent files, languages, layers.
    bool data = false;
    for (QObject* p = a->parent(); p; p = p->parent())
      for (const char* m : {"mnEffects", "FilterMenu", "RecentMenu", "smViewLanguage", "mnSelectLayer"})
        data = data || p->objectName() == m;
    // Captions the program builds in the language in use ("Hide Layer" or
    // "Show Layer"), and signs and numbers ("&180\u00B0"), have no line.
    if (data || a->text().isEmpty() || CaptionKeptUntranslated(a) || !a->text().contains(QRegularExpression("[A-Za-z]")))
      continue;
    // The window whose section holds it: the layer palette has its own.
    std::string section = "MainFormQTX";
    for (QObject* p = a->parent(); p; p = p->parent())
      if (p == form->LayerPaletteForm) section = "LayerPaletteForm";
    const std::string key = a->objectName().toStdString() + ".Caption";
    if (a->menu()) {
      EXPECT_TRUE(french.ValueExists(section, a->menu()->objectName().toStdString() + ".Caption"))
          << a->text().toStdString();
    } else {
      EXPECT_FALSE(a->objectName().isEmpty()) << a->text().toStdString();
      EXPECT_TRUE(french.ValueExists(section, key)) << section << " " << key << " " << a->text().toStdString();
    }
    ++checked;
  }
  EXPECT_GT(checked, 60);
  // And every effect name of the Effects menu has its constant.
  std::set<std::string> keys;
  for (const std::string& line : ReadLanguageConstants(GetExeFolder() / "Francais.lng"))
    keys.insert(UpperCase(line.substr(0, line.find('='))));
  auto keyOf = [](const QString& caption) {
    std::string name = GetTranslation(caption.toStdString(), {});
    std::replace(name.begin(), name.end(), ' ', '_');
    if (name == "Anti-alias") name = "Antialias";
    return UpperCase("SF" + name);
  };
  int effects = 0;
  for (QAction* c : form->mnEffects->actions()) {
    if (c->isSeparator() || c == form->mnMotifBench) continue;  // the sister program's item
    ASSERT_TRUE(c->menu());
    EXPECT_TRUE(keys.count(keyOf(c->text()))) << c->text().toStdString();
    for (QAction* e : c->menu()->actions()) {
      EXPECT_TRUE(keys.count(keyOf(e->text()))) << e->text().toStdString();
      ++effects;
    }
  }
  EXPECT_GT(effects, 60);
}

// The mnemonic letter of a menu caption: the character after its first
// single "&", lower case; none when it has none.
QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

// The captions among `actions` that share their mnemonic with another shown
// one: "F: &File, &Fichier".
std::vector<std::string> SharedMnemonics(const QList<QAction*>& actions) {
  std::map<QChar, QStringList> byKey;
  for (QAction* a : actions) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QChar key = MnemonicOf(a->text());
    if (!key.isNull()) byKey[key] << a->text();
  }
  std::vector<std::string> shared;
  for (const auto& [key, captions] : byKey)
    if (captions.size() > 1) shared.push_back(QString(key).toStdString() + ": " + captions.join(", ").toStdString());
  return shared;
}

// The menu bar's titles each have a key of their own in every language. The
// entries of a menu keep the keys their English captions are designed with:
// those that share one are the designed ones below, every other entry has a
// key of its own; a translation shares no more keys within a menu than the
// English captions do.
TEST_F(MainFormLanguageTest, EachMenuTitleHasAKeyOfItsOwnAndATranslationSharesNoMoreKeysInAMenu) {
  form->CreateNewImage(30, 20, 0xFF808080u);
  const std::set<std::string> designed = {
      "l: New &Layer..., Flatten &Layer",
      "c: &Crop to Selection, &Colors Change",
      "e: &Expand Canvas..., &Equalize Brightness, Spr&ead",
      "f: &Flip && Rotate, Modify &Fill Color",
      "r: &Replace Colors, &Resynthesizer",
      "s: Re&size Image..., &Scrolling",
  };
  std::vector<size_t> englishShared;
  for (const int id : {kDefaultLanguageID, 1036}) {
    ChooseLanguage(id);
    SCOPED_TRACE(id);
    EXPECT_EQ(SharedMnemonics(form->menuBar()->actions()), std::vector<std::string>{}) << "menu bar";
    // Every menu under the menu bar, opened as a user opens it, in one order;
    // but the menus built from data (effects, plug-ins, files, languages,
    // layers), whose entries take the first letter of their names.
    std::vector<QMenu*> menus;
    for (QAction* a : form->menuBar()->actions())
      if (a->menu() && a->menu() != form->mnEffects && a->menu()->objectName() != "FilterMenu") menus.push_back(a->menu());
    for (size_t i = 0; i < menus.size(); ++i) {
      QMenu* m = menus[i];
      emit m->aboutToShow();
      const std::vector<std::string> shared = SharedMnemonics(m->actions());
      size_t captions = 0;
      for (const std::string& s : shared) captions += size_t(std::count(s.begin(), s.end(), ',')) + 1;
      if (id == kDefaultLanguageID) {
        englishShared.push_back(captions);
        for (const std::string& entries : shared)
          EXPECT_TRUE(designed.count(entries)) << m->title().toStdString() << ": " << entries;
      } else if (i < englishShared.size()) {
        EXPECT_LE(captions, englishShared[i]) << m->title().toStdString() << ": " << ::testing::PrintToString(shared);
      }
      for (QAction* a : m->actions())
        if (a->menu() && a->isVisible()) menus.push_back(a->menu());
    }
    EXPECT_GT(menus.size(), 10u);
    if (id != kDefaultLanguageID) {
      EXPECT_EQ(menus.size(), englishShared.size());
    }
  }
}

TEST_F(MainFormLanguageTest, TheLayersPaletteTitleFollowsTheLanguageBothWays) {
  auto* dock = form->findChild<TLayerPaletteDock*>();
  ASSERT_NE(dock, nullptr);
  form->CreateNewImage(30, 20, 0xFF808080u);
  dock->mnLayerPaletteClick();
  ASSERT_TRUE(test::WaitFor([dock] { return dock->isVisible(); }));
  ChooseLanguage(1036);
  EXPECT_NE(dock->windowTitle(), "Layers Palette");
  EXPECT_EQ(dock->windowTitle(), form->LayerPaletteForm->windowTitle());
  ChooseLanguage(kDefaultLanguageID);
  EXPECT_EQ(form->LayerPaletteForm->windowTitle(), "Layers Palette");
  EXPECT_EQ(dock->windowTitle(), "Layers Palette");
}

TEST_F(MainFormLanguageTest, TheStoredLanguageAndChecksComeBackAtStart) {
  {
    TMemIniFile ini(DefaultSettingsIniPath());
    ini.WriteString("TMainFormQTX", "LanguageID_Text", "\"1036\"");
    ini.WriteString("TMainFormQTX", "mnSmallIcones_Checked", "False");
    ini.WriteString("TMainFormQTX", "mnMenuXP_Checked", "False");
    ini.UpdateFile();
  }
  // The splash, shown before the main window, already speaks it.
  TranslationTable() = TMainFormQTX::StoredLanguageTexts(TMemIniFile(DefaultSettingsIniPath()));
  EXPECT_EQ(TranslatedText("SMsg_Splash", "Initializes the workspace. Please, wait..."),
            "Pr\u00E9paration de l'espace de travail. Veuillez patienter...");
  TranslationTable().clear();
  form->RestoreSettings();
  EXPECT_EQ(LanguageManager().LanguageID(), 1036);
  EXPECT_EQ(form->mNew1->text(), "&Nouveau...");
  EXPECT_TRUE(form->mnBigIcones->isChecked());
  EXPECT_EQ(form->ToolBar1->iconSize(), QSize(48, 48));
  EXPECT_FALSE(form->mnMenuXP->isChecked());
  EXPECT_TRUE(form->menuBar()->styleSheet().isEmpty());

  ChooseLanguage(1033);
  form->mnSmallIcones->trigger();
  form->StoreSettings();
  const TMemIniFile ini(DefaultSettingsIniPath());
  EXPECT_TRUE(TMainFormQTX::StoredLanguageTexts(ini).empty());
  EXPECT_NE(ini.ReadString("TMainFormQTX", "LanguageID_Text", "").find("1033"), std::string::npos);
  EXPECT_EQ(ini.ReadString("TMainFormQTX", "mnSmallIcones_Checked", ""), "True");
  EXPECT_EQ(ini.ReadString("TMainFormQTX", "mnMenuXP_Checked", ""), "False");
}

TEST_F(MainFormLanguageTest, CustomizeCommands) {
  // Tool-bar sizes, main and palette.
  form->mnBigIconesClick();
  EXPECT_EQ(form->ToolBar1->iconSize(), QSize(48, 48));
  EXPECT_TRUE(form->mnBigIcones->isChecked());
  EXPECT_FALSE(form->mnSmallIcones->isChecked());
  form->mnSmallIcones->trigger();
  EXPECT_EQ(form->ToolBar1->iconSize(), QSize(24, 24));
  EXPECT_FALSE(form->mnBigIcones->isChecked());

  // The menu theme: applied and removed at once, the restart message each time.
  ASSERT_TRUE(form->mnMenuXP->isChecked());
  EXPECT_FALSE(form->menuBar()->styleSheet().isEmpty());
  form->mnMenuXP->trigger();
  EXPECT_TRUE(form->menuBar()->styleSheet().isEmpty());
  form->mnMenuXP->trigger();
  EXPECT_FALSE(form->menuBar()->styleSheet().isEmpty());
  const std::string restart = "Corvalin Pattern Loom must be restarted so that the theme change is applied.";
  EXPECT_EQ(Messages, (std::vector<std::string>{restart, restart}));

  // The dark theme: decided by the start-up style, not by the last click.
  Messages.clear();
  form->nmDarkTheme->trigger();
  form->nmDarkTheme->trigger();
  EXPECT_EQ(TMemIniFile(DefaultSettingsIniPath()).ReadString("User", "Theme", ""), "Dark");
  EXPECT_EQ(Messages.size(), 2u);
  DarkThemeActive() = true;
  form->nmDarkThemeClick();
  EXPECT_EQ(TMemIniFile(DefaultSettingsIniPath()).ReadString("User", "Theme", ""), "None");
  // Its check mark shows the start-up state when the menu opens.
  emit form->FileMenu->aboutToShow();
  EXPECT_TRUE(form->nmDarkTheme->isChecked());
  DarkThemeActive() = false;
}

TEST_F(MainFormLanguageTest, TheAboutBoxIsFreshEachTimeWithItsVersionOnce) {
  const QString version = " Version " + QString::fromStdString(GetVersionText()) + "  --  x64";
  for (int i = 0; i < 2; ++i) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TAboutForm* box = form->AboutForm;
      if (!box || !box->isVisible()) return;
      poll.stop();
      EXPECT_EQ(box->Label1->text(), version);
      EXPECT_EQ(box->Button1->text(), "Subscribe now to the Corvalin blog.\nGet free gifts and exclusives news.");
      // The credits scroll from the icon and stop on the panel.
      box->AppIconDblClick();
      EXPECT_TRUE(box->SecretPanel1->Active());
      box->SecretPanel1->Step();
      EXPECT_EQ(box->SecretPanel1->Offset(), 1);
      box->SecretPanel1DblClick();
      EXPECT_FALSE(box->SecretPanel1->Active());
      // The blog button opens the blog and closes the box.
      box->Button1->click();
      seen = true;
    });
    poll.start();
    form->mnAbout->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(form->AboutForm, nullptr);
  }
  EXPECT_EQ(Opened, (std::vector<std::string>{WebAddress(kWebMakerBlogKey).toStdString(),
                                              WebAddress(kWebMakerBlogKey).toStdString()}));
}

TEST_F(MainFormLanguageTest, TheWelcomeWindowSpeaksTheLanguageInUseAndShowsEachLabelWhole) {
  TWelcomeForm* welcome = form->WelcomeForm;
  for (int id : {1036, kDefaultLanguageID}) {
    ChooseLanguage(id);
    form->mnWelcomeClick();
    ASSERT_TRUE(test::WaitFor([welcome] { return welcome->isVisible(); }));
    const bool french = id == 1036;
    EXPECT_EQ(welcome->RxLabel1->text().toStdString(), french ? "Fermer" : "Close");
    EXPECT_EQ(welcome->LabelNew1->text().toStdString(), french ? "NOUVEAU" : "NEW");
    // Each label as wide as its text, the link still in the corner.
    for (QLabel* l : {welcome->RxLabel1, welcome->LabelNew1, welcome->LabelNew2})
      EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    EXPECT_EQ(welcome->RxLabel1->geometry().right(), kWelcomeWidth - 12 - 1);
    // The hot spots' captions and the background's lines are written in it.
    for (const TWelcomeSpotInfo& info : WelcomeSpotTable()) {
      if (!*info.Caption) continue;
      EXPECT_EQ(TranslatedText(info.CaptionKey, info.Caption) != info.Caption, french) << info.Caption;
    }
    for (const TWelcomeLine& line : WelcomeLines())
      EXPECT_EQ(TranslatedText(line.Key, line.English) != line.English, french) << line.English;
    welcome->close();
  }
}

TEST_F(MainFormLanguageTest, WelcomeHotSpotsRunTheirActionsAndTagFiveClosesFirst) {
  TWelcomeForm* welcome = form->WelcomeForm;
  form->mnWelcomeClick();
  ASSERT_TRUE(welcome->isVisible());
  EXPECT_EQ(welcome->size(), QSize(kWelcomeWidth, kWelcomeHeight));

  // Tag 5: the window closes, then the new-image window asks.
  bool welcomeOpenAtNew = true;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != form->NewImageForm) return;
    poll.stop();
    welcomeOpenAtNew = welcome->isVisible();
    form->NewImageForm->reject();
  });
  poll.start();
  welcome->LayerMouseUp(5);
  EXPECT_FALSE(welcomeOpenAtNew);
  EXPECT_FALSE(welcome->isVisible());

  // The web spots open their pages and leave the window open.
  form->mnWelcomeClick();
  welcome->LayerMouseUp(4);
  welcome->LayerMouseUp(6);
  EXPECT_EQ(Opened, (std::vector<std::string>{WebAddress(kWebFilterLibraryKey).toStdString(),
                                              WebAddress(kWebMakerSiteKey).toStdString()}));
  EXPECT_TRUE(welcome->isVisible());
  // Tag 2: the download centre's command (a manual check of the list).
  {
    TMemIniFile ini(DefaultSettingsIniPath());
    ini.WriteString("Web", kWebDownloadListKey, "http://127.0.0.1:1/download.cfg");
    ini.UpdateFile();
  }
  welcome->LayerMouseUp(2);
  EXPECT_TRUE(form->DownloadCheckManual);
  // Esc closes.
  QTest::keyClick(welcome, Qt::Key_Escape);
  EXPECT_FALSE(welcome->isVisible());
}

TEST_F(MainFormLanguageTest, WelcomePicturesAreHitWhereTheyAreOpaqueAndFadeOnATimer) {
  TWelcomeForm* welcome = form->WelcomeForm;
  form->mnWelcomeClick();
  TWelcomeImage* image = welcome->Image;
  ASSERT_EQ(image->Spots.size(), 7u);
  for (const TWelcomeSpot& s : image->Spots) {
    EXPECT_FALSE(s.Normal.isNull()) << s.Tag;
    EXPECT_EQ(s.Hover.isNull(), s.Tag > 5) << s.Tag;
  }
  // Hot spot 2: its middle is hit, its rounded corner is not.
  const QRect place = image->Spots[1].Place;
  EXPECT_EQ(image->SpotAt(place.center()), 1);
  EXPECT_EQ(image->SpotAt(place.topLeft()), -1);
  EXPECT_EQ(image->SpotAt(QPoint(5, 300)), -1);

  welcome->ImageMouseMove(1);
  ASSERT_TRUE(welcome->FadeTimer->isActive());
  EXPECT_TRUE(test::WaitFor([&] { return welcome->Fader().Alpha(1) == 255; }));
  welcome->ImageMouseMove(-1);
  EXPECT_TRUE(welcome->Fader().WelcomeFading());
  welcome->ImageMouseMove(2);  // ignored while the fade-out runs
  EXPECT_TRUE(test::WaitFor([&] { return !welcome->Fader().WelcomeFading(); }));
  EXPECT_EQ(welcome->Fader().Alpha(1), 0);
  EXPECT_EQ(welcome->Fader().Alpha(2), 0);
  welcome->close();
}

TEST_F(MainFormLanguageTest, TheDownloadCentreKeepsItsCheckBoxAndOpensItsPage) {
  TDownloadForm* download = form->DownloadForm;
  EXPECT_EQ(download->windowTitle(), "Download Center");
  EXPECT_TRUE(download->CheckBox->isChecked());
  EXPECT_FALSE(download->btnOk->isEnabled());
  download->CheckBox->setChecked(false);
  EXPECT_EQ(TMemIniFile(DefaultSettingsIniPath()).ReadString("TDownloadForm", "CheckBox_Checked", ""), "False");
  // A fresh window reads the setting back.
  TDownloadForm again;
  EXPECT_FALSE(again.CheckBox->isChecked());

  int refreshed = 0;
  download->SetRefreshHandler([&] { ++refreshed; });
  download->btnOk->click();
  EXPECT_EQ(refreshed, 1);
  download->SetPageAddress("https://downloads.corvalin.example/news");
  emit download->WebBrowser->linkActivated("https://downloads.corvalin.example/news");
  EXPECT_EQ(Opened, std::vector<std::string>{"https://downloads.corvalin.example/news"});
  // Only web pages open; another address is named to the user.
  Messages.clear();
  EXPECT_FALSE(OpenLink(download, QUrl("file:///etc/passwd")));
  EXPECT_EQ(Opened.size(), 1u);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("file:///etc/passwd"), std::string::npos);
}

}  // namespace
}  // namespace qtx
