#include "shell/forms/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QUrl>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include "codecs/bmp_codec.h"
#include "codecs/picture_error.h"
#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "document/blend_modes.h"
#include "document/forms/image_options_form.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/slider_control.h"
#include "document/forms/tool_cursors.h"
#include "document/forms/view_form.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "os/folders.h"
#include "shell/app_flags.h"
#include "shell/command_line.h"
#include "shell/document_container.h"
#include "shell/exchange_stream.h"
#include "shell/file_errors.h"
#include "shell/image_export.h"
#include "shell/layer_commands.h"
#include "shell/forms/form_placement.h"
#include "shell/forms/message_box.h"
#include "shell/picture_helpers.h"
#include "shell/zoom.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

TMainFormQTX* gMainForm = nullptr;

constexpr const char* kSection = "TMainFormQTX";
constexpr const char* kMruSection = "TMainFormQTX.MRUManager";
constexpr int kMruCapacity = 9;

// The open dialog's filter; its text also decides which extensions open as pictures.
const char* kOpenFilter =
    "All (*.qtx;*.gif;*.jpg;*.jpeg;*.bmp;*.tif;*.ico;*.emf;*.wmf;*.png;*.qvxl)|*.qtx;*.gif;*.jpg;*.jpeg;*.bmp;*.tif;"
    "*.emf;*.wmf;*.png;*.ico;*.qvxl|Corvalin Picture (*.qtx)|*.qtx|GIF Image (*.gif)|*.gif|JPEG Image File "
    "(*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|"
    "Portable Network Graphics (*.png)|*.png|Icons (*.ico)|*.ico|Corvalin Filter (*.qvxl)|*.qvxl|TIFF Image File "
    "(*.tif;*.tiff)|*.tif;*.tiff";

// The filter in Qt's form: "Name (*.a *.b);;Other (*.c)".
QString QtFilter(const char* filter) {
  const QStringList parts = QString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    const int paren = name.indexOf('(');
    if (paren > 0) name = name.left(paren).trimmed();
    out << name + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  }
  return out.join(";;");
}

std::string UpperExt(const std::string& path) { return UpperCase(fs::path(path).extension().string()); }

std::string FilePart(const std::string& path) { return fs::path(path).filename().string(); }

// Paths compared as the file system sees them (decision: not by caption text).
std::string NormalisedPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.string();
}

}  // namespace

