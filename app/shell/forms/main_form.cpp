// The main window itself: its widgets, the menu bar (each menu is filled in
// main_form_<menu>.cpp), tool bars, progress, the idle handler and the window
// events.
#include "shell/forms/main_form.h"

#include "services/forms/box_focus.h"
#include "services/forms/form_placement.h"
#include "plugins/forms/filters_menu.h"
#include "document/text_tool.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"
#include "textures/texture_state.h"

#include "gallery/forms/filter_gallery_form.h"
#include "gallery/gallery_gradients.h"
#include "engine/engine_host.h"
#include "gallery/gallery_host.h"
#include "textures/texture_driver.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QEventLoop>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <filesystem>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include "document/blend_modes.h"
#include "document/forms/image_options_form.h"
#include "document/forms/global_view_form.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/command_actions.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "services/forms/program_icons.h"
#include "services/forms/run_gate.h"
#include "shell/command_line.h"
#include "shell/forms/main_form_internal.h"
#include "document/zoom.h"
#include "document/tool_session.h"
#include "services/forms/hints.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

TMainFormQTX* gMainForm = nullptr;

}  // namespace

TMainFormQTX* MainFormQTX() { return gMainForm; }

namespace {

// The status text of a menu item or a control under the mouse (its hint's
// long part) travels up to its window: from the main window's own menus and
// controls, and from every other window of the program (the tool palette,
// the tool windows, the dialogs), it is the application's hint. A window
// that goes while the mouse is over one of its controls takes its hint along
// (the control never hears the mouse leave).
class TAppHintWatch : public QObject {
 public:
  explicit TAppHintWatch(TMainFormQTX& form) : QObject(&form), FForm(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::Hide && w == FFrom) {
      FFrom = nullptr;
      // Unless a message of the program's has taken the panel since.
      if (FForm.MessagePanel->text() == FShown) FForm.AppHint(QString());
      return false;
    }
    if (e->type() != QEvent::StatusTip) return false;
    // The text reaches the window last: it is shown once, there.
    if (!w->isWindow()) return false;
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    FForm.AppHint(tip);
    FFrom = tip.isEmpty() ? nullptr : w;
    FShown = FForm.MessagePanel->text();
    // Not as a passing message of the status bar, which would cover the panel.
    return w == &FForm;
  }

 private:
  TMainFormQTX& FForm;
  // The window whose hint the panel shows, and that text.
  QPointer<QWidget> FFrom;
  QString FShown;
};

}  // namespace

