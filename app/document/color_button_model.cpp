/*
 * Computes positions, sizes and colours for colour buttons and their palette from plain arguments,
 * keeping no state. For a button, ClampColorSize limits the swatch, SwatchRect places it and cuts
 * its side off the rectangle, and ComputeLayout arranges glyph and caption in a rectangle. For a
 * palette, FitColorList matches the list to the grid, ColorLineName and ColorFromText turn a line
 * into a colour, and the Palette functions share one cell size.
 */
#include "document/color_button_model.h"

#include <algorithm>
#include <array>

#include "numerics/number_text.h"
#include "text/text_codec.h"

namespace qtx {

int ClampColorSize(int size, int extent, bool flat, bool frame) {
  const int room = std::max(extent - (flat ? 6 : 8) - (frame ? 4 : 0), 0);
  return std::min(size, room);
}

TRect SwatchRect(TColorLayout layout, TRect& r, int colorWidth, int colorHeight) {
  TRect s;
  switch (layout) {
    case bcColorLeft:
    case bcColorRight:
      // The + 1 puts an odd spare pixel before the swatch: height 21 with a swatch of 12 leaves 5
      // above and 4 below.
      s.Top = r.Top + Div(r.Height() - colorHeight + 1, 2);
      s.Left = layout == bcColorLeft ? r.Left + 2 : r.Right - colorWidth - 2;
      // r may shrink only after s.Left is taken from its old edge. With r.Left 4 and width 12, the
      // swatch spans 6 to 18 and r then starts at 20.
      if (layout == bcColorLeft)
        r.Left += colorWidth + 4;
      else
        r.Right -= colorWidth + 4;
      break;
    case bcColorTop:
    case bcColorBottom:
      s.Left = r.Left + Div(r.Width() - colorWidth + 1, 2);
      s.Top = layout == bcColorTop ? r.Top + 2 : r.Bottom - colorHeight - 2;
      if (layout == bcColorTop)
        r.Top += colorHeight + 4;
      else
        r.Bottom -= colorHeight + 4;
      break;
  }
  s.Right = s.Left + colorWidth;
  s.Bottom = s.Top + colorHeight;
  return s;
}

TButtonItemsLayout ComputeLayout(const TRect& client, TPoint glyph, TPoint text, TButtonLayout layout, int margin,
                                 int spacing) {
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  const TPoint size{client.Width(), client.Height()};
  TPoint glyphPos, textPos;
  // Across the axis both items are centred.
  if (horizontal) {
    glyphPos.Y = Div(size.Y - glyph.Y + 1, 2);
    textPos.Y = Div(size.Y - text.Y + 1, 2);
  } else {
    glyphPos.X = Div(size.X - glyph.X + 1, 2);
    textPos.X = Div(size.X - text.X + 1, 2);
  }
  // A lone item needs no gap. Replacing -1 by 0 also sends it, when margin is -1, to the centring
  // branch instead of the split into thirds.
  if (text.X == 0 || glyph.X == 0) spacing = 0;
  const int C = horizontal ? size.X : size.Y;
  const int G = horizontal ? glyph.X : glyph.Y;
  const int T = horizontal ? text.X : text.Y;
  if (margin == -1) {
    if (spacing == -1) {
      // With C 100, G 16 and T 40, margin and spacing are both 44 / 3 = 14: the glyph starts at 14
      // and the text at 44.
      margin = Div(C - G - T, 3);
      spacing = margin;
    } else {
      margin = Div(C - G - T - spacing + 1, 2);
    }
  } else if (spacing == -1) {
    // The margin is fixed, so the remaining room is halved between the gap and the far side:
    // margin 10 in the same example gives 34 / 2 = 17.
    spacing = Div(C - margin - G - T, 2);
  }
  int g = 0, t = 0;
  if (layout == blGlyphLeft || layout == blGlyphTop) {
    g = margin;
    t = g + G + spacing;
  } else {
    // Here the margin counts from the far edge and the text comes before the glyph. C 100, margin
    // 20, G 16, spacing 4 and T 40 give g 64 and t 20.
    g = C - margin - G;
    t = g - spacing - T;
  }
  if (horizontal) {
    glyphPos.X = g;
    textPos.X = t;
  } else {
    glyphPos.Y = g;
    textPos.Y = t;
  }
  TButtonItemsLayout out;
  out.GlyphPos = TPoint{glyphPos.X + client.Left, glyphPos.Y + client.Top};
  const int tl = textPos.X + client.Left, tt = textPos.Y + client.Top;
  out.TextBounds = TRect{tl, tt, tl + text.X, tt + text.Y};
  return out;
}

std::optional<int> NumGlyphsFor(int width, int height) {
  // The height test must precede the modulo, which would divide by zero. 64 x 16 yields 4, while
  // 80 x 16 yields nothing because 5 is over the limit.
  if (width <= 0 || height <= 0 || width % height != 0) return std::nullopt;
  const int n = width / height;
  if (n < 1 || n > 4) return std::nullopt;
  return n;
}

TDropArrow DropArrow(int width, int height) {
  const int x = width - 13, y = Div(height, 2) - 1;
  return TDropArrow{{x + 4, y}, {x + 8, y}, {x + 6, y + 2}};
}

void FitColorList(std::vector<std::string>& colors, int rows, int cols) {
  // Negative counts become 0, which empties the list.
  const size_t n = static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(std::max(cols, 0));
  while (colors.size() < n) colors.emplace_back(kBlackColorLine);
  // The last n lines survive: going from 10 to 8 drops the first two and moves the others up.
  if (colors.size() > n) colors.erase(colors.begin(), colors.begin() + static_cast<ptrdiff_t>(colors.size() - n));
}

namespace {

struct TNamedColor {
  std::string_view Name;
  TColorValue Value;
};

// The colour identifiers of the text form, standard and system colours (the
// latter as this program resolves them).
constexpr std::array<TNamedColor, 34> kNamedColors{{
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},        {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},         {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},          {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},       {"clDkGray", 0x808080},     {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},   {"clSkyBlue", 0xF0CAA6},    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},      {"clNone", 0x1FFFFFFF},     {"clDefault", 0x20000000},
    {"clBtnFace", 0xF0F0F0},      {"clBtnShadow", 0xA0A0A0},  {"clBtnHighlight", 0xFFFFFF},
    {"clBtnText", 0x000000},      {"clWindow", 0xFFFFFF},     {"clWindowText", 0x000000},
    {"clHighlight", 0xD77800},    {"clHighlightText", 0xFFFFFF}, {"cl3DDkShadow", 0x696969},
    {"cl3DLight", 0xE3E3E3},
}};

}  // namespace

