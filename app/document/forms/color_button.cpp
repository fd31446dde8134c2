/*
 * Draws and runs colour buttons and the palette window that drops down from them. The mouse
 * handlers move a button between its states, and Paint turns the state into edges, swatch, glyph
 * and caption. Buttons with the same group number under one parent release each other through
 * SetDown and NotifyGroup. DropDown builds the palette afresh from coloured buttons joined in one
 * group; a click on one copies its colour to the owner and closes the window. The live-button
 * count, the dropped button and the held-down pattern are statics shared by the buttons, without
 * locking, so they belong to the GUI thread.
 */
#include "document/forms/color_button.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "services/forms/form_placement.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/spin_edit.h"
#include "gr32/color32.h"

namespace qtx {

namespace {

TColorDialogHandler& DialogHandler() {
  static TColorDialogHandler handler;
  return handler;
}

// Decides when the shared pattern is freed, and gives BuildPalette its group numbers.
int& LiveButtons() {
  static int count = 0;
  return count;
}

// The button whose palette is open, or null. DropDown sets it; CloseUp and the destructor clear
// it, so it does not outlive its button.
TColorButton97*& Dropped() {
  static TColorButton97* button = nullptr;
  return button;
}

// The checker of held-down buttons: button face, with highlight where x and
// y have the same parity. Made on first need, dropped with the last button.
QImage*& DownPatternSlot() {
  static QImage* pattern = nullptr;
  return pattern;
}

const QImage& DownPattern(const QPalette& pal) {
  QImage*& p = DownPatternSlot();
  if (!p) {
    p = new QImage(8, 8, QImage::Format_RGB32);
    // The even side keeps the checker unbroken where a brush repeats the tile.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        p->setPixel(x, y, (x % 2 == y % 2 ? pal.color(QPalette::Light) : pal.color(QPalette::Button)).rgb());
  }
  return *p;
}

QColor BtnFace(const QWidget* w) { return w->palette().color(QPalette::Button); }
QColor BtnShadow(const QWidget* w) { return w->palette().color(QPalette::Dark); }
QColor BtnHighlight(const QWidget* w) { return w->palette().color(QPalette::Light); }

// A one-pixel ring: `topLeft` on the top and left sides, `bottomRight` on the others.
void DrawRing(QPainter& p, const TRect& r, const QColor& topLeft, const QColor& bottomRight) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  p.fillRect(QRect(r.Left, r.Top, r.Width(), 1), topLeft);
  p.fillRect(QRect(r.Left, r.Top, 1, r.Height()), topLeft);
  // These two sides come last, so the top-right and bottom-left corner pixels take `bottomRight`.
  // Right and Bottom are exclusive: for a rectangle from 0 to 18 the last column is 17.
  p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), bottomRight);
  p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), bottomRight);
}

// A small rectangle can come out empty or inverted; DrawRing and the swatch code test for that
// before drawing.
TRect Shrunk(const TRect& r, int d) { return TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// A flat edge (raised inner, or sunken outer when pressed), outline only.
void DrawFlatEdge(QPainter& p, const QWidget* w, const TRect& r, bool pressed) {
  if (pressed)
    DrawRing(p, r, BtnShadow(w), BtnHighlight(w));
  else
    DrawRing(p, r, BtnHighlight(w), BtnShadow(w));
}

// A push-button frame, two pixels deep, over a face-coloured fill.
void DrawPushFrame(QPainter& p, const QWidget* w, const TRect& r, bool pressed) {
  const QPalette& pal = w->palette();
  p.fillRect(ToQRect(r), pal.color(QPalette::Button));
  if (pressed) {
    DrawRing(p, r, pal.color(QPalette::Shadow), BtnHighlight(w));
    DrawRing(p, Shrunk(r, 1), BtnShadow(w), pal.color(QPalette::Midlight));
  } else {
    DrawRing(p, r, BtnHighlight(w), pal.color(QPalette::Shadow));
    DrawRing(p, Shrunk(r, 1), pal.color(QPalette::Midlight), BtnShadow(w));
  }
}

// The built-in 16 x 16 glyphs of the colour kinds, drawn once per run. The
// bottom-left pixel's colour (magenta) is the transparent one.
QImage KindGlyph(TColorBtnKind kind) {
  static QImage glyphs[4];
  QImage& g = glyphs[kind];
  if (g.isNull()) {
    g = QImage(16, 16, QImage::Format_RGB32);
    // The shapes must leave pixel (0, 15) magenta, because SetOriginal reads the transparent
    // colour there. The marker's tail therefore stops at (1, 14).
    g.fill(QColor(255, 0, 255));
    QPainter p(&g);
    p.setPen(Qt::black);
    switch (kind) {
      case cbkFillColor:  // a tipped bucket with a drop
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(8, 2), QPoint(13, 7), QPoint(8, 12)}));
        p.fillRect(QRect(12, 8, 2, 4), Qt::black);
        break;
      case cbkTextColor: {  // a capital A
        p.drawLine(3, 12, 7, 1);
        p.drawLine(8, 1, 12, 12);
        p.drawLine(5, 8, 10, 8);
        break;
      }
      case cbkMarkerColor:  // a slanted marker pen
        p.drawPolygon(QPolygon({QPoint(2, 12), QPoint(10, 4), QPoint(13, 7), QPoint(5, 13)}));
        p.drawLine(2, 12, 1, 14);
        break;
      case cbkCustom:
        break;
    }
  }
  return g;
}

}  // namespace

