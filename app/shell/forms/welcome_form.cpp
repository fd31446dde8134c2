/*
 * Shows a picture window whose hot spots glow under the pointer and run an action when clicked.
 * The image widget turns pointer positions into spot indices and reports them through OnMove and
 * OnClick, which the form connects to its fader and to the Actions table. The form alone changes
 * the fader; the image widget holds a const reference to it and reads the alphas while painting. A
 * timer steps the fader and repaints until nothing is left to fade. Spot order matters throughout,
 * because one index serves painting, hit testing and fading, while actions are chosen by Tag.
 */
#include "shell/forms/welcome_form.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "services/translated_text.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

// The letters the welcome window writes with, at a height in pixels.
QFont WelcomeFont(int pixelSize, bool bold) {
  QFont f("DejaVu Sans");
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// A file that can't be loaded yields a null image, which painting and hit testing both check for,
// so a missing picture isn't an error.
QImage WelcomePicture(const std::filesystem::path& folder, const std::string& name, const char* ext) {
  QImage image(QString::fromStdString((folder / (name + ext)).string()));
  return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// ------------------------------------------------------------- picture area

TWelcomeImage::TWelcomeImage(QWidget* parent, const TWelcomeFader& fader) : QWidget(parent), FFader(fader) {
  setObjectName("Image");
  // Without tracking, Qt sends move events only while a button is held, and the spots would not
  // light up on hover.
  setMouseTracking(true);
  setFixedSize(kWelcomeWidth, kWelcomeHeight);
}

// Painting and hit testing both go through this offset, so what is drawn and what is hit stay
// aligned.
QPoint TWelcomeImage::Origin() const {
  return QPoint((width() - kWelcomeWidth) / 2, (height() - kWelcomeHeight) / 2);
}

int TWelcomeImage::SpotAt(QPoint p) const {
  const QPoint at = p - Origin();
  // The topmost picture first.
  for (int i = int(Spots.size()) - 1; i >= 0; --i) {
    const TWelcomeSpot& s = Spots[i];
    if (!s.Place.contains(at)) continue;
    const QImage& pic = s.Normal.isNull() ? s.Hover : s.Normal;
    // With no picture to test, the whole rectangle counts as hit, so the spot still works when its
    // files are missing.
    if (pic.isNull()) return i;
    // Scales the point from the spot's place to picture pixels: 30 pixels into a place 100 wide,
    // with a picture 200 wide, reads pixel 60. The horizontal factor serves both axes, so picture
    // and place need the same proportions.
    const QPoint local = (at - s.Place.topLeft()) * pic.width() / std::max(1, s.Place.width());
    if (pic.valid(local) && qAlpha(pic.pixel(local)) != 0) return i;
  }
  return -1;
}

// The captions and lines are written in the language in use at each paint
// (a change of language repaints the window).
void TWelcomeImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(rect(), QColor(0x3A, 0x73, 0x85));
  p.translate(Origin());
  if (!Background.isNull()) p.drawImage(QRect(0, 0, kWelcomeWidth, kWelcomeHeight), Background);
  for (const TWelcomeLine& line : WelcomeLines()) {
    p.setFont(WelcomeFont(line.PixelSize, false));
    p.setPen(QColor(255, 255, 255, 160));
    p.drawText(QRect(line.Left, line.Top, line.Width, line.Height),
               (line.Left == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
               QString::fromStdString(TranslatedText(line.Key, line.English)));
  }
  for (size_t i = 0; i < Spots.size(); ++i) {
    const TWelcomeSpot& s = Spots[i];
    // An alpha of 51 gives 0.2. The index is checked against Count() first, so the fader is asked
    // only about spots it tracks; the others stay at 0.
    const double lit = !s.Hover.isNull() && int(i) < FFader.Count() ? FFader.Alpha(int(i)) / 255.0 : 0.0;
    if (!s.Normal.isNull()) p.drawImage(s.Place, s.Normal);
    if (lit > 0) {
      p.setOpacity(lit);
      p.drawImage(s.Place, s.Hover);
      p.setOpacity(1.0);
    }
    // The caption under the card's icon: white, dark brown on the lit card.
    if (!*s.EnglishCaption) continue;
    const QString caption = QString::fromStdString(TranslatedText(s.CaptionKey, s.EnglishCaption));
    const QRectF box = QRectF(s.Place).adjusted(3, 3, -3, -3);
    // The caption takes the lower part of the card. For a place of 200 x 200 the box is 194 x 194,
    // and the text area starts about 128 pixels below its top and is about 58 high.
    const QRectF at(box.left() + 4, box.top() + box.height() * 0.66, box.width() - 8, box.height() * 0.3);
    // A longer caption (another language's) takes smaller letters to fit.
    constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;
    int size = box.height() > 120 ? 17 : 13;
    // Tries each size downwards until the wrapped text fits. Size 8 is the floor and is used
    // without measuring, even if the caption is still too large.
    for (; size > 8; --size) {
      const QRect needs = QFontMetrics(WelcomeFont(size, true)).boundingRect(at.toRect(), kFlags, caption);
      if (needs.width() <= at.width() && needs.height() <= at.height()) break;
    }
    p.setFont(WelcomeFont(size, true));
    // The caption is drawn in both inks with opacities that add up to 1, so its colour fades along
    // with the card. At lit 0.2, white is drawn at 0.8 and brown at 0.2; a pass with zero opacity
    // is skipped.
    for (const auto& [ink, opacity] : {std::pair{QColor(0xFF, 0xFF, 0xFF), 1.0 - lit}, {QColor(0x3A, 0x1A, 0x00), lit}}) {
      if (opacity <= 0) continue;
      p.setOpacity(opacity);
      p.setPen(ink);
      p.drawText(at, kFlags, caption);
    }
    // The painter keeps its opacity between spots, so without this the next card would be drawn
    // partly transparent.
    p.setOpacity(1.0);
  }
}

void TWelcomeImage::mouseMoveEvent(QMouseEvent* e) {
  const int spot = SpotAt(e->position().toPoint());
  setCursor(spot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (OnMove) OnMove(spot);
}

void TWelcomeImage::mouseReleaseEvent(QMouseEvent* e) {
  const int spot = SpotAt(e->position().toPoint());
  if (spot >= 0 && e->button() == Qt::LeftButton && OnClick) OnClick(spot);
}

// No move events arrive once the pointer is outside, so -1 is sent here to let the last lit spot
// fade out.
void TWelcomeImage::leaveEvent(QEvent*) {
  if (OnMove) OnMove(-1);
}

// ------------------------------------------------------------- the window

TWelcomeForm::TWelcomeForm(QWidget* parent, const std::filesystem::path& pictureFolder)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("WelcomeForm");
  setWindowTitle("Welcome to Corvalin Pattern Loom!");
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0xFF));
  setPalette(pal);
  setAutoFillBackground(true);

  Image = new TWelcomeImage(this, FFader);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(Image);

  RxLabel1 = new QLabel("Close", Image);
  RxLabel1->setObjectName("RxLabel1");
  RxLabel1->setStyleSheet("color: white; background: transparent;");
  RxLabel1->setCursor(Qt::PointingHandCursor);
  QFont f = RxLabel1->font();
  f.setBold(true);
  f.setUnderline(true);
  RxLabel1->setFont(f);
  // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
  RxLabel1->installEventFilter(this);
  auto newLabel = [this](const char* name, QPoint at) {
    auto* l = new QLabel("NEW", Image);
    l->setObjectName(name);
    l->setStyleSheet("color: red; background: transparent;");
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    l->move(at);
    // The mark lies over the picture, and this lets moves and clicks through to the image widget
    // beneath it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
  };
  LabelNew1 = newLabel("LabelNew1", QPoint(296, 384));
  LabelNew2 = newLabel("LabelNew2", QPoint(536, 384));

  FadeTimer = new QTimer(this);
  FadeTimer->setInterval(TWelcomeFader::kStepMs);
  connect(FadeTimer, &QTimer::timeout, this, [this] {
    // The repaint follows even when the last step stops the timer, so the final state of the fade
    // reaches the screen.
    if (!FFader.Step()) FadeTimer->stop();
    Image->update();
  });
  Image->OnMove = [this](int spot) { ImageMouseMove(spot); };
  // The image reports an index into Spots, while LayerMouseUp expects a Tag, so it is translated
  // here.
  Image->OnClick = [this](int spot) { LayerMouseUp(Image->Spots.at(spot).Tag); };
  FormCreate(pictureFolder);
  new TLanguageController(this);
  PlaceLabels();
  adjustSize();
  setFixedSize(size());
}

