// The main window's languages (View > Language), the appearance commands of
// File > Customize, and the about, welcome and download-centre windows.
#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

#include "document/forms/form_storage.h"
#include "document/forms/image_options_form.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/slider_control.h"
#include "gallery/forms/filter_gallery_form.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/open_link.h"
#include "services/settings_file.h"
#include "shell/forms/about_form.h"
#include "shell/forms/download_form.h"
#include "services/forms/language_controller.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "shell/forms/welcome_form.h"
#include "services/language_manager.h"
#include "shell/web_links.h"
#include "textures/forms/tool_palette_form.h"

namespace qtx {

namespace {

constexpr const char* kAppearanceSection = "TMainFormQTX";
constexpr const char* kThemeRestartText = "Corvalin Pattern Loom must be restarted so that the theme change is applied.";

// Tool-bar sizes: icons and buttons (width x height).
constexpr QSize kSmallToolIcon(24, 24), kSmallToolButton(31, 30);
constexpr QSize kBigToolIcon(48, 48), kBigToolButton(55, 54);

// The program's own menu look: soft gradient bar, rounded highlight, a wide
// margin for check marks.
QString CorvalinMenuStyle() {
  const bool dark = DarkThemeActive();
  const QString bar = dark ? "#3a3d41" : "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #e4e8ee)";
  const QString menu = dark ? "#2f3235" : "#fbfbfc";
  const QString text = dark ? "#e6e6e6" : "#1c1c1c";
  const QString hover = dark ? "#5a7fb0" : "#cfe0f7";
  const QString border = dark ? "#55595e" : "#9fb3cc";
  return QString(
             "QMenuBar { background: %1; color: %3; }"
             "QMenuBar::item { padding: 4px 10px; background: transparent; border-radius: 3px; }"
             "QMenuBar::item:selected { background: %4; }"
             "QMenu { background: %2; color: %3; border: 1px solid %5; padding: 3px; }"
             "QMenu::item { padding: 4px 28px 4px 26px; border-radius: 3px; }"
             "QMenu::item:selected { background: %4; border: 1px solid %5; }"
             "QMenu::item:disabled { color: gray; }"
             "QMenu::separator { height: 1px; background: %5; margin: 3px 6px; }")
      .arg(bar, menu, text, hover, border);
}

void SetToolBarSizes(QToolBar& bar, QSize icon, QSize button) {
  bar.setIconSize(icon);
  for (QToolButton* b : bar.findChildren<QToolButton*>()) {
    if (b->objectName() == "qt_toolbar_ext_button") continue;
    b->setMinimumSize(button);
  }
}

void SetPaletteToolBarSizes(QSize icon, QSize button) {
  TToolPal& pal = ToolPal();
  pal.ToolBar->setIconSize(icon);
  for (QToolButton* b : {pal.btnEngage, pal.btnVariations, pal.btnParameters, pal.btnOrganize, pal.btnFind}) {
    b->setIconSize(icon);
    b->setFixedSize(button);
  }
  pal.PanelTop->setFixedHeight(button.height());
}

}  // namespace

// ------------------------------------------------------------- menus

void TMainFormQTX::BuildCustomizeMenu() {
  mnCustomize = FileMenu->addMenu("&Customize...");
  mnCustomize->setObjectName("mnCustomize");
  mnSmallIcones = AddCommand(mnCustomize, "Small Toolbar Icons", "mnSmallIcones", [this] { mnSmallIconesClick(); });
  mnBigIcones = AddCommand(mnCustomize, "Large Toolbar Icons", "mnBigIcones", [this] { mnBigIconesClick(); });
  auto* sizes = new QActionGroup(mnCustomize);
  for (QAction* a : {mnSmallIcones, mnBigIcones}) {
    a->setCheckable(true);
    sizes->addAction(a);
  }
  mnSmallIcones->setChecked(true);
  mnCustomize->addSeparator();
  mnMenuXP = AddCommand(mnCustomize, "Corvalin Menu Theme", "mnMenuXP", [this] { mnMenuXPClick(); });
  mnMenuXP->setCheckable(true);
  mnMenuXP->setChecked(true);
  nmDarkTheme = AddCommand(mnCustomize, "Corvalin Dark Theme", "nmDarkTheme", [this] { nmDarkThemeClick(); });
  nmDarkTheme->setCheckable(true);
  connect(FileMenu, &QMenu::aboutToShow, this, [this] { nmDarkTheme->setChecked(DarkThemeActive()); });
}

void TMainFormQTX::BuildLanguageViewMenu() {
  N18 = mnView->addSeparator();
  N18->setObjectName("N18");
  smViewLanguage = mnView->addMenu("&Language");
  smViewLanguage->setObjectName("smViewLanguage");
}

void TMainFormQTX::BuildAboutMenuItems() {
  HelpMenu->addSeparator();
  mnWelcome = AddCommand(HelpMenu, "&Welcome Screen", "mnWelcome", [this] { mnWelcomeClick(); });
  mnAbout = AddCommand(HelpMenu, "&About...", "mnAbout", [this] { mnAboutClick(); });
}

// ------------------------------------------------------------- start

void TMainFormQTX::InitLanguagesAndWelcome() {
  LanguageID = new QLineEdit(QString::number(kDefaultLanguageID), this);
  LanguageID->setObjectName("LanguageID");
  LanguageID->hide();
  KeepCaptionUntranslated(LanguageID);
  FQtTranslator = new QTranslator(this);
  // The program starts in the default language; the stored one follows with
  // the settings (RestoreAppearance).
  TLanguageManager& manager = LanguageManager();
  manager.Reset();
  TranslationTable().clear();
  ScanLanguages(GetExeFolder());
  // The title (the program's name, then the document's), the status texts
  // and the numbers of the dialogs are built by the program.
  for (QObject* o : std::initializer_list<QObject*>{this, MessagePanel, CoordinatesPanel, OpacityLabel})
    KeepCaptionUntranslated(o);
  for (QWidget* dialog : std::initializer_list<QWidget*>{ResizeForm, ExpandForm, ImageOptionsForm})
    for (const char* name : {"ImageWidthLabel", "ImageHeightLabel", "LabelW", "LabelH", "btnShowPreview", "btnHidePreview"})
      if (QObject* o = dialog->findChild<QObject*>(name)) KeepCaptionUntranslated(o);
  new TLanguageController(this);
  // The layer palette lives in its dock: it has a section of its own.
  new TLanguageController(LayerPaletteForm);
  // Every other window takes the language as it first shows.
  InstallLanguageControllers();

  FAppearanceStorage = std::make_shared<TFormStorage>(kAppearanceSection);
  FAppearanceStorage->AddString("LanguageID.Text", [this] { return LanguageID->text(); },
                                [this](const QString& t) { LanguageID->setText(t); });
  FAppearanceStorage->AddBool("mnSmallIcones.Checked", [this] { return mnSmallIcones->isChecked(); },
                              [this](bool on) { (on ? mnSmallIcones : mnBigIcones)->setChecked(true); });
  FAppearanceStorage->AddBool("mnMenuXP.Checked", [this] { return mnMenuXP->isChecked(); },
                              [this](bool on) { mnMenuXP->setChecked(on); });
  if (mnMenuXP->isChecked()) menuBar()->setStyleSheet(CorvalinMenuStyle());

  WelcomeForm = new TWelcomeForm(this, GetExeFolder() / "Data" / "Welcome");
  WelcomeForm->Actions[1] = [this] { mnHelpClick(); };
  WelcomeForm->Actions[2] = [this] { mnDownloadCenterClick(); };
  WelcomeForm->Actions[3] = [this] { mnTutorialsClick(); };
  WelcomeForm->Actions[4] = [this] { OpenLink(WelcomeForm, FilterLibraryAddress()); };
  WelcomeForm->Actions[5] = [this] { New1Click(); };
  WelcomeForm->Actions[6] = [this] { OpenLink(WelcomeForm, MakerWebSiteAddress()); };
  WelcomeForm->Actions[7] = [this] { mnFacebookClick(); };
  ShowWelcomeWindow = [this] { mnWelcomeClick(); };
  DownloadForm = new TDownloadForm(this);
  // "Refresh" reads the list again (no news window); it is offered once a list was read.
  DownloadForm->SetRefreshHandler([this] { HTTPGetFileDoneFile(nullptr, DownloadListFile().string(), 0); });
  std::error_code listError;
  DownloadForm->btnOk->setEnabled(std::filesystem::exists(DownloadListFile(), listError));
}

// ------------------------------------------------------------- languages

void TMainFormQTX::ScanLanguages(const std::filesystem::path& folder) {
  LanguageManager().ScanForLangFiles(folder, "*.lng", false);
  BuildLanguageMenu();
  UpdateState();
}

void TMainFormQTX::BuildLanguageMenu() {
  smViewLanguage->clear();
  const TLanguageManager& manager = LanguageManager();
  for (int i = 0; i < manager.LanguageCount(); ++i) {
    QAction* item = smViewLanguage->addAction(QString::fromStdString(manager.LanguageNames(i)));
    // Each language by its own name.
    KeepCaptionUntranslated(item);
    item->setData(manager.LanguageIDs(i));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { LanguageItemClick(item); });
  }
}