// Red sits in the low byte and blue in the third: red 255, green 128, blue 0 gives 0x0080FF.
// QColorOfWin reverses this and ignores the bits above the third byte.
int WinColorOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
QColor QColorOfWin(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

std::optional<QColor> ExecColorDialog(QWidget* parent, const QColor& initial) {
  // An installed handler replaces the dialog altogether, and its answer is returned as it is.
  if (DialogHandler()) return DialogHandler()(parent, initial);
  QColorDialog dialog(initial, parent);
  // Must come before UseProgramNumberBoxes, which swaps the spin boxes of Qt's own dialog; a
  // native dialog does not show those widgets.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  UseProgramNumberBoxes(dialog);
  if (ExecModal(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid()) return std::nullopt;
  return dialog.selectedColor();
}

void UseProgramNumberBoxes(QColorDialog& dialog) {
  for (QSpinBox* own : dialog.findChildren<QSpinBox*>()) {
    // The swap goes through the parent's layout, so a box without one is passed over, as is a box
    // that is already a TSpinEdit.
    if (qobject_cast<TSpinEdit*>(own) || !own->parentWidget() || !own->parentWidget()->layout()) continue;
    // A box of the program's takes the place of the dialog's own, which
    // stays hidden behind it and still drives the dialog.
    auto* box = new TSpinEdit(own->parentWidget(), qPrintable(own->objectName()), own->minimum(), own->maximum(),
                              own->value());
    box->setPrefix(own->prefix());
    box->setSuffix(own->suffix());
    box->setAlignment(own->alignment());
    box->setSizePolicy(own->sizePolicy());
    box->setToolTip(own->toolTip());
    // replaceWidget hands back the layout item that held the old box, and the caller owns it.
    // Deleting the item leaves the old box itself alive, which the connections below depend on.
    delete own->parentWidget()->layout()->replaceWidget(own, box);
    // Puts the new box right after the old one in the tab chain, so it takes over that place once
    // the old one is hidden.
    QWidget::setTabOrder(own, box);
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->buddy() == own) label->setBuddy(box);
    // Read before the hide below. isHidden tells whether the box was hidden itself, while
    // isVisible would be false for any box of a dialog that is not on screen yet.
    box->setVisible(!own->isHidden());  // the alpha box shows only where the dialog shows it
    own->hide();
    // What is typed goes to the dialog (its own box tells it); a colour
    // chosen otherwise (the field, the HTML box, a basic colour) shows here.
    QObject::connect(box, &QSpinBox::valueChanged, own, [own](int v) { own->setValue(v); });
    QObject::connect(&dialog, &QColorDialog::currentColorChanged, box, [box, own] { box->ShowValue(own->value()); });
  }
}

void SetColorDialogHandler(TColorDialogHandler handler) { DialogHandler() = std::move(handler); }

int ColoredButtonCount() { return LiveButtons(); }
TColorButton97* DroppedColorButton() { return Dropped(); }

// ---------------------------------------------------------------- glyph

void TButtonGlyph::SetOriginal(const QImage& bitmap) {
  // Alpha is dropped here; from now on transparency rests on the bottom-left pixel's colour alone,
  // kept as 24 bits so that Slice can compare without the alpha byte.
  FOriginal = bitmap.convertToFormat(QImage::Format_RGB32);
  if (!FOriginal.isNull()) FTransparentColor = FOriginal.pixel(0, FOriginal.height() - 1) & 0xFFFFFFu;
  // When NumGlyphsFor gives no count, the earlier one stays.
  if (auto n = NumGlyphsFor(FOriginal.width(), FOriginal.height())) FNumGlyphs = *n;
}

void TButtonGlyph::SetNumGlyphs(int n) { FNumGlyphs = std::clamp(n, 1, 4); }

QSize TButtonGlyph::Size() const {
  if (FOriginal.isNull()) return QSize(0, 0);
  // The images lie side by side: a 64 x 16 bitmap with 4 glyphs gives 16 x 16 each.
  return QSize(FOriginal.width() / FNumGlyphs, FOriginal.height());
}

QImage TButtonGlyph::Slice(int index) const {
  const QSize s = Size();
  QImage img = FOriginal.copy(index * s.width(), 0, s.width(), s.height()).convertToFormat(QImage::Format_ARGB32);
  const QRgb transparent = FTransparentColor;
  for (int y = 0; y < img.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFFu) == transparent) line[x] = 0;
  }
  return img;
}

