// "Replace Colors" (TChangeForm): one hue of the target replaced by another,
// live, with an Undo/Redo comparison; and "Modify Fill Color"
// (TColorModifyForm), which only collects the colour and the transparency
// choice for the main window's fill.
#pragma once

#include <QDialog>
#include <memory>

#include "tools/replace_colors.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace qtx {

class TColoredButton97;
class TFormStorage;
class TSlider;
class TSliderCaption;

// The hue selector: a stored picture to pick from.
class THueStrip : public QWidget {
  Q_OBJECT

 public:
  explicit THueStrip(QWidget* parent = nullptr);
  const TBitmap32& Buffer() const { return FBuffer; }
  // The picture's pixel at (X, Y), its outer colour outside it.
  TColor32 ColorAt(int X, int Y) const { return FBuffer.PixelS(X, Y); }
  QSize sizeHint() const override { return QSize(FBuffer.Width(), FBuffer.Height()); }

 signals:
  void MouseDown(int X, int Y);
  void MouseMove(int X, int Y);
  void MouseUp(int X, int Y);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TBitmap32 FBuffer;
};

class TChangeForm : public QDialog {
  Q_OBJECT

 public:
  explicit TChangeForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  ~TChangeForm() override;

  TChangeFormModel Model;

  TColoredButton97* OriginalCl = nullptr;
  TColoredButton97* ChangeCl = nullptr;
  THueStrip* ImageGrad = nullptr;
  TSlider* SliderSaturation = nullptr;
  TSlider* SliderLightness = nullptr;
  TSlider* SliderTolerance = nullptr;
  TSlider* SliderAlpha = nullptr;
  TSliderCaption* LabelSaturation = nullptr;
  TSliderCaption* LabelLightness = nullptr;
  TSliderCaption* LabelTolerance = nullptr;
  TSliderCaption* LabelAlpha = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnUndo = nullptr;
  QPushButton* btnCancel = nullptr;

  void FormShow();
  // A slider released: the settings from the controls, then the replacement.
  void SliderChanged();
  void ColorButtonClick(TColoredButton97* button);
  void ColorButtonDblClick(TColoredButton97* button);
  void ImageGradMouseDown(int X, int Y);
  void ImageGradMouseMove(int X, int Y);
  void ImageGradMouseUp(int X, int Y);
  void btnUndoClick();
  void btnOkClick();
  void btnCancelClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ReadControls();
  void ShowButtonColors();
  bool FShowing = false;
};

class TColorModifyForm : public QDialog {
  Q_OBJECT

 public:
  // Modal results.
  static constexpr int mrOk = 1;
  static constexpr int mrCancel = 2;

  explicit TColorModifyForm(QWidget* parent = nullptr);
  ~TColorModifyForm() override;

  TColoredButton97* PanelColor = nullptr;
  QCheckBox* CheckBox = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // The chosen colour (opaque) and the transparency choice.
  TColor32 FillColor() const;
  bool MakeTransparent() const;
  // A click on the colour panel: the colour dialog, preset with its colour.
  void PanelColorClick();

 public slots:
  // Esc and the close box answer Cancel (2).
  void reject() override;
  // The colour and the check box are stored each time the dialog closes.
  void done(int r) override;

 private:
  std::unique_ptr<TFormStorage> FStorage;
};

// The program's dialogs, created on first use.
TChangeForm& ChangeForm();
TColorModifyForm& ColorModifyForm();

// "Modify Fill Color" on a document, as the main window runs it: an undo
// point (taken even when the dialog is cancelled), the dialog modally, and on
// OK the fill of the target. True when the target was filled.
bool ExecuteModifyFillColor(TDocument& doc, TColorModifyForm& form);

}  // namespace qtx
