/*
 * Runs the texture parameters dialog without a window of its own: the values shown live in
 * Controls, and whatever needs a real window goes through FHost. InitParameters reads the P and
 * MAP sections of the current code into two loaded records and sets the controls from them.
 * SetVariations applies the controls to copies of those records, writes the copies to the working
 * sections "0" and "MAP0", points the code at them and generates a preview. Most handlers change
 * Controls and end in SetVariations; the picture loaders first rewrite the records and sections,
 * then run InitParameters.
 */
#include "textures/texture_parameters_model.h"

#include <algorithm>
#include <exception>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/translated_text.h"
#include "textures/format_slider_caption.h"
#include "engine/gradient_string.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"

namespace qtx {

// Translates a Mode slider position (0..42) into a gradient style number, because the MAP styles
// on offer have gaps: position 10 is style 13, position 11 is style 17 and position 42 is style
// 54.
const std::array<int, 43> kModeStyles = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  13, 17, 18, 19, 20,
                                         21, 25, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                                         42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54};

// The way back from a style to its slider position: 17 gives 11. A style that is not on offer,
// such as 10, gives -1, which InitParameters clamps to position 0.
int ModeStylePosition(int style) {
  auto it = std::find(kModeStyles.begin(), kModeStyles.end(), style);
  return it == kModeStyles.end() ? -1 : int(it - kModeStyles.begin());
}


