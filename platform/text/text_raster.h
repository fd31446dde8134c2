// Text drawn into 32-bit bitmaps: a font given by name, size in points and
// style, line measurement and multi-line drawing into a rectangle.
//
// Sizes follow a 96-dpi screen: a font of s points has an em height of
// MulDiv(s, 96, 72) pixels, whatever the display. Fonts the program's files
// name that are not installed here get their metric twins (Arial: Liberation
// Sans; Tahoma, Verdana, MS Sans Serif: DejaVu Sans). Glyphs are smoothed
// with grey levels. Drawing needs the GUI application's font database: without
// one, widths and heights are 0 and nothing is drawn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

struct TTextFont {
  std::string Name = "Arial";
  int Size = 22;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

// Left, centre and right, as the program's alignment items count them.
enum TTextAlign { taLeftText = 0, taCenterText = 1, taRightText = 2 };

// Whether fonts can be used (a GUI application exists).
bool TextRasterAvailable();
// The family that draws a font name here.
std::string SubstituteFontFamily(std::string_view name);
// The installed font families, sorted.
std::vector<std::string> InstalledFontFamilies();

// The height of one line of the font, in pixels.
int TextLineHeight(const TTextFont& font);
// The advance width of one line of text (UTF-8), in pixels, at any length:
// a line wider than INT_MAX pixels measures INT_MAX.
int TextLineWidth(const TTextFont& font, std::string_view line);

// Draws the lines in white over the bitmap's pixels, one line height apart
// from the rectangle's top, each aligned in the rectangle's width and
// clipped to the rectangle. The bitmap's pixels are taken as premultiplied:
// on a bitmap cleared to 0 a pixel's red, green, blue and alpha all hold
// the glyph coverage.
void DrawTextLines(TBitmap32& bitmap, const TRect& rect, const std::vector<std::string>& lines, const TTextFont& font,
                   TTextAlign align);

}  // namespace qtx
