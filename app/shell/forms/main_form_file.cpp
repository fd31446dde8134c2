// The main window's File menu: new, open (pictures, documents and hand-overs
// from a host), save and the recent files.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>
#include "ini/ini_file.h"

#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "gallery/forms/filter_gallery_form.h"
#include "document/document_container.h"
#include "document/exchange_stream.h"
#include "document/file_errors.h"
#include "document/forms/image_options_form.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/picture_dialogs.h"
#include "document/picture_dialog_model.h"
#include "document/forms/view_form.h"
#include "document/image_export.h"
#include "document/layer_commands.h"
#include "document/picture_helpers.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "services/language_manager.h"
#include "shell/forms/welcome_form.h"
#include "shell/start_up_check.h"
#include "textures/forms/add_filter_form.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace fs = std::filesystem;
using main_form::FilePart;
using main_form::kMruCapacity;
using main_form::kOpenFilter;
using main_form::kSamplesFilter;
using main_form::kSaveFilter;
using main_form::UpperExt;

namespace {

// Paths compared as the file system sees them (decision: not by caption text).
std::string NormalisedPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.string();
}

// "This version ... is not compatible with this file." and "Please visit ...",
// in the language in use.
QString FileVersionTooNewText() {
  return QString::fromStdString(
      TranslatedText("SMsg_Error2", "This version of Corvalin Pattern Loom %s is not compatible with this file.",
                     "\n\r") +
      "\n\r" + TranslatedText("SMsg_Web1", "Please visit the Corvalin Web Site and upgrade it."));
}

}  // namespace

// ------------------------------------------------------------- menu

void TMainFormQTX::BuildFileMenu() {
  mNew1 = NewAction("&New...", "mNew1", QKeySequence::New);
  mOpen1 = NewAction("&Open...", "mOpen1", QKeySequence::Open);
  mRevert = NewAction("&Revert", "mRevert");
  // Documents are windows of the work area: Ctrl+F4 closes the active one
  // (Ctrl+W too, as on many desktops).
  mClose = NewAction("C&lose", "mClose");
  mClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
  mSave = NewAction("&Save", "mSave", QKeySequence::Save);
  // Save As has no key: the desktop's own (Ctrl+Shift+S on some, none on
  // others) would make the program's keys differ from one desktop to the next.
  mSaveAs = NewAction("Save &As...", "mSaveAs");
  mExit = NewAction("E&xit", "mExit");
  FileMenu->addAction(mNew1);
  FileMenu->addAction(mOpen1);
  OpenSamples = AddCommand(FileMenu, "Open Sa&mples", "OpenSamples", [this] { OpenSamplesClick(); });
  FileMenu->addAction(mRevert);
  FileMenu->addAction(mClose);
  RecentMenu = FileMenu->addMenu("Recent &Files");
  RecentMenu->setObjectName("RecentMenu");
  FileMenu->addSeparator();
  FileMenu->addAction(mSave);
  FileMenu->addAction(mSaveAs);
  mnImageOptions = AddCommand(FileMenu, "&Image Options...", "mnImageOptions", [this] { mnImageOptionsClick(); });
  BuildCustomizeMenu();
  FileMenu->addSeparator();
  FileMenu->addAction(mExit);
  connect(mNew1, &QAction::triggered, this, &TMainFormQTX::New1Click);
  connect(mOpen1, &QAction::triggered, this, &TMainFormQTX::Open1Click);
  connect(mSave, &QAction::triggered, this, &TMainFormQTX::Save1Click);
  connect(mSaveAs, &QAction::triggered, this, &TMainFormQTX::SaveAs1Click);
  connect(mRevert, &QAction::triggered, this, &TMainFormQTX::mnRevertClick);
  connect(mClose, &QAction::triggered, this, &TMainFormQTX::mCloseExecute);
  connect(mExit, &QAction::triggered, this, &QWidget::close);
  RebuildRecentMenu();
}

// ------------------------------------------------------------- revert

bool TMainFormQTX::CanRevert(TView& view) const {
  std::error_code ec;
  return view.Doc().UndoRedo().Modified() && fs::is_regular_file(view.Doc().FileName, ec);
}

