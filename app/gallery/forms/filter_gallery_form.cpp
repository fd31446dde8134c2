/*
 * Builds and runs the one gallery window: category panels of effect icons, a combo box listing the
 * same effects, a stack of parameter pages and, in stage mode, a stage panel. A choice made in a
 * list, in the combo box or by code ends in ComboBoxChange, which turns the page and asks for a
 * run. The stage editor and the dispatcher work on the window's model and call back into it as
 * their view and host. Opening goes through FormShow and a delayed first run, closing through
 * FinishClose; GalleryReady, FInShow and FClosing mark these phases for the other methods.
 */
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/forms/library_form.h"

#include "document/forms/form_storage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <filesystem>

#include "codecs/picture_loader.h"
#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/gallery_closing.h"
#include "gallery/gallery_finishing.h"
#include "gallery/gallery_list.h"
#include "gr32/qimage_view.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "progress/progress.h"
#include "services/forms/run_gate.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/message_box.h"
#include "textures/texture_state.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

// The colour of the category headers and the stage tree: $F8DBD1 as a
// Windows colour (blue F8, green DB, red D1); $FF9D00 in the dark theme.
const QColor kHeaderColor(0xD1, 0xDB, 0xF8);
// Height of the gallery window.
constexpr int kWindowHeight = 700;
// Scroll-box controls up to this height are headers, taller ones list panels.
constexpr int kHeaderLimit = 30;

// The captions the run gives the Undo and Generate buttons, in the language
// in use.
QString RunButtonCaption(const std::string& english) {
  // The run state holds its captions in English, so the match is on the English text, the "&" of
  // Generate included. A caption without an entry is shown unchanged.
  static const std::pair<const char*, const char*> keys[] = {
      {"Undo", "SGalleryUndo"}, {"Redo", "SGalleryRedo"}, {"&Generate", "SGalleryGenerate"}, {"Abort", "SGalleryAbort"}};
  for (const auto& [text, key] : keys)
    if (english == text) return QString::fromStdString(TranslatedText(key, english));
  return QString::fromStdString(english);
}

// Set by CreateFilterGallery and reset by DestroyFilterGallery; null means that there is no
// gallery.
TFilterGalleryForm* gGallery = nullptr;

// A glyph of the category buttons: an arrow pointing down (collapsed) or up.
QIcon ArrowIcon(const QStyle* style, bool up) {
  return style->standardIcon(up ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown);
}

}  // namespace

// ---------------------------------------------------------------- small widgets

void TGalleryListView::mousePressEvent(QMouseEvent* e) {
  // The base class goes first: it moves the selection, which brings the combo box to the pressed
  // item, and the slot of MouseDown then reads the combo box. A press on empty space emits
  // nothing.
  QListWidget::mousePressEvent(e);
  if (itemAt(e->position().toPoint())) emit MouseDown();
}

void TGalleryListView::keyReleaseEvent(QKeyEvent* e) {
  QListWidget::keyReleaseEvent(e);
  // Auto-repeat releases are passed on too. They start no run while the effect equals
  // LastEffectName, because ListViewKeyUp gives ComboBoxChange a sender.
  emit KeyUp();
}

void TStageTree::keyReleaseEvent(QKeyEvent* e) {
  QTreeWidget::keyReleaseEvent(e);
  // A held key sends a release with each repeat; skipping those gives one signal when the key is
  // really let go.
  if (!e->isAutoRepeat()) emit KeyUp();
}

// ---------------------------------------------------------------- creation

TFilterGalleryForm::TFilterGalleryForm(QWidget* parent, IGalleryProgramHost& mainHost,
                                       const std::filesystem::path& programFolder)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FMainHost(&mainHost) {
  // The editor comes before the dispatcher, which takes a pointer to it, and both before
  // FormCreate, which already uses the editor's tool code and, through HideEdit, its stage list.
  FEditor = std::make_unique<TStageEditor>(FModel, static_cast<IGalleryView&>(*this));
  FDispatcher = std::make_unique<TEffectDispatcher>(FModel, FRun, static_cast<IGalleryHost&>(*this), FEditor.get());
  // The row number is the control's distance from the start of the GalleryControls table, so the
  // callback must receive a reference into that table, not to a copy.
  FModel.Values.OnChange = [this](const TGalleryControl& c) {
    SyncRow(static_cast<int>(&c - GalleryControls().data()));
  };
  FormCreate(programFolder);
}

TFilterGalleryForm::~TFilterGalleryForm() {
  // Whatever could call back into the window is cut off before its members go: the timers, the
  // application-wide event filter and the change callback, which holds `this`. qApp is null when
  // the application object has gone first.
  for (QTimer* t : Timers) t->stop();
  if (qApp) qApp->removeEventFilter(this);
  FModel.Values.OnChange = nullptr;
  // CreateFilterGallery sets this when it was asked for the last values, so a gallery opened
  // without them does not overwrite the stored ones.
  if (StoreLastValuesOnDestroy) {
    try {
      StoreLastValues(FModel.Values, DefaultSettingsIniPath());
    } catch (const std::exception&) {
      // The last values are a convenience; a failed write keeps the old file.
    }
    TFormStorage(kGalleryStorageSection).Store(this);
  }
}

// The steps depend on each other: BuildCategories needs the effect list, the icons, the scroll box
// and the pixels per inch, so it follows LoadGalleryList, LoadIcons, BuildWindow and
// ApplyPixelsPerInch. HideEdit then brings the window into its plain mode.
void TFilterGalleryForm::FormCreate(const std::filesystem::path& programFolder) {
  setWindowTitle("Effects Parameters");
  setObjectName("FilterGalleryForm");
  FModel.Values.GradientInit();
  FRun.PreviewSize = 300;
  FModel.InitSeeds();
  FRun.GalleryReady = false;
  FModel.StageEditMode = false;
  PlainGalleryBuilt = false;
  FRun.FlagFocused = false;
  FRun.FlagModal = false;
  FEditor->ToolCodeAtShow = -1;
  FRun.LastEffectName.clear();
  FRun.RunDepth = 0;

  std::string error;
  FModel.List = LoadGalleryList(programFolder.string(), &error);
  // A list that reports an error does not stop the creation; the window is built with whatever the
  // list holds.
  if (!error.empty()) ShowError(error);
  LoadIcons();

  // Timers[i] carries the name Timer(i + 1), so Timer4 is Timers[3] with 100 ms. Nothing starts
  // here: TimerChanged switches the first two, and FormShow starts the third and the fourth.
  static const std::array<int, 5> intervals = {kTimer1Interval, kTimer2Interval, kFirstRunDelay, 100, 50};
  for (size_t i = 0; i < Timers.size(); ++i) {
    Timers[i] = new QTimer(this);
    Timers[i]->setObjectName(QString("Timer%1").arg(i + 1));
    Timers[i]->setInterval(intervals[i]);
  }
  connect(Timers[0], &QTimer::timeout, this, [this] { FDispatcher->Timer1Timer(); });
  connect(Timers[1], &QTimer::timeout, this, [this] { FDispatcher->Timer2Timer(); });
  connect(Timers[2], &QTimer::timeout, this, [this] { Timer3Timer(); });
  connect(Timers[3], &QTimer::timeout, this, [this] { Timer4Timer(); });
  connect(Timers[4], &QTimer::timeout, this, [this] { Timer5Timer(); });

  BuildWindow();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ApplyPixelsPerInch(screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96);
  BuildCategories();
  SyncAllRows();
  HideEdit();
  // The texts of the window in the language in use; the slider labels and
  // the run's button captions follow with UpdateFilterGallery.
  // The effect names come from the language's constants; a brush-stroke
  // style's item carries its brush set's code.
  for (QWidget* w : std::initializer_list<QWidget*>{btn2_1, btn1_1, btn1_2, btn1_4, ComboBox, ControlWidget("cbbs")})
    KeepCaptionUntranslated(w);
  new TLanguageController(this);
  SyncAllRows();
  FCreated = true;
}

