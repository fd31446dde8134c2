// The main window: MDI parent of the document windows, with the menus, tool
// bars, window list, status bar and progress bar, the idle handler that keeps
// commands in step with the active document, and the opening of files.
// main_form.cpp builds the window and routes; each menu's commands live in a
// file of their own (main_form_file.cpp, main_form_edit.cpp, main_form_layers.cpp,
// main_form_selection.cpp, main_form_image.cpp, main_form_view.cpp,
// main_form_window.cpp, main_form_effects.cpp), with the host round trips in
// main_form_host.cpp and the stored settings in main_form_settings.cpp.
#pragma once

#include <QElapsedTimer>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gallery/gallery_list.h"
#include "gr32/bitmap32.h"
#include "document/tiled_view_model.h"
#include "progress/progress.h"
#include "shell/idle_rules.h"
#include "shell/shortcut_rules.h"
#include "services/translated_text.h"
#include "services/version.h"

class QAction;
class QComboBox;
class QDialog;
class QDockWidget;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTranslator;
class QPlainTextEdit;
class QProgressBar;
class QTabBar;
class QTimer;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace qtx {

class TFiltersMenu;
class TAboutForm;
class TDownloadForm;
class TFormStorage;
class TWelcomeForm;
class TExpandForm;
class TFullForm;
class TGalleryGradients;
class IToolHost;
class TLiquifyForm;
class TRunGate;
class TResynthesizerForm;
class THelpForm;
class TImageOptionsForm;
class TLayerPaletteDock;
class TNewImageForm;
class TResizeForm;
class TLayerPaletteForm;
class TGlobalView;
class TSavePictureDialog32;
class TSlider;
class TView;
class TBitmapLayer;
class TExtBitmapLayer;
class TMemIniFile;
class THTTPGetFile;
class TDownloadv2Form;
class ITextureGenerationHost;
class IEngineHost;
class IGalleryProgramHost;

class TMainFormQTX : public QMainWindow, public IProgress {
  Q_OBJECT

 public:
  explicit TMainFormQTX(QWidget* parent = nullptr);
  ~TMainFormQTX() override;

  // --- progress (IProgress) ---
  // The bar is empty whenever the program waits for the user, whatever
  // stepped it last.
  void ProgressStepIt();
  void ProgressComplete();
  void StepIt() override { ProgressStepIt(); }
  void Complete() override { ProgressComplete(); }
  void Pump() override;
  bool Aborted() const override { return FAbortRequested; }
  // Asks the running work to stop (true) or lets it go on; outside long work
  // nothing is kept, so the next work starts unasked.
  void RequestAbort(bool on) { FAbortRequested = on && FWorkDepth > 0; }
  // Long work (TBusyScope): the busy cursor and a started progress bar from
  // the outermost begin; the normal cursor and an empty bar after its end.
  void BeginWork() override;
  void EndWork() override;

  // --- documents ---
  TView* ActiveView() const;
  std::vector<TView*> Views() const;
  // Opens a file as a new document (or, in undo mode, reloads it into the
  // active one). True when a document was opened or reloaded.
  bool OpenImage(const std::string& fileName, bool undoMode);
  // The same with the file's picture read already (by the open dialog's
  // preview; empty: read it here).
  bool OpenImage(const std::string& fileName, bool undoMode, TBitmap32&& picture);
  // A new document of that size filled with that colour.
  TView* CreateNewImage(int width, int height, uint32_t fillColor);
  // First display set-up of a document after its background was filled; the
  // document becomes the active one. Without an argument: the active document.
  void InitImage();
  void InitImage(TView& view);
  // Appends a document to the window list: its tab shows the file name, its
  // hint the full path. Without an argument: the active document.
  void AddToWindowList();
  void AddToWindowList(TView& view);
  // The document the last successful OpenImage opened or reloaded (also when
  // another document has become active meanwhile).
  TView* OpenedView() const;
  // Opens a file handed over from outside (command line, second instance,
  // dropped file), then whatever waits in the queue.
  void OpenExternalFile(std::string path);
  // The filter gallery was opened by the user and works on the active document.
  bool GalleryFocused() const;
  // Handed-over files wait: a modal dialog or the filter gallery is at work.
  bool ExternalFilesWait() const;
  // A second start handed over its command line: the path waits in the queue
  // for the idle handler, and the program comes to the front.
  void WMOpenFile(const QString& text);
  // Floating tool windows (the layer palette) go back above the main window.
  void RaiseToolWindows();
  // Saves the document: to its own .qtx file, else through a Save As choice.
  // Marks it unmodified only after the write succeeded.
  bool SaveDocument(TView& view);
  // "Save" and "Save As" on the active document.
  void Save1Click();
  void SaveAs1Click();
  // Save As: a new name and file type chosen, then written.
  bool SaveAsDocument(TView& view);
  // The save dialog: its file types, the "Options..." button enabled for the
  // selected type's extension, the options window behind the button.
  void PrepareSaveBox(TSavePictureDialog32& SaveBox, int type);
  void SaveBoxTypeChange(TSavePictureDialog32& SaveBox, int type);
  // The options window previews the active document, or its selected layer
  // while "Save Layer As" runs (SaveLayerMode).
  void SaveBoxClickOptionsButton();
  bool SaveLayerMode = false;
  // "Image Options...": the options window with every page, the page of the
  // active document's file type (the type its Save writes) in front; always
  // enabled, as the main tool bar's options button it stands for.
  void mnImageOptionsClick();
  QAction* mnImageOptions = nullptr;
  // Writes the document to `file` by the name's extension; only once the
  // write succeeded does the document take that name and count as unmodified.
  // A failure shows why and leaves the document as it was.
  bool WriteDocument(TView& view, const std::string& file);
  // "Revert": the document is read again from its file, when it is modified
  // and its file exists (CanRevert).
  bool CanRevert(TView& view) const;
  void mnRevertClick();
  // "C&lose" (Ctrl+F4): the active document window closes as its own close
  // button closes it, with the save question; nothing while a free transform
  // or a plug-in run holds the documents.
  void mCloseExecute();
  // The plug-in tool bar: Apply writes the image back to the exchange file,
  // Cancel gives up the round trip; the button (not the close question) also
  // closes the document. Apply is false (and says so) when the image could
  // not be written back: the document stays and the round trip pending.
  bool btnApplyClick(TView& view, bool fromButton);
  void btnCancelClick(TView& view, bool fromButton);
  // Sets a file's last-write time to now (the signal a host waits for).
  static void TouchFile(const std::string& file);

