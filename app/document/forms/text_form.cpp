/*
 * A modeless dialog that edits one text layer by carrying the state of its controls into FTool and
 * letting the tool draw. FormShow begins the edit and fills the controls; after that the handlers
 * store what changed and start a half second timer, so that quick changes share one redraw.
 * FLoading is raised while code sets the controls, and handlers that would fire then return at
 * once. OK, Cancel and the close button meet in done(), which settles a waiting redraw, sets
 * FlagOK and ends the edit. Alignment, shadow direction and texture have no control that holds
 * them and go straight to the tool.
 */
#include "document/forms/text_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/forms/picture_dialogs.h"
#include "document/forms/bitmap_view.h"
#include "document/forms/color_button.h"
#include "document/forms/form_storage.h"
#include "document/forms/view_form.h"
#include "document/picture_helpers.h"
#include "gr32/qimage_view.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "text/text_raster.h"
#include "tools/forms/tool_windows.h"
#include "services/help_contexts.h"
#include "services/forms/language_controller.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/spin_edit.h"

namespace qtx {

namespace {

// The glyph pictures of the alignment and direction buttons.
QIcon GlyphIcon(const std::function<void(QPainter&)>& draw) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen takes the palette's colour at this moment; an icon made earlier does not follow a
  // later palette change.
  p.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 1.6));
  draw(p);
  return QIcon(pm);
}

QIcon AlignGlyph() {
  return GlyphIcon([](QPainter& p) {
    // Four lines at heights 3, 6.3, 9.6 and 12.9. The even ones run from 2 to 14 and the odd ones
    // from 4 to 12, so both kinds are centred on 8.
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(i % 2 ? 4 : 2, 3 + i * 3.3), QPointF(i % 2 ? 12 : 14, 3 + i * 3.3));
  });
}

// An arrow from the centre toward (dx, dy); (0, 0) a dot (shadow behind).
QIcon DirectionGlyph(int dx, int dy) {
  return GlyphIcon([dx, dy](QPainter& p) {
    const QPointF c(8, 8);
    if (dx == 0 && dy == 0) {
      p.setBrush(p.pen().color());
      p.drawEllipse(c, 3, 3);
      return;
    }
    // For (1, 1) the tip is at (13.5, 13.5) and the tail at (2.5, 2.5). The head is one horizontal
    // and one vertical stroke back from the tip, which suits diagonals only: with dx or dy 0 one
    // stroke would have no length.
    const QPointF tip(8 + dx * 5.5, 8 + dy * 5.5), tail(8 - dx * 5.5, 8 - dy * 5.5);
    p.drawLine(tail, tip);
    p.drawLine(tip, tip - QPointF(dx * 5, 0));
    p.drawLine(tip, tip - QPointF(0, dy * 5));
  });
}

// The pressed look of a style button: the platform's picture of it, then
// tinted (percent 50: half tint, half button).
constexpr int kTextStyleTintPercent = 50;

// One row for each of Button6 to Button10, as x and y with y growing downward, so {1, 1} points to
// the lower right. Both the icons and ButtonClick index this table, so a changed order moves
// picture and effect together.
const int kDirections[5][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 0}};

QSpinBox* SpinBox(int lo, int hi, QWidget* parent) {
  auto* s = new TSpinEdit(parent);
  // The range also limits values set by code: a stored shadow size of 300 would come to rest at
  // 200 in a box of 50 to 200.
  s->setRange(lo, hi);
  return s;
}

}  // namespace

// Blends the tint into some pixels of the image, in place. With flag true every pixel except those
// of the given colour is tinted, with flag false only those. The percent is the share of the old
// pixel that stays: for a tint of 200 and a pixel of 100, 25 gives 200 * 0.75 + 100 * 0.25 = 175,
// while 100 changes nothing. A percent outside 0 to 100 leaves the image as it was.
void TintButtonFace(QImage& image, QRgb colour, QRgb tint, bool flag, int percent) {
  if (percent < 0 || percent > 100) return;
  // Three bytes a pixel in the order red, green, blue, which the loop below relies on. The format
  // has no alpha, so the key is compared without it too.
  image = image.convertToFormat(QImage::Format_RGB888);
  const double d = percent / 100.0;
  const auto mix = [d](int t, int v) { return static_cast<int>(Round(t * (1 - d) + v * d)); };
  const QRgb key = colour & 0xFFFFFFu;
  for (int y = 0; y < image.height(); ++y) {
    uchar* px = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, px += 3) {
      const QRgb v = qRgb(px[0], px[1], px[2]) & 0xFFFFFFu;
      // The match is exact: a smoothed pixel at the edge of a letter differs from the key and
      // counts as background.
      if ((v != key) != flag) continue;
      px[0] = static_cast<uchar>(mix(qRed(tint), px[0]));
      px[1] = static_cast<uchar>(mix(qGreen(tint), px[1]));
      px[2] = static_cast<uchar>(mix(qBlue(tint), px[2]));
    }
  }
}