TMainFormQTX::TMainFormQTX(QWidget* parent) : QMainWindow(parent) {
  gMainForm = this;
  setObjectName("MainFormQTX");
  setWindowTitle(kApplicationTitle);
  resize(1100, 760);
  setAcceptDrops(true);

  MDIArea = new QMdiArea(this);
  MDIArea->setObjectName("MDIArea");
  MDIArea->setBackground(QBrush(DarkThemeActive() ? QColor(0x30, 0x30, 0x30) : QColor(0x80, 0x80, 0x80)));
  setCentralWidget(MDIArea);
  // A closed document hands the front to the one that had it before (not to
  // the first one made): a picture that fails to open, and the error box
  // about it, leave the document the user worked on active.
  MDIArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  connect(MDIArea, &QMdiArea::subWindowActivated, this, [this] { ActiveFormChange(); });

  MessagePanel = new QLabel(ProgramState().IdleHintText.c_str(), this);
  MessagePanel->setObjectName("MessagePanel");
  statusBar()->addWidget(MessagePanel, 1);
  CoordinatesPanel = new QLabel(this);
  CoordinatesPanel->setObjectName("CoordinatesPanel");
  CoordinatesPanel->setMinimumWidth(120);
  statusBar()->addWidget(CoordinatesPanel);
  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  Progress->setRange(0, 10);
  Progress->setValue(0);
  Progress->setTextVisible(false);
  Progress->setMaximumWidth(120);
  // Much work steps the bar without a long command around it (an undo point
  // taken or gone back to, a text drawn, a picture read): whatever stepped
  // it, the bar is empty again once the program waits for the user. The
  // wait is the event loop about to sleep, which work that only lets events
  // through on its way never reaches. Running work waits for the user too
  // when a box or dialog it opened is up (an error, a question): the modal
  // window on top is then another than the one the work began under.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
    const bool waits = FWorkDepth == 0 || QApplication::activeModalWidget() != FWorkModal;
    if (waits && Progress->value() != 0) Progress->setValue(0);
  });
  statusBar()->addPermanentWidget(Progress);
  qApp->installEventFilter(new TAppHintWatch(*this));
  // The program's windows open over the document area, on the screen and
  // clear of the menu.
  InstallWindowPlacement(*this);
  // Where the keyboard goes: a window opens on its first value box, a box
  // that takes the keyboard by any way but a click holds its text selected,
  // and a window's keys stay its own.
  InstallKeyboardRules();
  // Input that comes while long work runs waits for its end and stops it.
  FRunGate = new TRunGate(this, [this] {
    if (FWorkDepth > 0) FAbortRequested = true;
  });
  SetRunGate(FRunGate);

  BuildMenus();
  BuildToolBars();
  InitClipboard();
  BuildTransformToolBar();
  SetProgress(this);
  InitHelp();
  InitTextureGenerator();
  InitToolDialogs();
  // The image-editor filter plug-ins of the program's "Plug-Ins" folder, with
  // subfolders; the idle handler keeps the menu hidden.
  FFiltersMenu = new TFiltersMenu(FilterMenu, this, *FToolHost);
  FFiltersMenu->BeforeRun = [this] { CheckSizeAndConvertToLayer(); };
  FFiltersMenu->LoadFromDir((GetExeFolder() / "Plug-Ins").string(), true);
  InitToolPalette();
  InitGalleryHost();

  NewImageForm = new TNewImageForm(this);
  ResizeForm = new TResizeForm(this);
  ExpandForm = new TExpandForm(this);
  ImageOptionsForm = new TImageOptionsForm(this);
  GlobalView = new TGlobalView(this);

  LayerPaletteForm = new TLayerPaletteForm;
  LayerPaletteDock = new TLayerPaletteDock(LayerPaletteForm, this);
  LayerPaletteForm->GetActiveView = [this] { return ActiveView(); };
  LayerPaletteForm->OnNewBitmapLayer = [](TView& v) { return NewBitmapLayerAt(v.Doc(), -1, -1, 0, 0); };
  LayerPaletteForm->OnDeleteLayer = [](TView& v) { DeleteSelectedLayer(v.Doc(), false); };
  LayerPaletteForm->OnDocumentChanged = [this](TView& v) {
    UpdateLayerControls(v);
    v.ViewDraw();
  };
  LayerPaletteForm->OnShowChanged = [this](bool shown) { mnLayerPalette->setChecked(shown); };
  // A change of the layers shows at once in an open tiled view.
  LayerPaletteForm->OnTiledViewRedraw = [this] {
    if (ProgramState().TiledViewShown) ShowTiledView();
  };
  // Docked, the palette is part of the main window and F1 there is help on it.
  LayerPaletteDock->OnHelpContext = [this](int context) { SetHelpContext(this, context); };
  // Every opened or new document rebuilds the palette once it is filled, and
  // the window list shows when the setting says so (an idle pass while the
  // file was read, with no document open yet, may have hidden it).
  connect(this, &TMainFormQTX::DocumentOpened, this, [this](TView* v) {
    FOpenedView = v;
    if (ProgramState().FlagToolBarWindow) ToolBarWindow->show();
    // A new window goes to its place once its size is known.
    if (FNewWindow && v && FNewWindow->widget() == v) {
      PlaceDocumentWindow(FNewWindow, int(Views().size()) - 1);
      FNewWindow = nullptr;
    }
    if (v) UpdateLayerControls(*v);
    InitLayerPalette(false);
  });

  // Diagnostics: a hidden memo that Timer1 (off unless switched on) fills
  // with the active document's geometry.
  Debug = new QPlainTextEdit(this);
  Debug->setObjectName("Debug");
  Debug->setReadOnly(true);
  QStringList lines(50);
  lines[0] = "DEBUG";
  Debug->setPlainText(lines.join('\n'));
  Debug->hide();
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TMainFormQTX::DebugDump);

  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setInterval(100);
  connect(Timer2, &QTimer::timeout, this, &TMainFormQTX::Timer2Timer);

  Timer5 = new QTimer(this);
  Timer5->setObjectName("Timer5");
  Timer5->setInterval(50);
  connect(Timer5, &QTimer::timeout, this, &TMainFormQTX::Timer5Timer);
  InitStartUpCheck();
  InitDownloads();

  IdleTimer = new QTimer(this);
  IdleTimer->setInterval(100);
  connect(IdleTimer, &QTimer::timeout, this, &TMainFormQTX::AppEventsIdle);
  IdleTimer->start();
  InitTiledCommands();
  DisableUnbuiltCommands(*this);
  InitFilterGallery();
  InitLanguagesAndWelcome();
}

TMainFormQTX::~TMainFormQTX() {
  // The document windows go with the MDI area below; they must not call back.
  // Nor may the MDI area and the tool bars, whose signals come while the
  // widgets are taken down, after this object's own members are gone.
  FDestroying = true;
  disconnect(MDIArea, nullptr, this, nullptr);
  disconnect(PlugInToolBar, nullptr, this, nullptr);
  if (&qtx::Progress() == this) SetProgress(nullptr);
  // The gallery forwards to this window: it goes first.
  GalleryHooks = {};
  DestroyFilterGallery();
  CloseToolPalette();
  CloseToolDialogs();
  CloseTextureGenerator();
  if (gMainForm == this) gMainForm = nullptr;
}

// ------------------------------------------------------------- menus and bars

