// The arithmetic of the navigator: the small window that shows a whole
// document while the left button is held on the document window's overview
// button, with a yellow rectangle over the part the window shows; dragging
// moves the rectangle and scrolls the document.
//
// Three coordinate systems meet here: image pixels (the navigator's bitmap
// has the image's size), navigator pixels (the bitmap shrunk into the
// navigator's picture control) and view pixels (the zoomed document).
#pragma once

#include "gr32/bitmap32.h"
#include "gr32/geometry.h"

namespace qtx {

// Where a picture of bw x bh lies in a control of cw x ch that scales it to
// fit with its proportions kept and centres it (control coordinates). Each
// side keeps at least one pixel; an empty picture gives an empty rectangle.
TRect FitCentred(int bw, int bh, int cw, int ch);

// The navigator window's top-left corner for a press at `press` (screen):
// centred on it, then moved left (up) by as much as its right (bottom) edge
// passes the main window's right (bottom) edge. The left and top edges are
// not corrected.
TPoint NavigatorPlacement(TPoint press, int width, int height, int mainRight, int mainBottom);

// The part of the image a view shows, in image pixels: with k = zoom / 100,
// left = round(-offsetX / k), top = round(-offsetY / k), right = left +
// round(clientWidth / k), bottom likewise. offsetX and offsetY are where the
// image's corner lies in the view (negative when scrolled, positive when the
// image is centred in a larger view).
TRect NavigatorVisibleArea(int offsetX, int offsetY, int clientWidth, int clientHeight, int zoomPercent);

// The pen width of the visible-area outline, in image pixels: round(2 r)
// when r > 1, else 1.
int NavigatorPenWidth(double ratio);

// Inverts the colours of an outline through the four corners of `area` with
// yellow (red and green inverted, blue and alpha kept), pen width `penWidth`
// centred on the path; every pixel of the outline once, so that a second
// call with the same values puts the bitmap back exactly. Parts outside the
// bitmap are left out.
void XorOutline(TBitmap32& bitmap, const TRect& area, int penWidth);

// The state a press on the overview button sets up for a drag.
struct TNavigatorDrag {
  // Where the navigator's bitmap lies in the navigator's client area; grown
  // to the right (down) when the image is narrower (lower) than the view.
  TRect BitmapRect;
  // Image pixels per navigator pixel, across and down.
  double Ratio = 1;
  double RatioY = 1;
  // The visible area's size in navigator pixels.
  int VisibleWidth = 0, VisibleHeight = 0;
  // The pointer is held inside this rectangle (navigator client coordinates,
  // right and bottom excluded) while the drag lasts.
  TRect Confine;
  // Where the pointer is put: the centre of the visible area, held inside
  // the confinement.
  TPoint Start;
};

// The press: `control` is the navigator's picture control in the
// navigator's client area, `visible` the document's visible area
// (NavigatorVisibleArea), imageWidth x imageHeight the image, and the view's
// client size and zoom.
TNavigatorDrag NavigatorPress(const TRect& control, int imageWidth, int imageHeight, const TRect& visible,
                              int clientWidth, int clientHeight, int zoomPercent);

// A point held inside a confining rectangle (right and bottom excluded).
TPoint ConfinePoint(TPoint p, const TRect& confine);

// How far the view scrolls for a pointer step of (dx, dy) navigator pixels:
// (round(dx r k), round(dy r k)) view pixels, k = zoom / 100.
TPoint NavigatorScroll(int dx, int dy, double ratio, int zoomPercent);

}  // namespace qtx
