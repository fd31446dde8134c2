// Where the program's windows lie. Each form keeps its position, size and
// state in a section of the settings file named after its class, written
// when it closes and read when it is made; and every window of the program
// is placed by the same rules each time it shows:
//  - the first time at its stored place, else over the window it comes from
//    (its parent's window, or the main window's document area);
//  - afterwards where it was when it was last hidden (where the user left it);
//  - wholly on the screen, its frame included, and, the first time it shows
//    with no stored place, clear of the main window's menu titles (a window
//    too tall for the room below them goes beside them, else it is made
//    lower to fit below them as far as it can be); a place the user gave it,
//    in this run or an earlier one, comes back as it was, over the titles
//    too;
//  - at least as wide as its title needs.
#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <vector>

class QMainWindow;
class QWidget;

namespace qtx {

class TMemIniFile;

// Stores the window's placement into `section` of the settings text. A
// window that has never been on screen has no place of its own: the section
// keeps what it held.
void WriteFormPlacement(QWidget* form, TMemIniFile& ini, const QString& section);
// Restores it: the position only when it was stored at this pixel density,
// the state (normal, maximised) unless `restoreState` is false (the main
// window maximises itself in its start-up check). A minimised state is not
// restored. The stored position is the window's place when it first shows;
// the answer tells whether there was one.
bool ReadFormPlacement(QWidget* form, const TMemIniFile& ini, const QString& section, bool restoreState = true);

// How a window finds its place when it shows.
enum class TPlacement {
  Program,  // by the rules above: the program's dialogs, tool windows and help
  Own,      // the window places itself (the tool palette, the layer palette); a
            // report of the window system that moves it as it shows is undone
  Screen,   // the main window: at its stored place or where the program put
            // it, else centred on the screen; no larger than the screen and
            // wholly on it
  None      // left alone: full-screen views
};
// The rules apply to every window of the program from `main` on (until it
// goes); a window may be told to place itself instead.
void InstallWindowPlacement(QMainWindow& main);
// The window, a dialog of the program, takes the keyboard as it shows.
bool TakesKeyboardAsShown(const QWidget& w);
void SetPlacement(QWidget& window, TPlacement placement);

// Where a window's rectangle comes from as it is placed.
enum class TPlaceOrigin {
  New,     // a window that has no place yet: it is centred over its opener
  Stored,  // the place the settings kept from an earlier run (over the menu
           // titles too, when the user put it there)
  Left     // where the user left it in this run (likewise)
};
// The client rectangle a window takes, with the window system's frame around
// it, from its rectangle and where that comes from.
struct TPlaceSurroundings {
  QRect Screen;                   // the screen's available area
  QMargins Frame;                 // the frame around the client area
  QRect Opener;                   // what a window newly placed is centred over
  std::vector<QRect> MenuTitles;  // the main window's menu titles
  QSize Least;                    // the least client size the window takes
};
QRect PlaceWindow(QRect client, TPlaceOrigin origin, const TPlaceSurroundings& around);

// The least width at which the window's title shows whole in its frame.
int TitleWidth(const QWidget& window);

}  // namespace qtx