void TMainFormQTX::BuildMenus() {
  FileMenu = menuBar()->addMenu("&File");
  FileMenu->setObjectName("FileMenu");
  BuildFileMenu();
  mnEdit = menuBar()->addMenu("&Edit");
  mnEdit->setObjectName("mnEdit");
  BuildEditMenu();
  mnLayers = menuBar()->addMenu("&Layers");
  mnLayers->setObjectName("mnLayers");
  BuildLayersMenu();
  mnSelection = menuBar()->addMenu("&Selection");
  mnSelection->setObjectName("mnSelection");
  BuildSelectionMenu();
  mnImage = menuBar()->addMenu("&Image");
  mnImage->setObjectName("mnImage");
  BuildImageMenu();
  mnEffects = menuBar()->addMenu("Effe&cts");
  mnEffects->setObjectName("mnEffects");
  FEffectList = LoadGalleryList(GetExeFolder().string(), nullptr);
  BuildEffectsMenu();
  FilterMenu = menuBar()->addMenu("Filte&rs");
  FilterMenu->setObjectName("FilterMenu");
  mnView = menuBar()->addMenu("&View");
  mnView->setObjectName("mnView");
  BuildViewMenu();
  WindowMenu = menuBar()->addMenu("&Window");
  WindowMenu->setObjectName("WindowMenu");
  BuildWindowMenu();
  HelpMenu = menuBar()->addMenu("&Help");
  HelpMenu->setObjectName("HelpMenu");
  BuildHelpMenu();
}

QAction* TMainFormQTX::NewAction(const QString& text, const char* name, QKeySequence key) {
  auto* a = new QAction(text, this);
  a->setObjectName(name);
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

QAction* TMainFormQTX::AddCommand(QMenu* menu, const QString& text, const char* name, std::function<void()> command,
                                  QKeySequence key) {
  QAction* a = menu->addAction(text);
  a->setObjectName(name);
  if (!key.isEmpty()) a->setShortcut(key);
  connect(a, &QAction::triggered, this, std::move(command));
  return a;
}

std::function<void()> TMainFormQTX::OnDocument(std::function<void(TView&)> command) {
  return [this, command = std::move(command)] {
    TView* v = ActiveView();
    if (!v) return;
    // Short-cuts reach commands whose menu is hidden: the layers are locked
    // while a selection is pending or drawn, or other work runs.
    if (sender() && sender()->parent() != mnSelection && (v->Doc().Selector != -1 || v->Doc().Mode == tmMakeSelect ||
                                                           ProgramState().WorkInProgress)) {
      const QObject* menu = sender()->parent();
      if (menu == mnLayers || (menu && menu->parent() == mnLayers)) return;
    }
    TBusyScope busy;
    try {
      command(*v);
    } catch (const std::exception& e) {
      ShowError(this, e.what());
    }
    AfterLayerChange(*v);
  };
}

void TMainFormQTX::BuildToolBars() {
  ToolBar1 = addToolBar("Main");
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->addActions({mNew1, mOpen1, mSave});
  ToolBar1->addSeparator();
  ToolBar1->addActions({mCut, mCopy, mPasteLayer});
  ToolBar1->addSeparator();
  ToolBar1->addActions({mUndo, mRedo});
  // "Make a Selection" (tbbMakeSelection): the Selection menu's command,
  // down while a rectangle is to be drawn. The tool palette's button follows
  // the text button (InitToolPalette).
  ToolBar1->addAction(mMakeSelection);
  tbbTextLayer = new QAction("Text", this);
  tbbTextLayer->setObjectName("tbbTextLayer");
  SetHint(*tbbTextLayer, "Add a text to your image.");
  tbbTextLayer->setEnabled(false);
  ToolBar1->addAction(tbbTextLayer);
  using ToolIcon = std::pair<QAction*, const char*>;
  for (const ToolIcon& t : {ToolIcon{mNew1, "new"}, {mOpen1, "open"}, {mSave, "save"}, {mCut, "cut"}, {mCopy, "copy"},
                            {mPasteLayer, "paste_layer"}, {mUndo, "undo"}, {mRedo, "redo"}, {mMakeSelection, "selection"},
                            {tbbTextLayer, "text"}})
    SetToolBarIcon(*t.first, t.second);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(tbbTextLayer, &QAction::triggered, this, [this] { tbbTextLayerClick(); });

  ToolBar2 = addToolBar("View");
  ToolBar2->setObjectName("ToolBar2");
  ToolBar2->setMovable(false);
  BuildZoomBox();
  ToolBar2->addWidget(ZoomComboBox);
  SetToolBarIcon(*mZoomIn, "zoom_in");
  SetToolBarIcon(*mZoomOut, "zoom_out");
  ToolBar2->addActions({mZoomIn, mZoomOut});
  ToolBar2->addSeparator();
  // The label is as wide as its widest text, so the bar keeps its width
  // whatever value it shows.
  OpacityLabel = new QLabel(main_form::OpacityCaption(100), this);
  OpacityLabel->setObjectName("OpacityLabel");
  OpacityLabel->setFixedWidth(OpacityLabel->sizeHint().width());
  ToolBar2->addWidget(OpacityLabel);
  OpacitySlider = new TSlider(this);
  OpacitySlider->setObjectName("OpacitySlider");
  OpacitySlider->SetMinValue(0);
  OpacitySlider->SetMaxValue(100);
  OpacitySlider->SetValue(100);
  OpacitySlider->setFixedWidth(140);
  ToolBar2->addWidget(OpacitySlider);
  OpacitySlider->setEnabled(false);
  OpacityLabel->setEnabled(false);
  SetHint(*OpacitySlider, "Layer opacity");
  connect(OpacitySlider, &TKvoCustomSlider::OnChange, this, [this] { OpacitySliderChange(); });
  ToolBar2->addSeparator();
  BlendComboBox = new QComboBox(this);
  BlendComboBox->setObjectName("BlendComboBox");
  for (const std::string& n : ViewBlendModeNames()) BlendComboBox->addItem(QString::fromStdString(n));
  BlendComboBox->setCurrentIndex(0);
  BlendComboBox->setEnabled(false);
  SetHint(*BlendComboBox, "Layer blend mode");
  connect(BlendComboBox, &QComboBox::activated, this, [this] { BlendComboBoxChange(); });
  ToolBar2->addWidget(BlendComboBox);
  // "Resize as background", a picture on the bar so that the row fits.
  SetToolBarIcon(*mSetSize, "fit");
  ToolBar2->addAction(mSetSize);
  ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);

  PlugInToolBar = addToolBar("Plug-in");
  PlugInToolBar->setObjectName("PlugInToolBar");
  PlugInToolBar->setMovable(false);
  connect(PlugInToolBar, &QToolBar::visibilityChanged, this, [this] { FitToolBars(); });
  QAction* apply = PlugInToolBar->addAction("&Apply");
  apply->setObjectName("btnApply");
  SetToolBarIcon(*apply, "apply");
  connect(apply, &QAction::triggered, this, [this] {
    if (TView* v = ActiveView()) btnApplyClick(*v, true);
  });
  QAction* cancel = PlugInToolBar->addAction("&Cancel");
  cancel->setObjectName("btnCancel");
  SetToolBarIcon(*cancel, "cancel");
  connect(cancel, &QAction::triggered, this, [this] {
    if (TView* v = ActiveView()) btnCancelClick(*v, true);
  });
  PlugInToolBar->hide();

  // The window list: docked under the tool bars, or floating on its own.
  ToolBarWindow = new QDockWidget("Window list", this);
  ToolBarWindow->setObjectName("ToolBarWindow");
  ToolBarWindow->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
  ToolBarWindow->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  TabControlWindow = new QTabBar(ToolBarWindow);
  TabControlWindow->setObjectName("TabControlWindow");
  KeepCaptionUntranslated(TabControlWindow);  // the documents by their names
  TabControlWindow->setDocumentMode(true);
  TabControlWindow->setExpanding(false);
  ToolBarWindow->setWidget(TabControlWindow);
  addDockWidget(Qt::TopDockWidgetArea, ToolBarWindow);
  connect(TabControlWindow, &QTabBar::tabBarClicked, this, &TMainFormQTX::TabControlWindowClick);
}

