// The 32-bit plug-in's side of the host's filter area: the planes the host
// hands over in one request (interleaved, one byte per sample) read into a
// 32-bit bitmap, the selection mask read into a byte map, and the result
// written back into the filter area.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"
#include "gr32/bytemap.h"
#include "plugins/plugin_api.h"

namespace qtx::plugin {

// One request's samples: `planes` bytes per pixel, rows `rowBytes` apart.
struct THostArea {
  uint8_t* data = nullptr;
  int32_t rowBytes = 0;
  int32_t planes = 0;
  int32_t width = 0, height = 0;
};

// The most planes the 32-bit plug-in accepts (red, green, blue, alpha).
inline constexpr int kMaxHostPlanes = 4;

// Planes 0 to 2 as red, green and blue (one plane: grey), the fourth as
// alpha; alpha is 255 with fewer than 4 planes.
TBitmap32 BitmapFromHost(const THostArea& area);
// The selection mask over the filter area, one byte per pixel.
TByteMap MaskFromHost(const uint8_t* mask, int32_t maskRowBytes, int32_t width, int32_t height);
// What goes back: a bitmap of the document's size, zero (black, clear)
// where the returned image does not reach, with the returned image blended
// onto it at the top-left corner.
TBitmap32 ResultForHost(const TBitmap32& returned, int32_t documentWidth, int32_t documentHeight);
// Writes the bitmap's top-left region of the area's size into every plane
// of the area (one plane: the green channel as grey); pixels beyond the
// bitmap stay as the host had them.
void BitmapToHost(const TBitmap32& bitmap, const THostArea& area);

// The data block in the host's data cell for the length of a run: the
// block the host keeps there is locked, or, when the cell is empty, an
// 8-byte block is made through the host's handle procedures and stored in
// the cell for later runs. The plug-in puts nothing of its own into it.
// The block is unlocked again when this object goes.
class THostDataBlock {
 public:
  static constexpr int32_t kSize = 8;
  // `cell` may be null (the host keeps no data): then there is no block.
  THostDataBlock(const PIHandleProcs* procs, intptr_t* cell);
  ~THostDataBlock();
  THostDataBlock(const THostDataBlock&) = delete;
  THostDataBlock& operator=(const THostDataBlock&) = delete;
  // False when the cell was empty and no block could be made, or the
  // host's block could not be locked (the run ends with piMemFullErr).
  bool Ok() const { return FOk; }

 private:
  const PIHandleProcs* FProcs;
  PIHandle FHandle = nullptr;
  bool FLocked = false;
  bool FOk = true;
};

}  // namespace qtx::plugin
