// The main window's remaining commands: the File menu's states, "Export to
// the Web", the hand-off to the sister program Motif Bench, the web links
// and the welcome screen of the Help menu, and the download list: fetched
// from the menu or, every minute, when the last one is two weeks old.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include "document/forms/image_options_form.h"
#include "document/forms/view_form.h"
#include "document/undo_store.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/open_link.h"
#include "shell/download_list.h"
#include "shell/forms/download_news_form.h"
#include "shell/forms/http_get_file.h"
#include "shell/forms/download_form.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "shell/sister_program.h"
#include "shell/web_links.h"
#include "textures/forms/tool_palette_form.h"
#include "services/forms/hints.h"
#include "services/translated_text.h"
#include "services/forms/language_controller.h"
#include "services/forms/qt_helpers.h"

namespace qtx {

namespace fs = std::filesystem;
using main_form::UpperExt;

namespace {

// "SMsg_WebError1".
constexpr const char* kDownloadsWebErrorText = "An error is occurred, verify your web connection and try again.";
constexpr const char* kDownloadsNoSisterText =
    "Corvalin Motif Bench is not installed: the image is left unchanged.";
constexpr const char* kDownloadsSisterFailedText =
    "Corvalin Motif Bench could not be started: the image is left unchanged.\n%1";

constexpr int kDownloadsTimer3Interval = 60000;

}  // namespace

// ------------------------------------------------------------- set-up

void TMainFormQTX::InitDownloads() {
  // File menu: "Export to the Web" after "Save As".
  mnExporttotheWeb = new QAction("&Export to the Web", this);
  mnExporttotheWeb->setObjectName("mnExporttotheWeb");
  FileMenu->insertAction(mnImageOptions, mnExporttotheWeb);
  connect(mnExporttotheWeb, &QAction::triggered, this, &TMainFormQTX::mnExporttotheWebClick);
  connect(FileMenu, &QMenu::aboutToShow, this, &TMainFormQTX::FileMenuClick);

  // Effects menu: the sister program's item, shown only when it is installed.
  AddMotifBenchItem();

  // Help menu: the web links, the welcome screen and the download centre.
  HelpMenu->addSeparator();
  mnDownloadCenter = AddCommand(HelpMenu, "&Download Center", "mnDownloadCenter", [this] { mnDownloadCenterClick(); });
  mnFilterLibrary = AddCommand(HelpMenu, "&Filter Library", "mnFilterLibrary", [this] { mnFilterLibraryClick(); });
  SetHint(*mnFilterLibrary, "You can download more filters");
  mnBlog = AddCommand(HelpMenu, "You can visit the Corvalin Blog and Subscribe Now.", "mnBlog",
                      [this] { mnBlogClick(); });
  mnFacebook = AddCommand(HelpMenu, "&Like us on Facebook", "mnFacebook", [this] { mnFacebookClick(); });

  // The download list: fetched in its own thread, reported here.
  HTTPGetFile = new THTTPGetFile(this);
  HTTPGetFile->OnDoneFile = [this](QObject* sender, const QString& file, qint64 size) {
    HTTPGetFileDoneFile(sender, file.toStdString(), size);
  };
  HTTPGetFile->OnError = [this](QObject*, const QString&) { HTTPGetFileError(); };
  Downloadv2Form = new TDownloadv2Form(this);
  Timer3 = new QTimer(this);
  Timer3->setObjectName("Timer3");
  Timer3->setInterval(kDownloadsTimer3Interval);
  connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(true); });
  Timer3->start();
}

void TMainFormQTX::AddMotifBenchItem() {
  mnEffects->addSeparator();
  // Made again with the menu, in the language in use.
  mnMotifBench = AddCommand(mnEffects,
                            Q(TranslatedText("SMotifBench", "Apply Effects with Corvalin &Motif Bench...")),
                            "mnMotifBench", [this] { mnMotifBenchClick(); });
  KeepCaptionUntranslated(mnMotifBench);
  mnMotifBench->setVisible(!ReadSisterProgramPath().empty());
}

// ------------------------------------------------------------- File menu