TWelcomeForm::~TWelcomeForm() = default;

void TWelcomeForm::FormCreate(const std::filesystem::path& pictureFolder) {
  FFader.Stop();
  Image->Background = WelcomePicture(pictureFolder, "Background", ".jpg");
  // The hover pictures come first (indices 0 to 4, as the fader counts them).
  for (const TWelcomeSpotInfo& info : WelcomeSpotTable()) {
    TWelcomeSpot s;
    s.Tag = info.Tag;
    // QRect built from two corners includes the bottom-right point, while the table's Right and
    // Bottom lie just outside the spot. Left 10 and Right 110 cover pixels 10 to 109, a width of
    // 100.
    s.Place = QRect(QPoint(info.Left, info.Top), QPoint(info.Right - 1, info.Bottom - 1));
    s.Normal = WelcomePicture(pictureFolder, info.Normal, ".png");
    if (*info.Hover) s.Hover = WelcomePicture(pictureFolder, info.Hover, ".png");
    s.CaptionKey = info.CaptionKey;
    s.EnglishCaption = info.Caption;
    Image->Spots.push_back(std::move(s));
  }
}

void TWelcomeForm::ImageMouseMove(int spot) {
  // The two spots without a hover picture are always lit: over them nothing
  // fades in or out.
  if (spot >= FFader.Count()) return;
  // A spot of -1 passes the check above and tells the fader that the pointer is over none. The
  // timer is started only when idle, since restarting it on each mouse move would keep putting off
  // its next tick.
  FFader.MouseMove(spot);
  if (FFader.Active() && !FadeTimer->isActive()) FadeTimer->start();
}

