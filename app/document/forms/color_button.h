// The program's colour buttons.
//
// TColoredButton97 is a small speed button that carries a colour swatch
// beside its glyph and caption; forms react to its click or double click,
// typically by opening the colour dialog and writing the result to Color.
// Buttons of one parent with the same GroupIndex form a group in which at
// most one is down.
//
// TColorButton97 is a split button: its main part shows a thin colour bar
// under an optional glyph, and its arrow part drops down a small palette
// window (TPopupPanel97) with a grid of colour cells; picking a cell sets the
// colour.
//
// Colours are Windows colour values ($00BBGGRR), as the forms store them.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/color_button_model.h"

class QColorDialog;

namespace qtx {

class TColorButton97;

// The colour value of a QColor and back ($00BBGGRR, alpha dropped).
int WinColorOf(const QColor& c);
QColor QColorOfWin(int color);

// The colour dialog (full open), preset with `initial`: the chosen colour,
// or nothing when the user cancels.
std::optional<QColor> ExecColorDialog(QWidget* parent, const QColor& initial);
// The colour dialog's number boxes (red, green, blue, hue, saturation,
// value) become the program's own, so that a value is typed there by the
// program's rules (a value past a box's range is its nearest end).
void UseProgramNumberBoxes(QColorDialog& dialog);
// Answers the colour dialog instead of showing it (tests); empty restores it.
using TColorDialogHandler = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;
void SetColorDialogHandler(TColorDialogHandler handler);

// Live coloured buttons of all kinds, and the colour button whose palette is open.
int ColoredButtonCount();
TColorButton97* DroppedColorButton();

// The glyph of a button: NumGlyphs equal images side by side for the states
// up, disabled, down and held down; the bottom-left pixel's colour is
// transparent. Missing state images are derived from the up image.
class TButtonGlyph {
 public:
  const QImage& Original() const { return FOriginal; }
  // Copies the bitmap; NumGlyphs follows its shape when it holds 1 to 4 squares.
  void SetOriginal(const QImage& bitmap);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int n);
  // The glyph's size (one state image).
  QSize Size() const;
  // The image for a state, transparent where the glyph is.
  QImage StateImage(TButtonState state) const;

 private:
  QImage Slice(int index) const;
  QImage FOriginal;
  int FNumGlyphs = 1;
  // The bottom-left pixel's colour; olive before a bitmap is assigned.
  QRgb FTransparentColor = 0x808000u;
};

class TCustomColoredButton97 : public QAbstractButton {
  Q_OBJECT

 public:
  ~TCustomColoredButton97() override;

  TColorValue Color() const { return FColor; }
  void SetColor(TColorValue v);
  TColorLayout ColorLayout() const { return FColorLayout; }
  void SetColorLayout(TColorLayout v);
  int ColorHeight() const { return FColorHeight; }
  void SetColorHeight(int v);
  int ColorWidth() const { return FColorWidth; }
  void SetColorWidth(int v);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int v);
  bool Down() const { return FDown; }
  void SetDown(bool v);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool v);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return FMargin; }
  void SetMargin(int v);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int v);
  bool Flat() const { return FFlat; }
  void SetFlat(bool v);
  bool Frame() const { return FFrame; }
  void SetFrame(bool v);
  const QImage& Glyph() const { return FGlyph.Original(); }
  void SetGlyph(const QImage& v);
  int NumGlyphs() const { return FGlyph.NumGlyphs(); }
  void SetNumGlyphs(int v);

  TButtonState State() const { return FState; }
  bool MouseInControl() const { return FMouseInControl; }

  // Fires on a double click while the button is down.
  std::function<void()> OnDblClick;

  QSize sizeHint() const override { return QSize(18, 18); }

 protected:
  explicit TCustomColoredButton97(QWidget* parent);

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void nextCheckState() override;
  bool hitButton(const QPoint& pos) const override;

  // The button's face, border, swatch, glyph and caption.
  virtual void Paint(QPainter& p);
  // The click of a release inside the button.
  virtual void Click();
  // The swatch's outer ring colour.
  virtual QColor SwatchRingColor() const;
  // Releases the other down buttons of the group and hands them AllowAllUp.
  void NotifyGroup();
  void ButtonPressed(int groupIndex, TCustomColoredButton97* sender);
  void ClampColorSize();
  bool InsideForRelease(QPoint p) const;
  // Paints the glyph and caption in r.
  void DrawItems(QPainter& p, const TRect& r);
  // The hover flag follows the pointer again (after a release).
  void RecheckHover();

  TColorValue FColor = 0;
  TColorLayout FColorLayout = bcColorLeft;
  int FColorHeight = 12;
  int FColorWidth = 12;
  int FGroupIndex = 0;
  TButtonGlyph FGlyph;
  bool FDown = false;
  bool FDragging = false;
  bool FAllowAllUp = false;
  TButtonLayout FLayout = blGlyphLeft;
  int FSpacing = 4;
  int FMargin = -1;
  bool FFlat = true;
  bool FFrame = false;
  bool FMouseInControl = false;
  TButtonState FState = bsUp;
};

