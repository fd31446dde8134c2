#include "textures/forms/tool_palette_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QPushButton>
#include <QWindow>

#include "document/forms/form_storage.h"
#include "services/forms/form_placement.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/message_box.h"
#include "textures/texture_driver.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gr32/qimage_view.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "textures/forms/clipart_forms.h"
#include "textures/forms/texture_pack_forms.h"
#include "textures/forms/tool_organizer_form.h"
#include "textures/forms/variations_form.h"
#include "textures/preset_store.h"
#include "textures/texture_state.h"
#include "services/forms/program_icons.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/help_context.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"
#include "services/forms/hints.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

constexpr int kTabHeight = 21;
constexpr int kPanelWidth = 140;
constexpr int kCaptionHeight = 32;
constexpr const char* kStoreKey = "RoofKit";
// The page area holds at least one button: its size, 18 margins and the
// tabs above it (height) or the scroll bar beside it (width).
constexpr int kPanelNulMinWidth = kPaletteButtonWidth + 18 * kPaletteMargin + kPaletteGutter;
constexpr int kPanelNulMinHeight = kPaletteButtonHeight + 18 * kPaletteMargin + kTabHeight;


// The names on the cards: the panel's font, 11 pixels, black.
class TQtCardText : public ICardText {
 public:
  TQtCardText() : FMetrics(Font()) {}
  int Width(const std::string& text) override { return FMetrics.horizontalAdvance(Q(text)); }
  void Draw(TBitmap32& card, int x, int y, const std::string& text) override {
    QImage image = AsQImage(card);
    QPainter p(&image);
    p.setFont(Font());
    p.setPen(Qt::black);
    p.drawText(x, y + FMetrics.ascent(), Q(text));
  }

 private:
  static QFont Font() {
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    return f;
  }
  QFontMetrics FMetrics;
};

// The caption's pin, drawn here.
QIcon PalettePinIcon(bool pinned) {
  QPixmap pm(22, 17);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 60, 110), accent(230, 140, 30);
  p.setPen(QPen(ink, 1.5));
  p.setBrush(pinned ? accent : QColor(200, 200, 200));
  if (pinned) {
    p.drawEllipse(QPoint(11, 6), 5, 5);
    p.drawLine(11, 11, 11, 16);
  } else {
    p.drawEllipse(QPoint(16, 8), 5, 5);
    p.drawLine(11, 8, 2, 8);
  }
  return QIcon(pm);
}

}  // namespace

// ---------------------------------------------------------------- the windows host

TPaletteSurroundings TToolPaletteWindowsHost::Surroundings() {
  TPaletteSurroundings s;
  TVariations& v = Variations();
  s.VariationsVisible = v.isVisible();
  s.VariationsFocused = v.Model.FlagFocused;
  s.VariationsActive = v.isActiveWindow() || v.HandlingCommand();
  TLoadClipartForm& c = LoadClipartForm();
  s.ClipartVisible = c.isVisible();
  s.ClipartFocused = c.Model.FlagFocused;
  TLoadFrameForm& f = LoadFrameForm();
  s.FrameVisible = f.isVisible();
  s.FrameFocused = f.Model.FlagFocused;
  if (TFilterGalleryForm* g = FilterGalleryForm()) s.GalleryFocused = g->Run().FlagFocused;
  return s;
}

void TToolPaletteWindowsHost::Beep() { QApplication::beep(); }

void TToolPaletteWindowsHost::BeginPaletteGeneration() {
  FDisabled.clear();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isWindow() && w != Palette && w->isVisible() && w->isEnabled() && w->parentWidget() == nullptr) {
      w->setEnabled(false);
      FDisabled.emplace_back(w);
    }
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TToolPaletteWindowsHost::EndPaletteGeneration() {
  for (const QPointer<QWidget>& w : FDisabled)
    if (w) w->setEnabled(true);
  FDisabled.clear();
  QApplication::restoreOverrideCursor();
}

void TToolPaletteWindowsHost::ShowError(const std::string& text) { qtx::ShowError(Palette, Q(text)); }

void TToolPaletteWindowsHost::ProcessMessages() { QCoreApplication::processEvents(); }

void TToolPaletteWindowsHost::ShowVariations() {
  TVariations& v = Variations();
  v.Model.SelectedVariation = -1;
  v.PaintFocus();
  v.show();
  v.raise();
}

void TToolPaletteWindowsHost::RefreshVariations() {
  TVariations& v = Variations();
  v.Model.SelectedVariation = -1;
  v.PaintFocus();
  v.Model.RefreshVariationsForm();
}

void TToolPaletteWindowsHost::ShowClipartDialog() {
  TLoadClipartForm& c = LoadClipartForm();
  c.raise();
  ExecModal(c);
}

void TToolPaletteWindowsHost::ShowFrameDialog() {
  TLoadFrameForm& f = LoadFrameForm();
  f.raise();
  ExecModal(f);
}