void TWelcomeForm::LayerMouseUp(int tag) {
  // Entry 0 of Actions is never run. A tag whose action was not set is skipped below, as calling
  // an empty std::function throws.
  if (tag < 1 || tag >= int(Actions.size())) return;
  if (tag == 5) close();
  if (Actions[tag]) Actions[tag]();
}

void TWelcomeForm::PlaceLabels() {
  // The sizes must be settled first, because the "Close" label is placed by its own width and
  // height, 12 pixels from the right edge and 8 from the bottom.
  for (QLabel* l : {RxLabel1, LabelNew1, LabelNew2}) l->adjustSize();
  RxLabel1->move(kWelcomeWidth - RxLabel1->width() - 12, kWelcomeHeight - RxLabel1->height() - 8);
}

void TWelcomeForm::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() == QEvent::LanguageChange) PlaceLabels();
}

void TWelcomeForm::RxLabel1Click() { close(); }

void TWelcomeForm::closeEvent(QCloseEvent* e) {
  // The "Close" label, Escape and Tag 5 all call close() and so pass through here, which keeps the
  // timer from ticking on behind a closed window.
  FFader.Stop();
  FadeTimer->stop();
  QDialog::closeEvent(e);
}

void TWelcomeForm::keyPressEvent(QKeyEvent* e) {
  // Taken before QDialog sees it, so that Escape goes through close() and closeEvent instead of
  // the dialog's own reject.
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TWelcomeForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == RxLabel1 && e->type() == QEvent::MouseButtonRelease) {
    RxLabel1Click();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace qtx
