// The texture parameters dialog without a window: what its controls hold,
// how the current texture code sets them up, how they turn into the edited P
// and MAP records, the 96 x 96 preview, generating into the document, and
// loading images, gradients and other textures into the records.
//
// The records, the gradient presets and the working gradient live in the
// shared TParametersFormState (ParametersForm()); the texture code and the
// generator's flags in TextureState(). The dialog's window (TParametersForm)
// mirrors `Controls` and calls the handlers below; everything the dialog asks
// of other windows (the file boxes, the variations window, the tool palette
// pick, the main window's message panel) goes through IParametersDialogHost;
// without one installed the model works alone (no window, no program).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"
#include "textures/slider_captions.h"
#include "engine/texture_setting.h"
#include "textures/variations.h"
#include "services/help_contexts.h"

namespace qtx {

// The 43 gradient styles the Mode slider of an adjustment code offers.
extern const std::array<int, 43> kModeStyles;
// The position of a style in kModeStyles, -1 when it is not there.
int ModeStylePosition(int style);

// The information box of a pick that cannot serve, and the picks' hints.
constexpr const char* kMsgInformation1 = "The texture selected is not compatible with the internal buffer.";
constexpr const char* kHintLoadFromToolPalette =
    "Select a texture with a gradient from the Tool Palette. Press Esc to abort.";
constexpr const char* kHintMixTwoTextures =
    "Mix this texture with an another selected from the Tool Palette. Press Esc to abort.";
constexpr const char* kParametersCaption = "Texture parameters";


enum class TParamPage { General, Adjustment, Clipart };

// What the dialog's controls hold. Sliders hold their values inside their
// ranges; the window copies these into its widgets and back.
struct TParametersControls {
  // Adjustment tab: P and MAP sliders (-100..100) and whether each is shown.
  std::array<int, 9> SliderP{}, SliderMAP{};
  std::array<bool, 9> PVisible{}, MAPVisible{};
  // Rows 6 to 9 are shown only when one of their sliders is (rows 1 to 5 always).
  std::array<bool, 9> RowVisible{};
  bool PanelEditVisible = false;  // family 43: "Edit Parameters" over the first P row

  // General tab: colours (window colours $00BBGGRR) and their enabled state.
  std::array<TColor, 4> PCl{}, MapCl{};
  std::array<bool, 4> PClEnabled{}, MapClEnabled{};
  int SliderR1 = 0, SliderR2 = 0, SliderR3 = 0;
  bool R1Enabled = true;  // relief slider and label
  bool R2Enabled = true;  // light intensity and direction, with their labels
  int Mode = 0, ModeMax = 42, ModeWidth = 345;
  bool ModeEnabled = true;
  bool ToolBarVisible = true, ToolBarEnabled = true;
  bool BtnLoadGradEnabled = true;
  bool PanelTexVisible = false;  // the gradient panel
  int Smooth = 50, Stripes = 1, StripesMax = 30, Twist = 50, Transparence = 100;
  bool GradientSlidersEnabled = true;
  bool RangeBarEnabled = false;
  double RangePosition = 0;
  int RangeBarRange = -1;  // 300 for MAP family 43; -1: the panel's height + 5

  // Clipart tab.
  std::vector<std::string> FileList;
  int Number = 1;
  int Rotation = 1, Angle = 0;
  int DrawMode = 0;  // 0 "No border", 1 "Make seamless"
  int Size = 1, SizeValue = 100;
  bool Framed = false;
  bool AngleEnabled = true, SizeEnabled = true;