void TFilterGalleryForm::ApplyPixelsPerInch(int pixelsPerInch) {
  // The value is kept because BuildCategories places its buttons and grids by it. At the first
  // call FPanels is still empty and just the scroll box is sized; with panels in place they are
  // adjusted as well.
  FPixelsPerInch = pixelsPerInch;
  ScrollBox->setFixedWidth(CategoryBoxWidth(pixelsPerInch));
  for (TCategoryPanel& p : FPanels) {
    p.Button->move(HeaderButtonLeft(pixelsPerInch), 1);
    p.List->setGridSize(QSize(ListIconSpacing(pixelsPerInch), kListIconSpacingY));
  }
  ApplyModeGeometry();
}

void TFilterGalleryForm::ApplyModeGeometry() {
  // The stage panel is shown or hidden before the least size is worked out, since its width counts
  // among what the controls need.
  const bool stage = FModel.StageEditMode;
  PanelEdit->setVisible(stage);
  // The width of the mode, or more when the controls need it.
  SetLeastSize(*this, QSize(GalleryWindowWidth(stage, FPixelsPerInch), 0), true);
  // Only a lower window is raised to 700 pixels; a taller one is left as it is here.
  if (height() < kWindowHeight) resize(width(), kWindowHeight);
}

// The icons of the effects: "IconsList.jpg" in the current folder, else the
// program's own strip beside the executable; a missing strip leaves the
// cells blank.
void TFilterGalleryForm::LoadIcons() {
  // The first file that loads wins. One that is missing or does not decode leads on to the next,
  // and when none loads FIcons stays empty, which BuildCategories allows for.
  FIcons.clear();
  TBitmap32 strip;
  for (const std::filesystem::path& file :
       {std::filesystem::path("IconsList.jpg"), GetExeFolder() / "Data" / "GalleryIcons.png"}) {
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    try {
      LoadPictureFile(file, strip);
      FIcons = IconCells(strip);
      return;
    } catch (const std::exception&) {
      // A failed load may leave something in the strip; the next file starts from an empty one.
      strip.Delete();
    }
  }
}

// Lays out three columns: stage panel, category box, and a right column with the combo box, pages,
// options and buttons. These widgets are made once; a change of mode shows or hides them, and just
// the category panels are built anew.
void TFilterGalleryForm::BuildWindow() {
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(8, 8, 8, 8);
  root->setSpacing(8);
  // The layout puts no size limits on the window, which leaves its least size to
  // ApplyModeGeometry.
  root->setSizeConstraint(QLayout::SetNoConstraint);

  PanelEdit = new QWidget(this);
  PanelEdit->setObjectName("PanelEdit");
  PanelEdit->setFixedWidth(302);
  BuildStagePanel(PanelEdit);
  root->addWidget(PanelEdit);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName("ScrollBox");
  ScrollBox->setWidgetResizable(true);
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ScrollBox->verticalScrollBar()->setSingleStep(80);
  ScrollBox->setBackgroundRole(QPalette::Shadow);
  FScrollContent = new QWidget;
  FScrollLayout = new QVBoxLayout(FScrollContent);
  FScrollLayout->setContentsMargins(0, 0, 0, 0);
  FScrollLayout->setSpacing(0);
  ScrollBox->setWidget(FScrollContent);
  // Wheel events arrive at the viewport, not at the scroll area itself, so the filter sits there.
  ScrollBox->viewport()->installEventFilter(this);
  root->addWidget(ScrollBox);

  auto* right = new QVBoxLayout;
  right->setSpacing(6);
  root->addLayout(right, 1);
  ComboBox = new QComboBox(this);
  ComboBox->setObjectName("ComboBox");
  ComboBox->setMaxVisibleItems(24);
  // The width asked for is that of ten characters and an icon, so long effect names do not widen
  // the column.
  ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox->setMinimumContentsLength(10);
  // `activated` comes for a choice by the user and not for setCurrentIndex, so code that moves the
  // box calls both handlers itself. The click handler goes first: it brings the lists to the new
  // text before the change handler asks for a run.
  connect(ComboBox, &QComboBox::activated, this, [this] {
    ComboBoxClick(ComboBox);
    ComboBoxChange(ComboBox);
  });
  right->addWidget(ComboBox);

  GradientPopupMenu = new QMenu(this);
  GradientPopupMenu->setObjectName("GradientPopupMenu");
  mnCopyGradient = GradientPopupMenu->addAction("Copy Gradient");
  mnCopyGradient->setObjectName("mnCopyGradient");
  mnPasteGradient = GradientPopupMenu->addAction("Paste Gradient");
  mnPasteGradient->setObjectName("mnPasteGradient");
  mnRandomizeGradient = GradientPopupMenu->addAction("Randomize");
  mnRandomizeGradient->setObjectName("mnRandomizeGradient");
  mnRandomizeGradient->setToolTip("Randomize the Gradient");

  PageControl = new QStackedWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->setFrameShape(QFrame::StyledPanel);
  BuildPages();
  right->addWidget(PageControl, 1);

  // The " Options " group comes from its rows like the pages.
  auto* options = new QWidget(this);
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  // BuildRows creates GroupBox3 from the table, so the lookup has to follow it, and the table must
  // contain that row: the result is used without a null test.
  BuildRows(kWindowControls, optionsLayout);
  GroupBox3 = static_cast<QGroupBox*>(ControlWidget("GroupBox3"));
  GroupBox3->layout()->setContentsMargins(6, 2, 6, 4);
  GroupBox3->layout()->setSpacing(2);
  right->addWidget(options);

  auto* stageButtons = new QHBoxLayout;
  btnGenerate = new QPushButton("&Generate", this);
  btnGenerate->setObjectName("btnGenerate");
  btnLibrary = new QPushButton("Send...", this);
  btnLibrary->setObjectName("btnLibrary");
  btnLibrary->setVisible(false);
  btnAdd = new QPushButton("&Add...", this);
  btnAdd->setObjectName("btnAdd");
  btnAdd->setToolTip("Save this setting and add to the ToolPalette");
  stageButtons->addWidget(btnGenerate);
  stageButtons->addWidget(btnAdd);
  stageButtons->addWidget(btnLibrary);
  right->addLayout(stageButtons);
  connect(btnLibrary, &QPushButton::clicked, this, [this] { btnLibraryClick(btnLibrary); });
  connect(btnGenerate, &QPushButton::clicked, this, [this] { FDispatcher->btnGenerateClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });

  auto* buttons = new QHBoxLayout;
  Image3 = new QToolButton(this);
  Image3->setObjectName("Image3");
  Image3->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  Image3->setIconSize(QSize(20, 20));
  Image3->setAutoRaise(true);
  Image3->setToolTip("Restore all parameters of all effects to default value.");
  connect(Image3, &QToolButton::clicked, this, [this] { Image3Click(); });
  btnUndo = new QPushButton("Undo", this);
  btnUndo->setObjectName("btnUndo");
  btnUndo->setEnabled(false);
  connect(btnUndo, &QPushButton::clicked, this, [this] { btnUndoClick(Context()); });
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  // Keeps Qt from making OK the default button when it takes the focus; Return is offered to
  // FormKeyDown by the event filter first.
  btnOk->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(Context()); });
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(Context()); });
  btnMI = new QPushButton("MI", this);
  btnMI->setToolTip("Make Icons");
  btnMI->setVisible(false);
  btnMP = new QPushButton("Make P", this);
  btnMP->setVisible(false);
  for (QPushButton* b : {btnUndo, btnOk, btnCancel}) b->setMinimumWidth(56);
  buttons->addWidget(Image3);
  buttons->addStretch(1);
  buttons->addWidget(btnUndo);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  right->addLayout(buttons);
  // A first size for the plain mode at 96 pixels per inch; ApplyPixelsPerInch works out the width
  // for the real screen afterwards.
  resize(GalleryWindowWidth(false, 96), kWindowHeight);
}