void TTextStyleButton::paintEvent(QPaintEvent* e) {
  if (!isChecked()) {
    QToolButton::paintEvent(e);
    return;
  }
  // The button as the style paints it, over the face colour, then tinted.
  const qreal ratio = devicePixelRatioF();
  // Sized in device pixels, so that the picture stays sharp: a 24 x 24 button at a ratio of 2 gets
  // a 48 x 48 image.
  QImage face(size() * ratio, QImage::Format_RGB32);
  face.setDevicePixelRatio(ratio);
  face.fill(palette().color(QPalette::Button));
  {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The inner block ends this painter before TintButtonFace replaces the image it paints on.
    QPainter painter(&face);
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
  }
  // The text colour is the one left out, so the letter keeps its colour while the face around it
  // moves halfway to the tint.
  TintButtonFace(face, palette().color(QPalette::ButtonText).rgb(), kTint, true, kTextStyleTintPercent);
  // Set again on the converted image; without the ratio it would be drawn at its size in device
  // pixels, too large for the button.
  face.setDevicePixelRatio(ratio);
  QPainter p(this);
  p.drawImage(QPoint(0, 0), face);
}

// Without a tool of its own the form works on the shared TextTool(). Either way it only borrows
// the tool, which is why the destructor has to detach from it. The controls must all exist before
// the stored settings are restored at the end, because restoring writes into them.
TTextForm::TTextForm(QWidget* parent, TTextTool* tool) : QDialog(parent), FTool(tool ? tool : &TextTool()) {
  setObjectName("TextForm");
  setWindowTitle("Text Parameters - Add a text to your image");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  SetHelpContext(this, kHelpText);

  PageControl = new QTabWidget(this);
  auto* textPage = new QWidget;
  auto* shadowPage = new QWidget;
  auto* texturePage = new QWidget;
  auto* optionsPage = new QWidget;
  PageControl->addTab(textPage, "Text");
  PageControl->addTab(shadowPage, "Shadow");
  PageControl->addTab(texturePage, "Texture");
  PageControl->addTab(optionsPage, "Options");
  BuildTextPage(textPage);
  BuildShadowPage(shadowPage);
  BuildTexturePage(texturePage);

  AntiAliasCheckBox = new QCheckBox("Anti-aliased", optionsPage);
  AntiAliasCheckBox->setObjectName("AntiAliasCheckBox");
  auto* options = new QVBoxLayout(optionsPage);
  options->addWidget(AntiAliasCheckBox);
  options->addStretch();
  // Unlike clicked, which the other check boxes use, toggled also fires when code sets the box.
  // That is why the restore below raises FLoading.
  connect(AntiAliasCheckBox, &QCheckBox::toggled, this, [this] { AntiAliasCheckBoxClick(); });

  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl);
  main->addLayout(buttons);

  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  Timer->setInterval(500);
  // One shot for each start, and a new start while it runs begins the half second again.
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });

  FTool->OnTextureChanged = [this] { ShowTexture(); };
  resize(360, 330);
  FStorage = std::make_unique<TFormStorage>("TTextForm");
  FStorage->AddBool("AntiAliasCheckBox.Checked", [this] { return AntiAliasCheckBox->isChecked(); },
                    [this](bool v) {
                      // The old value is put back rather than false, so that this may run inside
                      // another loading section without ending it early.
                      const bool loading = std::exchange(FLoading, true);
                      AntiAliasCheckBox->setChecked(v);
                      FLoading = loading;
                    });
  FStorage->Restore(this);
  // The handler was silent during the restore, so the tool is given the box's state here.
  FTool->AntiAlias = AntiAliasCheckBox->isChecked();
}

TTextForm::~TTextForm() {
  // A form destroyed in the middle of an edit still ends it. The timer stops first, so that no
  // redraw follows.
  if (FTool->Editing()) {
    Timer->stop();
    FTool->EndEdit();
  }
  // The callback holds this, and the tool may outlive the form.
  FTool->OnTextureChanged = nullptr;
  // The child widgets are still alive here, as QWidget deletes them after this body; the storage
  // reads the check box through its getter.
  FStorage->Store(this);
}

