// The variations window's model: nine small previews of the current texture.
//
// The centre tile (9) is the base texture; tiles 1 to 8 are random mutations
// of the base's P1..P9 values. Every tile is an ordinary texture code whose
// records live in working sections of the preset store: tile k's P part in
// "k", its MAP part in "MAP" + k ("9" and "MAP9" hold the unmutated base).
// The code of tile k keeps the base's first two group digits and family and
// has k as its variation digit (ComposeTextureCode), so with VariationsActive
// the generator reads exactly those sections.
//
// The mutations draw from the main random generator and continue the
// sequence the last generation left: every MAP draw comes before every P
// draw, tiles 1 to 8 in order, P1 to P9 in order within a record.
//
// The centre is the texture the batch is built around as the user saw it,
// its random pattern included: a batch around the parameters dialog's
// texture, around a chosen tile (New Variations) or around the same centre
// (Random) draws its centre from that texture's seed. Tiles 1 to 8, and the
// centre of a batch around a texture not seen before (the palette's tool),
// seed the generator as every generation does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"
#include "engine/texture_setting.h"

namespace qtx {

// The side length of a tile's bitmap and of the engine's preview while the
// window draws its tiles.
constexpr int kVariationPreviewSize = 96;
// A tile's code before the first batch.
constexpr int32_t kNoVariationCode = -2;
// The mutation slider's range, step and default (tenths of the factor).
constexpr int kMutationLevelMin = 5;
constexpr int kMutationLevelMax = 35;
constexpr int kMutationLevelDefault = 20;

// One value mutated by the level x (= slider value / 10): 0 stays 0; a value
// above 1 becomes MainRandom(Round(v * x)); a value up to 1 becomes
// MainRandom(Round(v * x * 100)) / 100; a result of 0 becomes 1. A negative
// value is mutated by its magnitude and keeps its sign (one draw all the
// same), so a negative parameter never turns into a positive one.
double MutateParameter(double v, float x);
// The same for P-part values, except that 18 and 50 stay unchanged (no draw).
double MutateParameterP(double v, float x);

// What the window needs of the rest of the program.
class IVariationsHost {
 public:
  virtual ~IVariationsHost() = default;
  // The tool palette's Generate command: the current code into the active
  // document.
  virtual void PopupEngageClick() = 0;
  // The tool palette's Variations command. With the window active it comes
  // back to RefreshVariationsForm.
  virtual void PopupVariationsClick() = 0;
  // The tool palette's Parameters command (the texture parameters dialog).
  virtual void PopupParametersClick() = 0;
  // The tool palette's tool bar set up (`ToolPalToolBarInit`).
  virtual void ToolPalToolBarInit(bool enable) = 0;
  // The tool palette rolls up as when it loses the focus (not when pinned).
  virtual void ToolPalFormDeactivate() = 0;
  // The filter gallery has been focused since it was opened (its FlagFocused).
  virtual bool GalleryFocused() = 0;
  // The texture reads the image source (selected layer or document image).
  virtual bool ImageSourceActive() = 0;
  virtual void GetImageSource() = 0;
  // ImageSourceActive := active; when active and a document is open, that
  // document is kept in front and the main menu hidden.
  virtual void SetImageSource(bool active) = 0;
  virtual void ShowMenu() = 0;
  // The main window's key guard back to 0.
  virtual void ClearShortcutKey() = 0;
  // The colour-map dialog's preset names (family "998").
  virtual std::vector<std::string> ColorMapPresetNames() = 0;
};

void SetVariationsHost(IVariationsHost* host);
IVariationsHost& VariationsHost();

class TVariationsModel {
 public:
  TVariationsModel();
  ~TVariationsModel();
  TVariationsModel(const TVariationsModel&) = delete;
  TVariationsModel& operator=(const TVariationsModel&) = delete;

  // ---- the unit state
  std::array<TSetting, 9> MapVariations;  // slot k-1: tile k's MAP record
  std::array<TSetting, 9> PVariations;    // slot k-1: tile k's P record
  bool VariationsRefresh = false;
  int32_t VariationsBaseCode = 0;
  int32_t SelectedVariation = -1;
  bool VariationsBusy = false;
  int SavedPreviewHeight = 0;
  int SavedPreviewWidth = 0;
  bool FlagFocused = false;
  bool VariationsFlagFocused = false;
  // The mutation slider's value (5..35).
  int SliderLevel = kMutationLevelDefault;

  // ---- the tiles (index k-1 for tile k)
  std::array<int32_t, 9> TileTag;
  std::array<TBitmap32, 9> TileBitmap;
  int32_t Tag(int k) const { return TileTag[k - 1]; }
  TBitmap32& Tile(int k) { return TileBitmap[k - 1]; }
  // Tile k is drawn framed in red (its code is the selected one).
  bool TileSelected(int k) const { return TileTag[k - 1] == SelectedVariation; }
  // The seed tile k was drawn from (the generator's saved seed after it).
  uint32_t TileSeed(int k) const { return FTileSeed[k - 1]; }
  // The next batch draws its centre from `seed` (the texture it is built
  // around, as shown); the window's close forgets it.
  void KeepCentreSeed(uint32_t seed) { FCentreSeed = seed; }

  // ---- what the view does for the model
  std::function<void(bool)> OnEnable;       // enable or disable the window
  std::function<void()> OnRepaint;          // repaint the window
  std::function<void()> OnPaintFocus;       // redraw the tiles' frames
  std::function<void()> OnProcessMessages;  // let pending events run
  std::function<void()> OnClearTiles;       // tiles to the button-face colour
  std::function<void()> OnClose;            // close the window

  // ---- the routines
  void PrepareVariationBase();
  void BuildVariationSettings();
  void SetVariations();
  void FinishVariationsRound();
  void Restore();
  void PaintFocus();
  // The engine's visible result becomes 96 x 96.
  static void SetVariationPreviewSize();
  // The tool palette's refresh with the window active: the chosen tile's
  // records become the new centre.
  void RefreshVariationsForm();

  // ---- the window's life and commands
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormDeactivate() {}
  void FormClose();
  void ImageMouseDown(int k);
  void ImageDblClick(int k);
  void btnEngageClick();
  void btnRandomClick();
  void VariationBisClick();
  void ParametersClick();
  void btnCloseClick();

 private:
  void Enable(bool on);
  void Repaint();
  void GenerateIntoDocumentNow(int32_t code);
  // The seed of the selected tile's texture, when a tile is selected.
  std::optional<uint32_t> SelectedSeed() const;
  // PrepareVariationBase's answer: false for a refused code.
  bool FPrepared = false;
  std::array<uint32_t, 9> FTileSeed{};
  std::optional<uint32_t> FCentreSeed;
};

}  // namespace qtx