// ---------------------------------------------------------------- category panels

void TFilterGalleryForm::ClearScrollBox() {
  // The label, the arrow button and the list are children of these two widgets and go with them,
  // along with their connections. The pointers left in FPanels are invalid from here on, so the
  // table is emptied before anything reads it.
  for (TCategoryPanel& p : FPanels) {
    delete p.Header;
    delete p.ListPanel;
  }
  FPanels.clear();
  FHeights.clear();
  while (QLayoutItem* item = FScrollLayout->takeAt(0)) delete item;
  QSignalBlocker block(ComboBox);
  ComboBox->clear();
}

// FPanels must be empty, as after ClearScrollBox, because the panels are appended and their slots
// remember positions. Each effect goes under the same text into its list and into the combo box;
// that shared text is how one finds the item of the other.
void TFilterGalleryForm::BuildCategories() {
  const auto& categories = FModel.List.Categories();
  for (const TShownCategory& shown : FModel.List.Shown(FModel.StageEditMode)) {
    const TGalleryCategory& cat = categories[static_cast<size_t>(shown.Category)];
    // Skipped categories make panel positions differ from category numbers: if category 0 is
    // menu-only and 1 is shown next, panel 0 holds category 1.
    if (cat.MenuOnly()) continue;
    const int i = shown.Category;
    TCategoryPanel p;
    p.Category = i;
    std::string caption = FModel.DisplayName(cat.Name);
    caption.erase(std::remove(caption.begin(), caption.end(), '/'), caption.end());
    p.Header = new QFrame(FScrollContent);
    p.Header->setObjectName(QString("Panel1FilterCategory%1").arg(i));
    p.Header->setFixedHeight(kHeaderPanelHeight);
    // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
    // put the border around the caption too.
    p.Header->setStyleSheet(QString("QFrame#%1 { background: %2; border: 1px solid #8a96b8; border-radius: 2px; }"
                                    "QLabel { color: black; }")
                                .arg(p.Header->objectName(), kHeaderColor.name()));
    p.Header->setCursor(Qt::PointingHandCursor);
    auto* label = new QLabel(QString::fromStdString("   " + caption), p.Header);
    KeepCaptionUntranslated(label);  // the category's name, from the language's texts
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(2, 0, HeaderButtonLeft(FPixelsPerInch) - 4, kHeaderPanelHeight);
    // Presses on the caption fall through to the header, where the event filter turns them into
    // PanelClick.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    p.Button = new QToolButton(p.Header);
    p.Button->setObjectName(QString("btn%1").arg(i));
    p.Button->setCheckable(true);
    p.Button->setAutoRaise(true);
    p.Button->setGeometry(HeaderButtonLeft(FPixelsPerInch), 1, 23, 24);
    p.Button->setIcon(ArrowIcon(style(), false));
    p.Header->installEventFilter(this);
    // The end category keeps its list and its combo box entries; without a visible header it just
    // cannot be opened by a click.
    if (cat.IsEnd()) p.Header->setVisible(false);

    p.ListPanel = new QWidget(FScrollContent);
    p.ListPanel->setObjectName(QString("Panel2FilterCategory%1").arg(i));
    auto* l = new QVBoxLayout(p.ListPanel);
    l->setContentsMargins(0, 0, 0, 0);
    p.List = new TGalleryListView(p.ListPanel);
    p.List->setObjectName(QString("ListView%1").arg(i));
    p.List->setViewMode(QListView::IconMode);
    p.List->setIconSize(QSize(kIconWidth, kIconHeight));
    p.List->setGridSize(QSize(ListIconSpacing(FPixelsPerInch), kListIconSpacingY));
    p.List->setMovement(QListView::Static);
    p.List->setResizeMode(QListView::Adjust);
    p.List->setWrapping(true);
    p.List->setWordWrap(true);
    p.List->setSelectionMode(QAbstractItemView::SingleSelection);
    p.List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    p.List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    p.List->setFrameShape(QFrame::NoFrame);
    p.List->viewport()->installEventFilter(this);
    QFont small = p.List->font();
    small.setPointSize(8);
    p.List->setFont(small);
    l->addWidget(p.List);
    int added = 0;
    for (int e : shown.Entries) {
      const TGalleryEntry& entry = cat.Entries[static_cast<size_t>(e)];
      // Commands get no icon and are not counted, so the panel's height fits the items really
      // added.
      if (entry.IsCommand()) continue;
      const QString name = QString::fromStdString(FModel.DisplayName(entry.Name));
      auto* item = new QListWidgetItem(name, p.List);
      // An icon number outside the strip leaves the item without a picture. copy() gives the image
      // pixels of its own, independent of FIcons.
      if (entry.Icon >= 0 && entry.Icon < static_cast<int>(FIcons.size()))
        item->setIcon(QIcon(QPixmap::fromImage(AsQImage(FIcons[static_cast<size_t>(entry.Icon)]).copy())));
      item->setToolTip(name);
      ComboBox->addItem(name);
      ++added;
    }
    p.ListPanel->setFixedHeight(ListPanelHeight(added));

    // Taken before push_back, this is the position the panel is about to get. The slot keeps a
    // position and not an address, because the vector may move its elements while it grows.
    const int index = static_cast<int>(FPanels.size());
    connect(p.Button, &QToolButton::clicked, this, [this, index] { SpeedButtonClick(index); });
    connect(p.List, &QListWidget::itemSelectionChanged, this, [this, list = p.List] { ListViewSelectItem(list); });
    connect(p.List, &TGalleryListView::MouseDown, this, [this, list = p.List] { ListViewMouseDown(list); });
    connect(p.List, &TGalleryListView::KeyUp, this, [this, list = p.List] { ListViewKeyUp(list); });
    FScrollLayout->addWidget(p.Header);
    FScrollLayout->addWidget(p.ListPanel);
    FPanels.push_back(p);
  }
  FScrollLayout->addStretch(1);
  // The height table, then every list panel collapsed.
  FHeights.clear();
  // Two entries for each panel, header then list: the list of panel 3 is at 3 * 2 + 1 = 7. They
  // must be read before the collapse below sets the list heights to 0.
  for (const TCategoryPanel& p : FPanels) {
    FHeights.push_back(p.Header->height());
    FHeights.push_back(p.ListPanel->maximumHeight());
  }
  for (TCategoryPanel& p : FPanels) SetPanelExpanded(p, false);
}

