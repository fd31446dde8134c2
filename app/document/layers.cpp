/*
 * Rounds a layer's location to whole pixels and sets the drawing defaults of new document layers.
 */
#include "document/layers.h"

#include "document/blend_modes.h"
#include "numerics/numerics.h"

namespace qtx {

TRect TBitmapLayer::PixelRect() const {
  // Clamping before the cast keeps huge coordinates within int.
  auto r = [](double v) { return static_cast<int>(Clamp<int64_t>(Round(v), -(1 << 30), 1 << 30)); };
  return TRect{r(Location.Left), r(Location.Top), r(Location.Right), r(Location.Bottom)};
}

TBitmapLayerPlus::TBitmapLayerPlus() {
  Bitmap.DrawMode = dmCustom;
  Bitmap.OnPixelCombine = GetViewBlendCombiner(0);
  Bitmap.Resampler = TLinearResampler();
}

}  // namespace qtx
