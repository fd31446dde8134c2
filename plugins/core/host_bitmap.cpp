/*
 * Moves pixels between the host's interleaved samples and 32-bit bitmaps: BitmapFromHost and
 * MaskFromHost copy the area in, ResultForHost fits the returned image to the document's size, and
 * BitmapToHost writes a bitmap out. One channel table serves both directions, so the order of the
 * colours is the same each way. Separately, THostDataBlock keeps the host's data block locked for
 * its own lifetime.
 */
#include "host_bitmap.h"

#include <algorithm>

namespace qtx::plugin {

namespace {

// Byte offsets of red, green, blue and alpha inside a TColor32 in memory.
constexpr int kHostBitmapChannel[4] = {2, 1, 0, 3};

}  // namespace

TBitmap32 BitmapFromHost(const THostArea& area) {
  TBitmap32 bmp;
  if (area.width <= 0 || area.height <= 0 || area.planes <= 0 || !area.data) return bmp;
  bmp.SetSize(area.width, area.height);
  const int planes = std::min(area.planes, kMaxHostPlanes);
  for (int32_t y = 0; y < area.height; ++y) {
    const uint8_t* src = area.data + ptrdiff_t(y) * area.rowBytes;
    uint8_t* dst = reinterpret_cast<uint8_t*>(bmp.ScanLine(y));
    // src steps by the host's own plane count, not the capped one: with 5 planes the fifth is
    // skipped and the next pixel still starts in the right place.
    for (int32_t x = 0; x < area.width; ++x, src += area.planes, dst += 4) {
      dst[3] = 255;
      if (planes < 3) {
        dst[0] = dst[1] = dst[2] = src[0];
        continue;
      }
      for (int k = 0; k < planes; ++k) dst[kHostBitmapChannel[k]] = src[k];
    }
  }
  return bmp;
}

TByteMap MaskFromHost(const uint8_t* mask, int32_t maskRowBytes, int32_t width, int32_t height) {
  TByteMap map;
  if (!mask || width <= 0 || height <= 0) return map;
  map.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) std::copy_n(mask + ptrdiff_t(y) * maskRowBytes, width, map.ValPtr(0, y));
  return map;
}

TBitmap32 ResultForHost(const TBitmap32& returned, int32_t documentWidth, int32_t documentHeight) {
  TBitmap32 dst;
  dst.SetSize(std::max(documentWidth, 0), std::max(documentHeight, 0));
  dst.Clear(0);
  if (dst.Empty() || returned.Empty()) return dst;
  // Works on a copy, because DrawMode is set on the source bitmap and the caller's must not
  // change.
  TBitmap32 src = returned;
  src.DrawMode = dmBlend;
  dst.Draw(0, 0, src);
  return dst;
}

void BitmapToHost(const TBitmap32& bitmap, const THostArea& area) {
  if (!area.data || area.planes <= 0) return;
  const int32_t w = std::min(area.width, int32_t(bitmap.Width()));
  const int32_t h = std::min(area.height, int32_t(bitmap.Height()));
  const int planes = std::min(area.planes, kMaxHostPlanes);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = reinterpret_cast<const uint8_t*>(bitmap.ScanLine(y));
    uint8_t* dst = area.data + ptrdiff_t(y) * area.rowBytes;
    for (int32_t x = 0; x < w; ++x, src += 4, dst += area.planes) {
      // With two planes only the first is written; the second keeps the host's value.
      if (planes < 3) {
        dst[0] = src[1];
        continue;
      }
      for (int k = 0; k < planes; ++k) dst[k] = src[kHostBitmapChannel[k]];
    }
  }
}

THostDataBlock::THostDataBlock(const PIHandleProcs* procs, intptr_t* cell) : FProcs(procs) {
  if (!cell) return;
  FHandle = reinterpret_cast<PIHandle>(*cell);
  if (!FHandle) {
    FHandle = procs && procs->newProc ? procs->newProc(kSize) : nullptr;
    if (!FHandle) {
      FOk = false;
      return;
    }
    *cell = reinterpret_cast<intptr_t>(FHandle);
  }
  FLocked = procs && procs->lockProc && procs->lockProc(FHandle, false) != nullptr;
  FOk = FLocked;
}

// Only unlocks; the block itself stays in the host's cell. FLocked is true only when FProcs is not
// null, so that needs no test here.
THostDataBlock::~THostDataBlock() {
  if (FLocked && FProcs->unlockProc) FProcs->unlockProc(FHandle);
}

}  // namespace qtx::plugin
