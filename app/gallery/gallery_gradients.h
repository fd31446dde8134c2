// The gallery's four gradient editors without their widgets: which editor
// belongs to the effect shown, and the handlers of their double click and
// popup menu ("Copy Gradient", "Paste Gradient", "Randomize"), also used by
// the "Randomize" button of the "ReColor" page.
//
// An editor's gradient lives in the gallery's values as a gradient string
// (TGalleryValues::Gradient); the window's editor widgets mirror it. The
// dialogs are functions the window supplies (tests supply their own): the
// colour dialog and the "Randomize Gradient" dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qtx {

class TGalleryModel;
class TGradientEditorModel;

// The gradient editor of an effect's own name: "Cellular 2" GradientEditor1,
// "Brownian Motion" GradientEditor2, "Wood" GradientEditor3, "Colors Change"
// GradientEditor4; empty for any other effect.
std::string GradientEditorOf(std::string_view effect);

class TGalleryGradients {
 public:
  // Shows the colour dialog preset with `color` (a Windows colour $00BBGGRR);
  // true when the user confirms, `color` then holding the chosen colour.
  using TColorDialog = std::function<bool(int32_t& color)>;
  // Shows the "Randomize Gradient" dialog modally with `gradient` (a gradient
  // string) in its editor; true when it closes with OK, `gradient` then
  // holding the dialog's gradient.
  using TRandomizeDialog = std::function<bool(std::string& gradient)>;

  // `runEffect` runs the current effect again through the dispatcher with
  // the combo box's text.
  TGalleryGradients(TGalleryModel& model, std::function<void()> runEffect)
      : FModel(model), FRunEffect(std::move(runEffect)) {}

  TColorDialog ColorDialog;
  TRandomizeDialog RandomizeDialog;

  // The editor of the effect the combo box shows (empty: none).
  std::string CurrentEditor() const;

  // OnChange of the four editors: the current effect runs again.
  void GradientEditorChange();
  // OnDblClick of editor `name`, whose widget holds `editor`: the colour
  // dialog opens with the selected stop's colour; on confirmation the stop
  // takes the chosen colour (alpha 255), the editor's gradient goes into the
  // values and the effect runs again. A cancelled dialog changes nothing and
  // runs nothing. True when the colour was taken.
  bool GradientEditorDblClick(std::string_view name, TGradientEditorModel& editor);
  // "Randomize" (popup item and Button22): the current editor's gradient
  // through the "Randomize Gradient" dialog; on OK the dialog's gradient goes
  // back into the editor and the effect runs again. True when it did.
  bool PopupEditClick();
  // "Copy Gradient": the current editor's gradient into the gradient
  // clipboard. False when the effect has no editor.
  bool PopupCopyClick();
  // "Paste Gradient": the clipboard's gradient into the current editor and
  // the effect runs again; nothing while the clipboard is empty (no gradient
  // copied since the program started) or without an editor.
  bool PopupPasteClick();
  // OnPopup of the menu: "Paste Gradient" is enabled once the clipboard holds
  // a gradient; an enabled item is never disabled again. Returns the item's
  // new enabled state from its current one.
  static bool GradientPopupMenuPopup(bool pasteEnabled);

 private:
  void RunEffect() {
    if (FRunEffect) FRunEffect();
  }
  TGalleryModel& FModel;
  std::function<void()> FRunEffect;
};

}  // namespace qtx
