// Gradient strings, as preset files, tool files and the clipboards hold them
// (what decodes encodes back to the same stops), and the gradient preset file
// (presetsgr.cfg) with the lookups of its entries.
#include <algorithm>

#include "fuzz_targets.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"

namespace qtx::fuzz {

void FuzzGradientString(std::string_view input) {
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  try {
    DecodeGradient(input, colors, stops);
  } catch (const EGradientStringError&) {
    return;
  }
  TArrayOfColor32 colorsAgain;
  TArrayOfSingle stopsAgain;
  DecodeGradient(EncodeGradient(colors, stops), colorsAgain, stopsAgain);
  Expect(colorsAgain == colors && stopsAgain == stops);
  TGradientEditorModel editor;
  StringToGradient(input, editor);
}

void FuzzGradientPresets(std::string_view input) {
  TParametersFormState state;
  state.GradientPresetList.LoadFromFile(Scratch().Write(kGradientPresetFile, input));
  const int count = std::min(state.GradientPresetList.Count(), 64);
  for (int i = 0; i < count; ++i) {
    try {
      state.LookupNamedGradient(state.GradientPresetList.Name(i));
    } catch (const EGradientStringError&) {
    }
  }
}

}  // namespace qtx::fuzz