void TMainFormQTX::FileMenuClick() {
  TView* v = ActiveView();
  mRevert->setEnabled(v && CanRevert(*v));
  for (QAction* a : {mSave, mSaveAs, mnExporttotheWeb}) a->setEnabled(true);
  // The dark theme's item, where the Customize menu has it.
  if (auto* dark = findChild<QAction*>("nmDarkTheme")) dark->setChecked(DarkThemeActive());
}

void TMainFormQTX::mnExporttotheWebClick() {
  TView* v = ActiveView();
  if (!v) return;
  QPointer<TView> view(v);
  TProgramState& st = ProgramState();
  TImageOptionsForm& f = *ImageOptionsForm;
  st.ExportingToWeb = true;
  // OK becomes "Save As...", which asks for the file name itself; it gets
  // its own caption back afterwards.
  const QString okCaption = f.btnOK->text();
  f.btnOK->setText(Q(TranslatedText("SExportSaveAs", "Save As...")));
  f.btnOKModalResult = 0;
  LastOpenedExt = UpperExt(v->Doc().FileName);
  f.ShowEveryPage(QString::fromStdString(LastOpenedExt));
  // The save dialog starts in the document's folder when it is one of the
  // user's; otherwise where the last export went, at first the user's
  // documents folder.
  if (const QString folder = UserFolderOf(v->Doc().FileName); !folder.isEmpty())
    f.SavePictureDialogInitialDir = folder;
  f.SavePictureDialogFileName.clear();
  f.SetDocument(&v->Doc());
  QApplication::processEvents();
  const int result = ExecModal(f);
  f.SetDocument(nullptr);
  const std::string chosen = f.SavePictureDialogFileName.toStdString();
  if (result == QDialog::Accepted && view && !chosen.empty()) {
    st.ExportingToWeb = false;
    QApplication::processEvents();
    // Written in the chosen file's format; the document takes that name once
    // the write succeeded (caption and window list follow).
    if (view) WriteDocument(*view, chosen);
  }
  f.btnOK->setText(okCaption);
  f.btnOKModalResult = QDialog::Accepted;
  if (view) view->ViewDraw();
  st.ExportingToWeb = false;
}

// ------------------------------------------------------------- sister program

bool main_form::StartAndWait(const QString& program, const QStringList& arguments, const QString& folder) {
  // The arguments go as they are, never through a shell.
  auto* process = new QProcess;
  process->setProgram(program);
  process->setArguments(arguments);
  if (!folder.isEmpty()) process->setWorkingDirectory(folder);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start();
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  auto quitting = [] { return QCoreApplication::closingDown() || ProgramState().MainClosing; };
  while (process->state() != QProcess::NotRunning && !quitting()) {
    QApplication::processEvents();
    process->waitForFinished(50);
  }
  if (process->state() == QProcess::NotRunning) {
    delete process;
  } else {
    // The program ends first: the other program goes on and its process
    // object is let go when it finishes (never killed).
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  }
  return true;
}

bool TMainFormQTX::RunSisterProgramAndWait(const std::string& FileName) {
  const std::string path = ReadSisterProgramPath();
  if (path.empty()) {
    ShowError(this, kDownloadsNoSisterText);
    return false;
  }
  if (!main_form::StartAndWait(QString::fromStdString(path), {QString::fromStdString(FileName)}, {})) {
    ShowError(this, QString(kDownloadsSisterFailedText).arg(QString::fromStdString(path)));
    return false;
  }
  return true;
}

