/*
 * Passes levels edits from boxes, arrows, bars, pickers and files to the model, then copies the
 * model's values back into the controls. ShowLevels binds the model to a document, and FormShow
 * and Init prepare both sides; AutoAdjust does the same work without showing the window.
 * RefreshControls is the way back from model to controls, and f_CanChange is false while it runs
 * so that its writes are not taken for user edits. OK commits and Cancel reverts in the model
 * before the window closes.
 */
#include "tools/forms/levels_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "document/forms/form_storage.h"
#include "gr32/qimage_view.h"
#include "os/folders.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "tools/forms/tool_windows.h"
#include "services/forms/help_context.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/spin_edit.h"

namespace qtx {

namespace {

// The bars: 400 pixels of span between borders of 3.
constexpr int kBarWidth = 406;
constexpr int kBarHeight = 20;
constexpr int kHistogramWidth = 410, kHistogramHeight = 160;

// A bitmap shown as it is, its alpha bytes ignored.
QImage OpaqueView(const TBitmap32& bmp) {
  // A null image draws nothing, so a bar whose bitmap is still empty paints blank.
  if (bmp.Empty()) return {};
  // The image borrows the bitmap's memory, four bytes a pixel, so a row of a 406 pixel bar takes
  // 1624 bytes. It must not outlive the bitmap or a resize of it; a caller that keeps the picture
  // has to copy it, as ShowHistogram does.
  return QImage(reinterpret_cast<const uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(),
                static_cast<qsizetype>(bmp.Width()) * 4, QImage::Format_RGB32);
}

// A level is a byte value, hence 0 to 255. Boxes start at 0, and the constructor raises the two
// high ones to 255.
QSpinBox* LevelBox(QWidget* parent, const char* name) {
  auto* box = new TSpinEdit(parent, name, 0, 255, 0);
  box->setFixedWidth(64);
  return box;
}

QToolButton* FlatButton(QWidget* parent, const char* name, const char* hint, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setCheckable(true);
  b->setAutoRaise(true);
  b->setIcon(icon);
  b->setIconSize(QSize(20, 20));
  return b;
}

// A histogram on a linear or a logarithmic scale.
QIcon ScaleIcon(bool logarithmic) {
  QPixmap p(20, 20);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(Qt::black, 1));
  g.drawLine(2, 18, 18, 18);
  g.drawLine(2, 18, 2, 2);
  QPainterPath curve;
  curve.moveTo(3, 17);
  // Both curves run from t = 0 at x = 3 to t = 1 at x = 18, and both end at y = 3, since log1p(20)
  // equals log(21). Between the ends they part: at x = 6, t is 0.2, which puts the straight line
  // at 14.2 and the logarithmic one near 9.6.
  for (int x = 3; x <= 18; ++x) {
    const double t = (x - 3) / 15.0;
    const double y = logarithmic ? std::log1p(t * 20) / std::log(21.0) : t;
    curve.lineTo(x, 17 - 14 * y);
  }
  g.setPen(QPen(QColor(40, 80, 200), 1.5));
  g.drawPath(curve);
  return QIcon(p);
}

// A dropper with a drop of the picker's colour.
QIcon PickerIcon(QColor colour) {
  QPixmap p(20, 20);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(Qt::black, 1.2));
  g.drawLine(QPointF(5, 15), QPointF(14, 6));
  g.setBrush(Qt::black);
  g.drawEllipse(QPointF(15, 5), 2.5, 2.5);
  // Drawn last, so the drop covers the end of the stem. The black pen still outlines it, which
  // keeps the white drop visible on a light button.
  g.setBrush(colour);
  g.drawEllipse(QPointF(5.5, 14.5), 4, 4);
  return QIcon(p);
}

}  // namespace

// ---------------------------------------------------------------- TLevelsBar

void TLevelsBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Reads the bitmap anew at each paint, so after the model has redrawn it a plain update() is
  // enough.
  if (Bitmap) p.drawImage(0, 0, OpaqueView(*Bitmap));
}

void TLevelsBar::mousePressEvent(QMouseEvent* e) {
  // The position is cut to whole pixels, 12.7 becoming 12. A callback that was not set is skipped.
  if (e->button() == Qt::LeftButton && MouseDown) MouseDown(int(e->position().x()));
}

