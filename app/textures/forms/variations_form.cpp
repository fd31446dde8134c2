#include "textures/forms/variations_form.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "document/forms/form_storage.h"
#include "document/forms/slider_control.h"
#include "gr32/qimage_view.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "tools/forms/tool_windows.h"
#include "services/help_contexts.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

constexpr int kTileSize = 100;
// Tile k's place, clockwise from the top left, the centre last.
constexpr int kTilePlace[9][2] = {{0, 0},     {100, 0},   {200, 0},   {200, 100}, {200, 200},
                                  {100, 200}, {0, 200},   {0, 100},   {100, 100}};
constexpr int kClientWidth = 300;
constexpr int kClientHeight = 363;
constexpr int kPanelHeight = 39;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, h);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- tiles

TVariationTile::TVariationTile(TVariations& form, int k, QWidget* parent) : QWidget(parent), FForm(form), FK(k) {
  setObjectName(QString("Image%1").arg(k));
  setGeometry(kTilePlace[k - 1][0], kTilePlace[k - 1][1], kTileSize, kTileSize);
}

void TVariationTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool selected = FForm.Model.TileSelected(FK);
  p.fillRect(rect(), selected ? QColor(Qt::red) : palette().color(QPalette::Button));
  const TBitmap32& b = FForm.Model.Tile(FK);
  if (!b.Empty() && FForm.Model.Tag(FK) != kNoVariationCode) {
    // Normal scale, nearest pixels: the bitmap centred at its own size.
    const QImage image = AsQImage(b);
    p.drawImage(QPoint((width() - image.width()) / 2, (height() - image.height()) / 2), image);
  }
}

void TVariationTile::mousePressEvent(QMouseEvent* e) {
  FForm.ImageMouseDown(FK);
  QWidget::mousePressEvent(e);
}

void TVariationTile::mouseDoubleClickEvent(QMouseEvent*) { FForm.ImageDblClick(FK); }

void TVariationTile::contextMenuEvent(QContextMenuEvent* e) { FForm.PopupMenu->popup(e->globalPos()); }

// ---------------------------------------------------------------- the window

TVariations::TVariations(QWidget* parent) : QDialog(parent) {
  setObjectName("Variations");
  setWindowTitle("Variations");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  SetHelpContext(this, kHelpVariations);

  PanelNul = new QWidget(this);
  PanelNul->setObjectName("PanelNul");
  PanelNul->setGeometry(0, 0, kClientWidth, kClientWidth);
  PanelImage = new QWidget(PanelNul);
  PanelImage->setObjectName("PanelImage");
  PanelImage->setGeometry(0, 0, kClientWidth, kClientWidth);
  PanelImage->hide();
  for (int k = 1; k <= 9; ++k) Image[k - 1] = new TVariationTile(*this, k, PanelImage);

  btnRandom = MakeButton(this, "btnRandom", "&Random", 11, 304, 90, 25);
  btnRandom->setToolTip("Refresh random");
  Parameters = MakeButton(this, "Parameters", "&Parameters", 105, 304, 90, 25);
  VariationBis = MakeButton(this, "VariationBis", "&Variation", 199, 304, 90, 25);
  VariationBis->setToolTip("New variation");
  btnEngage = MakeButton(this, "btnEngage", "&Generate", 11, 336, 100, 25);
  btnEngage->setDefault(true);
  Mutation = new QToolButton(this);
  Mutation->setObjectName("Mutation");
  Mutation->setGeometry(138, 336, 25, 25);
  Mutation->setCheckable(true);
  Mutation->setAutoRaise(true);
  Mutation->setText(QString::fromUtf8("\u00b1"));
  Mutation->setToolTip("Change mutation level");
  btnClose = MakeButton(this, "btnClose", "&Close", 189, 336, 100, 25);

  Panel = new QWidget(this);
  Panel->setObjectName("Panel");
  Panel->setGeometry(0, kClientHeight, kClientWidth, kPanelHeight);
  Panel->hide();
  SliderLevel = new TSlider(Panel);
  SliderLevel->setObjectName("SliderLevel");
  SliderLevel->SetMinValue(kMutationLevelMin);
  SliderLevel->SetMaxValue(kMutationLevelMax);
  SliderLevel->SetIncrement(5);
  SliderLevel->SetValue(kMutationLevelDefault);
  SliderLevel->SetOptions(TSliderOptions{soShowPoints});
  SliderLevel->setGeometry(76, 0, 150, 25);
  auto* label = new QLabel("Mutation level", Panel);
  label->setObjectName("LabelLevel");
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(76, 24, 150, 14);
  auto* minus = new QLabel("-", Panel);
  minus->setObjectName("LabelMinus");
  minus->setGeometry(62, 4, 12, 16);
  auto* plus = new QLabel("+", Panel);
  plus->setObjectName("LabelPlus");
  plus->setGeometry(230, 4, 12, 16);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  QAction* generate = PopupMenu->addAction("&Generate", this, [this] { btnEngageClick(); });
  generate->setObjectName("PopupGenerate");
  PopupMenu->setDefaultAction(generate);
  PopupMenu->addAction("New &Variations", this, [this] { VariationBisClick(); })->setObjectName("PopupVariations");
  PopupMenu->addAction("&Parameters", this, [this] { ParametersClick(); })->setObjectName("PopupParameters");

  connect(btnRandom, &QPushButton::clicked, this, [this] { btnRandomClick(); });
  connect(Parameters, &QPushButton::clicked, this, [this] { ParametersClick(); });
  connect(VariationBis, &QPushButton::clicked, this, [this] { VariationBisClick(); });
  connect(btnEngage, &QPushButton::clicked, this, [this] { btnEngageClick(); });
  connect(Mutation, &QToolButton::clicked, this, [this] { MutationClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  connect(SliderLevel, &TKvoCustomSlider::OnChange, this, [this] { Model.SliderLevel = SliderLevel->Value(); });

  Model.OnEnable = [this](bool on) {
    // The window is held still while it draws (which takes the keyboard
    // from its controls); the control that had the keyboard has it back.
    if (!on && focusWidget()) FFocusBeforeWork = focusWidget();
    setEnabled(on);
    if (on && !focusWidget() && FFocusBeforeWork) FFocusBeforeWork->setFocus(Qt::OtherFocusReason);
  };
  Model.OnRepaint = [this] { update(); };
  Model.OnPaintFocus = [this] {
    for (TVariationTile* t : Image) t->repaint();
  };
  Model.OnProcessMessages = [] { QApplication::processEvents(); };
  Model.OnClearTiles = [this] {
    for (TVariationTile* t : Image) t->update();
  };
  Model.OnClose = [this] { QDialog::reject(); };

  // The mutation level and the window's place are kept between runs.
  FStorage = std::make_unique<TFormStorage>("TVariations");
  FStorage->AddInteger("SliderLevel.Value", [this] { return SliderLevel->Value(); },
                       [this](int v) { SliderLevel->SetValue(v); });
  FStorage->Restore(this);
  Model.SliderLevel = SliderLevel->Value();
  FitSize();
  for (QObject* sign : {static_cast<QObject*>(Mutation), findChild<QObject*>("LabelMinus"), findChild<QObject*>("LabelPlus")})
    if (sign) KeepCaptionUntranslated(sign);
  new TLanguageController(this);
}

TVariations::~TVariations() { FStorage->Store(this); }

void TVariations::FitSize() {
  // The caption under the slider is as tall as its text (the designed 14
  // pixels cut a larger font's off at the bottom); the panel grows with it.
  int panelHeight = kPanelHeight;
  if (auto* caption = Panel->findChild<QLabel*>("LabelLevel")) {
    const QRect r = caption->geometry();
    caption->setGeometry(r.x(), r.y(), r.width(), std::max(r.height(), caption->sizeHint().height()));
    panelHeight = std::max(panelHeight, caption->geometry().bottom() + 2);
  }
  Panel->setGeometry(0, kClientHeight, kClientWidth, panelHeight);
  setFixedSize(kClientWidth, kClientHeight + (Panel->isHidden() ? 0 : panelHeight));
}

template <class F>
void TVariations::Run(F&& command) {
  ++FCommands;
  struct TEnd {
    int& n;
    ~TEnd() { --n; }
  } end{FCommands};
  try {
    command();
  } catch (const std::exception& e) {
    ShowError(this, QString::fromStdString(e.what()));
  }
}

void TVariations::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (FShown) return;
  FShown = true;
  FormShow();
  // Shown is opened: the first batch is drawn as soon as the window is on
  // screen, as its first activation would draw it, also when the window
  // manager leaves the focus where it was (a tool window opened from the
  // palette, or no window manager at all).
  activateWindow();
  QTimer::singleShot(0, this, [this] {
    if (FShown && isVisible() && !Model.FlagFocused) FormActivate();
  });
}

void TVariations::FormShow() {
  Model.SliderLevel = SliderLevel->Value();
  Model.FormShow();
}

void TVariations::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FormActivate();
}

