/*
 * Paints the semicolon-separated text of a combo box item as up to three lines on a themed
 * background, clipped to the item's rectangle. DrawBrushStyleItem does the painting and gets its
 * state as arguments; the delegate's paint builds that state from the view's option and the active
 * theme and hands it on. InstallBrushStyleDelegate attaches the delegate to a box and limits how
 * many rows the open list shows.
 */
#include "gallery/forms/brush_style_delegate.h"

#include <QComboBox>
#include <QListView>
#include <QPainter>
#include <QStringList>

#include "gallery/gallery_controls.h"
#include "services/app_flags.h"
#include "services/translated_text.h"

namespace qtx {

namespace {

// A stored colour value ($00BBGGRR), red in the low byte.
QColor FromStoredColor(unsigned value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// Stops at the first missing field, so a text with two parts draws two lines. Each box loses its
// offset from its size and so keeps the right and bottom edges of `rect`: in a 200 x 65 item the
// line at (5, 20) gets 195 x 45.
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

// Parity counts only in the open list; otherwise the even colour is used. Row 3 of a light list
// gives 0xF4F3EE: red EE, green F3, blue F4.
QColor BrushStyleBackground(int index, const TBrushStyleItemLook& look) {
  const bool odd = look.DroppedDown && index % 2 != 0;
  if (look.DarkTheme) return FromStoredColor(odd ? 0x272727 : 0x000000);
  return FromStoredColor(odd ? 0xF4F3EE : 0xFFFFFF);
}

void DrawBrushStyleItem(QPainter& painter, const QRect& rect, const QString& item, int index,
                        const TBrushStyleItemLook& look, const QFont& font) {
  painter.save();
  painter.setClipRect(rect);
  QStringList fields = item.split(QLatin1Char(';'));
  // The title and the credit in the language in use (the item stays as built).
  if (fields.size() > 0) fields[0] = QString::fromStdString(TranslatedBrushStyleTitle(fields[0].toStdString()));
  if (fields.size() > 1 && fields[1].simplified() == "Inspired by:")
    fields[1] = QString::fromStdString(TranslatedText("SBrushInspiredBy", fields[1].toStdString()));
  painter.fillRect(rect, BrushStyleBackground(index, look));
  painter.setPen(look.DarkTheme ? QColor(Qt::white) : QColor(Qt::black));
  DrawLines(painter, rect, fields, font);
  // The fill hides the lines drawn before it, so they are drawn once more on top.
  if (look.Selected) {
    painter.fillRect(rect, FromStoredColor(0xF8D1C5));
    painter.setPen(FromStoredColor(0xFF0000));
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
  // sizeHint gives every item the same height, so the view can measure one item and reuse its
  // size.
  if (auto* view = qobject_cast<QListView*>(combo.view())) view->setUniformItemSizes(true);
}

}  // namespace qtx
