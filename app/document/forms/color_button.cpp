#include "document/forms/color_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionToolButton>

namespace qtx {

namespace {
TColorDialogHandler& DialogHandler() {
  static TColorDialogHandler handler;
  return handler;
}
}  // namespace

int WinColorOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
QColor QColorOfWin(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

std::optional<QColor> ExecColorDialog(QWidget* parent, const QColor& initial) {
  if (DialogHandler()) return DialogHandler()(parent, initial);
  const QColor c = QColorDialog::getColor(initial, parent);
  if (!c.isValid()) return std::nullopt;
  return c;
}

void SetColorDialogHandler(TColorDialogHandler handler) { DialogHandler() = std::move(handler); }

TColorButton::TColorButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(false);
  setCursor(Qt::PointingHandCursor);
}

void TColorButton::SetWinColor(int color) {
  if (color == FColor) return;
  FColor = color;
  update();
}

QColor TColorButton::Color() const { return QColorOfWin(FColor); }

void TColorButton::paintEvent(QPaintEvent* e) {
  QToolButton::paintEvent(e);
  QPainter p(this);
  const QRect swatch = rect().adjusted(4, 4, -5, -5);
  p.fillRect(swatch, isEnabled() ? Color() : palette().color(QPalette::Disabled, QPalette::Button));
  p.setPen(palette().color(QPalette::Shadow));
  p.drawRect(swatch);
}

}  // namespace qtx