// The tool bars fill the rows under the menu from the left; a bar that does
// not fit beside the ones before it starts a row of its own, so that no
// control moves into an overflow menu and no bar shrinks to its overflow
// button alone.
void TMainFormQTX::FitToolBars() {
  const int room = width() - 8;
  int used = 0;
  for (QToolBar* bar : {ToolBar1, ToolBar2, PlugInToolBar, ToolBar3}) {
    if (!bar) continue;
    const bool shown = !bar->isHidden();
    const int w = bar->sizeHint().width();
    const bool newRow = shown && used > 0 && used + w > room;
    if (toolBarBreak(bar) != newRow) {
      if (newRow) {
        insertToolBarBreak(bar);
      } else {
        removeToolBarBreak(bar);
      }
    }
    if (shown) used = newRow ? w : used + w;
  }
}

void TMainFormQTX::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  FitToolBars();
}

void TMainFormQTX::AppHint(const QString& hint) {
  MessagePanel->setText(hint.isEmpty() ? QString::fromStdString(ProgramState().IdleHintText) : hint);
}

// ------------------------------------------------------------- progress

void TMainFormQTX::ProgressStepIt() {
  if (Progress->value() >= Progress->maximum()) Progress->setValue(0);
  Progress->setValue(std::min(Progress->value() + 1, Progress->maximum()));
  // Painted at once: the steps come from work that holds the event loop.
  Progress->repaint();
}

