// "Colors Change" without its window: a named preset or an edited multi-stop
// gradient recolours the target by each pixel's weighted grey, live; Cancel
// puts the picture back. The gradient the dialog edits is the program's
// colour-map gradient (ColorForm().GradientEditor), which the texture
// generator, the gallery and the "Old Photo" command map through as well.
#pragma once

#include <string>
#include <vector>

#include "gr32/bitmap32.h"
#include "engine/gradient_map.h"
#include "document/tool_session.h"

namespace qtx {

// The preset combo's fixed list, in order; the last is "Custom".
const std::vector<std::string>& ColorFormPresetNames();
inline constexpr const char* kCustomPreset = "Custom";

// The combo's thumbnails, one per preset name, 128 x 14: the preset's ramp
// (a 129 x 15 ramp without checkers, its top-left part), white for "Custom".
// The presets are decoded one after another into a scratch editor, so a
// name with no line (or a malformed one) shows the ramp before it.
std::vector<TBitmap32> ColorFormPresetThumbnails();

class TColorFormModel {
 public:
  // host nullptr: the program's (ToolHost()); state nullptr: ColorForm().
  explicit TColorFormModel(IToolHost* host = nullptr, TColorFormState* state = nullptr);

  TColorFormState& State() const { return FState ? *FState : ColorForm(); }
  TGradientEditorModel& Editor() const { return State().GradientEditor; }

  // The combo's selected item (an index into ColorFormPresetNames()).
  int ItemIndex = 0;
  std::string Text() const;
  int CustomIndex() const;
  // The combo shows "Custom" (an edit of the gradient).
  void SelectCustom() { ItemIndex = CustomIndex(); }
  // A pick in the colour field is under way.
  bool Dragging = false;

  // The dialog shows: undo point, saved copy and its grey, then the
  // selected preset is applied.
  void FormShow();
  // The combo's preset decoded into the editor, then RefreshGradientMap.
  // False (nothing changed) when the preset's line is malformed.
  bool ComboBoxChange();
  // The editor's gradient as a 256-entry table, written through the grey of
  // the saved copy into the target (whose alpha stays the saved copy's).
  void RefreshGradientMap();

  // The colour field: with a selected stop, it takes the picked colour and
  // keeps its own alpha. Moves act while dragging; the release refreshes.
  void ColorFieldMouseDown(TColor32 picked);
  void ColorFieldMouseMove(TColor32 picked);
  void ColorFieldMouseUp();
  // A click in the colour field, the closing of the colour dialog and a
  // drag of a stop in the editor switch the combo to "Custom".
  void ColorFieldClick() { SelectCustom(); }
  // The colour dialog's answer for the selected stop (its alpha kept).
  void SetSelectedStopColor(TColor32 chosen);

  // The popup menu of the editor.
  void CopyGradient() const { State().CopyGradient(); }
  bool CanPaste() const;
  bool PasteGradient();
  // "Randomize": the editor's gradient string for the generator, and its
  // answer on OK.
  std::string GradientText() const;
  void RandomizeResult(const std::string& gradient);

  // The combo's list dropped down or a key pressed in it: the "Custom" line
  // is saved while the combo shows "Custom". Gives the save's note for the
  // user (empty when there is none). Throws EFileError.
  std::string SaveCustomWhenShown();

  // The same note as SaveCustomWhenShown.
  std::string btnOkClick();
  void btnCancelClick() { FSession.Reject(); }
  // Back to the saved picture unless OK was pressed.
  void FormClose();

  TToolSession& Session() { return FSession; }

 private:
  void Pick(TColor32 picked);
  TColorFormState* FState;
  TToolSession FSession;
};

}  // namespace qtx
