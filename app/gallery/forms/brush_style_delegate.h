// The owner-drawn items of the gallery's brush-stroke style box (`cbbs`):
// each item is 65 pixels high and shows the three first fields of its text
// (title; credit; painter) on three lines, on alternating backgrounds while
// the list is dropped down, in the light or the dark theme.
#pragma once

#include <QStyledItemDelegate>

class QComboBox;
class QPainter;

namespace qtx {

inline constexpr int kBrushStyleItemHeight = 65;
inline constexpr int kBrushStyleVisibleItems = 6;

// How an item is drawn.
struct TBrushStyleItemLook {
  bool DroppedDown = true;  // drawn in the open list (odd items get the second background)
  bool Selected = false;
  bool DarkTheme = false;
};

// Draws item `index` (text `item`, fields split at ";") into `rect`: the
// background, then the title (bold, 9 pt) at (1, 0), the credit (underlined,
// 10 pt) at (5, 20) and the painter (bold, 12 pt) at (5, 40) from the
// rectangle's corner; a selected item is filled again in the selection
// colour and its lines drawn again in blue. `font` gives the family.
void DrawBrushStyleItem(QPainter& painter, const QRect& rect, const QString& item, int index,
                        const TBrushStyleItemLook& look, const QFont& font);

// The background colours as the stored colour values name them ($00BBGGRR).
QColor BrushStyleBackground(int index, const TBrushStyleItemLook& look);

class TBrushStyleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The box's list drawn by a TBrushStyleDelegate (owned by the box), six items high.
void InstallBrushStyleDelegate(QComboBox& combo);

}  // namespace qtx