void TMainFormQTX::ProgressComplete() {
  const int p = Progress->value() % 256;
  const int m = Progress->maximum() % 256;
  // The bar's pauses hold neither the window system nor the windows: a
  // window the command has just shown takes the keyboard at once (keys typed
  // as it appears reach it, not the window behind) and everything paints.
  // The user's input waits for the end; a close asked for meanwhile comes
  // after it, as during any work.
  // (Not while the user waits for what they did during the work: a close
  // given mid-run goes at once.)
  const bool pauses = ProgramState().ShowingPauses && !FRunGate->UserWaits();
  // (The run that completes is still on the stack: its window is not closed
  // under it during the pauses either.)
  if (pauses && FWorkDepth++ == 0) {
    FWorkModal = QApplication::activeModalWidget();
    FWorkWindows.clear();
    qApp->installEventFilter(this);
  }
  if (pauses) NoteWorkWindows();
  // Inside a run that the user may still stop (its bar is part of it), what
  // they do meanwhile reaches the run gate, which holds it and asks the run
  // to stop: the bar then runs to its end at once.
  const bool stoppable = FRunGate->Armed();
  for (int i = p; i <= m; ++i) {
    ProgressStepIt();
    if (pauses && !(stoppable && FAbortRequested)) {
      QEventLoop pause;
      QTimer::singleShot(30, &pause, &QEventLoop::quit);
      // (A pump of the work, as Pump is.)
      TNoStopPoints outsideTheWork;
      ++FPumping;
      pause.exec(stoppable ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
      --FPumping;
    }
  }
  Progress->setValue(0);
  // The run ends for the user when the bar shows empty: what they did until
  // then still stops it (at the poll after the bar, if the run has one). The
  // empty bar is drawn now, and the input the window system took before it
  // drew that is read.
  if (stoppable && !FAbortRequested) {
    Progress->repaint();
    FRunGate->ReadInputUpToNow([this] { Pump(); });
  }
  // The pauses keep the window system's input aside; the program looks at
  // it at its next turn, not only when more input comes.
  if (pauses) QAbstractEventDispatcher::instance()->wakeUp();
  if (pauses && --FWorkDepth == 0) {
    qApp->removeEventFilter(this);
    if (!FPendingCloses.empty() || FCloseAfterWork) QTimer::singleShot(0, this, &TMainFormQTX::CloseAfterWork);
  }
}

// What the program does while work pumps (a timer's tick that copies a
// picture into the document, a redraw) is not part of that work: its long
// operations do not stop half-way for the stop the user asked of the work,
// which would leave them half done and come out of the event loop as an
// error. Work begun there opens its own stoppable scope.
void TMainFormQTX::Pump() {
  TNoStopPoints outsideTheWork;
  ++FPumping;
  QApplication::processEvents();
  --FPumping;
}

bool TMainFormQTX::eventFilter(QObject* watched, QEvent* e) {
  // A document closed while long work draws into it stays until the work has
  // stopped: the close stops the work and comes back once it has. So does a
  // window whose work runs, closed from outside that work: by the window
  // system (or anything that closes its window-system window) or by whatever
  // the work's pump lets through (a timer, a test, another window's
  // command). Finished under its work, it would put back or keep a document
  // that the work still draws into. The work's own close of a window goes at
  // once. (What the user does meanwhile waits at the run gate.)
  // Esc that a window takes as its Cancel is such a close too (the user's
  // own keys wait at the run gate; these are the program's).
  const bool close = e->type() == QEvent::Close ||
                     (e->type() == QEvent::KeyPress && !e->spontaneous() &&
                      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
                      static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier);
  if (FWorkDepth > 0 && close && watched->isWidgetType() && watched != this) {
    auto* w = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::KeyPress) w = w->window();
    auto* sub = qobject_cast<QMdiSubWindow*>(w);
    auto* view = sub ? qobject_cast<TView*>(sub->widget()) : nullptr;
    const bool heldDocument = view && sub->mdiArea() == MDIArea && view->Doc().Held();
    const bool fromOutside = FPumping > 0 || (e->type() == QEvent::Close && e->spontaneous());
    const bool working = fromOutside && w->isWindow() && w->isVisible() &&
                         std::find(FWorkWindows.begin(), FWorkWindows.end(), w) != FWorkWindows.end();
    if (heldDocument || working) {
      if (std::find(FPendingCloses.begin(), FPendingCloses.end(), w) == FPendingCloses.end())
        FPendingCloses.emplace_back(w);
      FAbortRequested = true;
      e->ignore();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

// The work begins in the modal dialog when one is up (nothing else takes
// input then), else in the window that has the keyboard.
void TMainFormQTX::NoteWorkWindows() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = QApplication::activeWindow();
  if (!w || w->window() == this) return;
  w = w->window();
  if (std::find(FWorkWindows.begin(), FWorkWindows.end(), w) == FWorkWindows.end()) FWorkWindows.emplace_back(w);
}

void TMainFormQTX::BeginWork() {
  if (FWorkDepth++ > 0) {
    NoteWorkWindows();
    return;
  }
  FWorkWindows.clear();
  NoteWorkWindows();
  // What the user does from now on waits for the end of the work, and the
  // first key, click or close asks it to stop (each long loop reads Aborted
  // as it goes).
  FAbortRequested = false;
  FWorkModal = QApplication::activeModalWidget();
  FRunGate->Arm();
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Progress->setValue(0);
  ProgressStepIt();
}

void TMainFormQTX::EndWork() {
  if (FWorkDepth == 0 || --FWorkDepth > 0) return;
  qApp->removeEventFilter(this);
  FAbortRequested = false;
  FRunGate->Disarm();
  Progress->setValue(0);
  Progress->repaint();
  QApplication::restoreOverrideCursor();
  if (!FPendingCloses.empty() || FCloseAfterWork) QTimer::singleShot(0, this, &TMainFormQTX::CloseAfterWork);
}

void TMainFormQTX::CloseAfterWork() {
  if (FWorkDepth > 0) return;  // new work began meanwhile: its end comes back here
  const std::vector<QPointer<QWidget>> pending = std::move(FPendingCloses);
  FPendingCloses.clear();
  for (const QPointer<QWidget>& w : pending)
    if (w) w->close();
  if (FCloseAfterWork) {
    FCloseAfterWork = false;
    close();
  }
}

void TMainFormQTX::Timer2Timer() {
  // The update below starts the timer again; stopping it afterwards makes
  // this the last one.
  if (TView* v = ActiveView()) v->Update_Ruler();
  Timer2->stop();
}

// ------------------------------------------------------------- diagnostics

void TMainFormQTX::DebugDump() {
  if (TView* v = ActiveView()) {
    QStringList lines = Debug->toPlainText().split('\n');
    while (lines.size() < 50) lines << QString();
    QWidget* w = SubWindowOf(v) ? static_cast<QWidget*>(SubWindowOf(v)) : v;
    const TDocument& d = v->Doc();
    const QPoint at = v->ImageView->viewport()->mapFromGlobal(QCursor::pos());
    v->GetMouse(at.x(), at.y());
    const QPoint mouse(v->MouseImageX, v->MouseImageY);
    lines[2] = "Top    : " + QString::number(w->y());
    lines[3] = "Left   : " + QString::number(w->x());
    lines[4] = "Height : " + QString::number(w->height());
    lines[5] = "Width  : " + QString::number(w->width());
    lines[8] = "MainFormQTX.ClientHeight : " + QString::number(centralWidget()->height());
    lines[9] = "MainFormQTX.ClientWidth : " + QString::number(centralWidget()->width());
    lines[10] = "MainPanel.ClientHeight : " + QString::number(MDIArea->viewport()->height());
    lines[11] = "MainPanel.ClientWidth : " + QString::number(MDIArea->viewport()->width());
    lines[14] = "ImageView.Bitmap.Height : " + QString::number(d.Background.Height());
    lines[15] = "ImageView.Bitmap.Width : " + QString::number(d.Background.Width());
    lines[16] = "MX : " + QString::number(mouse.x());
    lines[17] = "MY : " + QString::number(mouse.y());
    Debug->setPlainText(lines.join('\n'));
  }
  update();
}

// ------------------------------------------------------------- idle

TForegroundWindow TMainFormQTX::ForegroundWindow(const QWidget* active) const {
  // No window of the program in front counts as the main window: a window
  // manager that reports none must not stop the hand-over.
  if (!active || active == this) return TForegroundWindow::Main;
  if (active == &ToolPal()) return TForegroundWindow::ToolPalette;
  if (active == VariationsIfMade()) return TForegroundWindow::Variations;
  if (active == main_form::ParametersWindowIfMade()) return TForegroundWindow::Parameters;
  if (active == LayerPaletteDock || active == LayerPaletteForm) return TForegroundWindow::LayerPalette;
  return TForegroundWindow::Other;
}

TIdleInput TMainFormQTX::IdleState() const {
  const TProgramState& st = ProgramState();
  TIdleInput in;
  in.MainClosing = st.MainClosing;
  in.CloseRequested = st.CloseRequested;
  in.Foreground = ForegroundWindow(QApplication::activeWindow());
  in.GeneratingTexture = st.GeneratingTexture;
  in.WorkInProgress = st.WorkInProgress;
  in.TextToolFocused = TextTool().FlagFocused;
  in.TiledViewShown = st.TiledViewShown;
  in.WindowListHasControls = TabControlWindow->count() > 0;
  in.WindowListVisible = ToolBarWindow->isVisible();
  in.PendingFiles = !st.PendingFiles.empty();
  in.ClipboardHasBitmap = ClipboardHasPicture;
  const TVariations* variations = VariationsIfMade();
  in.VariationsVisible = variations && variations->isVisible();
  const TParametersForm* parameters = main_form::ParametersWindowIfMade();
  in.ParametersVisible = parameters && parameters->isVisible();
  in.CurrentTextureCode = TextureState().CurrentTextureCode;
  if (TView* v = ActiveView()) {
    in.HasDocument = true;
    in.Selector = v->Doc().Selector;
    in.MakeSelectMode = v->Doc().Mode == tmMakeSelect;
    in.ModifiedAndOnDisk = CanRevert(*v);
  }
  return in;
}

void TMainFormQTX::AppEventsIdle() {
  // The idle handler runs while the program waits for the user, never in the
  // middle of long work that lets events through (a generation, a picture
  // import): its rules would change the state the work runs on (the palette's
  // tool bar puts its selected button back as the current texture).
  if (FWorkDepth > 0) return;
  const TIdleOutput out = IdleRules(IdleState());
  if (ProgramState().MainClosing) return;
  FreeTransformIdle();
  ImageSourceIdle();
  if (out.HandOffTimerEnabled != Timer5->isActive()) {
    if (out.HandOffTimerEnabled) {
      Timer5->start();
    } else {
      Timer5->stop();
    }
  }
  if (out.CloseMainWindow) {
    close();
    return;
  }
  // The texture windows go when there is no texture, or no document, to work on.
  if (out.CloseVariations || out.CloseTextureWindows) {
    if (TVariations* variations = VariationsIfMade(); variations && variations->isVisible()) variations->close();
  }
  if (out.CloseTextureWindows) {
    if (TParametersForm* parameters = main_form::ParametersWindowIfMade(); parameters && parameters->isVisible())
      parameters->close();
  }
  // A command without a handler stays disabled whatever the rules say.
  auto set = [](QAction* a, const std::optional<bool>& v) {
    if (a && v) a->setEnabled(*v && HasHandler(*a));
  };
  auto show = [](QMenu* m, const std::optional<bool>& v) {
    if (m && v) m->menuAction()->setVisible(*v);
  };
  show(mnLayers, out.LayersMenuVisible);
  if (out.LayerControlsEnabled) {
    const bool on = *out.LayerControlsEnabled && ActiveView() && ActiveView()->Doc().SelectedBitmapLayer();
    ViewOptionLayer(on);
    // The layer palette's rows and tool bar hold still as well (a pending
    // selection, a rectangle being drawn, a free transform): a click there
    // would choose another layer under the work.
    LayerPaletteForm->LayerPaletteScrollBox->setEnabled(*out.LayerControlsEnabled);
    LayerPaletteForm->tlbrLayerOperator->setEnabled(*out.LayerControlsEnabled);
  }
  set(mMakeSelection, out.MakeSelectionEnabled);
  // Its tool-bar button is down while the active document draws a rectangle.
  mMakeSelection->setChecked(ActiveView() && ActiveView()->Doc().Mode != tmSelect);
  set(mCut, out.CutCopyEnabled);
  set(mCopy, out.CutCopyEnabled);
  set(mSave, out.SaveEnabled);
  set(mSaveAs, out.SaveEnabled);
  set(mClose, out.SaveEnabled);
  set(mRevert, out.RevertEnabled);
  set(mnExporttotheWeb, out.ExportToWebEnabled);
  set(mUndo, out.UndoRedoEnabled);
  set(mRedo, out.UndoRedoEnabled);
  set(tbbTextLayer, out.TextLayerEnabled);
  if (out.PaletteToolBarEnabled) ToolPal().ToolPalToolBarInit(*out.PaletteToolBarEnabled);
  set(mPasteLayer, out.PasteAsNewLayerEnabled);
  set(mPasteImage, out.PasteAsNewImageEnabled);
  DisableUnbuiltCommands(*this);
  show(mnSelection, out.DocumentMenusVisible);
  show(mnImage, out.DocumentMenusVisible);
  show(mnEffects, out.DocumentMenusVisible);
  // The effects run on the active document; those of the gallery need it made.
  if (out.DocumentMenusVisible) {
    for (QAction* category : mnEffects->actions()) {
      if (!category->menu()) continue;
      for (QAction* a : category->menu()->actions())
        a->setEnabled(*out.DocumentMenusVisible && (a->data().toBool() || GalleryHooks.ShowForEffect));
    }
  }
  show(mnView, out.DocumentMenusVisible);
  show(FilterMenu, out.FiltersMenuVisible);
  if (out.HideWindowListAndPlugInBar) {
    ToolBarWindow->hide();
    PlugInToolBar->hide();
  }
  IdleHiddenKeySequence();
  if (out.OpenNextPendingFile) OpenExternalFile(ProgramState().PendingFiles.front());
}

// ------------------------------------------------------------- window events

void TMainFormQTX::OpenCommandLineOnce() {
  if (!FFirstActivation) return;
  FFirstActivation = false;
  TProgramState& st = ProgramState();
  if (st.CommandLineCount > 0) {
    st.CommandLineCount = 0;
    // Several files named one by one open in turn.
    std::vector<std::string> files = CommandLineFiles(st.CommandLine, [](const std::string& p) {
      std::error_code ec;
      return std::filesystem::is_regular_file(p, ec);
    });
    if (!FStartUpChecked) {
      const auto library = std::stable_partition(
          files.begin(), files.end(), [](const std::string& f) { return main_form::UpperExt(f) != ".QVXL"; });
      FLibraryFilesAtStart.insert(FLibraryFilesAtStart.end(), library, files.end());
      files.erase(library, files.end());
    }
    OpenFilesInTurn(files);
  }
}

void TMainFormQTX::OpenFilesInTurn(const std::vector<std::string>& files) {
  if (files.empty()) return;
  QTimer::singleShot(0, this, [this, files] {
    TProgramState& state = ProgramState();
    for (const std::string& f : files) state.PendingFiles.push_back(f);
    OpenExternalFile(state.PendingFiles.front());
  });
}

void TMainFormQTX::WMOpenFile(const QString& text) {
  const std::string path = TrimRightBlanks(text.toStdString());
  if (!path.empty()) ProgramState().PendingFiles.push_back(path);
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  RaiseToolWindows();
}

void TMainFormQTX::RaiseToolWindows() {
  // A window manager keeps a tool window above its main window by itself;
  // without one (or one that does not) the palette is raised after each
  // time the main window comes forward.
  if (LayerPaletteDock->isFloating() && LayerPaletteDock->isVisible()) LayerPaletteDock->raise();
}

void TMainFormQTX::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    RaiseToolWindows();
    OpenCommandLineOnce();
  }
  if (e->type() == QEvent::WindowStateChange)
    ToolWindowsFollowMinimise(static_cast<QWindowStateChangeEvent*>(e)->oldState());
  QMainWindow::changeEvent(e);
}