namespace {

// The model alone, before a window installs its host: no boxes, no other
// windows; Generate runs the generator directly.
class TNoDialogHost final : public IParametersDialogHost {
 public:
  // Each question to the user is answered with false, so the load commands leave before they
  // change anything.
  bool OpenPicture(std::string&) override { return false; }
  bool OpenCliparts(std::vector<std::string>&) override { return false; }
  void ShowMessagePanel(const std::string&) override {}
  void ShowInformation(const std::string&) override {}
  bool VariationsFocused() override { return false; }
  void SetVariationsFocused(bool) override {}
  void EnableVariations(bool) override {}
  void GiveKeyboardToVariations() override {}
  void ShowVariations(uint32_t) override {}
  void SetRecolorEnabled(bool) override {}
  void SetMainMenuShown(bool) override {}
  bool TakeImageSource() override { return false; }
  bool ImageSourceActive() override { return false; }
  void SetImageSourceActive(bool) override {}
  bool GalleryFocused() override { return false; }
  void ClearShortcutKey() override {}
  void Engage() override { GenerateTexture(); }
  void SetFilterAbort(bool) override {}
  void EditTextureFilter() override {}
  // Returns at once, so the pick commands find the code unchanged and go on as if nothing had been
  // picked.
  void WaitUntil(const std::function<bool()>&) override {}
  // False means that no window did the closing or showing, so the model runs its own form handlers
  // instead.
  bool CloseDialog() override { return false; }
  bool ShowDialog() override { return false; }
  void KeepTopmost() override {}
  bool RandomizeGradient(std::string&) override { return false; }
};

TNoDialogHost gNoDialogHost;

// Tab orders and the like aside, the columns of the adjustment tab.
constexpr int kRows = 9;

int ToInt(double v) { return RoundInt32(v); }

// Pk := Pk + Pk x slider / 100: -100 gives 0, 0 the preset value, 100 twice it.
void ScaleParameters(TSetting& s, const std::array<int, 9>& sliders) {
  // Parameters count from 1 and sliders from 0. A value of 40 with its slider at 50 becomes 60; a
  // zero parameter stays zero wherever its slider stands.
  for (int k = 1; k <= kRows; ++k) s.P(k) = s.P(k) + s.P(k) * (sliders[size_t(k - 1)] / 100.0);
}

bool AnyParameter(const TSetting& s) {
  for (int k = 1; k <= kRows; ++k)
    if (s.P(k) != 0) return true;
  return false;
}

// Leading zeros do no harm, and text that is not a number gives 0, which is no usable code.
int32_t CodeFromText(const std::string& text) { return StrToIntDef(text, 0); }

// The code of the image texture (family 999, section 000) under the same MAP number: "0120017003"
// gives "0120999000". Text shorter than ten digits is filled up with zeros first, so the digits
// keep their places.
std::string ImageTextureCode() {
  std::string text = TextureState().TextureCodeText;
  text.resize(10, '0');
  return text.substr(0, 4) + "999000";
}

// The common image record: no parameters, no colours, style 0; R1..R3 kept.
void ClearToImageRecord(TSetting& s) {
  // Map is left alone as well; the caller sets it.
  for (int k = 1; k <= kRows; ++k) s.P(k) = 0;
  s.Cl1 = s.Cl2 = s.Cl3 = s.Cl4 = 0;
  s.GradientStyle = static_cast<TGradientStyle>(0);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TParametersDialogModel::TParametersDialogModel() : FHost(&gNoDialogHost) {}

void TParametersDialogModel::SetHost(IParametersDialogHost* host) { FHost = host ? host : &gNoDialogHost; }

void TParametersDialogModel::FormCreate(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& userFolder) {
  FlagBusy = false;
  TParametersFormState& st = ParametersForm();
  st.FlagFocused = st.ParametersFormFlagFocused = st.FlagMix = false;
  st.MixMode = 0;
  FlagColorDrag = FlagAdjust = FlagClipart = false;
  SelectedColorButton = "MapCl1";
  Controls.ActivePage = TParamPage::General;
  SavedRangePosition = 0;
  FlagKeepGradient = false;
  PresetsMessage = st.LoadGradientPresets(programFolder, userFolder);
  // The dialog also works without a caption table: when loading throws, whatever was read is
  // dropped and the table stays empty.
  try {
    Captions.LoadCaptionTable(programFolder);
  } catch (const std::exception&) {
    Captions.CaptionTable.clear();
  }
  Captions.PCaptions.clear();
  Captions.MapCaptions.clear();
  GradientClipboard.clear();
}

// ---------------------------------------------------------------- set-up

void TParametersDialogModel::InitParameters() {
  // Sets every control from the current code. It reads the preset store, so a caller that changed
  // a loaded record must write it to its section first, or the change is lost here.
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  TParametersControls& c = Controls;
  // While this is set, DrawTextureMap takes the MAP section from the last group digit alone, which
  // leads to the working section "MAP0" once the code has variation 0.
  s.VariationsActive = true;
  if (!ValidateTextureCode()) CloseDialog();
  ParamCodeText = s.TextureCodeText;
  const int g = StrToIntDef(s.GroupText, 0);
  const int m = s.MapFamily;
  const int f = StrToIntDef(s.FamilyText, 0);

  // ReadParams delivers its result in CurrentSetting(), so the P record has to be copied out
  // before the MAP section is read over it.
  PropertiesForm().ReadParams(s.PresetText);
  st.LoadedSettingP = CurrentSetting();
  // Group 123 reads "MAP123" as a preset, but "MAP3" once the texture comes from the working
  // sections or a user tool. MAP family 0 reads "MAP0" in either case.
  std::string mapSection;
  if (m == 0)
    mapSection = "MAP0";
  else if (s.ParametersFromVariations || s.UserTextureActive)
    mapSection = "MAP" + std::to_string(g % 10);
  else
    mapSection = "MAP" + std::to_string(g);
  PropertiesForm().ReadParams(mapSection);
  st.LoadedSettingMAP = CurrentSetting();
  const TSetting& P = st.LoadedSettingP;
  const TSetting& M = st.LoadedSettingMAP;

  FlagClipart = f == 995;
  // Families 500 to 998 are edited through the gradient panel; the rest, 999 included, through the
  // adjustment sliders. FlagAdjust records this choice, and SetVariations and PickPanelColor
  // branch on it.
  if (f >= 500 && f <= 998) {
    c.PanelTexVisible = true;
    c.ToolBarVisible = false;
    FlagAdjust = false;
    c.BtnLoadGradEnabled = false;
    c.ModeWidth = 369;
    c.StripesMax = f == 550 ? 10 : 30;
    c.ToolBarEnabled = c.ModeEnabled = true;
  } else {
    c.PanelTexVisible = false;
    c.BtnLoadGradEnabled = true;
    c.ModeWidth = m == 43 ? 369 : 345;
    c.ToolBarVisible = !(m == 0 || m == 43);
    // MAP family 40 takes no mode, so both its tool bar and its slider are off.
    c.ToolBarEnabled = c.ModeEnabled = m != 40;
    FlagAdjust = true;
  }
  st.FlagAdjust = FlagAdjust;

  // The page is switched just below, so the user's page is kept here to be chosen again further
  // down.
  const TParamPage remembered = c.ActivePage;
  c.AdjustmentTabVisible = true;
  c.ActivePage = TParamPage::Adjustment;

  if (!FlagClipart) {
    // The first five rows stay visible. Rows six to nine appear only when P or MAP has a value
    // there, since scaling a zero would change nothing.
    for (int k = 0; k < kRows; ++k) {
      c.PVisible[size_t(k)] = P.P(k + 1) != 0;
      c.MAPVisible[size_t(k)] = M.P(k + 1) != 0;
      c.RowVisible[size_t(k)] = k < 5 || c.PVisible[size_t(k)] || c.MAPVisible[size_t(k)];
    }
    c.R1Enabled = AnyParameter(P);
    c.PanelEditVisible = f == 43;
  }

  // The range position survives a texture without a range bar: at 120, switching to a gradient
  // texture saves 120 and shows 0, and switching back shows 120 again. Testing the old enabled
  // state keeps a repeated call from saving the 0 or overwriting a position the user has moved.
  if (FlagAdjust && m != 0) {
    if (!c.RangeBarEnabled) c.RangePosition = SavedRangePosition;
    c.RangeBarEnabled = true;
  } else {
    if (c.RangeBarEnabled) SavedRangePosition = c.RangePosition;
    c.RangePosition = 0;
    c.RangeBarEnabled = false;
  }
  c.RangeBarRange = (FlagAdjust && m == 43) ? 300 : -1;

  if (FlagClipart) {
    c.ActivePage = TParamPage::Clipart;
    c.AdjustmentTabVisible = false;
    c.GeneralTabVisible = false;
    c.ClipartTabVisible = true;
    c.HelpContext = kHelpClipart;
  } else {
    c.GeneralTabVisible = true;
    c.ClipartTabVisible = false;
    if (FlagAdjust) {
      // The clipart page does not exist for these textures, so a user coming from it lands on
      // General; otherwise the page stays as it was.
      c.ActivePage = remembered == TParamPage::Clipart ? TParamPage::General : remembered;
      c.HelpContext = kHelpAdjustment;
    } else {
      c.ActivePage = TParamPage::General;
      c.AdjustmentTabVisible = false;
      c.HelpContext = kHelpGradient;
    }
  }

  Captions.SelectCaptions(s.FamilyText, m);

  SetPColors(P);
  // The relief values are absolute, not percentages of the preset: the sliders take them over
  // rounded and held to their ranges, and SetVariations writes them back as they are.
  c.SliderR1 = std::clamp(ToInt(P.R1), -200, 200);
  c.SliderR2 = std::clamp(ToInt(P.R2), 0, 100);
  c.SliderR3 = std::clamp(ToInt(P.R3), 0, 360);
  c.R2Enabled = c.SliderR1 != 0;
  c.BtnAddEnabled = true;

  if (!FlagAdjust) {
    // Smooth and Twist are neutral at 50, because SetVariations multiplies by slider / 50. Stripes
    // shows the parameter itself.
    c.Smooth = 50;
    c.Stripes = std::clamp(ToInt(P.P3), 1, c.StripesMax);
    c.Twist = 50;
    c.Transparence = 100;
    c.ModeMax = f == 550 ? 11 : 5;
    c.Mode = std::clamp(int(P.GradientStyle), 0, c.ModeMax);
    // A gradient name missing from the list falls back to the preset "Default".
    const bool named = st.GradientPresetList.IndexOfName(P.Map) >= 0;
    const std::string text = st.GradientPresetList.Values(named ? std::string_view(P.Map) : "Default");
    try {
      StringToGradient(text, st.GradientEditor);
    } catch (const std::exception&) {
      // A malformed preset leaves the working gradient as it was.
    }
    InitialGradientLine = "G0=" + GradientToString(st.GradientEditor);
    if (st.GradientEditor.GetColorsNumber() > 0) st.GradientEditor.SetSelectedIndex(0);
  }

  if (FlagClipart) {
    // This refers to the loaded record itself, so the limits applied below hold for that record as
    // well as for the controls.
    TSetting& lp = st.LoadedSettingP;
    c.FileList = SplitCommaText(lp.Map);
    c.Number = std::clamp(ToInt(lp.P1), 1, 1000);
    lp.P2 = std::min(lp.P2, 2.0);
    c.Rotation = std::max(0, ToInt(lp.P2));
    c.AngleEnabled = c.Rotation == 1;
    lp.P3 = std::clamp(lp.P3, -360.0, 360.0);
    c.Angle = ToInt(lp.P3);
    // Only 18 and 0 are recognised; with another value the control keeps its earlier state. P7 is
    // read in the same way.
    if (lp.P4 == 18) c.DrawMode = 1;
    if (lp.P4 == 0) c.DrawMode = 0;
    lp.P5 = std::min(lp.P5, 2.0);
    c.Size = std::max(0, ToInt(lp.P5));
    c.SizeEnabled = c.Size == 1;
    lp.P6 = std::clamp(lp.P6, 25.0, 200.0);
    c.SizeValue = ToInt(lp.P6);
    if (lp.P7 == 18) c.Framed = true;
    if (lp.P7 == 0) c.Framed = false;
  }

  // A colour value of 0 counts as not used by the preset and switches its button off.
  const TColor mapColors[4] = {M.Cl1, M.Cl2, M.Cl3, M.Cl4};
  for (size_t k = 0; k < 4; ++k) {
    c.MapClEnabled[k] = mapColors[k] != 0;
    c.MapCl[k] = mapColors[k];
  }

  if (FlagAdjust) {
    // MAP family 43 offers twelve modes; the others offer all 43 entries of kModeStyles.
    c.ModeMax = m == 43 ? 11 : 42;
    c.Mode = std::clamp(ModeStylePosition(int(M.GradientStyle)), 0, c.ModeMax);
  }
  // Listeners are told last, when the controls agree with each other.
  SetUpDone();
}

void TParametersDialogModel::SetPColors(const TSetting& P) {
  // When P uses no colour, the button selection is cleared as well, so PickPanelColor has no
  // button to colour until ClClick names one again.
  const TColor colors[4] = {P.Cl1, P.Cl2, P.Cl3, P.Cl4};
  bool any = false;
  for (size_t k = 0; k < 4; ++k) {
    Controls.PClEnabled[k] = colors[k] != 0;
    Controls.PCl[k] = colors[k];
    any = any || colors[k] != 0;
  }
  if (!any) SelectedColorButton.clear();
}

void TParametersDialogModel::SetUpDone() {
  if (OnControlsChanged) OnControlsChanged();
}

void TParametersDialogModel::MapDefault() {
  // Changes the controls only; the popup handler adds the preview, while FormShow calls this
  // without one.
  Controls.SliderMAP.fill(0);
  SetUpDone();
}

void TParametersDialogModel::PDefault() {
  Controls.SliderP.fill(0);
  SetUpDone();
}

void TParametersDialogModel::FormShow() {
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  st.ParametersFormFlagFocused = true;
  EscPressed = false;
  FHost->EnableVariations(false);
  FHost->SetRecolorEnabled(false);
  // From here until FormClose the generator draws previews at the size of Prima and leaves the
  // document alone; only the apply and filter commands lift this for a moment.
  s.GenerateIntoDocument = false;
  // FormClose gives Prima this size again, so it must be read before the preview size is set.
  ParamPreviewWidth = Cal().Prima.Width();
  ParamPreviewHeight = Cal().Prima.Height();
  FlagKeepGradient = false;
  TVariationsModel::SetVariationPreviewSize();
  if (!ProgramState().TiledViewShown) {
    // SetVariations returns at once while this is set, so handlers called back during the set-up
    // cannot start a preview from half-filled controls.
    FlagBusy = true;
    MapDefault();
    PDefault();
    InitParameters();
    FlagBusy = false;
  }
  FHost->EnableVariations(false);
}

void TParametersDialogModel::FormActivate() {
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  st.ParametersFormFlagFocused = true;
  s.KeepSeed = true;
  // Only the first activation after showing starts a preview; coming back to the window later just
  // renews the flags.
  if (!st.FlagFocused) {
    Controls.CaptionToolName = s.CurrentToolName;
    Controls.GradientSlidersEnabled = true;
    st.ControlsOffByRecipe.clear();
    // MAP family 40 keeps its Mode slider off.
    Controls.ModeEnabled = Controls.ToolBarEnabled || !FlagAdjust;
    // Set before the preview for two reasons: an activation arriving meanwhile must not start
    // another one, and GenerateTexture resets the engine's temporary bitmap at its end while this
    // is false.
    st.FlagFocused = true;
    FHost->SetFilterAbort(false);
    SetVariations();
  }
  st.FlagFocused = true;
}

void TParametersDialogModel::FormClose() {
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  FHost->SetFilterAbort(true);
  // Ends a pick that is still waiting for a code, and keeps a late timer event from starting a
  // preview.
  EscPressed = true;
  TimerRunning = false;
  FHost->SetRecolorEnabled(true);
  s.GenerateIntoDocument = true;
  // Both answers are taken now because the lines below reset the state. When the variations window
  // has the focus, the preview size, the variations mode and the image source are left as they
  // are.
  const bool variationsFocused = FHost->VariationsFocused();
  const bool fromVariations = s.ParametersFromVariations;
  if (!variationsFocused) {
    if (ParamPreviewWidth > 0 && ParamPreviewHeight > 0) Cal().Prima.SetSize(ParamPreviewWidth, ParamPreviewHeight);
    s.VariationsActive = false;
    FHost->SetImageSourceActive(false);
  }
  st.FlagFocused = st.ParametersFormFlagFocused = false;
  s.ParametersFromVariations = false;
  s.KeepSeed = false;
  if (!variationsFocused) {
    s.FromImageSource = false;
    FHost->SetMainMenuShown(true);
  }
  if (!FlagKeepGradient && !InitialGradientLine.empty()) {
    auto& lines = st.GradientPresetList.Lines;
    if (lines.empty())
      lines.push_back(InitialGradientLine);
    else
      lines[0] = InitialGradientLine;
  }
  FlagKeepGradient = false;
  FHost->ClearShortcutKey();
  FHost->EnableVariations(true);
  if (fromVariations) FHost->GiveKeyboardToVariations();
}

void TParametersDialogModel::CloseDialog() {
  // FormClose has to run in either case: by the host's window when it has one, otherwise directly.
  if (!FHost->CloseDialog()) FormClose();
}

void TParametersDialogModel::ShowDialog() {
  if (!FHost->ShowDialog()) {
    FormShow();
    FormActivate();
  }
}

// ---------------------------------------------------------------- preview

bool TParametersDialogModel::SetVariations() {
  // Refuses to nest: a call made while another preview or the set-up runs returns false and does
  // nothing. False is also the answer when an exception was reported; a preview stopped by the
  // user still counts as true.
  if (FlagBusy) return false;
  FlagBusy = true;
  Controls.Enabled = false;
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  TParametersControls& c = Controls;
  bool ok = true;
  try {
    // Each run starts again from the loaded record, so the percentages do not add up: 40 with the
    // slider at 50 gives 60 every time, not 60 and then 90.
    st.SettingP = st.LoadedSettingP;
    TSetting& P = st.SettingP;
    if (FlagClipart) {
      P.Map = JoinCommaText(c.FileList);
      P.P1 = c.Number;
      P.P2 = c.Rotation;
      P.P3 = c.Angle;
      P.P5 = c.Size;
      P.P6 = c.SizeValue;
      // The same pair of values, 18 and 0, that InitParameters reads back.
      P.P4 = c.DrawMode == 1 ? 18 : 0;
      c.AngleEnabled = c.Rotation == 1;
      c.SizeEnabled = c.Size == 1;
      P.P7 = c.Framed ? 18 : 0;
    } else if (FlagAdjust) {
      ScaleParameters(P, c.SliderP);
      P.Cl1 = c.PCl[0];
      P.Cl2 = c.PCl[1];
      P.Cl3 = c.PCl[2];
      P.Cl4 = c.PCl[3];
    } else {
      // With P1 at 8, a Twist of 50 keeps 8, 75 gives 12 and 0 gives 0.
      P.P1 = P.P1 * (c.Twist / 50.0);
      P.P2 = P.P2 * (c.Smooth / 50.0);
      P.P3 = c.Stripes;
      P.GradientStyle = static_cast<TGradientStyle>(c.Mode);
      const std::string line = "G0=" + GradientToString(st.GradientEditor);
      auto& lines = st.GradientPresetList.Lines;
      if (lines.empty())
        lines.push_back(line);
      else
        lines[0] = line;
      P.Map = "G0";
    }
    P.R1 = c.SliderR1;
    P.R2 = c.SliderR2;
    P.R3 = c.SliderR3;
    // WriteParams stores whatever CurrentSetting() holds, so the record is put there just before
    // each write, first for P and then for MAP.
    CurrentSetting() = P;
    PropertiesForm().WriteParams("0");

    st.SettingMAP = st.LoadedSettingMAP;
    TSetting& M = st.SettingMAP;
    ScaleParameters(M, c.SliderMAP);
    M.Cl1 = c.MapCl[0];
    M.Cl2 = c.MapCl[1];
    M.Cl3 = c.MapCl[2];
    M.Cl4 = c.MapCl[3];
    // The clamp keeps the table access inside its 43 entries.
    M.GradientStyle = static_cast<TGradientStyle>(kModeStyles[size_t(std::clamp(c.Mode, 0, 42))]);

    // While the gallery works on the texture the image source stays as it is.
    if (!FHost->GalleryFocused()) {
      // This Map text is the mark left by mnImageSourceClick; it is not a file name. When the host
      // cannot take the image source, the flags stay as they were.
      if (M.Map == "FromImageSource") {
        if (FHost->TakeImageSource()) {
          s.FromImageSource = true;
          FHost->SetMainMenuShown(false);
        }
      } else {
        FHost->SetImageSourceActive(false);
        s.FromImageSource = false;
      }
    }
    CurrentSetting() = M;
    PropertiesForm().WriteParams("MAP0");

    // Points the code at the sections just written: "0123017005" becomes "0120017000", that is MAP
    // family 12 with "MAP0" and family 17 with "0". The split has to be renewed before generating.
    ComposeTextureCode(0);
    ValidateTextureCode();
    ParamCodeText = s.TextureCodeText;
    // A preview takes its size from Prima, so this has to come before the generation.
    TVariationsModel::SetVariationPreviewSize();
    GenerateTexture();
    // The generator swallows a stop by the user and only sets this flag, so the host is asked for
    // another preview once the input is over.
    if (s.GenerationStopped) FHost->PreviewAgainAfterInput();
  } catch (const std::exception& e) {
    ok = false;
    TextureShowError(e.what());
  }
  // Reached after a failure too: the picture then shows what the engine holds, and the controls
  // are given back below.
  Preview.Assign(Cal().Prima);
  // From now on InitParameters reads the MAP from the working section instead of the preset.
  s.ParametersFromVariations = true;
  s.KeepSeed = true;
  FlagBusy = false;
  FHost->ClearShortcutKey();
  Controls.Enabled = true;
  if (OnPreview) OnPreview();
  return ok;
}

// ---------------------------------------------------------------- value handlers

void TParametersDialogModel::ValueChanged() {
  // Keeping the seed holds the random pattern still, so the user sees the effect of the value
  // alone. With AutoPreview on, every change previews here; with it off, SliderChanged does so
  // instead.
  TextureState().KeepSeed = true;
  if (Controls.AutoPreview) SetVariations();
}

void TParametersDialogModel::SliderValueChanged() { ValueChanged(); }

void TParametersDialogModel::SliderR1Change() {
  Controls.R2Enabled = Controls.SliderR1 != 0;
  ValueChanged();
}

void TParametersDialogModel::SliderTransparenceChange() {
  TGradientEditorModel& e = ParametersForm().GradientEditor;
  const int i = e.SelectedIndex();
  if (i >= 0 && i < e.GetColorsNumber()) {
    // Percent to alpha: 50 gives 127.5, rounded to 128. Only the top byte of the stop's colour is
    // replaced.
    const int alpha = std::clamp(RoundInt32(Controls.Transparence * 255 / 100.0), 0, 255);
    const TColor32 color = e.SelectedColor();
    e.SetColor((color & 0x00FFFFFFu) | (TColor32(alpha) << 24), i);
  }
  ValueChanged();
}

void TParametersDialogModel::SliderChanged() {
  TextureState().KeepSeed = true;
  // The counterpart of ValueChanged: it previews only when AutoPreview is off, so a finished
  // change is not drawn twice.
  if (!Controls.AutoPreview) SetVariations();
}

void TParametersDialogModel::ToolButtonClick(int index) {
  Controls.Mode = std::clamp(index, 0, Controls.ModeMax);
  // Exactly one of these two calls previews, depending on AutoPreview.
  SliderValueChanged();
  SliderChanged();
}

void TParametersDialogModel::GradientEditorSelectionChange() {
  const TGradientEditorModel& e = ParametersForm().GradientEditor;
  const int i = e.SelectedIndex();
  // The reverse of SliderTransparenceChange: alpha 128 shows as 50 percent.
  if (i >= 0 && i < e.GetColorsNumber())
    Controls.Transparence = RoundInt32(double(e.SelectedColor() >> 24) / 255.0 * 100.0);
}

void TParametersDialogModel::PreviewClick() {
  // Releasing the seed for this one run makes the generator draw and save a new one, which gives a
  // new pattern. It is then kept, so later value changes stay with that pattern; the last line
  // covers a call refused as busy.
  TextureState().KeepSeed = false;
  SetVariations();
  TextureState().KeepSeed = true;
}

void TParametersDialogModel::SwapClick() {
  std::swap(Controls.MapCl[0], Controls.MapCl[1]);
  SetVariations();
}

void TParametersDialogModel::ResetColorsMapClick() {
  // Back to the colours of the loaded record, not to the ones before the last change.
  const TSetting& M = ParametersForm().LoadedSettingMAP;
  Controls.MapCl = {M.Cl1, M.Cl2, M.Cl3, M.Cl4};
  SetVariations();
}

void TParametersDialogModel::ResetColorsPClick() {
  const TSetting& P = ParametersForm().LoadedSettingP;
  Controls.PCl = {P.Cl1, P.Cl2, P.Cl3, P.Cl4};
  SetVariations();
}

void TParametersDialogModel::PopupMapDefaultClick() {
  MapDefault();
  SetVariations();
}

void TParametersDialogModel::PopupPDefaultClick() {
  PDefault();
  SetVariations();
}

void TParametersDialogModel::PopupCopyClick() { GradientClipboard = GradientToString(ParametersForm().GradientEditor); }

void TParametersDialogModel::PopupPasteClick() {
  // Nothing has been copied yet, so there is nothing to paste.
  if (GradientClipboard.empty()) return;
  try {
    StringToGradient(GradientClipboard, ParametersForm().GradientEditor);
  } catch (const std::exception&) {
    return;
  }
  SetVariations();
}

void TParametersDialogModel::PopupEditClick() {
  TGradientEditorModel& editor = ParametersForm().GradientEditor;
  std::string gradient = GradientToString(editor);
  // The host edits a copy in text form; when it answers false, the editor's gradient is untouched.
  if (!FHost->RandomizeGradient(gradient)) return;
  try {
    StringToGradient(gradient, editor);
  } catch (const std::exception&) {
    return;
  }
  SetVariations();
}

// The lowest code with a MAP number is 1,000,000 (MAP 001); 999,000 is the image texture without
// one.
bool TParametersDialogModel::MixEnabled() const { return TextureState().CurrentTextureCode > 999000; }

void TParametersDialogModel::ClipartChoiceEnabling() {
  Controls.AngleEnabled = Controls.Rotation == 1;
  Controls.SizeEnabled = Controls.Size == 1;
}

void TParametersDialogModel::ClipartChoiceChanged() {
  ClipartChoiceEnabling();
  TextureState().KeepSeed = true;
  SetVariations();
}

void TParametersDialogModel::ClipartSpinChanged() {
  Controls.Number = std::min(Controls.Number, 1000);
  Controls.Angle = std::clamp(Controls.Angle, -360, 360);
  Controls.SizeValue = std::clamp(Controls.SizeValue, 25, 200);
  TextureState().KeepSeed = true;
  // Stops a preview still under way and leaves the new one to Timer1Timer, so quick steps of a
  // spin box do not each wait for a picture.
  FHost->SetFilterAbort(true);
  TimerRunning = true;
}

void TParametersDialogModel::Timer1Timer() {
  TimerRunning = false;
  // The abort request has to go first, because ClipartSpinChanged left it set.
  FHost->SetFilterAbort(false);
  if (!EscPressed) SetVariations();
}

void TParametersDialogModel::ClClick(const std::string& name, bool enabled) {
  // Clicking a button that is switched off drops the selection instead of keeping the earlier one.
  SelectedColorButton = enabled ? name : std::string();
}

void TParametersDialogModel::btnEditClick() {
  TTextureState& s = TextureState();
  s.GenerateIntoDocument = true;
  // Puts the preview mode back even when the filter editor throws. The explicit reset below is
  // still needed, because SetVariations runs before this object is destroyed.
  struct TBack {
    ~TBack() { TextureState().GenerateIntoDocument = false; }
  } back;
  FHost->EditTextureFilter();
  s.GenerateIntoDocument = false;
  SetVariations();
}

bool TParametersDialogModel::ClDblClick(const std::string& name, bool enabled, TColor chosen) {
  if (!enabled) return false;
  TColor* target = nullptr;
  // The last character picks the entry: "MapCl3" is MapCl[2], "PCl1" is PCl[0]. Another name
  // changes nothing and gives false.
  if (name.rfind("MapCl", 0) == 0 && name.size() == 6 && name[5] >= '1' && name[5] <= '4')
    target = &Controls.MapCl[size_t(name[5] - '1')];
  else if (name.rfind("PCl", 0) == 0 && name.size() == 4 && name[3] >= '1' && name[3] <= '4')
    target = &Controls.PCl[size_t(name[3] - '1')];
  if (!target) return false;
  *target = chosen;
  SetVariations();
  return true;
}

bool TParametersDialogModel::GradientEditorDblClick(TColor chosen) {
  TGradientEditorModel& e = ParametersForm().GradientEditor;
  const int i = e.SelectedIndex();
  if (i < 0 || i >= e.GetColorsNumber()) return false;
  // The chosen colour has no alpha, so the stop keeps its own.
  e.SetColor((Color32FromWin(chosen) & 0x00FFFFFFu) | (e.SelectedColor() & 0xFF000000u), i);
  SetVariations();
  return true;
}

void TParametersDialogModel::PickPanelColor(TColor32 color, bool drag) {
  // A drag counts only after a press that really changed a colour; one begun elsewhere is ignored.
  if (drag && !FlagColorDrag) return;
  bool changed = false;
  // Adjustment textures colour the selected button, gradient textures the selected gradient stop,
  // whose alpha is kept.
  if (FlagAdjust) {
    const std::string& b = SelectedColorButton;
    auto set = [&](std::array<TColor, 4>& arr, size_t k) {
      arr[k] = WinColor(color);
      changed = true;
    };
    if (b.rfind("MapCl", 0) == 0 && b.size() == 6 && b[5] >= '1' && b[5] <= '4')
      set(Controls.MapCl, size_t(b[5] - '1'));
    else if (b.rfind("PCl", 0) == 0 && b.size() == 4 && b[3] >= '1' && b[3] <= '4')
      set(Controls.PCl, size_t(b[3] - '1'));
  } else {
    TGradientEditorModel& e = ParametersForm().GradientEditor;
    const int i = e.SelectedIndex();
    if (i >= 0 && i < e.GetColorsNumber()) {
      e.SetColor((color & 0x00FFFFFFu) | (e.SelectedColor() & 0xFF000000u), i);
      changed = true;
    }
  }
  if (!changed) return;
  FlagColorDrag = true;
  if (Controls.AutoPreview) SetVariations();
}

void TParametersDialogModel::RGBPanel1MouseUp() {
  FlagColorDrag = false;
  // With AutoPreview on, the drag has already shown its result; otherwise the single preview comes
  // at release.
  if (!Controls.AutoPreview) SetVariations();
}

// ---------------------------------------------------------------- apply and close

void TParametersDialogModel::btnOkClick() {
  TTextureState& s = TextureState();
  Controls.Enabled = false;
  s.GenerateIntoDocument = true;
  // The document gets the pattern of the preview, because the run starts from the same saved seed.
  s.KeepSeed = true;
  try {
    FHost->Engage();
  } catch (const std::exception& e) {
    TextureShowError(e.what());
  }
  // Reached after a reported failure too, so the dialog does not stay in document mode. The run
  // may have left the engine at the document's size, hence the new preview size.
  s.GenerateIntoDocument = false;
  TVariationsModel::SetVariationPreviewSize();
  FHost->ClearShortcutKey();
  Controls.Enabled = true;
}

void TParametersDialogModel::btnCloseClick() {
  FHost->ClearShortcutKey();
  CloseDialog();
}

void TParametersDialogModel::EscapeKey() {
  FHost->SetFilterAbort(true);
  // During a pick, Escape only ends the wait; otherwise it closes the dialog.
  if (ParametersForm().FlagMix)
    EscPressed = true;
  else
    btnCloseClick();
}

void TParametersDialogModel::VariationClick() {
  TTextureState& s = TextureState();
  // Closing resets much of the shared state, so the code, the seed and the image source are read
  // first and set again before the variations open.
  const int32_t code = s.CurrentTextureCode;
  // The generator's saved seed is the preview's while the dialog is open.
  const uint32_t seed = s.SavedSeed;
  FlagKeepGradient = true;
  const bool fromImageSource = s.FromImageSource;
  const bool imageSourceActive = FHost->ImageSourceActive();
  CloseDialog();
  FHost->SetImageSourceActive(imageSourceActive);
  s.FromImageSource = fromImageSource;
  s.CurrentTextureCode = code;
  FHost->ShowVariations(seed);
}

// ---------------------------------------------------------------- loading

std::string TParametersDialogModel::RelativeTextureName(const std::string& fileName, bool clipart) {
  // Shortens a path so that the resolving functions find it again: a file directly in the
  // program's Data\Textures becomes "wood.jpg", and one in a pack folder such as
  // "/x/Pack/TP22/wood.jpg" becomes "TP/wood.jpg". Paths elsewhere stay whole.
  std::string name = fileName;
  const char* sub = clipart ? "Cliparts" : "Textures";
  const std::string exe = GetExeFolder().string();
  const std::string native = (GetExeFolder() / "Data" / sub).string() + "/";
  const std::string windows = exe + (exe.empty() || exe.back() == '\\' ? "" : "\\") + "Data\\" + sub + "\\";
  // Only a name that starts with the folder is made relative; a name that
  // merely contains it elsewhere is another file and stays whole.
  if (StartsWith(name, native))
    name.erase(0, native.size());
  else if (StartsWith(name, windows))
    name.erase(0, windows.size());
  if (name.find("\\Pack\\TP") != std::string::npos || name.find("/Pack/TP") != std::string::npos) {
    const size_t cut = name.find_last_of("\\/");
    name = "TP/" + (cut == std::string::npos ? name : name.substr(cut + 1));
  }
  return name;
}

void TParametersDialogModel::WriteImageTexture(const std::string& mapText, bool fileGiven) {
  TParametersFormState& st = ParametersForm();
  // Replaces the P record by a plain picture record. It must be in section "0" before
  // InitParameters, which reads that section back into the loaded record.
  ClearToImageRecord(st.LoadedSettingP);
  st.LoadedSettingP.P1 = fileGiven ? 18 : 0;
  st.LoadedSettingP.Map = mapText;
  CurrentSetting() = st.LoadedSettingP;
  PropertiesForm().WriteParams("0");
  InitParameters();
  SetVariations();
}

void TParametersDialogModel::PLoad(const std::string& fileName) {
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  ValidateTextureCode();
  int f = StrToIntDef(s.FamilyText, 0);
  const bool hasGroup = s.GroupText != "000";
  // With a MAP number, the texture keeps its MAP and only the P part becomes the picture:
  // "0120017003" turns into "0120999000" with the file as its Map.
  if ((f < 500 || f == 999) && hasGroup) {
    s.CurrentTextureCode = CodeFromText(ImageTextureCode());
    ValidateTextureCode();
    WriteImageTexture(fileName, !fileName.empty());
    return;
  }
  // A code without MAP group below 500, or a gradient code with a group,
  // turns into the image texture of its group first.
  if (f < 500 || hasGroup) {
    s.CurrentTextureCode = CodeFromText(ImageTextureCode());
    ValidateTextureCode();
    f = 999;
    st.LoadedSettingP.Map += ",0";
  }
  if (f == 999 && !hasGroup) {
    s.CurrentTextureCode = CodeFromText(ImageTextureCode());
    ValidateTextureCode();
    // Without a MAP number, Map holds two parts: the MAP section before the first comma and the
    // picture after it. "MAP999,wood.jpg" loading "stone.jpg" becomes "MAP999,stone.jpg". The
    // first part is copied out because the record is rewritten next.
    const std::string& old = st.LoadedSettingP.Map;
    const std::string mapRef = old.substr(0, old.find(','));
    WriteImageTexture(mapRef + "," + RelativeTextureName(fileName), !fileName.empty());
  }
}

void TParametersDialogModel::MapLoad(const std::string& fileName) {
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  ValidateTextureCode();
  const int f = StrToIntDef(s.FamilyText, 0);
  // Gradient textures have no MAP picture to replace.
  if (f >= 500 && f <= 998) return;
  if (f != 999 && f >= 500) return;
  std::string text = s.TextureCodeText;
  text.resize(10, '0');
  // Clears the MAP number, so DrawTextureMap uses the image MAP: "0120017003" becomes
  // "0000017003".
  s.CurrentTextureCode = CodeFromText("0000" + text.substr(4));
  ValidateTextureCode();
  TSetting& M = st.LoadedSettingMAP;
  ClearToImageRecord(M);
  M.Map = f == 999 ? RelativeTextureName(fileName) : fileName;
  CurrentSetting() = M;
  // Stored twice: "MAP0" is the section the dialog works with, "MAP999" the one the P record
  // refers to by name.
  PropertiesForm().WriteParams("MAP0");
  PropertiesForm().WriteParams("MAP999");
  if (f < 500) {
    st.LoadedSettingP.Map = "MAP999";
  } else {
    // Keeps the picture of an image texture while its MAP changes: from "MAP5,wood.jpg" the part
    // after the first comma is taken, giving "MAP999,wood.jpg". Text without a comma is taken
    // whole as the picture.
    const std::string& old = st.LoadedSettingP.Map;
    std::string image;
    const size_t first = old.find(',');
    if (first == std::string::npos) {
      image = old;
    } else {
      const size_t second = old.find(',', first + 1);
      image = old.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    st.LoadedSettingP.Map = "MAP999," + image;
  }
  CurrentSetting() = st.LoadedSettingP;
  PropertiesForm().WriteParams("0");
  InitParameters();
  SetVariations();
}

void TParametersDialogModel::PopupPLoadClick() {
  std::string file;
  // An empty name would clear the picture instead of loading one, which is what PopupPClearClick
  // uses, so a cancelled choice must not get through.
  if (FHost->OpenPicture(file) && !file.empty()) PLoad(file);
}

void TParametersDialogModel::PopupMapLoadClick() {
  std::string file;
  if (FHost->OpenPicture(file) && !file.empty()) MapLoad(file);
}

void TParametersDialogModel::PopupPClearClick() {
  PLoad("");
  Controls.RangePosition = 0;
}

void TParametersDialogModel::PopupMapClearClick() {
  MapLoad("");
  Controls.RangePosition = 0;
}

void TParametersDialogModel::mnLoadClick() {
  std::string file;
  if (!FHost->OpenPicture(file) || file.empty()) return;
  TParametersFormState& st = ParametersForm();
  // The last mode, style 54, goes with a picture of the user's own. The record is written to
  // "MAP0" before InitParameters, which reads it back and finds slider position 42 from the style.
  st.LoadedSettingMAP.GradientStyle = static_cast<TGradientStyle>(kModeStyles[42]);
  Controls.Mode = 42;
  st.LoadedSettingMAP.Map = RelativeTextureName(file);
  CurrentSetting() = st.LoadedSettingMAP;
  PropertiesForm().WriteParams("MAP0");
  InitParameters();
  SetVariations();
}

void TParametersDialogModel::mnImageSourceClick() {
  TParametersFormState& st = ParametersForm();
  st.LoadedSettingMAP.GradientStyle = static_cast<TGradientStyle>(kModeStyles[42]);
  Controls.Mode = 42;
  // A marker in place of a file name; SetVariations recognises it and asks the host for the image
  // source.
  st.LoadedSettingMAP.Map = "FromImageSource";
  TextureState().FromImageSource = true;
  CurrentSetting() = st.LoadedSettingMAP;
  PropertiesForm().WriteParams("MAP0");
  InitParameters();
  SetVariations();
}

void TParametersDialogModel::btnLoadClick() {
  SetInstallPath();
  std::vector<std::string> files;
  if (!FHost->OpenCliparts(files)) return;
  Controls.FileList.clear();
  // Stored relative to the clipart folder, the way ResolveClipartPath reads the names.
  for (const std::string& f : files) Controls.FileList.push_back(RelativeTextureName(f, true));
  TextureState().KeepSeed = true;
  SetVariations();
}

void TParametersDialogModel::EndPick() {
  TParametersFormState& st = ParametersForm();
  Controls.PickControlsEnabled = true;
  FHost->KeepTopmost();
  // Leaves the mix mode, so the next user texture installs without its restriction, and clears
  // EscPressed, which would otherwise hold back the clipart timer.
  st.FlagMix = false;
  st.MixMode = 0;
  EscPressed = false;
}

void TParametersDialogModel::PopupLoadClick(bool fromMenu) {
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  FHost->ShowMessagePanel(TranslatedText("SHintLoadFromToolPalette", kHintLoadFromToolPalette));
  EscPressed = false;
  st.MixMode = 0;
  // Makes EscapeKey end the wait below instead of closing the dialog.
  st.FlagMix = true;
  const bool variationsFocused = FHost->VariationsFocused();
  FHost->SetVariationsFocused(false);
  const int32_t own = s.CurrentTextureCode;
  Controls.PickControlsEnabled = false;
  // The pick is read from shared state: choosing a texture elsewhere changes the current code, and
  // that change or Escape ends the wait.
  FHost->WaitUntil([&] { return s.CurrentTextureCode != own || EscPressed; });
  FHost->ShowMessagePanel("");
  const bool picked = !EscPressed && s.CurrentTextureCode != own;
  if (picked) {
    FHost->SetVariationsFocused(variationsFocused);
    ValidateTextureCode();
    const int f = StrToIntDef(s.FamilyText, 0);
    // Only a gradient texture with a group has a gradient to lend. It goes into the editor, and
    // then the dialog's own code returns.
    if (f >= 500 && f <= 997 && s.GroupText != "000") {
      PropertiesForm().ReadParams(s.PresetText);
      try {
        StringToGradient(st.GradientPresetList.Values(CurrentSetting().Map), st.GradientEditor);
      } catch (const std::exception&) {
      }
      // The borrowed gradient has to outlast the dialog, so FormClose must not put the first one
      // back.
      FlagKeepGradient = true;
      FHost->EnableVariations(false);
      s.CurrentTextureCode = own;
      ValidateTextureCode();
      if (fromMenu) SetVariations();
    } else {
      FHost->ShowInformation(kMsgInformation1);
      s.CurrentTextureCode = own;
      ValidateTextureCode();
    }
  }
  FHost->SetVariationsFocused(variationsFocused);
  EndPick();
}

void TParametersDialogModel::btnLoadGClick() {
  CurrentSetting().Map = "G0";
  PropertiesForm().WriteParams("0");
  PopupLoadClick(false);
  const TGradientEditorModel& e = ParametersForm().GradientEditor;
  // Samples the gradient at four of its 256 columns, near both ends and at about a quarter and a
  // half, as the four P colours.
  const int columns[4] = {1, 64, 128, 254};
  for (size_t k = 0; k < 4; ++k) Controls.PCl[k] = WinColor(e.ColorAtStop(columns[k] / 255.0f));
  SetVariations();
}

void TParametersDialogModel::MixTextures(int part) {
  TTextureState& s = TextureState();
  TParametersFormState& st = ParametersForm();
  FHost->ShowMessagePanel(TranslatedText("SHintMixTwoTextures", kHintMixTwoTextures));
  EscPressed = false;
  st.FlagMix = true;
  const bool variationsFocused = FHost->VariationsFocused();
  FHost->SetVariationsFocused(false);
  const int32_t own = s.CurrentTextureCode;
  Controls.PickControlsEnabled = false;
  FHost->WaitUntil([&] { return s.CurrentTextureCode != own || EscPressed; });
  FHost->ShowMessagePanel("");
  std::string userImage;
  bool loadUserImage = false;
  const bool picked = !EscPressed && s.CurrentTextureCode != own;
  if (picked) {
    FHost->SetVariationsFocused(variationsFocused);
    // First the picked texture is validated whole, only to learn its family; the part to mix is
    // set once it proves usable.
    st.MixMode = 0;
    const int32_t pickedCode = s.CurrentTextureCode;
    ValidateTextureCode();
    const int F = StrToIntDef(s.FamilyText, 0);
    const bool hasGroup = s.GroupText != "000";
    if (F == 43 || ((F < 500 || F == 999) && hasGroup)) {
      st.MixMode = uint8_t(part);
      // Validating replaced a user code by its built-in one, so the picked code is put back and
      // installed again under the chosen mix mode.
      s.CurrentTextureCode = pickedCode;
      ValidateTextureCode();
      std::string mine = ParamCodeText, theirs = s.TextureCodeText;
      mine.resize(10, '0');
      theirs.resize(10, '0');
      std::string text = "0";
      // Digits 1 to 4 carry the MAP, the rest the P part. With "0120017000" here and "0340025006"
      // picked, part 1 gives "0120025006" and part 5 gives "0340017000".
      if (part == 1)
        text = mine.substr(0, 4) + theirs.substr(4);
      else if (part == 5)
        text = theirs.substr(0, 4) + mine.substr(4);
      const int32_t mixed = CodeFromText(text);
      s.CurrentTextureCode = mixed;
      FlagKeepGradient = true;
      CloseDialog();
      FHost->EnableVariations(false);
      // Set again because closing and the host's calls run in between. The flag two lines down
      // also has to follow CloseDialog, which clears it.
      s.CurrentTextureCode = mixed;
      ValidateTextureCode();
      s.ParametersFromVariations = part == 1;
      EndPick();
      FHost->SetVariationsFocused(variationsFocused);
      ShowDialog();
      return;
    }
    const bool user = pickedCode >= kUserTextureBase || pickedCode <= -kUserTextureBase;
    // A user's image texture without a MAP number cannot be mixed by digits; only its picture is
    // borrowed: "MAP999,wood.jpg" yields "wood.jpg".
    if (F == 999 && user) {
      st.MixMode = 1;
      s.CurrentTextureCode = pickedCode;
      ValidateTextureCode();
      PropertiesForm().ReadParams(s.PresetText);
      const std::string& map = CurrentSetting().Map;
      const size_t comma = map.find(',');
      userImage = (comma != std::string::npos && s.MapFamily == 0) ? map.substr(comma + 1) : map;
      loadUserImage = true;
    } else {
      FHost->ShowInformation(kMsgInformation1);
    }
    s.CurrentTextureCode = own;
    ValidateTextureCode();
  }
  FHost->SetVariationsFocused(variationsFocused);
  EndPick();
  // The loaders work on the current code, so they run only after the dialog's own code is back and
  // the pick has ended.
  if (loadUserImage) {
    if (part == 1)
      PLoad(userImage);
    else if (part == 5)
      MapLoad(userImage);
  }
}

// ---------------------------------------------------------------- captions

std::string TParametersDialogModel::LabelCaption(int labelIndex) const {
  int value = 0;
  // Labels 1 to 9 belong to the P sliders and 10 to 18 to the MAP sliders: label 12 shows
  // SliderMAP[2], the third MAP parameter. An unknown label shows 0.
  if (labelIndex >= 1 && labelIndex <= 9)
    value = Controls.SliderP[size_t(labelIndex - 1)];
  else if (labelIndex >= 10 && labelIndex <= 18)
    value = Controls.SliderMAP[size_t(labelIndex - 10)];
  else if (labelIndex == 19)
    value = Controls.Smooth;
  else if (labelIndex == 20)
    value = Controls.Stripes;
  else if (labelIndex == 21)
    value = Controls.Twist;
  else if (labelIndex == 22)
    value = Controls.Transparence;
  return Captions.ParameterCaption("Label" + std::to_string(labelIndex), value);
}

std::string TParametersDialogModel::WindowCaption() const {
  const std::string caption = TranslatedText("SParametersCaption", kParametersCaption);
  return Controls.CaptionToolName.empty() ? caption : caption + " - <" + Controls.CaptionToolName + ">";
}

std::string TParametersDialogModel::ReliefCaption(int which) const {
  switch (which) {
    case 1: return FormatSliderCaption(TranslatedText("SLabelR1", kLabelR1Text), Controls.SliderR1);
    case 2: return FormatSliderCaption(TranslatedText("SLabelR2", kLabelR2Text), Controls.SliderR2);
    default: return FormatSliderCaption(TranslatedText("SLabelR3", kLabelR3Text), Controls.SliderR3);
  }
}

std::string TParametersDialogModel::ModeCaption() const {
  // Positions count from 0, but the user sees them from 1.
  return TranslatedText("SLabelMode", kLabelModeText, std::to_string(Controls.Mode + 1));
}

}  // namespace qtx
