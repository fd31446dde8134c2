// The filter gallery without its window: the gallery list and the language's
// display names, every control's value, the effect shown in the effect combo
// box, the seeds and the loading mark. The window mirrors it; the dispatcher,
// the stage editor and the effect wrappers read and write it.
#pragma once

#include <string>
#include <string_view>

#include "gallery/gallery_list.h"
#include "gallery/gallery_macro.h"
#include "gallery/gallery_values.h"

namespace qtx {

// What the gallery's model asks of its window and dispatcher. Headless, the
// defaults do nothing.
class IGalleryView {
 public:
  virtual ~IGalleryView() = default;
  // The effect combo box now shows TGalleryModel::EffectText: the category
  // lists select it and its page is shown (no run: values are loading).
  virtual void EffectSelected() = 0;
  // Runs the dispatcher with the combo box's text (in stage-edit mode the
  // whole stage list).
  virtual void RunEffect() = 0;
  // A run of the dispatcher is in progress.
  virtual bool FilterRunning() const = 0;
  // The dispatcher forgets the name of the effect it ran last.
  virtual void ForgetLastEffect() = 0;
  // Tells the user of a setting that could not be used.
  virtual void ShowError(const std::string& text) = 0;
};

class TGalleryModel {
 public:
  TGalleryList List = TGalleryList::BuiltIn();
  // Translation constants of the language in use (empty: built-in names).
  TTranslationTable Translation;
  TGalleryValues Values;
  TGallerySeeds Seeds;
  // The effect combo box's text: a display name, empty when none is chosen.
  std::string EffectText;
  bool StageEditMode = false;

  // The effect's own name of the combo box's text.
  std::string EffectName() const { return List.GetUnTranslated(EffectText, Translation); }
  std::string DisplayName(std::string_view effect) const { return GetTranslation(effect, Translation); }
  std::string UnTranslated(std::string_view name) const { return List.GetUnTranslated(name, Translation); }
  // A display name names an effect of the list with a page (not a command,
  // not empty, not an effect this list does not have).
  bool NamesEffect(std::string_view displayName) const;

  // Values are being put into the controls: their change handlers and the
  // dispatcher stay still. Nested scopes count.
  bool ControlsLoading() const { return FLoading > 0; }

  // The seeds of a new gallery: VariantSeed from the main generator (0 ..
  // 9999), StageSeedFactor 1000, the filters' generator from the clock, and
  // new noise tables.
  void InitSeeds();

  // The macro of the shown effect with the page's values and VariantSeed;
  // gradients are written for `gradientEffect` (an effect's own name).
  std::string FilterToMacro(std::string_view gradientEffect) const;
  // Puts a macro's values into the controls (with `withSeed`, its seed too).
  // A macro that cannot be used changes nothing: false, and the reason in
  // `error`.
  bool MacroToFilter(std::string_view macro, bool withSeed, std::string* error);

  // The make-seamless option kept around a generator run.
  void SaveMSValue();
  void RestoreMSValue();

 private:
  friend class TControlsLoadingScope;
  int FLoading = 0;
  bool FKeptSeamless = false;
  int FKeptSeamlessAmount = 5;
};

// Raises ControlsLoading for its lifetime, on every way out.
class TControlsLoadingScope {
 public:
  explicit TControlsLoadingScope(TGalleryModel& model) : FModel(model) { ++FModel.FLoading; }
  ~TControlsLoadingScope() { --FModel.FLoading; }
  TControlsLoadingScope(const TControlsLoadingScope&) = delete;
  TControlsLoadingScope& operator=(const TControlsLoadingScope&) = delete;

 private:
  TGalleryModel& FModel;
};

}  // namespace qtx
