// Text layers: the text tool's parameter record, the text field, and the
// rendering of a text with its shadow, border, texture and smoothing into a
// layer's bitmap.
//
// A layer is a text layer while its DataFont holds the record: a comma text
// of 21 items (font name, size in points, bold, italic, underline,
// strikeout, a reserved 0, alignment, shadow direction x and y, font
// colour, border on, border colour, shadow on, shadow offsets x and y, soft
// edge, shadow colour, shadow size %, shadow transparency %, textured).
// Its Text holds the comma text of the lines, its Texture the fill picture.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/picture_error.h"
#include "document/document.h"
#include "gr32/bitmap32.h"
#include "text/text_raster.h"

namespace qtx {

// Ranges of the record's numbers (the dialog's boxes hold them).
inline constexpr int kTextMinFontSize = 1;
inline constexpr int kTextMaxFontSize = 1000;
inline constexpr int kTextMaxOffset = 1000;
inline constexpr int kTextMaxSoftEdge = 20;
inline constexpr int kTextMinShadowSize = 50;
inline constexpr int kTextMaxShadowSize = 200;

struct TTextParams {
  std::string FontName = "Arial";
  int FontSize = 22;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  int TextAlignment = 1;  // 0 left, 1 centre, 2 right
  int ShadowDirX = 1, ShadowDirY = 1;
  int FontColor = 0;  // colour values $00BBGGRR
  bool Border = false;
  int BorderColor = 0;
  bool Shadow = false;
  int XOffset = 20, YOffset = 20;
  int SoftEdge = 1;
  int ShadowColor = 0;
  int ShadowSize = 100;    // percent
  int Transparency = 0;    // percent
  bool Textured = false;

  TTextFont Font() const { return {FontName, FontSize, Bold, Italic, Underline, StrikeOut}; }
  // The 21-item comma text.
  std::string ToDataFont() const;
  // Parses a record; nothing when it has fewer than 21 items or an item
  // that is not a whole number (the reserved item is not read). Numbers
  // outside their ranges are held to them; items past the 21st are ignored.
  static std::optional<TTextParams> FromDataFont(std::string_view dataFont);

