// The texture parameters dialog: the window over TParametersDialogModel.
//
// Three layouts share the window: sliders and colours for the numbered
// families (pages "General" and "Adjustment"), a gradient editor for the
// gradient codes 500 to 998, and a clipart list for code 995. The window
// copies the model's controls into its widgets after every set-up and reads
// them back before each handler; a 96 x 96 preview follows the edits.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "services/forms/spin_edit.h"
#include "textures/texture_parameters_model.h"

class QButtonGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;
class QGroupBox;

namespace qtx {

class TColoredButton97;
class TFormStorage;
class TGradientEditor;
class TRGBPanel;
class TSlider;
class TKvoCustomSlider;

class TParametersForm : public QDialog {
  Q_OBJECT

 public:
  // `program` answers what the dialog asks of the program around it.
  explicit TParametersForm(IParametersProgramHost& program, QWidget* parent = nullptr);
  ~TParametersForm() override;

  TParametersDialogModel& Model() { return FModel; }

  // The model's controls into the widgets.
  void UpdateControls();
  void UpdatePreview();
  // The button of the style that loads a picture shows `picture`.
  void SetGsLoadPicture(const TBitmap32& picture);
  // Greys out the controls the last recipe said have no effect.
  void ShowControlsOffByRecipe();

  // Components under the names the rest of the program knows.
  QPushButton *Preview, *AutoPreview, *Variation, *btnOk, *btnClose, *Help, *btnAdd;
  QLabel* Image;
  QTabWidget* PageControl;
  QWidget *TabSheet1, *TabSheet2, *TabSheet3;
  std::array<TColoredButton97*, 4> MapCl{}, PCl{};
  std::array<QLabel*, 4> LabelMapCl{}, LabelPCl{};
  QToolButton *Swap, *ResetColorsMap, *ResetColors, *BtnLoadGrad, *BtnGradient, *BtnMapMix, *BtnPMix;
  TRGBPanel* RGBPanel1;
  TSlider *SliderR1, *SliderR2, *SliderR3, *SliderGS;
  QLabel *LabelR1, *LabelR2, *LabelR3, *LabelGS;
  QWidget* ToolBar;
  std::array<QToolButton*, 43> ToolButtons{};
  QWidget* PanelTex;
  TGradientEditor* GradientEditor;
  TSlider *SliderSmooth, *SliderStripes, *SliderTwist, *SliderTransparence;
  std::array<TSlider*, 9> SliderP{}, SliderMAP{};
  std::array<QLabel*, 22> Labels{};  // Label1..Label22 at 0..21
  std::array<QWidget*, 9> PanelP{}, PanelMAP{};
  QWidget* PanelEdit;
  QPushButton* btnEdit;
  QPlainTextEdit* FileListBox;
  QPushButton* btnLoad;
  TSpinEdit *NumberEdit, *AngleEdit, *SizeEdit;
  QButtonGroup *Rotation, *Size, *DrawMode;
  QCheckBox* DrawModeCB;
  QMenu *MapPopupMenu, *PPopupMenu, *GradientPopupMenu, *ToolBarPopupMenu;
  QAction *PopupPasteGradient, *PopupEdit, *PopupMapMix, *PopupPMix;
  // The light-direction button, kept hidden: the light-direction window
  // opens only where the button is offered.
  QPushButton* SetDirection;
  QTimer* Timer1;
  // The pages' rows: the General page's (it scrolls as the code allows) and
  // the Adjustment page's (it scrolls only where the screen has no room).
  QScrollArea *PanelBox, *PanelAdjustment;
  // A double-clicked colour button: the colour box on its colour; on OK the
  // button takes the chosen colour and the preview follows.
  void ClDblClick(TColoredButton97* button);
  // A double-clicked gradient stop: the colour box on its colour; on OK the
  // stop takes the chosen colour, its alpha kept, and the preview follows.
  void GradientEditorDblClick();
  // The light-direction window under the SetDirection button.
  void SetDirectionClick();
  // Help at the layout's own help context.
  void HelpClick();
  // "Add...": the Add to ToolPalette dialog on the current code, its picture
  // the preview (and for cliparts its name the first file's), modally.
  void btnAddClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  class THost;
  void BuildGeneralPage();
  void BuildAdjustmentPage();
  void BuildClipartPage();
  void BuildButtons();
  void ReadControls();
  void UpdateCaptions();
  void SliderMoved(TKvoCustomSlider* slider);
  void SliderEnded();
  // The light-direction window's slider refreshes this dialog's preview.
  void WireLightDirection();
  // The dialog grows until the pages show all the rows they are meant to
  // show at once; how much taller the pages must be for `box`'s rows.
  void ShowAllRows();
  int RowsHidden(const QScrollArea& box) const;

  TParametersDialogModel FModel;
  std::unique_ptr<THost> FHost;
  bool FSyncing = false;
  bool FClosing = false;
  // The window's place, kept in the settings (section TParametersForm) from
  // its first showing on.
  std::unique_ptr<TFormStorage> FormPlacement1;
  bool FPlaced = false;
};

}  // namespace qtx