void TTextForm::BuildTextPage(QWidget* page) {
  Memo = new QPlainTextEdit(page);
  Memo->setObjectName("Memo");
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setPlaceholderText("Your text here...");
  Memo->setToolTip("Your text here...");
  // Without tracking the viewport would report moves only while a button is held, and eventFilter
  // could not refresh the tool tip as the mouse passes over.
  Memo->viewport()->setMouseTracking(true);
  Memo->viewport()->installEventFilter(this);
  Memo->setFont(QFont(QString::fromStdString(SubstituteFontFamily("Arial"))));
  connect(Memo, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });

  FontComboBox = new QComboBox(page);
  FontComboBox->setObjectName("FontComboBox");
  KeepCaptionUntranslated(FontComboBox);  // the fonts by their names
  for (const std::string& f : InstalledFontFamilies()) FontComboBox->addItem(QString::fromStdString(f));
  // Connected only after the list is filled. The first addItem already changes the current text,
  // and the handler would then read controls of this and the other pages that do not exist yet.
  connect(FontComboBox, &QComboBox::currentTextChanged, this, [this] { FontComboBoxChange(); });

  SizeComboBox = new QComboBox(page);
  SizeComboBox->setObjectName("SizeComboBox");
  SizeComboBox->setEditable(true);
  TakeTextAsTyped(*SizeComboBox);  // a typed 7 is 7, not the list's 70
  SizeComboBox->setToolTip("Font Size");
  for (const char* s : {"8", "10", "12", "14", "18", "22", "26", "32", "40", "48", "58", "70", "82", "96", "110", "124"})
    SizeComboBox->addItem(s);
  SizeComboBox->setCurrentText("22");
  connect(SizeComboBox, &QComboBox::currentTextChanged, this, [this] { SizeComboBoxChange(); });

  const char* captions[4] = {"B", "I", "U", "S"};
  const char* hints[4] = {"Bold", "Italic", "Underline", "Strikeout"};
  TTextStyleButton** styles[4] = {&Button1, &Button2, &Button3, &Button4};
  for (int i = 0; i < 4; ++i) {
    auto* b = new TTextStyleButton(page);
    b->setObjectName(QString("Button%1").arg(i + 1));
    b->setText(captions[i]);
    b->setToolTip(hints[i]);
    b->setCheckable(true);
    QFont f = b->font();
    f.setBold(i == 0);
    f.setItalic(i == 1);
    f.setUnderline(i == 2);
    f.setStrikeOut(i == 3);
    b->setFont(f);
    // The index is captured by value, so each button keeps its own entry of the table after the
    // loop has moved on.
    connect(b, &QToolButton::clicked, this, [this, i] {
      void (TTextForm::*click[4])() = {&TTextForm::Button1Click, &TTextForm::Button2Click, &TTextForm::Button3Click,
                                       &TTextForm::Button4Click};
      (this->*click[i])();
    });
    *styles[i] = b;
  }

  FontColor = new TColoredButton97(page);
  FontColor->setObjectName("FontColor");
  FontColor->setToolTip("Font Color");
  connect(FontColor, &QToolButton::clicked, this, [this] { FontColorClick(); });

  AlignMenu = new QMenu(this);
  mnLeft = AlignMenu->addAction("Align to the Left");
  mnCenter = AlignMenu->addAction("Align to the Center");
  mnRight = AlignMenu->addAction("Align to the Right");
  int tag = 1;
  for (QAction* a : {mnLeft, mnCenter, mnRight}) {
    // The tags run 1, 2, 3 for left, centre and right; mnCenterClick stores them as 0, 1, 2.
    connect(a, &QAction::triggered, this, [this, tag] { mnCenterClick(tag); });
    ++tag;
  }
  Button5 = new QToolButton(page);
  Button5->setObjectName("Button5");
  Button5->setToolTip("Aligns Text");
  Button5->setIcon(AlignGlyph());
  connect(Button5, &QToolButton::clicked, this, [this] { Button5Click(); });

  BorderCheckBox = new QCheckBox("Border", page);
  BorderCheckBox->setObjectName("BorderCheckBox");
  // clicked reports the user's clicks but not setChecked, so InitForm has to enable the colour
  // button by itself.
  connect(BorderCheckBox, &QCheckBox::clicked, this, [this] { BorderCheckBoxClick(); });
  BorderColor = new TColoredButton97(page);
  BorderColor->setObjectName("BorderColor");
  BorderColor->setToolTip("Border Color");
  BorderColor->setEnabled(false);
  connect(BorderColor, &QToolButton::clicked, this, [this] { BorderColorClick(); });

  auto* row = new QHBoxLayout;
  row->addWidget(FontComboBox, 1);
  row->addWidget(SizeComboBox);
  auto* tools = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
                     static_cast<QWidget*>(Button4), static_cast<QWidget*>(FontColor), static_cast<QWidget*>(Button5)})
    tools->addWidget(w);
  tools->addStretch();
  tools->addWidget(BorderCheckBox);
  tools->addWidget(BorderColor);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(row);
  layout->addLayout(tools);
  layout->addWidget(Memo, 1);
}