void TToolPaletteWindowsHost::OpenGalleryForTool(bool modal) {
  TFilterGalleryForm* g = FilterGalleryForm();
  if (!g) return;
  g->InitFilter();
  // The effect box starts on its first entry, whatever an earlier opening or
  // a change of language left in it: the first run, once the window shows,
  // then loads the tool's first stage into the page.
  if (g->ComboBox->count() > 0) {
    QSignalBlocker block(g->ComboBox);
    g->ComboBox->setCurrentIndex(0);
  }
  PropertiesForm().ReadParams(TextureState().PresetText);
  const TSetting& s = CurrentSetting();
  g->SetGallerySeedScale(int32_t(TextureState().FamilyText == "044" ? s.P1 : s.P2));
  g->raise();
  g->Run().FlagModal = modal;
  if (modal) {
    for (QWidget* w : {static_cast<QWidget*>(g->btnGenerate), static_cast<QWidget*>(g->btnAdd),
                       static_cast<QWidget*>(g->btnLibrary)})
      if (w) w->hide();
    ExecModal(*g);
  } else {
    g->show();
  }
}

void TToolPaletteWindowsHost::ShowTexturePackPage() { qtx::ShowTexturePackPage(); }

void TToolPaletteWindowsHost::ShowOrganizer() {
  TfmBrowser organizer(Palette);
  if (Palette) organizer.PaletteTree = &Palette->Model().Tree();
  ExecModal(organizer);
}

namespace {

// The palette before the main window installs its host (and after it has
// gone): its own windows only; no document around it to generate into or
// other dialogs to open, and no stored selection.
class TPaletteAloneHost final : public TToolPaletteWindowsHost {
 public:
  void GenerateTexture() override { qtx::GenerateTexture(); }
  void ShowColorMapDialog() override {}
  void ShowParameters() override {}
  TStoredPaletteSelection StoredSelection() override { return {}; }
  QWidget* PaletteHome() override { return nullptr; }
};

}  // namespace

// ---------------------------------------------------------------- a button

TPaletteButtonImage::TPaletteButtonImage(TToolPal& palette, int index, QWidget* parent)
    : QWidget(parent), FPalette(palette), FIndex(index) {
  setFixedSize(kPaletteButtonWidth, kPaletteButtonHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click takes the keyboard from the search line, which would keep the
  // main window's shortcuts to itself (Tab does not stop here).
  setFocusPolicy(Qt::ClickFocus);
}

void TPaletteButtonImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!Card.Empty()) p.drawImage(0, 0, AsQImage(Card));
}

void TPaletteButtonImage::mousePressEvent(QMouseEvent* e) {
  FPalette.ToolBoxClick(FIndex, e->button(), false, e->globalPosition().toPoint());
}

void TPaletteButtonImage::mouseDoubleClickEvent(QMouseEvent* e) {
  FPalette.ToolBoxClick(FIndex, e->button(), true, e->globalPosition().toPoint());
}

// ---------------------------------------------------------------- the palette

TToolPal::TToolPal(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("ToolPal");
  setWindowTitle("Tool Palette");
  // Shown or brought to the top, the palette leaves the active window as it is.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // It finds its own place: the strip, its first-start place, where it was put.
  SetPlacement(*this, TPlacement::Own);
  SetHelpContext(this, kHelpToolPalette);
  BuildWindow();
  FOwnHost = std::make_unique<TPaletteAloneHost>();
  SetHost(nullptr);
  FModel.OnChanged = [this](unsigned changes) { ModelChanged(changes); };
  FModel.FormCreate(GetExeFolder());
  FStorage = std::make_unique<TFormStorage>("TToolPal");
  FStorage->AddStoredBool("Flag", kStoreKey, [this] { return FStoredFlag; }, [this](bool v) { FStoredFlag = v; });
  FStorage->AddStoredInteger("Left", kStoreKey, [this] { return FSaved.Left; }, [this](int v) { FStoredLeft = v; });
  FStorage->AddStoredInteger("Top", kStoreKey, [this] { return FSaved.Top; }, [this](int v) { FStoredTop = v; });
  FStorage->AddStoredInteger("Height", kStoreKey, [this] { return FSaved.Height; },
                             [this](int v) { FStoredHeight = v; });
  FStorage->AddStoredInteger("Width", kStoreKey, [this] { return FSaved.Width; }, [this](int v) { FStoredWidth = v; });
  FConstraintW = kPanelNulMinWidth;
  FConstraintH = kPanelNulMinHeight;
  FStorage->AddStoredInteger("ConstraintH", kStoreKey, [this] { return FConstraintH; },
                             [this](int v) { FConstraintH = v; });
  FStorage->AddStoredInteger("ConstraintW", kStoreKey, [this] { return FConstraintW; },
                             [this](int v) { FConstraintW = v; });
  FStorage->AddString(
      "ComboBox.Items",
      [this] {
        QStringList items;
        for (const std::string& h : FModel.SearchHistory) items << Q(h);
        return items.join('\n');
      },
      [this](const QString& v) {
        FModel.SearchHistory.clear();
        for (const QString& h : v.split('\n', Qt::SkipEmptyParts))
          if (FModel.SearchHistory.size() < kMaxSearchHistory) FModel.SearchHistory.push_back(h.toStdString());
        ComboBox->clear();
        for (const std::string& h : FModel.SearchHistory) ComboBox->addItem(Q(h));
        ComboBox->setCurrentIndex(-1);
      });
  FStorage->Restore();
  resize(kPaletteCreateWidth, 420);
  FSaved = {x(), y(), width(), height()};
  new TLanguageController(this);
  // The activation may go from a window of the palette's own (the organizer,
  // a menu) straight to another window: the palette rolls up then as well.
  // Looked at once the change is complete (the active window is told after
  // the focus window).
  connect(qApp, &QGuiApplication::focusWindowChanged, this,
          [this] { QTimer::singleShot(0, this, [this] { CheckDeactivated(); }); });
}

