#include "gallery/forms/brush_style_delegate.h"

#include <QComboBox>
#include <QListView>
#include <QPainter>
#include <QStringList>

#include "services/app_flags.h"

namespace qtx {

namespace {

// A VCL colour value, red in the low byte.
QColor FromVcl(unsigned value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

void DrawLines(QPainter& painter, const QRect& rect, const QStringList& fields, const QFont& base) {
  struct TLine {
    int Field, Dx, Dy, PointSize;
    bool Bold, Underline;
  };
  static constexpr TLine kLines[] = {{0, 1, 0, 9, true, false}, {1, 5, 20, 10, false, true}, {2, 5, 40, 12, true, false}};
  for (const TLine& l : kLines) {
    if (l.Field >= fields.size()) break;
    QFont font = base;
    font.setPointSize(l.PointSize);
    font.setBold(l.Bold);
    font.setUnderline(l.Underline);
    painter.setFont(font);
    const QRect box(rect.left() + l.Dx, rect.top() + l.Dy, rect.width() - l.Dx, rect.height() - l.Dy);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fields[l.Field]);
  }
}

}  // namespace

QColor BrushStyleBackground(int index, const TBrushStyleItemLook& look) {
  const bool odd = look.DroppedDown && index % 2 != 0;
  if (look.DarkTheme) return FromVcl(odd ? 0x272727 : 0x000000);
  return FromVcl(odd ? 0xF4F3EE : 0xFFFFFF);
}

void DrawBrushStyleItem(QPainter& painter, const QRect& rect, const QString& item, int index,
                        const TBrushStyleItemLook& look, const QFont& font) {
  painter.save();
  painter.setClipRect(rect);
  const QStringList fields = item.split(QLatin1Char(';'));
  painter.fillRect(rect, BrushStyleBackground(index, look));
  painter.setPen(look.DarkTheme ? QColor(Qt::white) : QColor(Qt::black));
  DrawLines(painter, rect, fields, font);
  if (look.Selected) {
    painter.fillRect(rect, FromVcl(0xF8D1C5));
    painter.setPen(FromVcl(0xFF0000));
    DrawLines(painter, rect, fields, font);
  }
  painter.restore();
}

void TBrushStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  TBrushStyleItemLook look;
  look.DroppedDown = true;  // the delegate draws the open list
  look.Selected = option.state.testFlag(QStyle::State_Selected);
  look.DarkTheme = DarkThemeActive();
  DrawBrushStyleItem(*painter, option.rect, index.data(Qt::DisplayRole).toString(), index.row(), look, option.font);
}

QSize TBrushStyleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return {QStyledItemDelegate::sizeHint(option, index).width(), kBrushStyleItemHeight};
}

void InstallBrushStyleDelegate(QComboBox& combo) {
  combo.setItemDelegate(new TBrushStyleDelegate(&combo));
  combo.setMaxVisibleItems(kBrushStyleVisibleItems);
  if (auto* view = qobject_cast<QListView*>(combo.view())) view->setUniformItemSizes(true);
}

}  // namespace qtx