TMainFormQTX* MainFormQTX() { return gMainForm; }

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
  connect(MDIArea, &QMdiArea::subWindowActivated, this, [this] { OnActiveViewChanged(); });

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
  statusBar()->addPermanentWidget(Progress);

  BuildMenus();
  BuildToolBars();
  SetProgress(this);

  NewImageForm = new TNewImageForm(this);
  ResizeForm = new TResizeForm(this);
  ExpandForm = new TExpandForm(this);
  ImageOptionsForm = new TImageOptionsForm(this);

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
  // Every opened or new document rebuilds the palette once it is filled.
  connect(this, &TMainFormQTX::DocumentOpened, this, [this](TView* v) {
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

  Timer5 = new QTimer(this);
  Timer5->setObjectName("Timer5");
  Timer5->setInterval(50);
  connect(Timer5, &QTimer::timeout, this, &TMainFormQTX::Timer5Timer);

  IdleTimer = new QTimer(this);
  IdleTimer->setInterval(100);
  connect(IdleTimer, &QTimer::timeout, this, &TMainFormQTX::AppEventsIdle);
  IdleTimer->start();
}

TMainFormQTX::~TMainFormQTX() {
  // The document windows go with the MDI area below; they must not call back.
  FDestroying = true;
  if (&qtx::Progress() == this) SetProgress(nullptr);
  if (gMainForm == this) gMainForm = nullptr;
}

// ------------------------------------------------------------- menus and bars

void TMainFormQTX::BuildMenus() {
  auto action = [this](const QString& text, const char* name, QKeySequence key = {}) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  FileMenu = menuBar()->addMenu("&File");
  FileMenu->setObjectName("FileMenu");
  mNew1 = action("&New...", "mNew1", QKeySequence::New);
  mOpen1 = action("&Open...", "mOpen1", QKeySequence::Open);
  mRevert = action("&Revert", "mRevert");
  mSave = action("&Save", "mSave", QKeySequence::Save);
  mSaveAs = action("Save &As...", "mSaveAs", QKeySequence::SaveAs);
  mExit = action("E&xit", "mExit");
  FileMenu->addAction(mNew1);
  FileMenu->addAction(mOpen1);
  FileMenu->addAction(mRevert);
  RecentMenu = FileMenu->addMenu("Recent &Files");
  RecentMenu->setObjectName("RecentMenu");
  FileMenu->addSeparator();
  FileMenu->addAction(mSave);
  FileMenu->addAction(mSaveAs);
  QAction* options = FileMenu->addAction("Image &Options...");
  options->setObjectName("mnImageOptions");
  connect(options, &QAction::triggered, this, [this] {
    TView* v = ActiveView();
    ImageOptionsForm->SetDocument(v ? &v->Doc() : nullptr);
    ImageOptionsForm->exec();
    ImageOptionsForm->SetDocument(nullptr);
  });
  FileMenu->addSeparator();
  FileMenu->addAction(mExit);
  connect(mNew1, &QAction::triggered, this, &TMainFormQTX::New1Click);
  connect(mOpen1, &QAction::triggered, this, &TMainFormQTX::Open1Click);
  connect(mSave, &QAction::triggered, this, [this] {
    if (TView* v = ActiveView()) SaveDocument(*v);
  });
  connect(mSaveAs, &QAction::triggered, this, [this] {
    if (TView* v = ActiveView()) SaveAsDocument(*v);
  });
  connect(mRevert, &QAction::triggered, this, [this] {
    if (TView* v = ActiveView()) {
      // Back to the file as it was saved: no save question follows.
      if (OpenImage(v->Doc().FileName, true)) v->Doc().UndoRedo().SetModified(false);
      AfterLayerChange(*v);
    }
  });
  connect(mExit, &QAction::triggered, this, &QWidget::close);

  mnEdit = menuBar()->addMenu("&Edit");
  mnEdit->setObjectName("mnEdit");
  mUndo = action("&Undo", "mUndo", QKeySequence::Undo);
  mRedo = action("&Redo", "mRedo", QKeySequence::Redo);
  mCut = action("Cu&t", "mCut", QKeySequence::Cut);
  mCopy = action("&Copy", "mCopy", QKeySequence::Copy);
  mPasteNewLayer = action("Paste as New &Layer", "mPasteNewLayer", QKeySequence::Paste);
  mPasteNewImage = action("Paste as New &Image", "mPasteNewImage");
  mnEdit->addActions({mUndo, mRedo});
  mnEdit->addSeparator();
  mnEdit->addActions({mCut, mCopy, mPasteNewLayer, mPasteNewImage});
  // Undo and redo put the document back into select mode and refresh it.
  auto step = [this](void (TUndoRedoState::*move)()) {
    return [this, move] {
      TView* v = ActiveView();
      if (!v) return;
      try {
        (v->Doc().UndoRedo().*move)();
      } catch (const std::exception& e) {
        ShowError(this, e.what());
      }
      v->Doc().Mode = tmSelect;
      AfterLayerChange(*v);
    };
  };
  connect(mUndo, &QAction::triggered, this, step(&TUndoRedoState::Undo));
  connect(mRedo, &QAction::triggered, this, step(&TUndoRedoState::Redo));

  mnLayers = menuBar()->addMenu("&Layers");
  mnLayers->setObjectName("mnLayers");
  mnSelection = menuBar()->addMenu("&Selection");
  mnSelection->setObjectName("mnSelection");
  mMakeSelection = action("&Make a Selection", "mMakeSelection");
  mMakeSelection->setCheckable(true);
  mnSelection->addAction(mMakeSelection);
  mnImage = menuBar()->addMenu("&Image");
  mnImage->setObjectName("mnImage");
  BuildLayerMenus();
  mnEffects = menuBar()->addMenu("Effe&cts");
  mnEffects->setObjectName("mnEffects");
  FilterMenu = menuBar()->addMenu("Fi&lters");
  FilterMenu->setObjectName("FilterMenu");
  mnView = menuBar()->addMenu("&View");
  mnView->setObjectName("mnView");
  mZoomIn = action("Zoom &In", "mZoomIn", QKeySequence(Qt::Key_F5));
  mZoomOut = action("Zoom &Out", "mZoomOut", QKeySequence(Qt::Key_F6));
  mnTestTextureTile = action("&View Texture Tiled", "mnTestTextureTile");
  mnTestTextureTile->setCheckable(true);
  mnView->addActions({mZoomIn, mZoomOut});
  m100 = action("Show at &Actual Size (100%)", "m100");
  mFit = action("&Fit in Window", "mFit");
  mAdjustW = action("Adjust &Window", "mAdjustW");
  mnView->addActions({m100, mFit, mAdjustW});
  connect(m100, &QAction::triggered, this, [this] { ApplyZoomText("100 %"); });
  connect(mFit, &QAction::triggered, this, &TMainFormQTX::FitInWindow);
  connect(mAdjustW, &QAction::triggered, this, &TMainFormQTX::AdjustWindow);
  mnView->addSeparator();
  mnView->addAction(mnTestTextureTile);
  mnLayerPalette = action("Layers &Palette", "mnLayerPalette");
  mnLayerPalette->setCheckable(true);
  mnView->addAction(mnLayerPalette);
  connect(mnLayerPalette, &QAction::triggered, this, [this] {
    LayerPaletteDock->mnLayerPaletteClick();
    mnLayerPalette->setChecked(LayerPaletteDock->PaletteOpen());
    if (LayerPaletteDock->PaletteOpen()) LayerPaletteForm->InitLayerPalette(true);
  });
  connect(mZoomIn, &QAction::triggered, this, &TMainFormQTX::ZoomInClick);
  connect(mZoomOut, &QAction::triggered, this, &TMainFormQTX::ZoomOutClick);
  connect(mnTestTextureTile, &QAction::toggled, this, [this](bool on) {
    if (TView* v = ActiveView()) v->ImageView->SetTiled(on);
  });

  WindowMenu = menuBar()->addMenu("&Window");
  WindowMenu->setObjectName("WindowMenu");
  auto* cascade = action("&Cascade", "mnCascade");
  auto* tile = action("&Tile", "mnTile");
  mnWindowList = action("&Window list", "mnWindowList");
  mnWindowList->setCheckable(true);
  mnWindowList->setChecked(true);
  WindowMenu->addActions({cascade, tile});
  WindowMenu->addSeparator();
  WindowMenu->addAction(mnWindowList);
  connect(cascade, &QAction::triggered, MDIArea, &QMdiArea::cascadeSubWindows);
  connect(tile, &QAction::triggered, MDIArea, &QMdiArea::tileSubWindows);
  connect(mnWindowList, &QAction::toggled, this, [this](bool on) {
    ProgramState().FlagToolBarWindow = on;
    ToolBarWindow->setVisible(on);
  });

  HelpMenu = menuBar()->addMenu("&Help");
  HelpMenu->setObjectName("HelpMenu");
  RebuildRecentMenu();
}

void TMainFormQTX::BuildToolBars() {
  ToolBar1 = addToolBar("Main");
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->addActions({mNew1, mOpen1, mSave});
  ToolBar1->addSeparator();
  ToolBar1->addActions({mCut, mCopy, mPasteNewLayer});
  ToolBar1->addSeparator();
  ToolBar1->addActions({mUndo, mRedo});
  tbbTextLayer = new QAction("Text", this);
  tbbTextLayer->setObjectName("tbbTextLayer");
  tbbTextLayer->setEnabled(false);
  ToolBar1->addAction(tbbTextLayer);

  ToolBar2 = addToolBar("View");
  ToolBar2->setObjectName("ToolBar2");
  ZoomComboBox = new QComboBox(this);
  ZoomComboBox->setObjectName("ZoomComboBox");
  ZoomComboBox->setEditable(true);
  for (int z : ZoomLevels) ZoomComboBox->addItem(QString::number(z) + " %");
  ZoomComboBox->setCurrentText("100 %");
  ZoomComboBox->setMinimumContentsLength(7);
  ToolBar2->addWidget(ZoomComboBox);
  ToolBar2->addActions({mZoomIn, mZoomOut});
  connect(ZoomComboBox, &QComboBox::activated, this, [this](int index) {
    if (TView* v = ActiveView()) SetScaleFromIndex(*v, index + 1);
  });
  // A typed zoom: digits and '.', applied on Enter.
  connect(ZoomComboBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    ApplyZoomText(ZoomComboBox->currentText());
    if (TView* v = ActiveView()) {
      ZoomComboBox->setCurrentIndex(ZoomIndexOf(v->Doc().Scale, 1) - 1);
      ZoomComboBox->setCurrentText(QString::number(v->Doc().Scale) + " %");
    }
  });
  ToolBar2->addSeparator();
  OpacityLabel = new QLabel(" Opacity ", this);
  OpacityLabel->setObjectName("OpacityLabel");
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
  OpacitySlider->setToolTip("Layer opacity");
  connect(OpacitySlider, &TKvoCustomSlider::OnChange, this, [this] { OpacitySliderChange(); });
  ToolBar2->addSeparator();
  BlendComboBox = new QComboBox(this);
  BlendComboBox->setObjectName("BlendComboBox");
  for (const std::string& n : ViewBlendModeNames()) BlendComboBox->addItem(QString::fromStdString(n));
  BlendComboBox->setCurrentIndex(0);
  BlendComboBox->setEnabled(false);
  BlendComboBox->setToolTip("Layer blend mode");
  connect(BlendComboBox, &QComboBox::activated, this, [this] { BlendComboBoxChange(); });
  ToolBar2->addWidget(BlendComboBox);

  PlugInToolBar = addToolBar("Plug-in");
  PlugInToolBar->setObjectName("PlugInToolBar");
  QAction* apply = PlugInToolBar->addAction("&Apply");
  apply->setObjectName("btnApply");
  connect(apply, &QAction::triggered, this, [this] {
    if (TView* v = ActiveView()) btnApplyClick(*v, true);
  });
  QAction* cancel = PlugInToolBar->addAction("&Cancel");
  cancel->setObjectName("btnCancel");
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
  TabControlWindow->setDocumentMode(true);
  TabControlWindow->setExpanding(false);
  ToolBarWindow->setWidget(TabControlWindow);
  addDockWidget(Qt::TopDockWidgetArea, ToolBarWindow);
  connect(TabControlWindow, &QTabBar::tabBarClicked, this, [this](int i) {
    if (i >= 0 && i < int(FWindowList.size()) && FWindowList[size_t(i)]) {
      if (QMdiSubWindow* w = SubWindowOf(FWindowList[size_t(i)])) MDIArea->setActiveSubWindow(w);
    }
  });
}

// ------------------------------------------------------------- layer and selection menus

