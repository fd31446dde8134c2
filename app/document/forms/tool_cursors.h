// The editing tools' own mouse cursors, registered once at start-up under
// their numbers, so that any control can show one by number (326: colour
// picker; 288, 294, 313: rotate, move and pivot of the free transform;
// 252/253: the grab hand, open and closed).
//
// The pictures are drawn by the program at start-up: 32 x 32, black shapes
// with a one-pixel white outline, no other colours.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <optional>
#include <vector>

namespace qtx {

inline constexpr int kToolCursorSize = 32;
inline constexpr int crToolColorPicker = 326;
// The main window's two crosses, drawn from its "Cross1" and "Cross2"
// pictures: the overview button and the navigator show the first, drawing a
// selection rectangle the second.
inline constexpr int crCross1 = 10;
inline constexpr int crCross2 = 11;

// The registered numbers, ascending (125 of them, 250 to 398 with gaps).
const std::vector<int>& ToolCursorNumbers();
bool IsToolCursorNumber(int number);

// The picture and hot spot of a cursor number; a null image for numbers
// outside the list.
QImage ToolCursorPicture(int number);
QPoint ToolCursorHotSpot(int number);

// The cursor of a number, or nothing for numbers outside the list. Each of
// the program's cursors holds one picture, so Second gives the same one.
std::optional<QCursor> LoadGroupCursor(int ResourceNumber, bool Second);

// Makes every number of the list known; runs once (later calls do nothing).
// Needs the GUI application object.
void RegisterToolCursors();

// The registered cursor of a number; the default arrow for any other number.
// Registers the cursors first when that has not been done yet.
QCursor ToolCursor(int id);

// What a control shows when its cursor is set to a number: the two crosses,
// the tool cursors, and the default arrow for any other number. Forms set
// their cursors through this.
QCursor ScreenCursor(int number);

}  // namespace qtx
