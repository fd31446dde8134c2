/*
 * Stretches the pattern built by the gradient model over the whole widget and schedules a repaint
 * each time the model asks for one.
 */
#include "document/forms/gradient_fill_widget.h"

#include <QPainter>

#include "gr32/qimage_view.h"

namespace qtx {

TGradient::TGradient(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, 100);
  FModel.OnRepaint = [this] { update(); };
}

TGradient::~TGradient() { FModel.OnRepaint = nullptr; }

void TGradient::paintEvent(QPaintEvent*) {
  // Not while the pattern is being rebuilt.
  if (!FModel.Paintable() || FModel.Pattern().Empty()) return;
  QPainter p(this);
  p.drawImage(rect(), AsQImage(FModel.Pattern()));
}

}  // namespace qtx