void TLevelsBar::mouseMoveEvent(QMouseEvent* e) {
  // With mouse tracking on, this also reports moves without a pressed button; the form sorts them
  // out by the model's f_Drawing.
  if (MouseMove) MouseMove(int(e->position().x()));
}

void TLevelsBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && MouseUp) MouseUp();
}

// ---------------------------------------------------------------- TUpDown

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
  Up = new QToolButton(this);
  Up->setObjectName("Up");
  Up->setArrowType(Qt::UpArrow);
  Down = new QToolButton(this);
  Down->setObjectName("Down");
  Down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {Up, Down}) {
    b->setFixedSize(18, 12);
    b->setAutoRepeat(true);
  }
  // Each step of an arrow (held down, it repeats) ends as a release.
  connect(Up, &QToolButton::clicked, this, [this] {
    // Step comes first, so that a handler of Released finds the new position already taken over
    // through Click.
    Step(1);
    emit Released();
  });
  connect(Down, &QToolButton::clicked, this, [this] {
    Step(-1);
    emit Released();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Up);
  layout->addWidget(Down);
}

void TUpDown::SetRange(int min, int max) {
  FMin = min;
  FMax = max;
  // Pulls the present position into the new range: with 1 to 100, a position of 0 becomes 1.
  SetPosition(FPosition);
}

// Emits nothing, so the form can set the arrows from the model without an echo. The lower limit
// must not exceed the upper one, as std::clamp requires.
void TUpDown::SetPosition(int position) { FPosition = std::clamp(position, FMin, FMax); }

void TUpDown::Step(int delta) {
  const int old = FPosition;
  SetPosition(FPosition + delta);
  // At an end of the range the position stays and no Click is sent: Up at 100 of 1 to 100 changes
  // nothing, though the button still sends Released.
  if (FPosition != old) emit Click();
}

// ---------------------------------------------------------------- the window