void TMainFormQTX::BuildLayerMenus() {
  auto add = [this](QMenu* menu, const QString& text, const char* name, auto fn, QKeySequence key = {}) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  // Runs a document command, then refreshes the view and the layer palette.
  auto onDoc = [this](auto command) {
    return [this, command] {
      TView* v = ActiveView();
      if (!v) return;
      // Short-cuts reach commands whose menu is hidden: the layers are locked
      // while a selection is pending or drawn, or other work runs.
      if (sender() && sender()->parent() != mnSelection && (v->Doc().Selector != -1 || v->Doc().Mode == tmMakeSelect ||
                                                             ProgramState().WorkInProgress)) {
        const QObject* menu = sender()->parent();
        if (menu == mnLayers || (menu && menu->parent() == mnLayers)) return;
      }
      try {
        command(*v);
      } catch (const std::exception& e) {
        ShowError(this, e.what());
      }
      AfterLayerChange(*v);
    };
  };
  add(mnLayers, "&New Bitmap Layer...", "mnNewBitmapLayer", onDoc([this](TView& v) { NewBitmapLayerFromDialog(v); }),
      QKeySequence(Qt::Key_Insert));
  add(mnLayers, "New &Layer...", "mnNewLayer", onDoc([this](TView& v) {
        // The name window proposes the next layer name; OK with a name goes on.
        TLayerNameForm& dlg = *LayerPaletteForm->LayerNameForm();
        dlg.setWindowTitle("New Layer Name");
        dlg.LayerNameEdit->setText(QString::fromStdString(ProposedLayerName(v.Doc())));
        dlg.LayerNameEdit->selectAll();
        const int result = LayerPaletteForm->RunNameDialog ? LayerPaletteForm->RunNameDialog(dlg) : dlg.exec();
        dlg.setWindowTitle("Change Layer Name");
        const std::string name = dlg.LayerNameEdit->text().toStdString();
        if (result != QDialog::Accepted || name.empty()) return;
        ModifyScope scope(v.Doc().UndoRedo());
        NewEmptyLayer(v.Doc(), name);
      }));
  add(mnLayers, "New Layer From &Background", "mnLayerFromBackground",
      onDoc([](TView& v) { LayerFromBackground(v.Doc()); }));
  // These two open the transparency mask editor and the text tool, which come
  // with their own windows; until then the entries are there but disabled.
  mnLayers->addAction("&Mask for Transparency...")->setObjectName("mnMaskAlpha");
  mnLayers->addAction("&Edit Text Layer...")->setObjectName("mnEditText");
  add(mnLayers, "&Change Layer Name...", "mnLayerName", [this] { LayerPaletteForm->mnLayerNameClick(); });
  add(mnLayers, "Save Layer &As...", "mnSaveLayerAs", [this] { SaveLayerAs(); });
  mnSelectLayer = mnLayers->addMenu("&Select Layer");
  mnSelectLayer->setObjectName("mnSelectLayer");
  connect(mnSelectLayer, &QMenu::aboutToShow, this, &TMainFormQTX::SelectLayerInit);
  mnLayers->addSeparator();
  add(mnLayers, "Flatten &Layer", "mnFlattenOne", onDoc([](TView& v) { FlattenLayer(v.Doc()); }));
  add(mnLayers, "&Flatten All Layers", "mnFlatten", onDoc([](TView& v) { FlattenAll(v.Doc()); }));
  mnLayers->addSeparator();
  QMenu* arrange = mnLayers->addMenu("&Arrange");
  arrange->setObjectName("mnArrange");
  add(arrange, "&Bring to Front", "mnBringToFront", onDoc([](TView& v) { ReorderLayer(v.Doc(), TReorder::BringToFront); }));
  add(arrange, "&Up one Level", "mnUpOneLevel", onDoc([](TView& v) { ReorderLayer(v.Doc(), TReorder::UpOneLevel); }));
  add(arrange, "&Down one Level", "mnDownOneLevel", onDoc([](TView& v) { ReorderLayer(v.Doc(), TReorder::DownOneLevel); }));
  add(arrange, "&Send to Back", "mnSendToBack", onDoc([](TView& v) { ReorderLayer(v.Doc(), TReorder::SendToBack); }));
  arrange->addSeparator();
  QAction* showHide = add(arrange, "&Hide Layer", "mnShowHide", onDoc([](TView& v) { ToggleLayerVisible(v.Doc()); }));
  add(arrange, "D&elete", "mnDelete", onDoc([](TView& v) { DeleteSelectedLayer(v.Doc()); }),
      QKeySequence(Qt::CTRL | Qt::Key_Delete));
  mSetSize = add(arrange, "&Resize as background", "mSetSize", onDoc([](TView& v) { ResizeAsBackground(v.Doc()); }));
  // "Scaled": the selected layer follows the zoom, or keeps its size on screen.
  QAction* scaled = add(arrange, "Scaled", "mnScaled", onDoc([](TView& v) {
                          if (TBitmapLayer* l = v.Doc().Selection()) l->Scaled = !l->Scaled;
                        }));
  scaled->setCheckable(true);
  mSetSize->setToolTip("Resize layer as background");
  connect(arrange, &QMenu::aboutToShow, this, [this, arrange, showHide] {
    TView* v = ActiveView();
    const TBitmapLayer* sel = v ? v->Doc().Selection() : nullptr;
    const int count = v ? v->Doc().LayerCount() : 0;
    const int index = v ? v->Doc().IndexOf(sel) : -1;
    const int top = count - 1 - (v && v->Doc().MaskLayer() ? 1 : 0);
    for (QAction* a : arrange->actions()) {
      const QString n = a->objectName();
      if (n == "mnBringToFront" || n == "mnUpOneLevel") a->setEnabled(sel && index < top);
      if (n == "mnSendToBack" || n == "mnDownOneLevel") a->setEnabled(sel && index > 0);
      if (n == "mnDelete") a->setEnabled(sel != nullptr);
    }
    showHide->setEnabled(sel != nullptr);
    if (QAction* sc = arrange->findChild<QAction*>("mnScaled")) {
      sc->setEnabled(sel != nullptr);
      sc->setChecked(sel && sel->Scaled);
    }
    showHide->setText(sel && !sel->Visible ? "S&how Layer" : "&Hide Layer");
    auto* plus = v ? v->Doc().SelectedBitmapLayer() : nullptr;
    mSetSize->setEnabled(plus && CanResizeAsBackground(*plus));
  });
  connect(mnLayers, &QMenu::aboutToShow, this, [this] {
    TView* v = ActiveView();
    const bool e = v && !v->Doc().Background.Empty();
    const bool sel = v && v->Doc().Selection();
    const int n = v ? v->Doc().LayerCount() : 0;
    for (QAction* a : mnLayers->actions()) {
      const QString name = a->objectName();
      if (name == "mnNewBitmapLayer" || name == "mnNewLayer" || name == "mnLayerFromBackground") a->setEnabled(e);
      if (name == "mnFlattenOne") a->setEnabled(e && sel && v->Doc().Background.DrawMode == dmOpaque);
      if (name == "mnFlatten") a->setEnabled(e && n >= 1);
      if (name == "mnLayerName") a->setEnabled(e && sel);
      if (name == "mnMaskAlpha" || name == "mnEditText") a->setEnabled(false);
      if (name == "mnSaveLayerAs") {
        auto* plus = v ? v->Doc().SelectedBitmapLayer() : nullptr;
        a->setEnabled(e && plus && !plus->NoSave);
      }
    }
  });

  // Selection menu.
  connect(mMakeSelection, &QAction::triggered, this, [this] {
    TView* v = ActiveView();
    if (!v) return;
    TDocument& d = v->Doc();
    if (d.Mode == tmSelect) {
      v->SetSelection(nullptr);
      d.Mode = tmMakeSelect;
    } else {
      d.Mode = tmSelect;
    }
    mMakeSelection->setChecked(d.Mode == tmMakeSelect);
  });
  QAction* selectAll = add(mnSelection, "Select &All", "mnSelectAll", onDoc([](TView& v) { SelectAll(v.Doc()); }),
                           QKeySequence::SelectAll);
  QAction* deselect = add(mnSelection, "&Deselect", "mnDeselect", onDoc([](TView& v) { Deselect(v.Doc()); }));
  mCrop = add(mnSelection, "&Crop to Selection", "mCrop", onDoc([this](TView& v) {
                if (!CropToSelection(v.Doc())) ShowError(this, "The selection is too small, please enlarge it.");
                v.SetCaption();
              }));
  QAction* convert = add(mnSelection, "Convert to &Layer", "mnConvertToLayer", onDoc([this](TView& v) {
                           const TBitmapLayer* sel = v.Doc().Layer(v.Doc().Selector);
                           if (sel && SelectionTooSmall(sel->Location)) {
                             ShowError(this, "The selection is too small, please enlarge it.");
                             return;
                           }
                           CheckSizeAndConvertToLayer();
                         }));
  convert->setToolTip("Convert selection to layer.");
  connect(mnSelection, &QMenu::aboutToShow, this, [this, selectAll, deselect, convert] {
    TView* v = ActiveView();
    if (!v) return;
    const bool pending = v->Doc().Selector != -1;
    mMakeSelection->setChecked(v->Doc().Mode != tmSelect);
    mMakeSelection->setEnabled(!pending);
    selectAll->setEnabled(!mMakeSelection->isChecked());
    deselect->setEnabled(pending);
    mCrop->setEnabled(pending);
    convert->setEnabled(pending);
  });

  // Image menu: flips and quarter turns of the target.
  auto geometry = [this, onDoc](const char* text, const char* name, void (TBitmap32::*op)()) {
    QAction* a = mnImage->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, onDoc([this, op](TView& v) {
              CheckSizeAndConvertToLayer();
              ModifyScope scope(v.Doc().UndoRedo());
              (v.Doc().TargetBitmap().*op)();
              if (TBitmapLayerPlus* l = v.Doc().SelectedBitmapLayer();
                  l && (op == &TBitmap32::Rotate90 || op == &TBitmap32::Rotate270)) {
                TFloatRect& r = l->Location;
                const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
                const float hw = (r.Right - r.Left) / 2, hh = (r.Bottom - r.Top) / 2;
                r = TFloatRect{cx - hh, cy - hw, cx + hh, cy + hw};
              }
              v.Doc().ImageWidth = v.Doc().Background.Width();
              v.Doc().ImageHeight = v.Doc().Background.Height();
              v.SetCaption();
            }));
  };
  QAction* resize = mnImage->addAction("Re&size Image...");
  resize->setObjectName("mnResize");
  connect(resize, &QAction::triggered, this, &TMainFormQTX::mnResizeClick);
  QAction* expand = mnImage->addAction("&Expand Canvas...");
  expand->setObjectName("mnExpand");
  connect(expand, &QAction::triggered, this, &TMainFormQTX::mnExpandClick);
  QMenu* wallpaper = mnImage->addMenu("Set as &Wallpaper");
  wallpaper->setObjectName("mnWallpaper");
  connect(wallpaper->addAction("&Tiled"), &QAction::triggered, this, [this] { SetAsWallpaper(true); });
  connect(wallpaper->addAction("&Centered"), &QAction::triggered, this, [this] { SetAsWallpaper(false); });
  mnImage->addSeparator();
  geometry("Flip &Horizontal", "mnFlipHorz", &TBitmap32::FlipHorz);
  geometry("Flip &Vertical", "mnFlipVert", &TBitmap32::FlipVert);
  geometry("&180\u00B0", "mnRotate180", &TBitmap32::Rotate180);
  geometry("90\u00B0 &Right", "mnRotate90", &TBitmap32::Rotate90);
  geometry("90\u00B0 &Left", "mnRotate270", &TBitmap32::Rotate270);
}

