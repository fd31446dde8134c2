// The colour field without its window: the picture a colour field paints
// into its buffer (a plain two-colour ramp, or a hue spectrum that fades to
// one colour at one side and to another at the other), with a bevel. Dialogs
// pick colours by reading the painted buffer under the mouse.
#pragma once

#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

enum TGradType { gtHorz, gtVert, gtVertRGB, gtHorzRGB };
enum TBevelStyle { bsSolid, bsTransient };

struct TRGBPanelSettings {
  TGradType GradType = gtHorz;
  TColor32 ColorFrom = 0xFF000000u;
  TColor32 ColorTo = 0xFFFFFFFFu;
  float Saturation = 0.5f;
  int BevelSize = 2;
  int BevelContrast = 50;
  bool FlipGradient = false;
  TBevelStyle BevelStyle = bsSolid;
};

// The ramp along the field (one colour per column of the horizontal types,
// per row of the vertical ones) and the side weights across it.
struct TRGBPanelColors {
  std::vector<TColor32> GradColors;
  std::vector<uint8_t> AlphaValues;
};
TRGBPanelColors BuildGradColors(const TRGBPanelSettings& s, int W, int H);

// Paints the whole of Buffer (its own size) as the field shows.
void PaintGradientBuffer(const TRGBPanelSettings& s, TBitmap32& Buffer);

}  // namespace qtx
