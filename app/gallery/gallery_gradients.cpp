/*
 * Connects the four gradient editors to the gallery's values. The popup handlers take the editor
 * of the effect shown, while a double click is told its editor's name. A changed gradient is
 * stored in the values as a string before the effect runs again, so the run finds the new one.
 * Copying changes nothing and therefore starts no run.
 */
#include "gallery/gallery_gradients.h"

#include "engine/gradient_editor_model.h"
#include "gallery/gallery_model.h"
#include "gr32/color32.h"
#include "engine/gradient_string.h"
#include "engine/gradient_map.h"

namespace qtx {

// The comparison is exact, so the effect's own untranslated name is needed, letter case included.
std::string GradientEditorOf(std::string_view effect) {
  if (effect == "Cellular 2") return "GradientEditor1";
  if (effect == "Brownian Motion") return "GradientEditor2";
  if (effect == "Wood") return "GradientEditor3";
  if (effect == "Colors Change") return "GradientEditor4";
  return {};
}

std::string TGalleryGradients::CurrentEditor() const { return GradientEditorOf(FModel.EffectName()); }

void TGalleryGradients::GradientEditorChange() { RunEffect(); }

bool TGalleryGradients::GradientEditorDblClick(std::string_view name, TGradientEditorModel& editor) {
  int32_t color = WinColor(editor.SelectedColor());
  // Without a dialog function this counts as cancelled, and editor, values and picture stay as
  // they were.
  if (!ColorDialog || !ColorDialog(color)) return false;
  editor.SetColor(Color32FromWin(color), editor.SelectedIndex());
  FModel.Values.SetGradient(name, GradientToString(editor));
  RunEffect();
  return true;
}

bool TGalleryGradients::PopupEditClick() {
  const std::string name = CurrentEditor();
  if (name.empty() || !RandomizeDialog) return false;
  std::string gradient = FModel.Values.Gradient(name);
  if (!RandomizeDialog(gradient)) return false;
  // Back through an editor, as the gradient string of what the dialog shows.
  TGradientEditorModel editor;
  StringToGradient(gradient, editor);
  FModel.Values.SetGradient(name, GradientToString(editor));
  RunEffect();
  return true;
}

bool TGalleryGradients::PopupCopyClick() {
  const std::string name = CurrentEditor();
  if (name.empty()) return false;
  TGradientEditorModel editor;
  StringToGradient(FModel.Values.Gradient(name), editor);
  GradientClipboard().Copy(editor);
  return true;
}

bool TGalleryGradients::PopupPasteClick() {
  const std::string name = CurrentEditor();
  if (name.empty() || !GradientClipboard().CanPaste()) return false;
  TGradientEditorModel editor;
  // The editor starts from the current gradient, and the clipboard is then pasted into that state.
  StringToGradient(FModel.Values.Gradient(name), editor);
  GradientClipboard().PasteInto(editor);
  FModel.Values.SetGradient(name, GradientToString(editor));
  RunEffect();
  return true;
}

bool TGalleryGradients::GradientPopupMenuPopup(bool pasteEnabled) {
  return pasteEnabled || GradientClipboard().CanPaste();
}

}  // namespace qtx
