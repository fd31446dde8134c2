// The tiling dialogs of the Image menu: "Scrolling" (TRollForm) shifts the
// picture with wrap-around, "Spread" (TSpreadForm) tiles reduced copies of
// it, "Make Seamless" (TMakeSeamlessForm) makes it tileable. Each previews
// live in the active document and works with the full-screen tiled view
// (F11), so that the seams show while editing. OK keeps the result as one
// undo step; Cancel and Esc put the picture back, except that Esc while the
// tiled view is on screen ends the tiled view alone.
#pragma once

#include <QDialog>
#include "services/forms/spin_edit.h"
#include <memory>

#include "tools/make_seamless_model.h"
#include "tools/tiling_models.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qtx {

class TFormStorage;
class TSlider;
class TSliderCaption;

// An offset spin edit: only the digits, "." and Backspace arrive from the
// keyboard (negative values come from the spin buttons); "O" goes on to the
// dialog, which flips its Undo toggle.
class TOffsetSpinEdit : public TSpinEdit {
 public:
  explicit TOffsetSpinEdit(QWidget* parent = nullptr) : TSpinEdit(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// What "Scrolling" and "Spread" share: a group of two offsets in pixels or
// repeats, "OK", "Und&o"/"Red&o" and "Cancel".
class TTiledOffsetForm : public QDialog {
  Q_OBJECT

 public:
  ~TTiledOffsetForm() override;

  QGroupBox* GroupBox1 = nullptr;
  TOffsetSpinEdit* OffsetX = nullptr;
  TOffsetSpinEdit* OffsetY = nullptr;
  QLabel* LabelX = nullptr;
  QLabel* LabelY = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnUndo = nullptr;
  QPushButton* btnCancel = nullptr;

  void FormShow();
  // An offset changed: the preview runs under the hourglass.
  void RunChange();
  void btnUndoClick();
  // F11: the tiled view on or off; the dialog stays on top with the focus.
  void FullScreenKey();

 protected:
  struct TDesign {
    const char* ObjectName;
    const char* Caption;
    int HelpContext;
    const char* Group;
    const char* LabelX;
    const char* LabelY;
    const char* Unit;  // nullptr: none
    int Min, Max, Value;
    const char* Section;
  };
  TTiledOffsetForm(const TDesign& design, std::unique_ptr<TTiledPreviewModel> model, QWidget* parent);

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

  std::unique_ptr<TTiledPreviewModel> FModel;

 private:
  void ShowUndoCaption();
  std::unique_ptr<TFormStorage> FStorage;
  bool FLoading = true;
};

// "Scrolling": "Offset &X:" and "Offset &Y:" in pixels, -1600 .. 1600.
class TRollForm : public TTiledOffsetForm {
  Q_OBJECT

 public:
  // host nullptr: the program's host (ToolHost()).
  explicit TRollForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  TRollModel& Model() { return static_cast<TRollModel&>(*FModel); }
};

// "Spread": "&Horizontal repeat:" and "&Vertical repeat:", 1 .. 100.
class TSpreadForm : public TTiledOffsetForm {
  Q_OBJECT

 public:
  explicit TSpreadForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  TSpreadModel& Model() { return static_cast<TSpreadModel&>(*FModel); }
};

// "Make Seamless": the two shifts, the direction, "Preserve size." and
// "Full Screen Edit mode.".
class TMakeSeamlessForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMakeSeamlessForm(QWidget* parent = nullptr, IToolHost* host = nullptr);
  ~TMakeSeamlessForm() override;

  TMakeSeamlessModel Model;

  TSlider* SliderX = nullptr;
  TSlider* SliderY = nullptr;
  TSliderCaption* Label1 = nullptr;
  TSliderCaption* Label2 = nullptr;
  QGroupBox* RadioGroup = nullptr;
  QRadioButton* rbHorizontal = nullptr;
  QRadioButton* rbVertical = nullptr;
  QRadioButton* rbBilateral = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // The radio group's item index (0 "Horizontal", 1 "Vertical", 2 "Bilateral").
  int ItemIndex() const;
  void SetItemIndex(int index);

  void FormShow();
  // A slider released or "Preserve size." clicked: the preview runs again.
  void SliderChanged();
  void RadioGroupClick();
  // "Full Screen Edit mode." released, or F11.
  void FullScreenEditClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  // The sliders, their labels and "Preserve size." enabled as the model says.
  void ShowEnabling();
  std::unique_ptr<TFormStorage> FStorage;
  bool FLoading = true;
};

}  // namespace qtx