// The strip holds, from the left, the up, disabled, down and exclusive images. A state whose image
// is not supplied falls back to the up image: with 2 glyphs, bsDown and bsExclusive use slice 0
// and bsDisabled uses slice 1.
QImage TButtonGlyph::StateImage(TButtonState state) const {
  if (FOriginal.isNull() || Size().isEmpty()) return QImage();
  switch (state) {
    case bsUp: return Slice(0);
    case bsDown: return Slice(FNumGlyphs >= 3 ? 2 : 0);
    case bsExclusive: return Slice(FNumGlyphs >= 4 ? 3 : 0);
    case bsDisabled: break;
  }
  // Disabled: the dark pixels of the image (the supplied disabled one, or
  // the up image) embossed, in highlight one pixel right and down, then in shadow.
  const QImage src = Slice(FNumGlyphs >= 2 ? 1 : 0);
  const QPalette pal = QApplication::palette();
  QImage out(src.size(), QImage::Format_ARGB32);
  out.fill(0);
  auto dark = [&](int x, int y) {
    const QRgb c = src.pixel(x, y);
    // Transparent pixels and those of grey 192 or more leave no trace in the disabled image.
    return qAlpha(c) != 0 && qGray(c) < 192;
  };
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      if (x + 1 < out.width() && y + 1 < out.height() && dark(x, y))
        out.setPixel(x + 1, y + 1, pal.color(QPalette::Light).rgba());
    }
  // Shadow wins where both passes hit one pixel: with (3, 3) and (4, 4) both dark, the highlight
  // of the first lands on (4, 4) and is painted over here.
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      if (dark(x, y)) out.setPixel(x, y, pal.color(QPalette::Dark).rgba());
  return out;
}

// ---------------------------------------------------------------- coloured button

TCustomColoredButton97::TCustomColoredButton97(QWidget* parent) : QAbstractButton(parent) {
  ++LiveButtons();
  setFocusPolicy(Qt::TabFocus);
  resize(18, 18);
}

TCustomColoredButton97::~TCustomColoredButton97() {
  // Clearing the slot lets DownPattern build a new tile, from the palette then in use, if another
  // button is made later.
  if (--LiveButtons() == 0) {
    delete DownPatternSlot();
    DownPatternSlot() = nullptr;
  }
}

void TCustomColoredButton97::SetColor(TColorValue v) {
  if (v == FColor) return;
  FColor = v;
  update();
}

void TCustomColoredButton97::SetColorLayout(TColorLayout v) {
  if (v == FColorLayout) return;
  FColorLayout = v;
  update();
}

void TCustomColoredButton97::SetLayout(TButtonLayout v) {
  if (v == FLayout) return;
  FLayout = v;
  update();
}

void TCustomColoredButton97::SetSpacing(int v) {
  if (v == FSpacing) return;
  FSpacing = v;
  update();
}

void TCustomColoredButton97::SetMargin(int v) {
  // -1 is the lowest margin taken; a smaller value changes nothing.
  if (v < -1 || v == FMargin) return;
  FMargin = v;
  update();
}

void TCustomColoredButton97::SetColorHeight(int v) {
  if (v == FColorHeight) return;
  FColorHeight = v;
  ClampColorSize();
  update();
}

void TCustomColoredButton97::SetColorWidth(int v) {
  if (v == FColorWidth) return;
  FColorWidth = v;
  ClampColorSize();
  update();
}

void TCustomColoredButton97::SetFrame(bool v) {
  if (v == FFrame) return;
  FFrame = v;
  ClampColorSize();
  update();
}

void TCustomColoredButton97::SetFlat(bool v) {
  if (v == FFlat) return;
  FFlat = v;
  // A flat button lets its parent show through; a raised one paints its face.
  setAttribute(Qt::WA_OpaquePaintEvent, !v);
  ClampColorSize();
  update();
}

// Runs from the setters and measures against the size the button has at that moment, so size the
// button first. The result overwrites the stored value, so a size that was cut does not come back
// when a frame is removed. The qtx:: prefix is needed because this method hides the free function
// of the same name.
void TCustomColoredButton97::ClampColorSize() {
  FColorHeight = qtx::ClampColorSize(FColorHeight, height(), FFlat, FFrame);
  FColorWidth = qtx::ClampColorSize(FColorWidth, width(), FFlat, FFrame);
}

void TCustomColoredButton97::SetGroupIndex(int v) {
  if (v == FGroupIndex) return;
  FGroupIndex = v;
  // Group 0 means a plain push button. Qt's checkable flag follows the group, so that setChecked
  // in SetDown takes effect for members.
  setCheckable(v != 0);
  NotifyGroup();
}

