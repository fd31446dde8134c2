// The mask editor "Edit Layer Mask for Transparency": a modal dialog with the
// layer's picture on the left and its transparency mask on the right. The
// mask is built by picking a colour or hue with a tolerance, loaded from a
// picture file, pasted or merged from the clipboard, cleared, inverted and
// smoothed (TMaskEditorModel). The main window's "Mask for Transparency"
// runs it through EditLayerMask.
#pragma once

#include <QDialog>
#include <QPoint>
#include <memory>

#include "document/mask_editor.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qtx {

class TBitmapView;
class TColoredButton97;
class TFormStorage;
class TSlider;
class TSliderCaption;

class TRGBALoaderForm : public QDialog {
  Q_OBJECT

 public:
  explicit TRGBALoaderForm(QWidget* parent = nullptr);
  ~TRGBALoaderForm() override;

  TMaskEditorModel Model;

  TBitmapView* ImgRGB;
  TBitmapView* ImgAlpha;
  QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;  // +, -, 1:1
  QRadioButton *RadioBtnColor, *RadioBtnHue;
  TColoredButton97* Cl;
  QToolButton* btnColor;  // the "Set Transparency" toggle
  TSlider* SliderRange;
  TSliderCaption* LabelRange;
  QToolButton* RxSpeedButton1;
  QMenu* PopupMenu;
  QAction *mnLoad, *mnSave, *mnClear, *mnInvert, *mnSmooth, *mnSmoothMore, *mnCopy, *mnPaste, *mnMerge;
  QPushButton *Button3, *Button4;  // OK, Cancel

  // Puts a layer's bitmap in: the picture on the left, its alpha as grey on
  // the right; both views scaled to fit.
  void Prepare(const TBitmap32& layerBitmap);
  // The views show the model again; the toggle, the slider and the
  // smoothing items follow its state.
  void ShowModel();

  // Handlers.
  void FormShow();
  void ZoomClick(int which);  // 1 in, 2 out, 3 1:1
  void btnColorClick();
  void ClDblClick();
  void RadioBtnColorClick();
  void RadioBtnHueClick();
  void SliderRangeChange();
  void SliderChanged();
  // Shared by both views.
  void ImgRGBMouseDown(TBitmapView* view, QMouseEvent* e);
  void ImgRGBMouseMove(TBitmapView* view, QMouseEvent* e);
  void ImgRGBMouseUp(TBitmapView* view, QMouseEvent* e);
  void PopupMenuPopup();
  void mnLoadClick();
  void mnSaveClick();
  void mnClearClick();
  void mnInvertClick();
  void mnSmoothClick();
  void mnSmoothMoreClick();
  void mnCopyClick();
  void mnPasteClick();
  void mnMergeClick();
  // Loads a picture file as the mask (picking ends); false with an error
  // shown when it does not load, the mask staying as it was.
  bool LoadMaskImage(const QString& file);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void SetPickMode(bool on);
  void ToggleSmoothing(int item);

  QPoint FDragPoint;
  bool FDragging = false;
  std::unique_ptr<TFormStorage> FStorage;
};

// "Mask for Transparency" on the document's selected layer: the editor is
// prepared and shown modally; after OK with a picture, an undo point is
// taken and the layer gets the picture and the mask as its alpha. True when
// the layer changed (the caller refreshes the view and the layer palette).
bool EditLayerMask(TRGBALoaderForm& form, TDocument& doc);

// The program's mask editor, made at its first use.
TRGBALoaderForm& RGBALoaderForm();

}  // namespace qtx
