/*
 * Builds the about box and the credits panel that covers it. A press on the icon fits the panel to
 * the dialog and starts its timer; each tick moves the offset and repaints, and a press on the
 * panel goes back through the form to stop it. The labels have no click signals of their own, so
 * the form watches their mouse events in eventFilter.
 */
#include "shell/forms/about_form.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "services/app_flags.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "services/forms/open_link.h"
#include "services/version.h"
#include "shell/about_panel.h"
#include "services/forms/language_controller.h"
#include "shell/web_links.h"
#include "services/help_contexts.h"

namespace qtx {

namespace {

constexpr int kAboutScrollMs = 20;
// Step and the painter must use the same line height, or the cycle would no longer match the
// length of the drawn text.
constexpr int kAboutLineHeight = 22;

// The program's icon, drawn: a woven square of warm and cool threads.
QPixmap AboutAppIconPicture(int size) {
  QPixmap pm(size, size);
  // A new pixmap holds undefined pixels; this also leaves the corners outside the rounded frame
  // transparent.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
  QLinearGradient g(0, 0, size, size);
  g.setColorAt(0, QColor(0x1E, 0x3C, 0x72));
  g.setColorAt(1, QColor(0x7A, 0x2E, 0x8E));
  p.fillPath(frame, g);
  // Clips the threads drawn from here on to the rounded frame.
  p.setClipPath(frame);
  const int n = 6;
  const double w = double(size) / n;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Cells alternate like a chessboard: a warm upright bar where i + j is even, a cool level
      // bar where it is odd. A bar fills the middle 60% of its cell; at size 64 a cell is about
      // 10.7 pixels and a bar 6.4 wide.
      const bool over = (i + j) % 2 == 0;
      p.setBrush(over ? QColor(0xFF, 0x9A, 0x3C, 200) : QColor(0x5A, 0xC8, 0xE8, 200));
      p.setPen(Qt::NoPen);
      if (over) {
        p.drawRect(QRectF(i * w + w * 0.2, j * w, w * 0.6, w));
      } else {
        p.drawRect(QRectF(i * w, j * w + w * 0.2, w, w * 0.6));
      }
    }
  }
  return pm;
}

}  // namespace

// ------------------------------------------------------------- credits panel

TSecretPanel::TSecretPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("SecretPanel1");
  Timer = new QTimer(this);
  Timer->setInterval(kAboutScrollMs);
  connect(Timer, &QTimer::timeout, this, [this] { Step(); });
  // Without this the panel would appear together with its parent, as child widgets do.
  hide();
}

void TSecretPanel::Start() {
  // At offset 0 the first line's top lies on the bottom edge, so the panel starts without text.
  FOffset = 0;
  show();
  raise();
  Timer->start();
}

void TSecretPanel::Stop() {
  Timer->stop();
  hide();
}

bool TSecretPanel::Active() const { return Timer->isActive(); }

void TSecretPanel::Step() {
  // One cycle is the panel's height plus the text's. With a height of 250 and 10 lines it is 250 +
  // 220 = 470 steps: at offset 469 the last line still shows its lowest pixel row, and the next
  // step begins again at 0. The sum must not be 0, since it is the divisor.
  const int textHeight = int(AboutCreditLines().size()) * kAboutLineHeight;
  // Cycled: the lines come in at the bottom again once they left at the top.
  FOffset = (FOffset + 1) % (height() + textHeight);
  update();
}

void TSecretPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  SecretPanel1PaintClient(p);
}

void TSecretPanel::SecretPanel1PaintClient(QPainter& p) {
  // The bands are worked out from the current height, so the gradient follows a resize.
  for (const TPanelBand& band : PanelGradientBands(height()))
    p.fillRect(QRect(0, band.Top, width(), band.Bottom - band.Top), QColor::fromRgb(band.Color));
  QFont f = font();
  f.setPointSize(10);
  p.setFont(f);
  p.setPen(Qt::black);
  // Lines above or below the panel are still drawn and simply clipped by the widget.
  int y = height() - FOffset;
  for (size_t i = 0; i < AboutCreditLines().size(); ++i, y += kAboutLineHeight) {
    QFont lineFont = f;
    // Only the first line is bold.
    lineFont.setBold(i == 0);
    p.setFont(lineFont);
    p.drawText(QRect(0, y, width(), kAboutLineHeight), Qt::AlignCenter,
               QString::fromStdString(AboutCreditLines()[i]));
  }
}

void TSecretPanel::mousePressEvent(QMouseEvent*) {
  if (auto* form = qobject_cast<QWidget*>(parent())) {
    // TAboutForm has no Q_OBJECT macro, so qobject_cast cannot single it out and dynamic_cast is
    // used. Under another parent the panel stops itself.
    if (auto* about = dynamic_cast<TAboutForm*>(form)) {
      about->SecretPanel1DblClick();
      return;
    }
  }
  Stop();
}

