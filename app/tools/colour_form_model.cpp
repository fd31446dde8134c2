/*
 * Recolours the session's target through a gradient indexed by the grey of the saved copy.
 * FormShow reads that grey; after that a decoded preset, a new stop colour, a paste or a random
 * result changes the state's gradient editor and goes on to RefreshGradientMap, which rebuilds the
 * table and previews it from the saved copy. Because the grey and the saved picture stay as they
 * were, edits replace one another instead of adding up.
 */
#include "tools/colour_form_model.h"

#include "document/document.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"

namespace qtx {

const std::vector<std::string>& ColorFormPresetNames() {
  static const std::vector<std::string> names = {
      "Gray",         "Old photo",    "Fire1",       "Fire2",         "Orange",       "Water1",       "Water2",
      "Water3",       "Water4",       "Ice1",        "Iron",          "Gold1",        "Cream1",       "Forest1",
      "Forest2",      "Forest3",      "Forest4",     "Wood1",         "Wood2",        "Wood3",        "Wood4",
      "Wood5",        "WoodRegular",  "Wood dark",   "Wood red",      "Wood erratic", "Phosphore1",   "Violet1",
      "Metal1",       "Heat1",        "Marble 1",    "MarbleOrange",  "MarbleNoble",  "MarbleSand",   "MarbleBeach",
      "FireLine",     "RedLine",      "TealLine",    "Space",         "Skin 1",       "Blue",         "Red Streaks",
      "Kashmir",      "Marble 2",     "Stone",       "Sky 2",         "Sky Line",     "Sky Line 2",   "Corvalin",
      "Alien1",       "Corroded Bronce", "Orient",   "Icy",           "Florid",       "Navy",         "Pastels1",
      "Pastels2",     "Blue / Gold",  "Peru",        "Plum",          "Radioactive",  "Rainbow1",     "Slime",
      "Blue / Green", "Snow",         "Space1",      "Space2",        "Space3",       "Space4",       "Space5",
      "Steel",        "Red / Blue",   "Lemon",       "Orange / Gray", "Pink",         "Red Stone",    "Sand",
      "Warm Colors",  "Beige",        "Church",      "Black / Green", "Black / Red",  "Lightning",    "Map1",
      "Reptile",      "Lava",         "Petrification", kCustomPreset};
  return names;
}

std::vector<TBitmap32> ColorFormPresetThumbnails() {
  const TGradientPresetList& presets = ParametersForm().GradientPresetList;
  // Decoding goes into a scratch editor, so drawing the icons leaves the gradient being edited
  // untouched.
  TGradientEditorModel scratch;
  std::vector<TBitmap32> icons;
  TBitmap32 ramp(129, 15);
  for (const std::string& name : ColorFormPresetNames()) {
    if (name == kCustomPreset) {
      ramp.Clear(clWhite32);
    } else {
      try {
        StringToGradient(presets.Values(name), scratch);
      } catch (const EGradientStringError&) {
        // A malformed line keeps the ramp before it.
      }
      scratch.DrawToBitmap(ramp, false);
    }
    TBitmap32 icon(128, 14);
    // Copies x 0 to 127 and y 0 to 13, so column 128 and row 14 of the ramp are left out.
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 128; ++x) icon.SetPixel(x, y, ramp.Pixel(x, y));
    icons.push_back(std::move(icon));
  }
  return icons;
}

TColorFormModel::TColorFormModel(IToolHost* host, TColorFormState* state)
    : FState(state), FSession(host ? *host : ToolHost()) {}

std::string TColorFormModel::Text() const {
  const auto& names = ColorFormPresetNames();
  // An index outside the list, such as -1, gives an empty string instead of reading outside the
  // names.
  return ItemIndex >= 0 && ItemIndex < static_cast<int>(names.size()) ? names[static_cast<size_t>(ItemIndex)]
                                                                       : std::string();
}