  bool operator==(const TTextParams&) const = default;
};

// The lines of a text as the layer's Text field keeps them, and back.
std::string TextFieldOfLines(const std::vector<std::string>& lines);
std::vector<std::string> LinesOfTextField(std::string_view field);
// The number of lines of the field, counted without making them.
size_t TextFieldLineCount(std::string_view field);
// The lines of an edited text (line breaks LF, CR LF or CR); an empty text
// has none and a break at the very end starts no line.
std::vector<std::string> LinesOfText(std::string_view text);
// The lines joined by LF.
std::string TextOfLines(const std::vector<std::string>& lines);

// --- rendering arithmetic ---

struct TTextLayerSize {
  int Width = 0, Height = 0;
};

struct TTextMargins {
  int TextMarginX = 0, TextMarginY = 0;
};
// TextMarginX = X offset + 2 x soft edge + 10, TextMarginY = Y offset + 2 x
// soft edge.
TTextMargins TextMargins(const TTextParams& p);
// The text rectangle of a w x h bitmap: the margins in from each side.
TRect TextRect(const TTextParams& p, int w, int h);
// The layer's size for the widest line, the line height and the number of
// lines; the offsets count (and a shadow size above 100 % enlarges it) even
// with the shadow off; never below 50 x 50.
TTextLayerSize TextLayerSize(const TTextParams& p, int widestLine, int lineHeight, int lineCount);
// The layer's size for the lines in the record's font: measured, nothing drawn.
TTextLayerSize MeasureTextLayer(const TTextParams& p, const std::vector<std::string>& lines);

// --- memory budget ---
//
// A text layer's record and lines may come from a file, and the layer they
// ask for may be far larger than the text dialog would ever make. Drawing it
// holds several bitmaps of the layer's size at once; the rendering is
// refused before any of them is made when they would take more than the
// memory budget of a picture (the picture readers' budget, the setting
// [QTX] PictureMemoryMB).

// The bytes a pixel of the layer takes at once while it is drawn: the
// picture, the layer being drawn over it and a scratch bitmap (12); the
// textured copy uses two scratch bitmaps (16); smoothing copies the picture
// and its alpha and fills the engine's scratch bitmap (13).
int64_t TextPictureBytesPerPixel(bool textured, bool antiAlias);
// Throws EPictureError (too large), telling the layer's size, the memory its
// drawing would take and the limit, when a layer of `size` cannot be drawn
// within `memoryBudget`.
void CheckTextPictureMemory(TTextLayerSize size, bool textured, bool antiAlias, int64_t memoryBudget);
// The same for `lineCount` lines whose widths are not measured yet: the
// layer at its narrowest, so that a text of very many lines is refused
// before its lines are even made.
void CheckTextLinesMemory(const TTextParams& p, size_t lineCount, bool textured, bool antiAlias,
                          int64_t memoryBudget);
// The layer's size for the lines (MeasureTextLayer), checked: the number of
// lines first, then the measured size.
TTextLayerSize CheckedTextLayerSize(const TTextParams& p, const std::vector<std::string>& lines, bool textured,
                                    bool antiAlias, int64_t memoryBudget);
// The shadow's blur radius for a soft edge and the shadow's font size.
int ShadowBlurRadius(int softEdge, int fontSize);
// The largest width of the lines in the font; 0 for no lines.
int WidestLineWidth(const TTextFont& font, const std::vector<std::string>& lines);
// A compositor layer of w x h: cleared to transparent black, drawn blended.
TBitmap32 PrepareTextLayer(int w, int h);

// Running-sum box blur of all four channels: rows then columns, `passes`
// times each, radius r (edges extended with copies of the end pixels).
// Nothing for r <= 0. A flat bitmap stays flat.
void BoxBlur(TBitmap32& bitmap, int r, int passes);
// Where A's alpha is below B's, B's pixel becomes opaque grey of A's alpha.
void KeepSmallerAlpha(const TBitmap32& A, TBitmap32& B);
// White text drawn on transparent black becomes `colour` (opaque colour's
// red, green and blue) with the coverage (the blue channel) as alpha;
// pixels that are 0 stay 0.
void TextToColour(TBitmap32& bitmap, TColor32 colour);

// The drawings of the compositor's layers; `font` is the bitmap's font.
void DrawTextShadow(const TTextParams& p, int Dx, int Dy, TBitmap32& bitmap, const std::vector<std::string>& lines,
                    const TTextFont& font, TColor32 colour, int softEdge, int transparency);
void DrawTextBorder(const TTextParams& p, TBitmap32& bitmap, const std::vector<std::string>& lines,
                    const TTextFont& font, TColor32 colour, int width);
void DrawColoredText(const TTextParams& p, TBitmap32& bitmap, const std::vector<std::string>& lines,
                     const TTextFont& font, TColor32 colour);
void DrawTexturedText(const TTextParams& p, TBitmap32& texture, TBitmap32& bitmap,
                      const std::vector<std::string>& lines, const TTextFont& font);

// The whole picture of a text layer: shadow, bordered and coloured text and
// the textured copy composed over the shadow colour at alpha 0; smoothed
// when `antiAlias`. `texture` may be null. Steps the progress sink nine
// times. Throws EPictureError (CheckTextPictureMemory) before any bitmap is
// made when the drawing would not fit the memory budget, EBitmapSizeError
// when memory runs out all the same.
TBitmap32 RenderTextPicture(const TTextParams& p, const std::vector<std::string>& lines, TBitmap32* texture,
                            bool antiAlias, int64_t memoryBudget = kDefaultPictureMemoryBudget);

// Renders into a layer of the document: the layer takes the picture's size
// (its location keeps left and top), the selection frame follows, the
// progress bar completes. The layer's Texture fills textured text. A
// rendering that throws leaves the layer as it was.
void DrawTextToLayer(TDocument& doc, TBitmapLayerPlus& layer, const TTextParams& p,
                     const std::vector<std::string>& lines, bool antiAlias,
                     int64_t memoryBudget = kDefaultPictureMemoryBudget);

}  // namespace qtx