void TCustomColoredButton97::SetAllowAllUp(bool v) {
  if (v == FAllowAllUp) return;
  FAllowAllUp = v;
  NotifyGroup();
}

void TCustomColoredButton97::SetDown(bool v) {
  if (FGroupIndex == 0) v = false;
  if (v == FDown) return;
  // Where the group must keep one button down, a button that is down cannot release itself; it
  // goes up when a sibling goes down, through ButtonPressed.
  if (FDown && !FAllowAllUp) return;
  FDown = v;
  FState = v ? bsExclusive : bsUp;
  setChecked(v);
  update();
  // The fields are already set here, because the siblings read FDown from this button while they
  // are being notified.
  if (v) NotifyGroup();
}

void TCustomColoredButton97::NotifyGroup() {
  // A group is the buttons of one number under one parent; the same number under another parent is
  // a different group, and a button without a parent notifies nobody.
  if (FGroupIndex == 0 || !parentWidget()) return;
  for (QObject* o : parentWidget()->children())
    if (auto* b = qobject_cast<TCustomColoredButton97*>(o)) b->ButtonPressed(FGroupIndex, this);
}

void TCustomColoredButton97::ButtonPressed(int groupIndex, TCustomColoredButton97* sender) {
  if (groupIndex != FGroupIndex || sender == this) return;
  // Writes the fields directly, since SetDown would refuse the release when the group does not
  // allow all buttons up. With A down and B clicked, B's SetDown(true) notifies A, which goes up
  // here.
  if (sender->FDown && FDown) {
    FDown = false;
    FState = bsUp;
    setChecked(false);
    update();
  }
  // Copied even when nothing was released, which keeps the flag the same across the group.
  FAllowAllUp = sender->FAllowAllUp;
}

void TCustomColoredButton97::SetGlyph(const QImage& v) {
  FGlyph.SetOriginal(v);
  update();
}

void TCustomColoredButton97::SetNumGlyphs(int v) {
  v = std::min(v, 4);
  if (v == FGlyph.NumGlyphs() || v < 1) return;
  FGlyph.SetNumGlyphs(v);
  update();
}

bool TCustomColoredButton97::InsideForRelease(QPoint p) const {
  return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
}

bool TCustomColoredButton97::hitButton(const QPoint& pos) const { return InsideForRelease(pos); }

void TCustomColoredButton97::nextCheckState() {
  // A programmatic click toggles a group member like a release inside.
  if (FGroupIndex != 0) SetDown(!FDown);
}

void TCustomColoredButton97::Click() { emit clicked(FDown); }

// The base class handler is not called: press, drag and release are tracked in FState and
// FDragging, and `clicked` comes from Click when the release lands inside.
void TCustomColoredButton97::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !isEnabled()) return;
  // A group member that is already down keeps its exclusive look while pressed.
  if (!FDown) {
    FState = bsDown;
    update();
  }
  FDragging = true;
}

void TCustomColoredButton97::mouseMoveEvent(QMouseEvent* e) {
  if (!FDragging) return;
  // Dragging off the button shows the state it would keep if released there; coming back shows it
  // pressed again.
  TButtonState next = FDown ? bsExclusive : bsUp;
  if (InsideForRelease(e->position().toPoint())) next = FDown ? bsExclusive : bsDown;
  if (next != FState) {
    FState = next;
    update();
  }
}

void TCustomColoredButton97::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !FDragging) return;
  FDragging = false;
  const bool doClick = InsideForRelease(e->position().toPoint());
  if (FGroupIndex == 0) {
    FState = bsUp;
    FMouseInControl = false;
    if (doClick) update();
  } else if (doClick) {
    // Toggled before Click, so a `clicked` receiver is given the new FDown and finds the siblings
    // already released.
    SetDown(!FDown);
  } else {
    if (FDown) FState = bsExclusive;
    update();
  }
  if (doClick) Click();
  // A click handler may have disabled or moved the button or run a dialog, so hover is worked out
  // again from the real cursor position.
  RecheckHover();
}

void TCustomColoredButton97::RecheckHover() {
  FMouseInControl = FFlat && isEnabled() && rect().contains(mapFromGlobal(QCursor::pos()));
  update();
}

void TCustomColoredButton97::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this event in place of the second press, so without the call the second of two quick
  // clicks would be lost.
  mousePressEvent(e);
  if (e->button() == Qt::LeftButton && FDown && OnDblClick) OnDblClick();
}

void TCustomColoredButton97::enterEvent(QEnterEvent* e) {
  QAbstractButton::enterEvent(e);
  if (FFlat && !FMouseInControl && isEnabled()) {
    FMouseInControl = true;
    repaint();
  }
}

