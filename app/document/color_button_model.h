// The arithmetic of the colour buttons without their windows: where the
// swatch, the glyph and the caption go, how far the swatch may grow, the
// colour list of a drop-down palette and its text form, and the size of the
// palette window and its cells.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gr32/geometry.h"

namespace qtx {

// Windows colour value, $00BBGGRR.
using TColorValue = int32_t;

enum TColorLayout { bcColorLeft, bcColorRight, bcColorTop, bcColorBottom };
enum TClickAction { cbaColorDialog, cbaCustom };
enum TColorBtnKind { cbkCustom, cbkFillColor, cbkTextColor, cbkMarkerColor };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// Up, disabled, pressed while the mouse holds it, held down as a member of a group.
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// The largest swatch edge that fits a button edge of `extent` pixels: the
// room is the edge less 8 (raised) or 6 (flat), less 4 more with a frame,
// never below 0; a larger size is reduced to it.
int ClampColorSize(int size, int extent, bool flat, bool frame);

// The swatch of ColorWidth x ColorHeight inside the rectangle r (what is
// left of the button after its border and frame): centred across the side
// it sits on, 2 pixels in from that side. r gives up the swatch's side plus
// 4 pixels of space to the glyph and caption.
TRect SwatchRect(TColorLayout layout, TRect& r, int colorWidth, int colorHeight);

// Glyph and caption in the rectangle `client` (ComputeLayout): the glyph's
// top-left corner and the caption's rectangle. glyph and text are the item
// sizes (0 x 0 when absent); margin and spacing -1 mean "share the room".
struct TButtonItemsLayout {
  TPoint GlyphPos;
  TRect TextBounds;
};
TButtonItemsLayout ComputeLayout(const TRect& client, TPoint glyph, TPoint text, TButtonLayout layout, int margin,
                                 int spacing);

// NumGlyphs for a glyph bitmap: width div height when the width is a
// multiple of the height and the quotient is 1 to 4; nothing otherwise (the
// count stays as it was).
std::optional<int> NumGlyphsFor(int width, int height);

// The drop-down arrow of a colour button of this size: a filled triangle.
struct TDropArrow {
  TPoint A, B, C;
};
TDropArrow DropArrow(int width, int height);
// The arrow part: the rightmost pixels of a colour button.
inline constexpr int kArrowPartWidth = 11;

// ---------------------------------------------------------------- palette colours

// The line a grid cell gets when the grid grows.
inline constexpr std::string_view kBlackColorLine = "$00000000=Black";

// Grows (appending black lines) or shrinks (deleting lines from the start)
// the colour list to rows x cols lines.
void FitColorList(std::vector<std::string>& colors, int rows, int cols);

// The colour of a list line's name: a colour identifier ("clRed", "clBtnFace")
// or a number ("$00BBGGRR", decimal). Nothing for any other text.
std::optional<TColorValue> ColorFromText(std::string_view text);
// A line's name (before the first '=') and hint (after it).
std::string_view ColorLineName(std::string_view line);
std::string_view ColorLineHint(std::string_view line);

// The palette window: 2 frame widths + cols x 18 + 4 wide and 2 frame heights
// + rows x 18 + 10 high, 26 higher with a header cell.
inline constexpr int kPaletteCellSize = 18;
inline constexpr int kPaletteTitleHeight = 6;
TPoint PaletteWindowSize(int cols, int rows, bool header, int frameWidth, int frameHeight);
// A cell's rectangle in the palette's client area (below the title strip).
TRect PaletteCellRect(int row, int col, bool header);
// The header cell's rectangle for a client area this wide.
TRect PaletteHeaderRect(int clientWidth);

}  // namespace qtx