// ------------------------------------------------------------- the box

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutForm");
  setWindowTitle("About");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  SetHelpContext(this, kHelpAbout);

  AppIcon = new QLabel(this);
  AppIcon->setObjectName("AppIcon");
  AppIcon->setToolTip("Click here to show the credits.");
  WebLabel = new QLabel("Corvalin \nPattern Loom", this);
  WebLabel->setObjectName("WebLabel");
  QFont big = WebLabel->font();
  big.setPointSize(16);
  big.setBold(true);
  WebLabel->setFont(big);
  WebLabel->setToolTip("Visit Corvalin Web Site.");
  Label1 = new QLabel(" Version ", this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel(WebAddress(kWebMakerSiteKey), this);
  Label2->setObjectName("Label2");
  Label2->setCursor(Qt::PointingHandCursor);
  Button1 = new QPushButton(this);
  Button1->setObjectName("Button1");
  OkBtn = new QPushButton("OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(AppIcon, 0, 0, 3, 1, Qt::AlignTop);
  grid->addWidget(WebLabel, 0, 1);
  grid->addWidget(Label1, 1, 1);
  grid->addWidget(Label2, 2, 1);
  grid->addWidget(Button1, 3, 0, 1, 2);
  auto* okRow = new QHBoxLayout;
  okRow->addStretch(1);
  okRow->addWidget(OkBtn);
  grid->addLayout(okRow, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setHorizontalSpacing(18);

  // Kept out of the layout because it overlaps the other widgets; its geometry is therefore set by
  // hand. Being created last, it lies above them.
  SecretPanel1 = new TSecretPanel(this);

  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  for (QWidget* w : {static_cast<QWidget*>(AppIcon), static_cast<QWidget*>(WebLabel), static_cast<QWidget*>(Label2)})
    w->installEventFilter(this);
  // Needs the widgets made above, and comes before the language controller so that the button's
  // text is there to be translated.
  FormCreate();
  // The address label, the product name and the version stay as they are in
  // every language (the credits are drawn, not translated).
  for (QObject* o : {static_cast<QObject*>(WebLabel), static_cast<QObject*>(Label2), static_cast<QObject*>(Label1)})
    KeepCaptionUntranslated(o);
  // Created after the captions and the keep marks are set, because it may translate the window at
  // once. The dialog owns it as a child.
  new TLanguageController(this);
  SetLeastSize(*this, QSize(380, 250));
  SecretPanel1->setGeometry(rect());
}

void TAboutForm::FormCreate() {
  AppIcon->setPixmap(AboutAppIconPicture(64));
  AppIcon->setCursor(Qt::ArrowCursor);
  WebLabel->setCursor(Qt::PointingHandCursor);
  Button1->setText("Subscribe now to the Corvalin blog.\nGet free gifts and exclusives news.");
  // Appends to the text set in the constructor, so a second call would repeat the version.
  Label1->setText(Label1->text() + QString::fromStdString(GetVersionText()) + "  --  x64");
}

void TAboutForm::AppIconDblClick() {
  // Measured again at every start, since the dialog may have changed size after construction.
  SecretPanel1->setGeometry(rect());
  SecretPanel1->Start();
}

void TAboutForm::SecretPanel1DblClick() { SecretPanel1->Stop(); }

void TAboutForm::LabelMouseEnter() {
  QPalette p = WebLabel->palette();
  p.setColor(QPalette::WindowText, DarkThemeActive() ? palette().color(QPalette::Highlight) : QColor(Qt::blue));
  WebLabel->setPalette(p);
}

void TAboutForm::WebLabelMouseLeave() {
  QPalette p = WebLabel->palette();
  // Read from the dialog's palette, because the label's own now holds the hover colour.
  p.setColor(QPalette::WindowText, DarkThemeActive() ? palette().color(QPalette::HighlightedText)
                                                     : palette().color(QPalette::WindowText));
  WebLabel->setPalette(p);
}

void TAboutForm::LabelClick() { OpenLink(this, MakerWebSiteAddress()); }

void TAboutForm::Button1Click() {
  OpenLink(this, MakerBlogAddress());
  close();
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* e) {
  // A single press is enough. The double-click type is included because Qt sends it in place of
  // the second press.
  if (watched == AppIcon && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
    AppIconDblClick();
    return true;
  }
  // Enter and Leave are not consumed, so they still reach the label.
  if (watched == WebLabel && e->type() == QEvent::Enter) LabelMouseEnter();
  if (watched == WebLabel && e->type() == QEvent::Leave) WebLabelMouseLeave();
  if ((watched == WebLabel || watched == Label2) && e->type() == QEvent::MouseButtonRelease) {
    LabelClick();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace qtx
