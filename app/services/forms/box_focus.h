// Where the keyboard goes in the program's windows. One set of rules for
// every window and every box (line edits, number boxes, editable lists, text
// editors):
// - a window that opens takes the keyboard on its first value box (the first
//   box Tab reaches), the first time and every time after, whatever had the
//   keyboard when it closed; a window without one, on its first control (its
//   default button where that control is a button);
// - a box that takes the keyboard by any way but a click (its window opening
//   or coming forward, Tab, a label's shortcut, the program) selects its
//   whole text, so that what the user types replaces it; a click puts the
//   caret where the user clicked;
// - keys typed into a window never reach another window's shortcuts (a tool
//   window's keys are its own, not the main window's commands), but for a
//   window marked to pass them on (the tool palette, which holds no value
//   box but its search line): it passes its owner's shortcuts on while no
//   value box of it has the keyboard;
// - keys typed right after a command, before the window it opens has
//   shown, land in that window's first value box.
// - a click on a list box opens its list and leaves it open, however late a
//   busy program gets to the click's release (a press held longer than a
//   double click and let go closes it again, by the window system's times).
#pragma once

class QWidget;

namespace qtx {

// Sets the rules up for the running application; later calls do nothing.
void InstallKeyboardRules();

// The box of `area` the user types into first: the first shown, enabled box
// that Tab reaches; nullptr when there is none.
QWidget* FirstValueBox(QWidget& area);
// Gives the keyboard to the first value box of `area` (a window, or a page
// of one that has just come up), else to its first control.
void GiveKeyboardToFirstBox(QWidget& area);

// `window` passes the keys that are shortcuts of `owner` (a command of its,
// the title of a menu of its menu bar) on to `owner`, as if typed there,
// but for keys its own controls answer and while a value box of it has the
// keyboard. Nullptr: it passes nothing on any more.
void PassShortcutsOn(QWidget& window, QWidget* owner);

}  // namespace qtx
