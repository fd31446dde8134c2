// The gradient editor without its window: a multi-stop colour gradient (stop
// colours and positions), the selected stop, the cached ramp and the mouse
// gestures that add, select, move, duplicate and remove stops.
//
// The same object is the program's gradient calculator: callers load stops
// with SetGradient, read them with AquireGradient and render the ramp with
// DrawToBitmap as a colour lookup table. The widget that shows it holds one
// of these and paints the ramp image and the stop markers.
//
// The ramp is cyclic: before the first stop and after the last it shades
// between the last and the first colour as if the stops repeated one ramp
// width to either side.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

using TArrayOfColor32 = std::vector<TColor32>;
using TArrayOfSingle = std::vector<float>;

// Exchange sort of (colour, position) pairs by position; returns where the
// stop at index `tracked` ends up (-1 stays -1).
int SortStops(TArrayOfColor32& colors, TArrayOfSingle& stops, int tracked);

// The cyclic ramp of a gradient over `width` columns, one period (position
// 0 to 1) spanning `period` columns: position s falls on column
// Round(period x s), the stop's own column holds its colour, and the shading
// after the last stop runs through column `period` where the width reaches
// it. The on-screen ramp uses period = width (a stop at 1 sits on the
// outline); a colour strip uses period = width - 1, so that its last column
// is position 1. Stops are taken as given (unsorted stops draw only their
// ascending segments); columns no segment reaches stay 0 and, when `reached`
// is given, are marked 0 there (1 for the others).
std::vector<TColor32> RampColumns(const TArrayOfColor32& colors, const TArrayOfSingle& stops, int period, int width,
                                  std::vector<uint8_t>* reached = nullptr);

class TGradientEditorModel {
 public:
  TGradientEditorModel();

  // ---------------------------------------------------------------- geometry
  // The control's size; the ramp is (Width - 2 x ColorBoxSize) by RampHeight.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetBounds(int width, int height);  // Resize
  int RampWidth() const;
  int Margin() const { return (FWidth - RampWidth()) / 2; }
  // Column of stop i on the control.
  int StopColumn(int i) const;
  float XToStop(int X) const;

  // ---------------------------------------------------------------- properties
  TColor32 TrasparencyCheckersColor() const { return FTransColor; }
  void SetTrasparencyCheckersColor(TColor32 c);
  int ColorBoxSize() const { return FWellSize; }
  void SetColorBoxSize(int v);
  int TransparencyCheckersSize() const { return FCheckersSize; }
  void SetTransparencyCheckersSize(int v);
  bool Transparency() const { return FTransparency; }
  void SetTransparency(bool v);
  int RampHeight() const { return FRampHeight; }
  void SetRampHeight(int v);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int v);
  bool Undefined() const { return FUndefined; }
  void SetUndefined(bool v);
  bool Removing() const { return FRemoving; }

  // ---------------------------------------------------------------- stops
  void AddItem(TColor32 Color, float Stop);
  void AddItemAt(TColor32 Color, int X) { AddItem(Color, XToStop(X)); }
  void AddAutoItem(float Stop) { AddItem(ColorAtStop(Stop), Stop); }
  void SetItem(TColor32 Color, float Stop, int index);
  void SetColor(TColor32 Color, int index);
  void SetStop(float Stop, int index);
  void DeleteItem(int Index);
  int GetColorsNumber() const { return static_cast<int>(FColors.size()); }
  void GetSelected(TColor32& Color, float& Stop) const;
  // 0 while no stop is selected.
  TColor32 SelectedColor() const;
  void AquireGradient(TArrayOfColor32& AColors, TArrayOfSingle& AStops) const;
  // Stored as given (no sorting or clamping). The arrays are cut to the
  // shorter length; an empty gradient is refused (nothing changes). A
  // selection beyond the new last stop is dropped.
  void SetGradient(const TArrayOfColor32& AColors, const TArrayOfSingle& AStops);
  void Deselect();
  // The gradient's colour at a position, clamped at the ends (no wrap).
  TColor32 ColorAtStop(float P) const;

  // ---------------------------------------------------------------- rendering
  // The cached ramp image (RampWidth x RampHeight).
  const TBitmap32& RampImage() const { return FRampImage; }
  // The ramp rendered as a colour strip over the whole of B at B's own
  // width, whatever size the control has on screen: column 0 is position 0
  // and the last column position 1, so a gradient from 0 to 1 starts with its
  // first colour and ends with its last one exactly. Every strip of the
  // program (effects, engine, textures, colour maps) is drawn here. With
  // Trans the colours are blended over checkers.
  void DrawToBitmap(TBitmap32& B, bool Trans) const;

  // The whole control as it shows (the buffer takes the control's size):
  // cleared with `color`, the ramp with its top-left pixel at (Margin, 1),
  // each stop's marker in index order, and a black outline around the ramp.
  // While Undefined only the background and the outline are drawn.
  // `btnFace` and `btnShadow` are the inner outline of unselected stops and
  // the crossed marker of a stop being dragged off.
  void PaintBuffer(TBitmap32& buffer, TColor32 color, TColor32 btnFace, TColor32 btnShadow) const;
  // A stop's colour box, right and bottom edges exclusive.
  TRect StopBox(int i) const;

  // ---------------------------------------------------------------- mouse gestures
  void MouseDown(bool left, bool alt, bool doubleClick, int X, int Y);
  void MouseMove(int X, int Y);
  void MouseUp(bool left);
  bool Dragging() const { return BoxDragging; }

  // ---------------------------------------------------------------- events
  std::function<void()> OnSelectionChange, OnChange, OnChanging;
  std::function<void()> OnRepaint;  // the widget repaints

 private:
  void UpdateRamp();
  void DrawStopMarker(TBitmap32& b, TColor32 color, int xi, int i, TColor32 btnFace, TColor32 btnShadow) const;
  // The ramp over the whole target, one period spanning `period` columns.
  void RenderInto(TBitmap32& target, bool trans, int period) const;
  void Repaint() const {
    if (OnRepaint) OnRepaint();
  }
  static void Fire(const std::function<void()>& e) {
    if (e) e();
  }

  bool FRemoving = false;
  bool FChanged = false;
  bool FUndefined = false;
  bool BoxDragging = false;
  int DragHint = 0;
  int FWellSize = 11;
  int FCheckersSize = 4;
  TColor32 FTransColor = 0xFFC0C0C0u;  // silver
  bool FTransparency = true;
  int FRampHeight = 17;
  TBitmap32 FRampImage;
  int FSelectedIndex = -1;
  TArrayOfColor32 FColors;
  TArrayOfSingle FStops;
  int FWidth = 278;
  int FHeight = 40;
};

}  // namespace qtx
