// A QImage over a bitmap's pixels, without a copy: TColor32's memory order is
// exactly QImage::Format_ARGB32. The image is valid while the bitmap keeps
// its size; for the Qt side of the program only (the pixel layer has no Qt).
#pragma once

#include <QImage>
#include <algorithm>

#include "gr32/bitmap32.h"

namespace qtx {

inline QImage AsQImage(TBitmap32& bmp) {
  if (bmp.Empty()) return QImage();
  return QImage(reinterpret_cast<uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(),
                static_cast<qsizetype>(bmp.Width()) * 4, QImage::Format_ARGB32);
}

inline const QImage AsQImage(const TBitmap32& bmp) {
  if (bmp.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(),
                static_cast<qsizetype>(bmp.Width()) * 4, QImage::Format_ARGB32);
}

// A copy of any QImage as a bitmap (empty for a null image).
inline TBitmap32 BitmapFromQImage(const QImage& image) {
  TBitmap32 out;
  if (image.isNull()) return out;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  out.SetSize(argb.width(), argb.height());
  for (int y = 0; y < argb.height(); ++y)
    std::copy_n(reinterpret_cast<const TColor32*>(argb.constScanLine(y)), argb.width(), out.ScanLine(y));
  return out;
}

}  // namespace qtx