  // "Resize Image" and "Expand Canvas".
  void mnResizeClick();
  void mnExpandClick();
  // "Set as Wallpaper": the composite written as a picture and given to the
  // desktop, tiled or centred.
  void SetAsWallpaper(bool tiled);
  void mnTiledClick();
  void mnCenterClick();
  // "Undo" and "Redo": the active document back in select mode, one step
  // back or forward, redrawn.
  void mUndoExecute();
  void mRedoExecute();
  // "Make a Selection": from select mode the selection is cleared and a
  // rectangle is drawn next; from any other mode back to select mode.
  void mnMakeSelectionClick();

  // --- the Layers menu (main_form_layers.cpp) ---
  // The menus' states, set as they open; the Layers menu also fills its
  // "Select Layer" submenu (SelectLayerInit).
  void mnLayersClick();
  void mnArrangeClick();
  void SelectLayerInit();
  // A "Select Layer" entry: the layer at index `tag`, or the background for -1.
  void mnLayerSelectedClick(int tag);
  void mnNewBitmapLayerClick();
  // "New Layer...": from the menu the name window asks first (OK with a name
  // goes on, with an undo point) and the layer lies just above the selected
  // one; from code the proposed name is taken and the layer goes on top.
  void mnNewLayerClick(bool fromMenu);
  void mnMaskAlphaClick();
  void mnEditTextClick();
  void tbbTextLayerClick();
  void mnLayerFromBackgroundClick();
  // "Flatten Layer" (from code without an undo point) and "Flatten All Layers".
  void mnFlattenOneClick(bool fromMenu);
  void mnFlattenClick();
  // The Arrange entries: tag 1 bring to front, 2 send to back, 3 up one
  // level, 4 down one level.
  void mnReorder(int tag);
  void mnShowHideClick();
  // "Delete" (from code without an undo point).
  void mnDeleteClick(bool fromMenu);
  // "Resize as background" (action mSetSize).
  void SetSizeClick();
  void mnScaledClick();
  void SaveLayerAs();
  // A layer holding the picture of a file (.cvx, .png, .gif, .qtx or any
  // picture format), centred on the view; nothing while other work runs. No
  // undo point: the caller takes it. A file that cannot be read throws and
  // adds no layer.
  void NewBitmapLayerFromFile(const std::string& FileN);
  // Whether the active document's selected layer may be resized as the
  // background: not a text layer, not rotated or skewed.
  bool GetTransform() const;
  // The layer controls of the tool bar (opacity, blend mode) enabled with
  // `flag`, and "Resize as background" where GetTransform allows it too.
  void ViewOptionLayer(bool flag);
  // Closes a document window (it may refuse); true when it closed.
  bool CloseView(TView* view);
  // The size of a document window that shows its whole image at the
  // document's zoom with a 25-pixel margin.
  QSize FittedWindowSize(TView& view) const;
  // "Cascade": the document windows step down from the work area's top-left,
  // each at its fitted size and whole inside the area.
  void CascadeClick();

  // A pending selection rectangle becomes a layer first; never false.
  bool CheckSizeAndConvertToLayer();
  // After a command changed the layers: view, caption, layer controls, palette.
  void AfterLayerChange(TView& v);
  // The layer controls of the tool bar show the selected layer's opacity and
  // blend mode, enabled while they may change it; without a document or a
  // selected layer they show the values a new layer starts with, disabled.
  // Every command that changes the layers or the selection ends here.
  void UpdateLayerControls(TView* v);
  void UpdateLayerControls(TView& v) { UpdateLayerControls(&v); }
  // The layer palette: rebuilt for the active document (flag: only when the
  // document changed), or the selected row's thumbnail refreshed.
  void InitLayerPalette(bool flag);
  void UpdateLayerPalette();
  TLayerPaletteForm* LayerPaletteForm = nullptr;
  // The navigator the document windows' overview buttons show in turn.
  TGlobalView* GlobalView = nullptr;
  TNewImageForm* NewImageForm = nullptr;
  TResizeForm* ResizeForm = nullptr;
  TExpandForm* ExpandForm = nullptr;
  TImageOptionsForm* ImageOptionsForm = nullptr;
  // The flattened picture a save writes (shrunk after each save).
  TBitmap32 CompositeBitmap;
  TLayerPaletteDock* LayerPaletteDock = nullptr;

  // The layer controls of the main tool bar.
  void OpacitySliderChange();
  void BlendComboBoxChange();
  void OpacitySliderEnabled(bool flag);

  // Zoom commands and the zoom box.
  void ZoomInClick();
  void ZoomOutClick();
  void SetScaleFromIndex(TView& view, int index);
  // The zoom box's text applied: its digits, 1 to 2000 per cent.
  void ApplyZoomText(const QString& text);
  // "Fit in Window" and "Adjust Window".
  void m100Execute();
  void mFitExecute();
  void mAdjustWExecute();