TfrmQTXLevelsTool::TfrmQTXLevelsTool(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("frmQTXLevelsTool");
  setWindowTitle("Levels");
  SetHelpContext(this, kHelpLevels);
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Not modal, so the program's other windows stay usable while it is open.
  setModal(false);

  cmbbxChannel = new QComboBox(this);
  cmbbxChannel->setObjectName("cmbbxChannel");
  // The order matters: ChangeLevelsChannel passes the index of the entry to the model as the
  // channel.
  cmbbxChannel->addItems({"Value", "Red", "Green", "Blue"});
  btnResetChannel = new QPushButton("Reset &Channel", this);
  btnResetChannel->setObjectName("btnResetChannel");
  btnResetChannel->setAutoDefault(false);
  spdbtnLinearHistogram = FlatButton(this, "spdbtnLinearHistogram", "Linear", ScaleIcon(false));
  spdbtnLogarithmicHistogram = FlatButton(this, "spdbtnLogarithmicHistogram", "Logarithmic", ScaleIcon(true));
  // Auto-exclusive buttons of one parent release each other. The pickers are left out of this,
  // because with them it must be possible to have none down.
  spdbtnLinearHistogram->setAutoExclusive(true);
  spdbtnLogarithmicHistogram->setAutoExclusive(true);
  spdbtnLinearHistogram->setChecked(true);

  pnlHistogramHolder = new QFrame(this);
  pnlHistogramHolder->setObjectName("pnlHistogramHolder");
  pnlHistogramHolder->setFrameShape(QFrame::StyledPanel);
  pnlHistogramHolder->setFixedSize(kHistogramWidth, kHistogramHeight);
  imgHistogram = new QLabel(pnlHistogramHolder);
  imgHistogram->setObjectName("imgHistogram");
  imgHistogram->setScaledContents(true);
  // Leaves a 400 x 152 picture inside the 410 x 160 frame; the pixmap is stretched to that size.
  imgHistogram->setGeometry(5, 4, kHistogramWidth - 10, kHistogramHeight - 8);

  auto bold = [this](const char* text) {
    auto* l = new QLabel(text, this);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  // Makes a frame with a bar inside it, two pixels in from each side, and stores the bar through
  // the reference in the member given.
  auto barArea = [this](const char* panel, const char* bar, TLevelsBar*& out) {
    auto* frame = new QFrame(this);
    frame->setObjectName(panel);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFixedSize(kBarWidth + 4, kBarHeight + 4);
    out = new TLevelsBar(frame);
    out->setObjectName(bar);
    out->setGeometry(2, 2, kBarWidth, kBarHeight);
    out->setMouseTracking(true);
    return frame;
  };
  pnlInputArea = barArea("pnlInputArea", "imgInputBar", imgInputBar);
  pnlOutputArea = barArea("pnlOutputArea", "imgOutputBar", imgOutputBar);
  // The bars hold the addresses of the model's bitmaps, so these two members must stay the same
  // objects for as long as the bars can paint.
  imgInputBar->Bitmap = &Model.InputBar;
  imgOutputBar->Bitmap = &Model.OutputBar;

  updwnLevelsLowInput = LevelBox(this, "updwnLevelsLowInput");
  updwnLevelsHighInput = LevelBox(this, "updwnLevelsHighInput");
  updwnLevelsLowOutput = LevelBox(this, "updwnLevelsLowOutput");
  updwnLevelsHighOutput = LevelBox(this, "updwnLevelsHighOutput");
  // Set before the signals are connected, so no edit reaches the model from here.
  updwnLevelsHighInput->setValue(255);
  updwnLevelsHighOutput->setValue(255);
  // Typed gammas are taken as well (edtLevelsGammaEditingFinished), as the
  // other level boxes take typed levels, by the same rules: a gamma past the
  // arrows' range becomes its nearest end. The arrows beside it step it.
  edtLevelsGamma = new TFloatSpinEdit(this);
  edtLevelsGamma->setObjectName("edtLevelsGamma");
  edtLevelsGamma->setButtonSymbols(QAbstractSpinBox::NoButtons);
  edtLevelsGamma->setDecimals(2);
  edtLevelsGamma->setRange(0.1, 10);
  edtLevelsGamma->setValue(1);
  edtLevelsGamma->setFixedWidth(48);
  edtLevelsGamma->setAlignment(Qt::AlignRight);
  // The text last written by the program; edtLevelsGammaEditingFinished compares with it to tell
  // typing from merely leaving the box.
  FGammaShown = edtLevelsGamma->text();
  updwnLevelsGamma = new TUpDown(this);
  updwnLevelsGamma->setObjectName("updwnLevelsGamma");
  // The ends and the start line up with the box: 1, 10 and 100 here beside gammas of 0.1, 1 and
  // 10. The conversion itself is left to the model.
  updwnLevelsGamma->SetRange(1, 100);
  updwnLevelsGamma->SetPosition(10);

  btbtnOK = new QPushButton("OK", this);
  btbtnOK->setObjectName("btbtnOK");
  btbtnOK->setDefault(true);
  btbtnCancel = new QPushButton("Cancel", this);
  btbtnCancel->setObjectName("btbtnCancel");
  btnResetLevelsTool = new QPushButton("&Reset All", this);
  btnResetLevelsTool->setObjectName("btnResetLevelsTool");
  btnResetLevelsTool->setToolTip("Reset all channels");
  btnAutoAdjustment = new QPushButton("&Auto", this);
  btnAutoAdjustment->setObjectName("btnAutoAdjustment");
  btnAutoAdjustment->setToolTip("Adjust levels automatically");
  btnLoad = new QPushButton("&Open", this);
  btnLoad->setObjectName("btnLoad");
  btnSave = new QPushButton("&Save", this);
  btnSave->setObjectName("btnSave");
  // Without this, Enter would press whichever of these buttons has the focus instead of OK.
  for (QPushButton* b : {btbtnCancel, btnResetLevelsTool, btnAutoAdjustment, btnLoad, btnSave})
    b->setAutoDefault(false);

  ToolBar = new QWidget(this);
  ToolBar->setObjectName("ToolBar");
  tlbtnBlackPicker = FlatButton(ToolBar, "tlbtnBlackPicker", "Pick black point", PickerIcon(Qt::black));
  tlbtnGrayPicker = FlatButton(ToolBar, "tlbtnGrayPicker", "Pick gray point", PickerIcon(QColor(128, 128, 128)));
  tlbtnWhitePicker = FlatButton(ToolBar, "tlbtnWhitePicker", "Pick white point", PickerIcon(Qt::white));
  auto* pickers = new QHBoxLayout(ToolBar);
  pickers->setContentsMargins(0, 0, 0, 0);
  pickers->addWidget(tlbtnBlackPicker);
  pickers->addWidget(tlbtnGrayPicker);
  pickers->addWidget(tlbtnWhitePicker);

  chckbxPreview = new QCheckBox("&Preview", this);
  chckbxPreview->setObjectName("chckbxPreview");
  chckbxPreview->setChecked(true);

  // --- layout ---
  auto* channelRow = new QHBoxLayout;
  channelRow->addWidget(new QLabel("Channel:", this));
  channelRow->addWidget(cmbbxChannel);
  channelRow->addWidget(btnResetChannel);
  channelRow->addStretch();
  channelRow->addWidget(spdbtnLinearHistogram);
  channelRow->addWidget(spdbtnLogarithmicHistogram);

  auto* inputRow = new QHBoxLayout;
  inputRow->addWidget(updwnLevelsLowInput);
  inputRow->addStretch();
  inputRow->addWidget(edtLevelsGamma);
  inputRow->addWidget(updwnLevelsGamma);
  inputRow->addStretch();
  inputRow->addWidget(updwnLevelsHighInput);
  // Tab goes along the rows as they stand: black, gamma, white.
  QWidget::setTabOrder(updwnLevelsLowInput, edtLevelsGamma);
  QWidget::setTabOrder(edtLevelsGamma, updwnLevelsHighInput);
  QWidget::setTabOrder(updwnLevelsHighInput, updwnLevelsLowOutput);
  QWidget::setTabOrder(updwnLevelsLowOutput, updwnLevelsHighOutput);
  auto* outputRow = new QHBoxLayout;
  outputRow->addWidget(updwnLevelsLowOutput);
  outputRow->addStretch();
  outputRow->addWidget(updwnLevelsHighOutput);

  auto* left = new QVBoxLayout;
  left->addLayout(channelRow);
  left->addWidget(pnlHistogramHolder);
  left->addSpacing(4);
  left->addWidget(bold("Input Levels"));
  left->addWidget(pnlInputArea);
  left->addLayout(inputRow);
  left->addSpacing(4);
  left->addWidget(bold("Output Levels"));
  left->addWidget(pnlOutputArea);
  left->addLayout(outputRow);
  left->addStretch();

  auto* right = new QVBoxLayout;
  for (QPushButton* b : {btbtnOK, btbtnCancel}) right->addWidget(b);
  right->addSpacing(10);
  for (QPushButton* b : {btnResetLevelsTool, btnAutoAdjustment}) right->addWidget(b);
  right->addSpacing(10);
  for (QPushButton* b : {btnLoad, btnSave}) right->addWidget(b);
  right->addStretch();
  right->addWidget(ToolBar, 0, Qt::AlignHCenter);
  right->addSpacing(6);
  right->addWidget(chckbxPreview);

  auto* main = new QHBoxLayout(this);
  main->addLayout(left);
  main->addSpacing(12);
  main->addLayout(right);
  resize(581, 399);

  // --- events ---
  connect(cmbbxChannel, &QComboBox::currentIndexChanged, this, [this] { ChangeLevelsChannel(); });
  connect(btnResetChannel, &QPushButton::clicked, this, [this] { ResetChannel(); });
  connect(btnResetLevelsTool, &QPushButton::clicked, this, [this] { ResetLevelsTool(); });
  connect(btnAutoAdjustment, &QPushButton::clicked, this, [this] { btnAutoAdjustmentClick(); });
  for (QToolButton* b : {spdbtnLinearHistogram, spdbtnLogarithmicHistogram})
    connect(b, &QToolButton::clicked, this, [this] { ChangeHistogramType(); });
  // The signal clicked is not sent for setChecked, so ChangeActivePicker and Init can move the
  // buttons without coming back here.
  for (QToolButton* b : {tlbtnBlackPicker, tlbtnGrayPicker, tlbtnWhitePicker})
    connect(b, &QToolButton::clicked, this, [this, b] { ChangeActivePicker(b); });
  connect(chckbxPreview, &QCheckBox::clicked, this, [this] { chckbxPreviewClick(); });
  connect(btbtnOK, &QPushButton::clicked, this, [this] { btbtnOKClick(); });
  connect(btbtnCancel, &QPushButton::clicked, this, [this] { btbtnCancelClick(); });
  connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  // The signal valueChanged does fire for values set by code, which is why LevelEdited tests
  // f_CanChange.
  connect(updwnLevelsLowInput, &QSpinBox::valueChanged, this, [this] { edtLevelsLowInputChange(); });
  connect(updwnLevelsHighInput, &QSpinBox::valueChanged, this, [this] { edtLevelsHighInputChange(); });
  connect(updwnLevelsLowOutput, &QSpinBox::valueChanged, this, [this] { edtLevelsLowOutputChange(); });
  connect(updwnLevelsHighOutput, &QSpinBox::valueChanged, this, [this] { edtLevelsHighOutputChange(); });
  connect(updwnLevelsGamma, &TUpDown::Click, this, [this] { updwnLevelsGammaClick(); });
  // Click stores the new gamma and Released renders it, so both connections are needed for one
  // step of the arrows.
  connect(updwnLevelsGamma, &TUpDown::Released, this, [this] { updwnLevelsGammaMouseUp(); });
  connect(edtLevelsGamma, &QAbstractSpinBox::editingFinished, this, [this] { edtLevelsGammaEditingFinished(); });

  imgInputBar->MouseDown = [this](int x) { imgInputBarMouseDown(x); };
  imgInputBar->MouseMove = [this](int x) { imgInputBarMouseMove(x); };
  imgInputBar->MouseUp = [this] { imgInputBarMouseUp(); };
  imgOutputBar->MouseDown = [this](int x) { imgOutputBarMouseDown(x); };
  imgOutputBar->MouseMove = [this](int x) { imgOutputBarMouseMove(x); };
  imgOutputBar->MouseUp = [this] { imgOutputBarMouseUp(); };

  FStorage = std::make_unique<TFormStorage>("TfrmQTXLevelsTool");
  FStorage->Restore(this);
}

TfrmQTXLevelsTool::~TfrmQTXLevelsTool() {
  // The form is stored while its controls still exist.
  FStorage->Store(this);
  Model.FormClose();
}

// ---------------------------------------------------------------- callers

bool TfrmQTXLevelsTool::ShowLevels() {
  // Without a document to bind to, the window is neither opened nor brought forward.
  if (!Model.Bind()) return false;
  if (isVisible()) {
    // Calling show() on a visible window sends no show event, so the set-up has to be called
    // directly. A hidden window gets it through showEvent.
    FormShow();  // bound anew while open
    raise();
  } else {
    show();
  }
  return true;
}

bool TfrmQTXLevelsTool::AutoAdjust() {
  if (!Model.Bind()) return false;
  // The window may never have been shown, so the model still needs the bar sizes, the scale and
  // the Preview state from Init before it can adjust.
  Init();
  btnAutoAdjustmentClick();
  Model.Commit();
  return true;
}

bool TfrmQTXLevelsTool::PickAt(int x, int y) {
  // The model has its own Preview flag and does not see the check box, so the flag is brought up
  // to date before calls that may render.
  Model.Preview = chckbxPreview->isChecked();
  // A pick the model did not take leaves the controls as they are.
  if (!Model.PickAt(x, y)) return false;
  RefreshControls(luAll);
  return true;
}

void TfrmQTXLevelsTool::LevelsColorPicked(TColor32 color) {
  Model.Preview = chckbxPreview->isChecked();
  Model.LevelsColorPicked(color);
  RefreshControls(luAll);
}

void TfrmQTXLevelsTool::DocumentActivated() {
  // With no levels tool there is no session that could follow the change of document.
  if (!Model.HasTool()) return;
  Model.Preview = chckbxPreview->isChecked();
  Model.DocumentActivated();
  RefreshControls(luAll);
}

// ---------------------------------------------------------------- the work

void TfrmQTXLevelsTool::FormShow() {
  // Shown without ShowLevels: bound to the active document now.
  if (!Model.Document() && !Model.Bind()) return;
  Model.FormShow();
  Init();
  // Decided after the model is bound and prepared, because the model says whether pickers are
  // offered.
  ToolBar->setVisible(Model.PickersOffered());
}

void TfrmQTXLevelsTool::Init() {
  // Everything the model takes from the window (bar widths, button colour, histogram scale,
  // Preview) is handed over before Model.Init runs.
  Model.InputBarWidth = imgInputBar->width();
  Model.OutputBarWidth = imgOutputBar->width();
  // The top byte is the alpha, forced to 255 so that the colour is opaque.
  Model.ButtonFace = palette().color(QPalette::Button).rgb() | 0xFF000000u;
  Model.HistogramScale =
      spdbtnLogarithmicHistogram->isChecked() ? QTX_HISTOGRAM_SCALE_LOGARITHMIC : QTX_HISTOGRAM_SCALE_LINEAR;
  Model.Preview = chckbxPreview->isChecked();
  // Keeps the jump to the first channel from running ChangeLevelsChannel on a model that is not
  // yet initialised.
  f_CanChange = false;
  cmbbxChannel->setCurrentIndex(0);
  f_CanChange = true;
  Model.Init();
  ShowHistogram();
  RefreshControls(luAll);
  for (QToolButton* b : {tlbtnBlackPicker, tlbtnGrayPicker, tlbtnWhitePicker}) b->setChecked(false);
}

void TfrmQTXLevelsTool::levels_update(int a_update) {
  if (!Model.HasTool()) return;
  // The model goes first, since the controls are then filled from its tool with the same set of
  // flags.
  Model.levels_update(a_update);
  RefreshControls(a_update);
}

void TfrmQTXLevelsTool::RefreshControls(int a_update) {
  // The reference below is taken from the tool's pointer, so the tool must exist.
  if (!Model.HasTool()) return;
  const TQTXLevelsTool32& tool = *Model.f_LevelsTool;
  // Each setValue below fires valueChanged. Without this flag LevelEdited would write the values
  // back one by one and render after each of them.
  f_CanChange = false;
  // Whatever happens, the boxes react again afterwards.
  struct TRestore {
    bool& Flag;
    // Sets the flag to true rather than to its former value, so a caller that had cleared it finds
    // it set afterwards.
    ~TRestore() { Flag = true; }
  } restore{f_CanChange};
  // The argument is a set of bits: luAll refreshes every box, luGamma the gamma alone, and 0 just
  // repaints the two bars.
  if (a_update & luLowInput) updwnLevelsLowInput->setValue(tool.prty_Levels_Low_Input());
  if (a_update & luGamma) {
    updwnLevelsGamma->SetPosition(Model.GammaPosition());
    ShowGamma();
  }
  if (a_update & luHighInput) updwnLevelsHighInput->setValue(tool.prty_Levels_High_Input());
  if (a_update & luLowOutput) updwnLevelsLowOutput->setValue(tool.prty_Levels_Low_Output());
  if (a_update & luHighOutput) updwnLevelsHighOutput->setValue(tool.prty_Levels_High_Output());
  imgInputBar->update();
  imgOutputBar->update();
}

void TfrmQTXLevelsTool::ExecuteQTXLevels() {
  Model.Preview = chckbxPreview->isChecked();
  Model.ExecuteQTXLevels();
}

void TfrmQTXLevelsTool::btnAutoAdjustmentClick() {
  Model.Preview = chckbxPreview->isChecked();
  Model.btnAutoAdjustmentClick();
  RefreshControls(luAll);
}

void TfrmQTXLevelsTool::ShowHistogram() {
  // Before there is a histogram the label keeps what it shows.
  if (!Model.f_Histogram) return;
  // The copy is needed because OpaqueView only borrows the map's pixels, which the model may
  // redraw later.
  imgHistogram->setPixmap(QPixmap::fromImage(OpaqueView(Model.f_Histogram->f_HistogramMap).copy()));
}

// ---------------------------------------------------------------- handlers

void TfrmQTXLevelsTool::ChangeLevelsChannel() {
  // Leaves out the index change made by Init.
  if (!f_CanChange || !Model.HasTool()) return;
  Model.ChangeLevelsChannel(cmbbxChannel->currentIndex());
  // The boxes show one channel's levels, so a change of channel replaces all of them, and the
  // histogram too.
  RefreshControls(luAll);
  ShowHistogram();
}

void TfrmQTXLevelsTool::ResetChannel() {
  Model.Preview = chckbxPreview->isChecked();
  Model.ResetChannel();
  RefreshControls(luAll);
}

void TfrmQTXLevelsTool::ResetLevelsTool() {
  Model.Preview = chckbxPreview->isChecked();
  Model.ResetLevelsTool();
  RefreshControls(luAll);
}

void TfrmQTXLevelsTool::ChangeHistogramType() {
  // Two exclusive buttons, so one test is enough: not logarithmic means linear.
  Model.ChangeHistogramType(spdbtnLogarithmicHistogram->isChecked() ? QTX_HISTOGRAM_SCALE_LOGARITHMIC
                                                                     : QTX_HISTOGRAM_SCALE_LINEAR);
  ShowHistogram();
}

void TfrmQTXLevelsTool::ChangeActivePicker(QToolButton* pressed) {
  TLevelsActivePicker picker = lapNone;
  // The button has already toggled itself when clicked arrives. Pressing Black while Gray is down
  // finds Black checked and arms it; pressing Black once more finds it unchecked, and lapNone
  // disarms the pickers.
  if (pressed->isChecked())
    picker = pressed == tlbtnBlackPicker ? lapBlack : pressed == tlbtnGrayPicker ? lapGray : lapWhite;
  Model.ChangeActivePicker(picker);
  // Exactly the button of the armed picker is down.
  tlbtnBlackPicker->setChecked(picker == lapBlack);
  tlbtnGrayPicker->setChecked(picker == lapGray);
  tlbtnWhitePicker->setChecked(picker == lapWhite);
}

void TfrmQTXLevelsTool::chckbxPreviewClick() {
  Model.Preview = chckbxPreview->isChecked();
  // Switching Preview on renders the present levels at once. Switching it off only changes the
  // flag here.
  if (Model.Preview && Model.HasTool()) Model.ShowLevelsResult();
}

void TfrmQTXLevelsTool::btbtnOKClick() {
  Model.Preview = chckbxPreview->isChecked();
  // Commit must come before FormClose, which closes the dialog without deciding anything about the
  // picture.
  Model.Commit();
  FormClose();
}

void TfrmQTXLevelsTool::btbtnCancelClick() {
  Model.Cancel();
  FormClose();
}

// Esc calls reject, so it takes the same path as the Cancel button. FormClose ends in
// QDialog::done, not in reject, so the two do not call each other in a circle.
void TfrmQTXLevelsTool::reject() { btbtnCancelClick(); }

void TfrmQTXLevelsTool::closeEvent(QCloseEvent* e) {
  // Replaces the base class's handling, which would go through reject. Closing by the title bar
  // therefore calls neither Commit nor Cancel here and leaves the end of the session to
  // Model.FormClose.
  Model.FormClose();
  FStorage->Store(this);
  e->accept();
}

void TfrmQTXLevelsTool::FormClose() {
  FStorage->Store(this);
  // Cancel ends with Accepted too, so the dialog's result does not tell the two apart; the picture
  // was settled before this call.
  QDialog::done(QDialog::Accepted);
}

void TfrmQTXLevelsTool::showEvent(QShowEvent* e) {
  // Not when the window comes back from being minimised.
  if (!e->spontaneous()) FormShow();
  QDialog::showEvent(e);
}

void TfrmQTXLevelsTool::LevelEdited(QSpinBox* box) {
  // Drops the changes that RefreshControls itself makes.
  if (!f_CanChange || !Model.HasTool()) return;
  const int v = box->value();
  // The box passed in matches one of the four, so a single level is set. The boxes are not written
  // back, which leaves the user's typing alone.
  if (box == updwnLevelsLowInput) Model.SetLowInput(v);
  if (box == updwnLevelsHighInput) Model.SetHighInput(v);
  if (box == updwnLevelsLowOutput) Model.SetLowOutput(v);
  if (box == updwnLevelsHighOutput) Model.SetHighOutput(v);
  imgInputBar->update();
  imgOutputBar->update();
  ExecuteQTXLevels();
}

void TfrmQTXLevelsTool::edtLevelsLowInputChange() { LevelEdited(updwnLevelsLowInput); }
void TfrmQTXLevelsTool::edtLevelsHighInputChange() { LevelEdited(updwnLevelsHighInput); }
void TfrmQTXLevelsTool::edtLevelsLowOutputChange() { LevelEdited(updwnLevelsLowOutput); }
void TfrmQTXLevelsTool::edtLevelsHighOutputChange() { LevelEdited(updwnLevelsHighOutput); }

void TfrmQTXLevelsTool::imgInputBarMouseDown(int X) {
  Model.InputBarMouseDown(X);
  // During a drag only the bars are repainted; the boxes get their new values on release.
  RefreshControls(0);
}

void TfrmQTXLevelsTool::imgInputBarMouseMove(int X) {
  // Tracking sends moves without a button as well; f_Drawing lets through those of a drag.
  if (!Model.f_Drawing) return;
  Model.InputBarMouseMove(X);
  RefreshControls(0);
}

void TfrmQTXLevelsTool::imgInputBarMouseUp() {
  // A release without a drag in progress must not render.
  if (!Model.f_Drawing) return;
  Model.Preview = chckbxPreview->isChecked();
  Model.InputBarMouseUp();
  RefreshControls(luAll);
}

void TfrmQTXLevelsTool::imgOutputBarMouseDown(int X) {
  Model.OutputBarMouseDown(X);
  RefreshControls(0);
}

void TfrmQTXLevelsTool::imgOutputBarMouseMove(int X) {
  // Both bars test the same flag. They do not mix, as Qt sends the moves of a drag to the widget
  // where the button went down.
  if (!Model.f_Drawing) return;
  Model.OutputBarMouseMove(X);
  RefreshControls(0);
}

void TfrmQTXLevelsTool::imgOutputBarMouseUp() {
  if (!Model.f_Drawing) return;
  Model.Preview = chckbxPreview->isChecked();
  Model.OutputBarMouseUp();
  RefreshControls(luAll);
}

void TfrmQTXLevelsTool::updwnLevelsGammaMouseUp() { ExecuteQTXLevels(); }

void TfrmQTXLevelsTool::updwnLevelsGammaClick() {
  if (!f_CanChange || !Model.HasTool()) return;
  // Takes over the new gamma without rendering; the Released that follows the step does that.
  Model.SetGammaPosition(updwnLevelsGamma->Position());
  ShowGamma();
  imgInputBar->update();
}

void TfrmQTXLevelsTool::ShowGamma() {
  // Without a tool the neutral gamma of 1 is shown.
  edtLevelsGamma->setValue(Model.f_LevelsTool ? Model.f_LevelsTool->prty_Levels_Gamma() : 1.0);
  // Read back from the box, because it rounds to two decimals: a gamma of 1.234 is remembered as
  // the text for 1.23.
  FGammaShown = edtLevelsGamma->text();
}

void TfrmQTXLevelsTool::edtLevelsGammaEditingFinished() {
  if (!f_CanChange || !Model.HasTool()) return;
  // The box holds a gamma of its range once the typing is confirmed.
  const QString typed = edtLevelsGamma->text();
  // Comparing texts rather than numbers keeps the finer value: with 1.234 shown as 1.23, leaving
  // the box untouched would otherwise set the gamma to 1.23 and render again.
  if (typed == FGammaShown) return;  // left without a change
  // A text the model refuses changes no level and starts no render.
  if (!Model.SetGammaText(typed.toStdString())) return;
  // Writes the accepted gamma to the box and the arrows and remembers its text, so leaving the box
  // after Enter finds no change.
  RefreshControls(luGamma);
  ExecuteQTXLevels();
}

// ---------------------------------------------------------------- files

namespace {

// The user's levels files.
constexpr const char* kLevelsFiles = "Levels";

// Shared by opening and saving, so both begin in the same folder with the same filter. The default
// suffix turns a typed "day" into "day.lve".
void PrepareFileDialog(QFileDialog& dialog) {
  dialog.setNameFilter(Q(TranslatedFileTypes("Levels (*.lve)")));
  dialog.setDefaultSuffix("lve");
  dialog.setDirectory(UserFilesFolder(kLevelsFiles));
}

}  // namespace

void TfrmQTXLevelsTool::btnLoadClick() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  PrepareFileDialog(dialog);
  const QString name = ChosenFile(dialog);
  // No file was chosen, so the levels stay as they are.
  if (name.isEmpty()) return;
  Model.Preview = chckbxPreview->isChecked();
  std::string error;
  // On failure the model's message is shown and the controls are not refreshed.
  if (!Model.LoadLevelsFile(name.toStdString(), error)) {
    ShowError(this, QString::fromStdString(error));
    return;
  }
  RefreshControls(luAll);
}

void TfrmQTXLevelsTool::btnSaveClick() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  PrepareFileDialog(dialog);
  const QString name = ChosenFile(dialog);
  if (name.isEmpty()) return;
  std::string error;
  // UserFileSaved is told of the file only once it has been written.
  if (!Model.SaveLevelsFile(name.toStdString(), error))
    ShowError(this, QString::fromStdString(error));
  else
    UserFileSaved(kLevelsFiles, name);
}

TfrmQTXLevelsTool& frmQTXLevelsTool() {
  // The static pointer becomes null if the window is destroyed, so a later call does not meet a
  // dead one.
  static QPointer<TfrmQTXLevelsTool> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