void TTextForm::BuildShadowPage(QWidget* page) {
  ShadowCheckBox = new QCheckBox("Shadow", page);
  ShadowCheckBox->setObjectName("ShadowCheckBox");
  connect(ShadowCheckBox, &QCheckBox::clicked, this, [this] { ShadowCheckBoxClick(); });
  ShadowGroup = new QGroupBox(page);
  ShadowGroup->setEnabled(false);
  ShadowColor = new TColoredButton97(ShadowGroup);
  ShadowColor->setObjectName("ShadowColor");
  ShadowColor->setToolTip("Shadow Color");
  connect(ShadowColor, &QToolButton::clicked, this, [this] { ShadowColorClick(); });
  QToolButton** dirs[5] = {&Button6, &Button7, &Button8, &Button9, &Button10};
  auto* directions = new QHBoxLayout;
  for (int i = 0; i < 5; ++i) {
    auto* b = new QToolButton(ShadowGroup);
    b->setObjectName(QString("Button%1").arg(i + 6));
    b->setToolTip("Shadow Direction");
    b->setIcon(DirectionGlyph(kDirections[i][0], kDirections[i][1]));
    const int tag = i + 1;
    connect(b, &QToolButton::clicked, this, [this, tag] { ButtonClick(tag); });
    directions->addWidget(b);
    *dirs[i] = b;
  }
  directions->addStretch();
  directions->addWidget(ShadowColor);
  // The offset boxes hold no sign. The side the shadow falls on is kept apart, in ShadowDirX and
  // ShadowDirY.
  XOffsetEdit = SpinBox(0, 1000, ShadowGroup);
  XOffsetEdit->setObjectName("XOffsetEdit");
  YOffsetEdit = SpinBox(0, 1000, ShadowGroup);
  YOffsetEdit->setObjectName("YOffsetEdit");
  TransparencyEdit = SpinBox(0, 100, ShadowGroup);
  TransparencyEdit->setObjectName("TransparencyEdit");
  TransparencyEdit->setSuffix(" %");
  ShadowSizeEdit = SpinBox(50, 200, ShadowGroup);
  ShadowSizeEdit->setObjectName("ShadowSizeEdit");
  ShadowSizeEdit->setSuffix(" %");
  SoftEdgeEdit = SpinBox(0, 20, ShadowGroup);
  SoftEdgeEdit->setObjectName("SoftEdgeEdit");
  XOffsetLabel = new QLabel("&X offset:", ShadowGroup);
  XOffsetLabel->setBuddy(XOffsetEdit);
  YOffsetLabel = new QLabel("&Y offset:", ShadowGroup);
  YOffsetLabel->setBuddy(YOffsetEdit);
  auto* grid = new QGridLayout;
  // Ties each label to its box and the method that hears of changes. The buddy makes the letter
  // after the ampersand a shortcut to the box. The two offset labels are members because
  // UpdateButton disables them along with their boxes.
  struct Row {
    QLabel* label;
    QSpinBox* box;
    void (TTextForm::*change)();
  };
  const Row rows[] = {{XOffsetLabel, XOffsetEdit, &TTextForm::XOffsetEditChange},
                      {YOffsetLabel, YOffsetEdit, &TTextForm::YOffsetEditChange},
                      {new QLabel("&Transparency:", ShadowGroup), TransparencyEdit, &TTextForm::TransparencyEditChange},
                      {new QLabel("&Shadow size:", ShadowGroup), ShadowSizeEdit, &TTextForm::ShadowSizeEditChange},
                      {new QLabel("Soft &edge:", ShadowGroup), SoftEdgeEdit, &TTextForm::SoftEdgeEditChange}};
  int r = 0;
  for (const Row& row : rows) {
    row.label->setBuddy(row.box);
    grid->addWidget(row.label, r, 0);
    grid->addWidget(row.box, r++, 1);
    // Comes after the ranges are set: raising the shadow size box from 0 to its minimum of 50
    // already counts as a change.
    connect(row.box, &QSpinBox::valueChanged, this, [this, change = row.change] { (this->*change)(); });
  }
  auto* group = new QVBoxLayout(ShadowGroup);
  group->addLayout(directions);
  group->addLayout(grid);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(ShadowCheckBox);
  layout->addWidget(ShadowGroup, 1);
}