int TFilterGalleryForm::StoredHeight(const TCategoryPanel& p) const {
  // The position comes from the address, so `p` has to be an element of FPanels itself; a copy
  // would give a meaningless index.
  const size_t at = static_cast<size_t>(&p - FPanels.data()) * 2 + 1;
  return at < FHeights.size() ? FHeights[at] : 0;
}

void TFilterGalleryForm::SetPanelExpanded(TCategoryPanel& p, bool expanded) {
  // Height, visibility, check mark and arrow change together here. The check mark doubles as the
  // record of whether the panel is open, which PanelClick reads.
  p.ListPanel->setFixedHeight(expanded ? StoredHeight(p) : 0);
  p.ListPanel->setVisible(expanded);
  QSignalBlocker block(p.Button);
  p.Button->setChecked(expanded);
  p.Button->setIcon(ArrowIcon(style(), expanded));
}

void TFilterGalleryForm::PanelClick(int category) {
  // The argument is a position in FPanels, not a category number. The button itself was not
  // pressed and still shows the old state, so the new one is its opposite.
  TCategoryPanel& p = FPanels[static_cast<size_t>(category)];
  SetPanelExpanded(p, !p.Button->isChecked());
}

void TFilterGalleryForm::SpeedButtonClick(int category) {
  TCategoryPanel& p = FPanels[static_cast<size_t>(category)];
  // Qt toggles a checkable button before it emits `clicked`, so the check mark is already the
  // wanted state and is not negated as in PanelClick.
  SetPanelExpanded(p, p.Button->isChecked());
}

void TFilterGalleryForm::CollapseAllPanels() {
  // A collapsed panel has height 0, under kHeaderLimit, and is passed over.
  for (TCategoryPanel& p : FPanels)
    if (p.ListPanel->height() > kHeaderLimit || p.ListPanel->maximumHeight() > kHeaderLimit) SetPanelExpanded(p, false);
}

TFilterGalleryForm::TCategoryPanel* TFilterGalleryForm::PanelOfList(const QListWidget* list) {
  for (TCategoryPanel& p : FPanels)
    if (p.List == list) return &p;
  return nullptr;
}

// ---------------------------------------------------------------- combo box and lists

void TFilterGalleryForm::ComboBoxClick(QObject* Sender) {
  // Clears every list, then selects the item that carries the combo box's text. The lists' signals
  // are blocked, or ListViewSelectItem would answer each change by writing to the combo box being
  // read here.
  for (TCategoryPanel& p : FPanels) {
    QSignalBlocker block(p.List);
    p.List->clearSelection();
    // clearSelection leaves the current item in place, and ListViewSelectItem goes by the current
    // item, so it is reset separately.
    p.List->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
  }
  const QString text = ComboBox->currentText();
  for (TCategoryPanel& p : FPanels) {
    const QList<QListWidgetItem*> found = p.List->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) continue;
    {
      QSignalBlocker block(p.List);
      p.List->setCurrentItem(found.front());
      found.front()->setSelected(true);
    }
    SetPanelExpanded(p, true);
    // Without a sender the scroll position and the focus stay put. With one, the header is brought
    // into view after its list, so it is the header that stays visible when both do not fit; the
    // focus ends on the combo box.
    if (Sender) {
      p.ListPanel->setFocus();
      ScrollBox->ensureWidgetVisible(p.ListPanel, 0, 0);
      ScrollBox->ensureWidgetVisible(p.Header, 0, 0);
      p.List->setFocus();
      ComboBox->setFocus();
    }
    // An effect that stands in several categories is shown in the first of them.
    break;
  }
}

void TFilterGalleryForm::ComboBoxChange(QObject* Sender) {
  FModel.EffectText = ComboBox->currentText().toStdString();
  // The effect's value gives its page: up to 1000 it is the page itself, above that its thousands
  // are, so 12007 turns to page 12. An effect without a value gets page 0, and a number beyond the
  // stack leaves the page as it is.
  const std::optional<int> value = FModel.List.ValueOf(FModel.EffectName());
  int page = value ? *value : 0;
  if (page > 1000) page /= 1000;
  if (page >= 0 && page < PageControl->count()) PageControl->setCurrentIndex(page);
  SyncCellularPage();
  // A picture chosen through Image2 does not carry over to the next choice of an effect.
  FRun.TextureFile.clear();
  // A null sender asks for a run even when the effect is the last one: a mouse press in a list,
  // SelectEffect and the first run pass null. The combo box and the keys pass themselves and are
  // spared the repeat.
  if (FRun.LastEffectName == FModel.EffectName() && Sender) return;
  RunIfIdle();
}

void TFilterGalleryForm::ListViewSelectItem(TGalleryListView* Sender) {
  // Keeps one selection over all the lists. The others are cleared with their signals blocked, or
  // each would call back in here; a mere deselection ends before the combo box is touched.
  QListWidgetItem* kept = Sender->currentItem();
  const bool selected = kept && kept->isSelected();
  for (TCategoryPanel& p : FPanels) {
    if (p.List == Sender) continue;
    QSignalBlocker block(p.List);
    p.List->clearSelection();
  }
  if (!selected) return;
  const int index = ComboBox->findText(kept->text(), Qt::MatchExactly);
  // This emits no `activated`, so selecting an item starts no run; the mouse press or key release
  // that follows does.
  if (index >= 0) ComboBox->setCurrentIndex(index);
  ComboBox->update();
}

