// A small colour button: a swatch of its colour on a flat button. Clicking
// it is the form's business (the gallery opens the colour dialog); the
// colour is held as a Windows colour value ($00BBGGRR), as the forms store it.
#pragma once

#include <QColor>
#include <QToolButton>
#include <functional>
#include <optional>

namespace qtx {

class TColorButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TColorButton(QWidget* parent = nullptr);

  // $00BBGGRR; black until set.
  int WinColor() const { return FColor; }
  void SetWinColor(int color);
  QColor Color() const;

  QSize sizeHint() const override { return QSize(40, 22); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int FColor = 0;
};

// The colour value of a QColor and back ($00BBGGRR, alpha dropped).
int WinColorOf(const QColor& c);
QColor QColorOfWin(int color);

// The colour dialog (full open), preset with `initial`: the chosen colour,
// or nothing when the user cancels.
std::optional<QColor> ExecColorDialog(QWidget* parent, const QColor& initial);
// Answers the colour dialog instead of showing it (tests); empty restores it.
using TColorDialogHandler = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;
void SetColorDialogHandler(TColorDialogHandler handler);

}  // namespace qtx