  // Pages, help and buttons.
  bool GeneralTabVisible = true, AdjustmentTabVisible = true, ClipartTabVisible = false;
  TParamPage ActivePage = TParamPage::General;
  int HelpContext = kHelpAdjustment;
  bool AutoPreview = false;  // starts off; lasts for the run
  bool Enabled = true;       // the dialog while it works
  bool PickControlsEnabled = true;  // `Variation`, `btnAdd` and the page control
  bool BtnAddEnabled = true;
  // The title names the tool shown (none before the first).
  std::string CaptionToolName;
};

// What the dialog asks of the program around it: the main window's boxes and
// message panel, the variations window, the tool palette's Generate, the
// running generation and the filter gallery. Every hook is the program's to
// answer; there is no default.
class IParametersProgramHost {
 public:
  virtual ~IParametersProgramHost() = default;
  // The main window's open-picture box: false when cancelled.
  virtual bool OpenPicture(std::string& fileName) = 0;
  // The clipart dialog's open-picture box, several files: false when cancelled.
  virtual bool OpenCliparts(std::vector<std::string>& files) = 0;
  // The main window's message panel (empty text clears it).
  virtual void ShowMessagePanel(const std::string& text) = 0;
  // An information box with OK.
  virtual void ShowInformation(const std::string& text) = 0;
  // The variations window's focus field and its enabled state.
  virtual bool VariationsFocused() = 0;
  virtual void SetVariationsFocused(bool focused) = 0;
  virtual void EnableVariations(bool enabled) = 0;
  // The variations window takes the keyboard back once the dialog opened
  // from it has gone.
  virtual void GiveKeyboardToVariations() = 0;
  // Closes the dialog's variations and opens the variations window around
  // the current code, its centre drawn from `centreSeed` (the dialog's
  // texture as it shows it).
  virtual void ShowVariations(uint32_t centreSeed) = 0;
  // The main window's Recolor item and its main menu (hidden while a texture
  // is drawn over the image source).
  virtual void SetRecolorEnabled(bool enabled) = 0;
  virtual void SetMainMenuShown(bool shown) = 0;
  // The image source (the picture a texture marked "FromImageSource" reads):
  // Take keeps it for the texture being edited, the active document's
  // selected layer or image taken unless one is kept already, that document
  // then kept in front; false without a document. Active says whether one is
  // kept; SetActive(false) lets it go, SetActive(true) keeps the last one
  // taken again.
  virtual bool TakeImageSource() = 0;
  virtual bool ImageSourceActive() = 0;
  virtual void SetImageSourceActive(bool active) = 0;
  // The filter gallery works on a texture (it keeps the image source as it is).
  virtual bool GalleryFocused() = 0;
  // The main window's key guard back to 0: the next letter key acts.
  virtual void ClearShortcutKey() = 0;
  // Generates the current code into the active document: the tool palette's
  // Generate, with the program held still around it.
  virtual void Engage() = 0;
  // Asks a running generation to stop (true) or lets the next one run.
  virtual void SetFilterAbort(bool abort) = 0;
  // The filter gallery shown modally on the current texture's filter (family
  // 43's "Edit Parameters"), its remembered values kept around the visit.
  virtual void EditTextureFilter() = 0;
};

// What the dialog's own window does for it.
class IParametersWindowHost {
 public:
  virtual ~IParametersWindowHost() = default;
  // Runs the program's events until `done` answers true (a tool picked in the
  // tool palette, or Esc).
  virtual void WaitUntil(const std::function<bool()>& done) = 0;
  // Closes or shows the dialog's window, which then calls FormClose or
  // FormShow and FormActivate; false when there is no window (the model then
  // runs those itself).
  virtual bool CloseDialog() = 0;
  virtual bool ShowDialog() = 0;
  // Keeps the dialog above the other windows.
  virtual void KeepTopmost() = 0;
  // A preview that the user's input stopped is drawn again once that input
  // has been taken, unless it closed the window or changed what the preview
  // shows (which draws it anyway).
  virtual void PreviewAgainAfterInput() {}
  // The Randomize Gradient dialog, modally, on `gradient` (a gradient
  // string); on OK `gradient` holds its result. False when cancelled.
  virtual bool RandomizeGradient(std::string& gradient) = 0;
};

// Everything the dialog's model asks: its window's part and the program's.
class IParametersDialogHost : public IParametersProgramHost, public IParametersWindowHost {};

class TParametersDialogModel {
 public:
  TParametersDialogModel();

  void SetHost(IParametersDialogHost* host);
  IParametersDialogHost& Host() { return *FHost; }

  // The form's creation: the gradient presets (the user's own copy in
  // `userFolder` when there is one) and the caption table from the program
  // folder (a missing file leaves its list empty), the flags cleared. A
  // preset file that cannot be read leaves its message in PresetsMessage.
  void FormCreate(const std::filesystem::path& programFolder, const std::filesystem::path& userFolder = {});
  // What FormCreate could not read, for the user; empty when all was read.
  std::string PresetsMessage;

  // ---- set-up
  // Loads the two records of CurrentTextureCode and sets the controls up.
  void InitParameters();
  void MapDefault();
  void PDefault();
  void FormShow();
  void FormActivate();
  void FormClose();

  // ---- preview
  // Builds the records from the controls, writes them as sections "0" and
  // "MAP0", points the code at them and draws the preview into `Preview`.
  // False when another run is going on or the run failed (the dialog ends
  // enabled and not busy either way).
  bool SetVariations();
  // The last preview.
  TBitmap32 Preview;

