/*
 * Keeps a colour field painted in a buffer, so that a paint event only copies pixels to the
 * screen. Setting changes and resizes lead to Repaint, which refits the buffer, paints it and
 * schedules the update. Mouse events go out as signals in widget coordinates, which are also the
 * buffer's, so a receiver can hand them straight to ColorAt.
 */
#include "document/forms/rgb_panel_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "document/forms/tool_cursors.h"
#include "gr32/qimage_view.h"

namespace qtx {

TRGBPanel::TRGBPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  Repaint();
}

void TRGBPanel::SetSettings(const TRGBPanelSettings& s) {
  FSettings = s;
  Repaint();
}

void TRGBPanel::SetGradType(TGradType t) { Write(&TRGBPanelSettings::GradType, t); }
void TRGBPanel::SetSaturation(float s) { Write(&TRGBPanelSettings::Saturation, s); }
void TRGBPanel::SetColorFrom(TColor32 c) { Write(&TRGBPanelSettings::ColorFrom, c); }
void TRGBPanel::SetColorTo(TColor32 c) { Write(&TRGBPanelSettings::ColorTo, c); }
void TRGBPanel::SetBevelSize(int v) { Write(&TRGBPanelSettings::BevelSize, v); }
void TRGBPanel::SetBevelContrast(int v) { Write(&TRGBPanelSettings::BevelContrast, v); }
void TRGBPanel::SetFlipGradient(bool v) { Write(&TRGBPanelSettings::FlipGradient, v); }
void TRGBPanel::SetBevelStyle(TBevelStyle v) { Write(&TRGBPanelSettings::BevelStyle, v); }

void TRGBPanel::Repaint() {
  FBuffer.SetSize(std::max(width(), 1), std::max(height(), 1));
  PaintGradientBuffer(FSettings, FBuffer);
  update();
}

void TRGBPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Repaint();
}

void TRGBPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), AsQImage(FBuffer));
}

void TRGBPanel::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  emit MouseDown(at.x(), at.y());
}

void TRGBPanel::mouseMoveEvent(QMouseEvent* e) {
  // Moves are not filtered by button as presses and releases are, so a drag with the right button
  // is reported too.
  const QPoint at = e->position().toPoint();
  emit MouseMove(at.x(), at.y());
}

void TRGBPanel::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  emit MouseUp(at.x(), at.y());
  // Qt sends the release here even after a drag out of the field, so MouseUp can carry a negative
  // position, while Clicked needs one inside.
  if (rect().contains(at)) emit Clicked();
}

void SetHuePickingField(TRGBPanel& panel) {
  // One SetSettings call paints once and puts the settings not named here back to their defaults.
  TRGBPanelSettings field;
  field.GradType = gtHorzRGB;
  field.Saturation = 1.0f;
  panel.SetSettings(field);
  panel.setCursor(ScreenCursor(crToolColorPicker));
}

}  // namespace qtx
