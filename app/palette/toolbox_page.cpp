/*
 * Shows one stretch of the palette list, from State.Debut to State.Fin inclusive, as a scrollable
 * grid of buttons, and paints the card of a button. SetPanelSize fixes the grid, Retarget or
 * Restore picks the stretch, ScrollTo works out the scroll range and the first button shown, and
 * Fill then reads the list lines into Buttons. The scroll methods change just State and Scroll, so
 * Buttons show the new position after the next Fill. The drawing functions below hold no page
 * state and work on the bitmap, name and colours passed in.
 */
#include "palette/toolbox_page.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "textures/tool_palette_list.h"
#include "text/text_codec.h"

namespace qtx {

TPageLayout ButtonsPerPage(int panelWidth, int panelHeight) {
  TPageLayout l;
  // At least one column and one button are kept, so later divisions by the column count hold even
  // for a tiny panel.
  l.NumBtnLine = std::max(1, (panelWidth - 1 - kPaletteGutter) / kPaletteButtonWidth);
  l.NumBtn = std::max(1, l.NumBtnLine * ((panelHeight - 1) / kPaletteButtonHeight));
  return l;
}

bool TToolboxPage::SetPanelSize(int width, int height) {
  FWidth = width;
  FHeight = height;
  const TPageLayout l = ButtonsPerPage(width, height);
  const bool changed = l.NumBtn != State.NumBtn || int(Buttons.size()) != l.NumBtn;
  State.NumBtn = l.NumBtn;
  State.NumBtnLine = l.NumBtnLine;
  // The new buttons are blank, so a true result means the page needs Fill again.
  if (changed) Buttons.assign(size_t(l.NumBtn), TPageButton{});
  return changed;
}

// The scroll range still belongs to the previous stretch until ScrollTo runs.
void TToolboxPage::Retarget(int debut, int fin) {
  State.Num = debut - 1;
  State.Debut = debut;
  State.Fin = fin;
  State.ToolBoxPosition = 0;
  Scroll.Position = 0;
}

void TToolboxPage::Fill(const std::vector<std::string>& lines) {
  Buttons.assign(size_t(std::max(1, State.NumBtn)), TPageButton{});
  for (int p = 0; p < int(Buttons.size()); ++p) {
    TPageButton& b = Buttons[size_t(p)];
    const int line = State.Debut + State.ToolBoxPosition + p;
    if (line > State.Fin) continue;  // beyond the toolbox: hidden, Tag 0
    b.Line = line;
    const std::optional<TPaletteButton> parsed = PaletteButtonAt(lines, line);
    if (!parsed) {
      // A malformed line shows as an empty card that does nothing.
      b.Valid = false;
      b.Visible = true;
      b.Name = b.Hint = " ";
      continue;
    }
    b.Tag = parsed->Code;
    b.Name = parsed->Name;
    b.Hint = parsed->Hint;
    // A picture of -1 means the line's own index serves as the picture number.
    b.Picture = parsed->Picture == -1 ? line : parsed->Picture;
    b.Visible = true;
  }
}

void TToolboxPage::ScrollTo(int position) {
  const int line = std::max(1, State.NumBtnLine);
  Scroll.Change = line;
  // Chosen so that the last position, rounded down to a row, still shows the last tool. With 20
  // tools, 3 columns and 12 buttons it is 19 + 3 - 12 = 10, which gives first button 9 and a page
  // covering 9 to 20.
  Scroll.Maximum = State.Fin - State.Debut + line - State.NumBtn;
  if (Scroll.Maximum >= 2) {
    const double rows = (Scroll.Maximum + 1) / double(line);
    const double size = std::abs(FHeight - 2 * kPageScrollButtonSize) / rows;
    Scroll.HandleSize = std::max(kPageMinHandleSize, int(std::lround(size)));
  }
  // The inner max keeps the upper bound from falling below 0 when the tools fit with room to
  // spare; clamp requires ordered bounds.
  position = std::clamp(position, 0, std::max(0, Scroll.Maximum));
  Scroll.Position = position;
  // The bar keeps the exact position while the page moves by whole rows: position 7 with 3 columns
  // starts at button 6.
  State.ToolBoxPosition = (position / line) * line;
  // Maximum reaches the column count exactly when there are more tools than buttons: with 3
  // columns and 12 buttons, 12 tools give 2 (no bar) and 13 give 3.
  if (Scroll.Maximum < line) {
    Scroll.Visible = false;
    State.ToolBoxPosition = 0;
    Scroll.Position = 0;
  } else {
    Scroll.Visible = true;
  }
  State.ScrollPosition = Scroll.Position;
}

// Snaps a released bar to either end when it is less than a row away. With 3 columns and Maximum
// 10, position 2 becomes 0 and 8 becomes 10, while 5 stays.
void TToolboxPage::ScrollReleased() {
  const int line = std::max(1, State.NumBtnLine);
  int position = Scroll.Position;
  if (position < line) position = 0;
  if (position > Scroll.Maximum - line) position = Scroll.Maximum;
  ScrollTo(position);
}

// Brings the row of a list line to the top of the page, or as near as the end of the range allows.
// A line before Debut ends at position 0.
void TToolboxPage::ScrollToLine(int lineIndex) {
  const int line = std::max(1, State.NumBtnLine);
  ScrollTo(0);  // the range of the current toolbox
  int position = ((lineIndex - State.Debut) / line) * line;
  if (position < line) position = 0;
  if (position > Scroll.Maximum - line) position = Scroll.Maximum;
  ScrollTo(position);
}

TPageState TToolboxPage::Save() const {
  TPageState s = State;
  // Retarget resets Scroll.Position but not State.ScrollPosition, so the bar's value is the one to
  // keep.
  s.ScrollPosition = Scroll.Position;
  return s;
}

// NumBtn and NumBtnLine are not taken over, because they follow the present panel size.
// ScrollTo(0) must come after Debut and Fin are set, since it derives the range from them.
void TToolboxPage::Restore(const TPageState& saved) {
  State.PanelOk = saved.PanelOk;
  State.BtnClick = saved.BtnClick;
  State.OffSet = saved.OffSet;
  State.Num = saved.Num;
  State.Debut = saved.Debut;
  State.Fin = saved.Fin;
  ScrollTo(0);
  // A page of another width snaps the saved position to its own rows.
  if (Scroll.Visible) ScrollTo(saved.ScrollPosition);
}

// Searches the filled page only, so a tool scrolled out of view gives -1.
int TToolboxPage::IndexOfTag(int32_t tag) const {
  for (size_t k = 0; k < Buttons.size(); ++k)
    if (Buttons[k].Visible && Buttons[k].Tag == tag) return int(k);
  return -1;
}

// ---------------------------------------------------------------- drawing

TCardColours CardColours(TColor32 face, TColor32 highlight, TColor32 shadow) {
  TCardColours c;
  c.Face = SetAlpha(face, 255);
  // Stops at 0 instead of wrapping round: 255 becomes 195 and 40 becomes 0.
  auto less60 = [](uint8_t v) { return uint8_t(std::max(0, int(v) - 60)); };
  c.Light = Color32(less60(RedComponent(highlight)), less60(GreenComponent(highlight)), less60(BlueComponent(highlight)));
  c.Shadow = SetAlpha(shadow, 255);
  return c;
}

namespace {

constexpr int kNameWidth = kPaletteButtonWidth - 10;

// The first `count` characters (code points) of a UTF-8 text.
std::string FirstCharacters(const std::string& s, size_t count) {
  // Continuation bytes (10xxxxxx) are taken along with their lead byte, so the cut never splits a
  // character.
  size_t bytes = 0, chars = 0;
  while (bytes < s.size() && chars < count) {
    ++bytes;
    while (bytes < s.size() && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) ++bytes;
    ++chars;
  }
  return s.substr(0, bytes);
}

size_t CharacterCount(const std::string& s) {
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first attempt drops two characters, then one more each time: "Marble" is tried as "Marb...",
// then "Mar...". At zero kept characters the loop ends with "...", even if that is still too wide.
std::string Shortened(const std::string& line, ICardText& text) {
  if (text.Width(line) <= kNameWidth) return line;
  const size_t length = CharacterCount(line);
  std::string shortened = line;
  for (size_t i = 1; text.Width(shortened) > kNameWidth; ++i) {
    const size_t keep = length >= i + 1 ? length - i - 1 : 0;
    shortened = FirstCharacters(line, keep) + "...";
    if (keep == 0) break;
  }
  return shortened;
}

}  // namespace

// Splits at the first blank only, and the second line keeps that blank: "Old Paper Sheet" gives
// "Old" and " Paper Sheet".
std::pair<std::string, std::string> CardNameLines(const std::string& name, ICardText& text) {
  if (text.Width(name) <= kNameWidth) return {name, std::string()};
  const size_t blank = name.find(' ');
  std::string first = blank == std::string::npos ? name : name.substr(0, blank);
  std::string second = blank == std::string::npos ? std::string() : name.substr(blank);
  return {Shortened(first, text), second.empty() ? second : Shortened(second, text)};
}

void FillPolygon(TBitmap32& bitmap, const std::vector<std::pair<int, int>>& points, TColor32 colour) {
  if (points.size() < 3) return;
  int top = points[0].second, bottom = top;
  for (const auto& p : points) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
  std::vector<double> crossings;
  for (int y = std::max(top, 0); y < std::min(bottom, bitmap.Height()); ++y) {
    // Sampling at the pixel centre means no integer corner lies on the scan line. Horizontal edges
    // therefore fail the crossing test below, which also keeps its division away from zero.
    const double cy = y + 0.5;
    crossings.clear();
    for (size_t k = 0; k < points.size(); ++k) {
      const auto [x1, y1] = points[k];
      const auto [x2, y2] = points[(k + 1) % points.size()];
      if ((y1 <= cy) == (y2 <= cy)) continue;
      crossings.push_back(x1 + (cy - y1) * (x2 - x1) / double(y2 - y1));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // Right and bottom edges are left out: a rectangle from (4,75) to (77,101) fills columns 4
      // to 76 and rows 75 to 100.
      const int from = int(std::ceil(crossings[k] - 0.5)), to = int(std::ceil(crossings[k + 1] - 0.5));
      if (to > from) bitmap.HorzLineS(from, y, to - 1, colour);
    }
  }
}

// Only the last segment paints its end pixel, so a joint is not painted twice.
void DrawPolyline(TBitmap32& bitmap, const std::vector<std::pair<int, int>>& points, TColor32 colour) {
  for (size_t k = 0; k + 1 < points.size(); ++k)
    bitmap.LineS(points[k].first, points[k].second, points[k + 1].first, points[k + 1].second, colour,
                 k + 2 == points.size());
}

// Select mode repaints the borders, the name band and the name over an earlier drawing and leaves
// the picture alone; the thumbnail is still needed there for the size of its frame.
void DrawToolCard(TBitmap32& card, const TBitmap32& thumbnail, const std::string& name, bool selected,
                  TCardMode mode, const TCardColours& c, ICardText& text) {
  if (card.Width() != kPaletteButtonWidth || card.Height() != kPaletteButtonHeight) {
    card.SetSize(kPaletteButtonWidth, kPaletteButtonHeight);
    card.Clear(c.Background);
  }
  if (mode == TCardMode::Build || mode == TCardMode::Show) card.Clear(c.Background);
  const std::vector<std::pair<int, int>> inner = {{5, 101}, {3, 99}, {3, 4}, {5, 2}, {77, 2},
                                                  {77, 3},  {78, 5}, {78, 99}, {76, 101}, {5, 101}};
  if (mode != TCardMode::Select)
    FillPolygon(card, {{4, 101}, {2, 99}, {2, 4}, {5, 1}, {77, 1}, {77, 2}, {79, 4}, {79, 99}, {76, 102}, {4, 102}},
                c.Face);
  DrawPolyline(card, inner, selected ? c.Selection : c.Face);
  DrawPolyline(card, {{4, 101}, {2, 99}, {2, 4}, {5, 1}, {77, 1}}, selected ? c.Selection : c.Light);
  DrawPolyline(card, {{77, 2}, {79, 4}, {79, 99}, {76, 102}, {4, 102}}, selected ? c.Selection : c.Shadow);
  // Also wipes the old name before the new one is drawn.
  FillPolygon(card, {{4, 101}, {4, 75}, {77, 75}, {77, 101}}, selected ? c.Band : c.Face);
  // The band has just covered the outline's corner pixel at (4,100).
  if (selected) DrawPolyline(card, inner, c.Selection);

  const int w = thumbnail.Width(), h = thumbnail.Height();
  const int left = kPaletteButtonWidth / 2 - w / 2 - 1;
  if ((mode == TCardMode::Build || mode == TCardMode::Show) && !thumbnail.Empty()) {
    // Drawn from a copy because the draw mode has to be set and the thumbnail is const.
    TBitmap32 opaque;
    opaque.Assign(thumbnail);
    opaque.DrawMode = dmOpaque;
    card.Draw(left, 9, opaque);
  }
  const auto [line1, line2] = CardNameLines(name, text);
  if (!line1.empty()) text.Draw(card, 41 - text.Width(line1) / 2, 75, line1);
  if (!line2.empty()) text.Draw(card, 41 - text.Width(line2) / 2, 87, line2);
  // Comes after the picture because the frame runs over its first column and top row.
  DrawPolyline(card, {{left, h + 9}, {left, 9}, {left + w + 1, 9}}, c.Shadow);
  DrawPolyline(card, {{left + w + 1, 9}, {left + w + 1, h + 9}, {left - 1, h + 9}}, c.Light);
}

}  // namespace qtx