void TCustomColoredButton97::leaveEvent(QEvent* e) {
  QAbstractButton::leaveEvent(e);
  // During a drag the hover look stays; RecheckHover settles it at the release.
  if (FFlat && FMouseInControl && isEnabled() && !FDragging) {
    FMouseInControl = false;
    update();
  }
}

void TCustomColoredButton97::changeEvent(QEvent* e) {
  QAbstractButton::changeEvent(e);
  if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange)
    update();
}

QColor TCustomColoredButton97::SwatchRingColor() const { return BtnShadow(this); }

void TCustomColoredButton97::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p);
}

void TCustomColoredButton97::DrawItems(QPainter& p, const TRect& r) {
  const QString caption = text();
  const QSize g = FGlyph.Size();
  // A missing caption counts as 0 x 0 in the layout, as a missing glyph does.
  const QSize t = caption.isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, caption);
  const TButtonItemsLayout l =
      ComputeLayout(r, TPoint{g.width(), g.height()}, TPoint{t.width(), t.height()}, FLayout, FMargin, FSpacing);
  if (!g.isEmpty()) p.drawImage(l.GlyphPos.X, l.GlyphPos.Y, FGlyph.StateImage(FState));
  if (caption.isEmpty()) return;
  const QRect tr = ToQRect(l.TextBounds);
  const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
  if (FState == bsDisabled) {
    // The same emboss as the disabled glyph: highlight one pixel right and down, then shadow over
    // it.
    p.setPen(BtnHighlight(this));
    p.drawText(tr.translated(1, 1), flags, caption);
    p.setPen(BtnShadow(this));
    p.drawText(tr, flags, caption);
  } else {
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(tr, flags, caption);
  }
}

void TCustomColoredButton97::Paint(QPainter& p) {
  if (isEnabled()) {
    // changeEvent merely asks for a repaint, so FState catches up with the enabled flag here. A
    // group member that is down returns to exclusive, any other button to up.
    if (FState == bsDisabled) FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
  } else {
    FState = bsDisabled;
    // A button disabled in mid-press forgets the press, so the release that follows clicks
    // nothing.
    FDragging = false;
  }
  const bool pressed = FState == bsDown || FState == bsExclusive;
  TRect r{0, 0, width(), height()};
  if (FFlat) {
    if (pressed || ((FMouseInControl || hasFocus()) && FState != bsDisabled)) DrawFlatEdge(p, this, r, pressed);
    // Taken off whether or not an edge was drawn, so the contents do not shift when the pointer
    // enters.
    r = Shrunk(r, 1);
  } else {
    DrawPushFrame(p, this, r, pressed);
    r = Shrunk(r, 2);
  }
  if (FState == bsExclusive && !(FFlat && FMouseInControl && hasFocus()))
    p.fillRect(ToQRect(r), QBrush(DownPattern(palette())));
  if (FFrame) {
    // For a raised 18 x 18 button the push frame leaves 14, this gap 10, and the ring 8 pixels a
    // side for swatch, glyph and caption.
    r = Shrunk(r, 2);
    DrawRing(p, r, BtnShadow(this), BtnShadow(this));
    r = Shrunk(r, 1);
  }
  const TRect s = SwatchRect(FColorLayout, r, FColorWidth, FColorHeight);
  if (s.Width() > 0 && s.Height() > 0) {
    // The ring is what remains visible of this fill after the colour covers all but its outer
    // pixel.
    p.fillRect(ToQRect(s), SwatchRingColor());
    p.fillRect(ToQRect(Shrunk(s, 1)), QColorOfWin(FColor));
  }
  DrawItems(p, r);
}

TColoredButton97::TColoredButton97(QWidget* parent) : TCustomColoredButton97(parent) {}

// ---------------------------------------------------------------- palette window

