// The keyboard coming to a box by any way but a click (its window opening
// or coming forward, Tab, a label's shortcut, the program) selects the
// box's whole text, so that what the user types replaces it; a click puts
// the caret where the user clicked. One rule for every number and text box
// of the program (line edits, spin boxes, editable lists).
#pragma once

namespace qtx {

// Sets the rule up for the running application; later calls do nothing.
void SelectBoxTextOnKeyboardFocus();

}  // namespace qtx