  // The idle handler: applies the idle rules to the menus and actions.
  void AppEventsIdle();
  TIdleInput IdleState() const;
  // Which of the program's windows `active` (the application's active window) is.
  TForegroundWindow ForegroundWindow(const QWidget* active) const;

  // The last file opened through "&Open" (the open dialog starts in its
  // folder), kept in the settings.
  QString OpenBox_InitialDir;
  // The open-picture box of "&Open", also run for other windows (over
  // `parent`): false when cancelled, else `fileName` is the chosen file.
  bool ExecuteOpenBox(std::string& fileName, QWidget* parent = nullptr);
  // The same, taking the preview's picture of the chosen file when it has
  // one (see TOpenPictureDialog32::TakePicture).
  bool ExecuteOpenBox(std::string& fileName, TBitmap32& picture);
  bool RunOpenBox(std::string& fileName, QWidget* parent, TBitmap32& picture);

  // Recent files, most recent first (at most 9).
  const std::vector<std::string>& RecentFiles() const { return FRecent; }
  void AddRecentFile(const std::string& path);
  // A "Recent Files" entry: the file opened and moved to the top (the name
  // is a copy: the entry that passed it goes as the menu is rebuilt).
  void MRUManagerClick(std::string RecentName);

  // --- the start-up check (main_form_start_up.cpp) ---
  // Started as the window shows; fires once, 200 ms later (again, a bounded
  // number of times, while the shown tool palette is not yet on the screen).
  QTimer* Timer4 = nullptr;
  // Stops the timer; when it fired: the tool palette gets the focus, the
  // window is maximised when the stored placement asks for it, the filter
  // library is offered when its tools are missing and its installer is in
  // the program folder (installed, the program may be closed for a restart),
  // and the welcome window shows unless the program was started for the
  // host editor or is about to close.
  void Timer4Timer(bool fired);
  // Shows the welcome window; set by the welcome window, none until then.
  std::function<void()> ShowWelcomeWindow;
  // How often the start-up check has waited for the tool palette.
  int FStartUpWaits = 0;
  // Library tool files (".qvxl") named on the command line wait for the
  // start-up check: the add-filter dialog then closes the welcome window the
  // check showed, instead of the welcome window coming over the dialog, and
  // installs into a tool palette that is built (the palette lets events
  // through while it first scans the tool folders: the dialog opened in
  // there, and the rest of that first build undid the new tool's selection).
  bool FStartUpChecked = false;
  std::vector<std::string> FLibraryFilesAtStart;
  // Opens them once the welcome window is on the screen (looks again `turns`
  // more times): closed while the window manager still brings it up, it would
  // come up all the same, beside the dialog.
  void OpenLibraryFilesAtStart(int turns);
  // The filter library's installer, in the program folder.
  std::filesystem::path LibraryInstaller;
  // Starts the program FileName in Directory and waits until it ends or the
  // program closes; a program that cannot start is reported. Always true.
  bool RunElevatedAndWait(const std::string& FileName, const std::string& Directory);

  // Settings: the main window's section and keys.
  void StoreSettings();
  // The tool palette's selection, kept for the next start.
  void SaveSelectedFilter(TMemIniFile& ini);
  void RestoreSettings();

  // The application's hint: the long part of the hint under the mouse (a
  // menu item, a tool-bar button, a control of any of the program's
  // windows) in the message panel; with none, the idle text.
  void AppHint(const QString& hint);

  // Widgets and actions, named as the program names them.
  QMdiArea* MDIArea = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* MessagePanel = nullptr;
  QLabel* CoordinatesPanel = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolBar* ToolBar2 = nullptr;
  QToolBar* PlugInToolBar = nullptr;
  QDockWidget* ToolBarWindow = nullptr;
  QTabBar* TabControlWindow = nullptr;
  QComboBox* ZoomComboBox = nullptr;
  QComboBox* BlendComboBox = nullptr;
  TSlider* OpacitySlider = nullptr;
  QLabel* OpacityLabel = nullptr;
  QMenu* FileMenu = nullptr;
  QMenu* mnEdit = nullptr;
  QMenu* mnLayers = nullptr;
  QMenu* mnSelection = nullptr;
  QMenu* mnImage = nullptr;
  QMenu* mnEffects = nullptr;
  QMenu* FilterMenu = nullptr;
  QMenu* mnView = nullptr;
  QMenu* WindowMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QMenu* RecentMenu = nullptr;
  QMenu* mnSelectLayer = nullptr;
  QAction* mNew1 = nullptr;
  QAction* mOpen1 = nullptr;
  QAction* mSave = nullptr;
  QAction* mSaveAs = nullptr;
  QAction* mRevert = nullptr;
  QAction* mClose = nullptr;
  QAction* mExit = nullptr;
  QAction* mUndo = nullptr;
  QAction* mRedo = nullptr;
  QAction* mCut = nullptr;
  QAction* mCopy = nullptr;
  QAction* mPasteLayer = nullptr;
  QAction* mPasteImage = nullptr;
  QAction* mMakeSelection = nullptr;
  QAction* mCrop = nullptr;
  QAction* mSetSize = nullptr;
  QAction* mZoomIn = nullptr;
  QAction* mZoomOut = nullptr;
  QAction* m100 = nullptr;
  QAction* mFit = nullptr;
  QAction* mAdjustW = nullptr;
  QAction* mnTestTextureTile = nullptr;
  QAction* mnWindowList = nullptr;
  QAction* mnRuler = nullptr;
  QAction* mToolPalette = nullptr;
  QAction* mnLayerPalette = nullptr;
  QAction* tbbTextLayer = nullptr;
  QTimer* IdleTimer = nullptr;
  // Diagnostics: the hidden memo and the timer that fills it (off by default).
  QPlainTextEdit* Debug = nullptr;
  QTimer* Timer1 = nullptr;
  void DebugDump();
  // The hand-over timer: a plug-in's hand-off file, the end of a round trip.
  QTimer* Timer5 = nullptr;
  void Timer5Timer();
  // The rulers' second update, 100 ms after any other.
  QTimer* Timer2 = nullptr;
  void Timer2Timer();