void TMainFormQTX::mnRevertClick() {
  TView* v = ActiveView();
  if (!v || !CanRevert(*v)) return;
  TBusyScope busy;
  // Back to the file as it was saved, into the same window: no save question
  // follows. A reload that fails leaves the document and its unsaved changes.
  TUndoRedoState& undo = v->Doc().UndoRedo();
  undo.SetModified(false);
  if (!OpenImage(v->Doc().FileName, true)) undo.SetModified(true);
  AfterLayerChange(*v);
}

void TMainFormQTX::mCloseExecute() {
  if (ProgramState().WorkInProgress) return;
  if (TView* v = ActiveView()) CloseView(v);
}

// ------------------------------------------------------------- new and open

void TMainFormQTX::New1Click() {
  ProgramState().SkipWindowList = false;
  if (ExecModal(*NewImageForm) != QDialog::Accepted) return;
  CreateNewImage(NewImageForm->ImageWidth->value(), NewImageForm->ImageHeight->value(), NewImageForm->FillColor());
}

bool TMainFormQTX::ExecuteOpenBox(std::string& fileName, QWidget* parent) {
  TBitmap32 unused;
  return RunOpenBox(fileName, parent, unused);
}

bool TMainFormQTX::ExecuteOpenBox(std::string& fileName, TBitmap32& picture) {
  return RunOpenBox(fileName, nullptr, picture);
}

bool TMainFormQTX::RunOpenBox(std::string& fileName, QWidget* parent, TBitmap32& picture) {
  TOpenPictureDialog32 OpenBox(parent ? parent : this);
  OpenBox.setWindowTitle(Q(TranslatedText("SDialogOpen", "Open")));
  OpenBox.setFileMode(QFileDialog::ExistingFile);
  OpenBox.SetFilter(kOpenFilter);
  // The dialog starts where the last file opened through it lies.
  if (!OpenBox_InitialDir.isEmpty()) {
    const QFileInfo last(OpenBox_InitialDir);
    OpenBox.setDirectory(last.isDir() ? last.absoluteFilePath() : last.absolutePath());
  }
  if (!OpenBox.Execute() || OpenBox.FileName().isEmpty()) return false;
  OpenBox_InitialDir = OpenBox.FileName();
  fileName = OpenBox_InitialDir.toStdString();
  OpenBox.TakePicture(OpenBox.FileName(), picture);
  return true;
}

void TMainFormQTX::Open1Click() {
  std::string path;
  // The preview read the chosen picture already: opening it takes that
  // instead of reading a large file once more.
  TBitmap32 picture;
  if (!ExecuteOpenBox(path, picture)) return;
  const std::string ext = UpperExt(path);
  if (OpenImage(path, false, std::move(picture)) && ext != ".QVXL" && OpenedView()) AddToWindowList(*OpenedView());
  if (ext != ".QVXL") AddRecentFile(path);
}

void TMainFormQTX::InitImage() {
  if (TView* v = ActiveView()) InitImage(*v);
}

void TMainFormQTX::InitImage(TView& view) {
  TView* v = &view;
  // The document set up is the active one, whichever document the window
  // system made active while it was read (a main window activated again
  // after a dialog hands the activation to a document window of its own).
  if (QMdiSubWindow* sub = SubWindowOf(v); sub && ActiveView() != v) MDIArea->setActiveSubWindow(sub);
  TDocument& d = v->Doc();
  d.ImageWidth = d.Background.Width();
  d.ImageHeight = d.Background.Height();
  d.Background.Resampler = TLinearResampler();
  SetScaleFromIndex(*v, 9);
  if (QMdiSubWindow* sub = SubWindowOf(v); sub && !sub->isMaximized() && !sub->isMinimized()) {
    // The client area fits the image with a small margin, within the work area.
    const QSize frame = sub->size() - v->size();
    const QSize want(d.Background.Width() + 25 + frame.width(), d.Background.Height() + 25 + frame.height());
    sub->resize(want.boundedTo(MDIArea->viewport()->size()).expandedTo(QSize(160, 120)));
    v->InitSize = true;
  }
  d.SetSelection(nullptr);
  d.Selector = -1;
  v->SetCaption();
  v->ViewDraw();
  // An image larger than the work area starts fitted into it.
  const QSize area = MDIArea->viewport()->size();
  if (d.Background.Width() + 25 > area.width() || d.Background.Height() + 25 > area.height()) mFitExecute();
}