TToolPal::~TToolPal() { FormStorage1SavePlacement(); }

void TToolPal::FormStorage1SavePlacement() {
  // Where the user put it, rolled up or not.
  const QRect full = FullGeometry();
  FSaved = {full.x(), full.y(), full.width(), full.height()};
  if (!FRolledUp) {
    FConstraintW = PanelNul->minimumWidth();
    FConstraintH = PanelNul->minimumHeight();
  }
  FStoredFlag = true;
  FStorage->Store();
}

void TToolPal::SetHost(TToolPaletteWindowsHost* host) {
  FHost = host ? host : FOwnHost.get();
  FHost->Palette = this;
  FModel.SetHost(FHost);
}

void TToolPal::BuildWindow() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(1, 1, 1, 1);
  root->setSpacing(0);

  Caption = new QWidget(this);
  Caption->setObjectName("Caption");
  Caption->setFixedHeight(kCaptionHeight - 2);
  Caption->setAutoFillBackground(true);
  QPalette cp = Caption->palette();
  cp.setColor(QPalette::Window, palette().color(QPalette::Highlight));
  cp.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
  Caption->setPalette(cp);
  auto* cl = new QHBoxLayout(Caption);
  cl->setContentsMargins(10, 0, 4, 0);
  RACaptionButton1 = new QToolButton(Caption);
  RACaptionButton1->setObjectName("RACaptionButton1");
  RACaptionButton1->setCheckable(true);
  RACaptionButton1->setAutoRaise(true);
  RACaptionButton1->setIcon(PalettePinIcon(false));
  RACaptionButton1->setIconSize(QSize(22, 17));
  RACaptionButton1->setFixedSize(24, 20);
  RACaptionButton1->setToolTip("Pin");
  connect(RACaptionButton1, &QToolButton::toggled, this, [this](bool) { RACaptionButton1Click(); });
  cl->addWidget(RACaptionButton1);
  CaptionLabel = new QLabel("Tool Palette", Caption);
  CaptionLabel->setObjectName("CaptionLabel");
  QFont bold = CaptionLabel->font();
  bold.setBold(true);
  CaptionLabel->setFont(bold);
  cl->addWidget(CaptionLabel, 1);
  auto* close = new QToolButton(Caption);
  close->setText(QString::fromUtf8("\u2715"));
  close->setAutoRaise(true);
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  cl->addWidget(close);
  Caption->installEventFilter(this);
  CaptionLabel->installEventFilter(this);
  Caption->setMouseTracking(true);
  CaptionLabel->setMouseTracking(true);
  root->addWidget(Caption);

  PanelTop = new QWidget(this);
  PanelTop->setObjectName("PanelTop");
  auto* tl = new QHBoxLayout(PanelTop);
  tl->setContentsMargins(0, 0, 0, 0);
  ToolBar = new QToolBar(PanelTop);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setIconSize(QSize(48, 48));
  Separator = new QWidget(ToolBar);
  Separator->setObjectName("Separator");
  Separator->setFixedWidth(kPanelWidth);
  ToolBar->addWidget(Separator);
  auto tool = [this](const char* name, const char* icon, const char* hint) {
    auto* b = new QToolButton(ToolBar);
    b->setObjectName(name);
    b->setIcon(ProgramIcon(icon));
    b->setIconSize(QSize(48, 48));
    b->setFixedSize(55, 54);
    b->setAutoRaise(true);
    // The short part of the hint beside the button, the long part in the
    // main window's message panel.
    const QString h = hint;
    b->setToolTip(ShortHint(h).trimmed());
    b->setStatusTip(LongHint(h).trimmed());
    ToolBar->addWidget(b);
    return b;
  };
  btnEngage = tool("btnEngage", "generate", "Generate|Generate the texture.");
  btnVariations = tool("btnVariations", "variations", "Variations|Make variations of the texture.");
  btnParameters = tool("btnParameters", "parameters",
                       "Parameters|Set parameters of the texture and add this to the ToolPalette in your personal "
                       "gallery.");
  ToolBar->addSeparator();
  btnOrganize = tool("btnOrganize", "organize", "Organizer|Show the ToolPalette Organizer.");
  ToolBar->addSeparator();
  ComboBox = new QComboBox(ToolBar);
  ComboBox->setObjectName("ComboBox");
  ComboBox->setEditable(true);
  ComboBox->setFixedWidth(183);
  // The history is offered by the box's list: what is typed is searched as
  // typed, never completed with an older search.
  TakeTextAsTyped(*ComboBox);
  ToolBar->addWidget(ComboBox);
  btnFind = tool("btnFind", "find", "Search | Search Tools into the Tool Palette");
  tl->addWidget(ToolBar);
  root->addWidget(PanelTop);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName("Splitter1");
  Panel = new QWidget(Splitter1);
  Panel->setObjectName("Panel");
  auto* pl = new QVBoxLayout(Panel);
  pl->setContentsMargins(0, 0, 0, 0);
  TreeNT1 = new QTreeWidget(Panel);
  TreeNT1->setObjectName("TreeNT1");
  TreeNT1->setHeaderHidden(true);
  TreeNT1->setIndentation(19);
  TreeNT1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pl->addWidget(TreeNT1);
  PanelNul = new QStackedWidget(Splitter1);
  PanelNul->setObjectName("PanelNul");
  PanelNul->setMinimumSize(kPanelNulMinWidth, kPanelNulMinHeight);
  TabControl1Page = new QWidget(PanelNul);
  auto* rl = new QVBoxLayout(TabControl1Page);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(0);
  TabControl1 = new QTabBar(TabControl1Page);
  TabControl1->setObjectName("TabControl1");
  TabControl1->setExpanding(false);
  TabControl1->setFixedHeight(kTabHeight + 4);
  rl->addWidget(TabControl1);
  auto* box = new QWidget(TabControl1Page);
  box->setObjectName("ToolBox");
  auto* bl = new QHBoxLayout(box);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->setSpacing(0);
  ToolBoutonPanel = new QWidget(box);
  ToolBoutonPanel->setObjectName("ToolBoutonPanel");
  ToolBoutonPanel->setAutoFillBackground(true);
  QPalette wp = ToolBoutonPanel->palette();
  wp.setColor(QPalette::Window, Qt::white);
  ToolBoutonPanel->setPalette(wp);
  ToolBoutonPanel->installEventFilter(this);
  bl->addWidget(ToolBoutonPanel, 1);
  GaugeBarTB = new QScrollBar(Qt::Vertical, box);
  GaugeBarTB->setObjectName("GaugeBarTB");
  GaugeBarTB->setFixedWidth(kPaletteGutter);
  bl->addWidget(GaugeBarTB);
  rl->addWidget(box, 1);
  PanelNul->addWidget(TabControl1Page);
  LabelNul = new QLabel("Please,\n\rwait update...", PanelNul);
  LabelNul->setObjectName("LabelNul");
  LabelNul->setAlignment(Qt::AlignCenter);
  PanelNul->addWidget(LabelNul);
  Splitter1->addWidget(Panel);
  Splitter1->addWidget(PanelNul);
  Splitter1->setSizes({kPanelWidth, kPaletteCreateWidth - kPanelWidth});
  Splitter1->setStretchFactor(1, 1);
  root->addWidget(Splitter1, 1);
  Grip = new QSizeGrip(this);
  Grip->installEventFilter(this);
  root->addWidget(Grip, 0, Qt::AlignRight | Qt::AlignBottom);
  root->setSizeConstraint(QLayout::SetNoConstraint);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(10);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { FModel.FlushRedraw(); });

  ToolPalPopupMenu = new QMenu(this);
  mEngage = ToolPalPopupMenu->addAction("&Generate");
  mModify = ToolPalPopupMenu->addAction("&Modify and Generate");
  mModify->setVisible(false);
  mVariations = ToolPalPopupMenu->addAction("&Variations");
  mParameters = ToolPalPopupMenu->addAction("&Parameters");
  mProperties = ToolPalPopupMenu->addAction("Properties");
  mProperties->setVisible(false);
  PopupFind = ToolPalPopupMenu->addAction("Open containing group");
  ToolPalPopupMenu->setObjectName("ToolPalPopupMenu");
  const auto item = [](QAction* action, const char* name) {
    action->setObjectName(name);
    return action;
  };
  PopupEngage = item(mEngage, "PopupEngage");
  PopupModify = item(mModify, "PopupModify");
  PopupVariations = item(mVariations, "PopupVariations");
  PopupParameters = item(mParameters, "PopupParameters");
  PopupProperties = item(mProperties, "PopupProperties");
  PopupFind->setObjectName("PopupFind");
  KeepCaptionUntranslated(PopupFind);  // "Find" or "Open containing group", from the language's texts
  QFont defaultFont = mEngage->font();
  defaultFont.setBold(true);
  mEngage->setFont(defaultFont);

  connect(btnEngage, &QToolButton::clicked, this, [this] { FModel.PopupEngageClick(); });
  connect(mEngage, &QAction::triggered, this, [this] { FModel.PopupEngageClick(); });
  connect(btnVariations, &QToolButton::clicked, this, [this] { FModel.PopupVariationsClick(); });
  connect(mVariations, &QAction::triggered, this, [this] { FModel.PopupVariationsClick(); });
  connect(btnParameters, &QToolButton::clicked, this, [this] { FModel.btnParametersClick(); });
  connect(mParameters, &QAction::triggered, this, [this] { FModel.PopupParametersClick(); });
  connect(btnOrganize, &QToolButton::clicked, this, [this] { FModel.btnOrganizeClick(); });
  connect(PopupFind, &QAction::triggered, this, [this] { FModel.PopupFindClick(); });
  connect(btnFind, &QToolButton::clicked, this, [this] { btnFindClick(); });
  connect(ComboBox, qOverload<int>(&QComboBox::activated), this, [this](int index) { ComboBoxCloseUp(index); });
  // The box takes the keys and hands them to its line straight: its own
  // key-up is the one to watch (and the line's, for keys sent to it).
  ComboBox->installEventFilter(this);
  ComboBox->lineEdit()->installEventFilter(this);
  connect(Splitter1, &QSplitter::splitterMoved, this, [this](int pos, int) { Splitter1Moved(pos); });
  connect(TreeNT1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*) {
    if (!FSyncing) FModel.TreeNT1Click();
  });
  connect(TreeNT1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    if (FSyncing) return;
    for (const auto& [it, node] : FItems)
      if (it == item) FModel.SelectNode(node);
  });
  TreeNT1->installEventFilter(this);
  connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) {
    if (FSyncing) return;
    // A tab change waits for the page being drawn.
    if (FModel.TabControl1Changing())
      FModel.TabControl1Change(index);
    else
      SyncTabs();
  });
  connect(GaugeBarTB, &QScrollBar::valueChanged, this, [this](int v) {
    if (FSyncing) return;
    FModel.GaugeBarTBUserChange(v);
    Timer1->start();
  });
  connect(GaugeBarTB, &QScrollBar::sliderReleased, this, [this] {
    FModel.GaugeBarTBMouseUp();
    SyncScrollBar();
    Timer1->start();
  });
}

