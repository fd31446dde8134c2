#include "effects/sketch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/effect_conventions.h"
#include "effects/effect_services.h"
#include "engine/gaussian_blur.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {

void DesaturateBitmap(TBitmap32& Bitmap) {
  ForEachPixel(Bitmap, [](TColor32& c) {
    const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
    if (AlphaComponent(c) == 0 || (r == g && g == b)) return;
    const int v = ClampToByte(static_cast<int>(Round(0.299 * r + 0.587 * g + 0.114 * b)));
    c = WithRGB(c, v, v, v);
  });
}

void InvertBitmapColors(TBitmap32& Bitmap) {
  ForEachPixel(Bitmap, [](TColor32& c) { c = InvertColor(c); });
}

TColor32 ColorDodgePixel(TColor32 Blurred, TColor32 Base) {
  auto dodge = [](int a, int b) { return a < 255 ? std::min(255, b * 255 / (255 - a)) : b; };
  return WithRGB(Base, dodge(RedComponent(Blurred), RedComponent(Base)),
                 dodge(GreenComponent(Blurred), GreenComponent(Base)), dodge(BlueComponent(Blurred), BlueComponent(Base)));
}

void PencilSketchFilter(const TBitmap32& Src, TBitmap32& Dst, int Radius, float Amount) {
  if (Src.Empty()) return;
  Radius = ClampInt(Radius, 1, 20);
  TBitmap32 grey(Src);
  DesaturateBitmap(grey);
  TBitmap32 base(grey);
  InvertBitmapColors(grey);
  GaussianBlurBitmap(grey, Radius);
  const size_t n = static_cast<size_t>(base.Width()) * static_cast<size_t>(base.Height());
  for (size_t i = 0; i < n; ++i) base.Bits()[i] = ColorDodgePixel(grey.Bits()[i], base.Bits()[i]);
  Dst.SetSize(base.Width(), base.Height());
  std::copy(base.Bits(), base.Bits() + n, Dst.Bits());
  ApplyChannelGammas(Dst, Amount, 0, 0, 0);
  Dst.Changed();
}

void UnsharpMaskFilter(TBitmap32& Bitmap, double Amount, double Radius, uint8_t Threshold) {
  if (Bitmap.Empty()) return;
  // NaN takes the low bound, like any value below it.
  Amount = Amount > 5 ? 5 : (Amount >= 0.01 ? Amount : 0.01);
  Radius = Radius > 250 ? 250 : (Radius >= 0.1 ? Radius : 0.1);
  TBitmap32 blurred(Bitmap);
  GaussianBlurBitmap(blurred, Radius);
  const int w = Bitmap.Width(), h = Bitmap.Height();
  const int t = Threshold;
  // Round(difference x Amount) for every difference -255 .. 255.
  int scaled[511];
  for (int d = -255; d <= 255; ++d) scaled[d + 255] = static_cast<int>(Round(d * Amount));
  // Bands of rows: between bands the user is answered and a stop is seen
  // (the rows already done stay); inside a band the rows run in parallel.
  constexpr int kBand = 64;
  for (int y0 = 0; y0 < h; y0 += kBand) {
    Progress().Pump();
    if (FilterAbort()) break;
    const int rows = std::min(kBand, h - y0);
    ParallelFor(rows, 4, [&](int r0, int r1) {
      for (int y = y0 + r0; y < y0 + r1; ++y) {
        TColor32* p = Bitmap.ScanLine(y);
        const TColor32* q = blurred.ScanLine(y);
        for (int x = 0; x < w; ++x) {
          const TColor32 px = p[x], qx = q[x];
          const int pr = (px >> 16) & 0xFF, pg = (px >> 8) & 0xFF, pb = px & 0xFF;
          const int dr = scaled[pr - static_cast<int>((qx >> 16) & 0xFF) + 255];
          const int dg = scaled[pg - static_cast<int>((qx >> 8) & 0xFF) + 255];
          const int db = scaled[pb - static_cast<int>(qx & 0xFF) + 255];
          if ((std::abs(dr) + std::abs(dg) + std::abs(db)) / 3 < t) continue;
          auto apply = [t](int v, int d) {
            const int dk = d > 0 ? std::max(0, d - t) : std::min(0, d + t);
            return ClampChannel(v + dk);
          };
          p[x] = WithRGB(px, apply(pr, dr), apply(pg, dg), apply(pb, db));
        }
      }
    });
  }
  Bitmap.Changed();
}

}  // namespace qtx