void TTextForm::BuildTexturePage(QWidget* page) {
  TextureCheckBox = new QCheckBox("Textured", page);
  TextureCheckBox->setObjectName("TextureCheckBox");
  connect(TextureCheckBox, &QCheckBox::clicked, this, [this] { TextureCheckBoxClick(); });
  TextureGroup = new QGroupBox(page);
  TextureGroup->setEnabled(false);
  Preview = new TBitmapView(TextureGroup);
  Preview->setObjectName("Preview");
  Preview->setToolTip("Texture preview");
  Preview->SetChecker(true);
  Preview->setMinimumSize(150, 150);
  // The three mouse callbacks share one method, told apart by 0 for press, 1 for move and 2 for
  // release.
  Preview->OnMouseDown = [this](QMouseEvent* e) { PreviewMouse(e, 0); };
  Preview->OnMouseMove = [this](QMouseEvent* e) { PreviewMouse(e, 1); };
  Preview->OnMouseUp = [this](QMouseEvent* e) { PreviewMouse(e, 2); };
  SourceMenu = new QMenu(this);
  mnFromFile = SourceMenu->addAction("Load Texture From File");
  mnFromClipboard = SourceMenu->addAction("Paste Texture From Clipboard");
  connect(mnFromFile, &QAction::triggered, this, [this] { mnFromFileClick(); });
  connect(mnFromClipboard, &QAction::triggered, this, [this] { mnFromClipboardClick(); });
  LoadButton = new QPushButton("Select Source", TextureGroup);
  LoadButton->setObjectName("LoadButton");
  connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
  auto* group = new QVBoxLayout(TextureGroup);
  group->addWidget(Preview, 1);
  group->addWidget(LoadButton, 0, Qt::AlignLeft);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(TextureCheckBox);
  layout->addWidget(TextureGroup, 1);
}

// ---------------------------------------------------------------- the edit

void TTextForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, as when a minimised window returns; it must
  // not begin an edit.
  if (!e->spontaneous()) FormShow();
}

void TTextForm::FormShow() {
  // One edit at a time: showing the form again during an edit keeps the controls and the layer as
  // they are.
  if (FTool->Editing()) return;
  FTool->AntiAlias = AntiAliasCheckBox->isChecked();
  try {
    if (!FTool->BeginEdit()) return;
  } catch (const std::exception& ex) {
    // Nothing to edit (a stored layer too large to draw, an undo point that
    // could not be taken): the user reads why, and the window closes again.
    ShowError(this, QString::fromUtf8(ex.what()));
    // Closing waits until the show event is over. By then an edit may have begun after all, so the
    // state is asked again.
    QTimer::singleShot(0, this, [this] {
      if (!FTool->Editing()) reject();
    });
    return;
  }
  // The edit has to be running first, as the controls are filled from the tool's parameters.
  // UpdateButton then settles the offset boxes, which InitForm fills but does not enable or
  // disable.
  InitForm();
  ShowTexture();
  UpdateButton();
  // The first keys go into the text box; so do those typed after a click
  // on a document window (on the picture, where the text should go).
  PageControl->setCurrentIndex(0);
  Memo->setFocus();
  // Installed on the application, because the clicks to be noticed fall on other windows. done()
  // takes it off again when the edit ends.
  qApp->installEventFilter(this);
}

void TTextForm::TakeKeyboard() {
  // Called from a zero timer, so the edit may have ended or the window may have closed since the
  // click.
  if (!FTool->Editing() || !isVisible()) return;
  raise();
  activateWindow();
  // On another page the memo is hidden; the window still comes to the front, but the focus is left
  // where it was.
  if (Memo->isVisible()) Memo->setFocus();
}

// Ends the dialog for both outcomes. The order matters: remember whether a redraw was waiting,
// stop the timer, read the controls, set FlagOK, draw, and only then end the edit. When OK is
// refused the method returns before QDialog::done, so the edit, the event filter and the window
// all stay.
void TTextForm::done(int r) {
  // A change still waiting for its redraw (OK pressed, or Return typed in a
  // box, within the half second) is drawn before the layer is kept.
  const bool pending = Timer->isActive();
  Timer->stop();
  if (FTool->Editing()) {
    if (r == QDialog::Accepted) ReadControls();
    FTool->FlagOK = r == QDialog::Accepted;
    // Keeps the user from reading two messages about one failed drawing.
    bool told = false;
    try {
      // After Cancel a waiting change is dropped without being drawn.
      if (pending && FTool->FlagOK) FTool->DrawTextToLayer();
    } catch (const std::exception& ex) {
      ShowError(this, QString::fromUtf8(ex.what()));
      told = true;
    }
    if (FTool->FlagOK && !FTool->Refused().empty()) {
      // OK keeps only a text the layer shows: with the last drawing refused
      // (a layer too large to draw) the window stays open to change it.
      if (!told) ShowError(this, QString::fromUtf8(FTool->Refused()));
      FTool->FlagOK = false;
      return;
    }
    // From here on clicks on a document window no longer call the keyboard back to this form. A
    // failing EndEdit is reported, but the dialog closes all the same.
    qApp->removeEventFilter(this);
    try {
      FTool->EndEdit();
    } catch (const std::exception& ex) {
      ShowError(this, QString::fromUtf8(ex.what()));
    }
  }
  QDialog::done(r);
}