TCardColours TToolPal::Colours() const {
  const QPalette p = palette();
  return CardColours(p.color(QPalette::Button).rgba(), p.color(QPalette::Light).rgba(), p.color(QPalette::Dark).rgba());
}

// ---------------------------------------------------------------- model to widgets

void TToolPal::ModelChanged(unsigned changes) {
  if (changes & pcUpdating) PanelNul->setCurrentWidget(FModel.Updating() ? static_cast<QWidget*>(LabelNul) : TabControl1Page);
  if (changes & pcTree) RebuildTree();
  if (changes & (pcTree | pcSelection)) SyncSelection();
  if (changes & pcTabs) SyncTabs();
  if (changes & pcPage) MakeToolBox(TCardMode::Show);
  if (changes & pcPageSelect) MakeToolBox(TCardMode::Select);
  if (changes & pcCommands) SyncCommands();
  if (changes & pcHistory) {
    const QString text = ComboBox->currentText();
    ComboBox->clear();
    for (const std::string& h : FModel.SearchHistory) ComboBox->addItem(Q(h));
    ComboBox->setEditText(text);
  }
}

void TToolPal::RebuildTree() {
  FSyncing = true;
  const int scroll = TreeNT1->verticalScrollBar()->value();
  TreeNT1->clear();
  FItems.clear();
  for (const auto& g : FModel.Tree().Galleries()) {
    auto* gi = new QTreeWidgetItem(TreeNT1, QStringList(Q(g->Text)));
    gi->setToolTip(0, Q(TreeNT1Hint(g.get())));
    FItems.emplace_back(gi, g.get());
    for (const auto& t : g->Children) {
      auto* ti = new QTreeWidgetItem(gi, QStringList(Q(t->Text)));
      ti->setToolTip(0, Q(TreeNT1Hint(t.get())));
      FItems.emplace_back(ti, t.get());
    }
  }
  TreeNT1->verticalScrollBar()->setValue(scroll);
  FSyncing = false;
}

