/*
 * Turns Qt events into calls on a TSliderModel and paints what the model reports; the widget
 * itself keeps little more than the timer, the colour and the painter in use. Before a paint, a
 * left press or a plain key, SyncSize hands the widget's size to the model, so that its rectangles
 * fit the screen. The model answers through four callbacks that Init installs: two become signals,
 * one asks for a repaint, and one starts or stops the repeat timer, whose ticks go back into the
 * model.
 */
#include "document/forms/slider_control.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "services/app_flags.h"

namespace qtx {

namespace {

// A part of a bitmap as an opaque picture, or with the pixels of the
// transparent colour (the bitmap's bottom-left pixel) left out.
QImage PictureOf(const TBitmap32& bmp, int sx, int sw, bool opaque) {
  // Must come before the key pixel is read, since an empty bitmap has no bottom row. A zero width
  // also ends here, as with half of a thumb picture one pixel wide (1 / 2 = 0).
  if (bmp.Empty() || sw <= 0) return QImage();
  const int h = bmp.Height();
  const TColor32 key = bmp.Pixel(0, h - 1);
  QImage img(sw, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<TColor32*>(img.scanLine(y));
    for (int x = 0; x < sw; ++x) {
      const int bx = sx + x;
      // Columns beyond the bitmap become transparent, even in an opaque picture: with sx 10, sw 5
      // and a width of 12, columns 2 to 4 are 0.
      if (bx < 0 || bx >= bmp.Width()) {
        line[x] = 0;
        continue;
      }
      const TColor32 c = bmp.Pixel(bx, y);
      // The alpha byte takes part in the comparison, and a pixel that is kept gets alpha 255
      // whatever was stored: 0x00102030 becomes 0xFF102030.
      line[x] = (!opaque && c == key) ? 0u : (c | 0xFF000000u);
    }
  }
  return img;
}

TBitmap32 BitmapOf(const QImage& image) {
  TBitmap32 bmp;
  if (image.isNull()) return bmp;
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  bmp.SetSize(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const TColor32*>(img.constScanLine(y));
    std::copy(line, line + img.width(), bmp.ScanLine(y));
  }
  return bmp;
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

TSliderKey SliderKeyOf(int key) {
  switch (key) {
    case Qt::Key_Home:
      return TSliderKey::Home;
    case Qt::Key_End:
      return TSliderKey::End;
    case Qt::Key_Left:
      return TSliderKey::Left;
    case Qt::Key_Right:
      return TSliderKey::Right;
    case Qt::Key_Up:
      return TSliderKey::Up;
    case Qt::Key_Down:
      return TSliderKey::Down;
    default:
      return TSliderKey::Other;
  }
}

}  // namespace

TKvoCustomSlider::TKvoCustomSlider(QWidget* parent)
    : TKvoCustomSlider(std::make_unique<TSliderModel>(), parent) {}

TKvoCustomSlider::TKvoCustomSlider(std::unique_ptr<TSliderModel> model, QWidget* parent)
    : QWidget(parent), FModel(std::move(model)) {
  Init();
}

void TKvoCustomSlider::Init() {
  setFocusPolicy(Qt::StrongFocus);
  // Qt will not clear the background, so paintEvent must cover the whole widget; the bevel frames
  // and the fill inside them do.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FTrackTimer = new QTimer(this);
  FTrackTimer->setInterval(400);
  connect(FTrackTimer, &QTimer::timeout, this, [this] { FModel->TrackStep(); });

  FModel->OnChange = [this] { DoChange(); };
  FModel->OnChanged = [this] { DoChanged(); };
  FModel->OnInvalidate = [this](const TRect& r) {
    // An empty rectangle asks for the whole control, because update() with an empty QRect repaints
    // nothing.
    if (r.IsEmpty())
      update();
    else
      update(ToQRect(r));
  };
  FModel->OnTrackTimer = [this](bool start) {
    if (start)
      FTrackTimer->start();
    else
      FTrackTimer->stop();
  };
  resize(FModel->ClientWidth(), FModel->ClientHeight());
  UpdateSizePolicy();
}

TKvoCustomSlider::~TKvoCustomSlider() {
  // Nothing fires while the control goes away.
  blockSignals(true);
  // The model is a member and outlives this body, and its callbacks hold this; once cleared, they
  // cannot reach a half destroyed widget.
  FModel->OnChange = nullptr;
  FModel->OnChanged = nullptr;
  FModel->OnInvalidate = nullptr;
  FModel->OnTrackTimer = nullptr;
}

void TKvoCustomSlider::DoChange() { emit OnChange(this); }

void TKvoCustomSlider::DoChanged() { emit OnChanged(this); }

void TKvoCustomSlider::SyncSize() {
  // A hidden widget gets its resize event only when it is shown, so the model can lag behind. The
  // test spares it a new layout when nothing changed.
  if (FModel->ClientWidth() != width() || FModel->ClientHeight() != height())
    FModel->SetClientSize(width(), height());
}

TSliderModel& TKvoCustomSlider::Model() {
  SyncSize();
  return *FModel;
}

bool TKvoCustomSlider::TrackTimerActive() const { return FTrackTimer->isActive(); }

QSize TKvoCustomSlider::sizeHint() const {
  return FModel->Orientation() == soHorizontal ? QSize(150, 40) : QSize(40, 150);
}

void TKvoCustomSlider::UpdateSizePolicy() {
  if (FModel->Orientation() == soHorizontal)
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  else
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void TKvoCustomSlider::SetOrientation(TSliderOrientation o) {
  if (o == FModel->Orientation()) return;
  // The model needs the real size before it exchanges the sides: 150 x 40 then comes back as 40 x
  // 150 and is applied below.
  SyncSize();
  FModel->SetOrientation(o);
  UpdateSizePolicy();
  if (!FModel->Loading()) resize(FModel->ClientWidth(), FModel->ClientHeight());
}

void TKvoCustomSlider::EndLoading() {
  // Resizes during loading were not laid out, so the final size goes in before the model ends
  // loading.
  SyncSize();
  FModel->EndLoading();
}

QColor TKvoCustomSlider::Color() const {
  // An unset colour is looked up at each call, so it follows palette changes.
  return FColor.isValid() ? FColor : palette().color(backgroundRole());
}

void TKvoCustomSlider::SetColor(const QColor& c) {
  if (c == FColor) return;
  FColor = c;
  update();
}

QImage TKvoCustomSlider::Image(TSliderImage slot) const {
  const TBitmap32& bmp = FModel->Image(slot);
  return PictureOf(bmp, 0, bmp.Width(), true);
}

void TKvoCustomSlider::SetImage(TSliderImage slot, const QImage& img) {
  SyncSize();
  const TBitmap32 bmp = BitmapOf(img);
  // The pointer is good only during this call, as bmp is a local.
  FModel->SetImage(slot, bmp.Empty() ? nullptr : &bmp);
}

// ---------------------------------------------------------------------------
// Painting

void TKvoCustomSlider::DefaultDrawPoints(int PointsStep, int PointsHeight, int ExtremePointsHeight) {
  if (!FCanvas) return;
  QPainter& p = *FCanvas;
  p.setPen(QPen(DarkThemeActive() ? QColor(Qt::white) : palette().color(QPalette::WindowText), 1));
  for (const TSliderTick& t : FModel->DefaultPoints(PointsStep, PointsHeight, ExtremePointsHeight)) {
    // The end point is not part of the line.
    if (t.From.X == t.To.X) {
      // QPainter draws both ends of a line, hence the - 1: From.Y 10 and To.Y 13 cover rows 10 to
      // 12. An empty tick draws nothing.
      if (t.To.Y > t.From.Y) p.drawLine(t.From.X, t.From.Y, t.To.X, t.To.Y - 1);
    } else if (t.To.X > t.From.X) {
      p.drawLine(t.From.X, t.From.Y, t.To.X - 1, t.To.Y);
    }
  }
}

void TKvoCustomSlider::DrawThumb(QPainter& p, const TPoint& at, bool second) {
  const TBitmap32& img = FModel->Image(Orientation() == soHorizontal ? siHThumb : siVThumb);
  const bool opaque = Options().Contains(soThumbOpaque);
  QImage pic;
  if (NumThumbStates() == 1) {
    pic = PictureOf(img, 0, img.Width(), opaque);
  } else {
    // Two states lie side by side: a picture 24 wide gives columns 0 to 11 and, for the second
    // state, 12 to 23.
    const int half = img.Width() / 2;
    pic = PictureOf(img, second ? half : 0, half, opaque);
  }
  if (!pic.isNull()) p.drawImage(at.X, at.Y, pic);
}

void TKvoCustomSlider::paintEvent(QPaintEvent*) {
  SyncSize();
  TSliderModel& m = *FModel;
  QPainter p(this);
  FCanvas = &p;

  const TPoint thumbAt = m.PaintThumbPoint(false);
  QRect rc = rect();

  if (m.BevelStyle() != bvNone) {
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const bool lowered = m.BevelStyle() == bvLowered;
    const QColor topLeft = lowered ? shadow : light;
    const QColor bottomRight = lowered ? light : shadow;
    // Each pass draws a frame one pixel wide and moves rc inward, so a bevel width of 2 leaves 146
    // x 36 of 150 x 40 for the fill.
    for (int i = 0; i < m.BevelWidth(); ++i) {
      const int l = rc.left(), t = rc.top(), r = rc.right(), b = rc.bottom();
      p.setPen(topLeft);
      p.drawLine(l, t, r - 1, t);
      p.drawLine(l, t, l, b - 1);
      p.setPen(bottomRight);
      p.drawLine(r, t, r, b);
      p.drawLine(l, b, r, b);
      rc.adjust(1, 1, -1, -1);
    }
  }

  if (DarkThemeActive()) FColor = QColor(39, 39, 39);
  p.fillRect(rc, Color());

  if (m.RulerWidth() > 0 && m.RulerHeight() > 0) {
    const QImage ruler = PictureOf(m.Ruler(), 0, m.Ruler().Width(), m.Options().Contains(soRulerOpaque));
    p.drawImage(m.RulerOrg().X, m.RulerOrg().Y, ruler);
  }

  if (m.Options().Contains(soShowFocus) && hasFocus()) {
    const TRect t = m.GetTrackRect();
    QPen pen(DarkThemeActive() ? QColor(Qt::white) : palette().color(QPalette::WindowText), 1);
    pen.setDashPattern({1, 1});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The frame lies 2 pixels inside the track. An outline drawn by drawRect is one pixel wider
    // than its rectangle, hence w - 1 and h - 1.
    const int w = t.Width() - 4, h = t.Height() - 4;
    if (w > 1 && h > 1) p.drawRect(QRect(t.Left + 2, t.Top + 2, w - 1, h - 1));
  }

  if (m.Options().Contains(soShowPoints)) {
    if (isSignalConnected(QMetaMethod::fromSignal(&TKvoCustomSlider::OnDrawPoints)))
      emit OnDrawPoints(this);
    else
      DefaultDrawPoints(m.Increment(), 3, 5);
  }

  if (m.SilderLooks() == 3) {
    // With a travel of 100 the line runs from 11 to 111, both ends included; a travel of 0 leaves
    // a single pixel.
    const int l = m.TravelLength();
    p.setPen(QPen(Qt::black, 1));
    if (m.Orientation() == soHorizontal) {
      const int y = m.PointsRect().Top - 9;
      if (l + 12 > 11) p.drawLine(11, y, l + 11, y);
    } else {
      const int x = m.PointsRect().Left - 9;
      if (l + 12 > 11) p.drawLine(x, 11, x, l + 11);
    }
  }

  DrawThumb(p, thumbAt, m.ThumbSecondState(isEnabled()));
  // The painter dies with this method, and Canvas() must not hand out a dangling pointer.
  FCanvas = nullptr;
}

// ---------------------------------------------------------------------------
// Input

void TKvoCustomSlider::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  SyncSize();
}

void TKvoCustomSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  SyncSize();
  if (isEnabled() && (focusPolicy() & Qt::ClickFocus)) setFocus(Qt::MouseFocusReason);
  const QPoint pos = e->position().toPoint();
  FModel->MouseDown(pos.x(), pos.y());
}

// QWidget's own handler would pass the event to mousePressEvent, and the model would get a second
// MouseDown.
void TKvoCustomSlider::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click starts nothing.
  e->accept();
}

void TKvoCustomSlider::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  FModel->MouseMove(e->buttons() & Qt::LeftButton, pos.x(), pos.y());
}

void TKvoCustomSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  const QPoint pos = e->position().toPoint();
  FModel->MouseUp(pos.x(), pos.y());
}

void TKvoCustomSlider::keyPressEvent(QKeyEvent* e) {
  // Arrows on the keypad count like the others. With Shift, Ctrl or Alt held, or when the model
  // has no use for the key, the event goes on to QWidget and so to the parent.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier) {
    SyncSize();
    if (FModel->KeyDown(SliderKeyOf(e->key()))) {
      e->accept();
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

void TKvoCustomSlider::wheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  if (dy > 0)
    emit OnMouseWheelUp(this);
  else if (dy < 0)
    emit OnMouseWheelDown(this);
  // The wheel does not move the slider; the parent may scroll.
  e->ignore();
}

void TKvoCustomSlider::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  FModel->SetFocused(true);
}

void TKvoCustomSlider::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  FModel->SetFocused(false);
}

void TKvoCustomSlider::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) update(ToQRect(FModel->ThumbRect()));
}

}  // namespace qtx