TView* TMainFormQTX::CreateNewImage(int width, int height, uint32_t fillColor) {
  TView* v = NewView();
  TDocument& d = v->Doc();
  TProgramState& st = ProgramState();
  d.FileName = TranslatedText("SUntitled", "Untitled") + "-" + std::to_string(st.UntitledCount);
  v->setWindowTitle(QString::fromStdString(d.FileName));
  d.ClearLayers();
  d.Background.SetSize(width, height);
  d.Background.Clear(fillColor);
  InitImage(*v);
  ++st.UntitledCount;
  if (!st.SkipWindowList) AddToWindowList(*v);
  st.SkipWindowList = false;
  if (st.FlagToolBarWindow) ToolBarWindow->show();
  emit DocumentOpened(v);
  return v;
}

bool TMainFormQTX::LoadPictureInto(TView& view, const std::string& fileName, bool undoMode, TBitmap32&& read) {
  TDocument& d = view.Doc();
  d.FileName = fileName;
  if (!undoMode) view.setWindowTitle(Q(TranslatedText("SDocumentLoading", "Loading...")));
  const std::string ext = fs::path(fileName).extension().string();
  std::string lowerExt = ext;
  for (char& c : lowerExt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowerExt.empty() || std::string(kOpenFilter).find(lowerExt) == std::string::npos) {
    CloseView(&view);
    ShowError(this, QString::fromStdString("Load Error : File \"" + fileName + "\" is unknown format."));
    return false;
  }
  try {
    const TPictureKind kind = OpenPictureInto(d, fileName, ProgramState().PictureMemoryBudget, std::move(read));
    InitImage(view);
    if (PictureOpensAsLayer(kind)) {
      // The picture becomes a layer over an empty transparent background.
      BackgroundToLayer(d);
      view.ViewDraw();
    }
    return true;
  } catch (const std::exception& e) {
    if (!undoMode) CloseView(&view);
    ShowError(this, QString::fromStdString(PictureLoadErrorText(fileName, e)));
    return false;
  }
}

bool TMainFormQTX::OpenImage(const std::string& fileName, bool undoMode) {
  return OpenImage(fileName, undoMode, TBitmap32());
}

bool TMainFormQTX::OpenImage(const std::string& fileName, bool undoMode, TBitmap32&& picture) {
  FOpenedView = nullptr;
  TProgramState& st = ProgramState();
  if (st.FlagToolBarWindow) ToolBarWindow->show();
  QApplication::processEvents();
  TBusyScope busy;

  // Already open: the same file, compared as a normalised full path.
  const std::string wanted = NormalisedPath(fileName);
  bool found = false;
  const auto views = Views();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    if (NormalisedPath((*it)->Doc().FileName) == wanted) {
      if (QMdiSubWindow* sub = SubWindowOf(*it)) MDIArea->setActiveSubWindow(sub);
      found = true;
    }
  }
  if (found && !undoMode) return false;
  st.StartedByHostEditor = false;

  const TFileKind kind = FileKindOf(fileName);
  if (kind == TFileKind::Missing) {
    ShowError(this, QString::fromStdString(TranslatedText("SMsg_Error1", "File %s does not exist", fileName)));
    return false;
  }
  // A folder, a named pipe or a device is refused before any reader opens
  // it (a pipe would hold every reader until something writes to it).
  if (kind != TFileKind::Regular) {
    ShowError(this, QString::fromStdString(NotAFileText(fileName)));
    return false;
  }
  const std::string ext = UpperExt(fileName);
  if (ext == ".QVXL") {
    // A filter setting from the online library: the add-filter dialog asks
    // whether to install it into the tool palette; it is not an image.
    if (WelcomeForm) WelcomeForm->close();
    QApplication::processEvents();
    TAddFilterForm dialog(this);
    dialog.FileName = fileName;
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ExecModal(dialog);
    return false;
  }

  if (ext == ".QTXX" || ext == ".QTXX2" || IsHostEditorHandOff(fileName)) {
    st.StartedByHostEditor = IsHostEditorHandOff(fileName);
    TView* v = NewView();
    if (!(ext == ".QTXX" ? LoadTexturePlugIn(*v, fileName) : LoadTexturePlugIn2(*v, fileName))) {
      CloseView(v);
      return false;
    }
    // A picture handed over from outside: numbered under its own name, the
    // file it came from kept to hand the result back.
    TDocument& d = v->Doc();
    d.HostFileName = fileName;
    d.FileName = "From Host-" + std::to_string(st.HostCount++);
    InitImage(*v);
    if (!st.WorkInProgress) PlugInToolBar->show();
    emit DocumentOpened(v);
    return true;
  }
  // The filter gallery works on the active document: no other one may come
  // in front of it meanwhile.
  if (GalleryFocused()) return false;
  if (ext == ".QTX") return LoadTexture(fileName, undoMode);
  TView* v = undoMode ? ActiveView() : NewView();
  if (!v) return false;
  if (!LoadPictureInto(*v, fileName, undoMode, std::move(picture))) return false;
  emit DocumentOpened(v);
  return true;
}