class TColoredButton97 : public TCustomColoredButton97 {
  Q_OBJECT

 public:
  explicit TColoredButton97(QWidget* parent = nullptr);
};

// The drop-down palette window of a colour button: a title strip over a grid
// of colour cells. It never takes activation.
class TPopupPanel97 : public QWidget {
  Q_OBJECT

 public:
  explicit TPopupPanel97(TColorButton97* dropBtn);
  TColorButton97* DropBtn() const { return FDropBtn; }
  // The area below the title strip that holds the cells.
  QWidget* Client() const { return FClient; }
  // Places the client area inside the frame and below the title strip.
  void LayoutClient();
  // A mouse release on the window outside the cells.
  std::function<void(QMouseEvent*)> OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void PaintFrame(QPainter& p);
  TColorButton97* FDropBtn;
  QWidget* FClient;
};

class TColorButton97 : public TCustomColoredButton97 {
  Q_OBJECT

 public:
  explicit TColorButton97(QWidget* parent = nullptr);
  ~TColorButton97() override;

  bool Header() const { return FHeader; }
  void SetHeader(bool v) { FHeader = v; }
  TColorValue HeaderColor() const { return FHeaderColor; }
  void SetHeaderColor(TColorValue v) { FHeaderColor = v; }
  const std::string& HeaderText() const { return FHeaderText; }
  void SetHeaderText(const std::string& v) { FHeaderText = v; }
  TClickAction ClickAction() const { return FClickAction; }
  void SetClickAction(TClickAction v) { FClickAction = v; }
  TColorBtnKind Kind() const { return FKind; }
  void SetKind(TColorBtnKind v);
  // Grid size, 1 to 10 each; the colour list follows (no repaint).
  int ColorsCols() const { return FColorsCols; }
  void SetColorsCols(int v);
  int ColorsRows() const { return FColorsRows; }
  void SetColorsRows(int v);
  // One line per cell: colour text, '=', hint.
  const std::vector<std::string>& Colors() const { return FColors; }
  void SetColors(const std::vector<std::string>& v) { FColors = v; }

  void DropDown();
  void CloseUp(bool Accept);
  bool MenuIsDown() const { return FMenuIsDown; }
  TPopupPanel97* PopUp() const { return FPopUp; }
  // The palette's cells in grid order (the header cell is not among them).
  const std::vector<TColoredButton97*>& Cells() const { return FCells; }
  TColoredButton97* HeaderCell() const { return FHeaderCell; }

  std::function<void()> OnAfterAccept, OnCloseUp, OnDropDown;

  QSize sizeHint() const override { return QSize(34, 22); }

 protected:
  void Paint(QPainter& p) override;
  void Click() override;
  QColor SwatchRingColor() const override;
  void mousePressEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  virtual void DoAfterAccept();
  // The filled triangle of the arrow part, embossed when disabled.
  void DrawDropArrow(QPainter& p);

 private:
  void BuildPalette();
  void ClearPalette();
  void PickColor(TColoredButton97* cell);
  void SwitchTimerTick();

  TClickAction FClickAction = cbaColorDialog;
  bool FHeader = false;
  TColorValue FHeaderColor = 0;
  std::string FHeaderText;
  TColorBtnKind FKind = cbkCustom;
  bool FMenuIsDown = false;
  TPopupPanel97* FPopUp = nullptr;
  int FColorsCols = 1;
  int FColorsRows = 1;
  std::vector<std::string> FColors;
  QTimer* FTimer = nullptr;
  std::vector<TColoredButton97*> FCells;
  TColoredButton97* FHeaderCell = nullptr;
};

// The dialog-frame size of the palette window.
inline constexpr int PopupFrameWidth = 3;
inline constexpr int PopupFrameHeight = 3;

}  // namespace qtx