void TToolPal::SyncSelection() {
  FSyncing = true;
  QTreeWidgetItem* selected = nullptr;
  for (const auto& [item, node] : FItems)
    if (node == FModel.SelectedNode()) selected = item;
  TreeNT1->setCurrentItem(selected);
  if (selected) {
    if (selected->parent()) selected->parent()->setExpanded(true);
    TreeNT1->scrollToItem(selected);
  } else {
    TreeNT1->clearSelection();
  }
  FSyncing = false;
}

void TToolPal::SyncTabs() {
  FSyncing = true;
  while (TabControl1->count() > 0) TabControl1->removeTab(0);
  for (const std::string& t : FModel.Tabs()) TabControl1->addTab(Q(t));
  TabControl1->setCurrentIndex(FModel.TabIndex());
  FSyncing = false;
}

void TToolPal::InitToolBox() {
  const int count = FModel.Page.State.NumBtn;
  if (int(Buttons.size()) == count) return;
  for (TPaletteButtonImage* b : Buttons) delete b;
  Buttons.clear();
  const int line = std::max(1, FModel.Page.State.NumBtnLine);
  for (int n = 0; n < count; ++n) {
    auto* b = new TPaletteButtonImage(*this, n, ToolBoutonPanel);
    b->setObjectName(QString("IBtn%1").arg(FModel.Page.State.OffSet + n));
    b->move(kPaletteMargin + (n % line) * kPaletteButtonWidth, kPaletteMargin + (n / line) * kPaletteButtonHeight);
    b->show();
    Buttons.push_back(b);
  }
}

void TToolPal::MakeToolBox(TCardMode mode) {
  if (FModel.Updating()) return;
  InitToolBox();
  FModel.PageBuilding = true;
  FModel.AbortBuild = false;
  TQtCardText text;
  const TCardColours colours = Colours();
  const TToolboxPage& page = FModel.Page;
  for (size_t n = 0; n < Buttons.size() && n < page.Buttons.size(); ++n) {
    TPaletteButtonImage* image = Buttons[n];
    const TPageButton& b = page.Buttons[n];
    image->setProperty("Tag", b.Tag);
    image->setToolTip(b.Visible ? Q(b.Hint) : QString());
    image->setVisible(b.Visible);
    if (!b.Visible) continue;
    if (mode != TCardMode::Select) {
      image->Thumbnail.Delete();
      FModel.ButtonThumbnail(b, image->Thumbnail);
    }
    DrawToolCard(image->Card, image->Thumbnail, b.Name, b.Tag == page.State.BtnClick && b.Valid, mode, colours, text);
    image->update();
  }
  FModel.PageBuilding = false;
  SyncScrollBar();
}