// A picture handed over with transparency (the host's fourth plane, the
// host editor's layer) keeps it: the background shows it over the
// checkerboard and Apply writes it back as it came.
static void KeepHandedOverTransparency(TDocument& d) {
  d.Background.DrawMode = HasTransparency(d.Background) ? dmBlend : dmOpaque;
}

bool TMainFormQTX::LoadTexturePlugIn(TView& view, const std::string& fileName) {
  TDocument& d = view.Doc();
  try {
    TByteMap mask;
    ReadExchangeFile(fileName, d.Background, mask, ProgramState().PictureMemoryBudget);
    KeepHandedOverTransparency(d);
    CreateMaskLayerFromByteMap(d, mask);
  } catch (const ELoadError& e) {
    ShowError(this, e.what());
    return false;
  } catch (const std::exception&) {
    ShowError(this, QString::fromStdString(ELoadError(fileName).what()));
    return false;
  }
  d.FromHost = true;
  return true;
}

bool TMainFormQTX::LoadTexturePlugIn2(TView& view, const std::string& fileName) {
  TDocument& d = view.Doc();
  try {
    LoadPictureFile(fileName, d.Background, ProgramState().PictureMemoryBudget);
  } catch (const std::exception& e) {
    ShowError(this, QString::fromStdString(PictureLoadErrorText(fileName, e)));
    return false;
  }
  KeepHandedOverTransparency(d);
  d.FromHost2 = true;
  return true;
}

bool TMainFormQTX::LoadTexture(const std::string& fileName, bool undoMode) {
  if (IsOldContainer(fileName)) return OpenOldContainer(fileName, undoMode);
  // The file is read and checked in full before any window is made for it:
  // a newer version or a damaged file is refused and the documents open
  // stay as they were.
  TContainerContent content;
  try {
    if (ReadTexture2(fileName, content, undoMode, ProgramState().PictureMemoryBudget) == TLoadResult::VersionTooNew) {
      ShowError(this, FileVersionTooNewText());
      return false;
    }
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return false;
  }
  TView* v = undoMode ? ActiveView() : NewView();
  if (!v) return false;
  TDocument& d = v->Doc();
  AdoptContainer(d, std::move(content));
  if (!undoMode) d.FileName = fileName;
  // The display set-up clears the selection; the document's own comes back.
  TBitmapLayer* keepSelection = d.Selection();
  const int keepSelector = d.Selector;
  d.Selector = -1;
  InitImage(*v);
  d.SetSelection(keepSelection);
  d.Selector = keepSelector;
  v->ViewDraw();
  emit DocumentOpened(v);
  return true;
}

bool TMainFormQTX::OpenOldContainer(const std::string& fileName, bool undoMode) {
  TOldContainer old;
  try {
    old = LoadTexture1(fileName, ProgramState().PictureMemoryBudget);
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return false;
  }
  TView* v = undoMode ? ActiveView() : NewView();
  if (!v) return false;
  AdoptOldContainer(v->Doc(), std::move(old));
  v->Doc().FileName = fileName;
  InitImage(*v);
  emit DocumentOpened(v);
  return true;
}

bool TMainFormQTX::GalleryFocused() const {
  TFilterGalleryForm* gallery = FilterGalleryForm();
  return gallery && gallery->Run().FlagFocused;
}

bool TMainFormQTX::ExternalFilesWait() const {
  return QApplication::activeModalWidget() != nullptr || GalleryFocused();
}