TPopupPanel97::TPopupPanel97(TColorButton97* dropBtn)
    : QWidget(dropBtn, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FDropBtn(dropBtn) {
  setObjectName("PopupPanel");
  // The focus has to stay with the button, because its focusOutEvent closes the palette.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // It drops down under its button.
  SetPlacement(*this, TPlacement::Own);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  FClient = new QWidget(this);
  FClient->setObjectName("PopupClient");
  FClient->installEventFilter(this);
  resize(120, 120);
  hide();
}

void TPopupPanel97::resizeEvent(QResizeEvent*) { LayoutClient(); }

void TPopupPanel97::LayoutClient() {
  FClient->setGeometry(PopupFrameWidth, PopupFrameHeight + kPaletteTitleHeight, width() - 2 * PopupFrameWidth,
                       height() - 2 * PopupFrameHeight - kPaletteTitleHeight);
}

bool TPopupPanel97::eventFilter(QObject* watched, QEvent* e) {
  // A release on the client area between the cells.
  if (watched == FClient && e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (OnMouseUp) OnMouseUp(me);
    // Closes as accepted with the colour unchanged. A release dragged outside the client area
    // leaves the palette open.
    if (me->button() == Qt::LeftButton && FClient->rect().contains(me->position().toPoint())) FDropBtn->CloseUp(true);
    // Stops the event here; passed on, it would reach the panel's mouseReleaseEvent and call
    // OnMouseUp a second time.
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void TPopupPanel97::mouseReleaseEvent(QMouseEvent* e) {
  // A release on the frame or the title strip: outside the client area.
  if (OnMouseUp) OnMouseUp(e);
}

void TPopupPanel97::PaintFrame(QPainter& p) {
  const TRect r{0, 0, width(), height()};
  p.fillRect(rect(), palette().color(QPalette::Button));
  DrawRing(p, r, BtnHighlight(this), palette().color(QPalette::Shadow));
  DrawRing(p, Shrunk(r, 1), palette().color(QPalette::Midlight), BtnShadow(this));
  // The title strip across the client width, a face-coloured line under it.
  p.fillRect(QRect(PopupFrameWidth, PopupFrameHeight, width() - 2 * PopupFrameWidth, kPaletteTitleHeight - 1),
             palette().color(QPalette::Active, QPalette::Highlight));
  p.fillRect(QRect(PopupFrameWidth, PopupFrameHeight + kPaletteTitleHeight - 1, width() - 2 * PopupFrameWidth, 1),
             palette().color(QPalette::Button));
}

void TPopupPanel97::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintFrame(p);
}

// ---------------------------------------------------------------- colour button

TColorButton97::TColorButton97(QWidget* parent) : TCustomColoredButton97(parent) {
  resize(34, 22);
  FColorLayout = bcColorBottom;
  FColorWidth = 16;
  FColorHeight = 4;
  FAllowAllUp = true;
  // A single entry is enough to start with, since BuildPalette fills cells beyond the end of the
  // list with black.
  FColors = {std::string(kBlackColorLine)};
  // A window of its own on screen, but a child object of the button, so it is destroyed with it.
  FPopUp = new TPopupPanel97(this);
  FTimer = new QTimer(this);
  FTimer->setInterval(750);
  connect(FTimer, &QTimer::timeout, this, [this] { SwitchTimerTick(); });
}

TColorButton97::~TColorButton97() {
  // SwitchTimerTick of another button calls through this pointer, so it must not be left pointing
  // at a destroyed button.
  if (Dropped() == this) Dropped() = nullptr;
}

void TColorButton97::SetKind(TColorBtnKind v) {
  if (v == FKind) return;
  FKind = v;
  if (v != cbkCustom) {
    SetGlyph(KindGlyph(v));
    // Follows SetGlyph, which may derive another count from the image's proportions.
    SetNumGlyphs(1);
  }
}

void TColorButton97::SetColorsCols(int v) {
  // The grid stays between 1 x 1 and 10 x 10. A palette that is already open keeps its cells until
  // the next DropDown.
  FColorsCols = std::clamp(v, 1, 10);
  FitColorList(FColors, FColorsRows, FColorsCols);
}

void TColorButton97::SetColorsRows(int v) {
  FColorsRows = std::clamp(v, 1, 10);
  FitColorList(FColors, FColorsRows, FColorsCols);
}

void TColorButton97::ClearPalette() {
  for (TColoredButton97* c : FCells) {
    c->hide();
    // Deletion is deferred because this can run inside a cell's own `clicked` signal, when a close
    // callback drops the palette again.
    c->deleteLater();
  }
  FCells.clear();
  if (FHeaderCell) {
    FHeaderCell->hide();
    FHeaderCell->deleteLater();
    FHeaderCell = nullptr;
  }
}

void TColorButton97::BuildPalette() {
  ClearPalette();
  const TPoint size = PaletteWindowSize(FColorsCols, FColorsRows, FHeader, PopupFrameWidth, PopupFrameHeight);
  FPopUp->resize(size.X, size.Y);
  // Called directly because a hidden window gets its resize event late, and an unchanged size
  // gives none, while the header below needs the client's width now.
  FPopUp->LayoutClient();
  QWidget* client = FPopUp->Client();
  // Nonzero, since this button is counted itself. Old cells awaiting deletion still count, so they
  // do not share the new number: with 5 buttons an 8-cell palette gets group 5, and an immediate
  // rebuild gets 13.
  const int group = ColoredButtonCount();
  if (FHeader) {
    FHeaderCell = new TColoredButton97(client);
    FHeaderCell->setObjectName("HeaderCell");
    const TRect h = PaletteHeaderRect(client->width());
    FHeaderCell->setGeometry(ToQRect(h));
    FHeaderCell->SetFrame(true);
    FHeaderCell->SetColor(FHeaderColor);
    FHeaderCell->setText(QString::fromStdString(FHeaderText));
    FHeaderCell->SetAllowAllUp(true);
    FHeaderCell->SetGroupIndex(group);
    FHeaderCell->SetDown(FHeaderColor == FColor);
    FHeaderCell->setFocusPolicy(Qt::NoFocus);
    connect(FHeaderCell, &QAbstractButton::clicked, this, [this, cell = FHeaderCell] { PickColor(cell); });
    FHeaderCell->show();
  }
  for (int r = 0; r < FColorsRows; ++r) {
    for (int c = 0; c < FColorsCols; ++c) {
      auto* cell = new TColoredButton97(client);
      cell->setObjectName(QString("Cell%1").arg(r * FColorsCols + c));
      cell->setGeometry(ToQRect(PaletteCellRect(r, c, FHeader)));
      // Cells run row by row: with 8 columns, row 2 and column 3 (from 0) show entry 19.
      const size_t i = static_cast<size_t>(r * FColorsCols + c);
      const std::string_view line = i < FColors.size() ? std::string_view(FColors[i]) : kBlackColorLine;
      // Set before the group number, because SetGroupIndex passes this flag on to the siblings. It
      // lets the whole palette be up when the current colour is in no cell.
      cell->SetAllowAllUp(true);
      cell->SetGroupIndex(group);
      // Text that is no colour becomes 0, black.
      cell->SetColor(ColorFromText(ColorLineName(line)).value_or(0));
      cell->setToolTip(QString::fromStdString(std::string(ColorLineHint(line))));
      // When several cells hold the current colour, the last one stays down: its SetDown releases
      // the earlier ones, the header cell included.
      cell->SetDown(cell->Color() == FColor);
      cell->setFocusPolicy(Qt::NoFocus);
      connect(cell, &QAbstractButton::clicked, this, [this, cell] { PickColor(cell); });
      cell->show();
      FCells.push_back(cell);
    }
  }
}

void TColorButton97::PickColor(TColoredButton97* cell) {
  // Set before closing, so that OnAfterAccept already finds the new colour.
  SetColor(cell->Color());
  CloseUp(true);
}

void TColorButton97::DropDown() {
  if (!FPopUp) return;
  FState = bsDown;
  BuildPalette();
  // Runs with the cells built but the window not yet shown. If the handler opened the palette
  // itself, the part below is skipped.
  if (OnDropDown) OnDropDown();
  if (!FMenuIsDown) {
    // Below the button, or above it where the screen ends.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
      // QRect::bottom is the last row inside, hence the 1. With rows 0 to 1079 available, a
      // palette 120 high at y 960 ends at 1080 and still fits.
      if (at.y() + FPopUp->height() > s->availableGeometry().bottom() + 1)
        at = mapToGlobal(QPoint(0, 0)) - QPoint(0, FPopUp->height());
    }
    FPopUp->move(at);
    // Taking the focus makes another button with an open palette close it in its focusOutEvent.
    // That happens before Dropped is set below, so the other's close does not clear this button's
    // entry.
    setFocus(Qt::PopupFocusReason);
    FPopUp->show();
    FPopUp->raise();
    FMenuIsDown = true;
    Dropped() = this;
  }
  update();
}

void TColorButton97::CloseUp(bool Accept) {
  if (!FPopUp) return;
  if (FMenuIsDown) {
    FPopUp->hide();
    // Resets the button in a destructor, so it also happens when the accept callback throws.
    // FMenuIsDown is cleared before clearFocus, because losing the focus runs focusOutEvent, which
    // would otherwise call CloseUp again.
    struct TCloseTail {
      TColorButton97* b;
      ~TCloseTail() {
        b->FMenuIsDown = false;
        b->FState = bsUp;
        if (Dropped() == b) Dropped() = nullptr;
        if (b->hasFocus()) b->clearFocus();
      }
    };
    {
      TCloseTail tail{this};
      if (Accept) DoAfterAccept();
    }
    // Called after the reset, so the handler sees a closed button and may drop it down again.
    if (OnCloseUp) OnCloseUp();
  }
  update();
}

void TColorButton97::DoAfterAccept() {
  if (OnAfterAccept) OnAfterAccept();
}

void TColorButton97::Click() {
  if (FClickAction == cbaColorDialog) {
    // In this mode the dialog takes the place of the `clicked` signal, and a cancelled dialog
    // keeps the colour.
    if (const auto c = ExecColorDialog(this, QColorOfWin(FColor))) SetColor(WinColorOf(*c));
    return;
  }
  TCustomColoredButton97::Click();
}

void TColorButton97::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && isEnabled()) {
    FMouseInControl = true;
    if (e->position().x() >= width() - kArrowPartWidth) {
      if (FMenuIsDown)
        CloseUp(false);
      else
        DropDown();
      // FDragging stays false, so the coming release is ignored and the button looks pressed until
      // CloseUp.
      return;
    }
    // A press on the main part closes an open palette and still goes on as a normal press below,
    // so its release clicks.
    if (FMenuIsDown)
      CloseUp(false);
    else
      FState = bsDown;
  }
  TCustomColoredButton97::mousePressEvent(e);
}

