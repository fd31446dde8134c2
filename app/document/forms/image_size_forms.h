// The three small image-size windows: "New Image" (TNewImageForm), "Resize
// Image" (TResizeForm) and "Expand Canvas" (TExpandForm). They only keep
// their fields valid and consistent; the main window shows them modally,
// fills in the current size before and does the work after OK. Their last
// values live in the settings file (sections named after the classes).
#pragma once

#include <QDialog>
#include "services/forms/spin_edit.h"
#include <QFrame>
#include <functional>
#include <memory>
#include <optional>

#include "gr32/bitmap32.h"
#include "gr32/resampler.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qtx {

class TFormStorage;

// Width and height fields allow at most this many pixels.
constexpr int kImageSizeLimit = 15000;

// The colour chooser of these windows: the platform's colour dialog in its
// full form. Returns nothing when the user cancels. Tests install their own.
using TColorChooser = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;
std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial);
// An empty chooser restores the dialog.
void SetColorChooser(TColorChooser chooser);

// A panel that shows one colour and reports clicks (and the space bar while
// it has the focus).
class TColorPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TColorPanel(QWidget* parent = nullptr);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& c);
  // The colour as an opaque 32-bit colour.
  TColor32 Color32() const;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor FColor = Qt::white;
};

// A number field that keeps fractions but shows whole numbers.
class TPercentEdit : public TFloatSpinEdit {
  Q_OBJECT
 public:
  explicit TPercentEdit(QWidget* parent = nullptr);

 protected:
  QString textFromValue(double value) const override;
};

// "New Image".
class TNewImageForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNewImageForm(QWidget* parent = nullptr);
  ~TNewImageForm() override;

  QSpinBox* ImageWidth = nullptr;
  QSpinBox* ImageHeight = nullptr;
  QCheckBox* CheckBox = nullptr;
  TColorPanel* PanelColor = nullptr;
  QPushButton* Button1 = nullptr;  // "&Select"
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // Square when "&Keep aspect ratio" is checked (the larger side), then at
  // least 20 and at most the fields' maximum on each side.
  void Verif();
  // The fields' maximum becomes kImageSizeLimit (run whenever the window shows).
  void FormShow();

  // Handlers (user edits only; values set by code trigger nothing).
  void ImageWidthChange();
  void ImageHeightChange();
  void CheckBoxClick();
  void Button1Click();
  void PanelColorClick();
  // Verif, then closes with OK.
  void btnOKClick();

  // What the caller reads after OK: ImageWidth->value(), ImageHeight->value(), FillColor().
  TColor32 FillColor() const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void SetByCode(QSpinBox* box, int value);
  int FCodeSet = 0;
  std::unique_ptr<TFormStorage> FStorage;
};

// "Resize Image".
class TResizeForm : public QDialog {
  Q_OBJECT
 public:
  explicit TResizeForm(QWidget* parent = nullptr);
  ~TResizeForm() override;

  // Set by the caller before showing: the current image size.
  int OldImageWidth = 200;
  int OldImageHeight = 200;
  // OldImageWidth / OldImageHeight, set on show.
  float Ratio = 1.0f;
  // The resampler of the chosen method, read by the caller after OK.
  TResampler StretchFilter = TKernelResampler(TKernelKind::Lanczos);
  // The active document's image bitmap, or null without a document: a
  // change of method also becomes this bitmap's resampler.
  TBitmap32* TargetBitmap = nullptr;

  QLabel* ImageWidthLabel = nullptr;
  QLabel* ImageHeightLabel = nullptr;
  QSpinBox* ImageWidth = nullptr;
  QSpinBox* ImageHeight = nullptr;
  TPercentEdit* ImageWidthPer = nullptr;
  TPercentEdit* ImageHeightPer = nullptr;
  QCheckBox* CheckBox = nullptr;
  QComboBox* ComboBox = nullptr;  // "Nearest", "Linear", "Smooth", "Anti-aliased"
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // Run when the window shows: size limit, actual size labels, Ratio, the
  // width and height passed through their edit rules, the resampler.
  void FormShow();
  // Percentages from the pixel sizes, truncated to whole numbers.
  void CalPercent();
  // When "&Keep aspect ratio" becomes checked: the other side follows the
  // side edited last.
  void Verif();

  // Handlers (user edits only).
  void ImageWidthChange();
  void ImageHeightChange();
  void ImageWidthPerChange();
  void ImageHeightPerChange();
  void CheckBoxClick();
  void ComboBoxChange();

  // The resampler of list entry `index` (0 nearest, 1 linear, 2 spline, 3 Lanczos).
  static TResampler ResamplerForMethod(int index);
  bool WidthEditedLast() const { return FWidthLast; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void SetByCode(QSpinBox* box, double value);
  void SetByCode(QDoubleSpinBox* box, double value);
  int FCodeSet = 0;
  bool FWidthLast = true;
  std::unique_ptr<TFormStorage> FStorage;
};

// "Expand Canvas".
class TExpandForm : public QDialog {
  Q_OBJECT
 public:
  explicit TExpandForm(QWidget* parent = nullptr);
  ~TExpandForm() override;

  // Set by the caller before showing: the current size as decimal text.
  QLabel* ImageWidthLabel = nullptr;
  QLabel* ImageHeightLabel = nullptr;
  QSpinBox* ImageTop = nullptr;
  QSpinBox* ImageBottom = nullptr;
  QSpinBox* ImageLeft = nullptr;
  QSpinBox* ImageRight = nullptr;
  // The resulting size.
  QLabel* LabelW = nullptr;
  QLabel* LabelH = nullptr;
  QCheckBox* CheckBox = nullptr;  // "&Expand sides equally"
  TColorPanel* PanelColor = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // Sets the actual size labels (what the main window does before showing).
  void SetActualSize(int width, int height);
  // Run when the window shows: the resulting size.
  void FormShow();
  // LabelW = width + left + right, LabelH = height + top + bottom.
  void UpdateNewSize();
  int NewWidth() const;
  int NewHeight() const;
  // The border colour as an opaque 32-bit colour.
  TColor32 FillColor() const { return PanelColor->Color32(); }

  // Handlers (user edits only).
  void ImageTopChange() { SideChange(ImageTop); }
  void ImageBottomChange() { SideChange(ImageBottom); }
  void ImageLeftChange() { SideChange(ImageLeft); }
  void ImageRightChange() { SideChange(ImageRight); }
  void PanelColorClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void SideChange(QSpinBox* sender);
  int FCodeSet = 0;
  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
