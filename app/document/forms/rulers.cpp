/*
 * Draws a ruler's scale into an off-screen picture that paint events copy to the screen. The
 * setters store a value and run DrawScale, which gets the marks from BuildRulerScale and lets the
 * subclass add its labels on top. Pointer moves take the cheaper path through Update_Position,
 * which flips just the marker's pixels. DrawScale calls pure virtual methods, so the concrete
 * constructors run it and the base constructor must not. Public fields such as DPI and Unidade
 * redraw nothing when written, so DrawScale has to follow a change.
 */
#include "document/forms/rulers.h"

#include <QPainter>
#include <QResizeEvent>

namespace qtx {

TCustomRuler::TCustomRuler(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCustomRuler::SetScalaShowText(bool v) {
  FScalaShowText = v;
  DrawScale();
}

void TCustomRuler::SetScalaFactor(int v) {
  FscalaFactor = v;
  DrawScale();
}

void TCustomRuler::SetScalaColor(const QColor& v) {
  FscalaColor = v;
  DrawScale();
}

void TCustomRuler::SetScalaFontSize(int v) {
  FscalaFontSize = v;
  DrawScale();
}

void TCustomRuler::SetScalaOffset(int v) {
  FscalaOffset = v;
  DrawScale();
}

void TCustomRuler::SetScalaTextIncrement(double v) {
  FScalaTextIncrement = v;
  DrawScale();
}

void TCustomRuler::SetShowUnit(bool v) {
  FShowUnit = v;
  DrawScale();
}

void TCustomRuler::SetTextUnit(const std::string& v) {
  FTextUnit = v;
  DrawScale();
}

void TCustomRuler::SetUsePanelStyle(bool v) {
  FUsePanelStyle = v;
  DrawScale();
}

void TCustomRuler::SetColor(const QColor& v) {
  FColor = v;
  DrawScale();
}

void TCustomRuler::FillAcross(QPainter& p, int along, int from, int to) const {
  // The ends may come in either order and both are painted: 3 to 7 and 7 to 3 each fill five
  // pixels.
  const int lo = std::min(from, to), hi = std::max(from, to);
  if (Horizontal())
    p.fillRect(QRect(along, lo, 1, hi - lo + 1), FscalaColor);
  else
    p.fillRect(QRect(lo, along, hi - lo + 1, 1), FscalaColor);
}

void TCustomRuler::DrawScale() {
  const int w = std::max(width(), 1), h = std::max(height(), 1);
  if (FPicture.size() != QSize(w, h)) FPicture = QImage(w, h, QImage::Format_RGB32);
  // For the horizontal ruler this replaces the stored offset with FscalaOffsetOriginal + Canto.
  // Starting from the original each time keeps repeated redraws from adding the corner again.
  FscalaOffset = EffectiveOffset();
  QPainter p(&FPicture);
  p.setFont(font());
  // The panel's face, then the scale's face over the whole client: the
  // clearing rectangle's outline (in the font colour) shows on the right and
  // bottom edges, its left and top lie outside.
  if (FUsePanelStyle) p.fillRect(FPicture.rect(), palette().color(QPalette::Button));
  const QColor fontColour = palette().color(QPalette::WindowText);
  p.fillRect(FPicture.rect(), FColor);
  p.fillRect(QRect(w - 1, 0, 1, h), fontColour);
  p.fillRect(QRect(0, h - 1, w, 1), fontColour);

  TRulerScaleInput in;
  in.Length = Horizontal() ? w : h;
  in.Thickness = Horizontal() ? h : w;
  in.Offset = FscalaOffset;
  in.Factor = FscalaFactor;
  in.FarEdge = FarEdge();
  in.ShowText = FScalaShowText;
  in.TextIncrement = FScalaTextIncrement;
  in.Zoom = scalaimg32;
  in.DPI = DPI;
  in.Unit = Unidade;
  const TRulerScale scale = BuildRulerScale(in);
  for (const TRulerMark& m : scale.Majors) FillAcross(p, m.Along, m.From, m.To);
  for (const TRulerMark& m : scale.Halves) FillAcross(p, m.Along, m.From, m.To);
  for (const TRulerMark& m : scale.Minors) FillAcross(p, m.Along, m.From, m.To);
  p.setPen(fontColour);
  DrawScaleText(p, scale);
  p.end();
  // The fill has wiped any marker, so the next Update_Position must not flip the old place: that
  // would draw a line there instead of erasing one.
  FPositionShowing = false;
  update();
}

void TCustomRuler::XorMarker(int along) {
  // Not-xor with blue: blue over white, and a second pass gives the old pixel back.
  const QRgb blue = qRgb(0, 0, 255);
  auto flip = [&](int x, int y) {
    // A marker beyond the picture draws nothing, and its erasing pass skips the same pixels, so
    // the two passes still cancel out.
    if (x < 0 || y < 0 || x >= FPicture.width() || y >= FPicture.height()) return;
    QRgb* line = reinterpret_cast<QRgb*>(FPicture.scanLine(y));
    // Black, for example, becomes yellow: 000000 xor 0000FF is 0000FF, inverted FFFF00. The top
    // byte is forced to FF, as Format_RGB32 expects.
    line[x] = 0xFF000000u | (~(line[x] ^ blue) & 0x00FFFFFFu);
  };
  if (Horizontal()) {
    for (int y = 0; y < FPicture.height(); ++y) flip(along, y);
  } else {
    for (int x = 0; x < FPicture.width(); ++x) flip(x, along);
  }
}

void TCustomRuler::Update_Position() {
  // Both positions start at 0, so no marker appears until a position other than 0 is asked for.
  if (FShowPosition == FOldShowPosition) return;
  if (FPicture.isNull()) DrawScale();
  // Erasing works only if MarkerAlong gives the place where the line was drawn, so a change of
  // Canto needs a DrawScale before the next move.
  if (FPositionShowing) XorMarker(MarkerAlong(FOldShowPosition));
  XorMarker(MarkerAlong(FShowPosition));
  FPositionShowing = true;
  FOldShowPosition = FShowPosition;
  update();
}

void TCustomRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, FPicture);
}