void TMainFormQTX::OpenExternalFile(std::string path) {
  TProgramState& st = ProgramState();
  if (st.OpenExternalFileBusy) return;
  // While a dialog or the filter gallery works on the active document, a
  // handed-over file waits in the queue; the idle handler opens it after.
  if (ExternalFilesWait()) {
    if (std::find(st.PendingFiles.begin(), st.PendingFiles.end(), path) == st.PendingFiles.end())
      st.PendingFiles.push_back(path);
    return;
  }
  st.OpenExternalFileBusy = true;
  try {
    std::error_code ec;
    std::string full = fs::exists(path, ec) ? NormalisedPath(path) : path;
    if (OpenImage(full, false)) {
      if (OpenedView()) AddToWindowList(*OpenedView());
      const std::string ext = fs::path(full).extension().string();
      if (ext != ".qtxx" && ext != ".qtxx2") AddRecentFile(full);
    }
  } catch (const std::exception& e) {
    // An error while opening must not leave later hand-overs ignored for good.
    ShowError(this, e.what());
  }
  if (!st.PendingFiles.empty() && st.PendingFiles.front() == path) st.PendingFiles.pop_front();
  st.OpenExternalFileBusy = false;
  if (!st.PendingFiles.empty()) OpenExternalFile(st.PendingFiles.front());
}

void TMainFormQTX::OpenSamplesClick() {
  const fs::path samples = GetExeFolder() / "Samples";
  TOpenPictureDialog32 OpenBox2(this);
  OpenBox2.setWindowTitle(Q(TranslatedText("SDialogOpen", "Open")));
  OpenBox2.setFileMode(QFileDialog::ExistingFile);
  OpenBox2.setOption(QFileDialog::ReadOnly);
  OpenBox2.SetFilter(kSamplesFilter);
  OpenBox2.setDirectory(QString::fromStdString(samples.string()));
  OpenBox2.selectNameFilter(OpenBox2.nameFilters().value(1));  // the document format
  OpenBox2.selectFile(QString::fromStdString((samples / "Sandy Beach.qtx").string()));
  if (!OpenBox2.Execute()) return;
  QFileDialog& dialog = OpenBox2;
  const std::string path = dialog.selectedFiles().first().toStdString();
  if (OpenImage(path, false) && OpenedView()) AddToWindowList(*OpenedView());
  AddRecentFile(path);
}

// ------------------------------------------------------------- save

void TMainFormQTX::PrepareSaveBox(TSavePictureDialog32& SaveBox, int type) {
  SaveBox.SetFilter(kSaveFilter);
  SaveBox.selectNameFilter(SaveBox.nameFilters().value(type));
  SaveBox.SetOptionsButtonVisible(true);
  SaveBoxTypeChange(SaveBox, type);
  connect(&SaveBox, &QFileDialog::filterSelected, &SaveBox, [this, &SaveBox](const QString& filter) {
    SaveBoxTypeChange(SaveBox, int(SaveBox.nameFilters().indexOf(filter)));
  });
  SaveBox.OnClickOptionsButton = [this] { SaveBoxClickOptionsButton(); };
  // The chosen type's extension follows a name whose own one is not a type
  // the program writes.
  SaveBox.FinalFileName = [](const fs::path& chosen, int chosenType) {
    const auto& exts = SaveExtensions();
    return SaveAsFileName(chosen, exts[size_t(std::clamp(chosenType, 0, int(exts.size()) - 1))]);
  };
}

void TMainFormQTX::SaveBoxTypeChange(TSavePictureDialog32& SaveBox, int type) {
  const auto& exts = SaveExtensions();
  if (type < 0 || type >= int(exts.size())) return;
  SaveBox.SetOptionsButtonEnabled(OptionsButtonEnabledFor(exts[size_t(type)]));
  ImageOptionsForm->ShowPagesFor(QString::fromStdString(exts[size_t(type)]).toUpper());
}

void TMainFormQTX::mnImageOptionsClick() {
  TView* v = ActiveView();
  // The options of every type the window holds, whatever pages a save dialog
  // left (those of the type it chose last); without a document the options
  // are set all the same, with nothing to preview.
  ImageOptionsForm->ShowEveryPage(v ? QString::fromStdString(UpperExt(v->Doc().FileName)) : QString());
  ImageOptionsForm->SetDocument(v ? &v->Doc() : nullptr);
  ExecModal(*ImageOptionsForm);
  ImageOptionsForm->SetDocument(nullptr);
}

void TMainFormQTX::SaveBoxClickOptionsButton() {
  TView* v = ActiveView();
  ImageOptionsForm->SetDocument(v ? &v->Doc() : nullptr, SaveLayerMode);
  ExecModal(*ImageOptionsForm);
  ImageOptionsForm->SetDocument(nullptr);
}