// Expects the name part alone, since a whole line with its hint would be neither an identifier nor
// a number.
std::optional<TColorValue> ColorFromText(std::string_view text) {
  text = TrimBlanks(text);
  for (const TNamedColor& c : kNamedColors)
    if (SameText(c.Name, text)) return c.Value;
  return TryStrToInt(text);
}

// The result is a view into the caller's text and must not outlive it. Only the first '=' splits,
// so a hint may contain more of them.
std::string_view ColorLineName(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? line : line.substr(0, eq);
}

std::string_view ColorLineHint(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

// With 8 columns, 5 rows, no header and frames of 3, this gives 6 + 144 + 4 = 154 by 6 + 90 + 10 =
// 106.
TPoint PaletteWindowSize(int cols, int rows, bool header, int frameWidth, int frameHeight) {
  return TPoint{2 * frameWidth + cols * kPaletteCellSize + 4,
                2 * frameHeight + rows * kPaletteCellSize + 10 + (header ? 26 : 0)};
}

TRect PaletteCellRect(int row, int col, bool header) {
  const int left = 2 + kPaletteCellSize * col;
  const int top = (header ? 24 : 2) + kPaletteCellSize * row;
  return TRect{left, top, left + kPaletteCellSize, top + kPaletteCellSize};
}

// The bottom edge, 24, is where PaletteCellRect starts the first row under a header; change both
// together.
TRect PaletteHeaderRect(int clientWidth) { return TRect{2, 2, 2 + clientWidth - 4, 2 + 22}; }

}  // namespace qtx