void TFilterGalleryForm::ListViewMouseDown(TGalleryListView*) {
  ComboBoxClick(nullptr);
  ComboBoxChange(nullptr);
}

void TFilterGalleryForm::ListViewKeyUp(TGalleryListView* Sender) {
  ComboBoxClick(nullptr);
  ComboBoxChange(Sender);
}

// The name must match exactly, as displayed in the language and mode in use, since the box lists
// just those effects. False means it was not found and nothing has changed.
bool TFilterGalleryForm::SelectEffect(const std::string& displayName) {
  const int index = ComboBox->findText(QString::fromStdString(displayName), Qt::MatchExactly);
  if (index < 0) return false;
  ComboBox->setCurrentIndex(index);
  ComboBoxClick(nullptr);
  TControlsLoadingScope loading(FModel);
  ComboBoxChange(nullptr);
  return true;
}

// ---------------------------------------------------------------- mode switch and rebuild

void TFilterGalleryForm::Rebuild() {
  // The choice is carried over by its text, because positions shift when the mode changes the
  // categories.
  const QString current = ComboBox->currentText();
  ClearScrollBox();
  BuildCategories();
  const int index = ComboBox->findText(current, Qt::MatchExactly);
  QSignalBlocker block(ComboBox);
  // Filling an empty combo box makes Qt choose its first item, so the index is set even when the
  // search gave -1; the box then shows no choice instead of a wrong one.
  ComboBox->setCurrentIndex(index);
}

void TFilterGalleryForm::ShowEdit() {
  // Set before Rebuild and ApplyModeGeometry, which both go by it.
  FModel.StageEditMode = true;
  PlainGalleryBuilt = false;
  Rebuild();
  SetHelpContext(this, kHelpEffectStages);
  ApplyModeGeometry();
  btnGenerate->setVisible(true);
  btnAdd->setVisible(true);
  btnLibrary->setVisible(!FRun.FlagModal);
  if (QWidget* e = ControlWidget("CBEffect")) e->setVisible(true);
  for (const char* image : {"Image1", "Image2", "Image4"})
    if (QWidget* w = ControlWidget(image)) w->setVisible(false);
}

void TFilterGalleryForm::HideEdit() {
  FModel.StageEditMode = false;
  PlainGalleryBuilt = true;
  {
    // The tree is emptied; the stage list itself stays (it belongs to the
    // current tool).
    TControlsLoadingScope loading(FModel);
    // The swap hands InitEditTree an empty list to work on; the second swap puts the stages back
    // and lets go of whatever was made in between.
    TStageLines kept;
    kept.swap(FEditor->List());
    FEditor->InitEditTree();
    kept.swap(FEditor->List());
  }
  SyncTree();
  Rebuild();
  SetHelpContext(this, kHelpEffects);
  ApplyModeGeometry();
  for (QWidget* w : {static_cast<QWidget*>(btnGenerate), static_cast<QWidget*>(btnAdd),
                     static_cast<QWidget*>(btnLibrary)})
    w->setVisible(false);
  if (QWidget* e = ControlWidget("CBEffect")) e->setVisible(false);
  for (const char* image : {"Image1", "Image2", "Image4"})
    if (QWidget* w = ControlWidget(image)) w->setVisible(true);
}

void TFilterGalleryForm::UpdateFilterGallery() {
  FRun.GalleryReady = false;
  // Sets GalleryReady again on every way out, an exception from the rebuild included, so the
  // gallery cannot stay blocked.
  struct TReady {
    TGalleryRunState& R;
    ~TReady() { R.GalleryReady = true; }
  } ready{FRun};
  // Rebuild searches for the text shown before, which a new language may no longer contain. The
  // choice then comes from EffectText, which SetTranslation has to have put into the new language
  // first.
  Rebuild();
  // The chosen effect under its name in the new language.
  if (ComboBox->currentIndex() < 0 && !FModel.EffectText.empty()) {
    QSignalBlocker block(ComboBox);
    ComboBox->setCurrentIndex(ComboBox->findText(QString::fromStdString(FModel.EffectText), Qt::MatchExactly));
  }
  SyncAllRows();
  ControlsChanged();
}

void TFilterGalleryForm::SetTranslation(const TTranslationTable& table) {
  // The name is taken while the old table is still in place, then displayed through the new one.
  // With the order reversed, a text of the old language would meet the new table.
  const std::string effect = FModel.EffectName();
  FModel.Translation = table;
  if (!FModel.EffectText.empty()) FModel.EffectText = FModel.DisplayName(effect);
  FEditor->RetranslateCaptions();
  SyncTree();
}

bool TFilterGalleryForm::AutoExpand() const { return qtx::AutoExpand(FModel); }

// ---------------------------------------------------------------- opening

void TFilterGalleryForm::FormShow(bool bySender) {
  // showEvent calls this with true, InitFilter with false. The steps under `bySender` belong to a
  // window that really opens: the tool lock, the tool watch, the document snapshot and the
  // disabling of the tiled window.
  TGalleryRunState& R = FRun;
  TTextureState& T = TextureState();
  // Opened by the user: the gallery counts as the window at work before it
  // lets pending events through. The main window's idle handler, a timer
  // here, can come in those events; seeing no gallery at work, it would put
  // the palette's own button back as the current tool after the gallery took
  // the tool it was opened for, and the palette watch would paste that tool
  // into a list the user never changed. No run starts before the opening is
  // over.
  if (bySender) {
    R.FlagFocused = true;
    R.GalleryReady = false;
  }
  if (!R.FlagModal && bySender) {
    FMainHost->SetToolLock();
    QCoreApplication::processEvents();
    // Timer4Timer pastes the current tool once its code differs from this one, so the code is read
    // after the pending events are through and before that timer starts.
    FEditor->ToolCodeAtShow = T.CurrentTextureCode;
    Timers[3]->start();
  }
  QCoreApplication::processEvents();
  btnMI->setVisible(false);
  btnMP->setVisible(false);
  if (FModel.StageEditMode) OpenStageUndoStore();
  R.Shown();
  R.GalleryReady = false;  // ready at the end of the opening
  ControlsChanged();
  if (bySender) FMainHost->SetTiledWindowEnabled(false);
  {
    // The box takes over the present state of the tiled view; the loading scope marks the change
    // as the program's own.
    TControlsLoadingScope loading(FModel);
    FModel.Values.SetValue("CheckBox6", FMainHost->TiledViewShown() ? 1 : 0);
    if (QWidget* fullScreen = ControlWidget("CheckBox6")) fullScreen->setEnabled(FMainHost->TiledViewAvailable());
  }
  R.RunDepth = 0;
  if (FModel.StageEditMode && !T.GenerateIntoDocument) {
    // The former preview size is put aside before the engine's width replaces it. Both happen
    // ahead of InitPreviewForShow, which makes the preview from this run state.
    R.SavedPreviewSize = R.PreviewSize;
    R.PreviewSize = Cal().Prima.Width();
  }
  if (TDocument* doc = FMainHost->ActiveDocument()) {
    // The inner braces end the scope at once, so the snapshot is finished before the preview is
    // set up or a run touches the document.
    if (bySender) {
      ModifyScope snapshot(doc->UndoRedo());  // Cancel returns here
    }
    InitPreviewForShow(*doc);
  }
  if (FModel.StageEditMode) R.UnseamedResult.Assign(R.OriginalBitmap);
  R.PreviewBitmap.DrawMode = dmBlend;
  R.PreviewBitmap.MasterAlpha = 255;
  PreviewChanged();
  R.GalleryReady = true;
  // The first run waits a moment, so that the window is drawn before it;
  // without the showing pauses it starts as soon as the opening is over.
  if (ComboBox->currentIndex() >= 0) Timers[2]->start(ProgramState().ShowingPauses ? kFirstRunDelay : 0);
}

