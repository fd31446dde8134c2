#include "document/forms/rgb_panel_widget.h"

#include <QMouseEvent>
#include <QPainter>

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

void TRGBPanel::SetGradType(TGradType t) {
  FSettings.GradType = t;
  Repaint();
}

void TRGBPanel::SetSaturation(float s) {
  FSettings.Saturation = s;
  Repaint();
}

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
  const QPoint at = e->position().toPoint();
  emit MouseMove(at.x(), at.y());
}

void TRGBPanel::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  emit MouseUp(at.x(), at.y());
  if (rect().contains(at)) emit Clicked();
}

}  // namespace qtx
