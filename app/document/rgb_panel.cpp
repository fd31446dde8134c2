/*
 * Turns a colour field's settings into pixels in two stages. BuildGradColors works out a colour
 * for each step along the field and, for the hue types, a weight for each step across it.
 * PaintGradientBuffer combines the two at every pixel, indexing the tables directly by x and y,
 * then lays the bevel rings on top.
 */
#include "document/rgb_panel.h"

#include <algorithm>
#include <cstdlib>

namespace qtx {

TRGBPanelColors BuildGradColors(const TRGBPanelSettings& s, int W, int H) {
  TRGBPanelColors c;
  const bool horizontal = s.GradType == gtHorz || s.GradType == gtHorzRGB;
  const int N = std::max(horizontal ? W : H, 0);
  const int M = std::max(horizontal ? H : W, 0);
  c.GradColors.resize(static_cast<size_t>(N));
  if (s.GradType == gtHorz || s.GradType == gtVert) {
    for (int i = 0; i < N; ++i) {
      // The weight is ColorTo's share and starts at 0, plain ColorFrom. With N = 100, step 50
      // gives 128 and the last step 253, just short of ColorTo.
      const int w = std::min(i * 256 / N, 255);
      c.GradColors[static_cast<size_t>(i)] = CombineReg(s.ColorTo, s.ColorFrom, w);
    }
    return c;
  }
  for (int i = 0; i < N; ++i) {
    const float hue = static_cast<float>(s.FlipGradient ? N - i : i) / static_cast<float>(N);
    // Dropping the whole part wraps the hue: a flipped field starts at N / N = 1.0, which becomes
    // 0.0.
    c.GradColors[static_cast<size_t>(i)] = HSLtoRGB(hue - static_cast<float>(static_cast<int>(hue)), s.Saturation, 0.5f);
  }
  const int half = M / 2;
  if (half > 0) {
    c.AlphaValues.resize(static_cast<size_t>(M));
    for (int k = 0; k < M; ++k) {
      // Falls from 255 at one edge to 0 in the middle and climbs again: with M = 100, k = 0 gives
      // 255, k = 50 gives 0, k = 51 gives 4 and k = 99 gives 248.
      const int a = k * 255 / half;
      c.AlphaValues[static_cast<size_t>(k)] = static_cast<uint8_t>(a <= 255 ? 255 - a : std::min(a - 256, 255));
    }
  }
  return c;
}

namespace {

// A ring of the transient bevel: light towards the left and top, shade
// towards the right and bottom, growing along each edge.
void DrawTransientBevel(TBitmap32& b, int X1, int Y1, int X2, int Y2, int contrast) {
  if (contrast == 0) return;
  const TColor32 light = contrast > 0 ? clWhite32 : clBlack32;
  const TColor32 dark = contrast > 0 ? clBlack32 : clWhite32;
  const int master = std::min(std::abs(contrast) * 256 / 100, 255);
  const int W = std::max(b.Width(), 1), H = std::max(b.Height(), 1);
  auto put = [&](int x, int y, TColor32 colour, int alpha) {
    if (!b.ClipRect().Contains(x, y)) return;
    b.SetPixel(x, y, BlendReg(SetAlpha(colour, static_cast<uint8_t>(alpha * master / 255)), b.Pixel(x, y)));
  };
  for (int x = X1; x <= X2; ++x) {
    const int g = (x * 255 / W) & 0xFF;
    put(x, Y2, dark, g);
    put(x, Y1, light, 255 - g);
  }
  for (int y = Y1; y <= Y2; ++y) {
    const int g = (y * 255 / H) & 0xFF;
    put(X2, y, dark, g);
    put(X1, y, light, 255 - g);
  }
}

}  // namespace

void PaintGradientBuffer(const TRGBPanelSettings& s, TBitmap32& Buffer) {
  const int W = Buffer.Width(), H = Buffer.Height();
  if (W <= 0 || H <= 0) return;
  const TRGBPanelColors c = BuildGradColors(s, W, H);
  const bool sides = !c.AlphaValues.empty();
  for (int y = 0; y < H; ++y) {
    TColor32* row = Buffer.ScanLine(y);
    for (int x = 0; x < W; ++x) {
      switch (s.GradType) {
        case gtHorz:
          row[x] = c.GradColors[static_cast<size_t>(x)];
          break;
        case gtVert:
          row[x] = c.GradColors[static_cast<size_t>(y)];
          break;
        case gtVertRGB: {
          TColor32 p = c.GradColors[static_cast<size_t>(y)];
          // In the middle column the weight is 0, so it makes no difference that x == W / 2 counts
          // as the ColorFrom side.
          if (sides)
            p = BlendReg(SetAlpha(x <= W / 2 ? s.ColorFrom : s.ColorTo, c.AlphaValues[static_cast<size_t>(x)]), p);
          row[x] = p;
          break;
        }
        case gtHorzRGB: {
          TColor32 p = c.GradColors[static_cast<size_t>(x)];
          if (sides)
            p = BlendReg(SetAlpha(y <= H / 2 ? s.ColorFrom : s.ColorTo, c.AlphaValues[static_cast<size_t>(y)]), p);
          row[x] = p;
          break;
        }
      }
    }
  }
  // Half the shorter side is the limit, which keeps opposite edges of a ring from crossing: a 10 x
  // 3 buffer takes one ring at most.
  const int n = std::min(s.BevelSize, std::min(W, H) / 2);
  if (s.BevelContrast == 0) return;
  for (int i = 0; i < n; ++i) {
    if (s.BevelStyle == bsSolid)
      Buffer.RaiseRectTS(i, i, W - i, H - i, s.BevelContrast);
    else
      DrawTransientBevel(Buffer, i, i, W - 1 - i, H - 1 - i, s.BevelContrast);
  }
}

}  // namespace qtx