void TMainFormQTX::SetAsWallpaper(bool tiled) {
  TView* v = ActiveView();
  if (!v) return;
  TBitmap32 picture;
  v->Doc().PaintTo(picture);
  fs::path file;
  try {
    file = DefaultSettingsIniPath().parent_path() / "qtxdesktop.bmp";
    WriteFileAtomic(file, EncodeBmp32(picture));
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return;
  }
  // The desktop's own setting, where the desktop has one; the arguments go to
  // the program as they are, through no shell.
  const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
  const bool set =
      QProcess::execute("gsettings", {"set", "org.gnome.desktop.background", "picture-uri", uri}) == 0 &&
      QProcess::execute("gsettings", {"set", "org.gnome.desktop.background", "picture-options",
                                      tiled ? "wallpaper" : "centered"}) == 0;
  if (!set) {
    ShowMessage(this, "The desktop wallpaper cannot be set from here; the picture is saved as " +
                          QString::fromStdString(file.string()) + ".");
  }
}

void TMainFormQTX::SelectLayerInit() {
  mnSelectLayer->clear();
  TView* v = ActiveView();
  if (!v || v->Doc().LayerCount() < 1) return;
  TDocument& d = v->Doc();
  // Top of the stack first; the mask overlay has no entry.
  for (int i = d.LayerCount() - 1; i >= 0; --i) {
    auto* l = dynamic_cast<TBitmapLayerPlus*>(d.Layer(i));
    if (!l) continue;
    QAction* a = mnSelectLayer->addAction(i == d.Selector ? QString("Selection") : QString::fromStdString(l->LayerName));
    a->setCheckable(true);
    a->setChecked(d.Selection() == l);
    connect(a, &QAction::triggered, this, [this, v, l] {
      v->SetSelection(l);
      AfterLayerChange(*v);
    });
  }
  QAction* bg = mnSelectLayer->addAction("&Background");
  bg->setCheckable(true);
  bg->setChecked(d.Selection() == nullptr);
  connect(bg, &QAction::triggered, this, [this, v] {
    v->SetSelection(nullptr);
    AfterLayerChange(*v);
  });
}

void TMainFormQTX::SaveLayerAs() {
  TView* v = ActiveView();
  TBitmapLayerPlus* l = v ? v->Doc().SelectedBitmapLayer() : nullptr;
  if (!l || l->NoSave) return;
  const QString chosen = QFileDialog::getSaveFileName(
      this, "Save Layer As", QString::fromStdString(l->LayerName),
      "Portable Network Graphics (*.png);;Bitmaps (*.bmp);;TIF Image (*.tif);;JPEG Image (*.jpg);;GIF Image (*.gif)");
  if (chosen.isEmpty()) return;
  try {
    if (SaveImage(l->Bitmap, chosen.toStdString(), ImageOptionsForm->ExportOptions(), nullptr) ==
        TSaveImageResult::UnknownFormat)
      ShowError(this, kFileFormatErrorText);
  } catch (const ESaveError& e) {
    ShowError(this, e.what());
  }
}

bool TMainFormQTX::CheckSizeAndConvertToLayer() {
  TView* v = ActiveView();
  if (!v) return true;
  if (v->Doc().Selector != -1) {
    ConvertToLayer(v->Doc());
    OpacitySliderEnabled(true);
    AfterLayerChange(*v);
  }
  return true;
}

void TMainFormQTX::NewBitmapLayerFromDialog(TView& v) {
  const QString chosen = QFileDialog::getOpenFileName(this, "New Bitmap Layer", QString(), QtFilter(kOpenFilter));
  if (chosen.isEmpty()) return;
  const std::string path = chosen.toStdString();
  TBitmap32 picture;
  const std::string ext = UpperExt(path);
  if (ext == ".PNG") {
    LoadPngToBitmap32(path, picture);
  } else if (ext == ".GIF") {
    LoadGIF(path, picture, false);
  } else {
    LoadPictureFile(path, picture);
    if (ext == ".QTX") picture.ResetAlpha();
  }
  ModifyScope scope(v.Doc().UndoRedo());
  const QPointF c = v.ImageView->ViewToImageF(v.ImageView->viewport()->rect().center());
  AddPictureLayer(v.Doc(), std::move(picture), int(c.x()), int(c.y()), false);
}

void TMainFormQTX::AfterLayerChange(TView& v) {
  v.ViewDraw();
  v.SetCaption();
  UpdateLayerControls(v);
  InitLayerPalette(false);
}

void TMainFormQTX::InitLayerPalette(bool flag) {
  if (LayerPaletteForm) LayerPaletteForm->InitLayerPalette(flag);
}

void TMainFormQTX::UpdateLayerPalette() {
  if (LayerPaletteForm) LayerPaletteForm->UpdateLayerPalette();
}

void TMainFormQTX::UpdateLayerControls(TView& v) {
  TBitmapLayerPlus* l = v.Doc().SelectedBitmapLayer();
  const bool on = l && v.Doc().Selector == -1 && v.Doc().Mode == tmSelect && !ProgramState().WorkInProgress;
  OpacitySliderEnabled(on);
  BlendComboBox->setEnabled(on);
  if (l) {
    OpacitySlider->SetValue(int(Round(l->Bitmap.MasterAlpha / 255.0 * 100.0)));
    const int index = ViewBlendIndexOf(l->Bitmap.OnPixelCombine);
    if (index >= 0 && index < BlendComboBox->count()) BlendComboBox->setCurrentIndex(index);
    if (mSetSize) mSetSize->setEnabled(CanResizeAsBackground(*l));
  }
}

// ------------------------------------------------------------- layer controls

