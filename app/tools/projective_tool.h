// The projective tool's model: a quadrilateral over the source image is
// rectified onto a rectangle by a projective mapping.
//
// The vertices are image pixels of the source in the order top-left,
// top-right, bottom-right, bottom-left of the output. The output layer has a
// rectangle (its place in the right-hand view, real numbers) and a bitmap of
// that rectangle's size rounded to whole pixels; every output pixel (col,
// row) is mapped by PT into the source and read there bilinearly, positions
// beyond the source's edges reading transparent black.
//
// The view code calls the mouse handlers with view coordinates and repaints
// after them; the zoom is the common scale of both views.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "gr32/bitmap32.h"
#include "gr32/transformation.h"

namespace qtx {

class TProjectiveTool {
 public:
  TProjectiveTool();

  // --- the image and the quadrilateral ---
  // The source image; reads outside it give its outer colour, kept 0.
  const TBitmap32& Src() const { return FSrc; }
  // A new source (the dialog being shown): the vertices stay as they are.
  void SetSource(const TBitmap32& src);

  std::array<TPoint, 4> Vertices{};
  // -1 nothing dragged, 0..3 one vertex, 4 the whole quadrilateral.
  int DraggedVertex = -1;
  TPoint LastMousePos;
  TProjectiveTransformation PT;

  // The vertices on the source's corners (0, 0), (W, 0), (W, H), (0, H).
  void InitVertices();
  // PT's vertices from Vertices, in order.
  void GenTransform();
  // No two of the four turns (0 1 2, 1 2 3, 2 3 0, 3 0 1) bend opposite ways
  // and at least one bends (collinear triples are tolerated).
  bool IsConvex() const;
  // "Vertices: [0] = (x, y) [1] = (x, y) ... " (each entry ends with a blank).
  std::string GetVerticesString() const;

  // --- the output ---
  bool AutoSize = true;     // "Auto Size"
  bool AutoPreview = true;  // "Auto Preview"
  // The output layer's rectangle and bitmap.
  TFloatRect OutputRect;
  TBitmap32 Output;
  // "Left: l Top: t Right: r Bottom: b" of OutputRect.
  std::string OutputRectString() const;

  // Renders the rectified image into Output. With AutoSize the rectangle
  // keeps its left and top and takes the mean lengths of the opposite edges
  // (at least one pixel each way). Calls made while one runs return at once.
  void DoTransform();
  // Called by DoTransform before it renders (the program answers pending
  // input there); a call of DoTransform from inside it returns at once.
  std::function<void()> ProcessMessages;

  // The user resizes or moves the output rectangle: with AutoSize only a
  // move is taken (the size stays); otherwise any rectangle of at least one
  // pixel each way. Returns the rectangle that holds now.
  TFloatRect SetOutputRect(const TFloatRect& r);

  // The image OK returns: Round(width) x Round(height) of the rectangle
  // (at least 1 x 1), the output bitmap stretched into it linearly and copied
  // opaquely. False when a bitmap of that size cannot be held.
  bool Result(TBitmap32& dst) const;

  // --- zoom and editing on the source view ---
  double Scale = 1.0;      // of both views
  TFloatPoint Shift;       // the viewport shift of the source view's layers
  int ZoomPercent() const;
  void ZoomIn() { Scale *= 1.08; }
  void ZoomOut() { Scale /= 1.08; }
  void ZoomOneToOne() { Scale = 1.0; }

  // Screen position (view pixels) of a vertex.
  TFloatPoint ScreenVertex(int i) const;
  // Press at (x, y) of the view: picks the first vertex less than 10 view
  // pixels away on both axes, else the whole quadrilateral.
  void MouseDown(int x, int y);
  // Moves the dragged vertex (or all four) by the pointer's movement in image
  // pixels; with AutoPreview renders. False when nothing is dragged.
  bool MouseMove(int x, int y);
  // Ends a drag; without AutoPreview renders once.
  void MouseUp();

 private:
  TPoint ImagePoint(int x, int y) const;

  TBitmap32 FSrc;
  bool FBusy = false;
};

}  // namespace qtx