void TColorButton97::focusOutEvent(QFocusEvent* e) {
  TCustomColoredButton97::focusOutEvent(e);
  // Focus that went to a window other than the palette closes it.
  QWidget* to = QApplication::focusWidget();
  // A null focus widget, as when the whole program loses the focus, closes the palette too.
  if (FMenuIsDown && !(to && FPopUp->isAncestorOf(to))) CloseUp(false);
}

void TColorButton97::enterEvent(QEnterEvent* e) {
  TCustomColoredButton97::enterEvent(e);
  if (FMenuIsDown) return;
  // Each entry starts the wait anew, so the palette switches after 750 ms of unbroken rest.
  FTimer->stop();
  // Resting on a neighbour of an open palette switches the palette over.
  if (!parentWidget()) return;
  for (QObject* o : parentWidget()->children())
    if (auto* b = qobject_cast<TColorButton97*>(o); b && b != this && b->MenuIsDown()) {
      FTimer->start();
      break;
    }
}

void TColorButton97::leaveEvent(QEvent* e) {
  TCustomColoredButton97::leaveEvent(e);
  FTimer->stop();
}

void TColorButton97::SwitchTimerTick() {
  if (FMenuIsDown) return;
  // Asked again at the tick, because the neighbour's palette may have closed during the wait; then
  // nothing opens.
  if (TColorButton97* other = Dropped(); other && other != this) {
    other->CloseUp(false);
    DropDown();
  }
  FTimer->stop();
}