void TTextForm::changeEvent(QEvent* e) {
  // Set when the window becomes active, and true only during an edit; losing activation changes
  // nothing here.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FTool->FlagFocused = FTool->Editing();
  QDialog::changeEvent(e);
}

// Serves two registrations: one on the memo's viewport for as long as the form lives, and one on
// the whole application during an edit. It only watches and leaves the answer to QDialog, so the
// event still reaches its target.
bool TTextForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Memo->viewport() && e->type() == QEvent::MouseMove) MemoMouseMove();
  if (e->type() == QEvent::MouseButtonRelease && FTool->Editing()) {
    // The click may land on a child of a view, so the search climbs the parents until it meets a
    // TView. A watched object that is no widget gives null and ends the loop at once.
    for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
      if (!qobject_cast<TView*>(w)) continue;
      // After the document has had the click.
      QTimer::singleShot(0, this, [this] { TakeKeyboard(); });
      break;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Fills the controls from the tool's parameters and text, the reverse of ReadControls. The
// handlers stay silent meanwhile, so whatever they would have adjusted, such as the memo's font
// and the enabled groups, is set here by hand.
void TTextForm::InitForm() {
  const bool loading = std::exchange(FLoading, true);
  const TTextParams& p = FTool->Params;
  const QString font = QString::fromStdString(p.FontName);
  // A box that cannot be edited ignores setCurrentText for a name not in its list, so a font that
  // is not installed is added at the top first.
  if (FontComboBox->findText(font) < 0) FontComboBox->insertItem(0, font);
  FontComboBox->setCurrentText(font);
  Memo->setFont(QFont(QString::fromStdString(SubstituteFontFamily(p.FontName))));
  SizeComboBox->setCurrentText(QString::number(p.FontSize));
  Button1->setChecked(p.Bold);
  Button2->setChecked(p.Italic);
  Button3->setChecked(p.Underline);
  Button4->setChecked(p.StrikeOut);
  FontColor->SetColor(p.FontColor);
  BorderCheckBox->setChecked(p.Border);
  BorderColor->SetColor(p.BorderColor);
  BorderColor->setEnabled(p.Border);
  ShadowCheckBox->setChecked(p.Shadow);
  ShadowGroup->setEnabled(p.Shadow);
  ShadowColor->SetColor(p.ShadowColor);
  XOffsetEdit->setValue(p.XOffset);
  YOffsetEdit->setValue(p.YOffset);
  SoftEdgeEdit->setValue(p.SoftEdge);
  ShadowSizeEdit->setValue(p.ShadowSize);
  TransparencyEdit->setValue(p.Transparency);
  TextureCheckBox->setChecked(p.Textured);
  TextureGroup->setEnabled(p.Textured);
  // Setting the text again would move the cursor to the start and empty the memo's undo history,
  // so equal text is left alone.
  if (Memo->toPlainText() != QString::fromStdString(FTool->Text))
    Memo->setPlainText(QString::fromStdString(FTool->Text));
  FLoading = loading;
}

// Copies the controls into the tool and returns false only for a bad font size. The size is
// checked last, so the other values are stored even then. Alignment and shadow direction are not
// touched, as no control holds them.
bool TTextForm::ReadControls() {
  TTextParams& p = FTool->Params;
  const std::string size = SizeComboBox->currentText().toStdString();
  const auto v = TryStrToInt(size);
  p.FontName = FontComboBox->currentText().toStdString();
  p.Bold = Button1->isChecked();
  p.Italic = Button2->isChecked();
  p.Underline = Button3->isChecked();
  p.StrikeOut = Button4->isChecked();
  p.FontColor = FontColor->Color();
  p.Border = BorderCheckBox->isChecked();
  p.BorderColor = BorderColor->Color();
  p.Shadow = ShadowCheckBox->isChecked();
  p.ShadowColor = ShadowColor->Color();
  p.XOffset = XOffsetEdit->value();
  p.YOffset = YOffsetEdit->value();
  p.SoftEdge = SoftEdgeEdit->value();
  p.ShadowSize = ShadowSizeEdit->value();
  p.Transparency = TransparencyEdit->value();
  p.Textured = TextureCheckBox->isChecked();
  FTool->Text = Memo->toPlainText().toStdString();
  FTool->AntiAlias = AntiAliasCheckBox->isChecked();
  // Text that is no whole number leaves v empty, which must be tested before its value is
  // compared.
  if (!v || *v < kTextMinFontSize || *v > kTextMaxFontSize) {
    // The stored size stays; the layer is not redrawn.
    ShowError(this, QString("'%1' is not a valid font size (%2 to %3).")
                        .arg(QString::fromStdString(size))
                        .arg(kTextMinFontSize)
                        .arg(kTextMaxFontSize));
    return false;
  }
  p.FontSize = *v;
  return true;
}

void TTextForm::UpdateButton() {
  const TTextParams& p = FTool->Params;
  const bool loading = std::exchange(FLoading, true);
  Button1->setChecked(p.Bold);
  Button2->setChecked(p.Italic);
  Button3->setChecked(p.Underline);
  Button4->setChecked(p.StrikeOut);
  FLoading = loading;
  // With the direction (0, 0) the shadow lies straight behind the text and the offsets have no
  // side to go to, so their boxes and labels are disabled. One direction other than 0 is enough to
  // enable both.
  const bool offsets = p.ShadowDirX != 0 || p.ShadowDirY != 0;
  for (QWidget* w : {static_cast<QWidget*>(XOffsetLabel), static_cast<QWidget*>(YOffsetLabel),
                     static_cast<QWidget*>(XOffsetEdit), static_cast<QWidget*>(YOffsetEdit)})
    w->setEnabled(offsets);
}

void TTextForm::RunDrawTextToLayer() {
  // Starting a running timer begins its wait anew: changes at 0, 200 and 400 ms lead to one
  // drawing at 900 ms. While DrawEnabled is false nothing is scheduled.
  if (FTool->DrawEnabled) Timer->start();
}

void TTextForm::TimerTimer() {
  Timer->stop();
  // Qt does not carry exceptions through its event loop, so a failed drawing is reported here and
  // goes no further.
  try {
    FTool->DrawTextToLayer();
  } catch (const std::exception& ex) {
    ShowError(this, QString::fromUtf8(ex.what()));
  }
}

void TTextForm::ShowTexture() {
  const TBitmapLayerPlus* layer = FTool->Layer();
  // Without a layer or a texture the preview is given an empty bitmap, which removes the picture
  // shown before.
  Preview->SetBitmap(layer && layer->Texture ? *layer->Texture : TBitmap32());
}

// ---------------------------------------------------------------- handlers

void TTextForm::MemoChange() {
  // Comes before the test for loading, because text set by InitForm decides about the tool tip as
  // well.
  MemoMouseMove();
  if (FLoading) return;
  // Only the text is stored. Going through ReadControls would show the message about a bad font
  // size again at each keystroke.
  FTool->Text = Memo->toPlainText().toStdString();
  RunDrawTextToLayer();
}

void TTextForm::MemoMouseMove() {
  Memo->setToolTip(Memo->document()->isEmpty() ? QStringLiteral("Your text here...") : QString());
}

void TTextForm::FontComboBoxChange() {
  if (FLoading) return;
  // The name must be in the parameters before SaveDataFont and the memo's font below use it.
  if (!ReadControls()) return;
  FTool->SaveDataFont();
  Memo->setFont(QFont(QString::fromStdString(SubstituteFontFamily(FTool->Params.FontName))));
  RunDrawTextToLayer();
}

void TTextForm::SizeComboBoxChange() {
  if (FLoading) return;
  if (!ReadControls()) return;
  FTool->SaveDataFont();
  RunDrawTextToLayer();
}

void TTextForm::Button1Click() { StyleButtonClick(); }
void TTextForm::Button2Click() { StyleButtonClick(); }
void TTextForm::Button3Click() { StyleButtonClick(); }
void TTextForm::Button4Click() { StyleButtonClick(); }

void TTextForm::Button5Click() { AlignMenu->popup(Button5->mapToGlobal(QPoint(0, Button5->height()))); }

void TTextForm::StyleButtonClick() {
  if (FLoading) return;
  // Qt has already switched the button when clicked arrives, so reading the controls picks up its
  // new state.
  ReadControls();
  RunDrawTextToLayer();
}

void TTextForm::mnCenterClick(int tag) {
  // Written directly into the parameters, since no control remembers the choice and ReadControls
  // leaves it alone.
  FTool->Params.TextAlignment = tag - 1;
  RunDrawTextToLayer();
}

void TTextForm::FontColorClick() { ColorButtonClick(FontColor); }
void TTextForm::BorderColorClick() { ColorButtonClick(BorderColor); }
void TTextForm::ShadowColorClick() { ColorButtonClick(ShadowColor); }

void TTextForm::EditChange() {
  if (FLoading) return;
  ReadControls();
  RunDrawTextToLayer();
}

void TTextForm::AntiAliasCheckBoxClick() { EditChange(); }

void TTextForm::ColorButtonClick(TColoredButton97* button) {
  // An empty result means the user cancelled, and the button then keeps its colour.
  if (const auto c = ExecColorDialog(this, QColorOfWin(button->Color()))) button->SetColor(WinColorOf(*c));
  ReadControls();
  RunDrawTextToLayer();
}

void TTextForm::BorderCheckBoxClick() {
  BorderColor->setEnabled(BorderCheckBox->isChecked());
  ReadControls();
  RunDrawTextToLayer();
}

void TTextForm::ShadowCheckBoxClick() {
  ShadowGroup->setEnabled(ShadowCheckBox->isChecked());
  ReadControls();
  RunDrawTextToLayer();
}

void TTextForm::TextureCheckBoxClick() {
  TextureGroup->setEnabled(TextureCheckBox->isChecked());
  ReadControls();
  RunDrawTextToLayer();
}

void TTextForm::ButtonClick(int tag) {
  // The tag is used as an index into a table of five rows, so anything outside 1 to 5 is turned
  // away. Tag 2 reads {-1, 1}, a shadow to the lower left.
  if (tag < 1 || tag > 5) return;
  FTool->Params.ShadowDirX = kDirections[tag - 1][0];
  FTool->Params.ShadowDirY = kDirections[tag - 1][1];
  // The choice of direction decides whether the offset boxes can be used: tag 5 disables them and
  // the other four enable them again.
  UpdateButton();
  RunDrawTextToLayer();
}

void TTextForm::LoadButtonClick() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // Asked at each opening of the menu, because the clipboard can change while the form is open.
  mnFromClipboard->setEnabled(data && data->hasImage());
  SourceMenu->popup(LoadButton->mapToGlobal(QPoint(0, LoadButton->height())));
}

