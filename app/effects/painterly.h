// Painterly brush strokes: the source repainted with curved strokes, coarse
// brushes first and finer ones on top, optionally with black outlines along
// the strong edges.
//
// For each brush radius R, from BrushSize down by halves while Round(R) > 1,
// the source is blurred (radius R x Blur), turned grey, and a Sobel gradient
// field is taken from it. A grid of cells (side Round(GridSize x R)) is laid
// over the canvas; a cell whose mean error against the source is above
// Threshold (a pixel never painted counts 2^31) queues its worst sample, and
// the queued strokes are painted in random order. A stroke takes the source
// colour at its start (jittered in HSL and RGB, alpha Opacity) and walks
// across the gradient, bending by Curvature, for at most MaxLength points,
// stopping once past MinLength points where its colour fits the source worse
// than the canvas does. Strokes are anti-aliased Bézier pen lines of width R
// with round ends, drawn by the routine itself; a stroke of one point is a
// small disc. Result is the canvas: it is sized like the source, cleared to
// the paper and painted as the strokes come (its change is announced every
// 300 strokes and after each layer).
//
// Every random number is RandomFloat of the filters' generator, in this
// order: per grid sample an x and a y offset; per queued stroke the pick
// from the queue; per stroke colour (jitter on) hue, saturation, lightness,
// red, green, blue.
#pragma once

#include <cstdint>

#include "gr32/bitmap32.h"

namespace qtx {

struct TPainterlyParams {
  float Blur = 0.5f;       // blur radius per brush radius (the gallery passes at least 0.01)
  float GridSize = 1.0f;   // grid cell side per brush radius
  float Curvature = 1.0f;  // 1: follow the edge at every step; 0: keep the previous direction
  float Threshold = 100.0f;
  int MaxLength = 16;      // points per stroke
  int MinLength = 4;
  int BrushSize = 5;       // radius of the first layer
  int Opacity = 255;       // alpha of the strokes
  float HueJitter = 0, SaturationJitter = 0, ValueJitter = 0;  // 0..1
  float RedJitter = 0, GreenJitter = 0, BlueJitter = 0;        // 0..255
  bool DrawEdges = false;
  float EdgeThreshold = 100.0f;  // percent of the strongest gradient an edge needs
  TColor32 PaperColor = clWhite32;
  bool TransparentPaper = false;
};

// Paints Source into Result. Polls for an abort before each stroke: an abort
// ends the layer, skips the later layers and the edge pass, and Result holds
// the canvas as painted so far. Strokes are capped at 1024 points and grid
// cells at a side of 1024 pixels; Source and Result may be one bitmap.
void PainterlyFilter(const TBitmap32& Source, TBitmap32& Result, const TPainterlyParams& Params);

}  // namespace qtx
