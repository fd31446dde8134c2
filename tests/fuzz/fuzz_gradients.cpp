// Gradient strings, as preset files, tool files and the clipboards hold them
// (what decodes encodes back to the same stops), and the gradient preset file
// (presetsgr.cfg) with the lookups of its entries; a preset file that cannot
// be read (a line longer than a text file may hold) leaves the list as it
// was.
#include <algorithm>

#include "fuzz_targets.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"
#include "ini/ini_file.h"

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
  try {
    state.GradientPresetList.LoadFromFile(Scratch().Write(kGradientPresetFile, input));
  } catch (const EFileError&) {
    Expect(state.GradientPresetList.Count() == 0);
    return;
  }
  const int count = std::min(state.GradientPresetList.Count(), 64);
  for (int i = 0; i < count; ++i) {
    try {
      state.LookupNamedGradient(state.GradientPresetList.Name(i));
    } catch (const EGradientStringError&) {
    }
  }
}

}  // namespace qtx::fuzz