  // ---- value handlers (the window has already put the new value in Controls)
  // Any slider's value changed (P, MAP, Smooth, Stripes, Twist, relief,
  // light, Mode): its caption follows; the preview follows with AutoPreview.
  void SliderValueChanged();
  void SliderR1Change();
  // The Opacity slider: the selected stop takes the alpha.
  void SliderTransparenceChange();
  // A slide ended.
  void SliderChanged();
  // A Mode tool bar button (its image index 0..42).
  void ToolButtonClick(int index);
  // A gradient stop was selected: Opacity shows its alpha.
  void GradientEditorSelectionChange();
  void GradientEditorChange() { SetVariations(); }
  void PreviewClick();
  void SetAutoPreview(bool on) { Controls.AutoPreview = on; }
  void SwapClick();
  void ResetColorsMapClick();
  void ResetColorsPClick();
  void PopupMapDefaultClick();
  void PopupPDefaultClick();
  void PopupCopyClick();
  bool PasteEnabled() const { return !GradientClipboard.empty(); }
  void PopupPasteClick();
  // "Randomize": the Randomize Gradient dialog on the current gradient; on
  // OK its gradient comes back and the preview follows.
  void PopupEditClick();
  // "Mix Two Textures" is offered for codes above 999000.
  bool MixEnabled() const;
  // Clipart controls: limits, then (spin edits) a delayed regeneration.
  void ClipartChoiceEnabling();  // the boxes the rotation and size choices enable
  void ClipartChoiceChanged();   // rotation, size, draw mode, framed
  void ClipartSpinChanged();    // amount, angle, size value: held to their limits
  void Timer1Timer();
  // A colour button clicked: it receives picked colours when it is enabled.
  void ClClick(const std::string& name, bool enabled);
  // A colour button double-clicked and a colour chosen in the colour box:
  // an enabled button takes it and the preview follows. False when the
  // button is disabled or unknown (nothing changes).
  bool ClDblClick(const std::string& name, bool enabled, TColor chosen);
  // A gradient stop double-clicked and a colour chosen in the colour box:
  // the selected stop takes it with its alpha kept and the preview follows.
  // False when no stop is selected (nothing changes).
  bool GradientEditorDblClick(TColor chosen);
  // A colour picked in the colours panel (down or drag): the selected colour
  // button, or the selected gradient stop, takes it.
  void PickPanelColor(TColor32 color, bool drag);
  void RGBPanel1MouseUp();

  // ---- apply and close
  // Generates the edited code into the active document.
  void btnOkClick();
  void btnCloseClick();
  // Esc: ends a pending pick, else closes the dialog.
  void EscapeKey();
  void VariationClick();
  // "Edit Parameters" (family 43): the texture's filter edited in the
  // gallery, drawn into the document while it is open; then a new preview.
  void btnEditClick();

  // ---- loading
  void PLoad(const std::string& fileName);
  void MapLoad(const std::string& fileName);
  void PopupPLoadClick();
  void PopupMapLoadClick();
  void PopupPClearClick();
  void PopupMapClearClick();
  void mnLoadClick();
  void mnImageSourceClick();
  void btnLoadClick();
  // "Load from ToolPalette"; fromMenu: the menu item (not the hidden "G" button).
  void PopupLoadClick(bool fromMenu = true);
  void btnLoadGClick();
  // "Mix Two Textures": part 1 (P) or 5 (MAP).
  void MixTextures(int part);
  void PopupPMixClick() { MixTextures(1); }
  void PopupMapMixClick() { MixTextures(5); }

  // A file name as the records keep it: under the program's Data\Textures
  // (Data\Cliparts for cliparts) relative to that folder; texture-pack files
  // ("\Pack\TP") as "TP/" + the file name.
  static std::string RelativeTextureName(const std::string& fileName, bool clipart = false);

  // ---- captions, in the language in use (TranslatedText)
  // The window's title: "Texture parameters - <tool>".
  std::string WindowCaption() const;
  // The caption of label `name` ("Label1".."Label22") for its slider's value.
  std::string LabelCaption(int labelIndex) const;
  std::string ReliefCaption(int which) const;  // 1..3
  std::string ModeCaption() const;             // "&Mode : n"

  // ---- state
  TParametersControls Controls;
  TSliderCaptions Captions;
  bool FlagAdjust = false;
  bool FlagClipart = false;
  bool FlagBusy = false;
  bool FlagKeepGradient = false;
  bool FlagColorDrag = false;
  bool EscPressed = false;
  bool TimerRunning = false;  // Timer1 (500 ms) pending
  std::string SelectedColorButton = "MapCl1";
  std::string InitialGradientLine;
  std::string GradientClipboard;
  std::string ParamCodeText;
  double SavedRangePosition = 0;
  int ParamPreviewWidth = 0, ParamPreviewHeight = 0;
  // Called when a preview was drawn or the controls were set up again.
  std::function<void()> OnPreview, OnControlsChanged;

 private:
  void SetUpDone();
  void ValueChanged();
  void SetPColors(const TSetting& s);
  void WriteImageTexture(const std::string& mapText, bool fileGiven);
  void EndPick();
  void CloseDialog();
  void ShowDialog();

  IParametersDialogHost* FHost;
  int FRememberedPage = 0;
};

}  // namespace qtx
