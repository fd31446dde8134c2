// The full-screen tiled view's rules: its zoom steps along the main
// window's zoom table, the tile border that shows where the image repeats,
// and the two main-window commands that open and close it.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

// The step of the zoom table for zoom z: at the first entry above z, that
// step minus d; at an entry equal to z, that step (1-based).
int FindZoomStep(int z, int d);
// The step one in (out) from `zoom`, held to the table's ends.
int TiledZoomInStep(int zoom);
int TiledZoomOutStep(int zoom);

// Marks the tile's right and bottom border by inverting red, green and blue
// (alpha kept): with n = round(1 / scale), for i from 0 to n the column
// width - 1 - i over all rows, then the row height - 1 - i over the columns
// 0 to width - 2. A pixel reached twice ends unchanged, and a second call at
// the same scale puts the bitmap back exactly. At 100 % the border is 2
// pixels wide, at 50 % 3, at 200 % 1. Columns and rows beyond a small
// bitmap's edge are left out.
void ExeShowLimit(TBitmap32& bitmap, double scale);

// How the view was opened: by "&Edit Texture Tiled" (the tool windows stay)
// and/or by "&View Texture Tiled" (the tool windows are hidden).
struct TTiledViewModes {
  bool TiledEditMode = false;
  bool TiledViewOnlyMode = false;
};

// What a tiled-view command asks of the main window, in this order.
struct TTiledViewSteps {
  bool ShowTiledView = false;       // draw and show the view
  bool CloseTiledView = false;      // close the view
  bool HideToolWindows = false;     // remember and hide the tool windows
  bool RestoreToolWindows = false;  // give the tool windows their remembered visibility
};

// "&Edit Texture Tiled": with the view shown, it closes unless it was opened
// to view only, and the edit mode ends; otherwise it shows in edit mode.
TTiledViewSteps EditTextureTiled(TTiledViewModes& modes, bool tiledViewShown);
// "&View Texture Tiled": by the two modes, E and V:
//   neither      show the view, hide the tool windows (V set)
//   V only       close the view, restore the tool windows, V cleared
//   E only       hide the tool windows (V set), the view stays
//   both         restore the tool windows, V cleared
TTiledViewSteps ViewTextureTiled(TTiledViewModes& modes);

}  // namespace qtx
