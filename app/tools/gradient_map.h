// The colour dialog's gradient map without its window: a multi-stop gradient
// (the dialog's gradient editor) recolours an image by each pixel's weighted
// grey level. The engine recolours its grey patterns through it, the texture
// generator's colour-map step applies named presets with it, and the effect
// routines' gradient strip is drawn by its editor.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "document/gradient_editor_model.h"
#include "gr32/bitmap32.h"
#include "textures/texture_parameters_state.h"

namespace qtx {

using TGradientMapTable = std::array<TColor32, 256>;

// The 256-entry table of a gradient: the editor's ramp drawn over a 256 x 5
// strip without checkers; entry 0 is column 1 of row 2, entries 1..254 their
// own columns, entry 255 column 254 (the end entries repeat their neighbours).
TGradientMapTable BuildGradientMapTable(const TGradientEditorModel& editor);

// Dest's alpha := Source's, pixel by pixel over Dest's pixel count; nothing
// when either bitmap is empty or their pixel counts differ.
void CopyAlphaChannel(const TBitmap32& Source, TBitmap32& Dest);

class TColorFormState {
 public:
  TGradientEditorModel GradientEditor;
  TGradientMapTable GradientMapTable{};

  // Bitmap recoloured in place: each pixel becomes the table entry of its
  // weighted grey; the alpha is that of the gradient's colours.
  void ApplyGradientMap(TBitmap32& Bitmap);

  // The preset `Name` (looked up without regard to case in `presets`; a
  // missing name gives an empty text, which leaves the gradient as it was)
  // decoded into the editor, then `target` recoloured through it with its own
  // alpha kept. Throws EGradientStringError for a malformed preset.
  void ApplyGradientPreset(std::string_view Name, const TGradientPresetList& presets, TBitmap32& target);

  // The editor's gradient stored as the line "Custom" (replaced, or appended
  // when there is none) and the whole list written to presetsgr.cfg in
  // `programFolder`. Throws EFileError.
  void SaveCustomGradient(TGradientPresetList& presets, const std::filesystem::path& programFolder) const;
};

// The program's one instance; tests install a fresh one (nullptr puts the
// program's own back).
TColorFormState& ColorForm();
void SetColorForm(TColorFormState* state);

}  // namespace qtx