QColor TColorButton97::SwatchRingColor() const {
  // The bar shows a border only on a face-coloured colour.
  const bool face = FColor == WinColorOf(BtnFace(this)) || FColor == 0xF0F0F0;
  // For other colours the border takes the colour itself and so does not show.
  return face ? palette().color(QPalette::ButtonText) : QColorOfWin(FColor);
}

void TColorButton97::Paint(QPainter& p) {
  if (isEnabled()) {
    if (FState == bsDisabled) FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
  } else {
    FState = bsDisabled;
    FDragging = false;
  }
  const bool pressed = FState == bsDown || FState == bsExclusive;
  TRect main{0, 0, width() - kArrowPartWidth, height()};
  // The arrow part begins where the main part ends and stops 2 pixels short of the button's right
  // side.
  const TRect arrow{width() - kArrowPartWidth, 0, width() - 2, height()};
  const bool edges = !FFlat || pressed || ((FMouseInControl || hasFocus()) && FState != bsDisabled) || FMenuIsDown;
  if (edges) {
    if (FFlat) {
      // While the palette is open the arrow part alone looks pressed; otherwise a press shows on
      // the main part alone.
      DrawFlatEdge(p, this, arrow, pressed && FMenuIsDown);
      DrawFlatEdge(p, this, main, pressed && !FMenuIsDown);
    } else {
      DrawPushFrame(p, this, arrow, pressed && FMenuIsDown);
      DrawPushFrame(p, this, main, pressed && !FMenuIsDown);
    }
  }
  main = Shrunk(main, FFlat ? 1 : 2);
  // An open palette suppresses the checker, since the main part is then drawn raised.
  if (FState == bsExclusive && !FMenuIsDown && !(FFlat && FMouseInControl && hasFocus()))
    p.fillRect(ToQRect(main), QBrush(DownPattern(palette())));
  if (FFrame) {
    main = Shrunk(main, 2);
    DrawRing(p, main, BtnShadow(this), BtnShadow(this));
    main = Shrunk(main, 1);
  }
  const TRect s = SwatchRect(FColorLayout, main, FColorWidth, FColorHeight);
  if (s.Width() > 0 && s.Height() > 0) {
    p.fillRect(ToQRect(s), SwatchRingColor());
    p.fillRect(ToQRect(Shrunk(s, 1)), QColorOfWin(FColor));
  }
  DrawItems(p, main);
  DrawDropArrow(p);
}

void TColorButton97::DrawDropArrow(QPainter& p) {
  const TDropArrow a = DropArrow(width(), height());
  const QPolygon tri({QPoint(a.A.X, a.A.Y), QPoint(a.B.X, a.B.Y), QPoint(a.C.X, a.C.Y)});
  auto drawTri = [&](const QPolygon& t, const QColor& c) {
    // drawPolygon strokes the outline with the pen, so pen and brush share the colour to give a
    // solid triangle.
    p.setPen(c);
    p.setBrush(c);
    p.drawPolygon(t);
  };
  if (FState == bsDisabled) {
    drawTri(tri.translated(1, 1), BtnHighlight(this));
    drawTri(tri, BtnShadow(this));
  } else {
    drawTri(tri, palette().color(QPalette::ButtonText));
  }
}

}  // namespace qtx
