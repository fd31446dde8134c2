/*
 * Holds a multi-stop colour gradient with one selected stop, renders it as a cyclic ramp and turns
 * mouse input into edits. FColors and FStops run in parallel and hold at least one pair;
 * FSelectedIndex points into them or is -1. Edits of the stops redraw FRampImage through
 * UpdateRamp and then call Repaint, and PaintBuffer copies that image instead of rendering anew. A
 * gesture runs MouseDown, MouseMove, MouseUp, with BoxDragging, DragHint, FRemoving and FChanged
 * carried between the calls.
 */
#include "engine/gradient_editor_model.h"

#include <algorithm>
#include <utility>

#include "numerics/numerics.h"

namespace qtx {

// Both arrays are swapped together so that a colour stays with its position. `tracked` follows its
// stop through the swaps: with positions 0.5, 0.2, 0.8 and tracked 0, the first swap moves that
// stop to index 1, which is returned.
int SortStops(TArrayOfColor32& colors, TArrayOfSingle& stops, int tracked) {
  const int n = static_cast<int>(std::min(colors.size(), stops.size()));
  for (int i = 0; i <= n - 2; ++i) {
    for (int j = i + 1; j <= n - 1; ++j) {
      if (stops[i] > stops[j]) {
        std::swap(stops[i], stops[j]);
        std::swap(colors[i], colors[j]);
        if (j == tracked)
          tracked = i;
        else if (i == tracked)
          tracked = j;
      }
    }
  }
  return tracked;
}

namespace {

// Column of a position on a ramp of the given width.
int64_t RampColumn(int width, float s) { return Round(static_cast<double>(width) * static_cast<double>(s)); }

// The weight of column x on a segment from a to b: ((x - a) x 256) div (b - a).
// A segment of no width (possible only with positions beyond 0..1) counts as one column.
int SegmentWeight(int64_t x, int64_t a, int64_t b) {
  // Both differences may be negative, as before the first stop; the quotient is then still
  // positive. With a = 0 and b = 100, column 50 gives 12800 div 100 = 128, half of 256.
  int64_t d = b - a;
  if (d == 0) d = 1;
  return static_cast<int>(Clamp<int64_t>(Div<int64_t>((x - a) * 256, d), -1, 256));
}

}  // namespace

std::vector<TColor32> RampColumns(const TArrayOfColor32& colors, const TArrayOfSingle& stops, int period, int width,
                                  std::vector<uint8_t>* reached) {
  std::vector<TColor32> out(static_cast<size_t>(std::max(width, 0)), 0);
  if (reached) reached->assign(out.size(), 0);
  const int n = static_cast<int>(std::min(colors.size(), stops.size()));
  if (n == 0 || width <= 0 || period <= 0) return out;
  const int last = n - 1;
  // The bounds check matters for the last stop's own column: with width = period, a stop at 1
  // falls on column `width`, one past the end.
  auto put = [&](int64_t x, TColor32 c) {
    if (x < 0 || x >= width) return;
    out[static_cast<size_t>(x)] = c;
    if (reached) (*reached)[static_cast<size_t>(x)] = 1;
  };
  // Before the first stop: from the last stop moved one period to the left.
  if (stops[0] > 0) {
    const int64_t a = RampColumn(period, stops[0]);
    // With period 100 and stops at 0.2 and 0.8, a = 20 and e = -20, so column 0 gets (0 - 20) *
    // 256 div (-20 - 20) = 128, halfway between the two colours.
    const int64_t e = RampColumn(period, stops[last]) - period;
    for (int64_t x = 0; x <= std::min<int64_t>(a - 1, width - 1); ++x)
      put(x, CombineReg(colors[last], colors[0], SegmentWeight(x, a, e)));
  }
  // Between the stops.
  for (int k = 0; k <= last - 1; ++k) {
    // Column a gets weight 0, the pure colour of stop k, and b is left to the next step. Two stops
    // on one column give an empty loop and so a hard edge.
    const int64_t a = RampColumn(period, stops[k]);
    const int64_t b = RampColumn(period, stops[k + 1]);
    for (int64_t x = std::max<int64_t>(a, 0); x <= std::min<int64_t>(b - 1, width - 1); ++x)
      put(x, CombineReg(colors[k + 1], colors[k], SegmentWeight(x, a, b)));
  }
  // The last stop's own column holds its colour: on a strip one column wider
  // than the period, a last stop at 1 is the end column.
  put(RampColumn(period, stops[last]), colors[last]);
  // After the last stop: towards the first stop moved one period to the right.
  if (stops[last] < 1) {
    const int64_t a = RampColumn(period, stops[last]);
    // With the stops of the example above, a = 80 and b = 120, so column 100 gets 20 * 256 div 40
    // = 128, the same shade as column 0: the cycle closes.
    const int64_t b = period + RampColumn(period, stops[0]);
    for (int64_t x = std::max<int64_t>(a, 0); x <= std::min<int64_t>(period, width - 1); ++x)
      put(x, CombineReg(colors[0], colors[last], SegmentWeight(x, a, b)));
  }
  return out;
}

TGradientEditorModel::TGradientEditorModel() {
  FColors = {clBlack32, clWhite32};
  FStops = {0.0f, 1.0f};
  UpdateRamp();
}

// ---------------------------------------------------------------- geometry

void TGradientEditorModel::SetBounds(int width, int height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  UpdateRamp();
  Repaint();
}

int TGradientEditorModel::RampWidth() const { return std::max(FWidth - 2 * FWellSize, 0); }

int TGradientEditorModel::StopColumn(int i) const {
  return Margin() + static_cast<int>(RampColumn(RampWidth(), FStops[static_cast<size_t>(i)]));
}

// Inverse of StopColumn, held to 0..1 beside the ramp. With the default sizes column 139 gives
// (139 - 11) / 256 = 0.5; a ramp of no width gives 0.
float TGradientEditorModel::XToStop(int X) const {
  const int m = Margin();
  if (X < m) return 0.0f;
  if (X > FWidth - m) return 1.0f;
  const int rw = RampWidth();
  return rw > 0 ? static_cast<float>(static_cast<double>(X - m) / rw) : 0.0f;
}

// ---------------------------------------------------------------- properties

void TGradientEditorModel::SetTrasparencyCheckersColor(TColor32 c) {
  FTransColor = c;
  UpdateRamp();
  Repaint();
}

void TGradientEditorModel::SetColorBoxSize(int v) {
  FWellSize = std::max(v, 0);
  UpdateRamp();
  Repaint();
}

void TGradientEditorModel::SetTransparencyCheckersSize(int v) {
  FCheckersSize = std::max(v, 1);  // a cell has at least one pixel
  UpdateRamp();
  Repaint();
}

void TGradientEditorModel::SetTransparency(bool v) {
  FTransparency = v;
  UpdateRamp();
  Repaint();
}

void TGradientEditorModel::SetRampHeight(int v) {
  FRampHeight = std::max(v, 0);
  UpdateRamp();
  Repaint();
}

// An index beyond the last stop is ignored and a negative one deselects. OnSelectionChange fires
// even when the index stays the same.
void TGradientEditorModel::SetSelectedIndex(int v) {
  if (v > GetColorsNumber() - 1) return;
  FSelectedIndex = v < 0 ? -1 : v;
  Repaint();
  Fire(OnSelectionChange);
}

void TGradientEditorModel::SetUndefined(bool v) {
  FUndefined = v;
  Repaint();
}

// ---------------------------------------------------------------- stops

void TGradientEditorModel::AddItem(TColor32 Color, float Stop) {
  FColors.push_back(Color);
  FStops.push_back(Clamp(Stop, 0.0f, 1.0f));
  // The new stop is last before the sort, so tracking that index selects it wherever it lands;
  // among sorted stops that is after any with an equal position.
  FSelectedIndex = SortStops(FColors, FStops, GetColorsNumber() - 1);
  UpdateRamp();
  Repaint();
  Fire(OnSelectionChange);
}

void TGradientEditorModel::SetItem(TColor32 Color, float Stop, int index) {
  if (index < 0 || index >= GetColorsNumber()) return;
  FColors[static_cast<size_t>(index)] = Color;
  FStops[static_cast<size_t>(index)] = Stop;
  FSelectedIndex = SortStops(FColors, FStops, FSelectedIndex);
  UpdateRamp();
  Repaint();
}

void TGradientEditorModel::SetColor(TColor32 Color, int index) {
  if (index < 0 || index >= GetColorsNumber()) return;
  FColors[static_cast<size_t>(index)] = Color;
  UpdateRamp();
  Repaint();
}

void TGradientEditorModel::SetStop(float Stop, int index) {
  if (index < 0 || index >= GetColorsNumber()) return;
  FStops[static_cast<size_t>(index)] = Clamp(Stop, 0.0f, 1.0f);
  // A stop dragged past its neighbour changes its index here. Tracking keeps the selection on it,
  // so MouseMove can pass FSelectedIndex again on the next move.
  FSelectedIndex = SortStops(FColors, FStops, FSelectedIndex);
  UpdateRamp();
  Repaint();
}

void TGradientEditorModel::DeleteItem(int Index) {
  const int n = GetColorsNumber();
  if (n < 3 || Index < 0 || Index > n - 1) return;
  FColors.erase(FColors.begin() + Index);
  FStops.erase(FStops.begin() + Index);
  UpdateRamp();
  Repaint();
  if (Index == FSelectedIndex) {
    FSelectedIndex = -1;
    Fire(OnSelectionChange);
  } else if (Index < FSelectedIndex) {
    --FSelectedIndex;
  }
}

// Without a selection both arguments keep the caller's values.
void TGradientEditorModel::GetSelected(TColor32& Color, float& Stop) const {
  if (FSelectedIndex < 0 || FSelectedIndex >= GetColorsNumber()) return;
  Color = FColors[static_cast<size_t>(FSelectedIndex)];
  Stop = FStops[static_cast<size_t>(FSelectedIndex)];
}

TColor32 TGradientEditorModel::SelectedColor() const {
  if (FSelectedIndex < 0 || FSelectedIndex >= GetColorsNumber()) return 0;
  return FColors[static_cast<size_t>(FSelectedIndex)];
}

void TGradientEditorModel::AquireGradient(TArrayOfColor32& AColors, TArrayOfSingle& AStops) const {
  AColors = FColors;
  AStops = FStops;
}

void TGradientEditorModel::SetGradient(const TArrayOfColor32& AColors, const TArrayOfSingle& AStops) {
  const size_t n = std::min(AColors.size(), AStops.size());
  // ColorAtStop reads the first and last stop unchecked, so the list must not become empty.
  if (n == 0) return;
  FColors.assign(AColors.begin(), AColors.begin() + static_cast<ptrdiff_t>(n));
  FStops.assign(AStops.begin(), AStops.begin() + static_cast<ptrdiff_t>(n));
  if (FSelectedIndex >= static_cast<int>(n)) FSelectedIndex = -1;
  UpdateRamp();
  Repaint();
}

void TGradientEditorModel::Deselect() {
  FSelectedIndex = -1;
  Repaint();
}

TColor32 TGradientEditorModel::ColorAtStop(float P) const {
  const int n = GetColorsNumber();
  if (P <= FStops[0]) return FColors[0];
  if (P >= FStops[static_cast<size_t>(n - 1)]) return FColors[static_cast<size_t>(n - 1)];
  for (int i = 1; i < n; ++i) {
    // The previous stop was not above P, so lo <= P < hi and the divisor is above zero, even with
    // unsorted stops. Between stops at 0 and 1, P = 0.25 gives Round(63.75) = 64 of 255 for the
    // upper colour.
    if (FStops[static_cast<size_t>(i)] > P) {
      const double lo = FStops[static_cast<size_t>(i - 1)], hi = FStops[static_cast<size_t>(i)];
      const int w = static_cast<int>(Round((static_cast<double>(P) - lo) / (hi - lo) * 255.0));
      return CombineReg(FColors[static_cast<size_t>(i)], FColors[static_cast<size_t>(i - 1)], w);
    }
  }
  return FColors[static_cast<size_t>(n - 1)];
}

// ---------------------------------------------------------------- rendering

void TGradientEditorModel::RenderInto(TBitmap32& target, bool trans, int period) const {
  const int w = target.Width(), h = target.Height();
  if (w <= 0 || h <= 0) return;
  if (trans) {
    const int cell = std::max(FCheckersSize, 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        target.SetPixel(x, y, ((x / cell) & 1) == ((y / cell) & 1) ? (FTransColor | 0xFF000000u) : 0x00FFFFFFu);
  }
  // While a stop is being dragged off, the ramp previews the gradient without it.
  TArrayOfColor32 colors = FColors;
  TArrayOfSingle stops = FStops;
  if (FRemoving && FSelectedIndex >= 0 && FSelectedIndex < GetColorsNumber()) {
    colors.erase(colors.begin() + FSelectedIndex);
    stops.erase(stops.begin() + FSelectedIndex);
  }
  // Columns no segment reaches keep what the target holds.
  std::vector<uint8_t> reached;
  const std::vector<TColor32> columns = RampColumns(colors, stops, period, w, &reached);
  for (int x = 0; x < w; ++x) {
    const size_t i = static_cast<size_t>(x);
    // The mark is needed because 0 is also a possible colour and can't tell a gap.
    if (!reached[i]) continue;
    if (trans)
      target.VertLineTS(x, 0, h - 1, columns[i]);
    else
      target.VertLineS(x, 0, h - 1, columns[i]);
  }
}

// Has to run after a change to the stops, the sizes, the checkers or FRemoving, or the cached
// image shows the old state.
void TGradientEditorModel::UpdateRamp() {
  FRampImage.SetSize(RampWidth(), FRampHeight);
  RenderInto(FRampImage, FTransparency, RampWidth());
}

void TGradientEditorModel::DrawToBitmap(TBitmap32& B, bool Trans) const {
  // With a width of 256 the period is 255, so a stop at 1 falls on column 255, the last. A strip
  // of one column keeps period 1, since RampColumns draws nothing for 0.
  RenderInto(B, Trans, std::max(B.Width() - 1, 1));
  B.Changed();
}

TRect TGradientEditorModel::StopBox(int i) const {
  const int xi = StopColumn(i), half = FWellSize / 2, rh = FRampHeight;
  return TRect{xi - half, rh + 7, xi + half + 1, rh + FWellSize + 7};
}

void TGradientEditorModel::DrawStopMarker(TBitmap32& b, TColor32 color, int xi, int i, TColor32 btnFace,
                                          TColor32 btnShadow) const {
  const int rh = FRampHeight;
  const TRect box = StopBox(i);
  if (FRemoving && i == FSelectedIndex) {
    // Crossed out, unfilled: the stop goes on release.
    b.VertLineS(xi, rh + 2, rh + 7, btnShadow);
    b.FrameRectS(box, btnShadow);
    // Right and Bottom are exclusive: the frame lies on Right - 1, so the diagonals end just
    // inside it.
    b.LineAS(box.Left + 1, box.Top + 1, box.Right - 2, box.Bottom - 2, btnShadow, true);
    b.LineAS(box.Right - 2, box.Top + 1, box.Left + 1, box.Bottom - 2, btnShadow, true);
    return;
  }
  b.VertLineS(xi, rh + 2, rh + 7, clBlack32);
  b.FrameRectS(box, clBlack32);
  const TRect inner{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1};
  b.FrameRectS(inner, i == FSelectedIndex ? clBlack32 : btnFace);
  b.FillRectS(inner.Left + 1, inner.Top + 1, inner.Right - 1, inner.Bottom - 1, color);
}

void TGradientEditorModel::PaintBuffer(TBitmap32& buffer, TColor32 color, TColor32 btnFace,
                                       TColor32 btnShadow) const {
  buffer.SetSize(FWidth, FHeight);
  if (buffer.Empty()) return;
  buffer.Clear(color | 0xFF000000u);
  const int m = Margin(), rw = RampWidth(), rh = FRampHeight;
  if (!FUndefined) {
    // The ramp copied opaquely: its alpha goes to the screen unchanged.
    for (int y = 0; y < FRampImage.Height(); ++y)
      for (int x = 0; x < FRampImage.Width(); ++x) buffer.SetPixelS(m + x, 1 + y, FRampImage.Pixel(x, y));
    for (int i = 0; i < GetColorsNumber(); ++i)
      DrawStopMarker(buffer, FColors[static_cast<size_t>(i)], StopColumn(i), i, btnFace, btnShadow);
  }
  buffer.FrameRectS(m - 1, 0, m + rw + 1, rh + 2, clBlack32);
  buffer.Changed();
}

// ---------------------------------------------------------------- mouse gestures

void TGradientEditorModel::MouseDown(bool left, bool alt, bool doubleClick, int X, int Y) {
  if (doubleClick || !left) return;
  const int rh = FRampHeight;
  if (Y <= rh + 1) return;
  FUndefined = false;
  const int half = FWellSize / 2;
  // Later markers are painted over earlier ones, so the search runs backwards to hit the one on
  // top.
  for (int i = GetColorsNumber() - 1; i >= 0; --i) {
    const int xi = StopColumn(i);
    if (X >= xi - half && X <= xi + half && Y >= rh && Y <= FHeight - 2) {
      if (alt) {
        AddItem(FColors[static_cast<size_t>(i)], FStops[static_cast<size_t>(i)]);
        FChanged = true;
      } else {
        FSelectedIndex = i;
      }
      Repaint();
      BoxDragging = true;
      // The offset from pointer to stop keeps the stop from jumping. Pressing at 142 on a stop at
      // 139 gives -3, so a move to 150 puts it at column 147.
      DragHint = StopColumn(FSelectedIndex) - X;
      Fire(OnSelectionChange);
      return;
    }
  }
  AddAutoItem(XToStop(X));
  FChanged = true;
  BoxDragging = true;
  DragHint = 0;
  Fire(OnSelectionChange);
}

void TGradientEditorModel::MouseMove(int X, int Y) {
  if (!BoxDragging || FSelectedIndex < 0) return;
  // Set before SetStop, whose UpdateRamp then renders with or without the dragged stop. Moving
  // back above the bottom edge cancels the removal.
  FRemoving = Y >= FHeight && GetColorsNumber() >= 3;
  SetStop(XToStop(X + DragHint), FSelectedIndex);
  FChanged = true;
  Fire(OnChanging);
}

void TGradientEditorModel::MouseUp(bool left) {
  if (!left) return;
  if (BoxDragging) {
    BoxDragging = false;
    if (FRemoving) {
      // Cleared before the redraws: RenderInto leaves out the stop at FSelectedIndex while this is
      // set, and after the deletion that would drop a further one.
      FRemoving = false;
      const int sel = FSelectedIndex;
      UpdateRamp();
      DeleteItem(sel);
    }
    // Fires once, at the end of a gesture that added or moved a stop; a press and release that
    // only selects doesn't reach it.
    if (FChanged) Fire(OnChange);
  }
  FChanged = false;
}

}  // namespace qtx
