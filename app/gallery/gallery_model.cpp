/*
 * Carries out the gallery model's work on its list, values and seeds, handing macros to the free
 * functions of the same name and turning their EMacroError into a result the caller can test.
 */
#include "gallery/gallery_model.h"

#include "numerics/random.h"

namespace qtx {

void TGalleryModel::InitSeeds() {
  Seeds.VariantSeed = MainRandom(10000);
  Seeds.StageSeedFactor = 1000;
  RandomizeSeed();
  // Draws from the generator RandomizeSeed has just seeded, so it has to come last.
  ReseedFilterNoise();
}

bool TGalleryModel::NamesEffect(std::string_view displayName) const {
  if (displayName.empty()) return false;
  const TGalleryEntry* entry = List.Find(UnTranslated(displayName));
  return entry && entry->Page >= 0;
}

std::string TGalleryModel::FilterToMacro(std::string_view gradientEffect) const {
  return qtx::FilterToMacro(Values, List, EffectName(), gradientEffect, Seeds.VariantSeed);
}

bool TGalleryModel::MacroToFilter(std::string_view macro, bool withSeed, std::string* error) {
  try {
    qtx::MacroToFilter(macro, Values, Seeds, withSeed);
    return true;
  } catch (const EMacroError& e) {
    if (error) *error = e.what();
    return false;
  }
}

void TGalleryModel::SaveMSValue() {
  FKeptSeamless = Values.Checked("CheckBox7");
  FKeptSeamlessAmount = Values.Value("Slider80");
}

void TGalleryModel::RestoreMSValue() {
  // Keeps the controls' change handlers still while both values go back.
  TControlsLoadingScope loading(*this);
  Values.SetValue("CheckBox7", FKeptSeamless ? 1 : 0);
  Values.SetValue("Slider80", FKeptSeamlessAmount);
}

}  // namespace qtx