  // --- the Effects menu and the filter gallery's host (main_form_effects.cpp) ---
  // The filter gallery as the main window reaches it; the gallery window sets
  // both as it is made. Unset, the gallery's effects stay disabled in the
  // menu and the preview timer hands nothing back.
  struct TGalleryHooks {
    // Opens the gallery modally in plain mode on the effect with that display
    // name; true when it was closed with OK.
    std::function<bool(const std::string& displayName)> ShowForEffect;
    // Puts the gallery's current result into the active document (the
    // dispatcher's preview hand-back).
    std::function<void()> PreviewHandBack;
  };
  TGalleryHooks GalleryHooks;
  // What the gallery needs of the main window: the active document and its
  // repaint, the status line, the cursor, the preview timer, new layers, the
  // opacity slider, Undo, the layer palette, the menu, waits, the stop key
  // (F4) and the message boxes.
  IGalleryProgramHost& GalleryHost();
  // The gallery list the Effects menu is built from, with the language's
  // display names; setting it builds the menu again (a language change
  // re-captions it). At start the program folder's list.
  void SetEffectList(TGalleryList list, TTranslationTable translation);
  const TGalleryList& EffectList() const { return FEffectList; }
  // An Effects menu entry: a plain command runs at once, any other effect
  // opens the gallery on it. A layer is first resampled to the size it is
  // shown at, and keeps its draw mode, opacity and master alpha. An entry
  // whose name the list does not hold throws before anything changes.
  void nmApplyEffectsClick(QAction* Sender);
  // The plain command of that name (see shell/effect_commands.h) on the
  // active document, one undo step; nothing for another name.
  void RunPlainCommand(const std::string& Name);
  // After a command changed a layer's pixels: the layer cropped to its opaque
  // area and its transform data dropped; the layer palette follows.
  void ClearDataTransform();
  // The warp tools (main_form_tools.cpp): the dialog gets a copy of the
  // target; on OK the target takes the dialog's result, all in one undo step.
  void mnLiquifyClick();
  // The colour tools' commands (main_form_tools.cpp).
  void mnColorBalanceClick();
  void mnCurvesClick();
  void mnColorClick();
  void mnRecolorClick();
  void mnColorExchangeClick();
  void mnModifyColorClick();
  void mnEqualizeBrightnessClick();
  // "&Levels" shows the levels window modeless on the active document; "A&uto
  // Adjust" stretches its levels from the histogram without showing it.
  void mnLevelsClick();
  // "&Scrolling", "Spr&ead", "&Make Seamless" (it may change the image's
  // size) and "&Deformation".
  void mnScrollClick();
  // "Flare F&X", "&Resynthesizer" (modeless), "Transforming &Perspective",
  // "Sp&herize" and "3D Preview" (its snapshot becomes a new image).
  void mnFlareFXClick();
  void mnResynthesizerClick();
  void mnTransformingPerspectiveClick();
  void mnSpherizeClick();
  void mn3DPreviewClick();
  void RunResizingWarp(QDialog& form, TBitmap32& source, TBitmap32& result);
  void mnSpreadClick();
  void mnMakeSeamlessClick();
  void mnDeformationClick();
  void mnAutoAdjustClick();
  // Another document became active: an open levels window follows it.
  void ToolDocumentActivated();
  TLiquifyForm* LiquifyForm();
  // Long tools remove the menu and disable the main tool bar while they work.
  void HideMenu();
  void ShowMenu();
  // While a texture reads the image source the menu is hidden; shown again,
  // it comes back only when it was hidden for that.
  void SetImageSourceMenuShown(bool shown);
  // --- the image source (main_form_textures.cpp) ---
  // The picture textures marked "FromImageSource" read. GetImageSource takes
  // a copy of the active document's selected bitmap layer, or of its image
  // without one (nothing without a document). While ImageSourceActive is set
  // a texture reading it is edited or varied: the engine reads the picture
  // kept, and the document it came from (ImageSourceWindow) stays the active
  // one, another document brought forward going back behind it.
  TBitmap32 ImageSourceBitmap;
  bool ImageSourceActive = false;
  QPointer<TView> ImageSourceWindow;
  void GetImageSource();
  // ImageSourceActive := active. Set, the main menu hides while a document
  // is open, and a picture taken just now makes the active document
  // ImageSourceWindow; cleared, no document is kept in front any more.
  void SetImageSource(bool active);
  void ImageSourceIdle();
  // The preview timer: off, or at the interval a gallery run asks for (0
  // stops it). Each tick hands the gallery's result back into the document,
  // never re-entered while a hand-back is at work.
  QTimer* TimerPreview = nullptr;
  void SetPreviewTimer(int intervalMs);
  void TimerPreviewTimer();
  bool PreviewBusy = false;