void TToolPal::SyncScrollBar() {
  FSyncing = true;
  const TPageScroll& s = FModel.Page.Scroll;
  GaugeBarTB->setVisible(s.Visible);
  GaugeBarTB->setRange(0, std::max(0, s.Maximum));
  GaugeBarTB->setSingleStep(s.Change);
  GaugeBarTB->setPageStep(s.Change);
  GaugeBarTB->setValue(s.Position);
  FSyncing = false;
}

void TToolPal::SyncCommands() {
  const TPaletteCommands& c = FModel.Commands();
  btnEngage->setEnabled(c.btnEngage);
  btnVariations->setEnabled(c.btnVariations);
  btnParameters->setEnabled(c.btnParameters);
  mEngage->setEnabled(c.mEngage);
  mModify->setEnabled(c.mModify);
  mVariations->setEnabled(c.mVariations);
  mParameters->setEnabled(c.mParameters);
  PopupFind->setVisible(c.PopupFindVisible);
  PopupFind->setText(Q(c.PopupFindCaption == "Find" ? TranslatedText("SToolPalFind", c.PopupFindCaption)
                                                     : TranslatedText("SToolPalOpenGroup", c.PopupFindCaption)));
}

// ---------------------------------------------------------------- handlers

void TToolPal::FormShow() {
  if (FlagInit) return;
  const bool stored = FStoredFlag && FStoredWidth > 0 && FStoredHeight > 0;
  if (stored) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize monitor = screen ? screen->size() : QSize(1920, 1080);
    const TPaletteBounds b = FitOnMonitor({FStoredLeft, FStoredTop, FStoredWidth, FStoredHeight}, monitor.width(),
                                          monitor.height());
    PanelNul->setMinimumSize(FConstraintW, FConstraintH);
    setGeometry(b.Left, b.Top, b.Width, b.Height);
  }
  ToolBoxResize();
  FModel.Init();
  FlagInit = true;
  // The full palette at a size it may take, measured on its laid-out parts,
  // so that it unrolls to the size it rolls up from.
  resize(SnappedSize(size()));
  // Never placed before: where it covers no menu or tool bar of the main
  // window, which it follows until the user moves it.
  FAtHome = !stored;
  PlaceAtHome();
  FSaved = {x(), y(), width(), height()};
  RollUp();
}

QWidget* TToolPal::MainWindow() const {
  QWidget* home = FHost ? FHost->PaletteHome() : nullptr;
  return home ? home->window() : nullptr;
}

void TToolPal::PlaceAtHome() {
  QWidget* home = FAtHome && FHost ? FHost->PaletteHome() : nullptr;
  if (home != FHome) {
    for (QWidget* w : {FHome.data(), FHome ? FHome->window() : nullptr})
      if (w) w->removeEventFilter(this);
    FHome = home;
    for (QWidget* w : {home, home ? home->window() : nullptr})
      if (w) w->installEventFilter(this);
  }
  // Minimised (with the main window): a new place would bring it back now.
  if (!home || !home->isVisible() || isMinimized()) return;
  // The full palette's top right corner at the document area's; the strip
  // keeps that corner.
  QRect full = FullGeometry();
  full.moveTopRight(home->mapToGlobal(QPoint(home->width() - 1, 0)));
  if (const QScreen* screen = home->screen()) {
    const QRect area = screen->availableGeometry();
    full.moveLeft(std::max(area.left(), std::min(full.left(), area.right() + 1 - full.width())));
    full.moveTop(std::max(area.top(), std::min(full.top(), area.bottom() + 1 - full.height())));
  }
  if (!FRolledUp) {
    move(full.topLeft());
    return;
  }
  FSaved = {full.x(), full.y(), full.width(), full.height()};
  FStrip = StripGeometry();
  setGeometry(FStrip);
}

QRect TToolPal::StripGeometry() const {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1040);
  QWidget* main = MainWindow();
  const TPaletteBounds strip =
      RolledUpBounds(FSaved, area.right() + 1, area.bottom() + 1, main && main->isMaximized(), main ? main->height() : 0);
  // As wide as the strip is, or wider when its caption needs it (a large
  // font), keeping its right edge.
  const int captionWidth = layout() ? layout()->totalMinimumSize().width() : 0;
  const int width = std::max(strip.Width, captionWidth);
  return QRect(strip.Left + strip.Width - width, strip.Top, width, strip.Height);
}

QRect TToolPal::FullGeometry() const {
  if (!FRolledUp) return QRect(pos(), SnappedSize(size()));
  // Rolled up: the saved bounds, moved along with the strip.
  return QRect(FSaved.Left, FSaved.Top, FSaved.Width, FSaved.Height).translated(pos() - FStrip.topLeft());
}

QSize TToolPal::SnappedSize(QSize size) const {
  int w = size.width(), h = size.height();
  const int bar = PanelTop->height() + kTabHeight + 4 + Caption->height();
  SnapPaletteSize(w, h, 0, 0, Panel->width() + Splitter1->handleWidth(), bar);
  // The palette holds its whole tool bar: narrower, the search box and its
  // button would go behind the bar's overflow arrow, whose menu cannot offer
  // them. Whole columns are added until the bar fits.
  const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
  const int toolBarWidth = ToolBar->sizeHint().width() + margins.left() + margins.right();
  while (w < toolBarWidth) w += kPaletteButtonWidth;
  return {w, h};
}

