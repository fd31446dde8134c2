// "Adjust Colors" (TLutForm): brightness, contrast, gamma, saturation and hue
// of the active document's target with a live result. Every finished slide
// applies all five settings to the copy kept when the window opened; OK keeps
// the result, Cancel, Esc and the frame's close button restore the picture.
// The window records its own undo point when it opens.
#pragma once

#include <QDialog>
#include <memory>

#include "gr32/bitmap32.h"
#include "tools/lut_adjust.h"

class QLabel;
class QPushButton;

namespace qtx {

class TFormStorage;

class TSlider;
class TKvoCustomSlider;

class TLutForm : public QDialog {
  Q_OBJECT

 public:
  // host nullptr: the program's host (ToolHost()).
  explicit TLutForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  // The placement is written back.
  ~TLutForm() override;

  TLutModel Model;

  TSlider* SliderBrightness = nullptr;
  TSlider* SliderContrast = nullptr;
  TSlider* SliderGamma = nullptr;
  TSlider* SliderSaturation = nullptr;
  TSlider* SliderHue = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  // The hue spectrum, and the same spectrum shifted by the hue slider.
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  void FormShow();
  // A slider's value moved: its caption follows (and the hue strip).
  void SliderValueChange(TKvoCustomSlider* Sender);
  void SliderHueChange();
  // A slide ended: the five values are applied.
  void SliderChanged(TKvoCustomSlider* Sender);
  // A click on a slider's label focuses the slider.
  void LabelClick(QLabel* Sender);
  void btnOkClick();
  void btnCancelClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  // Label clicks go to LabelClick.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* LabelOf(TKvoCustomSlider* slider) const;
  TBitmap32 FSpectrum;
  // The window's placement in the settings file.
  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
