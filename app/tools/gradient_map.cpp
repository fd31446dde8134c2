/*
 * Turns a gradient into a 256-colour table and recolours bitmaps by looking up each pixel's grey
 * level in it. Both apply methods leave the table and the editor's gradient behind in the state
 * object, so a preset stays current after it has been applied.
 */
#include "tools/gradient_map.h"

#include "gr32/bytemap.h"
#include "textures/gradient_string.h"

namespace qtx {

TGradientMapTable BuildGradientMapTable(const TGradientEditorModel& editor) {
  TBitmap32 strip(256, 5);
  editor.DrawToBitmap(strip, false);
  TGradientMapTable table{};
  for (int i = 1; i <= 254; ++i) table[static_cast<size_t>(i)] = strip.Pixel(i, 2);
  table[0] = strip.Pixel(1, 2);
  table[255] = strip.Pixel(254, 2);
  return table;
}

void CopyAlphaChannel(const TBitmap32& Source, TBitmap32& Dest) {
  if (Source.Empty() || Dest.Empty()) return;
  const size_t n = static_cast<size_t>(Dest.Width()) * static_cast<size_t>(Dest.Height());
  // Only the pixel counts are compared, so a 4 x 6 source passes for a 6 x 4 target and is copied
  // in storage order.
  if (static_cast<size_t>(Source.Width()) * static_cast<size_t>(Source.Height()) != n) return;
  const TColor32* s = Source.Bits();
  TColor32* d = Dest.Bits();
  for (size_t i = 0; i < n; ++i) d[i] = (s[i] & 0xFF000000u) | (d[i] & 0x00FFFFFFu);
  Dest.Changed();
}

void TColorFormState::ApplyGradientMap(TBitmap32& Bitmap) {
  TByteMap grey;
  // The grey levels go into a map of their own before the bitmap is overwritten, which makes
  // recolouring in place possible.
  grey.ReadFrom(Bitmap, ctWeightedRGB);
  GradientMapTable = BuildGradientMapTable(GradientEditor);
  grey.WriteTo(Bitmap, GradientMapTable);
  Bitmap.Changed();
}

void TColorFormState::ApplyGradientPreset(std::string_view Name, const TGradientPresetList& presets,
                                          TBitmap32& target) {
  // The mapping replaces alpha with that of the gradient's colours, so the original is kept to
  // restore it afterwards. Decoding comes before the mapping, so a malformed preset throws with
  // the target untouched.
  const TBitmap32 saved = target;
  StringToGradient(presets.Values(Name), GradientEditor);
  ApplyGradientMap(target);
  CopyAlphaChannel(saved, target);
}

void TColorFormState::SaveCustomGradient(TGradientPresetList& presets,
                                         const std::filesystem::path& programFolder) const {
  presets.SetValue("Custom", GradientToString(GradientEditor));
  presets.SaveToFile(programFolder / kGradientPresetFile);
}

namespace {
TColorFormState* gInstalled = nullptr;
}  // namespace

TColorFormState& ColorForm() {
  static TColorFormState own;
  return gInstalled ? *gInstalled : own;
}

// The pointer is not owned: the installed state must outlive its use here, until nullptr or
// another state is set.
void SetColorForm(TColorFormState* state) { gInstalled = state; }

}  // namespace qtx