void TMainFormQTX::ToolWindowsFollowMinimise(Qt::WindowStates old) {
  const bool was = old.testFlag(Qt::WindowMinimized), now = isMinimized();
  if (now && !was) {
    // A window manager takes the windows that belong to the main window
    // along (the layer palette, the dialogs it owns); the other windows of
    // the program (the tool palette, the variations window, the tool
    // windows, and the dialogs those own, such as the palette's organizer)
    // are minimised here.
    const auto ownedByMain = [this](const QWidget* w) {
      for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == this) return true;
      return false;
    };
    for (const QMetaObject::Connection& c : std::exchange(FMinimisedWatch, {})) disconnect(c);
    FMinimisedWithMain.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      const Qt::WindowType type = w->windowType();
      if (w == this || ownedByMain(w) || !w->isVisible() || w->isMinimized() ||
          w->testAttribute(Qt::WA_DontShowOnScreen) ||
          (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool))
        continue;
      FMinimisedWithMain.emplace_back(w, w->windowState());
      w->showMinimized();
      // A window manager may bring one of them back as another goes (the
      // palette, as its organizer, a modal dialog of its own, is
      // minimised): while the program stays minimised it goes again.
      if (QWindow* handle = w->windowHandle())
        FMinimisedWatch.push_back(connect(handle, &QWindow::windowStateChanged, this,
                                          [this, w = QPointer<QWidget>(w)](Qt::WindowState state) {
                                            if (w && state != Qt::WindowMinimized && isMinimized() &&
                                                w->isVisible())
                                              QTimer::singleShot(0, w, [this, w] {
                                                if (w && isMinimized() && !w->isMinimized()) w->showMinimized();
                                              });
                                          }));
    }
  } else if (was && !now) {
    for (const QMetaObject::Connection& c : std::exchange(FMinimisedWatch, {})) disconnect(c);
    bool restored = false;
    // Each as it was: a maximised help window comes back maximised.
    for (const auto& [w, state] : std::exchange(FMinimisedWithMain, {}))
      if (w && w->isVisible() && w->isMinimized()) {
        w->setWindowState(state);
        restored = true;
      }
    // A window brought back is given the activation by the window manager;
    // the main window, which the user brought back, keeps it.
    if (restored) activateWindow();
  }
}