void TFilterGalleryForm::InitPreviewForShow(TDocument& doc) {
  // Without a selected layer the document's background is the source, and ExpandedSource gets the
  // same picture. Plain mode works on the full picture and returns early; stage mode goes on to
  // set up a preview.
  TGalleryRunState& R = FRun;
  TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
  QWidget* autoExpand = ControlWidget("CheckBox13");
  if (autoExpand) autoExpand->setEnabled(layer != nullptr);
  if (!FModel.StageEditMode) {
    if (QWidget* e = ControlWidget("CBEffect")) e->setVisible(false);
    if (layer) {
      R.SourceBitmap.Assign(layer->Bitmap);
      R.LayerLocation = layer->Location;
    } else {
      R.SourceBitmap.Assign(doc.Background);
      R.ExpandedSource.Assign(R.SourceBitmap);
    }
    return;
  }
  if (QWidget* e = ControlWidget("CBEffect")) e->setVisible(!R.FlagModal);
  btnLibrary->setVisible(!R.FlagModal);
  {
    TControlsLoadingScope loading(FModel);
    FModel.Values.SetValue("CBEffect", TextureState().FamilyText == "044" ? 1 : 0);
  }
  R.PreviewCropped = false;
  R.GenerateRun = false;
  R.LibraryRendering = false;
  R.Stage.TransformWholeImage = false;
  const TBitmap32& source = layer ? layer->Bitmap : doc.Background;
  // The preview comes first because the stages work on it: SourceBitmap is copied from the
  // preview, while the full picture is kept in OriginalBitmap.
  InitPreviewFrom(R, source, true);
  R.OriginalBitmap.Assign(source);
  R.SourceBitmap.Assign(R.PreviewBitmap);
  if (layer)
    R.LayerLocation = layer->Location;
  else
    R.ExpandedSource.Assign(R.SourceBitmap);
}

void TFilterGalleryForm::OpenStageUndoStore() {
  std::error_code ec;
  const std::filesystem::path folder = GetWorkFolder() / "GalleryUndo";
  // With the error code, neither an existing folder nor one that cannot be made raises an
  // exception here.
  std::filesystem::create_directories(folder, ec);
  FEditor->OpenUndoStore(folder);
}

void TFilterGalleryForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // On the application the filter sees keys and wheel turns before any child widget does.
  // hideEvent takes it off again, so a hidden gallery does not listen.
  qApp->installEventFilter(this);
  FClosing = false;
  FUncover.reset();
  // FormShow handles pending events, so an OK or Cancel can arrive in the middle of it;
  // CloseGallery recognises that case by this flag.
  FInShow = true;
  FormShow(true);
  FInShow = false;
}

void TFilterGalleryForm::hideEvent(QHideEvent* e) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(e);
}

// ---------------------------------------------------------------- timers

void TFilterGalleryForm::TimerChanged(TGalleryTimer timer, bool enabled) {
  QTimer* t = Timers[timer == TGalleryTimer::Timer1 ? 0 : 1];
  // Starting a timer that is already running begins its interval anew.
  if (enabled)
    t->start();
  else
    t->stop();
}

void TFilterGalleryForm::Timer3Timer() {
  // Stopped before the pending events are handled, so the timer cannot fire again inside its own
  // slot; each opening gets one first run.
  Timers[2]->stop();
  if (ComboBox->currentIndex() < 0) return;
  QCoreApplication::processEvents();
  FRun.LastEffectName.clear();
  if (FModel.StageEditMode) {
    FEditor->FocusedColumn = 1;
    FEditor->EditTreeClick(true);
    SyncTree();
  }
  // Its undo point is no edit of the stage list; an edit the user made
  // before it, or makes while it draws, stays one.
  FEditor->FirstRunPoint = FModel.StageEditMode;
  ComboBoxClick(nullptr);
  ComboBoxChange(nullptr);
  FEditor->FirstRunPoint = false;
}

void TFilterGalleryForm::Timer4Timer() {
  // A code other than the remembered one means that another tool was picked while the gallery is
  // open, and its stages are pasted. The code is remembered afterwards, so one pick is pasted
  // once; a change during the paste shows at the next tick.
  const int32_t code = TextureState().CurrentTextureCode;
  if (code == FEditor->ToolCodeAtShow || !FModel.StageEditMode) return;
  FEditor->PasteFromToolPalette();
  FEditor->ToolCodeAtShow = code;
  SyncTree();
}

// ---------------------------------------------------------------- closing

void TFilterGalleryForm::CloseGallery() {
  if (FClosing) return;
  if (FInShow) {
    // OK or Cancel (a key, a click) while the opening still handles pending
    // messages: a modal window closed before its own event loop runs would
    // leave that loop waiting for ever. The button acts again once the
    // opening is over.
    const bool ok = FRun.GalleryAccepted;
    // The flag is captured now, as it may have changed when the shot fires. Should that happen
    // while the opening still handles events, CloseGallery lands here again and posts another
    // shot.
    QTimer::singleShot(0, this, [this, ok] {
      if (!isVisible()) return;
      if (ok)
        btnOkClick(Context());
      else
        btnCancelClick(Context());
    });
    return;
  }
  FinishClose();
}

bool TFilterGalleryForm::QueryProgramClose() {
  TUndoRedoState* store = FEditor->UndoStore();
  // Noted before the query, so that ProgramCloseRefused can mark the stage list as modified again
  // if the program stays open after all.
  FModifiedAtProgramClose = FModel.StageEditMode && store && store->Modified();
  return FormCloseQuery(Context());
}

void TFilterGalleryForm::ProgramCloseRefused() {
  TUndoRedoState* store = FEditor->UndoStore();
  if (FModifiedAtProgramClose && store && isVisible()) store->SetModified(true);
  FModifiedAtProgramClose = false;
}

