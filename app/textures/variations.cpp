/*
 * Builds batches of nine small texture previews around a base code and carries out the commands
 * given on them. Showing the window notes the engine's preview size and the current code; the
 * first activation then runs a round: the base's two records are loaded, mutated copies are
 * written to working sections, and each tile is generated in turn and copied out of the engine's
 * bitmap. The chosen code passes to the generator and the host through the shared TextureState(),
 * so the order of assignments around those calls matters. Closing puts the code and the preview
 * size back.
 */
#include "textures/variations.h"

#include <cmath>
#include <utility>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "tools/colour_form_model.h"

namespace qtx {

namespace {

// The window's one model, for the lone host's Variations command.
TVariationsModel* gActiveModel = nullptr;

// The window without a tool palette or main window around it: Generate runs
// the generator, Variations renews the window, nothing else is there.
class TNoVariationsHost final : public IVariationsHost {
 public:
  void PopupEngageClick() override { GenerateTexture(); }
  void PopupVariationsClick() override {
    if (gActiveModel) gActiveModel->RefreshVariationsForm();
  }
  void PopupParametersClick() override {}
  void ToolPalToolBarInit(bool) override {}
  void ToolPalFormDeactivate() override {}
  bool GalleryFocused() override { return false; }
  bool ImageSourceActive() override { return FImageSourceActive; }
  void GetImageSource() override {}
  void SetImageSource(bool active) override { FImageSourceActive = active; }
  void ShowMenu() override {}
  void ClearShortcutKey() override {}
  std::vector<std::string> ColorMapPresetNames() override { return ColorFormPresetNames(); }