void TMainFormQTX::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!e->spontaneous()) Timer4->start();  // the start-up check follows shortly
  // Once the window is on screen and laid out: the tool palette and the
  // layer palette when the settings say so (each once, as the window first
  // shows), above it.
  QTimer::singleShot(0, this, [this] {
    if (!FToolPaletteShown) {
      FToolPaletteShown = true;
      tbbToolPalClick();
    }
    if (FShowLayerPalette && !LayerPaletteDock->PaletteOpen()) {
      FShowLayerPalette = false;
      LayerPaletteDock->mnLayerPaletteClick();
      mnLayerPalette->setChecked(LayerPaletteDock->PaletteOpen());
      InitLayerPalette(true);
    }
    RaiseToolWindows();
  });
  // Without a window manager the window may never be activated.
  QTimer::singleShot(300, this, [this] { OpenCommandLineOnce(); });
}

void TMainFormQTX::closeEvent(QCloseEvent* e) {
  // Closed while long work runs: the work stops first, then the window closes.
  if (FWorkDepth > 0) {
    FCloseAfterWork = true;
    FAbortRequested = true;
    e->ignore();
    return;
  }
  // The modeless windows ask first, and stay as they are until every
  // question has been answered: the gallery with an edited stage list. A
  // Cancel there keeps the whole program as it is.
  TFilterGalleryForm* gallery = FilterGalleryForm();
  if (gallery && !gallery->isVisible()) gallery = nullptr;
  if (gallery && !gallery->QueryProgramClose()) {
    e->ignore();
    return;
  }
  ProgramState().MainClosing = true;
  // Every document asks its own question; one refusal keeps the program open
  // as it was.
  const auto views = Views();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    if (!CloseView(*it)) {
      ProgramState().MainClosing = false;
      if (gallery) gallery->ProgramCloseRefused();
      e->ignore();
      return;
    }
  }
  // The gallery goes with the main window (as its Cancel does, its question
  // answered), so that no window of the program stays behind it.
  if (gallery) gallery->close();
  // Asked once every document has agreed to close, so that a refused close
  // leaves the clipboard as it was.
  AskClipboardAtExit();
  StoreSettings();
  LayerPaletteDock->FloatLayerPalette();
  CloseHelpWindows();
  e->accept();
}

void TMainFormQTX::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainFormQTX::dropEvent(QDropEvent* e) {
  // Each local file in the order the drop lists them, the path read in full.
  // A drop while a file is being opened waits in the queue of handed-over
  // files, which the idle handler opens next.
  for (const QUrl& url : e->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string path = url.toLocalFile().toStdString();
    if (ProgramState().OpenExternalFileBusy)
      ProgramState().PendingFiles.push_back(path);
    else
      OpenExternalFile(path);
  }
  e->acceptProposedAction();
}

}  // namespace qtx