void TCustomRuler::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  DrawScale();
}

// ---------------------------------------------------------------- vertical

TVertRuler::TVertRuler(QWidget* Owner) : TCustomRuler(Owner) {
  setObjectName("VertRuler");
  setGeometry(30, 122, 25, 300);
  scalaimg32 = 1.0f;
  // Qt holds back the resize event of a hidden widget until it is shown, so the picture is drawn
  // here to be ready before that.
  DrawScale();
}

void TVertRuler::SetScalaEdgePos(TPlaceVert v) {
  FScalaEdge = v;
  DrawScale();
}

void TVertRuler::DrawLabels(QPainter& p, const TRulerScale& scale) {
  for (const TRulerLabel& l : scale.Labels) DrawVerticalText(p, l);
}

// Qt reports a point size of -1 for a font set in pixels; the pixel size, at least 1, is then used
// instead.
void TVertRuler::DrawVerticalText(QPainter& p, const TRulerLabel& label) {
  // The font's size in points, as the character stacking counts it.
  const int fs = font().pointSize() > 0 ? font().pointSize() : std::max(font().pixelSize(), 1);
  for (const TRulerGlyphPlace& g : VerticalTextLayout(label.Text, label.Along, fs))
    p.drawText(QRect(g.X, g.Y, 64, 64), Qt::AlignLeft | Qt::AlignTop, QString(QChar(g.Ch)));
}

// ---------------------------------------------------------------- horizontal

THorizRuler::THorizRuler(QWidget* Owner) : TCustomRuler(Owner) {
  setObjectName("HorizRuler");
  setGeometry(55, 100, 300, 22);
  // Until the offset is written through its writer the origin is the corner.
  FscalaOffset = 100;
  DrawScale();
}

void THorizRuler::SetScalaEdgePos(TPlace v) {
  FScalaEdge = v;
  DrawScale();
}

void THorizRuler::SetScalaOffset(int v) {
  // Must be stored before the base setter runs, because that redraws at once and EffectiveOffset
  // reads this field.
  FscalaOffsetOriginal = v;
  TCustomRuler::SetScalaOffset(v);
}

void THorizRuler::DrawLabels(QPainter& p, const TRulerScale& scale) {
  for (const TRulerLabel& l : scale.Labels)
    p.drawText(QRect(l.Along + 4, -1, 256, height() + 1), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(l.Text));
  // The corner box over the left end, with the unit.
  const int h = FPicture.height();
  // Painted after the marks and labels, so that whatever a small or negative offset puts left of
  // Canto is hidden under the box.
  p.fillRect(QRect(0, 0, Canto, h), FColor);
  p.fillRect(QRect(Canto - 1, 0, 1, h), FscalaColor);
  p.fillRect(QRect(0, h - 1, Canto, 1), FscalaColor);
  if (FShowUnit)
    p.drawText(QRect(1, 1, 256, h), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(Unidade));
}

}  // namespace qtx