void TFilterGalleryForm::FinishClose() {
  if (!FormCloseQuery(Context())) {
    // The user keeps the gallery open: it works on as before.
    FRun.GalleryCancelled = false;
    FRun.GalleryAccepted = false;
    FRun.FilterAbort = false;
    return;
  }
  // From here on CloseGallery ignores further requests and `done` goes straight to Qt. showEvent
  // clears the flag at the next opening.
  FClosing = true;
  Timers[3]->stop();
  // The window goes first: what the close does to the document (a Cancel
  // puts the picture back and draws it anew, long on a large picture) comes
  // after the user has seen it go.
  const bool accepted = FRun.GalleryAccepted;
  if (isVisible()) {
    // Set up while the gallery is still visible; AwaitWindowGone waits on it later. A window
    // without a parent gets none, and that wait then returns at once.
    if (parentWidget()) FUncover = std::make_unique<TUncoverWait>(*this, *parentWidget()->window());
    QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
  }
  // Also covers a window that was already hidden, for which QDialog::done was not called above.
  setResult(accepted ? QDialog::Accepted : QDialog::Rejected);
  FormClose(Context(), true);
  SyncTree();
}

void TFilterGalleryForm::done(int r) {
  // Qt's own ways out, the title bar's close button included, are turned into OK or Cancel here,
  // so they get the same question and clean-up as the buttons. While the gallery is closing, the
  // call goes to Qt unchanged.
  if (FClosing) {
    QDialog::done(r);
    return;
  }
  if (r == QDialog::Accepted)
    btnOkClick(Context());
  else
    btnCancelClick(Context());
}

void TFilterGalleryForm::reject() { done(QDialog::Rejected); }

void TFilterGalleryForm::ShowNewVariations() {
  hide();
  FMainHost->ShowNewVariations();
}

void TFilterGalleryForm::ScrollBoxMouseWheel(QWheelEvent* e) {
  e->accept();
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
  // A turn of an ordinary wheel is one event of at least a notch.
  if (std::abs(delta) >= kNotch) {
    // A full notch makes one step whatever its size, and drops what smaller turns had gathered.
    FWheelTurn = 0;
  } else {
    // Small turns, as a touchpad sends them, are added up. Three of 50 give 50, 100 and 150: the
    // third passes the notch of 120, scrolls once and leaves 30. A change of direction starts from
    // zero, so 100 followed by -50 gives -50.
    if ((FWheelTurn < 0) != (delta < 0)) FWheelTurn = 0;
    FWheelTurn += delta;
    if (std::abs(FWheelTurn) < kNotch) return;
    FWheelTurn -= FWheelTurn < 0 ? -kNotch : kNotch;
  }
  // A negative delta is a turn towards the user and moves the box down by the single step of 80
  // set in BuildWindow.
  ScrollBox->verticalScrollBar()->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                          : QAbstractSlider::SliderSingleStepSub);
}

// ---------------------------------------------------------------- keys

bool TFilterGalleryForm::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over the category box, its icons included: the lists show all
  // their icons and never scroll by themselves.
  if (event->type() == QEvent::Wheel && ScrollBox && watched->isWidgetType() &&
      (watched == ScrollBox->viewport() || ScrollBox->viewport()->isAncestorOf(static_cast<QWidget*>(watched)))) {
    ScrollBoxMouseWheel(static_cast<QWheelEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    for (size_t i = 0; i < FPanels.size(); ++i)
      if (watched == FPanels[i].Header) {
        // The application's filter sees the press first, and returning true ends it there; the
        // filter on the header itself does not toggle the panel a second time.
        PanelClick(static_cast<int>(i));
        return true;
      }
    return false;
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Keys of other windows come by here too and are left alone. The cast also fails for the native
  // window object that Qt hands a key to before the focused widget, so that delivery is not taken
  // for a second key press.
  if (!w || w->window() != this) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() != QEvent::KeyPress) return false;
  int code = 0;
  switch (key->key()) {
    case Qt::Key_Escape: code = kKeyEscape; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: code = kKeyReturn; break;
    case Qt::Key_F11: code = kKeyF11; break;
    case Qt::Key_S: code = kKeyS; break;
    default: return false;
  }
  // A drop-down list that is open takes its own keys.
  if (QApplication::activePopupWidget()) return false;
  // True keeps the key from the focused control; false lets it go on as usual.
  return FormKeyDown(Context(), code, key->modifiers() & Qt::ControlModifier);
}

// ---------------------------------------------------------------- host: this window

void TFilterGalleryForm::SetRunCursor(bool busy) {
  // Qt stacks override cursors, so FBusyCursor makes sure that repeated calls with one value push
  // or pop just once.
  if (busy && !FBusyCursor) QApplication::setOverrideCursor(Qt::BusyCursor);
  if (!busy && FBusyCursor) QApplication::restoreOverrideCursor();
  FBusyCursor = busy;
  FMainHost->SetRunCursor(busy);
}

void TFilterGalleryForm::ControlsChanged() {
  const TGalleryRunState& R = FRun;
  // The buttons have no state of their own: they are set from the run state, so a change to those
  // fields shows after the next call of this method.
  btnUndo->setEnabled(R.UndoButtonEnabled);
  btnUndo->setText(RunButtonCaption(R.UndoButtonCaption));
  for (QToolButton* b : {btnFUndo, btnFRedo, btnNew, btnDelete}) b->setEnabled(R.StageButtonsEnabled);
  btnLibrary->setEnabled(R.LibraryButtonEnabled);
  btnGenerate->setText(RunButtonCaption(R.GenerateButtonCaption));
  // While a Generate runs the button asks whether to stop it: it takes its
  // click at once, where the rest of the window's input waits for the run.
  TakesInputDuringWork(btnGenerate, R.GenerateRun);
  // A run stores the page into the focused stage (SetNode).
  if (FModel.StageEditMode) SyncTree();
}

bool TFilterGalleryForm::ListOrComboFocused() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  if (focus == ComboBox) return true;
  for (const TCategoryPanel& p : FPanels)
    if (focus == p.List) return true;
  return false;
}

void TFilterGalleryForm::FocusGallery() {
  activateWindow();
  setFocus();
}

void TFilterGalleryForm::Wait(int ms) {
  // The pause of a run ends early once the run is asked to stop.
  QEventLoop loop;
  // The local loop keeps the window responding during the pause. It ends after `ms`, or at the
  // next 20 ms poll after an abort: a pause of 500 ms aborted at 130 ends at about 140.
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  QTimer poll;
  connect(&poll, &QTimer::timeout, &loop, [&loop] {
    if (Progress().Aborted()) loop.quit();
  });
  poll.start(20);
  // An abort that is already there skips the pause altogether.
  if (!Progress().Aborted()) loop.exec();
}