void TMainFormQTX::LanguageItemClick(QAction* Sender) {
  TLanguageManager& manager = LanguageManager();
  // The windows made since the last change take part too.
  InstallLanguageControllers();
  manager.SetLanguageID(Sender->data().toInt());
  // A language whose file cannot be read stays unchosen, and says why.
  if (!manager.LoadError().empty()) ShowError(this, QString::fromStdString("Load Error : " + manager.LoadError()));
  LanguageID->setText(QString::number(manager.LanguageID()));
  InitTranslation();
  UpdateState();
  // The texts the windows build themselves (a caption with a value, a title
  // with a name) are built again, from the new language's texts, on Qt's
  // language change event.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(w, &change);
  }
}

void TMainFormQTX::InitTranslation() {
  const TLanguageManager& manager = LanguageManager();
  ApplyQtTranslation(*FQtTranslator, manager.LanguageID());
  const int index = manager.IndexOfLanguageID(manager.LanguageID());
  TTranslationTable& table = TranslationTable();
  table.clear();
  if (index <= 0 || manager.LanguageResources(index).empty()) return;
  try {
    table = ReadLanguageConstants(manager.LanguageResources(index));
  } catch (const std::exception&) {
    // A language file that went away since the scan: the built-in texts.
    table.clear();
  }
}