void TMainFormQTX::mnMotifBenchClick() {
  TView* v = ActiveView();
  if (!v) return;
  fs::path name;
  try {
    name = SisterExchangeFile(GetWorkFolder());
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return;
  }
  CheckSizeAndConvertToLayer();
  QPointer<TView> view(v);
  TUndoRedoState& undo = v->Doc().UndoRedo();
  undo.BeginModify();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TProgramState& st = ProgramState();
  try {
    WriteSisterExchangeFiles(v->Doc().TargetBitmap(), name);
    st.WorkInProgress = true;
    QApplication::processEvents();
    HideMenu();
    // Without the program nothing was changed: the image stays as it is.
    if (RunSisterProgramAndWait(name.string()) && view) ReadSisterExchangeFiles(view->Doc().TargetBitmap(), name);
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
  ShowMenu();
  st.WorkInProgress = false;
  if (view) {
    undo.EndModify();
    view->ViewDraw();
    UpdateLayerPalette();
  }
  QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------- Help menu

void TMainFormQTX::mnBlogClick() { OpenLink(this, MakerBlogAddress()); }
void TMainFormQTX::mnFacebookClick() { OpenLink(this, FacebookPageAddress()); }
void TMainFormQTX::mnFilterLibraryClick() { OpenLink(this, FilterLibraryAddress()); }

// ------------------------------------------------------------- download list

fs::path TMainFormQTX::DownloadListFile() const { return GetUserDataFolder() / "download.cfg"; }

void TMainFormQTX::mnDownloadCenterClick() {
  DownloadCheckManual = true;
  FetchDownloadList();
}

void TMainFormQTX::FetchDownloadList() {
  try {
    HTTPGetFile->URL = QString::fromStdString(DownloadListAddress());
    HTTPGetFile->FileName = QString::fromStdString(DownloadListFile().string());
  } catch (const std::exception&) {
    HTTPGetFileError();  // no folder to write the list to
    return;
  }
  // A list that cannot be read never replaces the last good one.
  const fs::path packs = GetTexturePackFolder();
  HTTPGetFile->Options.Validate = [packs](const fs::path& received) -> std::string {
    try {
      qtx::ReadDownloadList(received, packs);
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  };
  HTTPGetFile->GetFile();
}

void TMainFormQTX::Timer3Timer(bool fired) {
  if (!fired) return;
  // Both download windows allow the automatic check.
  if (!DownloadForm || !Downloadv2Form || !DownloadForm->CheckBox->isChecked() ||
      !Downloadv2Form->CheckBox->isChecked())
    return;
  const TDateTime today = NowDateTime();
  TDateTime written = today;
  try {
    const fs::path file = DownloadListFile();
    std::error_code ec;
    TDateTime created = 0, accessed = 0;
    if (fs::exists(file, ec)) GetFileTimes(file, created, accessed, written);
  } catch (const std::exception&) {
    return;
  }
  if (!DownloadListDue(today, written)) return;
  DownloadCheckManual = false;
  FetchDownloadList();
}

std::string TMainFormQTX::ReadDownloadList(const std::string& FileName) {
  const TDownloadList list = qtx::ReadDownloadList(FileName, GetTexturePackFolder());
  ProgramState().DownloadListVersion = list.Version;
  ProgramState().DownloadListPromo = list.Promo;
  return list.Packs;
}

void TMainFormQTX::HTTPGetFileDoneFile(QObject* Sender, const std::string& FileName, int64_t /*FileSize*/) {
  TProgramState& st = ProgramState();
  std::string list;
  try {
    list = ReadDownloadList(FileName);
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return;
  }
  st.DownloadCentreUrl = DownloadCentreAddress(MakerWebSiteAddress(), list);
  if (DownloadForm) {
    DownloadForm->SetPageAddress(QString::fromStdString(st.DownloadCentreUrl));
    DownloadForm->btnOk->setEnabled(true);
  }
  if (!Sender) return;  // the download centre's "Refresh"
  Downloadv2Form->Memo->clear();
  Downloadv2Form->Memo->appendPlainText(QString::fromStdString(st.DownloadListVersion));
  Downloadv2Form->Memo->appendPlainText(QString::fromStdString(st.DownloadListPromo));
  // A list that arrives while the news window is up only renews its lines.
  if (Downloadv2Form->isVisible()) return;
  ExecModal(*Downloadv2Form);
  // Packs installed meanwhile: the tool palette shows their tools.
  std::string now;
  try {
    now = ReadDownloadList(FileName);
  } catch (const std::exception&) {
    return;
  }
  if (now != list && ToolPal().FlagInit) {
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ToolPal().UpDateToolPal();
    QApplication::restoreOverrideCursor();
  }
}

void TMainFormQTX::HTTPGetFileError() {
  if (DownloadCheckManual) ShowError(this, kDownloadsWebErrorText);
}

}  // namespace qtx