void TToolPal::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
  raise();
  // A window manager may place the window at the size it was made with and
  // answer the strip's size only later: once the window is on screen the
  // strip is asked for again and drawn whole.
  if (FRolledUp)
    QTimer::singleShot(0, this, [this] {
      if (!FRolledUp || !isVisible()) return;
      if (geometry() != FStrip) setGeometry(FStrip);
      update();
    });
}

void TToolPal::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!FRolledUp) FormCanResize();
  ToolBoxResize();
}

void TToolPal::ToolBoxResize() {
  if (FRolledUp || !ToolBoutonPanel->isVisibleTo(this)) return;
  const QSize s = ToolBoutonPanel->size();
  const bool rebuilt = FModel.PanelResized(s.width() + kPaletteGutter, s.height());
  if (rebuilt) {
    for (TPaletteButtonImage* b : Buttons) delete b;
    Buttons.clear();
    MakeToolBox(TCardMode::Show);
  }
}

void TToolPal::ToolBox1Resize() {
  ToolBoxResize();
  RACaptionButton1->setVisible(true);
}

void TToolPal::Splitter1Moved(int pos) {
  Separator->setFixedWidth(pos + Splitter1->handleWidth());
  FormCanResize();
}

void TToolPal::FormCanResize() {
  if (FSnapping || FRolledUp || SnappedSize(size()) == size()) return;
  // Once the size asked for has arrived, on the parts as they are laid out
  // then (a size reckoned now would be stale by the time it is applied).
  FSnapping = true;
  QTimer::singleShot(0, this, [this] {
    FSnapping = false;
    if (FRolledUp) return;
    const QSize snapped = SnappedSize(size());
    if (snapped != size()) resize(snapped);
  });
}

bool TToolPal::Pinned() const { return RACaptionButton1->isChecked(); }

void TToolPal::SetPinned(bool pinned) {
  if (RACaptionButton1->isChecked() != pinned) RACaptionButton1->setChecked(pinned);
}

void TToolPal::RACaptionButton1Click() {
  const bool pinned = RACaptionButton1->isChecked();
  RACaptionButton1->setIcon(PalettePinIcon(pinned));
  RACaptionButton1->setProperty("Tag", pinned ? 1 : 0);
}

void TToolPal::RollUp() {
  if (FRolledUp) {
    // Back to the size it rolled up from, where the strip now is.
    const QRect full = FullGeometry();
    FSaved = {full.x(), full.y(), full.width(), full.height()};
    FRolledUp = false;
    PanelTop->show();
    Splitter1->show();
    Grip->show();
    PanelNul->setMinimumSize(FConstraintW, FConstraintH);
    setGeometry(full);
    activateWindow();
    ToolBox1Resize();
    return;
  }
  const QRect full = FullGeometry();
  FSaved = {full.x(), full.y(), full.width(), full.height()};
  FConstraintW = PanelNul->minimumWidth();
  FConstraintH = PanelNul->minimumHeight();
  PanelNul->setMinimumSize(0, 0);
  FRolledUp = true;
  PanelTop->hide();
  Splitter1->hide();
  Grip->hide();
  setMinimumSize(0, 0);
  FStrip = StripGeometry();
  setGeometry(FStrip);
  if (layout()) layout()->activate();
  update();
}

void TToolPal::FormDeactivate() {
  if (!FRolledUp && !Pinned()) RollUp();
}

void TToolPal::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::ActivationChange || !isVisible() || !FlagInit) return;
  if (isActiveWindow()) {
    // Active again: a move by the window system is over.
    if (FCaptionDrag == TCaptionDrag::SystemMove) CaptionDragOver();
    return;
  }
  CheckDeactivated();
}

void TToolPal::CheckDeactivated() {
  if (!FlagInit || !isVisible() || isActiveWindow()) return;
  QWidget* active = QApplication::activeWindow();
  // While its caption is dragged the palette stays as it is: the drag's end
  // looks again. A window system that moves the window takes the activation
  // from the whole program meanwhile and gives it back at the end; another
  // window of the program that becomes active ends the move.
  if (FCaptionDrag == TCaptionDrag::SystemMove && active) CaptionDragOver();
  if (FCaptionDrag != TCaptionDrag::None) return;
  // A menu or dialog of the palette itself keeps it open.
  if (active && (active == this || active->parentWidget() == this || active->isAncestorOf(this))) return;
  FormDeactivate();
}

void TToolPal::EndCaptionDrag() {
  if (FCaptionDrag == TCaptionDrag::None) return;
  CaptionDragOver();
  CheckDeactivated();
}

void TToolPal::CaptionDragOver() {
  const bool moved = FCaptionDrag == TCaptionDrag::Moving || FCaptionDrag == TCaptionDrag::SystemMove;
  FCaptionDrag = TCaptionDrag::None;
  if (moved) KeepOnScreen();
}

void TToolPal::KeepOnScreen() {
  // The window system lets the user drag a window past the screen's edges:
  // the palette (or its strip) comes back wholly onto the screen.
  const QScreen* s = screen();
  if (!s || !isVisible() || !FlagInit || isMinimized()) return;
  TPlaceSurroundings around;
  around.Screen = s->availableGeometry();
  const QRect placed = PlaceWindow(geometry(), TPlaceOrigin::Left, around);
  if (placed.topLeft() != pos()) move(placed.topLeft());
}