 private:
  bool FImageSourceActive = false;
};

TNoVariationsHost gNoVariationsHost;
// Points at the lone host until another is set, so VariationsHost() can dereference it unchecked.
IVariationsHost* gVariationsHost = &gNoVariationsHost;

// The common rule of both mutations, by magnitude; the sign is kept.
double Mutate(double v, float x) {
  // Leaves before any draw, so a zero parameter does not advance the random sequence.
  if (v == 0) return 0;
  const double m = std::fabs(v);
  const double sign = v < 0 ? -1.0 : 1.0;
  double result;
  if (m > 1) {
    result = MainRandom(RoundInt32(m * x));
  } else {
    // Works in hundredths: v = -0.25 at x = 2 gives m * x * 100 = 50, so the result is
    // MainRandom(50) / 100 with the minus sign put back below. A magnitude of exactly 1 also comes
    // here.
    result = MainRandom(RoundInt32(m * x * 100)) / 100.0;
  }
  if (result == 0) result = 1;
  return sign * result;
}

}  // namespace

double MutateParameter(double v, float x) { return Mutate(v, x); }

double MutateParameterP(double v, float x) {
  // The test is on the value, whichever of P1 to P9 holds it; -18 and -50 are not exempt and are
  // mutated.
  if (v == 18 || v == 50) return v;
  return Mutate(v, x);
}


// The pointer is kept, not owned: a host must outlive its use here or be replaced first. Null
// brings the lone host back.
void SetVariationsHost(IVariationsHost* host) { gVariationsHost = host ? host : &gNoVariationsHost; }
IVariationsHost& VariationsHost() { return *gVariationsHost; }

// ---------------------------------------------------------------- the model

TVariationsModel::TVariationsModel() {
  // TileTag has no initializer of its own, so it is filled before anything can compare a tile's
  // code with the selection.
  TileTag.fill(kNoVariationCode);
  FormCreate();
}

TVariationsModel::~TVariationsModel() {
  // A model registered later keeps its place when an older one is destroyed.
  if (gActiveModel == this) gActiveModel = nullptr;
}

void TVariationsModel::Enable(bool on) {
  if (OnEnable) OnEnable(on);
}

void TVariationsModel::Repaint() {
  if (OnRepaint) OnRepaint();
}

void TVariationsModel::PaintFocus() {
  Repaint();
  if (OnPaintFocus) OnPaintFocus();
}

void TVariationsModel::SetVariationPreviewSize() {
  Cal().Prima.SetSize(kVariationPreviewSize, kVariationPreviewSize);
}

// CurrentSetting() is the buffer between store and arrays: it is copied right after each
// ReadParams, and the WriteParams that follows saves it under the working name. A refused or zero
// code ends with CurrentTextureCode 0 and FPrepared false, which the callers test.
void TVariationsModel::PrepareVariationBase() {
  TTextureState& s = TextureState();
  IVariationsHost& host = VariationsHost();
  s.VariationsActive = true;
  // A code that names nothing leaves no working section behind.
  FPrepared = ValidateTextureCode() && s.CurrentTextureCode != 0;
  if (!FPrepared) {
    s.CurrentTextureCode = 0;
    return;
  }

  TPropertiesForm& store = PropertiesForm();
  store.ReadParams(s.PresetText);
  // All nine slots start as the base; slots 0 to 7 are mutated later in place, and slot 8 stays
  // the centre.
  PVariations.fill(CurrentSetting());
  store.WriteParams("9");

  const int g = StrToIntDef(s.GroupText, 0);
  // After a refresh the base is itself a tile's code, whose last group digit names its working
  // section: group 123 reads "MAP3" then, but "MAP123" for an ordinary texture. A group text that
  // is no number gives "MAP0".
  const int mapSection = (VariationsRefresh || s.UserTextureActive) ? g % 10 : g;
  store.ReadParams("MAP" + std::to_string(mapSection));
  MapVariations.fill(CurrentSetting());
  store.WriteParams("MAP9");

  if (host.GalleryFocused()) return;
  // Relies on CurrentSetting() still holding the MAP record, so it must stay after the MAP read.
  const bool fromImage = CurrentSetting().Map == "FromImageSource";
  if (fromImage && !host.ImageSourceActive()) host.GetImageSource();
  host.SetImageSource(fromImage);
}

void TVariationsModel::BuildVariationSettings() {
  TTextureState& s = TextureState();
  // The batch is built around VariationsBaseCode, whatever tile was clicked since.
  s.CurrentTextureCode = VariationsBaseCode;
  PrepareVariationBase();
  if (!FPrepared) return;

  TPropertiesForm& store = PropertiesForm();
  // The slider counts tenths: 5 gives a factor of 0.5, the default 20 gives 2.0 and 35 gives 3.5.
  const float x = static_cast<float>(SliderLevel) / 10.0f;
  for (int k = 1; k <= 8; ++k) {
    TSetting& r = MapVariations[k - 1];
    for (int p = 1; p <= 9; ++p) r.P(p) = MutateParameter(r.P(p), x);
    CurrentSetting() = r;
    store.WriteParams("MAP" + std::to_string(k));
  }
  const bool colourMap = s.FamilyText == "998";
  const std::vector<std::string> names = colourMap ? VariationsHost().ColorMapPresetNames() : std::vector<std::string>{};
  for (int k = 1; k <= 8; ++k) {
    TSetting& r = PVariations[k - 1];
    for (int p = 1; p <= 9; ++p) r.P(p) = MutateParameterP(r.P(p), x);
    if (colourMap) {
      const int i = MainRandom(static_cast<int32_t>(names.size()));
      // With an empty name list no index passes this test, and the tile keeps the base's map.
      if (i < static_cast<int>(names.size())) r.Map = names[i];
    }
    CurrentSetting() = r;
    store.WriteParams(std::to_string(k));
  }
}

void TVariationsModel::FinishVariationsRound() {
  TextureState().GenerateIntoDocument = true;
  VariationsBusy = false;
  VariationsHost().ClearShortcutKey();
  Enable(true);
}

void TVariationsModel::SetVariations() {
  // Returns before the finishing guard exists, so a nested call cannot mark the running round as
  // finished.
  if (VariationsBusy) return;
  VariationsBusy = true;
  Enable(false);
  PaintFocus();
  // Whatever happens below, the window is left enabled and not busy.
  struct TFinish {
    TVariationsModel& m;
    ~TFinish() { m.FinishVariationsRound(); }
  } finish{*this};

  TTextureState& s = TextureState();
  // Taking the seed out at once means it serves this round only, even if the base is refused
  // below.
  const std::optional<uint32_t> centreSeed = std::exchange(FCentreSeed, std::nullopt);
  // Tag(9) is still the previous batch's centre here; the loop below overwrites it.
  if (VariationsRefresh && Tag(9) != kNoVariationCode) SelectedVariation = Tag(9);
  BuildVariationSettings();
  if (s.CurrentTextureCode == 0 || !FPrepared) return;

  s.GenerateIntoDocument = false;
  SetVariationPreviewSize();
  // The nine previews are one piece of work: the progress bar runs to its
  // end once, after the last tile, not twice per tile; what the user does
  // meanwhile waits for the end of the round and ends it at the next tile.
  TBusyScope busy;
  TCompleteOnceScope oneBar;
  for (int k = 1; k <= 9; ++k) {
    // After an abort the remaining tiles keep their earlier codes, seeds and bitmaps.
    if (Progress().Aborted()) break;
    ComposeTextureCode(k);
    TileTag[k - 1] = s.CurrentTextureCode;
    if (k == 9 && centreSeed) {
      // The centre from the seed of the texture it stands for: the
      // generator restores that seed instead of taking a new one (it draws
      // no number less or more).
      struct TKeep {
        TTextureState& s;
        const bool keep = s.KeepSeed;
        ~TKeep() { s.KeepSeed = keep; }
      } keep{s};
      s.KeepSeed = true;
      s.SavedSeed = *centreSeed;
      GenerateTexture();
    } else {
      GenerateTexture();
    }
    FTileSeed[k - 1] = s.SavedSeed;
    // A generation may have shrunk the engine's result; the tile keeps 96 x 96.
    TBitmap32& tile = Tile(k);
    tile.Assign(Cal().Prima);
    SetVariationPreviewSize();
    if (k == 9) PaintFocus();
    Repaint();
  }
}

void TVariationsModel::Restore() {
  TTextureState& s = TextureState();
  s.VariationsActive = false;
  s.CurrentTextureCode = VariationsBaseCode;
  // Sizes of 0 mean that no preview size has been saved yet.
  if (SavedPreviewWidth > 0 && SavedPreviewHeight > 0) Cal().Prima.SetSize(SavedPreviewWidth, SavedPreviewHeight);
}

void TVariationsModel::RefreshVariationsForm() {
  VariationsRefresh = true;
  // Must be read before Restore, which overwrites the current code with the base. With base A and
  // chosen tile B, FormShow records A again, the round runs around B, and the guard then puts A
  // back as the base.
  const int32_t chosen = TextureState().CurrentTextureCode;
  Restore();
  FormShow();
  const int32_t opened = VariationsBaseCode;
  VariationsBaseCode = chosen;
  struct TBack {
    int32_t& code;
    int32_t value;
    ~TBack() { code = value; }
  } back{VariationsBaseCode, opened};
  SetVariations();
}

// ---------------------------------------------------------------- life

void TVariationsModel::FormCreate() {
  VariationsBusy = false;
  VariationsHost().ClearShortcutKey();
  SelectedVariation = -1;
  FlagFocused = false;
  VariationsFlagFocused = false;
  TextureState().VariationsActive = false;
  VariationsRefresh = false;
  TextureState().ParametersFromVariations = false;
  gActiveModel = this;
}

void TVariationsModel::FormShow() {
  VariationsFlagFocused = true;
  gActiveModel = this;
  // With the tiled view shown, the base code, saved size and selection stay as they were.
  if (ProgramState().TiledViewShown) return;
  TCal& cal = Cal();
  // Saved before the preview is shrunk, since Restore needs the former size.
  SavedPreviewHeight = cal.Prima.Height();
  SavedPreviewWidth = cal.Prima.Width();
  SetVariationPreviewSize();
  // Differs from kNoVariationCode (-2), so tiles without a code are not taken as selected.
  SelectedVariation = -1;
  PaintFocus();
  VariationsBaseCode = TextureState().CurrentTextureCode;
  for (TBitmap32& b : TileBitmap) b.SetSize(kVariationPreviewSize, kVariationPreviewSize);
  if (OnClearTiles) OnClearTiles();
  VariationsHost().ClearShortcutKey();
  Enable(true);
}

void TVariationsModel::FormActivate() {
  VariationsFlagFocused = true;
  IVariationsHost& host = VariationsHost();
  host.ToolPalToolBarInit(false);
  // Only the first activation since the window was created or closed draws a batch; later ones
  // just repaint.
  if (!FlagFocused) {
    Repaint();
    if (OnProcessMessages) OnProcessMessages();
    SetVariations();
    SelectedVariation = Tag(9);
    host.ToolPalFormDeactivate();
  } else {
    Repaint();
  }
  FlagFocused = true;
  PaintFocus();
}

void TVariationsModel::FormClose() {
  Restore();
  // A seed kept for a round that never ran must not reach the next opening's centre.
  FCentreSeed.reset();
  FlagFocused = false;
  VariationsFlagFocused = false;
  TextureState().VariationsActive = false;
  VariationsRefresh = false;
  TTextureState& s = TextureState();
  s.KeepSeed = false;
  IVariationsHost& host = VariationsHost();
  host.ClearShortcutKey();
  host.SetImageSource(false);
  s.FromImageSource = false;
  host.ShowMenu();
}

// ---------------------------------------------------------------- commands

void TVariationsModel::ImageMouseDown(int k) {
  TextureState().CurrentTextureCode = Tag(k);
  SelectedVariation = Tag(k);
  PaintFocus();
}

// The code and the flag are set before the command because it takes no arguments. Afterwards
// KeepSeed is cleared and the engine's preview is brought back to tile size.
void TVariationsModel::GenerateIntoDocumentNow(int32_t code) {
  TTextureState& s = TextureState();
  s.CurrentTextureCode = code;
  s.GenerateIntoDocument = true;
  VariationsHost().PopupEngageClick();
  s.KeepSeed = false;
  SetVariationPreviewSize();
}

// Uses the clicked tile's own code rather than the selection, and leaves the window enabled
// throughout.
void TVariationsModel::ImageDblClick(int k) { GenerateIntoDocumentNow(Tag(k)); }

void TVariationsModel::btnEngageClick() {
  Enable(false);
  // The destructor enables the window again on every way out, an exception included.
  struct TEnd {
    TVariationsModel& m;
    ~TEnd() {
      VariationsHost().ClearShortcutKey();
      m.Enable(true);
    }
  } end{*this};
  GenerateIntoDocumentNow(SelectedVariation);
}

void TVariationsModel::btnRandomClick() {
  Enable(false);
  struct TEnd {
    TVariationsModel& m;
    ~TEnd() {
      VariationsHost().ClearShortcutKey();
      m.Enable(true);
    }
  } end{*this};
  // A refresh leaves VariationsBaseCode at the earlier base, so it is moved to the shown centre
  // here; otherwise the new batch would be built around the wrong texture.
  if (VariationsRefresh) VariationsBaseCode = Tag(9);
  SelectedVariation = Tag(9);
  // Fresh variations around the same centre, which stays as it is shown.
  if (Tag(9) != kNoVariationCode) KeepCentreSeed(TileSeed(9));
  TextureState().CurrentTextureCode = Tag(9);
  SetVariations();
}

void TVariationsModel::VariationBisClick() {
  if (VariationsBusy) return;
  Enable(false);
  struct TEnd {
    TVariationsModel& m;
    ~TEnd() {
      VariationsHost().ClearShortcutKey();
      m.Enable(true);
    }
  } end{*this};
  TextureState().CurrentTextureCode = SelectedVariation;
  // The chosen tile becomes the centre as it is shown.
  if (const std::optional<uint32_t> seed = SelectedSeed()) KeepCentreSeed(*seed);
  // Cleared only after SelectedSeed() has used it to find the tile; the refresh takes the code
  // from CurrentTextureCode instead.
  SelectedVariation = -1;
  PaintFocus();
  VariationsHost().PopupVariationsClick();
}

std::optional<uint32_t> TVariationsModel::SelectedSeed() const {
  // Before the first batch every tile holds this code, so the search would match tile 1 and return
  // a seed of 0 that belongs to no texture.
  if (SelectedVariation == kNoVariationCode) return std::nullopt;
  for (int k = 1; k <= 9; ++k)
    if (Tag(k) == SelectedVariation) return TileSeed(k);
  return std::nullopt;
}

void TVariationsModel::ParametersClick() {
  Enable(false);
  TTextureState& s = TextureState();
  // The dialog keeps the generator's saved seed while it edits: it shows the
  // chosen tile with the tile's own pattern.
  if (const std::optional<uint32_t> seed = SelectedSeed()) s.SavedSeed = *seed;
  s.CurrentTextureCode = SelectedVariation;
  s.ParametersFromVariations = true;
  VariationsHost().PopupParametersClick();
  VariationsHost().ClearShortcutKey();
}

void TVariationsModel::btnCloseClick() {
  VariationsHost().ClearShortcutKey();
  // The model only asks the view to close; FormClose does the restoring and is not called from
  // here.
  if (OnClose) OnClose();
}

}  // namespace qtx
