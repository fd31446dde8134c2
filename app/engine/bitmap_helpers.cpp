/*
 * Fills or recolours whole bitmaps. The copying helpers size the destination before they fetch its
 * pixel pointer, because resizing can replace the pixel memory, and writers of raw pixels end with
 * Changed(). Grey and alpha copies may run in place, as each result pixel depends on its own
 * source pixel alone.
 */
#include "engine/bitmap_helpers.h"

#include <algorithm>
#include <cmath>

#include "engine/pixel_walk.h"
#include "numerics/numerics.h"

namespace qtx {

void StretchCopy(TBitmap32& Dst, const TBitmap32& Src, const TRect& DstRect, const TRect& SrcRect) {
  StretchBltNearest(Dst, DstRect, Src, SrcRect);
}

void GrayCopy(TBitmap32& Dst, const TBitmap32& Src) {
  if (&Dst != &Src) Dst.SetSize(Src.Width(), Src.Height());
  const TColor32* s = Src.Bits();
  TColor32* d = Dst.Bits();
  const size_t n = static_cast<size_t>(Src.Width()) * static_cast<size_t>(Src.Height());
  ForEachIndexStoppable(n, [&](size_t i) {
    const TColor32 c = s[i];
    // The weights add up to 256, so white gives 255 * 256 >> 8 = 255 and no clamp is needed.
    const int g = (RedComponent(c) * 77 + GreenComponent(c) * 151 + BlueComponent(c) * 28) >> 8;
    d[i] = WithRGB(c, g, g, g);
  });
  Dst.Changed();
}

void CopyMe(TBitmap32& tobmp, const TBitmap32& frbmp) {
  if (&tobmp == &frbmp) return;
  tobmp.SetSize(frbmp.Width(), frbmp.Height());
  tobmp.Draw(0, 0, frbmp);
}

void InvertAlpha(TBitmap32& Dst, const TBitmap32& Src) {
  if (&Dst != &Src) Dst.SetSize(Src.Width(), Src.Height());
  const TColor32* s = Src.Bits();
  TColor32* d = Dst.Bits();
  const size_t n = static_cast<size_t>(Src.Width()) * static_cast<size_t>(Src.Height());
  ForEachIndexStoppable(n, [&](size_t i) { d[i] = s[i] ^ 0xFF000000u; });
  Dst.Changed();
}

void TintBitmap(TBitmap32& bmp, uint16_t rd, uint16_t gr, uint16_t bl) {
  auto scaled = [](int tint, int m) {
    return static_cast<int>(Clamp<int64_t>(Round(static_cast<double>(tint) * m / 255.0), 0, 255));
  };
  ForEachPixel(bmp, [&](TColor32& c) {
    // The brightest channel sets the strength: for (100, 50, 200) m is 200, so a tint part of 128
    // becomes Round(100.39) = 100.
    const int m = std::max({RedComponent(c), GreenComponent(c), BlueComponent(c)});
    c = WithRGB(c, scaled(rd, m), scaled(gr, m), scaled(bl, m));
  });
  bmp.Changed();
}

std::array<int16_t, 256> MakeLiteRay() {
  std::array<int16_t, 256> t{};
  // The ends 0 and 255 stay put while the middle rises, 128 to 142.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<int16_t>(Round(255.0 * std::pow(i / 255.0, 0.85)));
  return t;
}

}  // namespace qtx
