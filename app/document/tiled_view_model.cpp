/*
 * Computes zoom steps, inverts a border on a bitmap and decides what the tiled-view commands
 * should do. The command functions touch no window: they update the caller's mode flags and return
 * the steps for the main window to carry out.
 */
#include "document/tiled_view_model.h"

#include "numerics/numerics.h"
#include "document/zoom.h"

namespace qtx {

int FindZoomStep(int z, int d) { return ZoomIndexOf(z, d); }

int TiledZoomInStep(int zoom) {
  int s = FindZoomStep(zoom, 1);
  // Between steps 3 and 4 the lookup with d = 1 gives 3, so the increment lands on 4; zooming out
  // looks up with d = 0, gets 4 and lands on 3.
  if (s < int(ZoomLevels.size())) ++s;
  return s;
}

int TiledZoomOutStep(int zoom) {
  int s = FindZoomStep(zoom, 0);
  if (s > 1) --s;
  return s;
}

void ExeShowLimit(TBitmap32& bitmap, double scale) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w == 0 || h == 0 || !(scale > 0)) return;
  const int64_t n = Round(1 / scale);
  constexpr TColor32 kColours = 0x00FFFFFFu;
  for (int64_t i = 0; i <= n; ++i) {
    if (i < w) {
      const int x = int(w - 1 - i);
      for (int y = 0; y < h; ++y) bitmap.PixelPtr(x, y)[0] ^= kColours;
    }
    if (i < h) {
      TColor32* row = bitmap.ScanLine(int(h - 1 - i));
      for (int x = 0; x <= w - 2; ++x) row[x] ^= kColours;
    }
    // At a tiny scale n is huge, so the loop ends once both sides have run out.
    if (i >= w && i >= h) break;
  }
  bitmap.Changed();
}

TTiledViewSteps EditTextureTiled(TTiledViewModes& modes, bool tiledViewShown) {
  TTiledViewSteps s;
  if (tiledViewShown) {
    s.CloseTiledView = !modes.TiledViewOnlyMode;
    modes.TiledEditMode = false;
  } else {
    s.ShowTiledView = true;
    modes.TiledEditMode = true;
  }
  return s;
}

TTiledViewSteps ViewTextureTiled(TTiledViewModes& modes) {
  TTiledViewSteps s;
  if (!modes.TiledViewOnlyMode) {
    s.ShowTiledView = !modes.TiledEditMode;
    s.HideToolWindows = true;
    modes.TiledViewOnlyMode = true;
  } else {
    s.CloseTiledView = !modes.TiledEditMode;
    s.RestoreToolWindows = true;
    modes.TiledViewOnlyMode = false;
  }
  return s;
}

}  // namespace qtx