void TMainFormQTX::OpacitySliderChange() {
  OpacityLabel->setText(QString(" Opacity : %1 % ").arg(OpacitySlider->Value()));
  TView* v = ActiveView();
  if (!v) return;
  if (TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer()) {
    l->Bitmap.MasterAlpha = static_cast<uint8_t>(Clamp<int64_t>(Round(OpacitySlider->Value() / 100.0 * 255.0), 0, 255));
    v->ViewDraw();
  }
}

void TMainFormQTX::BlendComboBoxChange() {
  TView* v = ActiveView();
  if (!v) return;
  if (TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer()) {
    l->Bitmap.OnPixelCombine = GetViewBlendCombiner(BlendComboBox->currentIndex());
    l->Bitmap.Changed();
    v->ViewDraw();
  }
}

void TMainFormQTX::OpacitySliderEnabled(bool flag) {
  if (ProgramState().CloseRequested) return;
  OpacityLabel->setEnabled(flag);
  OpacitySlider->setEnabled(flag);
}

// ------------------------------------------------------------- progress

void TMainFormQTX::ProgressStepIt() {
  if (Progress->value() >= Progress->maximum()) Progress->setValue(0);
  Progress->setValue(std::min(Progress->value() + 1, Progress->maximum()));
}

void TMainFormQTX::ProgressComplete() {
  const int p = Progress->value() % 256;
  const int m = Progress->maximum() % 256;
  for (int i = p; i <= m; ++i) {
    ProgressStepIt();
    Progress->repaint();
    QThread::msleep(30);
  }
  Progress->setValue(0);
}

void TMainFormQTX::Pump() { QApplication::processEvents(); }

// ------------------------------------------------------------- documents

TView* TMainFormQTX::ActiveView() const {
  QMdiSubWindow* w = MDIArea->activeSubWindow();
  if (!w) {
    const auto list = MDIArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!list.isEmpty()) w = list.last();
  }
  return w ? qobject_cast<TView*>(w->widget()) : nullptr;
}

std::vector<TView*> TMainFormQTX::Views() const {
  std::vector<TView*> r;
  for (QMdiSubWindow* w : MDIArea->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* v = qobject_cast<TView*>(w->widget())) r.push_back(v);
  }
  return r;
}

QMdiSubWindow* TMainFormQTX::SubWindowOf(TView* view) const {
  for (QMdiSubWindow* w : MDIArea->subWindowList()) {
    if (w->widget() == view) return w;
  }
  return nullptr;
}

TView* TMainFormQTX::NewView() {
  auto* view = new TView(GetWorkFolder());
  view->OnSave = [this](TView& v) { return SaveDocument(v); };
  view->OnHostAnswer = [this](TView& v, bool applyChange) {
    if (applyChange) {
      btnApplyClick(v, false);
    } else {
      btnCancelClick(v, false);
    }
  };
  view->OnTouchHostFile = [](const std::string& file) { TouchFile(file); };
  view->OnSelectionChanged = [this](TView& v) {
    UpdateLayerControls(v);
    InitLayerPalette(false);
  };
  view->OnMousePosition = [this](TView&, QPoint p, bool onImage) {
    CoordinatesPanel->setText(onImage ? QString("(x:%1 y:%2)").arg(p.x()).arg(p.y()) : QString());
  };
  view->OnMakeSelectionDone = [this](TView& v) {
    mMakeSelection->setChecked(false);
    AfterLayerChange(v);
  };
  view->OnZoomChanged = [this](TView& v) { ZoomComboBox->setCurrentText(QString::number(v.Doc().Scale) + "%"); };
  view->OnMessage = [this](const QString& text) {
    MessagePanel->setText(text.isEmpty() ? QString::fromStdString(ProgramState().IdleHintText) : text);
  };
  QMdiSubWindow* sub = MDIArea->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  connect(view, &QObject::destroyed, this, [this, view] {
    if (FDestroying) return;
    for (size_t i = 0; i < FWindowList.size(); ++i) {
      if (FWindowList[i] == view || !FWindowList[i]) {
        FWindowList.erase(FWindowList.begin() + long(i));
        TabControlWindow->removeTab(int(i));
        break;
      }
    }
  });
  sub->resize(250, 250);
  sub->show();
  MDIArea->setActiveSubWindow(sub);
  return view;
}

bool TMainFormQTX::CloseView(TView* view) {
  QMdiSubWindow* sub = SubWindowOf(view);
  return sub ? sub->close() : false;
}

void TMainFormQTX::AddToWindowList() {
  TView* v = ActiveView();
  if (!v) return;
  TabControlWindow->addTab(QString::fromStdString(FilePart(v->Doc().FileName)));
  FWindowList.emplace_back(v);
}

void TMainFormQTX::InitImage() {
  TView* v = ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  d.ImageWidth = d.Background.Width();
  d.ImageHeight = d.Background.Height();
  d.Background.Resampler = TLinearResampler();
  SetScaleFromIndex(*v, 9);
  v->ImageView->SetTiled(mnTestTextureTile->isChecked());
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
  if (d.Background.Width() + 25 > area.width() || d.Background.Height() + 25 > area.height()) FitInWindow();
}

TView* TMainFormQTX::CreateNewImage(int width, int height, uint32_t fillColor) {
  TView* v = NewView();
  TDocument& d = v->Doc();
  TProgramState& st = ProgramState();
  d.FileName = "Untitled-" + std::to_string(st.UntitledCount);
  v->setWindowTitle(QString::fromStdString(d.FileName));
  d.ClearLayers();
  d.Background.SetSize(width, height);
  d.Background.Clear(fillColor);
  InitImage();
  ++st.UntitledCount;
  if (!st.SkipWindowList) AddToWindowList();
  st.SkipWindowList = false;
  if (st.FlagToolBarWindow) ToolBarWindow->show();
  emit DocumentOpened(v);
  return v;
}

