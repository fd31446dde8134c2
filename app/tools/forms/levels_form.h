// "Levels" (TfrmQTXLevelsTool): the modeless levels window over the active
// document. The window holds the controls; TLevelsDialogModel does the work
// (histogram, bars and marks, mapping, preview, OK and Cancel).
//
// The main window opens it with ShowLevels ("&Levels") and runs AutoAdjust
// for "A&uto Adjust"; the document window passes a picker click to PickAt
// and its activation to DocumentActivated.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "services/forms/spin_edit.h"
#include "tools/levels_dialog_model.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace qtx {

class TFormStorage;

// A bar of the window: shows a bitmap 1:1 and reports the mouse's x.
class TLevelsBar : public QWidget {
  Q_OBJECT

 public:
  explicit TLevelsBar(QWidget* parent = nullptr) : QWidget(parent) {}
  const TBitmap32* Bitmap = nullptr;
  std::function<void(int)> MouseDown, MouseMove;
  std::function<void()> MouseUp;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// An up-down control on its own: a position within a range, one step per
// click of its arrows.
class TUpDown : public QWidget {
  Q_OBJECT

 public:
  explicit TUpDown(QWidget* parent = nullptr);
  void SetRange(int min, int max);
  int Position() const { return FPosition; }
  // Held to the range; no signal.
  void SetPosition(int position);
  QToolButton* Up = nullptr;
  QToolButton* Down = nullptr;

 signals:
  // An arrow moved the position.
  void Click();
  // An arrow's step is over (after Click).
  void Released();

 private:
  void Step(int delta);
  int FMin = 0, FMax = 100, FPosition = 0;
};

class TfrmQTXLevelsTool : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmQTXLevelsTool(QWidget* parent = nullptr, IToolHost* host = nullptr);
  ~TfrmQTXLevelsTool() override;

  TLevelsDialogModel Model;

  // --- what the main window and the document window call ---
  // "&Levels": binds to the active document (one undo point, its target's
  // original kept) and shows the window. False without a document.
  bool ShowLevels();
  // "A&uto Adjust": binds to the active document, automatic levels into it
  // as one undo step, without showing the window. False without a document.
  bool AutoAdjust();
  // The levels tool while the window works (nullptr otherwise).
  TQTXLevelsTool32* f_LevelsTool() const { return Model.f_LevelsTool.get(); }
  // The document window's click at image coordinates while a picker is
  // armed; true when the click belonged to the levels.
  bool PickAt(int x, int y);
  // A picked colour: the tool adapts, the window and the document follow.
  void LevelsColorPicked(TColor32 color);
  // A document window became active: everything redrawn and mapped again.
  void DocumentActivated();

  void Init();
  // Recalculates and redraws the parts of the mask (luLowInput ... luAll).
  void levels_update(int a_update);
  void ExecuteQTXLevels();
  void btnAutoAdjustmentClick();

  // --- handlers ---
  void ChangeLevelsChannel();
  void ResetChannel();
  void ResetLevelsTool();
  void ChangeHistogramType();
  void ChangeActivePicker(QToolButton* pressed);
  void chckbxPreviewClick();
  void btbtnOKClick();
  void btbtnCancelClick();
  void btnLoadClick();
  void btnSaveClick();
  void updwnLevelsGammaClick();
  // Releasing an arrow of the gamma box maps the picture.
  void updwnLevelsGammaMouseUp();
  // A gamma typed into the gamma box (Return, Tab or a click elsewhere).
  void edtLevelsGammaEditingFinished();
  // The gamma box shows the gamma in force.
  void ShowGamma();
  // The number boxes: the current channel's level, the bars redrawn, the
  // picture mapped.
  void edtLevelsLowInputChange();
  void edtLevelsHighInputChange();
  void edtLevelsLowOutputChange();
  void edtLevelsHighOutputChange();
  // The mouse on the bars (x in bar pixels).
  void imgInputBarMouseDown(int X);
  void imgInputBarMouseMove(int X);
  void imgInputBarMouseUp();
  void imgOutputBarMouseDown(int X);
  void imgOutputBarMouseMove(int X);
  void imgOutputBarMouseUp();

  // --- components ---
  QComboBox* cmbbxChannel = nullptr;
  QPushButton* btnResetChannel = nullptr;
  QToolButton* spdbtnLinearHistogram = nullptr;
  QToolButton* spdbtnLogarithmicHistogram = nullptr;
  QFrame* pnlHistogramHolder = nullptr;
  QLabel* imgHistogram = nullptr;
  QFrame* pnlInputArea = nullptr;
  TLevelsBar* imgInputBar = nullptr;
  QSpinBox* updwnLevelsLowInput = nullptr;
  TFloatSpinEdit* edtLevelsGamma = nullptr;
  TUpDown* updwnLevelsGamma = nullptr;
  QSpinBox* updwnLevelsHighInput = nullptr;
  QFrame* pnlOutputArea = nullptr;
  TLevelsBar* imgOutputBar = nullptr;
  QSpinBox* updwnLevelsLowOutput = nullptr;
  QSpinBox* updwnLevelsHighOutput = nullptr;
  QPushButton* btbtnOK = nullptr;
  QPushButton* btbtnCancel = nullptr;
  QPushButton* btnResetLevelsTool = nullptr;
  QPushButton* btnAutoAdjustment = nullptr;
  QWidget* ToolBar = nullptr;
  QToolButton* tlbtnBlackPicker = nullptr;
  QToolButton* tlbtnGrayPicker = nullptr;
  QToolButton* tlbtnWhitePicker = nullptr;
  QCheckBox* chckbxPreview = nullptr;
  QPushButton* btnLoad = nullptr;
  QPushButton* btnSave = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  // Closed by its frame: neither OK nor Cancel; the document keeps what it
  // shows.
  void closeEvent(QCloseEvent* e) override;
  // Esc runs Cancel.
  void reject() override;

 private:
  void FormShow();
  void FormClose();
  void ShowHistogram();
  // The number boxes of the mask and both bars show the model again.
  void RefreshControls(int a_update);
  void LevelEdited(QSpinBox* box);
  // Bound to a document, the window's work set up.
  void Prepare();

  bool f_CanChange = true;
  // The gamma box's text as the program last showed it.
  QString FGammaShown;
  std::unique_ptr<TFormStorage> FStorage;
};

// The program's one levels window, created on first use.
TfrmQTXLevelsTool& frmQTXLevelsTool();

}  // namespace qtx