void TVariations::FormActivate() {
  // An activation that arrives while one is under way (its first batch lets
  // events run, the showing's own request among them) adds nothing.
  if (Model.VariationsBusy || FActivating) return;
  FActivating = true;
  struct TEnd {
    bool& on;
    ~TEnd() { on = false; }
  } end{FActivating};
  const bool first = !Model.FlagFocused;
  if (first) {
    PanelImage->show();
    Run([this] { Model.FormActivate(); });
  } else {
    Model.FormActivate();
  }
  // Closed while the first batch was drawn (the drawing lets events run):
  // the rest of the activation is undone as the close undid the window's
  // state, so that the texture is the one it opened on and the palette is
  // free again.
  if (!FShown) Model.FormClose();
}

void TVariations::reject() { btnCloseClick(); }

void TVariations::done(int r) {
  FormClose();
  QDialog::done(r);
}

void TVariations::FormClose() {
  if (!FShown) return;
  FShown = false;
  PanelImage->hide();
  Model.FormClose();
  FStorage->Store(this);
}

void TVariations::PaintFocus() { Model.PaintFocus(); }

void TVariations::ImageMouseDown(int k) { Model.ImageMouseDown(k); }

void TVariations::ImageDblClick(int k) {
  Run([&] { Model.ImageDblClick(k); });
  QApplication::restoreOverrideCursor();
  unsetCursor();
}

void TVariations::btnEngageClick() {
  Run([this] { Model.btnEngageClick(); });
}

void TVariations::btnRandomClick() {
  Run([this] { Model.btnRandomClick(); });
}

void TVariations::VariationBisClick() {
  Run([this] { Model.VariationBisClick(); });
}

void TVariations::ParametersClick() {
  Run([this] { Model.ParametersClick(); });
}

void TVariations::MutationClick() {
  Panel->setVisible(Mutation->isChecked());
  FitSize();
}

void TVariations::btnCloseClick() { Model.btnCloseClick(); }

namespace {
QPointer<TVariations> gVariationsForm;
}  // namespace

TVariations& Variations() { return SingleToolWindow(gVariationsForm); }

TVariations* VariationsIfMade() { return gVariationsForm.data(); }

}  // namespace qtx