bool TMainFormQTX::LoadPictureInto(TView& view, const std::string& fileName, bool undoMode) {
  TDocument& d = view.Doc();
  d.FileName = fileName;
  if (!undoMode) view.setWindowTitle("Loading...");
  const std::string ext = fs::path(fileName).extension().string();
  std::string lowerExt = ext;
  for (char& c : lowerExt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowerExt.empty() || std::string(kOpenFilter).find(lowerExt) == std::string::npos) {
    CloseView(&view);
    ShowError(this, QString::fromStdString("Load Error : File \"" + fileName + "\" is unknown format."));
    return false;
  }
  try {
    TBitmap32 picture;
    LoadPictureFile(fileName, picture);
    d.ClearLayers();
    d.Background.SwapPixels(picture);
    d.Background.DrawMode = dmOpaque;
    InitImage();
    const std::string upper = UpperCase(ext);
    if (upper == ".PNG" || upper == ".GIF") {
      // The picture becomes a layer over an empty transparent background.
      TBitmap32 layerPicture;
      if (upper == ".PNG") {
        LoadPngToBitmap32(fileName, layerPicture);
      } else {
        LoadGIF(fileName, layerPicture, false);
      }
      d.Background.Clear(0);
      d.Background.DrawMode = dmBlend;
      if (TBitmapLayerPlus* layer = d.NewBitmapLayer(-1, -1)) layer->Bitmap.SwapPixels(layerPicture);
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
  TProgramState& st = ProgramState();
  if (st.FlagToolBarWindow) ToolBarWindow->show();
  QApplication::processEvents();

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

  std::error_code ec;
  if (!fs::exists(fileName, ec)) {
    ShowError(this, QString("File %1 does not exist").arg(QString::fromStdString(fileName)));
    return false;
  }
  const std::string ext = UpperExt(fileName);
  if (ext == ".QVXL") return false;  // the tool palette's add-filter dialog takes these

  // A picture handed over by the host editor: numbered under its own name,
  // the file it came from kept to hand the result back.
  const auto adoptHostImage = [&](TView* v) {
    v->Doc().HostFileName = fileName;
    v->Doc().FileName = "From Host-" + std::to_string(st.HostCount++);
    InitImage();
    if (!st.WorkInProgress) PlugInToolBar->show();
    emit DocumentOpened(v);
    return true;
  };

  if (ext == ".QTXX") {
    TView* v = NewView();
    TDocument& d = v->Doc();
    try {
      TByteMap mask;
      ReadExchangeFile(fileName, d.Background, mask);
      auto layer = std::make_unique<TMaskLayer>();
      layer->Bitmap.Assign(d.Background);
      layer->Bitmap.DrawMode = dmBlend;
      if (mask.Empty()) {
        layer->Bitmap.SetSize(0, 0);
      } else {
        mask.WriteTo(layer->Bitmap, ctAlpha);
      }
      layer->Location = TFloatRect{0, 0, float(d.Background.Width()), float(d.Background.Height())};
      d.AddLayer(std::move(layer));
    } catch (const ELoadError& e) {
      CloseView(v);
      ShowError(this, e.what());
      return false;
    } catch (const std::exception&) {
      CloseView(v);
      ShowError(this, QString::fromStdString(ELoadError(fileName).what()));
      return false;
    }
    d.FromHost = true;
    return adoptHostImage(v);
  }
  if (FilePart(fileName) == "PhotoFiltre_Layer.png") st.StartedByHostEditor = true;
  if (ext == ".QTXX2" || st.StartedByHostEditor) {
    TView* v = NewView();
    TDocument& d = v->Doc();
    try {
      LoadPictureFile(fileName, d.Background);
    } catch (const std::exception& e) {
      CloseView(v);
      ShowError(this, QString::fromStdString(PictureLoadErrorText(fileName, e)));
      return false;
    }
    d.FromHost2 = true;
    return adoptHostImage(v);
  }
  if (ext == ".QTX") {
    if (IsOldContainer(fileName)) {
      ShowError(this, QString::fromStdString("Load Error : File \"" + fileName +
                                             "\" is an old-style document, which this version cannot read."));
      return false;
    }
    TView* v = undoMode ? ActiveView() : NewView();
    if (!v) return false;
    try {
      if (LoadTexture2(v->Doc(), fileName, undoMode) == TLoadResult::VersionTooNew) {
        if (!undoMode) CloseView(v);
        ShowError(this, "This version of Corvalin Pattern Loom \n\r is not compatible with this file.\n\r"
                        "Please visit the Corvalin Web Site and upgrade it.");
        return false;
      }
    } catch (const std::exception& e) {
      if (!undoMode) CloseView(v);
      ShowError(this, e.what());
      return false;
    }
    // The display set-up clears the selection; the document's own comes back.
    TDocument& d = v->Doc();
    TBitmapLayer* keepSelection = d.Selection();
    const int keepSelector = d.Selector;
    d.Selector = -1;
    InitImage();
    d.SetSelection(keepSelection);
    d.Selector = keepSelector;
    v->ViewDraw();
    emit DocumentOpened(v);
    return true;
  }
  TView* v = undoMode ? ActiveView() : NewView();
  if (!v) return false;
  if (!LoadPictureInto(*v, fileName, undoMode)) return false;
  emit DocumentOpened(v);
  return true;
}

void TMainFormQTX::OpenExternalFile(const std::string& path) {
  TProgramState& st = ProgramState();
  if (st.OpenExternalFileBusy) return;
  st.OpenExternalFileBusy = true;
  try {
    std::error_code ec;
    std::string full = fs::exists(path, ec) ? NormalisedPath(path) : path;
    if (OpenImage(full, false)) {
      AddToWindowList();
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

// ------------------------------------------------------------- round trips

void TMainFormQTX::btnApplyClick(TView& view, bool fromButton) {
  TDocument& d = view.Doc();
  const TProgramState& st = ProgramState();
  if (d.FromHost) {
    if (d.MaskLayer()) d.MaskLayer()->Visible = false;
    FlattenToBitmap(d, CompositeBitmap, true);
    if (!WriteExchangeFile(d.HostFileName, CompositeBitmap, TByteMap(10, 10))) {
      if (d.MaskLayer()) d.MaskLayer()->Visible = true;
      view.ViewDraw();
      return;
    }
    CompositeBitmap.SetSize(10, 10);
    if (fromButton) {
      CloseHostView(view);
      return;
    }
  }
  if (d.FromHost2) {
    FlattenToBitmap(d, CompositeBitmap, true);
    try {
      if (st.StartedByHostEditor) {
        MessagePanel->setText("The image return to PhotoFiltre 11. Please wait...");
        QApplication::processEvents();
        SaveBitmap32ToPng(d.HostFileName, CompositeBitmap);
      } else {
        WriteFileAtomic(d.HostFileName, EncodeBmp32(CompositeBitmap));
      }
    } catch (const std::exception&) {
      return;  // the round trip stays pending; nothing is lost
    }
    CompositeBitmap.SetSize(10, 10);
    if (fromButton) CloseHostView(view);
    if (st.StartedByHostEditor) close();
  }
}

void TMainFormQTX::btnCancelClick(TView& view, bool fromButton) {
  TDocument& d = view.Doc();
  if (d.FromHost) {
    if (d.MaskLayer()) d.MaskLayer()->Visible = false;
    std::error_code ec;
    fs::remove(d.HostFileName, ec);
  } else if (d.FromHost2) {
    TouchFile(d.HostFileName);
  }
  if (fromButton) CloseHostView(view);
  if (ProgramState().StartedByHostEditor) close();
}

void TMainFormQTX::CloseHostView(TView& view) {
  // The answer has been given: the window closes without another question.
  view.Doc().FromHost = false;
  view.Doc().FromHost2 = false;
  view.Doc().UndoRedo().SetModified(false);
  CloseView(&view);
  InitLayerPalette(false);
}

void TMainFormQTX::TouchFile(const std::string& file) {
  std::error_code ec;
  fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
}

bool TMainFormQTX::SaveAsDocument(TView& view) {
  TDocument& d = view.Doc();
  static const QStringList kTypes = {"Corvalin Picture (*.qtx)",          "GIF Image (*.gif)",
                                     "JPEG Image (*.jpg *.jpeg)",         "Bitmaps (*.bmp)",
                                     "Portable Network Graphics (*.png)", "TIF Image (*.tif *.tiff)"};
  std::string ext = UpperExt(d.FileName);
  if (ext.empty()) ext = ".QTX";
  const auto& exts = SaveExtensions();
  int type = 0;
  for (size_t i = 0; i < exts.size(); ++i) {
    if (UpperCase(exts[i]) == ext || (ext == ".JPEG" && exts[i] == ".jpg") || (ext == ".TIFF" && exts[i] == ".tif"))
      type = int(i);
  }
  QFileDialog dialog(this, "Save As", QString::fromStdString(fs::path(d.FileName).stem().string()), kTypes.join(";;"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectNameFilter(kTypes[type]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  type = std::max(0, int(kTypes.indexOf(dialog.selectedNameFilter())));
  const fs::path chosen = dialog.selectedFiles().first().toStdString();
  d.FileName = WithSaveExtension(chosen, exts[size_t(type)]).string();
  view.SetCaption();
  for (size_t i = 0; i < FWindowList.size(); ++i) {
    if (FWindowList[i] == &view) TabControlWindow->setTabText(int(i), QString::fromStdString(FilePart(d.FileName)));
  }
  return WriteDocument(view);
}

bool TMainFormQTX::WriteDocument(TView& view) {
  TDocument& d = view.Doc();
  try {
    const TSaveImageResult r = SaveDocumentImage(d, d.FileName, ImageOptionsForm->ExportOptions(), CompositeBitmap);
    if (r == TSaveImageResult::UnknownFormat) {
      ShowError(this, kFileFormatErrorText);
      return false;
    }
    if (r != TSaveImageResult::Written) return false;
  } catch (const ESaveError& e) {
    ShowError(this, e.what());
    return false;
  } catch (const std::exception&) {
    ShowError(this, QString::fromStdString(ESaveError(d.FileName).what()));
    return false;
  }
  d.UndoRedo().SetModified(false);
  view.SetCaption();
  view.ViewDraw();
  AddRecentFile(d.FileName);
  return true;
}

bool TMainFormQTX::SaveDocument(TView& view) {
  // A new or handed-over image has no extension yet: Save As proposes a name.
  if (fs::path(view.Doc().FileName).extension().empty()) return SaveAsDocument(view);
  return WriteDocument(view);
}

void TMainFormQTX::New1Click() {
  ProgramState().SkipWindowList = false;
  if (NewImageForm->exec() != QDialog::Accepted) return;
  CreateNewImage(NewImageForm->ImageWidth->value(), NewImageForm->ImageHeight->value(), NewImageForm->FillColor());
}

void TMainFormQTX::mnResizeClick() {
  TView* v = ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  ResizeForm->OldImageWidth = d.Background.Width();
  ResizeForm->OldImageHeight = d.Background.Height();
  ResizeForm->TargetBitmap = &d.Background;
  if (ResizeForm->exec() == QDialog::Accepted) {
    ResizeImage(d, ResizeForm->ImageWidth->value(), ResizeForm->ImageHeight->value(), ResizeForm->StretchFilter);
  }
  ResizeForm->TargetBitmap = nullptr;
  AfterLayerChange(*v);
}

void TMainFormQTX::mnExpandClick() {
  TView* v = ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  ExpandForm->SetActualSize(d.Background.Width(), d.Background.Height());
  if (ExpandForm->exec() != QDialog::Accepted) return;
  ExpandCanvas(d, ExpandForm->NewWidth(), ExpandForm->NewHeight(), ExpandForm->ImageLeft->value(),
               ExpandForm->ImageTop->value(), ExpandForm->FillColor());
  AfterLayerChange(*v);
}

void TMainFormQTX::Open1Click() {
  const QString chosen = QFileDialog::getOpenFileName(this, "Open", QString(), QtFilter(kOpenFilter));
  if (chosen.isEmpty()) return;
  const std::string path = chosen.toStdString();
  const std::string ext = UpperExt(path);
  if (OpenImage(path, false) && ext != ".QVXL") AddToWindowList();
  if (ext != ".QVXL") AddRecentFile(path);
}

// ------------------------------------------------------------- zoom

void TMainFormQTX::SetScaleFromIndex(TView& view, int index) {
  TDocument& d = view.Doc();
  d.ScaleIndex = std::clamp(index, 1, int(ZoomLevels.size()));
  view.SetScale(ZoomLevel(d.ScaleIndex));
  ZoomComboBox->setCurrentIndex(d.ScaleIndex - 1);
  ZoomComboBox->setCurrentText(QString::number(d.Scale) + " %");
}

void TMainFormQTX::ZoomInClick() {
  TView* v = ActiveView();
  if (!v) return;
  int index = ZoomIndexOf(v->Doc().Scale, 1);
  if (index < int(ZoomLevels.size())) ++index;
  SetScaleFromIndex(*v, index);
}

void TMainFormQTX::ZoomOutClick() {
  TView* v = ActiveView();
  if (!v) return;
  int index = ZoomIndexOf(v->Doc().Scale, 0);
  if (index > 1) --index;
  SetScaleFromIndex(*v, index);
}

void TMainFormQTX::ApplyZoomText(const QString& text) {
  TView* v = ActiveView();
  if (!v) return;
  QString digits;
  for (QChar c : text) {
    if (c.isDigit() || c == '.') digits += c;
  }
  if (digits.isEmpty()) return;
  const auto value = TryStrToFloat(digits.toStdString());
  if (!value) return;
  const int scale = static_cast<int>(Clamp<int64_t>(Round(*value), 1, 2000));
  v->SetScale(scale);
  v->UpdateFrame();
  ZoomComboBox->setCurrentText(QString::number(scale) + " %");
}

void TMainFormQTX::FitInWindow() {
  TView* v = ActiveView();
  if (!v) return;
  QMdiSubWindow* sub = SubWindowOf(v);
  if (sub && !sub->isMaximized() && !sub->isMinimized()) {
    const QSize area = MDIArea->viewport()->size();
    sub->setGeometry(0, 0, area.width() - 4, area.height() - 4);
  }
  const QSize client = v->ImageView->size();
  const TBitmap32& b = v->Doc().Background;
  if (b.Empty()) return;
  const int64_t zx = std::min<int64_t>(Trunc((client.width() - 25) * 100.0 / b.Width()), 600);
  const int64_t zy = std::min<int64_t>(Trunc((client.height() - 25) * 100.0 / b.Height()), 600);
  ApplyZoomText(QString::number(std::min(zx, zy)) + " %");
}

void TMainFormQTX::AdjustWindow() {
  TView* v = ActiveView();
  QMdiSubWindow* sub = v ? SubWindowOf(v) : nullptr;
  if (!sub || sub->isMaximized() || sub->isMinimized()) return;
  const TDocument& d = v->Doc();
  const QSize frame = sub->size() - v->ImageView->size();
  const int w = int(Round(d.Background.Width() * d.Scale / 100.0)) + 25 + frame.width();
  const int h = int(Round(d.Background.Height() * d.Scale / 100.0)) + 25 + frame.height();
  sub->resize(w, h);
  v->InitSize = true;
  const QSize area = MDIArea->viewport()->size();
  if (sub->width() > area.width() || sub->height() > area.height())
    sub->setGeometry(0, 0, std::min(sub->width(), area.width() - 4), std::min(sub->height(), area.height() - 4));
}

void TMainFormQTX::OnActiveViewChanged() {
  InitLayerPalette(true);
  TView* v = ActiveView();
  if (!v) return;
  ZoomComboBox->setCurrentText(QString::number(v->Doc().Scale) + " %");
  mnTestTextureTile->setChecked(v->ImageView->Tiled());
  if (TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer()) {
    const int index = ViewBlendIndexOf(l->Bitmap.OnPixelCombine);
    if (index >= 0 && index < BlendComboBox->count()) BlendComboBox->setCurrentIndex(index);
    OpacitySlider->SetValue(int(Round(l->Bitmap.MasterAlpha / 255.0 * 100.0)));
  }
  const std::string name = FilePart(v->Doc().FileName);
  for (int i = 0; i < TabControlWindow->count(); ++i) {
    if (TabControlWindow->tabText(i).toStdString() == name) TabControlWindow->setCurrentIndex(i);
  }
  PlugInToolBar->setVisible((v->Doc().FromHost || v->Doc().FromHost2) && !ProgramState().WorkInProgress);
}

// ------------------------------------------------------------- diagnostics

void TMainFormQTX::DebugDump() {
  if (TView* v = ActiveView()) {
    QStringList lines = Debug->toPlainText().split('\n');
    while (lines.size() < 50) lines << QString();
    QWidget* w = SubWindowOf(v) ? static_cast<QWidget*>(SubWindowOf(v)) : v;
    const TDocument& d = v->Doc();
    const QPoint mouse = v->ImageView->ViewToImage(v->ImageView->viewport()->mapFromGlobal(QCursor::pos()));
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

// ------------------------------------------------------------- hand-over timer

void TMainFormQTX::Timer5Timer() {
  const TProgramState& st = ProgramState();
  if (st.GeneratingTexture || st.WorkInProgress) return;
  if (TView* v = ActiveView()) {
    TDocument& d = v->Doc();
    std::error_code ec;
    if ((d.FromHost || d.FromHost2) && !fs::exists(d.HostFileName, ec)) {
      // The exchange file is gone: the round trip is over.
      d.FromHost = d.FromHost2 = false;
      PlugInToolBar->hide();
    }
  }
  // A hand-off file from the plug-in: read it once it has been there a moment,
  // so the plug-in has finished writing it.
  const fs::path handOff = GetWorkFolder() / "data.cfg";
  std::error_code ec;
  if (!fs::exists(handOff, ec)) {
    FHandOffSeen.invalidate();
    return;
  }
  if (!FHandOffSeen.isValid()) {
    FHandOffSeen.start();
    return;
  }
  if (FHandOffSeen.elapsed() < 2000) return;
  FHandOffSeen.invalidate();
  const std::string path = ReadHandOffFile(handOff);
  if (!path.empty() && fs::exists(path, ec)) {
    OpenExternalFile(path);
    showNormal();
    raise();
  }
}

// ------------------------------------------------------------- idle

TIdleInput TMainFormQTX::IdleState() const {
  const TProgramState& st = ProgramState();
  TIdleInput in;
  in.MainClosing = st.MainClosing;
  in.CloseRequested = st.CloseRequested;
  in.Foreground = QApplication::activeWindow() == this || !QApplication::activeWindow() ? TForegroundWindow::Main
                                                                                         : TForegroundWindow::Other;
  in.GeneratingTexture = st.GeneratingTexture;
  in.WorkInProgress = st.WorkInProgress;
  in.TiledViewShown = st.TiledViewShown;
  in.WindowListHasControls = TabControlWindow->count() > 0;
  in.WindowListVisible = ToolBarWindow->isVisible();
  in.PendingFiles = !st.PendingFiles.empty();
  if (TView* v = ActiveView()) {
    in.HasDocument = true;
    in.Selector = v->Doc().Selector;
    in.MakeSelectMode = v->Doc().Mode == tmMakeSelect;
  }
  return in;
}

void TMainFormQTX::AppEventsIdle() {
  const TIdleOutput out = IdleRules(IdleState());
  if (ProgramState().MainClosing) return;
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
  auto set = [](QAction* a, const std::optional<bool>& v) {
    if (a && v) a->setEnabled(*v);
  };
  auto show = [](QMenu* m, const std::optional<bool>& v) {
    if (m && v) m->menuAction()->setVisible(*v);
  };
  show(mnLayers, out.LayersMenuVisible);
  if (out.LayerControlsEnabled) {
    const bool on = *out.LayerControlsEnabled && ActiveView() && ActiveView()->Doc().SelectedBitmapLayer();
    BlendComboBox->setEnabled(on);
    OpacitySliderEnabled(on);
  }
  set(mMakeSelection, out.MakeSelectionEnabled);
  set(mCut, out.CutCopyEnabled);
  set(mCopy, out.CutCopyEnabled);
  set(mSave, out.SaveEnabled);
  set(mSaveAs, out.SaveEnabled);
  set(mRevert, out.RevertEnabled);
  set(mUndo, out.UndoRedoEnabled);
  set(mRedo, out.UndoRedoEnabled);
  set(tbbTextLayer, out.TextLayerEnabled);
  set(mPasteNewLayer, out.PasteAsNewLayerEnabled);
  set(mPasteNewImage, out.PasteAsNewImageEnabled);
  show(mnSelection, out.DocumentMenusVisible);
  show(mnImage, out.DocumentMenusVisible);
  show(mnEffects, out.DocumentMenusVisible);
  show(mnView, out.DocumentMenusVisible);
  show(FilterMenu, out.FiltersMenuVisible);
  if (out.HideWindowListAndPlugInBar) {
    ToolBarWindow->hide();
    PlugInToolBar->hide();
  }
  if (out.OpenNextPendingFile) OpenExternalFile(ProgramState().PendingFiles.front());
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
    connect(a, &QAction::triggered, this, [this, path] {
      if (ProgramState().FlagToolBarWindow) ToolBarWindow->show();
      if (OpenImage(path, false)) AddToWindowList();
      AddRecentFile(path);
    });
  }
  RecentMenu->setEnabled(!FRecent.empty());
}

// ------------------------------------------------------------- settings

void TMainFormQTX::RestoreSettings() {
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    // The program folder, for the launcher and the 64-bit plug-in.
    ini.WriteString("QTX", "Install", GetExeFolder().string());
    const int showCmd = ini.ReadInteger(kSection, "ShowCmd", 1);
    if (showCmd == 2 || showCmd == 6) ini.WriteInteger(kSection, "ShowCmd", 1);
    ProgramState().FlagToolBarWindow = (ini.ReadInteger(kSection, "FlagToolBarWindow", 1) & 0xFF) != 0;
    mnWindowList->setChecked(ProgramState().FlagToolBarWindow);
    ToolBarWindow->setVisible(ProgramState().FlagToolBarWindow);
    if (ini.ReadString(kSection, "ToolBarWindowParent", "ControlBar2") == "nil") {
      // A floating window list comes back floating, centred, at its stored size.
      const int h = std::max(24, StrToIntDef(ini.ReadString(kSection, "ToolBarWindow_Height", "24"), 24));
      const int w = std::max(180, StrToIntDef(ini.ReadString(kSection, "ToolBarWindow_Width", "180"), 180));
      const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
      ToolBarWindow->setFloating(true);
      ToolBarWindow->setGeometry(screen.width() / 2 - w / 2, screen.height() / 2 - h / 2, w, h);
    }
    FRecent.clear();
    for (int i = 0; i < kMruCapacity; ++i) {
      const std::string item = ini.ReadString(kMruSection, "Item_" + std::to_string(i), "");
      if (!item.empty()) FRecent.push_back(item);
    }
    RebuildRecentMenu();
    ReadFormPlacement(this, ini, kSection);
    LayerPaletteDock->LayerPaletteDocking = ini.ReadBool(kSection, "LayerPaletteDocking_Checked", false);
    FShowLayerPalette = ini.ReadBool(kSection, "ShowLayerPalette_Checked", true);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
}

void TMainFormQTX::StoreSettings() {
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    ini.WriteInteger(kSection, "FlagToolBarWindow", ProgramState().FlagToolBarWindow ? 1 : 0);
    ini.WriteString(kSection, "ToolBarWindowParent", ToolBarWindow->isFloating() ? "nil" : "ControlBar2");
    if (ToolBarWindow->isFloating()) {
      ini.WriteInteger(kSection, "ToolBarWindow_Height", ToolBarWindow->height());
      ini.WriteInteger(kSection, "ToolBarWindow_Width", ToolBarWindow->width());
    }
    ini.EraseSection(kMruSection);
    for (size_t i = 0; i < FRecent.size(); ++i) ini.WriteString(kMruSection, "Item_" + std::to_string(i), FRecent[i]);
    WriteFormPlacement(this, ini, kSection);
    ini.WriteBool(kSection, "LayerPaletteDocking_Checked", LayerPaletteDock->LayerPaletteDocking);
    ini.WriteBool(kSection, "ShowLayerPalette_Checked", LayerPaletteDock->PaletteOpen());
    ini.UpdateFile();
  } catch (const std::exception&) {
    // Settings that cannot be written are not worth keeping the program open for.
  }
}

// ------------------------------------------------------------- window events

void TMainFormQTX::OpenCommandLineOnce() {
  if (!FFirstActivation) return;
  FFirstActivation = false;
  TProgramState& st = ProgramState();
  if (st.CommandLineCount > 0) {
    st.CommandLineCount = 0;
    const std::string text = TrimRightBlanks(JoinCommandLine(st.CommandLine));
    if (!text.empty()) QTimer::singleShot(0, this, [this, text] { OpenExternalFile(text); });
  }
}

void TMainFormQTX::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) OpenCommandLineOnce();
  QMainWindow::changeEvent(e);
}

void TMainFormQTX::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (FShowLayerPalette && !LayerPaletteDock->PaletteOpen()) {
    FShowLayerPalette = false;  // once, as the window first shows
    LayerPaletteDock->mnLayerPaletteClick();
    mnLayerPalette->setChecked(LayerPaletteDock->PaletteOpen());
    InitLayerPalette(true);
  }
  // Without a window manager the window may never be activated.
  QTimer::singleShot(300, this, [this] { OpenCommandLineOnce(); });
}

void TMainFormQTX::closeEvent(QCloseEvent* e) {
  ProgramState().MainClosing = true;
  // Every document asks its own question; one refusal keeps the program open
  // as it was.
  const auto views = Views();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    if (!CloseView(*it)) {
      ProgramState().MainClosing = false;
      e->ignore();
      return;
    }
  }
  StoreSettings();
  LayerPaletteDock->FloatLayerPalette();
  e->accept();
}

void TMainFormQTX::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainFormQTX::dropEvent(QDropEvent* e) {
  for (const QUrl& url : e->mimeData()->urls()) {
    if (url.isLocalFile()) OpenExternalFile(url.toLocalFile().toStdString());
  }
}

}  // namespace qtx