// Relies on "Custom" being the last name; a preset added after it would make SelectCustom show
// that one instead.
int TColorFormModel::CustomIndex() const { return static_cast<int>(ColorFormPresetNames().size()) - 1; }

void TColorFormModel::FormShow() {
  Dragging = false;
  if (!FSession.Begin()) return;
  // The grey has to be read before ComboBoxChange, whose refresh maps through it.
  State().GreyMap.ReadFrom(FSession.Saved(), ctWeightedRGB);
  ComboBoxChange();
}

bool TColorFormModel::ComboBoxChange() {
  try {
    StringToGradient(ParametersForm().GradientPresetList.Values(Text()), Editor());
  } catch (const EGradientStringError&) {
    // Leaving here skips the refresh, so the table and the preview stay as they were.
    return false;
  }
  RefreshGradientMap();
  return true;
}

void TColorFormModel::RefreshGradientMap() {
  TColorFormState& state = State();
  // Built before the session check, so the state's table follows the gradient even when there is
  // no document to preview.
  state.GradientMapTable = BuildGradientMapTable(state.GradientEditor);
  if (!FSession.Active()) return;
  FSession.Preview([&state](const TBitmap32& saved, TBitmap32& target) {
    WriteGradientMap(state.GreyMap, state.GradientMapTable, saved, target);
  });
}

void TColorFormModel::Pick(TColor32 picked) {
  TGradientEditorModel& editor = Editor();
  const int i = editor.SelectedIndex();
  if (i < 0) return;
  // The top byte comes from the stop and the lower three from the pick: a stop of 0x80112233 with
  // a pick of 0xFFAABBCC becomes 0x80AABBCC.
  editor.SetColor((editor.SelectedColor() & 0xFF000000u) | (picked & 0x00FFFFFFu), i);
  RefreshGradientMap();
}

void TColorFormModel::ColorFieldMouseDown(TColor32 picked) {
  if (Editor().SelectedIndex() < 0) return;
  Dragging = true;
  Pick(picked);
}

void TColorFormModel::ColorFieldMouseMove(TColor32 picked) {
  if (Dragging) Pick(picked);
}

void TColorFormModel::ColorFieldMouseUp() {
  if (Editor().SelectedIndex() < 0) return;
  Dragging = false;
  RefreshGradientMap();
}

void TColorFormModel::SetSelectedStopColor(TColor32 chosen) {
  TGradientEditorModel& editor = Editor();
  const int i = editor.SelectedIndex();
  if (i < 0) return;
  editor.SetColor((editor.SelectedColor() & 0xFF000000u) | (chosen & 0x00FFFFFFu), i);
  RefreshGradientMap();
}

bool TColorFormModel::CanPaste() const { return GradientClipboard().CanPaste(); }

bool TColorFormModel::PasteGradient() {
  try {
    // A paste can fail by returning false or by throwing; either way the combo and the preview are
    // left alone.
    if (!GradientClipboard().PasteInto(Editor())) return false;
  } catch (const EGradientStringError&) {
    return false;
  }
  SelectCustom();
  RefreshGradientMap();
  return true;
}

std::string TColorFormModel::GradientText() const { return GradientToString(Editor()); }

void TColorFormModel::RandomizeResult(const std::string& gradient) {
  try {
    StringToGradient(gradient, Editor());
  } catch (const EGradientStringError&) {
    return;
  }
  // Done only once the string has decoded, and it also makes SaveCustomWhenShown save this
  // gradient.
  SelectCustom();
  RefreshGradientMap();
}

std::string TColorFormModel::SaveCustomWhenShown() {
  return Text() == kCustomPreset ? State().SaveCustomGradient() : std::string();
}

std::string TColorFormModel::btnOkClick() {
  // Accepting comes first because the save can throw EFileError; the picture has been accepted by
  // then.
  FSession.Accept();
  return SaveCustomWhenShown();
}

void TColorFormModel::FormClose() {
  FSession.Close();
  FSession.Reject();
  Dragging = false;
}

}  // namespace qtx