void TTextForm::mnFromFileClick() {
  TOpenPictureDialog32 dialog(this);
  dialog.setWindowTitle(Q(TranslatedText("SDialogLoadTexture", "Load Texture")));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.SetFilter(
      "Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.qtx;*.cvx)|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;"
      "*.qtx;*.cvx|All files (*.*)|*");
  if (!dialog.Execute()) return;
  const QString chosen = dialog.FileName();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TBitmap32 picture;
  QString error;
  try {
    bool noSave = false;
    picture = LoadPictureByExtension(chosen.toStdString(), true, noSave);
    picture.DrawMode = dmOpaque;
  } catch (const std::exception& ex) {
    // Only kept for now; the message is shown at the end, when the wait cursor is gone.
    error = QString::fromUtf8(ex.what());
  }
  // A picture that did not load leaves an empty texture.
  FTool->SetTexture(picture);
  ShowTexture();
  RunDrawTextToLayer();
  QApplication::restoreOverrideCursor();
  if (!error.isEmpty()) ShowError(this, error);
}

void TTextForm::mnFromClipboardClick() {
  const QImage image = QApplication::clipboard()->image();
  // The clipboard may have changed since the menu was opened. Without an image the present texture
  // stays.
  if (image.isNull()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FTool->SetTexture(BitmapFromQImage(image));
  ShowTexture();
  RunDrawTextToLayer();
  QApplication::restoreOverrideCursor();
}

void TTextForm::PreviewMouse(QMouseEvent* e, int kind) {
  if (kind == 0) {
    if (e->button() != Qt::LeftButton) return;
    FDragPoint = e->pos();
    FDragging = true;
    Preview->setCursor(Qt::SizeAllCursor);
  } else if (kind == 1) {
    if (!FDragging) return;
    // The start point moves along with each event, so d is only the latest step: an x of 10, 13,
    // 15 scrolls by 3 and then by 2.
    const QPoint d = e->pos() - FDragPoint;
    FDragPoint = e->pos();
    Preview->ScrollBy(d.x(), d.y());
  } else if (e->button() == Qt::LeftButton) {
    FDragging = false;
    Preview->unsetCursor();
  }
}

void TTextForm::btnOKClick() { accept(); }

void TTextForm::btnCancelClick() { reject(); }

TTextForm& TextForm() {
  // The pointer turns null by itself when the form is destroyed, so a later call never gets the
  // address of a dead window.
  static QPointer<TTextForm> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