  // --- help (main_form_help.cpp) ---
  // The help's map file: contexts.ini in the help folder (GetHelpFolder).
  std::string mHelpFile;
  // The program's help handler: the help command kHelpCommandContext shows the
  // topic of help context Data and clears CallHelp; any other command sets
  // CallHelp, left to the caller. Always true.
  bool HelpHook(int Command, int Data, bool& CallHelp);
  // "Help Topics...": the contents. "Tutorials": help context 1044.
  void mnHelpClick();
  // Opening the Help menu closes the welcome window.
  void HelpMenuClick();
  void mnTutorialsClick();
  // Closes the help window (at shut-down).
  void CloseHelpWindows();
  // The help window while it is open, else nullptr.
  THelpForm* HelpForm() const;
  // The main window's help context follows the active document: 1056 for a
  // picture from a host, else 1001.
  void UpdateHelpContext();
  QAction* mnHelp = nullptr;
  QAction* mnTutorials = nullptr;

  // "Open Samples": the open dialog in the Samples folder proposing the first
  // sample; the chosen file opens like "Open" and joins the recent files.
  void OpenSamplesClick();
  QAction* OpenSamples = nullptr;

  // --- languages, appearance, about, welcome and download centre (main_form_language.cpp) ---
  // View > "&Language" (shown, after the separator N18): one item per
  // language, Tag (data) = its ID; the hidden edit LanguageID holds the
  // language in use, kept in the settings and applied at start-up.
  QMenu* smViewLanguage = nullptr;
  QAction* N18 = nullptr;
  QLineEdit* LanguageID = nullptr;
  // Registers the language files of `folder` (the program folder at
  // start-up) and builds the menu again; the language stays as it is.
  void ScanLanguages(const std::filesystem::path& folder);
  void BuildLanguageMenu();
  void LanguageItemClick(QAction* Sender);
  // TranslationTable from the current language's "$CONSTANTS" (empty for the
  // default language or a file without them), and Qt's own texts (standard
  // buttons and dialogs) in the current language where Qt has them.
  void InitTranslation();
  QTranslator* FQtTranslator = nullptr;
  // The language items' check marks, the Effects menu and the gallery in the
  // current language.
  void UpdateState();
  // File > "&Customize...": tool-bar icon size, menu theme, dark theme.
  QMenu* mnCustomize = nullptr;
  QAction* mnSmallIcones = nullptr;
  QAction* mnBigIcones = nullptr;
  QAction* mnMenuXP = nullptr;
  QAction* nmDarkTheme = nullptr;
  void mnSmallIconesClick();
  void mnBigIconesClick();
  // The same two sizes for the tool palette's tool bar.
  void SmallIcones();
  void BigIcones();
  void mnMenuXPClick();
  void nmDarkThemeClick();
  // The language and the check states kept in the settings (called by
  // RestoreSettings and StoreSettings).
  void RestoreAppearance(const TMemIniFile& ini);
  void StoreAppearance(TMemIniFile& ini) const;
  // The constants of the language the settings keep (the one chosen last),
  // for the texts shown before this window exists (the splash); empty for
  // the default language or a language whose file is gone.
  static TTranslationTable StoredLanguageTexts(const TMemIniFile& settings);
  // Help > "&About..." (a fresh modal box each time) and "&Welcome Screen".
  QAction* mnAbout = nullptr;
  QAction* mnWelcome = nullptr;
  void mnAboutClick();
  void mnWelcomeClick();
  TWelcomeForm* WelcomeForm = nullptr;
  TDownloadForm* DownloadForm = nullptr;
  // The open about box (nullptr when none is open).
  TAboutForm* AboutForm = nullptr;
  // --- downloads, web export, sister program and web links (main_form_downloads.cpp) ---
  // The File menu's states as it opens: Revert for a modified document with
  // its file on disk; Save, Save As and Export to the Web; Image Options for
  // a document whose type has options; the dark theme's mark.
  void FileMenuClick();
  // "Export to the Web": the options window with its OK as "Save As...",
  // opened on the page of the document's type; the chosen file is written
  // and becomes the document's name. Cancelled, nothing is saved.
  void mnExporttotheWebClick();
  QAction* mnExporttotheWeb = nullptr;
  std::string LastOpenedExt;  // upper case, with the dot
  // "Apply Effects with Corvalin Motif Bench...": the target goes to the
  // sister program through the work folder's exchange files and comes back
  // with the alpha it gives, in one undo step. Without the program (or when
  // it cannot start) the user is told and the image stays as it was.
  void mnMotifBenchClick();
  QAction* mnMotifBench = nullptr;
  // Starts the sister program with the file and waits, pumping events, until
  // it ends or the program quits; false (after the message) when it could
  // not start.
  bool RunSisterProgramAndWait(const std::string& FileName);
  // The Help menu's web links.
  void mnBlogClick();
  void mnFacebookClick();
  void mnFilterLibraryClick();
  QAction* mnBlog = nullptr;
  QAction* mnFacebook = nullptr;
  QAction* mnFilterLibrary = nullptr;
  QAction* mnDownloadCenter = nullptr;
  // The download list: "Download Center" fetches it and reports errors;
  // Timer3 (every minute, fired: true) fetches it silently when both download
  // windows allow it and the last list is 14 or more days old.
  void mnDownloadCenterClick();
  void FetchDownloadList();
  void Timer3Timer(bool fired);
  // A list arrived (Sender null: the download centre's "Refresh", which only
  // reads the list again): the download-centre address, the news window, the
  // tool palette when the installed packs changed meanwhile.
  void HTTPGetFileDoneFile(QObject* Sender, const std::string& FileName, int64_t FileSize);
  void HTTPGetFileError();
  // Reads the list into the program state; the installed packs ("TP01,...").
  // Throws for a list that cannot be taken.
  std::string ReadDownloadList(const std::string& FileName);
  // "download.cfg" in the user's data folder (the program folder is read-only).
  std::filesystem::path DownloadListFile() const;
  bool DownloadCheckManual = false;
  THTTPGetFile* HTTPGetFile = nullptr;
  TDownloadv2Form* Downloadv2Form = nullptr;
  QTimer* Timer3 = nullptr;

