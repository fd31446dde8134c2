// The open toolbox's page of buttons without a window: how many buttons fit,
// which palette lines the buttons of a page show, the scroll bar that pages
// through the toolbox row by row, the saved state of each toolbox, and the
// drawing of one button as a bevelled 82 x 106 card with the tool's
// thumbnail and name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

constexpr int kPaletteButtonWidth = 82;
constexpr int kPaletteButtonHeight = 106;
constexpr int kPaletteMargin = 1;
constexpr int kPaletteGutter = 16;
// The scroll bar's button size and its smallest handle.
constexpr int kPageScrollButtonSize = 20;
constexpr int kPageMinHandleSize = 20;

// Buttons in a row ((width - 1 - 16) div 82, at least 1) and on a page (that
// times (height - 1) div 106, at least 1).
struct TPageLayout {
  int NumBtnLine = 1;
  int NumBtn = 1;
};
TPageLayout ButtonsPerPage(int panelWidth, int panelHeight);

// The page's state, as a toolbox keeps it while another one is shown.
struct TPageState {
  bool PanelOk = false;
  int32_t BtnClick = -1;  // the selected button's code; -1 none
  int OffSet = 1000;
  int Num = 0;
  int NumBtn = 1;
  int NumBtnLine = 1;
  int ToolBoxPosition = 0;  // first button shown, a multiple of NumBtnLine
  int Debut = 0, Fin = 0;   // the toolbox's first and last lines
  int ScrollPosition = 0;
};

// One button of the page as it is drawn.
struct TPageButton {
  int Line = -1;  // palette line, -1 beyond the toolbox
  int32_t Tag = 0;
  std::string Name, Hint;
  int Picture = -1;  // sheet cell (the line's picture field, -1 = its line)
  bool Visible = false;
  bool Valid = true;  // false: the line is no readable button line
};

// The scroll bar of the page (its position counts buttons).
struct TPageScroll {
  bool Visible = false;
  int Maximum = 0;
  int Position = 0;
  int HandleSize = 30;
  int Change = 1;  // small and large change
};

class TToolboxPage {
 public:
  TPageState State;
  TPageScroll Scroll;
  std::vector<TPageButton> Buttons;

  // A new panel size: the buttons per page and per row. True when the
  // number of buttons changed (the page must be built again).
  bool SetPanelSize(int width, int height);
  int PanelWidth() const { return FWidth; }
  int PanelHeight() const { return FHeight; }

  // The toolbox of lines debut..fin (its "tlx" line is debut - 1), position 0.
  void Retarget(int debut, int fin);
  // The buttons of the page that starts at ToolBoxPosition, read from `lines`.
  void Fill(const std::vector<std::string>& lines);

  // The scroll bar moved to `position` (also run to update it): the
  // maximum, handle size and visibility follow, and ToolBoxPosition snaps to
  // the row. `clientHeight` is the panel's client height.
  void ScrollTo(int position);
  // A release of the scroll bar: positions near the ends snap to them.
  void ScrollReleased();
  // Makes line `line` of the toolbox visible (its row at the top, held to
  // the scroll range).
  void ScrollToLine(int line);

  // Saves and restores the state of a toolbox (NumBtn and NumBtnLine stay
  // those of the live panel).
  TPageState Save() const;
  void Restore(const TPageState& saved);

  // The index in Buttons of the button with code `tag`, -1 when none.
  int IndexOfTag(int32_t tag) const;

 private:
  int FWidth = 0, FHeight = 0;
};

// ---------------------------------------------------------------- drawing

struct TCardColours {
  TColor32 Background = 0xFFFFFFFF;
  TColor32 Face = 0xFFF0F0F0;
  TColor32 Light = 0xFFC3C3C3;
  TColor32 Shadow = 0xFFA0A0A0;
  TColor32 Selection = 0xFF0000FF;
  TColor32 Band = 0xFFB3E2FF;  // the system colour value $00FFE2B3
};
// The page's colours from the system's button face, highlight and shadow
// colours: the light colour is the highlight less 60 in each channel.
TCardColours CardColours(TColor32 face, TColor32 highlight, TColor32 shadow);

// What draws the names: the width of a text in pixels, and the text drawn
// with its top-left at (x, y).
class ICardText {
 public:
  virtual ~ICardText() = default;
  virtual int Width(const std::string& text) = 0;
  virtual void Draw(TBitmap32& card, int x, int y, const std::string& text) = 0;
};

// The two lines of a name: one line when it is at most 72 pixels wide, else
// split at its first blank (the blank starts line 2); a line still too wide
// is shortened with "...".
std::pair<std::string, std::string> CardNameLines(const std::string& name, ICardText& text);

// How much of a card is drawn: everything (a new button, a new page), the
// selection only (outlines, band, name and frame over the picture), or a new
// target without its thumbnail.
enum class TCardMode { Build = 1, Show = 2, Select = 3, Retarget = 4 };

// Draws one button on `card` (made 82 x 106). `thumbnail` may be empty.
void DrawToolCard(TBitmap32& card, const TBitmap32& thumbnail, const std::string& name, bool selected,
                  TCardMode mode, const TCardColours& colours, ICardText& text);

// Fills a closed polygon (even-odd rule, pixel centres) without antialiasing.
void FillPolygon(TBitmap32& bitmap, const std::vector<std::pair<int, int>>& points, TColor32 colour);
// Draws an open polyline, one-pixel lines, the last point included.
void DrawPolyline(TBitmap32& bitmap, const std::vector<std::pair<int, int>>& points, TColor32 colour);

}  // namespace qtx