void TMainFormQTX::UpdateState() {
  const int id = LanguageManager().LanguageID();
  for (QAction* item : smViewLanguage->actions()) item->setChecked(item->data().toInt() == id);
  // The texts the main window builds itself: the status line's help hint
  // and the opacity label (as wide as its widest text).
  std::string& hint = ProgramState().IdleHintText;
  const bool hintShown = MessagePanel->text().toStdString() == hint;
  hint = TranslatedText("SMsg_Help1", kIdleHintEnglish);
  if (hintShown) MessagePanel->setText(QString::fromStdString(hint));
  OpacityLabel->setText(main_form::OpacityCaption(100));
  OpacityLabel->setFixedWidth(OpacityLabel->sizeHint().width());
  OpacityLabel->setText(main_form::OpacityCaption(OpacitySlider->Value()));
  for (QMdiSubWindow* window : MDIArea->subWindowList()) main_form::TranslateDocumentWindowMenu(*window);
  // The effect names: the Effects menu and the gallery.
  if (FEffectTranslation != TranslationTable()) SetEffectList(FEffectList, TranslationTable());
  if (TFilterGalleryForm* gallery = FilterGalleryForm()) {
    gallery->SetTranslation(TranslationTable());
    gallery->UpdateFilterGallery();
  }
}

// ------------------------------------------------------------- appearance

void TMainFormQTX::mnSmallIconesClick() {
  SetToolBarSizes(*ToolBar1, kSmallToolIcon, kSmallToolButton);
  mnSmallIcones->setChecked(true);
  // The work area is measured again.
  ProgramState().ClientAreaWidth = 0;
  FitToolBars();
}

void TMainFormQTX::mnBigIconesClick() {
  SetToolBarSizes(*ToolBar1, kBigToolIcon, kBigToolButton);
  mnBigIcones->setChecked(true);
  ProgramState().ClientAreaWidth = 0;
  FitToolBars();
}

void TMainFormQTX::SmallIcones() { SetPaletteToolBarSizes(kSmallToolIcon, kSmallToolButton); }

void TMainFormQTX::BigIcones() { SetPaletteToolBarSizes(kBigToolIcon, kBigToolButton); }

void TMainFormQTX::mnMenuXPClick() {
  // The menu's check mark has changed with the click.
  menuBar()->setStyleSheet(mnMenuXP->isChecked() ? CorvalinMenuStyle() : QString());
  ShowMessage(this, kThemeRestartText);
}

void TMainFormQTX::nmDarkThemeClick() {
  // Decided from the style chosen at start-up, not from earlier clicks.
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    ini.WriteString("User", "Theme", DarkThemeActive() ? "None" : "Dark");
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return;
  }
  ShowMessage(this, kThemeRestartText);
}

void TMainFormQTX::RestoreAppearance(const TMemIniFile& ini) {
  FAppearanceStorage->RestoreFrom(ini);
  // The stored language comes into effect at once.
  const int id = StrToIntDef(LanguageID->text().toStdString(), kDefaultLanguageID);
  const int index = LanguageManager().IndexOfLanguageID(id);
  if (index > 0) {
    for (QAction* item : smViewLanguage->actions())
      if (item->data().toInt() == id) LanguageItemClick(item);
  } else {
    LanguageID->setText(QString::number(LanguageManager().LanguageID()));
  }
  if (mnSmallIcones->isChecked()) {
    mnSmallIconesClick();
  } else {
    mnBigIconesClick();
  }
  SmallIcones();
  menuBar()->setStyleSheet(mnMenuXP->isChecked() ? CorvalinMenuStyle() : QString());
}

void TMainFormQTX::StoreAppearance(TMemIniFile& ini) const { FAppearanceStorage->StoreTo(ini); }

TTranslationTable TMainFormQTX::StoredLanguageTexts(const TMemIniFile& settings) {
  const std::string key = TFormStorage::KeyOf("LanguageID.Text").toStdString();
  const int id = StrToIntDef(ReadQuotedString(settings, kAppearanceSection, key, ""), kDefaultLanguageID);
  TLanguageManager languages;
  languages.ScanForLangFiles(GetExeFolder(), "*.lng", false);
  const int index = languages.IndexOfLanguageID(id);
  if (index <= 0) return {};
  try {
    return ReadLanguageConstants(languages.LanguageResources(index));
  } catch (const std::exception&) {
    return {};
  }
}

// ------------------------------------------------------------- windows

void TMainFormQTX::mnAboutClick() {
  // A fresh box each time.
  TAboutForm box(this);
  AboutForm = &box;
  ExecModal(box);
  AboutForm = nullptr;
}

void TMainFormQTX::mnWelcomeClick() {
  WelcomeForm->show();
  WelcomeForm->raise();
  WelcomeForm->activateWindow();
}

}  // namespace qtx