void TToolPal::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // Moved by the window system once a drag is over (a window system may
  // tell the window's new place only after the drag has ended).
  if (e->spontaneous() && FCaptionDrag == TCaptionDrag::None) KeepOnScreen();
}

bool TToolPal::eventFilter(QObject* watched, QEvent* e) {
  // The main window moved or was laid out anew: a palette at its first-start
  // place goes along.
  if (FHome && (watched == FHome || watched == FHome->window())) {
    const QEvent::Type t = e->type();
    if (FAtHome && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::WindowStateChange))
      QTimer::singleShot(0, this, [this] { PlaceAtHome(); });
    return QWidget::eventFilter(watched, e);
  }
  // Resized by the user: it stays where it is from now on.
  if (watched == Grip && e->type() == QEvent::MouseButtonPress) FAtHome = false;
  if ((watched == Caption || watched == CaptionLabel)) {
    const QEvent::Type t = e->type();
    // A button pressed again after a move by the window system: the move is
    // over. (A release comes as the move starts: the window system holds the
    // mouse until its end.)
    if (FCaptionDrag == TCaptionDrag::SystemMove && t == QEvent::MouseButtonRelease) return true;
    if (FCaptionDrag == TCaptionDrag::SystemMove && t == QEvent::MouseButtonPress) EndCaptionDrag();
    // The mouse passing over the caption of the strip unrolls it (a moving
    // mouse, not a window brought forward under a resting one).
    if (e->type() == QEvent::MouseMove && FRolledUp && static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) {
      RollUp();
      return false;
    }
    // The caption moves the palette only when it is dragged: a press marks
    // the point, a move of the held button past the drag distance starts
    // the move (the window system's own when it offers one).
    if (e->type() == QEvent::MouseButtonPress) {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::LeftButton) {
        FCaptionPress = m->globalPosition().toPoint();
        FCaptionOrigin = pos();
        FCaptionDrag = TCaptionDrag::Pressed;
        return true;
      }
    }
    if (e->type() == QEvent::MouseMove && FCaptionDrag != TCaptionDrag::None) {
      auto* m = static_cast<QMouseEvent*>(e);
      if (!(m->buttons() & Qt::LeftButton)) {
        EndCaptionDrag();
        return false;
      }
      const QPoint delta = m->globalPosition().toPoint() - FCaptionPress;
      if (FCaptionDrag == TCaptionDrag::Pressed) {
        if (delta.manhattanLength() < QApplication::startDragDistance()) return true;
        // Moved by the user: it stays where it is put.
        FAtHome = false;
        FCaptionDrag = windowHandle() && windowHandle()->startSystemMove() ? TCaptionDrag::SystemMove
                                                                           : TCaptionDrag::Moving;
      }
      if (FCaptionDrag == TCaptionDrag::Moving) move(FCaptionOrigin + delta);
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && FCaptionDrag != TCaptionDrag::None) {
      EndCaptionDrag();
      return true;
    }
  }
  if (watched == ToolBoutonPanel && e->type() == QEvent::Resize) ToolBox1Resize();
  if (ComboBox && (watched == ComboBox || watched == ComboBox->lineEdit()) && e->type() == QEvent::KeyRelease)
    ComboBoxKeyUp(static_cast<QKeyEvent*>(e)->key());
  if (watched == TreeNT1 && e->type() == QEvent::KeyRelease) TreeNT1KeyUp();
  return QWidget::eventFilter(watched, e);
}

void TToolPal::ToolBoxClick(int index, Qt::MouseButton button, bool doubleClick, QPoint globalPos) {
  FModel.ToolBoxClick(index, button == Qt::RightButton, doubleClick && button == Qt::LeftButton);
  if (button == Qt::RightButton) {
    FModel.ToolPalPopupMenuPopup(true, true);
    ToolPalPopupMenu->popup(globalPos);
  }
}

void TToolPal::TreeNT1KeyUp() {
  if (!FSyncing) FModel.TreeNT1Click();
}

void TToolPal::btnFindClick() {
  const std::string text = ComboBox->currentText().toStdString();
  FModel.btnFindClick(text);
  ComboBox->setEditText(Q(text));
}

void TToolPal::ComboBoxCloseUp(int index) {
  if (index < 0 || index >= ComboBox->count()) return;
  ComboBox->setEditText(ComboBox->itemText(index));
  btnFindClick();
}

void TToolPal::ComboBoxKeyUp(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) btnFindClick();
}

namespace {

// The palette goes when the event loop ends, so that its placement is stored
// while the application still stands; whatever closes windows after that
// (the main window's destructor) finds it gone.
QPointer<TToolPal>& PaletteSlot() {
  static QPointer<TToolPal> palette;
  return palette;
}

}  // namespace

TToolPal& ToolPal() {
  QPointer<TToolPal>& slot = PaletteSlot();
  if (!slot) {
    slot = new TToolPal();
    TToolPal* p = slot;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, p, [p] { delete p; });
  }
  return *slot;
}

TToolPal* ToolPalIfMade() { return PaletteSlot().data(); }

}  // namespace qtx
