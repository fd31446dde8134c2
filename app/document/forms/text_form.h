// The text tool's window "Text Parameters - Add a text to your image": a
// modeless, stay-on-top tool window over the text tool (TTextTool). While
// it is shown the selected layer of the document it opened on is a text
// layer that every change redraws half a second later; OK keeps the
// result, Cancel (or the close box) puts the document back. The text box
// has the keyboard when the window shows, and takes it back after each
// click on a document window (the text goes on being typed there).
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QToolButton>
#include <memory>

#include "document/text_tool.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QAction;
class QGroupBox;

namespace qtx {

class TBitmapView;
class TColoredButton97;
class TFormStorage;

// Tints a button picture, converted to 24 bits, toward `tint`: with
// d = percent / 100 each channel becomes Round(tint x (1 - d) + pixel x d).
// With `flag` set the pixels that differ from `colour` change, with it
// clear those that equal it. Does nothing unless 0 <= percent <= 100.
void TintButtonFace(QImage& image, QRgb colour, QRgb tint, bool flag, int percent);

// A style button of the text tool (B, I, U, S). Pressed, it keeps the
// platform's own button look and tints every pixel that is not the text
// colour half-way toward aqua, so the caption stays crisp.
class TTextStyleButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  // The pressed look's tint.
  static constexpr QRgb kTint = 0xFF00FFFFu;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TTextForm : public QDialog {
  Q_OBJECT

 public:
  // Works through `tool` (the program's text tool when none is given).
  explicit TTextForm(QWidget* parent = nullptr, TTextTool* tool = nullptr);
  ~TTextForm() override;

  TTextTool& Tool() const { return *FTool; }

  QTabWidget* PageControl;
  // "Text"
  QPlainTextEdit* Memo;
  QComboBox* FontComboBox;
  QComboBox* SizeComboBox;
  TTextStyleButton *Button1, *Button2, *Button3, *Button4;  // B, I, U, S
  TColoredButton97* FontColor;
  QToolButton* Button5;  // alignment
  QMenu* AlignMenu;
  QAction *mnLeft, *mnCenter, *mnRight;
  QCheckBox* BorderCheckBox;
  TColoredButton97* BorderColor;
  // "Shadow"
  QCheckBox* ShadowCheckBox;
  QGroupBox* ShadowGroup;
  TColoredButton97* ShadowColor;
  QToolButton *Button6, *Button7, *Button8, *Button9, *Button10;  // directions
  QLabel *XOffsetLabel, *YOffsetLabel;
  QSpinBox *XOffsetEdit, *YOffsetEdit, *TransparencyEdit, *ShadowSizeEdit, *SoftEdgeEdit;
  // "Texture"
  QCheckBox* TextureCheckBox;
  QGroupBox* TextureGroup;
  TBitmapView* Preview;
  QPushButton* LoadButton;
  QMenu* SourceMenu;
  QAction *mnFromFile, *mnFromClipboard;
  // "Options"
  QCheckBox* AntiAliasCheckBox;
  QPushButton *btnOK, *btnCancel;
  QTimer* Timer;

  // Handlers.
  void FormShow();
  void MemoChange();
  // The memo's hint "Your text here..." while it is empty, none otherwise.
  void MemoMouseMove();
  void FontComboBoxChange();
  void SizeComboBoxChange();
  // Bold, italic, underline and strikeout.
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void mnCenterClick(int tag);
  void FontColorClick();
  void BorderColorClick();
  void ShadowColorClick();
  void BorderCheckBoxClick();
  void ShadowCheckBoxClick();
  void TextureCheckBoxClick();
  // Button6 to Button10: the shadow direction by tag 1 to 5.
  void ButtonClick(int tag);
  // The five spin boxes and the smoothing box: a redraw.
  void EditChange();
  void XOffsetEditChange() { EditChange(); }
  void YOffsetEditChange() { EditChange(); }
  void SoftEdgeEditChange() { EditChange(); }
  void ShadowSizeEditChange() { EditChange(); }
  void TransparencyEditChange() { EditChange(); }
  void AntiAliasCheckBoxClick();
  void LoadButtonClick();
  void mnFromFileClick();
  void mnFromClipboardClick();
  void btnOKClick();
  void btnCancelClick();
  void TimerTimer();

  // Restarts the delayed redraw (only while the tool draws).
  void RunDrawTextToLayer();
  // The tool's settings into the controls.
  void InitForm();
  // The controls into the tool's settings; false (and an error shown) when
  // the size box holds no whole number in range.
  bool ReadControls();
  // Pressed looks of the style buttons, offset boxes by the direction.
  void UpdateButton();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildTextPage(QWidget* page);
  void BuildShadowPage(QWidget* page);
  void BuildTexturePage(QWidget* page);
  void ShowTexture();
  void PreviewMouse(QMouseEvent* e, int kind);
  void StyleButtonClick();
  void ColorButtonClick(TColoredButton97* button);
  // The window comes to the front with the keyboard in the text box (when
  // its page is shown).
  void TakeKeyboard();

  TTextTool* FTool;
  bool FLoading = false;
  QPoint FDragPoint;
  bool FDragging = false;
  std::unique_ptr<TFormStorage> FStorage;
};

// The program's text window, made at its first use.
TTextForm& TextForm();

}  // namespace qtx