bool TMainFormQTX::SaveAsDocument(TView& view) {
  TDocument& d = view.Doc();
  std::string ext = UpperExt(d.FileName);
  if (ext.empty()) ext = ".QTX";
  const auto& exts = SaveExtensions();
  int type = 0;
  for (size_t i = 0; i < exts.size(); ++i) {
    if (UpperCase(exts[i]) == ext || (ext == ".JPEG" && exts[i] == ".jpg") || (ext == ".TIFF" && exts[i] == ".tif"))
      type = int(i);
  }
  // The dialog starts in the document's folder (the user's documents folder
  // for a new document or one of the program's samples), proposing its name
  // without the extension.
  const fs::path current(d.FileName);
  QString folder = UserFolderOf(current);
  if (folder.isEmpty()) folder = UserDocumentsFolder();
  const fs::path proposed = fs::path(folder.toStdString()) / current.stem();
  TSavePictureDialog32 SaveBox(this);
  SaveBox.setWindowTitle(Q(TranslatedText("SDialogSaveAs", "Save As")));
  PrepareSaveBox(SaveBox, type);
  SaveBox.selectFile(QString::fromStdString(proposed.string()));
  if (!SaveBox.Execute()) return false;
  return WriteDocument(view, SaveBox.FinalFile().string());
}

bool TMainFormQTX::WriteDocument(TView& view, const std::string& file) {
  TDocument& d = view.Doc();
  TBusyScope busy;
  try {
    const TSaveImageResult r = SaveDocumentImage(d, file, ImageOptionsForm->ExportOptions(), CompositeBitmap);
    if (r == TSaveImageResult::UnknownFormat) {
      ShowError(this, kFileFormatErrorText);
      return false;
    }
    if (r != TSaveImageResult::Written) return false;
  } catch (const ESaveError& e) {
    ShowError(this, QString::fromStdString(e.UserText()));
    return false;
  } catch (const std::exception& e) {
    ShowError(this, QString::fromStdString(ESaveError(file, e.what()).UserText()));
    return false;
  }
  // Written: the document takes the name it was written under.
  d.FileName = file;
  d.UndoRedo().SetModified(false);
  view.SetCaption();
  view.ViewDraw();
  for (size_t i = 0; i < WindowListHandles.size(); ++i) {
    if (WindowListHandles[i] == &view) {
      TabControlWindow->setTabText(int(i), QString::fromStdString(FilePart(file)));
      TabControlWindow->setTabToolTip(int(i), QString::fromStdString(file));
    }
  }
  AddRecentFile(file);
  return true;
}

void TMainFormQTX::Save1Click() {
  if (TView* v = ActiveView()) SaveDocument(*v);
}

void TMainFormQTX::SaveAs1Click() {
  if (TView* v = ActiveView()) SaveAsDocument(*v);
}

bool TMainFormQTX::SaveDocument(TView& view) {
  // A new or handed-over image has no extension yet: Save As proposes a name.
  if (fs::path(view.Doc().FileName).extension().empty()) return SaveAsDocument(view);
  return WriteDocument(view, view.Doc().FileName);
}

// ------------------------------------------------------------- recent files

void TMainFormQTX::AddRecentFile(const std::string& path) {
  for (auto it = FRecent.begin(); it != FRecent.end(); ++it) {
    if (SameText(*it, path)) {
      FRecent.erase(it);
      break;
    }
  }
  FRecent.insert(FRecent.begin(), path);
  if (FRecent.size() > size_t(kMruCapacity)) FRecent.resize(kMruCapacity);
  RebuildRecentMenu();
}

void TMainFormQTX::RebuildRecentMenu() {
  RecentMenu->clear();
  for (size_t i = 0; i < FRecent.size(); ++i) {
    const std::string path = FRecent[i];
    QAction* a = RecentMenu->addAction(QString::number(i + 1) + " " + QString::fromStdString(path));
    KeepCaptionUntranslated(a);  // a file's path
    connect(a, &QAction::triggered, this, [this, path] { MRUManagerClick(path); });
  }
  RecentMenu->setEnabled(!FRecent.empty());
}

void TMainFormQTX::MRUManagerClick(std::string RecentName) {
  if (ProgramState().FlagToolBarWindow) ToolBarWindow->show();
  if (OpenImage(RecentName, false) && OpenedView()) AddToWindowList(*OpenedView());
  AddRecentFile(RecentName);
}

}  // namespace qtx