  // --- the clipboard, the image popup and the plain effect commands
  // (main_form_clipboard.cpp, main_form_plain_effects.cpp) ---
  // "Cu&t" and "&Copy": a pending selection's part of the background, else
  // the selected bitmap layer (which Cut then deletes), else the whole
  // background (which Cut then clears to transparent) goes onto the
  // clipboard; Cut takes one undo step. A layer's properties are kept for a
  // paste (CopiedLayer).
  void mCutExecute();
  void mCopyExecute();
  // "&Paste as New Layer": the clipboard's picture as a new layer centred on
  // the view, at the opacity slider's value and the blend box's mode, or with
  // the copied layer's properties when the picture is this program's; one
  // undo step. A pending selection stays pending and selected.
  void mPasteLayerExecute();
  // "Paste as New &Image": a new document holding the clipboard's picture.
  void mPasteImageExecute();
  // The clipboard changed: ClipboardHasPicture and ClipboardHasAlpha anew.
  void ClipboardChanged();
  // At exit, when a picture this run copied is still on the clipboard: asks
  // whether to leave it there; No empties the clipboard.
  void AskClipboardAtExit();
  bool ClipboardHasPicture = false;
  // The document windows' context menu: the clipboard commands and "&Select
  // Layer" (mnSelectLayerPM, filled as the Layers menu's).
  QMenu* ImageViewPopupMenu = nullptr;
  QMenu* mnSelectLayerPM = nullptr;
  // Run as the menu opens over `clicked`'s image: while other work runs the
  // paste commands and "&Select Layer" are only disabled; otherwise that
  // document comes to the front and "&Select Layer" is enabled and filled
  // when the document has more than one layer.
  void ImageViewPopupMenuPopup(TView* clicked);
  // A new document window shows the popup on a right click on its image.
  void InstallImageViewPopup(TView& view);
  // The plain commands of the Effects menu, one handler each (RunPlainCommand).
  void mnColorEmbossClick();
  void mnEdgeEmbossClick();
  void mnEmbossClick();
  void mnFindEdgesClick();
  void mnFindEdgesMoreClick();
  void mnTraceEdgesClick();
  void mnGrayScaleClick();
  void mnNegativeClick();
  void mnOldPhotoClick();
  void mnAntiAliasClick();
  void mnBlurClick();
  void mnBlurMoreClick();
  void mnSoftenClick();
  void mnSoftenMoreClick();
  void mnSharpenClick();
  void mnSharpenMoreClick();
  void mnUnshapMaskClick();
  void mnGrayed();
  void mnSolarize();
  // --- image geometry, zoom, full-screen tiled view and tool-window commands
  // (main_form_geometry.cpp, main_form_tiled.cpp) ---
  // The zoom box: a pick in its list arms ZoomChosen (Click), and its change
  // applies the box's text only while armed. KeyPress drops what is neither a
  // digit nor '.', and applies the text on Enter; true when it took the key.
  bool ZoomChosen = false;
  void ZoomComboBoxClick();
  bool ZoomComboBoxKeyPress(QKeyEvent* key);
  void ZoomComboBoxChange();
  // The Image menu as it opens, and its "&Flip && Rotate" submenu.
  void mnImageClick();
  void mnRotateClick();
  QMenu* mnRotate = nullptr;
  void mnFlipHorzClick();
  void mnFlipVertClick();
  void mnRotate180Click();
  void mnRotate90Click();   // "90° &Right" (item mnRotate270), clockwise
  void mnRotate270Click();  // "90° &Left" (item mnRotate90), counter-clockwise
  void mnRotate45LeftClick();
  void mnRotate45RightClick();
  // The full-screen tiled view: drawn from the active document and shown;
  // "&Edit Texture Tiled" (F11) and "&View Texture Tiled" (F12), which also
  // hides and restores the tool windows; the image limit of its popup menu.
  void ShowTiledView();
  void mnEditTextureTileClick();
  void mnTestTextureTileClick();
  void mnShowLineClick();
  TTiledViewModes TiledModes;
  TFullForm* FullForm = nullptr;
  QAction* mnEditTextureTile = nullptr;
  QAction* mnShowLine = nullptr;
  // "&ToolPalette" (F10); the Effects menu as it opens (the sister program's
  // item shows when the program is installed).
  void tbbToolPalClick();
  void mnEffectsClick();
  // The application's short-cut hook: true when the key is taken. The last
  // letter or Enter seen in the texture windows (0 when none).
  bool AppEventsShortCut(QKeyEvent* key);
  uint16_t LastShortCutKey = 0;
  // The main window's own keys: the hidden Ctrl sequence, whose message the
  // idle handler shows once it is complete.
  void FormKeyDown(QKeyEvent* key);
  void IdleHiddenKeySequence();
  THiddenKeySequence HiddenKeys;
  // --- free transform (main_form_transform.cpp) ---
  // "Free Transform" of the Image menu: the selected bitmap layer is shown as
  // a transformed copy in a frame with handles, driven by the mouse and by
  // ToolBar3, until tbbValidClick renders it into the layer (one undo step)
  // or tbbCancelClick goes back to the state before. Interactive from the
  // menu; without it (ReapplyLayerTransform) no undo point, tool bar or menu.
  void mnFreeTransformClick(bool interactive);
  // The frame changed: the tool bar reads its angle and skews.
  void TransformChange();
  void EditAngleChange();
  void EditSkewChange();
  // A pivot item by its tag (1 centre, 2 top-right, 3 bottom-right, 4
  // bottom-left, 5 top-left), and the check marks as the menu opens.
  void mnPivotClick(int tag);
  void RotatePopupMenuPopup();
  void tbbRotateClick();
  void tbbResetClick();
  void tbbValidClick();
  // Cancel (the button, or Esc while the bar shows).
  void tbbCancelClick();
  // The document's window is asked to close (its own close box, or the main
  // window's close): a free transform open on it ends as Cancel does first,
  // so that no question saves or keeps a half-made transform.
  void CancelFreeTransformOf(TView& view);
  void CommitFreeTransform();
  // The selected layer drawn again through its stored transform, after its
  // source changed (a new texture, a redrawn text layer).
  void ReapplyLayerTransform();
  QAction* mnFreeTransform = nullptr;
  QToolBar* ToolBar3 = nullptr;
  QSpinBox* EditAngle = nullptr;
  QSpinBox* EditHSkew = nullptr;
  QSpinBox* EditVSkew = nullptr;
  QToolButton* tbbRotate = nullptr;
  QMenu* RotatePopupMenu = nullptr;
  QAction* mnPivotCenter = nullptr;
  QAction* mnNul = nullptr;
  QAction* mnTopRight = nullptr;
  QAction* mnBottomRight = nullptr;
  QAction* mnBottomLeft = nullptr;
  QAction* mnTopLeft = nullptr;
  QAction* tbbReset = nullptr;
  QAction* tbbValid = nullptr;
  QAction* tbbCancel = nullptr;
  // The layer under free transform (null when none), how it was entered,
  // and whether the skew edits may act (not while the tool bar is filled).
  TBitmapLayer* FreeTransformTarget = nullptr;
  // The transformed copy shown meanwhile (the active document's), or null.
  TExtBitmapLayer* FreeTransformCopy() const;
  bool FreeTransformInteractive = false;
  bool SkewEditsEnabled = false;
  // The frame follows an angle being typed: the angle edit keeps the text
  // typed until the typing ends.
  bool AngleTyping = false;
  // Builds ToolBar3 and its pivot menu, hidden (after BuildToolBars).
  void BuildTransformToolBar();
  // Idle: the document under free transform keeps the focus; when its
  // window went, the program leaves the free transform.
  void FreeTransformIdle();
  // Hides ToolBar3 at the end of a free transform; the document it worked on
  // stays the active one.
  void HideTransformToolBar(TView* v);

