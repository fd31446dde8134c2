// The gallery macro: one effect's parameter page as one line of text.
//
//   [*]Effect=field,field,...,Variant=seed
//
// "*" marks a stage that is switched off; Effect is the effect's own name (as
// in the gallery list, never a display name). Each field ends with ",":
//   slider          Name=value
//   check box, radio button   Name=1 or Name=0
//   colour button   Name=<Windows colour value, signed decimal>
//   radio group     Name=<item index, -1 for none>
//   combo box       "Name=<shown text>" (in double quotes)
//   gradient editor Name=<gradient string> for "Cellular 2", "Brownian
//                   Motion", "Wood" and "Colors Change", else Name=, (two
//                   comma-separated parts either way)
//   anything else   an empty field
// in the order MacroFields() gives, then "Variant=" and the stage's seed.
//
// The make-seamless line "MS=CheckBox7=1,Slider80=5" is read the same way.
// A line may come wrapped in one pair of double quotes (tool files wrap the
// lines that hold none); it reads like the unwrapped line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/gallery_list.h"
#include "gallery/gallery_values.h"
#include "textures/stage_list.h"

namespace qtx {

// A macro that cannot be used; the text says why. Nothing was applied.
class EMacroError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Limits of a macro the program reads (the pages hold a few dozen fields).
inline constexpr size_t kMaxMacroLength = 65536;
inline constexpr size_t kMaxMacroItems = 1024;

// The seed numbers of the gallery: the seed a macro carries (`VariantSeed`)
// and the scale a tool gives it (`StageSeedFactor`, in thousandths).
struct TGallerySeeds {
  int32_t VariantSeed = 0;
  int32_t StageSeedFactor = 1000;
};

// The filters' seed of a seed a macro carries: variant x (factor / 1000)
// in double precision, rounded with halves to even.
uint32_t FilterSeedOf(int32_t variant, int32_t stageSeedFactor);
// The filters' seed of a seed the "Random" button draws: Round(seed x factor
// / 1000) with the whole-number product taken first, halves to even. The two
// rules part where factor / 1000 has no exact binary form: 1500 with factor 9
// gives 14 here and 13 through FilterSeedOf.
uint32_t RandomSeedOf(int32_t seed, int32_t stageSeedFactor);
// The noise variant of the effect routines := RandomInt(50), then the noise
// tables are rebuilt (ReseedPerlinNoise).
void ReseedFilterNoise();
// The noise variant ReseedFilterNoise draws when the filters' seed is
// `filterSeed` (the cell patterns draw nothing else: they have 50).
int32_t NoiseOffsetOf(uint32_t filterSeed);

// Items of a macro's field part: split at every ","; an item that begins
// with a double quote runs to its closing quote (a doubled quote stands for
// one). A comma at the very end adds an empty item. Throws EMacroError for a
// quote that is never closed.
std::vector<std::string> SplitMacroItems(std::string_view text);

// The macro of `effect` with the values of its page. `gradientEffect` is the
// effect the gradient fields are written for (the focused stage's effect; a
// gradient is written only when it is one of the four gradient effects).
// An empty effect gives an empty macro.
std::string FilterToMacro(const TGalleryValues& values, const TGalleryList& list, std::string_view effect,
                          std::string_view gradientEffect, int32_t seed);

// The effect of a macro or stage line: the text before its first "=", less a
// wrapping double quote and a leading "*".
std::string MacroEffect(std::string_view macro);

struct TMacroItem {
  int Row = -1;           // the control's row in GalleryControls()
  int Value = 0;          // its value (not for gradient editors)
  std::string Gradient;   // a gradient editor's new gradient
  bool KeepGradient = false;  // an empty gradient part: the editor keeps its gradient
};

// A macro checked against the gallery: its effect, the values it sets in
// order and its seed.
struct TParsedMacro {
  std::string Effect;
  bool SwitchedOff = false;
  std::vector<TMacroItem> Items;
  std::optional<int32_t> Variant;
};

// Reads a macro or make-seamless line without applying it. The effect's
// name is taken as it stands, whether the gallery list knows it or not; an
// empty line (an empty stage) sets nothing. Throws EMacroError for a line
// that is not empty and holds no "=", a line that is too long or has
// too many items, a value that is not a whole number of 32 bits, a gradient
// that is not a gradient string, a quote that is never closed, and an effect
// macro that does not end with its "Variant" seed (a line cut short). Names
// of components the gallery does not have, items without "=" and empty items
// are passed over, as are controls without a value.
TParsedMacro ParseMacro(std::string_view macro);

// Puts the values of a parsed macro into the controls (combo boxes by their
// text, without regard to case; -1 when no item matches). With `withSeed`
// and a "Variant" item, also VariantSeed, the filters' seed and the noise
// tables. Never throws.
void ApplyMacro(const TParsedMacro& macro, TGalleryValues& values, TGallerySeeds& seeds, bool withSeed);

// ParseMacro then ApplyMacro: all of the macro or, when it is refused
// (EMacroError passes on), none of it.
void MacroToFilter(std::string_view macro, TGalleryValues& values, TGallerySeeds& seeds, bool withSeed);

}  // namespace qtx