bool TFilterGalleryForm::AskYesNo(const std::string& text) {
  return AskQuestion(this, QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

TYesNoCancel TFilterGalleryForm::AskYesNoCancel(const std::string& text) {
  switch (AskQuestion(this, QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return TYesNoCancel::Yes;
    case QMessageBox::No: return TYesNoCancel::No;
    // Whatever is neither Yes nor No counts as Cancel.
    default: return TYesNoCancel::Cancel;
  }
}

void TFilterGalleryForm::ShowError(const std::string& text) { qtx::ShowError(this, QString::fromStdString(text)); }

// ---------------------------------------------------------------- view

void TFilterGalleryForm::EffectSelected() {
  // Works from the model to the window: EffectText chooses the item, then the usual handlers run.
  // Given the box as sender, they do not run the last effect again. A name that is not in the box
  // clears the choice and, through ComboBoxChange, EffectText as well.
  const int index = ComboBox->findText(QString::fromStdString(FModel.EffectText), Qt::MatchExactly);
  {
    QSignalBlocker block(ComboBox);
    ComboBox->setCurrentIndex(index);
  }
  ComboBoxClick(ComboBox);
  ComboBoxChange(ComboBox);
  if (FModel.StageEditMode && isVisible()) EditTree->setFocus();  // the tree takes the focus back
}

void TFilterGalleryForm::RunEffect() { FDispatcher->RunEffect(); }

void TFilterGalleryForm::AfterUserInput(std::function<void()> fn) { AfterHeldInput(this, std::move(fn)); }

void TFilterGalleryForm::AwaitWindowGone() {
  if (!FUncover) return;
  FUncover->Await();
  // Dropped after one wait, so a second call for the same close returns at once.
  FUncover.reset();
}

// ---------------------------------------------------------------- commands of the window

void TFilterGalleryForm::Image3Click() {
  if (!AskYesNo(TranslatedText("SMsg_Confirmation1", "Restore all parameters of all effects to default value?"))) return;
  std::string error;
  {
    // The scope ends before RunEffect, so that run finds the controls no longer loading and covers
    // all restored values at once. An error is shown but does not stop the rows from being written
    // and the effect from running.
    TControlsLoadingScope loading(FModel);
    if (!RestoreEffectDefaults(FModel.Values, &error)) ShowError(error);
    SyncAllRows();
  }
  RunEffect();
  if (FModel.StageEditMode) {
    FEditor->EditTreeClick(false);
    SyncTree();
  }
}

void TFilterGalleryForm::ImagePictureClick(const std::string& image) {
  // Ignored while the program itself sets controls, and without effect when no picture is picked.
  if (FModel.ControlsLoading()) return;
  const std::string file = FMainHost->OpenPicture();
  if (file.empty()) return;
  if (image == "Image1") {
    // With a file of its own the list has no chosen entry, hence -1. This file and the halftone
    // mask outlast a change of effect, whereas the one from Image2 is cleared by the next
    // ComboBoxChange.
    FModel.Values.SetValue("cbg", -1);
    FRun.GlassTextureFile = file;
  } else if (image == "Image2") {
    FRun.TextureFile = file;
  } else if (image == "Image4") {
    FModel.Values.SetValue("cbh", -1);
    FRun.HalftoneMaskFile = file;
  }
  RunEffect();
}

bool TFilterGalleryForm::btnAddClick() {
  if (!FModel.StageEditMode) return false;
  FEditor->SaveToolSetting();
  // The tool's picture: the preview on the dialog's colour, 100 x 100.
  QImage icon(100, 100, QImage::Format_ARGB32);
  icon.fill(QColor(0x9F, 0xD0, 0xFF));
  {
    QPainter p(&icon);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage preview = AsQImage(static_cast<const TBitmap32&>(FRun.PreviewBitmap));
    // The preview is stretched to the square whatever its proportions; without one, the icon stays
    // a plain colour.
    if (!preview.isNull()) p.drawImage(QRect(0, 0, 100, 100), preview);
  }
  if (!FMainHost->AddToToolPalette(BitmapFromQImage(icon))) return false;
  // Once the tool is in the palette, the stage list counts as saved. A refused add returns earlier
  // and leaves the mark as it was.
  if (FEditor->UndoStore()) FEditor->UndoStore()->SetModified(false);
  return true;
}

void TFilterGalleryForm::ClearLibraryDescription() {
  if (FLibraryForm) FLibraryForm->Memo->clear();
}

// ---------------------------------------------------------------- runner

void TFilterGalleryForm::InitFilter() {
  // The order counts: the document gets its layer before FormShow looks for the selected one, and
  // stage mode is entered before FormShow branches on it. The stage list is copied before the
  // remaining steps can change it.
  FMainHost->ConvertToLayer();
  if (!FModel.StageEditMode) ShowEdit();
  FEditor->SavedStageList = FEditor->List();
  FormShow(false);
  FEditor->InitFilterStages();
  SyncTree();
}

void TFilterGalleryForm::RunFilter() { FDispatcher->RunFilter(); }

// ---------------------------------------------------------------- the one gallery

TFilterGalleryForm* CreateFilterGallery(QWidget* mainWindow, IGalleryProgramHost& mainHost, bool lastValues) {
  // A second call returns the existing window and does not look at its arguments.
  if (gGallery) return gGallery;
  gGallery = new TFilterGalleryForm(mainWindow, mainHost);
  if (lastValues) {
    try {
      RestoreLastValues(gGallery->Model().Values, DefaultSettingsIniPath());
    } catch (const std::exception&) {
      // No settings file yet: the designed values stay.
    }
    // Set after the try block, so the values are stored at the end even when there was nothing to
    // restore.
    gGallery->StoreLastValuesOnDestroy = true;
    // The window where the user left it (stored values stay still meanwhile).
    TControlsLoadingScope loading(gGallery->Model());
    TFormStorage(kGalleryStorageSection).Restore(gGallery);
  }
  SetGalleryRunner(gGallery);
  return gGallery;
}

TFilterGalleryForm* FilterGalleryForm() { return gGallery; }

void DestroyFilterGallery() {
  if (!gGallery) return;
  // Unregistered before the delete, so that no run can be sent to a window that is going away.
  SetGalleryRunner(nullptr);
  delete gGallery;
  gGallery = nullptr;
}

bool ShowFilterGalleryForEffect(const std::string& displayName) {
  TFilterGalleryForm* g = gGallery;
  if (!g) return false;
  // The mode is switched first, since SelectEffect finds just the effects of the mode in use.
  if (!g->PlainGalleryBuilt) g->HideEdit();
  // An unknown name keeps the choice there is. When there is none, the first effect is taken, so
  // the window opens with an effect whenever the box has entries.
  if (!g->SelectEffect(displayName) && g->ComboBox->currentIndex() < 0 && g->ComboBox->count() > 0) {
    g->ComboBox->setCurrentIndex(0);
    g->SelectEffect(g->ComboBox->itemText(0).toStdString());
  }
  // Showing the window leads through showEvent to FormShow, which starts the delayed first run of
  // the effect chosen above. True means that the user left with OK.
  return ExecModal(*g) == QDialog::Accepted;
}

}  // namespace qtx