 signals:
  void DocumentOpened(TView* view);

 public:
  // No menu of bars and docks: the free-transform and plug-in bars show
  // only while their work runs (a Cancel there would otherwise close or
  // undo a document outside that work), and the window list and the layer
  // palette have commands of their own.
  QMenu* createPopupMenu() override { return nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  // While long work runs, Esc anywhere in the program asks it to stop.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  // The menu bar; each menu is filled by its builder, in the file of its
  // commands (main_form_<menu>.cpp).
  void BuildMenus();
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildLayersMenu();
  void BuildArrangeMenu();
  void BuildSelectionMenu();
  void BuildImageMenu();
  void BuildViewMenu();
  void BuildWindowMenu();
  void BuildHelpMenu();
  // The help handler, the F1 key and the help file check of the start-up.
  void InitHelp();
  // The help window, made when first asked for; nullptr (after the message)
  // when the help is missing.
  THelpForm* HelpWindow();
  // An action of the window, named, with its short-cut.
  QAction* NewAction(const QString& text, const char* name, QKeySequence key = {});
  // A menu entry that runs the command when triggered.
  QAction* AddCommand(QMenu* menu, const QString& text, const char* name, std::function<void()> command,
                      QKeySequence key = {});
  // Runs a document command on the active document, then refreshes the view
  // and the layer palette.
  std::function<void()> OnDocument(std::function<void(TView&)> command);
  // The Effects menu from the effect list (main_form_effects.cpp), and the
  // gallery's host with the preview timer.
  void BuildEffectsMenu();
  void InitGalleryHost();
  // Connects the clipboard commands and the clipboard's change signal, and
  // builds the image popup (main_form_clipboard.cpp).
  void InitClipboard();
  // Creates the filter gallery and connects it to this window, the gradient
  // dialogs and the Effects menu; DestroyFilterGallery takes it down first
  // when the window goes (main_form_effects.cpp).
  void InitFilterGallery();
  // Creates Timer4 (main_form_start_up.cpp).
  void InitStartUpCheck();
  // The host of the adjustment and transform tools and their commands
  // (main_form_tools.cpp).
  void InitToolDialogs();
  void CloseToolDialogs();
  void InitToolPalette();
  void CloseToolPalette();
  // The levels window's colour picker took a press on a document.
  bool PickForTools(TView& view, QPoint image);
  // The tool entries of the Image menu (main_form_tools.cpp).
  void BuildToolMenus();
  // The texture generator's host and prompts (main_form_textures.cpp).
  void InitTextureGenerator();
  void CloseTextureGenerator();
  void CloseHostView(TView& view);
  // The host editor's round trip was answered: the program ends.
  void EndHostEditorRoundTrip();
  // After Apply or Cancel of a plug-in's round trip: the program is minimised.
  void HandBackToHost();
  // Opens the file named on the command line, at the first activation only
  // (a library tool file once the start-up check is over).
  void OpenCommandLineOnce();
  // Opens the files one by one, once pending events have run.
  void OpenFilesInTurn(const std::vector<std::string>& files);
  void BuildToolBars();
  // The zoom box of the view tool bar: list entries and typed zooms.
  void BuildZoomBox();
  // Breaks the tool bars into rows so that each shows all of its controls.
  void FitToolBars();
  TView* NewView();
  QMdiSubWindow* SubWindowOf(TView* view) const;
  // Puts a document window at cascade step `step` (counted from the work
  // area's top-left, one title bar apart), keeping it whole inside the area:
  // a step that would push it out starts the cascade again.
  void PlaceDocumentWindow(QMdiSubWindow* sub, int step);
  void Open1Click();
  void New1Click();
  void RebuildRecentMenu();
  void ViewRefresh(TView& view);
  void ActiveFormChange();
  // The window list: the tab of a document window selected; a click on a
  // tab brings its document forward (not while other work runs).
  void SelectWindowListTab(TView* view);
  void TabControlWindowClick(int index);
  // `picture`: the file's picture read already, or empty.
  bool LoadPictureInto(TView& view, const std::string& fileName, bool undoMode, TBitmap32&& picture);
  // The document container, read into a new window or (undo mode) into the
  // active document; the exchange stream of the 32-bit plug-in and the
  // picture of the 64-bit plug-in or the host editor, read into a new
  // document. Each reports its own failure and answers false.
  bool LoadTexture(const std::string& fileName, bool undoMode);
  bool LoadTexturePlugIn(TView& view, const std::string& fileName);
  bool LoadTexturePlugIn2(TView& view, const std::string& fileName);
  // An old container, read in full before a window is made; Revert (undo
  // mode) rebuilds the active document in place instead.
  bool OpenOldContainer(const std::string& fileName, bool undoMode);
  // Downloads, web export and the sister program (main_form_downloads.cpp):
  // the menu items, the news window, the downloader and Timer3.
  void InitDownloads();
  // The sister program's Effects item (the Effects menu is rebuilt with the
  // effect list).
  void AddMotifBenchItem();

  bool FAbortRequested = false;
  int FWorkDepth = 0;  // open TBusyScopes
  int FPumping = 0;    // the work lets events through (Pump)
  // Holds what the user does while long work runs (run_gate.h).
  TRunGate* FRunGate = nullptr;
  // The modal dialog that was up when the work began (none: nullptr).
  QPointer<QWidget> FWorkModal;
  // The windows whose work runs: the modal dialog and the window that had
  // the keyboard when a piece of the work began. None of them is closed
  // under its work.
  std::vector<QPointer<QWidget>> FWorkWindows;
  void NoteWorkWindows();
  // Closes asked for while long work ran (documents and the windows whose
  // work runs), done once it has stopped.
  std::vector<QPointer<QWidget>> FPendingCloses;
  bool FCloseAfterWork = false;
  void CloseAfterWork();
  bool FFirstActivation = true;
  bool FDestroying = false;
  bool FShowLayerPalette = false;
  // The tool palette has been shown with the window's first show.
  bool FToolPaletteShown = false;
  // The help window has no owner window; the main window deletes it.
  struct THelpFormDeleter {
    void operator()(THelpForm* form) const;
  };
  std::unique_ptr<THelpForm, THelpFormDeleter> FHelpForm;
  std::unique_ptr<ITextureGenerationHost> FTextureHost;
  std::unique_ptr<IEngineHost> FEngineHost;
  std::unique_ptr<IGalleryProgramHost> FGalleryHost;
  std::unique_ptr<IToolHost> FToolHost;
  // The tool palette's and the variations window's hosts (main_form_palette.cpp).
  std::shared_ptr<void> FPaletteHost, FVariationsHost;
  bool FMenuHiddenForImageSource = false;
  // The Filters menu and its plug-in host (a child of this window).
  TFiltersMenu* FFiltersMenu = nullptr;
  TLiquifyForm* FLiquifyForm = nullptr;
  bool FLevelsUsed = false;  // the levels window exists
  TResynthesizerForm* FResynthesizerForm = nullptr;  // made at first use, a child window  // made at first use, owned as a child window
  std::unique_ptr<TGalleryGradients> FGalleryGradients;
  TGalleryList FEffectList;
  TTranslationTable FEffectTranslation;
  QElapsedTimer FHandOffSeen;
  std::vector<std::string> FRecent;
  std::vector<QPointer<TView>> WindowListHandles;  // parallel to the window-list tabs
  QPointer<TView> FOpenedView;                // see OpenedView()
  QPointer<QMdiSubWindow> FNewWindow;         // made, not yet placed (its document is being filled)
  // Languages and appearance (main_form_language.cpp).
  void BuildCustomizeMenu();
  void BuildLanguageViewMenu();
  void BuildAboutMenuItems();
  void InitLanguagesAndWelcome();
  std::shared_ptr<TFormStorage> FAppearanceStorage;  // shared: complete only in its own file

  // --- image geometry and tiled view (main_form_geometry.cpp, main_form_tiled.cpp) ---
  void BuildRotateMenu();
  void InitTiledCommands();
  void RotateSeamlessTarget(int angle);
  void SaveToolWindowPlacements();
  void HideToolWindows();
  void RestoreToolWindows();
  // The tool windows' visibility as "&View Texture Tiled" hid them.
  struct TToolWindowsShown {
    bool ToolPal = false, Variations = false, ParametersForm = false, LayerPalette = false;
  };
  TToolWindowsShown FToolWindowsShown;
  // The main window was minimised (any way: the round trip's answer, the
  // window system) or came back: the program's other windows go with it and
  // come back with it.
  void ToolWindowsFollowMinimise(Qt::WindowStates old);
  // The windows minimised with the main window and their states before, to
  // come back with it as they were.
  std::vector<std::pair<QPointer<QWidget>, Qt::WindowStates>> FMinimisedWithMain;
};

// The running main window (or nullptr).
TMainFormQTX* MainFormQTX();

}  // namespace qtx
