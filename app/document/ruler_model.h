// The scale of a ruler without its window: where the major lines, the half
// and minor ticks and the labels of a pixel ruler fall for a given length,
// origin, zoom and tick edge, and the label texts. The ruler widgets draw
// exactly these marks.
//
// Coordinates are the ruler's own: "along" runs down a vertical ruler and to
// the right on a horizontal one, "across" is the other axis. Every mark is a
// line across the ruler at one position along it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qtx {

// The edge of the vertical ruler that carries the ticks, and the same for the
// horizontal ruler.
enum TPlaceVert { plLeft, plRight };
enum TPlace { plTop, plBottom };

// One line across the ruler at `Along`, covering the pixels `From` to `To`
// across (both included; From may be larger than To when the ticks hang from
// the far edge).
struct TRulerMark {
  int Along = 0;
  int From = 0;
  int To = 0;
  bool operator==(const TRulerMark&) const = default;
};

// A label: its text and the scale index it belongs to, placed at `Along` (the
// major line it names).
struct TRulerLabel {
  int Index = 0;
  int Along = 0;
  std::string Text;
};

struct TRulerScaleInput {
  int Length = 0;       // pixels along the ruler
  int Thickness = 20;   // pixels across
  int Offset = 0;       // the scale's origin along the ruler (effective offset)
  int Factor = 2;       // minor tick spacing; major lines every 10 x Factor
  bool FarEdge = false; // ticks hang from the right (vertical) or bottom (horizontal) edge
  bool ShowText = true;
  double TextIncrement = 1.0;  // label step per major line at zoom 1
  float Zoom = 1.0f;           // scalaimg32: the view's zoom, 1.0 = 100 %
  int DPI = 0;
  std::string Unit;            // Unidade
};

struct TRulerScale {
  std::vector<TRulerMark> Majors;
  std::vector<TRulerMark> Halves;
  std::vector<TRulerMark> Minors;
  std::vector<TRulerLabel> Labels;
};

// The label of scale index i: i x increment / zoom in fixed notation without
// decimals, or nothing while the zoom or the DPI is 0 or the unit is not "px".
std::optional<std::string> RulerLabelText(int i, double increment, float zoom, int dpi, const std::string& unit);

// The marks of DrawScale: for each index i (from 0 upward while the line lies
// on the ruler, then from 0 down to 1 - Offset) a major line at i x step +
// Offset across the whole ruler, its label, a half-step tick and, at zoom
// exactly 1, eleven minor ticks. Indexes whose marks and labels would all lie
// before the ruler's start or after its end are left out (drawing them
// changes no pixel).
TRulerScale BuildRulerScale(const TRulerScaleInput& in);

// The vertical ruler's label layout: each character of `text` on a line of
// its own, stacked down from the major line at `lineY`. Gives the top of each
// character cell (x, y) in order; with fs the font size and k the character's
// line (1 for the first): x = 2, y = lineY + (fs + 1) x k - fs - s, s = 1, or
// 6 for a minus sign and every character after it. A comma takes no line: it
// sits at x = fs, y = lineY + (fs + 1) x (k - 1) - fs.
struct TRulerGlyphPlace {
  char Ch = 0;
  int X = 0;
  int Y = 0;
};
std::vector<TRulerGlyphPlace> VerticalTextLayout(const std::string& text, int lineY, int fs);

// The horizontal ruler's corner box at its left end (pixels), and its origin
// offset from the offset as set.
inline constexpr int kRulerCorner = 20;

}  // namespace qtx
